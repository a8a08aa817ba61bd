#pragma once
// Compares two worksheets cell by cell over the first one's used range: the
// values, fonts, alignments, edges, merged areas, comments and sizes that the
// bill template exchange relies on. Sizes agree within the given tolerances.
#include "platform/workbook/Worksheet.h"
#include <gtest/gtest.h>
#include <cmath>

namespace wbtest {

struct SheetTolerance {
    double points = 1e-6;
    double characters = 1e-6;
    bool comments = true;
};

inline void expectSameSheet(const workbook::Worksheet &want, const workbook::Worksheet &got,
                            SheetTolerance tol = SheetTolerance())
{
    using namespace workbook;
    const Area used = want.usedRange();
    EXPECT_EQ(got.mergedAreas(), want.mergedAreas());
    for (int r = 1; r <= used.lastRow(); ++r) {
        EXPECT_NEAR(got.rowHeight(r), want.rowHeight(r), tol.points) << "row " << r;
        for (int c = 1; c <= used.lastColumn(); ++c) {
            const std::string at = cellName(r, c).toStdString();
            if (r == 1) {
                EXPECT_NEAR(got.columnWidth(c), want.columnWidth(c), tol.characters) << "column " << c;
            }
            EXPECT_EQ(got.value(r, c), want.value(r, c)) << at;
            const CellFormat w = want.format(r, c), g = got.format(r, c);
            EXPECT_EQ(g.font.name, w.font.name) << at;
            EXPECT_NEAR(g.font.size, w.font.size, 1e-9) << at;
            EXPECT_EQ(g.font.bold, w.font.bold) << at;
            EXPECT_EQ(g.font.italic, w.font.italic) << at;
            EXPECT_EQ(g.font.underline, w.font.underline) << at;
            EXPECT_EQ(g.horizontal, w.horizontal) << at;
            EXPECT_EQ(g.vertical, w.vertical) << at;
            for (int e = 0; e < 4; ++e)
                EXPECT_EQ(borderStyleName(g.edges[size_t(e)]), borderStyleName(w.edges[size_t(e)])) << at << " edge " << e;
            if (tol.comments) {
                EXPECT_EQ(got.comment(r, c), want.comment(r, c)) << at;
            }
        }
    }
}

}  // namespace wbtest
