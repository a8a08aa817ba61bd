/*
 * Describes every table of the accounts database and the system database's SysBase table, and
 * turns any such description into CREATE TABLE and CREATE INDEX SQL. The accounts list is built
 * once, on the first call of accountsTables, and kept in a function-local static. accountsTable,
 * oldLineLayout and the tests read from that list. systemTable builds a new description on each
 * call. createTableSql maps each Column through declaredType and jet::quoteName, so the Kind,
 * default and key given here decide the SQL that the template builder and fixtures run.
 */
#include "data/Schema.h"

#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"

namespace data {

namespace {

// An empty defaultValue or key means createTableSql writes no DEFAULT clause or no key clause for
// that column.
Column col(const char *name, Kind kind, const char *defaultValue = "", const char *key = "")
{
    return Column{QString::fromLatin1(name), kind, QString::fromLatin1(defaultValue), QString::fromLatin1(key)};
}

// Defaulting to "0" means a row inserted with only its key columns holds 0 in every yes/no column,
// as the fixture test checks.
Column yesNo(const char *name) { return col(name, Kind::YesNo, "0"); }

QList<Table> buildAccountsTables()
{
    using K = Kind;
    QList<Table> t;
    // The account-set record (one row).
    t << Table{QStringLiteral("T_IZM_S"),
               {col("T_ZMMC", K::Text), col("T_DWMC", K::Text), col("T_ZMXLH", K::Text), col("D_BACKUPDATE", K::Date)},
               {}};
    // The account set's system row: a version text and a note of our own.
    t << Table{QStringLiteral("T_SysBASE"), {col("T_BBH", K::Text), col("T_BZ", K::Text)}, {}};
    // Voucher categories; T_FLMC is the category's name.
    t << Table{QStringLiteral("T_SFLPH_S"),
               {col("I_FLBH", K::Integer), col("T_FLMC", K::Text), col("I_ZL", K::Integer), yesNo("B_SZ"),
                col("I_KM", K::Integer), yesNo("B_YY")},
               {}};
    // Money kinds of money vouchers, with their names.
    t << Table{QStringLiteral("T_SKX_S"), {col("I_KXBH", K::Integer), col("T_KXMC", K::Text)}, {}};
    // Warehouses.
    t << Table{QStringLiteral("T_SCK_S"), {col("I_CKBH", K::Integer), col("T_CK", K::Text)}, {}};
    // Numbered rows with a name; I_KM shares its name with the I_KM column of T_SFLPH_S.
    t << Table{QStringLiteral("T_PKM_S"), {col("I_KM", K::Integer), col("T_KMMC", K::Text)}, {}};
    // The options row (one row).
    t << Table{QStringLiteral("T_SWXXM_S"),
               {col("T_WXXM", K::Text), col("I_WXBH", K::Integer), col("I_ZL", K::Integer), yesNo("B_YY")},
               {}};
    // Customers and suppliers; T_KHMC is the name.
    t << Table{QStringLiteral("T_IKH_S"), {col("I_KHBH", K::Integer), col("T_KHMC", K::Text), yesNo("B_YY")}, {}};
    // Rows keyed by I_CPBH, the number that voucher lines and the wizard and component tables
    // carry; the demo test expects B_YY to be nonzero exactly for numbers that some voucher line
    // uses.
    t << Table{QStringLiteral("T_PCP_S"),
               {col("I_CPBH", K::Integer), col("T_LB", K::Text), col("T_CP", K::Text), col("T_PP", K::Text),
                col("T_XH", K::Text), col("T_DW", K::Text), yesNo("B_YY")},
               {}};
    // Staff: number and name.
    t << Table{QStringLiteral("T_IGXRY_S"), {col("I_RYBH", K::Integer), col("T_XM", K::Text)}, {}};
    // Goods voucher headers.
    t << Table{QStringLiteral("T_ZZB_Z"),
               {col("ID_ZD", K::Integer, "", "PRIMARY KEY AUTOINCREMENT"), col("I_PJLB", K::Integer), yesNo("B_DD"),
                yesNo("B_GJ"), yesNo("B_HD"), col("D_RQ", K::Date), col("I_KHBH", K::Integer), col("I_ZL", K::Integer),
                col("I_FLBH", K::Integer), col("T_JSR", K::Text), col("I_PH", K::Integer, "", "UNIQUE"),
                col("T_BZ", K::Text), yesNo("B_HS"), col("S_SL", K::Real), col("T_CKBH", K::Integer), yesNo("B_PHQ"),
                col("T_GXY", K::Text), col("T_FPH", K::Text), col("T_ZY", K::Text), col("I_HCDH", K::Integer)},
               {}};
    // Goods voucher lines: the twelve columns the system names, then five of
    // our own (the line's key, its place in the voucher, its amount, the
    // product's model and origin), seventeen in all.
    t << Table{QStringLiteral("T_ZMX_C"),
               {col("ID_ZD", K::Integer), col("I_CPBH", K::Integer), col("I_SL", K::Real), col("S_HSDJ", K::Real),
                col("T_BZ", K::Text), col("T_SY", K::Real), col("S_QSJJ", K::Real), col("S_HSJJ", K::Real),
                col("S_HSXJ", K::Real), col("S_FZDJ", K::Real, "0"), col("S_FZXJ", K::Real, "0"),
                col("S_ZK", K::Real, "100"), col("ID_MX", K::Integer, "", "PRIMARY KEY"), col("I_HH", K::Integer),
                col("S_JE", K::Real), col("T_GG", K::Text), col("T_CD", K::Text)},
               {QStringLiteral("ID_ZD")}};
    // Money vouchers; the key comes first, the order is fixed (rows are written by position).
    t << Table{QStringLiteral("T_ZZJ_Z"),
               {col("ID_ZJ", K::Integer, "", "PRIMARY KEY AUTOINCREMENT"), col("I_PH", K::Integer, "", "UNIQUE"),
                yesNo("B_HD"), col("D_RQ", K::Date), col("I_KHBH", K::Integer), col("I_ZL", K::Integer),
                col("I_FLBH", K::Integer), col("T_JSR", K::Text), col("T_FZR", K::Text), col("S_JE", K::Real),
                col("T_HPH", K::Text), col("T_BZ", K::Text), col("I_KXBH", K::Integer), col("T_ZPH", K::Text)},
               {}};
    // Tables that only the wizard uses.
    t << Table{QStringLiteral("T_MKC_S"), {col("I_CKBH", K::Integer), col("I_CPBH", K::Integer), col("I_KCSL", K::Real)}, {}};
    // T_MJE_S and TP_JE_S are declared with the same three columns.
    t << Table{QStringLiteral("T_MJE_S"), {col("I_KHBH", K::Integer), col("I_KHJE", K::Real), col("I_KHJF", K::Real)}, {}};
    // TP_JE_S has the same columns as T_MJE_S, so rows can move between the two by position.
    t << Table{QStringLiteral("TP_JE_S"), {col("I_KHBH", K::Integer), col("I_KHJE", K::Real), col("I_KHJF", K::Real)}, {}};
    // Tax settings: the first column of the first row is the default tax rate in percent.
    t << Table{QStringLiteral("T_MSLSZ_S"), {col("S_SL", K::Real), col("T_BZ", K::Text)}, {}};
    // Product components and component issues, emptied with the products.
    t << Table{QStringLiteral("T_ZJPZ_C"), {col("I_CPBH", K::Integer), col("I_ZJBH", K::Integer), col("I_SL", K::Real)}, {}};
    // The last table created; a table appended after it also comes last in the template.
    t << Table{QStringLiteral("T_ZJCK_F"), {col("ID_ZD", K::Integer), col("I_CPBH", K::Integer), col("I_SL", K::Real)}, {}};
    return t;
}

}  // namespace

// Matches case-insensitively and returns the first hit, so asking for "id_zd" finds ID_ZD. Null
// means the table has no such column, which createTableSql uses to skip an index.
const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The names keep their declared case and order; the template test compares them in order with what
// the built file reports.
QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &c : columns) names << c.name;
    return names;
}

