#pragma once
// Composes the print document without a window: the page settings, the text
// state, the flow (paragraphs placed line by line down the newspaper columns
// of a page and on to the next page), free placement (texts at any angle,
// lines, pictures), grids planned into bands, and the page header and footer.
// PrintControl is its face; tests drive it directly with a measurer of their own.
//
// Text is measured and broken by the grid layer's text measurer, at one
// reference resolution, so lines break alike on screen, in PDF files and on
// printers; the grids the document renders get the same measurer.
//
// Geometry: twips from the sheet's top-left corner. The body lies inside the
// margins and is cut into `columns` columns 144 twips apart. A page's header
// and footer are laid out when the page is finished (the flow moves on to the
// next page, or EndDoc), so a header set right after StartDoc applies to page
// 1; just before each is laid out the matching hook runs, and what it draws
// lands on that page.
#include "platform/automation/Picture.h"
#include "platform/printdoc/Document.h"
#include "platform/printdoc/PageSetup.h"
#include "platform/grid/TextMeasurer.h"
#include <cstdint>
#include <functional>
#include <optional>

namespace printdoc {

class Composer {
public:
    Composer();

    PageSetup &setup() { return setup_; }
    const PageSetup &setup() const { return setup_; }
    // nullptr: the grid layer's default measurer.
    void setMeasurer(grid::TextMeasurerRef m);
    const grid::TextMeasurerRef &measurer() const { return measure_; }

    // Run while a page is finished, with the page number (from 1), just
    // before its header and its footer are laid out. What a hook changes of
    // the current position and the text angle is undone after it. A hook
    // that drops the document (clear, startDoc) drops the page being
    // finished with it: no further hook runs for that page, the document
    // and the position are as the hook left them, and the flow that was
    // moving on goes on in that document.
    std::function<void(int page)> beforeHeader, beforeFooter;

    // ---- Text state (outlives documents) ----
    grid::CellFont font;            // flow and free texts
    int align = 0;                  // 0 left, 1 centre, 2 right
    automation::OleColor color = 0;
    int angle = 0;                  // free texts, tenths of a degree as set
    grid::CellFont hdrFont;         // the header or footer laid out next
    QString header, footer;
    int pageBorder = 0;             // 3: lines under the header and over the footer
    QString docName;

    int columns() const { return columns_; }
    void setColumns(int n);  // 1 to 4, else 380

    // ---- Document ----
    // Clear: the document is dropped (an open one without its last header
    // and footer) and the position goes back to the start.
    void clear();
    void startDoc();  // drops any document and opens page 1
    void endDoc();    // finishes the last page; nothing without an open document
    bool isOpen() const { return open_; }
    int pageCount() const { return int(pages_.size()); }
    const Page &page(int index) const { return *pages_.at(size_t(index)); }
    // The pages as they stand, to print or show while composing goes on:
    // finished pages are shared, an open one is copied.
    std::vector<PageRef> snapshot() const;

    // ---- Flow ----
    void paragraph(const QString &text);
    void renderGrid(grid::GridModel &grid);
    double currentX() const { return x_; }
    double currentY() const { return y_; }
    void setCurrentX(double v);
    void setCurrentY(double v);

    // ---- Free placement (the flow does not move) ----
    void text(const QString &text);
    void drawLine(double x1, double y1, double x2, double y2);
    void drawPicture(const automation::PictureRef &picture, double x, double y, std::optional<double> width = {},
                     std::optional<double> height = {});

    // ---- Geometry of the current page ----
    double bodyTop() const;
    double bodyBottom() const;
    double columnLeft(int column) const;
    double columnWidth() const;
    int currentColumn() const { return column_; }

private:
    void ensureOpen();
    Page &currentPage();
    void newPage();
    // False when a hook dropped the document while the page was finished.
    bool finishPage();
    void nextColumn();
    void ensureRoom(double height);
    void layoutHeaderFooter(Page &page, int pageNumber, bool isFooter);
    bool runHook(const std::function<void(int)> &hook, int page);

    PageSetup setup_;
    grid::TextMeasurerRef measure_;
    int columns_ = 1;
    std::vector<std::shared_ptr<Page>> pages_;
    bool open_ = false;
    bool finishing_ = false;
    uint64_t generation_ = 0;  // counts dropped documents
    int column_ = 0;
    double x_ = 0, y_ = 0;
};

}  // namespace printdoc
