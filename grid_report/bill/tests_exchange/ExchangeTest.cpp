// The template exchange without a window: workbooks written by the workbook
// layer and by openpyxl read into template grids, templates written in both
// forms and read back through the layer and openpyxl, and round trips (one
// through LibreOffice).
#include "ExchangeSupport.h"
#include "grid_report/bill/ExcelExchange.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/TestFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>
#include <new>

using namespace workbook;
using exchangetest::markerBook;
using exchangetest::testDir;

namespace {

// Returns true only when the program exits normally with code 0. On failure, log holds the merged
// output or a timeout note. QProcess::waitForFinished also returns false when the program never
// started, so a missing program is reported here as timed out.
bool run(const QString &program, const QStringList &args, int seconds, std::string &log)
{
    QProcess p;
    // Merged channels let one readAll collect both standard output and error output into the log.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(seconds * 1000)) {
        // After kill, wait up to five more seconds so the process has ended before the QProcess is
        // destroyed.
        p.kill();
        p.waitForFinished(5000);
        log = "timed out: " + program.toStdString();
        return false;
    }
    log = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The four edges go in left, top, right, bottom order, the same order CellBorders and the border
// lists use in the tests below.
CellFormat withEdges(BorderStyle l, BorderStyle t, BorderStyle r, BorderStyle b)
{
    CellFormat f;
    f.edges = {l, t, r, b};
    return f;
}

// The template sheet of the tables: "[开始]" in B2, "[结束]" in F12 (11 x 5
// template cells); template cell (r, c) is sheet cell (r + 1, c + 1).
Workbook layerBook()
{
    Workbook book;
    Worksheet &ws = book.firstWorksheet();
    // Every later setRowHeight, setColumnWidth, merge and setFormat call takes sheet coordinates,
    // so the template cell is shifted by one by hand, as in 9 + 1 and 2 + 1.
    auto put = [&](int r, int c, const QString &t) { ws.setValue(r + 1, c + 1, t); };
    put(1, 1, QStringLiteral("[开始]"));
    put(11, 5, QStringLiteral("[结束]"));
    put(2, 1, QStringLiteral("[数据]"));
    // Sheet rows 2 and 4 are template rows 1 and 3, and sheet column 3 is template column 2.
    // LayerWorkbookTable reads them back as 281, 562 and 2812. Every other row and column keeps
    // the sheet default, so template column 1 gives 1185.
    ws.setRowHeight(2, 15);
    ws.setRowHeight(4, 30);
    ws.setColumnWidth(3, 20);
    // A 2 x 3 area at template (4, 2), each cell with edges of its own.
    put(4, 2, QStringLiteral("  合计  "));
    // Area is start row, start column, rows, columns. Sheet (5, 3) is template (4, 2), and the
    // block covers template rows 4..5 and columns 2..4.
    ws.merge(Area{5, 3, 2, 3});
    // Only the block's left column gets a Medium left edge and only its top row a Thin top edge.
    // Every cell has a Thin right edge. The import turns these into the border list "2|0,1|0,1,0"
    // per cell, checked at template (4..5, 2..4).
    for (int r = 5; r <= 6; ++r)
        for (int c = 3; c <= 5; ++c)
            ws.setFormat(r, c, withEdges(c == 3 ? BorderStyle::Medium : BorderStyle::None, r == 5 ? BorderStyle::Thin : BorderStyle::None,
                                         BorderStyle::Thin, BorderStyle::None));
    // Equal words and equal numbers side by side.
    put(7, 2, QStringLiteral("名称"));
    // The second copy of each equal pair is the cell the separation rule pads, so the two do not
    // read as one merge.
    put(7, 3, QStringLiteral("名称"));
    put(7, 4, QStringLiteral("100"));
    put(7, 5, QStringLiteral("100"));
    // Edges: double, dashed, thick, medium.
    ws.setFormat(9 + 1, 2 + 1, withEdges(BorderStyle::Double, BorderStyle::Dashed, BorderStyle::Thick, BorderStyle::Medium));
    // Alignments: centre-centre, right-top and general.
    CellFormat cc;
    // Centre-centre reads back as grid alignment 4 and right-top as 6. A cell with no alignment
    // set, such as (7, 2), stays at 9.
    cc.horizontal = HAlign::Center;
    cc.vertical = VAlign::Center;
    ws.setFormat(3 + 1, 2 + 1, cc);
    put(3, 2, QStringLiteral("居中"));
    CellFormat rt;
    rt.horizontal = HAlign::Right;
    rt.vertical = VAlign::Top;
    ws.setFormat(3 + 1, 3 + 1, rt);
    put(3, 3, QStringLiteral("右上"));
    CellFormat font;
    // The Font fields are name, size, bold, italic and underline. A single underline comes back as
    // an underlined grid font. The double underline set below comes back as not underlined.
    font.font = Font{QStringLiteral("宋体"), 12, true, true, Underline::Single};
    ws.setFormat(3 + 1, 4 + 1, font);
    put(3, 4, QStringLiteral("粗体"));
    font.font.underline = Underline::Double;
    ws.setFormat(3 + 1, 5 + 1, font);
    put(3, 5, QStringLiteral("双线"));
    // An area reaching past the template's right edge (template columns 4..6).
    put(10, 4, QStringLiteral("超出"));
    // The merge spans sheet columns 5..7, which are template columns 4..6. The template ends at
    // column 5, so the import keeps only 4..5.
    ws.merge(Area{11, 5, 1, 3});
    return book;
}

// A sheet without a valid area records a failure and leaves g as it was. Callers' later ASSERTs
// then report a size mismatch instead of indexing an empty grid.
grid::GridModel &readArea(const Worksheet &ws, grid::GridModel &g)
{
    // templateArea gives no value for every search outcome except Found, including TooLarge and
    // Reversed.
    const auto area = sheet::templateArea(ws);
    EXPECT_TRUE(area.has_value());
    if (area)
        sheet::readTemplate(ws, *area, g);
    return g;
}

// An empty cell datum gives a null QString rather than going through vb::CStr.
QString data(const grid::GridModel &g, int r, int c) { return g.cellData(r, c).isEmpty() ? QString() : vb::CStr(g.cellData(r, c)); }

// No two neighbouring cells of different sources show the same text, so
// free merging joins nothing the workbook kept apart.
void expectSeparated(const grid::GridModel &g)
{
    // Two cells count as apart when the first has no source or their sources differ. Cells of one
    // merged block share a source, so they may show the same text.
    auto apart = [&](int r, int c, int r2, int c2) {
        const QString a = sheet::cellSource(data(g, r, c));
        return a.isEmpty() || a != sheet::cellSource(data(g, r2, c2));
    };
    // Starting at 1 skips the fixed row and column, which are not template cells.
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 1; c < g.Cols(); ++c) {
            if (c + 1 < g.Cols() && apart(r, c, r, c + 1)) {
                EXPECT_NE(g.TextMatrix(r, c), g.TextMatrix(r, c + 1)) << r << "," << c;
            }
            if (r + 1 < g.Rows() && apart(r, c, r + 1, c)) {
                EXPECT_NE(g.TextMatrix(r, c), g.TextMatrix(r + 1, c)) << r << "," << c;
            }
        }
}

