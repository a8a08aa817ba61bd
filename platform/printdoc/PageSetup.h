#pragma once
// Paper, orientation and the six margins of the print document, in whole
// twips. Values come from settings files as text as often as numbers, so the
// setters take a Variant: numbers and numeric text (read without the
// locale) are taken, text that is no number raises vb::Error 13, a value the
// page refuses raises 380; a refused value leaves the setting as it was.
#include "platform/vb/Variant.h"
#include <QSize>

namespace printdoc {

enum class Margin { Left, Right, Top, Bottom, Header, Footer };

class PageSetup {
public:
    // A4 upright, margins of an inch, header and footer margins 0.
    PageSetup();

    int PaperSize() const { return paperSize_; }
    // 1 to 68 (not 48, 49) take that sheet; above 68 (to 32767) keep the
    // number and the sheet in force; 0, 48, 49 and negative numbers are refused.
    void setPaperSize(const vb::Variant &v);
    // A sheet chosen by size (a dialog): the matching standard number, else 256.
    void setSheet(QSize uprightTwips);
    // The size of a custom paper (a number above 68, as a settings file
    // stores it beside 256): the upright sheet in whole twips, the number
    // kept; each side 1 to kMaxSheetTwips, else refused (380). A standard
    // number keeps its own sheet and ignores the size.
    void setCustomSheet(const vb::Variant &width, const vb::Variant &height);
    // 200 inches: the largest page a PDF holds.
    static constexpr int kMaxSheetTwips = 288000;

    int Orientation() const { return orientation_; }  // 0 portrait, 1 landscape
    void setOrientation(const vb::Variant &v);

    // The sheet upright, and as it lies (following the orientation).
    int PaperWidth() const { return sheet_.width(); }
    int PaperHeight() const { return sheet_.height(); }
    int PageWidth() const { return orientation_ == 1 ? sheet_.height() : sheet_.width(); }
    int PageHeight() const { return orientation_ == 1 ? sheet_.width() : sheet_.height(); }

    int margin(Margin m) const;
    // Whole twips (halves to even), 0 up to the page's own extent in that direction.
    void setMargin(Margin m, const vb::Variant &v);

    // A whole number of twips from a Variant: 13 for text that is no number,
    // 6 beyond 32 bits; halves go to the even neighbour.
    static int toTwips(const vb::Variant &v);

private:
    int paperSize_ = 9;
    int orientation_ = 0;
    QSize sheet_;
    int margins_[6] = {1440, 1440, 1440, 1440, 0, 0};
};

}  // namespace printdoc
