#pragma once
// The window of a host form that goes while the focus is in its field grid:
// a grid of one field of each kind, and another box for the focus to go to.
#include "field_editors/grid/QEBXmlGridtext.h"
#include "platform/forms/Geometry.h"
#include <QLineEdit>
#include <QWidget>

namespace teardown {

struct FormWindow {
    QWidget *window;
    QLineEdit *other;
    QEBXmlGridtext *grid;
};

inline FormWindow placeGrid(QWidget *window)
{
    window->resize(460, 300);
    auto *other = new QLineEdit(window);
    other->setGeometry(420, 270, 30, 24);
    auto *grid = new QEBXmlGridtext(window);
    forms::setTwipsGeometry(grid, 0, 0, 6000, 3900);
    grid->setQEBTextCount(6);
    grid->setTextStyleString(QStringLiteral("0/1/2/3/4/5"));
    grid->setTextKeyNameString(QStringLiteral("F0/F1/F2/F3/F4/F5"));
    return {window, other, grid};
}

}  // namespace teardown
