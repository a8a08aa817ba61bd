/*
 * Works out where a field's parts go from the control's inner size, caption width and gap, and
 * where the yes/no options go from a width. Results are whole twips clamped to the 32-bit range.
 */
#include "field_editors/editors/FieldLayout.h"
#include "platform/vb/Conversions.h"
#include <algorithm>
#include <limits>

namespace fieldeditors {

namespace {
// Half-way values round to even, as the layout's conversions to whole twips do.
int32_t whole(double v)
{
    const double r = vb::Round(v, 0);
    return int32_t(std::clamp(r, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}
}  // namespace

FieldPlaces fieldPlaces(int32_t innerWidth, int32_t innerHeight, int32_t captionWidth, int32_t gap)
{
    FieldPlaces p;
    // The value box is never narrower than 300; inner width 3000, caption 1000 and gap 60 give
    // 1970.
    const int64_t vw = int64_t(innerWidth) - captionWidth - gap + 30;
    p.valueWidth = int32_t(std::clamp<int64_t>(vw, 300, std::numeric_limits<int32_t>::max()));
    const double h = innerHeight;
    // A negative caption width or height is placed as 0.
    p.caption = {0, whole(h / 2 - 80), std::max(captionWidth, 0), std::max(innerHeight, 0)};
    // Caption 1000 and gap 60 put the value box at 1030.
    const int64_t left = int64_t(p.caption.width) + gap - 30;
    p.value = {int32_t(std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())),
               whole(h / 2 - 150), p.valueWidth, 300};
    return p;
}

OptionPlaces optionPlaces(int32_t w)
{
    OptionPlaces o;
    const double h = double(w) / 2;
    // Width 1000 gives label 100, false option 620, its label 900.
    o.labelWidth = h - 400 > 0 ? whole(h - 400) : 0;
    o.falseLeft = whole(h + 120);
    o.falseLabelLeft = whole(h + 400);
    return o;
}

int16_t saturate16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace fieldeditors
