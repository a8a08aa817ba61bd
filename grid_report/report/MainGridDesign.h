#pragma once
// The main table's layout before the preview prints it: the user's column
// design (order, widths, captions, formats, alignments, shown columns, sort
// codes), the sort, the fit to the page, colours, grid lines, the measure of
// the printed table and the row heights. It works on the report's own main
// grid in place; the next rebuild starts from what it left.
//
// A bad design never costs the main table: an entry that is missing or does
// not read as its setting leaves that one setting of that column as it is;
// a table without rows under its headings is not sorted; a width rate of 0
// or less counts as 100.
#include <cstdint>
#include <functional>

namespace grid {
class GridModel;
}

namespace greport {

struct ReportState;

// The rectangle of the printed table (shown columns and rows), measured only
// when a picture is to be laid over it.
struct MainGridMeasure {
    int32_t width = 0;
    int32_t height = 0;
};

// Lays the grid out for one document column `usableWidth` twips wide (and a
// data sheet for `usableHeight`). `wait` is the pause around the row-height
// fit (the window lets messages through there); it may raise to abandon the
// work. Writes ReportState.MainPrintWidth and MainPrintHeight.
void designMainGrid(grid::GridModel &g, ReportState &rs, int32_t usableWidth, int32_t usableHeight,
                    const std::function<void()> &wait);

// The column design alone (step of designMainGrid), for the lists as the
// report state holds them.
void applyColumnDesign(grid::GridModel &g, const ReportState &rs);

// Where and how large the picture over the main table goes, relative to the
// table's top-left corner, from the host's data-sheet coordinates.
struct GridPicturePlace {
    int32_t dx = 0, dy = 0, width = 0, height = 0;
};
// False when there is nothing to place (no data-sheet size).
bool gridPicturePlace(const ReportState &rs, GridPicturePlace &out);

}  // namespace greport
