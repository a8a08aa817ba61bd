// Field grids and collections as report rows; grids of other kinds copied.
#include "FieldGridDouble.h"
#include "grid_report/report/PanelConversion.h"
#include "grid_report/report_core/GridCopy.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/HostGridAdapters.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Collection.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace greport;

namespace {
// A single ideographic space (U+3000) and a pair of them are what the conversions write in place
// of hidden or unusable texts.
const QString kIdeo1(QChar(0x3000));
const QString kIdeo2 = QString(2, QChar(0x3000));

// The texts of a row, one per column.
QStringList rowTexts(const grid::GridModel &g, int r)
{
    QStringList t;
    for (int c = 0; c < g.Cols(); ++c)
        t << g.TextMatrix(r, c);
    return t;
}
// Merged spans repeat their text in every cell they cover, so counting a text's cells in a row
// gives its span in columns.
int spanOf(const grid::GridModel &g, int r, const QString &text) { return int(rowTexts(g, r).count(text)); }

vb::Variant objectVar(vb::ObjectRef o) { return vb::Variant(std::move(o)); }

// Each test starts from reset report state, with a 3600-twip grid, so 36 columns come out 100
// twips wide.
struct ConversionFixture : ::testing::Test {
    void SetUp() override
    {
        RS().reportControlCreated();
        g.setWidth(3600);
    }
    grid::GridModel g;
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope{&messages};
};
}  // namespace

// Fractions of a column go up, as the cases show: 8500 over 30 is 283.3, which gives 284, and 10
// over 36 still gives 1.
TEST(ColumnWidth, Rule)
{
    EXPECT_EQ(columnWidthFor(8500, 30), 284);
    EXPECT_EQ(columnWidthFor(3600, 36), 100);
    EXPECT_EQ(columnWidthFor(10, 36), 1);
    EXPECT_EQ(columnWidthFor(9, 4), 3);  // 2.25 + 0.5 -> 2.7 -> 3
}

using RowText = ConversionFixture;

TEST_F(RowText, SpansBordersAndBlanks)
{
    g.setRows(1);
    g.setCols(10);
    // 1000 : 3000 : 1000 : 0 over 10 columns: 2, 6, 2, and at least 1.
    RowFromText(g, 0, QStringLiteral("1000:名称^3000:螺丝^1000:数量^0:"), false);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("名称")), 2);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("螺丝")), 6);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("数量")), 2);  // the last item starts past the end
    // MergeRow is switched on for the row so that equal neighbouring texts join into one span.
    EXPECT_TRUE(g.MergeRow(0));
    EXPECT_EQ(g.cellBorders(0, 2).bottom.width, 1);  // a value is underlined
    EXPECT_EQ(g.cellBorders(0, 0).bottom.width, 0);  // a caption is not

    g.Clear();
    RowFromText(g, 0, QStringLiteral("500:甲^500:a:b^abc:x^1000:"), true);
    // A value holding ":" shows one ideographic space; a width that is no number counts 0.
    const QStringList t = rowTexts(g, 0);
    EXPECT_EQ(t[0], QStringLiteral("甲"));
    // The item widths add up to 2000, so each 500-wide item is 2.5 of 10 columns and rounds to the
    // even 2. The colon value therefore fills two cells, x with its 0 width still takes one, and
    // the empty item gets the last five: 2 + 2 + 1 + 5 = 10.
    EXPECT_EQ(t.count(kIdeo1), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("x")));
    EXPECT_TRUE(t.contains(QStringLiteral(" ")));  // an empty value is one blank
    EXPECT_EQ(g.cellBorders(0, 0).top.width, 1);  // framed: a full box
    EXPECT_EQ(g.cellBorders(0, 0).left.width, 1);
}

