/*
 * Checks the language's conversion functions, the rounding helpers, Concat, Compare and the
 * division operators against tables of inputs and expected results. Each table test loops over its
 * cases and labels a failure with the input shown through CStr, so CStr has to work for those
 * labels to be readable. A case that should fail is run inside a lambda passed to errorOf, whose
 * result is compared with an err code. The expectations fix the regional rules: whole numbers
 * round half to even, number texts may carry a ￥ or ¥ sign and comma grouping, and dates read and
 * show in year-month-day order.
 */
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/testing/TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <limits>

using namespace vb;

namespace {

TEST(Conversions, WholeNumbersRoundHalfToEven)
{
    // Raw Currency values count ten-thousandths, so fromRaw(25000) is 2.5 and rounds to 2, while
    // fromRaw(35000) is 3.5 and rounds to 4; true gives -1 and Empty gives 0.
    struct Case { Variant in; int32_t out; };
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
        {"2.5", 2}, {" 2 ", 2}, {"-7", -7}, {true, -1}, {false, 0}, {Variant(), 0},
        {Currency::fromRaw(25000), 2}, {Currency::fromRaw(35000), 4}, {float(6.5f), 6},
        {Variant::fromDate(45366.5), 45366},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CLng(c.in), c.out) << CStr(c.in).toStdString();
        // CInt only holds -32768..32767, so it is checked only where the expected result fits;
        // 45366 from the date case would overflow.
        if (c.out >= -32768 && c.out <= 32767) {
            EXPECT_EQ(CInt(c.in), c.out) << CStr(c.in).toStdString();
        }
    }
}

TEST(Conversions, WholeNumberErrors)
{
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), err::Overflow);   // rounds to 32768
    EXPECT_EQ(errorOf([] { CInt(Variant(int32_t(32768))); }), err::Overflow);
    EXPECT_EQ(CInt(-32768.5), -32768);                             // the even neighbour fits
    EXPECT_EQ(errorOf([] { CInt(-32769.0); }), err::Overflow);
    // 2147483647.5 rounds to the even 2147483648, one past the Long range, while -2147483648.5
    // rounds to the even -2147483648, which fits.
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), err::Overflow);
    EXPECT_EQ(CLng(-2147483648.5), -2147483648LL);
    EXPECT_EQ(errorOf([] { CLng(Variant(int64_t(1) << 40)); }), err::Overflow);
    // Null raises InvalidUseOfNull, whereas Empty converts to 0 in the table above.
    EXPECT_EQ(errorOf([] { CInt(Variant::null()); }), err::InvalidUseOfNull);
    EXPECT_EQ(Error(err::InvalidUseOfNull).description(), QStringLiteral("无效使用 Null"));
    EXPECT_EQ(errorOf([] { CLng("abc"); }), err::TypeMismatch);
    // An empty text is a type mismatch, unlike the Empty value.
    EXPECT_EQ(errorOf([] { CLng(""); }), err::TypeMismatch);
    EXPECT_EQ(errorOf([] { CLng(Variant(std::make_shared<Object>())); }), err::TypeMismatch);
}

TEST(Conversions, NumberTextsReadWithRegionalSettings)
{
    // "&HFFFF" reads -1 because four hex digits are taken as a signed 16-bit value, while
    // "&H10000" needs more digits and stays 65536; "(5)" and "5-" are negatives, and D is an
    // exponent letter like E.
    struct Case { const char *in; double out; };
    const Case cases[] = {
        {"1,234.5", 1234.5}, {"￥1,234.50", 1234.5}, {"¥12", 12}, {"-￥1.00", -1}, {"(5)", -5},
        {"5-", -5}, {"+5", 5}, {" 12 ", 12}, {"1e3", 1000}, {"1.5D2", 150}, {".5", 0.5}, {"5.", 5},
        {"&HFFFF", -1}, {"&H10000", 65536}, {"&O17", 15}, {"&HFFFFFFFF", -1},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(CDbl(c.in), c.out) << c.in;
        EXPECT_TRUE(IsNumeric(c.in)) << c.in;
    }
    // A full-width leading space, a leading comma, a lone "1e" and an unclosed parenthesis are all
    // rejected, and IsNumeric must agree with CDbl on each.
    for (const char *bad : {"", " ", "abc", "12abc", "2004-5-1", "1.2.3", "1e", "--5", "(5", "　5", ",5"}) {
        EXPECT_EQ(errorOf([&] { CDbl(bad); }), err::TypeMismatch) << bad;
        EXPECT_FALSE(IsNumeric(bad)) << bad;
    }
    // Empty, Boolean and Currency count as numeric; Null and Date do not.
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(true));
    EXPECT_TRUE(IsNumeric(Currency::fromInt(3)));
    EXPECT_FALSE(IsNumeric(Variant::null()));
    EXPECT_FALSE(IsNumeric(Variant::fromDate(1)));
}

