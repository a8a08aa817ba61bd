// The headless grid: merging, sorting, column moves, borders, formats, row
// insertion under merges, outline, print geometry and record-set binding.
#include "platform/grid/GridModel.h"
#include "platform/grid/testing/GridPrinters.h"
#include "platform/grid/testing/WideGrids.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/testing/Growth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/testing/DecimalCommaLocale.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <random>

using namespace grid;

namespace {

// A grid of the given texts (rows of "|"-separated cells), no fixed cells.
void fill(GridModel &m, const std::vector<QString> &rows)
{
    m.setFixedRows(0);
    m.setFixedCols(0);
    m.setRows(int(rows.size()));
    m.setCols(int(rows.front().split(QLatin1Char('|')).size()));
    for (int r = 0; r < m.Rows(); ++r) {
        const QStringList cells = rows[size_t(r)].split(QLatin1Char('|'));
        for (int c = 0; c < m.Cols(); ++c) m.setTextMatrix(r, c, cells.value(c));
    }
}

QString column(const GridModel &m, int c, int from = 0)
{
    QStringList out;
    for (int r = from; r < m.Rows(); ++r) out << m.TextMatrix(r, c);
    return out.join(QLatin1Char(','));
}

struct Range {
    int r1, c1, r2, c2;
    bool operator==(const Range &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Range &r)
{
    return os << "(" << r.r1 << "," << r.c1 << ")-(" << r.r2 << "," << r.c2 << ")";
}
Range merged(const GridModel &m, int r, int c)
{
    Range x{};
    m.GetMergedRange(r, c, x.r1, x.c1, x.r2, x.c2);
    return x;
}

struct Counter {
    int n = 0;
};

template <class F> int errorNumber(F &&fn)
{
    try {
        fn();
    } catch (const vb::Error &e) {
        return e.number();
    }
    return 0;
}

}  // namespace

// ---- merging ----

struct MergeCase {
    const char *name;
    int mode;
    std::vector<QString> texts;
    std::vector<int> mergeRows, mergeCols;
    int r, c;
    Range expected;
};

TEST(GridMerge, ModesAndFlags)
{
    const std::vector<QString> block = {"x|A|A|A|y", "x|A|A|A|z", "q|w|e|r|t"};
    const MergeCase cases[] = {
        {"mode 0 never merges", 0, block, {0, 1}, {1, 2, 3}, 0, 2, {0, 2, 0, 2}},
        {"free: a flagged block merges as a rectangle", 1, block, {0, 1}, {1, 2, 3}, 1, 3, {0, 1, 1, 3}},
        {"free: every cell of the block gives the same range", 1, block, {0, 1}, {1, 2, 3}, 0, 1, {0, 1, 1, 3}},
        {"free: rows only (no column flags) merge across", 1, block, {0, 1}, {}, 1, 2, {1, 1, 1, 3}},
        {"free: columns only merge down", 1, block, {}, {2}, 0, 2, {0, 2, 1, 2}},
        {"free: an unflagged column stops the block going down", 1, block, {0, 1}, {1, 2}, 0, 2, {0, 1, 0, 3}},
        {"free: equal texts in an unflagged row stay apart", 1, block, {1}, {}, 0, 2, {0, 2, 0, 2}},
        {"free: x in column 0 merges down when flagged", 1, block, {}, {0}, 1, 0, {0, 0, 1, 0}},
        {"mode 2 merges within rows only", 2, block, {0, 1}, {1, 2, 3}, 0, 2, {0, 1, 0, 3}},
        {"mode 2 never merges down a column", 2, block, {}, {2}, 0, 2, {0, 2, 0, 2}},
        {"empty cells never merge", 1, {"a||", "a||"}, {0, 1}, {0, 1, 2}, 0, 1, {0, 1, 0, 1}},
        {"rows with different runs do not stack", 1, {"A|A|B", "A|A|A"}, {0, 1}, {0, 1, 2}, 0, 0, {0, 0, 0, 1}},
        // The bill code separates equal neighbours by adding a blank: after a
        // text, before a number. The blank ends the merge.
        {"added blank after text separates", 1, {"件|件 |件"}, {0}, {}, 0, 0, {0, 0, 0, 0}},
        {"added blank before a number separates", 1, {"100| 100"}, {0}, {}, 0, 1, {0, 1, 0, 1}},
        {"added blank separates down a column", 1, {"100", " 100", " 100"}, {}, {0}, 1, 0, {1, 0, 2, 0}},
    };
    for (const MergeCase &mc : cases) {
        SCOPED_TRACE(mc.name);
        GridModel m;
        fill(m, mc.texts);
        m.setMergeCells(mc.mode);
        for (int r : mc.mergeRows) m.setMergeRow(r, true);
        for (int c : mc.mergeCols) m.setMergeCol(c, true);
        EXPECT_EQ(merged(m, mc.r, mc.c), mc.expected);
    }
}

// A cell's merged range worked out from scratch, the rule as written: the
// run of equal texts in its row when the row is flagged; then, under free
// merging when every column of the run is flagged, the rows above and below
// whose run through the cell's column is the same run of the same text.
// Never across the border of fixed and scrollable cells.
Range rangeFromScratch(const GridModel &m, int r, int c)
{
    Range x{r, c, r, c};
    const QString t = m.TextMatrix(r, c);
    if (m.MergeCells() == MergeNever || t.isEmpty()) return x;
    const int colLo = c < m.FixedCols() ? 0 : m.FixedCols();
    const int colHi = c < m.FixedCols() ? m.FixedCols() - 1 : m.Cols() - 1;
    const int rowLo = r < m.FixedRows() ? 0 : m.FixedRows();
    const int rowHi = r < m.FixedRows() ? m.FixedRows() - 1 : m.Rows() - 1;
    auto run = [&](int row, int &a, int &b) {
        a = b = c;
        if (!m.MergeRow(row)) return;
        while (a > colLo && m.TextMatrix(row, a - 1) == t) --a;
        while (b < colHi && m.TextMatrix(row, b + 1) == t) ++b;
    };
    run(r, x.c1, x.c2);
    bool down = m.MergeCells() == MergeFree;
    for (int k = x.c1; k <= x.c2; ++k) down = down && m.MergeCol(k);
    if (!down) return x;
    auto sameRun = [&](int row) {
        if (m.TextMatrix(row, c) != t) return false;
        int a, b;
        run(row, a, b);
        return a == x.c1 && b == x.c2;
    };
    while (x.r1 > rowLo && sameRun(x.r1 - 1)) --x.r1;
    while (x.r2 < rowHi && sameRun(x.r2 + 1)) ++x.r2;
    return x;
}

// Every cell's range equals the one worked out from scratch, on grids of
// many shapes filled at random from a few texts (empty ones among them),
// whatever order the cells are asked in and after a change to a text or a
// flag between passes (the ranges found so far are kept between calls).
TEST(GridMerge, EveryCellsRangeIsTheOneWorkedOutFromScratch)
{
    const struct {
        const char *name;
        int rows, cols, fixedRows, fixedCols;
        int mode;
        const char *texts;  // the texts cells take, "|"-separated
        int rowFlags, colFlags;  // percent of rows and columns flagged
    } shapes[] = {
        {"free, few texts, all flagged", 6, 7, 0, 0, MergeFree, "A|B", 100, 100},
        {"free, one text and blanks", 7, 6, 0, 0, MergeFree, "A|A|A|", 100, 100},
        {"free, some rows and columns flagged", 8, 8, 0, 0, MergeFree, "A|B|", 60, 60},
        {"free, no rows flagged", 8, 5, 0, 0, MergeFree, "A|B", 0, 80},
        {"free, no columns flagged", 5, 8, 0, 0, MergeFree, "A|B", 80, 0},
        {"free, fixed rows and columns", 7, 7, 2, 1, MergeFree, "A|B|", 70, 70},
        {"free, fixed cells only", 3, 3, 3, 3, MergeFree, "A|A|B", 100, 100},
        {"free, one row", 1, 12, 0, 0, MergeFree, "A|A|B", 100, 100},
        {"free, one column", 12, 1, 1, 0, MergeFree, "A|A|B", 50, 100},
        {"within rows", 7, 7, 1, 1, MergeRestrictRows, "A|B|", 70, 70},
        {"never", 5, 5, 1, 1, MergeNever, "A|A", 100, 100},
    };
    std::mt19937 random(74);
    for (const auto &shape : shapes) {
        const QStringList texts = QString::fromUtf8(shape.texts).split(QLatin1Char('|'));
        for (int fillNo = 0; fillNo < 12; ++fillNo) {
            SCOPED_TRACE(std::string(shape.name) + ", fill " + std::to_string(fillNo));
            GridModel m;
            m.setRows(shape.rows);
            m.setCols(shape.cols);
            m.setFixedRows(shape.fixedRows);
            m.setFixedCols(shape.fixedCols);
            m.setMergeCells(shape.mode);
            auto pick = [&](int percent) { return int(random() % 100) < percent; };
            for (int r = 0; r < shape.rows; ++r) {
                m.setMergeRow(r, pick(shape.rowFlags));
                for (int c = 0; c < shape.cols; ++c) m.setTextMatrix(r, c, texts[int(random() % texts.size())]);
            }
            for (int c = 0; c < shape.cols; ++c) m.setMergeCol(c, pick(shape.colFlags));
            auto every = [&](const char *order) {
                SCOPED_TRACE(order);
                std::vector<std::pair<int, int>> cells;
                for (int r = 0; r < shape.rows; ++r)
                    for (int c = 0; c < shape.cols; ++c) cells.emplace_back(r, c);
                if (order[0] == 'b') std::reverse(cells.begin(), cells.end());
                if (order[0] == 's') std::shuffle(cells.begin(), cells.end(), random);
                for (const auto &[r, c] : cells)
                    ASSERT_EQ(merged(m, r, c), rangeFromScratch(m, r, c)) << "cell (" << r << "," << c << ")";
            };
            every("forwards");
            every("backwards");
            every("shuffled");
            // A change between passes: a text, then a row's and a column's flag.
            m.setTextMatrix(int(random() % shape.rows), int(random() % shape.cols), texts[0]);
            every("after a text changed");
            const int r = int(random() % shape.rows), c = int(random() % shape.cols);
            m.setMergeRow(r, !m.MergeRow(r));
            m.setMergeCol(c, !m.MergeCol(c));
            every("after flags changed");
        }
    }
}

// Asking every cell's range costs in proportion to the cells, however long
// the runs of equal texts beside a cell.
TEST(GridMerge, EveryCellsRangeCostsInProportionToTheCells)
{
    struct Shape {
        const char *name;
        std::function<void(GridModel &, int)> make;
    };
    // Held at a size whose cells stay within the processor's caches, the
    // passes repeated to take some tens of milliseconds; best of seven runs.
    constexpr long long kColumns = 250;
    // Two rows under free merging, every column flagged: a flagged row of
    // one text over a row of that text (flagged or not) with every third
    // cell `other`.
    auto twoRows = [](GridModel &m, int n, bool secondFlagged, const QString &other) {
        grid::testing::plainGrid(m, 2, n, MergeFree);
        m.setMergeRow(0, true);
        m.setMergeRow(1, secondFlagged);
        for (int c = 0; c < n; ++c) {
            m.setMergeCol(c, true);
            m.setTextMatrix(0, c, QStringLiteral("A"));
            m.setTextMatrix(1, c, c % 3 == 2 ? other : QStringLiteral("A"));
        }
    };
    const Shape shapes[] = {
        {"grid: every range, a wide grid of long runs over short ones", grid::testing::wideMergedGrid},
        {"grid: every range, a column alone under a long run",
         [&](GridModel &m, int n) { twoRows(m, n, false, QStringLiteral("A")); }},
        {"grid: every range, within rows of runs of two",
         [&](GridModel &m, int n) { twoRows(m, n, true, QStringLiteral("B")); }},
    };
    for (const Shape &shape : shapes) {
        const qebtest::Growth g = qebtest::measureGrowth(
            shape.name,
            qebtest::forkedGrowth<std::shared_ptr<GridModel>>(
                [&](long long n) {
                    auto m = std::make_shared<GridModel>();
                    shape.make(*m, int(n));
                    return m;
                },
                [](const std::shared_ptr<GridModel> &m) {
                    // Passes afresh: the merge setting written again drops
                    // the ranges found.
                    long long sum = 0;
                    for (int pass = 0; pass < 4800; ++pass) {
                        m->setMergeCells(MergeFree);
                        for (int r = 0; r < m->Rows(); ++r)
                            for (int c = 0; c < m->Cols(); ++c) sum += merged(*m, r, c).c2;
                    }
                    if (sum < 0) _exit(1);
                }),
            kColumns, qebtest::GrowthOptions{.maxN = kColumns, .runs = 7});
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// Auto-size over a wide merged grid, as a bill template's grid loads with
// word wrap: each cell's range asked once, in proportion to the cells.
TEST(GridMerge, AutoSizeOfAWideMergedGridCostsInProportionToIt)
{
    const qebtest::Growth g = qebtest::measureGrowth(
        "grid: auto-size of the rows of a wide grid with word wrap",
        qebtest::forkedGrowth<std::shared_ptr<GridModel>>(
            [](long long n) {
                auto m = std::make_shared<GridModel>();
                grid::testing::wideMergedGrid(*m, int(n));
                m->setWordWrap(true);
                m->setAutoSizeMode(AutoSizeRowHeight);
                return m;
            },
            [](const std::shared_ptr<GridModel> &m) { m->AutoSize(0, m->Cols() - 1); }),
        4000, qebtest::GrowthOptions{.maxN = 16000, .runs = 5});
    EXPECT_TRUE(g.ok) << g.report;
}

// The wide grid of 3 × 24,000 cells written to a grid file and read back:
// every range in a fraction of a second of processor time.
TEST(GridMerge, AWideGridFilesRangesTakeAFractionOfASecond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wide.vfg"));
    {
        GridModel m;
        grid::testing::wideMergedGrid(m, 24000);
        m.SaveGrid(path);
    }
    GridModel m;
    m.LoadGrid(path);
    ASSERT_EQ(m.Cols(), 24000);
    const long long micros = qebtest::forkedCpuMicros(
        [&] {
            long long cells = 0;
            for (int r = 0; r < m.Rows(); ++r)
                for (int c = 0; c < m.Cols(); ++c) cells += merged(m, r, c).c2 >= c;
            if (cells != 3 * 24000) _exit(1);
        },
        20);
    std::printf("grid: every range of a 3 x 24,000 grid file (%lld bytes) in %.1f ms of processor time\n",
                (long long)QFileInfo(path).size(), double(micros) / 1000.0);
    ASSERT_GE(micros, 0);
    // Generous, for a loaded machine: the pass takes some tens of milliseconds.
    EXPECT_LT(double(micros) / 1000.0, qebtest::kAddressSanitizer ? 5000.0 : 500.0);
    // The ranges it found: the long run, the cells alone below it, and the
    // runs of two beside the other text.
    EXPECT_EQ(merged(m, 0, 12345), (Range{0, 0, 0, 23999}));
    EXPECT_EQ(merged(m, 1, 12345), (Range{1, 12345, 1, 12345}));
    EXPECT_EQ(merged(m, 2, 12345), (Range{2, 12345, 2, 12346}));
    EXPECT_EQ(merged(m, 2, 12347), (Range{2, 12347, 2, 12347}));
}

TEST(GridMerge, FixedAndScrollableCellsNeverShareARange)
{
    GridModel m;
    fill(m, {"A|A|A", "A|A|A"});
    m.setFixedRows(1);
    m.setFixedCols(1);
    m.setMergeCells(MergeFree);
    for (int r = 0; r < 2; ++r) m.setMergeRow(r, true);
    for (int c = 0; c < 3; ++c) m.setMergeCol(c, true);
    EXPECT_EQ(merged(m, 0, 0), (Range{0, 0, 0, 0}));
    EXPECT_EQ(merged(m, 0, 2), (Range{0, 1, 0, 2}));
    EXPECT_EQ(merged(m, 1, 1), (Range{1, 1, 1, 2}));
}

TEST(GridMerge, RowsInsertedAndRemovedUnderAMergedBlock)
{
    // A block of three rows merged down column 1; inserting a row inside it
    // with empty text splits it, writing the same text joins it again, and
    // removing rows shrinks it.
    GridModel m;
    fill(m, {"h|T|z", "a|T|z", "b|T|y", "c|U|y"});
    m.setMergeCells(MergeFree);
    m.setMergeCol(1, true);
    m.setMergeCol(2, true);
    EXPECT_EQ(merged(m, 0, 1), (Range{0, 1, 2, 1}));
    m.AddItem(QString(), 1);  // a new empty row below row 0
    EXPECT_EQ(m.Rows(), 5);
    EXPECT_EQ(m.TextMatrix(2, 0), QStringLiteral("a"));
    EXPECT_EQ(merged(m, 0, 1), (Range{0, 1, 0, 1}));
    EXPECT_EQ(merged(m, 2, 1), (Range{2, 1, 3, 1}));
    m.setTextMatrix(1, 1, QStringLiteral("T"));
    EXPECT_EQ(merged(m, 3, 1), (Range{0, 1, 3, 1}));
    EXPECT_EQ(merged(m, 0, 2), (Range{0, 2, 0, 2}));  // the empty cell splits column 2
    m.RemoveItem(1);
    EXPECT_EQ(merged(m, 2, 2), (Range{2, 2, 3, 2}));
    EXPECT_EQ(merged(m, 0, 2), (Range{0, 2, 1, 2}));
    m.RemoveItem(0);
    m.RemoveItem(0);
    EXPECT_EQ(merged(m, 0, 1), (Range{0, 1, 0, 1}));
    EXPECT_EQ(column(m, 0), QStringLiteral("b,c"));
    EXPECT_EQ(errorNumber([&] { m.RemoveItem(2); }), 381);
    EXPECT_EQ(errorNumber([&] { m.AddItem(QString(), 3); }), 381);
}

TEST(GridModel, AddItemSplitsTabsAndKeepsCurrentRowOnItsCell)
{
    GridModel m;
    fill(m, {"a|1", "b|2", "c|3"});
    m.Select(2, 0);
    m.AddItem(QStringLiteral("x\ty\tignored"), 1);
    EXPECT_EQ(column(m, 0), QStringLiteral("a,x,b,c"));
    EXPECT_EQ(m.TextMatrix(1, 1), QStringLiteral("y"));
    EXPECT_EQ(m.Row(), 3);
    EXPECT_EQ(m.Text(), QStringLiteral("c"));
    m.AddItem(QStringLiteral("end"));
    EXPECT_EQ(m.TextMatrix(4, 0), QStringLiteral("end"));
}

// ---- sorting ----

struct SortCase {
    const char *name;
    int code;
    QString input;     // one column, "," separated
    QString expected;
};

TEST(GridSort, EachCode)
{
    const SortCase cases[] = {
        {"generic ascending: numbers by value, before text", SortGenericAscending, "b,10,2,A,1.5", "1.5,2,10,A,b"},
        {"generic descending", SortGenericDescending, "b,10,2,A,1.5", "b,A,10,2,1.5"},
        {"numeric ascending reads the leading number", SortNumericAscending, "10,9x,-1,abc", "-1,abc,9x,10"},
        {"numeric descending", SortNumericDescending, "10,9x,-1,abc", "10,9x,abc,-1"},
        {"text without case ascending", SortStringNoCaseAscending, "b,B,a,C", "a,b,B,C"},
        {"text without case descending", SortStringNoCaseDescending, "b,B,a,C", "C,b,B,a"},
        {"text with case ascending: capitals first", SortStringAscending, "b,B,a,C", "B,C,a,b"},
        {"text with case descending", SortStringDescending, "b,B,a,C", "b,a,C,B"},
        // "10" before "9" as text; code page order puts Chinese after ASCII,
        // and level-1 characters in pinyin order (啊 B0A1 < 白 B0D7 < 中 D6D0).
        {"text order of numbers", SortStringAscending, "9,10,100", "10,100,9"},
        {"Chinese by code page 936 bytes", SortStringAscending, "中,白,啊,z", "z,啊,白,中"},
        {"Chinese descending", SortStringNoCaseDescending, "中,白,啊", "中,白,啊"},
    };
    for (const SortCase &sc : cases) {
        SCOPED_TRACE(sc.name);
        GridModel m;
        const QStringList items = sc.input.split(QLatin1Char(','));
        m.setCols(2);
        m.setRows(int(items.size()) + 1);
        m.setTextMatrix(0, 1, QStringLiteral("head"));
        for (int i = 0; i < items.size(); ++i) {
            m.setTextMatrix(i + 1, 1, items.at(i));
            m.setTextMatrix(i + 1, 0, QString::number(i));
        }
        m.Select(1, 1);  // one row selected: every scrollable row sorts
        m.setSort(sc.code);
        EXPECT_EQ(column(m, 1, 1), sc.expected);
        EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("head"));  // fixed rows stay
    }
}

// Sales amounts as a host shows them: grouping commas, negatives, a blank;
// and codes that read as numbers past a double's range.
TEST(GridSort, AmountsWithGroupingSortByTheirValue)
{
    const QStringList sales = {"1,234,567.89", "9.00", "10.00", "-5.00", "", "0", "-1,000.50"};
    const QStringList huge = {"5", "1E400", "-1E400", "a"};
    const struct {
        const QStringList &amounts;
        int code;
        const char *expected;  // ids of the rows, top to bottom
    } cases[] = {
        {sales, SortNumericAscending, "6,3,4,5,1,2,0"},   // blank as 0, equal to "0", keeps its place
        {sales, SortNumericDescending, "0,2,1,4,5,3,6"},
        {sales, SortGenericAscending, "6,3,5,1,2,0,4"},   // the blank is a text: after the numbers
        {huge, SortNumericAscending, "2,3,0,1"},          // beyond every number, by sign
        {huge, SortGenericAscending, "0,2,1,3"},          // not a number: a text
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.expected);
        const QStringList &amounts = k.amounts;
        GridModel m;
        m.setCols(2);
        m.setRows(int(amounts.size()) + 1);
        for (int i = 0; i < amounts.size(); ++i) {
            m.setTextMatrix(i + 1, 0, QString::number(i));
            m.setTextMatrix(i + 1, 1, amounts.at(i));
        }
        m.Select(1, 1);
        m.setSort(k.code);
        EXPECT_EQ(column(m, 0, 1), QString::fromLatin1(k.expected));
    }
}

TEST(GridSort, TwoKeysLeftToRightStableAndColSort)
{
    GridModel m;
    fill(m, {"k|b|1", "k|a|2", "j|b|3", "j|a|4", "k|a|5"});
    m.setFixedRows(0);
    // Sort = 10 over columns 0..1: column 0 descending text, column 1 ascending.
    m.setColSort(0, SortStringDescending);
    m.setColSort(1, SortStringAscending);
    m.Select(0, 0, 4, 1);
    m.setSort(SortUseColSort);
    EXPECT_EQ(column(m, 2), QStringLiteral("2,5,1,4,3"));  // equal keys keep their order
    // Only rows 1..3 of the selection sort.
    m.Select(1, 2, 3, 2);
    m.setSort(SortNumericDescending);
    EXPECT_EQ(column(m, 2), QStringLiteral("2,5,4,1,3"));
    EXPECT_EQ(errorNumber([&] { m.setSort(9); }), 380);
    // A column may carry the custom code 9; Sort = 10 does not sort by it.
    m.setColSort(0, SortCustom);
    EXPECT_EQ(m.ColSort(0), SortCustom);
    m.Select(0, 0, 4, 0);
    m.setSort(SortUseColSort);
    EXPECT_EQ(column(m, 2), QStringLiteral("2,5,4,1,3"));
    EXPECT_EQ(errorNumber([&] { m.setColSort(0, 10); }), 380);
}

// ---- columns ----

TEST(GridModel, ColPositionCarriesEverything)
{
    GridModel m;
    fill(m, {"h0|h1|h2|h3", "0|1|2|3"});
    m.setColWidth(1, 1234);
    m.setColFormat(1, QStringLiteral("#0.00"));
    m.setColHidden(1, true);
    m.setColKey(1, QStringLiteral("K1"));
    m.setColData(1, QStringLiteral("D1"));
    m.setColAlignment(1, RightCenter);
    m.setColComboList(1, QStringLiteral("#1;一"));
    m.setCell(CpBackColor, 1, 1, 0xFF);
    m.setOutlineCol(1);
    m.setColPosition(1, 3);
    EXPECT_EQ(m.TextMatrix(0, 3), QStringLiteral("h1"));
    EXPECT_EQ(m.TextMatrix(1, 1), QStringLiteral("2"));
    EXPECT_EQ(m.ColWidth(3), 1234);
    EXPECT_EQ(m.ColFormat(3), QStringLiteral("#0.00"));
    EXPECT_TRUE(m.ColHidden(3));
    EXPECT_FALSE(m.ColHidden(1));
    EXPECT_EQ(m.ColKey(3), QStringLiteral("K1"));
    EXPECT_EQ(m.ColIndex(QStringLiteral("K1")), 3);
    EXPECT_EQ(m.ColData(3).asString(), QStringLiteral("D1"));
    EXPECT_EQ(m.ColAlignment(3), RightCenter);
    EXPECT_EQ(m.ColComboList(3), QStringLiteral("#1;一"));
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 1, 3)), 0xFF);
    EXPECT_EQ(m.OutlineCol(), 3);
    // And back to the front.
    m.setColPosition(3, 0);
    EXPECT_EQ(m.TextMatrix(0, 0), QStringLiteral("h1"));
    EXPECT_EQ(m.ColWidth(0), 1234);
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("h0"));
    EXPECT_EQ(m.OutlineCol(), 0);
}

