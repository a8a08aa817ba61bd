// The rules of the waiting window without a window: the message taken from
// the command line, the caption cycle, the frame sequence and the placing of
// the text.
#include "waiting/WaitingState.h"

#include <gtest/gtest.h>
#include <vector>

using waiting::WaitingState;

TEST(WaitingState, MessageIsUpperCaseAndAtMostTheLastElevenCharacters)
{
    struct Case {
        const char *name;
        QString argument;
        QString message;
    };
    const std::vector<Case> cases = {
        {"system message stays whole", QStringLiteral("正在修理帐目文件"), QStringLiteral("正在修理帐目文件")},
        {"eleven stay whole", QStringLiteral("正在恢复备份帐目文件。"), QStringLiteral("正在恢复备份帐目文件。")},
        {"fourteen keep the last eleven", QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("DEFGHIJKLMN")},
        {"lower-case Latin is raised", QStringLiteral("copy a.kvb"), QStringLiteral("COPY A.KVB")},
        // Cut after raising: the last eleven of the raised text.
        {"mixed, cut and raised", QStringLiteral("正在复制 backup.kvb"), QStringLiteral(" BACKUP.KVB")},
        {"blanks count as characters", QStringLiteral("  abc  "), QStringLiteral("  ABC  ")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaitingState::messageOf(c.argument), c.message);
        EXPECT_EQ(WaitingState(c.argument).message(), c.message);
    }
}

TEST(WaitingState, CaptionRunsThroughZeroToSixPointsAndBack)
{
    const WaitingState state(QStringLiteral("正在修理帐目文件"));
    const QString m = QStringLiteral("正在修理帐目文件");
    QString caption = state.message();
    std::vector<QString> seen{caption};
    for (int tick = 0; tick < 8; ++tick) {
        caption = state.nextCaption(caption);
        seen.push_back(caption);
    }
    const std::vector<QString> expected = {m,
                                           m + ".",
                                           m + "..",
                                           m + "...",
                                           m + "....",
                                           m + ".....",
                                           m + "......",
                                           m,
                                           m + "."};
    EXPECT_EQ(seen, expected);
}

TEST(WaitingState, CaptionThatIsNotOfTheCycleGainsAPoint)
{
    // Only message + six points goes back; any other caption (as the label's
    // text before the start, or one that was changed) keeps growing.
    const WaitingState state(QStringLiteral("abc"));
    EXPECT_EQ(state.nextCaption(QStringLiteral("ABC.......")), QStringLiteral("ABC........"));
    EXPECT_EQ(state.nextCaption(QStringLiteral("abc......")), QStringLiteral("abc......."));
    EXPECT_EQ(state.nextCaption(QStringLiteral("ABC......")), QStringLiteral("ABC"));
}

TEST(WaitingState, FramesRun101To104With104HeldForTwoTicks)
{
    WaitingState state(QStringLiteral("x"));
    EXPECT_EQ(state.nextFrame(), 101);
    std::vector<int> shown;
    int current = 101;  // the first frame stands in the picture at the start
    for (int tick = 0; tick < 11; ++tick) {
        if (const int f = state.advanceFrame())
            current = f;
        shown.push_back(current);
    }
    EXPECT_EQ(shown, (std::vector<int>{101, 102, 103, 104, 104, 101, 102, 103, 104, 104, 101}));

    // The tick that holds 104 changes no picture.
    WaitingState again(QStringLiteral("x"));
    std::vector<int> returned;
    for (int tick = 0; tick < 6; ++tick)
        returned.push_back(again.advanceFrame());
    EXPECT_EQ(returned, (std::vector<int>{101, 102, 103, 104, 0, 101}));
}

TEST(WaitingState, LabelIsSizedByMessageWithEightPointsAndCentredRightOfTheMargin)
{
    EXPECT_EQ(WaitingState(QStringLiteral("abc")).widthSample(), QStringLiteral("ABC........"));
    EXPECT_EQ(WaitingState::labelWidth(1950), 2130);

    struct Case {
        int32_t imageLeft, imageWidth, labelWidth, left;
    };
    const std::vector<Case> cases = {
        // 960 + 255 + (2790 - 255 - 2131) / 2 = 1215 + 202
        {960, 2790, 2131, 1417},
        // An odd remainder leaves half a twip, which rounds to the even twip.
        {960, 2790, 2130, 1418},  // 1417.5
        {960, 2790, 2128, 1418},  // 1418.5
        // A label wider than the room starts left of the margin.
        {960, 2790, 2835, 1065},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WaitingState::labelLeft(c.imageLeft, c.imageWidth, c.labelWidth), c.left)
            << c.imageLeft << " " << c.imageWidth << " " << c.labelWidth;
}
