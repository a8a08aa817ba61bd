#pragma once
// The hover button's layout rules, kept apart from the widget so they can be
// checked without a screen: where the caption stands, where the cursor
// counts as inside, and where and in which colours the border lines run.
#include "platform/automation/OleColor.h"
#include <QLine>
#include <QPoint>
#include <QSize>
#include <array>
#include <cstdint>

namespace coolbtn {

// The caption's top-left pixel: the control's size in whole twips divided
// (whole numbers, truncating) by the screen's twips per pixel rounded to a
// whole number, less the text extent, halved; 10 pixels further right when
// the button shows an icon and has a normal icon.
QPoint textPosition(int32_t widthTwips, int32_t heightTwips, double twipsPerPixelX, double twipsPerPixelY,
                    QSize textExtent, bool withIcon);

// The cursor is inside when 0 <= x <= width / 15 and 0 <= y <= height / 15
// (client pixels, bounds included). The fixed 15 is the button's own rule,
// whatever the screen's resolution.
bool cursorInside(QPoint client, int32_t widthTwips, int32_t heightTwips);

// The four border lines in twips: 0 left, 1 top, 2 right, 3 bottom.
std::array<QLine, 4> borderLines(int32_t widthTwips, int32_t heightTwips);

// Colours of the four lines: raised (light at left and top) or sunken.
constexpr automation::OleColor kLight = 0xFFFFFF;
constexpr automation::OleColor kDark = automation::OleColor(0x80000003);
constexpr std::array<automation::OleColor, 4> raisedColors{kLight, kLight, kDark, kDark};
constexpr std::array<automation::OleColor, 4> sunkenColors{kDark, kDark, kLight, kLight};

}  // namespace coolbtn