// The same template: sizes, texts, data, flags, fonts, alignments, frames,
// and then the grid file's bytes.
void expectSameGrid(const grid::GridModel &a, const grid::GridModel &b)
{
    // ASSERT rather than EXPECT, because the loops below index b with a's sizes.
    ASSERT_EQ(a.Rows(), b.Rows());
    ASSERT_EQ(a.Cols(), b.Cols());
    for (int r = 0; r < a.Rows(); ++r) {
        EXPECT_EQ(a.RowHeight(r), b.RowHeight(r)) << "row " << r;
        EXPECT_EQ(a.MergeRow(r), b.MergeRow(r)) << "row " << r;
    }
    for (int c = 0; c < a.Cols(); ++c) {
        EXPECT_EQ(a.ColWidth(c), b.ColWidth(c)) << "column " << c;
        EXPECT_EQ(a.MergeCol(c), b.MergeCol(c)) << "column " << c;
    }
    for (int r = 0; r < a.Rows(); ++r)
        for (int c = 0; c < a.Cols(); ++c) {
            EXPECT_EQ(a.TextMatrix(r, c), b.TextMatrix(r, c)) << r << "," << c;
            EXPECT_EQ(data(a, r, c), data(b, r, c)) << r << "," << c;
            EXPECT_EQ(a.cellFont(r, c), b.cellFont(r, c)) << r << "," << c;
            EXPECT_EQ(a.cellAlignment(r, c), b.cellAlignment(r, c)) << r << "," << c;
            EXPECT_EQ(a.cellBorders(r, c), b.cellBorders(r, c)) << r << "," << c;
        }
    // The serialized grid covers whatever the property checks above leave out.
    EXPECT_TRUE(a.saveGridData() == b.saveGridData());
}

}  // namespace

TEST(TemplateImport, LayerWorkbookTable)
{
    const Workbook book = layerBook();
    grid::GridModel g;
    readArea(book.firstWorksheet(), g);
    // The 11 x 5 template plus one fixed row and one fixed column.
    ASSERT_EQ(g.Rows(), 12);
    ASSERT_EQ(g.Cols(), 6);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.MergeCells(), grid::MergeFree);
    // The fixed row and column get 300 regardless of the sheet's sizes.
    EXPECT_EQ(g.RowHeight(0), 300);
    EXPECT_EQ(g.ColWidth(0), 300);
    EXPECT_EQ(g.RowHeight(1), 281);   // 15 points
    EXPECT_EQ(g.RowHeight(3), 562);   // 30 points: 562.5 to the even
    EXPECT_EQ(g.ColWidth(1), 1185);   // 8.43 characters
    EXPECT_EQ(g.ColWidth(2), 2812);   // 20 characters: 2812.5 to the even

    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("[开始]"));
    EXPECT_EQ(data(g, 1, 1), QStringLiteral("[开始]"));
    EXPECT_EQ(data(g, 11, 5), QStringLiteral("[结束]"));
    EXPECT_EQ(data(g, 2, 1), QStringLiteral("[数据]"));
    EXPECT_EQ(sheet::findMarkerRow(g, sheet::kDataMarker), 2);

    // The merged area: six cells with the head of (4, 2) and their own edges.
    const QString head = QStringLiteral("R4C2|1|0|=|0|$|");
    for (int r = 4; r <= 5; ++r)
        for (int c = 2; c <= 4; ++c) {
            EXPECT_EQ(g.TextMatrix(r, c), QStringLiteral("合计")) << r << "," << c;
            // Example for (4, 2): "2,1,1,0". Example for (5, 3): "0,0,1,0". These match the
            // Medium/Thin edges set cell by cell in layerBook.
            const QString list = QStringLiteral("%1,%2,1,0").arg(c == 2 ? 2 : 0).arg(r == 4 ? 1 : 0);
            EXPECT_EQ(data(g, r, c), head + list) << r << "," << c;
            const grid::CellBorders b = g.cellBorders(r, c);
            EXPECT_EQ(b.left.width, c == 2 ? 2 : 0);
            EXPECT_EQ(b.right.width, 1);
        }
    // Merge flags mark columns 2..4 and rows 4..5 only, so the neighbouring column 1 and column 5
    // stay unmerged.
    for (int c = 2; c <= 4; ++c)
        EXPECT_TRUE(g.MergeCol(c)) << c;
    EXPECT_FALSE(g.MergeCol(1));
    EXPECT_FALSE(g.MergeCol(5));
    EXPECT_TRUE(g.MergeRow(4));
    EXPECT_TRUE(g.MergeRow(5));
    int r1, c1, r2, c2;
    // Asked from a middle cell, the grid reports the whole block from (4, 2) to (5, 4).
    g.GetMergedRange(5, 3, r1, c1, r2, c2);
    EXPECT_EQ(std::make_tuple(r1, c1, r2, c2), std::make_tuple(4, 2, 5, 4));

    // Separation: the second word gets a blank after it, the second 100 one
    // in front; a cell's descriptor names itself.
    EXPECT_EQ(g.TextMatrix(7, 2), QStringLiteral("名称"));
    EXPECT_EQ(g.TextMatrix(7, 3), QStringLiteral("名称 "));
    EXPECT_EQ(g.TextMatrix(7, 4), QStringLiteral("100"));
    EXPECT_EQ(g.TextMatrix(7, 5), QStringLiteral(" 100"));
    // The padded cell's descriptor still names (7, 3) itself, not its equal neighbour.
    EXPECT_EQ(data(g, 7, 3), QStringLiteral("R7C3|1|0|=|0|$|0,0,0,0"));
    // Runs of empty cells: blanks only, each differing from its neighbours.
    EXPECT_EQ(vb::Trim(g.TextMatrix(8, 3)), QString());
    EXPECT_FALSE(g.TextMatrix(8, 3).isEmpty());
    expectSeparated(g);

    // Edges: double and dashed none, thick thin, medium medium.
    EXPECT_EQ(data(g, 9, 2), QStringLiteral("R9C2|1|0|=|0|$|0,0,1,2"));
    // Only the first member of each edge pair, the width, is set by the import here. The second
    // stays 0.
    EXPECT_EQ(g.cellBorders(9, 2), (grid::CellBorders{{0, 0}, {0, 0}, {1, 0}, {2, 0}}));

    // Alignments and fonts.
    EXPECT_EQ(g.cellAlignment(3, 2), 4);
    EXPECT_EQ(g.cellAlignment(3, 3), 6);
    EXPECT_EQ(g.cellAlignment(7, 2), 9);  // general: the grid's default
    const grid::CellFont f = g.cellFont(3, 4);
    EXPECT_EQ(f.name, QStringLiteral("宋体"));
    EXPECT_EQ(f.size, 12);
    EXPECT_TRUE(f.bold && f.italic && f.underline);
    EXPECT_FALSE(g.cellFont(3, 5).underline);  // double underline: none

    // The area past the right edge: cut back at the last column.
    EXPECT_EQ(g.TextMatrix(10, 4), QStringLiteral("超出"));
    EXPECT_EQ(g.TextMatrix(10, 5), QStringLiteral("超出"));
    // left(15) covers the descriptor head "R10C4|1|0|=|0|$". The cut cell (10, 5) still names the
    // block's origin (10, 4).
    EXPECT_EQ(data(g, 10, 5).left(15), QStringLiteral("R10C4|1|0|=|0|$"));
    EXPECT_TRUE(g.MergeRow(10));
}

