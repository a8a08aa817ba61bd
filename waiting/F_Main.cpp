/*
 * Builds the waiting window and runs it from two timers and three mouse handlers. The constructor
 * loads the four animation frames, lays out the pictures and label in twips, and creates both
 * timers disabled. Form_Load either unloads at once (another instance is running, or the command
 * line is empty) or builds the WaitingState, starts the timers and sizes the label to the message.
 * After that, Timer1 asks the state for the next caption and frame, Timer2 shows the window, and
 * any mouse press unloads it.
 */
#include "waiting/F_Main.h"

#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/Screen.h"

#include <QFontMetrics>
#include <memory>

namespace waiting {

namespace {

// A frameless tool window (tool windows stay out of the task bar) that stays
// above the other windows.
constexpr Qt::WindowFlags kWindowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

}  // namespace

// For example, id 101 gives ":/waiting/101.bmp".
QString F_Main::frameResource(int id) { return QStringLiteral(":/waiting/%1.bmp").arg(id); }

F_Main::F_Main(const QString &commandLine, std::function<bool()> prevInstance, QWidget *parent)
    : forms::Form(QStringLiteral("F_Main"), parent, kWindowFlags),
      commandLine_(commandLine),
      prevInstance_(std::move(prevInstance))
{
    // frames_ is indexed by id - kFirstFrame, so ids 101 to 104 fill slots 0 to 3.
    for (int id = kFirstFrame; id <= kLastFrame; ++id)
        frames_[id - kFirstFrame] = automation::Picture::fromResource(frameResource(id));

    setBackColor(automation::systemColorRef(automation::syscolor::ActiveBorder));
    setIcon(automation::Picture::fromResource(QStringLiteral(":/waiting/QEBWaiting.ico")));
    Move(0, 0, 3750, 945);
    // Centring comes after Move so it uses the final size.
    centerOnScreen();

    ImgLeft = new forms::Image(QStringLiteral("ImgLeft"), this);
    ImgLeft->setPicture(frames_[0]);
    ImgLeft->Move(0, 0, 960, 945);

    Image1 = new forms::Image(QStringLiteral("Image1"), this);
    Image1->setPicture(automation::Picture::fromResource(QStringLiteral(":/waiting/background.bmp")));
    // The two pictures share the window's width: 960 + 2790 = 3750.
    Image1->Move(960, 0, 2790, 945);

    // Made after the background picture, so it stands in front of it.
    LBBott = new forms::Label(QStringLiteral("LBBott"), this);
    LBBott->setBackStyle(0);
    auto font = std::make_shared<automation::Font>(QStringLiteral("宋体"), 10.5);
    font->setCharset(automation::kGb2312Charset);
    LBBott->setFont(font);
    LBBott->Move(1200, 480, 2535, 255);

    // The intervals are 300 ms and 800 ms. Both timers are created disabled, and only Form_Load
    // enables them.
    Timer1 = new forms::Timer(QStringLiteral("Timer1"), this, 300, false);
    Timer2 = new forms::Timer(QStringLiteral("Timer2"), this, 800, false);

    connect(Timer1, &forms::Timer::timer, this, forms::guarded([this] { Timer1_Timer(); }));
    connect(Timer2, &forms::Timer::timer, this, forms::guarded([this] { Timer2_Timer(); }));
    connect(ImgLeft, &forms::Image::MouseDown, this, &F_Main::ImgLeft_MouseDown);
    connect(Image1, &forms::Image::MouseDown, this, &F_Main::Image1_MouseDown);
    connect(LBBott, &forms::Label::MouseDown, this, &F_Main::LBBott_MouseDown);
}

void F_Main::Form_Load()
{
    // The window stays hidden here; Timer2 shows it.
    if (prevInstance_ && prevInstance_()) {
        // The running instance keeps its window; this one ends quietly.
        Unload();
        return;
    }
    state_ = WaitingState(commandLine_);
    if (commandLine_.isEmpty()) {
        forms::MsgBox(QStringLiteral("本程序为其他应用程序所调用,不可单独执行。"), forms::vbExclamation,
                      QStringLiteral("警告"));
        Unload();
        return;
    }
    // The timers start only once both checks have passed, so an unloaded form never ticks.
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    LBBott->setCaption(state_.message());
    const int sampleWidth = QFontMetrics(LBBott->font()).horizontalAdvance(state_.widthSample());
    // The sample (message plus eight points) is measured in pixels, converted to twips and widened
    // by 180.
    LBBott->setWidth(WaitingState::labelWidth(forms::Screen::twipsX(sampleWidth)));
    // With Image1 at left 960 and width 2790 and a label 2535 wide, the left is 960 + 255 + (2790
    // − 255 − 2535) / 2 = 1215.
    LBBott->setLeft(WaitingState::labelLeft(Image1->Left(), Image1->Width(), LBBott->Width()));
}

void F_Main::Timer1_Timer()
{
    LBBott->setCaption(state_.nextCaption(LBBott->Caption()));
    // advanceFrame returns 0 on the tick that holds frame 104, and then the picture is left
    // unchanged.
    if (const int frame = state_.advanceFrame())
        ImgLeft->setPicture(frames_[frame - kFirstFrame]);
}

void F_Main::Timer2_Timer()
{
    // Stays enabled: later ticks find the window shown already.
    Show();
}

// A press on any of the three controls unloads the form. The button, shift and position arguments
// are ignored.
void F_Main::ImgLeft_MouseDown(int16_t, int16_t, float, float) { Unload(); }
void F_Main::Image1_MouseDown(int16_t, int16_t, float, float) { Unload(); }
void F_Main::LBBott_MouseDown(int16_t, int16_t, float, float) { Unload(); }

}  // namespace waiting
