// The splitter as a real widget on a form under the offscreen platform: the
// separator dragged with mouse events, the arrows' animation run by its
// clock, the properties' rules and notices, and the property bag.
#include "controls/splitter/Resizer.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Form.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/Timer.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/vb/Conversions.h"
#include <QDir>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int32_t kBorder = 30;  // a 3D single border: two pixels

// Each test builds a 500 x 320 pixel form holding one Resizer hosted at 6000 x 4000 twips, with
// two TextBox-typed panes inside its container. Text1 is added first and becomes the left pane.
// The pixel points below assume 15 twips a pixel, so the splitter is 400 x about 267 pixels and
// fits on the form.
class Splitter : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<forms::Form>(QStringLiteral("Form1"));
        form->resize(500, 320);
        r = new Resizer;
        host = form->host(QStringLiteral("Resizer1"), r, QString::fromLatin1(Resizer::kTypeName));
        // The outer size is in twips. With the default border the container loses kBorder on every
        // side, leaving 5940 x 3940.
        host->Move(0, 0, 6000, 4000);
        // The widths are only starting sizes: the splitter's layout keeps the first pane's 2000,
        // gives the second the rest, and sets both heights itself.
        left = pane(QStringLiteral("Text1"), 2000);
        right = pane(QStringLiteral("Text2"), 1000);
        form->show();
        // Later steps map points to global coordinates and hit-test children, which needs the form
        // actually shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    forms::HostedControl *pane(const QString &name, int32_t width)
    {
        auto *w = new QWidget;
        w->setAutoFillBackground(true);
        // Hosting the widget inside r->container() makes it one of the splitter's contained
        // controls, taken in the order they were hosted.
        auto *h = form->host(name, w, QStringLiteral("TextBox"), r->container());
        h->Move(0, 0, width, 1000);
        return h;
    }

    void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The local point is also mapped to global coordinates. `button` is the button that
        // changed and `held` the state after the event, so a move passes NoButton with LeftButton
        // held. sendEvent delivers at once, so the splitter has already reacted when this returns.
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // Ticks the animation clock until it stops.
    int runClock()
    {
        int ticks = 0;
        // The timer signal is emitted by hand instead of waiting for the clock. The 100-tick cap
        // turns an animation that never stops into a wrong count rather than a hung test.
        while (r->clock()->Enabled() && ticks < 100) {
            emit r->clock()->timer();
            ++ticks;
        }
        return ticks;
    }

    std::unique_ptr<forms::Form> form;
    Resizer *r = nullptr;
    forms::HostedControl *host = nullptr, *left = nullptr, *right = nullptr;
};

}  // namespace

