#pragma once
// Controls on a form: any Qt widget made a control of the forms toolkit. Its
// Qt objectName is its name on the form (an element of a control array is
// named "Lab(2)"), its geometry is kept in twips, Visible and Enabled are the
// control's own flags (not whether its parents show), and it joins its form's
// control order when it is made.
//
//   forms::Control<QCheckBox> Chk(QStringLiteral("ChkNeedZK"), form);
//
// What many controls share is written once here:
// - Colours (Colored<W>): BackColor and ForeColor as OLE colours, painted
//   into the widget's palette; windows take them too.
// - Mouse events: a control that reports the mouse names itself as the
//   template's second argument and declares the events it raises as Qt
//   signals; the template raises them from Qt's mouse events, with the
//   toolkit's arguments (MouseArgs: button, shift state, twips):
//     void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
//     void MouseMove(int16_t Button, int16_t Shift, float X, float Y);
//     void MouseUp(int16_t Button, int16_t Shift, float X, float Y);
//     void Click();  // the left button released over the control
//   Such a control takes every press and release itself (they do not pass on
//   to its container); a move passes on unless it declares MouseMove.
//
//   class Label : public Control<Colored<QLabel>, Label> { Q_OBJECT ... signals: void Click(); ... };
#include "platform/automation/OleColor.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Mouse.h"
#include <QMouseEvent>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace forms {

// Names the object, and puts it into the control order of the form that
// contains its parent, if any.
void registerControl(QObject *control, const QString &name, int16_t index = -1);
// The name an element of a control array carries as its objectName.
QString elementName(const QString &name, int16_t index);
// Name and index as registerControl set them (index -1 outside an array).
QString controlName(const QObject *control);
int16_t controlIndex(const QObject *control);

// The help context of a control, as SetHelpContext sets it (0 when none).
int32_t helpContextId(const QObject *control);
void setHelpContextId(QObject *control, int32_t id);

// Gives every control of the window, in the window's control order, the help
// context `ContextID` (kept as the widget's dynamic property "helpContextId").
// Controls that cannot take a help context (labels, images, lines, timers) are
// skipped; nothing raises.
void SetHelpContext(QWidget *frm, int32_t ContextID);

// A control whose destruction has begun raises no more events to its host:
// the host may already have destroyed what its handlers use (a list declared
// after the window, say), and the control's own parts are going. A control
// that reacts to focus changes (or to anything its own destruction sets off)
// calls beginTeardown first in its destructor, and its handlers ask
// tearingDown before they raise anything. tearingDown is true for a widget
// so marked, for one inside a container so marked, and for one whose window
// is being destroyed: Qt closes the window from its destructor, after the
// host's part of the window is gone, and that takes the focus from the
// control inside.
void beginTeardown(QWidget *control);
bool tearingDown(const QWidget *widget);

// Paints a window's or control's colours into its palette: `back` as its
// background, filled only when `opaque`, and `fore` as its text. A colour
// that does not resolve leaves the palette's own.
void applyColors(QWidget *widget, automation::OleColor back, automation::OleColor fore, bool opaque);

// A widget with BackColor and ForeColor, the button face and button text
// colours of the system until set.
template <class W>
class Colored : public W {
public:
    explicit Colored(QWidget *parent = nullptr) : W(parent) { paintColors(); }
    Colored(QWidget *parent, Qt::WindowFlags flags) : W(parent, flags) { paintColors(); }

    automation::OleColor BackColor() const { return backColor_; }
    void setBackColor(automation::OleColor c)
    {
        backColor_ = c;
        paintColors();
    }
    automation::OleColor ForeColor() const { return foreColor_; }
    void setForeColor(automation::OleColor c)
    {
        foreColor_ = c;
        paintColors();
    }

protected:
    // Whether the background is filled (a transparent label leaves it).
    bool opaque() const { return opaque_; }
    void setOpaque(bool v)
    {
        opaque_ = v;
        paintColors();
    }

private:
    void paintColors() { applyColors(this, backColor_, foreColor_, opaque_); }

