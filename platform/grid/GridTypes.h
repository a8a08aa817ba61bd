#pragma once
// Small value types and setting codes of the grid layer (GridModel.h).
// Codes are the numbers the grid's users store and compare, so they are fixed.
#include "platform/automation/OleColor.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace grid {

using automation::OleColor;

// Cell alignment (`ColAlignment`, `CellAlignment`, `FixedAlignment`, Cell(2)):
// horizontal left/centre/right times vertical top/centre/bottom; 9 general
// (numbers right, other text left, vertically centred).
enum Alignment : int {
    LeftTop = 0, LeftCenter = 1, LeftBottom = 2,
    CenterTop = 3, CenterCenter = 4, CenterBottom = 5,
    RightTop = 6, RightCenter = 7, RightBottom = 8,
    General = 9,
};

// `MergeCells`: 0 never; 1 free (equal non-empty neighbours merge across the
// rows flagged with `MergeRow` and down the columns flagged with `MergeCol`);
// 2 within rows only (equal neighbours of a flagged row merge; nothing merges
// down a column).
enum MergeSetting : int { MergeNever = 0, MergeFree = 1, MergeRestrictRows = 2 };

// `Sort` and `ColSort` codes.
enum SortSetting : int {
    SortNone = 0,
    SortGenericAscending = 1,   // numbers by value (before text), texts without case
    SortGenericDescending = 2,
    SortNumericAscending = 3,   // Val() of the text
    SortNumericDescending = 4,
    SortStringNoCaseAscending = 5,
    SortStringNoCaseDescending = 6,
    SortStringAscending = 7,
    SortStringDescending = 8,
    SortCustom = 9,             // ColSort only: kept and saved, but no sort key here
    SortUseColSort = 10,        // each selected column by its own `ColSort`
};

// `ColDataType`: the language's type codes. 0 is an unbound column without a type.
enum DataType : int {
    DTEmpty = 0, DTShort = 2, DTLong = 3, DTSingle = 4, DTDouble = 5, DTCurrency = 6,
    DTDate = 7, DTString = 8, DTBoolean = 11, DTVariant = 12, DTLong8 = 20,
};

// Numbers of the cell settings read and written through `Cell(setting, ...)`.
enum CellSetting : int {
    CpText = 0,
    CpAlignment = 2,
    CpChecked = 5,        // 0 no check box, 1 checked, 2 unchecked (read only: Boolean columns)
    CpBackColor = 6,      // a cell without a colour of its own reads the grid's colour for it;
    CpForeColor = 7,      // 0 is black (a cell's own colour goes with CpCustomFormat = False)
    CpFont = 10,          // an automation::Font object (a copy)
    CpFontName = 11,
    CpFontSize = 12,
    CpFontBold = 13,
    CpFontItalic = 14,
    CpFontUnderline = 15,
    CpFontStrikethru = 16,
    CpValue = 18,         // the numeric value of the text (Val), read only
    CpTextDisplay = 19,   // the displayed text (format, combo caption), read only
    CpData = 20,          // the cell data slot (any Variant)
    CpCustomFormat = 21,  // True when the cell has formatting of its own; writing False clears it
    CpLeft = 22, CpTop = 23, CpWidth = 24, CpHeight = 25,  // twips, grid coordinates, read only
    // The cell's four edges as one value, "w,colour;w,colour;w,colour;w,colour"
    // (left, top, right, bottom; widths 0..2 pixels, decimal OLE colours), so
    // a template cell's frame is copied like its other settings.
    CpBorders = 30,
};

// `Clear(where, what)`.
enum ClearWhere : int { ClearEverywhere = 0, ClearScrollable = 1, ClearSelection = 2 };
enum ClearWhat : int { ClearEverything = 0, ClearText = 1, ClearFormatting = 2, ClearData = 3 };

// `GridLines`, `GridLinesFixed`: 0 none, 1 flat, 2 inset, 3 raised (drawn like 1).
enum GridLineSetting : int { GridNone = 0, GridFlat = 1, GridInset = 2, GridRaised = 3 };

// `SelectionMode`: 0 free, 1 by row, 2 by column.
enum SelectionSetting : int { SelFree = 0, SelByRow = 1, SelByColumn = 2 };

// `Editable`: 0 none, 1 keyboard, 2 keyboard and mouse.
enum EditableSetting : int { EditNone = 0, EditKbd = 1, EditKbdMouse = 2 };

// `ExplorerBar`: 0 none, 1 sort by a header click, 2 move columns by dragging
// the header, 3 both.
enum ExplorerBarSetting : int { ExNone = 0, ExSort = 1, ExMove = 2, ExSortAndMove = 3 };

