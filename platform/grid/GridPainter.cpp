#include "platform/grid/GridPainter.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/grid/TextMeasurer.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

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

// Fitted font sizes, in points, go down in steps of a quarter point (a
// twentieth below two points), so a page of fitted texts needs few fonts.
double fittedSize(double points)
{
    const double step = points >= 2 ? 0.25 : 0.05;
    return std::max(0.05, std::floor(points / step + 1e-9) * step);
}

// The longest head of `line` that fits `width` with "…" after it (blanks
// before the "…" dropped); "…" alone when not even one character does.
QString elided(const QString &line, const QFontMetricsF &fm, double width)
{
    const QString ellipsis(QChar(0x2026));
    std::vector<qsizetype> ends;  // where each character ends, pairs of surrogates kept together
    for (qsizetype i = 0; i < line.size();) {
        i += line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate() ? 2 : 1;
        ends.push_back(i);
    }
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(line.left(ends[mid - 1]) + ellipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    QString head = lo > 0 ? line.left(ends[lo - 1]) : QString();
    while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
    return head + ellipsis;
}

using FontKey = std::tuple<QString, double, bool, bool, bool, bool>;

// A font of one drawing with what placing its lines needs.
struct DrawFont {
    QFont font;
    QFontMetricsF metrics;  // the device's own, for alignment
    double lineHeight = 0;  // the measurer's, in twips
    double ascent = 0;
};

// One drawing's fonts, made once each: sized so that a point is 20 twips in
// the drawing whatever the device's resolution. Cells mostly share a font
// with the cell before, so the last one is kept at hand.
class Fonts {
public:
    Fonts(const QPainter &p, double unitsPerTwipY, const TextMeasurer &measurer)
        : device_(p.device()), unit_(unitsPerTwipY), measurer_(measurer)
    {
    }

    const DrawFont &of(const CellFont &f)
    {
        if (last_ && f == lastKey_) return *last_;
        const FontKey key{f.name, f.size, f.bold, f.italic, f.underline, f.strikethrough};
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            automation::Font af(f.name, f.size, f.bold, f.italic);
            af.setUnderline(f.underline);
            af.setStrikethrough(f.strikethrough);
            QFont q = af.toQFont();
            const int dpi = device_ ? device_->logicalDpiY() : 96;
            q.setPointSizeF(f.size * 20 * unit_ * 72.0 / std::max(1, dpi));
            it = fonts_.emplace(key, DrawFont{q, QFontMetricsF(q, device_), measurer_.lineHeight(f), measurer_.ascent(f)})
                     .first;
        }
        lastKey_ = f;
        last_ = &it->second;
        return *last_;
    }

private:
    QPaintDevice *device_;
    double unit_;
    const TextMeasurer &measurer_;
    std::map<FontKey, DrawFont> fonts_;  // node-based: entries stay where they are
    CellFont lastKey_;
    const DrawFont *last_ = nullptr;
};

// Rectangles waiting to be filled. On a PDF or a printer every fill costs a
// change of colour and graphics state, and a page of a grid holds thousands
// of cell edges; filled together, each colour costs one change, and edges
// that continue one another (a grid line along a row of cells) are one
// rectangle. With whole device pixels at every edge the pixels are the same.
class Fills {
public:
    struct Item {
        QRgb color;
        QRectF r;
    };

    void add(const QRectF &r, const QColor &c)
    {
        if (r.width() > 0 && r.height() > 0) items_.push_back({c.rgba(), r});
    }

    // One rectangle for rectangles of a colour that meet or overlap along a
    // whole side, in order of colour (the rectangles of different colours
    // must not overlap).
    void join()
    {
        // Along rows, then down columns.
        std::sort(items_.begin(), items_.end(), [](const Item &a, const Item &b) {
            return std::make_tuple(a.color, a.r.top(), a.r.height(), a.r.left()) <
                   std::make_tuple(b.color, b.r.top(), b.r.height(), b.r.left());
        });
        joinSorted(false);
        std::sort(items_.begin(), items_.end(), [](const Item &a, const Item &b) {
            return std::make_tuple(a.color, a.r.left(), a.r.width(), a.r.top()) <
                   std::make_tuple(b.color, b.r.left(), b.r.width(), b.r.top());
        });
        joinSorted(true);
    }

