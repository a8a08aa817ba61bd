#pragma once
// The container side of a hosted control (its extender): what the host form
// adds to every control it places. Its properties are Name, the type name,
// Visible, Enabled, Align (docks the control along an edge of its container,
// see setAlign), Left, Top, Width and Height in twips, and Move. Late binding reaches the container's members first and then the
// control's own member table, so a host can show a control through dispatch
// id 0x80010007 and set its caption through the control's id alike. Events
// are the control's; a handler connected here runs guarded, so an error in
// it is reported and never leaves the control's event handler.
#include "platform/automation/Dispatch.h"
#include "platform/automation/PropertyBag.h"
#include "platform/automation/UserControl.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace forms {

class Form;

class HostedControl : public QObject, public automation::Dispatchable, public automation::ControlSite {
    Q_OBJECT
public:
    // The hosted control becomes a child of `container`, named `name`.
    HostedControl(QWidget *container, const QString &name, QWidget *control, const QString &typeName);
    ~HostedControl() override;

    QWidget *control() const { return control_; }
    template <class T>
    T *as() const { return dynamic_cast<T *>(control_.data()); }
    // The control's automation side, when it has one.
    automation::UserControl *userControl() const;

    // The control's name on its form (the control widget carries it as its
    // objectName, so tests find the control itself by name).
    QString Name() const { return name_; }
    // Renames the control on its form; an empty name raises 380.
    void setName(const QString &v);
    QString TypeName() const { return typeName_; }

    bool Visible() const;
    void setVisible(bool v);
    bool Enabled() const;
    void setEnabled(bool v);
    int16_t Align() const { return align_; }
    // 0 none, 1 top, 2 bottom, 3 left, 4 right (automation::vbAlign...);
    // other values raise 380. A docked control follows its container's
    // resizes: at the top or bottom it spans the container's width and keeps
    // its height, at the left or right it spans the height and keeps its
    // width. Controls docked earlier take their edge first; the later ones
    // share what is left. Of a docked control's place and size only that
    // depth can be set (Left and Top, and the spanned size, stay).
    void setAlign(int16_t v);
    int32_t Left() const;
    int32_t Top() const;
    int32_t Width() const;
    int32_t Height() const;
    void setLeft(int32_t v);
    void setTop(int32_t v);
    void setWidth(int32_t v);
    void setHeight(int32_t v);
    void Move(int32_t left, std::optional<int32_t> top = {}, std::optional<int32_t> width = {},
              std::optional<int32_t> height = {});

    // Reads the control's saved bag, or runs its new-control defaults when
    // there is none.
    void loadProperties(const automation::PropertyBag *bag);
    automation::PropertyBag saveProperties() const;
    bool isDirty() const { return dirty_; }

    // Late binding: the container's members, then the control's.
    const automation::TypeInfo &typeInfo() const override;
    Binding bind(int32_t dispId) override;
    Binding bind(const QString &name) override;
    int advise(int32_t eventDispId, EventHandler handler) override;
    int advise(const QString &eventName, EventHandler handler) override;
    void unadvise(int cookie) override;

    // ControlSite
    automation::AmbientProperties ambient() const override;
    void propertyChanged(const QString &name) override;

signals:
    void changed(const QString &propertyName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void relayoutContainer(QWidget *container);
    bool ownsWidth() const;
    bool ownsHeight() const;

    QPointer<QWidget> control_;
    QPointer<QWidget> container_;
    QString name_;
    QString typeName_;
    int16_t align_ = 0;
    bool dirty_ = false;
};

// The hosted control wrapping a widget, when it is one.
HostedControl *hostedControlOf(const QWidget *control);

// The controls placed in a container, in the order they were placed.
QList<HostedControl *> containedControls(const QWidget *container);

}  // namespace forms
