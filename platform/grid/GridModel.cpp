/*
 * Implements GridModel, a Qt object that owns all of its content through one GridData held in
 * `d_`. Each setter checks its input first, raising vb::Error 381 for a bad index, 380 for a bad
 * value and 383 for a read-only setting, and only then changes the data. It then marks the lazily
 * rebuilt caches as stale: the outline, row tops, column lefts and merge spans. Finally it
 * notifies views through QEB_GRID_NOTIFY, which sets `pending` instead of emitting while `redraw`
 * is 0; setRedraw later emits a single modelReset for all the held-back changes. Per-cell
 * formatting and data live in shared extra records (ExtraRef), changed only through ExtraEdit so
 * that cells in a range keep sharing them. copyContentFrom and bindRecordset build a new GridData
 * and swap it in at the end, so a throw before the swap leaves the model unchanged.
 */
#include "platform/grid/GridModel.h"
#include "platform/automation/Font.h"
#include "platform/grid/GridData.h"
#include "platform/grid/GridLimits.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace grid {

namespace {

// The grid's limits, shared with the grid file (GridLimits.h).
using limits::kMaxCells;
using limits::kMaxTwips;

// These three raise vb::Error 381 (bad row or column index), 380 (bad property value) and 383
// (read-only property). Being [[noreturn]], each can end a branch or a switch case with no return
// after it.
[[noreturn]] void badIndex() { throw vb::Error(381, QStringLiteral("行号或列号无效")); }
[[noreturn]] void badValue() { throw vb::Error(380, QStringLiteral("属性值无效")); }
[[noreturn]] void readOnly() { throw vb::Error(383, QStringLiteral("属性为只读")); }

// Both bounds are inclusive: checkRange(3, 0, 3) passes and checkRange(4, 0, 3) raises 380.
void checkRange(int v, int lo, int hi)
{
    if (v < lo || v > hi) badValue();
}

// Padding around a cell's text, in twips: 2 pixels each side across, 1 down.
constexpr int kPadX = 60;
// AutoSize adds these on both sides: 2 * kPadX = 120 twips to a column's measured width and 2 *
// kPadY = 60 twips to a row's measured height.
constexpr int kPadY = 30;

// The four edges of a cell as one value (Cell setting CpBorders):
// "width,colour;width,colour;width,colour;width,colour" for the left, top,
// right and bottom edge, widths 0..2 pixels, colours as decimal OLE colours.
QString bordersText(const CellBorders &b)
{
    // Each colour is written as a signed 32-bit decimal, so 0x80000005 comes out as -2147483643;
    // parseBorders accepts that form and maps it back to the same OleColor.
    QStringList parts;
    for (const BorderEdge *e : {&b.left, &b.top, &b.right, &b.bottom})
        parts << QStringLiteral("%1,%2").arg(e->width).arg(qint64(int32_t(e->color)));
    return parts.join(QLatin1Char(';'));
}

// Needs exactly four ';'-separated parts, each "width,colour", with spaces around the numbers
// allowed. An empty text splits into one part and raises 380; so does any bad part. The result is
// built in a local, so a bad text changes nothing.
CellBorders parseBorders(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 4) badValue();
    CellBorders b;
    BorderEdge *edges[] = {&b.left, &b.top, &b.right, &b.bottom};
    for (int i = 0; i < 4; ++i) {
        const QStringList wc = parts.at(i).split(QLatin1Char(','));
        if (wc.size() != 2) badValue();
        bool okW = false, okC = false;
        const int w = wc.at(0).trimmed().toInt(&okW);
        const qint64 colour = wc.at(1).trimmed().toLongLong(&okC);
        // The colour may be given signed (down to INT32_MIN, as bordersText writes it) or unsigned
        // (up to UINT32_MAX); anything outside both ranges is refused.
        if (!okW || !okC || w < 0 || w > 2 || colour < INT32_MIN || colour > UINT32_MAX) badValue();
        edges[i]->width = w;
        // The cast to uint32_t wraps a negative value back, so -2147483643 becomes 0x80000005.
        edges[i]->color = OleColor(uint32_t(colour));
    }
    return b;
}

// Decides whether a checkbox cell reads as checked. After trimming, "True" in any case is true;
// empty or non-numeric text is false; numeric text is true when its Val is nonzero. So " 0.5 " is
// true, while "0" and "False" are false.
bool isTrueText(const QString &t)
{
    const QString s = t.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (s.isEmpty() || !vb::IsNumeric(vb::Variant(s))) return false;
    return vb::Val(s) != 0;
}

// Changes the extra part of many cells by one rule. Cells that had the same
// record before (and, where the rule reads one, the same other record and
// the same variant of the rule) get the same record after, so a change over
// a range makes one record for each different record it meets, not one per
// cell. A change that leaves nothing of the extra part leaves the cell none.
class ExtraEdit {
public:
    // Looks up the key (old record address, `other` record address, `variant`) in the memo and
    // reuses the stored result when found. Otherwise it copies the old record, or starts from an
    // empty CellExtra, runs `change` on it and stores the outcome. `change` itself is not part of
    // the key, so one ExtraEdit must be used with one rule only; each caller here makes a fresh
    // one per operation.
    template <class Change>
    void apply(CellRec &cell, Change &&change, const ExtraRef &other = ExtraRef(), int variant = 0)
    {
        const CellExtra *before = cell.x.get();
        auto same = [&](const Entry &e) { return e.before.get() == before && e.other.get() == other.get() && e.variant == variant; };
        // Neighbouring cells of a range usually carry the same record, so the last hit is tried
        // before the linear scan of the memo.
        if (last_ < memo_.size() && same(memo_[last_])) {
            cell.x = memo_[last_].after;
            return;
        }
        for (size_t i = 0; i < memo_.size(); ++i)
            if (same(memo_[i])) {
                last_ = i;
                cell.x = memo_[i].after;
                return;
            }
        // A cell without an extra part starts from a default CellExtra, so a rule sees the same
        // starting values whether or not the cell had a record.
        CellExtra value = before ? *before : CellExtra{};
        change(value);
        // A result that isBlank is stored as a null ref, so the cell again carries no extra part
        // and a later `!cell.x` test skips it.
        ExtraRef after = value.isBlank() ? ExtraRef() : ExtraRef(std::move(value));
        // The entries hold their records, so no address in them is reused
        // while they are kept; kept few, so records met once are let go.
        if (memo_.size() >= kKept) memo_.clear();
        // cell.x still holds the old record at this point, since it is only overwritten on the
        // next line. The entry's `before` therefore keeps that record alive while the entry
        // exists.
        memo_.push_back({cell.x, other, variant, after});
        last_ = memo_.size() - 1;
        cell.x = std::move(after);
    }

private:
    // `before` and `other` are held as references so that their records stay alive; `after` is the
    // record handed to every cell that matches this key.
    struct Entry {
        ExtraRef before, other;
        int variant;
        ExtraRef after;
    };
    // When the memo is full it is cleared as a whole. A key met again after a clear then gets a
    // new record, equal in value but not shared with the earlier one.
    static constexpr size_t kKept = 64;
    std::vector<Entry> memo_;
    // Index of the most recent hit. It starts at 0 and is only trusted after the `last_ <
    // memo_.size()` check.
    size_t last_ = 0;
};

}  // namespace

// ---- GridData geometry ----

int GridData::rowHeightOf(int r) const
{
    // A negative stored height means the default. The minimum is applied before the maximum, so
    // when both are set and min > max the maximum wins: height 200 with min 300 and max 250 gives
    // 300, then 250.
    int h = rows[size_t(r)].height < 0 ? kDefaultRowHeight : rows[size_t(r)].height;
    if (rowHeightMin > 0 && h < rowHeightMin) h = rowHeightMin;
    if (rowHeightMax > 0 && h > rowHeightMax) h = rowHeightMax;
    return h;
}

// Columns have no minimum or maximum; a negative stored width, such as the -1 setColWidth allows,
// means the default width.
int GridData::colWidthOf(int c) const
{
    return cols[size_t(c)].width < 0 ? kDefaultColWidth : cols[size_t(c)].width;
}

// Marks each row that a collapsed subtotal above it hides. `open` holds the levels of collapsed
// nodes still in force, and a subtotal at level L ends every open node whose level is L or more.
// Example: collapsed S1 (level 1), A, S2 (level 2), B, open S3 (level 1), C. A, S2 and B are
// hidden; S3 pops level 1, so S3 and C show.
void GridData::ensureOutline() const
{
    if (!outlineDirty) return;
    const size_t n = rows.size();
    collapsedOut.assign(n, 0);
    // Collapsed nodes still open above the current row, by level.
    std::vector<int> open;
    for (size_t r = 0; r < n; ++r) {
        const RowRec &row = rows[r];
        if (row.subtotal) {
            while (!open.empty() && open.back() >= row.level) open.pop_back();
            // A subtotal row is itself hidden by an enclosing collapsed node, but its own
            // collapsed flag hides only the rows after it.
            collapsedOut[r] = !open.empty();
            if (row.collapsed) open.push_back(row.level);
        } else {
            collapsedOut[r] = !open.empty();
        }
    }
    outlineDirty = false;
}

// Builds n + 1 row tops: rowTops[r] is row r's top and rowTops[n] is the total height. Hidden and
// collapsed rows add nothing, so they get zero extent. The outline must be current first, because
// collapsedOut is read here.
void GridData::ensureRowGeometry() const
{
    if (!rowsDirty) return;
    ensureOutline();
    const size_t n = rows.size();
    rowTops.resize(n + 1);
    long long y = 0;
    for (size_t r = 0; r < n; ++r) {
        // Sums in long long and clamps at INT32_MAX so that large grids do not overflow: 3000 rows
        // of 1,000,000 twips reach 3e9, and every top past the limit reads 2147483647.
        rowTops[r] = int(std::min<long long>(y, INT32_MAX));
        if (!rows[r].hidden && !collapsedOut[r]) y += rowHeightOf(int(r));
    }
    rowTops[n] = int(std::min<long long>(y, INT32_MAX));
    rowsDirty = false;
}

// Same scheme as the rows, with n + 1 column lefts and hidden columns taking no width; columns
// have no outline.
void GridData::ensureColGeometry() const
{
    if (!colsDirty) return;
    const size_t n = cols.size();
    colLefts.resize(n + 1);
    long long x = 0;
    for (size_t c = 0; c < n; ++c) {
        colLefts[c] = int(std::min<long long>(x, INT32_MAX));
        if (!cols[c].hidden) x += colWidthOf(int(c));
    }
    colLefts[n] = int(std::min<long long>(x, INT32_MAX));
    colsDirty = false;
}

// ---- construction ----

