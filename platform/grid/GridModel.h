#pragma once
// interface: ready
//
// GridModel: the headless flex grid. It holds everything the grid shows and
// stores - rows, columns, fixed rows and columns, the text, data and
// formatting of every cell, column and row settings, merging, sorting,
// outline, selection - and writes and reads the grid file (README.md). The
// widget (GridView) paints and edits a model; printing reads cellRender().
//
// Conventions
// - Rows and columns count from 0; fixed rows/columns come first. An index
//   outside the grid raises vb::Error 381 ("行号或列号无效"); a bad setting
//   value raises 380 ("属性值无效"); writing a read-only cell setting 383.
// - Sizes are twips (15 twips a pixel at 96 dpi). Border widths are pixels.
// - A cell stores text; what is shown may differ (column format, combo
//   caption, check box). `TextMatrix` reads and writes the stored text.
// - Getter `Name()`, setter `setName(v)`; per-row and per-column settings take
//   the index first: `ColWidth(c)`, `setColWidth(c, v)`.
// - Change notifications (signals below) tell a view what to repaint. While
//   `Redraw` is off no notification is sent; turning it back on sends one
//   modelReset() when anything changed meanwhile. Nothing else about the
//   model depends on `Redraw`.
#include "platform/grid/GridLimits.h"
#include "platform/grid/GridTypes.h"
#include "platform/grid/HostGrid.h"
#include "platform/grid/TextMeasurer.h"
#include "platform/vb/Variant.h"
#include <QByteArray>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace jet {
class Recordset;
}

namespace grid {

struct GridData;

class GridModel : public QObject, public HostGrid {
    Q_OBJECT
public:
    // A new grid: 50 rows, 10 columns, 1 fixed row, 1 fixed column (as a
    // freshly placed grid), default sizes, no merging.
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;
    GridModel(const GridModel &) = delete;
    GridModel &operator=(const GridModel &) = delete;

    // ---- Size and structure ----
    // Growing adds empty rows/columns with default settings; shrinking drops
    // the last ones. FixedRows/FixedCols are clamped into 0..Rows/Cols when
    // the count shrinks; setting them beyond the count raises 380.
    int Rows() const override;
    void setRows(int v);
    int Cols() const override;
    void setCols(int v);
    int FixedRows() const override;
    void setFixedRows(int v);
    int FixedCols() const override;
    void setFixedCols(int v);

    // Inserts a row at `index` (-1: after the last row) with `item` split at
    // tabs into the cells of columns 0, 1, ...; lower rows move down. "Insert
    // a row below r" is AddItem("", r + 1). The new row has default height
    // and no formatting; it takes the `MergeRow` flag of the row above it,
    // so a line added inside a merged block merges like its neighbours.
    void AddItem(const QString &item = QString(), int index = -1);
    // Removes row `index`; lower rows move up.
    void RemoveItem(int index);
    // Inserts `count` rows below row `pattern` in one step (lower rows move
    // down), each taking the settings `copy` names (RowCopy flags) from the
    // pattern row, texts empty. Like AddItem, the new rows take the
    // pattern's `MergeRow` flag, so equal texts written into them merge as
    // in lines added one by one. Costs one pass over the rows, whatever
    // `count` is.
    void insertRowsBelow(int pattern, int count, unsigned copy = CopyBillLine);
    // Copies the settings `copy` names from row `from` onto row `to`; the
    // others and the texts of `to` stay.
    void copyRowSettings(int from, int to, unsigned copy = CopyBillLine);

    // Clears text and/or formatting and/or cell data (see ClearWhere/ClearWhat).
    // Counts, sizes and column settings stay. Clear() clears everything.
    void Clear(int where = ClearEverywhere, int what = ClearEverything);

    // ---- Row settings ----
    // RowHeight: twips; setRowHeight(r, -1) restores the default height.
    // The effective height is kept within RowHeightMin..RowHeightMax (0 = no limit).
    int RowHeight(int r) const;
    void setRowHeight(int r, int twips);
    // A height from a quotient (a scaled height): rounded once, half to even
    // (142.5 -> 142, 143.5 -> 144).
    void setRowHeight(int r, double twips);
    int RowHeightMin() const;
    void setRowHeightMin(int twips);
    int RowHeightMax() const;
    void setRowHeightMax(int twips);
    // True for a row hidden by setRowHidden or by a collapsed outline node above it.
    bool RowHidden(int r) const;
    void setRowHidden(int r, bool v);
    vb::Variant RowData(int r) const;
    void setRowData(int r, const vb::Variant &v);
    // Moves row r (with all its settings) to position n.
    void setRowPosition(int r, int n);
    bool MergeRow(int r) const;
    void setMergeRow(int r, bool v);
    // Outline: subtotal (node) rows own the rows below them up to the next
    // subtotal row of the same or a lower level. A collapsed node hides them.
    bool IsSubtotal(int r) const;
    void setIsSubtotal(int r, bool v);
    int RowOutlineLevel(int r) const;
    void setRowOutlineLevel(int r, int level);
    bool IsCollapsed(int r) const;  // of a node row
    void setIsCollapsed(int r, bool v);
    // Nodes at `level` or deeper collapse, the others open; 0 opens every node.
    void Outline(int level);

