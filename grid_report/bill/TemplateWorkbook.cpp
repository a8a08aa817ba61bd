#include "grid_report/bill/TemplateWorkbook.h"
#include "grid_report/bill/SheetTemplate.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QSet>
#include <algorithm>
#include <vector>

namespace sheet {

namespace {

using workbook::BorderStyle;
using workbook::Edge;
using workbook::HAlign;
using workbook::VAlign;

const QString kHeadTail = QStringLiteral("|1|0|=|0|$|");

QString head(int r, int c) { return QStringLiteral("R%1C%2").arg(r).arg(c) + kHeadTail; }

bool isMarker(const QString &t) { return t == kStartMarker || t == kEndMarker || t == kDataMarker || t == kSumMarker; }

// The leading number of a part of a border list, as the run time's Val reads
// it; a part that does not start with a number counts 0.
int leadingNumber(const QString &part)
{
    const double v = vb::Val(part);
    if (!(v > -1e9 && v < 1e9))
        return 0;
    return int(v);
}

std::array<int, 4> listedEdges(const QString &list)
{
    const QStringList parts = list.split(QLatin1Char(','));
    if (parts.size() < 4)
        return {0, 0, 0, 0};
    return {leadingNumber(parts[0]), leadingNumber(parts[1]), leadingNumber(parts[2]), leadingNumber(parts[3])};
}

// A step of a conversion that cannot be done is left out and the rest goes on
// (a font or alignment a cell cannot take keeps what it had).
template <class F>
void step(F &&f)
{
    try {
        f();
    } catch (const vb::Error &) {
    }
}

workbook::CellFormat cellFormat(const grid::GridModel &g, int i, int j, const std::array<int, 4> &edges)
{
    workbook::CellFormat f;
    const grid::CellFont font = g.cellFont(i, j);
    f.font.name = font.name;
    f.font.size = std::clamp(font.size, workbook::kMinFontSize, workbook::kMaxFontSize);
    f.font.bold = font.bold;
    f.font.italic = font.italic;
    f.font.underline = font.underline ? workbook::Underline::Single : workbook::Underline::None;
    if (const auto a = workbookAlignment(g.cellAlignment(i, j))) {
        f.horizontal = a->first;
        f.vertical = a->second;
    }
    // The lines the grid draws around the cell (what its border tools set and
    // a bill prints) go out beside the edges the cell data lists.
    const grid::CellBorders frame = g.cellBorders(i, j);
    const int drawn[4] = {frame.left.width, frame.top.width, frame.right.width, frame.bottom.width};
    for (int e = 0; e < 4; ++e) {
        const int listed = edges[size_t(e)];
        const int weight = listed == 0 ? 0 : listed > 1 ? 2 : 1;
        f.edges[size_t(e)] = edgeStyle(std::max(weight, drawn[e]));
    }
    return f;
}

// Sizes of every row and column; a size the workbook cannot hold is written
// at its limit.
void writeSizes(const grid::GridModel &g, workbook::Worksheet &ws)
{
    for (int i = 0; i < g.Rows(); ++i)
        ws.setRowHeight(i + 1, std::clamp(g.RowHeight(i) / kTwipsPerPoint, 0.0, workbook::kMaxRowHeight));
    for (int j = 0; j < g.Cols(); ++j)
        ws.setColumnWidth(j + 1, std::clamp(g.ColWidth(j) / kTwipsPerCharacter, 0.0, workbook::kMaxColumnWidth));
}

// The worksheet areas of the grid's merged ranges, handed to the sheet in
// one step. The sheet's own merge compares an area with every area merged
// before it, which a template of many merged blocks turns into minutes;
// ranges of one grid are checked against each other here through the grid
// cells they cover, each cell once. A sheet that already has merged areas,
// and an area that overlaps one taken before, go through the sheet's merge,
// which raises as it always did.
class MergedAreas {
public:
    MergedAreas(const grid::GridModel &g, workbook::Worksheet &ws)
        : g_(g), ws_(ws), cols_(size_t(std::max(g.Cols(), 0))), direct_(!ws.mergedAreas().empty())
    {
        if (!direct_)
            owner_.assign(size_t(std::max(g.Rows(), 0)) * cols_, 0);
    }