GridModel::GridModel(QObject *parent) : QObject(parent), d_(std::make_unique<GridData>())
{
    // A new grid is 50 rows by 10 columns. Each row's cells vector is sized to the column count,
    // and setRows, setCols, AddItem and insertRowsBelow all keep that sizing in step.
    d_->cols.resize(10);
    d_->rows.resize(50);
    for (RowRec &r : d_->rows) r.cells.resize(10);
}

GridModel::~GridModel() = default;

// The data pointers are swapped first. Swapping redraw and pending back afterwards returns each
// model's own drawing switch to it, so only the content changes hands.
void GridModel::swapContent(GridModel &other)
{
    std::swap(d_, other.d_);
    // The drawing switch stays with each model; the content moves.
    std::swap(d_->redraw, other.d_->redraw);
    std::swap(d_->pending, other.d_->pending);
    // Both models have all their caches marked stale, so geometry and outline are rebuilt on next
    // use.
    d_->outlineDirty = d_->rowsDirty = d_->colsDirty = true;
    other.d_->outlineDirty = other.d_->rowsDirty = other.d_->colsDirty = true;
    // Each model is notified under its own switch: it is marked pending when drawing is off, and
    // otherwise emits modelReset at once.
    for (GridModel *m : {this, &other}) {
        if (m->d_->redraw == 0)
            m->d_->pending = true;
        else
            emit m->modelReset();
    }
}

// Builds a fresh GridData from the source's settings, columns and rows, then swaps it in, so a
// throw partway through leaves this model as it was. Copying from itself does nothing.
void GridModel::copyContentFrom(const GridModel &source)
{
    if (&source == this) return;
    // As the grid file keeps them: objects are not copied. Cells share their
    // extra parts with the source's.
    auto keep = [](const vb::Variant &v) { return v.type() == vb::VarType::Object ? vb::Variant() : v; };
    const GridData &s = *source.d_;
    auto nd = std::make_unique<GridData>();
    nd->fixedRows = s.fixedRows; nd->fixedCols = s.fixedCols;
    nd->row = s.row; nd->col = s.col; nd->rowSel = s.rowSel; nd->colSel = s.colSel;
    nd->comboList = s.comboList;
    nd->fillStyle = s.fillStyle;
    nd->mergeCells = s.mergeCells;
    nd->rowHeightMin = s.rowHeightMin; nd->rowHeightMax = s.rowHeightMax;
    nd->backColor = s.backColor; nd->foreColor = s.foreColor;
    nd->backColorFixed = s.backColorFixed; nd->foreColorFixed = s.foreColorFixed;
    nd->backColorSel = s.backColorSel; nd->foreColorSel = s.foreColorSel;
    nd->backColorBkg = s.backColorBkg;
    nd->gridColor = s.gridColor; nd->gridColorFixed = s.gridColorFixed;
    nd->sheetBorder = s.sheetBorder;
    nd->gridLines = s.gridLines; nd->gridLinesFixed = s.gridLinesFixed;
    nd->borderStyle = s.borderStyle;
    nd->wordWrap = s.wordWrap; nd->autoResize = s.autoResize; nd->autoSizeMode = s.autoSizeMode;
    nd->explorerBar = s.explorerBar; nd->selectionMode = s.selectionMode;
    nd->allowUserResizing = s.allowUserResizing;
    nd->outlineBar = s.outlineBar; nd->outlineCol = s.outlineCol;
    nd->editable = s.editable; nd->highLight = s.highLight; nd->scrollBars = s.scrollBars;
    nd->font = s.font;
    nd->width = s.width;
    nd->cols = s.cols;
    for (ColRec &c : nd->cols) {
        c.data = keep(c.data);
        // The copied column carries no parsed combo list from the source, only its comboList text.
        c.parsedCombo.reset();
        c.parsedFrom.clear();
    }
    nd->rows.resize(s.rows.size());
    ExtraEdit dropObjects;
    for (size_t r = 0; r < s.rows.size(); ++r) {
        const RowRec &from = s.rows[r];
        RowRec &to = nd->rows[r];
        to.height = from.height;
        to.hidden = from.hidden;
        to.mergeRow = from.mergeRow;
        to.subtotal = from.subtotal;
        to.collapsed = from.collapsed;
        to.level = from.level;
        to.data = keep(from.data);
        // Copying the cells vector copies their ExtraRefs, so the new cells share their extra
        // records with the source's cells.
        to.cells = from.cells;
        // Only cells whose extra data is an object get a new record. Because a single ExtraEdit is
        // used, cells that shared a record in the source still share the new one.
        for (CellRec &cell : to.cells)
            if (cell.x && cell.x->data.type() == vb::VarType::Object)
                dropObjects.apply(cell, [](CellExtra &x) { x.data = vb::Variant(); });
    }
    // The text measurer and the drawing switch stay this model's own; they are not taken from the
    // source.
    nd->measurer = d_->measurer;
    nd->redraw = d_->redraw;
    nd->pending = d_->redraw == 0;
    std::swap(d_, nd);
    if (d_->redraw != 0) emit modelReset();
}

// ---- notification helpers ----

#define QEB_GRID_NOTIFY(expr)          \
    do {                               \
        if (d_->redraw == 0)           \
            d_->pending = true;        \
        else                           \
            emit expr;                 \
    } while (0)

// Used after rows are added, removed, moved or re-outlined: the outline, the row tops and the
// merge spans all depend on the rows' order and flags.
static void touchRows(GridData &d)
{
    d.outlineDirty = d.rowsDirty = true;
    d.merges.invalidate();
}
// Used for changes to heights, height limits and hidden flags; these leave the outline and the
// merges alone.
static void touchHeights(GridData &d) { d.rowsDirty = true; }
// Used when columns are added, removed, moved or resized: column lefts and merge spans both depend
// on them.
static void touchCols(GridData &d)
{
    d.colsDirty = true;
    d.merges.invalidate();
}
// Texts, merge flags or the merge setting changed.
static void touchMerges(GridData &d) { d.merges.invalidate(); }

// ---- size and structure ----

int GridModel::Rows() const { return d_->rowCount(); }
int GridModel::Cols() const { return d_->colCount(); }
int GridModel::FixedRows() const { return d_->fixedRows; }
int GridModel::FixedCols() const { return d_->fixedCols; }

void GridModel::setRows(int v)
{
    // A grid without columns counts its rows alone. With 10 columns, 2,000,001 rows make
    // 20,000,010 cells, which is over kMaxCells and raises 380.
    if (v < 0 || (long long)v * std::max(1, Cols()) > kMaxCells) badValue();
    const int old = Rows();
    if (v == old) return;
    if (v > old) {
        d_->rows.resize(size_t(v));
        // Rows added by the resize have empty cells vectors, so each one is sized to the current
        // column count.
        for (int r = old; r < v; ++r) d_->rows[size_t(r)].cells.resize(size_t(Cols()));
    } else {
        d_->rows.resize(size_t(v));
    }
    // With v = 0, row and rowSel become 0 even though no row exists.
    d_->fixedRows = std::min(d_->fixedRows, v);
    d_->row = std::min(d_->row, std::max(0, v - 1));
    d_->rowSel = std::min(d_->rowSel, std::max(0, v - 1));
    touchRows(*d_);
    if (v > old)
        QEB_GRID_NOTIFY(rowsInserted(old, v - old));
    else
        QEB_GRID_NOTIFY(rowsRemoved(v, old - v));
}

void GridModel::setCols(int v)
{
    if (v < 0 || (long long)v * std::max(1, Rows()) > kMaxCells) badValue();
    const int old = Cols();
    if (v == old) return;
    d_->cols.resize(size_t(v));
    for (RowRec &r : d_->rows) r.cells.resize(size_t(v));
    d_->fixedCols = std::min(d_->fixedCols, v);
    d_->col = std::min(d_->col, std::max(0, v - 1));
    d_->colSel = std::min(d_->colSel, std::max(0, v - 1));
    // An outline column that no longer exists falls back to column 0.
    if (d_->outlineCol >= v) d_->outlineCol = 0;
    touchCols(*d_);
    if (v > old)
        QEB_GRID_NOTIFY(colsInserted(old, v - old));
    else
        QEB_GRID_NOTIFY(colsRemoved(v, old - v));
}