    const std::vector<Item> &items() const { return items_; }
    void clear() { items_.clear(); }

private:
    // Joins neighbours in sorted order: down (same left and width) or across
    // (same top and height).
    void joinSorted(bool down)
    {
        size_t n = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (n > 0) {
                QRectF &last = items_[n - 1].r;
                const QRectF &r = items_[i].r;
                if (items_[n - 1].color == items_[i].color) {
                    if (down && last.left() == r.left() && last.width() == r.width() && r.top() <= last.bottom()) {
                        last.setBottom(std::max(last.bottom(), r.bottom()));
                        continue;
                    }
                    if (!down && last.top() == r.top() && last.height() == r.height() && r.left() <= last.right()) {
                        last.setRight(std::max(last.right(), r.right()));
                        continue;
                    }
                }
            }
            items_[n++] = items_[i];
        }
        items_.resize(n);
    }

    std::vector<Item> items_;
};

// A cell's text, broken into lines and placed.
struct PlacedText {
    const DrawFont *font = nullptr;
    std::vector<std::pair<QPointF, QString>> lines;  // base line starts
    bool clipped = false;                            // reaches past the cell: clipped to it
};

// One cell or merged range to draw, placed.
struct Piece {
    CellRender cr;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    QRectF rect;      // the range
    QRectF inner;     // inside its grid lines
    QRectF textRect;  // inside the text margins, right of an outline button
    QColor back, fore;
    std::optional<QRectF> button;  // the outline button of a node row
    PlacedText text;
};

// What a piece draws, in the order one cell draws it. Pieces never overlap
// and, but for a few (an outline button or check box wider than its cell,
// a clipped text), draw nothing outside their rectangle, so the others may
// be drawn layer by layer, every piece's layer at once, with the same
// pixels as piece by piece wherever cell edges fall on whole device pixels. (Where a pixel straddles the edge of two cells, as on a PDF viewed
// small, the later draw wins that pixel: a line between two rows now stays
// visible instead of being covered by the next row's back colour.)
enum class Layer { Back, LinesTopLeft, LinesBottomRight, Content, RightEdge, BottomEdge, LeftEdge, TopEdge, SortMark };
constexpr Layer kLayers[] = {Layer::Back,      Layer::LinesTopLeft, Layer::LinesBottomRight,
                             Layer::Content,   Layer::RightEdge,    Layer::BottomEdge,
                             Layer::LeftEdge,  Layer::TopEdge,      Layer::SortMark};

struct Drawing {
    const GridModel &m;
    QPainter &p;
    const Space &s;
    const GridPaintOptions &o;
    const GridBlock &block;
    const TextMeasurer &measurer;
    Fonts fonts;
    Fills fills;
    // The state set last, kept from piece to piece (the block's p.restore()
    // gives the caller its own back): each change is state written to a PDF
    // or a printer.
    const DrawFont *textFont = nullptr;
    std::optional<QRgb> textPen;  // a solid pen of this colour
    bool noPen = false;
    std::optional<QRgb> brush;

    QRectF rangeRect(int r1, int c1, int r2, int c2) const
    {
        const double x1 = s.x(m.colLeft(c1)), y1 = s.y(m.rowTop(r1));
        return QRectF(x1, y1, s.x(m.colLeft(c2 + 1)) - x1, s.y(m.rowTop(r2 + 1)) - y1);
    }

    void fill(const QRectF &r, const QColor &c) const
    {
        if (r.width() > 0 && r.height() > 0) p.fillRect(r, c);
    }