    // ---- Column settings ----
    int ColWidth(int c) const override;
    void setColWidth(int c, int twips);  // -1 restores the default width
    // A width from a quotient (a scaled width): rounded once, half to even.
    void setColWidth(int c, double twips);
    bool ColHidden(int c) const;
    bool ColIsVisible(int c) const override { return !ColHidden(c); }
    void setColHidden(int c, bool v);
    QString ColKey(int c) const;
    void setColKey(int c, const QString &v);
    // The first column whose key equals `key` (case-sensitive); -1 when none.
    int ColIndex(const QString &key) const;
    vb::Variant ColData(int c) const;
    void setColData(int c, const vb::Variant &v);
    // Display format (vb::Format pattern) applied to numeric texts, and to
    // date texts in date columns.
    QString ColFormat(int c) const override;
    void setColFormat(int c, const QString &v);
    int ColAlignment(int c) const override;   // 0..9, default General
    void setColAlignment(int c, int v);
    int FixedAlignment(int c) const; // alignment of the column's fixed cells; -1 = ColAlignment
    void setFixedAlignment(int c, int v);
    int ColSort(int c) const;        // 0..9, used by Sort = 10 (9: not a key)
    void setColSort(int c, int v);
    int ColDataType(int c) const;    // DataType codes; 11 shows check boxes
    void setColDataType(int c, int v);
    // Combo list of the column's editor ("#value;text|..." or "a|b|c").
    QString ColComboList(int c) const;
    void setColComboList(int c, const QString &v);
    bool MergeCol(int c) const;
    void setMergeCol(int c, bool v);
    // Moves column c with everything it carries (cells, width, format,
    // alignment, key, data, hidden flag, merge flag, combo list) to position n.
    // ColPosition(c) reads back c.
    int ColPosition(int c) const;
    void setColPosition(int c, int n);
    // The moves setColPosition(c, n) would make one after the other, for
    // each (c, n) in turn, made in one pass over the rows. An index outside
    // the grid raises 381 before anything moves.
    void setColPositions(const std::vector<std::pair<int, int>> &moves);
    // Puts column from[k] at position k for every k, in one pass over the
    // rows; `from` names every column once, else 381 is raised before
    // anything moves.
    void setColOrder(const std::vector<int> &from);

    // ---- Cells ----
    QString TextMatrix(int r, int c) const override;
    void setTextMatrix(int r, int c, const QString &v);
    // Val() of the stored text.
    double ValueMatrix(int r, int c) const;
    // A cell setting (CellSetting) of cell (r1, c1).
    vb::Variant Cell(int setting, int r1, int c1) const override;
    // Writes a cell setting over the range (r1, c1)-(r2, c2); r2/c2 = -1 mean
    // r1/c1. Read-only settings raise 383. CpCustomFormat = False removes the
    // range's own formatting (colours, font, alignment, borders).
    void setCell(int setting, int r1, int c1, int r2, int c2, const vb::Variant &v);
    void setCell(int setting, int r, int c, const vb::Variant &v) { setCell(setting, r, c, -1, -1, v); }
    // Typed reads of one cell.
    QString cellText(int r, int c) const { return TextMatrix(r, c); }
    QString displayText(int r, int c) const;   // Cell(19)
    vb::Variant cellData(int r, int c) const;  // Cell(20)
    void setCellData(int r, int c, const vb::Variant &v);
    CellFont cellFont(int r, int c) const;     // own font, else the grid's
    void setCellFont(int r1, int c1, int r2, int c2, const CellFont &f);
    int cellAlignment(int r, int c) const;     // own alignment, else 9 (general)
    CellBorders cellBorders(int r, int c) const;
    void setCellBorders(int r, int c, const CellBorders &b);
    // True when the cell has formatting of its own (colours, font, alignment, borders).
    bool hasCellFormat(int r, int c) const;

