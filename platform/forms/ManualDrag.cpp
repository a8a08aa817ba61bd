/*
 * Runs the manual drag through a single application-wide event filter. Drag with vbBeginDrag
 * records the source, installs the filter and shows the drag cursor. The next mouse release drops,
 * and Escape cancels. A drop finds the widget under the release point in the source's window and
 * looks for the DropTarget child attached to it by object name. It then calls that target's
 * DragDrop handler with the point in the widget's twips. end removes the filter and restores the
 * cursor, and both drop and Escape go through it.
 */
#include "platform/forms/ManualDrag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Screen.h"
#include "platform/vb/Error.h"
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace forms {

namespace {

// The one drag of the application: it watches the mouse until the button is
// released.
class DragWatch : public QObject {
public:
    // Becomes null if the dragged control is destroyed. A null source also means no drag is
    // running.
    QPointer<QWidget> source;

    void begin(QWidget *s)
    {
        // A drag started over another one ends the old one first, so the filter and the override
        // cursor are installed once each.
        end();
        source = s;
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
    }
    void end()
    {
        // Without a running drag there is nothing to undo, which keeps restoreOverrideCursor
        // paired with setOverrideCursor.
        if (!source)
            return;
        source = nullptr;
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    // Drops the source on the control under the global point.
    void drop(const QPoint &global)
    {
        // The source is copied before end clears it, then checked, since it may have been
        // destroyed.
        QPointer<QWidget> s = source;
        end();
        if (!s)
            return;
        QWidget *top = s->window();
        QWidget *under = top->childAt(top->mapFromGlobal(global));
        // childAt finds no child over the window's own background. A release inside the window but
        // off every child therefore drops on the window itself.
        if (!under && top->rect().contains(top->mapFromGlobal(global)))
            under = top;
        DropTarget *target = under ? DropTarget::of(under) : nullptr;
        // A widget without a DropTarget, or whose target has no handler, receives nothing.
        if (!target || !target->DragDrop)
            return;
        const QPoint local = under->mapFromGlobal(global);
        const float x = float(Screen::twipsX(local.x()));
        const float y = float(Screen::twipsY(local.y()));
        guard([&] { target->DragDrop(s.data(), x, y); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees every object's events, but only a release delivered to a widget drops.
        // That release is swallowed, so the widget under the mouse does not also act on it.
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            drop(m->globalPosition().toPoint());
            return true;
        }
        // Escape ends the drag without any drop and is swallowed as well.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            end();
            return true;
        }
        return false;
    }
};

DragWatch &watch()
{
    // Created on first use and kept for the rest of the process, so it stays alive while installed
    // as a filter.
    static DragWatch *w = new DragWatch;
    return *w;
}

}  // namespace

DropTarget::DropTarget(QWidget *control) : QObject(control), control_(control)
{
    // The fixed object name is how of() finds the target among the control's children.
    setObjectName(QStringLiteral("qeb_drop_target"));
}

DropTarget *DropTarget::of(const QWidget *control)
{
    // Only direct children are searched, so a target serves only the control it was created on.
    return control ? control->findChild<DropTarget *>(QStringLiteral("qeb_drop_target"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

void Drag(QWidget *source, int16_t action)
{
    switch (action) {
    case vbCancelDrag: watch().end(); return;
    case vbBeginDrag:
        if (source)
            watch().begin(source);
        return;
    case vbEndDrag:
        // Ending applies only to the drag of this same source; for any other control the call does
        // nothing.
        if (watch().source == source)
            watch().drop(QCursor::pos());
        return;
    default: throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    }
}

QWidget *draggedControl() { return watch().source; }

}  // namespace forms
