// The window-free rules of the field grid: geometry by view type, reading the
// index and width texts, and the layout pass.
#include "field_editors/grid/GridLayout.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>

using namespace fieldgrid;

// Each view type V gives pitch 390 - 40V, editor height 360 - 30V, gap 30 + 10V and a second row
// at 80 + pitch (V=2: 310, 300, 50, 390); V=1 is still computed even though the grid refuses it as
// a view type.
TEST(GridGeometry, EveryViewTypeGivesAGeometry)
{
    struct Case {
        int32_t V, pitch, height, gap, row1;
    } cases[] = {
        {0, 390, 360, 30, 470},
        {1, 350, 330, 40, 430},  // no view type, a geometry all the same
        {2, 310, 300, 50, 390},
        {3, 270, 270, 60, 350},
    };
    for (const Case &c : cases) {
        const Geometry g{c.V};
        EXPECT_EQ(g.pitch(), c.pitch) << c.V;
        EXPECT_EQ(g.editorHeight(), c.height) << c.V;
        // The side margin is the editor height in every view, so 2 * margin is what a row loses
        // from the panel width.
        EXPECT_EQ(g.margin(), c.height) << c.V;
        EXPECT_EQ(g.gap(), c.gap) << c.V;
        EXPECT_EQ(g.rowTop(1), c.row1) << c.V;
    }
    // A huge view type stays within 32 bits.
    EXPECT_EQ(Geometry{2000000000}.pitch(), INT32_MIN);
}

