/*
 * Keeps a sheet's cells as a map of rows, each holding its cells in a vector sorted by column, so
 * lookups are a map find plus a binary search. Formats are stored once each in a vector whose
 * index 0 is the sheet default; cells, rows and columns refer to formats by index, and a
 * hash-bucket index lets `addFormat` find an equal format already stored. Merged areas are kept
 * sorted by first row and then column. A lookup either scans that list or walks a tree built by
 * `setMergedAreas`; `merge` drops the tree. Every rejected position, size or text raises vb::Error
 * 380.
 */
#include "platform/workbook/Worksheet.h"
#include "platform/vb/Error.h"
#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace workbook {

namespace {

// The error number raised by both `refuse` and `checkFont`.
constexpr int kBadSetting = 380;

[[noreturn]] void refuse(const QString &why)
{
    throw vb::Error(kBadSetting, QStringLiteral("工作表设置无效：%1").arg(why));
}

// Formats are keyed by a hash of what the file names (fonts among them):
// seeded per process, so no choice of names makes them collide.
size_t nameHashOf(const QString &name) { return qHash(name, QHashSeed::globalSeed()); }

// Starts from the font name's hash and folds in the size, the packed style flags, both alignments
// and each edge. Formats that match in all these fields share a bucket, and `addFormat` still
// compares them with ==, so a collision costs only a comparison.
size_t hashOf(const CellFormat &f, size_t nameHash)
{
    size_t h = nameHash;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(f.font.size));
    mix(size_t(f.font.bold) | size_t(f.font.italic) << 1 | size_t(f.font.underline) << 2);
    mix(size_t(f.horizontal) << 4 | size_t(f.vertical));
    for (BorderStyle e : f.edges) mix(size_t(e));
    return h;
}

size_t hashOf(const CellFormat &f) { return hashOf(f, nameHashOf(f.font.name)); }

}  // namespace

// For example, cells (3, 5) and (1, 2) give row 1, column 2, with 3 rows and 4 columns.
Area Area::spanning(CellRef a, CellRef b)
{
    Area r;
    r.row = std::min(a.row, b.row);
    r.column = std::min(a.column, b.column);
    r.rows = std::abs(a.row - b.row) + 1;
    r.columns = std::abs(a.column - b.column) + 1;
    return r;
}

// Bijective base 26 with no zero digit. For 28: (28-1)%26 = 1 gives 'B', then c = 27/26 = 1;
// (1-1)%26 = 0 gives 'A', then c = 0, so the name is "AB". A column of 0 or below gives "".
QString columnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

void checkCell(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        refuse(QStringLiteral("单元格（第 %1 行，第 %2 列）超出工作表范围（%3 行 × %4 列）")
                   .arg(row).arg(column).arg(kMaxRows).arg(kMaxColumns));
}

// Registers the default in the hash index too, so adding a format equal to it returns 0 instead of
// a second copy.
Worksheet::Worksheet()
{
    formats_.push_back(CellFormat{});
    formatIndex_[hashOf(formats_[0])].push_back(0);
}

Worksheet::Cell *Worksheet::cellAt(int row, int column)
{
    // Shares the search with the const overload; the cast is sound because `*this` is not const
    // here.
    return const_cast<Cell *>(std::as_const(*this).cellAt(row, column));
}

