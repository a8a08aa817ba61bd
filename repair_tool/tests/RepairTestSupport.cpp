/*
 * Builds the test installation in a temporary folder and the helpers that read the files a repair
 * writes. The Installation constructor makes the program, accounts and backup folders. It writes
 * the workgroup settings file and the workgroup file under one password, and puts the template in
 * the accounts folder. state() then points a RepairState at those folders. healthySource supplies
 * the fixture the tests damage, and column and number open a file read-only to read query results.
 */
#include "RepairTestSupport.h"

#include "account_services/services/ModPub.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"
#include "platform/vb/Conversions.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace repairtest {

namespace {
// The same password goes into varnoke.ini and into the workgroup file, so the login built from the
// settings matches the workgroup.
const char kPassword[] = "repair-test-Pw9";
}

vb::Variant text(const char *utf8) { return vb::Variant(QString::fromUtf8(utf8)); }

Installation::Installation()
{
    EXPECT_TRUE(dir_.isValid());
    // Each folder path ends in "/", so the constructor and write() append file names directly.
    program = dir_.filePath(QStringLiteral("program")) + QLatin1Char('/');
    accounts = dir_.filePath(QStringLiteral("accounts")) + QLatin1Char('/');
    backup = dir_.filePath(QStringLiteral("backup")) + QLatin1Char('/');
    for (const QString &d : {program, accounts, backup}) QDir().mkpath(d);
    QFile ini(program + QStringLiteral("varnoke.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("[Workgroup]\r\nPassword=") + kPassword + "\r\n");
    ini.close();
    jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"),
                            QString::fromLatin1(kPassword));
    data::writeTemplate(accounts + repair::templateName());
}

repair::RepairState Installation::state() const
{
    repair::RepairState s;
    // Step names are filled here so the stages' captions can name them, as after the start
    // procedure.
    s.fillStepNames();
    s.FrontWay = program;
    s.BackWay = accounts;
    s.backupway = backup;
    s.ConnectionPrefix = ModPub::BuildConnString(program, QString());
    return s;
}

QString Installation::write(const data::AccountsFixture &fixture, const QString &name) const
{
    const QString path = accounts + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return fixture.write(path);
}

// Drops the last four characters as the extension: "d/a.kvb" becomes "d/a的修复.kvb".
QString Installation::outputOf(const QString &source) { return source.left(source.size() - 4) + QStringLiteral("的修复.kvb"); }

data::AccountsFixture healthySource()
{
    using vb::Variant;
    // Voucher numbers are wrapped as 64-bit Variants rather than the plain int literals used for
    // the other cells.
    const auto ph = [](long long n) { return Variant(int64_t(n)); };
    return data::AccountsFixture()
        .rows(QStringLiteral("T_IKH_S"), {"I_KHBH", "T_KHMC", "B_YY"},
              {{10000, text("零散客户"), -1}, {10001, text("甲供应商"), -1}, {10002, text("乙客户"), 0},
               {10003, text("丙客户"), -1}})
        .rows(QStringLiteral("T_PCP_S"), {"I_CPBH", "T_LB", "T_CP", "T_DW", "B_YY"},
              {{10001, text("文具"), text("铅笔"), text("支"), -1}, {10002, text("文具"), text("橡皮"), text("块"), 0},
               {10003, text("纸张"), text("复印纸"), text("包"), -1}})
        .rows(QStringLiteral("T_ZZB_Z"),
              {"ID_ZD", "B_HD", "D_RQ", "I_KHBH", "I_ZL", "I_FLBH", "T_JSR", "I_PH", "S_SL", "T_CKBH", "T_BZ"},
              {{1, -1, text("2024-03-01"), 10001, 1, 101, text("张三"), ph(101000001), 17.0, 10, text("进货")},
               {2, -1, text("2024-03-05"), 10002, -1, 201, text("李四"), ph(201000001), 0.0, 10, text("销售")}})
        .rows(QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_SY", "S_QSJJ", "S_HSJJ", "S_HSXJ", "S_ZK"},
              {{1, 10001, 100.0, 1.17, 60.0, 1.0, 0.17, 1.17, 100.0},
               {1, 10002, 50.0, 2.34, 50.0, 2.0, 0.34, 2.34, 100.0},
               {2, 10001, 40.0, 3.0, 0.0, 1.0, 0.17, 3.0, 95.0}})
        .rows(QStringLiteral("T_ZZJ_Z"), {"I_PH", "B_HD", "D_RQ", "I_KHBH", "I_ZL", "I_FLBH", "S_JE", "I_KXBH"},
              {{ph(302000001), -1, text("2024-03-06"), 10003, 2, 302, 120.0, 50}});
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so a byte comparison fails instead of
    // stopping the test.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

QStringList column(const QString &path, const QString &sql)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    jet::Statement st(db, sql);
    QStringList out;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i) {
            const vb::Variant v = st.value(i);
            // Null cells become empty text, so Null and "" look alike: cells 1, Null, "x" give
            // "1||x".
            cells << (v.isNull() ? QString() : vb::CStr(v));
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

long long number(const QString &path, const QString &sql)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    // Read through a double and cast, so the fraction is cut off: 3.7 becomes 3.
    return (long long)vb::CDbl(db->scalar(sql));
}

}  // namespace repairtest
