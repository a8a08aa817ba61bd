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
    // For programs whose model differs from the format's (LibreOffice):
    // a merged block is compared by its outline (the first cell's left and
    // top, the block's right and bottom edge), as such a program keeps one
    // format per block; a font name only where the text is free of CJK
    // characters, as it keeps a separate font for East Asian text; sizes only
    // where the sheet sets them.
    bool programModel = false;
};

inline bool hasCjk(const QString &s)
{
    for (QChar ch : s)
        if (ch.unicode() >= 0x2E80) return true;
    return false;
}

inline void expectSameSheet(const workbook::Worksheet &want, const workbook::Worksheet &got,
                            SheetTolerance tol = SheetTolerance())
{
    using namespace workbook;
    const Area used = want.usedRange();
    EXPECT_EQ(got.mergedAreas(), want.mergedAreas());
    for (int r = 1; r <= used.lastRow(); ++r) {
        if (!tol.programModel || (want.rows().count(r) && want.rows().at(r).height >= 0)) {
            EXPECT_NEAR(got.rowHeight(r), want.rowHeight(r), tol.points) << "row " << r;
        }
        for (int c = 1; c <= used.lastColumn(); ++c) {
            const std::string at = cellName(r, c).toStdString();
            if (r == 1 && (!tol.programModel || (want.columns().count(c) && want.columns().at(c).width >= 0))) {
                EXPECT_NEAR(got.columnWidth(c), want.columnWidth(c), tol.characters) << "column " << c;
            }
            EXPECT_EQ(got.value(r, c), want.value(r, c)) << at;
            if (tol.comments) {
                EXPECT_EQ(got.comment(r, c), want.comment(r, c)) << at;
            }
            const std::optional<Area> merged = want.mergeArea(r, c);
            if (tol.programModel && merged && (merged->row != r || merged->column != c)) continue;
            const CellFormat w = want.format(r, c), g = got.format(r, c);
            if (!tol.programModel || !hasCjk(want.value(r, c))) {
                EXPECT_EQ(g.font.name, w.font.name) << at;
            }
            EXPECT_NEAR(g.font.size, w.font.size, 1e-9) << at;
            EXPECT_EQ(g.font.bold, w.font.bold) << at;
            EXPECT_EQ(g.font.italic, w.font.italic) << at;
            EXPECT_EQ(g.font.underline, w.font.underline) << at;
            EXPECT_EQ(g.horizontal, w.horizontal) << at;
            EXPECT_EQ(g.vertical, w.vertical) << at;
            std::array<BorderStyle, 4> edges = w.edges;
            if (tol.programModel && merged) {
                edges[size_t(Edge::Right)] = want.format(merged->row, merged->lastColumn()).edge(Edge::Right);
                edges[size_t(Edge::Bottom)] = want.format(merged->lastRow(), merged->column).edge(Edge::Bottom);
            }
            for (int e = 0; e < 4; ++e)
                EXPECT_EQ(borderStyleName(g.edges[size_t(e)]), borderStyleName(edges[size_t(e)])) << at << " edge " << e;
        }
    }
}

// One expected cell: its name, position, value and kind.
struct ValueCase {
    const char *cell;
    int row, column;
    const char *value;
    workbook::ValueKind kind;
};

template <size_t N>
void expectValues(const workbook::Worksheet &s, const ValueCase (&cases)[N])
{
    for (const ValueCase &c : cases) {
        EXPECT_EQ(s.value(c.row, c.column), QString::fromUtf8(c.value)) << c.cell;
        EXPECT_EQ(int(s.kind(c.row, c.column)), int(c.kind)) << c.cell;
    }
}

}  // namespace wbtest