TEST(TemplateImport, MarkersInLongerTextsAndMergedAreas)
{
    Workbook book;
    Worksheet &ws = book.firstWorksheet();
    ws.setValue(3, 2, QStringLiteral("表头[开始]"));
    ws.setValue(4, 2, QStringLiteral("[小计]"));
    ws.merge(Area{4, 2, 1, 2});
    ws.setValue(6, 4, QStringLiteral("[结束]"));
    grid::GridModel g;
    readArea(ws, g);
    // The start is found at sheet (3, 2) and the end at (6, 4). That gives 4 x 3 template cells,
    // plus the fixed row and column.
    ASSERT_EQ(g.Rows(), 5);
    ASSERT_EQ(g.Cols(), 4);
    // Found inside a longer text, which keeps its descriptor.
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("表头[开始]"));
    // A marker embedded in longer text is located, but the cell is treated as ordinary text with
    // its own descriptor.
    EXPECT_EQ(data(g, 1, 1), QStringLiteral("R1C1|1|0|=|0|$|0,0,0,0"));
    // Every cell of a merged marker carries the marker alone.
    EXPECT_EQ(data(g, 2, 1), QStringLiteral("[小计]"));
    EXPECT_EQ(data(g, 2, 2), QStringLiteral("[小计]"));
    EXPECT_EQ(sheet::subtotalRow(g), 2);
}

TEST(TemplateImport, MarkersMissingReversedAndAreaLimits)
{
    using Outcome = sheet::AreaSearch::Outcome;
    Workbook book;
    book.firstWorksheet().setValue(2, 2, QStringLiteral("[开始]"));
    // A start marker alone is Missing.
    EXPECT_EQ(sheet::searchTemplateArea(book.firstWorksheet()).outcome, Outcome::Missing);
    // The same cell is overwritten, so now only an end marker exists, which is still Missing.
    book.firstWorksheet().setValue(2, 2, QStringLiteral("[结束]"));
    EXPECT_EQ(sheet::searchTemplateArea(book.firstWorksheet()).outcome, Outcome::Missing);

    const int R = sheet::kMaxTemplateRows, C = sheet::kMaxTemplateColumns;
    // 256 * 256 = 65536 must equal the cell limit, so the two "cells" cases sit one row past and
    // exactly at that limit.
    const int square = 256;  // square * square cells is the cell limit
    ASSERT_EQ((long long)square * square, sheet::kMaxTemplateCells);
    // rows and columns count from start to end inclusive, even when reversed. For "end above", (5,
    // 5) to (2, 7) gives 5 - 2 + 1 = 4 rows and 7 - 5 + 1 = 3 columns. For "end left", (5, 5) to
    // (9, 3) gives 5 rows and 3 columns.
    const struct {
        const char *name;
        CellRef start, end;
        Outcome outcome;
        int rows, columns;
    } cases[] = {
        {"end marker in the sheet's last row", {1, 1}, {kMaxRows, 18}, Outcome::TooLarge, kMaxRows, 18},
        {"the whole sheet", {1, 1}, {kMaxRows, kMaxColumns}, Outcome::TooLarge, kMaxRows, kMaxColumns},
        {"one row past", {2, 2}, {2 + R, 3}, Outcome::TooLarge, R + 1, 2},
        {"rows at the limit", {2, 2}, {1 + R, 3}, Outcome::Found, R, 2},
        {"one column past", {2, 2}, {3, 2 + C}, Outcome::TooLarge, 2, C + 1},
        {"columns at the limit", {2, 2}, {3, 1 + C}, Outcome::Found, 2, C},
        {"one row of cells past", {2, 2}, {2 + square, 1 + square}, Outcome::TooLarge, square + 1, square},
        {"cells at the limit", {2, 2}, {1 + square, 1 + square}, Outcome::Found, square, square},
        {"end above", {5, 5}, {2, 7}, Outcome::Reversed, 4, 3},
        {"end left", {5, 5}, {9, 3}, Outcome::Reversed, 5, 3},
        {"end above and left", {5, 5}, {4, 4}, Outcome::Reversed, 2, 2},
        {"end far above", {kMaxRows, 1}, {1, 2}, Outcome::Reversed, kMaxRows, 2},
        {"one row", {5, 2}, {5, 6}, Outcome::Found, 1, 5},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const Workbook b = markerBook(k.start, k.end);
        const Worksheet &ws = b.firstWorksheet();
        // The search reports the markers and the area's size for every outcome, not only Found, so
        // refusals can name what they saw.
        const sheet::AreaSearch found = sheet::searchTemplateArea(ws);
        EXPECT_EQ(found.outcome, k.outcome);
        EXPECT_EQ(found.start, k.start);
        EXPECT_EQ(found.end, k.end);
        EXPECT_EQ(found.area.rows, k.rows);
        EXPECT_EQ(found.area.columns, k.columns);
        EXPECT_EQ(sheet::templateArea(ws).has_value(), k.outcome == Outcome::Found);
        grid::GridModel g;
        // A known cell is written first, so a refused import can be shown to leave the grid byte
        // for byte as it was.
        g.setTextMatrix(1, 1, QStringLiteral("原样"));
        const QByteArray before = g.saveGridData();
        if (k.outcome == Outcome::Found) {
            // Just inside the limits the template is built.
            sheet::readTemplate(ws, found.area, g);
            // One extra row and column for the fixed header.
            EXPECT_EQ(g.Rows(), k.rows + 1);
            EXPECT_EQ(g.Cols(), k.columns + 1);
            EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("[开始]"));
            // The end marker lands in the last template cell, for example (R, 2) for "rows at the
            // limit".
            EXPECT_EQ(g.TextMatrix(k.rows, k.columns), QStringLiteral("[结束]"));
        } else if (k.outcome == Outcome::TooLarge) {
            // An area too large for the search is refused by the import
            // itself, before anything is built.
            EXPECT_THROW(sheet::readTemplate(ws, found.area, g), vb::Error);
            EXPECT_EQ(g.saveGridData(), before);
        }
    }
}

