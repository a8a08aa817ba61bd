/*
 * Converts a QMouseEvent into the toolkit's mouse arguments: button bits, modifier bits and the
 * position in twips. It keeps no state, and each call reads a single event.
 */
#include "platform/forms/Mouse.h"
#include "platform/forms/Screen.h"

namespace forms {

namespace {
int16_t buttonsOf(Qt::MouseButtons b)
{
    int16_t r = 0;
    if (b & Qt::LeftButton)
        r |= vbLeftButton;
    if (b & Qt::RightButton)
        r |= vbRightButton;
    if (b & Qt::MiddleButton)
        r |= vbMiddleButton;
    return r;
}
}  // namespace

MouseArgs mouseArgs(const QMouseEvent *e)
{
    MouseArgs a;
    // A move reports every held button, so left and right together give 3. A press or release
    // reports only the button that changed.
    a.Button = e->type() == QEvent::MouseMove ? buttonsOf(e->buttons()) : buttonsOf(e->button());
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        a.Shift |= vbShiftMask;
    if (m & Qt::ControlModifier)
        a.Shift |= vbCtrlMask;
    if (m & Qt::AltModifier)
        a.Shift |= vbAltMask;
    const QPointF p = e->position();
    // position() is local to the widget receiving the event. Multiplying by twips per pixel keeps
    // the fraction, so X and Y need not be whole twips.
    a.X = float(p.x() * Screen::TwipsPerPixelX());
    a.Y = float(p.y() * Screen::TwipsPerPixelY());
    return a;
}

}  // namespace forms