TEST(GridIndexString, ReadsRowsAndRefusesBadItems)
{
    EXPECT_TRUE(parseIndexString(QString()).empty());
    // Rows split on "/", items on ","; an empty row stays as an empty band, and the spaces around
    // " 2 " are dropped.
    const auto rows = parseIndexString(QStringLiteral("0//1, 2 /2.5"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::vector<int16_t>{0});
    EXPECT_TRUE(rows[1].empty());
    EXPECT_EQ(rows[2], (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(rows[3], std::vector<int16_t>{2});  // halves to even
    struct Bad {
        const char *text;
        int error;
    } bad[] = {{"0,,1", 13}, {"a", 13}, {"0/-1", 9}, {"0,", 13}, {"99999", 6}};
    for (const Bad &b : bad) {
        try {
            parseIndexString(QString::fromLatin1(b.text));
            ADD_FAILURE() << b.text;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), b.error) << b.text;
        }
    }
}

TEST(GridWidthString, ReadsLeadingNumbersUpToTheCount)
{
    // Each item gives its leading number or 0 ("x" gives 0, "2.5a" gives 2.5), and reading stops
    // at the count, so the "7" after four items is dropped.
    EXPECT_EQ(parseWidthString(QStringLiteral("1,3/x,2.5a/7"), 4), (std::vector<float>{1, 3, 0, 2.5f}));
    EXPECT_TRUE(parseWidthString(QString(), 3).empty());
    struct Case {
        float r;
        const char *text;
    } cases[] = {{1.0f, "1"}, {0.25f, "0.25"}, {1.0f / 3, "0.33"}, {2.0f / 3, "0.66"}, {0.75f, "0.75"}, {0.5f, "0.5"}};
    for (const Case &c : cases)
        EXPECT_EQ(cutToHundredths(c.r), QString::fromLatin1(c.text)) << c.r;
}

TEST(GridLayoutPass, TheWorkedExample)
{
    // Three fields placed 0,1/2 with rates 1, 3, 1 on a panel 6000 wide.
    std::vector<FieldPlace> f = {{80, 360}, {80, 720}, {470, 360}};
    std::vector<float> rates = {1, 3, 1};
    // FieldPlace holds a top then a left; the fields at top 80 share the first row, ordered by
    // left.
    const LayoutResult r = layoutPass(f, rates, 6000, Geometry{0});
    ASSERT_TRUE(r.complete);
    ASSERT_EQ(r.placed.size(), 3u);
    // With V=0 the row is 6000 - 2*360 = 5280 wide; the rates 1 and 3 normalise to 0.25 and 0.75,
    // so field 0 gets 0.25*5280 - 30 = 1290 and field 1 starts at 360 + 1290 + 30.
    EXPECT_EQ(r.placed[0].left, 360);
    EXPECT_EQ(r.placed[0].width, 1290);
    EXPECT_EQ(r.placed[1].left, 1680);
    EXPECT_EQ(r.placed[1].width, 3930);
    EXPECT_EQ(r.placed[2].top, 470);
    EXPECT_EQ(r.placed[2].width, 5250);
    // The panel height is the last row top plus the pitch plus 80: 470 + 390 + 80.
    EXPECT_EQ(r.panelHeight, 940);
    EXPECT_EQ(r.tabOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.indexString, QStringLiteral("0,1/2"));
    EXPECT_EQ(r.widthString, QStringLiteral("0.25,0.75/1"));
    // The pass writes the normalised rates back into the vector it was given.
    EXPECT_EQ(rates, (std::vector<float>{0.25f, 0.75f, 1}));
}

TEST(GridLayoutPass, RowsAndEdgeCases)
{
    struct Case {
        const char *name;
        std::vector<FieldPlace> fields;
        std::vector<float> rates;
        int32_t width, V;
        const char *index, *widths;
        bool complete;
    } cases[] = {
        // Empty bands close up; fields not named keep their band.
        {"gap closed", {{80, 360}, {860, 360}}, {1, 1}, 6000, 0, "0/1", "1/1", true},
        {"right to left", {{80, 720}, {80, 360}}, {1, 1}, 6000, 0, "1,0", "0.5,0.5", true},
        {"equal left: higher index first", {{80, 360}, {80, 360}}, {1, 1}, 6000, 0, "1,0", "0.5,0.5", true},
        {"2,0,1", {{80, 720}, {80, 1080}, {80, 360}}, {1, 1, 1}, 6000, 0, "2,0,1", "0.33,0.33,0.33", true},
        {"rate 0 counts as 1", {{80, 360}, {80, 720}}, {0, 2}, 6000, 0, "0,1", "0.33,0.66", true},
        {"negative Top is the first row", {{-500, 360}, {80, 720}}, {1, 1}, 6000, 0, "0,1", "0.5,0.5", true},
        {"below the last band", {{80, 360}, {80 + 390 * 72, 360}}, {1, 1}, 6000, 0, "0/", "1/", false},
        {"no fields", {}, {}, 6000, 0, "", "", false},
        {"view type 3", {{80, 360}, {350, 360}}, {1, 1}, 6000, 3, "0/1", "1/1", true},
    };
    // The last row's field has top 80 + 390*72, which lies past the 72 bands; it is not placed,
    // the index reads "0/", and the pass reports itself incomplete.
    for (Case &c : cases) {
        const LayoutResult r = layoutPass(c.fields, c.rates, c.width, Geometry{c.V});
        EXPECT_EQ(r.indexString, QString::fromLatin1(c.index)) << c.name;
        EXPECT_EQ(r.widthString, QString::fromLatin1(c.widths)) << c.name;
        EXPECT_EQ(r.complete, c.complete) << c.name;
        // An incomplete pass gives no tab order.
        if (!c.complete) {
            EXPECT_TRUE(r.tabOrder.empty()) << c.name;
        }
    }
}

TEST(GridLayoutPass, GeometryOfEachViewType)
{
    for (int32_t V : {0, 2, 3}) {
        const Geometry g{V};
        std::vector<FieldPlace> f = {{80, 1}, {80, 2}, {g.rowTop(1), 1}};
        std::vector<float> rates = {1, 1, 1};
        const LayoutResult r = layoutPass(f, rates, 6000, g);
        // The row width is the panel less two margins of 360 - 30V each; a lone field takes all of
        // it less one gap.
        const int64_t rw = 6000 - 720 + 60 * V;
        EXPECT_EQ(r.placed[0].left, g.margin()) << V;
        EXPECT_EQ(r.placed[0].height, g.editorHeight()) << V;
        // The gap between two fields of a row.
        EXPECT_EQ(r.placed[1].left - (r.placed[0].left + r.placed[0].width), g.gap()) << V;
        EXPECT_EQ(r.placed[2].top, g.rowTop(1)) << V;
        EXPECT_EQ(r.placed[2].width, rw - 30 - 10 * V) << V;
        EXPECT_EQ(r.panelHeight, g.rowTop(1) + g.pitch() + 80) << V;
    }
}

TEST(GridLayoutPass, SeventyTwoFieldsAndNarrowPanels)
{
    std::vector<FieldPlace> f;
    for (int i = 0; i < 72; ++i)
        f.push_back({80 + 390 * i, 0});
    std::vector<float> rates(72, 1);
    const LayoutResult r = layoutPass(f, rates, 6000, Geometry{0});
    ASSERT_TRUE(r.complete);
    // The last band is 80 + 390*71; the panel adds one pitch and 80 below it.
    EXPECT_EQ(r.placed.back().top, 27770);
    EXPECT_EQ(r.panelHeight, 28240);
    // A panel narrower than both margins: the row is 300 wide, each field
    // 300 when its width would not be above 0.
    std::vector<FieldPlace> two = {{80, 1}, {80, 2}};
    std::vector<float> r2 = {1, 1};
    const LayoutResult n = layoutPass(two, r2, 500, Geometry{0});
    EXPECT_EQ(n.placed[0].width, 120);  // 0.5 * 300 - 30
    // Field 1 starts one gap after field 0's 120 twips.
    EXPECT_EQ(n.placed[1].left, 360 + 150);
    std::vector<float> r3 = {1, 1};
    EXPECT_EQ(layoutPass(two, r3, 740, Geometry{0}).placed[0].width, 300);  // 0.5 * 20 - 30 is not above 0
}
