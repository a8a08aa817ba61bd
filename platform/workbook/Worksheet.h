#pragma once
// One worksheet of a workbook: cells counted from (1, 1), each with its value
// (kept as text, with the kind the file gave it), its format and a comment;
// merged areas; row heights in points and column widths in characters with
// the sheet's defaults. The reader fills it from a file, the bill template
// export fills it and saves it; nothing here touches a file.
#include "platform/workbook/CellFormat.h"
#include <QString>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace workbook {

// The format's grid: 1,048,576 rows by 16,384 columns.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// What a spreadsheet program holds at most.
constexpr int kMaxTextLength = 32767;     // UTF-16 units in a value or comment
constexpr double kMaxRowHeight = 409;     // points
constexpr double kMaxColumnWidth = 255;   // characters
constexpr double kMinFontSize = 1;        // points
constexpr double kMaxFontSize = 409;

enum class ValueKind { Empty, Text, Number, Boolean, Date, Error };

struct CellRef {
    int row = 1;
    int column = 1;
    bool operator==(const CellRef &) const = default;
};

// A rectangle of cells: its first (top-left) cell and its size.
struct Area {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;

    int lastRow() const { return row + rows - 1; }
    int lastColumn() const { return column + columns - 1; }
    bool contains(int r, int c) const { return r >= row && r <= lastRow() && c >= column && c <= lastColumn(); }
    bool overlaps(const Area &o) const
    {
        return row <= o.lastRow() && o.row <= lastRow() && column <= o.lastColumn() && o.column <= lastColumn();
    }
    // The rectangle two cells span, whichever corner each is.
    static Area spanning(CellRef a, CellRef b);
    bool operator==(const Area &) const = default;
};

// "B12" style references, and the column letters alone ("AB" is 28).
QString cellName(int row, int column);
QString columnName(int column);

class Worksheet {
public:
    Worksheet();

    // ---- cells ----
    QString value(int row, int column) const;   // "" for an empty cell
    ValueKind kind(int row, int column) const;
    // Stores the text as a text value ("" empties the value, the format stays).
    // Raises 380 past the grid or for a text over 32,767 units.
    void setValue(int row, int column, const QString &text);
    // The reader's way in: a value of any kind, already as text.
    void setValue(int row, int column, const QString &text, ValueKind kind);

    // A cell without a format of its own takes its row's, else its column's,
    // else the sheet's default.
    CellFormat format(int row, int column) const;
    // Raises 380 for a font size outside 1..409 points.
    void setFormat(int row, int column, const CellFormat &format);
    const CellFormat &defaultFormat() const { return formats_[0]; }
    void setDefaultFormat(const CellFormat &format);

    QString comment(int row, int column) const;
    // "" removes the comment.
    void setComment(int row, int column, const QString &text);

    // ---- merged areas ----
    // Raises 380 for an area past the grid or one overlapping an area merged
    // before. A single cell is no merge and is ignored.
    void merge(const Area &area);
    std::optional<Area> mergeArea(int row, int column) const;
    const std::vector<Area> &mergedAreas() const { return merges_; }
    // The reader's way in: areas it has already checked to be disjoint.
    void setMergedAreas(std::vector<Area> areas);

    // ---- sizes ----
    // Hidden rows and columns read 0.
    double rowHeight(int row) const;
    // 0 hides the row. Raises 380 outside 0..409 points.
    void setRowHeight(int row, double points);
    double columnWidth(int column) const;
    // 0 hides the column. Raises 380 outside 0..255 characters.
    void setColumnWidth(int column, double characters);
    double defaultRowHeight() const { return rowsHiddenByDefault_ ? 0 : defaultRowHeight_; }
    double defaultColumnWidth() const { return defaultColumnWidth_; }
    void setDefaultRowHeight(double points, bool hidden = false);
    void setDefaultColumnWidth(double characters) { defaultColumnWidth_ = characters; }
    // The reader's way in: a row or column style for the empty cells in it.
    void setRowFormat(int row, const CellFormat &format);
    void setColumnFormat(int column, const CellFormat &format);

    // ---- search ----
    // The first cell, row by row and left to right in each row, whose value
    // contains the text (case as written). Empty cells are never found.
    std::optional<CellRef> find(const QString &text) const;
    // From the first to the last row and column holding a value, a format,
    // a comment or a merged area; A1 alone for an empty sheet.
    Area usedRange() const;

    // ---- walking the stored cells (the writer) ----
    struct Cell {
        int column;
        ValueKind kind = ValueKind::Empty;
        int format = -1;  // index into formats(); -1: none of its own
        QString value;
        // The reader's own: the shared string the value is, while the
        // shared strings are still being read; -1 otherwise.
        int sharedString = -1;
    };
    struct Row {
        double height = -1;  // points; -1: the default
        bool hidden = false;
        int format = -1;
        std::vector<Cell> cells;  // ascending columns
    };
    struct Column {
        double width = -1;  // characters; -1: the default
        bool hidden = false;
        int format = -1;
    };
    const std::map<int, Row> &rows() const { return rows_; }
    const std::map<int, Column> &columns() const { return columns_; }
    const std::vector<CellFormat> &formats() const { return formats_; }
    const std::map<std::pair<int, int>, QString> &comments() const { return comments_; }

    // The reader's way in: formats registered once, cells given the index.
    int addFormat(const CellFormat &format);
    void setFormatIndex(int row, int column, int format);

private:
    friend class XlsxReader;
    // The reader's: `addFormat` with the hash of the font's name given, so
    // that a workbook's font named by many formats is hashed once, not once
    // for each of them.
    static size_t fontNameHash(const QString &name);
    int addFormat(const CellFormat &format, size_t fontNameHash);
    Cell *cellAt(int row, int column);
    const Cell *cellAt(int row, int column) const;
    Cell &touch(int row, int column);
    static Cell &touch(Row &row, int column);

    std::map<int, Row> rows_;
    std::map<int, Column> columns_;
    std::vector<CellFormat> formats_;  // [0]: the default
    std::unordered_map<size_t, std::vector<int>> formatIndex_;
    std::map<std::pair<int, int>, QString> comments_;
    std::vector<Area> merges_;  // ascending first row, then column
    // The merged areas by the rows they span, so that finding the area of a
    // cell costs a few comparisons however many areas there are: each node
    // holds the areas through its centre row (which share that row, so are
    // disjoint in their columns) in column order, and the areas wholly above
    // and wholly below it in nodes of their own.
    struct MergeNode {
        int centre = 0;
        int above = -1, below = -1;
        std::vector<Area> byColumn;
    };
    // [0]: the root; empty once an area is merged alone (merge), until the
    // areas are next handed over whole.
    std::vector<MergeNode> mergeIndex_;
    void indexMerges();
    int indexMerges(std::vector<Area> areas);
    double defaultRowHeight_ = 15;
    bool rowsHiddenByDefault_ = false;
    double defaultColumnWidth_ = 8.43;
};

// Checks a cell position against the grid; raises 380 naming the cell.
void checkCell(int row, int column);

}  // namespace workbook
