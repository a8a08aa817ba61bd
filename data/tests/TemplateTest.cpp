// The files that the build writes into the program folder.
#include "data/Schema.h"
#include "data/tests/Numbers.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workgroup.h"
#include "platform/win32/DeploymentSettings.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads QEB_PROGRAM_DIR. If it is unset the result is "/", and every file is looked for at the
// root.
QString programFolder() { return qEnvironmentVariable("QEB_PROGRAM_DIR") + QLatin1Char('/'); }

// The built files are opened read-only, so the tests cannot change what the build installed.
std::shared_ptr<jet::Database> openBuilt(const QString &name)
{
    return jet::Database::open(programFolder() + name, jet::Database::Mode::ReadOnly);
}

long long count(jet::Database &db, const QString &sql)
{
    return number(db.scalar(sql));
}

}  // namespace

TEST(Template, IsSoundAndHoldsEveryTableInTheCurrentLayout)
{
    auto db = openBuilt(QStringLiteral("Lxzm.new"));
    // The journal mode must be "delete" in the built file.
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode")).asString(), QStringLiteral("delete"));
    for (const data::Table &t : data::accountsTables()) {
        // Asks SQLite for each table's columns, binding the table name as a parameter.
        jet::Statement info(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.bind({vb::Variant(t.name)});
        QStringList names, types;
        while (info.step()) {
            names << info.value(0).asString();
            types << info.value(1).asString();
        }
        // Names are compared in order, so a column added to or moved in Schema.cpp without
        // rebuilding the template fails here.
        EXPECT_EQ(names, t.columnNames()) << t.name.toStdString();
        // The loop is bounded by both lists, so a column count that differs is reported by the
        // name check without an out-of-range index.
        for (int i = 0; i < t.columns.size() && i < types.size(); ++i)
            EXPECT_EQ(types[i], data::declaredType(t.columns[i].kind)) << (t.name + QLatin1Char('.') + names[i]).toStdString();
    }
    EXPECT_GE(data::accountsTable(QStringLiteral("T_ZMX_C")).columns.size(), 15);
    EXPECT_EQ(data::oldLineLayout().columns.size(), 14);
    // T_ZZJ_Z rows are written by position, so its key must come first and I_PH second.
    EXPECT_EQ(data::accountsTable(QStringLiteral("T_ZZJ_Z")).columns.first().key, QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
    EXPECT_EQ(data::accountsTable(QStringLiteral("T_ZZJ_Z")).columns.at(1).name, QStringLiteral("I_PH"));
}

TEST(Template, HoldsTheRowsOfAFreshAccountSetAndNoVouchers)
{
    auto db = openBuilt(QStringLiteral("Lxzm.new"));
    auto n = [&](const char *sql) { return count(*db, QString::fromUtf8(sql)); };
    EXPECT_EQ(n("SELECT count(*) FROM T_IZM_S WHERE T_ZMMC <> ''"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM T_SWXXM_S"), 1);
    // The template's single options row holds these exact values.
    EXPECT_EQ(n("SELECT count(*) FROM T_SWXXM_S WHERE T_WXXM = '1' AND I_WXBH = 3 AND I_ZL = 2 AND B_YY = 0"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM T_SFLPH_S WHERE I_FLBH IN (101, 301, 401)"), 3);
    EXPECT_EQ(n("SELECT count(*) FROM T_SKX_S WHERE I_KXBH = 50"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM T_SCK_S WHERE I_CKBH BETWEEN 10 AND 99"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM T_PKM_S"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM T_IKH_S WHERE I_KHBH = 10000"), 1);
    // A fresh set starts with no vouchers, products, stock or balances.
    for (const char *t : {"T_ZZB_Z", "T_ZMX_C", "T_ZZJ_Z", "T_PCP_S", "T_MKC_S", "T_MJE_S"})
        EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t)), 0) << t;
    // Opening money vouchers post to the receivable (301) and payable (401) sides.
    EXPECT_EQ(n("SELECT count(*) FROM T_SFLPH_S WHERE (I_FLBH = 301 AND B_SZ = -1) OR (I_FLBH = 401 AND B_SZ = 0)"), 2);
}

TEST(Template, SystemDatabaseAndWorkgroupFileAreInstalled)
{
    auto sys = openBuilt(QStringLiteral("SysBase.mdb"));
    EXPECT_EQ(sys->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM SysBase"), sys);
    // SysBase holds exactly one row.
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.fields(QStringLiteral("I_No")).value().asLong(), 0);
    // D_BackupDay must come back as a date, not as text.
    EXPECT_EQ(rs.fields(QStringLiteral("D_BackupDay")).value().type(), vb::VarType::Date);
    EXPECT_TRUE(rs.fields(QStringLiteral("O_Menu")).value().isNull());
    // The last picture column must exist under its numbered name.
    EXPECT_EQ(rs.fields(QStringLiteral("O_P%1").arg(data::kSystemPictures)).name(),
              QStringLiteral("O_P%1").arg(data::kSystemPictures));

    // The workgroup file lets the installation's user in with the installed
    // password, and holds no trace of it.
    const QString password = win32::workgroupPassword(programFolder());
    // Without an installed password the login checks below have no meaning, so the test stops
    // here.
    ASSERT_FALSE(password.isEmpty());
    // The login must succeed with the installed user and password.
    jet::checkLogin(programFolder() + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"), password);
    QFile img(programFolder() + QStringLiteral("varnoke.img"));
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    // The file's bytes must not contain the password in UTF-8.
    EXPECT_FALSE(img.readAll().contains(password.toUtf8()));

    jet::Connection conn(QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=") + password +
                         QStringLiteral(";Persist Security Info=True;User ID=varnoke;Jet OLEDB:System database=") +
                         programFolder() + QStringLiteral("varnoke.img;Data Source=") + programFolder() +
                         QStringLiteral("Lxzm.new"));
    // The same login opens the template through the Jet provider.
    conn.open();
    EXPECT_TRUE(conn.isOpen());
}
