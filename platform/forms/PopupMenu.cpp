/*
 * Builds pop-up menus of named items over a QMenu that each menu owns. Popup converts the twips
 * point to pixels. It then either runs the menu modally or, when a test responder sits in the
 * shared static slot, asks that responder for an item name and triggers that item.
 * installResponder swaps the slot and hands back the old responder, so a scoped responder can
 * restore it.
 */
#include "platform/forms/PopupMenu.h"
#include "platform/forms/Screen.h"

namespace forms {

namespace {

PopupMenu::Responder &responder()
{
    // There is one slot per process; an empty slot means real menus are shown.
    static PopupMenu::Responder r;
    return r;
}

}  // namespace

MenuItem::MenuItem(const QString &name, const QString &caption, QObject *parent) : QAction(caption, parent)
{
    setObjectName(name);
    if (caption == QStringLiteral("-"))
        setSeparator(true);
    connect(this, &QAction::triggered, this, [this] { emit Click(); });
}

PopupMenu::PopupMenu(const QString &name, const QString &caption, QObject *parent)
    : QObject(parent), caption_(caption), menu_(new QMenu)
{
    setObjectName(name);
    menu_->setObjectName(name);
}

// The QMenu is made without a parent, so the menu deletes it here.
PopupMenu::~PopupMenu() { delete menu_; }

MenuItem *PopupMenu::addItem(const QString &name, const QString &caption)
{
    auto *item = new MenuItem(name, caption, this);
    menu_->addAction(item);
    items_.push_back(item);
    return item;
}

MenuItem *PopupMenu::item(const QString &name) const
{
    for (MenuItem *i : items_)
        if (i->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

void PopupMenu::Popup(QWidget *owner, int32_t xTwips, int32_t yTwips)
{
    lastPoint_ = QPoint(Screen::pixelsX(xTwips), Screen::pixelsY(yTwips));
    if (responder()) {
        const QString chosen = responder()(*this);
        MenuItem *i = chosen.isEmpty() ? nullptr : item(chosen);
        if (i && i->isEnabled() && i->isVisible() && !i->isSeparator())
            i->trigger();
        return;
    }
    menu_->exec(owner ? owner->mapToGlobal(lastPoint_) : lastPoint_);
}

PopupMenu::Responder PopupMenu::installResponder(Responder r)
{
    Responder previous = std::move(responder());
    responder() = std::move(r);
    return previous;
}

}  // namespace forms
