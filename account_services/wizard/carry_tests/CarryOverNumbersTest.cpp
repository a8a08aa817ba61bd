// The numeric rules of the carry-over: the quantity step and tolerance, the
// tax rate of a line, the split costing with float running sums, and the
// numbers of the opening vouchers.
#include "CarryFixture.h"

#include "account_services/services/ModPub.h"
#include "platform/jet/Connection.h"
#include "platform/vb/testing/TestSupport.h"

#include <cmath>

namespace {

using namespace carrytest;
using Wizard::CarryThreshold;
using Wizard::CostOfSplitLine;
using Wizard::LaterIncomingLine;
using Wizard::LineTaxRate;
using Wizard::MinUnit;
using Wizard::NegativeStockBound;

TEST(CarryOverNumbers, QuantityStepToleranceAndNegativeBound)
{
    EXPECT_EQ(MinUnit(0), 1.0);
    EXPECT_EQ(MinUnit(3), 0.001);
    EXPECT_EQ(MinUnit(9), 1e-9);
    // The tolerance is the decimal number itself, the same a statement reads.
    EXPECT_EQ(CarryThreshold(0), 0.6);
    EXPECT_EQ(CarryThreshold(2), 0.006);
    EXPECT_EQ(CarryThreshold(3), 0.0006);
    EXPECT_EQ(NegativeStockBound(0), -1.0);
    EXPECT_EQ(NegativeStockBound(3), -0.001);
    // A movement of -0.0004 with 3 decimals is not negative stock.
    EXPECT_GT(-0.0004, NegativeStockBound(3));
    EXPECT_EQ(errorOf([] { MinUnit(-1); }), 5);
}

TEST(CarryOverNumbers, LineTaxRateRoundsHalfToEvenAsFloat)
{
    struct Case {
        double cost, tax;
        float rate;
    } cases[] = {
        {5, 0.85, 17},      // 16.999999999999996 before rounding
        {8, 1, 12},         // 12.5: halves go to the even number
        {8, 3, 38},         // 37.5
        {12.5, 2.0625, 16}, // 16.5
        {5, 0.875, 18},     // 17.5
        {0, 3, 0},          // no cost: untaxed
        {10, 0, 0},
    };
    for (const Case &c : cases) {
        const float rate = LineTaxRate(c.cost, c.tax);
        EXPECT_EQ(rate, c.rate) << c.cost << " " << c.tax;
        static_assert(std::is_same_v<decltype(rate), const float>);
    }
    EXPECT_EQ(errorOf([] { LineTaxRate(Variant::null(), 1.0); }), 94);
    EXPECT_EQ(errorOf([] { LineTaxRate(5.0, Variant::null()); }), 94);
}

TEST(CarryOverNumbers, SplitLineCostFromLaterIncomingLines)
{
    // The outgoing line: 10 at 5, of which 4 came from the old stock; the
    // later 6 came from 3 at 6 and then 3 of 5 at 7.
    const auto split = CostOfSplitLine(10, 5, 0.85, 4, {{3.0, 6.0, 1.02}, {5.0, 7.0, 1.19}}, 0.006);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->costSum, 39.0f);
    EXPECT_EQ(split->S_QSJJ, 2.75);
    EXPECT_EQ(split->taxSum, static_cast<float>(static_cast<float>(3 * 1.02) + 3 * 1.19));
    EXPECT_EQ(split->S_HSJJ, (0.85 * 10 - double(split->taxSum)) / 4);

    // The later incoming lines run out before the later share is costed.
    EXPECT_FALSE(CostOfSplitLine(10, 5, 0.85, 4, {{3.0, 6.0, 1.02}}, 0.006));
    EXPECT_FALSE(CostOfSplitLine(10, 5, 0.85, 4, {}, 0.006));
    // A later share within the tolerance needs no incoming line.
    const auto small = CostOfSplitLine(4.005, 2, 0, 4, {}, 0.006);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->costSum, 0.0f);
    // A Null quantity on a line the walk reaches raises.
    EXPECT_EQ(errorOf([] { CostOfSplitLine(10, 5, 0, 4, {{Variant::null(), 6.0, 0.0}}, 0.006); }), 94);
}

TEST(CarryOverNumbers, RunningSumsAreRoundedToFloatAfterEachAddition)
{
    // 2^24 + 1 is no float: each addition of 1 is lost, where a double sum
    // would reach 2^24 + 2.
    EXPECT_EQ(Wizard::AddToSingleSum(16777216.0f, 1.0), 16777216.0f);
    const auto split = CostOfSplitLine(4, 4194304.5, 0, 1, {{1.0, 16777216.0, 0.0}, {1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}},
                                       0.006);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->costSum, 16777216.0f);
    EXPECT_EQ(split->S_QSJJ, 2.0);  // (4 x 4194304.5 - 16777216) / 1
}

class OpeningNumbers : public CarryOverTest {
protected:
    int64_t next(const QList<Row> &newRows, const QList<Row> &currentRows, int64_t warehouse)
    {
        const QStringList columns = {"ID_ZD", "I_FLBH", "T_CKBH", "I_PH", "D_RQ"};
        const QString stamp = QString::number(++files_);
        const QString newPath = accounts + QStringLiteral("n") + stamp + QStringLiteral(".kvb");
        const QString curPath = accounts + QStringLiteral("c") + stamp + QStringLiteral(".kvb");
        data::AccountsFixture().rows("T_ZZB_Z", columns, newRows).write(newPath);
        data::AccountsFixture().rows("T_ZZB_Z", columns, currentRows).write(curPath);
        jet::Connection n(ModPub::GetConnStringForPath(newPath)), c(ModPub::GetConnStringForPath(curPath));
        n.open();
        c.open();
        return Wizard::NextOpeningStockNumber(n, c, warehouse);
    }
    int files_ = 0;
};

TEST_F(OpeningNumbers, NewFileFirstThenCurrentFileThenTheWarehouseNumber)
{
    // Neither file: "101", the warehouse, "00001".
    EXPECT_EQ(next({}, {}, 12), 1011200001);
    // Other warehouses and categories do not count.
    EXPECT_EQ(next({{1, 102, 12, 1011200005, "2024-01-01"}}, {{1, 101, 13, 1011300009, "2024-01-01"}}, 12),
              1011200001);
    // Only the current file: its highest number plus one.
    EXPECT_EQ(next({}, {{1, 101, 12, 1011200007, "2024-01-01"}, {2, 101, 12, 1011200002, "2024-01-02"}}, 12),
              1011200008);
    // Once the new file holds one, the new file's highest, whatever the current file holds.
    EXPECT_EQ(next({{1, 101, 12, 1011200003, "2024-01-01"}}, {{1, 101, 12, 1011200007, "2024-01-01"}}, 12),
              1011200004);
}

}  // namespace

namespace {

TEST_F(CarryOverTest, DefaultTaxRateOfTheNewFile)
{
    data::AccountsFixture().rows("T_MSLSZ_S", {"S_SL"}, {{13.0}, {6.0}}).write(accounts + QStringLiteral("a.kvb"));
    data::AccountsFixture().clear("T_MSLSZ_S").write(accounts + QStringLiteral("b.kvb"));
    EXPECT_EQ(Wizard::GetTaxRate(QStringLiteral("a.kvb")), 13.0f);
    EXPECT_EQ(Wizard::GetTaxRate(QStringLiteral("b.kvb")), 17.0f);
}

}  // namespace
