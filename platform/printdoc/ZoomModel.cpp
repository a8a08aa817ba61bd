/*
 * Turns a zoom mode and the viewport into a clamped zoom percentage, then places each sheet as a
 * pixel rectangle in the scrolled content. A twip is 1/1440 inch, so twips times dpi over 1440
 * gives pixels at zoom 100. Layout scales by that factor times zoom/100.
 */
#include "platform/printdoc/ZoomModel.h"
#include <algorithm>

namespace printdoc {

double ZoomModel::clampZoom(double zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

double ZoomModel::zoomFor(int mode, double zoom, QSizeF viewport, QSizeF page, double dpi)
{
    // Without positive sizes the divisions below would be by zero, so only the given zoom is
    // clamped.
    if (page.width() <= 0 || page.height() <= 0 || viewport.width() <= 0 || viewport.height() <= 0)
        return clampZoom(zoom);
    const double w100 = page.width() * dpi / 1440.0;  // pixels at 100
    const double h100 = page.height() * dpi / 1440.0;
    double z = zoom;
    switch (mode) {
    case 1:
        // Two pages across need three gaps. For example, an 800-pixel view and an 11906-twip page
        // at 96 dpi give (800 - 30) / (2 × 793.7) × 100 ≈ 48.5.
        z = std::min((viewport.width() - 3 * kGap) / (2 * w100), (viewport.height() - 2 * kGap) / h100) * 100;
        break;
    case 3:
        z = std::min((viewport.width() - 2 * kGap) / w100, (viewport.height() - 2 * kGap) / h100) * 100;
        break;
    case 4:
        z = viewport.width() / w100 * 100;
        break;
    default:
        break;
    }
    return clampZoom(z);
}

PreviewLayout ZoomModel::layout(int mode, double zoom, double viewportWidth, const std::vector<QSizeF> &pages,
                                double dpi)
{
    PreviewLayout out;
    out.zoom = zoom;
    out.scale = zoom / 100.0 * dpi / 1440.0;
    const size_t perRow = mode == 1 ? 2 : 1;
    const double side = mode == 4 ? 0 : kGap;
    double y = kGap;
    double widest = 0;
    for (size_t first = 0; first < pages.size(); first += perRow) {
        const size_t last = std::min(pages.size(), first + perRow);
        double rowWidth = 0, rowHeight = 0;
        for (size_t i = first; i < last; ++i) {
            rowWidth += pages[i].width() * out.scale + (i > first ? kGap : 0);
            rowHeight = std::max(rowHeight, pages[i].height() * out.scale);
        }
        // A row narrower than the view is centred; a wider one starts at the side gap and scrolls.
        double x = std::max(side, (viewportWidth - rowWidth) / 2);
        for (size_t i = first; i < last; ++i) {
            const QSizeF s = pages[i] * out.scale;
            out.pages.emplace_back(QPointF(x, y), s);
            x += s.width() + kGap;
        }
        widest = std::max(widest, rowWidth + 2 * side);
        y += rowHeight + kGap;
    }
    out.content = QSizeF(widest, y);
    return out;
}

}  // namespace printdoc
