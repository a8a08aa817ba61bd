// The keyed image-button toolbar: buttons by key with pictures from an image
// list and disabled looks from a second one, separators, tool tips, enabling
// per key and ButtonClick with the key of the button clicked.
#include "platform/toolbar/ImageToolbar.h"
#include "platform/vb/testing/TestSupport.h"
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using toolbar::ImageList;
using toolbar::ImageToolbar;

namespace {

automation::PictureRef square(QRgb colour)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    return automation::Picture::fromImage(img);
}

}  // namespace

TEST(ImageToolbar, ButtonsByKeyWithTheirLooks)
{
    ImageList enabled(32, 32), disabled(32, 32);
    enabled.Add(square(qRgb(255, 0, 0)), "ref");
    enabled.Add(square(qRgb(0, 255, 0)), "edit");
    disabled.Add(square(qRgb(90, 90, 90)));
    disabled.Add(square(qRgb(120, 120, 120)));
    ImageToolbar bar("TbHead");
    bar.setImageList(&enabled);
    bar.setDisabledImageList(&disabled);
    bar.addButton("keyReread", "重新读入", 1);
    bar.addSeparator();
    bar.addButton("keyEdit", "编辑", 2);
    bar.show();

    EXPECT_EQ(bar.iconSize(), QSize(32, 32));
    EXPECT_EQ(bar.ButtonCount(), 3);
    EXPECT_EQ(bar.buttonKey(1), QStringLiteral("keyReread"));
    EXPECT_TRUE(bar.isSeparator(2));
    EXPECT_EQ(bar.buttonToolTip("keyEdit"), QStringLiteral("编辑"));
    EXPECT_EQ(bar.buttonWidget("keyEdit")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(bar.buttonAction("keyEdit")->text().isEmpty());
    // The disabled look is the second list's picture at the same position.
    const QIcon icon = bar.buttonAction("keyEdit")->icon();
    EXPECT_EQ(icon.pixmap(32, 32, QIcon::Disabled).toImage().pixel(5, 5), qRgb(120, 120, 120));
    EXPECT_EQ(icon.pixmap(32, 32, QIcon::Normal).toImage().pixel(5, 5), qRgb(0, 255, 0));

    QSignalSpy clicks(&bar, &ImageToolbar::ButtonClick);
    QTest::mouseClick(bar.buttonWidget("keyEdit"), Qt::LeftButton);
    bar.setButtonEnabled("KEYREREAD", false);  // keys compare without case
    EXPECT_FALSE(bar.buttonEnabled("keyReread"));
    QTest::mouseClick(bar.buttonWidget("keyReread"), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("keyEdit"));

    EXPECT_EQ(errorOf([&] { bar.setButtonEnabled("keyNone", true); }), toolbar::kElementNotFound);
    EXPECT_EQ(errorOf([&] { bar.addButton("keyEdit", "", 1); }), 457);
    EXPECT_EQ(errorOf([&] { bar.addButton("keyMore", "", 3); }), toolbar::kElementNotFound);
    EXPECT_EQ(errorOf([&] { bar.buttonKey(4); }), toolbar::kElementNotFound);
}
