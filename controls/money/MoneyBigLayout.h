#pragma once
// Where the capital-amount box puts its two boxes, kept apart from the widget
// so the rule can be checked without a screen. Twips throughout.
#include <cstdint>

namespace moneybig {

struct BoxPlaces {
    float innerWidth;  // the control's inner width after the minimum
    float x1, w1;      // capital box
    float x2, w2;      // numeric box
};

// The caption label stands at the left; the control is never narrower inside
// than five label widths plus 60 (taken in single precision). The capital
// box takes 70 % of the room right of the label less a 30-twip gap, the
// numeric box the rest less a second gap.
BoxPlaces boxPlaces(float labelLeft, float labelWidth, float innerWidth);

}  // namespace moneybig
