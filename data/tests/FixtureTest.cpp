/*
 * Tests AccountsFixture. Its default write gives a complete accounts file, and chained calls such
 * as rows, clear, drop, oldLineLayout, withoutKeys and addColumn change that file before write
 * creates it. The tests check the storage rules declared in Schema.h, the building of deliberately
 * damaged files, and that a build which names a missing column or table raises and leaves no file.
 * They also check that files with hostile names open and attach through a Jet connection that logs
 * in with a workgroup file.
 */
#include "platform/vb/testing/TestSupport.h"
#include "data/Fixture.h"
#include "data/tests/Numbers.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workgroup.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps UTF-8 text as a Variant for fixture rows.
vb::Variant t(const char *s) { return vb::Variant(QString::fromUtf8(s)); }

// Opens the file read-only on each call, so each check reads what write left on disk.
long long scalar(const QString &path, const QString &sql)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    return number(db->scalar(sql));
}

}  // namespace

TEST(Fixture, StorageRulesOfTheAccountsTables)
{
    QTemporaryDir dir;
    // write returns the path of the file it created, and that path is used from then on.
    const QString path = data::AccountsFixture().write(dir.filePath(QStringLiteral("a.kvb")));
    auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    auto n = [&](const char *sql) { return number(db->scalar(QString::fromUtf8(sql))); };

    // Defaults of a row given only its key columns.
    db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (ID_ZD, I_PH) VALUES (5, 1011000001)"));
    db->execute(QStringLiteral("INSERT INTO T_ZMX_C (ID_ZD) VALUES (5)"));
    // Yes/no columns hold only -1 or 0, so a sum of 0 means all five took their default of 0.
    EXPECT_EQ(n("SELECT B_DD + B_GJ + B_HD + B_HS + B_PHQ FROM T_ZZB_Z"), 0);
    EXPECT_EQ(n("SELECT count(*) FROM T_ZMX_C WHERE S_ZK = 100 AND S_FZDJ = 0 AND S_FZXJ = 0"), 1);

    // Auto-numbers accept explicit values and never give a number twice.
    db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (I_PH) VALUES (1011000002)"));
    // After the explicit 5 the next number is 6. After 6 is deleted the next is 7, not 6 again.
    EXPECT_EQ(n("SELECT max(ID_ZD) FROM T_ZZB_Z"), 6);
    db->execute(QStringLiteral("DELETE FROM T_ZZB_Z WHERE ID_ZD = 6"));
    db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (I_PH) VALUES (1011000003)"));
    EXPECT_EQ(n("SELECT max(ID_ZD) FROM T_ZZB_Z"), 7);
    db->execute(QStringLiteral("INSERT INTO T_ZZJ_Z (I_PH) VALUES (301000000)"));
    db->execute(QStringLiteral("DELETE FROM T_ZZJ_Z"));
    db->execute(QStringLiteral("INSERT INTO T_ZZJ_Z (I_PH) VALUES (301000000)"));
    // Deleting every row does not reset the counter: the first money voucher got 1, so the next
    // gets 2.
    EXPECT_EQ(n("SELECT ID_ZJ FROM T_ZZJ_Z"), 2);

    // Voucher numbers are unique in both voucher tables; a ten-digit number is kept whole.
    EXPECT_EQ(raisedError([&] { db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (I_PH) VALUES (1011000001)")); }).number(),
              jet::err::DuplicateValue);
    // The money voucher number is already present, so the insert raises DuplicateValue.
    EXPECT_EQ(raisedError([&] { db->execute(QStringLiteral("INSERT INTO T_ZZJ_Z (I_PH) VALUES (301000000)")); }).number(),
              jet::err::DuplicateValue);
    db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (I_PH) VALUES (9999999999)"));
    // 9999999999 is above the 32-bit range, so a length of 10 shows that the number was stored
    // whole.
    EXPECT_EQ(n("SELECT Len(max(I_PH)) FROM T_ZZB_Z"), 10);
}

TEST(Fixture, BuildsDamagedFilesFromTablesWrittenInTheTest)
{
    QTemporaryDir dir;
    // The calls are chained on one fixture and take effect only when write builds the file.
    const QString path = data::AccountsFixture()
                             .rows(QStringLiteral("T_IKH_S"), {QStringLiteral("I_KHBH"), QStringLiteral("T_KHMC")},
                                   {{9999, t("太小")}, {10000, t("零散客户")}, {100000, t("太大")}})
                             .clear(QStringLiteral("T_SKX_S"))
                             .drop(QStringLiteral("T_PCP_S"))
                             .oldLineLayout()
                             .withoutKeys()
                             .addColumn(QStringLiteral("T_SCK_S"), QStringLiteral("T_EXTRA"), data::Kind::Text)
                             .rows(QStringLiteral("T_ZZB_Z"), {QStringLiteral("ID_ZD"), QStringLiteral("I_PH"), QStringLiteral("S_SL")},
                                   {{vb::Variant::null(), vb::Variant(int64_t(1011000001)), 99.0},
                                    {2, vb::Variant(int64_t(1011000001)), -0.5}})
                             .rows(QStringLiteral("T_ZMX_C"), {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH")}, {{2, 12345}})
                             .write(dir.filePath(QStringLiteral("damaged.kvb")));

    // The two out-of-range customers are 9999 and 100000; 10000 is the lowest allowed number.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM T_IKH_S WHERE I_KHBH NOT BETWEEN 10000 AND 99999")), 2);
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM T_SKX_S")), 0);
    // A dropped table leaves no entry in sqlite_schema.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'T_PCP_S'")), 0);
    // oldLineLayout gives T_ZMX_C its 14 older columns.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM pragma_table_info('T_ZMX_C')")), 14);
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM pragma_table_info('T_SCK_S') WHERE name = 'T_EXTRA'")), 1);
    // Without keys an empty key and a repeated voucher number are stored as given.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM T_ZZB_Z WHERE ID_ZD IS NULL")), 1);
    // Both headers carry 1011000001, which withoutKeys lets through.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(DISTINCT I_PH) FROM T_ZZB_Z")), 1);

    // A row naming a column that the table lacks, or a dropped table, fails the build of the file.
    EXPECT_EQ(raisedError([&] {
                  // S_ZK is absent from the older line layout, so the row cannot be written.
                  data::AccountsFixture().oldLineLayout().rows(QStringLiteral("T_ZMX_C"), {QStringLiteral("S_ZK")}, {{100}})
                      .write(dir.filePath(QStringLiteral("x.kvb")));
              }).number(),
              jet::err::ColumnNotFound);
    // A failed build leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.kvb"))));
    EXPECT_EQ(raisedError([&] {
                  // Rows for a table that the same fixture dropped raise TableNotFound.
                  data::AccountsFixture().drop(QStringLiteral("T_PCP_S")).rows(QStringLiteral("T_PCP_S"), {QStringLiteral("I_CPBH")}, {{1}})
                      .write(dir.filePath(QStringLiteral("y.kvb")));
              }).number(),
              jet::err::TableNotFound);
}

TEST(Fixture, HostileFileNamesOpenAndAttachThroughTheAccountsConnection)
{
    QTemporaryDir dir;
    // A new random password for each run, written in base 36.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString workgroup = dir.filePath(QStringLiteral("varnoke.img"));
    jet::writeWorkgroupFile(workgroup, QStringLiteral("varnoke"), password);
    // An empty fixture used as the append target for every source file.
    const QString target = data::AccountsFixture::empty().write(dir.filePath(QStringLiteral("out.kvb")));

    // Each hostile name gets a complete accounts file of its own in the temporary folder.
    for (const QString &name : data::hostileFileNames()) {
        const QString path = data::AccountsFixture().write(dir.filePath(name));
        // The path goes into Data Source as part of the string, so the name's characters have to
        // survive the connection string.
        jet::Connection own(QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=") + password +
                            QStringLiteral(";User ID=varnoke;Jet OLEDB:System database=") + workgroup +
                            QStringLiteral(";Data Source=") + path);
        own.open();
        jet::Recordset rs;
        rs.open(QStringLiteral("SELECT T_ZMMC FROM T_IZM_S"), own);
        // The set name must match the default fixture's set name, whatever the file name.
        EXPECT_EQ(rs.fields(0).value().asString(), QStringLiteral("新帐目")) << name.toStdString();
        rs.close();
        own.close();

        jet::Connection out(QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=") + password +
                            QStringLiteral(";User ID=varnoke;Jet OLEDB:System database=") + workgroup +
                            QStringLiteral(";Data Source=") + target);
        out.open();
        // The target table is emptied first, so the appended count equals the source's rows.
        out.execute(QStringLiteral("DELETE FROM T_SFLPH_S"));
        out.attach(path, QStringLiteral("src"));
        // The default fixture holds 7 voucher categories, and all of them must be copied from the
        // attached file.
        EXPECT_EQ(jet::appendByName(out, QStringLiteral("T_SFLPH_S"), QStringLiteral("src"), QStringLiteral("T_SFLPH_S")), 7)
            << name.toStdString();
    }
    // A random-bytes file is refused as no database.
    data::writeNotADatabase(dir.filePath(QStringLiteral("junk.kvb")));
    // A file of random bytes is refused with NotADatabase.
    EXPECT_EQ(raisedError([&] { jet::Database::open(dir.filePath(QStringLiteral("junk.kvb")), jet::Database::Mode::ReadWrite); }).number(),
              jet::err::NotADatabase);
}
