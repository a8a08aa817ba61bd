// The tab strip: tabs by key with captions and tool tips, the selected tab,
// Click on every change of selection, and the errors of keys and positions.
#include "platform/forms/TabStrip.h"
#include "platform/vb/testing/TestSupport.h"
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(TabStrip, TabsByKeyAndTheSelectedTab)
{
    QWidget window;
    forms::TabStrip tabs(QStringLiteral("MainTab"), &window);
    tabs.Move(0, 0, 6000, 3000);
    tabs.addTab("keyA", "甲", "甲的提示");
    tabs.addTab("keyB", "乙", "乙的提示");
    window.show();
    EXPECT_EQ(tabs.Name(), QStringLiteral("MainTab"));
    EXPECT_EQ(tabs.TabCount(), 2);
    EXPECT_EQ(tabs.SelectedKey(), QStringLiteral("keyA"));
    EXPECT_EQ(tabs.SelectedIndex(), 1);
    EXPECT_EQ(tabs.tabKey(2), QStringLiteral("keyB"));
    EXPECT_EQ(tabs.tabCaption("KEYB"), QStringLiteral("乙"));
    EXPECT_EQ(tabs.tabToolTip("keyA"), QStringLiteral("甲的提示"));

    QSignalSpy clicks(&tabs, &forms::TabStrip::Click);
    QTabBar *bar = tabs.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs.SelectedKey(), QStringLiteral("keyB"));
    EXPECT_EQ(clicks.count(), 1);
    tabs.setSelectedKey("keyA");
    EXPECT_EQ(clicks.count(), 2);
    tabs.setSelectedKey("keyA");  // no change, no Click
    EXPECT_EQ(clicks.count(), 2);

    EXPECT_EQ(errorOf([&] { tabs.addTab("keya", "x"); }), forms::kTabKeyNotUnique);
    EXPECT_EQ(errorOf([&] { tabs.setSelectedKey("keyC"); }), forms::kTabIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { tabs.tabKey(3); }), forms::kTabIndexOutOfBounds);
}
