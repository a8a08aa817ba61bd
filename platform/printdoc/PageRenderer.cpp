/*
 * Draws one composed page item by item on a painter already in twips, and writes whole documents
 * to PDF. paint walks the page's items in order. Text goes through a font cache that lasts one
 * paint call. Lines and borders use a fixed pen width, and pictures are scaled into their
 * rectangles. Grid items are drawn as row blocks by GridPainter, clipped to the item's rectangle.
 * writePdf sizes each sheet before it starts, then scales the painter to twips around each page
 * and calls paint.
 */
#include "platform/printdoc/PageRenderer.h"
#include "platform/automation/Font.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPainter.h"
#include "platform/vb/Error.h"
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <map>
#include <tuple>

namespace printdoc {

namespace {

constexpr double kLineWidth = 12;  // twips: a thin line that two 20 twips apart keep apart

// Fonts of one page drawing, made once each: a point is 20 painter units.
class Fonts {
public:
    // The device's vertical logical dpi, at least 1 so of() never divides by zero; 96 when the
    // painter has no device.
    explicit Fonts(const QPainter &p) : dpi_(p.device() ? std::max(1, p.device()->logicalDpiY()) : 96) {}

    const QFont &of(const grid::CellFont &f)
    {
        // The key holds every field of the cell font, so fonts that differ in any one of them get
        // separate QFonts. A hit returns the cached font by reference, which stays valid while
        // this object lives.
        const auto key = std::make_tuple(f.name, f.size, f.bold, f.italic, f.underline, f.strikethrough);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            automation::Font af(f.name, f.size, f.bold, f.italic);
            af.setUnderline(f.underline);
            af.setStrikethrough(f.strikethrough);
            QFont q = af.toQFont();
            // Scales the point size so the text spans f.size * 20 painter units. At dpi 96, 10 pt
            // becomes 10*20*72/96 = 150 pt, and 150 pt at 96 dpi is 200 units.
            q.setPointSizeF(f.size * 20 * 72.0 / dpi_);
            it = fonts_.emplace(key, q).first;
        }
        return it->second;
    }

private:
    int dpi_;
    std::map<std::tuple<QString, double, bool, bool, bool, bool>, QFont> fonts_;
};

void drawText(QPainter &p, Fonts &fonts, const grid::TextMeasurer &measure, const PageItem &it)
{
    if (it.text.isEmpty())
        return;
    p.setFont(fonts.of(it.font));
    p.setPen(automation::toQColor(it.color));
    // Text is placed by its baseline, so the baseline sits one ascent below rect.top(), which is
    // then the top of the text.
    const double ascent = measure.ascent(it.font);
    if (it.angle == 0) {
        p.drawText(QPointF(it.rect.left(), it.rect.top() + ascent), it.text);
        return;
    }
    p.save();
    p.translate(it.anchor);
    // The angle is in tenths of a degree: 900 passes -90 to rotate, about the anchor. The x offset
    // from the anchor is kept along the turned baseline.
    p.rotate(-it.angle / 10.0);  // anticlockwise on the sheet
    p.drawText(QPointF(it.rect.left() - it.anchor.x(), ascent), it.text);
    p.restore();
}

}  // namespace

void PageRenderer::paint(QPainter &p, const Page &page)
{
    // Saving the painter's state around the whole page keeps the hints, pens and fonts set here
    // out of the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    Fonts fonts(p);
    const grid::TextMeasurerRef measure = grid::defaultTextMeasurer();
    for (const PageItem &it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
        case ItemKind::Header:
        case ItemKind::Footer:
            drawText(p, fonts, *measure, it);
            break;
        // Space items only take room in the layout, so nothing is drawn for them.
        case ItemKind::Space:
            break;
        case ItemKind::Line:
        case ItemKind::Border:
            // A flat cap ends the line exactly at its end points instead of half a pen width
            // beyond them.
            p.setPen(QPen(automation::toQColor(it.color), kLineWidth, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(it.line);
            break;
        case ItemKind::Picture:
            if (it.picture && !it.picture->image().isNull())
                p.drawImage(it.rect, it.picture->image());
            break;
        case ItemKind::Grid: {
            if (!it.grid)
                break;
            const grid::GridPainter painter(*it.grid);
            p.save();
            // IntersectClip narrows any clip the caller already set, such as the preview's page
            // clip, instead of replacing it.
            p.setClipRect(it.rect, Qt::IntersectClip);
            for (const BandRows &b : it.blocks)
                painter.paint(p, grid::GridBlock{b.row1, it.col1, b.row2, it.col2}, QPointF(it.rect.left(), b.top));
            p.restore();
            break;
        }
        }
    }
    p.restore();
}

void PageRenderer::applyPageSize(QPagedPaintDevice &device, const Page &page)
{
    // A page size is given upright; a sheet lying on its side is a landscape layout.
    const bool landscape = page.width > page.height;
    // The size goes in upright and the orientation separately: a 16838 by 11906 page becomes an
    // 11906 by 16838 sheet in landscape. ExactMatch keeps the size as given rather than snapping
    // it to a nearby standard size.
    const QSizeF upright = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    const QPageSize size(upright / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch);
    device.setPageLayout(
        QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void PageRenderer::writePdf(const QString &path, const QString &title, const std::vector<PageRef> &pages)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("澄屿8800"));
    // At 1440 dots per inch, one device dot is one twip.
    writer.setResolution(1440);
    // The first size must be set before begin() opens the first sheet. Later sizes are applied
    // before newPage(), so they reach the sheet it starts.
    if (!pages.empty())
        applyPageSize(writer, *pages.front());
    QPainter p;
    if (!p.begin(&writer))
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("无法写入文件：") + path);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            applyPageSize(writer, *pages[i]);
            writer.newPage();
        }
        // The twips scale is set inside save and restore on each page, so it never compounds from
        // one page to the next.
        p.save();
        grid::GridPainter::scaleToTwips(p);
        paint(p, *pages[i]);
        p.restore();
    }
    p.end();
}

}  // namespace printdoc
