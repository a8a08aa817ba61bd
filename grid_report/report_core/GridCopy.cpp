#include "grid_report/report_core/GridCopy.h"
#include "platform/automation/Coerce.h"
#include "platform/grid/HostGrid.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QHash>
#include <vector>

namespace greport {

namespace {
// The object a member returned, held while it is used.
std::shared_ptr<automation::Dispatchable> dispatchOf(const vb::Variant &v)
{
    auto d = std::dynamic_pointer_cast<automation::Dispatchable>(automation::coerce::toObject(v));
    if (!d)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return d;
}

vb::Variant indexed(automation::Dispatchable &d, const QString &name, std::initializer_list<vb::Variant> args)
{
    automation::Args a(args);
    return d.invoke(name, automation::InvokeKind::PropertyGet, a);
}

// The grid's alignment for a data grid column's; -1 leaves it.
int flexAlignment(int32_t dataGridAlignment)
{
    switch (dataGridAlignment) {
    case 0: return 1;
    case 1: return 7;
    case 2: return 4;
    case 3: return 9;
    default: return -1;
    }
}
}  // namespace

void DataGridToFlex(automation::Dispatchable &source, grid::GridObject &target)
{
    grid::GridModel &g = target.model();
    g.Clear();
    g.setRedraw(0);
    g.setRows(2);
    g.setCols(2);
    g.setFixedRows(1);
    g.setFixedCols(0);
    target.setBoundSource(
        automation::coerce::toObjectOf<grid::DataSource>(source.propertyGet(QStringLiteral("DataSource"))));
    g.setRowHeightMax(250);
    g.setRowHeightMin(250);
    g.setBackColor(automation::OleColor(vb::CLng(source.propertyGet(QStringLiteral("BackColor")))));
    for (int i = 0; i < g.Cols(); ++i)
        g.setColHidden(i, true);
    const auto columns = dispatchOf(source.propertyGet(QStringLiteral("Columns")));
    const int32_t count = vb::CLng(columns->propertyGet(QStringLiteral("Count")));
    // The grid's columns by field, each field's in the grid's order, found
    // once. A data grid column takes every column of its field to the next
    // places from the left: one that shows no field of the source leaves no
    // gap (and no position past the last column), and a field shown again
    // by a later column keeps the place and settings its first column gave.
    const int cols = g.Cols();
    ColumnsByKey byField(cols, [&g](int i) { return g.ColKey(i); });
    std::vector<char> placed(size_t(cols), 0);
    std::vector<int> from;
    from.reserve(size_t(cols));
    for (int32_t j = 0; j < count; ++j) {
        automation::Args a{vb::Variant(j)};
        const auto item = dispatchOf(columns->callMethod(QStringLiteral("Item"), a));
        automation::Dispatchable &column = *item;
        const QString field = vb::CStr(column.propertyGet(QStringLiteral("DataField")));
        const int *first = byField.first(field);
        if (!first || placed[size_t(*first)])
            continue;
        for (int i = *first; i >= 0; i = byField.next(i)) {
            g.setColWidth(i, vb::CDbl(column.propertyGet(QStringLiteral("Width"))));
            g.setTextMatrix(0, i, vb::CStr(column.propertyGet(QStringLiteral("Caption"))));
            g.setColHidden(i, !vb::CBool(column.propertyGet(QStringLiteral("Visible"))));
            const int alignment = flexAlignment(vb::CLng(column.propertyGet(QStringLiteral("Alignment"))));
            if (alignment >= 0)
                g.setColAlignment(i, alignment);
            placed[size_t(i)] = 1;
            from.push_back(i);
        }
    }
    for (int i = 0; i < cols; ++i)
        if (!placed[size_t(i)])
            from.push_back(i);
    g.setColOrder(from);
    g.setRedraw(1);
}

void HFlexGridToFlex(automation::Dispatchable &source, grid::GridModel &target)
{
    target.setRedraw(0);
    // A grid of the grid layer answers its read interface directly; any other
    // source is read member by member by name.
    if (auto *host = dynamic_cast<grid::HostGrid *>(&source)) {
        target.setRows(host->Rows());
        target.setCols(host->Cols());
        target.setFixedCols(host->FixedCols());
        target.setFixedRows(host->FixedRows());
        target.setRowHeightMax(250);
        target.setRowHeightMin(250);
        for (int k = 0; k < host->Cols(); ++k) {
            target.setColAlignment(k, host->ColAlignment(k));
            target.setColWidth(k, host->ColWidth(k));
            target.setColHidden(k, !host->ColIsVisible(k));
        }
        const int rows = host->Rows(), cols = target.Cols();
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
                target.setTextMatrix(r, k, host->TextMatrix(r, k));
        target.setRedraw(1);
        return;
    }
    const int rows = vb::CLng(source.propertyGet(QStringLiteral("Rows")));
    const int cols = vb::CLng(source.propertyGet(QStringLiteral("Cols")));
    target.setRows(rows);
    target.setCols(cols);
    target.setFixedCols(vb::CLng(source.propertyGet(QStringLiteral("FixedCols"))));
    target.setFixedRows(vb::CLng(source.propertyGet(QStringLiteral("FixedRows"))));
    target.setRowHeightMax(250);
    target.setRowHeightMin(250);
    for (int k = 0; k < cols; ++k) {
        const vb::Variant kv{int32_t(k)};
        target.setColAlignment(k, vb::CLng(indexed(source, QStringLiteral("ColAlignment"), {kv})));
        target.setColWidth(k, vb::CLng(indexed(source, QStringLiteral("ColWidth"), {kv})));
        target.setColHidden(k, !vb::CBool(indexed(source, QStringLiteral("ColIsVisible"), {kv})));
    }
    const int targetCols = target.Cols();
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < targetCols; ++k)
            target.setTextMatrix(r, k,
                                 vb::CStr(indexed(source, QStringLiteral("TextMatrix"),
                                                  {vb::Variant(int32_t(r)), vb::Variant(int32_t(k))})));
    target.setRedraw(1);
}

}  // namespace greport