    // Merges the area of the grid's merged range when (i, j) is its top-left cell.
    void at(int i, int j)
    {
        int r1, c1, r2, c2;
        g_.GetMergedRange(i, j, r1, c1, r2, c2);
        if ((r1 == r2 && c1 == c2) || r1 != i || c1 != j)
            return;
        const workbook::Area area{i + 1, j + 1, r2 - r1 + 1, c2 - c1 + 1};
        if (direct_) {
            ws_.merge(area);
            return;
        }
        workbook::checkCell(area.row, area.column);
        workbook::checkCell(area.lastRow(), area.lastColumn());
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                if (owner_[size_t(r) * cols_ + size_t(c)]) {
                    // The sheet names the area it overlaps.
                    ws_.setMergedAreas(areas_);
                    direct_ = true;
                    ws_.merge(area);
                    return;
                }
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                owner_[size_t(r) * cols_ + size_t(c)] = 1;
        areas_.push_back(area);
    }

    void finish()
    {
        if (!direct_ && !areas_.empty())
            ws_.setMergedAreas(std::move(areas_));
    }

private:
    const grid::GridModel &g_;
    workbook::Worksheet &ws_;
    const size_t cols_;
    bool direct_;
    std::vector<char> owner_;
    std::vector<workbook::Area> areas_;
};

}  // namespace

QString markerComment(const QString &text)
{
    if (text == kStartMarker)
        return QStringLiteral("表格开始标志，请不要更改此格内容！");
    if (text == kEndMarker)
        return QStringLiteral("表格结束标志，请不要更改此格内容！");
    if (text == kDataMarker)
        return QStringLiteral("表格打印内容标志，请不要更改此格内容！");
    if (text == kSumMarker)
        return QStringLiteral("表格小计打印内容标志，请不要更改此格内容！");
    return QString();
}

int gridAlignment(HAlign h, VAlign v)
{
    int across = -1, down = -1;
    switch (h) {
    case HAlign::Left: across = 0; break;
    case HAlign::Center: across = 1; break;
    case HAlign::Right: across = 2; break;
    default: return -1;
    }
    switch (v) {
    case VAlign::Top: down = 0; break;
    case VAlign::Center: down = 1; break;
    case VAlign::Bottom: down = 2; break;
    default: return -1;
    }
    return across * 3 + down;
}

std::optional<std::pair<HAlign, VAlign>> workbookAlignment(int alignment)
{
    if (alignment < 0 || alignment > 8)
        return std::nullopt;
    static const HAlign across[3] = {HAlign::Left, HAlign::Center, HAlign::Right};
    static const VAlign down[3] = {VAlign::Top, VAlign::Center, VAlign::Bottom};
    return std::make_pair(across[alignment / 3], down[alignment % 3]);
}

int borderValue(BorderStyle s)
{
    const workbook::EdgeLine line = workbook::edgeLine(s);
    if (line.lineStyle != workbook::xl::Continuous)
        return 0;
    return line.weight == workbook::xl::Medium ? 2 : 1;
}

BorderStyle edgeStyle(int value)
{
    if (value == 0)
        return BorderStyle::None;
    return workbook::borderStyleOf({workbook::xl::Continuous, value > 1 ? workbook::xl::Medium : workbook::xl::Thin});
}

AreaSearch searchTemplateArea(const workbook::Worksheet &ws)
{
    AreaSearch s;
    const auto start = ws.find(kStartMarker);
    const auto end = start ? ws.find(kEndMarker) : std::nullopt;
    if (!start || !end)
        return s;
    s.start = *start;
    s.end = *end;
    s.area = workbook::Area::spanning(*start, *end);
    if (end->row < start->row || end->column < start->column)
        s.outcome = AreaSearch::Outcome::Reversed;
    else if (!fitsTemplate(s.area) || !fitsTemplateText(ws, s.area))
        s.outcome = AreaSearch::Outcome::TooLarge;
    else
        s.outcome = AreaSearch::Outcome::Found;
    return s;
}

std::optional<workbook::Area> templateArea(const workbook::Worksheet &ws)
{
    const AreaSearch s = searchTemplateArea(ws);
    if (s.outcome != AreaSearch::Outcome::Found)
        return std::nullopt;
    return s.area;
}

bool fitsTemplate(const workbook::Area &area)
{
    return area.rows >= 1 && area.columns >= 1 && area.rows <= kMaxTemplateRows &&
           area.columns <= kMaxTemplateColumns && (long long)area.rows * area.columns <= kMaxTemplateCells;
}

bool fitsTemplateText(const workbook::Worksheet &ws, const workbook::Area &area)
{
    qsizetype total = 0;
    auto take = [&](const QString &text) {
        total += text.size();
        return text.size() <= kMaxTemplateCellText && total <= kMaxTemplateText;
    };
    const auto &rows = ws.rows();
    for (auto r = rows.lower_bound(area.row); r != rows.end() && r->first <= area.lastRow(); ++r) {
        const auto &cells = r->second.cells;
        auto c = std::lower_bound(cells.begin(), cells.end(), area.column,
                                  [](const workbook::Worksheet::Cell &cell, int column) { return cell.column < column; });
        for (; c != cells.end() && c->column <= area.lastColumn(); ++c)
            if (!take(c->value))
                return false;
    }
    for (const workbook::Area &m : ws.mergedAreas())
        if (m.overlaps(area) && !area.contains(m.row, m.column) && !take(ws.value(m.row, m.column)))
            return false;
    return true;
}

void readTemplate(const workbook::Worksheet &ws, const workbook::Area &area, grid::GridModel &g, const RowDone &rowDone)
{
    if (!fitsTemplate(area))
        throw vb::Error(vb::err::InvalidCall,
                        QStringLiteral("模版区域有%1行%2列，超出了票据模版的范围").arg(area.rows).arg(area.columns));
    if (!fitsTemplateText(ws, area))
        throw vb::Error(vb::err::InvalidCall,
                        QStringLiteral("模版区域的文字超出了票据模版的范围（每格最多%1个字符、共%2个字符）")
                            .arg(kMaxTemplateCellText)
                            .arg(kMaxTemplateText));
    const int n = area.rows, m = area.columns;
    g.setMergeCells(grid::MergeFree);
    g.setGridLines(0);
    g.Clear();
    // Every row and column goes, with its size and merge flag.
    g.setRows(0);
    g.setCols(0);
    g.setRows(n + 1);
    g.setCols(m + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int r = 1; r <= n; ++r)
        step([&] { g.setRowHeight(r, ws.rowHeight(area.row + r - 1) * kTwipsPerPoint); });
    for (int c = 1; c <= m; ++c)
        step([&] { g.setColWidth(c, ws.columnWidth(area.column + c - 1) * kTwipsPerCharacter); });
    g.setRowHeight(0, 300);
    g.setColWidth(0, 300);

    // The merged areas over the template area, found once: asking the sheet
    // cell by cell scans every area that starts above the cell, which a sheet
    // with many merges above its markers turns into minutes.
    std::vector<workbook::Area> merges;
    std::vector<int> mergeOf(size_t(n) * size_t(m), -1);
    for (const workbook::Area &a : ws.mergedAreas()) {
        if (!a.overlaps(area))
            continue;
        for (int r = std::max(a.row, area.row); r <= std::min(a.lastRow(), area.lastRow()); ++r)
            for (int c = std::max(a.column, area.column); c <= std::min(a.lastColumn(), area.lastColumn()); ++c)
                mergeOf[size_t(r - area.row) * size_t(m) + size_t(c - area.column)] = int(merges.size());
        merges.push_back(a);
    }

    // A text kept apart from an equal neighbour is a new string; equal texts
    // made so are shared, never a copy for each cell (a long text in every
    // cell of a row would otherwise be copied for every second cell).
    QSet<QString> made;
    auto apart = [&made](const QString &txt, const std::array<QString, 4> &neighbours) {
        const QString out = separated(txt, neighbours);
        if (out.size() == txt.size())
            return txt;
        const auto it = made.constFind(out);
        return it != made.cend() ? *it : *made.insert(out);
    };
    const int lastRow = n, lastCol = m;
    auto text = [&](int r, int c) {
        return r < 1 || c < 1 || r > lastRow || c > lastCol ? QString() : g.TextMatrix(r, c);
    };
    for (int i = 1; i <= n; ++i) {
        const int sr = area.row + i - 1;
        for (int j = 1; j <= m; ++j) {
            const int sc = area.column + j - 1;
            g.setRow(i);
            g.setCol(j);
            const int mergeIndex = mergeOf[size_t(i - 1) * size_t(m) + size_t(j - 1)];
            const std::optional<workbook::Area> merged =
                mergeIndex < 0 ? std::nullopt : std::optional(merges[size_t(mergeIndex)]);
            if (merged) {
                if (g.cellData(i, j).isEmpty()) {
                    // The first cell of a merged area met in the scan: the
                    // whole block takes the area's text and source.
                    const int k = merged->rows, w = merged->columns;
                    const QString txt = apart(vb::Trim(ws.value(merged->row, merged->column)),
                                                  {text(i - 1, j), text(i, j - 1), text(i, j + w), text(i + k, j)});
                    const int r2 = std::min(i + k - 1, lastRow), c2 = std::min(j + w - 1, lastCol);
                    const vb::Variant source(head(i, j));
                    for (int r = i; r <= r2; ++r)
                        for (int c = j; c <= c2; ++c) {
                            g.setTextMatrix(r, c, txt);
                            g.setCellData(r, c, source);
                        }
                    if (k > 1)
                        for (int c = j; c <= c2; ++c)
                            g.setMergeCol(c, true);
                    if (w > 1)
                        for (int r = i; r <= r2; ++r)
                            g.setMergeRow(r, true);
                }
            } else {
                const QString txt = apart(vb::Trim(ws.value(sr, sc)),
                                              {text(i - 1, j), text(i, j - 1), text(i, j + 1), text(i + 1, j)});
                g.setTextMatrix(i, j, txt);
                g.setCellData(i, j, vb::Variant(head(i, j)));
            }

            const workbook::CellFormat f = ws.format(sr, sc);
            step([&] {
                grid::CellFont font;
                font.name = f.font.name;
                font.size = f.font.size;
                font.bold = f.font.bold;
                font.italic = f.font.italic;
                // Only a single underline is an underline in the grid.
                font.underline = f.font.underline == workbook::Underline::Single;
                g.setCellFont(i, j, i, j, font);
            });
            const int a = gridAlignment(f.horizontal, f.vertical);
            if (a >= 0)
                step([&] { g.setCell(grid::CpAlignment, i, j, vb::Variant(int32_t(a))); });
            const int L = borderValue(f.edge(Edge::Left)), T = borderValue(f.edge(Edge::Top)),
                      R = borderValue(f.edge(Edge::Right)), B = borderValue(f.edge(Edge::Bottom));
            if (L || T || R || B)
                g.setCellBorders(i, j, grid::CellBorders{{L, 0}, {T, 0}, {R, 0}, {B, 0}});
            const QString list = QStringLiteral("%1,%2,%3,%4").arg(L).arg(T).arg(R).arg(B);
            g.setCellData(i, j, vb::Variant(dataText(g, i, j) + list));

            const QString own = g.TextMatrix(i, j);
            if (isMarker(own))
                g.setCellData(i, j, vb::Variant(own));
        }
        if (rowDone)
            rowDone(n, i);
    }
}

bool holdsDescriptors(const grid::GridModel &g)
{
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c) {
            const vb::Variant v = g.cellData(r, c);
            if (!v.isEmpty() && !v.isNull() && dataText(g, r, c).contains(QStringLiteral("|$|")))
                return true;
        }
    return false;
}

