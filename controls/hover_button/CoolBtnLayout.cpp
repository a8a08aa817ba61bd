/*
 * Pure twips and pixel arithmetic behind the hover button's caption placement, hit test and
 * border, with no widget state.
 */
#include "controls/hover_button/CoolBtnLayout.h"
#include "platform/vb/Conversions.h"
#include <algorithm>

namespace coolbtn {

QPoint textPosition(int32_t widthTwips, int32_t heightTwips, double twipsPerPixelX, double twipsPerPixelY,
                    QSize textExtent, bool withIcon)
{
    // The rounded twips per pixel is kept at least 1, so a value that rounds to 0 cannot become a
    // zero divisor.
    const int32_t tx = std::max<int32_t>(1, vb::CLng(twipsPerPixelX));
    const int32_t ty = std::max<int32_t>(1, vb::CLng(twipsPerPixelY));
    const int32_t w = widthTwips / tx;
    const int32_t h = heightTwips / ty;
    int32_t x = (w - textExtent.width()) / 2;
    if (withIcon)
        x += 10;
    const int32_t y = (h - textExtent.height()) / 2;
    return QPoint(x, y);
}

bool cursorInside(QPoint client, int32_t widthTwips, int32_t heightTwips)
{
    return client.x() >= 0 && client.x() <= widthTwips / 15.0 && client.y() >= 0 && client.y() <= heightTwips / 15.0;
}

std::array<QLine, 4> borderLines(int32_t widthTwips, int32_t heightTwips)
{
    const int32_t w = widthTwips;
    const int32_t h = heightTwips;
    // The left and top lines run along 0, while the right and bottom lines sit 10 twips inside the
    // far edges.
    return {QLine(0, 0, 0, h), QLine(0, 0, w, 0), QLine(w - 10, 0, w - 10, h), QLine(0, h - 10, w, h - 10)};
}

}  // namespace coolbtn