TEST(TemplateImport, SeparationRule)
{
    // separated pads txt with blanks until it differs from each of the four neighbour texts. Words
    // are padded after and numbers before. "-1.5" needs two leading blanks because " -1.5" is
    // already taken by a neighbour. An empty text grows one blank past the longest blank
    // neighbour. "A" already differs, so it is unchanged.
    const struct {
        const char *txt;
        std::array<const char *, 4> around;
        const char *out;
    } cases[] = {
        {"名称", {"", "名称", "", ""}, "名称 "},
        {"100", {"100", "", "", ""}, " 100"},
        {"-1.5", {"", "", "-1.5", " -1.5"}, "  -1.5"},
        {"", {"", "", "", ""}, " "},
        {"", {" ", "", "", ""}, "  "},
        {"", {" ", "  ", "", ""}, "   "},
        {"A", {"B", "C", "", ""}, "A"},
    };
    for (const auto &k : cases) {
        std::array<QString, 4> n;
        for (int i = 0; i < 4; ++i)
            n[size_t(i)] = QString::fromUtf8(k.around[size_t(i)]);
        EXPECT_EQ(sheet::separated(QString::fromUtf8(k.txt), n), QString::fromUtf8(k.out)) << k.txt;
    }
}

namespace {

// A small template made in the designer: 6 x 5 with markers, a merged
// caption in row 1 and one in the body, fonts, alignments and border lists.
void designedGrid(grid::GridModel &g)
{
    // Markers at (1, 1) and (5, 4) make a 5 x 4 template. Sheet coordinates are one more in each
    // direction, so the caption at (1, 2..3) becomes the merge C2:D2.
    g.setRows(6);
    g.setCols(5);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setMergeCells(grid::MergeFree);
    // setMarker is used for every marker, so the markers carry whatever setMarker writes rather
    // than plain text.
    sheet::setMarker(g, 1, 1, sheet::kStartMarker);
    sheet::setMarker(g, 3, 1, sheet::kDataMarker);
    sheet::setMarker(g, 5, 4, sheet::kEndMarker);
    g.setRowHeight(0, 300);
    g.setColWidth(2, 1125);
    g.setMergeRow(1, true);
    g.setTextMatrix(1, 2, QStringLiteral("销售单"));
    g.setTextMatrix(1, 3, QStringLiteral("销售单"));
    g.setMergeRow(2, true);
    // Formula-looking text must leave as text, not as a formula. DesignedFormTable checks its
    // kind.
    g.setTextMatrix(2, 2, QStringLiteral("=SUM(A1)"));
    g.setTextMatrix(2, 3, QStringLiteral("客户"));
    g.setTextMatrix(3, 2, QStringLiteral("<名称>"));
    // Rows 3 and 4 of column 3 hold equal texts in a merged column, so the export writes them as
    // the sheet block (4, 4) of 2 rows and 1 column.
    g.setMergeCol(3, true);
    g.setTextMatrix(3, 3, QStringLiteral("<数量>"));
    g.setTextMatrix(4, 3, QStringLiteral("<数量>"));
    // A plain list in left, top, right, bottom order: "1,2,0,1" exports as Thin, Medium, None,
    // Thin.
    g.setCellData(2, 2, vb::Variant(QStringLiteral("1,2,0,1")));
    // A descriptor is split at commas too. Its first piece, "R3C2|…|1", is not a number and counts
    // as 0. The rest, 1, 0 and 2, give Thin top, no right and Medium bottom.
    g.setCellData(2, 3, vb::Variant(QStringLiteral("R3C2|1|0|=|0|$|1,1,0,2")));
    // Template (3, 2), which is sheet (4, 3), has no data and exports with no edges. The lists on
    // (3, 3) and (4, 3) sit inside the merged column block.
    g.setCellData(3, 3, vb::Variant(QStringLiteral("2,2,2,2")));
    g.setCellData(4, 3, vb::Variant(QStringLiteral("2,2,2,2")));
    // Alignment 7 exports as right and vertical centre on sheet (3, 4). Alignment 9 at (3, 2)
    // exports as General.
    g.setCell(grid::CpAlignment, 2, 3, vb::Variant(int32_t(7)));
    g.setCell(grid::CpAlignment, 3, 2, vb::Variant(int32_t(9)));
    grid::CellFont f;
    f.name = QStringLiteral("黑体");
    f.size = 14;
    f.bold = true;
    f.underline = true;
    // The range is rows 1..1 and columns 2..3, the merged caption. Italic stays false, as the
    // exported Font expects.
    g.setCellFont(1, 2, 1, 3, f);
}

// Assertions then see only what survived the file, not the in-memory workbook.
Worksheet saveAndOpen(const Workbook &b, const QString &file)
{
    b.save(file);
    return Workbook::open(file).firstWorksheet();
}

// The script writes its JSON beside the workbook. When no file appears, an empty object comes
// back, and later lookups fail as wrong values.
QJsonObject openpyxlDump(const QString &file)
{
    std::string log;
    const QString out = file + QStringLiteral(".json");
    EXPECT_TRUE(run(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QEB_WORKBOOK_SCRIPTS) + QStringLiteral("/openpyxl_dump.py"), file, out}, 120, log))
        << log;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

