#include "platform/vb/Format.h"
#include "platform/vb/Dates.h"
#include "platform/vb/testing/TestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace vb;

namespace {

struct Case {
    Variant value;
    const char *pattern;
    const char *out;
};

void expectAll(std::initializer_list<Case> cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.out))
            << "pattern " << c.pattern << " expected " << c.out;
}

TEST(Format, DigitPlaceholdersRoundHalfAwayFromZero)
{
    expectAll({
        {0.05, "#.00", ".05"}, {1234.5, "#.00", "1234.50"}, {0.0, "#.00", ".00"}, {0.5, "#.00", ".50"},
        {0.005, "#.00", ".01"}, {12.345, "#.00", "12.35"}, {2.675, "0.00", "2.68"}, {1.005, "0.00", "1.01"},
        {2.5, "0", "3"}, {-2.5, "0", "-3"}, {0.5, "0", "1"}, {7.5, "0", "8"},
        {0.0, "#0", "0"}, {3.5, "#0", "4"}, {1.25, "#0.0", "1.3"}, {1.0, "#0.000", "1.000"},
        {3.14159, "#0.0000", "3.1416"}, {3.0, "#0.00", "3.00"},
        {5, "00", "05"}, {5, "000", "005"}, {42, "00000", "00042"}, {123, "00", "123"}, {0.0, "#", ""},
        {2.0, "#0.##", "2."}, {1.5, "#0.##", "1.5"}, {1.234, "#0.##", "1.23"},
        {1234.5, ".00", "1234.50"},
        // Centimetres from twips, and a capital-amount digit string at the top of the Currency range.
        {1000.0 / 567, "#0.##", "1.76"}, {850.5 / 567, "#0.##", "1.5"}, {0.0, "#0.##", "0."},
        {Currency::fromRaw(INT64_MAX), "#.00", "922337203685477.58"},
    });
}

TEST(Format, GroupingAndCurrencySign)
{
    expectAll({
        {1234567.0, "###,0", "1,234,567"}, {0.0, "###,0", "0"}, {999.5, "###,0", "1,000"}, {-1234.0, "###,0", "-1,234"},
        {123.0, "###,0", "123"}, {1234567.891, "###,0.00", "1,234,567.89"}, {0.5, "###,0.00", "0.50"},
        {1234.5, "￥###,0", "￥1,235"}, {-5.0, "￥###,0", "-￥5"}, {1234.5, "￥###,0.00", "￥1,234.50"},
        {1234567.5, "##,###,##0.00", "1,234,567.50"}, {1e20, "#,##0", "100,000,000,000,000,000,000"},
        {1234567.0, "0,", "1235"}, {1234567890.0, "#,##0,,", "1,235"},
    });
}

TEST(Format, SectionsLiteralsAndScaling)
{
    expectAll({
        {-5.0, "0.00;(0.00);零", "(5.00)"}, {0.0, "0.00;(0.00);零", "零"}, {5.0, "0.00;(0.00);零", "5.00"},
        {-3.0, "0;;", "-3"}, {0.0, "0;-0;", "0"},
        {-0.001, "0.00", "0.00"},  // no minus sign on a value shown as zero
        {0.256, "0.0%", "25.6%"}, {5.0, "0.00\\元", "5.00元"}, {5.0, "\"共\"0\"件\"", "共5件"},
        {5.0, "0 \"pcs;\"", "5 pcs;"},
        {1234.5, " ", " "}, {-1234.5, " ", " "}, {5.0, "合计", "合计"},
        {0.000123, "0.00E+00", "1.23E-04"}, {12345.0, "0.0E-0", "1.2E4"}, {9.996, "0.00E+00", "1.00E+01"},
        {1234.0, "0.00e+00", "1.23e+03"}, {0.0, "0.00E+00", "0.00E+00"},
    });
}