TEST(Conversions, CurrencyKeepsFourPlacesExactly)
{
    // Raw is the value times 10000: "1.00005" gives 10000.5, which rounds to even 10000, and
    // "1.00015" gives 10001.5, which rounds to 10002.
    EXPECT_EQ(CCur("922337203685477.5807").raw(), INT64_MAX);
    EXPECT_EQ(CCur("1.00005").raw(), 10000);   // half to even
    EXPECT_EQ(CCur("1.00015").raw(), 10002);
    EXPECT_EQ(CCur("-￥1,234.56").raw(), -12345600);
    EXPECT_EQ(CCur(float(0.1f)).raw(), 1000);  // a Single counts by its 7 digits
    EXPECT_EQ(CCur(2.5).raw(), 25000);
    // One ten-thousandth past INT64_MAX overflows rather than wrapping.
    EXPECT_EQ(errorOf([] { CCur("922337203685477.5808"); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CCur(1e300); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CSng(1e39); }), err::Overflow);
    EXPECT_FLOAT_EQ(CSng("0.25"), 0.25f);
}

TEST(Conversions, Booleans)
{
    // Any non-zero number, including the text "2.5", is true; only the words True and False, in
    // any case and with spaces around them, are accepted as text.
    struct Case { Variant in; bool out; };
    const Case cases[] = {
        {"TRUE", true}, {"false", false}, {" True ", true}, {"0", false}, {"-1", true}, {"2.5", true},
        {0.0, false}, {3, true}, {Variant(), false}, {Currency::fromRaw(1), true},
    };
    for (const Case &c : cases) EXPECT_EQ(CBool(c.in), c.out) << CStr(c.in).toStdString();
    EXPECT_EQ(errorOf([] { CBool("yes"); }), err::TypeMismatch);
    EXPECT_EQ(errorOf([] { CBool(""); }), err::TypeMismatch);
    EXPECT_EQ(errorOf([] { CBool(Variant::null()); }), err::InvalidUseOfNull);
}

TEST(Conversions, TextOfValues)
{
    struct Case { Variant in; const char *out; };
    // Doubles show with at most 15 significant digits and Singles with 7, which is why 0.1 + 0.2
    // shows as "0.3". Exponent form starts below 0.0001 and at 1E+15. A date shows its time only
    // when there is a fraction, and shows only the time when the day part is 0.
    const Case cases[] = {
        {0.5, "0.5"}, {-0.5, "-0.5"}, {1e-5, "1E-05"}, {0.0001, "0.0001"}, {1.5e-7, "1.5E-07"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E+15"}, {1234567890123456.0, "1.23456789012346E+15"},
        {1.0 / 3, "0.333333333333333"}, {0.1 + 0.2, "0.3"}, {100.0, "100"}, {-0.0, "0"}, {2.5e100, "2.5E+100"},
        {float(0.25f), "0.25"}, {float(1.0f / 3), "0.3333333"}, {float(1e7f), "1E+07"}, {float(1234567.0f), "1234567"},
        {true, "True"}, {false, "False"}, {int16_t(-5), "-5"}, {int64_t(1) << 40, "1099511627776"},
        {Currency::fromRaw(15000), "1.5"}, {Currency::fromRaw(-1), "-0.0001"}, {Currency::fromRaw(INT64_MAX), "922337203685477.5807"},
        {Variant(), ""}, {Variant(QByteArray("a\0b\0", 4)), "ab"}, {Variant::errorValue(5), "Error 5"},
        {Variant::fromDate(45366), "2024-03-15"}, {Variant::fromDate(45366.25), "2024-03-15 06:00:00"},
        {Variant::fromDate(0.5), "12:00:00"}, {Variant::fromDate(-1.25), "1899-12-29 06:00:00"},
    };
    for (const Case &c : cases) EXPECT_EQ(CStr(c.in), QString::fromUtf8(c.out)) << c.out;
    EXPECT_EQ(errorOf([] { CStr(Variant::null()); }), err::InvalidUseOfNull);
    // Plain C++ values pick the overload of their own type, never bool by accident.
    EXPECT_EQ(CStr(5), "5");
    EXPECT_EQ(CStr(int16_t(-3)), "-3");
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr("abc"), "abc");
    EXPECT_EQ(CStr(0.25f), "0.25");
    EXPECT_EQ(CInt(true), -1);
    EXPECT_EQ(CLng(true), -1);
    EXPECT_EQ(CLng("12"), 12);
}