TEST(TemplateExport, DesignedFormTable)
{
    const QString dir = testDir();
    grid::GridModel g;
    designedGrid(g);
    Workbook book;
    int rowsDone = 0;
    // Total is the grid's row count minus one (5). done runs 0, 1, … 5 in order, so there are six
    // calls, one of them for the header row.
    sheet::writeDesignedTemplate(g, book.firstWorksheet(), [&](int32_t total, int32_t done) {
        EXPECT_EQ(total, 5);
        EXPECT_EQ(done, rowsDone++);
    });
    EXPECT_EQ(rowsDone, 6);
    const QString file = dir + QStringLiteral("/designed.xlsx");
    const Worksheet ws = saveAndOpen(book, file);
    // Template (1, 1) is sheet (2, 2). Each marker cell carries its own fixed comment: start, data
    // row and end.
    EXPECT_EQ(ws.value(2, 2), QStringLiteral("[开始]"));
    EXPECT_EQ(ws.comment(2, 2), QStringLiteral("表格开始标志，请不要更改此格内容！"));
    EXPECT_EQ(ws.comment(4, 2), QStringLiteral("表格打印内容标志，请不要更改此格内容！"));
    EXPECT_EQ(ws.comment(6, 5), QStringLiteral("表格结束标志，请不要更改此格内容！"));
    EXPECT_EQ(ws.rowHeight(1), 16);            // 300 twips
    EXPECT_NEAR(ws.columnWidth(3), 8, 0.01);   // 1125 twips
    EXPECT_EQ(ws.value(3, 3), QStringLiteral("=SUM(A1)"));
    EXPECT_EQ(ws.kind(3, 3), ValueKind::Text);
    // "1,2,0,1": thin left, medium top, no right, thin bottom.
    EXPECT_EQ(ws.format(3, 3).edges, (std::array<BorderStyle, 4>{BorderStyle::Thin, BorderStyle::Medium, BorderStyle::None, BorderStyle::Thin}));
    // A descriptor: its first part reads as a left edge of 0.
    EXPECT_EQ(ws.format(3, 4).edges, (std::array<BorderStyle, 4>{BorderStyle::None, BorderStyle::Thin, BorderStyle::None, BorderStyle::Medium}));
    // Empty data: no lines.
    EXPECT_EQ(ws.format(4, 3).edges, (std::array<BorderStyle, 4>{}));
    EXPECT_EQ(ws.format(3, 4).horizontal, HAlign::Right);
    EXPECT_EQ(ws.format(3, 4).vertical, VAlign::Center);
    EXPECT_EQ(ws.format(4, 3).horizontal, HAlign::General);  // alignment 9
    EXPECT_EQ(ws.format(2, 3).font, (Font{QStringLiteral("黑体"), 14, true, false, Underline::Single}));
    // Merged: the caption in row 1 and the column block.
    ASSERT_TRUE(ws.mergeArea(2, 4).has_value());
    EXPECT_EQ(*ws.mergeArea(2, 4), (Area{2, 3, 1, 2}));
    EXPECT_EQ(*ws.mergeArea(5, 4), (Area{4, 4, 2, 1}));

    // A second reader, openpyxl, must see the same edges, text, comment and merge. C3 is template
    // (2, 2).
    const QJsonObject dump = openpyxlDump(file);
    const QJsonObject cells = dump[QStringLiteral("cells")].toObject();
    EXPECT_EQ(cells[QStringLiteral("C3")].toObject()[QStringLiteral("edges")].toArray(),
              (QJsonArray{QStringLiteral("thin"), QStringLiteral("medium"), QStringLiteral("none"), QStringLiteral("thin")}));
    EXPECT_EQ(cells[QStringLiteral("C3")].toObject()[QStringLiteral("value")].toString(), QStringLiteral("=SUM(A1)"));
    EXPECT_EQ(cells[QStringLiteral("B2")].toObject()[QStringLiteral("comment")].toString(),
              QStringLiteral("表格开始标志，请不要更改此格内容！"));
    EXPECT_TRUE(dump[QStringLiteral("merged")].toArray().contains(QStringLiteral("C2:D2")));
}

TEST(TemplateExport, ImportedFormTableAndRoundTrip)
{
    const QString dir = testDir();
    Workbook source = layerBook();
    // A caption merged across the template's first row.
    source.firstWorksheet().setValue(2, 3, QStringLiteral("标题"));
    source.firstWorksheet().merge(Area{2, 3, 1, 2});
    grid::GridModel g;
    readArea(source.firstWorksheet(), g);
    // A grid read from a workbook holds descriptors, which selects the imported form below.
    ASSERT_TRUE(sheet::holdsDescriptors(g));
    // A cell whose descriptor names another cell writes no value.
    g.setCellData(8, 4, vb::Variant(QStringLiteral("R1C1|1|0|=|0|$|0,0,0,0")));
    g.setTextMatrix(8, 4, QStringLiteral("别处"));

    Workbook out;
    sheet::writeImportedTemplate(g, out.firstWorksheet());
    const QString file = dir + QStringLiteral("/imported.xlsx");
    const Worksheet ws = saveAndOpen(out, file);
    EXPECT_EQ(ws.value(2, 2), QStringLiteral("[开始]"));
    EXPECT_EQ(ws.comment(2, 2), QStringLiteral("表格开始标志，请不要更改此格内容！"));
    // A merged block writes its text once, in its top-left cell, and the merge is rebuilt over the
    // empty rest.
    EXPECT_EQ(ws.value(5, 3), QStringLiteral("合计"));  // the block's first cell only
    for (const auto &[r, c] : {std::pair{5, 4}, {5, 5}, {6, 3}, {6, 4}})
        EXPECT_EQ(ws.value(r, c), QString()) << r << "," << c;
    EXPECT_EQ(*ws.mergeArea(6, 5), (Area{5, 3, 2, 3}));
    // Separation blanks are trimmed on export: "名称 " at (7, 3) and " 100" at (7, 5) come out bare.
    EXPECT_EQ(ws.value(8, 4), QStringLiteral("名称"));  // trimmed
    EXPECT_EQ(ws.value(8, 6), QStringLiteral("100"));
    EXPECT_EQ(ws.value(9, 5), QString());
    EXPECT_EQ(ws.value(2, 3), QStringLiteral("标题"));
    EXPECT_FALSE(ws.mergeArea(2, 3).has_value());  // no merge in row 1
    EXPECT_EQ(ws.format(5, 3).edges[0], BorderStyle::Medium);
    // Sheet (10, 3) is template (9, 2), whose list "0,0,1,2" goes out as None, None, Thin, Medium.
    EXPECT_EQ(ws.format(10, 3).edges, (std::array<BorderStyle, 4>{BorderStyle::None, BorderStyle::None, BorderStyle::Thin, BorderStyle::Medium}));

    const QJsonObject cells = openpyxlDump(file)[QStringLiteral("cells")].toObject();
    EXPECT_EQ(cells[QStringLiteral("D8")].toObject()[QStringLiteral("value")].toString(), QStringLiteral("名称"));
    EXPECT_EQ(cells[QStringLiteral("E9")].toObject()[QStringLiteral("value")].toString(), QString());

    // Round trip of the template as read (no caption merged in the frame,
    // which this form leaves single): the same grid, byte for byte.
    grid::GridModel first;
    // This read is a fresh layerBook without the caption. The caption's merge would not survive
    // the imported form, so the grids would differ.
    readArea(layerBook().firstWorksheet(), first);
    Workbook again;
    sheet::writeImportedTemplate(first, again.firstWorksheet());
    const Worksheet back = saveAndOpen(again, dir + QStringLiteral("/again.xlsx"));
    grid::GridModel second;
    readArea(back, second);
    expectSameGrid(second, first);
}