    // Places a range; false when it has no room. `alone` turns true when
    // something of it would reach past its rectangle (a clipped text does on
    // a device whose pixels straddle the cell's edge).
    bool place(Piece &pc, bool &alone);
    void placeText(Piece &pc, bool &alone);
    // Each line's width in `df` (device units); gives the widest.
    double measureLines(const DrawFont &df, const QStringList &lines, std::vector<double> &widths) const;
    // Paper: a text too wide or too tall for `box` in its own size takes a
    // smaller one that fits; `lines`, their widths and `df` become what is
    // drawn (see GridPaintOptions::fitText).
    void fitText(const CellRender &cr, const QRectF &box, QStringList &lines, std::vector<double> &widths,
                 const DrawFont *&df);
    void draw(const Piece &pc, Layer layer);
    // Draws and forgets the waiting fills: joined, or each on its own in
    // order.
    void flush(bool joined);
    // Draws pieces layer by layer, every piece's layer at once.
    void drawByLayer(const std::vector<Piece> &pieces);
    // Draws one piece whole, as a cell reaching past its edge needs: the
    // cells after it cover what reaches over to them.
    void drawAlone(const Piece &pc);
    void text(const Piece &pc);
    QRectF checkBoxRect(const CellRender &cr, const QRectF &textRect, const QRectF &inner) const;
    void checkBox(const CellRender &cr, const QRectF &textRect, const QRectF &inner);
    bool hasSortMark(const Piece &pc) const;
    QPolygonF sortMark(const Piece &pc) const;
};

bool Drawing::place(Piece &pc, bool &alone)
{
    const CellRender &cr = pc.cr;
    pc.rect = rangeRect(pc.r1, pc.c1, pc.r2, pc.c2);
    const QRectF &rect = pc.rect;
    if (rect.width() <= 0 || rect.height() <= 0) return false;
    const double px = s.w(kPixel), py = s.h(kPixel);
    const int lines = cr.isFixed ? m.GridLinesFixed() : m.GridLines();
    pc.inner = rect;
    if (lines == GridInset || lines == GridRaised)
        pc.inner.adjust(px, py, -px, -py);
    else if (lines != GridNone)
        pc.inner.adjust(0, 0, -px, -py);
    const double margin = s.snap ? std::lround(kTextMargin * s.sx) : kTextMargin;
    pc.textRect = pc.inner.adjusted(margin, 0, -margin, 0);
    if (cr.isSubtotal && m.OutlineBar() != 0 && cr.col == m.OutlineCol() && cr.row >= m.FixedRows()) {
        const double bw = s.w(kOutlineButton), bh = s.h(kOutlineButton);
        const double top = s.snap ? std::floor(pc.inner.center().y() - bh / 2) : pc.inner.center().y() - bh / 2;
        pc.button = QRectF(pc.textRect.left(), top, bw, bh);
        pc.textRect.setLeft(pc.button->right() + 4 * px);
        if (!rect.contains(*pc.button)) alone = true;
    }
    if (cr.checkState != 0 && !rect.contains(checkBoxRect(cr, pc.textRect, pc.inner))) alone = true;
    if (hasSortMark(pc) && !rect.contains(sortMark(pc).boundingRect())) alone = true;
    if (!cr.text.isEmpty()) placeText(pc, alone);
    return true;
}

bool Drawing::hasSortMark(const Piece &pc) const
{
    const CellRender &cr = pc.cr;
    return o.sortCol >= 0 && cr.isFixed && cr.row2 == m.FixedRows() - 1 && cr.col == o.sortCol &&
           (m.ExplorerBar() & ExSort);
}

QPolygonF Drawing::sortMark(const Piece &pc) const
{
    const double hw = s.w(kSortMark), hh = s.h(kSortMark / 2);
    const double cx = pc.inner.right() - s.w(8 * kPixel), cy = std::floor(pc.inner.center().y());
    QPolygonF tri;
    if (o.sortOrder == SortGenericDescending)
        tri << QPointF(cx - hw, cy - hh) << QPointF(cx + hw, cy - hh) << QPointF(cx, cy + hh);
    else
        tri << QPointF(cx - hw, cy + hh) << QPointF(cx + hw, cy + hh) << QPointF(cx, cy - hh);
    return tri;
}

