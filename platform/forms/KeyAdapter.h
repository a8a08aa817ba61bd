#pragma once
// The keyboard events of one control as the forms toolkit raises them:
//   KeyDown(KeyCode, Shift)  the key's code (Keys.h); a handler that sets it
//                            to 0 takes the key: nothing further happens.
//   KeyPress(KeyAscii)       the character the key types; 0 cancels it and
//                            another value types that character instead.
//   KeyUp(KeyCode, Shift)    the key released (0 takes it).
// Text an input method commits (Chinese typed with a pinyin method) arrives
// as one KeyPress per UTF-16 unit, so a handler sees every character typed.
//
// A KeyPress is delivered only while the control still has the focus after
// its KeyDown: a host that moves the focus on at KeyDown (to the next field
// on Enter) must not have the character typed into, or acted on by, the
// control it left.
//
// Handlers run guarded: an error is reported and takes the key.
//
//   auto *keys = new forms::KeyAdapter(TextValue);
//   keys->KeyPress = [this](int16_t &k) { if (k == 13) { k = 0; Commit(); } };
#include "platform/forms/Guard.h"
#include "platform/forms/Keys.h"
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace forms {

class KeyAdapter : public QObject {
public:
    std::function<void(int16_t &KeyCode, int16_t Shift)> KeyDown;
    std::function<void(int16_t &KeyAscii)> KeyPress;
    std::function<void(int16_t &KeyCode, int16_t Shift)> KeyUp;

    // The adapter belongs to the control and watches its key events.
    explicit KeyAdapter(QWidget *control) : QObject(control), control_(control) { control->installEventFilter(this); }

    QWidget *control() const { return control_; }

    // Whether the control (or a part of it, the line of a spin box) holds
    // the focus.
    bool controlHasFocus() const
    {
        const QWidget *f = QApplication::focusWidget();
        return control_ && f && (f == control_ || control_->isAncestorOf(f) || f->focusProxy() == control_);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != control_ || replaying_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: return keyPressed(static_cast<QKeyEvent *>(event));
        case QEvent::KeyRelease: return keyReleased(static_cast<QKeyEvent *>(event));
        case QEvent::InputMethod: return inputMethod(static_cast<QInputMethodEvent *>(event));
        default: return false;
        }
    }

private:
    static QChar unit(int16_t ascii) { return QChar(char16_t(uint16_t(ascii))); }

    bool keyPressed(QKeyEvent *k)
    {
        QPointer<QWidget> alive(control_);
        const int16_t shift = shiftState(k->modifiers());
        int16_t code = keyCode(k);
        if (KeyDown && code != 0) {
            if (!guard([&] { KeyDown(code, shift); }) || !alive)
                return true;
            if (code == 0)
                return true;
        }
        const int16_t typed = keyAscii(k);
        if (typed == 0)
            return false;  // keys that type nothing (arrows, Tab) work as usual
        if (!controlHasFocus())
            return true;  // the host moved on at KeyDown
        if (!KeyPress)
            return false;
        int16_t ascii = typed;
        if (!guard([&] { KeyPress(ascii); }) || !alive)
            return true;
        if (ascii == typed)
            return !controlHasFocus();
        if (ascii != 0 && controlHasFocus())
            type(QString(unit(ascii)), ascii);
        return true;
    }

    bool keyReleased(QKeyEvent *k)
    {
        if (k->isAutoRepeat() || !KeyUp)
            return false;
        int16_t code = keyCode(k);
        if (code == 0)
            return false;
        QPointer<QWidget> alive(control_);
        if (!guard([&] { KeyUp(code, shiftState(k->modifiers())); }) || !alive)
            return true;
        return code == 0;
    }

    bool inputMethod(QInputMethodEvent *im)
    {
        const QString commit = im->commitString();
        if (commit.isEmpty() || !KeyPress)
            return false;
        QPointer<QWidget> alive(control_);
        QString kept;
        for (const QChar c : commit) {
            int16_t ascii = int16_t(c.unicode());
            if (!guard([&] { KeyPress(ascii); }) || !alive)
                return true;
            if (!controlHasFocus())
                return true;
            if (ascii != 0)
                kept += unit(ascii);
        }
        if (kept == commit)
            return false;
        // The preedit goes on as it was; only the committed text changes.
        QInputMethodEvent replaced(im->preeditString(), im->attributes());
        replaced.setCommitString(kept, im->replacementStart(), im->replacementLength());
        replay(&replaced);
        return true;
    }

    // Types the character a KeyPress handler put in place of the key's own.
    void type(const QString &text, int16_t ascii)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(control_.data())) {
            if (edit->isReadOnly())
                return;
            if (ascii == vbKeyBack)
                edit->backspace();
            else if (ascii != vbKeyReturn && ascii != vbKeyEscape)
                edit->insert(text);
            return;
        }
        QKeyEvent replaced(QEvent::KeyPress, 0, Qt::NoModifier, text);
        replay(&replaced);
    }

    void replay(QEvent *e)
    {
        replaying_ = true;
        QCoreApplication::sendEvent(control_, e);
        replaying_ = false;
    }

    QPointer<QWidget> control_;
    bool replaying_ = false;
};

}  // namespace forms