TEST(TemplateExport, OneRowGridAndDesignedRoundTrip)
{
    const QString dir = testDir();
    grid::GridModel one;
    // Rows 1 means only the header row and no template rows. The designed form still calls back
    // once with total 0, and the imported form runs on the same worksheet.
    one.setRows(1);
    one.setCols(3);
    Workbook b;
    int calls = 0;
    sheet::writeDesignedTemplate(one, b.firstWorksheet(), [&](int32_t total, int32_t) {
        EXPECT_EQ(total, 0);
        ++calls;
    });
    sheet::writeImportedTemplate(one, b.firstWorksheet());
    EXPECT_EQ(calls, 1);

    // A designer-made template through the designed form and back keeps its
    // texts, merges, fonts, alignments and the edges its data lists.
    grid::GridModel g;
    designedGrid(g);
    // The descriptor at (2, 3) is replaced by a plain list, so every listed edge has a cell that
    // can come back.
    g.setCellData(2, 3, vb::Variant(QStringLiteral("0,1,0,2")));
    Workbook out;
    sheet::writeDesignedTemplate(g, out.firstWorksheet());
    grid::GridModel back;
    readArea(saveAndOpen(out, dir + QStringLiteral("/designed.xlsx")), back);
    ASSERT_EQ(back.Rows(), g.Rows());
    ASSERT_EQ(back.Cols(), g.Cols());
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 1; c < g.Cols(); ++c) {
            // The texts are compared trimmed because the import adds separation blanks.
            EXPECT_EQ(vb::Trim(back.TextMatrix(r, c)), vb::Trim(g.TextMatrix(r, c))) << r << "," << c;
            int a1, b1, a2, b2, x1, y1, x2, y2;
            g.GetMergedRange(r, c, a1, b1, a2, b2);
            back.GetMergedRange(r, c, x1, y1, x2, y2);
            EXPECT_EQ(std::make_tuple(a1, b1, a2, b2), std::make_tuple(x1, y1, x2, y2)) << r << "," << c;
            EXPECT_EQ(back.cellFont(r, c), g.cellFont(r, c)) << r << "," << c;
            EXPECT_EQ(back.cellAlignment(r, c), g.cellAlignment(r, c)) << r << "," << c;
            const QString list = data(g, r, c);
            // Only plain four-number lists are compared. After the trip the cell holds a
            // descriptor ending in "|$|" and the same list.
            if (list.count(QLatin1Char(',')) == 3 && !list.contains(QLatin1Char('|'))) {
                EXPECT_TRUE(data(back, r, c).endsWith(QStringLiteral("|$|") + list)) << r << "," << c;
            }
        }
}

TEST(TemplateExport, GridBordersGoOutBesideListedEdges)
{
    const QString dir = testDir();
    // A listed value and a drawn frame width both make an edge, and the heavier wins. For
    // "1,0,2,0" with widths 0, 2, 1, 0 the edges are T, M, M, N. A nonzero listed value draws a
    // line: -1 gives Thin and 3 gives Medium.
    constexpr auto N = BorderStyle::None, T = BorderStyle::Thin, M = BorderStyle::Medium;
    const struct {
        const char *name;
        const char *listed;        // the cell data's border list
        std::array<int, 4> frame;  // the grid's own border widths
        std::array<BorderStyle, 4> edges;
    } cases[] = {
        {"the border tools' lines alone", "", {1, 1, 1, 1}, {T, T, T, T}},
        {"heavy and none", "", {2, 0, 0, 2}, {M, N, N, M}},
        {"both: the heavier line", "1,0,2,0", {0, 2, 1, 0}, {T, M, M, N}},
        {"listed heavier than drawn", "2,2,2,2", {1, 1, 1, 1}, {M, M, M, M}},
        {"a listed value other than 0 is a line", "-1,0,0,3", {0, 0, 0, 0}, {T, N, N, M}},
        {"nothing", "", {0, 0, 0, 0}, {N, N, N, N}},
    };
    for (const bool imported : {false, true}) {
        for (const auto &k : cases) {
            SCOPED_TRACE(std::string(k.name) + (imported ? " (workbook form)" : " (designed form)"));
            grid::GridModel g;
            g.setRows(4);
            g.setCols(4);
            // Markers at (1, 1) and (3, 3) give a 3 x 3 template. Cell (2, 2) is sheet (3, 3).
            sheet::setMarker(g, 1, 1, sheet::kStartMarker);
            sheet::setMarker(g, 3, 3, sheet::kEndMarker);
            const QString listed = QString::fromUtf8(k.listed);
            if (imported)
                g.setCellData(2, 2, vb::Variant(QStringLiteral("R2C2|1|0|=|0|$|") + (listed.isEmpty() ? QStringLiteral("0,0,0,0") : listed)));
            else if (!listed.isEmpty())
                g.setCellData(2, 2, vb::Variant(listed));
            // The drawn frame is set apart from the listed data, so each case can make the two
            // disagree.
            g.setCellBorders(2, 2, grid::CellBorders{{k.frame[0], 0}, {k.frame[1], 0}, {k.frame[2], 0}, {k.frame[3], 0}});
            Workbook out;
            if (imported)
                sheet::writeImportedTemplate(g, out.firstWorksheet());
            else
                sheet::writeDesignedTemplate(g, out.firstWorksheet());
            // Every case writes the same file name, because each save replaces the previous file.
            const Worksheet ws = saveAndOpen(out, dir + QStringLiteral("/edges.xlsx"));
            EXPECT_EQ(ws.format(3, 3).edges, k.edges);
            // The import draws them again as the cell's frame.
            grid::GridModel back;
            readArea(ws, back);
            const grid::CellBorders b = back.cellBorders(2, 2);
            const std::array<int, 4> widths{b.left.width, b.top.width, b.right.width, b.bottom.width};
            std::array<int, 4> expected{};
            for (size_t e = 0; e < 4; ++e)
                expected[e] = k.edges[e] == M ? 2 : k.edges[e] == T ? 1 : 0;
            EXPECT_EQ(widths, expected);
        }
    }
}

