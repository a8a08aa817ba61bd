#include "platform/grid/GridView.h"
#include "platform/grid/GridPainter.h"
#include "platform/automation/Font.h"
#include "platform/forms/Control.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Mouse.h"
#include "platform/forms/Screen.h"
#include "platform/vb/Error.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QStyle>
#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace grid {

using automation::toQColor;

// What a pressed mouse button is doing until it is released.
struct GridView::Drag {
    enum Kind { Select, ResizeCol, ResizeRow, HeaderPress, MoveCol, RowPress, MoveRow, None };
    Kind kind = None;
    int index = -1;      // the column or row pressed, resized or moved
    QPoint start;        // viewport position of the press
    int startSize = 0;   // twips of the resized column or row at the press
    int target = -1;     // where a moved column or row would go
    bool fromHandler = false;  // a row drag started by a handler (DragRow)
};

namespace {

constexpr int kResizeMargin = 3;     // pixels either side of a header line that resize
constexpr int kOutlineButton = 9;    // pixels of an outline button (as the painter draws it)
constexpr int kTextMargin = 2;       // pixels between a cell's edge and its text (as the painter draws it)

Qt::Alignment qtAlignment(int code)
{
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    switch (code / 3) {
    case 1: h = Qt::AlignHCenter; break;
    case 2: h = Qt::AlignRight; break;
    default: break;
    }
    switch (code % 3) {
    case 0: v = Qt::AlignTop; break;
    case 2: v = Qt::AlignBottom; break;
    default: break;
    }
    return h | v;
}

// The editors' font: the cell's font at the screen's resolution.
QFont fontOf(const CellFont &f)
{
    automation::Font font(f.name, f.size, f.bold, f.italic);
    font.setUnderline(f.underline);
    font.setStrikethrough(f.strikethrough);
    return font.toQFont();
}


// The last index in [first, end) whose start is at or before `pos`; first - 1 when none.
template <class F>
int lastAtOrBefore(int first, int end, int pos, F startOf)
{
    int lo = first, hi = end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (startOf(mid) <= pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

// Rows and columns alike: of `count` indices the first `fixed` stay in
// place; startOf(i) is the pixel where index i starts in the unscrolled grid
// (i up to count); the scrollable ones are moved by `scroll` pixels.

// The index drawn at a pixel of a view `extent` pixels long; -1 outside.
template <class F>
int indexAtPx(int pos, int extent, int fixed, int count, int scroll, F startOf)
{
    if (pos < 0 || pos >= extent)
        return -1;
    if (pos < startOf(fixed))
        return lastAtOrBefore(0, fixed, pos, startOf);
    const int content = pos + scroll;
    if (content >= startOf(count))
        return -1;
    const int i = lastAtOrBefore(fixed, count, content, startOf);
    return i >= fixed ? i : -1;
}

// The first scrollable index from which the rest fits into the view (the
// last scroll position); the last index when even it does not fit.
template <class F>
int firstFitting(int fixed, int count, int extent, F startOf)
{
    const int avail = extent - startOf(fixed);
    const int total = startOf(count);
    int lo = fixed, hi = count - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (total - startOf(mid) <= avail)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The scroll position that brings index i into sight from `current`: i itself
// when it lies before, else the least later position at which i ends in
// sight (or is the first scrolled index). Fixed indices need no scrolling.
template <class F>
int scrollFor(int i, int current, int fixed, int extent, F startOf)
{
    if (i < fixed)
        return current;
    if (i < current)
        return i;
    const int avail = extent - startOf(fixed);
    const int end = startOf(i + 1);
    int pos = current;
    while (pos < i && end - startOf(pos) > avail)
        ++pos;
    return pos;
}

// The next index after `i` in the direction of `step` (within first..count-1)
// that takes room; `i` itself when there is none.
template <class F>
int nextShown(int i, int step, int first, int count, F extentOf)
{
    for (int n = i + step; n >= first && n < count; n += step)
        if (extentOf(n) > 0)
            return n;
    return i;
}

// A toggled check box keeps the kind of text the cell held: numbers stay
// numbers ("-1"/"0", which every reader of check cells takes), anything else
// becomes "True"/"False".
QString toggledCheckText(const QString &old, bool nowChecked)
{
    bool numeric = false;
    old.trimmed().toInt(&numeric);
    if (numeric)
        return nowChecked ? QStringLiteral("-1") : QStringLiteral("0");
    return nowChecked ? QStringLiteral("True") : QStringLiteral("False");
}


}  // namespace

// ---- construction ----

GridView::GridView(QWidget *parent) : QAbstractScrollArea(parent), ownModel_(std::make_unique<GridModel>())
{
    model_ = ownModel_.get();
    init();
}

GridView::GridView(GridModel *model, QWidget *parent) : QAbstractScrollArea(parent), model_(model)
{
    if (!model_) {
        ownModel_ = std::make_unique<GridModel>();
        model_ = ownModel_.get();
    }
    init();
}

GridView::~GridView()
{
    // A row drag ends with the view; nobody is told (the view is going).
    drag_.reset();
    // The editor belongs to the viewport; removing it first keeps its focus-out
    // from committing into a model that may be going away.
    closingEditor_ = true;
    if (QWidget *ed = editorWidget()) {
        ed->removeEventFilter(this);
        delete ed;
    }
}

void GridView::init()
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, forms::guarded([this] { onScrollBar(); }));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, forms::guarded([this] { onScrollBar(); }));
    connectModel();
    topRow_ = firstScrollRow();
    leftCol_ = firstScrollCol();
    lastRow_ = model_->Row();
    lastCol_ = model_->Col();
    applyAppearance();
    updateScrollBars();
}

void GridView::connectModel()
{
    GridModel *m = model_;
    auto relayout = forms::guarded([this] { onLayoutChanged(); });
    connect(m, &GridModel::cellsChanged, this, [this] { viewport()->update(); });
    connect(m, &GridModel::rowsInserted, this, relayout);
    connect(m, &GridModel::rowsRemoved, this, relayout);
    connect(m, &GridModel::rowMoved, this, relayout);
    connect(m, &GridModel::layoutChanged, this, relayout);
    // The sort mark of a header stands only until the columns or the order change.
    auto forgetSort = [this, relayout] {
        sortCol_ = -1;
        relayout();
    };
    connect(m, &GridModel::colsInserted, this, forgetSort);
    connect(m, &GridModel::colsRemoved, this, forgetSort);
    connect(m, &GridModel::colMoved, this, forgetSort);
    connect(m, &GridModel::modelReset, this, forgetSort);
    connect(m, &GridModel::selectionChanged, this, forms::guarded([this] { onSelectionChanged(); }));
}