// Every enumerator has its own case. The empty string after the switch is returned only for a
// value outside the enumeration.
QString declaredType(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return QStringLiteral("INTEGER");
    case Kind::Real: return QStringLiteral("REAL");
    case Kind::Text: return QStringLiteral("TEXT");
    case Kind::YesNo: return QStringLiteral("BOOLEAN");
    case Kind::Date: return QStringLiteral("DATE");
    case Kind::Binary: return QStringLiteral("BLOB");
    }
    return QString();
}

// The static is initialised once, on the first call, so the returned reference and pointers into
// it stay valid for the rest of the run.
const QList<Table> &accountsTables()
{
    static const QList<Table> tables = buildAccountsTables();
    return tables;
}

// The search is linear and case-insensitive over the static list. An unknown name goes to
// jet::raise with InvalidArgument, and the name goes into the message.
const Table &accountsTable(const QString &name)
{
    for (const Table &t : accountsTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    jet::raise(jet::err::InvalidArgument, QStringLiteral("帐目数据库中没有表[%1]").arg(name));
}

// Every name here is also in accountsTables. DemoTest's filteredRows counts rows in this same
// order.
QStringList mainTables()
{
    return {QStringLiteral("T_IKH_S"), QStringLiteral("T_PCP_S"), QStringLiteral("T_ZZB_Z"), QStringLiteral("T_ZMX_C"),
            QStringLiteral("T_ZZJ_Z")};
}

// Starts from a copy of the current T_ZMX_C and removes three columns by exact, case-sensitive
// name. That leaves 17 - 3 = 14 columns in their original order, the count that the template and
// fixture tests expect.
Table oldLineLayout()
{
    Table t = accountsTable(QStringLiteral("T_ZMX_C"));
    t.columns.removeIf([](const Column &c) {
        return c.name == QLatin1String("S_FZDJ") || c.name == QLatin1String("S_FZXJ") || c.name == QLatin1String("S_ZK");
    });
    return t;
}

// Eleven fixed columns, then one BLOB per picture. The default of 10 gives 21 columns ending at
// O_P10, and zero or a negative count gives only the eleven.
Table systemTable(int pictures)
{
    Table t{QStringLiteral("SysBase"),
            {col("T_CFileName", Kind::Text), col("T_CDBName", Kind::Text), col("I_No", Kind::Integer),
             col("D_BackupDay", Kind::Date), col("O_Menu", Kind::Binary), col("O_Role", Kind::Binary),
             col("O_Person", Kind::Binary), col("O_Sys", Kind::Binary), col("O_Flow", Kind::Binary),
             col("O_Cumstum", Kind::Binary), col("O_Tool", Kind::Binary)},
            {}};
    // The picture columns get no default and no key.
    for (int n = 1; n <= pictures; ++n) t.columns << Column{QStringLiteral("O_P%1").arg(n), Kind::Binary, {}, {}};
    return t;
}

// Each column becomes quoted name, declared type, then the key clause, then the default. For
// example, T_ZMX_C's S_ZK becomes its quoted name followed by REAL DEFAULT 100, and ID_MX gets
// INTEGER PRIMARY KEY.
QString createTableSql(const Table &table, bool withKeys)
{
    QStringList defs;
    for (const Column &c : table.columns) {
        QString d = jet::quoteName(c.name) + QLatin1Char(' ') + declaredType(c.kind);
        // Leaving out the key drops PRIMARY KEY, AUTOINCREMENT and UNIQUE together, but the
        // defaults are still written.
        if (withKeys && !c.key.isEmpty()) d += QLatin1Char(' ') + c.key;
        if (!c.defaultValue.isEmpty()) d += QStringLiteral(" DEFAULT ") + c.defaultValue;
        defs << d;
    }
    QString sql = QStringLiteral("CREATE TABLE ") + jet::quoteName(table.name) + QStringLiteral(" (") +
                  defs.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    // One index per listed column, named IX_<table>_<column>; for T_ZMX_C this gives
    // IX_T_ZMX_C_ID_ZD. A listed name that the table lacks is skipped rather than producing
    // failing SQL.
    for (const QString &c : table.indexedColumns) {
        if (!table.column(c)) continue;
        sql += QStringLiteral("CREATE INDEX ") + jet::quoteName(QStringLiteral("IX_%1_%2").arg(table.name, c)) +
               QStringLiteral(" ON ") + jet::quoteName(table.name) + QStringLiteral(" (") + jet::quoteName(c) +
               QStringLiteral(");\n");
    }
    // The string may hold several statements, each ending in ";" and a newline.
    return sql;
}

}  // namespace data
