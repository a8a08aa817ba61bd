#pragma once
// interface: ready
//
// Host grids of other kinds, read as the report and bill read them: by name
// (late bound, under the type names their route tables compare) and through
// the HostGrid interface.
// - HierGridAdapter, type name "MSHFlexGrid": a hierarchical grid's face over
//   a grid model (`Rows`, `Cols`, `FixedRows`, `FixedCols`, `TextMatrix`,
//   `ColWidth`, `ColAlignment`, `ColIsVisible`, `ColFormat`, `Cell`).
// - DataGridAdapter, type name "DataGrid": the data-bound table over a record
//   set: `DataSource` (a DataSource object), `BackColor` and `Columns`
//   (`Count`, `Item(j)` with `DataField`, `Width`, `Caption`, `Visible`,
//   `Alignment` 0 left, 1 right, 2 centre, 3 general). As a HostGrid it
//   reads as the grid copied from it shows it: a header row of captions,
//   then one row per record, one column per table column.
#include "platform/automation/Dispatch.h"
#include "platform/automation/OleColor.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/HostGrid.h"
#include <QPointer>
#include <memory>
#include <vector>

namespace grid {

class GridModel;

class HierGridAdapter : public automation::Dispatchable, public HostGrid {
public:
    static const QString kTypeName;  // "MSHFlexGrid"
    // Over `model`, which the host keeps; once it is gone every member raises 91.
    explicit HierGridAdapter(GridModel &model);

    int Rows() const override;
    int Cols() const override;
    int FixedRows() const override;
    int FixedCols() const override;
    QString TextMatrix(int r, int c) const override;
    int ColWidth(int c) const override;
    int ColAlignment(int c) const override;
    bool ColIsVisible(int c) const override;
    QString ColFormat(int c) const override;
    vb::Variant Cell(int setting, int r, int c) const override;

    const automation::TypeInfo &typeInfo() const override;

private:
    GridModel &model() const;
    QPointer<GridModel> model_;
};

// One column of the data-bound table.
struct DataGridColumn {
    QString DataField;   // the record set field shown ("" or an unknown field: an empty column)
    int Width = 960;     // twips
    QString Caption;
    bool Visible = true;
    int Alignment = 0;   // 0 left, 1 right, 2 centre, 3 general
};

class DataGridAdapter : public automation::Dispatchable, public HostGrid {
public:
    static const QString kTypeName;  // "DataGrid"
    DataGridAdapter(std::shared_ptr<DataSource> source, std::vector<DataGridColumn> columns,
                    OleColor backColor = automation::systemColorRef(automation::syscolor::Window));
    ~DataGridAdapter() override;

    std::shared_ptr<DataSource> dataSource() const { return source_; }
    OleColor BackColor() const { return backColor_; }
    const std::vector<DataGridColumn> &columns() const { return columns_; }

    // The grid's alignment code for a table column's `Alignment` (0 -> 1,
    // 1 -> 7, 2 -> 4, 3 -> 9); -1 for any other value (leave it as it is).
    static int flexAlignment(int dataGridAlignment);

    int Rows() const override;
    int Cols() const override;
    int FixedRows() const override { return 1; }
    int FixedCols() const override { return 0; }
    QString TextMatrix(int r, int c) const override;
    int ColWidth(int c) const override;
    int ColAlignment(int c) const override;  // General where the table's code has no match
    bool ColIsVisible(int c) const override;
    QString ColFormat(int c) const override;  // "": the table shows values as they are
    vb::Variant Cell(int setting, int r, int c) const override;

    const automation::TypeInfo &typeInfo() const override;

private:
    const GridModel &records() const;  // the record set read once, as a bound grid shows it
    const DataGridColumn &column(int c) const;
    std::shared_ptr<DataSource> source_;
    std::vector<DataGridColumn> columns_;
    OleColor backColor_;
    mutable std::unique_ptr<GridModel> records_;
};

}  // namespace grid