void Drawing::draw(const Piece &pc, Layer layer)
{
    const CellRender &cr = pc.cr;
    const QRectF &rect = pc.rect;
    const double px = s.w(kPixel), py = s.h(kPixel);
    const int lines = cr.isFixed ? m.GridLinesFixed() : m.GridLines();
    // Grid lines at the right and bottom edge of the cell (inset and raised
    // lines also light up the left and top edge).
    const bool relief = lines == GridInset || lines == GridRaised;
    switch (layer) {
    case Layer::Back:
        fills.add(rect, pc.back);
        break;
    case Layer::LinesTopLeft:
        if (relief) {
            const QColor light = toQColor(automation::systemColorRef(automation::syscolor::ButtonHighlight));
            const QColor tl = lines == GridInset ? light : toQColor(cr.isFixed ? m.GridColorFixed() : m.GridColor());
            fills.add(QRectF(rect.left(), rect.top(), rect.width(), py), tl);
            fills.add(QRectF(rect.left(), rect.top(), px, rect.height()), tl);
        }
        break;
    case Layer::LinesBottomRight:
        if (lines != GridNone) {
            const QColor lineColor = toQColor(cr.isFixed ? m.GridColorFixed() : m.GridColor());
            const QColor br = lines == GridInset || !relief
                                  ? lineColor
                                  : toQColor(automation::systemColorRef(automation::syscolor::ButtonHighlight));
            fills.add(QRectF(rect.left(), rect.bottom() - py, rect.width(), py), br);
            fills.add(QRectF(rect.right() - px, rect.top(), px, rect.height()), br);
        }
        break;
    case Layer::Content:
        if (pc.button) {
            // The outline button of a node row.
            const QRectF &box = *pc.button;
            const double bw = box.width(), bh = box.height();
            fill(QRectF(box.left(), box.top(), bw, py), pc.fore);
            fill(QRectF(box.left(), box.bottom() - py, bw, py), pc.fore);
            fill(QRectF(box.left(), box.top(), px, bh), pc.fore);
            fill(QRectF(box.right() - px, box.top(), px, bh), pc.fore);
            const double cy = box.top() + std::floor((bh - py) / 2 / py) * py;
            fill(QRectF(box.left() + 2 * px, cy, bw - 4 * px, py), pc.fore);
            if (m.IsCollapsed(cr.row)) {
                const double cx = box.left() + std::floor((bw - px) / 2 / px) * px;
                fill(QRectF(cx, box.top() + 2 * py, px, bh - 4 * py), pc.fore);
            }
        }
        if (cr.checkState != 0) checkBox(cr, pc.textRect, pc.inner);
        if (!pc.text.lines.empty()) text(pc);
        break;
    // The cell's own frame, inside its rectangle. A left or top edge that the
    // neighbour in the block already draws as its right or bottom edge is
    // left to it, so a line between two framed cells is as wide as it was set.
    case Layer::RightEdge:
        if (cr.borders.right.width > 0) {
            const double w = s.w(cr.borders.right.width * kPixel);
            fills.add(QRectF(rect.right() - w, rect.top(), w, rect.height()), toQColor(cr.borders.right.color));
        }
        break;
    case Layer::BottomEdge:
        if (cr.borders.bottom.width > 0) {
            const double h = s.h(cr.borders.bottom.width * kPixel);
            fills.add(QRectF(rect.left(), rect.bottom() - h, rect.width(), h), toQColor(cr.borders.bottom.color));
        }
        break;
    case Layer::LeftEdge: {
        const BorderEdge &e = cr.borders.left;
        if (e.width > 0 && !(pc.c1 - 1 >= block.col1 && m.colExtent(pc.c1 - 1) > 0 &&
                             m.cellBorders(pc.r1, pc.c1 - 1).right.width >= e.width))
            fills.add(QRectF(rect.left(), rect.top(), s.w(e.width * kPixel), rect.height()), toQColor(e.color));
        break;
    }
    case Layer::TopEdge: {
        const BorderEdge &e = cr.borders.top;
        if (e.width > 0 && !(pc.r1 - 1 >= block.row1 && m.rowExtent(pc.r1 - 1) > 0 &&
                             m.cellBorders(pc.r1 - 1, pc.c1).bottom.width >= e.width))
            fills.add(QRectF(rect.left(), rect.top(), rect.width(), s.h(e.width * kPixel)), toQColor(e.color));
        break;
    }
    case Layer::SortMark:
        // The sort mark of a column sorted by its header.
        if (hasSortMark(pc)) {
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(toQColor(m.GridColorFixed()));
            p.drawPolygon(sortMark(pc));
            p.restore();
        }
        break;
    }
}

