// The main table's design on model tables, without a window.
#include "PreviewFixture.h"
#include "grid_report/report/MainGridDesign.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridModel.h"
#include "platform/vb/Conversions.h"
#include <gtest/gtest.h>

using greport::RS;
using previewtest::fillMain;

namespace {

// Each test starts from report settings cleared of column lists and switches, and a model grid
// whose columns a, b and c carry their own key as column data; the tests expect 1200 as an
// untouched column's width.
struct Design : ::testing::Test {
    // Tests whose cases share the fixture call SetUp again between cases, so it must reset every
    // setting a case touches as well as refill the grid.
    void SetUp() override
    {
        auto &rs = RS();
        // Empty lists mean no entries, so nothing designed by an earlier case carries over.
        rs.MainColOrder = rs.MainColWidths = rs.MainColNames = rs.MainColFormats = rs.MainColAligns =
            rs.MainColVisible = rs.MainColSorts = QString();
        rs.NotSaveChange = false;
        rs.IsFitWidth = false;
        // A rate of 100 means full width; FittingAndNarrowing shows that 0 is read the same way.
        rs.TableWidthRate = 100;
        rs.MainIsDataSheet = false;
        rs.IsOriginalColor = true;
        // Style 3 is the one GridLineStylesColoursAndMeasure expects to give GridLines 1 and
        // GridLinesFixed 2.
        rs.GridLineStyle = 3;
        // No chart picture and OnGridPic off keep picture placement out of every test but the one
        // that turns them on.
        rs.ChartPicObj = nullptr;
        rs.OnGridPic = false;
        fillMain(g, 4, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Design matches order entries against a column's data as text, not its key
        // (PlacesAsMovingEachColumnInTurn gives the two different values), so the data must hold
        // the key here.
        for (int c = 0; c < g.Cols(); ++c)
            g.setColData(c, vb::Variant(g.ColKey(c)));
    }
    // The large default usable width keeps the table from being narrowed, so only
    // FittingAndNarrowing sees widths change through fitting; the other two arguments stay fixed.
    void design(int usable = 100000) { greport::designMainGrid(g, RS(), usable, 10000, [] {}); }
    // Column keys left to right, which is the order design left the columns in.
    QStringList keys() const
    {
        QStringList k;
        for (int c = 0; c < g.Cols(); ++c)
            k << g.ColKey(c);
        return k;
    }
    // Sum of visible widths only, with a hidden column counting 0; this is the total that fitting
    // aims at.
    int shown() const
    {
        int w = 0;
        for (int c = 0; c < g.Cols(); ++c)
            w += g.ColHidden(c) ? 0 : g.ColWidth(c);
        return w;
    }
    grid::GridModel g;
};

// Lists are read by position in the designed order. After b,a, entry 0 of each list goes to b and
// entry 1 to a, while c, which is named nowhere, stays third and untouched.
TEST_F(Design, ColumnsTakeTheirPlacesAndSettings)
{
    auto &rs = RS();
    rs.MainColOrder = QStringLiteral("b,a");
    rs.MainColWidths = QStringLiteral("1500,900");
    rs.MainColNames = QStringLiteral("乙,甲");
    // Formats are split at '/', so this gives #0.00 to b and an empty format to a.
    rs.MainColFormats = QStringLiteral("#0.00/");
    rs.MainColAligns = QStringLiteral(",2");
    rs.MainColVisible = QStringLiteral("True,False");
    rs.MainColSorts = QStringLiteral("0,0");
    design();
    EXPECT_EQ(keys(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(g.ColWidth(0), 1500);
    EXPECT_EQ(g.ColWidth(1), 900);
    EXPECT_EQ(g.ColWidth(2), 1200);  // c keeps its settings
    // Names go into caption row 0; c keeps the caption it was filled with.
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("乙"));
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("栏c"));
    EXPECT_EQ(g.ColFormat(0), QStringLiteral("#0.00"));
    EXPECT_EQ(g.ColAlignment(0), 9);  // empty entry: the general alignment
    EXPECT_EQ(g.ColAlignment(1), 2);
    EXPECT_FALSE(g.ColHidden(0));
    // False hides a, while True leaves b shown.
    EXPECT_TRUE(g.ColHidden(1));
    EXPECT_EQ(g.ExplorerBar(), 2);
}

TEST_F(Design, MissingKeysShortListsAndBadEntriesLeaveThatSettingAlone)
{
    // Each case holds the order, width, visible and alignment lists as the settings store them,
    // then the keys, widths and hidden flags expected at positions 0 to 2.
    struct Case {
        const char *name, *order, *widths, *visible, *aligns;
        QStringList keys;
        std::vector<int> widthsAfter;
        std::vector<bool> hidden;
    } cases[] = {
        // No column x: position 1 keeps what is there.
        {"unknown key", "b,x", "1500,700", "", "", {"b", "a", "c"}, {1500, 1200, 1200}, {false, false, false}},
        // Only the width list bounds the designed positions.
        {"short widths", "c,b,a", "800,700", "", "", {"c", "b", "a"}, {800, 700, 1200}, {false, false, false}},
        // A flag that is no truth value and an alignment out of range change nothing.
        {"bad entries", "a,b", "1000,1000", "maybe,0", "12,x", {"a", "b", "c"}, {1000, 1000, 1200}, {false, true, false}},
        // Widths the grid cannot take: the columns still move and take the rest.
        {"widths out of range", "b,a", "99999999,-5", "True,False", "", {"b", "a", "c"}, {1200, 1200, 1200}, {false, true, false}},
    };
    // SetUp runs once per case, because every case writes the shared settings and moves the grid's
    // columns.
    for (const auto &c : cases) {
        SetUp();
        auto &rs = RS();
        rs.MainColOrder = QString::fromUtf8(c.order);
        rs.MainColWidths = QString::fromUtf8(c.widths);
        rs.MainColVisible = QString::fromUtf8(c.visible);
        rs.MainColAligns = QString::fromUtf8(c.aligns);
        // In unknown key, x matches nothing, so position 1 keeps a and its width 1200, not 700: a
        // width applies only where its entry found a column. In bad entries, 0 counts as false and
        // hides b, while maybe leaves a shown.
        design();
        EXPECT_EQ(keys(), c.keys) << c.name;
        // All three positions are checked, including those no entry named.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.ColWidth(i), c.widthsAfter[size_t(i)]) << c.name << " " << i;
            EXPECT_EQ(g.ColHidden(i), c.hidden[size_t(i)]) << c.name << " " << i;
        }
        // Only this case checks alignment. 12 is not an alignment the grid takes, so position 0
        // keeps 9.
        if (QString::fromUtf8(c.name) == QLatin1String("bad entries")) {
            EXPECT_EQ(g.ColAlignment(0), 9) << "12 is no alignment";
        }
    }
}

// Every position's column and settings as moving each designed position's
// column there in turn gives them, on grids with twin keys, keys the order
// does not name, entries naming no column or a column twice, and columns
// whose data is no text.
TEST_F(Design, PlacesAsMovingEachColumnInTurn)
{
    // Each case gives every column's data. An empty string there becomes an integer below, which
    // is data that is no text.
    struct Case {
        const char *name;
        std::vector<const char *> keys;  // "" : data that is no text
        const char *order, *widths;
    } cases[] = {
        {"reversed", {"a", "b", "c", "d"}, "d,c,b,a", "1,2,3,4"},
        {"twin keys", {"a", "b", "a", "b", "a"}, "a,a,b,a,b", "1,2,3,4,5"},
        {"unknown and repeated entries", {"a", "b", "c", "d", "e"}, "x,c,c,,a", "1,2,3,4,5"},
        {"fewer widths than entries", {"a", "b", "c", "d"}, "d,c,b,a", "1,2"},
        {"more entries than columns", {"a", "b"}, "b,a,b,a", "1,2,3,4"},
        {"no text data", {"a", "", "b", ""}, "b,,a,x", "1,2,3,4"},
    };
    // Replays the rule design must follow on a grid of its own. For each designed position i, it
    // searches rightward from i for the first column whose data as text equals entry i and moves
    // that column to i. Because the search starts at i, columns already placed are left alone, so
    // a repeated entry takes the next twin further right. An entry with no match leaves position i
    // as it is.
    auto reference = [](grid::GridModel &m, const QStringList &order, int designed) {
        // found[i] records which positions took a column; only those positions get a width.
        std::vector<bool> found(size_t(designed), false);
        for (int i = 0; i < designed && i < order.size(); ++i) {
            int j = i;
            auto key = [&](int col) {
                const vb::Variant d = m.ColData(col);
                // Data that is not text reads as the empty key, so an empty entry can select an
                // integer column.
                return d.type() == vb::VarType::String ? d.asString() : QString();  // no text: the empty key
            };
            while (j < m.Cols() && key(j) != order[i])
                ++j;
            if (j >= m.Cols())
                continue;
            found[size_t(i)] = true;
            m.setColPosition(j, i);
        }
        // Widths are set by position once every move is done.
        for (int i = 0; i < designed; ++i)
            if (found[size_t(i)])
                m.setColWidth(i, int(order[i].size()) * 100 + i);  // marks what was designed below
        return found;
    };
    for (const Case &c : cases) {
        grid::GridModel expected;
        QStringList keys;
        for (const char *k : c.keys)
            keys << QString::fromUtf8(k);
        // Both grids get the same columns. Each key is made unique as key#index so the comparison
        // shows which original column ends where, while the data keeps the shared, possibly twin
        // key.
        for (grid::GridModel *m : {&g, &expected}) {
            m->Clear();
            fillMain(*m, 2, keys);
            for (int col = 0; col < m->Cols(); ++col) {
                m->setColKey(col, QStringLiteral("%1#%2").arg(keys[col]).arg(col));
                m->setColData(col, keys[col].isEmpty() ? vb::Variant(int32_t(col)) : vb::Variant(keys[col]));
            }
        }
        const QStringList order = QString::fromUtf8(c.order).split(u',');
        const QStringList widths = QString::fromUtf8(c.widths).split(u',');
        // Designed positions are bounded by the columns and the width entries, not by the order.
        // So fewer widths than entries designs two positions, and more entries than columns also
        // designs only two.
        const int designed = int(std::min<qsizetype>(expected.Cols(), widths.size()));
        const std::vector<bool> found = reference(expected, order, designed);
        auto &rs = RS();
        rs.MainColOrder = QString::fromUtf8(c.order);
        QStringList designedWidths;
        for (int i = 0; i < widths.size(); ++i)
            designedWidths << QString::number(i < order.size() ? int(order[i].size()) * 100 + i : 0);
        rs.MainColWidths = designedWidths.join(u',');
        // Only the placing step runs, without the rest of designMainGrid.
        greport::applyColumnDesign(g, rs);
        QStringList want;
        for (int col = 0; col < expected.Cols(); ++col)
            want << expected.ColKey(col) + QLatin1Char('=') + QString::number(expected.ColWidth(col));
        QStringList got;
        for (int col = 0; col < g.Cols(); ++col)
            got << g.ColKey(col) + QLatin1Char('=') + QString::number(g.ColWidth(col));
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST_F(Design, TwoFixedRowsKeepTheirCaptionsAndNoDesignWithoutOrder)
{
    auto &rs = RS();
    // With two fixed rows, b still moves to the front, but the name 乙 is not written and row 0
    // keeps the caption 栏b.
    g.setFixedRows(2);
    rs.MainColOrder = QStringLiteral("b");
    rs.MainColWidths = QStringLiteral("1500");
    rs.MainColNames = QStringLiteral("乙");
    design();
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("栏b"));
    EXPECT_EQ(g.ColKey(0), QStringLiteral("b"));

    SetUp();
    // With NotSaveChange on, the order c is not applied and the columns stay a, b, c.
    rs.NotSaveChange = true;
    rs.MainColOrder = QStringLiteral("c");
    rs.MainColWidths = QStringLiteral("500");
    design();
    EXPECT_EQ(keys(), (QStringList{"a", "b", "c"}));
}

TEST_F(Design, SortsByEachColumnsCodeAndSkipsHeadingsAlone)
{
    auto &rs = RS();
    fillMain(g, 6, {QStringLiteral("n"), QStringLiteral("a")});
    for (int c = 0; c < g.Cols(); ++c)
        g.setColData(c, vb::Variant(g.ColKey(c)));
    rs.MainColOrder = QStringLiteral("n,a");
    rs.MainColWidths = QStringLiteral("1000,1000");
    rs.MainColSorts = QStringLiteral("4,0");  // numeric descending
    design();
    // Row 0 holds the headings, so the check starts with rows 1 and 2; each row's value in column
    // 0 must not be greater than the one above it.
    for (int r = 2; r < g.Rows(); ++r)
        EXPECT_GE(g.ValueMatrix(r - 1, 0), g.ValueMatrix(r, 0)) << r;

    // Headings only: nothing to sort, nothing fails.
    g.setRows(1);
    // With only the heading row left there is no data to sort, and design must run without an
    // exception.
    rs.ErrorText.clear();
    EXPECT_NO_THROW(design());
}

// The three fixture columns of 1200 make a 3600 table. With fitting on, the shown width becomes
// usable × rate / 100, so 9000 × 80 / 100 = 7200. With fitting off, a table narrower than the
// usable width keeps 3600, and a wider one is cut to 3000. The tolerance of 2 allows for rounding
// spread over the columns.
TEST_F(Design, FittingAndNarrowing)
{
    auto &rs = RS();
    struct Case {
        const char *name;
        bool fit;
        int rate, usable, expected;
    } cases[] = {
        {"fit 80%", true, 80, 9000, 7200},
        {"fit wider than the table", true, 100, 9000, 9000},
        {"rate 0 counts as 100", true, 0, 9000, 9000},
        {"narrower table keeps widths", false, 100, 9000, 3600},
        {"wider table narrowed to the column", false, 100, 3000, 3000},
    };
    for (const auto &c : cases) {
        SetUp();
        rs.IsFitWidth = c.fit;
        rs.TableWidthRate = c.rate;
        design(c.usable);
        EXPECT_NEAR(shown(), c.expected, 2) << c.name;
    }
    // A hidden column takes no part and keeps its width.
    SetUp();
    // Hidden column b stays at 1200 while the two shown columns share all 4800.
    g.setColHidden(1, true);
    rs.IsFitWidth = true;
    design(4800);
    EXPECT_EQ(shown(), 4800);
    EXPECT_EQ(g.ColWidth(1), 1200);
}

// Each case gives a GridLineStyle and the inner lines, fixed-row lines and grid colour expected
// after design, all starting from the same values set below.
TEST_F(Design, GridLineStylesColoursAndMeasure)
{
    auto &rs = RS();
    struct Case {
        int style, lines, fixed;
        automation::OleColor gridColor;
    } cases[] = {{0, 0, 0, 0xC0C0C0}, {1, 1, 1, 0xFFFFFF}, {2, 1, 1, 0xC0C0C0}, {3, 1, 2, 0xC0C0C0}};
    for (const auto &c : cases) {
        SetUp();
        // The starting values let a style that leaves a value alone be told apart from one that
        // sets it.
        g.setGridLines(1);
        g.setGridLinesFixed(2);
        g.setGridColor(0xC0C0C0);
        rs.GridLineStyle = c.style;
        design();
        EXPECT_EQ(g.GridLines(), c.lines) << c.style;
        EXPECT_EQ(g.GridLinesFixed(), c.fixed) << c.style;
        EXPECT_EQ(g.GridColor(), c.gridColor) << c.style;
    }
    SetUp();
    // A green back colour on cell (2,1) must turn white once IsOriginalColor is off.
    g.setCell(grid::CpBackColor, 2, 1, vb::Variant(int32_t(0x00FF00)));
    rs.IsOriginalColor = false;
    rs.ChartPicObj = automation::Picture::fromImage(QImage(10, 10, QImage::Format_RGB32));
    rs.OnGridPic = true;
    rs.MainIsDataSheet = true;
    design();
    EXPECT_EQ(vb::CLng(g.Cell(grid::CpBackColor, 2, 1)), 0xFFFFFF);
    // The print width is the three shown columns, 3 × 1200, and the print height is the grid's
    // whole height.
    EXPECT_EQ(rs.MainPrintWidth, 3600);
    EXPECT_EQ(rs.MainPrintHeight, g.totalHeight());

    // The picture over a data sheet 5000 twips wide printed 10000 wide.
    rs.MainSourceWidth = 5000;
    // Placement scales source coordinates to print ones. Across, 10000 / 5000 = 2, so x 1000
    // becomes 2000 and width 2500 becomes 5000. Down, 3000 / 2000 = 1.5, so y 400 becomes 600 and
    // height 1000 becomes 1500.
    rs.MainSourceHeight = 2000;
    rs.MainPrintWidth = 10000;
    rs.MainPrintHeight = 3000;
    rs.OnGridX = 1000;
    rs.OnGridY = 400;
    rs.OnGridW = 2500;
    rs.OnGridH = 1000;
    greport::GridPicturePlace place;
    ASSERT_TRUE(greport::gridPicturePlace(rs, place));
    EXPECT_EQ(place.dx, 2000);
    EXPECT_EQ(place.dy, 600);
    EXPECT_EQ(place.width, 5000);
    EXPECT_EQ(place.height, 1500);
    rs.MainSourceWidth = 0;  // not a data sheet: no picture
    EXPECT_FALSE(greport::gridPicturePlace(rs, place));
}

}  // namespace
