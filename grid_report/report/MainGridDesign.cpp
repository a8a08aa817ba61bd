#include "grid_report/report/MainGridDesign.h"
#include "grid_report/report_core/GridCopy.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridLimits.h"
#include "platform/grid/GridModel.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace greport {

namespace {

constexpr automation::OleColor kWhite = 0xFFFFFF;

QStringList entries(const QString &list, char separator)
{
    return settings::decodeList(list, QLatin1Char(separator));
}

const QString *entry(const QStringList &l, int i) { return i < l.size() ? &l[i] : nullptr; }

// A truth value as the language reads it: "True", "False" or a number.
std::optional<bool> truthOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (vb::IsNumeric(vb::Variant(t)))
        return vb::CDbl(vb::Variant(t)) != 0;
    return std::nullopt;
}

// The whole number a code entry starts with, when it is one of 0..max.
std::optional<int> codeOf(const QString &text, int max)
{
    const double v = vb::Int(vb::Val(text));
    if (v < 0 || v > max)
        return std::nullopt;
    return int(v);
}

// A column's key as its data holds it; data that is no text matches no key.
QString columnKey(const grid::GridModel &g, int c)
{
    const vb::Variant d = g.ColData(c);
    return d.type() == vb::VarType::String ? d.asString() : QString();
}

int shownWidth(const grid::GridModel &g)
{
    int total = 0;
    for (int c = 0; c < g.Cols(); ++c)
        if (!g.ColHidden(c))
            total += g.ColWidth(c);
    return total;
}

int shownHeight(const grid::GridModel &g)
{
    int total = 0;
    for (int r = 0; r < g.Rows(); ++r)
        if (!g.RowHidden(r))
            total += g.RowHeight(r);
    return total;
}

void scaleColumns(grid::GridModel &g, double target, bool stepAlone)
{
    const int total = shownWidth(g);
    if (total <= 0)
        return;  // nothing shown has a width to scale
    for (int c = 0; c < g.Cols(); ++c) {
        if (g.ColHidden(c))
            continue;
        const double w = double(g.ColWidth(c)) * target / total;
        if (stepAlone)
            vb::step([&] { g.setColWidth(c, w); });
        else
            g.setColWidth(c, w);
    }
}

}  // namespace

void applyColumnDesign(grid::GridModel &g, const ReportState &rs)
{
    const QStringList order = entries(rs.MainColOrder, ',');
    const QStringList widths = entries(rs.MainColWidths, ',');
    const QStringList names = entries(rs.MainColNames, ',');
    const QStringList formats = entries(rs.MainColFormats, '/');
    const QStringList aligns = entries(rs.MainColAligns, ',');
    const QStringList visible = entries(rs.MainColVisible, ',');
    const QStringList sorts = entries(rs.MainColSorts, ',');

    // Only the width list bounds the positions that are designed.
    const int cols = g.Cols();
    const int designed = int(std::min<qsizetype>(cols, widths.size()));
    // Position i takes the first column in the grid's order, among those no
    // earlier position took, whose key its order entry names; without one
    // it keeps the first of those columns, as moving each position's column
    // there in turn would. Each key's columns are found once, in order, and
    // every column moves in one pass over the rows.
    // Each key's first column not yet taken, and after each column the next
    // of its key, in the grid's order.
    greport::ColumnsByKey byKey(cols, [&g](int c) { return columnKey(g, c); });
    std::vector<char> taken(size_t(cols), 0);
    std::vector<int> from;
    from.reserve(size_t(cols));
    std::vector<char> found(size_t(designed), 0);
    int firstFree = 0;
    for (int i = 0; i < designed; ++i) {
        while (taken[size_t(firstFree)])
            ++firstFree;
        int c = -1;
        if (const QString *key = entry(order, i)) {
            if (int *first = byKey.first(*key)) {
                while (*first >= 0 && taken[size_t(*first)])
                    *first = byKey.next(*first);
                c = *first;
            }
        }
        found[size_t(i)] = c >= 0;
        c = c >= 0 ? c : firstFree;
        taken[size_t(c)] = 1;
        from.push_back(c);
    }
    for (int c = 0; c < cols; ++c)
        if (!taken[size_t(c)])
            from.push_back(c);
    g.setColOrder(from);

    for (int i = 0; i < designed; ++i) {
        if (!found[size_t(i)])
            continue;
        // A width the grid cannot take (negative, or 99999999 typed into the
        // file or the design grid) leaves the column's width, as any other
        // bad entry leaves its setting, instead of dropping the whole table.
        const double w = vb::Val(widths[i]);
        if (w >= -1 && w <= grid::limits::kMaxTwips)
            g.setColWidth(i, int(w));
        if (const QString *f = entry(formats, i))
            g.setColFormat(i, *f);
        if (const QString *a = entry(aligns, i)) {
            if (a->isEmpty())
                g.setColAlignment(i, 9);
            else if (auto code = codeOf(*a, 9))
                g.setColAlignment(i, *code);
        }
        if (const QString *v = entry(visible, i))
            if (auto shown = truthOf(*v))
                g.setColHidden(i, !*shown);
        if (const QString *s = entry(sorts, i))
            if (auto code = codeOf(*s, 9))
                g.setColSort(i, *code);
        if (g.FixedRows() == 1)
            if (const QString *n = entry(names, i))
                g.setTextMatrix(0, i, *n);
    }
}