void Drawing::flush(bool joined)
{
    if (fills.items().empty()) return;
    if (!s.snap) {
        // Under a rotation every edge is where it falls: filled as ever.
        for (const Fills::Item &it : fills.items()) p.fillRect(it.r, QColor::fromRgba(it.color));
        fills.clear();
        return;
    }
    if (joined) fills.join();
    // A path of one rectangle each: viewers fit a lone rectangle to whole
    // pixels, so a thin line stays as sharp as a fill of its own.
    if (!noPen) {
        p.setPen(Qt::NoPen);
        noPen = true;
        textPen.reset();
    }
    for (const Fills::Item &it : fills.items()) {
        if (brush != it.color) {
            p.setBrush(QColor::fromRgba(it.color));
            brush = it.color;
        }
        p.drawRect(it.r);
    }
    fills.clear();
}

void Drawing::drawByLayer(const std::vector<Piece> &pieces)
{
    for (Layer layer : kLayers) {
        for (const Piece &pc : pieces) draw(pc, layer);
        flush(true);
    }
}

void Drawing::drawAlone(const Piece &pc)
{
    for (Layer layer : kLayers) {
        draw(pc, layer);
        flush(false);
    }
}

QRectF Drawing::checkBoxRect(const CellRender &cr, const QRectF &textRect, const QRectF &inner) const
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
    return QRectF(x, y, bw, bh);
}

void Drawing::checkBox(const CellRender &cr, const QRectF &textRect, const QRectF &inner)
{
    const QRectF box = checkBoxRect(cr, textRect, inner);
    const double bw = box.width(), bh = box.height();
    const double px = s.w(kPixel), py = s.h(kPixel);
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

void Drawing::placeText(Piece &pc, bool &alone)
{
    // The lines are broken in twips by the grid's measurer, so every device
    // shows the same lines; each is then placed with the device's own metrics.
    const CellRender &cr = pc.cr;
    const QRectF &textRect = pc.textRect;
    const int wrap = cr.wordWrap ? std::max(1, int(std::floor(textRect.width() / s.sx))) : 0;
    QStringList lines = measurer.lines(cr.text, cr.font, wrap);
    const DrawFont *df = &fonts.of(cr.font);
    std::vector<double> widths;
    measureLines(*df, lines, widths);
    if (o.fitText && !cr.wordWrap) fitText(cr, textRect, lines, widths, df);
    const double lineHeight = df->lineHeight * s.sy;
    const double ascent = df->ascent * s.sy;
    const double total = lineHeight * lines.size();
    double top = textRect.top();
    switch (verticalOf(cr.alignment)) {
    case 1: top += (textRect.height() - total) / 2; break;
    case 2: top = textRect.bottom() - total; break;
    default: break;
    }
    const Qt::Alignment h = horizontalOf(cr.alignment);
    PlacedText &t = pc.text;
    t.font = df;
    t.clipped = total > textRect.height() + 0.5;
    double left = textRect.left(), right = textRect.right();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty()) continue;
        const double width = widths[size_t(i)];
        double x = textRect.left();
        if (h & Qt::AlignHCenter)
            x += (textRect.width() - width) / 2;
        else if (h & Qt::AlignRight)
            x = textRect.right() - width;
        if (width > textRect.width() + 0.5) t.clipped = true;
        left = std::min(left, x);
        right = std::max(right, x + width);
        t.lines.emplace_back(QPointF(x, top + i * lineHeight + ascent), line);
    }
    // A text let off clipping by the half-pixel allowance may still reach
    // over the cell's edge.
    if (t.clipped || !pc.rect.contains(QRectF(QPointF(left, std::min(top, textRect.top())),
                                              QPointF(right, std::max(top + total, textRect.bottom())))))
        alone = true;
}