const Worksheet::Cell *Worksheet::cellAt(int row, int column) const
{
    auto r = rows_.find(row);
    if (r == rows_.end()) return nullptr;
    const auto &cells = r->second.cells;
    // Relies on `touch` keeping each row's cells in ascending column order.
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

Worksheet::Cell &Worksheet::touch(int row, int column) { return touch(rows_[row], column); }

// Returns the existing cell or inserts a new one where it keeps the order. The reference lasts
// only until the next insertion into that row's vector.
Worksheet::Cell &Worksheet::touch(Row &row, int column)
{
    auto &cells = row.cells;
    // Cells mostly arrive in order, so the common case is an append.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(Cell{column, ValueKind::Empty, -1, QString(), -1});
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    if (it != cells.end() && it->column == column) return *it;
    return *cells.insert(it, Cell{column, ValueKind::Empty, -1, QString(), -1});
}

QString Worksheet::value(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return c ? c->value : QString();
}

ValueKind Worksheet::kind(int row, int column) const
{
    const Cell *c = cellAt(row, column);
    return c ? c->kind : ValueKind::Empty;
}

void Worksheet::setValue(int row, int column, const QString &text)
{
    // An empty text stores the Empty kind, not Text.
    setValue(row, column, text, text.isEmpty() ? ValueKind::Empty : ValueKind::Text);
}

void Worksheet::setValue(int row, int column, const QString &text, ValueKind kind)
{
    checkCell(row, column);
    if (text.size() > kMaxTextLength)
        refuse(QStringLiteral("单元格 %1 的内容有 %2 个字符，超过上限 %3")
                   .arg(cellName(row, column)).arg(text.size()).arg(kMaxTextLength));
    // Clearing a cell that was never stored creates neither a row nor a cell. A stored cell is
    // kept, with its format.
    if (text.isEmpty() && !cellAt(row, column)) return;
    Cell &c = touch(row, column);
    c.value = text;
    // Only an empty Text turns into Empty; the reader's other kinds are kept even when their text
    // is empty.
    c.kind = text.isEmpty() && kind == ValueKind::Text ? ValueKind::Empty : kind;
}

int Worksheet::addFormat(const CellFormat &format) { return addFormat(format, nameHashOf(format.font.name)); }

size_t Worksheet::fontNameHash(const QString &name) { return nameHashOf(name); }

int Worksheet::addFormat(const CellFormat &format, size_t fontNameHash)
{
    // Returns the first equal format in the bucket, otherwise appends the format and records its
    // index in the bucket.
    auto &bucket = formatIndex_[hashOf(format, fontNameHash)];
    for (int i : bucket)
        if (formats_[size_t(i)] == format) return i;
    formats_.push_back(format);
    bucket.push_back(int(formats_.size()) - 1);
    return int(formats_.size()) - 1;
}

// The negated test also rejects a NaN size, which fails every comparison.
static void checkFont(const Font &font)
{
    if (!(font.size >= kMinFontSize && font.size <= kMaxFontSize))
        throw vb::Error(kBadSetting, QStringLiteral("工作表设置无效：字号 %1 超出 %2 到 %3 磅")
                                         .arg(font.size).arg(kMinFontSize).arg(kMaxFontSize));
}

void Worksheet::setFormat(int row, int column, const CellFormat &format)
{
    checkCell(row, column);
    checkFont(format.font);
    setFormatIndex(row, column, addFormat(format));
}

// Neither the position nor the index is checked here.
void Worksheet::setFormatIndex(int row, int column, int format)
{
    touch(row, column).format = format;
}

void Worksheet::setDefaultFormat(const CellFormat &format)
{
    checkFont(format.font);
    // Index 0 stays the default; cells that pointed at an equal format keep theirs.
    formats_[0] = format;
    formatIndex_.clear();
    for (size_t i = 0; i < formats_.size(); ++i) formatIndex_[hashOf(formats_[i])].push_back(int(i));
}

void Worksheet::setRowFormat(int row, const CellFormat &format)
{
    checkCell(row, 1);
    // Also creates the row's entry, so the row exists even without cells.
    rows_[row].format = addFormat(format);
}

void Worksheet::setColumnFormat(int column, const CellFormat &format)
{
    checkCell(1, column);
    columns_[column].format = addFormat(format);
}

// Precedence: the cell's own format, then the row's, then the column's, then index 0.
CellFormat Worksheet::format(int row, int column) const
{
    if (const Cell *c = cellAt(row, column); c && c->format >= 0) return formats_[size_t(c->format)];
    if (auto r = rows_.find(row); r != rows_.end() && r->second.format >= 0)
        return formats_[size_t(r->second.format)];
    if (auto c = columns_.find(column); c != columns_.end() && c->second.format >= 0)
        return formats_[size_t(c->second.format)];
    return formats_[0];
}

QString Worksheet::comment(int row, int column) const
{
    auto it = comments_.find({row, column});
    return it == comments_.end() ? QString() : it->second;
}

void Worksheet::setComment(int row, int column, const QString &text)
{
    checkCell(row, column);
    if (text.size() > kMaxTextLength)
        refuse(QStringLiteral("单元格 %1 的批注有 %2 个字符，超过上限 %3")
                   .arg(cellName(row, column)).arg(text.size()).arg(kMaxTextLength));
    // An empty text erases the comment, so `comments_` holds only non-empty texts.
    if (text.isEmpty())
        comments_.erase({row, column});
    else
        comments_[{row, column}] = text;
}

void Worksheet::merge(const Area &area)
{
    // An empty or negative size is refused before the grid checks, which assume at least one cell.
    if (area.rows < 1 || area.columns < 1) refuse(QStringLiteral("合并区域的行数和列数至少为 1"));
    checkCell(area.row, area.column);
    checkCell(area.lastRow(), area.lastColumn());
    // A single cell passes the checks and is then dropped, so it never blocks a later overlapping
    // merge.
    if (area.rows == 1 && area.columns == 1) return;
    for (const Area &a : merges_)
        if (a.overlaps(area))
            refuse(QStringLiteral("合并区域 %1:%2 与已合并的 %3:%4 重叠")
                       .arg(cellName(area.row, area.column), cellName(area.lastRow(), area.lastColumn()),
                            cellName(a.row, a.column), cellName(a.lastRow(), a.lastColumn())));
    // Finds the insertion point that keeps `merges_` sorted by first row, then column, which the
    // linear lookup in `mergeArea` relies on.
    auto at = std::upper_bound(merges_.begin(), merges_.end(), area, [](const Area &x, const Area &y) {
        return std::pair(x.row, x.column) < std::pair(y.row, y.column);
    });
    merges_.insert(at, area);
    // Rebuilt for each merge, the index would make a host's merges cost
    // their number squared times its logarithm; a sheet merged area by area
    // is looked up as before, one that is handed its areas whole (as the
    // reader does) through the index.
    mergeIndex_.clear();
}

void Worksheet::setMergedAreas(std::vector<Area> areas)
{
    std::sort(areas.begin(), areas.end(), [](const Area &x, const Area &y) {
        return std::pair(x.row, x.column) < std::pair(y.row, y.column);
    });
    merges_ = std::move(areas);
    // Sorts first: the tree build does not need order, but the fallback scan in `mergeArea` does.
    indexMerges();
}

void Worksheet::indexMerges()
{
    mergeIndex_.clear();
    indexMerges(merges_);
}

int Worksheet::indexMerges(std::vector<Area> areas)
{
    // The -1 that an empty subtree returns serves as the parent's missing child link.
    if (areas.empty()) return -1;
    // The centre is the median first row: at most half the areas lie wholly
    // above it and at most half wholly below, so the tree is as deep as the
    // count's logarithm.
    std::vector<int> firstRows;
    firstRows.reserve(areas.size());
    for (const Area &a : areas) firstRows.push_back(a.row);
    // For first rows 1, 4 and 9, the middle element after `nth_element` is 4, so 4 becomes the
    // centre.
    auto middle = firstRows.begin() + std::ptrdiff_t(firstRows.size() / 2);
    std::nth_element(firstRows.begin(), middle, firstRows.end());
    const int centre = *middle;
    std::vector<Area> above, below, through;
    for (const Area &a : areas) {
        // An area ending above the centre goes up and one starting below goes down; any other area
        // spans the centre row and stays at this node.
        if (a.lastRow() < centre) above.push_back(a);
        else if (a.row > centre) below.push_back(a);
        else through.push_back(a);
    }
    // Frees this level's copy before recursing, so the copies held down one path stay small.
    areas = {};
    std::sort(through.begin(), through.end(), [](const Area &x, const Area &y) { return x.column < y.column; });
    // The node is pushed before its children and later addressed by index, because the recursive
    // `push_back` calls may reallocate and invalidate references.
    const int node = int(mergeIndex_.size());
    mergeIndex_.push_back(MergeNode{centre, -1, -1, std::move(through)});
    const int up = indexMerges(std::move(above));
    const int down = indexMerges(std::move(below));
    mergeIndex_[size_t(node)].above = up;
    mergeIndex_[size_t(node)].below = down;
    return node;
}

std::optional<Area> Worksheet::mergeArea(int row, int column) const
{
    // Linear path, used after `merge` or before any whole hand-over.
    if (mergeIndex_.empty()) {
        // Areas are disjoint and sorted by their first row: only those
        // starting at or above the row can hold the cell.
        auto end = std::upper_bound(merges_.begin(), merges_.end(), row,
                                    [](int r, const Area &a) { return r < a.row; });
        for (auto it = merges_.begin(); it != end; ++it)
            if (it->contains(row, column)) return *it;
        return std::nullopt;
    }
    // Walks from the root; a child link of -1 ends the walk.
    for (int i = 0; i >= 0;) {
        const MergeNode &node = mergeIndex_[size_t(i)];
        // Of the areas through the centre row, disjoint in their columns, only
        // the last to start at or left of the column can hold the cell.
        auto after = std::upper_bound(node.byColumn.begin(), node.byColumn.end(), column,
                                      [](int c, const Area &a) { return c < a.column; });
        if (after != node.byColumn.begin() && std::prev(after)->contains(row, column)) return *std::prev(after);
        // Every area covering this row passes through the centre row, so it would already have
        // been found at this node.
        if (row == node.centre) break;
        i = row < node.centre ? node.above : node.below;
    }
    return std::nullopt;
}

double Worksheet::rowHeight(int row) const
{
    auto it = rows_.find(row);
    // A row with no height of its own reads the default, which is 0 when rows are hidden by
    // default; its own hidden flag is only consulted once a height is set.
    if (it == rows_.end() || it->second.height < 0) return defaultRowHeight();
    return it->second.hidden ? 0 : it->second.height;
}

void Worksheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    if (!(points >= 0 && points <= kMaxRowHeight))
        refuse(QStringLiteral("第 %1 行的行高 %2 磅超出 0 到 %3 磅").arg(row).arg(points).arg(kMaxRowHeight));
    Row &r = rows_[row];
    r.height = points;
    // A height of 0 hides the row, and any other height shows it again.
    r.hidden = points == 0;
}

