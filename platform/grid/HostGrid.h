#pragma once
// interface: ready
//
// HostGrid: what the report and bill read of a grid a host hands them,
// whatever kind of grid it is: the grid's own model (GridModel), the
// hierarchical grid (HierGridAdapter) and the data-bound table over a record
// set (DataGridAdapter) all answer it, so one copying routine serves them
// all. Sizes are twips; alignments are the grid's codes 0..9 (Alignment).
#include "platform/vb/Variant.h"
#include <QString>

namespace grid {

class HostGrid {
public:
    virtual ~HostGrid() = default;
    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    virtual int FixedRows() const = 0;
    virtual int FixedCols() const = 0;
    virtual QString TextMatrix(int r, int c) const = 0;
    virtual int ColWidth(int c) const = 0;
    virtual int ColAlignment(int c) const = 0;
    virtual bool ColIsVisible(int c) const = 0;
    virtual QString ColFormat(int c) const = 0;
    // Cell settings by number; every kind answers 0 (the text).
    virtual vb::Variant Cell(int setting, int r, int c) const = 0;
};

}  // namespace grid