namespace {

// Prints a template grid as paper gets it (the print control drawing the
// grid with the grid's own painter) into a PDF, with its first page as a
// picture beside it.
void printTemplate(grid::GridModel &g, const QString &pdf)
{
    printdoc::PrintControl vp;
    vp.StartDoc();
    vp.RenderControl(g);
    vp.EndDoc();
    // The PDF is built from the composer's snapshot after EndDoc, with the file's base name as the
    // document title.
    printdoc::PageRenderer::writePdf(pdf, QFileInfo(pdf).baseName(), vp.composer().snapshot());
    std::string log;
    // Only page 1 is rendered, at 80 dpi. chopped(4) drops ".pdf" to give the picture's file
    // prefix.
    EXPECT_TRUE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                 pdf.chopped(4)},
                    60, log))
        << log;
    // The test expects pdftoppm's page-numbered name for page 1, "<prefix>-1.png".
    EXPECT_TRUE(QFileInfo::exists(pdf.chopped(4) + QStringLiteral("-1.png"))) << pdf.toStdString();
}

}  // namespace

// Each shipped template out to a workbook (the designer's form), back in,
// saved and loaded as the bill preview loads it: the table keeps its lines,
// cell by cell, and prints them.
TEST(TemplateExport, ShippedTemplatesKeepTheirLines)
{
    const QString dir = testDir();
    for (const char *name : {"Default", "jh", "xh"}) {
        SCOPED_TRACE(name);
        const QString base = dir + QLatin1Char('/') + QString::fromLatin1(name);
        grid::GridModel original;
        // Shipped templates load from the directory named by QEB_PROGRAM_DIR.
        original.LoadGrid(qEnvironmentVariable("QEB_PROGRAM_DIR") + QStringLiteral("/BillModel/") + QString::fromLatin1(name) +
                          QStringLiteral(".vfg"));
        // A shipped template holds no descriptors, so it goes out in the designed form.
        ASSERT_FALSE(sheet::holdsDescriptors(original));
        // At least one cell must have a frame, or the line comparison below would prove nothing.
        int framed = 0;
        for (int r = 0; r < original.Rows(); ++r)
            for (int c = 0; c < original.Cols(); ++c)
                framed += original.cellBorders(r, c) != grid::CellBorders{} ? 1 : 0;
        ASSERT_GT(framed, 0);

        Workbook out;
        sheet::writeDesignedTemplate(original, out.firstWorksheet());
        grid::GridModel imported;
        readArea(saveAndOpen(out, base + QStringLiteral(".xlsx")), imported);
        // The imported grid is saved and reloaded as .vfg, so the comparison covers what the bill
        // preview would load.
        imported.SaveGrid(base + QStringLiteral(".vfg"));
        grid::GridModel saved;
        saved.LoadGrid(base + QStringLiteral(".vfg"));

        ASSERT_EQ(saved.Rows(), original.Rows());
        ASSERT_EQ(saved.Cols(), original.Cols());
        for (int r = 0; r < original.Rows(); ++r)
            for (int c = 0; c < original.Cols(); ++c) {
                // Frames must match exactly. Texts are compared trimmed, since separation blanks
                // differ from the original.
                EXPECT_EQ(saved.cellBorders(r, c), original.cellBorders(r, c)) << r << "," << c;
                EXPECT_EQ(vb::Trim(saved.TextMatrix(r, c)), vb::Trim(original.TextMatrix(r, c))) << r << "," << c;
            }
        // Both PDFs and pictures are left in the test folder for inspection. Only the PNGs'
        // existence is asserted.
        printTemplate(original, base + QStringLiteral("-before.pdf"));
        printTemplate(saved, base + QStringLiteral("-after.pdf"));
    }
}

TEST(TemplateImport, OpenpyxlWorkbook)
{
    const QString dir = testDir();
    const QString file = dir + QStringLiteral("/openpyxl.xlsx");
    std::string log;
    // The script writes a workbook with openpyxl that this test reads the same way as the layer's
    // own table.
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QEB_EXCHANGE_SCRIPTS) + QStringLiteral("/openpyxl_template.py"), file}, 120, log)) << log;
    grid::GridModel g;
    readArea(Workbook::open(file).firstWorksheet(), g);
    ASSERT_EQ(g.Rows(), 12);
    ASSERT_EQ(g.Cols(), 6);
    EXPECT_EQ(data(g, 1, 1), QStringLiteral("[开始]"));
    EXPECT_EQ(data(g, 11, 5), QStringLiteral("[结束]"));
    EXPECT_EQ(g.RowHeight(1), 281);
    EXPECT_EQ(g.ColWidth(1), 1185);
    for (int r = 4; r <= 5; ++r)
        for (int c = 2; c <= 4; ++c)
            EXPECT_TRUE(data(g, r, c).startsWith(QStringLiteral("R4C2|1|0|=|0|$|"))) << r << "," << c;
    EXPECT_EQ(g.TextMatrix(7, 3), QStringLiteral("名称 "));
    EXPECT_EQ(g.TextMatrix(7, 4), QStringLiteral("100"));
    EXPECT_EQ(g.TextMatrix(7, 5), QStringLiteral(" 100"));
    EXPECT_EQ(data(g, 9, 2), QStringLiteral("R9C2|1|0|=|0|$|0,0,1,2"));
    EXPECT_EQ(g.cellAlignment(3, 2), 4);
    // Cell (3, 3) of this workbook reads back as the default 9, unlike the layer's table, where it
    // is 6.
    EXPECT_EQ(g.cellAlignment(3, 3), 9);
    expectSeparated(g);
}

