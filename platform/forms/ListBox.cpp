/*
 * Implements the list box on a single-selection QListWidget, with the current row standing for
 * ListIndex. Click is emitted from three places: setListIndex, a left press that lands on an item,
 * and a key press that moves the current row. The event handlers let QListWidget act first and
 * then compare the result.
 */
#include "platform/forms/ListBox.h"
#include "platform/vb/Error.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace forms {

ListBox::ListBox(const QString &name, QWidget *parent, int16_t index) : Control<Colored<QListWidget>>(name, parent, index)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void ListBox::setBackColor(automation::OleColor c)
{
    // The base call keeps the toolkit's back colour. The list's Base palette entry is what paints
    // behind the items, so it is set as well.
    Colored<QListWidget>::setBackColor(c);
    const QColor q = automation::toQColor(c);
    // A colour that does not convert to a valid QColor leaves the palette as it is.
    if (!q.isValid())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Base, q);
    setPalette(p);
}

void ListBox::AddItem(const QString &item) { addItem(item); }

void ListBox::Clear() { clear(); }

void ListBox::setListIndex(int32_t i)
{
    // -1 is accepted and clears the choice without a Click. Any other value outside the list
    // raises 380.
    if (i < -1 || i >= count())
        throw vb::Error(380, QStringLiteral("无效的属性值"));
    setCurrentRow(i);
    if (i >= 0)
        emit Click();
}

QString ListBox::List(int32_t i) const
{
    if (i < 0 || i >= count())
        throw vb::Error(381, QStringLiteral("无效的属性数组索引"));
    return item(i)->text();
}

QString ListBox::Text() const
{
    const QListWidgetItem *it = currentItem();
    return it ? it->text() : QString();
}

void ListBox::mousePressEvent(QMouseEvent *e)
{
    // The base handler emits QListWidget signals whose slots could destroy the list box. The
    // QPointer then turns null and keeps the emit off a deleted object.
    QPointer<ListBox> self(this);
    QListWidget::mousePressEvent(e);
    // A press on an item chooses it, also when it was chosen already.
    if (self && e->button() == Qt::LeftButton && itemAt(e->position().toPoint()))
        emit Click();
}

void ListBox::keyPressEvent(QKeyEvent *e)
{
    // The row before the key is compared with the row after. A key that leaves the choice where it
    // was, such as Up on the first item, emits no Click.
    const int before = currentRow();
    QPointer<ListBox> self(this);
    QListWidget::keyPressEvent(e);
    if (self && currentRow() != before && currentRow() >= 0)
        emit Click();
}

}  // namespace forms
