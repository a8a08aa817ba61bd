#pragma once
// Got and lost focus of a whole control: the focus entering the control (or
// any of its parts) from outside, and leaving it for a widget outside, as the
// container reports them to the host form. Moving between a control's own
// parts raises nothing. When the focus goes from one watched control to
// another, every LostFocus runs before any GotFocus, as on the platform.
//
// Handlers run guarded; a handler may move the focus again. A control whose
// destruction has begun (tearingDown, Control.h) raises neither: its window
// going takes the focus from it after the host's objects are gone.
//
//   auto *focus = new forms::ControlFocus(editor);
//   focus->GotFocus = [this] { FieldGotFocus(); };
#include "platform/forms/Control.h"
#include "platform/forms/Guard.h"
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace forms {

class ControlFocus : public QObject {
public:
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

    // The watcher belongs to the control.
    explicit ControlFocus(QWidget *control) : QObject(control), control_(control), type_(control->metaObject())
    {
        watchers().push_back(this);
        connectOnce();
    }
    ~ControlFocus() override
    {
        auto &w = watchers();
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    }

    QWidget *control() const { return control_; }
    // Whether the focus is inside the control.
    bool contains(const QWidget *w) const { return w && control_ && (w == control_ || control_->isAncestorOf(w)); }
    // A control in the middle of its destruction is no longer of its own
    // type, or is marked or inside a window that is going: no handler reads
    // it.
    bool alive() const { return control_ && control_->metaObject() == type_ && !tearingDown(control_); }

private:
    static std::vector<ControlFocus *> &watchers()
    {
        static std::vector<ControlFocus *> list;
        return list;
    }

    static void connectOnce()
    {
        static QPointer<QApplication> connectedTo;
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app || connectedTo == app)
            return;
        connectedTo = app;
        QObject::connect(app, &QApplication::focusChanged, app, [](QWidget *old, QWidget *now) {
            // Handlers may delete watchers or move the focus: work on a copy,
            // checking each watcher is still there.
            std::vector<QPointer<ControlFocus>> copy;
            for (ControlFocus *w : watchers())
                copy.emplace_back(w);
            for (auto &w : copy)
                if (w && w->contains(old) && !w->contains(now) && w->LostFocus && w->alive())
                    guard([&] { w->LostFocus(); });
            for (auto &w : copy)
                if (w && w->contains(now) && !w->contains(old) && w->GotFocus && w->alive())
                    guard([&] { w->GotFocus(); });
        });
    }

    QPointer<QWidget> control_;
    const QMetaObject *type_;
};

}  // namespace forms
