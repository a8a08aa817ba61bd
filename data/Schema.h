#pragma once
// The tables of the accounts database (one file per account set, extension
// kvb; the template Lxzm.new) and of the system database.
//
// Storage rules: whole numbers INTEGER (64 bits, so voucher numbers of ten
// digits fit), decimal numbers REAL, texts TEXT, yes/no columns BOOLEAN
// holding -1 and 0, dates DATE holding ISO text, binary data BLOB. Yes/no
// columns default to 0; the discount S_ZK to 100; S_FZDJ and S_FZXJ to 0 (the
// values that lines of the older layout take when they reach a current file).
//
// Keys: ID_ZD of T_ZZB_Z and the first column of T_ZZJ_Z are numbered by the
// database, never reuse a number once given (also after deletions), and take
// explicit values. Voucher numbers I_PH are unique within T_ZZB_Z and within
// T_ZZJ_Z.
//
// Only the template builder and test fixtures create tables; no component of
// the product does.
#include <QList>
#include <QString>
#include <QStringList>

namespace data {

enum class Kind { Integer, Real, Text, YesNo, Date, Binary };

struct Column {
    QString name;
    Kind kind;
    QString defaultValue;  // SQL literal, empty for none
    QString key;           // "PRIMARY KEY AUTOINCREMENT", "PRIMARY KEY", "UNIQUE" or empty
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList indexedColumns;  // plain indexes, one per column

    const Column *column(const QString &name) const;
    QStringList columnNames() const;
};

// The declared type of a kind ("INTEGER", "BOOLEAN", "DATE" ...).
QString declaredType(Kind kind);

// Every table of the accounts database in the current layout, in creation order.
const QList<Table> &accountsTables();
// One of them by name; raises vb::Error (InvalidArgument) for an unknown name.
const Table &accountsTable(const QString &name);

// The main tables whose dropped rows the repair counts, in report order.
QStringList mainTables();

// The voucher lines before S_FZDJ, S_FZXJ and S_ZK were added (14 columns).
Table oldLineLayout();

// The system database's one table, SysBase, with pictures O_P1 .. O_Pn.
constexpr int kSystemPictures = 10;
Table systemTable(int pictures = kSystemPictures);

// CREATE TABLE and CREATE INDEX statements of a table; without keys, the key
// and unique clauses are left out, so a damaged file can hold empty keys and
// repeated numbers.
QString createTableSql(const Table &table, bool withKeys = true);

}  // namespace data
