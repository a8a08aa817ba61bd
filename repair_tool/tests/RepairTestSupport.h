#pragma once
// What the repair program's tests share: an installation in a temporary
// folder (program folder with the workgroup file and its settings, accounts
// folder with the template, backup folder), a healthy source to damage, and
// small readers of the files the repair writes.
#include "data/Fixture.h"
#include "repair_tool/RepairState.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace repairtest {

class Installation {
public:
    Installation();

    QString program;   // ends with "/"
    QString accounts;  // ends with "/"
    QString backup;    // ends with "/"

    // The repair state as the start procedure leaves it for this installation.
    repair::RepairState state() const;
    // Writes an accounts file into the accounts folder (or a sub-folder of
    // it: `name` may hold "/") and returns its full path.
    QString write(const data::AccountsFixture &fixture, const QString &name = QStringLiteral("a.kvb")) const;
    // The output path the file check gives a source path.
    static QString outputOf(const QString &source);

private:
    QTemporaryDir dir_;
};

// A source in which every row passes the filters: customers 10000 to 10003,
// products 10001 to 10003, two goods vouchers (101000001 incoming, 201000001
// outgoing) with three lines, one money voucher 302000001. Customer 10003 and
// product 10003 are marked in use but no goods voucher refers to them;
// customer 10003 has the money voucher.
data::AccountsFixture healthySource();

QByteArray fileBytes(const QString &path);

// Every row of a query on a file: its columns as the language writes them
// ("" for Null), joined by "|".
QStringList column(const QString &path, const QString &sql);
// The first column of the first row as a whole number.
long long number(const QString &path, const QString &sql);

vb::Variant text(const char *utf8);

}  // namespace repairtest
