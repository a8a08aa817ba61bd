/*
 * Lays out caption and value pairs as rows of a grid. The source is either an automation panel
 * object that reports its text fields by index, or a collection of "caption^value^width" strings.
 * Both converters build each row as a "^"-joined list of "width:text" items, with captions at even
 * positions and values at odd ones. RowFromText then spreads these items over the columns in
 * proportion to their widths. After a conversion the source variant is set to an empty object
 * reference.
 */
#include "grid_report/report/PanelConversion.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/Coerce.h"
#include "platform/automation/Dispatch.h"
#include "platform/forms/MessageService.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QStringList>
#include <vector>

namespace greport {

namespace {
// This is the filler text for hidden fields and for items without a text. RowFromText gives an
// odd-position item its extra border only when its text is not exactly one of these.
const QChar kIdeoSpace(0x3000);

automation::Dispatchable &panelObject(const vb::Variant &v)
{
    // Anything that does not coerce to a dispatchable object raises the object-not-set error.
    auto *d = dynamic_cast<automation::Dispatchable *>(automation::coerce::toObject(v).get());
    if (!d)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return *d;
}

vb::Variant callWith(automation::Dispatchable &d, const QString &member, const QString &argument)
{
    automation::Args a{vb::Variant(argument)};
    return d.invoke(member, automation::InvokeKind::Method, a);
}

// The language's Split: an empty text gives no pieces.
QStringList split(const QString &s, QChar sep)
{
    if (s.isEmpty())
        return {};
    return s.split(sep);
}
}  // namespace

int columnWidthFor(int gridWidth, int columnCount)
{
    double q = vb::Divide(double(gridWidth), double(columnCount));
    // Adds a half and keeps one decimal before CLng. For 8500 over 6 columns, q is 1416.67;
    // 1417.17 times 10 truncates to 14171, which gives 1417.1 and a width of 1417.
    q = vb::Int((q + 0.5) * 10) / 10;
    return std::max(1, int(vb::CLng(q)));
}

void TextPanelToGrid(vb::Variant &source, grid::GridModel &grid, bool framed, int columnCount)
{
    grid.Clear();
    const int width = columnWidthFor(grid.Width(), columnCount);
    automation::Dispatchable &panel = panelObject(source);
    // A panel without text fields leaves a grid of no rows and no columns.
    if (vb::CLng(panel.propertyGet(QStringLiteral("QEBTextCount"))) == 0) {
        grid.setRows(0);
        grid.setCols(0);
        return;
    }
    // Each '/'-separated group is one row; within it, the comma-separated field indexes give the
    // row's fields in order.
    const QStringList groups = split(vb::CStr(panel.propertyGet(QStringLiteral("TextIndexString"))), QLatin1Char('/'));
    grid.setRedraw(0);
    grid.setMergeCells(2);
    grid.setGridLines(0);
    grid.setRows(int(groups.size()));
    grid.setCols(columnCount);
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    const int viewType = vb::CLng(panel.propertyGet(QStringLiteral("ViewType")));
    for (int r = 0; r < grid.Rows(); ++r)
        grid.setRowHeight(r, (3 - viewType) * 30 + 300);
    for (int c = 0; c < grid.Cols(); ++c) {
        grid.setColWidth(c, width);
        grid.setColAlignment(c, 1);
    }
    // Every caption gets the same width, the panel's caption width scaled by the rate; the value
    // gets what is left of the field's width.
    const float cw = RS().CaptionWidthRate * float(vb::CLng(panel.propertyGet(QStringLiteral("CaptionWidth"))));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QStringList items;
        for (const QString &index : groups[i].split(QLatin1Char(','))) {
            const double vw = vb::CDbl(callWith(panel, QStringLiteral("QEBTextWidth"), index)) - double(cw);
            const bool visible =
                vb::CStr(callWith(panel, QStringLiteral("QEBTextVisible"), index)) == QLatin1String("True");
            if (visible) {
                // Each field gives two items, caption first, so values fall on odd positions,
                // which RowFromText borders separately.
                items << vb::CStr(cw) + QLatin1Char(':') + vb::CStr(callWith(panel, QStringLiteral("QEBTextCaption"), index));
                items << vb::CStr(vw) + QLatin1Char(':') +
                             vb::CStr(callWith(panel, QStringLiteral("QEBTextMaskValue"), index));
            } else {
                // A hidden field keeps its room and shows nothing.
                items << vb::CStr(cw) + QLatin1Char(':') + QString(2, kIdeoSpace);
                // The value filler is a single ideographic space, so RowFromText gives this item
                // no extra border.
                items << vb::CStr(vw) + QLatin1Char(':') + QString(kIdeoSpace);
            }
        }
        RowFromText(grid, int(i), items.join(QLatin1Char('^')), framed);
    }
    grid.setRedraw(1);
    source = vb::Variant(vb::ObjectRef());
}

