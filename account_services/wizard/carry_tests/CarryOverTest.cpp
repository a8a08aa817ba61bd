// The carry-over end to end: small current files built in the test, the new
// file prepared as the wizard leaves it, checked table by table after the
// procedure ran.
#include "CarryFixture.h"

#include "platform/vb/testing/DecimalCommaLocale.h"
#include "platform/win32/Processes.h"

namespace {

using namespace carrytest;
using Wizard::CarryOverStatus;

const QDate kDate(2024, 6, 30);
const QString kCarryNotice = QStringLiteral("系统将原帐目中截至到[2024-06-30]的帐目进行结转，[2024-06-30]之后的帐目继续保留在新帐目中！");
const QString kSuccess = QStringLiteral("新建或重建成功！在启动澄屿8800系统时可能提示帐目重整。请帐目重整后使用。");
const QString kDataError = QStringLiteral("结转帐目时发现原帐目中数据存在错误，请恢复原有帐目，并进行重整后再结转数据！");
const QString kNothing = QStringLiteral("此帐目文件中没有任何可结转核定的任何帐目，没有必要进行结转！");

const QString kHeaders = QStringLiteral(
    "SELECT ID_ZD, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, I_PH, T_BZ, B_HS, S_SL, T_CKBH, B_PHQ, T_GXY "
    "FROM T_ZZB_Z ORDER BY ID_ZD");
const QString kLines = QStringLiteral(
    "SELECT ID_ZD, I_CPBH, I_SL, S_QSJJ, S_HSJJ, S_HSDJ, S_FZDJ, S_ZK, T_BZ, T_SY FROM T_ZMX_C ORDER BY ID_ZD, rowid");

TEST_F(CarryOverTest, FifoCarryTaxGroupsAndLaterVouchers)
{
    prepare(fifoBook().fixture());
    ASSERT_EQ(carry(kDate), CarryOverStatus::Success);

    // Messages: the notice, the date warning (D is not today), the success.
    const auto &t = messages.transcript();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].prompt, kCarryNotice);
    EXPECT_EQ(t[0].buttons, forms::vbOKOnly);
    EXPECT_EQ(t[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(t[1].prompt,
              QStringLiteral("     由于[2024-06-30]不是当日的日期,数据结转后再次进行帐目重整,将按先进先出法自动重新计算\r"
                             "该天之后部分库存帐目成本，可能造成当前库存结转后的库存成本与结转前的成本有所偏差,\r"
                             "系统并不推荐这样做,建议您在新的帐目区间使用前及时完成前一区间的结转！"));
    EXPECT_EQ(t[1].title, QStringLiteral("系统提示"));
    EXPECT_EQ(t[1].buttons, forms::vbInformation);
    EXPECT_EQ(t[2].prompt, kSuccess);
    EXPECT_EQ(t[2].buttons, forms::vbInformation);

    // Opening vouchers take keys above the current file's highest (40), and
    // numbers per warehouse after the highest category-101 number.
    const QString opening = QStringLiteral("|-1|2024-06-30|10000|1|101|管理员|");
    const QString fixed = QStringLiteral("|0|管理员");
    EXPECT_EQ(rows(kHeaders),
              QStringList({
                  // later vouchers, keys and numbers kept (approved or not)
                  QStringLiteral("7|-1|2024-07-05|20001|-1|201|张三|500000005|备注|-1|17|10|0|李四"),
                  QStringLiteral("8|-1|2024-07-10|20002|1|102|张三|500000006|备注|-1|17|10|0|李四"),
                  QStringLiteral("9|-1|2024-07-20|20001|-1|201|张三|500000007|备注|-1|17|10|0|李四"),
                  QStringLiteral("40|0|2024-08-01|20003|-1|201|张三|500000008|备注|-1|17|10|0|李四"),
                  // the first-in-first-out vouchers of 1001 and 1005 (17 %)
                  QStringLiteral("41") + opening + QStringLiteral("1011000001|转库|-1|17|10") + fixed,
                  QStringLiteral("42") + opening + QStringLiteral("1011000002|转库|-1|17|10") + fixed,
                  // the tax groups, in order: 13 %, 17 %, untaxed; then warehouse 20
                  QStringLiteral("43") + opening + QStringLiteral("1011000003|转库|-1|13|10") + fixed,
                  QStringLiteral("44") + opening + QStringLiteral("1011000004|转库|-1|17|10") + fixed,
                  QStringLiteral("45") + opening + QStringLiteral("1011000005|转库|0|0|10") + fixed,
                  QStringLiteral("46") + opening + QStringLiteral("1012000008|转库|-1|17|20") + fixed,
              }));

    // The split line: 3 of the 6 came from the old stock; the later 3 from
    // the incoming line at 12 / 2.04, summed as floats.
    const double splitTax = (1.87 * 6 - double(static_cast<float>(3 * 2.04))) / 3;
    const QStringList lines = rows(kLines);
    EXPECT_EQ(lines.mid(0, 5), QStringList({
                                   QStringLiteral("7|1001|3|10|1.7|11.7|11.7|100|null|0"),
                                   QStringLiteral("7|1005|4|3|0.51|3.51|3.51|100|null|0"),
                                   QStringLiteral("8|1001|5|12|2.04|14.04|14.04|100|null|2"),
                                   QStringLiteral("9|1001|6|11|1.87|12.87|12.87|100|null|0"),
                                   QStringLiteral("40|1002|1|5|0.85|5.85|5.85|100|null|0"),
                               }));
    EXPECT_EQ(lines.mid(5),
              QStringList({
                  QStringLiteral("41|1001|3|10|1.7|11.7|11.7|100|null|0"),
                  QStringLiteral("41|1005|4|3|0.51|3.51|3.51|100|null|0"),
                  QString(QStringLiteral("42|1001|3|10|") + vb::CStr(splitTax) + QLatin1Char('|') +
                          vb::CStr(10 + splitTax) + QLatin1Char('|') + vb::CStr(10 + splitTax) +
                          QStringLiteral("|100|null|0")),
                  QStringLiteral("43|1004|2|10|1.3|11.3|11.3|100|null|2"),
                  QStringLiteral("44|1002|8|5|0.85|5.85|5.85|100|null|8"),
                  QStringLiteral("45|1003|5|4|0|4|4|100|null|5"),
                  QStringLiteral("46|2001|3|20|3.4|23.4|23.4|100|null|3"),
              }));
    EXPECT_NE(splitTax, 1.7);  // the float sum shows

    // Opening quantity of 1001 in warehouse 10: the 6 on hand at D.
    EXPECT_EQ(value(QStringLiteral("SELECT Sum(m.I_SL) FROM T_ZMX_C m JOIN T_ZZB_Z z ON z.ID_ZD = m.ID_ZD "
                                   "WHERE z.I_FLBH = 101 AND m.I_CPBH = 1001")),
              6.0);
    // Stock copy (rows at least the tolerance), in-use flags.
    EXPECT_EQ(rows(QStringLiteral("SELECT I_CKBH, I_CPBH, I_KCSL FROM T_MKC_S ORDER BY I_CKBH, I_CPBH")),
              QStringList({"10|1001|2", "10|1002|8", "10|1003|5", "10|1004|2", "20|2001|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT I_KHBH FROM T_IKH_S WHERE B_YY = 0 ORDER BY I_KHBH")),
              QStringList({"20004", "20005"}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_PCP_S WHERE B_YY = 0")), 0);
    // The key counter stays above every key: the next voucher takes 47.
    EXPECT_EQ(value(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'T_ZZB_Z'")), 46);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

// The walk's edges: a stock equal to the tolerance stays, a quantity that
// falls to exactly the tolerance takes one more line, a line over it by no
// more than the tolerance is taken whole, and a line of quantity 0 without
// cost goes on an untaxed voucher at the file's default rate.
TEST_F(CarryOverTest, FifoWalkEdges)
{
    struct Case {
        const char *name;
        int32_t decimals;
        double qty, remaining;  // the incoming line before D
        QList<std::pair<double, double>> laterOut;  // quantity and unit cost of the outgoing lines after D
        QStringList expected;  // B_HS|S_SL|I_SL of the opening lines of 1001, in key order
    } cases[] = {
        {"stock equal to the tolerance", 0, 1, 0.4, {{1, 10}}, {}},
        {"falls to exactly the tolerance", 0, 3, 0.4, {{2, 10}, {1, 10}, {5, 10}}, {"-1|17|2", "-1|17|1"}},
        {"zero line without cost", 2, 5, 0, {{0, 0}, {5, 10}}, {"0|13|0", "-1|17|5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        const int64_t in = b.voucher("2024-01-10", 1, 10);
        b.line(in, 1001, c.qty, 10, 1.7, c.remaining);
        b.line(in, 1002, 2, 5, 0.85, 2);  // something to carry in any case
        for (const auto &[qty, cost] : c.laterOut)
            b.line(b.voucher("2024-07-10", -1, 10), 1001, qty, cost, cost * 0.17, 0);
        qtyDecimals = c.decimals;
        prepare(b.fixture().rows("T_MSLSZ_S", {"S_SL"}, {{13.0}}));
        ASSERT_EQ(carry(kDate), CarryOverStatus::Success);
        EXPECT_EQ(rows(QStringLiteral("SELECT z.B_HS, z.S_SL, m.I_SL FROM T_ZZB_Z z JOIN T_ZMX_C m ON z.ID_ZD = m.ID_ZD "
                                      "WHERE z.I_FLBH = 101 AND m.I_CPBH = 1001 ORDER BY z.ID_ZD")),
                  c.expected);
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
    }
}

TEST_F(CarryOverTest, ResultDoesNotDependOnTheLocale)
{
    const QStringList tables = {kHeaders, kLines,
                                QStringLiteral("SELECT * FROM T_ZZJ_Z ORDER BY ID_ZJ"),
                                QStringLiteral("SELECT * FROM T_MKC_S ORDER BY 1, 2"),
                                QStringLiteral("SELECT * FROM TP_JE_S ORDER BY 1, 2, 3")};
    auto carried = [&] {
        prepare(fifoBook().fixture());
        EXPECT_EQ(carry(kDate), CarryOverStatus::Success);
        QStringList all;
        for (const QString &sql : tables) all << rows(sql);
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
        return all;
    };
    qtyDecimals = 3;
    const QStringList plain = carried();
    vbtest::DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << german.failure();
    EXPECT_EQ(carried(), plain);
    EXPECT_EQ(messages.transcript().back().prompt, kSuccess);
}

TEST_F(CarryOverTest, BalancesAndOpeningMoneyVouchers)
{
    prepare(moneyBook().fixture());
    ASSERT_EQ(carry(kDate), CarryOverStatus::Success);

    // The work table keeps the balances at D per customer.
    EXPECT_EQ(rows(QStringLiteral("SELECT I_KHBH, round(Sum(I_KHJE), 6), round(Sum(I_KHJF), 6) FROM TP_JE_S "
                                  "GROUP BY I_KHBH ORDER BY I_KHBH")),
              QStringList({"20001|40|0", "20002|0|40", "20003|0|0", "20004|-15|0"}));
    // One opening voucher per non-zero side, numbered in its own sequence
    // after the current file's highest; then the later voucher.
    EXPECT_EQ(rows(QStringLiteral("SELECT I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_FZR, round(S_JE, 6), "
                                  "T_HPH, T_BZ, I_KXBH, T_ZPH FROM T_ZZJ_Z ORDER BY ID_ZJ")),
              QStringList({
                  QStringLiteral("301000005|-1|2024-06-30|20001|2|301|管理员|管理员|-40|null|null|50|null"),
                  QStringLiteral("401000000|-1|2024-06-30|20002|-2|401|管理员|管理员|-40|null|null|50|null"),
                  QStringLiteral("301000006|-1|2024-06-30|20004|2|301|管理员|管理员|15|null|null|50|null"),
                  QStringLiteral("302000077|-1|2024-08-01|20001|2|302|张三|王五|5|null|null|50|null"),
              }));
    // The balance table is the current file's, without sums below 0.01.
    EXPECT_EQ(rows(QStringLiteral("SELECT I_KHBH, I_KHJE, I_KHJF FROM T_MJE_S ORDER BY I_KHBH")),
              QStringList({"20001|40|0", "20002|0|40"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT I_CKBH, I_CPBH, I_KCSL FROM T_MKC_S ORDER BY I_CPBH")),
              QStringList({"10|1001|3", "10|1002|4"}));
    // The later voucher keeps its key; the tax groups of warehouse 10 follow
    // the current file's 1011000009, the 6 % group without lines; warehouse
    // 20 has no stock row and gets nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ZD, I_PH, I_KHBH, S_SL FROM T_ZZB_Z ORDER BY ID_ZD")),
              QStringList({"4|500000002|20002|6", "6|1011000010|10000|6", "7|1011000011|10000|17"}));
    EXPECT_EQ(rows(kLines), QStringList({"4|1003|1|10|0.6|10.6|10.6|100|null|1", "7|1001|3|10|1.7|11.7|11.7|100|null|3",
                                         "7|1002|4|10|1.7|11.7|11.7|100|null|4"}));
    // No voucher uses the customers any more; 10000 keeps its flag.
    EXPECT_EQ(rows(QStringLiteral("SELECT I_KHBH, B_YY FROM T_IKH_S ORDER BY I_KHBH")),
              QStringList({"10000|-1", "20001|0", "20002|-1", "20003|0", "20004|0", "20005|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT I_CPBH FROM T_PCP_S WHERE B_YY <> 0 ORDER BY I_CPBH")),
              QStringList({"1001", "1002", "1003"}));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

// A line entered later into an older voucher stands after the lines of newer
// vouchers in the file. The sums at D add the lines in the file's order, not
// in voucher order: with 0.7, 0.6 and 0.3 the two orders differ in the last
// bit, and the carried quantity and the customer's balance show which one ran.
TEST_F(CarryOverTest, SumsAtTheDateAddTheLinesInTheFilesOrder)
{
    Book b;
    const int64_t older = b.voucher("2024-01-10", 1, 10, 20002);
    b.line(older, 1002, 0.7, 1, 0, 0.7);
    const int64_t newer = b.voucher("2024-01-20", 1, 10, 20002);
    b.line(newer, 1002, 0.6, 1, 0, 0.6);
    b.line(older, 1002, 0.3, 1, 0, 0.3);
    b.stock = {{10, 1002, 1.6}};
    prepare(b.fixture());
    ASSERT_EQ(carry(kDate), CarryOverStatus::Success);

    // The quantities as the current file holds them, line by line.
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = value(QStringLiteral("SELECT T_SY FROM T_ZMX_C WHERE rowid = %1").arg(i + 1), QStringLiteral("cur.kvb"));
    const double fileOrder = (q[0] + q[1]) + q[2];
    ASSERT_NE(fileOrder, (q[0] + q[2]) + q[1]);
    EXPECT_EQ(value(QStringLiteral("SELECT m.I_SL FROM T_ZMX_C m JOIN T_ZZB_Z z ON z.ID_ZD = m.ID_ZD "
                                   "WHERE z.I_FLBH = 101 AND m.I_CPBH = 1002")),
              fileOrder);
    // Incoming at a unit price of 1: the balance is the sum of the quantities.
    EXPECT_EQ(value(QStringLiteral("SELECT Sum(I_KHJF) FROM TP_JE_S WHERE I_KHBH = 20002")), fileOrder);
}

TEST_F(CarryOverTest, CurrentFileWithHostileNamesIsReadThroughItsBoundPath)
{
    const QStringList names = data::hostileFileNames() << QStringLiteral("a|1|4'.kvb");
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        prepare(moneyBook().fixture(), name);
        ASSERT_EQ(carry(kDate), CarryOverStatus::Success);
        EXPECT_EQ(rows(QStringLiteral("SELECT I_PH FROM T_ZZB_Z ORDER BY ID_ZD")),
                  QStringList({"500000002", "1011000010", "1011000011"}));
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_ZZJ_Z")), 4);
    }
}

TEST_F(CarryOverTest, RebuildCopiesBaseTablesAndEveryVoucher)
{
    prepare(moneyBook().fixture(), QStringLiteral("cur.kvb"), true);
    ASSERT_EQ(carry(QDate(2023, 12, 31), true), CarryOverStatus::Success);
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_EQ(messages.transcript()[0].prompt,
              QStringLiteral("系统将对原数据库进行重建,如果原帐目有较大的损坏，重建过程有可能会失败!"));
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示!"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbInformation);
    EXPECT_EQ(messages.transcript()[1].prompt, kSuccess);

    for (const char *table : {"T_IKH_S", "T_PCP_S", "T_SCK_S", "T_SFLPH_S", "T_SKX_S", "T_PKM_S"}) {
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QString::fromLatin1(table));
        EXPECT_EQ(rows(sql).size(), rows(sql, QStringLiteral("cur.kvb")).size()) << table;
    }
    // Every goods voucher is copied with its key; no opening voucher.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ZD, I_PH FROM T_ZZB_Z ORDER BY ID_ZD")),
              rows(QStringLiteral("SELECT ID_ZD, I_PH FROM T_ZZB_Z ORDER BY ID_ZD"), QStringLiteral("cur.kvb")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_ZMX_C")), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_ZZJ_Z")), 7);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

// The exits: each shows its message and leaves the new file as prepared.
class CarryOverExit : public CarryOverTest {
protected:
    void expectUntouched()
    {
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_ZZB_Z")), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_ZMX_C")), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM T_ZZJ_Z")), 0);
    }
};

TEST_F(CarryOverExit, NothingToCarry)
{
    Book b;
    const int64_t in = b.voucher("2024-01-10", 1, 10);
    b.line(in, 1001, 5, 10, 1.7, 0);
    const int64_t out = b.voucher("2024-02-10", -1, 10);
    b.line(out, 1001, 5, 10, 1.7, 0);
    prepare(b.fixture());
    EXPECT_EQ(carry(kDate), CarryOverStatus::NothingToCarry);
    ASSERT_EQ(messages.transcript().size(), 3u);
    EXPECT_EQ(messages.transcript()[2].prompt, kNothing);
    EXPECT_EQ(messages.transcript()[2].buttons, forms::vbOKOnly);
    expectUntouched();
}

TEST_F(CarryOverExit, NegativeStockAtTheDateNamesTheFirstProduct)
{
    Book b;
    const int64_t in = b.voucher("2024-01-10", 1, 10);
    b.line(in, 1001, 5, 10, 1.7, 5);
    b.line(in, 1002, 1, 5, 0.85, 0);
    const int64_t out = b.voucher("2024-02-10", -1, 10);
    b.line(out, 1002, 3, 5, 0.85, 0);
    b.line(out, 1003, 2, 5, 0.85, 0);
    prepare(b.fixture());
    EXPECT_EQ(carry(kDate), CarryOverStatus::NegativeStock);
    ASSERT_EQ(messages.transcript().size(), 3u);
    EXPECT_EQ(messages.transcript()[2].prompt,
              QStringLiteral("在[2024-06-30]之前,仓库编号为[10]的产品编号[1002(五金,螺母,M4]存在负库存，"
                             "不能进行结转，请重新选择选择结转日期！"));
    EXPECT_EQ(messages.transcript()[2].buttons, forms::vbOKOnly);
    expectUntouched();
}

TEST_F(CarryOverExit, NegativeStockBoundFollowsTheDecimals)
{
    // -0.0004 with 3 decimals is no negative stock; with 0 decimals -0.9 is none either.
    for (const auto &[decimals, shortfall] : {std::pair{3, 0.0004}, std::pair{0, 0.9}}) {
        SCOPED_TRACE(decimals);
        Book b;
        const int64_t in = b.voucher("2024-01-10", 1, 10);
        b.line(in, 1001, 5, 10, 1.7, 5);
        b.line(in, 1002, 1, 5, 0.85, 0);
        const int64_t out = b.voucher("2024-02-10", -1, 10);
        b.line(out, 1002, 1 + shortfall, 5, 0.85, 0);
        qtyDecimals = decimals;
        prepare(b.fixture());
        EXPECT_EQ(carry(kDate), CarryOverStatus::Success);
    }
}

// Data errors: the old stock outlasts the later outgoing lines, or a split
// finds no later incoming line to cost its later share.
TEST_F(CarryOverExit, DataErrors)
{
    struct Case {
        const char *name;
        QList<double> laterOut;  // quantities of outgoing lines after D
    } cases[] = {
        {"no outgoing line after D", {}},
        {"outgoing lines run out", {1, 1}},
        {"split without later incoming", {2, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        const int64_t in = b.voucher("2024-01-10", 1, 10);
        b.line(in, 1001, 5, 10, 1.7, 0);  // 5 on hand at D, all consumed later
        b.line(in, 1002, 2, 5, 0.85, 2);
        for (double q : c.laterOut) b.line(b.voucher("2024-07-10", -1, 10), 1001, q, 10, 1.7, 0);
        prepare(b.fixture());
        EXPECT_EQ(carry(kDate), CarryOverStatus::DataError);
        ASSERT_EQ(messages.transcript().size(), 3u);
        EXPECT_EQ(messages.transcript()[2].prompt, kDataError);
        EXPECT_EQ(messages.transcript()[2].buttons, forms::vbExclamation);
        expectUntouched();
    }
}

// The waiting window runs while the procedure works and its data-error
// message shows, and is gone before the success message.
TEST_F(CarryOverTest, WaitingWindowRunsUntilTheEndingMessage)
{
    const QString programDir = qEnvironmentVariable("QEB_PROGRAM_DIR");
    ASSERT_FALSE(programDir.isEmpty()) << "QEB_PROGRAM_DIR names the build's program folder";
    ASSERT_TRUE(QFile::copy(programDir + QStringLiteral("/QEBWaiting"), program + QStringLiteral("QEBWaiting")));
    std::vector<bool> running;
    auto record = [&](const forms::MessageRequest &r) {
        running.push_back(waitingPid > 0 && win32::isChildRunning(waitingPid));
        return forms::defaultAnswer(r.buttons);
    };

    Book b;
    const int64_t in = b.voucher("2024-01-10", 1, 10);
    b.line(in, 1001, 5, 10, 1.7, 0);  // consumed after the date, by no voucher
    b.line(in, 1002, 2, 5, 0.85, 2);
    prepare(b.fixture());
    for (int i = 0; i < 3; ++i) messages.answerWith(record);
    EXPECT_EQ(carry(kDate), CarryOverStatus::DataError);
    EXPECT_EQ(running, std::vector<bool>({false, false, true}));  // the notices come before it starts
    EXPECT_GT(waitingPid, 0);
    EXPECT_FALSE(win32::isChildRunning(waitingPid));

    running.clear();
    prepare(moneyBook().fixture());
    for (int i = 0; i < 3; ++i) messages.answerWith(record);
    EXPECT_EQ(carry(kDate), CarryOverStatus::Success);
    EXPECT_EQ(running, std::vector<bool>({false, false, false}));
    EXPECT_GT(waitingPid, 0);
}

TEST_F(CarryOverTest, CarryDateOfTodayShowsOnlyTheNotice)
{
    vb::setClock([] { return QDateTime(kDate, QTime(18, 0)); });
    prepare(moneyBook().fixture());
    ASSERT_EQ(carry(kDate), CarryOverStatus::Success);
    EXPECT_EQ(messages.prompts(), QStringList({kCarryNotice, kSuccess}));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

}  // namespace