double Drawing::measureLines(const DrawFont &df, const QStringList &lines, std::vector<double> &widths) const
{
    widths.resize(size_t(lines.size()));
    double widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        widths[size_t(i)] = lines.at(i).isEmpty() ? 0 : df.metrics.horizontalAdvance(lines.at(i));
        widest = std::max(widest, widths[size_t(i)]);
    }
    return widest;
}

void Drawing::fitText(const CellRender &cr, const QRectF &box, QStringList &lines, std::vector<double> &widths,
                      const DrawFont *&df)
{
    double widest = *std::max_element(widths.begin(), widths.end());
    const auto height = [&](const DrawFont &d) { return d.lineHeight * s.sy * lines.size(); };
    const auto fits = [&](const DrawFont &d) {
        return widest <= box.width() + 0.5 && height(d) <= box.height() + 0.5;
    };
    // Only a text that overflows its box costs more than the one measure.
    if (fits(*df) || box.width() <= 0 || box.height() <= 0) return;
    // A figure (the number layer's one rule) cut at either end would read
    // as another figure, so it is drawn whole at any size; so is one with
    // the literal text its column's format writes around the number
    // ("1,234.50元"), read as that format's figures are read back.
    const bool figure = vb::IsFigure(cr.text, m.ColFormat(cr.col1));
    const double least = figure ? 0 : cr.font.size / 2;
    CellFont f = cr.font;
    // The size in proportion to the overflow, then measured: hinting may
    // leave a size a little wider than its share, so a few steps at most.
    for (int step = 0; step < 4; ++step) {
        const double ratio = std::min(widest > 0 ? box.width() / widest : 1.0, box.height() / height(*df));
        const double size = std::max(least, fittedSize(f.size * ratio));
        if (size >= f.size) break;
        f.size = size;
        df = &fonts.of(f);
        widest = measureLines(*df, lines, widths);
        if (fits(*df)) return;
    }
    if (figure) return;  // a box too small for any size: clipped to it
    // A text at half its size that still does not fit is cut at its end.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (widths[size_t(i)] <= box.width() + 0.5) continue;
        lines[i] = elided(lines.at(i), df->metrics, box.width());
        widths[size_t(i)] = df->metrics.horizontalAdvance(lines.at(i));
    }
}

