#pragma once
// Draws composed pages. The painter's coordinates must be twips with the
// origin at the sheet's top-left corner (grid::GridPainter::scaleToTwips on a
// printer or PDF page; the preview adds its zoom). Grid bands are drawn by
// the grid layer's GridPainter, clipped to the band; texts as text in their
// fonts, sized at 20 twips to the point on every device.
#include "platform/grid/TextMeasurer.h"
#include "platform/printdoc/Document.h"
#include <QString>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace printdoc {

class PageRenderer {
public:
    static void paint(QPainter &p, const Page &page);
    // Writes the pages to a PDF file (text stays text, fonts embedded), one
    // sheet a page in each page's size. Raises vb::Error 75 when the file
    // cannot be written.
    static void writePdf(const QString &path, const QString &title, const std::vector<PageRef> &pages);
    // The page size of `page` for a paged device, in points, exact.
    static void applyPageSize(QPagedPaintDevice &device, const Page &page);
};

}  // namespace printdoc
