// Cells that share one format record read, save and print exactly as cells
// that each got the same format on their own, and a change to one of them
// after sharing reaches that cell alone: in the grid, in a copy taken
// before the change (the print layer's copy), and in rows made from a
// pattern row.
#include "platform/grid/GridPainter.h"
#include "platform/grid/testing/GridPrinters.h"
#include "platform/vb/Conversions.h"
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace grid;

constexpr int kRows = 7, kCols = 5;

void baseGrid(GridModel &m)
{
    m.setRows(kRows);
    m.setCols(kCols);
    m.setHighLight(0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) m.setTextMatrix(r, c, QStringLiteral("格%1%2").arg(r).arg(c));
    m.setCellData(3, 3, QStringLiteral("[数量]"));  // a cell with data of its own
}

// Every setting a cell reads, of every cell, as one text per cell.
std::vector<std::string> readAll(const GridModel &m)
{
    std::vector<std::string> out;
    for (int r = 0; r < m.Rows(); ++r)
        for (int c = 0; c < m.Cols(); ++c) {
            std::string s;
            for (int setting : {CpText, CpAlignment, CpBackColor, CpForeColor, CpBorders, CpFontName, CpFontSize,
                                CpFontBold, CpFontItalic, CpFontUnderline, CpFontStrikethru, CpData, CpCustomFormat})
                s += vb::CStr(m.Cell(setting, r, c)).toStdString() + "|";
            out.push_back(std::to_string(r) + "," + std::to_string(c) + ": " + s);
        }
    return out;
}

