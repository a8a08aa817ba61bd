/*
 * Gives GoogleTest readable output for the grid's value types: each PrintTo writes a brace-wrapped
 * list of named fields to the stream it is given. The printers for borders and rendered cells call
 * the smaller ones for their edges, font and borders, so one type's format shows inside the others
 * too.
 */
#pragma once
// Printers for GoogleTest: a failing comparison of the grid layer's value
// types shows their fields, not their bytes. GoogleTest finds PrintTo by the
// argument's namespace. Include from tests only.
#include "platform/grid/GridPainter.h"
#include "platform/grid/GridTypes.h"
#include <ostream>

namespace grid {

// The colour is written in hex, then std::dec puts the stream back, or the caller's later numbers
// would also come out in hex.
inline void PrintTo(const BorderEdge &e, std::ostream *os)
{
    *os << "{width " << e.width << ", colour 0x" << std::hex << uint32_t(e.color) << std::dec << "}";
}

inline void PrintTo(const CellBorders &b, std::ostream *os)
{
    *os << "{left ";
    PrintTo(b.left, os);
    *os << ", top ";
    PrintTo(b.top, os);
    *os << ", right ";
    PrintTo(b.right, os);
    *os << ", bottom ";
    PrintTo(b.bottom, os);
    *os << "}";
}

inline void PrintTo(const CellFont &f, std::ostream *os)
{
    *os << "{\"" << f.name.toStdString() << "\" " << f.size << "pt" << (f.bold ? " bold" : "") << (f.italic ? " italic" : "")
        << (f.underline ? " underline" : "") << (f.strikethrough ? " strikethrough" : "") << "}";
}

inline void PrintTo(const GridBlock &b, std::ostream *os)
{
    *os << "{rows " << b.row1 << ".." << b.row2 << ", cols " << b.col1 << ".." << b.col2 << "}";
}

// A flag is written only when it differs from the usual case: "hidden" when visible is false,
// "origin", "fixed" and "wrap" when true.
inline void PrintTo(const CellRender &r, std::ostream *os)
{
    *os << "{cell (" << r.row << "," << r.col << ") range (" << r.row1 << "," << r.col1 << ")-(" << r.row2 << ","
        << r.col2 << ")" << (r.isOrigin ? " origin" : "") << (r.isFixed ? " fixed" : "") << (r.visible ? "" : " hidden")
        << " rect " << r.left << "," << r.top << " " << r.width << "x" << r.height << " text \"" << r.text.toStdString()
        << "\" check " << r.checkState << " font ";
    PrintTo(r.font, os);
    *os << " back 0x" << std::hex << uint32_t(r.backColor) << " fore 0x" << uint32_t(r.foreColor) << std::dec
        << " align " << r.alignment << (r.wordWrap ? " wrap" : "") << " borders ";
    PrintTo(r.borders, os);
    *os << " level " << r.outlineLevel << (r.isSubtotal ? " subtotal" : "") << "}";
}

}  // namespace grid
