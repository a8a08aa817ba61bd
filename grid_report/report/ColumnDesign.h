#pragma once
// The column design grid of the report print settings dialog (its first
// page, "VF"): one row for each column of the report's main grid, where the
// user chooses which columns print, in which order, under which caption, how
// wide, aligned, formatted and sorted. The dialog's OK and "保存设置" turn
// the grid into the seven column lists of the report state; OK first loads
// the report's grids back from the copies saved when the report was loaded
// and checks that every main-grid column has its key.
#include <QObject>
#include <QString>
#include <cstdint>

class QWidget;

namespace grid {
class GridView;
}

namespace greport {

struct ReportState;

// The drop-down lists of the alignment, format and sort columns.
extern const QString kDesignAlignList;
extern const QString kDesignFormatList;
extern const QString kDesignSortList;

class ColumnDesign : public QObject {
public:
    // Columns of the design grid.
    enum Column { ColItem = 0, ColVisible, ColCaption, ColWidth, ColAlign, ColFormat, ColSort, ColCount };

    // Sets up `vf` (titles, keys, widths, the check-box column, editing) and
    // handles its edit, key and mouse events. `hint` is the page's hint line.
    ColumnDesign(grid::GridView &vf, QWidget &hint);

    // Fills the grid from ReportState.MainGridObj; an error ends it and is
    // recorded under "InitGrid".
    void InitGrid(ReportState &rs);

    // Whether the lists can be taken from the grid: enabled, with rows.
    bool canRebuild() const;
    // The seven column lists from the grid's rows in their current order,
    // through the list codec.
    void rebuildLists(ReportState &rs);

private:
    void beforeEdit(int row, int col, bool &cancel);
    void afterEdit(int row, int col);
    void beforeMouseDown(int16_t button, float x, float y);
    void afterRowMove(int from, int to);

    grid::GridView &vf_;
    QWidget &hint_;
    int mainFixedRows_ = 0;
};

// Loads the report's grids back from the hand-over files in the report
// folder (an empty ReportPath is the private work folder; a missing file or
// grid skips that one). With `keyCheck` (OK): once the main grid is back,
// every column's key becomes its data; a column without a key sets
// NotSaveChange and ends the check; errors reach the caller. Without it
// (restore defaults): each of the three loads is tried on its own.
void reloadSavedGrids(ReportState &rs, bool keyCheck);

}  // namespace greport