// Each item's span is rounded on its own, halves to even, with at least one column, and is placed
// after the previous span; the last span is cut at the grid's last column.
TEST_F(RowText, HalvesGoToTheEvenSpan)
{
    g.setRows(1);
    g.setCols(4);
    // 1:7 of 4 columns: 0.5 -> 0 -> 1, 3.5 -> 4 (cut at the last column).
    RowFromText(g, 0, QStringLiteral("100:甲^700:乙"), false);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("甲")), 1);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("乙")), 3);
    g.setCols(8);
    g.Clear();
    // 2.5 columns -> 2; 5.5 -> 6.
    RowFromText(g, 0, QStringLiteral("250:甲^550:乙"), false);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("甲")), 2);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("乙")), 6);
}

TEST_F(RowText, TooManyItemsWarnOncePerRow)
{
    g.setRows(2);
    g.setCols(36);
    QStringList items;
    for (int i = 0; i < 40; ++i)
        items << QStringLiteral("10:x");
    RowFromText(g, 0, items.join(QLatin1Char('^')), false);
    RowFromText(g, 1, items.join(QLatin1Char('^')), false);
    // The warning comes once for each refused call, so both rows produce a message and the row
    // stays empty.
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("GridText中有太多的列,无法完成转化工作!"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    EXPECT_TRUE(g.TextMatrix(0, 0).isEmpty());
    items.resize(39);  // 39 items: no message, what falls past the end is lost
    RowFromText(g, 0, items.join(QLatin1Char('^')), false);
    EXPECT_EQ(messages.transcript().size(), 2u);
    // Each 10 of the 390 total is under one column, so every item takes the minimum of one column;
    // the 36th item fills column 35 and the remaining three are dropped.
    EXPECT_EQ(g.TextMatrix(0, 35), QStringLiteral("x"));
    // Widths adding up to 0 end the row with an error.
    EXPECT_THROW(RowFromText(g, 1, QStringLiteral("0:a^0:b"), false), vb::Error);
}

using Panel = ConversionFixture;

// Fields are caption, width, value and visible; the layout "0,1/2" puts fields 0 and 1 on row 0
// and field 2 on row 1, with rows split by "/" and field indexes by ",".
TEST_F(Panel, RowsOfCaptionsAndValues)
{
    auto panel = std::make_shared<FieldGridDouble>();
    panel->fields = {{QStringLiteral("客户"), 3000, QStringLiteral("华东"), true},
                     {QStringLiteral("日期"), 3000, QStringLiteral("2024-01-02"), false},
                     {QStringLiteral("单号"), 4000, QStringLiteral("A1"), true}};
    panel->layout = QStringLiteral("0,1/2");
    panel->viewType = 2;
    vb::Variant source = objectVar(panel);
    TextPanelToGrid(source, g, false, 36);
    EXPECT_FALSE(source.asObject());  // the host's variable is emptied
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 36);
    EXPECT_EQ(g.RowHeight(0), 330);
    // 100 twips is the fixture's 3600-twip width over the 36 columns requested.
    EXPECT_EQ(g.ColWidth(0), 100);
    EXPECT_EQ(g.MergeCells(), 2);
    EXPECT_EQ(g.GridLines(), 0);
    // Row 0: 1000 caption, 2000 value, twice: 6 + 12 + 6 + 12 columns.
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("客户")), 6);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("华东")), 12);
    EXPECT_EQ(spanOf(g, 0, kIdeo2), 6);   // the hidden field keeps its room
    EXPECT_EQ(spanOf(g, 0, kIdeo1), 12);
    EXPECT_EQ(g.cellBorders(0, 30).bottom.width, 0);  // and is not underlined
    EXPECT_EQ(g.cellBorders(0, 10).bottom.width, 1);
    // The single field on row 1 splits its 4000 width into a 1000 caption and a 3000 value, which
    // is 9 and 27 of the 36 columns, so the caption takes 1000 here whatever the field's width.
    EXPECT_EQ(spanOf(g, 1, QStringLiteral("单号")), 9);
    EXPECT_EQ(spanOf(g, 1, QStringLiteral("A1")), 27);
}

