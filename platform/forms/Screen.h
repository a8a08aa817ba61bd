#pragma once
// Screen metrics. Positions and sizes are kept in twips (1440 to the inch);
// pixels only serve to show them. At 96 dots per inch a pixel is 15 twips.
#include <cstdint>

namespace forms {

class Screen {
public:
    // Twips per pixel of the primary screen (15 at 96 dpi; 15 without a screen).
    static float TwipsPerPixelX();
    static float TwipsPerPixelY();

    // Conversions at the screen's resolution, rounded to whole pixels / twips.
    static int pixelsX(double twips);
    static int pixelsY(double twips);
    static int32_t twipsX(int pixels);
    static int32_t twipsY(int pixels);
};

}  // namespace forms
