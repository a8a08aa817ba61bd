#pragma once
// Mouse event arguments as the forms toolkit gives them: Button (1 left, 2
// right, 4 middle), Shift (1 Shift, 2 Ctrl, 4 Alt) and X, Y in twips of the
// control that reports the event.
#include <QMouseEvent>
#include <cstdint>

namespace forms {

constexpr int16_t vbLeftButton = 1;
constexpr int16_t vbRightButton = 2;
constexpr int16_t vbMiddleButton = 4;
constexpr int16_t vbShiftMask = 1;
constexpr int16_t vbCtrlMask = 2;
constexpr int16_t vbAltMask = 4;

struct MouseArgs {
    int16_t Button = 0;
    int16_t Shift = 0;
    float X = 0;
    float Y = 0;
};

// For a press or release the button that changed; for a move the buttons held.
MouseArgs mouseArgs(const QMouseEvent *e);

}  // namespace forms