// An empty panel yields a 0 by 0 grid and leaves the host's variable holding the panel.
TEST_F(Panel, NoFieldsAndBadIndexes)
{
    auto panel = std::make_shared<FieldGridDouble>();
    vb::Variant source = objectVar(panel);
    TextPanelToGrid(source, g, true, 36);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(g.Cols(), 0);
    EXPECT_TRUE(source.asObject());  // kept when there was nothing to convert

    panel->fields = {{QStringLiteral("甲"), 2000, QStringLiteral("a"), true}};
    // Layout index 7 names a field the panel does not have, so the conversion throws and the
    // source is kept.
    panel->layout = QStringLiteral("0,7");
    EXPECT_THROW(TextPanelToGrid(source, g, true, 36), vb::Error);
    EXPECT_TRUE(source.asObject());
}

using Captions = ConversionFixture;

namespace {
// Each element has the form caption^value^width, with the same width for every item.
std::shared_ptr<vb::Collection> captions(int n, int width)
{
    auto c = std::make_shared<vb::Collection>();
    for (int i = 0; i < n; ++i)
        c->Add(vb::Variant(QStringLiteral("项%1^值%1^%2").arg(i).arg(width)));
    return c;
}
// A merged span repeats its caption, so duplicates are removed first and each caption starting
// with 项 counts as one item.
int itemsInRow(const grid::GridModel &g, int r)
{
    QStringList t = rowTexts(g, r);
    t.removeDuplicates();
    int n = 0;
    for (const QString &s : t)
        n += s.startsWith(QStringLiteral("项")) ? 1 : 0;
    return n;
}
}  // namespace

// The fixture's 3600 width is replaced: every case leaves an 8500-wide grid. Widths decide how
// many items share a row: one a row at 4000, two at 3000, at most four at 1000, and none below
// 250.
TEST_F(Captions, PackingTable)
{
    struct Case {
        const char *name;
        int count, width;
        std::vector<int> rows;  // items per row
    } cases[] = {
        {"4000 wide: one a row", 3, 4000, {1, 1, 1}},
        {"3000 wide: two a row", 3, 3000, {2, 1}},
        {"1000 wide: at most four", 9, 1000, {4, 4, 1}},
        {"249 is below the minimum", 3, 249, {}},
        {"250 is written", 2, 250, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vb::Variant source = objectVar(captions(c.count, c.width));
        CollectionToGrid(source, g, true, 30);
        EXPECT_FALSE(source.asObject());
        EXPECT_EQ(g.Width(), 8500);
        ASSERT_EQ(g.Rows(), int(c.rows.size()));
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(itemsInRow(g, int(r)), c.rows[r]) << r;
        // Column width is checked only when something was written, because the 249-wide case
        // produces no columns.
        if (g.Cols()) {
            EXPECT_EQ(g.ColWidth(0), 314);
        }
    }
}

TEST_F(Captions, WideValuesAreCutAndOddElementsSkipped)
{
    auto c = std::make_shared<vb::Collection>();
    c->Add(vb::Variant("宽^很宽^9000"));
    // An element with only two parts is skipped, so the three elements give two rows.
    c->Add(vb::Variant("缺^两段"));
    c->Add(vb::Variant("空^^1000"));
    vb::Variant source = objectVar(c);
    CollectionToGrid(source, g, false, 30);
    ASSERT_EQ(g.Rows(), 2);
    // 1000 : 7500 over 30 columns: 3.5 -> 4 and 26.5 -> 26.
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("宽")), 4);
    EXPECT_EQ(spanOf(g, 0, QStringLiteral("很宽")), 26);
    // An empty value is one blank, underlined in an unframed part.
    const int blank = int(rowTexts(g, 1).indexOf(QStringLiteral(" ")));
    ASSERT_GE(blank, 0);
    EXPECT_EQ(g.cellBorders(1, blank).bottom.width, 1);

    // An empty collection converts to no rows and the variable keeps its object, unlike a
    // successful conversion.
    vb::Variant empty = objectVar(std::make_shared<vb::Collection>());
    CollectionToGrid(empty, g, false, 30);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_TRUE(empty.asObject());
}

