#include "platform/grid/GridPainter.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/grid/TextMeasurer.h"
#include "platform/vb/Error.h"
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace grid {

using automation::toQColor;

namespace {

// Sizes of the drawing, in twips (a pixel of the 96-dpi screen is 15).
constexpr int kPixel = 15;
constexpr int kTextMargin = 2 * kPixel;     // between a cell's edge and its text
constexpr int kCheckSize = 13 * kPixel;     // a check box
constexpr int kOutlineButton = 9 * kPixel;  // an outline button
constexpr int kSortMark = 4 * kPixel;       // half the width of a sort mark

// Where grid positions (twips from the top-left of row 0 / column 0) land in
// the drawing. When snapping, the drawing is in device pixels and every
// position rounds the same way relative to the block's corner, so cells
// meet without gaps; otherwise the drawing is in twips under the caller's
// transform.
struct Space {
    bool snap = false;
    double sx = 1, sy = 1;   // drawing units per twip
    double ox = 0, oy = 0;   // the block's corner in the drawing
    double gx = 0, gy = 0;   // the block's corner in the grid (scaled when snapping)

    double x(int gridX) const { return snap ? ox + std::lround(gridX * sx) - gx : ox + gridX - gx; }
    double y(int gridY) const { return snap ? oy + std::lround(gridY * sy) - gy : oy + gridY - gy; }
    // A length of `twips` across / down, at least one device pixel when snapping.
    double w(int twips) const { return snap ? std::max<double>(1, std::lround(twips * sx)) : twips; }
    double h(int twips) const { return snap ? std::max<double>(1, std::lround(twips * sy)) : twips; }
};

Qt::Alignment horizontalOf(int code)
{
    switch (code / 3) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

int verticalOf(int code) { return code % 3; }  // 0 top, 1 centre, 2 bottom

using FontKey = std::tuple<QString, double, bool, bool, bool, bool>;

// One drawing's fonts, made once each: sized so that a point is 20 twips in
// the drawing whatever the device's resolution.
class Fonts {
public:
    Fonts(const QPainter &p, double unitsPerTwipY) : device_(p.device()), unit_(unitsPerTwipY) {}

    const std::pair<QFont, QFontMetricsF> &of(const CellFont &f)
    {
        const FontKey key{f.name, f.size, f.bold, f.italic, f.underline, f.strikethrough};
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            automation::Font af(f.name, f.size, f.bold, f.italic);
            af.setUnderline(f.underline);
            af.setStrikethrough(f.strikethrough);
            QFont q = af.toQFont();
            const int dpi = device_ ? device_->logicalDpiY() : 96;
            q.setPointSizeF(f.size * 20 * unit_ * 72.0 / std::max(1, dpi));
            it = fonts_.emplace(key, std::make_pair(q, QFontMetricsF(q, device_))).first;
        }
        return it->second;
    }

private:
    QPaintDevice *device_;
    double unit_;
    std::map<FontKey, std::pair<QFont, QFontMetricsF>> fonts_;
};

struct Drawing {
    const GridModel &m;
    QPainter &p;
    const Space &s;
    const GridPaintOptions &o;
    const GridBlock &block;
    const TextMeasurer &measurer;
    Fonts fonts;

    QRectF rangeRect(int r1, int c1, int r2, int c2) const
    {
        const double x1 = s.x(m.colLeft(c1)), y1 = s.y(m.rowTop(r1));
        return QRectF(x1, y1, s.x(m.colLeft(c2 + 1)) - x1, s.y(m.rowTop(r2 + 1)) - y1);
    }

    void fill(const QRectF &r, const QColor &c) const
    {
        if (r.width() > 0 && r.height() > 0) p.fillRect(r, c);
    }

    void range(const CellRender &cr, int r1, int c1, int r2, int c2, bool selected);
    void text(const CellRender &cr, const QRectF &rangeRect, QRectF textRect, const QColor &fore);
    void checkBox(const CellRender &cr, const QRectF &textRect, const QRectF &inner);
};

void Drawing::range(const CellRender &cr, int r1, int c1, int r2, int c2, bool selected)
{
    const QRectF rect = rangeRect(r1, c1, r2, c2);
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const QColor back = toQColor(selected ? m.BackColorSel() : cr.backColor);
    const QColor fore = toQColor(selected ? m.ForeColorSel() : cr.foreColor);
    fill(rect, back);

    const double px = s.w(kPixel), py = s.h(kPixel);
    // Grid lines at the right and bottom edge of the cell (inset and raised
    // lines also light up the left and top edge).
    const int lines = cr.isFixed ? m.GridLinesFixed() : m.GridLines();
    QRectF inner = rect;
    if (lines != GridNone) {
        const QColor lineColor = toQColor(cr.isFixed ? m.GridColorFixed() : m.GridColor());
        if (lines == GridInset || lines == GridRaised) {
            const QColor light = toQColor(automation::systemColorRef(automation::syscolor::ButtonHighlight));
            const QColor tl = lines == GridInset ? light : lineColor;
            const QColor br = lines == GridInset ? lineColor : light;
            fill(QRectF(rect.left(), rect.top(), rect.width(), py), tl);
            fill(QRectF(rect.left(), rect.top(), px, rect.height()), tl);
            fill(QRectF(rect.left(), rect.bottom() - py, rect.width(), py), br);
            fill(QRectF(rect.right() - px, rect.top(), px, rect.height()), br);
            inner.adjust(px, py, -px, -py);
        } else {
            fill(QRectF(rect.left(), rect.bottom() - py, rect.width(), py), lineColor);
            fill(QRectF(rect.right() - px, rect.top(), px, rect.height()), lineColor);
            inner.adjust(0, 0, -px, -py);
        }
    }

    const double margin = s.snap ? std::lround(kTextMargin * s.sx) : kTextMargin;
    QRectF textRect = inner.adjusted(margin, 0, -margin, 0);
    // The outline button of a node row.
    if (cr.isSubtotal && m.OutlineBar() != 0 && cr.col == m.OutlineCol() && cr.row >= m.FixedRows()) {
        const double bw = s.w(kOutlineButton), bh = s.h(kOutlineButton);
        const double top = s.snap ? std::floor(inner.center().y() - bh / 2) : inner.center().y() - bh / 2;
        const QRectF box(textRect.left(), top, bw, bh);
        fill(QRectF(box.left(), box.top(), bw, py), fore);
        fill(QRectF(box.left(), box.bottom() - py, bw, py), fore);
        fill(QRectF(box.left(), box.top(), px, bh), fore);
        fill(QRectF(box.right() - px, box.top(), px, bh), fore);
        const double cy = box.top() + std::floor((bh - py) / 2 / py) * py;
        fill(QRectF(box.left() + 2 * px, cy, bw - 4 * px, py), fore);
        if (m.IsCollapsed(cr.row)) {
            const double cx = box.left() + std::floor((bw - px) / 2 / px) * px;
            fill(QRectF(cx, box.top() + 2 * py, px, bh - 4 * py), fore);
        }
        textRect.setLeft(box.right() + 4 * px);
    }
    if (cr.checkState != 0) checkBox(cr, textRect, inner);
    if (!cr.text.isEmpty()) text(cr, rect, textRect, fore);

    // The cell's own frame, inside its rectangle. A left or top edge that the
    // neighbour in the block already draws as its right or bottom edge is
    // left to it, so a line between two framed cells is as wide as it was set.
    const CellBorders &b = cr.borders;
    const bool leftShown = c1 - 1 >= block.col1 && m.colExtent(c1 - 1) > 0 &&
                           m.cellBorders(r1, c1 - 1).right.width >= b.left.width;
    const bool topShown = r1 - 1 >= block.row1 && m.rowExtent(r1 - 1) > 0 &&
                          m.cellBorders(r1 - 1, c1).bottom.width >= b.top.width;
    if (b.right.width > 0) {
        const double w = s.w(b.right.width * kPixel);
        fill(QRectF(rect.right() - w, rect.top(), w, rect.height()), toQColor(b.right.color));
    }
    if (b.bottom.width > 0) {
        const double h = s.h(b.bottom.width * kPixel);
        fill(QRectF(rect.left(), rect.bottom() - h, rect.width(), h), toQColor(b.bottom.color));
    }
    if (b.left.width > 0 && !leftShown)
        fill(QRectF(rect.left(), rect.top(), s.w(b.left.width * kPixel), rect.height()), toQColor(b.left.color));
    if (b.top.width > 0 && !topShown)
        fill(QRectF(rect.left(), rect.top(), rect.width(), s.h(b.top.width * kPixel)), toQColor(b.top.color));

    // The sort mark of a column sorted by its header.
    if (o.sortCol >= 0 && cr.isFixed && cr.row2 == m.FixedRows() - 1 && cr.col == o.sortCol &&
        (m.ExplorerBar() & ExSort)) {
        const double hw = s.w(kSortMark), hh = s.h(kSortMark / 2);
        const double cx = inner.right() - s.w(8 * kPixel), cy = std::floor(inner.center().y());
        QPolygonF tri;
        if (o.sortOrder == SortGenericDescending)
            tri << QPointF(cx - hw, cy - hh) << QPointF(cx + hw, cy - hh) << QPointF(cx, cy + hh);
        else
            tri << QPointF(cx - hw, cy + hh) << QPointF(cx + hw, cy + hh) << QPointF(cx, cy - hh);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(m.GridColorFixed()));
        p.drawPolygon(tri);
        p.restore();
    }
}

void Drawing::checkBox(const CellRender &cr, const QRectF &textRect, const QRectF &inner)
{
    const double bw = s.w(kCheckSize), bh = s.h(kCheckSize);
    const Qt::Alignment h = horizontalOf(cr.alignment);
    double x = textRect.left();
    if (h & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - bw) / 2;
    else if (h & Qt::AlignRight)
        x = textRect.right() - bw;
    double y = inner.top() + (inner.height() - bh) / 2;
    if (s.snap) {
        x = std::floor(x);
        y = std::floor(y);
    }
    const double px = s.w(kPixel), py = s.h(kPixel);
    const QRectF box(x, y, bw, bh);
    const QColor frame(128, 128, 128);
    fill(box, Qt::white);
    fill(QRectF(box.left(), box.top(), bw, py), frame);
    fill(QRectF(box.left(), box.bottom() - py, bw, py), frame);
    fill(QRectF(box.left(), box.top(), px, bh), frame);
    fill(QRectF(box.right() - px, box.top(), px, bh), frame);
    if (cr.checkState == 1) {
        // The tick: down from the left third, up to the right edge.
        QPen pen(Qt::black, std::max(px, py) * 2);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.save();
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPolygonF tick{QPointF(box.left() + bw * 0.22, box.top() + bh * 0.5),
                             QPointF(box.left() + bw * 0.42, box.top() + bh * 0.7),
                             QPointF(box.left() + bw * 0.78, box.top() + bh * 0.3)};
        p.drawPolyline(tick);
        p.restore();
    }
}

void Drawing::text(const CellRender &cr, const QRectF &rangeRect, QRectF textRect, const QColor &fore)
{
    // The lines are broken in twips by the grid's measurer, so every device
    // shows the same lines; each is then placed with the device's own metrics.
    const int wrap = cr.wordWrap ? std::max(1, int(std::floor(textRect.width() / s.sx))) : 0;
    const QStringList lines = measurer.lines(cr.text, cr.font, wrap);
    const auto &[font, fm] = fonts.of(cr.font);
    const double lineHeight = measurer.lineHeight(cr.font) * s.sy;
    const double ascent = measurer.ascent(cr.font) * s.sy;
    const double total = lineHeight * lines.size();
    double top = textRect.top();
    switch (verticalOf(cr.alignment)) {
    case 1: top += (textRect.height() - total) / 2; break;
    case 2: top = textRect.bottom() - total; break;
    default: break;
    }
    const Qt::Alignment h = horizontalOf(cr.alignment);
    std::vector<std::pair<QPointF, const QString *>> placed;
    bool overflows = total > textRect.height() + 0.5;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty()) continue;
        const double width = fm.horizontalAdvance(line);
        double x = textRect.left();
        if (h & Qt::AlignHCenter)
            x += (textRect.width() - width) / 2;
        else if (h & Qt::AlignRight)
            x = textRect.right() - width;
        if (width > textRect.width() + 0.5) overflows = true;
        placed.emplace_back(QPointF(x, top + i * lineHeight + ascent), &line);
    }
    p.save();
    if (overflows) p.setClipRect(rangeRect, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(fore);
    for (const auto &[at, line] : placed) p.drawText(at, *line);
    p.restore();
}

}  // namespace

