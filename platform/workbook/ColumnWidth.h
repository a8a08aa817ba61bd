#pragma once
// Column widths as the workbook format stores them and as spreadsheet
// programs show them. A file stores a width in units of the default font's
// widest digit including a few pixels of padding; programs show the width in
// whole digits without the padding, to two places. The widest digit of the
// default font is taken from a table of the fonts workbooks use (advance width
// of a digit per em), at 96 dots per inch; other fonts count half an em plus
// a little, as the common text fonts do.
#include "platform/workbook/CellFormat.h"

namespace workbook {

// Pixels of the widest digit of the font at 96 dpi (Calibri 11 and Arial 10: 7).
int maxDigitWidth(const Font &font);
// The pixels a column carries beyond its digits (5 for a 7-pixel digit).
int columnPadding(int digitWidth);
// A stored width (the "width" of a column entry) in characters as shown.
double charactersFromStored(double stored, int digitWidth);
// The stored width for characters, rounded to whole pixels as writers do
// (8.43 characters with a 7-pixel digit store 9.140625).
double storedFromCharacters(double characters, int digitWidth);
// The width shown for a sheet whose default gives a base width in whole
// digits (8 by default: 8.43 characters with a 7-pixel digit).
double charactersFromBase(double baseWidth, int digitWidth);

}  // namespace workbook