TEST(Format, ValueTypes)
{
    expectAll({
        {Currency::fromRaw(12345), "#0.000", "1.235"},  // 1.2345 exactly: the half goes up
        {float(0.1f), "0.00000000", "0.10000000"}, {int16_t(5), "000", "005"}, {true, "0", "-1"},
        {"1234.5", "#,##0.00", "1,234.50"}, {"abc", "0.00", "abc"}, {"", "0.00", ""},
        {Variant(), "0.00", ""}, {Variant::null(), "0.00", ""}, {Variant::null(), "0;0;0;无", "无"},
        {Variant::fromDate(45356.5), "0.00", "45356.50"},
    });
    EXPECT_EQ(errorOf([] { Format(Variant(std::make_shared<Object>()), "0"); }), err::TypeMismatch);
}

TEST(Format, EmptyAndNamedPatterns)
{
    expectAll({
        {0.5, "", "0.5"}, {1e-5, "", "1E-05"}, {true, "", "True"}, {Variant::fromDate(45366), "", "2024-03-15"},
        {Variant::null(), "", ""}, {"x", "", "x"},
        {1e-5, "General Number", "1E-05"}, {1234.5, "general number", "1234.5"},
        {1234.5, "Currency", "￥1,234.50"}, {-1.0, "Currency", "-￥1.00"}, {0.0, "Currency", "￥0.00"},
        {Currency::fromRaw(-12345678), "Currency", "-￥1,234.57"},
        {1234.567, "Fixed", "1234.57"}, {0.5, "Fixed", "0.50"}, {1234567.5, "Standard", "1,234,567.50"},
        {0.125, "Percent", "12.50%"}, {1234.0, "Scientific", "1.23E+03"},
        {0.0, "Yes/No", "No"}, {2.0, "Yes/No", "Yes"}, {-1, "True/False", "True"}, {0, "On/Off", "Off"},
        {45356.0, "Short Date", "2024-03-05"}, {"2024-3-5", "Long Date", "2024年3月5日"},
        {Variant::fromDate(45356.75), "Long Time", "18:00:00"}, {Variant::fromDate(45356.75), "Short Time", "18:00"},
        {Variant::fromDate(45356.75), "General Date", "2024-03-05 18:00:00"}, {"abc", "Short Date", "abc"},
    });
}

TEST(Format, DatePatterns)
{
    // 2024-03-05 is a Tuesday, day 65 of a year that began on a Monday.
    const Variant d = Variant::fromDate(45356.0 + (13 * 3600 + 4 * 60 + 9) / 86400.0);
    expectAll({
        {d, "yyyy-mm-dd", "2024-03-05"}, {d, "yyyymmdd", "20240305"}, {d, "YYYY-MM-DD", "2024-03-05"},
        {d, "yymmdd", "240305"}, {d, "yyyy年mm月dd日", "2024年03月05日"}, {d, "yyyy年m月d日", "2024年3月5日"},
        {d, "hh:mm:ss", "13:04:09"}, {d, "h:n:s", "13:4:9"}, {d, "yyyy-mm-dd hh:mm", "2024-03-05 13:04"},
        {d, "yyyy/mm/dd", "2024/03/05"}, {d, "dddd", "星期二"}, {d, "ddd", "周二"}, {d, "aaaa", "星期二"},
        {d, "q", "1"}, {d, "w", "3"}, {d, "ww", "10"}, {d, "y", "65"}, {d, "mmmm", "三月"},
        {d, "ddddd", "2024-03-05"}, {d, "dddddd", "2024年3月5日"}, {d, "ttttt", "13:04:09"},
        {d, "c", "2024-03-05 13:04:09"}, {d, "hh:mm AM/PM", "01:04 PM"}, {d, "h a/p", "1 p"},
        {d, "\"Day\" d", "Day 5"}, {d, "\\d d", "d 5"},
        {45356.0, "yyyy-mm-dd", "2024-03-05"}, {"2004-9-1", "yyyy-mm-dd", "2004-09-01"},
        {"abc", "yyyy-mm-dd", "abc"}, {"20240101", "yyyy-mm-dd", "20240101"},
    });
    EXPECT_EQ(errorOf([] { Format(1e10, "yyyy"); }), err::Overflow);
}

