#pragma once
// Bill templates exchanged with spreadsheet workbooks, without a window: the
// template area between the "[开始]" and "[结束]" cells of a workbook's first
// worksheet read into a template grid, and a template grid written into a
// worksheet in the two forms the designer exports (a template made in the
// designer, and one that came from a workbook and carries cell descriptors).
//
// Worksheet cell (r, c) of the template area is grid cell (r, c); on export
// grid cell (i, j), fixed row and column included, goes to worksheet cell
// (i + 1, j + 1), so a template's "[开始]" at grid (1, 1) comes back in B2.
// Row heights are points (18.75 twips each), column widths characters
// (140.625 twips each).
#include "platform/grid/GridModel.h"
#include "platform/workbook/Workbook.h"
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace sheet {

constexpr double kTwipsPerPoint = 18.75;
constexpr double kTwipsPerCharacter = 140.625;

// The comment an export gives a marker cell; empty for any other text.
QString markerComment(const QString &text);

// Grid alignment 0..8 for a horizontal and vertical alignment pair; -1 for
// any pair outside the nine (general, justified, filled, distributed...).
int gridAlignment(workbook::HAlign h, workbook::VAlign v);
// The pair for a grid alignment; nothing for a value outside 0..8.
std::optional<std::pair<workbook::HAlign, workbook::VAlign>> workbookAlignment(int alignment);

// The border value of an edge: 1 for a continuous line, 2 for a continuous
// line of medium weight, 0 for no line and every pattern (dashed, double...).
int borderValue(workbook::BorderStyle s);
// The other way: 0 no line, above 1 medium, else thin.
workbook::BorderStyle edgeStyle(int value);

// How large a template area may be. A bill template is one printed sheet:
// an A3 page holds about 150 rows of 8 points and 250 columns of 5 points,
// so these leave room for any real form while keeping the grid, the
// designer's row by row import (with its wait after every row) and the bill
// preview small and quick. A workbook whose markers lie further apart is
// refused before anything is built.
constexpr int kMaxTemplateRows = 500;
constexpr int kMaxTemplateColumns = 256;
constexpr long long kMaxTemplateCells = 65536;
// How much text a template area may hold, in characters (UTF-16 units): a
// bill cell holds a caption or a field, a few hundred characters at most,
// and a whole A3 sheet of 5-point text is some hundred thousand. The cell
// limit bounds each text the import takes (a merged block's text once); the
// area's limit bounds all of them together, so the template's texts stay a
// few megabytes whatever the cells hold, where 65,536 cells of a workbook's
// longest text (32,767 characters) would be gigabytes.
constexpr qsizetype kMaxTemplateCellText = 4096;
constexpr qsizetype kMaxTemplateText = 524288;

// What the search for the template area found: the cells of the first
// "[开始]" and the first "[结束]" (row by row, a cell whose value contains the
// text), and the rectangle from the one to the other.
struct AreaSearch {
    enum class Outcome {
        Found,     // both markers, the end neither above nor left of the start, within the limits
        Missing,   // either marker is missing
        Reversed,  // the end marker lies above or left of the start marker
        TooLarge,  // the area exceeds a limit, of its size or of its texts
    };
    Outcome outcome = Outcome::Missing;
    workbook::CellRef start, end;
    workbook::Area area;
};
AreaSearch searchTemplateArea(const workbook::Worksheet &ws);
// The area when the search found one that may be imported; nothing else.
std::optional<workbook::Area> templateArea(const workbook::Worksheet &ws);
// True when the area stays within the template limits.
bool fitsTemplate(const workbook::Area &area);
// True when the texts of the area (each stored cell's, and the first cell's
// of a merged block reaching in from outside) stay within the text limits.
bool fitsTemplateText(const workbook::Worksheet &ws, const workbook::Area &area);

// Called after each row with (total, done); the designer shows its progress
// bar and waits there.
using RowDone = std::function<void(int32_t total, int32_t done)>;

// Rebuilds g from the worksheet's area: everything g held is replaced
// (cells, sizes, merge flags, cell data); the grid's own appearance stays.
// An area beyond the template limits (of size or text) raises vb::Error 5
// and leaves g as it was.
// Every cell gets its text, font, alignment, frame and a cell descriptor of
// its source and edges; marker cells carry the marker alone.
void readTemplate(const workbook::Worksheet &ws, const workbook::Area &area, grid::GridModel &g,
                  const RowDone &rowDone = {});

// True when any cell's data holds a cell descriptor ("|$|"): the template
// came from a workbook and goes back in that form.
bool holdsDescriptors(const grid::GridModel &g);

// Both exports write a cell's edges from the grid's own frame of the cell
// (its border widths: the lines the designer's border tools draw and a bill
// prints) together with the edges its cell data lists; where both give an
// edge, the heavier line is written.
//
// A template made in the designer: every cell's text, font, alignment, its
// merged range, marker comments and the edges its cell data lists as
// "L,T,R,B".
void writeDesignedTemplate(const grid::GridModel &g, workbook::Worksheet &ws, const RowDone &rowDone = {});
// A template from a workbook: each value once, trimmed, at its source cell
// (the cell its descriptor names), markers with their comments, the edges of
// the descriptors' border lists, and the merged blocks of the body.
void writeImportedTemplate(const grid::GridModel &g, workbook::Worksheet &ws, const RowDone &rowDone = {});

}  // namespace sheet
