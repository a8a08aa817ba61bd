#include "platform/toolbar/SplitToolButton.h"
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace toolbar {

SplitToolButton::SplitToolButton(QWidget *parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
}

void SplitToolButton::initStyleOption(QStyleOptionToolButton *option) const
{
    QToolButton::initStyleOption(option);
    // Drawn as a split button although no menu is attached: the arrow opens
    // a band, not a menu.
    option->features |= QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup;
}

QRect SplitToolButton::arrowRect() const
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
}

void SplitToolButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && isEnabled() && arrowRect().contains(e->position().toPoint())) {
        e->accept();
        emit arrowPressed();
        return;
    }
    QToolButton::mousePressEvent(e);
}

}  // namespace toolbar
