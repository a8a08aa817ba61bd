#pragma once
// Mouse pointers of controls: the toolkit's MousePointer values (0 default,
// 1 arrow, 2 cross, 3 I-beam, 4 icon, 5 size, 6 size NE-SW, 7 size N-S,
// 8 size NW-SE, 9 size W-E, 10 up arrow, 11 hourglass, 12 no drop, 13 arrow
// and hourglass, 14 arrow and question mark, 15 size all, 99 custom: the
// MouseIcon picture).
#include "platform/automation/Picture.h"
#include <QWidget>
#include <cstdint>

namespace forms {

constexpr int16_t vbDefault = 0;
constexpr int16_t vbCustom = 99;

// Raises 380 for a value that is none of the above.
void checkMousePointer(int16_t pointer);
// Shows the pointer over the widget: 0 the widget's own (unset), 99 the icon
// (the default pointer while there is no icon). Raises 380 as above.
void applyMousePointer(QWidget *w, int16_t pointer, const automation::PictureRef &icon);

}  // namespace forms
