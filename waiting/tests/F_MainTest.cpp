// The waiting window in this process: its design, when it shows, what it
// shows from tick to tick, its refusals, and its end on a mouse press.
#include "waiting/F_Main.h"

#include "platform/automation/OleColor.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/forms/Screen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using waiting::F_Main;

namespace {

// Eight characters, within the eleven the message keeps and with no Latin letters to raise, so the
// captions below begin with it unchanged.
const QString kRepair = QStringLiteral("正在修理帐目文件");

// Loads the frame from the resource path F_Main gives for the id; a path with no resource yields a
// null image.
QImage frameImage(int id) { return QImage(F_Main::frameResource(id)); }

// The resource id of the frame the animation picture shows, 0 for none of them.
int shownFrame(const F_Main &f)
{
    // Frames are told apart by comparing image content with each resource in turn.
    const QImage shown = f.ImgLeft->Picture()->image();
    for (int id = waiting::kFirstFrame; id <= waiting::kLastFrame; ++id)
        if (shown == frameImage(id))
            return id;
    // A null or unknown picture matches no frame and gives 0.
    return 0;
}

class F_MainTest : public ::testing::Test {
protected:
    // Every form gets an injected previous-instance check that counts its calls in instanceChecks_
    // and answers prevInstance, so a test can play a second instance without a second process.
    std::unique_ptr<F_Main> make(const QString &commandLine, bool prevInstance = false)
    {
        return std::make_unique<F_Main>(commandLine, [this, prevInstance] {
            ++instanceChecks_;
            return prevInstance;
        });
    }

