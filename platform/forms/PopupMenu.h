#pragma once
// Pop-up menus: a menu that no menu bar shows, with named items whose
// captions mark the access key with "&" and whose Enabled flag the owner sets
// before each popup. A caption "-" makes a separator. Popup() shows the menu
// at a point of its owner (in twips) and waits until it closes; the chosen
// item raises its Click before Popup() returns.
//
// Tests answer pop-ups through ScopedPopupResponder, which sees the menu as
// it would be shown and names the item to choose (or none).
#include "platform/forms/Geometry.h"
#include <QAction>
#include <QMenu>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace forms {

class MenuItem : public QAction {
    Q_OBJECT
public:
    MenuItem(const QString &name, const QString &caption, QObject *parent);

    QString Name() const { return objectName(); }
    QString Caption() const { return text(); }
    void setCaption(const QString &v) { setText(v); }
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool v) { QAction::setEnabled(v); }
    bool Visible() const { return isVisible(); }
    void setVisible(bool v) { QAction::setVisible(v); }

signals:
    void Click();
};

class PopupMenu : public QObject {
    Q_OBJECT
public:
    PopupMenu(const QString &name, const QString &caption, QObject *parent = nullptr);
    ~PopupMenu() override;

    QString Name() const { return objectName(); }
    QString Caption() const { return caption_; }
    MenuItem *addItem(const QString &name, const QString &caption);
    // Items in menu order, separators included.
    const std::vector<MenuItem *> &items() const { return items_; }
    MenuItem *item(const QString &name) const;

    // Shows the menu with its top left corner at (x, y) twips of `owner` and
    // returns when it has closed; a chosen enabled item raises Click.
    void Popup(QWidget *owner, int32_t xTwips, int32_t yTwips);
    QMenu *menu() const { return menu_; }

    // Where the last Popup() showed the menu, in owner pixels (for tests).
    QPoint lastPopupPoint() const { return lastPoint_; }

    // Answers pop-ups in tests: returns the name of the item to choose, or an
    // empty text to close the menu without a choice.
    using Responder = std::function<QString(PopupMenu &)>;
    static Responder installResponder(Responder responder);

private:
    QString caption_;
    QMenu *menu_;
    std::vector<MenuItem *> items_;
    QPoint lastPoint_;
};

class ScopedPopupResponder {
public:
    explicit ScopedPopupResponder(PopupMenu::Responder r) : previous_(PopupMenu::installResponder(std::move(r))) {}
    ~ScopedPopupResponder() { PopupMenu::installResponder(std::move(previous_)); }
    ScopedPopupResponder(const ScopedPopupResponder &) = delete;
    ScopedPopupResponder &operator=(const ScopedPopupResponder &) = delete;

private:
    PopupMenu::Responder previous_;
};

}  // namespace forms
