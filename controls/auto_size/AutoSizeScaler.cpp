/*
 * Rearranges items horizontally when the container's width changes. resize records the old and new
 * widths, then, if switched on and the old width is positive, scales each item by new over old.
 * Buttons that keep their width are moved by the width difference instead.
 */
#include "controls/auto_size/AutoSizeScaler.h"
#include "platform/vb/Conversions.h"

namespace resize {

ScaledItem::~ScaledItem() = default;

void AutoSizeScaler::initialize(double width) { mWidth = vb::CLng(width); }

void AutoSizeScaler::resize(double width, const std::vector<ScaledItem *> &items)
{
    // Widths are recorded before the early returns, so a resize made while switched off still
    // becomes the base of the next ratio.
    mOldWidth = mWidth;
    mWidth = vb::CLng(width);
    if (!ReSizeAble)
        return;
    // A container that had no width gives no ratio to scale by.
    if (mOldWidth <= 0)
        return;
    const double r = double(mWidth) / double(mOldWidth);
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        ScaledItem *c = items[i];
        if (!c->hasHorizontal())
            continue;
        const QString type = c->typeName();
        // Type names compare with case. A button with CmdButtonSize on falls through to the last
        // branch and scales.
        const bool button = type == QLatin1String("CommandButton") || type == QLatin1String("QEBCoolBtn");
        if (button && !CmdButtonSize) {
            c->setLeft(vb::CLng(double(c->Left()) + double(mWidth - mOldWidth)));
        } else if (type == QLatin1String("Label")) {
            c->setLeft(vb::CLng(c->Left() * r));
        } else {
            const int32_t w = vb::CLng(c->Width() * r);
            const int32_t l = vb::CLng(c->Left() * r);
            c->setWidth(w);
            c->setLeft(l);
        }
    }
}

}  // namespace resize