// ---- borders ----

TEST(GridModel, CellBorderOnASelectionSetsRimAndInnerLinesAndRemovesThem)
{
    GridModel m;
    fill(m, {"||||", "||||", "||||", "||||"});
    const OleColor red = 0xFF;
    m.Select(1, 1, 2, 3);
    m.CellBorder(red, 2, 2, 2, 2, 1, 1);
    auto b = [&](int r, int c) { return m.cellBorders(r, c); };
    const BorderEdge thick{2, red}, thin{1, red}, none{0, 0};
    EXPECT_EQ(b(1, 1), (CellBorders{thick, thick, thin, thin}));
    EXPECT_EQ(b(1, 2), (CellBorders{thin, thick, thin, thin}));
    EXPECT_EQ(b(2, 3), (CellBorders{thin, thin, thick, thick}));
    EXPECT_EQ(b(0, 1), (CellBorders{}));
    EXPECT_EQ(b(3, 3), (CellBorders{}));
    // Removing the top, bottom and inner horizontal lines of one column
    // leaves its left, right and inner vertical lines.
    m.Select(1, 2, 2, 2);
    m.CellBorder(0, -1, 0, -1, 0, -1, 0);
    EXPECT_EQ(b(1, 2), (CellBorders{thin, none, thin, none}));
    EXPECT_EQ(b(2, 2), (CellBorders{thin, none, thin, none}));
    EXPECT_EQ(b(1, 1), (CellBorders{thick, thick, thin, thin}));
    // Everything off: no formatting left on the cells.
    m.Select(0, 0, 3, 4);
    m.CellBorder(0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(m.hasCellFormat(1, 1));
    EXPECT_EQ(errorNumber([&] { m.CellBorder(0, 3, 0, 0, 0, 0, 0); }), 380);
}

// ---- formats and displayed text ----

TEST(GridModel, ColumnFormatsOfEveryPattern)
{
    struct Case {
        QString format, text, shown;
    };
    const Case cases[] = {
        {"#0", "1234.5", "1235"},  // halves round away from zero
        {"#0.0", "1234.56", "1234.6"},
        {"#0.00", "3.5", "3.50"},
        {"#0.000", "-2", "-2.000"},
        {"#0.0000", "0.12345", "0.1235"},
        {"#0.00000", "1", "1.00000"},
        {"#0.000000", "1.5", "1.500000"},
        {"##,###,##0.00", "1234567.891", "1,234,567.89"},
        {"##,###,##0.00", "0", "0.00"},
        {"###,0", "1234567", "1,234,567"},
        {"###,0.00", "1234.5", "1,234.50"},
        {"￥###,0", "98765", "￥98,765"},
        {"￥###,0.00", "1234.5", "￥1,234.50"},
        {"￥###,0.00", "-1234.5", "-￥1,234.50"},
        {"￥###,0.00", "abc", "abc"},  // text that is no number shows as it is
        {"#0.00", "", ""},
        {"", "1.5", "1.5"},
        {"yyyy-mm-dd", "2024-1-5", "2024-1-5"},  // a date only formats in a date column
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE((tc.format + QStringLiteral(" / ") + tc.text).toStdString());
        GridModel m;
        m.setColFormat(1, tc.format);
        m.setTextMatrix(1, 1, tc.text);
        EXPECT_EQ(m.displayText(1, 1), tc.shown);
        EXPECT_EQ(m.TextMatrix(1, 1), tc.text);
        EXPECT_EQ(m.Cell(CpTextDisplay, 1, 1).asString(), tc.shown);
    }
    GridModel m;
    m.setColFormat(1, QStringLiteral("#0.00"));
    m.setTextMatrix(0, 1, QStringLiteral("12"));  // fixed rows show their text
    EXPECT_EQ(m.displayText(0, 1), QStringLiteral("12"));
    m.setColDataType(2, DTDate);
    m.setColFormat(2, QStringLiteral("yyyy年m月d日"));
    m.setTextMatrix(1, 2, QStringLiteral("2024-01-05"));
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("2024年1月5日"));
}

