#pragma once
// interface: ready
//
// The grid's late-bound face: a dispatch object of the automation layer over
// a GridModel (and its GridView, when there is one), answering by name the
// members the report and bill call on a grid they are handed (README
// checklist), under the type name "VSFlexGrid" that their route tables
// compare. CreateObject("VSFlexGrid") makes a grid of its own; a host hands
// its own grid over with GridObject::of(view) or GridObject::of(model), and
// TypeName of it gives "VSFlexGrid".
//
// A face made over a host's grid does not own it: once the grid is gone,
// every member raises 91.
//
// Members with arguments take them as the grid does: TextMatrix(r, c),
// Cell(setting, r1, c1[, r2, c2]), ColWidth(c) (a fractional width rounds
// half to even), GetMergedRange(r, c, r1, c1, r2, c2) (the last four by
// reference), SaveGrid(path, 0), LoadGrid(path, 0) and so on. `DataSource`
// takes a DataSource object (a record set) and binds the grid to it.
#include "platform/automation/Dispatch.h"
#include "platform/grid/GridModel.h"
#include <QPointer>
#include <memory>

namespace jet {
class Recordset;
}

namespace grid {

class GridView;

// A record set as an object a host hands over (a data grid's `DataSource`).
class DataSource : public vb::Object {
public:
    explicit DataSource(std::shared_ptr<jet::Recordset> rs) : recordset_(std::move(rs)) {}
    jet::Recordset &recordset() const { return *recordset_; }
    std::shared_ptr<jet::Recordset> shared() const { return recordset_; }

private:
    std::shared_ptr<jet::Recordset> recordset_;
};

class GridObject : public automation::Dispatchable {
public:
    static const QString kTypeName;  // "VSFlexGrid", also the program id
    static const QString kClassId;

    // A grid of its own (what CreateObject makes).
    GridObject();
    ~GridObject() override;
    // The face of a host's grid.
    static std::shared_ptr<GridObject> of(GridModel &model);
    static std::shared_ptr<GridObject> of(GridView &view);

    // The grid; raises 91 when the host's grid is gone.
    GridModel &model() const;
    // The view, when the grid has one (nullptr otherwise).
    GridView *view() const;

    const automation::TypeInfo &typeInfo() const override;

    // `DataSource`: binds the grid to the record set (GridModel::bindRecordset).
    std::shared_ptr<DataSource> boundSource() const;
    void setBoundSource(std::shared_ptr<DataSource> source);

private:
    std::shared_ptr<DataSource> source_;
    std::unique_ptr<GridModel> own_;
    QPointer<GridModel> model_;
    QPointer<GridView> view_;
};

}  // namespace grid
