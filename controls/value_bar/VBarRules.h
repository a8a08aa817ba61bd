#pragma once
// The stock level bar's arithmetic, kept apart from the widget so it can be
// checked without a screen: where the frame, the limit lines and the labels
// go for a control size, and what a reload shows for the three numbers.
// Twips throughout; positions keep their fractions (a line at 379.5).
#include "platform/automation/OleColor.h"
#include <QString>
#include <cstdint>

namespace valuebar {

// The bar frame keeps its design place.
constexpr int32_t kFrameLeft = 930;
constexpr int32_t kFrameTop = 105;

struct Layout {
    int32_t controlWidth = 0;  // at least 1000
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    double maxY = 0;  // the upper limit line, 10 % down the frame
    double minY = 0;  // the lower limit line, 90 % down the frame
    double upperCaptionTop = 0;  // "上限" and the upper limit's value
    double lowerCaptionTop = 0;  // "下限" and the lower limit's value
    double valueLabelsLeft = 0;
    double realLabelTop = 0;
};

Layout layout(int32_t width, int32_t height);

// The three states of the quantity against its limits.
constexpr int16_t kLow = 0;     // red image, red value label
constexpr int16_t kHigh = 1;    // blue image, blue value label
constexpr int16_t kNormal = 2;  // orange image, orange value label
constexpr automation::OleColor kLowColor = 0x000000FF;
constexpr automation::OleColor kNormalColor = 0x000080FF;
constexpr automation::OleColor kHighColor = 0x00FF0000;

struct Reading {
    // False: the limits are crossed or closer than 0.1; labels stay empty and
    // no image shows.
    bool shown = false;
    QString maxCaption, realCaption, minCaption;
    int16_t image = kLow;
    automation::OleColor color = kLowColor;
    int32_t top = 0;     // the bar's top in the frame
    int32_t height = 0;  // from its top down to the frame's bottom; may be
                         // negative for a negative quantity loaded as it was stored
};

// A reload (the limits are Singles, widened): the quantity rounded to `formatValue` decimals (halves to even;
// a negative count leaves it 0), a negative lower limit taken as 0, the bar
// height and top in whole twips (halves to even). A step the arithmetic
// cannot do (a division by zero, a percentage beyond 16 bits) leaves its
// result at 0, so a lower limit of 0 gives the low state an empty bar.
Reading reload(double maxValue, double minValue, double realValue, int16_t formatValue, const Layout &l);

}  // namespace valuebar