    automation::OleColor backColor_ = automation::systemColorRef(automation::syscolor::ButtonFace);
    automation::OleColor foreColor_ = automation::systemColorRef(automation::syscolor::ButtonText);
    bool opaque_ = true;
};

namespace detail {
// A control class (not void) with the event as a member it can raise.
template <class S>
concept RaisesMouseDown = !std::is_void_v<S> && requires(S &s) { s.MouseDown(int16_t(), int16_t(), 0.0f, 0.0f); };
template <class S>
concept RaisesMouseMove = !std::is_void_v<S> && requires(S &s) { s.MouseMove(int16_t(), int16_t(), 0.0f, 0.0f); };
template <class S>
concept RaisesMouseUp = !std::is_void_v<S> && requires(S &s) { s.MouseUp(int16_t(), int16_t(), 0.0f, 0.0f); };
template <class S>
concept RaisesClick = !std::is_void_v<S> && requires(S &s) { s.Click(); };
template <class S>
concept ReportsMouse = RaisesMouseDown<S> || RaisesMouseMove<S> || RaisesMouseUp<S> || RaisesClick<S>;
}  // namespace detail

// `Self` is the control class itself when it reports the mouse (see above).
template <class W, class Self = void>
class Control : public W {
public:
    explicit Control(const QString &name, QWidget *parent = nullptr, int16_t index = -1) : W(parent)
    {
        registerControl(this, name, index);
    }

    QString Name() const { return controlName(this); }
    int16_t Index() const { return controlIndex(this); }

    int32_t Left() const { return twipsLeft(this); }
    int32_t Top() const { return twipsTop(this); }
    int32_t Width() const { return twipsWidth(this); }
    int32_t Height() const { return twipsHeight(this); }
    void setLeft(int32_t v) { setTwipsLeft(this, v); }
    void setTop(int32_t v) { setTwipsTop(this, v); }
    void setWidth(int32_t v) { setTwipsWidth(this, v); }
    void setHeight(int32_t v) { setTwipsHeight(this, v); }
    void Move(int32_t left, std::optional<int32_t> top = {}, std::optional<int32_t> width = {},
              std::optional<int32_t> height = {})
    {
        moveTwips(this, left, top, width, height);
    }

    bool Visible() const { return !this->isHidden(); }
    bool Enabled() const { return !this->testAttribute(Qt::WA_Disabled); }
    QString ToolTipText() const { return this->toolTip(); }
    void setToolTipText(const QString &v) { this->setToolTip(v); }
    int32_t HelpContextID() const { return helpContextId(this); }
    void setHelpContextID(int32_t v) { setHelpContextId(this, v); }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if constexpr (detail::ReportsMouse<Self>) {
            if constexpr (detail::RaisesMouseDown<Self>) {
                const MouseArgs a = mouseArgs(e);
                emit self().MouseDown(a.Button, a.Shift, a.X, a.Y);
            }
        } else {
            W::mousePressEvent(e);
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if constexpr (detail::RaisesMouseMove<Self>) {
            const MouseArgs a = mouseArgs(e);
            emit self().MouseMove(a.Button, a.Shift, a.X, a.Y);
        } else {
            W::mouseMoveEvent(e);
        }
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if constexpr (detail::ReportsMouse<Self>) {
            if constexpr (detail::RaisesMouseUp<Self>) {
                const MouseArgs a = mouseArgs(e);
                emit self().MouseUp(a.Button, a.Shift, a.X, a.Y);
            }
            if constexpr (detail::RaisesClick<Self>) {
                if (e->button() == Qt::LeftButton && this->rect().contains(e->position().toPoint()))
                    emit self().Click();
            }
        } else {
            W::mouseReleaseEvent(e);
        }
    }

private:
    auto &self() { return static_cast<Self &>(*this); }
};

}  // namespace forms
