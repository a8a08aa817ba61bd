#pragma once
// What the waiting window shows, apart from the window itself: the message
// taken from the command line, the caption of the text as the points run
// after it, the animation frame of each tick, and where the text stands.
// F_Main's handlers call this class, so its rules can be tried without a
// window.
#include <QString>
#include <cstdint>

namespace waiting {

// Resource ids of the four animation frames.
constexpr int kFirstFrame = 101;
constexpr int kLastFrame = 104;

class WaitingState {
public:
    // The message a command line shows: the text in upper case, cut to its
    // last 11 characters (a shorter text stays whole).
    static QString messageOf(const QString &argumentText);

    // The state at the window's start: the message of `argumentText`, and
    // frame 101 next.
    explicit WaitingState(const QString &argumentText = QString());

    QString message() const { return message_; }
    int nextFrame() const { return nextFrame_; }

    // The caption after `caption` on the next animation tick: one more point,
    // or the bare message again once six points follow it. The caption thus
    // runs through the message with 0 to 6 points.
    QString nextCaption(const QString &caption) const;

    // The frame to show on this animation tick, 0 when the picture stays:
    // the frames run 101, 102, 103, 104, (104 stays), 101, ...
    int advanceFrame();

    // The text whose width sizes the label: the message and eight points.
    QString widthSample() const;
    // The label's width for a width of the sample text (twips).
    static int32_t labelWidth(int32_t sampleTextWidth);
    // The label's left, centring it in the part of the background picture
    // right of a 255-twip margin (all values in twips).
    static int32_t labelLeft(int32_t imageLeft, int32_t imageWidth, int32_t labelWidth);

private:
    QString message_;
    int nextFrame_ = kFirstFrame;
};

}  // namespace waiting