void CollectionToGrid(vb::Variant &source, grid::GridModel &grid, bool framed, int columnCount)
{
    grid.Clear();
    grid.setWidth(8500);
    const int width = columnWidthFor(8500, columnCount);
    // A source that is not an object, or an empty collection, gives an empty grid; an object of
    // another kind is a type mismatch.
    const vb::ObjectRef object = source.isObject() ? source.asObject() : nullptr;
    auto *items = dynamic_cast<vb::Collection *>(object.get());
    if (object && !items)
        throw vb::Error(vb::err::TypeMismatch);
    if (!items || items->Count() == 0) {
        grid.setRows(0);
        grid.setCols(0);
        return;
    }
    grid.setRedraw(0);
    grid.setMergeCells(2);
    grid.setGridLines(0);
    grid.setRows(items->Count());
    grid.setCols(columnCount);
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    for (int c = 0; c < grid.Cols(); ++c) {
        grid.setColWidth(c, width + 30);
        grid.setColAlignment(c, 1);
    }
    const float captionWidth = RS().CaptionWidthRate * 1000.0f;
    const double C = double(captionWidth);
    // An element's width is clipped so that it plus one caption fits the fixed width of 8500.
    const int32_t maxWidth = int32_t(vb::Int(8500.0 - C));
    struct Item {
        QString caption, value;
        int32_t width;
    };
    std::vector<Item> pending;
    int32_t running = 0;
    int written = 0;
    auto writeRow = [&] {
        QStringList parts;
        for (const Item &it : pending)
            parts << vb::CStr(captionWidth) + QLatin1Char(':') + it.caption + QLatin1Char('^') +
                         vb::CStr(it.width) + QLatin1Char(':') + it.value;
        RowFromText(grid, written, parts.join(QLatin1Char('^')), framed);
        ++written;
        pending.clear();
        running = 0;
    };
    for (int32_t k = 1; k <= items->Count();) {
        const QStringList f = vb::CStr(items->Item(vb::Variant(k))).split(QLatin1Char('^'));
        // Elements without exactly three '^' fields, or narrower than MinGridColWith, are skipped.
        if (f.size() != 3 || vb::CDbl(vb::Variant(f[2])) < double(RS().MinGridColWith)) {
            ++k;
            continue;
        }
        int32_t w = vb::CLng(vb::CDbl(vb::Variant(f[2])));
        if (w > maxWidth)
            w = maxWidth;
        pending.push_back({f[0], f[1], w});
        running = vb::CLng(double(running) + w + C);
        // Since running adds C for each element, this tests whether the width sum plus (n-1)
        // captions exceeds 8500. With C at 1000 and widths of 3000 each, the third element gives
        // 12000, which is over 9500, so two elements are written and the third is tried again with
        // k unchanged.
        if (double(running) > 8500.0 + C && pending.size() > 1) {
            // The element does not fit beside the others: it starts the next row.
            pending.pop_back();
            writeRow();
            continue;
        }
        // (An element too wide even alone - only with a negative caption
        // width - is written on a row of its own rather than tried forever.)
        if (pending.size() == 4 || double(running) > 8500.0 + C)
            writeRow();
        ++k;
    }
    if (!pending.empty())
        writeRow();
    // Skipped and packed elements leave fewer rows than the collection's count, so the grid is cut
    // to the rows written.
    grid.setRows(written);
    grid.setRedraw(1);
    source = vb::Variant(vb::ObjectRef());
}

void RowFromText(grid::GridModel &grid, int row, const QString &text, bool framed)
{
    if (text.isEmpty())
        return;
    QStringList items = text.split(QLatin1Char('^'));
    // Up to three more items than columns are accepted; beyond that a message is shown and the row
    // stays empty.
    if (grid.Cols() < items.size() - 3) {
        forms::MsgBox(QStringLiteral("GridText中有太多的列,无法完成转化工作!"), forms::vbExclamation,
                      libraryMessageTitle());
        return;
    }
    std::vector<double> widths;
    QStringList texts;
    double total = 0;
    for (const QString &item : items) {
        const QStringList p = item.split(QLatin1Char(':'));
        QString shown;
        // An item without exactly one ':' shows an ideographic space, and an empty text shows a
        // single space.
        if (p.size() == 2)
            shown = p[1].isEmpty() ? QStringLiteral(" ") : p[1];
        else
            shown = QString(kIdeoSpace);
        // A width that is not numeric counts as 0, so the item gets the minimum span of one
        // column.
        const double w = vb::IsNumeric(vb::Variant(p[0])) ? vb::CDbl(vb::Variant(p[0])) : 0.0;
        widths.push_back(w);
        texts << shown;
        total += w;
    }
    const int cols = grid.Cols();
    int start = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Gives each item its share of the columns. With 6 columns and widths of 1000 and 2000,
        // the spans are 2 and 4; a zero span becomes 1.
        int span = int(vb::CLng(vb::Divide(double(vb::CLng(widths[size_t(i)])), total) * cols));
        if (span == 0)
            span = 1;
        // Columns past the last are not written, so late items on a crowded row may get no cell.
        for (int c = start; c < start + span && c <= cols - 1; ++c) {
            grid.setTextMatrix(row, c, texts[i]);
            // CellBorder names no cell, so the current cell is first moved to the one just
            // written.
            grid.setRow(row);
            grid.setCol(c);
            grid.CellBorder(0, -1, -1, -1, -1, -1, -1);
            if (framed)
                grid.CellBorder(0, 1, 1, 1, 1, 1, 1);
            else if (i % 2 == 1 && texts[i] != QString(kIdeoSpace))
                grid.CellBorder(0, -1, -1, -1, 1, -1, -1);
            else
                grid.CellBorder(0, -1, -1, -1, -1, -1, -1);
        }
        start += span;
    }
    // With the callers' merge mode, neighbouring cells filled from one item with the same text can
    // show as one cell.
    grid.setMergeRow(row, true);
}

}  // namespace greport