TEST(GridModel, ComboListsShowCaptionsAndBooleanColumnsShowChecks)
{
    GridModel m;
    m.setColComboList(1, QStringLiteral("#5;中 下|#4;中 中|#9;默认"));
    m.setColComboList(2, QStringLiteral("#0*1;0\t无格式|#1*1;1\t日期格式"));
    m.setColComboList(3, QStringLiteral("True|False"));
    m.setTextMatrix(1, 1, QStringLiteral("4"));
    m.setTextMatrix(2, 1, QStringLiteral("100"));  // unknown value shows itself
    m.setTextMatrix(1, 2, QStringLiteral("1"));
    m.setTextMatrix(1, 3, QStringLiteral("False"));
    EXPECT_EQ(m.displayText(1, 1), QStringLiteral("中 中"));
    EXPECT_EQ(m.displayText(2, 1), QStringLiteral("100"));
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("日期格式"));
    EXPECT_EQ(m.displayText(1, 3), QStringLiteral("False"));
    const grid::ComboList editable = grid::ComboList::parse(QStringLiteral("|a|b"));
    EXPECT_TRUE(editable.editable);
    EXPECT_EQ(editable.items.size(), 2u);
    EXPECT_TRUE(grid::ComboList::parse(QStringLiteral("...")).ellipsis);
    // A format list opens with ";", an empty choice; "##,###,##0.00" keeps
    // everything after its one leading "#" as the value.
    const grid::ComboList formats =
        grid::ComboList::parse(QStringLiteral(";|#0;整数|#0.00;两位小数|##,###,##0.00;货币"));
    ASSERT_EQ(formats.items.size(), 4u);
    EXPECT_EQ(formats.items[0].value, QString());
    EXPECT_EQ(formats.items[0].caption(), QString());
    EXPECT_EQ(formats.find(QString()), &formats.items[0]);
    EXPECT_EQ(formats.items[1].value, QStringLiteral("0"));
    EXPECT_EQ(formats.items[3].value, QStringLiteral("#,###,##0.00"));
    EXPECT_EQ(formats.items[3].caption(), QStringLiteral("货币"));
    // The current cell's list wins over the column's while it is current.
    m.Select(1, 1);
    m.setComboList(QStringLiteral("x|y"));
    EXPECT_EQ(m.editComboList(1, 1), QStringLiteral("x|y"));
    EXPECT_EQ(m.editComboList(2, 1), m.ColComboList(1));
    m.setRow(2);
    EXPECT_EQ(m.ComboList(), QString());

    m.setColDataType(4, DTBoolean);
    const struct {
        QString text;
        int state;
    } checks[] = {{"True", 1}, {"-1", 1}, {"1", 1}, {"0", 2}, {"False", 2}, {"", 2}, {"abc", 2}};
    for (const auto &ck : checks) {
        m.setTextMatrix(1, 4, ck.text);
        EXPECT_EQ(vb::CLng(m.Cell(CpChecked, 1, 4)), ck.state) << ck.text.toStdString();
        EXPECT_EQ(m.cellRender(1, 4).checkState, ck.state);
        EXPECT_EQ(m.cellRender(1, 4).text, QString());
    }
    EXPECT_EQ(vb::CLng(m.Cell(CpChecked, 0, 4)), 0);  // no box in the header
}

