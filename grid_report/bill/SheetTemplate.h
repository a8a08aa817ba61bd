#pragma once
// The bill template: a grid laid out like the printed form. What a template
// holds and what each piece means, without a window, so the designer, the
// workbook exchange and the bill preview read templates alike.
//
// Layout (rows and columns from 0): row 0 and column 0 are the grid's fixed
// header, no part of the bill. Rows 1 to Rows - 1 and columns 1 to Cols - 1
// are the template: its frame (row 1, the last row, column 1 and the last
// column) carries the markers, the body (rows 2 to Rows - 2, columns 2 to
// Cols - 2) the cells of the printed form. A marker is a cell's data value
// ("[开始]" at (1, 1), "[结束]" at the bottom-right corner, "[数据]" and
// "[小计]" in column 1); the text of a marker cell only shows it.
#include "platform/grid/GridModel.h"
#include "platform/grid/HostGrid.h"
#include "platform/vb/Collection.h"
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace sheet {

inline const QString kStartMarker = QStringLiteral("[开始]");
inline const QString kEndMarker = QStringLiteral("[结束]");
inline const QString kDataMarker = QStringLiteral("[数据]");
inline const QString kSumMarker = QStringLiteral("[小计]");
// The cleared field: one ideographic space.
inline const QString kBlank = QStringLiteral("　");
// A subtotal past the range of money amounts (about 922 trillion), after
// the blank field like every subtotal.
inline const QString kSubtotalOverflow = QStringLiteral("　溢出");
// The blank item of the pick lists: "<", three ideographic spaces, ">".
inline const QString kBlankItem = QStringLiteral("<　　　>");

// ---- layout ----
bool isBodyCell(int rows, int cols, int r, int c);
inline bool isBodyCell(const grid::GridModel &g, int r, int c) { return isBodyCell(g.Rows(), g.Cols(), r, c); }

// A cell's data as text; empty when it holds nothing or no text can be made
// of it.
QString dataText(const grid::GridModel &g, int r, int c);

// The first row from row 2 down whose column 1 carries `marker` as its cell
// data; -1 when none does (a text alone is no marker).
int findMarkerRow(const grid::GridModel &g, const QString &marker);
inline int dataRow(const grid::GridModel &g) { return findMarkerRow(g, kDataMarker); }
inline int subtotalRow(const grid::GridModel &g) { return findMarkerRow(g, kSumMarker); }

// Writes a marker as a cell's data and shows it as its text.
void setMarker(grid::GridModel &g, int r, int c, const QString &marker);

// The kind of a template row by the text of its cell in column 1.
enum class RowKind { Head, Data, Subtotal };
RowKind rowKindOfMarkerText(const QString &markerCellText);

// ---- placeholders ----
enum class Placeholder {
    Empty,          // "" or "　"
    Label,          // a fixed text, numbers included
    HeadField,      // "<" + name + ">" (also a data column's header path)
    PageNumber,     // "<票据页码>"
    AskText,        // "<相关说明>", "<相关票号>", "<相关人员>"
    PrintDate,      // "<打印日期>"
    PrintTime,      // "<打印时间>"
    SheetSerial,    // "<单页序号>"
    BillSerial,     // "<多页序号>"
    Subtotal,       // n + "/" + format (subtotal row only)
    SubtotalBlank,  // blanks alone in the subtotal row
};
struct CellMeaning {
    Placeholder kind = Placeholder::Empty;
    QString name;    // the text between the angle brackets
    QString format;  // a subtotal's number format
    int column = 0;  // a subtotal's column number as written
};
// Reads a body cell's text as a sheet build reads it: trimmed of blanks at
// both ends; the row's kind decides whether "n/format" is a subtotal.
CellMeaning classifyCell(const QString &text, RowKind row = RowKind::Head);

// The six built-in head fields and the two serial-number fields, as names.
const QStringList &builtInHeadFields();
const QStringList &serialFields();

// A host column's header path: the texts of its fixed rows, top to bottom,
// joined by "|".
QString headerPath(const grid::HostGrid &g, int col);

// ---- the designer's pick lists ----
// Head list: empty for an absent or empty collection; else the blank item,
// "<" + name + ">" per head item (the text before the first "^") and the six
// built-ins.
QStringList headListItems(const vb::Collection *heads);
// Data-column list: empty without a grid, without rows or without a fixed
// row (`noFixedRow` then tells why); else the blank item, one header path
// per column (hidden ones too) and the two serial fields.
QStringList gridListItems(const grid::HostGrid *g, bool *noFixedRow = nullptr);
// The ten subtotal formats.
const QStringList &sumListItems();
// 225 + 225 × min(n, 18) twips.
int32_t pickListHeight(int n);

// The progress bar of the designer's status band: n = Done ÷ Total × 20 (Done
// brought into 0..Total) blocks "▉" and 21 - n ideographic spaces. A total
// of 0 or less shows the empty bar.
QString progressText(int32_t total, int32_t &done);

// The text a subtotal pick writes: the format, one blank appended when the
// cell left or right of the range holds exactly the format; blanks alone are
// written alone, else (column - 1) + "/" + format.
QString subtotalText(const QString &format, int gridColumn, const std::optional<QString> &leftText,
                     const std::optional<QString> &rightText);

// ---- texts beside equal neighbours ----
// Equal texts side by side would show as one merged cell. One step keeps a
// text apart: a blank before it when it reads as a number (without its
// blanks), after it otherwise.
QString apartFromNeighbour(const QString &text);
// Takes that step until txt differs from each neighbour's text (above, left,
// right and below; "" for a neighbour outside the grid).
QString separated(QString txt, const std::array<QString, 4> &neighbours);

// ---- cell descriptors of templates converted from a workbook ----
// "R" + row + "C" + column + "|1|0|=|0|$|" + left,top,right,bottom (pixels).
struct CellDescriptor {
    int row = 0;
    int col = 0;
    std::array<int, 4> borders{0, 0, 0, 0};  // left, top, right, bottom
};
QString buildDescriptor(const CellDescriptor &d);
// nullopt for a text that is no descriptor (no source token, a bad border).
std::optional<CellDescriptor> parseDescriptor(const QString &text);
// The border widths after "|$|" (a part that is no number counts 0); all 0
// without "|$|".
std::array<int, 4> descriptorBorders(const QString &text);
// The source token of a cell data text: empty for blanks, else the part
// before the first "|$|" split at "|", its first part when there are more
// than three parts, else empty.
QString cellSource(const QString &cellData);
// Converted from a workbook: the cell data of (2, 1) begins with "R".
bool isFromWorkbook(const grid::GridModel &g);

}  // namespace sheet
