/*
 * Tests writeDemo, which fills a folder with the template, the system database, a healthy account
 * set and a damaged copy. Each file must pass SQLite's integrity check. filteredRows replays the
 * repair's range and format conditions as counting queries. With those counts the tests require
 * that the healthy file loses nothing and the damaged one loses exactly demoDroppedRows. The
 * second test checks that the healthy data keeps its stock, numbering and in-use rules.
 */
#include "data/Demo.h"
#include "data/Schema.h"
#include "data/tests/Numbers.h"
#include "platform/jet/Database.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows of each main table that the repair's range and format filters leave
// behind (a missing value fails every condition).
const char *kHeaderPasses =
    "IFNULL(H.ID_ZD IS NOT NULL AND H.I_KHBH BETWEEN 10000 AND 99999 AND H.I_ZL IN (-1, 1) AND Len(H.I_FLBH) = 3 "
    "AND H.I_PH IS NOT NULL AND Len(H.I_PH) IN (9, 10) AND H.S_SL >= 0 AND H.S_SL < 99 "
    "AND H.T_CKBH BETWEEN 10 AND 99, 0)";

// Counts the rows that fail, in the order of mainTables. IFNULL(..., 0) turns a NULL comparison
// into a failure, so a customer row with a NULL I_KHBH counts as dropped. Because the line query
// uses a LEFT JOIN, a line whose header is missing gets NULL header fields and is counted too.
QList<int> filteredRows(const QString &path)
{
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    const QStringList sql = {
        QStringLiteral("SELECT count(*) FROM T_IKH_S WHERE NOT IFNULL(I_KHBH BETWEEN 10000 AND 99999, 0)"),
        QStringLiteral("SELECT count(*) FROM T_PCP_S WHERE NOT IFNULL(I_CPBH BETWEEN 10000 AND 99999, 0)"),
        QStringLiteral("SELECT count(*) FROM T_ZZB_Z H WHERE NOT %1").arg(QLatin1String(kHeaderPasses)),
        QStringLiteral("SELECT count(*) FROM T_ZMX_C L LEFT JOIN T_ZZB_Z H ON L.ID_ZD = H.ID_ZD WHERE NOT (%1 AND "
                       "IFNULL(L.I_CPBH BETWEEN 10000 AND 99999 AND L.I_SL IS NOT NULL AND L.S_ZK BETWEEN 0 AND 200, 0))")
            .arg(QLatin1String(kHeaderPasses)),
        QStringLiteral("SELECT count(*) FROM T_ZZJ_Z WHERE NOT IFNULL(I_ZL IN (-2, 2) AND Len(I_PH) = 9 AND "
                       "I_KHBH BETWEEN 10000 AND 99999 AND Len(I_FLBH) = 3 AND S_JE IS NOT NULL, 0)"),
    };
    QList<int> counts;
    // number accepts either integer type that count(*) may come back as.
    for (const QString &s : sql) counts << int(number(db->scalar(s)));
    return counts;
}

}  // namespace

TEST(Demo, HealthySetAndADamagedCopyThatLosesRowsInEachMainTable)
{
    QTemporaryDir dir;
    // The second argument is the number of goods vouchers; the next test checks it by counting 600
    // headers.
    const data::DemoFolder demo = data::writeDemo(dir.path(), 400);
    ASSERT_TRUE(QFileInfo(demo.backups).isDir());
    // The template and the system database are opened as well and must pass the same integrity
    // check.
    for (const QString &name : {QStringLiteral("Lxzm.new"), demo.systemDatabase, demo.healthy, demo.damaged}) {
        auto db = jet::Database::open(demo.accounts + name, jet::Database::Mode::ReadOnly);
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok")) << name.toStdString();
    }
    EXPECT_EQ(filteredRows(demo.accounts + demo.healthy), (QList<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(filteredRows(demo.accounts + demo.damaged), data::demoDroppedRows());

    auto sys = jet::Database::open(demo.accounts + demo.systemDatabase, jet::Database::Mode::ReadOnly);
    // The system database's file-name column names the healthy set.
    EXPECT_EQ(sys->scalar(QStringLiteral("SELECT T_CFileName FROM SysBase")).asString(), demo.healthy);

    // Writing it again replaces the files with the same data.
    const data::DemoFolder again = data::writeDemo(dir.path(), 400);
    // Writing into the same folder again must give the same dropped counts, so the second write
    // replaces the files rather than adding to them.
    EXPECT_EQ(filteredRows(again.accounts + again.damaged), data::demoDroppedRows());
}

TEST(Demo, RemainingQuantitiesMatchTheStockOfEveryWarehouseAndProduct)
{
    QTemporaryDir dir;
    // A larger set, so that more than 100 outgoing vouchers and some money vouchers occur.
    const data::DemoFolder demo = data::writeDemo(dir.path(), 600);
    auto db = jet::Database::open(demo.accounts + demo.healthy, jet::Database::Mode::ReadOnly);
    auto n = [&](const char *sql) { return number(db->scalar(QString::fromUtf8(sql))); };
    EXPECT_EQ(n("SELECT count(*) FROM T_ZZB_Z"), 600);
    EXPECT_GT(n("SELECT count(*) FROM T_ZZB_Z WHERE I_ZL = -1"), 100);
    EXPECT_GT(n("SELECT count(*) FROM T_ZZJ_Z"), 0);
    // First in, first out: what approved incoming lines still hold equals the
    // approved movement, per warehouse and product, and nothing is negative.
    EXPECT_EQ(n("SELECT count(*) FROM (SELECT H.T_CKBH, L.I_CPBH, Sum(L.I_SL * H.I_ZL) AS Moved, "
                "Sum(CASE WHEN H.I_ZL = 1 THEN L.T_SY ELSE 0 END) AS Remaining FROM T_ZZB_Z H JOIN T_ZMX_C L "
                "ON H.ID_ZD = L.ID_ZD WHERE H.B_HD = -1 GROUP BY H.T_CKBH, L.I_CPBH) "
                "WHERE abs(Moved - Remaining) > 0.0001 OR Moved < 0"),
              0);
    // No line may have a negative remainder or more left than it brought in.
    EXPECT_EQ(n("SELECT count(*) FROM T_ZMX_C WHERE T_SY < 0 OR T_SY > I_SL"), 0);
    // Voucher numbers begin with their category.
    EXPECT_EQ(n("SELECT count(*) FROM T_ZZB_Z WHERE Val([Left](I_PH, 3)) <> I_FLBH"), 0);
    // For example, I_PH 1011000001 gives "101", which must equal I_FLBH.
    EXPECT_EQ(n("SELECT count(*) FROM T_ZZJ_Z WHERE Val([Left](I_PH, 3)) <> I_FLBH"), 0);
    // In-use marks follow the vouchers.
    EXPECT_EQ(n("SELECT count(*) FROM T_PCP_S WHERE (B_YY <> 0) <> (I_CPBH IN (SELECT I_CPBH FROM T_ZMX_C))"), 0);
}
