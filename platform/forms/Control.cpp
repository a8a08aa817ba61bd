/*
 * Keeps a control's identity and help context as Qt dynamic properties on the object itself.
 * registerControl writes the name, the array index and the objectName, and hands the control to
 * the form around its parent. controlName and controlIndex read these back, falling back to
 * objectName and -1. tearingDown walks the parent chain for a mark set by beginTeardown, or for a
 * window that has lost its focus object. SetHelpContext gives one id to a window's controls, in
 * form order for a Form. applyColors writes the colours into a palette.
 */
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Line.h"
#include <QLabel>
#include <QPalette>
#include <QWindow>
#include <vector>

namespace forms {

namespace {
// Objects without these properties read as unnamed, index -1 and help context 0, since an invalid
// QVariant converts to 0.
constexpr const char *kName = "_qeb_name";
constexpr const char *kIndex = "_qeb_index";
constexpr const char *kHelpContext = "helpContextId";
constexpr const char *kTearingDown = "_qeb_tearing_down";
}  // namespace

void beginTeardown(QWidget *control) { control->setProperty(kTearingDown, true); }

bool tearingDown(const QWidget *widget)
{
    // The widget and each of its ancestors are checked, so marking a container covers everything
    // inside it.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(kTearingDown).toBool())
            return true;
        // A window in its destructor has no focus object any more; a live
        // one has at least itself.
        if (w->isWindow())
            if (const QWindow *h = w->windowHandle(); h && !h->focusObject())
                return true;
    }
    return false;
}

QString elementName(const QString &name, int16_t index)
{
    // For example, ("Lab", 2) gives "Lab(2)", and any negative index gives the bare name.
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

void registerControl(QObject *control, const QString &name, int16_t index)
{
    control->setObjectName(elementName(name, index));
    control->setProperty(kName, name);
    control->setProperty(kIndex, int(index));
    // A control made without a parent, or outside any form, is still named but joins no control
    // order.
    if (Form *f = formOf(control->parent()))
        f->addControl(control);
}

QString controlName(const QObject *control)
{
    const QVariant v = control->property(kName);
    return v.isValid() ? v.toString() : control->objectName();
}

int16_t controlIndex(const QObject *control)
{
    const QVariant v = control->property(kIndex);
    return v.isValid() ? int16_t(v.toInt()) : int16_t(-1);
}

int32_t helpContextId(const QObject *control) { return control->property(kHelpContext).toInt(); }

void setHelpContextId(QObject *control, int32_t id) { control->setProperty(kHelpContext, id); }

namespace {

bool takesHelpContext(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    // Windows, labels and lines are excluded; every other widget takes the id.
    if (!w || w->isWindow())
        return false;
    return !qobject_cast<const QLabel *>(w) && !qobject_cast<const Line *>(w);
}

}  // namespace

void SetHelpContext(QWidget *frm, int32_t ContextID)
{
    if (!frm)
        return;
    std::vector<QObject *> order;
    if (auto *f = qobject_cast<Form *>(frm)) {
        order = f->controls();
    } else {
        // findChildren searches recursively, so a plain widget's nested descendants are included
        // too.
        for (QWidget *w : frm->findChildren<QWidget *>())
            order.push_back(w);
    }
    for (QObject *o : order)
        if (takesHelpContext(o))
            setHelpContextId(o, ContextID);
}

void applyColors(QWidget *widget, automation::OleColor back, automation::OleColor fore, bool opaque)
{
    QPalette p = widget->palette();
    const QColor b = automation::toQColor(back);
    const QColor f = automation::toQColor(fore);
    // An OLE colour that toQColor cannot resolve is invalid and leaves the palette's own entry.
    if (b.isValid())
        p.setColor(QPalette::Window, b);
    if (f.isValid())
        p.setColor(QPalette::WindowText, f);
    widget->setPalette(p);
    // Without auto-fill the Window colour is set but not painted, which leaves the background
    // transparent.
    widget->setAutoFillBackground(opaque);
}

}  // namespace forms
