#pragma once
// OLE colours: 0x00BBGGRR for a plain colour, 0x800000xx for the system colour
// with index xx. Controls store and return the raw value (a get of a system
// colour returns &H8000000F, not its RGB); it is resolved to a QColor only to
// paint. System colours resolve through a fixed table of the classic Windows
// defaults, so what a window shows does not depend on the desktop theme and
// tests see the same values everywhere.
#include <QColor>
#include <cstdint>

namespace automation {

using OleColor = int32_t;

// The language's RGB(r, g, b).
constexpr OleColor RGB(int r, int g, int b)
{
    return static_cast<OleColor>((uint32_t(b & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(r & 0xFF));
}

// A system colour reference, &H80000000 plus the index.
constexpr OleColor systemColorRef(int index) { return static_cast<OleColor>(0x80000000u | uint32_t(index & 0xFF)); }
constexpr bool isSystemColor(OleColor c) { return (uint32_t(c) & 0xFF000000u) == 0x80000000u; }

// Indices of the system colours the forms use.
namespace syscolor {
constexpr int ScrollBar = 0;
constexpr int Desktop = 1;
constexpr int ActiveCaption = 2;
constexpr int InactiveCaption = 3;
constexpr int Menu = 4;
constexpr int Window = 5;
constexpr int WindowFrame = 6;
constexpr int MenuText = 7;
constexpr int WindowText = 8;
constexpr int CaptionText = 9;
constexpr int ActiveBorder = 10;
constexpr int InactiveBorder = 11;
constexpr int AppWorkspace = 12;
constexpr int Highlight = 13;
constexpr int HighlightText = 14;
constexpr int ButtonFace = 15;
constexpr int ButtonShadow = 16;
constexpr int GrayText = 17;
constexpr int ButtonText = 18;
constexpr int InactiveCaptionText = 19;
constexpr int ButtonHighlight = 20;
constexpr int DarkShadow3D = 21;
constexpr int Light3D = 22;
constexpr int InfoText = 23;
constexpr int InfoBackground = 24;
constexpr int Count = 31;
}  // namespace syscolor

// The classic default of system colour `index` (0 to 30); an invalid QColor
// for any other index.
QColor systemColor(int index);

// The colour an OLE colour stands for; an invalid QColor for a system colour
// reference with an unknown index. The high byte of a plain colour (palette
// flags) is ignored.
QColor toQColor(OleColor c);

// The plain OLE colour of a QColor (alpha is dropped).
OleColor fromQColor(const QColor &c);

}  // namespace automation
