#pragma once
// Where an editor's parts stand, in twips, worked out apart from any widget.
// Sizes are 32-bit here, so no size a host gives overflows.
#include <cstdint>

namespace fieldeditors {

struct Rect {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

struct FieldPlaces {
    int32_t valueWidth = 300;  // ValueWidth, never below 300
    Rect caption;              // LabelCaption
    Rect value;                // the value boxes and the kind's value parts
};

// The caption takes its width on the left, centred on the middle; the value
// rectangle (300 high, centred) starts `gap` - 30 twips right of the caption
// and ends at the control's right edge, never narrower than 300.
FieldPlaces fieldPlaces(int32_t innerWidth, int32_t innerHeight, int32_t captionWidth, int32_t gap);

// The option pair of the yes/no editor inside its frame of width w.
struct OptionPlaces {
    int32_t trueLeft = 120, trueLabelLeft = 400;
    int32_t falseLeft = 0, falseLabelLeft = 0;
    int32_t labelWidth = 0;
};
OptionPlaces optionPlaces(int32_t w);

// The 16-bit view of a 32-bit width, saturating instead of wrapping.
int16_t saturate16(int64_t v);

}  // namespace fieldeditors
