#pragma once
// What the tests of QEBBaseInfo share: an installation in a temporary folder
// (program folder with the workgroup file and its settings, accounts folder
// with the template and the system database, backup folder), set into the
// account-set context through an object as a host sets it; the scripted
// message service; small readers of the files.
#include "account_services/services/AccountContext.h"
#include "platform/testing/TestFiles.h"
#include "account_services/services/QEBBaseInfo.h"
#include "data/Fixture.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace baseinfotest {

inline const QString kSystemDatabase = QStringLiteral("SysBase.mdb");

inline QByteArray bytesOf(const QString &path)
{
    return qebtest::fileBytes(path);
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An accounts file whose account-set row carries `name`.
inline data::AccountsFixture accountsNamed(const QString &name)
{
    return data::AccountsFixture().rows(QStringLiteral("T_IZM_S"), {QStringLiteral("T_ZMMC")}, {{vb::Variant(name)}});
}

// The engine's verdict on a database file: "ok" when it is sound.
inline QString integrityOf(const QString &path)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    return db->scalar(QStringLiteral("PRAGMA integrity_check")).asString();
}

// A value of the account-set row (T_IZM_S) of an accounts file.
inline vb::Variant accountValue(const QString &path, const QString &column)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    return db->scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM T_IZM_S LIMIT 1"));
}

// Leaves free pages in a database file, which a compaction gives back.
inline void addFreePages(const QString &path)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    db->executeScript(QStringLiteral("CREATE TABLE Ballast (x TEXT);"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                     "INSERT INTO Ballast SELECT hex(randomblob(200)) FROM n; DELETE FROM Ballast;"));
}

class Installation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        program = dir_.filePath(QStringLiteral("program")) + QLatin1Char('/');
        accounts = dir_.filePath(QStringLiteral("accounts")) + QLatin1Char('/');
        backup = dir_.filePath(QStringLiteral("backup")) + QLatin1Char('/');
        for (const QString &d : {program, accounts, backup})
            ASSERT_TRUE(QDir().mkpath(d));
        const QByteArray password = "base-info-Pw7";
        writeBytes(program + QStringLiteral("varnoke.ini"), "[Workgroup]\r\nPassword=" + password + "\r\n");
        jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"),
                                QString::fromLatin1(password));
        data::writeTemplate(accounts + QStringLiteral("Lxzm.new"));

        ModPub::Context() = ModPub::AccountContext();
        info.setFrontWay(program);
        info.setBackWay(accounts);
        info.setbackupway(backup);
        info.setSysBaseName(kSystemDatabase);
    }

    void TearDown() override
    {
        ModPub::Context() = ModPub::AccountContext();
        ModPub::setFrontWay(QString());
        ModPub::setBackWay(QString());
    }

    // The system database, naming `current` as the current file.
    void writeSystemDatabase(const QString &current = QString(), const QString &accountName = QString(),
                             const QString &backupDay = QStringLiteral("2024-03-10")) const
    {
        data::writeSystemDatabase(accounts + kSystemDatabase, current, accountName, backupDay);
    }

    // A value of the system database's row.
    vb::Variant systemValue(const QString &column) const
    {
        auto db = jet::Database::open(accounts + kSystemDatabase, jet::Database::Mode::ReadOnly);
        return db->scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM SysBase"));
    }

    void setSystemValue(const QString &column, const vb::Variant &value) const
    {
        auto db = jet::Database::open(accounts + kSystemDatabase, jet::Database::Mode::ReadWrite);
        db->execute(QStringLiteral("UPDATE SysBase SET ") + column + QStringLiteral(" = ?"), {value});
    }

    // The prompts shown so far, and forgets them.
    QStringList takePrompts()
    {
        const QStringList p = messages.prompts();
        messages.clear();
        return p;
    }

    QTemporaryDir dir_;
    QString program, accounts, backup;
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scoped{&messages};
    QEBBaseInfo info;
};

}  // namespace baseinfotest
