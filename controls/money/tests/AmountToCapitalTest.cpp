// The capital text of amounts: every worked example and edge case of the
// conversion rules, a one at every place from the fen to 10^15, amounts with
// zeros inside each group of four digits, and both ends of the Currency range.
#include "controls/money/capital/AmountToCapital.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <limits>

namespace {

using money::AmountToCapital;
using vb::Currency;

// Amounts are given in ten-thousandths, so every case is exact.
struct Case {
    int64_t raw;
    const char16_t *text;
};

Currency cur(int64_t raw) { return Currency::fromRaw(raw); }
constexpr int64_t Y = 10000;  // one yuan

void expectAll(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(AmountToCapital(cur(c.raw)), QString::fromUtf16(c.text)) << "amount x 10^4 = " << c.raw;
}

}  // namespace

TEST(AmountToCapital, WorkedExamples)
{
    expectAll({
        {0, u"零圆整"},
        {40, u"零圆整"},          // 0.004: rounds to nothing
        {50, u"零壹分"},          // 0.005: half a fen rounds up; the leading 零 stays
        {500, u"零伍分"},
        {1500, u"壹角伍分"},
        {5000, u"伍角"},
        {1 * Y, u"壹圆整"},
        {10500, u"壹圆零伍分"},
        {15000, u"壹圆伍角"},
        {10 * Y, u"壹拾圆整"},
        {1005000, u"壹佰圆伍角"},
        {101 * Y, u"壹佰零壹圆整"},
        {1001 * Y, u"壹仟零壹圆整"},
        {100000100, u"壹万圆零壹分"},
        {100100 * Y, u"壹拾万零壹佰圆整"},
        {1010000 * Y, u"壹佰零壹万圆整"},
        {20000100 * Y, u"贰仟万零壹佰圆整"},
        {123456789000, u"壹仟贰佰叁拾肆万伍仟陆佰柒拾捌圆玖角"},
        {100000000 * Y, u"壹亿圆整"},
        {100010000 * Y, u"壹亿零壹万圆整"},
        {100001000 * Y, u"壹亿零万壹仟圆整"},  // the zero 万 group is written, as stored texts have it
        {100000100 * Y, u"壹亿零壹佰圆整"},
        {1000000000000 * Y, u"壹¤零亿圆整"},
        {-123400, u"壹拾贰圆叁角肆分"},  // no sign
        {-12345000, u"壹仟贰佰叁拾肆圆伍角"},
    });
}

TEST(AmountToCapital, ZerosInsideEachGroupOfFourDigits)
{
    expectAll({
        {110 * Y, u"壹佰壹拾圆整"},
        {1010 * Y, u"壹仟零壹拾圆整"},
        {10001 * Y, u"壹万零壹圆整"},
        {10001000, u"壹仟圆壹角"},
        {100100, u"壹拾圆零壹分"},
        {100, u"零壹分"},
        {9900, u"玖角玖分"},
        {1000010 * Y, u"壹佰万零壹拾圆整"},
        {10000001 * Y, u"壹仟万零壹圆整"},
        {101001000, u"壹万零壹佰圆壹角"},
        {2000002000, u"贰拾万圆贰角"},
        {100000001 * Y, u"壹亿零壹圆整"},
        {1000000001 * Y, u"壹拾亿零壹圆整"},
        {1100000000 * Y, u"壹拾壹亿圆整"},
        {1200000005000, u"壹亿贰仟万圆伍角"},
        {10000000000500, u"壹拾亿圆零伍分"},
        {999999999900, u"玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"},
    });
}

TEST(AmountToCapital, AOneAtEveryPlace)
{
    // The unit of each place, by its distance from the fen digit; from
    // 10^12 upward the place has no unit and shows "¤".
    expectAll({
        {100, u"零壹分"},
        {1000, u"壹角"},
        {1 * Y, u"壹圆整"},
        {10 * Y, u"壹拾圆整"},
        {100 * Y, u"壹佰圆整"},
        {1000 * Y, u"壹仟圆整"},
        {10000 * Y, u"壹万圆整"},
        {100000 * Y, u"壹拾万圆整"},
        {1000000 * Y, u"壹佰万圆整"},
        {10000000 * Y, u"壹仟万圆整"},
        {100000000 * Y, u"壹亿圆整"},
        {1000000000 * Y, u"壹拾亿圆整"},
        {10000000000 * Y, u"壹佰亿圆整"},
        {100000000000 * Y, u"壹仟亿圆整"},
        {1000000000000 * Y, u"壹¤零亿圆整"},
        {10000000000000 * Y, u"壹¤零亿圆整"},
        {100000000000000 * Y, u"壹¤零亿圆整"},
        {200000000000000 * Y + 3 * Y, u"贰¤零亿零叁圆整"},
    });
}

TEST(AmountToCapital, BothEndsOfTheCurrencyRange)
{
    const int64_t largest = std::numeric_limits<int64_t>::max();
    const QString text = QStringLiteral("玖¤贰¤贰¤叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒圆伍角捌分");
    EXPECT_EQ(AmountToCapital(cur(largest)), text);
    EXPECT_EQ(AmountToCapital(cur(-largest)), text);
    try {
        AmountToCapital(cur(std::numeric_limits<int64_t>::min()));
        FAIL() << "the smallest amount has no absolute value";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::Overflow);
    }
}

TEST(AmountToCapital, TablesAreTheSharedConstants)
{
    EXPECT_EQ(QString::fromUtf16(money::CapitalDigits), QStringLiteral("零壹贰叁肆伍陆柒捌玖"));
    EXPECT_EQ(QString::fromUtf16(money::CapitalUnits).size(), 18);
    EXPECT_EQ(QString::fromUtf16(money::CapitalUnits).at(0), QChar(0x00A4));
}