TEST_F(Splitter, NewControlPlacesPanesSideBySide)
{
    // 5940 and 3940 are the outer 6000 x 4000 less 30 twips on each side.
    const int32_t SW = 6000 - 2 * kBorder, SH = 4000 - 2 * kBorder;
    EXPECT_EQ(forms::twipsWidth(r->container()), SW);
    EXPECT_EQ(left->Left(), 0);
    EXPECT_EQ(left->Width(), 2000);
    // The bottom 220 twips are left for the arrow strip. 2045 is the first pane's 2000 plus the
    // 45-twip separator.
    EXPECT_EQ(left->Height(), SH - 220);
    EXPECT_EQ(right->Left(), 2045);
    EXPECT_EQ(right->Width(), SW - 2045);
    EXPECT_FALSE(r->ghostLine()->isVisible());
    // Side by side, the left arrow shows and the stacked pair stays hidden.
    EXPECT_TRUE(r->arrow(resize::Part::picleft)->isVisible());
    EXPECT_FALSE(r->arrow(resize::Part::pictop)->isVisible());
    EXPECT_EQ(r->resizerLabel()->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(Splitter, BorderStyleZeroShowsNoBorderAndOneASingleBorder)
{
    // The numbers are what hosts store, whatever the constants' names say.
    r->setBorderStyle(Resizer::ccFixedSingle);
    // ccFixedSingle leaves the container the full outer 6000 x 4000, while ccNone gives the same
    // 30-twip inset the fixture starts with.
    EXPECT_EQ(forms::twipsWidth(r->container()), 6000);
    EXPECT_EQ(forms::twipsHeight(r->container()), 4000);
    r->setBorderStyle(Resizer::ccNone);
    EXPECT_EQ(forms::twipsWidth(r->container()), 6000 - 2 * kBorder);
    EXPECT_EQ(forms::twipsHeight(r->container()), 4000 - 2 * kBorder);
}

TEST_F(Splitter, DraggingTheSeparatorShowsTheGhostLineAndPlacesThePanesOnRelease)
{
    // The spy counts Controlresize signals. The lambda keeps the last argument list passed to the
    // host's sink under the same event name.
    QSignalSpy sizes(r, &Resizer::Controlresize);
    automation::Args sunk;
    host->advise(QStringLiteral("Controlresize"), [&sunk](automation::Args &a) { sunk = a; });
    // The separator gap shows the resizer label: the mouse finds it there.
    const QPoint down(135, 100);  // 2025 twips: inside the 45-twip gap
    ASSERT_EQ(r->container()->childAt(down), r->resizerLabel());

    QWidget *lbl = r->resizerLabel();
    mouse(lbl, QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
    // 110 pixels is 1650 twips, where the ghost line is drawn. The line spans only the strip, from
    // 4000 - 220 = 3780 down to the outer height of 4000.
    mouse(lbl, QEvent::MouseMove, QPoint(110, 120), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(r->ghostLine()->isVisible());
    const int32_t H = 4000;
    EXPECT_EQ(r->ghostLine()->X1(), 1650);
    EXPECT_EQ(r->ghostLine()->X2(), 1650);
    EXPECT_EQ(r->ghostLine()->Y1(), H - 220);
    EXPECT_EQ(r->ghostLine()->Y2(), H);
    EXPECT_EQ(left->Width(), 2000) << "nothing moves before the release";

    // The release at 100 pixels (1500 twips) moves the pane by the pointer's travel since the
    // press, not to the pointer: 2000 + (1500 - 2025) = 1475.
    mouse(lbl, QEvent::MouseButtonRelease, QPoint(100, 120), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(r->ghostLine()->isVisible());
    EXPECT_EQ(left->Width(), 2000 + 1500 - 2025);
    EXPECT_EQ(right->Left(), left->Width() + 45);
    // The right-hand label follows the second pane to its new position.
    EXPECT_EQ(r->rightLabel()->x(), right->control()->x());
    ASSERT_EQ(sizes.count(), 1);
    // Arguments 0 and 2 are the two panes' widths. The sink's four values end with the second
    // pane's height.
    EXPECT_EQ(sizes[0][0].toInt(), left->Width());
    EXPECT_EQ(sizes[0][2].toInt(), right->Width());
    ASSERT_EQ(sunk.size(), 4u) << "the host's sink gets the event too";
    EXPECT_EQ(vb::CLng(sunk[0]), left->Width());
    EXPECT_EQ(vb::CLng(sunk[3]), right->Height());

    // Locked: the line shows while dragging, nothing moves on release.
    r->setIslocked(true);
    mouse(lbl, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    mouse(lbl, QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(r->ghostLine()->isVisible());
    mouse(lbl, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(r->ghostLine()->isVisible());
    // 1475 is the width left by the first drag: a locked release moves nothing and raises no
    // second Controlresize.
    EXPECT_EQ(left->Width(), 1475);
    EXPECT_EQ(sizes.count(), 1);
}

TEST_F(Splitter, EachArrowRunsTheAnimationToItsEnd)
{
    const int32_t SW = 6000 - 2 * kBorder;
    // The right-hand label collapses pane 0.
    QTest::mouseClick(r->rightLabel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(r->clock()->Enabled());
    EXPECT_GT(runClock(), 1);
    EXPECT_FALSE(r->clock()->Enabled());
    // The first pane stops at its minimum of 320. The second starts 45 later, at 365, and takes
    // the rest of 5940.
    EXPECT_EQ(left->Width(), 320);
    EXPECT_EQ(right->Left(), 365);
    EXPECT_EQ(right->Width(), SW - 365);

    // The left arrow collapses pane 1.
    QTest::mouseClick(r->arrow(resize::Part::picleft), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_GT(runClock(), 1);
    EXPECT_EQ(right->Width(), 320);
    // The panes plus the separator still fill the container width.
    EXPECT_EQ(left->Width() + 45 + right->Width(), SW);

    // Stacked: the arrows at the right-hand strip.
    r->setOrientation(Resizer::ccOrientationHorizontal);
    EXPECT_TRUE(r->arrow(resize::Part::pictop)->isVisible());
    QTest::mouseClick(r->arrow(resize::Part::picbottom), Qt::LeftButton, {}, QPoint(3, 3));
    runClock();
    EXPECT_EQ(left->Height(), 320);
    QTest::mouseClick(r->arrow(resize::Part::pictop), Qt::LeftButton, {}, QPoint(3, 3));
    runClock();
    EXPECT_EQ(right->Height(), 320);
}

TEST_F(Splitter, PropertyRulesAndNotices)
{
    QSignalSpy notices(host, &forms::HostedControl::changed);
    // Returns the property names recorded so far and clears the spy, so each check sees only the
    // notices sent since the previous one.
    auto names = [&notices] {
        QStringList n;
        for (const auto &a : notices)
            n << a[0].toString();
        notices.clear();
        return n;
    };

    // 14 is refused and the size stays 45, yet the notice is still sent. 15 is taken, and the
    // layout places the second pane at 2000 + 15 = 2015.
    r->setSeparatorSize(14);
    EXPECT_EQ(r->SeparatorSize(), 45);
    EXPECT_EQ(names(), QStringList{"SeparatorSize"});
    r->setSeparatorSize(15);
    EXPECT_EQ(right->Left(), 2015) << "the layout ran";

    // A minimum below 320 is not taken, and a stage of 0 reads back as 1.
    r->setMinControlSize2(100);
    EXPECT_EQ(r->MinControlSize2(), 320);
    r->setChangeStage(0);
    EXPECT_EQ(r->ChangeStage(), 1);
    r->setChangeStage(2);
    EXPECT_EQ(r->ChangeStage(), 2);
    names();

    r->setControl2Visible(false);
    r->setControl1Visible(false);
    // Hiding the first pane while the second is hidden shows the second again, with its own
    // notice. One pane therefore stays shown, and it takes the whole width from left 0.
    EXPECT_EQ(names(), (QStringList{"Control2Visible", "Control2Visible", "Control1Visible"}));
    EXPECT_TRUE(r->Control2Visible());
    EXPECT_FALSE(left->Visible());
    EXPECT_TRUE(right->Visible());
    EXPECT_EQ(right->Left(), 0);
    r->setControl1Visible(true);
    EXPECT_TRUE(left->Visible());

    r->setInvertControls(true);
    // With the panes inverted, the setters numbered 1 reach storage index 1, the second hosted
    // control.
    r->setMinControlSize1(500);
    EXPECT_EQ(r->state().mMinSize[1], 500) << "pane 0 is the second control now";
    EXPECT_EQ(r->ControlName1(), QStringLiteral("Text2"));
    r->setControlName1(QStringLiteral("Grid1"));
    EXPECT_EQ(right->Name(), QStringLiteral("Grid1"));
    r->setInvertControls(false);

    r->setControl1Size(100);
    // A first-pane size below its 320 minimum reads back as 320.
    EXPECT_EQ(r->Control1Size(), 320);

    r->setAutoChange(false);
    // Turning AutoChange off empties the strip at once. Turning it back on does not restore the
    // strip until the layout runs again.
    EXPECT_EQ(r->leftLabel()->height(), 0);
    r->setAutoChange(true);
    EXPECT_EQ(r->leftLabel()->height(), 0) << "the strip comes back with the next layout";

    r->setEnabled(false);
    EXPECT_FALSE(left->Enabled());
    EXPECT_FALSE(right->Enabled());
    r->setIslocked(true);
    names();
    r->setIslocked(false);
    // Clearing Islocked sends no change notice.
    EXPECT_TRUE(names().isEmpty());

    // Late binding reaches the same members.
    r->propertyLet(Resizer::kSeparatorSize, vb::Variant(int32_t(60)));
    EXPECT_EQ(r->SeparatorSize(), 60);
}

TEST(ResizerBag, DefaultsRoundTripAndStoredValuesTakenAsTheyAre)
{
    // InitProperties sets the defaults, and writing them back stores no entry.
    Resizer a;
    a.InitProperties();
    automation::PropertyBag empty;
    a.WriteProperties(empty);
    EXPECT_TRUE(empty.isEmpty()) << "a new control stores nothing";

    a.setOrientation(0);
    a.setBorderStyle(Resizer::ccFixedSingle);
    a.setInvertControls(true);
    a.setChangeStage(4);
    a.setAutoChange(false);
    a.setIslocked(true);
    automation::PropertyBag bag;
    a.WriteProperties(bag);
    // Islocked is not among the stored properties, and Orientation is the first entry written.
    EXPECT_FALSE(bag.contains(QStringLiteral("Islocked")));
    EXPECT_EQ(bag.entries().front().key, QStringLiteral("Orientation"));

    Resizer b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.Orientation(), 0);
    EXPECT_EQ(b.BorderStyle(), Resizer::ccFixedSingle);
    EXPECT_TRUE(b.InvertControls());
    EXPECT_EQ(b.ChangeStage(), 4);
    EXPECT_FALSE(b.AutoChange());
    // With AutoChange read back as off, the strip width is 0.
    EXPECT_EQ(b.state().mArrowStrip, 0);
    EXPECT_FALSE(b.Islocked());

    // Stored values the setters would refuse, such as a separator of 5 or a stage of 0, are taken
    // as they are on read.
    automation::PropertyBag odd;
    odd.WriteProperty(QStringLiteral("SeparatorSize"), vb::Variant(int32_t(5)));
    odd.WriteProperty(QStringLiteral("MinControlSize1"), vb::Variant(int32_t(100)));
    odd.WriteProperty(QStringLiteral("ChangeStage"), vb::Variant(int32_t(0)));
    odd.WriteProperty(QStringLiteral("ControlName1"), vb::Variant(QStringLiteral("Tree")));
    Resizer c;
    c.ReadProperties(odd);
    EXPECT_EQ(c.SeparatorSize(), 5);
    EXPECT_EQ(c.state().mMinSize[0], 100);
    EXPECT_EQ(c.ChangeStage(), 0);
    automation::PropertyBag back;
    c.WriteProperties(back);
    // A name that matches no control is kept and written back unchanged.
    EXPECT_EQ(back.readString(QStringLiteral("ControlName1"), QString()), QStringLiteral("Tree"));
}

TEST_F(Splitter, AnArrowOfASplitterSmallerThanItsMinimumsEndsWithoutAMessage)
{
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope(&messages);
    struct Row {
        int32_t orientation;
        resize::Part arrow;
    };
    const Row rows[] = {
        {Resizer::ccOrientationVertical, resize::Part::picleft},
        {Resizer::ccOrientationVertical, resize::Part::picright},
        {Resizer::ccOrientationHorizontal, resize::Part::pictop},
        {Resizer::ccOrientationHorizontal, resize::Part::picbottom},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.arrow));
        r->setOrientation(row.orientation);
        // Moving to full size first lays the panes out for the new orientation. The splitter then
        // shrinks to 400 x 400, below 320 + 45 + 320 along either axis.
        host->Move(0, 0, 6000, 4000);
        host->Move(0, 0, 400, 400);  // below the two minimums of 320 and the separator
        QTest::mouseClick(r->arrow(row.arrow), Qt::LeftButton, {}, QPoint(3, 3));
        // The clock must stop within the 100-tick cap, and no pane size may end negative.
        EXPECT_GE(runClock(), 1);
        EXPECT_FALSE(r->clock()->Enabled());
        for (forms::HostedControl *p : {left, right})
            EXPECT_GE(row.orientation == Resizer::ccOrientationVertical ? p->Width() : p->Height(), 0);
    }
    // The streamed text is evaluated only when the check fails, so front() is only read from a
    // non-empty transcript.
    EXPECT_TRUE(messages.transcript().empty()) << messages.transcript().front().prompt.toStdString();
    // A screenshot of the form goes to QEB_TEST_HOME, or to the current directory when that is
    // unset.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("Resizer-small.png");
    EXPECT_TRUE(form->grab().toImage().save(out));
}