// `AllowUserResizing`: 0 none, 1 columns, 2 rows, 3 both.
enum ResizeSetting : int { ResizeNone = 0, ResizeColumns = 1, ResizeRows = 2, ResizeBoth = 3 };

// `AutoSizeMode`: 0 column widths, 1 row heights.
enum AutoSizeSetting : int { AutoSizeColWidth = 0, AutoSizeRowHeight = 1 };

// What rows made from a pattern row take from it (GridModel::insertRowsBelow,
// copyRowSettings); texts never come along. CopyBillLine is what a bill's
// data lines take from the template's line.
enum RowCopy : unsigned {
    CopyHeight = 1,          // RowHeight
    CopyHidden = 2,          // RowHidden
    CopyCellData = 4,        // each cell's data slot
    CopyCellAlignment = 8,   // each cell's own alignment
    CopyCellFont = 16,       // each cell's own font
    CopyCellColors = 32,     // each cell's own back and fore colour
    CopyCellBorders = 64,    // each cell's own edges
    CopyOutlineLevel = 128,  // RowOutlineLevel
    CopyBillLine = CopyHeight | CopyHidden | CopyCellData | CopyCellAlignment | CopyCellFont,
    CopyEverything = 255,
};

// `OutlineBar`: 0 none, any other value shows the outline bar.
// `BorderStyle`: 0 none, 1 fixed single.

// A font as a cell or the grid holds it (Cell(10) hands it out as an
// automation::Font object). Size in points.
struct CellFont {
    QString name = QStringLiteral("宋体");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const CellFont &) const = default;
};

// One edge of a cell's frame. width is in pixels (0 none, 1, 2); the colour
// matters only when width > 0.
struct BorderEdge {
    int width = 0;
    OleColor color = 0;
    bool operator==(const BorderEdge &) const = default;
};

// The frame a cell owns: `CellBorder` on a selection writes the outer widths
// on the edges at the selection's rim and the inner widths on the edges
// between selected cells (both cells of such a pair get it). A renderer draws
// each cell's edges on the cell's own rectangle.
struct CellBorders {
    BorderEdge left, top, right, bottom;
    bool operator==(const CellBorders &) const = default;
};

// Width argument of `CellBorder` that leaves a line as it is.
constexpr int kBorderUnchanged = -1;

// One item of a combo list: "#value;text" items (the value stored in the
// cell, the text shown), ";text" items (empty value) or plain items (value
// and text alike). A text with
// tabs has several columns; "#value*n;..." shows column n.
struct ComboItem {
    QString value;
    QStringList columns;  // the item's text split at tabs
    int displayColumn = 0;
    QString caption() const { return displayColumn < columns.size() ? columns.at(displayColumn) : QString(); }
};

// A parsed combo list ("#0;整数|#1;日期" or "True|False"). A leading "|"
// makes the list editable (free typing allowed); "..." alone asks for an
// ellipsis button; "" means a plain line editor.
struct ComboList {
    std::vector<ComboItem> items;
    bool editable = false;
    bool ellipsis = false;
    bool numbered = false;  // "#value;text" items
    bool empty() const { return items.empty() && !ellipsis; }
    static ComboList parse(const QString &list);
    // The item whose value equals `value`; nullptr when there is none.
    const ComboItem *find(const QString &value) const;
};

// Everything a renderer needs to paint one cell, read from the model alone
// (GridModel::cellRender). Positions and sizes are twips from the top-left of
// row 0 / column 0, with hidden (or collapsed) rows and columns taking no room.
struct CellRender {
    int row = 0, col = 0;
    // The merged range holding the cell (the cell itself when unmerged). Only
    // the range's top-left cell paints (isOrigin); the others are covered.
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool isOrigin = true;
    // The cell's own rectangle.
    int left = 0, top = 0, width = 0, height = 0;
    // The merged rectangle (equal to the cell's own rectangle when unmerged).
    int rangeLeft = 0, rangeTop = 0, rangeWidth = 0, rangeHeight = 0;
    bool isFixed = false;  // in a fixed row or column
    bool visible = true;   // false for hidden rows and columns (zero size)
    QString text;          // displayed text: format, combo caption; "" for check boxes
    int checkState = 0;    // 0 no check box, 1 checked, 2 unchecked (Boolean columns)
    CellFont font;         // the cell's font, else the grid's
    OleColor backColor = 0;  // resolved: the cell's own, else BackColorFixed / BackColor
    OleColor foreColor = 0;  // resolved: the cell's own, else ForeColorFixed / ForeColor
    int alignment = LeftCenter;  // resolved: never General
    bool wordWrap = false;
    // The frame of the merged range: left and top of the top-left cell,
    // right of the top-right cell, bottom of the bottom-left cell.
    CellBorders borders;
    int outlineLevel = 0;   // RowOutlineLevel of the row
    bool isSubtotal = false;
};

}  // namespace grid
