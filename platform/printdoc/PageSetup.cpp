/*
 * Holds the paper number, sheet size, orientation and margins, and checks each value before
 * storing it. Every setter converts through toTwips first, so text that is no number and values
 * out of range throw before any field changes. Standard numbers take their sheet from PaperTable;
 * any other number keeps the sheet in force.
 */
#include "platform/printdoc/PageSetup.h"
#include "platform/printdoc/PaperTable.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <cmath>

namespace printdoc {

namespace {

[[noreturn]] void refuse() { throw vb::Error(380); }

double toNumber(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        throw vb::Error(vb::err::TypeMismatch);
    return vb::CDbl(v);  // 13 for text that is no number, without the locale
}

}  // namespace

// The table's sheet for paper 9 is the A4 size, 11906 by 16838 twips.
PageSetup::PageSetup() : sheet_(PaperTable::sheet(9)) {}

int PageSetup::toTwips(const vb::Variant &v)
{
    const double d = toNumber(v);
    // Infinity, NaN and magnitudes beyond the int range raise Overflow before the cast to int.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        throw vb::Error(vb::err::Overflow);
    // With halves going to even, 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(d));  // the default rounding mode: halves to even
}

void PageSetup::setPaperSize(const vb::Variant &v)
{
    const int n = toTwips(v);
    if (n <= 0 || n > 32767 || n == 48 || n == 49)
        refuse();
    // A non-standard number keeps the current sheet, so 256 set after A4 still gives 11906 by
    // 16838.
    if (PaperTable::isStandard(n))
        sheet_ = PaperTable::sheet(n);
    paperSize_ = n;
}

void PageSetup::setSheet(QSize uprightTwips)
{
    if (uprightTwips.width() <= 0 || uprightTwips.height() <= 0)
        refuse();
    const int n = PaperTable::numberFor(uprightTwips);
    paperSize_ = n;
    // numberFor matches either way round within its tolerance. A match takes the table's exact
    // sheet, so 11900 by 16840 becomes paper 9 at 11906 by 16838.
    sheet_ = n == PaperTable::kCustom ? uprightTwips : PaperTable::sheet(n);
}

void PageSetup::setCustomSheet(const vb::Variant &width, const vb::Variant &height)
{
    const int w = toTwips(width), h = toTwips(height);
    if (w <= 0 || h <= 0 || w > kMaxSheetTwips || h > kMaxSheetTwips)
        refuse();
    // Under a standard number the size is still checked, then dropped.
    if (!PaperTable::isStandard(paperSize_))
        sheet_ = QSize(w, h);
}

void PageSetup::setOrientation(const vb::Variant &v)
{
    const int n = toTwips(v);
    if (n != 0 && n != 1)
        refuse();
    orientation_ = n;
}

int PageSetup::margin(Margin m) const { return margins_[int(m)]; }

void PageSetup::setMargin(Margin m, const vb::Variant &v)
{
    const int t = toTwips(v);
    const bool across = m == Margin::Left || m == Margin::Right;
    // The limit follows the orientation. With A4 in landscape, left and right may reach 16838
    // while top and bottom may reach 11906.
    if (t < 0 || t > (across ? PageWidth() : PageHeight()))
        refuse();
    margins_[int(m)] = t;
}

}  // namespace printdoc