// ---- cell settings ----

TEST(GridModel, CellSettingsOverRangesAndTheCurrentCell)
{
    GridModel m;
    m.setCell(CpFontBold, 1, 1, 2, 2, true);
    m.setCell(CpFontName, 1, 1, 2, 2, QStringLiteral("黑体"));
    m.setCell(CpData, 2, 2, QStringLiteral("[数据]"));
    EXPECT_TRUE(m.Cell(CpFontBold, 2, 1).asBoolean());
    EXPECT_EQ(m.Cell(CpFontName, 2, 2).asString(), QStringLiteral("黑体"));
    EXPECT_EQ(m.Cell(CpFontName, 3, 3).asString(), QStringLiteral("宋体"));
    EXPECT_EQ(m.cellData(2, 2).asString(), QStringLiteral("[数据]"));
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 1, 1)), m.BackColor());  // no colour of its own: the grid's
    // A font object copies as a whole.
    const vb::Variant font = m.Cell(CpFont, 1, 1);
    m.setCell(CpFont, 4, 4, font);
    EXPECT_EQ(m.cellFont(4, 4), m.cellFont(1, 1));
    EXPECT_EQ(errorNumber([&] { m.setCell(CpTextDisplay, 1, 1, QStringLiteral("x")); }), 383);
    // A row marked red loses its own formatting again, text and data kept.
    m.setCell(CpBackColor, 2, 1, 2, 3, 255);
    EXPECT_TRUE(m.Cell(CpCustomFormat, 2, 3).asBoolean());
    m.setCell(CpCustomFormat, 2, 1, 2, 3, true);
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 2, 3)), 255);
    m.setCell(CpCustomFormat, 2, 1, 2, 3, false);
    EXPECT_FALSE(m.Cell(CpCustomFormat, 2, 3).asBoolean());
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 2, 1)), m.BackColor());
    EXPECT_EQ(m.Cell(CpFontName, 2, 2).asString(), QStringLiteral("宋体"));
    EXPECT_EQ(m.cellData(2, 2).asString(), QStringLiteral("[数据]"));
    EXPECT_EQ(errorNumber([&] { m.setCell(CpAlignment, 1, 1, 10); }), 380);
    EXPECT_EQ(errorNumber([&] { (void)m.TextMatrix(50, 0); }), 381);

    // FillStyle 0 changes the current cell, 1 the whole selection.
    m.Select(5, 1, 6, 2);
    m.setCellAlignment(CenterCenter);
    EXPECT_EQ(m.cellAlignment(5, 1), CenterCenter);
    EXPECT_EQ(m.cellAlignment(6, 2), General);
    m.setFillStyle(1);
    m.setCellAlignment(RightBottom);
    m.setCellBackColor(0x00FF00);
    EXPECT_EQ(m.cellAlignment(6, 2), RightBottom);
    EXPECT_EQ(m.CellBackColor(), 0x00FF00);
    m.Clear(ClearSelection, ClearFormatting);
    EXPECT_FALSE(m.hasCellFormat(6, 2));
    EXPECT_EQ(m.cellData(2, 2).asString(), QStringLiteral("[数据]"));
    m.setTextMatrix(0, 1, QStringLiteral("head"));
    m.setTextMatrix(1, 0, QStringLiteral("side"));
    m.setTextMatrix(1, 1, QStringLiteral("body"));
    m.Clear(ClearScrollable, ClearText);
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("head"));
    EXPECT_EQ(m.TextMatrix(1, 0), QStringLiteral("side"));
    EXPECT_EQ(m.TextMatrix(1, 1), QString());
    EXPECT_TRUE(m.Cell(CpFontBold, 1, 1).asBoolean());
    m.Clear();
    EXPECT_EQ(m.TextMatrix(0, 1), QString());
    EXPECT_EQ(m.cellData(2, 2).type(), vb::VarType::Empty);
    EXPECT_FALSE(m.hasCellFormat(1, 1));
}

