/*
 * Translates Qt key events into the forms toolkit's keyboard arguments. keyCode maps a key to a
 * virtual-key code, shiftState folds Qt modifiers into the Shift bit mask, and keyAscii works out
 * the character typed. The functions are independent and keep no state. keyCode and keyAscii read
 * the same event's key and modifiers, but each in its own way.
 */
#include "platform/forms/Keys.h"
#include "platform/forms/Mouse.h"

namespace forms {

int16_t keyCode(const QKeyEvent *e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Digits on the main row keep Qt's code, which is already 48 to 57. With the keypad modifier
    // they move to 96 to 105, so keypad 5 gives 96 + 5 = 101.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return int16_t(keypad ? 96 + (k - Qt::Key_0) : k);
    // Qt's letter codes are the uppercase ASCII values 65 to 90, whether or not Shift is held.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return int16_t(k);
    // Function keys count up from 112: F1 gives 112 and F12 gives 112 + 11 = 123.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return int16_t(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return vbKeyDelete;
    // Operator keys read the keypad modifier too. Keypad codes are 106 to 111, while the main
    // keyboard's keys give punctuation codes; its asterisk reports 56, the code of digit 8.
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    // Any key not listed gives 0.
    default: return 0;
    }
}

int16_t shiftState(Qt::KeyboardModifiers m)
{
    // Uses the same 1/2/4 masks as the mouse arguments, so Shift plus Ctrl gives 3.
    int16_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

int16_t keyAscii(const QKeyEvent *e)
{
    // Keys with a fixed character are decided before the Ctrl test, so Ctrl+Enter still gives 13.
    // Tab and Delete give 0 whatever text Qt attaches to them.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
    }
    // Ctrl with a letter gives its control code, counted from A as 1: Ctrl+C gives 3.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return int16_t(e->key() - Qt::Key_A + 1);
    const QString t = e->text();
    // No text means the key types nothing, and a first unit of 0x7F is also reported as 0.
    if (t.isEmpty() || t.at(0).unicode() == 0x7F)
        return 0;
    return int16_t(t.at(0).unicode());
}

}  // namespace forms
