#pragma once
// Keyboard event arguments as the forms toolkit gives them: KeyCode (the
// key's virtual-key code: "A" to "Z" 65 to 90, "0" to "9" 48 to 57, Enter 13,
// Backspace 8 ...), Shift (1 Shift, 2 Ctrl, 4 Alt, as Mouse.h) and KeyAscii,
// the character a key press types (0 when it types none).
#include <QKeyEvent>
#include <cstdint>

namespace forms {

constexpr int16_t vbKeyBack = 8;
constexpr int16_t vbKeyTab = 9;
constexpr int16_t vbKeyReturn = 13;
constexpr int16_t vbKeyEscape = 27;
constexpr int16_t vbKeyDelete = 46;

// The virtual-key code of the key; 0 for a key without one.
int16_t keyCode(const QKeyEvent *e);
// The shift state of the modifiers.
int16_t shiftState(Qt::KeyboardModifiers m);
// The character typed: Enter 13, Backspace 8, Escape 27, a Ctrl letter its
// control code, otherwise the first UTF-16 unit of the text; 0 for keys that
// type nothing (Tab moves the focus and types nothing).
int16_t keyAscii(const QKeyEvent *e);

}  // namespace forms
