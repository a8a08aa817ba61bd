/*
 * Converts between twips and pixels at the DPI that automation reports, at 1440 twips to the inch.
 */
#include "platform/forms/Screen.h"
#include "platform/automation/Picture.h"
#include <cmath>

namespace forms {

float Screen::TwipsPerPixelX() { return float(1440.0 / automation::screenDpiX()); }
float Screen::TwipsPerPixelY() { return float(1440.0 / automation::screenDpiY()); }

// Rounds to the nearest pixel: at 96 dpi, 100 twips give 100*96/1440 = 6.67, so 7 pixels.
int Screen::pixelsX(double twips) { return int(std::lround(twips * automation::screenDpiX() / 1440.0)); }
int Screen::pixelsY(double twips) { return int(std::lround(twips * automation::screenDpiY() / 1440.0)); }
int32_t Screen::twipsX(int pixels) { return int32_t(std::lround(pixels * 1440.0 / automation::screenDpiX())); }
int32_t Screen::twipsY(int pixels) { return int32_t(std::lround(pixels * 1440.0 / automation::screenDpiY())); }

}  // namespace forms
