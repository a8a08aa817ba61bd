/*
 * Places the capital and numeric boxes right of the caption label, raising the inner width to its
 * minimum first.
 */
#include "controls/money/MoneyBigLayout.h"

namespace moneybig {

BoxPlaces boxPlaces(float labelLeft, float labelWidth, float innerWidth)
{
    BoxPlaces p{};
    p.innerWidth = innerWidth;
    const float least = 5.0f * labelWidth + 60.0f;
    if (least > p.innerWidth)
        p.innerWidth = least;
    p.x1 = labelLeft + labelWidth + 30.0f;
    // Example: label at 0 and 100 wide, inner width 1000: x1 130, w1 609, x2 769, w2 231.
    p.w1 = float(double(p.innerWidth - p.x1) * 0.7);
    p.x2 = p.x1 + p.w1 + 30.0f;
    p.w2 = p.innerWidth - p.x2;
    return p;
}

}  // namespace moneybig