// ---- outline ----

TEST(GridModel, OutlineCollapseHidesTheNodesRows)
{
    GridModel m;
    fill(m, {"total", "a", "sub", "b", "c", "total2", "d"});
    for (int r : {0, 5}) {
        m.setIsSubtotal(r, true);
        m.setRowOutlineLevel(r, 1);
    }
    m.setIsSubtotal(2, true);
    m.setRowOutlineLevel(2, 2);
    m.setIsCollapsed(2, true);
    std::vector<bool> hidden;
    for (int r = 0; r < 7; ++r) hidden.push_back(m.RowHidden(r));
    EXPECT_EQ(hidden, (std::vector<bool>{false, false, false, true, true, false, false}));
    m.setIsCollapsed(2, false);
    m.setIsCollapsed(0, true);
    hidden.clear();
    for (int r = 0; r < 7; ++r) hidden.push_back(m.RowHidden(r));
    EXPECT_EQ(hidden, (std::vector<bool>{false, true, true, true, true, false, false}));
    EXPECT_EQ(m.rowTop(5), m.RowHeight(0));
    m.Outline(0);
    EXPECT_FALSE(m.RowHidden(3));
    m.Outline(2);
    EXPECT_TRUE(m.RowHidden(3));
    EXPECT_FALSE(m.RowHidden(1));
}

// ---- geometry and print ----

TEST(GridModel, CellRenderGivesGeometryOfMergedAndHiddenCells)
{
    GridModel m;
    fill(m, {"a|T|T|b", "c|T|T|d", "e|f|g|h"});
    m.setFixedRows(0);
    m.setMergeCells(MergeFree);
    m.setMergeRow(0, true);
    m.setMergeRow(1, true);
    m.setMergeCol(1, true);
    m.setMergeCol(2, true);
    for (int c = 0; c < 4; ++c) m.setColWidth(c, 1000 + 100 * c);
    for (int r = 0; r < 3; ++r) m.setRowHeight(r, 300 + 10 * r);
    m.setColHidden(0, true);
    m.Select(0, 1, 1, 2);
    m.CellBorder(0x0000FF, 2, 1, 2, 1, 0, 0);
    m.setCell(CpForeColor, 0, 1, 0x123456);
    m.setCell(CpAlignment, 0, 1, CenterCenter);

    const CellRender inner = m.cellRender(1, 2);
    EXPECT_FALSE(inner.isOrigin);
    EXPECT_EQ(inner.left, 1100);  // column 0 hidden
    EXPECT_EQ(inner.top, 300);
    EXPECT_EQ(inner.rangeLeft, 0);
    EXPECT_EQ(inner.rangeWidth, 1100 + 1200);
    EXPECT_EQ(inner.rangeHeight, 300 + 310);
    const CellRender origin = m.cellRender(0, 1);
    EXPECT_TRUE(origin.isOrigin);
    EXPECT_EQ(origin.text, QStringLiteral("T"));
    EXPECT_EQ(origin.foreColor, 0x123456);
    EXPECT_EQ(origin.alignment, CenterCenter);
    EXPECT_EQ(origin.borders.left, (BorderEdge{2, 0x0000FF}));
    EXPECT_EQ(origin.borders.right, (BorderEdge{2, 0x0000FF}));
    EXPECT_EQ(origin.borders.bottom, (BorderEdge{1, 0x0000FF}));
    EXPECT_EQ(origin.backColor, m.BackColor());
    m.setFixedRows(1);
    EXPECT_EQ(m.cellRender(0, 3).backColor, m.BackColorFixed());
    EXPECT_EQ(m.cellRender(0, 3).foreColor, m.ForeColorFixed());
    EXPECT_TRUE(m.cellRender(0, 3).isFixed);
    m.setFixedRows(0);
    const CellRender hidden = m.cellRender(2, 0);
    EXPECT_FALSE(hidden.visible);
    EXPECT_EQ(hidden.width, 0);
    // General alignment: numbers right, text left.
    m.setTextMatrix(2, 3, QStringLiteral("12.5"));
    EXPECT_EQ(m.cellRender(2, 3).alignment, RightCenter);
    EXPECT_EQ(m.cellRender(2, 2).alignment, LeftCenter);
    // Hit tests skip hidden columns.
    EXPECT_EQ(m.colAt(0), 1);
    EXPECT_EQ(m.colAt(1099), 1);
    EXPECT_EQ(m.colAt(1100), 2);
    EXPECT_EQ(m.colAt(m.totalWidth()), -1);
    EXPECT_EQ(m.rowAt(605), 1);
    EXPECT_EQ(m.rowAt(-1), -1);
}

