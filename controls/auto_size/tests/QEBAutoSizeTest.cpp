// The auto-size container as a real widget: its switches and bag, the
// scaling of hosted controls when the host resizes it, and a form that
// holds a splitter with two panes and a container with a hover button,
// resized three times.
#include "controls/auto_size/QEBAutoSize.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "controls/splitter/Resizer.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Form.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

TEST(QEBAutoSize, NewContainerSwitchesOffAndBag)
{
    // A new container keeps the constructor's 4860 by 570 twips and both switches off.
    QEBAutoSize a;
    EXPECT_EQ(forms::twipsWidth(&a), 4860);
    EXPECT_EQ(forms::twipsHeight(&a), 570);
    EXPECT_FALSE(a.CmdButtonSize());
    EXPECT_FALSE(a.ReSizeAble());

    automation::PropertyBag bag;
    a.WriteProperties(bag);
    EXPECT_EQ(bag.entries().size(), 2u) << "False differs from the default True";
    // CmdButtonSize is written first, so ResizeAble is the second entry.
    EXPECT_EQ(bag.entries()[1].key, QStringLiteral("ResizeAble"));

    QEBAutoSize b;
    automation::PropertyBag none;
    // An empty bag gives both switches their read default, True, unlike a new container.
    b.ReadProperties(none);
    EXPECT_TRUE(b.CmdButtonSize());
    EXPECT_TRUE(b.ReSizeAble());
    // The bag written by a holds False for both switches, so b takes them.
    b.ReadProperties(bag);
    EXPECT_FALSE(b.ReSizeAble());

    // Sets the switch through the type info by dispatch id, the same path late-bound callers take.
    b.propertyLet(QEBAutoSize::kReSizeAble, vb::Variant(true));
    EXPECT_TRUE(b.ReSizeAble());
    automation::PropertyBag saved;
    b.WriteProperties(saved);
    // True equals the write default and is left out. CmdButtonSize, read as False from a's bag, is
    // saved.
    EXPECT_FALSE(saved.contains(QStringLiteral("ResizeAble")));
    EXPECT_TRUE(saved.contains(QStringLiteral("CmdButtonSize")));
}