TEST(Format, TextPatterns)
{
    expectAll({
        {"abc", ">", "ABC"}, {"ABC", "<", "abc"}, {"abc", "@@@@@", "  abc"}, {"abc", "!@@@@@", "abc  "},
        {"abcd", "&&&", "abcd"}, {"ab", "&&&", "ab"}, {"12", "(@@@)", "( 12)"},
    });
}

// Ten-thousandths, as a Currency holds them.
std::optional<int64_t> parsedRaw(const char *text)
{
    const auto c = ParseFormatted(QString::fromUtf8(text));
    return c ? std::optional<int64_t>(c->raw()) : std::nullopt;
}

TEST(Format, ParseFormattedReadsWhatTheFormatsWrite)
{
    struct Row {
        const char *text;
        std::optional<int64_t> raw;
    } rows[] = {
        {"1,419.50", 14195000}, {"¥2,496.00", 24960000}, {"￥2,496.00", 24960000}, {" 65,000.00 ", 650000000},
        {"(12.50)", -125000}, {"-3", -30000}, {"-￥5", -50000}, {"　1,234　", 12340000}, {" 2", 20000},
        {"12,345,678.90", 123456789000}, {".05", 500}, {"2.", 20000}, {"007", 70000}, {"1.23E-04", 1},
        {"1.5E+3", 15000000}, {"1.2e4", 120000000}, {"0.00005", 0}, {"0.00015", 2}, {"-0.00", 0},
        // Not what a number format writes: no number at all.
        {"　", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
        {"5元", std::nullopt}, {"1,2", std::nullopt}, {"1,2345", std::nullopt}, {",123", std::nullopt},
        {"1234,567", std::nullopt}, {"1,234,56", std::nullopt}, {"1,23,456", std::nullopt},
        {"(-5)", std::nullopt}, {"(5", std::nullopt}, {"(12", std::nullopt}, {"(1,234.50", std::nullopt},
        {"12)", std::nullopt}, {"5-", std::nullopt}, {"￥-5", std::nullopt}, {"%12", std::nullopt},
        {"12%%", std::nullopt}, {"- 5", std::nullopt}, {"1 000", std::nullopt}, {".", std::nullopt},
        {"1E", std::nullopt}, {"&H10", std::nullopt}, {"1.2.3", std::nullopt}, {"$", std::nullopt},
        {"+-5", std::nullopt}, {"%", std::nullopt},
        // Signs, currency signs and the percent that formats write as figures.
        {"12.5%", 1250}, {"-12.50%", -1250}, {"(12.50%)", -1250}, {"+5", 50000}, {"$1,234.50", 12345000},
        {"-$5", -50000},
    };
    for (const Row &r : rows)
        EXPECT_EQ(parsedRaw(r.text), r.raw) << r.text;
    EXPECT_EQ(errorOf([] { ParseFormatted(QStringLiteral("999,999,999,999,999.00")); }), err::Overflow);
    EXPECT_EQ(errorOf([] { ParseFormatted(QStringLiteral("1E+99999")); }), err::Overflow);
    EXPECT_EQ(parsedRaw("1E-99999"), 0);
}

// A text a format wrote with literal text around its number (a unit, a
// currency sign, a percent) reads back with that format: the literal text
// of one of the format's number sections around the number is left out, a
// percent counts hundredths and the negative section's number is negative.
TEST(Format, ParseFormattedWithItsPatternReadsTheLiteralsAround)
{
    struct Row {
        const char *text, *pattern;
        std::optional<int64_t> raw;
    } rows[] = {
        {"1,234.50元", "#,##0.00元", 12345000}, {"-1,234.50元", "#,##0.00元", -12345000},
        {"　1,234.50元 ", "#,##0.00元", 12345000}, {"12.50%", "0.00%", 1250},
        {"￥1,234.50", "￥#,##0.00", 12345000}, {"(1,234.50元)", "#,##0.00元;(#,##0.00元)", -12345000},
        {"共5件", "\\共0件", 50000}, {"共5件", "\"共\"0\"件\"", 50000}, {"5 kg", "0 \\k\\g", 50000},
        {"1,234.50", "#,##0.00元", 12345000},  // the plain figure still reads
        // Not what the format writes.
        {"1,234.50件", "#,##0.00元", std::nullopt}, {"元", "#,##0.00元", std::nullopt},
        {"5元元", "#,##0.00元", std::nullopt}, {"12.5%", "", 1250}, {"5元", "", std::nullopt},
        {"5元", "yyyy-mm-dd", std::nullopt},
    };
    for (const Row &r : rows) {
        const auto c = ParseFormatted(QString::fromUtf8(r.text), QString::fromUtf8(r.pattern));
        EXPECT_EQ(c ? std::optional<int64_t>(c->raw()) : std::nullopt, r.raw) << r.text << " " << r.pattern;
    }
    // What the formats write reads back whole.
    const char *patterns[] = {"#,##0.00元", "0.00%", "￥#,##0.00", "0.0000%", "#,##0.00元;(#,##0.00元)",
                              "$#,##0.00", "+0.00;-0.00", "#0", "###,0.00", "￥###,0"};
    const int64_t raws[] = {0, 10000, -10000, 12345678, -987654321000, 1250};
    for (const char *p : patterns) {
        const QString pattern = QString::fromUtf8(p);
        const int places = pattern.contains(u'%') ? 4 : pattern.contains(u'.') ? 2 : 0;
        int64_t step = 1;
        for (int k = places; k < 4; ++k)
            step *= 10;
        for (int64_t raw : raws) {
            const Currency x = Currency::fromRaw(raw / step * step);
            const QString shown = Format(Variant(x), pattern);
            EXPECT_EQ(ParseFormatted(shown, pattern), x) << p << " " << shown.toStdString();
        }
    }
}

// A text reads back as the value the section that wrote it stands for: its
// scaling commas and percents undone even where the text would also read as
// a plain number, its zero section's own text zero.
TEST(Format, ParseFormattedUndoesTheScaleOfTheSectionThatWroteIt)
{
    constexpr int64_t k = 10000;  // one, in ten-thousandths
    struct Row {
        const char *text, *pattern;
        std::optional<int64_t> raw;
    } rows[] = {
        {"1,235", "#,##0,", 1235000 * k}, {"-1,235", "#,##0,", -1235000 * k}, {"0", "#,##0,", 0},
        {"　2,000", "#,##0,", 2000000 * k}, {"1", "#,##0,", 1000 * k},
        {"(1,235)", "#,##0,;(#,##0,);\"-\"", -1235000 * k}, {"-", "#,##0,;(#,##0,);\"-\"", 0},
        {"1,235", "#,##0,,", 1235000000 * k}, {"-3", "#,##0,,", -3000000 * k},
        {"零", "#,##0,,;-#,##0,,;零", 0}, {"-1,235", "#,##0,,;-#,##0,,;零", -1235000000 * k},
        // A comma after the decimal places does not scale (nor does Format scale by it).
        {"1234.5", "0.0,", 12345000}, {"-0.5", "0.0,", -5000},
        {"1,235千元", "#,##0,\"千元\"", 1235000 * k}, {"-1,235千元", "#,##0,\"千元\"", -1235000 * k},
        {"0千元", "#,##0,\"千元\"", 0},
        {"12.50%", "0.00%", 1250}, {"-12.50%", "0.00%", -1250}, {"0.00%", "0.00%", 0},
        {"(12.50%)", "0.00%;(0.00%);\"零\"", -1250}, {"零", "0.00%;(0.00%);\"零\"", 0},
        // Shapes a scaling section without text around its number never
        // writes: read as the plain numbers they are.
        {"1234567", "#,##0,", 1234567 * k}, {"1,234.5", "#,##0,", 12345000}, {"1.5E+3", "#,##0,", 1500 * k},
        {"1,235", "0,", 1235 * k}, {"1235", "0,", 1235000 * k},
        // A zero section's text is no figure under another pattern.
        {"零", "0.00%", std::nullopt}, {"-", "#,##0,", std::nullopt},
    };
    for (const Row &r : rows) {
        const auto c = ParseFormatted(QString::fromUtf8(r.text), QString::fromUtf8(r.pattern));
        EXPECT_EQ(c ? std::optional<int64_t>(c->raw()) : std::nullopt, r.raw) << r.text << " " << r.pattern;
    }
    // What each pattern writes reads back whole, through its positive,
    // negative and zero sections: multiples of the least value the pattern
    // shows. The bill designer's subtotal formats are among them.
    const struct {
        const char *pattern;
        int64_t unit;  // ten-thousandths
    } patterns[] = {
        {"#,##0,", 1000 * k}, {"#,##0,;(#,##0,);\"-\"", 1000 * k}, {"#,##0,,", 1000000 * k},
        {"#,##0,,;-#,##0,,;零", 1000000 * k}, {"0.0,", 1000}, {"#,##0,\"千元\"", 1000 * k},
        {"#,##0,\"千元\";(#,##0,\"千元\")", 1000 * k}, {"0.00%", 1}, {"0.00%;(0.00%);\"零\"", 1},
        {"#0", k}, {"#0.0", 1000}, {"#0.00", 100}, {"#0.000", 10}, {"#0.0000", 1},
        {"###,0", k}, {"###,0.00", 100}, {"￥###,0", k}, {"￥###,0.00", 100},
    };
    const int64_t multiples[] = {0, 1, -1, 1235, -2000, 987654, -98765};
    for (const auto &p : patterns) {
        const QString pattern = QString::fromUtf8(p.pattern);
        for (int64_t m : multiples) {
            const Currency x = Currency::fromRaw(m * p.unit);
            const QString shown = Format(Variant(x), pattern);
            EXPECT_EQ(ParseFormatted(shown, pattern), x) << p.pattern << " " << shown.toStdString();
        }
    }
}

// Between a section's literal text stands only what the section writes
// there: a second sign, parentheses, a currency sign, a percent or an
// exponent it does not write make the text no figure of that section, and
// the plain reading decides; so its scale is undone only for its own texts.
// Format's negative of a pattern without a negative section ("-" and the
// positive section's text, blanks and all) and blanks between digit places
// read back.
TEST(Format, ParseFormattedReadsOnlyWhatTheSectionWrites)
{
    constexpr int64_t k = 10000;  // one, in ten-thousandths
    const char *const parens = "#,##0.00;(#,##0.00)", *const dash = "#,##0.00;-#,##0.00;\"-\"";
    struct Row {
        const char *pattern, *text;
        std::optional<int64_t> raw;
    } rows[] = {
        // A second sign, parentheses, currency sign, percent or exponent.
        {parens, "(-5)", std::nullopt}, {parens, "((5))", std::nullopt}, {parens, "(5)", -5 * k},
        {parens, "10.00", 10 * k},
        {"#,##0,", "--5", std::nullopt}, {dash, "--5", std::nullopt}, {"#,##0,", "-(5)", std::nullopt},
        {"#,##0.00元", "--5元", std::nullopt}, {"#,##0.00元", "-(5)元", std::nullopt},
        {"¥#,##0.00", "-¥-5", std::nullopt}, {"0.00%", "5%%", std::nullopt}, {"¥#,##0.00", "¥¥5", std::nullopt},
        {"#,##0.00元", "1E3元", std::nullopt}, {"0.00元", "(5)元", std::nullopt},
        {dash, "-5", -5 * k}, {"¥#,##0.00", "-¥5", -5 * k}, {"#,##0.00元", "-5元", -5 * k},
        // Typed with the section's unit: its digits and point, ungrouped, any decimals.
        {"#,##0.00元", "5元", 5 * k}, {"#,##0.00元", "1234.567元", 12345670}, {"#0元", "5.5元", std::nullopt},
        // What a scaling section does not write is read plainly, never scaled.
        {"#,##0,", "12%", 1200}, {"#,##0,,", "12%", 1200}, {"#,##0,", "$5", 5 * k},
        {"#,##0,", "1,235", 1235000 * k}, {"#,##0,", "1234567", 1234567 * k}, {"#,##0,", "100%", k},
        // Format's own negative and the blanks between digit places.
        {" #,##0.00 ", "- 1.00 ", -1 * k}, {" #,##0.00 ", " 1.00 ", k}, {" #,##0.00 ", "- 1,234.50 ", -12345000},
        {"# ##0", "- 1", -1 * k}, {"# ##0", " 1", k}, {"# ##0", "1 235", 1235 * k}, {"# ##0", "12 345", 12345 * k},
        {"# ##0", "1234 567", 1234567 * k}, {"# ##0", "12 35", std::nullopt}, {"# ##0", "-1 235", -1235 * k},
        // A group after a grouping comma has three digits, before the point
        // too: no section writes "1,23.00元", nor does a typed amount.
        {"#,##0.00元", "1,23.00元", std::nullopt},
        {"\"共\"#,##0\"件\"", "-共1,235件", -1235 * k}, {"0.0%", "-12.5%", -1250},
        // A negative shown as zero through a negative section is zero; a
        // zero section's own text is zero; a text without digits (a zero of
        // "#" places) is no figure, one with only the pattern's digits is
        // the zero it shows, never those digits read plainly.
        {parens, "(0.00)", 0}, {dash, "-0.00", 0}, {dash, "-", 0}, {"#,###元", "元", std::nullopt},
        {"\\2#E+#", "2E+0", 0}, {"#,,\"2\"", "2", 0},
        // The pattern's own digits beside its places are its text: a place
        // takes as many digits as leaves them to the pattern.
        {"0\\0", "10", k}, {"0\"2\"", "02", 0}, {"#,##0\",000\"", "1,000,000", 1000 * k},
        {"#,##0\"0\"", "1,0000", 1000 * k}, {"0\"5元\"", "35元", 3 * k}, {"0.#\"5\"", "1.5", k},
        // A "#" decimal place left empty ends the decimals: no later place
        // takes the "6" as a decimal of its own, and the text reads as typed.
        {"0.#\"5\"#", "1.56", 15600},
        {"0.0E+0\"0\"", "1.0E+50", 100000 * k},
        // Format leaves no "0" decimal place empty: "11." is the negative
        // section's -1, not the positive section's 11.
        {"0.#0;0\\1.", "11.", -k},
        // Format's "-" of a pattern whose negative section is empty.
        {"#,##0,;;\"-\"", "-1,235", -1235000 * k},
        // Blanks are no text of the section's own: no typed-amount reading.
        {"#,##0,\" \"", "1234567", 1234567 * k},
        // No more decimals than the section writes in its exact reading.
        {"#,##0,.00", "1.234", 12340},
        // A section's exact texts before any typed amount: the negative
        // section writes "5.0元", the positive one would read it typed.
        {"0.00元;0.0元", "5.0元", -5 * k},
    };
    for (const Row &r : rows) {
        const QString text = QString::fromUtf8(r.text), pattern = QString::fromUtf8(r.pattern);
        const auto c = ParseFormatted(text, pattern);
        EXPECT_EQ(c ? std::optional<int64_t>(c->raw()) : std::nullopt, r.raw) << r.pattern << " " << r.text;
        if (c) {
            EXPECT_TRUE(IsFigure(text, pattern)) << r.pattern << " " << r.text;
        }
    }
    // Past the money range, or rounded past it, a figure of its pattern is
    // still one, and reading it overflows.
    const QString thousands = QStringLiteral("#,##0,\"千元\""), millions = QStringLiteral("#,##0,,");
    const QString huge = Format(1e18, thousands), top = Format(922337203685477.0, millions);
    EXPECT_EQ(huge, QStringLiteral("1,000,000,000,000,000千元"));
    EXPECT_EQ(top, QStringLiteral("922,337,204"));
    EXPECT_TRUE(IsFigure(huge, thousands));
    EXPECT_EQ(errorOf([&] { ParseFormatted(huge, thousands); }), err::Overflow);
    EXPECT_EQ(errorOf([&] { ParseFormatted(top, millions); }), err::Overflow);
}

// Whatever a pattern writes of a value in the money range reads back to a
// value the pattern shows the same way, at the rounding edges and for both
// signs; and it is a figure of that pattern.
TEST(Format, WhatAPatternWritesReadsBackToTheValueItShows)
{
    const char *patterns[] = {
        "0", "0.00", "#,##0", "#,##0.00", "#,##0.00元", "¥#,##0.00", "#,##0.00;(#,##0.00)",
        "#,##0.00;-#,##0.00;\"-\"", "0.0%", "#,##0,", "#,##0,,", "\" \"#,##0.00\" \"", "# ##0",
        "\"共\"#,##0\"件\"", "Standard", "Currency", "Percent", "#,##0,\"千元\";(#,##0,\"千元\")", "0.00E+00",
        // The bill designer's subtotal formats.
        "#0", "#0.0", "#0.00", "#0.000", "#0.0000", "###,0", "###,0.00", "￥###,0", "￥###,0.00",
        // Digits of the pattern's own beside its places.
        "0\\0", "0\"2\"", "0\"00\"", "0\"1\"0", "#,##0\"0\"", "#,##0\",000\"", "#,##0\"2件\"", "0\"5元\"",
        "#,##0\"00\"", "0.#\"5\"", "0.##\"0\"", "0.0E+0\"0\"",
    };
    const double magnitudes[] = {
        0, 0.0004, 0.0005, 0.0049, 0.005, 0.0051, 0.045, 0.05, 0.4, 0.5, 0.95, 0.995, 1, 1.005, 2.675,
        9.995, 99.95, 499.5, 500, 999.4, 999.5, 999.995, 1000, 1234.5, 9999.5, 999499.5, 999500, 1234567.891,
        999999999.5, 123456789012.345, 899999999999999.5,
    };
    for (const char *p : patterns) {
        const QString pattern = QString::fromUtf8(p);
        for (const double m : magnitudes) {
            for (const double v : {m, -m}) {
                const QString shown = Format(v, pattern);
                const auto back = ParseFormatted(shown, pattern);
                ASSERT_TRUE(back) << p << " " << v << " " << shown.toStdString();
                EXPECT_TRUE(IsFigure(shown, pattern)) << p << " " << shown.toStdString();
                // A value that rounds to zero through the section of its sign
                // ("0.00", "(0.00)") reads 0, which a pattern with sections
                // may show otherwise ("-" of its zero section, "0.00").
                if (v != 0 && back->raw() == 0) {
                    EXPECT_EQ(shown, Format(v > 0 ? 1e-9 : -1e-9, pattern)) << p << " " << v;
                    continue;
                }
                EXPECT_EQ(Format(Variant(*back), pattern), shown) << p << " " << v;
            }
        }
    }
}

// A pattern of hundreds of places still reads back what it writes, its own
// digits included; a reading that would need a section of more than about a
// thousand elements against a text of as many characters is refused: no
// figure, rather than the plain reading that cannot know the section's scale.
TEST(Format, LongPatternsReadBackAndAReadingPastTheBoundIsRefused)
{
    const QString places = QString(799, u'#') + u'0';
    for (const QString &pattern : {places, places + QStringLiteral("\"0元\""), QString(400, u'0') + u'.' + QString(400, u'#')}) {
        for (const double v : {0.0, 1.0, 1235.0, -98765.0}) {
            const QString shown = Format(v, pattern);
            EXPECT_EQ(ParseFormatted(shown, pattern), Currency::fromDouble(v)) << shown.toStdString();
        }
    }
    // A text of a thousand digits under as many places, grouped or not
    // (a thousand places against 1,334 characters), is within the bound.
    QString grouped;
    for (int i = 999; i >= 0; --i) grouped += i % 3 == 0 && i > 0 ? QStringLiteral("0,") : QStringLiteral("0");
    for (const QString &pattern : {QString(1000, u'0'), grouped}) {
        const QString shown = Format(123456789.0, pattern);
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); }), 1000) << shown.size();
        EXPECT_EQ(ParseFormatted(shown, pattern), Currency::fromDouble(123456789.0)) << pattern.size();
    }
    const QString digits = QString(2999, u'0') + u'1';
    EXPECT_EQ(ParseFormatted(digits), Currency::fromRaw(10000));
    EXPECT_EQ(ParseFormatted(digits, QString(1000, u'0')), std::nullopt);
}

