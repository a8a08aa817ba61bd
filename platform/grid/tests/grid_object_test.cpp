// The grid's late-bound face and the host grids of other kinds: created by
// type name, every member the report and bill call reachable by name, and a
// data-bound table and a hierarchical grid copied into a grid the way the
// report's copying routines do it, by name only.
#include "platform/automation/ClassRegistry.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/HostGridAdapters.h"
#include "platform/grid/testing/GridPrinters.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Conversions.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace grid;
using automation::Args;
using automation::Dispatchable;

namespace {

std::shared_ptr<Dispatchable> dispatch(const vb::ObjectRef &o) { return std::dynamic_pointer_cast<Dispatchable>(o); }

// Scalar properties take no arguments; indexed ones such as TextMatrix take their indices here,
// for example {row, col}.
vb::Variant get(Dispatchable &d, const char *name, Args args = {})
{
    return d.invoke(QString::fromLatin1(name), automation::InvokeKind::PropertyGet, args);
}
void let(Dispatchable &d, const char *name, Args args)
{
    d.invoke(QString::fromLatin1(name), automation::InvokeKind::PropertyLet, args);
}
// Takes Args by value, so a method that writes back through its arguments writes into this copy,
// and the caller never sees it.
vb::Variant call(Dispatchable &d, const char *name, Args args = {})
{
    return d.invoke(QString::fromLatin1(name), automation::InvokeKind::Method, args);
}
// Goes through vb::CLng rather than a C++ cast, so a Variant holding a double or text is converted
// as the VB layer converts it.
int num(const vb::Variant &v) { return vb::CLng(v); }
vb::Variant obj(const std::shared_ptr<vb::Object> &o) { return vb::Variant(vb::ObjectRef(o)); }

// Returns the number of the vb::Error that fn raises, or 0 when fn returns normally; any other
// exception passes through to the test.
template <class F> int errorNumber(F &&fn)
{
    try {
        fn();
    } catch (const vb::Error &e) {
        return e.number();
    }
    return 0;
}

// TypeName names a grid by its face: a created grid and a face over an existing model both read
// "VSFlexGrid", the hierarchical adapter reads "MSHFlexGrid", and a null reference reads
// "Nothing".
TEST(GridObject, IsCreatedByItsTypeNameAndTypeNameGivesIt)
{
    const auto created = dispatch(automation::CreateObject(QStringLiteral("VSFlexGrid")));
    ASSERT_TRUE(created);
    EXPECT_EQ(automation::TypeName(vb::Variant(vb::ObjectRef(created))), QStringLiteral("VSFlexGrid"));
    GridModel host;
    EXPECT_EQ(automation::TypeName(obj(GridObject::of(host))), QStringLiteral("VSFlexGrid"));
    EXPECT_EQ(automation::TypeName(obj(std::make_shared<HierGridAdapter>(host))), QStringLiteral("MSHFlexGrid"));
    // An int16_t makes the 16-bit integer variant, which TypeName reports as "Integer".
    EXPECT_EQ(automation::TypeName(vb::Variant(int16_t(1))), QStringLiteral("Integer"));
    EXPECT_EQ(automation::TypeName(vb::Variant(vb::ObjectRef())), QStringLiteral("Nothing"));
}

// The loop only checks that each name resolves in the type info and calls none of them; the lines
// after it invoke a sample through the dispatch interface.
TEST(GridObject, AnswersEveryMemberOfTheChecklistByName)
{
    GridObject g;
    for (const char *name :
         {"Rows", "Cols", "FixedRows", "FixedCols", "TextMatrix", "ValueMatrix", "Text", "Cell", "ColWidth", "ColHidden",
          "ColFormat", "ColAlignment", "FixedAlignment", "ColKey", "ColData", "ColIndex", "ColSort", "ColDataType",
          "ColComboList", "ColPosition", "ColIsVisible", "RowHeight", "RowHidden", "RowData", "RowPosition",
          "RowHeightMin", "RowHeightMax", "MergeCells", "MergeRow", "MergeCol", "GetMergedRange", "SaveGrid", "LoadGrid",
          "Redraw", "Select", "Row", "Col", "RowSel", "ColSel", "Sort", "AutoSize", "AutoSizeMode", "AutoResize",
          "AddItem", "RemoveItem", "Clear", "ComboList", "Editable", "FillStyle", "CellAlignment", "CellBackColor",
          "CellForeColor", "CellFontName", "CellFontSize", "CellFontBold", "CellFontItalic", "CellFontUnderline",
          "CellFontStrikethru", "CellBorder", "OutlineBar", "OutlineCol", "IsSubtotal", "RowOutlineLevel", "Outline",
          "BackColor", "ForeColor", "BackColorFixed", "ForeColorFixed", "BackColorSel", "ForeColorSel", "BackColorBkg",
          "GridColor", "GridColorFixed", "SheetBorder", "GridLines", "GridLinesFixed", "BorderStyle", "WordWrap",
          "FontName", "FontSize", "FontBold", "ExplorerBar", "SelectionMode", "AllowUserResizing", "HighLight",
          "ScrollBars", "Width", "DataSource", "MouseRow", "MouseCol", "CellLeft", "CellTop", "CellWidth", "CellHeight",
          "TopRow", "LeftCol", "BottomRow", "RightCol", "ShowCell", "ToolTipText", "EditCell", "EditText"})
        EXPECT_TRUE(g.typeInfo().find(QString::fromLatin1(name))) << name;
    EXPECT_EQ(g.dispIdOf(QStringLiteral("editable")), 71);  // names without case, as hosts call them

    // A few through the dispatch interface, as a host calls them.
    let(g, "Rows", {4});
    let(g, "Cols", {3});
    let(g, "TextMatrix", {1, 1, QStringLiteral("甲")});
    // The arguments are the property, then row1, col1, row2, col2, then the value; here the range
    // is the single cell (2,2).
    let(g, "Cell", {CpText, 1, 2, 2, 2, QStringLiteral("乙")});  // a range, the value last
    EXPECT_EQ(get(g, "TextMatrix", {2, 2}).asString(), QStringLiteral("乙"));
    EXPECT_EQ(get(g, "Cell", {CpText, 1, 1}).asString(), QStringLiteral("甲"));
    // 142.5 lies halfway, and rounding half to even gives 142; 143.5 would give 144.
    let(g, "ColWidth", {1, 142.5});  // a scaled width: half to even
    EXPECT_EQ(num(get(g, "ColWidth", {1})), 142);
    // With merging on and row 2 allowed to merge, (2,1) and (2,2) both holding 乙 form one range,
    // which GetMergedRange reports as rows 2..2 and columns 1..2.
    let(g, "MergeCells", {1});
    let(g, "MergeRow", {2, true});
    let(g, "TextMatrix", {2, 1, QStringLiteral("乙")});
    Args range{2, 2, 0, 0, 0, 0};
    // callMethod is used instead of call so that the values written into range[2..5] stay in this
    // vector rather than in a copy.
    g.callMethod(QStringLiteral("GetMergedRange"), range);  // the last four by reference
    EXPECT_EQ((std::vector<int>{num(range[2]), num(range[3]), num(range[4]), num(range[5])}), (std::vector<int>{2, 1, 2, 2}));
    call(g, "Select", {1, 1, 2, 2});
    EXPECT_EQ(num(get(g, "RowSel")), 2);
    let(g, "Redraw", {0});
    EXPECT_EQ(num(get(g, "Redraw")), 0);
    // Error 438 is VB's "object doesn't support this property or method". MouseRow is on the
    // checklist, yet it raises 438 here because this grid has no window.
    EXPECT_EQ(errorNumber([&] { get(g, "MouseRow"); }), 438);  // no window
    EXPECT_EQ(errorNumber([&] { get(g, "NoSuchMember"); }), 438);
}

TEST(GridObject, SaveGridByNameWritesWhatTheModelWrites)
{
    QTemporaryDir dir;
    GridModel host;
    host.setTextMatrix(1, 1, QStringLiteral("模板"));
    // A colour is set so that the saved file carries cell formatting as well as text.
    host.setCell(CpForeColor, 1, 1, 0);
    const auto g = GridObject::of(host);
    const QString path = dir.filePath(QStringLiteral("g.vfg"));
    // The file's bytes must equal the model's own saveGridData output, so saving by name adds and
    // drops nothing.
    call(*g, "SaveGrid", {path, 0});
    EXPECT_EQ(qebtest::fileBytes(path), host.saveGridData());
    // And loads it back by name into a grid of its own.
    const auto other = dispatch(automation::CreateObject(QStringLiteral("VSFlexGrid")));
    call(*other, "LoadGrid", {path, 0});
    EXPECT_EQ(get(*other, "TextMatrix", {1, 1}).asString(), QStringLiteral("模板"));
}

TEST(GridObject, AFaceOverAGridThatIsGoneRaises91)
{
    auto host = std::make_unique<GridModel>();
    const auto g = GridObject::of(*host);
    HierGridAdapter h(*host);
    host.reset();
    EXPECT_EQ(errorNumber([&] { get(*g, "Rows"); }), 91);
    EXPECT_EQ(errorNumber([&] { h.Rows(); }), 91);
}

// A small table behind a data grid that shows the fields C and A (in that
// order) of a source with the fields A, B, C.
struct Table {
    // Declared before source, so it is constructed before the constructor body uses its path, and
    // it keeps the database file for the table's lifetime.
    QTemporaryDir dir;
    std::shared_ptr<DataSource> source;
    Table()
    {
        auto db = jet::Database::open(dir.filePath(QStringLiteral("t.kvb")), jet::Database::Mode::CreateNew);
        db->executeScript(QStringLiteral("CREATE TABLE T (A TEXT, B INTEGER, C REAL);"
                                         "INSERT INTO T VALUES ('螺丝', 1, 0.35);"
                                         "INSERT INTO T VALUES ('垫圈', 2, 1.5);"));
        auto rs = std::make_shared<jet::Recordset>();
        rs->open(QStringLiteral("SELECT A, B, C FROM T ORDER BY B"), db, jet::CursorType::Static);
        source = std::make_shared<DataSource>(rs);
    }
};

// The report's copy of a data grid, by name only, as its routine runs it.
void dataGridToFlex(Dispatchable &source, Dispatchable &target)
{
    call(target, "Clear");
    let(target, "Redraw", {0});
    let(target, "Rows", {2});
    let(target, "Cols", {2});
    let(target, "FixedRows", {1});
    let(target, "FixedCols", {0});
    // propertySet, not let, because DataSource takes an object reference. Binding replaces the 2
    // columns set above with one column per source field, which is why Cols is read back
    // afterwards.
    target.propertySet(QStringLiteral("DataSource"), get(source, "DataSource"));
    // Max and then Min at the same value pin every row at 250 twips, whatever height binding gave
    // it.
    let(target, "RowHeightMax", {250});
    let(target, "RowHeightMin", {250});
    let(target, "BackColor", {get(source, "BackColor")});
    const int cols = num(get(target, "Cols"));
    // Every column is hidden first, so only the columns the data grid names become visible; a
    // field it does not show, B here, stays hidden.
    for (int i = 0; i < cols; ++i) let(target, "ColHidden", {i, true});
    const auto columns = dispatch(get(source, "Columns").asObject());
    for (int j = 0; j < num(get(*columns, "Count")); ++j) {
        const auto col = dispatch(call(*columns, "Item", {j}).asObject());
        const QString field = get(*col, "DataField").asString();
        for (int i = 0; i < cols; ++i) {
            // A data-grid column whose field matches no ColKey, such as Z, is skipped and leaves
            // no trace in the copy.
            if (get(target, "ColKey", {i}).asString() != field) continue;
            let(target, "ColWidth", {i, get(*col, "Width")});
            let(target, "TextMatrix", {0, i, get(*col, "Caption")});
            let(target, "ColHidden", {i, !get(*col, "Visible").asBoolean()});
            // A negative result from flexAlignment leaves the column's alignment as it is.
            const int a = DataGridAdapter::flexAlignment(num(get(*col, "Alignment")));
            if (a >= 0) let(target, "ColAlignment", {i, a});
            // ColPosition moves column i to slot j and shifts the rest. Starting from A,B,C, field
            // C (j=0) moves from 2 to 0, giving C,A,B; field A (j=1) is then already at 1.
            let(target, "ColPosition", {i, j});
        }
    }
    let(target, "Redraw", {1});
}

TEST(HostGrid, ADataGridAndTheGridCopiedFromItReadAlike)
{
    Table t;
    // The source has no field Z, so that third column only tests how an unknown field is handled.
    const auto dg = std::make_shared<DataGridAdapter>(
        t.source, std::vector<DataGridColumn>{{"C", 1200, "单价", true, 1}, {"A", 2000, "品名", true, 0}, {"Z", 500, "无", true, 7}},
        automation::RGB(255, 255, 200));
    EXPECT_EQ(automation::TypeName(obj(dg)), QStringLiteral("DataGrid"));
    GridModel copy;
    const auto target = GridObject::of(copy);
    dataGridToFlex(*dg, *target);
    // C and A first, in the table's order, with its captions, widths and
    // alignments; B hidden behind them; the unknown field Z left no trace.
    ASSERT_EQ(copy.Cols(), 3);
    EXPECT_EQ(copy.ColKey(0), QStringLiteral("C"));
    EXPECT_EQ(copy.ColKey(1), QStringLiteral("A"));
    EXPECT_TRUE(copy.ColHidden(2));
    EXPECT_EQ(copy.RowHeight(1), 250);
    EXPECT_EQ(copy.BackColor(), automation::RGB(255, 255, 200));
    // Both read through the host-grid interface: the same texts, widths,
    // alignments and formats in the shown columns.
    const HostGrid &a = copy, &b = *dg;
    ASSERT_EQ(a.Rows(), b.Rows());
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(a.ColWidth(c), b.ColWidth(c)) << c;
        EXPECT_EQ(a.ColAlignment(c), b.ColAlignment(c)) << c;
        EXPECT_EQ(a.ColFormat(c), b.ColFormat(c)) << c;
        EXPECT_EQ(a.ColIsVisible(c), b.ColIsVisible(c)) << c;
        for (int r = 0; r < a.Rows(); ++r) {
            EXPECT_EQ(a.TextMatrix(r, c), b.TextMatrix(r, c)) << r << "," << c;
            EXPECT_EQ(a.Cell(CpText, r, c).asString(), b.Cell(CpText, r, c).asString()) << r << "," << c;
        }
    }
    EXPECT_EQ(b.TextMatrix(2, 1), QStringLiteral("垫圈"));
    EXPECT_EQ(b.TextMatrix(1, 0), QStringLiteral("0.35"));
    // The data grid reads a column with no source field as empty text and General alignment.
    EXPECT_EQ(b.TextMatrix(1, 2), QString());  // the unknown field
    EXPECT_EQ(b.ColAlignment(2), int(General));
}

