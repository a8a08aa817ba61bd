#pragma once
// One bill sheet built in the preview's hidden grid: the template loaded
// fresh, its markers hidden, its head fields filled, its data block turned
// into the sheet's lines, its frame hidden and its widths fitted to the page.
// No window is needed: the preview holds one of these over its grid VFgrid
// and composes the filled grid into the print document.
//
// Which host rows form sheet n: from FixedRows + (n - 1) × PageRowCount, at
// most PageRowCount lines; the sheet count itself is the report core's
// (CalcPages).
#include "grid_report/report_core/ReportRoutines.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/HostGrid.h"
#include "platform/grid/TextMeasurer.h"
#include "platform/automation/Dispatch.h"
#include "platform/vb/Collection.h"
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

namespace greport {

class BillSheet {
public:
    explicit BillSheet(grid::GridModel &grid) : VFgrid(grid) {}

    // The page width less its margins less 500 twips; set by the document
    // before each build.
    int32_t UsableWidth = 0;
    // Row heights of wrapped text are measured as the document lays out.
    grid::TextMeasurerRef measurer;
    // The waits of a build (messages flow meanwhile); a window gives its
    // own, which gives up when the window has gone.
    std::function<void(float)> wait = [](float s) { WaitTime(s); };

    // Builds sheet ReportState.PageNo from ReportState.SheetModelFile. A
    // missing or unreadable template, or any other failure, is recorded in
    // ReportState.ErrorText and raised as vb::Error whose text tells the
    // user why ("系统没有找到所需的[...]模版文件！" for a missing file).
    void ShowVFgrid();
    // False: clears the text of each marker cell showing its marker; True:
    // shows each marker (from the cell data) as its cell's text.
    void ShowMarkers(bool show);
    // Replaces the head placeholders of the body cells.
    void FillHeadFields(const vb::Collection *headCollection);
    // Turns the data row into the sheet's lines: the template's groups and
    // the host columns its placeholders name, the lines inserted and filled,
    // then, when the template has a subtotal row, the frame of the lines, the
    // workbook columns without horizontal lines and the subtotals; the
    // pattern row goes last.
    void FillGridData(const grid::HostGrid *vGrid, int32_t vLimtRows, int32_t vBOFRow, bool vIsKeepRows,
                      int32_t vGridLine);
    // Writes text into the merged range whose top-left cell is (row, col),
    // keeping it apart from equal neighbours.
    void SetCellText(const QString &text, int row, int col);
    // Removes the horizontal lines of column col from row1 to row2 - 1.
    void ClearRowBorders(int col, int row1, int row2);
    // Scales the shown columns to UsableWidth × rate / 100.
    void scaleWidths(int32_t rate);

    // The lines of the note file printed under the grid, in the system's
    // code page: at most kNoteFileLines lines, read from at most
    // kNoteFileBytes bytes (a line cut by that bound is left out). A longer
    // file gives its first lines and is told once per holder. A file that
    // cannot be opened raises 75.
    QStringList noteFileLines(const QString &path);
    static constexpr int kNoteFileLines = 100;
    static constexpr int kNoteFileBytes = 32 * 1024;

    // The message about a host grid without headings shows once per holder;
    // so does the one about a note file past the bound.
    bool headingWarned = false;
    bool noteFileWarned = false;

private:
    // The steps of FillGridData, in their order.
    struct DataBlock;
    bool canFill(const grid::HostGrid *vGrid, int32_t vBOFRow);  // warns of a grid without headings
    void clearAllBorders();                                       // grid-line style 0
    void findGroups(DataBlock &b);
    void mapSources(DataBlock &b, const QHash<QString, int32_t> &columnKeys);
    void insertLines(DataBlock &b, int32_t vLimtRows, bool vIsKeepRows);
    void fillLines(const DataBlock &b, const grid::HostGrid &vGrid);
    void frameLines(const DataBlock &b, int sumRow, int32_t vGridLine);
    void clearWorkbookRowLines(const DataBlock &b, int sumRow);
    void writeSubtotals(const DataBlock &b, int sumRow);

    grid::GridModel &VFgrid;
};

// The host grid behind a report-state grid reference (the grid layer's own
// object), or nullptr.
const grid::HostGrid *hostGridOf(const std::shared_ptr<automation::Dispatchable> &ref);

// Where a free text or separator stands: `percent` of the page's size from
// its left or top edge, kept within 0..pageSize (so a stored 1e9 per cent
// places it at the edge instead of overflowing the page's whole numbers); a
// value that is no number counts 0.
double placeOnPage(double pageSize, double percent);

}  // namespace greport
