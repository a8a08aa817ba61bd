#pragma once
// Grids the growth checks of the grid's readers share. Include from tests only.
#include "platform/grid/GridModel.h"
#include <QString>

namespace grid::testing {

// A grid of `rows` × `cols` cells without fixed cells, merging as `mode`.
inline void plainGrid(GridModel &g, int rows, int cols, int mode)
{
    g.setRows(rows);
    g.setCols(cols);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setMergeCells(mode);
}

// A grid of 3 rows and `cols` columns as a wide bill's grid file holds one:
// a flagged row of one text over an unflagged row of the same text and a
// flagged row of runs of two, every column flagged. Each cell holds its own
// copy of its text, as a grid read from a file does.
inline void wideMergedGrid(GridModel &g, int cols)
{
    plainGrid(g, 3, cols, MergeFree);
    g.setMergeRow(0, true);
    g.setMergeRow(2, true);
    for (int c = 0; c < cols; ++c) {
        g.setMergeCol(c, true);
        g.setTextMatrix(0, c, QString::fromUtf16(u"合计金额"));
        g.setTextMatrix(1, c, QString::fromUtf16(u"合计金额"));
        g.setTextMatrix(2, c, QString::fromUtf16(c % 3 == 2 ? u"小计" : u"合计金额"));
    }
}

}  // namespace grid::testing
