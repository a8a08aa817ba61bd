#pragma once
// Accounts files built from tables written in a test: the template's tables
// and rows to start from, rows replaced or added per table, and the damage a
// repair must cope with (a missing or empty table, the older 14-column line
// layout, tables without keys so that empty keys and repeated voucher numbers
// can be stored, a column the template lacks, out-of-range values, which the
// schema stores as given).
//
//   data::AccountsFixture()
//       .rows("T_IKH_S", {"I_KHBH", "T_KHMC"}, {{9999, "太小"}, {10000, "零散客户"}})
//       .drop("T_PCP_S")
//       .write(dir.filePath("a.kvb"));
#include "data/Schema.h"
#include "platform/vb/Variant.h"
#include <QList>
#include <QMap>
#include <QString>

namespace data {

using Row = QList<vb::Variant>;

struct TableRows {
    QString table;
    QStringList columns;
    QList<Row> rows;
};

class AccountsFixture {
public:
    // Every table in the current layout, holding the template's rows.
    AccountsFixture();
    // Every table in the current layout, no rows at all.
    static AccountsFixture empty();

    // Replaces a table's rows; columns not named take their defaults.
    AccountsFixture &rows(const QString &table, const QStringList &columns, const QList<Row> &rows);
    // Adds rows after those the table already has.
    AccountsFixture &addRows(const QString &table, const QStringList &columns, const QList<Row> &rows);
    // Leaves a table empty.
    AccountsFixture &clear(const QString &table);
    // Leaves a table out of the file.
    AccountsFixture &drop(const QString &table);
    // Voucher lines in the older layout: 14 columns, without S_FZDJ, S_FZXJ and S_ZK.
    AccountsFixture &oldLineLayout();
    // Tables without keys and without unique voucher numbers.
    AccountsFixture &withoutKeys();
    // A column of a kind the template's table lacks.
    AccountsFixture &addColumn(const QString &table, const QString &column, Kind kind);
    // Statements run after the tables and rows are written, in the order
    // given: what a file from outside may hold besides the system's tables
    // (a view or trigger under a table's name, a table of another shape).
    AccountsFixture &sql(const QString &script);

    // Writes the file, which must not exist yet, and returns its path.
    QString write(const QString &path) const;

private:
    QList<Table> tables_;
    QMap<QString, QList<TableRows>> rows_;  // by table name, in the order given
    QStringList scripts_;
    bool withKeys_ = true;
};

// The rows of the template Lxzm.new: one account-set row, one options row
// ("1", 3, 2, False), voucher categories 101, 102, 201, 301, 302, 401, 402,
// money kinds 50 and 51, warehouse 10, one T_PKM_S row, customer 10000.
QList<TableRows> templateRows();

// Writes the template accounts database (the file must not exist yet).
void writeTemplate(const QString &path);

// Writes the system database: table SysBase with its one row (no current
// file, menu number 0, the backup day `backupDay` as "YYYY-MM-DD", no files
// stored yet).
void writeSystemDatabase(const QString &path, const QString &currentFile = QString(),
                         const QString &accountName = QString(), const QString &backupDay = QString(),
                         int pictures = kSystemPictures);

// Writes a file of random bytes (no database at all).
void writeNotADatabase(const QString &path, int size = 8192);

// File names that must not upset any statement or path: quotes, brackets,
// semicolons, blanks, percent signs and Chinese characters, each ending in ".kvb".
QStringList hostileFileNames();

}  // namespace data