TEST(GridModel, ColumnMovesInOnePassEndAsOneByOne)
{
    const std::vector<std::vector<std::pair<int, int>>> cases = {
        {{4, 0}, {4, 1}, {2, 2}, {4, 3}},  // to the front, one after another
        {{0, 4}, {1, 3}, {3, 0}},          // both ways
        {{2, 2}},                          // nothing moves
        {},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        GridModel one, batch;
        for (GridModel *m : {&one, &batch}) {
            fill(*m, {"a|b|c|d|e", "1|2|3|4|5"});
            for (int c = 0; c < 5; ++c) {
                m->setColKey(c, QString::number(c));
                m->setColWidth(c, 500 + c);
            }
            m->setCell(CpBackColor, 1, 3, 0x00FF00);
            m->setOutlineCol(1);
        }
        for (const auto &[c, n] : cases[k]) one.setColPosition(c, n);
        int moves = 0;
        QObject::connect(&batch, &GridModel::colMoved, [&] { ++moves; });
        batch.setColPositions(cases[k]);
        EXPECT_EQ(batch.saveGridData(), one.saveGridData()) << "case " << k;
        EXPECT_EQ(batch.OutlineCol(), one.OutlineCol()) << "case " << k;
        EXPECT_EQ(moves, int(std::count_if(cases[k].begin(), cases[k].end(), [](auto m) { return m.first != m.second; })));
    }
    GridModel m;
    fill(m, {"a|b|c"});
    EXPECT_THROW(m.setColPositions({{2, 0}, {0, 3}}), vb::Error);
    EXPECT_EQ(column(m, 0), QStringLiteral("a"));  // nothing moved
    // An order given whole: every column once, else nothing moves.
    for (const std::vector<int> &bad : {std::vector<int>{0, 0, 1}, {0, 1}, {0, 1, 3}, {2, -1, 0}}) {
        EXPECT_THROW(m.setColOrder(bad), vb::Error);
        EXPECT_EQ(column(m, 0), QStringLiteral("a"));
    }
    m.setOutlineCol(2);
    m.setColOrder({2, 0, 1});
    EXPECT_EQ(column(m, 0), QStringLiteral("c"));
    EXPECT_EQ(column(m, 2), QStringLiteral("b"));
    EXPECT_EQ(m.OutlineCol(), 0);  // follows its column
}

TEST(GridModel, AutoSizeFitsRowsToWrappedText)
{
    GridModel m;
    fill(m, {"短|x", "这是一段很长的文字，需要换行才能放下|y", "长长长长长长长长长长长长|长长长长长长长长长长长长"});
    m.setMergeCells(MergeFree);
    m.setMergeRow(2, true);
    // A measurer of our own: 100 twips a character, 200 a line.
    struct Fixed : TextMeasurer {
        double lineWidth(QStringView line, const CellFont &) const override { return 100.0 * line.size(); }
        double lineHeight(const CellFont &) const override { return 200; }
        double ascent(const CellFont &) const override { return 160; }
    };
    m.setTextMeasurer(std::make_shared<Fixed>());
    m.setColWidth(0, 1120);  // 1000 twips of text room
    m.setWordWrap(true);
    m.setAutoSizeMode(AutoSizeRowHeight);
    m.AutoSize(0, 1);
    EXPECT_EQ(m.RowHeight(0), 200 + 60);
    EXPECT_EQ(m.RowHeight(1), 2 * 200 + 60);  // 18 characters in 1000 twips
    EXPECT_EQ(m.RowHeight(2), 200 + 60);      // 12 characters in the merged 1960 twips
    m.setAutoSizeMode(AutoSizeColWidth);
    m.AutoSize(0);
    EXPECT_EQ(m.ColWidth(0), 1800 + 120);  // the merged row gives no width
}

TEST(GridModel, AutoSizeUnwrappedCountsTheShownLinesOfFormattedCells)
{
    // Lines 20 twips a point; the grid font 9 points, some cells 15.
    struct Fixed : TextMeasurer {
        double lineWidth(QStringView line, const CellFont &) const override { return 100.0 * line.size(); }
        double lineHeight(const CellFont &f) const override { return 20 * f.size; }
        double ascent(const CellFont &f) const override { return 16 * f.size; }
    };
    GridModel m;
    m.setTextMeasurer(std::make_shared<Fixed>());
    m.setFont(CellFont{QStringLiteral("宋体"), 9});
    const CellFont big{QStringLiteral("宋体"), 15};
    // Columns: "#" (zero shows nothing), "0.00", plain, hidden.
    fill(m, {"a|b|c|d", "0||x|", "5|||", "0|1\n2||", "|3|||", "||y|9"});
    m.setFixedRows(1);
    m.setColFormat(0, QStringLiteral("#"));
    m.setColFormat(1, QStringLiteral("0.00"));
    m.setColHidden(3, true);
    m.setCellFont(1, 0, 5, 0, big);
    m.setCellFont(4, 1, 4, 1, big);
    m.setCellFont(5, 3, 5, 3, big);
    m.setAutoSizeMode(AutoSizeRowHeight);
    m.AutoSize(0, 3);
    const std::vector<std::pair<int, int>> expected = {
        {0, 180 + 60},      // headings in the grid font, unformatted
        {1, 180 + 60},      // the large zero shows nothing
        {2, 300 + 60},      // the large five shows
        {3, 2 * 180 + 60},  // a text that is no number keeps its two lines
        {4, 300 + 60},      // "3.00" in the large font
        {5, 180 + 60},      // the hidden column counts for nothing
    };
    for (const auto &[r, h] : expected)
        EXPECT_EQ(m.RowHeight(r), h) << "row " << r;
}

// ---- notifications ----

TEST(GridModel, RedrawOffBatchesNotificationsIntoOneReset)
{
    GridModel m;
    Counter cells, rows, reset;
    QObject::connect(&m, &GridModel::cellsChanged, [&] { ++cells.n; });
    QObject::connect(&m, &GridModel::rowsInserted, [&] { ++rows.n; });
    QObject::connect(&m, &GridModel::modelReset, [&] { ++reset.n; });
    m.setTextMatrix(1, 1, QStringLiteral("a"));
    EXPECT_EQ(cells.n, 1);
    m.setRedraw(0);
    m.setTextMatrix(1, 1, QStringLiteral("b"));
    m.AddItem(QStringLiteral("x"));
    m.setColWidth(1, 500);
    EXPECT_EQ(cells.n, 1);
    EXPECT_EQ(rows.n, 0);
    EXPECT_EQ(reset.n, 0);
    m.setRedraw(1);
    EXPECT_EQ(reset.n, 1);
    m.setRedraw(1);
    EXPECT_EQ(reset.n, 1);
}

// ---- binding ----

TEST(GridModel, BindsARecordSet)
{
    QTemporaryDir dir;
    auto db = jet::Database::open(dir.filePath(QStringLiteral("b.kvb")), jet::Database::Mode::CreateNew);
    db->executeScript(QStringLiteral(
        "CREATE TABLE T (T_CK TEXT, SYSL REAL, I_N INTEGER, B_YY YESNO);"
        "INSERT INTO T VALUES ('一号库', -2.5, 7, -1);"
        "INSERT INTO T VALUES (NULL, 3, 8, 0);"));
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT T_CK, SYSL, I_N, B_YY FROM T ORDER BY I_N"), db);
    rs.moveNext();  // binding starts from the first record wherever the cursor is
    GridModel m;
    m.setBackColor(0x00FFFF);
    m.setMergeCells(MergeFree);
    Counter reset;
    QObject::connect(&m, &GridModel::modelReset, [&] { ++reset.n; });
    m.bindRecordset(rs);
    EXPECT_EQ(reset.n, 1);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 4);
    EXPECT_EQ(m.FixedRows(), 1);
    EXPECT_EQ(m.FixedCols(), 0);
    EXPECT_EQ(m.ColKey(1), QStringLiteral("SYSL"));
    EXPECT_EQ(m.TextMatrix(0, 0), QStringLiteral("T_CK"));
    EXPECT_EQ(m.TextMatrix(1, 0), QStringLiteral("一号库"));
    EXPECT_EQ(m.TextMatrix(2, 0), QString());
    EXPECT_EQ(m.TextMatrix(1, 1), QStringLiteral("-2.5"));
    EXPECT_EQ(m.TextMatrix(2, 2), QStringLiteral("8"));
    EXPECT_EQ(m.ColDataType(0), DTString);
    EXPECT_EQ(m.BackColor(), 0x00FFFF);  // appearance stays
    EXPECT_EQ(m.MergeCells(), MergeNever);
    // The header row lets a host set captions and hide a key column.
    m.setTextMatrix(0, 0, QStringLiteral("仓库"));
    m.setColHidden(m.ColIndex(QStringLiteral("T_CK")), true);
    EXPECT_TRUE(m.ColHidden(0));

    // An empty result leaves the heading row alone.
    jet::Recordset none;
    none.open(QStringLiteral("SELECT T_CK, I_N FROM T WHERE I_N > 100"), db);
    m.bindRecordset(none);
    EXPECT_EQ(m.Rows(), 1);
    EXPECT_EQ(m.Cols(), 2);
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("I_N"));
}