double Worksheet::columnWidth(int column) const
{
    auto it = columns_.find(column);
    // A hidden column with no width of its own still reads 0.
    if (it == columns_.end() || it->second.width < 0) return it != columns_.end() && it->second.hidden ? 0 : defaultColumnWidth_;
    return it->second.hidden ? 0 : it->second.width;
}

void Worksheet::setColumnWidth(int column, double characters)
{
    checkCell(1, column);
    if (!(characters >= 0 && characters <= kMaxColumnWidth))
        refuse(QStringLiteral("第 %1 列的列宽 %2 字符超出 0 到 %3 字符")
                   .arg(columnName(column)).arg(characters).arg(kMaxColumnWidth));
    Column &c = columns_[column];
    c.width = characters;
    // A width of 0 hides the column; any other width shows it again.
    c.hidden = characters == 0;
}

void Worksheet::setDefaultRowHeight(double points, bool hidden)
{
    // Stored as given; no range is checked here.
    defaultRowHeight_ = points;
    rowsHiddenByDefault_ = hidden;
}

std::optional<CellRef> Worksheet::find(const QString &text) const
{
    // The cells of one shared string share its characters: each such text is
    // searched once, however many cells show it, so a sheet alternating two
    // long texts costs two searches, not one a cell. A text of one cell alone
    // is searched once anyway.
    std::unordered_map<const QChar *, qsizetype> missed;  // characters, length
    for (const auto &[r, row] : rows_)
        for (const Cell &c : row.cells) {
            if (c.value.isEmpty()) continue;
            // A value whose characters another QString also holds, for example the reader's copies
            // of one shared string, is keyed by its data pointer.
            const bool shared = !c.value.isDetached();
            if (shared) {
                auto seen = missed.find(c.value.constData());
                // The same characters at the same length were already searched without a match.
                if (seen != missed.end() && seen->second == c.value.size()) continue;
            }
            if (c.value.contains(text)) return CellRef{r, c.column};
            // Only shared texts are remembered; an unshared text cannot come up again.
            if (shared) missed[c.value.constData()] = c.value.size();
        }
    return std::nullopt;
}

Area Worksheet::usedRange() const
{
    // The sentinels lie outside the grid, so the first thing taken replaces all four; a bottom
    // still at 0 means nothing was found.
    int top = kMaxRows + 1, left = kMaxColumns + 1, bottom = 0, right = 0;
    auto take = [&](int r1, int c1, int r2, int c2) {
        top = std::min(top, r1);
        left = std::min(left, c1);
        bottom = std::max(bottom, r2);
        right = std::max(right, c2);
    };
    for (const auto &[r, row] : rows_)
        if (!row.cells.empty()) take(r, row.cells.front().column, r, row.cells.back().column);
    for (const auto &[rc, text] : comments_) take(rc.first, rc.second, rc.first, rc.second);
    for (const Area &a : merges_) take(a.row, a.column, a.lastRow(), a.lastColumn());
    // The default Area is A1, one cell.
    if (bottom == 0) return Area{};
    return Area{top, left, bottom - top + 1, right - left + 1};
}

}  // namespace workbook
