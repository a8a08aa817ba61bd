#include "platform/printdoc/PaperTable.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace printdoc {

namespace {

struct Sheet {
    double w, h;
    bool mm;
};

// Index = Windows paper number. {0, 0} for the numbers without a paper.
constexpr std::array<Sheet, 69> kSheets{{
    {0, 0, false},          // 0
    {8.5, 11, false},       // 1 Letter
    {8.5, 11, false},       // 2 Letter Small
    {11, 17, false},        // 3 Tabloid
    {17, 11, false},        // 4 Ledger
    {8.5, 14, false},       // 5 Legal
    {5.5, 8.5, false},      // 6 Statement
    {7.25, 10.5, false},    // 7 Executive
    {297, 420, true},       // 8 A3
    {210, 297, true},       // 9 A4
    {210, 297, true},       // 10 A4 Small
    {148, 210, true},       // 11 A5
    {250, 354, true},       // 12 B4 (JIS)
    {182, 257, true},       // 13 B5 (JIS)
    {8.5, 13, false},       // 14 Folio
    {215, 275, true},       // 15 Quarto
    {10, 14, false},        // 16 10x14 in
    {11, 17, false},        // 17 11x17 in
    {8.5, 11, false},       // 18 Note
    {3.875, 8.875, false},  // 19 Envelope #9
    {4.125, 9.5, false},    // 20 Envelope #10
    {4.5, 10.375, false},   // 21 Envelope #11
    {4.75, 11, false},      // 22 Envelope #12
    {5, 11.5, false},       // 23 Envelope #14
    {17, 22, false},        // 24 C size sheet
    {22, 34, false},        // 25 D size sheet
    {34, 44, false},        // 26 E size sheet
    {110, 220, true},       // 27 Envelope DL
    {162, 229, true},       // 28 Envelope C5
    {324, 458, true},       // 29 Envelope C3
    {229, 324, true},       // 30 Envelope C4
    {114, 162, true},       // 31 Envelope C6
    {114, 229, true},       // 32 Envelope C65
    {250, 353, true},       // 33 Envelope B4
    {176, 250, true},       // 34 Envelope B5
    {176, 125, true},       // 35 Envelope B6
    {110, 230, true},       // 36 Envelope 110 x 230
    {3.875, 7.5, false},    // 37 Envelope Monarch
    {3.625, 6.5, false},    // 38 6 3/4 Envelope
    {14.875, 11, false},    // 39 US Std Fanfold
    {8.5, 12, false},       // 40 German Std Fanfold
    {8.5, 13, false},       // 41 German Legal Fanfold
    {250, 353, true},       // 42 B4 (ISO)
    {100, 148, true},       // 43 Japanese Postcard
    {9, 11, false},         // 44
    {10, 11, false},        // 45
    {15, 11, false},        // 46
    {220, 220, true},       // 47 Envelope Invite
    {0, 0, false},          // 48
    {0, 0, false},          // 49
    {9.5, 12, false},       // 50 Letter Extra
    {9.5, 15, false},       // 51 Legal Extra
    {11.69, 18, false},     // 52 Tabloid Extra
    {9.27, 12.69, false},   // 53 A4 Extra
    {8.5, 11, false},       // 54 Letter Transverse
    {210, 297, true},       // 55 A4 Transverse
    {9.5, 12, false},       // 56 Letter Extra Transverse
    {227, 356, true},       // 57 SuperA/A4
    {305, 487, true},       // 58 SuperB/A3
    {8.5, 12.69, false},    // 59 Letter Plus
    {210, 330, true},       // 60 A4 Plus
    {148, 210, true},       // 61 A5 Transverse
    {182, 257, true},       // 62 B5 (JIS) Transverse
    {322, 445, true},       // 63 A3 Extra
    {174, 235, true},       // 64 A5 Extra
    {201, 276, true},       // 65 B5 (ISO) Extra
    {420, 594, true},       // 66 A2
    {297, 420, true},       // 67 A3 Transverse
    {322, 445, true},       // 68 A3 Extra Transverse
}};

}  // namespace

int mmToTwips(double mm) { return int(std::lround(mm * 1440.0 / 25.4)); }
int inchToTwips(double inches) { return int(std::lround(inches * 1440.0)); }

bool PaperTable::isStandard(int number)
{
    return number >= kFirst && number <= kLast && kSheets[size_t(number)].w > 0;
}

QSize PaperTable::sheet(int number)
{
    if (!isStandard(number))
        return {};
    const Sheet &s = kSheets[size_t(number)];
    return s.mm ? QSize(mmToTwips(s.w), mmToTwips(s.h)) : QSize(inchToTwips(s.w), inchToTwips(s.h));
}

int PaperTable::numberFor(QSize twips, int tolerance)
{
    const int a = std::min(twips.width(), twips.height());
    const int b = std::max(twips.width(), twips.height());
    for (int n = kFirst; n <= kLast; ++n) {
        const QSize s = sheet(n);
        if (s.isEmpty())
            continue;
        const int sa = std::min(s.width(), s.height());
        const int sb = std::max(s.width(), s.height());
        if (std::abs(sa - a) <= tolerance && std::abs(sb - b) <= tolerance)
            return n;
    }
    return kCustom;
}

}  // namespace printdoc