QImage printed(const GridModel &m)
{
    QImage img(m.totalWidth() / 15 + 4, m.totalHeight() / 15 + 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    GridPainter::scaleToTwips(p);
    GridPainter(m).paint(p, GridBlock::all(m), {});
    return img;
}

void expectSame(const GridModel &shared, const GridModel &own, const char *when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(readAll(shared), readAll(own));
    EXPECT_EQ(shared.saveGridData(), own.saveGridData());
    EXPECT_TRUE(printed(shared) == printed(own));
    // What the file carries reads back the same, and saves to the same bytes.
    GridModel reread;
    reread.loadGridData(shared.saveGridData());
    EXPECT_EQ(readAll(reread), readAll(own));
    EXPECT_EQ(reread.saveGridData(), own.saveGridData());
}

struct Range {
    const char *name;
    int r1, c1, r2, c2;
};

// A format written over a range in one call (shared records) and the same
// written cell by cell (each cell its own record).
using Format = std::function<void(GridModel &, int r1, int c1, int r2, int c2)>;

const Format kFormats[] = {
    [](GridModel &m, int r1, int c1, int r2, int c2) {
        m.setCellFont(r1, c1, r2, c2, CellFont{QStringLiteral("黑体"), 12, true, false, false, false});
    },
    [](GridModel &m, int r1, int c1, int r2, int c2) {
        m.setCell(CpBackColor, r1, c1, r2, c2, vb::Variant(int32_t(0xFFFFFF)));
        m.setCell(CpForeColor, r1, c1, r2, c2, vb::Variant(int32_t(0)));
    },
    [](GridModel &m, int r1, int c1, int r2, int c2) {
        m.setCell(CpAlignment, r1, c1, r2, c2, vb::Variant(int32_t(RightCenter)));
        m.setCell(CpFontItalic, r1, c1, r2, c2, vb::Variant(true));
    },
};

TEST(SharedFormats, ARangeFormattedAtOnceIsTheSameAsCellByCellAndAChangeReachesOneCell)
{
    const Range ranges[] = {
        {"whole grid, fixed cells included", 0, 0, kRows - 1, kCols - 1},
        {"one row", 2, 0, 2, kCols - 1},
        {"one column", 0, 3, kRows - 1, 3},
        {"a block over the data cell", 2, 2, 4, 4},
        {"one cell", 5, 1, 5, 1},
    };
    for (const Range &rg : ranges)
        for (size_t f = 0; f < std::size(kFormats); ++f) {
            SCOPED_TRACE(std::string(rg.name) + ", format " + std::to_string(f));
            GridModel shared, own;
            baseGrid(shared);
            baseGrid(own);
            kFormats[f](shared, rg.r1, rg.c1, rg.r2, rg.c2);
            for (int r = rg.r1; r <= rg.r2; ++r)
                for (int c = rg.c1; c <= rg.c2; ++c) kFormats[f](own, r, c, r, c);
            expectSame(shared, own, "formatted");

            // The print layer's copy, taken now, keeps what it was given.
            GridModel copy;
            copy.copyContentFrom(shared);
            const auto before = readAll(shared);

            // One cell of the range changed after sharing: the others keep theirs.
            for (GridModel *m : {&shared, &own}) {
                m->setCell(CpFontUnderline, rg.r2, rg.c2, vb::Variant(true));
                m->setCell(CpBackColor, rg.r2, rg.c2, vb::Variant(int32_t(0x00C0FF)));
                m->setCellData(rg.r1, rg.c1, QStringLiteral("改"));
            }
            expectSame(shared, own, "one cell changed");
            EXPECT_EQ(readAll(copy), before);

            // Undone in one cell by its own setting: the cell drops its own
            // formatting, then takes the grid's font as its own again.
            for (GridModel *m : {&shared, &own}) {
                m->setCell(CpCustomFormat, rg.r1, rg.c1, vb::Variant(false));
                m->setCellFont(rg.r2, rg.c1, rg.r2, rg.c1, m->Font());
            }
            expectSame(shared, own, "undone in one cell");
            EXPECT_EQ(readAll(copy), before);
        }
}

TEST(SharedFormats, RowsMadeFromAPatternShareItsFormatUntilOneOfThemChanges)
{
    auto build = [](GridModel &m) {
        m.setRows(4);
        m.setCols(kCols);
        m.setRowHeight(1, 400);
        m.setCell(CpFontBold, 1, 0, 1, kCols - 1, vb::Variant(true));
        m.setCell(CpAlignment, 1, 2, vb::Variant(int32_t(CenterCenter)));
        m.setCellData(1, 2, QStringLiteral("[数量]"));
        m.setCell(CpBorders, 1, 3, vb::Variant(QStringLiteral("1,0;1,0;1,0;1,0")));
    };
    GridModel bulk, oneByOne;
    build(bulk);
    build(oneByOne);
    bulk.insertRowsBelow(1, 6, CopyEverything);
    for (int k = 0; k < 6; ++k) {
        oneByOne.AddItem(QString(), 2);
        oneByOne.copyRowSettings(1, 2, CopyEverything);
    }
    expectSame(bulk, oneByOne, "inserted");

    for (GridModel *m : {&bulk, &oneByOne}) {
        m->setCell(CpFontBold, 4, 0, vb::Variant(false));
        m->setCellData(5, 2, vb::Variant());
        m->setTextMatrix(6, 2, QStringLiteral("12"));
    }
    expectSame(bulk, oneByOne, "one line changed");
    EXPECT_TRUE(bulk.Cell(CpFontBold, 3, 0).asBoolean());
    EXPECT_FALSE(bulk.Cell(CpFontBold, 4, 0).asBoolean());
    EXPECT_TRUE(bulk.Cell(CpFontBold, 5, 0).asBoolean());
    EXPECT_EQ(vb::CStr(bulk.Cell(CpData, 6, 2)), QStringLiteral("[数量]"));

    // Settings copied onto an existing row replace that row's own and keep
    // its texts; the pattern is untouched by a later change of the copy.
    bulk.copyRowSettings(0, 3, CopyCellFont | CopyCellBorders);
    EXPECT_FALSE(bulk.Cell(CpFontBold, 3, 0).asBoolean());
    EXPECT_EQ(bulk.cellBorders(3, 3), CellBorders{});
    EXPECT_TRUE(bulk.Cell(CpFontBold, 1, 0).asBoolean());
    EXPECT_NE(bulk.cellBorders(1, 3), CellBorders{});
}

}  // namespace