// Each text must give the same serial through CDate and be accepted by IsDate.
TEST(Conversions, Dates)
{
    struct Case { const char *in; double serial; };
    const Case cases[] = {
        {"2024-03-15", 45366}, {"2024/3/15", 45366}, {"2024-3-5", 45356}, {"2024年3月15日", 45366},
        {"2024-03-15 06:00", 45366.25}, {"2024-03-15 18:00:00", 45366.75}, {"12:00", 0.5}, {"1899-12-30", 0},
        {"24-3-15", 45366},  // two-digit years: 00..29 are 20xx
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(CDate(c.in).serial, c.serial) << c.in;
        EXPECT_TRUE(IsDate(c.in)) << c.in;
    }
    // A bare number text such as "45366", an impossible day, month 13 or hour 24 is not a date.
    for (const char *bad : {"", "abc", "2024-02-30", "2024-13-01", "2024-03-15 24:00", "45366", "2024-03"}) {
        EXPECT_EQ(errorOf([&] { CDate(bad); }), err::TypeMismatch) << bad;
        EXPECT_FALSE(IsDate(bad)) << bad;
    }
    EXPECT_DOUBLE_EQ(CDate(45366.5).serial, 45366.5);
    // A number past the date range overflows instead of being a type mismatch.
    EXPECT_EQ(errorOf([] { CDate(1e10); }), err::Overflow);
    EXPECT_TRUE(IsDate(Variant::fromDate(3)));
    // IsDate is false for a plain number even though CDate accepts one.
    EXPECT_FALSE(IsDate(45366));
}

TEST(Conversions, Val)
{
    // Val reads the longest numeric prefix and never raises a type mismatch. Spaces, tabs and
    // newlines between digits are skipped ("1 2 3" is 123), but a carriage return or full-width
    // space stops the read at 0, and a comma ends the number.
    struct Case { const char *in; double out; };
    const Case cases[] = {
        {"12abc", 12}, {"1,234", 1}, {" \t\n12", 12}, {"1 2 3", 123}, {"　5", 0}, {"-3.5e2x", -350},
        {"&H1F", 31}, {"&HFFFF", -1}, {"&o17", 15}, {".5", 0.5}, {"abc", 0}, {"", 0}, {"1e", 1},
        {"1d2", 100}, {"+7", 7}, {"--5", 0}, {"- 5", -5}, {"1.2.3", 1.2}, {"\r5", 0},
    };
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.in)), c.out) << c.in;
    EXPECT_EQ(errorOf([] { Val("1e999"); }), err::Overflow);
}

TEST(Conversions, RoundingHelpers)
{
    // Int rounds toward minus infinity and Fix toward zero, so they differ only for negative
    // fractions.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    // Round with places also rounds half to even: 2.25 gives 2.2 and 2.35 gives 2.4.
    EXPECT_DOUBLE_EQ(Round(2.25, 1), 2.2);
    EXPECT_DOUBLE_EQ(Round(2.35, 1), 2.4);
    // A negative number of places is an invalid call.
    EXPECT_EQ(errorOf([] { Round(1.0, -1); }), err::InvalidCall);
    EXPECT_EQ(Sgn(-0.1), -1);
    EXPECT_EQ(Sgn(0), 0);
    EXPECT_EQ(Sgn(7), 1);
    EXPECT_EQ(Abs(-1.5), 1.5);
}

// The language never holds an infinity or NaN (the operation that would make
// one overflows), so a conversion that meets one raises 6 instead of reading
// it as some number.
TEST(Conversions, InfinitiesAndNaNOverflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {inf, -inf, nan}) {
        // NaN is the only value that is not equal to itself, which is how the label tells it
        // apart.
        const std::string name = v != v ? "NaN" : v > 0 ? "inf" : "-inf";
        const std::function<void()> calls[] = {
            [&] { CInt(v); }, [&] { CLng(v); }, [&] { CInt(Variant(v)); }, [&] { CLng(Variant(float(v))); },
            [&] { CDbl(Variant(v)); }, [&] { CDbl(Variant(float(v))); }, [&] { CSng(Variant(v)); },
            [&] { CCur(Variant(v)); }, [&] { CCur(Variant(float(v))); }, [&] { CBool(Variant(v)); },
            [&] { CStr(v); }, [&] { CStr(float(v)); }, [&] { CStr(Variant(v)); }, [&] { Format(Variant(v), "0.00"); },
            [&] { Int(v); }, [&] { Fix(v); }, [&] { Round(v); }, [&] { Round(v, 2); }, [&] { Sgn(v); },
            [&] { Abs(v); }, [&] { Compare(Variant(v), Variant(1)); }, [&] { CDate(Variant(v)); },
        };
        // The index in the failure message names which entry of calls did not overflow.
        for (std::size_t i = 0; i < std::size(calls); ++i)
            EXPECT_EQ(errorOf(calls[i]), err::Overflow) << name << ", call " << i;
    }
}