void Drawing::text(const Piece &pc)
{
    const PlacedText &t = pc.text;
    if (textFont != t.font) {
        p.setFont(t.font->font);
        textFont = t.font;
    }
    if (noPen || textPen != pc.fore.rgba()) {
        p.setPen(pc.fore);
        textPen = pc.fore.rgba();
        noPen = false;
    }
    if (t.clipped) {
        p.save();
        p.setClipRect(pc.rect, Qt::IntersectClip);
    }
    for (const auto &[at, line] : t.lines) p.drawText(at, line);
    if (t.clipped) p.restore();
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
    Drawing dr{m_, p, s, o, block, *measurer, Fonts(p, s.sy, *measurer), {}, nullptr, {}, false, {}};
    const QRectF blockRect = dr.rangeRect(block.row1, block.col1, block.row2, block.col2);
    // Only the rows and columns that reach into the painter's clip are
    // drawn: a page shows a few columns of a wide grid, and every other
    // column would cost its texts' placing and measuring on every page. A
    // range that reaches in from outside is drawn whole all the same (one of
    // its cells is in), and a cell beside the clip too, since a check box
    // may reach over a narrow cell's edge.
    GridBlock drawn = block;
    if (p.hasClipping()) {
        const QRectF clip = p.clipBoundingRect();
        const double mx = s.w(kCheckSize), my = s.h(kCheckSize);
        // The first index in [lo, hi] whose end lies past `edge`, and the
        // last whose start lies before it (positions grow with the index).
        auto firstEndingPast = [](int lo, int hi, double edge, const auto &end) {
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (end(mid) > edge) hi = mid;
                else lo = mid + 1;
            }
            return lo;
        };
        auto lastStartingBefore = [](int lo, int hi, double edge, const auto &start) {
            while (lo < hi) {
                const int mid = hi - (hi - lo) / 2;
                if (start(mid) < edge) lo = mid;
                else hi = mid - 1;
            }
            return lo;
        };
        const auto colEnd = [&](int c) { return s.x(m_.colLeft(c + 1)); };
        const auto colStart = [&](int c) { return s.x(m_.colLeft(c)); };
        const auto rowEnd = [&](int r) { return s.y(m_.rowTop(r + 1)); };
        const auto rowStart = [&](int r) { return s.y(m_.rowTop(r)); };
        drawn.col1 = std::max(block.col1, firstEndingPast(block.col1, block.col2, clip.left() - mx, colEnd) - 1);
        drawn.col2 = std::min(block.col2, lastStartingBefore(block.col1, block.col2, clip.right() + mx, colStart) + 1);
        drawn.row1 = std::max(block.row1, firstEndingPast(block.row1, block.row2, clip.top() - my, rowEnd) - 1);
        drawn.row2 = std::min(block.row2, lastStartingBefore(block.row1, block.row2, clip.bottom() + my, rowStart) + 1);
    }
    // Ranges reaching past the block are cut at its edge.
    if (!(lim == block)) p.setClipRect(blockRect, Qt::IntersectClip);

    int s1, t1, s2, t2;
    m_.GetSelection(s1, t1, s2, t2);
    const int hl = m_.HighLight();
    const bool showSel = o.selection && (hl == 1 || (hl == 2 && o.hasFocus));
    const bool byRow = m_.SelectionMode() == SelByRow;
    const bool byCol = m_.SelectionMode() == SelByColumn;
    std::set<std::pair<int, int>> done;
    // Pieces are drawn layer by layer, a few thousand at a time, so a whole
    // large grid needs no list of all its cells. A piece that reaches past
    // its rectangle is drawn on its own, after the pieces before it and
    // before the pieces after it, as every cell always was; so is every
    // piece where edges do not fall on whole device pixels.
    constexpr size_t kChunk = 2048;
    std::vector<Piece> pieces;
    for (int r = drawn.row1; r <= drawn.row2; ++r) {
        if (m_.rowExtent(r) == 0) continue;
        for (int c = drawn.col1; c <= drawn.col2; ++c) {
            if (m_.colExtent(c) == 0) continue;
            Piece pc;
            pc.cr = m_.cellRender(r, c);
            const CellRender &cr = pc.cr;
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
            pc.r1 = r1;
            pc.c1 = c1;
            pc.r2 = r2;
            pc.c2 = c2;
            pc.back = toQColor(selected ? m_.BackColorSel() : cr.backColor);
            pc.fore = toQColor(selected ? m_.ForeColorSel() : cr.foreColor);
            bool alone = !s.snap;
            if (!dr.place(pc, alone)) continue;
            if (alone) {
                dr.drawByLayer(pieces);
                pieces.clear();
                dr.drawAlone(pc);
            } else {
                pieces.push_back(std::move(pc));
            }
        }
        if (pieces.size() >= kChunk) {
            dr.drawByLayer(pieces);
            pieces.clear();
        }
    }
    dr.drawByLayer(pieces);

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
