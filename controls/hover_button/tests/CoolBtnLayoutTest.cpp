// The hover button's layout rules without a widget: caption position, the
// cursor's hit rectangle and the border lines.
#include "controls/hover_button/CoolBtnLayout.h"
#include <gtest/gtest.h>

using namespace coolbtn;

TEST(CoolBtnLayout, CaptionIsCentredAndMovesRightForAnIcon)
{
    struct Case {
        const char *name;
        int32_t w, h;
        double tppX, tppY;
        QSize extent;
        bool icon;
        QPoint expected;
    };
    const Case cases[] = {
        {"centred", 1200, 450, 15, 15, {36, 14}, false, {22, 8}},
        {"icon adds 10", 1200, 450, 15, 15, {36, 14}, true, {32, 8}},
        {"odd remainders truncate", 1215, 465, 15, 15, {35, 13}, false, {23, 9}},  // 81-35=46, 31-13=18
        {"wider text than button goes left, toward zero", 600, 450, 15, 15, {45, 14}, false, {-2, 8}},  // -5/2
        // At 120 dpi (12 twips a pixel) the real resolution centres the text.
        {"other resolution", 1200, 450, 12, 12, {36, 14}, false, {32, 11}},
        {"twips per pixel rounded", 1200, 450, 15.4, 14.6, {36, 14}, false, {22, 8}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textPosition(c.w, c.h, c.tppX, c.tppY, c.extent, c.icon), c.expected) << c.name;
}

TEST(CoolBtnLayout, HitRectangleUsesFifteenTwipsAPixelWithBoundsIncluded)
{
    // 1200 x 450 twips: 0..80 by 0..30 pixels, both ends inside.
    EXPECT_TRUE(cursorInside({0, 0}, 1200, 450));
    EXPECT_TRUE(cursorInside({80, 30}, 1200, 450));
    EXPECT_FALSE(cursorInside({81, 10}, 1200, 450));
    EXPECT_FALSE(cursorInside({10, 31}, 1200, 450));
    EXPECT_FALSE(cursorInside({-1, 10}, 1200, 450));
    EXPECT_FALSE(cursorInside({10, -1}, 1200, 450));
    // At 120 dpi the same button is 100 pixels wide, but only 80 of them hit.
    EXPECT_TRUE(cursorInside({80, 10}, 1200, 450));
    EXPECT_FALSE(cursorInside({90, 10}, 1200, 450));
}

TEST(CoolBtnLayout, BorderLinesAndColours)
{
    const auto l = borderLines(1200, 450);
    EXPECT_EQ(l[0], QLine(0, 0, 0, 450));
    EXPECT_EQ(l[1], QLine(0, 0, 1200, 0));
    EXPECT_EQ(l[2], QLine(1190, 0, 1190, 450));
    EXPECT_EQ(l[3], QLine(0, 440, 1200, 440));
    EXPECT_EQ(raisedColors[0], 0xFFFFFF);
    EXPECT_EQ(raisedColors[3], automation::OleColor(0x80000003));
    EXPECT_EQ(sunkenColors[0], automation::OleColor(0x80000003));
    EXPECT_EQ(sunkenColors[2], 0xFFFFFF);
}
