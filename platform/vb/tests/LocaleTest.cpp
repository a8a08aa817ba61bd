// The run time's number and date texts are this system's own, whatever locale
// the process runs under: a user whose desktop writes "1,5" gets the same texts
// as everyone else.
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/testing/DecimalCommaLocale.h"
#include "platform/vb/testing/TestSupport.h"
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

using namespace vb;

namespace {

void expectFixedTexts()
{
    struct Text { Variant value; const char *pattern; const char *out; };
    const Text texts[] = {
        {1.5, "", "1.5"}, {-0.25, "", "-0.25"}, {1e-5, "", "1E-05"}, {1234567890123456.0, "", "1.23456789012346E+15"},
        {float(0.25f), "", "0.25"}, {Currency::fromRaw(15000), "", "1.5"},
        {1234.5, "#,##0.00", "1,234.50"}, {1234.5, "Currency", "￥1,234.50"}, {1234.5, "Standard", "1,234.50"},
        {0.256, "0.0%", "25.6%"}, {12345.0, "0.00E+00", "1.23E+04"}, {1234.5, "General Number", "1234.5"},
        {"1,234.5", "0.00", "1234.50"},
        {Variant::fromDate(45366.25), "", "2024-03-15 06:00:00"}, {Variant::fromDate(45366), "Long Date", "2024年3月15日"},
        {Variant::fromDate(45366.5), "yyyy-mm-dd hh:nn:ss", "2024-03-15 12:00:00"},
    };
    for (const Text &t : texts)
        EXPECT_EQ(Format(t.value, QString::fromUtf8(t.pattern)), QString::fromUtf8(t.out)) << t.pattern << " -> " << t.out;

    // Reading keeps the fixed settings too: "." is the point, "," groups.
    EXPECT_DOUBLE_EQ(CDbl("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(CDbl("1,5"), 15);
    EXPECT_DOUBLE_EQ(CDbl("1.5E3"), 1500);
    EXPECT_DOUBLE_EQ(Val("3.25kg"), 3.25);
    EXPECT_DOUBLE_EQ(Val("1,5"), 1);
    EXPECT_EQ(CCur("￥1,234.5678").raw(), 12345678);
    EXPECT_TRUE(IsNumeric("-1.5"));
    EXPECT_EQ(CLng("2.5"), 2);
    EXPECT_DOUBLE_EQ(CDate("2024-03-15 06:00").serial, 45366.25);
}

TEST(DecimalCommaLocale, NumberAndDateTextsStayFixed)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const QLocale qtBefore;
    {
        vbtest::DecimalCommaLocale german;
        ASSERT_TRUE(german.active()) << german.failure();
        expectFixedTexts();
    }
    // The locale comes back for the tests that follow.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    EXPECT_EQ(QLocale(), qtBefore);
}

}  // namespace
