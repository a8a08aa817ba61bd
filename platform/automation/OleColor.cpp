#include "platform/automation/OleColor.h"
#include <array>

namespace automation {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The "Windows Classic" scheme, which every Windows machine of the product
// could show; index 25 is unused there and reads as black.
constexpr std::array<Rgb, syscolor::Count> kClassic{{
    {212, 208, 200},  // 0 scroll bar
    {58, 110, 165},   // 1 desktop
    {10, 36, 106},    // 2 active caption
    {128, 128, 128},  // 3 inactive caption
    {212, 208, 200},  // 4 menu
    {255, 255, 255},  // 5 window
    {0, 0, 0},        // 6 window frame
    {0, 0, 0},        // 7 menu text
    {0, 0, 0},        // 8 window text
    {255, 255, 255},  // 9 caption text
    {212, 208, 200},  // 10 active border
    {212, 208, 200},  // 11 inactive border
    {128, 128, 128},  // 12 application workspace
    {10, 36, 106},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {212, 208, 200},  // 15 button face
    {128, 128, 128},  // 16 button shadow
    {128, 128, 128},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {212, 208, 200},  // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {64, 64, 64},     // 21 3D dark shadow
    {212, 208, 200},  // 22 3D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
    {0, 0, 0},        // 25 unused
    {0, 0, 128},      // 26 hot-tracked item
    {166, 202, 240},  // 27 active caption gradient
    {192, 192, 192},  // 28 inactive caption gradient
    {10, 36, 106},    // 29 menu highlight
    {212, 208, 200},  // 30 menu bar
}};

}  // namespace

QColor systemColor(int index)
{
    if (index < 0 || index >= syscolor::Count)
        return QColor();
    const Rgb &c = kClassic[size_t(index)];
    return QColor(c.r, c.g, c.b);
}

QColor toQColor(OleColor c)
{
    const uint32_t u = uint32_t(c);
    if (isSystemColor(c)) {
        // Only the low byte names the colour; anything else in between makes
        // the reference invalid, as Windows' colour translation does.
        if ((u & 0x00FFFF00u) != 0)
            return QColor();
        return systemColor(int(u & 0xFF));
    }
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

OleColor fromQColor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

}  // namespace automation
