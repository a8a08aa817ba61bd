#pragma once
// interface: ready
//
// GridPainter: the one cell renderer of the grid layer. It draws any block of
// rows × columns of a GridModel onto any QPainter - the grid's window, an
// image, the print preview, a printer or a PDF - so what the screen shows is
// what the paper shows. GridView paints through it; the print document
// places blocks of a grid on its pages through it.
//
// Units and resolution
// - The painter's coordinates are twips: the caller sets the QPainter's
//   transform so that one unit is one twip on its device (scaleToTwips does
//   it for a device's own resolution; a preview adds its zoom). Positions
//   given to paint() are twips in those coordinates.
// - Cell edges are snapped to whole device pixels (the same rounding at
//   every position), so lines stay sharp on screen and cells meet without
//   gaps at any zoom. A border of 1 or 2 pixels is 15 or 30 twips wide on
//   the device, at least one device pixel. Under a transform that rotates or
//   shears, nothing is snapped.
// - Everything is drawn as vectors: rectangles, lines and text (a PDF keeps
//   the texts as text). Fonts are sized in twips (20 to the point), so a
//   9-point cell font is 9 points on paper and 12 pixels on a 96-dpi screen.
// - Texts are broken into lines by the model's TextMeasurer
//   (GridModel::textMeasurer) and drawn line by line, so every device breaks
//   a wrapped text into the same lines that AutoSize measured.
//
// What it draws, all read from the model: cell back colours, texts in their
// fonts, colours and alignments (word wrap as WordWrap asks), check boxes
// of Boolean columns, outline buttons of node rows, merged ranges (a range
// cut by the block's edge is drawn whole within the block, its text
// included), each cell's own borders (1 and 2 pixels), the grid lines
// (`GridLines`/`GridLinesFixed`, 0 none, in `GridColor`/`GridColorFixed`),
// and, with `BorderStyle` other than 0, a frame around the block in
// `SheetBorder`. Hidden rows and columns take no room.
//
// The screen adds, through GridPaintOptions, what paper never shows: the
// selection (`HighLight`), the focus frame and a header's sort mark; and it
// clips a text too long for its cell where paper draws it smaller. The
// default options are the print options.
#include "platform/grid/GridModel.h"
#include <QPointF>
#include <QSize>
#include <optional>

class QPainter;
class QPaintDevice;

namespace grid {

// A block of cells: rows row1..row2 and columns col1..col2, inclusive. An
// empty block (row2 < row1 or col2 < col1) draws nothing.
struct GridBlock {
    int row1 = 0, col1 = 0, row2 = -1, col2 = -1;
    bool empty() const { return row2 < row1 || col2 < col1; }
    bool operator==(const GridBlock &) const = default;
    // Every cell of the model.
    static GridBlock all(const GridModel &m) { return {0, 0, m.Rows() - 1, m.Cols() - 1}; }
};

struct GridPaintOptions {
    // Paints the selection in BackColorSel/ForeColorSel as `HighLight` and
    // `SelectionMode` ask (the current cell of a free selection stays in its
    // own colours).
    bool selection = false;
    // The grid has the keyboard focus: `HighLight` 2 shows the selection only
    // then, and the focus frame needs it.
    bool hasFocus = false;
    // A dotted frame on the current cell (drawn only with hasFocus).
    bool focusRect = false;
    // The sort mark (a small triangle) in the last fixed row of column
    // sortCol; sortOrder is the SortSetting used (descending points down).
    int sortCol = -1;
    int sortOrder = 0;
    // The frame around the block when `BorderStyle` is not 0. The grid's
    // window has a frame of its own and turns this off.
    bool frame = true;
    // How far merged ranges reach: a range is cut to these rows and columns
    // and then drawn whole. Unset: the block itself (paper: a range cut by a
    // page's edge shows its text on each part). The window passes all its
    // scrollable rows and columns, so a range scrolled half out of sight
    // keeps its text where it was.
    std::optional<GridBlock> rangeLimits;
    // Paper: a text that does not fit its cell (inside the text margins) is
    // drawn in a smaller size of its font that fits, so nothing printed is
    // cut without a sign: a figure (a number or a date as the formats write
    // them, with the unit or percent its column's format writes around it)
    // whole, at whatever size it needs; any other text down to half
    // its size, then cut at its end with "…". Word-wrapped cells wrap
    // instead. Off, a text is clipped to its cell, as the window shows it.
    bool fitText = true;

    // Paper: no selection, no focus frame, no highlight, no sort mark; texts
    // fitted to their cells.
    static GridPaintOptions forPrint() { return {}; }
};

class GridPainter {
public:
    // The painter reads `model` while it draws; it keeps no state of its own.
    explicit GridPainter(const GridModel &model);

    // The size of a block in twips (hidden rows and columns take no room).
    QSize blockSize(const GridBlock &block) const;

    // Draws `block` with its top-left corner at `topLeft` (twips in the
    // painter's coordinates). The painter's state (pen, brush, font, clip)
    // is left as it was. The block's rows and columns must lie inside the
    // grid (vb::Error 381 otherwise).
    void paint(QPainter &p, const GridBlock &block, QPointF topLeft,
               const GridPaintOptions &options = GridPaintOptions::forPrint()) const;
    // The whole grid at `topLeft`.
    void paint(QPainter &p, QPointF topLeft = {}, const GridPaintOptions &options = GridPaintOptions::forPrint()) const;

    // Scales `p` so that one unit is one twip on its device (at the device's
    // logical resolution); the origin stays where it was.
    static void scaleToTwips(QPainter &p);

private:
    const GridModel &m_;
};

}  // namespace grid