void writeDesignedTemplate(const grid::GridModel &g, workbook::Worksheet &ws, const RowDone &rowDone)
{
    writeSizes(g, ws);
    MergedAreas merges(g, ws);
    const int rows = g.Rows(), cols = g.Cols();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            merges.at(i, j);
            // A descriptor's first part ("R3C2|1|0|=|0|$|1") reads as a left
            // edge of 0, as the form made in the designer has no descriptors.
            ws.setFormat(i + 1, j + 1, cellFormat(g, i, j, listedEdges(dataText(g, i, j))));
            const QString text = g.TextMatrix(i, j);
            ws.setValue(i + 1, j + 1, text);
            const QString comment = markerComment(text);
            if (!comment.isEmpty())
                ws.setComment(i + 1, j + 1, comment);
        }
        if (rowDone)
            rowDone(rows - 1, i);
    }
    merges.finish();
}

void writeImportedTemplate(const grid::GridModel &g, workbook::Worksheet &ws, const RowDone &rowDone)
{
    writeSizes(g, ws);
    const int rows = g.Rows(), cols = g.Cols();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const QString data = dataText(g, i, j);
            const int at = int(data.indexOf(QStringLiteral("|$|")));
            const std::array<int, 4> edges = at < 0 ? std::array<int, 4>{0, 0, 0, 0} : listedEdges(data.mid(at + 3));
            ws.setFormat(i + 1, j + 1, cellFormat(g, i, j, edges));
            const QString text = g.TextMatrix(i, j);
            if (cellSource(data) == QStringLiteral("R%1C%2").arg(i).arg(j))
                ws.setValue(i + 1, j + 1, vb::Trim(text));
            const QString bare = vb::Trim(text);
            const QString comment = markerComment(bare);
            if (!comment.isEmpty()) {
                ws.setValue(i + 1, j + 1, bare);
                ws.setComment(i + 1, j + 1, comment);
            }
        }
        if (rowDone)
            rowDone(rows - 1, i);
    }
    // Only the body's merged blocks: the frame's markers stay single cells.
    MergedAreas merges(g, ws);
    for (int i = 2; i <= rows - 2; ++i)
        for (int j = 2; j <= cols - 2; ++j)
            merges.at(i, j);
    merges.finish();
}

}  // namespace sheet
