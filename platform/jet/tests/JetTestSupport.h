#pragma once
// A temporary folder with a workgroup file of its own (a password made up for
// the run) and small database files built in the test.
#include "platform/jet/ConnectionString.h"
#include "platform/testing/TestFiles.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace jettest {

struct Folder {
    QTemporaryDir dir;
    QString password;
    QString workgroup;

    Folder()
    {
        password = QString::number(QRandomGenerator::system()->generate64(), 36);
        workgroup = dir.filePath(QStringLiteral("varnoke.img"));
        jet::writeWorkgroupFile(workgroup, QStringLiteral("varnoke"), password);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString connectionString(const QString &file, const QString &pw = QString()) const
    {
        jet::ConnectionString cs;
        cs.provider = QStringLiteral("Microsoft.Jet.OLEDB.3.51");
        cs.userId = QStringLiteral("varnoke");
        cs.password = pw.isNull() ? password : pw;
        cs.systemDatabase = workgroup;
        cs.dataSource = file;
        return cs.toString();
    }

    // A new database file made from a script.
    QString create(const QString &name, const QString &script) const
    {
        const QString p = path(name);
        auto db = jet::Database::open(p, jet::Database::Mode::CreateNew);
        db->executeScript(script);
        db->close();
        return p;
    }

    // A file of the given bytes (no database, or a stale journal).
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        QFile file(p);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return p;
    }

    static QByteArray bytes(const QString &file)
    {
        return qebtest::fileBytes(file);
    }
};

// Runs fn and returns the error it raised (number 0 when none).
template <class F> vb::Error errorOf(F &&fn)
{
    try {
        fn();
    } catch (const vb::Error &e) {
        return e;
    }
    return vb::Error(0, QString());
}

}  // namespace jettest