TEST(QEBAutoSize, ScalesHostedControlsWhenTheHostResizesIt)
{
    forms::Form form(QStringLiteral("Form1"));
    automation::PropertyBag bag;  // switches on, as a saved form has them
    auto *box = new QEBAutoSize;
    auto *h = form.host(QStringLiteral("QEBAutoSize1"), box, QString::fromLatin1(QEBAutoSize::kTypeName));
    // An empty bag turns both switches on; buttons are then set to keep their width.
    box->ReadProperties(bag);
    box->setCmdButtonSize(false);
    // The container is 4000 wide before the form shows. Showing it delivers a resize without an
    // old size, which seeds the scaler at 4000.
    h->Move(0, 0, 4000, 570);
    auto *text = form.host(QStringLiteral("Text1"), new forms::TextBox(QStringLiteral("Text1")),
                           QStringLiteral("TextBox"), box);
    text->Move(100, 60, 1000, 300);
    auto *label = form.host(QStringLiteral("Label1"), new forms::Label(QStringLiteral("Label1")),
                            QStringLiteral("Label"), box);
    label->Move(2000, 60, 700, 300);
    auto *button = form.host(QStringLiteral("Cmd1"), new QEBCoolBtn, QString::fromLatin1(QEBCoolBtn::kTypeName), box);
    button->Move(3000, 60, 900, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(box->lastWidth(), 4000) << "scaling starts from the width the form shows with";

    // 4000 to 6000 is a ratio of 1.5. The text's 100 and 1000 become 150 and 1500, the label moves
    // from 2000 to 3000 with its width kept, and the button moves by the 2000 difference to 5000.
    h->setWidth(6000);
    EXPECT_EQ(text->Left(), 150);
    EXPECT_EQ(text->Width(), 1500);
    EXPECT_EQ(label->Left(), 3000);
    EXPECT_EQ(label->Width(), 700);
    EXPECT_EQ(button->Left(), 5000);
    EXPECT_EQ(button->Width(), 900);
    EXPECT_EQ(text->Top(), 60) << "heights and tops never change";

    // The width is unchanged, so the ratio is 1 and every value stays as it was.
    h->setHeight(800);
    EXPECT_EQ(text->Left(), 150) << "a height change moves nothing";

    // Resizing to 0 scales by 0 and records 0. The next resize then finds a zero old width and
    // only records 3000.
    h->setWidth(0);
    h->setWidth(3000);
    EXPECT_EQ(box->lastWidth(), 3000) << "a zero old width skips the scaling without failing";
}

TEST(QEBAutoSize, FormWithSplitterAndContainerResizedThreeTimes)
{
    forms::Form form(QStringLiteral("FrmMain"));
    form.resize(600, 400);

    auto *split = new Resizer;
    auto *hs = form.host(QStringLiteral("Resizer1"), split, QString::fromLatin1(Resizer::kTypeName));
    hs->setAlign(automation::vbAlignTop);
    hs->setHeight(4500);
    auto paneOf = [&](const QString &name, QColor colour) {
        auto *w = new QWidget;
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        auto *h = form.host(name, w, QStringLiteral("PictureBox"), split->container());
        h->Move(0, 0, 3000, 1000);
        return h;
    };
    auto *tree = paneOf(QStringLiteral("Picture1"), QColor(200, 230, 255));
    auto *grid = paneOf(QStringLiteral("Picture2"), QColor(255, 250, 220));

    auto *box = new QEBAutoSize;
    auto *hb = form.host(QStringLiteral("QEBAutoSize1"), box, QString::fromLatin1(QEBAutoSize::kTypeName));
    automation::PropertyBag saved;  // a stored form: both switches at their defaults
    // Read from an empty bag, so scaling is on; buttons are then set to keep their width.
    box->ReadProperties(saved);
    box->setCmdButtonSize(false);
    hb->Move(0, 4560, 9000, 570);
    auto *text = form.host(QStringLiteral("Text1"), new forms::TextBox(QStringLiteral("Text1")),
                           QStringLiteral("TextBox"), box);
    text->Move(120, 120, 3000, 330);
    auto *btn = new QEBCoolBtn;
    auto *hbtn = form.host(QStringLiteral("CmdOK"), btn, QString::fromLatin1(QEBCoolBtn::kTypeName), box);
    btn->setCaption(QStringLiteral("确定"));
    hbtn->Move(7800, 90, 1080, 390);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    struct Step {
        int32_t width;
        int32_t textWidth;  // scaled from the previous width, to even
        int32_t buttonLeft;
    };
    // Each step scales from the previous width. 9000 to 12000 turns the text's 3000 into 4000 and
    // moves the button from 7800 by 3000 to 10800; 12000 to 7500 gives 2500 and 6300; 7500 to
    // 10500 gives 3500 and 9300.
    const Step steps[] = {{12000, 4000, 10800}, {7500, 2500, 6300}, {10500, 3500, 9300}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.width);
        form.setWidth(s.width);
        hb->setWidth(s.width);
        EXPECT_EQ(forms::twipsWidth(split), s.width) << "the splitter docks along the top";
        EXPECT_EQ(text->Width(), s.textWidth);
        EXPECT_EQ(hbtn->Left(), s.buttonLeft);
        EXPECT_EQ(hbtn->Width(), 1080);
        EXPECT_EQ(grid->Left(), tree->Width() + 45);
        EXPECT_EQ(grid->Left() + grid->Width(), s.width - 60) << "the right pane reaches the border";
    }

    const QImage shot = form.grab().toImage();
    // The screenshot goes to the folder named by QEB_TEST_HOME, or to the current folder when that
    // variable is unset.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("QEBResize.png");
    EXPECT_TRUE(shot.save(out));
    // The panes show their colours on either side of the separator.
    const QPoint inTree(forms::twipsLeft(tree->control()) / 15 + 20, 40);
    EXPECT_EQ(shot.pixelColor(inTree + QPoint(2, 2)), QColor(200, 230, 255));
}