void GridView::onLayoutChanged()
{
    if (isEditing() && (editRow_ >= model_->Rows() || editCol_ >= model_->Cols()))
        closeEditor();
    applyAppearance();
    // Keep the scroll position inside the grid as it is now.
    topRow_ = std::clamp(topRow_, firstScrollRow(), std::max(firstScrollRow(), maxTopRow()));
    leftCol_ = std::clamp(leftCol_, firstScrollCol(), std::max(firstScrollCol(), maxLeftCol()));
    updateScrollBars();
    checkRowColChange();
    viewport()->update();
}

void GridView::onSelectionChanged()
{
    if (isEditing() && (model_->Row() != editRow_ || model_->Col() != editCol_))
        FinishEditing();
    checkRowColChange();
    viewport()->update();
}

void GridView::applyAppearance()
{
    setFrameShape(model_->BorderStyle() == 0 ? QFrame::NoFrame : QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    const int bars = model_->ScrollBars();
    setHorizontalScrollBarPolicy(bars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---- geometry ----

int GridView::px(int twipsX) const { return forms::Screen::pixelsX(twipsX); }
int GridView::py(int twipsY) const { return forms::Screen::pixelsY(twipsY); }

int GridView::firstScrollRow() const { return std::min(model_->FixedRows(), std::max(0, model_->Rows() - 1)); }
int GridView::firstScrollCol() const { return std::min(model_->FixedCols(), std::max(0, model_->Cols() - 1)); }

bool GridView::hasScrollableCells() const
{
    return model_->Rows() > model_->FixedRows() && model_->Cols() > model_->FixedCols();
}

int GridView::fixedHeightPx() const { return py(model_->rowTop(model_->FixedRows())); }
int GridView::fixedWidthPx() const { return px(model_->colLeft(model_->FixedCols())); }

int GridView::scrollYPx() const
{
    const int top = std::max(topRow_, model_->FixedRows());
    return py(model_->rowTop(std::min(top, model_->Rows()))) - fixedHeightPx();
}

int GridView::scrollXPx() const
{
    const int left = std::max(leftCol_, model_->FixedCols());
    return px(model_->colLeft(std::min(left, model_->Cols()))) - fixedWidthPx();
}

int GridView::rowTopPx(int r) const
{
    if (r < model_->FixedRows())
        return py(model_->rowTop(r));
    return py(model_->rowTop(r)) - scrollYPx();
}

int GridView::colLeftPx(int c) const
{
    if (c < model_->FixedCols())
        return px(model_->colLeft(c));
    return px(model_->colLeft(c)) - scrollXPx();
}

int GridView::rowAtPx(int y) const
{
    const GridModel &m = *model_;
    return indexAtPx(y, viewport()->height(), m.FixedRows(), m.Rows(), scrollYPx(),
                     [&](int r) { return py(m.rowTop(r)); });
}

int GridView::colAtPx(int x) const
{
    const GridModel &m = *model_;
    return indexAtPx(x, viewport()->width(), m.FixedCols(), m.Cols(), scrollXPx(),
                     [&](int c) { return px(m.colLeft(c)); });
}

QRect GridView::rangeRect(int r1, int c1, int r2, int c2) const
{
    const int x1 = colLeftPx(c1), y1 = rowTopPx(r1);
    const int x2 = colLeftPx(c2) + px(model_->colLeft(c2 + 1)) - px(model_->colLeft(c2));
    const int y2 = rowTopPx(r2) + py(model_->rowTop(r2 + 1)) - py(model_->rowTop(r2));
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

QRect GridView::cellRect(int r, int c) const
{
    const GridModel &m = *model_;
    if (r < 0 || c < 0 || r >= m.Rows() || c >= m.Cols())
        return {};
    int r1, c1, r2, c2;
    m.GetMergedRange(r, c, r1, c1, r2, c2);
    // A range crossing the edge of the fixed rows or columns shows in two parts.
    if (r < m.FixedRows())
        r2 = std::min(r2, m.FixedRows() - 1);
    else
        r1 = std::max(r1, m.FixedRows());
    if (c < m.FixedCols())
        c2 = std::min(c2, m.FixedCols() - 1);
    else
        c1 = std::max(c1, m.FixedCols());
    const QRect rect = rangeRect(r1, c1, r2, c2);
    if (rect.isEmpty() || !rect.intersects(viewport()->rect()))
        return {};
    return rect;
}

int GridView::maxTopRow() const
{
    const GridModel &m = *model_;
    if (m.Rows() <= m.FixedRows())
        return firstScrollRow();
    return firstFitting(m.FixedRows(), m.Rows(), viewport()->height(), [&](int r) { return py(m.rowTop(r)); });
}

int GridView::maxLeftCol() const
{
    const GridModel &m = *model_;
    if (m.Cols() <= m.FixedCols())
        return firstScrollCol();
    return firstFitting(m.FixedCols(), m.Cols(), viewport()->width(), [&](int c) { return px(m.colLeft(c)); });
}

void GridView::updateScrollBars()
{
    settingBars_ = true;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    const int rows = std::max(1, BottomRow() - topRow_);
    const int cols = std::max(1, RightCol() - leftCol_);
    v->setRange(firstScrollRow(), std::max(firstScrollRow(), maxTopRow()));
    v->setPageStep(rows);
    v->setValue(topRow_);
    h->setRange(firstScrollCol(), std::max(firstScrollCol(), maxLeftCol()));
    h->setPageStep(cols);
    h->setValue(leftCol_);
    settingBars_ = false;
}

int GridView::BottomRow() const
{
    const GridModel &m = *model_;
    if (m.Rows() == 0)
        return -1;
    const int bottom = viewport()->height() - 1;
    const int r = rowAtPx(bottom);
    return r >= 0 ? std::max(r, topRow_) : m.Rows() - 1;
}

int GridView::RightCol() const
{
    const GridModel &m = *model_;
    if (m.Cols() == 0)
        return -1;
    const int right = viewport()->width() - 1;
    const int c = colAtPx(right);
    return c >= 0 ? std::max(c, leftCol_) : m.Cols() - 1;
}

// ---- scrolling ----

void GridView::onScrollBar()
{
    if (settingBars_)
        return;
    scrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void GridView::scrollTo(int top, int left)
{
    top = std::clamp(top, firstScrollRow(), std::max(firstScrollRow(), maxTopRow()));
    left = std::clamp(left, firstScrollCol(), std::max(firstScrollCol(), maxLeftCol()));
    if (top == topRow_ && left == leftCol_) {
        updateScrollBars();
        return;
    }
    bool cancel = false;
    emit BeforeScroll(topRow_, leftCol_, top, left, cancel);
    if (cancel) {
        updateScrollBars();
        return;
    }
    if (isEditing())
        FinishEditing();
    topRow_ = top;
    leftCol_ = left;
    updateScrollBars();
    viewport()->update();
}

void GridView::scrollContentsBy(int, int)
{
    // The view paints from TopRow/LeftCol; scrollTo repaints.
}

void GridView::setTopRow(int r)
{
    if (r < 0 || r >= std::max(1, model_->Rows()))
        throw vb::Error(381);
    scrollTo(r, leftCol_);
}

void GridView::setLeftCol(int c)
{
    if (c < 0 || c >= std::max(1, model_->Cols()))
        throw vb::Error(381);
    scrollTo(topRow_, c);
}

void GridView::ShowCell(int r, int c)
{
    const GridModel &m = *model_;
    if (r < 0 || c < 0 || r >= m.Rows() || c >= m.Cols())
        throw vb::Error(381);
    auto rowStart = [&](int i) { return py(m.rowTop(i)); };
    auto colStart = [&](int i) { return px(m.colLeft(i)); };
    const int top = scrollFor(r, topRow_, m.FixedRows(), viewport()->height(), rowStart);
    const int left = scrollFor(c, leftCol_, m.FixedCols(), viewport()->width(), colStart);
    scrollTo(top, left);
}

// ---- positions for the host ----

QPointF GridView::twipsOf(const QPoint &viewportPos) const
{
    const QPoint w = viewport()->mapTo(this, viewportPos);
    return QPointF(w.x() * forms::Screen::TwipsPerPixelX(), w.y() * forms::Screen::TwipsPerPixelY());
}

namespace {
QRect currentCellRect(const GridView &v, const GridModel &m)
{
    return v.cellRect(m.Row(), m.Col());
}
}  // namespace

int32_t GridView::CellLeft()
{
    ShowCell(model_->Row(), model_->Col());
    const QRect r = currentCellRect(*this, *model_);
    return int32_t(twipsOf(r.topLeft()).x());
}

int32_t GridView::CellTop()
{
    ShowCell(model_->Row(), model_->Col());
    const QRect r = currentCellRect(*this, *model_);
    return int32_t(twipsOf(r.topLeft()).y());
}

int32_t GridView::CellWidth()
{
    ShowCell(model_->Row(), model_->Col());
    return forms::Screen::twipsX(currentCellRect(*this, *model_).width());
}

int32_t GridView::CellHeight()
{
    ShowCell(model_->Row(), model_->Col());
    return forms::Screen::twipsY(currentCellRect(*this, *model_).height());
}

QString GridView::ToolTipText() const { return viewport()->toolTip(); }
void GridView::setToolTipText(const QString &v) { viewport()->setToolTip(v); }

void GridView::updateMouseCell(const QPoint &pos)
{
    lastMousePos_ = pos;
    mouseRow_ = rowAtPx(pos.y());
    mouseCol_ = colAtPx(pos.x());
    if (mouseRow_ < 0 || mouseCol_ < 0)
        mouseRow_ = mouseCol_ = -1;
}

// ---- painting ----

void GridView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const GridModel &m = *model_;
    const QRect all = viewport()->rect();
    p.fillRect(all, toQColor(m.BackColorBkg()));
    if (m.Rows() == 0 || m.Cols() == 0)
        return;
    forms::guard([&] {
        const int fw = std::min(fixedWidthPx(), all.width());
        const int fh = std::min(fixedHeightPx(), all.height());
        // The rows and columns in sight, scrollable ones from TopRow/LeftCol.
        int rEnd = topRow_;
        while (rEnd < m.Rows() && rowTopPx(rEnd) < all.height())
            ++rEnd;
        int cEnd = leftCol_;
        while (cEnd < m.Cols() && colLeftPx(cEnd) < all.width())
            ++cEnd;
        const int fr = m.FixedRows(), fc = m.FixedCols();
        const int sr = std::max(topRow_, fr), sc = std::max(leftCol_, fc);
        // The four parts of the window (fixed corner, fixed rows, fixed
        // columns, scrolling cells) are blocks of the one grid painter, the
        // same that draws the grid on paper. Merged ranges reach across a
        // whole part, so a range scrolled half out of sight keeps its text
        // where it was; they never cross from fixed into scrolling cells.
        GridPainter painter(m);
        const double tx = forms::Screen::TwipsPerPixelX(), ty = forms::Screen::TwipsPerPixelY();
        p.save();
        p.scale(1 / tx, 1 / ty);
        auto part = [&](const QRect &clip, int r1, int r2, int c1, int c2, bool fixedRows, bool fixedCols) {
            if (clip.isEmpty() || r1 >= r2 || c1 >= c2)
                return;
            GridPaintOptions o;
            o.selection = true;
            o.hasFocus = hasFocus() || isEditing();
            o.focusRect = !fixedRows && !fixedCols && hasFocus() && !isEditing();
            o.sortCol = fixedRows ? sortCol_ : -1;
            o.sortOrder = sortOrder_;
            o.frame = false;
            o.fitText = false;
            o.rangeLimits = GridBlock{fixedRows ? 0 : fr, fixedCols ? 0 : fc, fixedRows ? fr - 1 : m.Rows() - 1,
                                      fixedCols ? fc - 1 : m.Cols() - 1};
            p.save();
            p.setClipRect(QRectF(clip.x() * tx, clip.y() * ty, clip.width() * tx, clip.height() * ty));
            painter.paint(p, GridBlock{r1, c1, r2 - 1, c2 - 1}, QPointF(clip.x() * tx, clip.y() * ty), o);
            p.restore();
        };
        part(QRect(0, 0, fw, fh), 0, fr, 0, fc, true, true);
        part(QRect(fw, 0, all.width() - fw, fh), 0, fr, sc, cEnd, true, false);
        part(QRect(0, fh, fw, all.height() - fh), sr, rEnd, 0, fc, false, true);
        part(QRect(fw, fh, all.width() - fw, all.height() - fh), sr, rEnd, sc, cEnd, false, false);
        p.restore();

        // Where a dragged column or row would go.
        if (drag_ && drag_->kind == Drag::MoveCol && drag_->target >= 0) {
            const int x = drag_->target > drag_->index ? colLeftPx(drag_->target + 1) - 1 : colLeftPx(drag_->target);
            p.fillRect(QRect(x - 1, 0, 3, all.height()), Qt::red);
        }
        if (drag_ && drag_->kind == Drag::MoveRow && drag_->target >= 0) {
            const int y = drag_->target > drag_->index ? rowTopPx(drag_->target + 1) - 1 : rowTopPx(drag_->target);
            p.fillRect(QRect(0, y - 1, all.width(), 3), Qt::red);
        }
    });
}

void GridView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    forms::guard([this] {
        if (isVisible())
            model_->setWidth(forms::Screen::twipsX(width()));
        topRow_ = std::clamp(topRow_, firstScrollRow(), std::max(firstScrollRow(), maxTopRow()));
        leftCol_ = std::clamp(leftCol_, firstScrollCol(), std::max(firstScrollCol(), maxLeftCol()));
        updateScrollBars();
        if (isEditing()) {
            const QRect r = cellRect(editRow_, editCol_);
            if (QWidget *ed = editorWidget())
                ed->setGeometry(r);
        }
    });
}

void GridView::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void GridView::hideEvent(QHideEvent *e)
{
    // A hidden grid gets no release: a row drag ends here, where it began.
    leftHeld_ = false;
    if (drag_ && (drag_->kind == Drag::MoveRow || (drag_->kind == Drag::RowPress && drag_->fromHandler))) {
        const int from = drag_->index;
        drag_.reset();
        viewport()->unsetCursor();
        forms::guard([&] { emit AfterRowMove(from, from); });
    } else {
        drag_.reset();
    }
    QAbstractScrollArea::hideEvent(e);
}

// ---- current cell ----

void GridView::checkRowColChange()
{
    if (quietRowCol_)
        return;
    const int r = model_->Row(), c = model_->Col();
    if (r == lastRow_ && c == lastCol_)
        return;
    const int oldRow = lastRow_, oldCol = lastCol_;
    lastRow_ = r;
    lastCol_ = c;
    emit AfterRowColChange(oldRow, oldCol, r, c);
}

void GridView::moveCurrent(int r, int c, bool extend)
{
    GridModel &m = *model_;
    if (isEditing())
        FinishEditing();
    // Selecting by rows or columns extends only along the rows or columns.
    if (extend && m.SelectionMode() == SelByRow)
        m.Select(m.Row(), m.Col(), r, m.Col());
    else if (extend && m.SelectionMode() == SelByColumn)
        m.Select(m.Row(), m.Col(), m.Row(), c);
    else if (extend)
        m.Select(m.Row(), m.Col(), r, c);
    else
        m.Select(r, c);
    ShowCell(r, c);
    checkRowColChange();
    viewport()->update();
}

int GridView::nextVisibleRow(int r, int step) const
{
    const GridModel &m = *model_;
    return nextShown(r, step, m.FixedRows(), m.Rows(), [&](int i) { return m.rowExtent(i); });
}

int GridView::nextVisibleCol(int c, int step) const
{
    const GridModel &m = *model_;
    return nextShown(c, step, m.FixedCols(), m.Cols(), [&](int i) { return m.colExtent(i); });
}

// ---- mouse ----

int GridView::resizeColumnAt(const QPoint &pos) const
{
    const GridModel &m = *model_;
    if (!(m.AllowUserResizing() & ResizeColumns) || pos.y() >= fixedHeightPx())
        return -1;
    // The column whose right edge is nearest the pointer, within the margin.
    int c = colAtPx(pos.x());
    if (c < 0) {
        c = m.Cols() - 1;
        while (c >= 0 && m.colExtent(c) == 0)
            --c;
        if (c < 0)
            return -1;
    }
    const int right = colLeftPx(c) + px(m.colLeft(c + 1)) - px(m.colLeft(c));
    if (std::abs(pos.x() - right) <= kResizeMargin)
        return c;
    if (std::abs(pos.x() - colLeftPx(c)) <= kResizeMargin) {
        int prev = c - 1;
        while (prev >= 0 && m.colExtent(prev) == 0)
            --prev;
        if (prev >= 0 && (c >= m.FixedCols()) == (prev >= m.FixedCols()))
            return prev;
    }
    return -1;
}

bool GridView::outlineButtonAt(const QPoint &pos, int r, int c) const
{
    const GridModel &m = *model_;
    if (m.OutlineBar() == 0 || c != m.OutlineCol() || !m.IsSubtotal(r))
        return false;
    const QRect rect = cellRect(r, c);
    return !rect.isEmpty() && pos.x() >= rect.left() && pos.x() < rect.left() + kTextMargin + kOutlineButton + 2;
}

void GridView::mousePressEvent(QMouseEvent *e)
{
    forms::guard([&] { handlePress(e); });
}

void GridView::mouseMoveEvent(QMouseEvent *e)
{
    forms::guard([&] { handleMove(e); });
}

void GridView::mouseReleaseEvent(QMouseEvent *e)
{
    forms::guard([&] { handleRelease(e); });
}

void GridView::mouseDoubleClickEvent(QMouseEvent *e)
{
    forms::guard([&] {
        updateMouseCell(e->position().toPoint());
        releaseEndsDblClick_ = true;
        const QPointer<GridView> alive(this);
        emit DblClick();
        if (!alive)
            return;
        const GridModel &m = *model_;
        if (e->button() == Qt::LeftButton && m.Editable() == EditKbdMouse && mouseRow_ == m.Row() &&
            mouseCol_ == m.Col() && m.ColDataType(m.Col()) != DTBoolean)
            beginEdit(QString(), true);
    });
}

void GridView::handlePress(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    updateMouseCell(pos);
    setFocus(Qt::MouseFocusReason);
    forms::MouseArgs a = forms::mouseArgs(e);
    const QPointF t = twipsOf(pos);
    a.X = float(t.x());
    a.Y = float(t.y());
    bool cancel = false;
    if (e->button() == Qt::LeftButton)
        leftHeld_ = true;
    dragRowRan_ = false;
    // A handler may close or delete the view: after each event the view
    // checks that it is still there before it goes on.
    const QPointer<GridView> alive(this);
    const int pressRow = mouseRow_, pressCol = mouseCol_;
    emit BeforeMouseDown(a.Button, a.Shift, a.X, a.Y, cancel);
    if (!alive)
        return;
    // A handler that started a row drag keeps the press for it.
    if (dragRowRan_) {
        mouseRow_ = pressRow;
        mouseCol_ = pressCol;
        emit MouseDown(a.Button, a.Shift, a.X, a.Y);
        return;
    }
    drag_.reset();
    GridModel &m = *model_;
    if (!cancel && e->button() == Qt::LeftButton && m.Rows() > 0 && m.Cols() > 0) {
        if (isEditing()) {
            FinishEditing();
            if (!alive)
                return;
        }
        const int r = mouseRow_, c = mouseCol_;
        const int resizeCol = resizeColumnAt(pos);
        auto startDrag = [&](Drag::Kind kind, int index, int size) {
            drag_ = std::make_unique<Drag>();
            drag_->kind = kind;
            drag_->index = index;
            drag_->start = pos;
            drag_->startSize = size;
        };
        if (resizeCol >= 0) {
            startDrag(Drag::ResizeCol, resizeCol, m.colExtent(resizeCol));
        } else if (r >= 0 && r < m.FixedRows() && c >= m.FixedCols() && (m.ExplorerBar() & (ExSort | ExMove))) {
            startDrag(Drag::HeaderPress, c, 0);
        } else if (r >= m.FixedRows() && c >= 0 && outlineButtonAt(pos, r, c)) {
            const bool collapse = !m.IsCollapsed(r);
            m.setIsCollapsed(r, collapse);
            emit AfterCollapse(r, collapse ? 2 : 0);
            if (!alive)
                return;
        } else if (r >= m.FixedRows() && c >= 0 && (m.AllowUserResizing() & ResizeRows) && c < m.FixedCols() &&
                   std::abs(pos.y() - (rowTopPx(r) + py(m.rowTop(r + 1)) - py(m.rowTop(r)))) <= kResizeMargin) {
            startDrag(Drag::ResizeRow, r, m.rowExtent(r));
        } else if (rowMoving_ && r >= m.FixedRows() && c >= 0 && (c < m.FixedCols() || m.FixedCols() == 0)) {
            startDrag(Drag::RowPress, r, 0);
        } else if (r >= m.FixedRows() && c >= m.FixedCols()) {
            const bool wasCurrent = r == m.Row() && c == m.Col();
            moveCurrent(r, c, e->modifiers() & Qt::ShiftModifier);
            if (!alive)
                return;
            startDrag(Drag::Select, r, 0);
            if (m.Editable() == EditKbdMouse && m.ColDataType(c) == DTBoolean)
                toggleCheck(r, c);
            else if (wasCurrent && m.Editable() == EditKbdMouse && !m.editComboList(r, c).isEmpty())
                beginEdit(QString(), true);
            if (!alive)
                return;
        }
    }
    // The host reads the pressed cell in MouseDown, whatever the grid did.
    mouseRow_ = pressRow;
    mouseCol_ = pressCol;
    emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void GridView::handleMove(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    updateMouseCell(pos);
    GridModel &m = *model_;
    const QPointer<GridView> alive(this);
    // A release the grid never saw (taken by a window opened meanwhile) ends
    // a held button, and a row drag with it.
    if (!(e->buttons() & Qt::LeftButton)) {
        leftHeld_ = false;
        if (drag_ && drag_->fromHandler) {
            const int from = drag_->index;
            drag_.reset();
            viewport()->unsetCursor();
            emit AfterRowMove(from, from);
            if (!alive)
                return;
        }
    }
    if (drag_ && (e->buttons() & Qt::LeftButton)) {
        Drag &d = *drag_;
        const QPoint delta = pos - d.start;
        // Selecting or moving past an edge scrolls a row or column that way.
        if (d.kind == Drag::Select || d.kind == Drag::MoveRow) {
            if (pos.y() >= viewport()->height())
                scrollTo(topRow_ + 1, leftCol_);
            else if (pos.y() < fixedHeightPx() && topRow_ > m.FixedRows())
                scrollTo(topRow_ - 1, leftCol_);
        }
        if (d.kind == Drag::Select || d.kind == Drag::MoveCol) {
            if (pos.x() >= viewport()->width())
                scrollTo(topRow_, leftCol_ + 1);
            else if (pos.x() < fixedWidthPx() && leftCol_ > m.FixedCols())
                scrollTo(topRow_, leftCol_ - 1);
        }
        // A BeforeScroll handler may have closed the view or ended the drag.
        if (!alive || !drag_)
            return;
        switch (d.kind) {
        case Drag::Select: {
            const int r = rowAtPx(std::clamp(pos.y(), fixedHeightPx(), viewport()->height() - 1));
            const int c = colAtPx(std::clamp(pos.x(), fixedWidthPx(), viewport()->width() - 1));
            if (r >= m.FixedRows() && c >= m.FixedCols()) {
                const int mode = m.SelectionMode();
                const int rs = mode == SelByColumn ? m.Row() : r, cs = mode == SelByRow ? m.Col() : c;
                if (rs != m.RowSel() || cs != m.ColSel())
                    m.Select(m.Row(), m.Col(), rs, cs);
            }
            break;
        }
        case Drag::ResizeCol:
            m.setColWidth(d.index, std::max(0, d.startSize + forms::Screen::twipsX(delta.x())));
            break;
        case Drag::ResizeRow:
            m.setRowHeight(d.index, std::max(0, d.startSize + forms::Screen::twipsY(delta.y())));
            break;
        case Drag::HeaderPress:
            if ((m.ExplorerBar() & ExMove) && std::abs(delta.x()) >= QApplication::startDragDistance())
                d.kind = Drag::MoveCol;
            break;
        case Drag::RowPress:
            if (std::abs(delta.y()) >= QApplication::startDragDistance())
                d.kind = Drag::MoveRow;
            break;
        default: break;
        }
        if (d.kind == Drag::MoveCol) {
            int c = colAtPx(std::clamp(pos.x(), fixedWidthPx(), viewport()->width() - 1));
            if (c < 0)
                c = m.Cols() - 1;
            d.target = std::max(c, m.FixedCols());
            viewport()->update();
        } else if (d.kind == Drag::MoveRow) {
            // Over a fixed row or outside the rows the drop moves nothing.
            const int r = rowAtPx(pos.y());
            d.target = r >= m.FixedRows() ? r : -1;
            viewport()->update();
        }
    } else if (!drag_) {
        viewport()->setCursor(resizeColumnAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    forms::MouseArgs a = forms::mouseArgs(e);
    const QPointF t = twipsOf(pos);
    emit MouseMove(a.Button, a.Shift, float(t.x()), float(t.y()));
}

void GridView::handleRelease(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    updateMouseCell(pos);
    std::unique_ptr<Drag> d = std::move(drag_);
    GridModel &m = *model_;
    int moved = -1;
    if (e->button() == Qt::LeftButton)
        leftHeld_ = false;
    if (d && e->button() == Qt::LeftButton) {
        switch (d->kind) {
        case Drag::ResizeCol: emit AfterUserResize(-1, d->index); break;
        case Drag::ResizeRow: emit AfterUserResize(d->index, -1); break;
        case Drag::HeaderPress:
            if (m.ExplorerBar() & ExSort)
                sortByHeader(d->index);
            break;
        case Drag::MoveCol:
            if (d->target >= 0 && d->target != d->index && d->index < m.Cols() && d->target < m.Cols()) {
                m.setColPosition(d->index, d->target);
                emit AfterMoveColumn(d->index, d->target);
            }
            break;
        case Drag::RowPress:
            // A row pressed and not dragged becomes the current row.
            if (hasScrollableCells() && d->index < m.Rows())
                moveCurrent(d->index, std::clamp(m.Col(), m.FixedCols(), m.Cols() - 1), false);
            break;
        case Drag::MoveRow:
            if (d->target >= 0 && d->target != d->index && d->index < m.Rows() && d->target < m.Rows()) {
                m.setRowPosition(d->index, d->target);
                moved = d->target;
                if (hasScrollableCells())
                    m.Select(d->target, std::clamp(m.Col(), m.FixedCols(), m.Cols() - 1));
                checkRowColChange();
            }
            break;
        default: break;
        }
        viewport()->update();
    }
    const QPointer<GridView> alive(this);
    // Every row drag ends with AfterRowMove, also when nothing moved, so the
    // host can put back what it showed while the row was dragged.
    if (d && e->button() == Qt::LeftButton &&
        (d->kind == Drag::MoveRow || (d->kind == Drag::RowPress && d->fromHandler))) {
        if (d->fromHandler)
            viewport()->unsetCursor();
        emit AfterRowMove(d->index, moved >= 0 ? moved : d->index);
        if (!alive)
            return;
    }
    forms::MouseArgs a = forms::mouseArgs(e);
    const QPointF t = twipsOf(pos);
    emit MouseUp(a.Button, a.Shift, float(t.x()), float(t.y()));
    if (!alive)
        return;
    // The release that ends a double click raises no second Click.
    const bool dbl = std::exchange(releaseEndsDblClick_, false);
    if (e->button() == Qt::LeftButton && viewport()->rect().contains(pos) && !dbl)
        emit Click();
}

bool GridView::DragRow(int r, const QCursor &cursor)
{
    GridModel &m = *model_;
    if (r < 0 || r >= m.Rows())
        throw vb::Error(381, QStringLiteral("行号或列号无效"));
    if (!leftHeld_ || r < m.FixedRows() ||
        (drag_ && (drag_->kind == Drag::MoveRow || drag_->kind == Drag::RowPress) && drag_->fromHandler))
        return false;
    // No loop of its own: the drag lives on in the view's own mouse
    // handling and ends with the release (or with the view).
    dragRowRan_ = true;
    drag_ = std::make_unique<Drag>();
    drag_->kind = Drag::RowPress;
    drag_->index = r;
    drag_->start = lastMousePos_;
    drag_->fromHandler = true;
    if (cursor.shape() != Qt::ArrowCursor || !cursor.pixmap().isNull())
        viewport()->setCursor(cursor);
    return true;
}

void GridView::sortByHeader(int c)
{
    GridModel &m = *model_;
    if (m.Rows() <= m.FixedRows())
        return;
    // The first click sorts ascending, a second click on the same header descending.
    const bool again = sortCol_ == c && sortOrder_ == SortGenericAscending;
    const int order = again ? SortGenericDescending : SortGenericAscending;
    // Sort the scrollable rows by this column (a one-row selection sorts them
    // all) and give the selection back, on the row that moves with the sort.
    int r1 = m.Row(), c1 = m.Col(), r2 = m.RowSel(), c2 = m.ColSel();
    const int sortRow = std::max(m.Row(), m.FixedRows());
    {
        // The selection only passes through the sorted column: no AfterRowColChange for it.
        ++quietRowCol_;
        struct Restore {
            int &n;
            ~Restore() { --n; }
        } restore{quietRowCol_};
        m.Select(sortRow, c, sortRow, c);
        m.setSort(order);
        m.Select(std::min(r1, m.Rows() - 1), c1, std::min(r2, m.Rows() - 1), c2);
    }
    sortCol_ = c;
    sortOrder_ = order;
    checkRowColChange();
    viewport()->update();
    emit AfterSort(c, order);
}

// ---- keyboard ----

void GridView::keyPressEvent(QKeyEvent *e)
{
    forms::guard([&] { handleKey(e); });
}

void GridView::handleKey(QKeyEvent *e)
{
    GridModel &m = *model_;
    if (!hasScrollableCells()) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Keys move from the current cell, or with Shift from the selection's other corner.
    const int fromRow = shift ? m.RowSel() : m.Row();
    const int fromCol = shift ? m.ColSel() : m.Col();
    auto go = [&](int r, int c) { moveCurrent(r, c, shift); };
    const int page = std::max(1, BottomRow() - topRow_);
    // The shown row or column at a key's target, else the nearest one past
    // it, else the nearest one before it; where every one is hidden the
    // current one stays. A hidden or zero-sized cell never becomes current.
    auto shown = [](int target, int step, int first, int count, int from, auto extentOf) {
        if (target >= first && target < count && extentOf(target) > 0)
            return target;
        int n = nextShown(target, step, first, count, extentOf);
        if (n == target)
            n = nextShown(target, -step, first, count, extentOf);
        return n == target ? from : n;
    };
    auto shownRow = [&](int target, int step) {
        return shown(target, step, m.FixedRows(), m.Rows(), fromRow, [&](int i) { return m.rowExtent(i); });
    };
    auto shownCol = [&](int target, int step) {
        return shown(target, step, m.FixedCols(), m.Cols(), fromCol, [&](int i) { return m.colExtent(i); });
    };
    switch (e->key()) {
    case Qt::Key_Up: go(nextVisibleRow(fromRow, -1), fromCol); return;
    case Qt::Key_Down: go(nextVisibleRow(fromRow, 1), fromCol); return;
    case Qt::Key_Left: go(fromRow, nextVisibleCol(fromCol, -1)); return;
    case Qt::Key_Right: go(fromRow, nextVisibleCol(fromCol, 1)); return;
    case Qt::Key_PageUp: go(shownRow(std::max(m.FixedRows(), fromRow - page), -1), fromCol); return;
    case Qt::Key_PageDown: go(shownRow(std::min(m.Rows() - 1, fromRow + page), 1), fromCol); return;
    case Qt::Key_Home: go(ctrl ? shownRow(m.FixedRows(), 1) : fromRow, shownCol(m.FixedCols(), 1)); return;
    case Qt::Key_End: go(ctrl ? shownRow(m.Rows() - 1, -1) : fromRow, shownCol(m.Cols() - 1, -1)); return;
    case Qt::Key_F2: EditCell(); return;
    default: break;
    }
    int16_t ascii = forms::keyAscii(e);
    if (ascii == 0) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    emit KeyPress(ascii);
    if (ascii < 32 || m.Editable() == EditNone)
        return;
    if (m.ColDataType(m.Col()) == DTBoolean) {
        if (ascii == ' ')
            toggleCheck(m.Row(), m.Col());
        return;
    }
    beginEdit(QString(QChar(char16_t(ascii))), false);
}

void GridView::inputMethodEvent(QInputMethodEvent *e)
{
    // Text from an input method (Chinese typed through it) starts an edit as
    // a typed character does; the host's KeyPress sees its first character.
    forms::guard([&] {
        GridModel &m = *model_;
        const QString text = e->commitString();
        if (text.isEmpty() || !hasScrollableCells() || isEditing())
            return;
        int16_t ascii = int16_t(text.at(0).unicode());
        emit KeyPress(ascii);
        if (ascii == 0 || m.Editable() == EditNone || m.ColDataType(m.Col()) == DTBoolean)
            return;
        beginEdit(QString(QChar(char16_t(ascii))) + text.mid(1), false);
    });
    e->accept();
}

QVariant GridView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        const QRect r = cellRect(model_->Row(), model_->Col());
        return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

// ---- editing ----

bool GridView::canEdit(int r, int c) const
{
    const GridModel &m = *model_;
    return m.Editable() != EditNone && r >= m.FixedRows() && c >= m.FixedCols() && r < m.Rows() && c < m.Cols() &&
           m.rowExtent(r) > 0 && m.colExtent(c) > 0;
}

bool GridView::isEditing() const { return lineEditor_ || comboEditor_; }

QWidget *GridView::editorWidget() const
{
    if (lineEditor_)
        return lineEditor_;
    if (comboEditor_)
        return comboEditor_;
    return nullptr;
}

QString GridView::EditText() const
{
    if (lineEditor_)
        return lineEditor_->text();
    if (comboEditor_)
        return comboEditor_->currentText();
    return {};
}

void GridView::setEditText(const QString &v)
{
    if (lineEditor_)
        lineEditor_->setText(v);
    else if (comboEditor_ && comboEditor_->isEditable())
        comboEditor_->setEditText(v);
    else if (comboEditor_) {
        const int i = comboEditor_->findText(v);
        if (i >= 0)
            comboEditor_->setCurrentIndex(i);
    }
}

void GridView::EditCell()
{
    GridModel &m = *model_;
    if (!hasScrollableCells())
        return;
    if (m.ColDataType(m.Col()) == DTBoolean) {
        toggleCheck(m.Row(), m.Col());
        return;
    }
    beginEdit(QString(), false);
}

void GridView::toggleCheck(int r, int c)
{
    if (!canEdit(r, c))
        return;
    bool cancel = false;
    emit BeforeEdit(r, c, cancel);
    if (cancel)
        return;
    GridModel &m = *model_;
    if (r >= m.Rows() || c >= m.Cols())
        return;
    const bool checked = m.cellRender(r, c).checkState == 1;
    m.setTextMatrix(r, c, toggledCheckText(m.TextMatrix(r, c), !checked));
    emit AfterEdit(r, c);
}

void GridView::beginEdit(const QString &typed, bool byMouse)
{
    if (isEditing())
        return;
    GridModel &m = *model_;
    const int r = m.Row(), c = m.Col();
    if (!canEdit(r, c))
        return;
    bool cancel = false;
    emit BeforeEdit(r, c, cancel);
    if (cancel || m.Row() != r || m.Col() != c || !canEdit(r, c))
        return;
    ShowCell(r, c);
    const QRect rect = cellRect(r, c);
    if (rect.isEmpty())
        return;
    const QString list = m.editComboList(r, c);
    const ComboList parsed = ComboList::parse(list);
    const CellRender cr = m.cellRender(r, c);
    const QString current = m.TextMatrix(r, c);
    editRow_ = r;
    editCol_ = c;
    if (!parsed.items.empty()) {
        auto *combo = new QComboBox(viewport());
        combo->setEditable(parsed.editable);
        if (combo->lineEdit())
            combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Items of several fields drop down as a table, one column per
        // field, so the fields line up; the closed box shows the column the
        // list names.
        int fields = 1;
        for (const ComboItem &item : parsed.items)
            fields = std::max(fields, int(item.columns.size()));
        if (fields > 1) {
            auto *table = new QStandardItemModel(0, fields, combo);
            for (const ComboItem &item : parsed.items) {
                QList<QStandardItem *> row;
                for (int k = 0; k < fields; ++k) {
                    auto *cell = new QStandardItem(item.columns.value(k));
                    cell->setData(item.value, Qt::UserRole);
                    row << cell;
                }
                table->appendRow(row);
            }
            auto *popup = new QTreeView(combo);
            popup->setHeaderHidden(true);
            popup->setRootIsDecorated(false);
            popup->setItemsExpandable(false);
            popup->setAllColumnsShowFocus(true);
            combo->setModel(table);
            combo->setView(popup);
            combo->setModelColumn(std::clamp(parsed.items.front().displayColumn, 0, fields - 1));
            for (int k = 0; k < fields; ++k)
                popup->resizeColumnToContents(k);
        } else {
            for (const ComboItem &item : parsed.items)
                combo->addItem(item.columns.value(0), item.value);
        }
        const int index = combo->findData(current);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (parsed.editable)
            combo->setEditText(typed.isEmpty() ? current : typed);
        else
            combo->setCurrentIndex(-1);
        // A typed character picks the first item that starts with it.
        if (!parsed.editable && !typed.isEmpty()) {
            const int first = combo->findText(typed, Qt::MatchStartsWith);
            if (first >= 0)
                combo->setCurrentIndex(first);
        }
        combo->setFont(fontOf(cr.font));
        combo->setGeometry(rect);
        combo->installEventFilter(this);
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, forms::guarded([this](int i) {
                    if (comboEditor_ && i >= 0)
                        commitEdit(comboEditor_->itemData(i).toString());
                }));
        comboEditor_ = combo;
        combo->show();
        combo->setFocus(Qt::OtherFocusReason);
        if (byMouse)
            combo->showPopup();
    } else {
        auto *line = new QLineEdit(viewport());
        // A cell holds texts of any length; the editor's default limit of
        // 32,767 characters would cut a longer one when it is committed.
        line->setMaxLength(std::numeric_limits<int>::max());
        line->setFrame(false);
        line->setFont(fontOf(cr.font));
        line->setAlignment(qtAlignment(cr.alignment) & Qt::AlignHorizontal_Mask);
        line->setGeometry(rect.adjusted(1, 1, -1, -1));
        if (typed.isEmpty()) {
            line->setText(current);
            line->selectAll();
        } else {
            line->setText(typed);
        }
        line->installEventFilter(this);
        lineEditor_ = line;
        line->show();
        line->setFocus(Qt::OtherFocusReason);
    }
    viewport()->update();
}

QString GridView::editorValue() const
{
    if (lineEditor_)
        return lineEditor_->text();
    if (comboEditor_) {
        const int i = comboEditor_->currentIndex();
        if (comboEditor_->isEditable()) {
            // A typed text that matches an item stands for the item's value.
            const QString text = comboEditor_->currentText();
            const int found = comboEditor_->findText(text);
            return found >= 0 ? comboEditor_->itemData(found).toString() : text;
        }
        if (i >= 0)
            return comboEditor_->itemData(i).toString();
        return model_->TextMatrix(editRow_, editCol_);
    }
    return {};
}

void GridView::FinishEditing(bool cancel)
{
    if (!isEditing())
        return;
    if (cancel)
        closeEditor();
    else
        commitEdit(editorValue());
}

void GridView::commitEdit(const QString &value)
{
    const int r = editRow_, c = editCol_;
    closeEditor();
    GridModel &m = *model_;
    if (r < 0 || c < 0 || r >= m.Rows() || c >= m.Cols())
        return;
    m.setTextMatrix(r, c, value);
    emit AfterEdit(r, c);
}

void GridView::closeEditor()
{
    if (!isEditing())
        return;
    closingEditor_ = true;
    QWidget *ed = editorWidget();
    const bool hadFocus = ed->hasFocus() || ed->isAncestorOf(QApplication::focusWidget());
    lineEditor_ = nullptr;
    comboEditor_ = nullptr;
    ed->removeEventFilter(this);
    if (auto *combo = qobject_cast<QComboBox *>(ed); combo && combo->lineEdit())
        combo->lineEdit()->removeEventFilter(this);
    ed->hide();
    ed->deleteLater();
    editRow_ = editCol_ = -1;
    closingEditor_ = false;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool GridView::eventFilter(QObject *watched, QEvent *e)
{
    // The editor, or the text box of a list editor that takes typing.
    const bool fromEditor = watched == editorWidget() || (comboEditor_ && watched == comboEditor_->lineEdit());
    if (!fromEditor || !watched)
        return QAbstractScrollArea::eventFilter(watched, e);
    bool handled = false;
    forms::guard([&] {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            GridModel &m = *model_;
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                FinishEditing();
                handled = true;
                break;
            case Qt::Key_Escape:
                FinishEditing(true);
                handled = true;
                break;
            case Qt::Key_Tab:
                FinishEditing();
                moveCurrent(m.Row(), nextVisibleCol(m.Col(), 1), false);
                handled = true;
                break;
            case Qt::Key_Up:
            case Qt::Key_Down: {
                const int step = k->key() == Qt::Key_Up ? -1 : 1;
                if (comboEditor_ && !comboEditor_->isEditable()) {
                    // Arrows pick another item without closing the list editor.
                    const int i = std::clamp(comboEditor_->currentIndex() + step, 0, comboEditor_->count() - 1);
                    comboEditor_->setCurrentIndex(i);
                } else if (lineEditor_) {
                    FinishEditing();
                    moveCurrent(nextVisibleRow(m.Row(), step), m.Col(), false);
                }
                handled = true;
                break;
            }
            default: break;
            }
        } else if (e->type() == QEvent::FocusOut && !closingEditor_ && !forms::tearingDown(this)) {
            // An editor losing the focus because the view's window is going
            // commits nothing: the host's handlers may use what is gone.
            auto *f = static_cast<QFocusEvent *>(e);
            // The drop-down of a list editor takes the focus while open.
            const bool listOpen = comboEditor_ && comboEditor_->view() && comboEditor_->view()->isVisible();
            if (f->reason() != Qt::PopupFocusReason && !listOpen)
                FinishEditing();
        }
    });
    return handled || QAbstractScrollArea::eventFilter(watched, e);
}

}  // namespace grid
