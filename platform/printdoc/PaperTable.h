#pragma once
// Windows paper numbers and the sheets they stand for. Numbers 1 to 68 are the
// standard sizes, with the dimensions their names state (the names are the
// report library's table; this table only knows the sizes). 0, 48 and 49
// name no paper. Numbers above 68 are custom sizes: the number is kept and
// the sheet keeps whatever size is in force (256 is the one a dialog gives
// for a paper without a number).
#include <QSize>

namespace printdoc {

class PaperTable {
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 68;
    static constexpr int kCustom = 256;

    // The upright sheet in whole twips (width, height as the name states);
    // an empty size for numbers that name no standard sheet.
    static QSize sheet(int number);
    // True for 1 to 68 except 48 and 49.
    static bool isStandard(int number);
    // The standard number whose sheet matches `twips` (either way round)
    // within `tolerance` twips, the lowest number first (A4 gives 9, not 10
    // or 55); kCustom when none does.
    static int numberFor(QSize twips, int tolerance = 30);
};

// Twips from millimetres and inches, rounded to the nearest whole twip.
int mmToTwips(double mm);
int inchToTwips(double inches);

}  // namespace printdoc