GridPainter::GridPainter(const GridModel &model) : m_(model) {}

QSize GridPainter::blockSize(const GridBlock &b) const
{
    if (b.empty()) return {};
    if (b.row1 < 0 || b.col1 < 0 || b.row2 >= m_.Rows() || b.col2 >= m_.Cols()) throw vb::Error(381);
    return {m_.colLeft(b.col2 + 1) - m_.colLeft(b.col1), m_.rowTop(b.row2 + 1) - m_.rowTop(b.row1)};
}

void GridPainter::scaleToTwips(QPainter &p)
{
    const QPaintDevice *d = p.device();
    const double sx = d ? d->logicalDpiX() / 1440.0 : 1 / 15.0;
    const double sy = d ? d->logicalDpiY() / 1440.0 : 1 / 15.0;
    p.scale(sx, sy);
}

void GridPainter::paint(QPainter &p, QPointF topLeft, const GridPaintOptions &options) const
{
    paint(p, GridBlock::all(m_), topLeft, options);
}

void GridPainter::paint(QPainter &p, const GridBlock &block, QPointF topLeft, const GridPaintOptions &o) const
{
    if (block.empty()) return;
    if (block.row1 < 0 || block.col1 < 0 || block.row2 >= m_.Rows() || block.col2 >= m_.Cols())
        throw vb::Error(381);
    GridBlock lim = o.rangeLimits.value_or(block);
    lim.row1 = std::max(0, std::min(lim.row1, block.row1));
    lim.col1 = std::max(0, std::min(lim.col1, block.col1));
    lim.row2 = std::min(m_.Rows() - 1, std::max(lim.row2, block.row2));
    lim.col2 = std::min(m_.Cols() - 1, std::max(lim.col2, block.col2));

    p.save();
    Space s;
    const QTransform t = p.worldTransform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0) {
        s.snap = true;
        s.sx = t.m11();
        s.sy = t.m22();
        const QPointF dev = t.map(topLeft);
        s.ox = std::lround(dev.x());
        s.oy = std::lround(dev.y());
        s.gx = std::lround(m_.colLeft(block.col1) * s.sx);
        s.gy = std::lround(m_.rowTop(block.row1) * s.sy);
        p.setWorldTransform(QTransform());
    } else {
        s.ox = topLeft.x();
        s.oy = topLeft.y();
        s.gx = m_.colLeft(block.col1);
        s.gy = m_.rowTop(block.row1);
    }
    const TextMeasurerRef measurer = m_.textMeasurer();
    Drawing dr{m_, p, s, o, block, *measurer, Fonts(p, s.sy)};
    const QRectF blockRect = dr.rangeRect(block.row1, block.col1, block.row2, block.col2);
    // Ranges reaching past the block are cut at its edge.
    if (!(lim == block)) p.setClipRect(blockRect, Qt::IntersectClip);

    int s1, t1, s2, t2;
    m_.GetSelection(s1, t1, s2, t2);
    const int hl = m_.HighLight();
    const bool showSel = o.selection && (hl == 1 || (hl == 2 && o.hasFocus));
    const bool byRow = m_.SelectionMode() == SelByRow;
    const bool byCol = m_.SelectionMode() == SelByColumn;
    std::set<std::pair<int, int>> done;
    for (int r = block.row1; r <= block.row2; ++r) {
        if (m_.rowExtent(r) == 0) continue;
        for (int c = block.col1; c <= block.col2; ++c) {
            if (m_.colExtent(c) == 0) continue;
            const CellRender cr = m_.cellRender(r, c);
            const int r1 = std::max(cr.row1, lim.row1), r2 = std::min(cr.row2, lim.row2);
            const int c1 = std::max(cr.col1, lim.col1), c2 = std::min(cr.col2, lim.col2);
            if ((r1 != r2 || c1 != c2) && !done.insert({r1, c1}).second) continue;
            bool selected = false;
            if (showSel && !cr.isFixed) {
                const bool current = m_.Row() >= r1 && m_.Row() <= r2 && m_.Col() >= c1 && m_.Col() <= c2;
                if (byRow)
                    selected = r2 >= s1 && r1 <= s2;
                else if (byCol)
                    selected = c2 >= t1 && c1 <= t2;
                else
                    selected = !current && r2 >= s1 && r1 <= s2 && c2 >= t1 && c1 <= t2;
            }
            dr.range(cr, r1, c1, r2, c2, selected);
        }
    }

    // The focus frame on the current cell.
    if (o.focusRect && o.hasFocus && m_.Rows() > 0 && m_.Cols() > 0) {
        const int cr = m_.Row(), cc = m_.Col();
        if (cr >= block.row1 && cr <= block.row2 && cc >= block.col1 && cc <= block.col2) {
            int r1, c1, r2, c2;
            m_.GetMergedRange(cr, cc, r1, c1, r2, c2);
            r1 = std::max(r1, lim.row1);
            r2 = std::min(r2, lim.row2);
            c1 = std::max(c1, lim.col1);
            c2 = std::min(c2, lim.col2);
            const QRectF rect = dr.rangeRect(r1, c1, r2, c2);
            const double px = s.w(kPixel), py = s.h(kPixel);
            if (rect.width() > 3 * px && rect.height() > 3 * py) {
                p.save();
                p.setClipRect(blockRect, Qt::IntersectClip);
                QPen pen(Qt::black, 0, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect.adjusted(px, py, -2 * px, -2 * py));
                p.restore();
            }
        }
    }

    // The frame around the block.
    if (o.frame && m_.BorderStyle() != 0) {
        const QColor c = toQColor(m_.SheetBorder());
        const double px = s.w(kPixel), py = s.h(kPixel);
        const QRectF &b = blockRect;
        dr.fill(QRectF(b.left(), b.top(), b.width(), py), c);
        dr.fill(QRectF(b.left(), b.bottom() - py, b.width(), py), c);
        dr.fill(QRectF(b.left(), b.top(), px, b.height()), c);
        dr.fill(QRectF(b.right() - px, b.top(), px, b.height()), c);
    }
    p.restore();
}

}  // namespace grid