// One rule says what a figure is: the painter draws such a text whole at any
// size, and every text the number layer reads back is one.
TEST(Format, OneFigureRuleForThePainterAndTheReader)
{
    struct Row {
        const char *text;
        bool figure;
    } rows[] = {
        {"1,234.50", true}, {"-￥65,000.00", true}, {"$1,234.50", true}, {"+5", true}, {"12.5%", true},
        {"(1,234.50)", true}, {"1.23E+05", true}, {"2024-05-06 13:45:00", true}, {"2024/5/6", true},
        {"2024年5月6日", true}, {"　98,886.06", true}, {"¥2", true}, {"1,23,456", true}, {"(12", true},
        {"", false}, {"　", false}, {"-", false}, {"合计 5", false}, {"5元", false}, {"XS2024", false},
        {"1.5E+10", true}, {"abc", false}, {"#5", false},
    };
    for (const Row &r : rows) {
        const QString t = QString::fromUtf8(r.text);
        EXPECT_EQ(IsFigure(t), r.figure) << r.text;
        // The reader reads no text the painter would not draw as a figure.
        if (ParseFormatted(t)) {
            EXPECT_TRUE(IsFigure(t)) << r.text;
        }
    }
    for (char16_t c = 1; c < 0x3100; ++c) {
        const QString t = QStringLiteral("12") + QChar(c) + QStringLiteral("3");
        std::optional<Currency> read;
        try {
            read = ParseFormatted(t);
        } catch (const Error &) {
        }
        if (read) {
            EXPECT_TRUE(IsFigure(t)) << int(c);
        }
        const QString around = QChar(c) + QStringLiteral("5");
        if (ParseFormatted(around)) {
            EXPECT_TRUE(IsFigure(around)) << int(c);
        }
    }
}

TEST(Format, ParseFormattedRoundTripsNumberPatterns)
{
    // A value with no more decimals than its pattern shows reads back whole.
    const struct {
        const char *pattern;
        int places;
    } patterns[] = {{"Standard", 2}, {"Currency", 2}, {"Fixed", 2}, {"General Number", 4},
                    {"#,##0.00;(#,##0.00)", 2}, {"##,###,##0.0000", 4}, {"#,##0", 0}};
    const int64_t raws[] = {0, 10000, -10000, 5000, 12345678, -987654321000, 123456789012345, -1};
    for (const auto &p : patterns) {
        int64_t step = 1;
        for (int k = p.places; k < 4; ++k)
            step *= 10;
        for (int64_t raw : raws) {
            const Currency x = Currency::fromRaw(raw / step * step);
            const QString shown = Format(Variant(x), QString::fromUtf8(p.pattern));
            EXPECT_EQ(ParseFormatted(shown), x) << p.pattern << " " << shown.toStdString();
        }
    }
}

}  // namespace