TEST(HostGrid, AHierarchicalGridIsCopiedByNameWithItsHiddenColumns)
{
    GridModel src;
    src.setRows(3);
    src.setCols(3);
    src.setRowHeight(1, 900);
    src.setColWidth(2, 1700);
    src.setColHidden(1, true);
    src.setColAlignment(2, RightCenter);
    src.setColFormat(2, QStringLiteral("#0.00"));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) src.setTextMatrix(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    const auto hier = std::make_shared<HierGridAdapter>(src);
    GridModel copy;
    const auto target = GridObject::of(copy);
    // The report's copy of a hierarchical grid, by name only.
    let(*target, "Redraw", {0});
    // The sizes are read from the source by name and written to the target by name, the only path
    // the report's routine uses.
    for (const char *n : {"Rows", "Cols", "FixedCols", "FixedRows"}) let(*target, n, {get(*hier, n)});
    let(*target, "RowHeightMax", {250});
    let(*target, "RowHeightMin", {250});
    for (int k = 0; k < num(get(*hier, "Cols")); ++k) {
        let(*target, "ColAlignment", {k, get(*hier, "ColAlignment", {k})});
        let(*target, "ColWidth", {k, get(*hier, "ColWidth", {k})});
        // The adapter is asked for visibility, and its negation becomes the target's hidden flag.
        let(*target, "ColHidden", {k, !get(*hier, "ColIsVisible", {k}).asBoolean()});
    }
    for (int r = 0; r < num(get(*hier, "Rows")); ++r)
        for (int k = 0; k < num(get(*target, "Cols")); ++k) let(*target, "TextMatrix", {r, k, get(*hier, "TextMatrix", {r, k})});
    let(*target, "Redraw", {1});
    // The source's row 1 is 900 twips, but the RowHeightMax and RowHeightMin settings above force
    // 250.
    EXPECT_EQ(copy.RowHeight(1), 250);  // every row 250 twips, whatever the source's
    EXPECT_TRUE(copy.ColHidden(1));
    EXPECT_EQ(copy.TextMatrix(2, 1), QStringLiteral("2-1"));  // hidden, its texts still copied
    const HostGrid &a = src, &b = *hier;
    for (int c = 0; c < 3; ++c) {
        // Formats are compared only between the source and its adapter, because the routine above
        // never copies ColFormat into the target.
        EXPECT_EQ(a.ColFormat(c), b.ColFormat(c));
        EXPECT_EQ(a.ColWidth(c), copy.ColWidth(c));
    }
}

}  // namespace
