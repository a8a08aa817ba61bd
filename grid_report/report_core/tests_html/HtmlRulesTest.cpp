// The pure rules of the page: colours, escaping, numeric texts, replacing,
// and the references for characters the declared character set lacks.
#include "HtmlFixtures.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "platform/automation/OleColor.h"
#include <gtest/gtest.h>

using namespace greport;
using automation::RGB;

namespace {

TEST(HtmlRules, HtmlColor)
{
    htmltest::TestPlatform platform;
    struct Case {
        int32_t color;
        const char *html;
    };
    const Case cases[] = {
        {RGB(255, 0, 0), "\"#FF0000\""},
        {RGB(128, 128, 128), "\"#808080\""},
        {RGB(0x12, 0xAB, 0x0C), "\"#12AB0C\""},       // BBGGRR turned round, upper case, zero-filled
        {0, "\"#000000\""},
        {automation::systemColorRef(15), "\"#112233\""},  // the set table's button face
        {automation::systemColorRef(5), "\"#FFFFFF\""},   // window background of the classic table
        {int32_t(0x800000FFu), "\"#000000\""},            // an index the platform lacks reads black
        {int32_t(0x02FF0000u), "\"#0000FF\""},            // palette flags are not colour
    };
    for (const Case &c : cases) EXPECT_EQ(HtmlColor(c.color), QString::fromLatin1(c.html)) << c.color;
}

TEST(HtmlRules, HtmlTextEscapesInOrderAndFillsEmptyCells)
{
    EXPECT_EQ(HtmlText(QStringLiteral("a<b&c")), QStringLiteral("a&lt;b&amp;c"));
    EXPECT_EQ(HtmlText(QStringLiteral("&lt;")), QStringLiteral("&amp;lt;"));  // "&" first, so nothing twice
    EXPECT_EQ(HtmlText(QStringLiteral("x>\"y\"")), QStringLiteral("x&gt;\"y\""));
    EXPECT_EQ(HtmlText(QString()), QStringLiteral("&nbsp;"));
    EXPECT_EQ(HtmlText(QStringLiteral(" ")), QStringLiteral(" "));
}

TEST(HtmlRules, IsNumText)
{
    struct Case {
        const char16_t *text;
        bool numeric;
    };
    const Case cases[] = {
        {u"-12,345.60", true}, {u"", true}, {u"   ", true}, {u" 12 ", true}, {u"1,2,3", true}, {u".5", true},
        {u"+5", false}, {u"1-2", false}, {u"1.2.3", false}, {u"12%", false}, {u"1e5", false},
        {u"１２", false},  // full-width digits are text
        {u"12\t", false},  // only blanks are trimmed
    };
    for (const Case &c : cases) EXPECT_EQ(IsNumText(QString::fromUtf16(c.text)), c.numeric) << QString::fromUtf16(c.text).toStdString();
}

TEST(HtmlRules, ReplaceText)
{
    struct Case {
        const char *text, *find, *repl, *result;
    };
    const Case cases[] = {
        {"a&b&c", "&", "&amp;", "a&amp;b&amp;c"},  // the replacement holds the find: not scanned again
        {"abc", "", "x", "abc"},                     // an empty find changes nothing
        {"aaa", "aa", "b", "ba"},                    // left to right, on after each replacement
        {"Aa", "a", "", "A"},                        // exact case
        {"", "a", "b", ""},
    };
    for (const Case &c : cases) {
        QString t = QString::fromLatin1(c.text);
        ReplaceText(t, QString::fromLatin1(c.find), QString::fromLatin1(c.repl));
        EXPECT_EQ(t, QString::fromLatin1(c.result)) << c.text << " / " << c.find;
    }
}

TEST(HtmlRules, CharactersOutsideGb2312BecomeReferences)
{
    EXPECT_EQ(gb2312References(QStringLiteral("月报 A")), QStringLiteral("月报 A"));
    EXPECT_EQ(gb2312References(QStringLiteral("朱镕基")), QStringLiteral("朱&#38229;基"));
    EXPECT_EQ(gb2312References(QStringLiteral("a😀b")), QStringLiteral("a&#128512;b"));  // one reference for the pair
    EXPECT_EQ(gb2312References(QStringLiteral("—")), QStringLiteral("&#8212;"));
}

TEST(MailRules, PageNamesFromCaptions)
{
    struct Case {
        const char16_t *caption, *name;
    };
    const Case cases[] = {
        {u"销售月报", u"销售月报"},
        {u"a/b\\c:d*e?f\"g<h>i|j", u"a_b_c_d_e_f_g_h_i_j"},
        {u"x\r\ny\tz", u"x__y_z"},
        {u"", u"Report"},
        {u"..", u"Report"},
        {u"../..", u".._.."},
    };
    for (const Case &c : cases) EXPECT_EQ(MailPageName(QString::fromUtf16(c.caption)), QString::fromUtf16(c.name));
    const QString name = MailPageName(QString(300, QChar(u'报')));
    EXPECT_EQ(name, QString(66, QChar(u'报')));  // 198 bytes: within 200
}

TEST(MailRules, BodyBetweenBodyTags)
{
    struct Case {
        const char *page, *body;
    };
    const Case cases[] = {
        {"<HTML><BODY>abc</BODY></HTML>", "abc"},
        {"x<BODY>a<BODY>b</BODY>", "a"},          // up to the next "<BODY>"
        {"x<BODY>a</BODY>b</BODY>", "a"},         // up to the first "</BODY>"
        {"no tags at all", "no tags at all"},
        {"head</BODY>tail", "head"},
        {"<body>lower</body>", "<body>lower</body>"},  // exact case
    };
    for (const Case &c : cases) EXPECT_EQ(MailBodyOf(QString::fromLatin1(c.page)), QString::fromLatin1(c.body)) << c.page;
}

}  // namespace
