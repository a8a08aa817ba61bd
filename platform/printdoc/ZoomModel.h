#pragma once
// Zoom and page placement of the preview, without a window. Zoom is a
// percentage of the real size: at 100 a sheet shows as large as it is on
// paper, at the screen's resolution. Zoom modes: 0 the zoom as set, 1 pages
// side by side (two whole pages fill the view), 3 one whole page fills the
// view, 4 the page width fills the view's width (the zoom is the result).
// The zoom stays within 10 to 1000.
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace printdoc {

struct PreviewLayout {
    double zoom = 100;
    double scale = 0;             // pixels a twip
    std::vector<QRectF> pages;    // in pixels, in the scrolled content
    QSizeF content;               // the content's size in pixels
};

class ZoomModel {
public:
    static constexpr double kGap = 10;  // pixels between pages and around them
    static constexpr double kMinZoom = 10;
    static constexpr double kMaxZoom = 1000;

    static double clampZoom(double zoom);
    // The zoom of `mode` for a view of `viewport` pixels and a sheet of `page`
    // twips at `dpi`; mode 0 gives `zoom` (clamped).
    static double zoomFor(int mode, double zoom, QSizeF viewport, QSizeF page, double dpi);
    // Places `pages` (twips) at `zoom`: one a row, two a row in mode 1; rows
    // centred in a view `viewportWidth` wide; no side gap in mode 4.
    static PreviewLayout layout(int mode, double zoom, double viewportWidth, const std::vector<QSizeF> &pages,
                                double dpi);
};

}  // namespace printdoc