TEST(GridModel, AnEmptyGridRefusesCellsAndIgnoresSelectionWork)
{
    GridModel m;
    m.setRows(0);
    m.setCols(0);
    EXPECT_EQ(m.FixedRows(), 0);
    m.Clear(ClearSelection, ClearEverything);
    m.setSort(SortGenericAscending);
    m.CellBorder(0, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(m.Text(), QString());
    EXPECT_EQ(m.totalHeight(), 0);
    EXPECT_EQ(m.rowAt(0), -1);
    EXPECT_EQ(errorNumber([&] { (void)m.cellRender(0, 0); }), 381);
    EXPECT_EQ(errorNumber([&] { m.Select(0, 0); }), 381);
    EXPECT_EQ(errorNumber([&] { m.setFixedRows(1); }), 380);
    m.setCols(3);
    m.AddItem(QStringLiteral("a\tb"));
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("b"));
}

TEST(GridModel, RowPositionMovesARowWithItsSettings)
{
    GridModel m;
    fill(m, {"a|1", "b|2", "c|3", "d|4"});
    m.setRowHeight(0, 777);
    m.setRowData(0, QStringLiteral("key-a"));
    m.setCell(CpFontBold, 0, 1, true);
    std::vector<std::pair<int, int>> moves;
    QObject::connect(&m, &GridModel::rowMoved, [&](int from, int to) { moves.emplace_back(from, to); });
    m.setRowPosition(0, 2);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(column(m, 0), QStringLiteral("b,c,a,d"));
    EXPECT_EQ(m.RowHeight(2), 777);
    EXPECT_EQ(m.RowData(2).asString(), QStringLiteral("key-a"));
    EXPECT_TRUE(m.Cell(CpFontBold, 2, 1).asBoolean());
    EXPECT_EQ(m.ValueMatrix(2, 1), 1.0);
    m.setRowPosition(3, 0);
    EXPECT_EQ(column(m, 0), QStringLiteral("d,b,c,a"));
    EXPECT_EQ(errorNumber([&] { m.setRowPosition(0, 4); }), 381);
}

TEST(GridModel, ADecimalCommaDesktopChangesNothing)
{
    vbtest::DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << german.failure();
    GridModel m;
    fill(m, {"1.5|10", "1,234.5|9", "0.25|a"});
    m.setColFormat(0, QStringLiteral("￥###,0.00"));
    EXPECT_EQ(m.displayText(0, 0), QStringLiteral("￥1.50"));
    EXPECT_EQ(m.displayText(1, 0), QStringLiteral("￥1,234.50"));
    m.Select(0, 0);
    m.setSort(SortNumericAscending);  // "1,234.5" by its value, not as 1.2345
    EXPECT_EQ(column(m, 0), QStringLiteral("0.25,1.5,1,234.5"));
    m.Select(0, 1);
    m.setSort(SortGenericAscending);
    EXPECT_EQ(column(m, 1), QStringLiteral("9,10,a"));
    GridModel copy;
    copy.loadGridData(m.saveGridData());
    EXPECT_EQ(copy.saveGridData(), m.saveGridData());
}

// The calls a bill makes on its template, in their order: find the data row
// by its cell data, read its groups, insert lines below it with its cell data,
// alignment and font, write equal values apart with a blank, frame the block,
// drop the pattern row; the result prints as the lines were written.
TEST(GridModel, ABillFillsItsTemplateThroughTheGrid)
{
    GridModel t;
    fill(t, {"|||||", "|[开始]||||", "|<名称>|<名称>|<数量>|<单价>|", "|[数据]|<名称>|<名称>|<数量>|", "|||||[结束]"});
    t.setFixedRows(1);
    t.setFixedCols(1);
    t.setMergeCells(MergeFree);
    for (int r = 0; r < t.Rows(); ++r) t.setMergeRow(r, true);
    t.setCellData(3, 1, QStringLiteral("[数据]"));
    t.setCell(CpAlignment, 3, 2, 3, 4, RightCenter);
    t.setCell(CpFontName, 3, 2, 3, 4, QStringLiteral("黑体"));
    int dataRow = -1;
    for (int r = 2; r < t.Rows() && dataRow < 0; ++r)
        if (t.cellData(r, 1).asString() == QStringLiteral("[数据]")) dataRow = r;
    ASSERT_EQ(dataRow, 3);
    EXPECT_EQ(merged(t, dataRow, 3), (Range{3, 2, 3, 3}));  // "<名称>" spans columns 2 and 3

    const QStringList names = {"螺丝", "螺丝", "垫片"};
    const QStringList counts = {"100", "100", "5"};
    t.setRedraw(0);
    for (int k = 0; k < names.size(); ++k) {
        t.AddItem(QString(), dataRow + 1);
        for (int c = 1; c < t.Cols(); ++c) {
            t.setCellData(dataRow + 1, c, t.cellData(dataRow, c));
            t.setCell(CpAlignment, dataRow + 1, c, t.Cell(CpAlignment, dataRow, c));
            t.setCell(CpFont, dataRow + 1, c, t.Cell(CpFont, dataRow, c));
        }
    }
    for (int k = 0; k < names.size(); ++k) {
        const int r = dataRow + 1 + k;
        auto write = [&](int c1, int c2, QString text) {
            // Equal to the value above or to the left: a blank keeps them apart.
            const bool number = !text.isEmpty() && text.at(0).isDigit();
            if (text == t.TextMatrix(r - 1, c1) || text == t.TextMatrix(r, c1 - 1))
                text = number ? QLatin1Char(' ') + text : text + QLatin1Char(' ');
            for (int c = c1; c <= c2; ++c) t.setTextMatrix(r, c, text);
        };
        write(2, 3, names.at(k));
        write(4, 4, counts.at(k));
    }
    t.Select(dataRow + 1, 2, dataRow + 3, 4);
    t.CellBorder(0, 2, 2, 2, 2, 1, 1);
    t.RemoveItem(dataRow);
    t.setRedraw(1);

    // Lines 3..5 now: each name spans its two columns, the repeated name and
    // count stay apart from the line above.
    EXPECT_EQ(t.TextMatrix(3, 2), QStringLiteral("螺丝"));
    EXPECT_EQ(t.TextMatrix(4, 2), QStringLiteral("螺丝 "));
    EXPECT_EQ(t.TextMatrix(4, 4), QStringLiteral(" 100"));
    EXPECT_EQ(merged(t, 3, 2), (Range{3, 2, 3, 3}));
    EXPECT_EQ(merged(t, 4, 3), (Range{4, 2, 4, 3}));
    EXPECT_EQ(merged(t, 4, 4), (Range{4, 4, 4, 4}));
    EXPECT_EQ(t.cellData(5, 1).asString(), QStringLiteral("[数据]"));
    const CellRender line = t.cellRender(4, 3);
    EXPECT_FALSE(line.isOrigin);
    EXPECT_EQ(line.text, QStringLiteral("螺丝 "));
    EXPECT_EQ(line.alignment, RightCenter);
    EXPECT_EQ(line.font.name, QStringLiteral("黑体"));
    EXPECT_EQ(line.borders.left.width, 2);
    EXPECT_EQ(line.borders.right.width, 1);  // the inner line before the count
    EXPECT_EQ(t.cellRender(5, 4).borders.bottom.width, 2);
    GridModel copy;
    copy.loadGridData(t.saveGridData());
    EXPECT_EQ(copy.cellRender(4, 3).text, line.text);
    EXPECT_EQ(merged(copy, 4, 3), merged(t, 4, 3));
}

// ---- colours, borders as one value, quotient sizes ----

TEST(GridModel, ColourZeroIsBlackAndACellWithoutItsOwnReadsTheGrids)
{
    GridModel m;
    m.setForeColor(automation::RGB(0, 0, 255));  // a blue grid
    m.setBackColorFixed(automation::RGB(1, 2, 3));
    EXPECT_EQ(vb::CLng(m.Cell(CpForeColor, 2, 2)), automation::RGB(0, 0, 255));
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 0, 2)), automation::RGB(1, 2, 3));  // a fixed cell: the fixed colour
    m.setCell(CpForeColor, 1, 1, 3, 3, 0);
    EXPECT_EQ(vb::CLng(m.Cell(CpForeColor, 2, 2)), 0);
    EXPECT_TRUE(m.hasCellFormat(2, 2));
    EXPECT_EQ(m.cellRender(2, 2).foreColor, 0);  // painted black, not blue
    // "Is it the grid's colour?" after a pass that set every cell to black.
    EXPECT_NE(vb::CLng(m.Cell(CpForeColor, 2, 2)), m.ForeColor());
    m.setCell(CpCustomFormat, 1, 1, 3, 3, false);
    EXPECT_EQ(m.cellRender(2, 2).foreColor, automation::RGB(0, 0, 255));
    EXPECT_FALSE(m.hasCellFormat(2, 2));
}