// Rows, fixed rows and cols, hidden flags, widths, alignments and every cell's text are carried
// across one cell at a time.
TEST(GridCopy, HierarchicalGridCellByCell)
{
    grid::GridModel source;
    source.setRows(3);
    source.setCols(3);
    source.setFixedRows(1);
    source.setFixedCols(0);
    source.setRowHeight(1, 900);
    source.setColHidden(1, true);
    source.setColWidth(2, 2000);
    source.setColAlignment(2, 7);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            source.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    grid::HierGridAdapter adapter(source);
    grid::GridModel target;
    target.setMergeCells(1);
    HFlexGridToFlex(adapter, target);
    EXPECT_EQ(target.Rows(), 3);
    EXPECT_EQ(target.FixedRows(), 1);
    EXPECT_EQ(target.FixedCols(), 0);
    // Row heights are not carried: the 900-twip source row reads 250 in the copy.
    EXPECT_EQ(target.RowHeight(1), 250);
    EXPECT_TRUE(target.ColHidden(1));
    EXPECT_EQ(target.TextMatrix(2, 1), QStringLiteral("2,1"));  // hidden, still copied
    EXPECT_EQ(target.ColWidth(2), 2000);
    EXPECT_EQ(target.ColAlignment(2), 7);
    EXPECT_EQ(target.MergeCells(), 1);  // not cleared first
}

TEST(GridCopy, DataGridOnASmallTable)
{
    // The database file is deleted first so that CreateNew always starts from an empty file.
    const QString dir = qebtest::testHome() + QStringLiteral("/datagrid");
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/t.kvb"));
    auto db = jet::Database::open(dir + QStringLiteral("/t.kvb"), jet::Database::Mode::CreateNew);
    db->executeScript(QStringLiteral("CREATE TABLE t (A TEXT, B TEXT, C TEXT);"
                                     "INSERT INTO t VALUES ('a1','b1','c1');"
                                     "INSERT INTO t VALUES ('a2','b2','c2');"));
    auto rs = std::make_shared<jet::Recordset>();
    rs->open(QStringLiteral("SELECT A, B, C FROM t"), db);
    auto source = std::make_shared<grid::DataSource>(rs);
    // Each column is data field, width, caption, visible and alignment; X names no field in the
    // recordset.
    grid::DataGridAdapter dataGrid(source,
                                   {{QStringLiteral("C"), 1500, QStringLiteral("丙"), true, 1},
                                    {QStringLiteral("A"), 1200, QStringLiteral("甲"), true, 2},
                                    {QStringLiteral("X"), 900, QStringLiteral("无"), true, 0},
                                    {QStringLiteral("B"), 800, QStringLiteral("乙"), false, 7}},
                                   automation::OleColor(0xFFEEDD));
    grid::GridObject staging;
    // The alignment 3 given here is overwritten, because the copy sets its own alignment on column
    // 0.
    staging.model().setColAlignment(0, 3);
    DataGridToFlex(dataGrid, staging);
    const grid::GridModel &g = staging.model();
    ASSERT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.ColKey(0), QStringLiteral("C"));
    EXPECT_EQ(g.ColKey(1), QStringLiteral("A"));
    EXPECT_EQ(g.ColKey(2), QStringLiteral("B"));
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("丙"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("a2"));
    // The data grid's alignments 1 and 2 appear in the copy as 7 and 4.
    EXPECT_EQ(g.ColAlignment(0), 7);
    EXPECT_EQ(g.ColAlignment(1), 4);
    EXPECT_EQ(g.ColWidth(0), 1500);
    EXPECT_FALSE(g.ColHidden(0));
    EXPECT_TRUE(g.ColHidden(2));  // B is not shown by the data grid
    EXPECT_EQ(g.RowHeight(1), 250);
    EXPECT_EQ(g.BackColor(), automation::OleColor(0xFFEEDD));
}