void GridModel::setFixedRows(int v)
{
    // FixedRows may equal Rows, which makes every row fixed. Merge spans are dropped because a
    // span never crosses the border between fixed and scrollable cells.
    checkRange(v, 0, Rows());
    d_->fixedRows = v;
    touchMerges(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

void GridModel::setFixedCols(int v)
{
    checkRange(v, 0, Cols());
    d_->fixedCols = v;
    touchMerges(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

// Index -1 appends; otherwise the index must lie in 0..Rows(). The item is split on tabs: surplus
// parts are ignored and missing ones leave their cells empty.
void GridModel::AddItem(const QString &item, int index)
{
    if (index == -1) index = Rows();
    if (index < 0 || index > Rows()) badIndex();
    if ((long long)(Rows() + 1) * std::max(1, Cols()) > kMaxCells) badValue();
    RowRec row;
    row.cells.resize(size_t(Cols()));
    // A line added inside a merged block merges as the line above it does.
    if (index > 0) row.mergeRow = d_->rows[size_t(index - 1)].mergeRow;
    if (!item.isEmpty()) {
        const QStringList parts = item.split(QLatin1Char('\t'));
        for (int c = 0; c < Cols() && c < parts.size(); ++c) row.cells[size_t(c)].text = parts.at(c);
    }
    d_->rows.insert(d_->rows.begin() + index, std::move(row));
    // The test after insertion skips an append at the end. It only matters for an empty grid:
    // adding the first row at 0 leaves row at 0 instead of moving it to 1.
    if (d_->row >= index && index < Rows() - 1) ++d_->row;
    if (d_->rowSel >= index && index < Rows() - 1) ++d_->rowSel;
    touchRows(*d_);
    QEB_GRID_NOTIFY(rowsInserted(index, 1));
}

// Removing the current row leaves `row` on the row that moved up into its place, or on the last
// row once the clamp applies.
void GridModel::RemoveItem(int index)
{
    if (index < 0 || index >= Rows()) badIndex();
    d_->rows.erase(d_->rows.begin() + index);
    const int n = Rows();
    if (d_->fixedRows > n) d_->fixedRows = n;
    if (d_->row > index) --d_->row;
    if (d_->rowSel > index) --d_->rowSel;
    d_->row = std::clamp(d_->row, 0, std::max(0, n - 1));
    d_->rowSel = std::clamp(d_->rowSel, 0, std::max(0, n - 1));
    touchRows(*d_);
    QEB_GRID_NOTIFY(rowsRemoved(index, 1));
}

namespace {
// Copies the row settings `copy` names from one row onto another (texts stay).
void copySettings(const RowRec &from, RowRec &to, unsigned copy, ExtraEdit &edit)
{
    // Only height, the hidden flag, outline level and the chosen cell parts are copied. Texts,
    // mergeRow, subtotal, collapsed and row data stay as they were.
    if (copy & CopyHeight) to.height = from.height;
    if (copy & CopyHidden) to.hidden = from.hidden;
    if (copy & CopyOutlineLevel) to.level = from.level;
    constexpr unsigned kCellParts = CopyCellData | CopyCellAlignment | CopyCellFont | CopyCellColors | CopyCellBorders;
    if (!(copy & kCellParts)) return;
    // A source cell without an extra part reads as an empty CellExtra, so copying from a plain
    // cell clears the chosen parts in the target.
    static const CellExtra kNone;
    // Cells are paired only up to the shorter of the two rows.
    for (size_t c = 0; c < from.cells.size() && c < to.cells.size(); ++c) {
        const ExtraRef &fromX = from.cells[c].x;
        CellRec &cell = to.cells[c];
        if (!cell.x && !fromX) continue;
        const CellExtra &src = fromX ? *fromX : kNone;
        // The source record is passed as `other`, so two target cells share a result only when
        // both their old records and their sources matched.
        edit.apply(
            cell,
            [&](CellExtra &x) {
                if (copy & CopyCellData) x.data = src.data;
                if (copy & CopyCellAlignment) x.alignment = src.alignment;
                if (copy & CopyCellFont) {
                    x.hasFont = src.hasFont;
                    x.font = src.font;
                }
                if (copy & CopyCellColors) {
                    x.hasBack = src.hasBack;
                    x.back = src.back;
                    x.hasFore = src.hasFore;
                    x.fore = src.fore;
                }
                if (copy & CopyCellBorders) x.borders = src.borders;
            },
            fromX);
    }
}
}  // namespace

void GridModel::insertRowsBelow(int pattern, int count, unsigned copy)
{
    // pattern must be an existing row. count may be 0, which returns after the checks. The new
    // total counts against kMaxCells as in setRows.
    if (pattern < 0 || pattern >= Rows()) badIndex();
    if (count < 0 || (long long)(Rows() + (long long)count) * std::max(1, Cols()) > kMaxCells) badValue();
    if (count == 0) return;
    const int index = pattern + 1;
    // One new row made from the pattern; the others are copies of it that
    // share its cells' extra parts.
    RowRec first;
    {
        const RowRec &p = d_->rows[size_t(pattern)];
        first.cells.resize(size_t(Cols()));
        first.mergeRow = p.mergeRow;
        ExtraEdit edit;
        copySettings(p, first, copy, edit);
    }
    const int before = Rows();
    // The vector insert copies `first` count times, so all the new rows share its cells' extra
    // records.
    d_->rows.insert(d_->rows.begin() + index, size_t(count), first);
    // When the pattern is the last row the rows are appended, and the current row and selection
    // keep their indices. Otherwise anything at or below the insert point moves down by count.
    if (index < before) {
        if (d_->row >= index) d_->row += count;
        if (d_->rowSel >= index) d_->rowSel += count;
    }
    touchRows(*d_);
    QEB_GRID_NOTIFY(rowsInserted(index, count));
}

void GridModel::copyRowSettings(int from, int to, unsigned copy)
{
    if (from < 0 || from >= Rows() || to < 0 || to >= Rows()) badIndex();
    // Copying a row onto itself does nothing and sends no notification.
    if (from == to) return;
    ExtraEdit edit;
    copySettings(d_->rows[size_t(from)], d_->rows[size_t(to)], copy, edit);
    touchRows(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
    QEB_GRID_NOTIFY(cellsChanged(to, 0, to, std::max(0, Cols() - 1)));
}

void GridModel::Clear(int where, int what)
{
    checkRange(where, ClearEverywhere, ClearSelection);
    checkRange(what, ClearEverything, ClearData);
    // An empty grid has nothing to clear, and the selection there could not be read as cells.
    if (Rows() == 0 || Cols() == 0) return;
    int r1 = 0, c1 = 0, r2 = Rows() - 1, c2 = Cols() - 1;
    // "Scrollable" covers every cell outside the fixed rows and columns. When fixedRows equals
    // Rows the row loop is empty and no cellsChanged is sent.
    if (where == ClearScrollable) {
        r1 = d_->fixedRows;
        c1 = d_->fixedCols;
    } else if (where == ClearSelection) {
        GetSelection(r1, c1, r2, c2);
    }
    const bool format = what == ClearEverything || what == ClearFormatting;
    const bool data = what == ClearEverything || what == ClearData;
    ExtraEdit edit;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            CellRec &cell = d_->rows[size_t(r)].cells[size_t(c)];
            if (what == ClearEverything || what == ClearText) cell.text.clear();
            // Cells without an extra part need no record change: text was handled above, and the
            // format and data are already blank.
            if (!cell.x || !(format || data)) continue;
            edit.apply(cell, [&](CellExtra &x) {
                if (format) x.clearFormat();
                if (data) x.data = vb::Variant();
            });
        }
    }
    touchMerges(*d_);
    if (r1 <= r2 && c1 <= c2) QEB_GRID_NOTIFY(cellsChanged(r1, c1, r2, c2));
}

// ---- rows ----

// Checked access: an index outside the grid raises 381. Used as a
// statement, it is only the check.
namespace {
RowRec &rowRef(GridData &d, int r)
{
    if (r < 0 || r >= d.rowCount()) badIndex();
    return d.rows[size_t(r)];
}
ColRec &colRef(GridData &d, int c)
{
    if (c < 0 || c >= d.colCount()) badIndex();
    return d.cols[size_t(c)];
}
// Checks the row before the column; both failures raise 381.
CellRec &cellRef(GridData &d, int r, int c)
{
    RowRec &row = rowRef(d, r);
    colRef(d, c);
    return row.cells[size_t(c)];
}
}  // namespace
// These use the enclosing member's `d_`, so they only work inside GridModel methods. Used as
// statements they serve only to check the index.
#define ROW(r) rowRef(*d_, r)
#define COL(c) colRef(*d_, c)

int GridModel::RowHeight(int r) const
{
    ROW(r);
    // Returns the stored height with the default and the min/max applied, even for a hidden row;
    // rowExtent gives its drawn height, which is 0 when hidden.
    return d_->rowHeightOf(r);
}

void GridModel::setRowHeight(int r, int twips)
{
    // -1 restores the default height, since rowHeightOf treats a negative height as the default.
    if (twips < -1 || twips > kMaxTwips) badValue();
    ROW(r).height = twips;
    touchHeights(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

void GridModel::setRowHeight(int r, double twips)
{
    // NaN and infinities are refused here. A finite value in range is rounded by vb::CLng, and the
    // int overload checks the rounded result again.
    if (!std::isfinite(twips) || twips < -1.5 || twips > kMaxTwips + 0.5) badValue();
    setRowHeight(r, int(vb::CLng(twips)));
}

int GridModel::RowHeightMin() const { return d_->rowHeightMin; }
void GridModel::setRowHeightMin(int twips)
{
    // 0 means no minimum, because rowHeightOf applies the limit only when it is above 0.
    // setRowHeightMax uses 0 the same way.
    checkRange(twips, 0, kMaxTwips);
    d_->rowHeightMin = twips;
    touchHeights(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}
int GridModel::RowHeightMax() const { return d_->rowHeightMax; }
void GridModel::setRowHeightMax(int twips)
{
    checkRange(twips, 0, kMaxTwips);
    d_->rowHeightMax = twips;
    touchHeights(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

bool GridModel::RowHidden(int r) const
{
    // Reads true both for a row hidden by its own flag and for one hidden by a collapsed node
    // above it. A collapsed child therefore still reads true after setRowHidden(r, false).
    if (ROW(r).hidden) return true;
    d_->ensureOutline();
    return d_->collapsedOut[size_t(r)] != 0;
}

void GridModel::setRowHidden(int r, bool v)
{
    ROW(r).hidden = v;
    touchHeights(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

vb::Variant GridModel::RowData(int r) const { return ROW(r).data; }
// Row data is not drawn, so setting it marks nothing stale and sends no notification.
void GridModel::setRowData(int r, const vb::Variant &v) { ROW(r).data = v; }

void GridModel::setRowPosition(int r, int n)
{
    ROW(r);
    if (n < 0 || n >= Rows()) badIndex();
    if (r == n) return;
    auto &rows = d_->rows;
    // Moves row r to position n and shifts the rows between by one. For rows A,B,C,D with r=1 and
    // n=3, the result is A,C,D,B.
    if (r < n)
        std::rotate(rows.begin() + r, rows.begin() + r + 1, rows.begin() + n + 1);
    else
        std::rotate(rows.begin() + n, rows.begin() + r, rows.begin() + r + 1);
    touchRows(*d_);
    QEB_GRID_NOTIFY(rowMoved(r, n));
}

bool GridModel::MergeRow(int r) const { return ROW(r).mergeRow; }
void GridModel::setMergeRow(int r, bool v)
{
    ROW(r).mergeRow = v;
    touchMerges(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

bool GridModel::IsSubtotal(int r) const { return ROW(r).subtotal; }
void GridModel::setIsSubtotal(int r, bool v)
{
    // The subtotal flag changes the outline, so this is a full row touch and not just a height
    // touch.
    ROW(r).subtotal = v;
    touchRows(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

int GridModel::RowOutlineLevel(int r) const { return ROW(r).level; }
void GridModel::setRowOutlineLevel(int r, int level)
{
    // Outline levels run from 0 to limits::kMaxOutlineLevel, the same range the grid file's reader
    // accepts.
    checkRange(level, 0, limits::kMaxOutlineLevel);
    ROW(r).level = level;
    touchRows(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

bool GridModel::IsCollapsed(int r) const { return ROW(r).collapsed; }
void GridModel::setIsCollapsed(int r, bool v)
{
    ROW(r).collapsed = v;
    touchRows(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

void GridModel::Outline(int level)
{
    // Nodes at `level` or deeper collapse, the others open; 0 opens every node.
    for (RowRec &row : d_->rows)
        if (row.subtotal) row.collapsed = level > 0 && row.level >= level;
    // For subtotals at levels 1, 2 and 3, Outline(2) collapses the level 2 and 3 nodes and opens
    // the level 1 node.
    touchRows(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

// ---- columns ----

int GridModel::ColWidth(int c) const
{
    COL(c);
    return d_->colWidthOf(c);
}

void GridModel::setColWidth(int c, int twips)
{
    if (twips < -1 || twips > kMaxTwips) badValue();
    COL(c).width = twips;
    touchCols(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

void GridModel::setColWidth(int c, double twips)
{
    if (!std::isfinite(twips) || twips < -1.5 || twips > kMaxTwips + 0.5) badValue();
    setColWidth(c, int(vb::CLng(twips)));
}

bool GridModel::ColHidden(int c) const { return COL(c).hidden; }
void GridModel::setColHidden(int c, bool v)
{
    COL(c).hidden = v;
    touchCols(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

QString GridModel::ColKey(int c) const { return COL(c).key; }
void GridModel::setColKey(int c, const QString &v) { COL(c).key = v; }

// Keys are not required to be unique: this returns the first column with an equal key, or -1 when
// none has it.
int GridModel::ColIndex(const QString &key) const
{
    for (int c = 0; c < Cols(); ++c)
        if (d_->cols[size_t(c)].key == key) return c;
    return -1;
}

vb::Variant GridModel::ColData(int c) const { return COL(c).data; }
void GridModel::setColData(int c, const vb::Variant &v) { COL(c).data = v; }

QString GridModel::ColFormat(int c) const { return COL(c).format; }
void GridModel::setColFormat(int c, const QString &v)
{
    // The format only changes how cells are displayed, so the column's cells are redrawn but no
    // geometry is marked stale.
    COL(c).format = v;
    QEB_GRID_NOTIFY(cellsChanged(0, c, std::max(0, Rows() - 1), c));
}

int GridModel::ColAlignment(int c) const { return COL(c).alignment; }
void GridModel::setColAlignment(int c, int v)
{
    checkRange(v, LeftTop, General);
    COL(c).alignment = v;
    QEB_GRID_NOTIFY(cellsChanged(0, c, std::max(0, Rows() - 1), c));
}

int GridModel::FixedAlignment(int c) const { return COL(c).fixedAlignment; }
void GridModel::setFixedAlignment(int c, int v)
{
    // -1 means the column has no fixed-row alignment; cellRender then uses ColAlignment for fixed
    // rows too.
    checkRange(v, -1, General);
    COL(c).fixedAlignment = v;
    QEB_GRID_NOTIFY(cellsChanged(0, c, std::max(0, d_->fixedRows - 1), c));
}

int GridModel::ColSort(int c) const { return COL(c).sort; }
void GridModel::setColSort(int c, int v)
{
    checkRange(v, SortNone, SortCustom);
    // Only stored; setSort reads it when called with SortUseColSort, so nothing is redrawn.
    COL(c).sort = v;
}

int GridModel::ColDataType(int c) const { return COL(c).dataType; }
void GridModel::setColDataType(int c, int v)
{
    // Data type codes run from 0 to limits::kMaxDataType.
    checkRange(v, 0, limits::kMaxDataType);
    COL(c).dataType = v;
    QEB_GRID_NOTIFY(cellsChanged(0, c, std::max(0, Rows() - 1), c));
}

QString GridModel::ColComboList(int c) const { return COL(c).comboList; }
void GridModel::setColComboList(int c, const QString &v)
{
    COL(c).comboList = v;
    QEB_GRID_NOTIFY(cellsChanged(0, c, std::max(0, Rows() - 1), c));
}

bool GridModel::MergeCol(int c) const { return COL(c).mergeCol; }
void GridModel::setMergeCol(int c, bool v)
{
    COL(c).mergeCol = v;
    touchMerges(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

int GridModel::ColPosition(int c) const
{
    // Columns are reordered in place, so a column's position is its index; the COL check raises
    // 381 for a bad one.
    COL(c);
    return c;
}

void GridModel::setColPosition(int c, int n)
{
    COL(c);
    if (n < 0 || n >= Cols()) badIndex();
    if (c == n) return;
    // Rotates column c to position n and shifts the columns between by one, in the column records
    // and in every row's cells alike.
    auto move = [&](auto &vec) {
        if (c < n)
            std::rotate(vec.begin() + c, vec.begin() + c + 1, vec.begin() + n + 1);
        else
            std::rotate(vec.begin() + n, vec.begin() + c, vec.begin() + c + 1);
    };
    move(d_->cols);
    for (RowRec &row : d_->rows) move(row.cells);
    // The outline column follows its column.
    int &oc = d_->outlineCol;
    // Example with c=1 and n=3: an outline column at 2 shifts left to 1, and one at 1 moves with
    // its column to 3.
    if (oc == c)
        oc = n;
    else if (c < n && oc > c && oc <= n)
        --oc;
    else if (n < c && oc >= n && oc < c)
        ++oc;
    touchCols(*d_);
    QEB_GRID_NOTIFY(colMoved(c, n));
}

// Puts column from[k] at position k for every k, in one pass over the rows;
// the outline column follows its column. Each row is permuted in place
// along the permutation's cycles, found once, so no row is copied.
static void permuteColumns(GridData &d, const std::vector<int> &from)
{
    // from[k] is the old index of the column that ends up at k. Following k, from[k],
    // from[from[k]] and so on traces one cycle; fixed points are skipped. For from = [2,0,1] the
    // single cycle is 0,2,1.
    std::vector<int> cycles;  // each cycle from its first position on
    std::vector<size_t> ends;
    std::vector<char> seen(from.size(), 0);
    for (size_t k = 0; k < from.size(); ++k) {
        if (seen[k] || from[k] == int(k)) continue;
        for (size_t j = k; !seen[j]; j = size_t(from[j])) {
            seen[j] = 1;
            cycles.push_back(int(j));
        }
        ends.push_back(cycles.size());
    }
    auto permute = [&](auto &vec) {
        size_t begin = 0;
        for (const size_t end : ends) {
            // Each position of the cycle takes what stood at the next one.
            auto first = std::move(vec[size_t(cycles[begin])]);
            // For the cycle 0,2,1 this sets new[0] = old[2], new[2] = old[1] and new[1] = old[0],
            // matching from. Only one element per cycle is held aside.
            for (size_t t = begin; t + 1 < end; ++t)
                vec[size_t(cycles[t])] = std::move(vec[size_t(cycles[t + 1])]);
            vec[size_t(cycles[end - 1])] = std::move(first);
            begin = end;
        }
    };
    permute(d.cols);
    for (RowRec &row : d.rows) permute(row.cells);
    // `from` is a permutation, so the old outline column is found at exactly one position.
    for (size_t k = 0; k < from.size(); ++k)
        if (from[k] == d.outlineCol) {
            d.outlineCol = int(k);
            break;
        }
    touchCols(d);
}

void GridModel::setColPositions(const std::vector<std::pair<int, int>> &moves)
{
    // Every move is checked before anything changes, so a bad index raises 381 and leaves the
    // columns as they were.
    for (const auto &[c, n] : moves) {
        COL(c);
        if (n < 0 || n >= Cols()) badIndex();
    }
    // Where each column ends up as the moves one by one would leave them.
    std::vector<int> from(static_cast<size_t>(Cols()));
    for (size_t k = 0; k < from.size(); ++k) from[k] = int(k);
    bool moved = false;
    // Each move is applied to the running order, so later moves name positions as the earlier ones
    // left them. With 4 columns, (0,2) then (3,0) gives [1,2,0,3], then [3,1,2,0]; all rows are
    // then permuted in a single pass.
    for (const auto &[c, n] : moves) {
        if (c == n) continue;
        moved = true;
        if (c < n)
            std::rotate(from.begin() + c, from.begin() + c + 1, from.begin() + n + 1);
        else
            std::rotate(from.begin() + n, from.begin() + c, from.begin() + c + 1);
    }
    if (!moved) return;
    permuteColumns(*d_, from);
    // colMoved signals are sent in the order the moves were given, one per move that actually
    // moves a column.
    for (const auto &[c, n] : moves)
        if (c != n) QEB_GRID_NOTIFY(colMoved(c, n));
}

void GridModel::setColOrder(const std::vector<int> &from)
{
    const size_t cols = static_cast<size_t>(Cols());
    if (from.size() != cols) badIndex();
    std::vector<char> taken(cols, 0);
    for (const int c : from) {
        // from must name each column exactly once; a wrong length, an out-of-range index or a
        // repeated index raises 381 before any change.
        if (c < 0 || size_t(c) >= cols || taken[size_t(c)]) badIndex();
        taken[size_t(c)] = 1;
    }
    bool moved = false;
    for (size_t k = 0; k < cols && !moved; ++k) moved = from[k] != int(k);
    if (!moved) return;
    permuteColumns(*d_, from);
    for (size_t k = 0; k < cols; ++k)
        if (from[k] != int(k)) QEB_GRID_NOTIFY(colMoved(from[k], int(k)));
}

// ---- cells ----

#define CELL(r, c) cellRef(*d_, r, c)

QString GridModel::TextMatrix(int r, int c) const { return CELL(r, c).text; }

void GridModel::setTextMatrix(int r, int c, const QString &v)
{
    CELL(r, c).text = v;
    // Merged ranges are found by comparing texts, so any text change drops the cached spans.
    touchMerges(*d_);
    QEB_GRID_NOTIFY(cellsChanged(r, c, r, c));
}

// Reads the text through vb::Val; the extra data is not consulted.
double GridModel::ValueMatrix(int r, int c) const { return vb::Val(CELL(r, c).text); }

QString GridModel::displayText(int r, int c) const
{
    const QString &text = CELL(r, c).text;
    // Fixed rows and empty texts are shown as stored; so are boolean columns, whose cells draw as
    // checkboxes.
    if (r < d_->fixedRows || text.isEmpty()) return text;
    const ColRec &col = d_->cols[size_t(c)];
    if (col.dataType == DTBoolean) return text;
    if (!col.comboList.isEmpty()) {
        const grid::ComboList &list = col.combo();
        // A numbered combo list shows the caption of the item matching the text, and text with no
        // matching item as it is. A combo list that is not numbered falls through to the format.
        if (list.numbered) {
            if (const ComboItem *item = list.find(text)) return item->caption();
            return text;
        }
    }
    if (col.format.isEmpty()) return text;
    const vb::Variant value(text);
    try {
        // The numeric test comes first, so in a date column numeric text is formatted as a number.
        // Format errors are swallowed and the raw text is shown.
        if (vb::IsNumeric(value)) return vb::Format(vb::Variant(vb::CDbl(value)), col.format);
        if (col.dataType == DTDate && vb::IsDate(value)) return vb::Format(vb::Variant(vb::CDate(value)), col.format);
    } catch (const vb::Error &) {
    }
    return text;
}

vb::Variant GridModel::cellData(int r, int c) const
{
    const CellRec &cell = CELL(r, c);
    return cell.x ? cell.x->data : vb::Variant();
}

void GridModel::setCellData(int r, int c, const vb::Variant &v)
{
    CellRec &cell = CELL(r, c);
    // Writing Empty to a cell without an extra part leaves it without one. As with setCell's
    // CpData, no notification is sent.
    if (v.isEmpty() && !cell.x) return;
    ExtraEdit().apply(cell, [&](CellExtra &x) { x.data = v; });
}

CellFont GridModel::cellFont(int r, int c) const
{
    const CellRec &cell = CELL(r, c);
    // A cell with no font of its own reads the grid font, so changing the grid font reaches every
    // such cell.
    return cell.x && cell.x->hasFont ? cell.x->font : d_->font;
}

void GridModel::setCellFont(int r1, int c1, int r2, int c2, const CellFont &f)
{
    // A negative r2 or c2 means the single cell given by r1 or c1. The corners may come in either
    // order, and both are checked before any cell changes.
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    CELL(r1, c1);
    CELL(r2, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    ExtraEdit edit;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            edit.apply(d_->rows[size_t(r)].cells[size_t(c)], [&](CellExtra &x) {
                x.hasFont = true;
                x.font = f;
            });
    QEB_GRID_NOTIFY(cellsChanged(r1, c1, r2, c2));
}

int GridModel::cellAlignment(int r, int c) const
{
    const CellRec &cell = CELL(r, c);
    // Only the cell's own alignment is read here, and anything unset reads General. cellRender
    // adds the column's alignment and works out what General means.
    return cell.x && cell.x->alignment != kNoAlignment ? cell.x->alignment : int(General);
}

CellBorders GridModel::cellBorders(int r, int c) const
{
    const CellRec &cell = CELL(r, c);
    return cell.x ? cell.x->borders : CellBorders{};
}

void GridModel::setCellBorders(int r, int c, const CellBorders &b)
{
    CellRec &cell = CELL(r, c);
    // All four widths are checked before the cell changes; colours are not range-checked.
    for (const BorderEdge *e : {&b.left, &b.top, &b.right, &b.bottom})
        if (e->width < 0 || e->width > 2) badValue();
    // A cell without an extra part that is given default borders gets no record.
    if (cell.x || b != CellBorders{}) ExtraEdit().apply(cell, [&](CellExtra &x) { x.borders = b; });
    QEB_GRID_NOTIFY(cellsChanged(r, c, r, c));
}

bool GridModel::hasCellFormat(int r, int c) const
{
    const CellRec &cell = CELL(r, c);
    return cell.x && cell.x->hasFormat();
}

vb::Variant GridModel::Cell(int setting, int r, int c) const
{
    // For an index outside the grid, CELL raises 381 before any setting is read.
    const CellRec &cell = CELL(r, c);
    const CellExtra *x = cell.x.get();
    const CellFont font = cellFont(r, c);
    switch (setting) {
    case CpText: return cell.text;
    case CpAlignment: return int32_t(cellAlignment(r, c));
    case CpChecked:
        // Non-boolean columns and fixed rows read 0; otherwise 1 means checked and 2 unchecked,
        // following isTrueText.
        if (d_->cols[size_t(c)].dataType != DTBoolean || r < d_->fixedRows) return int32_t(0);
        return int32_t(isTrueText(cell.text) ? 1 : 2);
    // Without a colour of its own a cell shows the grid's colour: that is
    // what it reads, so "is this the grid's colour" stays a plain compare.
    case CpBackColor:
        return int32_t(x && x->hasBack ? x->back : (r < d_->fixedRows || c < d_->fixedCols ? d_->backColorFixed : d_->backColor));
    case CpForeColor:
        return int32_t(x && x->hasFore ? x->fore : (r < d_->fixedRows || c < d_->fixedCols ? d_->foreColorFixed : d_->foreColor));
    case CpBorders: return bordersText(x ? x->borders : CellBorders{});
    case CpFont: {
        // A new Font object is made on each read and filled from the cell font by value, so
        // changing it does not change the cell; it has to be written back through CpFont.
        auto f = std::make_shared<automation::Font>(font.name, font.size, font.bold, font.italic);
        f->setUnderline(font.underline);
        f->setStrikethrough(font.strikethrough);
        return vb::Variant(vb::ObjectRef(f));
    }
    case CpFontName: return font.name;
    case CpFontSize: return font.size;
    case CpFontBold: return font.bold;
    case CpFontItalic: return font.italic;
    case CpFontUnderline: return font.underline;
    case CpFontStrikethru: return font.strikethrough;
    case CpValue: return vb::Val(cell.text);
    case CpTextDisplay: return displayText(r, c);
    case CpData: return x ? x->data : vb::Variant();
    case CpCustomFormat: return bool(x && x->hasFormat());
    // Geometry settings are in twips. A hidden or collapsed row or column reports a Width or
    // Height of 0.
    case CpLeft: return int32_t(colLeft(c));
    case CpTop: return int32_t(rowTop(r));
    case CpWidth: return int32_t(colExtent(c));
    case CpHeight: return int32_t(rowExtent(r));
    // badValue is [[noreturn]], so no value is needed after the switch.
    default: badValue();
    }
}

void GridModel::setCell(int setting, int r1, int c1, int r2, int c2, const vb::Variant &v)
{
    // Corners are handled as in setCellFont: a negative end means the start cell, both corners are
    // checked and the order is normalised.
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    CELL(r1, c1);
    CELL(r2, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    if (setting == CpCustomFormat) {
        // Writing False drops the cells' own formatting (colours, font,
        // alignment, borders) and keeps text and data; True changes nothing.
        if (vb::CBool(v)) return;
        ExtraEdit edit;
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) {
                CellRec &cell = d_->rows[size_t(r)].cells[size_t(c)];
                if (cell.x) edit.apply(cell, [](CellExtra &x) { x.clearFormat(); });
            }
        }
        QEB_GRID_NOTIFY(cellsChanged(r1, c1, r2, c2));
        return;
    }
    switch (setting) {
    case CpChecked: case CpValue: case CpTextDisplay:
    case CpLeft: case CpTop: case CpWidth: case CpHeight:
        // readOnly is [[noreturn]], so control never falls through into the writable cases.
        readOnly();
    case CpText: case CpAlignment: case CpBackColor: case CpForeColor: case CpFont: case CpFontName:
    case CpFontSize: case CpFontBold: case CpFontItalic: case CpFontUnderline: case CpFontStrikethru:
    case CpData: case CpBorders:
        break;
    default:
        badValue();
    }
    // Convert once, so a bad value changes nothing.
    QString text;
    int number = 0;
    double size = 0;
    bool flag = false;
    CellFont font;
    CellBorders borders;
    switch (setting) {
    // A Null value is treated as Empty here instead of being passed to vb::CStr.
    case CpText: text = vb::CStr(v.isNull() ? vb::Variant() : v); break;
    case CpBorders: borders = parseBorders(vb::CStr(v)); break;
    case CpAlignment: number = vb::CLng(v); checkRange(number, LeftTop, General); break;
    // Colours are accepted as any Long, with no range check.
    case CpBackColor: case CpForeColor: number = vb::CLng(v); break;
    case CpFont: {
        // Anything but a Font object, including a non-object value, raises TypeMismatch.
        auto f = std::dynamic_pointer_cast<automation::Font>(v.asObject());
        if (!f) throw vb::Error(vb::err::TypeMismatch);
        font = CellFont{f->Name(), f->Size(), f->Bold(), f->Italic(), f->Underline(), f->Strikethrough()};
        break;
    }
    case CpFontName: text = vb::CStr(v); break;
    // NaN fails this test, since every comparison with it is false, and so raises 380 like 0 or a
    // size over 1638.
    case CpFontSize: size = vb::CDbl(v); if (!(size > 0 && size <= limits::kMaxFontSize)) badValue(); break;
    case CpFontBold: case CpFontItalic: case CpFontUnderline: case CpFontStrikethru: flag = vb::CBool(v); break;
    default: break;
    }
    // Text is written straight to the cells below, so the merge spans are dropped once here for
    // the whole range.
    if (setting == CpText) touchMerges(*d_);
    // One rule for every cell of the range: cells that shared a record
    // share the changed one.
    auto change = [&](CellExtra &x) {
        // The first single-part font change copies the grid font into the cell. Setting bold on a
        // plain cell gives it the grid's name and size with bold on, and from then on grid font
        // changes no longer reach that cell.
        auto ownFont = [&]() -> CellFont & {
            if (!x.hasFont) {
                x.font = d_->font;
                x.hasFont = true;
            }
            return x.font;
        };
        switch (setting) {
        case CpAlignment: x.alignment = number; break;
        // Colour 0 is black like any other colour; a cell's own colour
        // goes with Cell 21 = False or a Clear of its formatting.
        case CpBackColor: x.back = number; x.hasBack = true; break;
        case CpForeColor: x.fore = number; x.hasFore = true; break;
        case CpBorders: x.borders = borders; break;
        case CpFont: x.font = font; x.hasFont = true; break;
        case CpFontName: ownFont().name = text; break;
        case CpFontSize: ownFont().size = size; break;
        case CpFontBold: ownFont().bold = flag; break;
        case CpFontItalic: ownFont().italic = flag; break;
        case CpFontUnderline: ownFont().underline = flag; break;
        case CpFontStrikethru: ownFont().strikethrough = flag; break;
        case CpData: x.data = v; break;
        default: break;
        }
    };
    ExtraEdit edit;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            CellRec &cell = d_->rows[size_t(r)].cells[size_t(c)];
            if (setting == CpText) {
                cell.text = text;
                continue;
            }
            // As in setCellData, writing Empty to a bare cell creates no record.
            if (setting == CpData && v.isEmpty() && !cell.x) continue;
            edit.apply(cell, change);
        }
    }
    // Cell data is not drawn, so a CpData write sends no notification.
    if (setting != CpData) QEB_GRID_NOTIFY(cellsChanged(r1, c1, r2, c2));
}

// ---- current cell and selection ----

int GridModel::Row() const { return d_->row; }
int GridModel::Col() const { return d_->col; }
int GridModel::RowSel() const { return d_->rowSel; }
int GridModel::ColSel() const { return d_->colSel; }

void GridModel::Select(int r1, int c1, int r2, int c2)
{
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    // r1 and c1 must be valid cells. A negative r2 or c2 was already replaced by r1 or c1, so only
    // their upper bounds need checking here.
    if (r1 < 0 || r1 >= Rows() || r2 >= Rows() || c1 < 0 || c1 >= Cols() || c2 >= Cols()) badIndex();
    const int oldRow = d_->row, oldCol = d_->col;
    const bool moved = oldRow != r1 || oldCol != c1;
    const bool changed = moved || d_->rowSel != r2 || d_->colSel != c2;
    d_->row = r1;
    d_->col = c1;
    d_->rowSel = r2;
    d_->colSel = c2;
    // The grid-level ComboList applies only to the cell that was current when it was set, so it is
    // dropped as soon as the current cell moves.
    if (moved) d_->comboList.clear();
    if (changed) QEB_GRID_NOTIFY(selectionChanged(oldRow, oldCol, r1, c1));
}

// Moving the current row or column collapses the selection onto the new current cell; setRowSel
// and setColSel keep the current cell and move only the far corner.
void GridModel::setRow(int v) { Select(v, d_->col, v, d_->col); }
void GridModel::setCol(int v) { Select(d_->row, v, d_->row, v); }
void GridModel::setRowSel(int v) { Select(d_->row, d_->col, v, d_->colSel); }
void GridModel::setColSel(int v) { Select(d_->row, d_->col, d_->rowSel, v); }

void GridModel::GetSelection(int &r1, int &c1, int &r2, int &c2) const
{
    // The corners come back ordered top-left to bottom-right, whichever way round row and rowSel
    // lie.
    r1 = std::min(d_->row, d_->rowSel);
    r2 = std::max(d_->row, d_->rowSel);
    c1 = std::min(d_->col, d_->colSel);
    c2 = std::max(d_->col, d_->colSel);
}

QString GridModel::Text() const
{
    // An empty grid reads an empty text instead of raising 381 for the current cell.
    if (Rows() == 0 || Cols() == 0) return QString();
    return TextMatrix(d_->row, d_->col);
}

void GridModel::setText(const QString &v)
{
    // With FillStyle 1, assigning Text fills every selected cell and drops the merge spans once.
    if (d_->fillStyle == 1) {
        int r1, c1, r2, c2;
        GetSelection(r1, c1, r2, c2);
        setCell(CpText, r1, c1, r2, c2, v);
    } else {
        setTextMatrix(d_->row, d_->col, v);
    }
}

QString GridModel::ComboList() const { return d_->comboList; }
void GridModel::setComboList(const QString &v) { d_->comboList = v; }

QString GridModel::editComboList(int r, int c) const
{
    CELL(r, c);
    // The grid-level list overrides the column's list for the current cell only.
    if (r == d_->row && c == d_->col && !d_->comboList.isEmpty()) return d_->comboList;
    return d_->cols[size_t(c)].comboList;
}

int GridModel::FillStyle() const { return d_->fillStyle; }
void GridModel::setFillStyle(int v)
{
    checkRange(v, 0, 1);
    d_->fillStyle = v;
}

namespace {
// The cells the Cell* setters change: the current cell, or the selection.
void fillRange(const GridModel &m, int fillStyle, int &r1, int &c1, int &r2, int &c2)
{
    // FillStyle 1 means the selection, anything else the current cell; setFillStyle allows only 0
    // and 1.
    if (fillStyle == 1) {
        m.GetSelection(r1, c1, r2, c2);
    } else {
        r1 = r2 = m.Row();
        c1 = c2 = m.Col();
    }
}
}  // namespace

#define CURRENT_GET(setting) Cell(setting, d_->row, d_->col)
// The Cell* setters go through setCell, so they share its conversion and checks:
// setCellFontSize(0), for example, raises 380 there.
#define FILL_SET(setting, value)                                   \
    do {                                                           \
        int r1, c1, r2, c2;                                        \
        fillRange(*this, d_->fillStyle, r1, c1, r2, c2);           \
        setCell(setting, r1, c1, r2, c2, vb::Variant(value));      \
    } while (0)

int GridModel::CellAlignment() const { return vb::CLng(CURRENT_GET(CpAlignment)); }
void GridModel::setCellAlignment(int v) { FILL_SET(CpAlignment, int32_t(v)); }
// A cell without its own colour reads the grid's colour for its part of the grid, fixed or
// scrollable.
OleColor GridModel::CellBackColor() const { return vb::CLng(CURRENT_GET(CpBackColor)); }
void GridModel::setCellBackColor(OleColor v) { FILL_SET(CpBackColor, int32_t(v)); }
OleColor GridModel::CellForeColor() const { return vb::CLng(CURRENT_GET(CpForeColor)); }
void GridModel::setCellForeColor(OleColor v) { FILL_SET(CpForeColor, int32_t(v)); }
QString GridModel::CellFontName() const { return cellFont(d_->row, d_->col).name; }
void GridModel::setCellFontName(const QString &v) { FILL_SET(CpFontName, v); }
double GridModel::CellFontSize() const { return cellFont(d_->row, d_->col).size; }
void GridModel::setCellFontSize(double v) { FILL_SET(CpFontSize, v); }
bool GridModel::CellFontBold() const { return cellFont(d_->row, d_->col).bold; }
void GridModel::setCellFontBold(bool v) { FILL_SET(CpFontBold, v); }
bool GridModel::CellFontItalic() const { return cellFont(d_->row, d_->col).italic; }
void GridModel::setCellFontItalic(bool v) { FILL_SET(CpFontItalic, v); }
bool GridModel::CellFontUnderline() const { return cellFont(d_->row, d_->col).underline; }
void GridModel::setCellFontUnderline(bool v) { FILL_SET(CpFontUnderline, v); }
bool GridModel::CellFontStrikethru() const { return cellFont(d_->row, d_->col).strikethrough; }
void GridModel::setCellFontStrikethru(bool v) { FILL_SET(CpFontStrikethru, v); }

void GridModel::CellBorder(OleColor color, int left, int top, int right, int bottom, int vertical, int horizontal)
{
    // Widths are checked before the empty-grid return, so a bad width raises 380 even on an empty
    // grid. kBorderUnchanged leaves that edge as it is.
    for (int w : {left, top, right, bottom, vertical, horizontal})
        if (w < kBorderUnchanged || w > 2) badValue();
    if (Rows() == 0 || Cols() == 0) return;
    int r1, c1, r2, c2;
    GetSelection(r1, c1, r2, c2);
    auto apply = [color](BorderEdge &e, int w) {
        if (w == kBorderUnchanged) return;
        e.width = w;
        e.color = color;
    };
    ExtraEdit edit;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            // Which edges are on the rim: the same rule, and the same
            // records, for every cell in the same place of the selection.
            const bool l = c == c1, rt = c == c2, t = r == r1, b = r == r2;
            edit.apply(
                d_->rows[size_t(r)].cells[size_t(c)],
                [&](CellExtra &x) {
                    apply(x.borders.left, l ? left : vertical);
                    apply(x.borders.right, rt ? right : vertical);
                    apply(x.borders.top, t ? top : horizontal);
                    apply(x.borders.bottom, b ? bottom : horizontal);
                },
                ExtraRef(), int(l) | int(rt) << 1 | int(t) << 2 | int(b) << 3);
        }
    }
    QEB_GRID_NOTIFY(cellsChanged(r1, c1, r2, c2));
}

// ---- merging ----

int GridModel::MergeCells() const { return d_->mergeCells; }
void GridModel::setMergeCells(int v)
{
    // Changing the merge mode drops the cached spans, which were found under the old rule.
    checkRange(v, MergeNever, MergeRestrictRows);
    d_->mergeCells = v;
    touchMerges(*d_);
    QEB_GRID_NOTIFY(layoutChanged());
}

void GridModel::GetMergedRange(int r, int c, int &r1, int &c1, int &r2, int &c2) const
{
    CELL(r, c);
    r1 = r2 = r;
    c1 = c2 = c;
    const GridData &d = *d_;
    if (d.mergeCells == MergeNever) return;
    const QString &t = d.rows[size_t(r)].cells[size_t(c)].text;
    // Empty cells never merge, and neither does any cell when merging is off.
    if (t.isEmpty()) return;
    // Only spans larger than one cell are cached, so a cell that merges with nothing is worked out
    // again on each call.
    if (const MergeCache::Span *s = d.merges.find(r, c)) {
        r1 = s->r1;
        c1 = s->c1;
        r2 = s->r2;
        c2 = s->c2;
        return;
    }
    // Ranges never cross the border between fixed and scrollable cells.
    const int colLo = c < d.fixedCols ? 0 : d.fixedCols;
    const int colHi = c < d.fixedCols ? d.fixedCols - 1 : d.colCount() - 1;
    const int rowLo = r < d.fixedRows ? 0 : d.fixedRows;
    const int rowHi = r < d.fixedRows ? d.fixedRows - 1 : d.rowCount() - 1;
    // Across: the run of equal texts in a flagged row.
    auto run = [&](int row, int &a, int &b) {
        a = b = c;
        const RowRec &rr = d.rows[size_t(row)];
        if (!rr.mergeRow) return;
        while (a > colLo && rr.cells[size_t(a - 1)].text == t) --a;
        while (b < colHi && rr.cells[size_t(b + 1)].text == t) ++b;
    };
    run(r, c1, c2);
    // Down (free merging only): rows whose run covers the same columns with
    // the same text, in columns that are all flagged.
    bool down = d.mergeCells == MergeFree;
    for (int k = c1; down && k <= c2; ++k)
        if (!d.cols[size_t(k)].mergeCol) down = false;
    // With rows 0 and 1 both flagged, texts "a","a","b" and "a","a","c", columns 0 and 1 flagged,
    // and MergeFree: cell (0,0) runs across columns 0..1, row 1 matches that run exactly, and the
    // range is (0,0) to (1,1).
    if (down) {
        // Whether the run through column c of `row` is exactly c1..c2: read
        // over those columns and the one beside each end, never along a
        // longer run of the neighbour's, so a cell alone in its row costs a
        // look at two cells however long the runs above and below it are.
        auto sameRun = [&](int row) {
            const RowRec &rr = d.rows[size_t(row)];
            if (rr.cells[size_t(c)].text != t) return false;
            // An unflagged row has a one-cell run, so it can only extend a range that is one
            // column wide.
            if (!rr.mergeRow) return c1 == c2;  // its run is the cell alone
            if (c1 > colLo && rr.cells[size_t(c1 - 1)].text == t) return false;
            if (c2 < colHi && rr.cells[size_t(c2 + 1)].text == t) return false;
            for (int k = c1; k <= c2; ++k)
                if (rr.cells[size_t(k)].text != t) return false;
            return true;
        };
        while (r1 > rowLo && sameRun(r1 - 1)) --r1;
        while (r2 < rowHi && sameRun(r2 + 1)) ++r2;
    }
    if (r1 != r2 || c1 != c2) d.merges.add({r1, c1, r2, c2}, d.colCount());
}

// ---- sorting ----

void GridModel::setSort(int code)
{
    // Any code besides SortUseColSort must lie between SortNone and SortStringDescending.
    // SortNone, and an empty grid, do nothing.
    if (code != SortUseColSort) checkRange(code, SortNone, SortStringDescending);
    if (code == SortNone || Rows() == 0 || Cols() == 0) return;
    int r1, c1, r2, c2;
    GetSelection(r1, c1, r2, c2);
    // A one-row selection sorts every scrollable row. Fixed rows are never sorted: with 1 fixed
    // row, selected rows 0..5 sort rows 1..5.
    if (r1 == r2) {
        r1 = d_->fixedRows;
        r2 = Rows() - 1;
    }
    r1 = std::max(r1, d_->fixedRows);
    if (r1 >= r2) return;
    std::vector<std::pair<int, int>> keys;
    // Keys are taken from the selected columns left to right. Columns whose code is SortNone or
    // SortCustom add no key, and with no key at all nothing happens.
    for (int c = c1; c <= c2; ++c) {
        const int k = code == SortUseColSort ? d_->cols[size_t(c)].sort : code;
        if (k != SortNone && k != SortCustom) keys.emplace_back(c, k);
    }
    if (keys.empty()) return;
    sortRows(*d_, r1, r2, keys);
    // Rows have been reordered, so the outline, geometry and merges are marked stale and views
    // reload the whole model.
    touchRows(*d_);
    QEB_GRID_NOTIFY(modelReset());
}

// ---- appearance ----

#define APPEARANCE(Type, Name, field)                     \
    Type GridModel::Name() const { return d_->field; }   \
    void GridModel::set##Name(Type v)                     \
    {                                                     \
        d_->field = v;                                    \
        QEB_GRID_NOTIFY(layoutChanged());                 \
    }
// The range form checks an inclusive range and raises 380 before storing; the plain form stores
// any value. Neither marks geometry or merges stale, and both send layoutChanged.
#define APPEARANCE_RANGE(Name, field, lo, hi)             \
    int GridModel::Name() const { return d_->field; }    \
    void GridModel::set##Name(int v)                      \
    {                                                     \
        checkRange(v, lo, hi);                            \
        d_->field = v;                                    \
        QEB_GRID_NOTIFY(layoutChanged());                 \
    }

APPEARANCE(OleColor, BackColor, backColor)
APPEARANCE(OleColor, ForeColor, foreColor)
APPEARANCE(OleColor, BackColorFixed, backColorFixed)
APPEARANCE(OleColor, ForeColorFixed, foreColorFixed)
APPEARANCE(OleColor, BackColorSel, backColorSel)
APPEARANCE(OleColor, ForeColorSel, foreColorSel)
APPEARANCE(OleColor, BackColorBkg, backColorBkg)
APPEARANCE(OleColor, GridColor, gridColor)
APPEARANCE(OleColor, GridColorFixed, gridColorFixed)
APPEARANCE(OleColor, SheetBorder, sheetBorder)
APPEARANCE(bool, WordWrap, wordWrap)
APPEARANCE(bool, AutoResize, autoResize)
APPEARANCE_RANGE(GridLines, gridLines, 0, 3)
APPEARANCE_RANGE(GridLinesFixed, gridLinesFixed, 0, 3)
APPEARANCE_RANGE(BorderStyle, borderStyle, 0, 1)
APPEARANCE_RANGE(AutoSizeMode, autoSizeMode, 0, 1)
APPEARANCE_RANGE(ExplorerBar, explorerBar, 0, 3)
APPEARANCE_RANGE(SelectionMode, selectionMode, 0, 2)
APPEARANCE_RANGE(AllowUserResizing, allowUserResizing, 0, 3)
APPEARANCE_RANGE(OutlineBar, outlineBar, 0, 5)
APPEARANCE_RANGE(Editable, editable, 0, 2)
APPEARANCE_RANGE(HighLight, highLight, 0, 2)
APPEARANCE_RANGE(ScrollBars, scrollBars, 0, 3)

int GridModel::OutlineCol() const { return d_->outlineCol; }
void GridModel::setOutlineCol(int v)
{
    // 0 is accepted even when there are no columns; any other value must name an existing column.
    if (v < 0 || (v >= Cols() && v != 0)) badValue();
    d_->outlineCol = v;
    QEB_GRID_NOTIFY(layoutChanged());
}

CellFont GridModel::Font() const { return d_->font; }
void GridModel::setFont(const CellFont &f)
{
    // The grid font's size must lie in (0, 1638] points, the same limit the cell font setters use.
    if (!(f.size > 0 && f.size <= limits::kMaxFontSize)) badValue();
    d_->font = f;
    QEB_GRID_NOTIFY(layoutChanged());
}
QString GridModel::FontName() const { return d_->font.name; }
void GridModel::setFontName(const QString &v)
{
    // Each part setter goes through setFont, so the whole font, including its current size, is
    // checked again.
    CellFont f = d_->font;
    f.name = v;
    setFont(f);
}
double GridModel::FontSize() const { return d_->font.size; }
void GridModel::setFontSize(double v)
{
    CellFont f = d_->font;
    f.size = v;
    setFont(f);
}
bool GridModel::FontBold() const { return d_->font.bold; }
void GridModel::setFontBold(bool v)
{
    CellFont f = d_->font;
    f.bold = v;
    setFont(f);
}

int GridModel::Width() const { return d_->width; }
void GridModel::setWidth(int twips)
{
    // Width is only stored, with no notification.
    checkRange(twips, 0, kMaxTwips);
    d_->width = twips;
}

int GridModel::Redraw() const { return d_->redraw; }
void GridModel::setRedraw(int v)
{
    // Any nonzero value means drawing is on. Turning it on after changes made while it was off
    // emits one modelReset: three setTextMatrix calls with redraw at 0, then setRedraw(1), give a
    // single reset.
    const bool wasOff = d_->redraw == 0;
    d_->redraw = v;
    if (v != 0 && wasOff && d_->pending) {
        d_->pending = false;
        emit modelReset();
    }
}

// ---- auto-size ----

TextMeasurerRef GridModel::textMeasurer() const { return d_->measurer ? d_->measurer : defaultTextMeasurer(); }
void GridModel::setTextMeasurer(TextMeasurerRef m) { d_->measurer = std::move(m); }

void GridModel::AutoSize(int c1, int c2)
{
    if (c2 < 0) c2 = c1;
    // Both end columns are checked, and the range may be given in either order.
    COL(c1);
    COL(c2);
    if (c1 > c2) std::swap(c1, c2);
    const TextMeasurerRef measurer = textMeasurer();
    auto measure = [&](const QString &text, const CellFont &font, int wrap) { return measurer->measure(text, font, wrap); };
    // A merged range is measured once, at its top-left cell, in its whole
    // width; a range over several columns gives no column its width, one
    // over several rows no row its height.
    if (d_->autoSizeMode == AutoSizeColWidth) {
        for (int c = c1; c <= c2; ++c) {
            double widest = 0;
            for (int r = 0; r < Rows(); ++r) {
                int mr1, mc1, mr2, mc2;
                GetMergedRange(r, c, mr1, mc1, mr2, mc2);
                if (mc1 != mc2) continue;
                const QString text = displayText(r, c);
                if (text.isEmpty()) continue;
                widest = std::max(widest, measure(text, cellFont(r, c), 0).width());
            }
            // The width is stored directly, bypassing setColWidth, so touchCols below is what
            // marks the lefts stale.
            d_->cols[size_t(c)].width = std::min(kMaxTwips, int(std::ceil(widest)) + 2 * kPadX);
        }
        touchCols(*d_);
    } else {
        // One line of the grid font is the floor, so a row of empty cells still gets one line's
        // height.
        const double oneLine = measure(QStringLiteral(" "), d_->font, 0).height();
        CellFont lineFont = d_->font;
        // lineFont and lineStep cache the last font's line height, so a run of cells in one font
        // asks the measurer only once.
        double lineStep = measurer->lineHeight(lineFont);
        auto hasBreak = [](const QString &s) {
            for (const QChar ch : s)
                if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) return true;
            return false;
        };
        // Formatting a number or date adds no line break unless the pattern
        // holds one, so unwrapped such a cell is one line or, when its format
        // shows nothing, none: it is formatted only when that line would
        // make its row taller than the row is already.
        std::vector<char> breakFree(size_t(Cols()), 0);
        // A column counts as break-free when it has no combo list and its format holds no line
        // break.
        for (int c = c1; c <= c2; ++c) {
            const ColRec &col = d_->cols[size_t(c)];
            breakFree[size_t(c)] = col.comboList.isEmpty() && !hasBreak(col.format);
        }
        std::vector<std::pair<int, double>> formatLater;
        for (int r = 0; r < Rows(); ++r) {
            double tallest = oneLine;
            formatLater.clear();
            for (int c = c1; c <= c2; ++c) {
                if (d_->cols[size_t(c)].hidden) continue;
                int mr1, mc1, mr2, mc2;
                GetMergedRange(r, c, mr1, mc1, mr2, mc2);
                // Cells in ranges merged down are skipped, and a range merged across is measured
                // once, at its leftmost column.
                if (mr1 != mr2 || mc1 != c) continue;
                const CellRec &cell = d_->rows[size_t(r)].cells[size_t(c)];
                if (!d_->wordWrap && breakFree[size_t(c)] && !hasBreak(cell.text)) {
                    if (cell.text.isEmpty()) continue;  // shown empty whatever the format
                    const CellFont &font = cell.x && cell.x->hasFont ? cell.x->font : d_->font;
                    if (!(font == lineFont)) {
                        lineFont = font;
                        lineStep = measurer->lineHeight(font);
                    }
                    // The formatted text can be at most one line here, so a line no taller than
                    // the current tallest cannot matter, and the cell is never formatted.
                    if (lineStep <= tallest) continue;
                    // This line would raise the row, but the format might show nothing, so
                    // displayText is called after the row's other cells are measured and only if
                    // the line still exceeds the tallest.
                    formatLater.emplace_back(c, lineStep);
                    continue;
                }
                const QString text = displayText(r, c);
                if (text.isEmpty()) continue;
                // The wrap width spans the whole merged range, read from the column lefts, so
                // hidden columns inside the range add nothing.
                const int width = colLeft(mc2 + 1) - colLeft(mc1);
                // A wrap width of 0 means no wrapping, so the padded width is kept at least 1 when
                // word wrap is on.
                const int wrap = d_->wordWrap ? std::max(1, width - 2 * kPadX) : 0;
                // Unwrapped, a height needs only the number of lines: no
                // line is measured across, and a run of cells in one font
                // asks for its line height once.
                const CellFont font = cellFont(r, c);
                double height = 0;
                if (wrap) {
                    height = measure(text, font, wrap).height();
                } else {
                    if (!(font == lineFont)) {
                        lineFont = font;
                        lineStep = measurer->lineHeight(font);
                    }
                    // Unwrapped text is as tall as its line count times the font's line height.
                    height = measurer->lines(text, font, 0).size() * lineStep;
                }
                tallest = std::max(tallest, height);
            }
            for (const auto &[c, height] : formatLater)
                if (height > tallest && !displayText(r, c).isEmpty()) tallest = height;
            // The tallest 240.4 twips gives ceil 241 plus 60 padding, 301 twips, capped at
            // kMaxTwips; hidden rows are sized too.
            d_->rows[size_t(r)].height = std::min(kMaxTwips, int(std::ceil(tallest)) + 2 * kPadY);
        }
        touchHeights(*d_);
    }
    QEB_GRID_NOTIFY(layoutChanged());
}

// ---- geometry ----

int GridModel::rowTop(int r) const
{
    // r may equal Rows(), which gives the bottom of the last row; cellRender uses this for
    // rowTop(row2 + 1).
    if (r < 0 || r > Rows()) badIndex();
    d_->ensureRowGeometry();
    return d_->rowTops[size_t(r)];
}

int GridModel::colLeft(int c) const
{
    // c may equal Cols(), which gives the right edge of the last column.
    if (c < 0 || c > Cols()) badIndex();
    d_->ensureColGeometry();
    return d_->colLefts[size_t(c)];
}

int GridModel::rowExtent(int r) const
{
    ROW(r);
    d_->ensureRowGeometry();
    // The difference of two neighbouring tops, so a hidden or collapsed row gives 0.
    return d_->rowTops[size_t(r) + 1] - d_->rowTops[size_t(r)];
}

int GridModel::colExtent(int c) const
{
    COL(c);
    d_->ensureColGeometry();
    return d_->colLefts[size_t(c) + 1] - d_->colLefts[size_t(c)];
}

int GridModel::totalHeight() const
{
    d_->ensureRowGeometry();
    // After ensureRowGeometry rowTops has Rows() + 1 entries, so back() exists even with no rows
    // and is the total height.
    return d_->rowTops.back();
}

int GridModel::totalWidth() const
{
    d_->ensureColGeometry();
    return d_->colLefts.back();
}

namespace {
// The last index whose start is <= pos; among equal starts (hidden entries of
// zero size) that is the one drawn there.
int indexAt(const std::vector<int> &starts, int pos)
{
    // Returns -1 for a negative position, for one at or past the total, and for a grid with no
    // entries.
    if (starts.size() < 2 || pos < 0 || pos >= starts.back()) return -1;
    // The last start is left out of the search, so the result is at most n-1. With starts
    // [0,240,240,480] (row 1 hidden), position 240 gives row 2, the row drawn there.
    auto it = std::upper_bound(starts.begin(), starts.end() - 1, pos);
    return int(it - starts.begin()) - 1;
}
}  // namespace

int GridModel::rowAt(int y) const
{
    d_->ensureRowGeometry();
    return indexAt(d_->rowTops, y);
}

int GridModel::colAt(int x) const
{
    d_->ensureColGeometry();
    return indexAt(d_->colLefts, x);
}

CellRender GridModel::cellRender(int r, int c) const
{
    CELL(r, c);
    const GridData &d = *d_;
    CellRender out;
    out.row = r;
    out.col = c;
    // The cell's own box and its merged range's box are both filled in: the range box places the
    // drawing, and `visible` says whether this cell's own box has any area.
    GetMergedRange(r, c, out.row1, out.col1, out.row2, out.col2);
    out.isOrigin = out.row1 == r && out.col1 == c;
    out.left = colLeft(c);
    out.top = rowTop(r);
    out.width = colExtent(c);
    out.height = rowExtent(r);
    out.visible = out.width > 0 && out.height > 0;
    out.rangeLeft = colLeft(out.col1);
    out.rangeTop = rowTop(out.row1);
    out.rangeWidth = colLeft(out.col2 + 1) - out.rangeLeft;
    out.rangeHeight = rowTop(out.row2 + 1) - out.rangeTop;
    out.isFixed = r < d.fixedRows || c < d.fixedCols;

    // What shows is the range's top-left cell.
    const int sr = out.row1, sc = out.col1;
    // Text, colours, font, alignment and check state all come from the range's top-left cell.
    const CellRec &cell = d.rows[size_t(sr)].cells[size_t(sc)];
    const CellExtra *x = cell.x.get();
    const ColRec &col = d.cols[size_t(sc)];
    const bool check = col.dataType == DTBoolean && sr >= d.fixedRows;
    out.checkState = check ? (isTrueText(cell.text) ? 1 : 2) : 0;
    out.text = check ? QString() : displayText(sr, sc);
    out.font = x && x->hasFont ? x->font : d.font;
    out.backColor = x && x->hasBack ? x->back : (out.isFixed ? d.backColorFixed : d.backColor);
    out.foreColor = x && x->hasFore ? x->fore : (out.isFixed ? d.foreColorFixed : d.foreColor);
    // The cell's own alignment is used first, then the column's; in fixed rows the column's fixed
    // alignment takes precedence when it is 0 or more.
    int align = x && x->alignment != kNoAlignment ? x->alignment : kNoAlignment;
    if (align == kNoAlignment) {
        align = col.alignment;
        if (sr < d.fixedRows && col.fixedAlignment >= 0) align = col.fixedAlignment;
    }
    // General resolves as follows: checkboxes centre, numeric text in scrollable rows goes right,
    // and everything else goes left.
    if (align == General) {
        if (check)
            align = CenterCenter;
        else if (sr >= d.fixedRows && !out.text.isEmpty() && vb::IsNumeric(vb::Variant(out.text)))
            align = RightCenter;
        else
            align = LeftCenter;
    }
    out.alignment = align;
    out.wordWrap = d.wordWrap;
    auto edges = [&](int rr, int cc) {
        const CellRec &e = d.rows[size_t(rr)].cells[size_t(cc)];
        return e.x ? e.x->borders : CellBorders{};
    };
    // The range's edges come from its corner cells: left and top from the top-left cell, right
    // from the top-right cell, bottom from the bottom-left cell.
    out.borders.left = edges(out.row1, out.col1).left;
    out.borders.top = edges(out.row1, out.col1).top;
    out.borders.right = edges(out.row1, out.col2).right;
    out.borders.bottom = edges(out.row2, out.col1).bottom;
    // Outline level and subtotal flag are those of row r itself, not of the range's top row.
    out.outlineLevel = d.rows[size_t(r)].level;
    out.isSubtotal = d.rows[size_t(r)].subtotal;
    return out;
}

// ---- binding ----

void GridModel::bindRecordset(jet::Recordset &rs)
{
    // A bound grid shows every record, wherever the cursor stood.
    try {
        // An empty result raises NoCurrentRecord on moveFirst, which is ignored; any other error
        // propagates before the model changes.
        rs.moveFirst();
    } catch (const vb::Error &e) {
        if (e.number() != jet::err::NoCurrentRecord) throw;
    }
    jet::Fields fields = rs.fields();
    const int n = fields.count();
    std::vector<jet::Field> fs;
    fs.reserve(size_t(n));
    for (int i = 0; i < n; ++i) fs.push_back(fields.item(i));

    // The new data keeps the appearance settings and the measurer. Merge, outline, fill, combo and
    // cursor state come from a fresh GridData, fixedCols is set to 0 and row 0 is a fixed header.
    auto nd = std::make_unique<GridData>();
    // The grid keeps its appearance; cells, rows and columns come from the result.
    {
        GridData &o = *d_;
        nd->backColor = o.backColor; nd->foreColor = o.foreColor;
        nd->backColorFixed = o.backColorFixed; nd->foreColorFixed = o.foreColorFixed;
        nd->backColorSel = o.backColorSel; nd->foreColorSel = o.foreColorSel;
        nd->backColorBkg = o.backColorBkg; nd->gridColor = o.gridColor; nd->gridColorFixed = o.gridColorFixed;
        nd->sheetBorder = o.sheetBorder; nd->gridLines = o.gridLines; nd->gridLinesFixed = o.gridLinesFixed;
        nd->borderStyle = o.borderStyle; nd->wordWrap = o.wordWrap; nd->autoResize = o.autoResize;
        nd->autoSizeMode = o.autoSizeMode; nd->explorerBar = o.explorerBar; nd->selectionMode = o.selectionMode;
        nd->allowUserResizing = o.allowUserResizing; nd->editable = o.editable; nd->highLight = o.highLight;
        nd->scrollBars = o.scrollBars; nd->font = o.font; nd->width = o.width;
        nd->rowHeightMin = o.rowHeightMin; nd->rowHeightMax = o.rowHeightMax;
        nd->measurer = o.measurer;
    }
    nd->cols.resize(size_t(n));
    nd->fixedRows = 1;
    nd->fixedCols = 0;
    RowRec header;
    header.cells.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QString name = fs[size_t(i)].name();
        // Each column's key is its field name, so ColIndex can look a field up by name.
        nd->cols[size_t(i)].key = name;
        header.cells[size_t(i)].text = name;
    }
    nd->rows.push_back(std::move(header));
    std::vector<char> typed(size_t(n), 0);
    int untyped = n;
    // The record set's forward-only typed path: each value goes straight to
    // the cell's text, with no Variant on the way.
    rs.readForward([&](std::vector<jet::TypedValue> &values) {
        // The header row counts too: with 4 fields, at most 5,000,000 rows fit. badValue throws
        // out of the callback, and the new data is swapped in only after readForward returns.
        if ((long long)(nd->rows.size() + 1) * std::max(1, n) > kMaxCells) badValue();
        RowRec row;
        row.cells.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            jet::TypedValue &v = values[size_t(i)];
            row.cells[size_t(i)].text = std::move(v.text);
            // A column's data type is taken from its first value that is neither Null nor Empty.
            // Once every column has a type, `untyped` is 0 and the test stops at its first term.
            if (untyped > 0 && !typed[size_t(i)] && v.type != vb::VarType::Null && v.type != vb::VarType::Empty) {
                // Byte arrays give DTVariant; other values store their VarType code as the
                // column's data type.
                nd->cols[size_t(i)].dataType = v.type == vb::VarType::ByteArray ? DTVariant : int(v.type);
                typed[size_t(i)] = 1;
                --untyped;
            }
        }
        nd->rows.push_back(std::move(row));
    });
    // The current cell starts on the first data row, or on the header when the result has no
    // records.
    nd->row = nd->rowSel = nd->rowCount() > 1 ? 1 : 0;
    nd->col = nd->colSel = 0;
    nd->redraw = d_->redraw;
    nd->pending = d_->redraw == 0;
    // The swap comes after all reading, so any failure above leaves the old content in place.
    std::swap(d_, nd);
    if (d_->redraw != 0) emit modelReset();
}

}  // namespace grid