    // ---- Current cell and selection ----
    // Row/Col: the current cell; RowSel/ColSel: the other corner of the
    // selection. setRow/setCol collapse the selection onto the current cell.
    int Row() const;
    void setRow(int v);
    int Col() const;
    void setCol(int v);
    int RowSel() const;
    void setRowSel(int v);
    int ColSel() const;
    void setColSel(int v);
    // Makes (r1, c1) current and (r2, c2) the other corner (-1: same as r1/c1).
    void Select(int r1, int c1, int r2 = -1, int c2 = -1);
    // The selection as an ordered rectangle.
    void GetSelection(int &r1, int &c1, int &r2, int &c2) const;
    // Text of the current cell.
    QString Text() const;
    void setText(const QString &v);
    // Combo list of the current cell's editor, set while it is current ("" none).
    QString ComboList() const;
    void setComboList(const QString &v);
    // The combo list that applies to (r, c): the current cell's ComboList when
    // (r, c) is current and one is set, else the column's.
    QString editComboList(int r, int c) const;

    // FillStyle 0: the Cell* setters below change the current cell only;
    // 1: every cell of the selection.
    int FillStyle() const;
    void setFillStyle(int v);
    int CellAlignment() const;
    void setCellAlignment(int v);
    OleColor CellBackColor() const;
    void setCellBackColor(OleColor v);
    OleColor CellForeColor() const;
    void setCellForeColor(OleColor v);
    QString CellFontName() const;
    void setCellFontName(const QString &v);
    double CellFontSize() const;
    void setCellFontSize(double v);
    bool CellFontBold() const;
    void setCellFontBold(bool v);
    bool CellFontItalic() const;
    void setCellFontItalic(bool v);
    bool CellFontUnderline() const;
    void setCellFontUnderline(bool v);
    bool CellFontStrikethru() const;
    void setCellFontStrikethru(bool v);
    // Frames the selection: the outer widths on its rim, the inner widths
    // between its cells; each width 0, 1 or 2 pixels, or -1 (unchanged). The
    // colour goes to every edge whose width is set.
    void CellBorder(OleColor color, int left, int top, int right, int bottom, int vertical, int horizontal);

    // ---- Merging ----
    int MergeCells() const;
    void setMergeCells(int v);  // 0, 1 or 2 (MergeSetting)
    // The range merged with (r, c): the cell itself when unmerged.
    void GetMergedRange(int r, int c, int &r1, int &c1, int &r2, int &c2) const;

    // ---- Sorting ----
    // Sorts rows by the selected columns, keys left to right, stable. The rows
    // are Row..RowSel, or every scrollable row when the selection is one row.
    // Codes: SortSetting (1..8 for every key column, 10 each column's ColSort,
    // where 0 and 9 make no key; 0 does nothing). Chinese texts order by their
    // code page 936 bytes.
    void setSort(int code);

    // ---- Appearance (stored for the view and the printout) ----
    OleColor BackColor() const;          void setBackColor(OleColor v);
    OleColor ForeColor() const;          void setForeColor(OleColor v);
    OleColor BackColorFixed() const;     void setBackColorFixed(OleColor v);
    OleColor ForeColorFixed() const;     void setForeColorFixed(OleColor v);
    OleColor BackColorSel() const;       void setBackColorSel(OleColor v);
    OleColor ForeColorSel() const;       void setForeColorSel(OleColor v);
    OleColor BackColorBkg() const;       void setBackColorBkg(OleColor v);
    OleColor GridColor() const;          void setGridColor(OleColor v);
    OleColor GridColorFixed() const;     void setGridColorFixed(OleColor v);
    OleColor SheetBorder() const;        void setSheetBorder(OleColor v);
    int GridLines() const;               void setGridLines(int v);
    int GridLinesFixed() const;          void setGridLinesFixed(int v);
    int BorderStyle() const;             void setBorderStyle(int v);
    bool WordWrap() const;               void setWordWrap(bool v);
    bool AutoResize() const;             void setAutoResize(bool v);
    int AutoSizeMode() const;            void setAutoSizeMode(int v);
    int ExplorerBar() const;             void setExplorerBar(int v);
    int SelectionMode() const;           void setSelectionMode(int v);
    int AllowUserResizing() const;       void setAllowUserResizing(int v);
    int OutlineBar() const;              void setOutlineBar(int v);
    int OutlineCol() const;              void setOutlineCol(int v);
    int Editable() const;                void setEditable(int v);
    int HighLight() const;               void setHighLight(int v);  // 0 never, 1 always, 2 with focus
    int ScrollBars() const;              void setScrollBars(int v); // 0 none, 1 horz, 2 vert, 3 both
    // The grid font (cells without a font of their own).
    CellFont Font() const;               void setFont(const CellFont &f);
    QString FontName() const;            void setFontName(const QString &v);
    double FontSize() const;             void setFontSize(double v);
    bool FontBold() const;               void setFontBold(bool v);
    // The control's width in twips as its host set it (the view keeps it in step).
    int Width() const;                   void setWidth(int twips);
    // Drawing switch: 0 off (changes batch up), anything else on.
    int Redraw() const;                  void setRedraw(int v);

