#include "waiting/WaitingState.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace waiting {

namespace {

// The longest message the window has room for.
constexpr int kMessageLength = 11;
// The text's margin inside the background picture, and the room added to
// the measured text width.
constexpr int32_t kTextMargin = 255;
constexpr int32_t kWidthAllowance = 180;

const QString kFullPoints = QStringLiteral("......");
const QString kSamplePoints = QStringLiteral("........");

}  // namespace

QString WaitingState::messageOf(const QString &argumentText)
{
    return vb::Right(vb::UCase(argumentText), kMessageLength);
}

WaitingState::WaitingState(const QString &argumentText) : message_(messageOf(argumentText)) {}

QString WaitingState::nextCaption(const QString &caption) const
{
    if (caption != message_ + kFullPoints)
        return caption + QStringLiteral(".");
    return message_;
}

int WaitingState::advanceFrame()
{
    if (nextFrame_ > kLastFrame) {
        // The last frame stays for a second tick before the cycle begins again.
        nextFrame_ = kFirstFrame;
        return 0;
    }
    return nextFrame_++;
}

QString WaitingState::widthSample() const { return message_ + kSamplePoints; }

int32_t WaitingState::labelWidth(int32_t sampleTextWidth) { return sampleTextWidth + kWidthAllowance; }

int32_t WaitingState::labelLeft(int32_t imageLeft, int32_t imageWidth, int32_t labelWidth)
{
    // Half a twip rounds as the language rounds a fraction into a whole number.
    return vb::CLng(imageLeft + kTextMargin + (imageWidth - kTextMargin - labelWidth) / 2.0);
}

}  // namespace waiting