    // scope_ is declared after messages_ so it is destroyed first, leaving no scope pointing to a
    // destroyed service; while it lives, message boxes are recorded in the transcript instead of
    // shown.
    forms::ScriptedMessageService messages_;
    forms::ScopedMessageService scope_{&messages_};
    int instanceChecks_ = 0;
};

TEST_F(F_MainTest, WindowAndItemsAsDesigned)
{
    auto f = make(kRepair);
    EXPECT_EQ(f->Name(), QStringLiteral("F_Main"));
    const Qt::WindowFlags flags = f->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(f->windowType(), Qt::Tool);  // kept out of the task bar
    EXPECT_EQ(f->BackColor(), automation::systemColorRef(automation::syscolor::ActiveBorder));
    EXPECT_FALSE(f->Icon()->isNone());
    EXPECT_GE(f->Icon()->images().size(), 2u);

    // In twips: 3750 is the 960 of ImgLeft plus the 2790 of Image1 beside it, and 945 is the
    // height both pictures share.
    EXPECT_EQ(f->Width(), 3750);
    EXPECT_EQ(f->Height(), 945);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack absorbs the rounding of a half-pixel centre.
    EXPECT_LE(std::abs(f->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(f->geometry().center().y() - screen.center().y()), 1);

    struct Place {
        QWidget *w;
        int32_t left, top, width, height;
    };
    for (const Place &p : {Place{f->ImgLeft, 0, 0, 960, 945}, Place{f->Image1, 960, 0, 2790, 945},
                           Place{f->LBBott, 1200, 480, 2535, 255}}) {
        SCOPED_TRACE(p.w->objectName().toStdString());
        EXPECT_EQ(forms::twipsLeft(p.w), p.left);
        EXPECT_EQ(forms::twipsTop(p.w), p.top);
        EXPECT_EQ(forms::twipsWidth(p.w), p.width);
        EXPECT_EQ(forms::twipsHeight(p.w), p.height);
    }
    // Before Load the animation picture already holds the first frame.
    EXPECT_EQ(shownFrame(*f), 101);
    EXPECT_FALSE(f->Image1->Picture()->isNone());

    // BackStyle 0 is the transparent style, letting the background picture show around the text.
    EXPECT_EQ(f->LBBott->BackStyle(), 0);
    EXPECT_EQ(f->LBBott->Font()->Name(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(f->LBBott->Font()->Size(), 10.5);
    EXPECT_EQ(f->LBBott->Font()->Charset(), 134);
    // The text stands in front of the background picture.
    EXPECT_EQ(f->childAt(f->LBBott->geometry().center()), f->LBBott);

    // Timer1 drives the animation every 300 ms and Timer2 shows the window after 800 ms; both stay
    // off until Load.
    EXPECT_EQ(f->Timer1->Interval(), 300);
    EXPECT_EQ(f->Timer2->Interval(), 800);
    EXPECT_FALSE(f->Timer1->Enabled());
    EXPECT_FALSE(f->Timer2->Enabled());
}

TEST_F(F_MainTest, FramesAreFourDistinct24BitBitmapsOf64By63)
{
    for (int id = 101; id <= 104; ++id) {
        SCOPED_TRACE(id);
        QFile f(F_Main::frameResource(id));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bmp = f.readAll();
        // Bytes 28 and 29 hold the little-endian bit count of a BMP's info header, so at least 30
        // bytes must be there.
        ASSERT_GT(bmp.size(), 30);
        EXPECT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(uint8_t(bmp[28]) | (uint8_t(bmp[29]) << 8), 24);  // bits a pixel
        EXPECT_EQ(frameImage(id).size(), QSize(64, 63));
        // Each pair is compared once, from its lower id.
        for (int other = id + 1; other <= 104; ++other)
            EXPECT_NE(frameImage(id), frameImage(other)) << other;
    }
}

TEST_F(F_MainTest, HiddenAtFirstThenShownAfterEightTenthsOfASecondWithTheMessage)
{
    auto f = make(kRepair);
    QElapsedTimer clock;
    clock.start();
    f->Load();
    ASSERT_TRUE(f->isLoaded());
    // Load asks for a previous instance exactly once.
    EXPECT_EQ(instanceChecks_, 1);
    EXPECT_TRUE(f->Timer1->Enabled());
    EXPECT_TRUE(f->Timer2->Enabled());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->LBBott->Caption(), kRepair);

    // Shown by the show timer's first tick: waited for as an event, however
    // late a busy machine delivers it, and never before the 0.8 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->isVisible(); }, 30000)) << "never shown";
    // The clock started before Load, so nearly the full 800 ms must have passed; 10 ms of slack is
    // allowed below the interval.
    EXPECT_GE(clock.elapsed(), 790);
    // Meanwhile the animation has been running: the message with points.
    const QString caption = f->LBBott->Caption();
    EXPECT_TRUE(caption.startsWith(kRepair)) << caption.toStdString();
    const QString points = caption.mid(kRepair.size());
    EXPECT_EQ(points, QString(points.size(), QLatin1Char('.')));
    // Six points at most: the tick after six returns to the bare message.
    EXPECT_LE(points.size(), 6);
    EXPECT_NE(shownFrame(*f), 0);
    // No message box appears on a normal start.
    EXPECT_TRUE(messages_.transcript().empty());
    f->Unload();
}

TEST_F(F_MainTest, EachTickAddsAPointAndTurnsThePicture)
{
    auto f = make(kRepair);
    f->Load();
    // The ticks are driven here, one by one.
    f->Timer1->setEnabled(false);
    f->Timer2->setEnabled(false);

    std::vector<QString> captions;
    std::vector<int> frames;
    for (int tick = 0; tick < 9; ++tick) {
        f->Timer1_Timer();
        captions.push_back(f->LBBott->Caption());
        frames.push_back(shownFrame(*f));
    }
    const QString m = kRepair;
    // The first tick adds the first point; the seventh finds six points and returns to the bare
    // message, and the cycle starts again.
    EXPECT_EQ(captions, (std::vector<QString>{m + ".", m + "..", m + "...", m + "....", m + ".....", m + "......", m,
                                              m + ".", m + ".."}));
    // The fifth tick holds 104, since advanceFrame then returns 0 and the picture stays; the sixth
    // starts again at 101.
    EXPECT_EQ(frames, (std::vector<int>{101, 102, 103, 104, 104, 101, 102, 103, 104}));

    // Every later show tick finds the window shown already.
    f->Timer2_Timer();
    // A second call checks that the show tick does no harm when repeated.
    f->Timer2_Timer();
    EXPECT_TRUE(f->isVisible());
    f->Unload();
}

TEST_F(F_MainTest, MessageIsTheArgumentsLastElevenInUpperCaseCentredRightOfTheMargin)
{
    struct Case {
        QString argument, caption;
    };
    // Traced: "repair a.kvb" has twelve characters, is raised to REPAIR A.KVB and cut to its last
    // eleven; the fourteen letters lose ABC; the eight Chinese characters stay whole.
    for (const Case &c : {Case{QStringLiteral("abcdefghijklmn"), QStringLiteral("DEFGHIJKLMN")},
                          Case{QStringLiteral("repair a.kvb"), QStringLiteral("EPAIR A.KVB")},
                          Case{QStringLiteral("正在进行帐目重建"), QStringLiteral("正在进行帐目重建")}}) {
        SCOPED_TRACE(c.argument.toStdString());
        auto f = make(c.argument);
        f->Load();
        f->Timer1->setEnabled(false);
        f->Timer2->setEnabled(false);
        EXPECT_EQ(f->LBBott->Caption(), c.caption);

        // The label is sized by the message with eight points, more than the six the caption ever
        // gains, measured in pixels with the label's own font.
        const int sample = QFontMetrics(f->LBBott->font()).horizontalAdvance(c.caption + QStringLiteral("........"));
        // Pixels become twips, plus 180 twips, as labelWidth(1950) giving 2130 shows.
        const int32_t width = forms::Screen::twipsX(sample) + 180;
        EXPECT_EQ(f->LBBott->Width(), width);
        // Placed by the shared rule within Image1, which starts at 960 and is 2790 wide.
        EXPECT_EQ(f->LBBott->Left(), waiting::WaitingState::labelLeft(960, 2790, width));
        EXPECT_EQ(f->LBBott->Top(), 480);
        f->Unload();
    }
}

TEST_F(F_MainTest, EmptyCommandLineShowsOnlyTheWarningAndEnds)
{
    auto f = make(QString());
    QSignalSpy unloaded(f.get(), &forms::Form::unloaded);
    f->Load();
    ASSERT_EQ(messages_.transcript().size(), 1u);
    const auto &box = messages_.transcript()[0];
    EXPECT_EQ(box.prompt, QStringLiteral("本程序为其他应用程序所调用,不可单独执行。"));
    EXPECT_EQ(box.title, QStringLiteral("警告"));
    // OK only plus the exclamation icon, which the program's log records as 48.
    EXPECT_EQ(box.buttons, forms::vbOKOnly | forms::vbExclamation);
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(f->isLoaded());
    EXPECT_FALSE(f->Timer1->Enabled());
    EXPECT_FALSE(f->Timer2->Enabled());
    // Waits past the 800 ms show interval to prove no timer was left running.
    QTest::qWait(900);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(messages_.transcript().size(), 1u);
}

TEST_F(F_MainTest, SecondInstanceEndsQuietly)
{
    // With and without a message: the instance check comes first, so an empty command line never
    // reaches its warning.
    for (const QString &commandLine : {kRepair, QString()}) {
        auto f = make(commandLine, /*prevInstance=*/true);
        QSignalSpy unloaded(f.get(), &forms::Form::unloaded);
        f->Load();
        EXPECT_EQ(unloaded.count(), 1);
        EXPECT_FALSE(f->isLoaded());
        EXPECT_FALSE(f->Timer1->Enabled());
        EXPECT_FALSE(f->Timer2->Enabled());
        EXPECT_FALSE(f->isVisible());
    }
    // Not even the warning of an empty command line.
    EXPECT_TRUE(messages_.transcript().empty());
}

TEST_F(F_MainTest, MousePressOnAnyItemEndsTheWindow)
{
    struct Case {
        const char *item;
        Qt::MouseButton button;
    };
    for (const Case &c : {Case{"ImgLeft", Qt::LeftButton}, Case{"Image1", Qt::LeftButton},
                          Case{"LBBott", Qt::LeftButton}, Case{"LBBott", Qt::RightButton}}) {
        SCOPED_TRACE(c.item);
        auto f = make(kRepair);
        f->Load();
        // Shown at once by calling the show tick instead of waiting 800 ms.
        f->Timer2_Timer();
        ASSERT_TRUE(f->isVisible());
        QSignalSpy unloaded(f.get(), &forms::Form::unloaded);
        // Each item is found by its object name.
        auto *item = f->findChild<QWidget *>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // A press ends the window at once, without waiting for the release.
        QTest::mousePress(item, c.button, {}, item->rect().center());
        EXPECT_EQ(unloaded.count(), 1);
        EXPECT_FALSE(f->isLoaded());
        EXPECT_FALSE(f->isVisible());
    }
}

}  // namespace
