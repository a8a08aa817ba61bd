/*
 * Turns a combo-list string into a ComboList of items, each with a value, its tab-split text
 * columns and the column to show, and looks items up by value. Items without "#" keep
 * displayColumn 0 unless the first item names a column.
 */
#include "platform/grid/GridTypes.h"

namespace grid {

ComboList ComboList::parse(const QString &list)
{
    ComboList out;
    QString body = list;
    if (body == QLatin1String("...")) {
        out.ellipsis = true;
        return out;
    }
    if (body.startsWith(QLatin1Char('|'))) {
        out.editable = true;
        // The leading "|" is dropped before splitting, so it does not yield an empty first item.
        body.remove(0, 1);
    }
    if (body.isEmpty()) return out;
    const QStringList parts = body.split(QLatin1Char('|'));
    for (const QString &part : parts) {
        ComboItem item;
        QString text;
        if (part.startsWith(QLatin1Char('#'))) {
            out.numbered = true;
            const qsizetype semi = part.indexOf(QLatin1Char(';'));
            // Example: "#3*1;a\tb" gives head "3*1" and text "a\tb". The star sets displayColumn 1
            // and leaves value "3".
            QString head = semi < 0 ? part.mid(1) : part.mid(1, semi - 1);
            text = semi < 0 ? head : part.mid(semi + 1);
            // "#value*n;..." shows column n of the item's text.
            const qsizetype star = head.indexOf(QLatin1Char('*'));
            if (star >= 0) {
                bool ok = false;
                const int n = head.mid(star + 1).toInt(&ok);
                // A non-numeric or negative column is ignored, but the "*..." part is still cut
                // from the value.
                if (ok && n >= 0) item.displayColumn = n;
                head.truncate(star);
            }
            item.value = head;
        } else if (part.startsWith(QLatin1Char(';'))) {
            // ";text": an item with an empty value (";" alone: a blank line
            // that clears the cell).
            text = part.mid(1);
        } else {
            item.value = part;
            text = part;
        }
        item.columns = text.split(QLatin1Char('\t'));
        out.items.push_back(std::move(item));
    }
    // The column shown, as the first item names it ("#0*1;..."), holds for
    // the whole list.
    if (out.numbered && !out.items.empty() && parts.front().startsWith(QLatin1Char('#')) &&
        parts.front().section(QLatin1Char(';'), 0, 0).contains(QLatin1Char('*'))) {
        const int shown = out.items.front().displayColumn;
        // This overrides each item's own column with the first item's.
        for (ComboItem &item : out.items) item.displayColumn = shown;
    }
    return out;
}

const ComboItem *ComboList::find(const QString &value) const
{
    // With duplicate values, the first item wins.
    for (const ComboItem &item : items)
        if (item.value == value) return &item;
    return nullptr;
}

}  // namespace grid
