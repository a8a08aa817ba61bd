/*
 * Answers queries on a composed page by scanning its items in the order they were placed.
 */
#include "platform/printdoc/Document.h"

namespace printdoc {

std::vector<const PageItem *> Page::itemsOf(ItemKind kind) const
{
    std::vector<const PageItem *> out;
    for (const PageItem &i : items)
        if (i.kind == kind)
            out.push_back(&i);
    return out;
}

// Header, footer and Space lines are left out.
QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem &i : items)
        if (i.kind == ItemKind::Text)
            out << i.text;
    return out;
}

}  // namespace printdoc