TEST(Conversions, ConcatenationTreatsNullAsEmptyText)
{
    // Null acts as empty text when the other operand is not Null; only two Nulls give Null.
    EXPECT_EQ(Concat(Variant::null(), "[备份]").asString(), QStringLiteral("[备份]"));
    EXPECT_EQ(Concat("a", Variant::null()).asString(), QStringLiteral("a"));
    EXPECT_TRUE(Concat(Variant::null(), Variant::null()).isNull());
    EXPECT_EQ(Concat(5, "a").asString(), QStringLiteral("5a"));
    EXPECT_EQ(Concat(Variant(), 0.5).asString(), QStringLiteral("0.5"));
}

TEST(Conversions, CompareVariants)
{
    // Two numbers compare by value (2 < 10), and two texts compare by characters ("2" > "10"). A
    // number is less than any text, even its own digits. In binary mode "a" > "A", while text mode
    // ignores case.
    struct Case { Variant a, b; int binary; int text; };
    const Case cases[] = {
        {2, 10, -1, -1}, {"2", "10", 1, 1}, {5, "5", -1, -1}, {"5", 5, 1, 1}, {Variant(), 0, 0, 0},
        {Variant(), "", 0, 0}, {Variant(), "a", -1, -1}, {"a", "A", 1, 0}, {"a", "B", 1, -1},
        {true, -1, 0, 0}, {Currency::fromRaw(5), Currency::fromRaw(6), -1, -1}, {Variant::fromDate(2), 2.0, 0, 0},
        {int64_t(INT64_MAX), int64_t(INT64_MAX - 1), 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Compare(c.a, c.b), c.binary) << CStr(c.a).toStdString() << " vs " << CStr(c.b).toStdString();
        EXPECT_EQ(Compare(c.a, c.b, CompareMethod::Text), c.text) << CStr(c.a).toStdString();
    }
    // A Null operand gives an empty optional rather than a result or an error.
    EXPECT_FALSE(Compare(Variant::null(), 1).has_value());
    EXPECT_FALSE(Compare("a", Variant::null()).has_value());
    EXPECT_EQ(errorOf([] { Compare(Variant(std::make_shared<Object>()), 1); }), err::TypeMismatch);
}

TEST(Conversions, Division)
{
    EXPECT_DOUBLE_EQ(Divide(7.0, 2.0), 3.5);
    // 1/0 is division by zero, but 0/0 overflows.
    EXPECT_EQ(errorOf([] { Divide(1.0, 0.0); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { Divide(0.0, 0.0); }), err::Overflow);
    // Empty as a divisor counts as 0, while Null as the dividend gives Null without checking the
    // divisor.
    EXPECT_EQ(errorOf([] { Divide(Variant(1), Variant()); }), err::DivisionByZero);
    EXPECT_TRUE(Divide(Variant::null(), Variant(0)).isNull());
    EXPECT_EQ(IntDivide(7, 2).asLong(), 3);
    EXPECT_EQ(IntDivide(-7, 2).asLong(), -3);
    EXPECT_EQ(IntDivide(2.5, 1).asLong(), 2);  // operands round half to even first
    // The divisor 0.4 rounds to 0 before dividing, so this is division by zero.
    EXPECT_EQ(errorOf([] { IntDivide(1, 0.4); }), err::DivisionByZero);
    // The remainder takes the sign of the dividend.
    EXPECT_EQ(Mod(-7, 3).asLong(), -1);
    EXPECT_EQ(Mod(7.5, 3).asLong(), 2);  // 7.5 rounds to 8
    EXPECT_EQ(errorOf([] { Mod(5, 0); }), err::DivisionByZero);
    EXPECT_TRUE(Mod(Variant::null(), 2).isNull());
}

}  // namespace
