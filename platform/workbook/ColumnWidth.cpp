/*
 * Converts column widths between the stored units of a workbook and the characters a spreadsheet
 * shows. maxDigitWidth turns a font's digit advance per em into whole pixels. columnPadding and
 * the three conversions then work in whole pixels of that digit width, truncating stored widths to
 * 1/256 and rounding shown widths to two places.
 */
#include "platform/workbook/ColumnWidth.h"
#include <array>
#include <cmath>

namespace workbook {

namespace {

struct DigitWidth {
    const char16_t *name;
    double em;  // advance width of a digit in ems
};

// The digit advance of the fonts spreadsheet workbooks commonly name as their
// default. Chinese fonts carry half-width digits.
constexpr std::array<DigitWidth, 21> kDigitWidths{{
    {u"Calibri", 1038.0 / 2048},
    {u"Arial", 1139.0 / 2048},
    {u"Liberation Sans", 1139.0 / 2048},
    {u"Helvetica", 1139.0 / 2048},
    {u"Times New Roman", 1024.0 / 2048},
    {u"Liberation Serif", 1024.0 / 2048},
    {u"Courier New", 1229.0 / 2048},
    {u"Liberation Mono", 1229.0 / 2048},
    {u"Tahoma", 1118.0 / 2048},
    {u"Verdana", 1302.0 / 2048},
    {u"Carlito", 1038.0 / 2048},
    {u"宋体", 0.5},
    {u"SimSun", 0.5},
    {u"新宋体", 0.5},
    {u"NSimSun", 0.5},
    {u"黑体", 0.5},
    {u"SimHei", 0.5},
    {u"仿宋", 0.5},
    {u"楷体", 0.5},
    {u"等线", 0.5},
    {u"DengXian", 0.5},
}};
// Em used for any font missing from the table.
constexpr double kOtherFontEm = 0.55;

}  // namespace

int maxDigitWidth(const Font &font)
{
    double em = kOtherFontEm;
    for (const DigitWidth &d : kDigitWidths) {
        // The first case-insensitive exact name match wins.
        if (font.name.compare(QString::fromUtf16(d.name), Qt::CaseInsensitive) == 0) {
            em = d.em;
            break;
        }
    }
    // Sizes outside (0, 409] points count as 11.
    const double size = font.size > 0 && font.size <= 409 ? font.size : 11;
    // Points become pixels by 96/72. For Calibri 11: 1038/2048 × 11 × 96/72 ≈ 7.43, which gives 7;
    // the result is at least 1.
    const long px = std::lround(em * size * 96.0 / 72.0);
    return int(std::max(1L, px));
}

// This is 2 × ceil(w/4) + 1, so a 7-pixel digit gives 2 × 2 + 1 = 5.
int columnPadding(int digitWidth) { return 2 * ((digitWidth + 3) / 4) + 1; }

double charactersFromStored(double stored, int digitWidth)
{
    // Zero, negative and NaN widths give 0.
    if (!(stored > 0)) return 0;
    const double mdw = digitWidth;
    // Stored 9.140625 with a 7-pixel digit: (2340 + 18) / 256 × 7 ≈ 64.48, so 64 pixels; then (64
    // − 5) / 7 gives 8.43.
    const double pixels = std::trunc((256 * stored + std::trunc(128 / mdw)) / 256 * mdw);
    const int padding = columnPadding(digitWidth);
    // Below one digit plus padding the padding shrinks with the column.
    const double chars = pixels < mdw + padding ? pixels / (mdw + padding) : (pixels - padding) / mdw;
    return std::trunc(chars * 100 + 0.5) / 100;
}

double storedFromCharacters(double characters, int digitWidth)
{
    if (!(characters > 0)) return 0;
    const double mdw = digitWidth;
    const int padding = columnPadding(digitWidth);
    // 8.43 characters: 59.01 rounds to 59, plus 5 is 64 pixels, giving 2340/256 = 9.140625 stored.
    // Below one character the padding scales: 0.5 × 12 gives 6 pixels.
    const double pixels = characters < 1 ? std::trunc(characters * (mdw + padding) + 0.5)
                                         : std::trunc(characters * mdw + 0.5) + padding;
    return std::trunc(pixels / mdw * 256) / 256;
}

double charactersFromBase(double baseWidth, int digitWidth)
{
    if (!(baseWidth > 0)) return 0;
    const int padding = columnPadding(digitWidth);
    // Spreadsheet programs round the default column up to a multiple of 8 pixels.
    double pixels = std::trunc(baseWidth * digitWidth + 0.5) + padding;
    pixels = std::ceil(pixels / 8) * 8;
    return std::trunc((pixels - padding) / digitWidth * 100 + 0.5) / 100;
}

}  // namespace workbook