    // ---- Auto-size ----
    // Fits the column widths (AutoSizeMode 0) or the row heights
    // (AutoSizeMode 1, wrapped text when WordWrap) of columns c1..c2 to their
    // texts. Text is measured by the grid's text measurer. A merged range
    // counts once, at its top-left cell, wrapped in its whole width; a range
    // over several columns sets no width, one over several rows no height.
    void AutoSize(int c1, int c2 = -1);
    // The measurer of AutoSize and of the painter's line breaks
    // (TextMeasurer.h); defaultTextMeasurer() unless one was set. The print
    // document hands its grids the measurer it lays out with. nullptr
    // restores the default.
    TextMeasurerRef textMeasurer() const;
    void setTextMeasurer(TextMeasurerRef m);

    // ---- Geometry (twips from the top-left of row 0 / column 0) ----
    // Hidden rows/columns take no room. Fast (prefix sums, rebuilt lazily).
    int rowTop(int r) const;
    int colLeft(int c) const;
    int rowExtent(int r) const;   // the row's height as drawn: 0 when hidden
    int colExtent(int c) const;   // the column's width as drawn: 0 when hidden
    int totalHeight() const;
    int totalWidth() const;
    // The row/column drawn at a position; -1 outside.
    int rowAt(int y) const;
    int colAt(int x) const;
    // Everything a renderer needs for one cell (print geometry).
    CellRender cellRender(int r, int c) const;

    // ---- Binding ----
    // Fills the grid from every record of an open record set (it is read
    // from its first record to its end): one column per field (ColKey = field name, ColDataType from the first row's
    // values), row 0 the headings (field names), one row per record after
    // it; FixedRows 1, FixedCols 0. Values become text as CStr does (Null ""),
    // Boolean values "True"/"False". Formatting and merging settings are cleared.
    void bindRecordset(jet::Recordset &rs);

    // ---- Grid file ----
    // `what` 0 saves/loads everything (the only setting in use). A load that
    // fails (missing file, damaged or hostile content) raises vb::Error and
    // leaves the grid exactly as it was. A file is at most `maxFileBytes`
    // long (the file-size limit; tests set it small): a save past it raises
    // 380 and keeps the old file, a longer file is refused with 321 unread.
    // A grid file is written beside its target and renamed over it, synced
    // to the disk first, unless a ScratchGridFile names its path.
    void SaveGrid(const QString &path, int what = 0, long long maxFileBytes = limits::kMaxFileBytes) const;
    void LoadGrid(const QString &path, int what = 0, long long maxFileBytes = limits::kMaxFileBytes);
    QByteArray saveGridData() const;
    void loadGridData(const QByteArray &bytes);

    // Exchanges the whole content (cells, settings, selection) with another model.
    void swapContent(GridModel &other);
    // Replaces the whole content with a copy of `source`'s: the same content
    // a saveGridData/loadGridData round trip carries (object values are not
    // kept), taken without the byte stream. The measurer and the drawing
    // switch stay this model's own.
    void copyContentFrom(const GridModel &source);

signals:
    // Texts, data or formatting of the cells in the range changed.
    void cellsChanged(int r1, int c1, int r2, int c2);
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    void rowMoved(int from, int to);
    void colsInserted(int first, int count);
    void colsRemoved(int first, int count);
    void colMoved(int from, int to);
    // Sizes, hidden flags, merge settings, outline state, fixed counts or
    // appearance changed: re-read the geometry and repaint.
    void layoutChanged();
    // Everything may have changed (load, bind, sort, Clear, Redraw back on).
    void modelReset();
    // The current cell or the selection changed.
    void selectionChanged(int oldRow, int oldCol, int newRow, int newCol);

private:
    friend class GridFile;
    std::unique_ptr<GridData> d_;
};

// While it lives, grid files that this thread saves to `path` (whoever
// saves them: a host's grid called by name included) are scratch files,
// read back at once and never kept: written whole beside the path and
// renamed over it like every grid file, but not synced to the disk, a wait
// on the disk that only files the user keeps are worth.
class ScratchGridFile {
public:
    explicit ScratchGridFile(const QString &path);
    ~ScratchGridFile();
    ScratchGridFile(const ScratchGridFile &) = delete;
    ScratchGridFile &operator=(const ScratchGridFile &) = delete;

private:
    QString path_;
};

}  // namespace grid