void designMainGrid(grid::GridModel &g, ReportState &rs, int32_t usableWidth, int32_t usableHeight,
                    const std::function<void()> &wait)
{
    g.setExplorerBar(2);

    if (!rs.MainColOrder.isEmpty() && !rs.NotSaveChange) {
        g.setRedraw(0);
        applyColumnDesign(g, rs);
        if (g.Rows() > 0)
            g.setCellFont(0, 0, g.Rows() - 1, g.Cols() - 1, printdoc::toCellFont(*rs.TableFont()));
        g.setRedraw(1);
        // Every column takes part with its own sort code; headings alone
        // have nothing to sort.
        if (g.Rows() > 1 && g.Rows() > g.FixedRows()) {
            g.Select(1, 0, 1, g.Cols() - 1);
            g.setSort(10);
        }
    }

    const int rate = rs.TableWidthRate > 0 ? rs.TableWidthRate : 100;
    if (rs.IsFitWidth) {
        scaleColumns(g, double(vb::CLng(double(usableWidth) * rate / 100.0)), false);
        if (rs.MainIsDataSheet) {
            const double target = vb::CLng(double(usableHeight) * rate / 100.0);
            const int total = shownHeight(g);
            if (total > 0)
                for (int r = 0; r < g.Rows(); ++r)
                    if (!g.RowHidden(r))
                        g.setRowHeight(r, double(g.RowHeight(r)) * target / total);
        }
    } else if (shownWidth(g) > usableWidth) {
        scaleColumns(g, usableWidth, true);
    }

    if (!rs.IsOriginalColor) {
        g.setBackColorFixed(kWhite);
        g.setForeColorFixed(0);
        if (g.Rows() > 0) {
            g.setCell(grid::CpBackColor, 0, 0, g.Rows() - 1, g.Cols() - 1, vb::Variant(int32_t(kWhite)));
            g.setCell(grid::CpForeColor, 0, 0, g.Rows() - 1, g.Cols() - 1, vb::Variant(int32_t(0)));
        }
    }

    switch (rs.GridLineStyle) {
    case 0:
        g.setGridLines(0);
        g.setGridLinesFixed(0);
        break;
    case 1:
        g.setGridLinesFixed(1);
        g.setGridColor(kWhite);
        break;
    case 2:
        g.setGridLines(1);
        g.setGridLinesFixed(1);
        g.setSheetBorder(0);
        break;
    default:
        break;  // the grid keeps its lines
    }

    rs.MainPrintWidth = 0;
    rs.MainPrintHeight = 0;
    if (rs.ChartPicObj && rs.OnGridPic) {
        rs.MainPrintWidth = shownWidth(g);
        rs.MainPrintHeight = shownHeight(g);
    }

    g.setWordWrap(rs.IsWordWrap);
    if (rs.MainIsDataSheet) {
        g.setAutoResize(false);
    } else {
        g.setAutoResize(true);
        g.setAutoSizeMode(1);
        wait();
        g.AutoSize(0, g.Cols() - 1);
        wait();
    }
}

bool gridPicturePlace(const ReportState &rs, GridPicturePlace &out)
{
    if (rs.MainSourceWidth == 0 || rs.MainSourceHeight == 0)
        return false;
    const double pw = rs.MainPrintWidth, sw = rs.MainSourceWidth;
    const double ph = rs.MainPrintHeight, sh = rs.MainSourceHeight;
    out.width = vb::CLng(rs.OnGridW * pw / sw);
    out.dx = vb::CLng(rs.OnGridX * pw / sw);
    out.height = vb::CLng(rs.OnGridH * ph / sh);
    out.dy = vb::CLng(rs.OnGridY * ph / sh);
    return true;
}

}  // namespace greport