TEST(TemplateExport, LibreOfficeRoundTrip)
{
    const QString soffice = QStringLiteral(QEB_SOFFICE);
    // A missing LibreOffice gives an empty path or one ending in "NOTFOUND", and the test is
    // skipped.
    if (soffice.isEmpty() || soffice.endsWith(QLatin1String("NOTFOUND")))
        GTEST_SKIP() << "no LibreOffice";
    const QString dir = testDir();
    // LibreOffice keeps row heights in whole screen pixels: rows of 12 and
    // 24 points (16 and 32 pixels) come back as they went.
    Workbook source = layerBook();
    // Sheet rows 2..12 are template rows 1..11. Template row 4, which is sheet row 5, is 24 points
    // and every other row is 12.
    for (int r = 2; r <= 12; ++r)
        source.firstWorksheet().setRowHeight(r, r == 5 ? 24 : 12);
    grid::GridModel first;
    readArea(source.firstWorksheet(), first);
    Workbook out;
    sheet::writeImportedTemplate(first, out.firstWorksheet());
    QDir().mkpath(dir + QStringLiteral("/in"));
    out.save(dir + QStringLiteral("/in/template.xlsx"));
    // A profile inside the test folder keeps the run apart from any user profile. UserInstallation
    // takes a file URL.
    const QString profile = QUrl::fromLocalFile(dir + QStringLiteral("/lo-profile")).toString();
    std::string log;
    // Converting xlsx to xlsx writes dir/lo/template.xlsx under the same name, and that file is
    // read back below.
    ASSERT_TRUE(run(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                              QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--convert-to"),
                              QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir + QStringLiteral("/lo"),
                              dir + QStringLiteral("/in/template.xlsx")},
                    180, log))
        << log;
    grid::GridModel second;
    readArea(Workbook::open(dir + QStringLiteral("/lo/template.xlsx")).firstWorksheet(), second);
    // LibreOffice's own model: one format for a merged block and a font of
    // its own for East Asian text. The rest comes back as it went.
    ASSERT_EQ(second.Rows(), first.Rows());
    ASSERT_EQ(second.Cols(), first.Cols());
    // Fonts and frames are not compared. The remaining sizes, merges, texts, sources and
    // alignments must match.
    for (int r = 0; r < first.Rows(); ++r) {
        EXPECT_EQ(second.RowHeight(r), first.RowHeight(r)) << "row " << r;
        EXPECT_EQ(second.MergeRow(r), first.MergeRow(r)) << "row " << r;
    }
    for (int c = 0; c < first.Cols(); ++c) {
        EXPECT_EQ(second.ColWidth(c), first.ColWidth(c)) << "column " << c;
        EXPECT_EQ(second.MergeCol(c), first.MergeCol(c)) << "column " << c;
    }
    for (int r = 1; r < first.Rows(); ++r)
        for (int c = 1; c < first.Cols(); ++c) {
            EXPECT_EQ(second.TextMatrix(r, c), first.TextMatrix(r, c)) << r << "," << c;
            EXPECT_EQ(sheet::cellSource(data(second, r, c)), sheet::cellSource(data(first, r, c))) << r << "," << c;
            EXPECT_EQ(second.cellAlignment(r, c), first.cellAlignment(r, c)) << r << "," << c;
            // The full datum is compared only for cells whose descriptor names themselves. Other
            // cells of a merged block share the block's single format, so only their source is
            // checked.
            if (sheet::cellSource(data(first, r, c)) == QStringLiteral("R%1C%2").arg(r).arg(c)) {
                EXPECT_EQ(data(second, r, c), data(first, r, c)) << r << "," << c;
            }
        }
}

// The exchange runs without a window: it reports each row to its callback,
// and a callback that fails stops it with a run-time error, an existing
// workbook kept as it was.
TEST(TemplateExchange, WithoutAWindowThroughItsProgressCallback)
{
    const QString dir = testDir();
    const QString source = dir + QStringLiteral("/模版.xlsx");
    layerBook().save(source);
    // refused starts non-empty, so the check after opening proves a successful open clears it.
    QString refused = QStringLiteral("x");
    const auto book = sheet::openExchangeBook(source, refused);
    EXPECT_TRUE(refused.isEmpty());
    ASSERT_TRUE(book->area.has_value());

    grid::GridModel g;
    std::vector<std::pair<int32_t, int32_t>> rows;
    sheet::importTemplate(*book, g, [&](int32_t total, int32_t done) { rows.emplace_back(total, done); });
    // The import counts template rows 1..11 with total 11, starting at 1. The designed export
    // instead starts at 0.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front(), std::make_pair(int32_t(11), int32_t(1)));
    EXPECT_EQ(rows.back(), std::make_pair(int32_t(11), int32_t(11)));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("[开始]"));

    const QString target = dir + QStringLiteral("/导出.xlsx");
    sheet::ExchangeBook out;
    int calls = 0;
    sheet::exportTemplate(g, out, target, true, [&](int32_t, int32_t) { ++calls; });
    EXPECT_GT(calls, 0);
    const QByteArray written = qebtest::fileBytes(target);
    ASSERT_FALSE(written.isEmpty());

    // The callback throws at the second report. The exchange turns the std::bad_alloc into the vb
    // OutOfMemory error.
    const auto failAt = [](int32_t, int32_t done) {
        if (done == 2)
            throw std::bad_alloc();
    };
    grid::GridModel other;
    EXPECT_EQ(errorOf([&] { sheet::importTemplate(*book, other, failAt); }), vb::err::OutOfMemory);
    sheet::ExchangeBook again;
    EXPECT_EQ(errorOf([&] { sheet::exportTemplate(g, again, target, false, failAt); }), vb::err::OutOfMemory);
    // The failed export must leave the earlier file at target with the same bytes.
    EXPECT_EQ(qebtest::fileBytes(target), written);

    // A workbook without markers: the reason, and no area to import.
    const QString empty = dir + QStringLiteral("/空.xlsx");
    Workbook().save(empty);
    const auto none = sheet::openExchangeBook(empty, refused);
    // A workbook with no markers opens, has no area, and puts the reason into refused.
    EXPECT_FALSE(none->area.has_value());
    EXPECT_EQ(refused, QStringLiteral("在你所选定的Excel文件第一页中系统没有发现标志正确的[开始]与[结束]标志，请打开文件仔细检查一下！"));
    // This call is made outside errorOf, so importing a book without an area must not throw, even
    // with a callback that would fail.
    sheet::importTemplate(*none, other, failAt);
    // Opening a file that does not exist raises an error instead of returning a book.
    EXPECT_NE(errorOf([&] { sheet::openExchangeBook(dir + QStringLiteral("/没有.xlsx"), refused); }), 0);
}