TEST(GridModel, TheBorderSettingReadsAndWritesTheFourEdgesAsOneValue)
{
    GridModel m;
    m.Select(1, 1, 2, 2);
    m.CellBorder(automation::RGB(255, 0, 0), 2, 1, 2, 1, 0, 0);
    const vb::Variant frame = m.Cell(CpBorders, 1, 1);
    EXPECT_EQ(frame.asString(), QStringLiteral("2,255;1,255;0,255;0,255"));
    // Copied like any other cell setting, onto a range.
    m.setCell(CpBorders, 4, 4, 5, 5, frame);
    EXPECT_EQ(m.cellBorders(5, 5), m.cellBorders(1, 1));
    // System colours (high bit set) read back as they were written.
    m.setCell(CpBorders, 6, 6, QStringLiteral("1,-2147483643;0,0;0,0;1,2147483653"));
    EXPECT_EQ(m.cellBorders(6, 6).left.color, automation::systemColorRef(automation::syscolor::Window));
    EXPECT_EQ(m.cellBorders(6, 6).bottom.color, automation::systemColorRef(automation::syscolor::Window));
    for (const char *bad : {"", "1,0;1,0;1,0", "3,0;0,0;0,0;0,0", "1;0;0;0", "a,0;0,0;0,0;0,0", "1,0;1,0;1,0;1,x"})
        EXPECT_EQ(errorNumber([&] { m.setCell(CpBorders, 7, 7, QString::fromUtf8(bad)); }), 380) << bad;
    EXPECT_EQ(m.cellBorders(7, 7), CellBorders{});
}

TEST(GridModel, WidthsAndHeightsFromQuotientsRoundHalfToEven)
{
    GridModel m;
    struct Case {
        double in;
        int out;
    } cases[] = {{142.5, 142}, {143.5, 144}, {142.4999, 142}, {142.51, 143}, {0.5, 0}, {-1, -1}};
    for (const Case &c : cases) {
        m.setColWidth(1, c.in);
        m.setRowHeight(1, c.in);
        EXPECT_EQ(m.ColWidth(1), c.out < 0 ? m.ColWidth(2) : c.out) << c.in;
        EXPECT_EQ(m.RowHeight(1), c.out < 0 ? m.RowHeight(2) : c.out) << c.in;
    }
    for (double bad : {-2.0, 1e7, std::nan("")})
        EXPECT_EQ(errorNumber([&] { m.setColWidth(1, bad); }), 380) << bad;
}

// ---- rows in bulk ----

TEST(GridModel, RowsInsertedBelowAPatternCarryTheChosenSettings)
{
    // The pattern row 1 carries every kind of setting.
    auto patterned = [](GridModel &m) {
        fill(m, {"h|h|h", "品名|数量|金额", "end|end|end"});
        m.setRowHeight(1, 450);
        m.setRowHidden(1, true);
        m.setRowOutlineLevel(1, 2);
        m.setCellData(1, 0, QStringLiteral("[字段]"));
        m.setCell(CpAlignment, 1, 1, RightCenter);
        m.setCell(CpFontBold, 1, 2, true);
        m.setCell(CpBackColor, 1, 0, automation::RGB(255, 0, 0));
        m.setCell(CpForeColor, 1, 0, 0);
        m.Select(1, 0, 1, 2);
        m.CellBorder(0, 1, 1, 1, 1, 1, 0);
    };
    struct Case {
        const char *name;
        unsigned copy;
    } cases[] = {{"bill line", CopyBillLine}, {"everything", CopyEverything}, {"height only", CopyHeight},
                 {"colours and borders", CopyCellColors | CopyCellBorders}, {"nothing", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GridModel m;
        patterned(m);
        m.insertRowsBelow(1, 3, c.copy);
        ASSERT_EQ(m.Rows(), 6);
        EXPECT_EQ(m.TextMatrix(5, 0), QStringLiteral("end"));
        for (int r = 2; r <= 4; ++r) {
            EXPECT_EQ(m.TextMatrix(r, 0), QString());  // texts stay empty
            const bool h = c.copy & CopyHeight, hid = c.copy & CopyHidden, lvl = c.copy & CopyOutlineLevel;
            EXPECT_EQ(m.RowHeight(r), h ? 450 : m.RowHeight(0));
            EXPECT_EQ(m.RowHidden(r), hid);
            EXPECT_EQ(m.RowOutlineLevel(r), lvl ? 2 : 0);
            EXPECT_EQ(m.cellData(r, 0).asString(), c.copy & CopyCellData ? QStringLiteral("[字段]") : QString());
            EXPECT_EQ(m.cellAlignment(r, 1), c.copy & CopyCellAlignment ? int(RightCenter) : int(General));
            EXPECT_EQ(m.cellFont(r, 2).bold, bool(c.copy & CopyCellFont));
            const bool colours = c.copy & CopyCellColors;
            EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, r, 0)), colours ? automation::RGB(255, 0, 0) : m.BackColor());
            EXPECT_EQ(vb::CLng(m.Cell(CpForeColor, r, 0)), colours ? 0 : m.ForeColor());
            EXPECT_EQ(m.cellBorders(r, 1), c.copy & CopyCellBorders ? m.cellBorders(1, 1) : CellBorders{});
        }
    }
}

TEST(GridModel, RowsInsertedInBulkMergeAsRowsAddedOneByOne)
{
    auto build = [](GridModel &m, bool bulk) {
        fill(m, {"h|h", "甲|1", "end|end"});
        m.setMergeCells(MergeFree);
        m.setMergeCol(0, true);
        m.setMergeCol(1, true);
        m.setMergeRow(1, true);
        if (bulk) {
            m.insertRowsBelow(1, 3);
        } else {
            for (int i = 0; i < 3; ++i) m.AddItem(QString(), 2);
        }
        for (int r = 2; r <= 4; ++r) {
            m.setTextMatrix(r, 0, r < 4 ? QStringLiteral("甲") : QStringLiteral("乙"));
            m.setTextMatrix(r, 1, r < 4 ? QStringLiteral("甲") : QStringLiteral("2"));
        }
    };
    GridModel one, bulk;
    build(one, false);
    build(bulk, true);
    for (int r = 0; r < one.Rows(); ++r)
        for (int c = 0; c < one.Cols(); ++c) EXPECT_EQ(merged(bulk, r, c), merged(one, r, c)) << r << "," << c;
    EXPECT_EQ(merged(bulk, 1, 0), (Range{1, 0, 1, 0}));  // "甲|1" stays apart from the "甲|甲" rows
    EXPECT_EQ(merged(bulk, 2, 0), (Range{2, 0, 3, 1}));  // across the flagged rows and down the flagged column
    // The current row moves with its row.
    GridModel m;
    fill(m, {"a", "b", "c"});
    m.setRow(2);
    m.insertRowsBelow(0, 5);
    EXPECT_EQ(m.Row(), 7);
    EXPECT_EQ(m.TextMatrix(7, 0), QStringLiteral("c"));
    EXPECT_EQ(errorNumber([&] { m.insertRowsBelow(99, 1); }), 381);
    EXPECT_EQ(errorNumber([&] { m.insertRowsBelow(0, -1); }), 380);
}

TEST(GridModel, CopyRowSettingsCopiesTheChosenSettingsAndKeepsTheTexts)
{
    GridModel m;
    fill(m, {"a|b", "c|d"});
    m.setRowHeight(0, 700);
    m.setCell(CpFontItalic, 0, 1, true);
    m.setCell(CpBackColor, 0, 1, 255);
    m.setCell(CpBackColor, 1, 1, 0xFF00);
    m.copyRowSettings(0, 1);
    EXPECT_EQ(m.RowHeight(1), 700);
    EXPECT_TRUE(m.cellFont(1, 1).italic);
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 1, 1)), 0xFF00);  // colours were not asked for
    EXPECT_EQ(m.TextMatrix(1, 1), QStringLiteral("d"));
    m.copyRowSettings(0, 1, CopyCellColors);
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 1, 1)), 255);
}