// Every column's place and settings as taking each data grid column's fields
// in turn to the next places gives them: fields in any order, twin field
// names in the result, fields no column shows, columns that show no field.
// A field a later column shows again keeps what its first column gave it.
TEST(GridCopy, DataGridPlacesAsTakingEachColumnInTurn)
{
    const QString dir = qebtest::testHome() + QStringLiteral("/datagrid");
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/p.kvb"));
    auto db = jet::Database::open(dir + QStringLiteral("/p.kvb"), jet::Database::Mode::CreateNew);
    db->executeScript(QStringLiteral("CREATE TABLE t (A, B, C, D);"
                                     "INSERT INTO t VALUES (1, 2, 3, 4);"));
    using Column = grid::DataGridColumn;
    struct Case {
        const char *name, *select;
        std::vector<const char *> fields;  // the data grid's columns, in order
        QStringList keys;                  // the copy's keys, left to right
    } cases[] = {
        {"reversed", "SELECT A, B, C, D FROM t", {"D", "C", "B", "A"}, {"D", "C", "B", "A"}},
        {"some shown, one unknown", "SELECT A, B, C, D FROM t", {"C", "X", "A"}, {"C", "A", "B", "D"}},
        {"twin names in the result", "SELECT A, B, A, C, B FROM t", {"B", "C", "A"}, {"B", "B", "C", "A", "A"}},
        {"a field shown twice", "SELECT A, B, C FROM t", {"B", "A", "B", "C"}, {"B", "A", "C"}},
        {"none shown", "SELECT A, B FROM t", {"X"}, {"A", "B"}},
    };
    for (const Case &c : cases) {
        auto rs = std::make_shared<jet::Recordset>();
        rs->open(QString::fromUtf8(c.select), db);
        std::vector<Column> columns;
        for (size_t j = 0; j < c.fields.size(); ++j)
            columns.push_back({QString::fromUtf8(c.fields[j]), int(1000 + j), QStringLiteral("栏%1").arg(j),
                               j % 2 == 0, int(j % 4)});
        grid::DataGridAdapter dataGrid(std::make_shared<grid::DataSource>(rs), columns);
        grid::GridObject staging;
        ASSERT_NO_THROW(DataGridToFlex(dataGrid, staging)) << c.name;
        const grid::GridModel &g = staging.model();
        QStringList keys;
        for (int i = 0; i < g.Cols(); ++i)
            keys << g.ColKey(i);
        // In the twin case the result is A, B, A, C, B and the data grid shows B, C, A, so each
        // field brings all of its result columns together: B, B, C, A, A. In the unknown case C
        // and A come first and B and D, which no column shows, follow in result order.
        EXPECT_EQ(keys, c.keys) << c.name;
        // Each placed column carries its first data grid column's settings.
        for (int i = 0; i < g.Cols(); ++i) {
            const auto first = std::find_if(columns.begin(), columns.end(),
                                            [&](const Column &col) { return col.DataField == g.ColKey(i); });
            // A result field that no data grid column shows is hidden and captioned with its own
            // name.
            if (first == columns.end()) {
                EXPECT_TRUE(g.ColHidden(i)) << c.name << " " << i;
                EXPECT_EQ(g.TextMatrix(0, i), g.ColKey(i)) << c.name << " " << i;
                continue;
            }
            EXPECT_EQ(g.ColWidth(i), first->Width) << c.name << " " << i;
            EXPECT_EQ(g.TextMatrix(0, i), first->Caption) << c.name << " " << i;
            EXPECT_EQ(g.ColHidden(i), !first->Visible) << c.name << " " << i;
        }
        // The record's values went with their columns.
        for (int i = 0; i < g.Cols(); ++i)
            EXPECT_EQ(g.TextMatrix(1, i), QString::number(g.ColKey(i).at(0).unicode() - u'A' + 1)) << c.name << " " << i;
    }
}
