// Bill paging and head fields, on the cases users meet.
#include "grid_report/report_core/BillPaging.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/grid/GridObject.h"
#include <gtest/gtest.h>

using namespace greport;

namespace {
// Builds a grid whose model has the given total and fixed row counts. The cases below show
// CalcPages counting only the rows past the fixed ones: 21 rows with 1 fixed give 20 data rows.
std::shared_ptr<grid::GridObject> gridOf(int rows, int fixed)
{
    auto g = std::make_shared<grid::GridObject>();
    g->model().setRows(rows);
    g->model().setFixedRows(fixed);
    return g;
}
}  // namespace

TEST(CalcPages, Table)
{
    // Each case sets the four state fields CalcPages reads, then lists the PageTotal, PageNo and
    // PageRowCount expected afterwards. For example, 20 data rows at 8 a sheet give 3 pages (8 + 8
    // + 4). A row count of 0 is treated as 1, so the same rows give 20 pages. All-in-one makes one
    // page whose row count becomes the data row count: 20, or 0 when only the header exists.
    struct Case {
        const char *name;
        int rows, fixed;  // rows < 0: no main grid
        int rowCount;     // PageRowCount before
        bool allInOne;
        int pageIn;
        int total, pageOut, rowCountOut;
    } cases[] = {
        {"20 data rows, 8 a sheet", 21, 1, 8, false, 1, 3, 1, 8},
        {"16 data rows, 8 a sheet", 17, 1, 8, false, 2, 2, 2, 8},
        {"header only", 1, 1, 8, false, 1, 1, 1, 8},
        {"header only, all in one", 1, 1, 8, true, 5, 1, 1, 0},
        {"rows per sheet 0 counts as 1", 21, 1, 0, false, 1, 20, 1, 1},
        {"page past the end", 21, 1, 8, false, 7, 3, 3, 8},
        {"page 0", 21, 1, 8, false, 0, 3, 1, 8},
        {"page negative", 21, 1, 8, false, -4, 3, 1, 8},
        {"no main grid", -1, 0, 8, false, 5, 1, 1, 1},
        {"all in one page", 21, 1, 8, true, 3, 1, 1, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // RS() is one record per thread, so every case overwrites the same fields and the next
        // case starts from what this one left.
        auto &rs = RS();
        rs.MainGridObj = c.rows < 0 ? nullptr : gridOf(c.rows, c.fixed);
        rs.PageRowCount = c.rowCount;
        rs.IsAllInOnePage = c.allInOne;
        rs.PageNo = c.pageIn;
        // rs.PageNo is passed as the argument itself, so the clamped page lands back in it. 7
        // becomes 3 past the end, and 0 or -4 become 1.
        CalcPages(rs.PageNo);
        EXPECT_EQ(rs.PageTotal, c.total);
        EXPECT_EQ(rs.PageNo, c.pageOut);
        EXPECT_EQ(rs.PageRowCount, c.rowCountOut);
    }
    // Drops the grid so later tests on this thread do not see the last case's grid.
    RS().MainGridObj.reset();
}

TEST(CalcPages, ConstantPageKeepsAPageInRange)
{
    // Only the argument is clamped and stored. A separate variable holding 1, which is already
    // inside 1..3, leaves rs.PageNo at 2.
    auto &rs = RS();
    rs.MainGridObj = gridOf(21, 1);
    rs.PageRowCount = 8;
    rs.IsAllInOnePage = false;
    rs.PageNo = 2;
    int32_t one = 1;
    CalcPages(one);
    EXPECT_EQ(rs.PageNo, 2);
    rs.MainGridObj.reset();
}

TEST(HeadFields, ListAndValues)
{
    // Items are "key^value" texts. The list gets "<key>" for each item between one fixed first
    // entry and one fixed last entry. The list's earlier "old" entry is gone, so 2 items give 4
    // entries.
    vb::Collection items;
    items.Add(vb::Variant("A^a"));
    items.Add(vb::Variant("B^b^ignored"));
    forms::ComboBox list(QStringLiteral("List"));
    list.AddItem(QStringLiteral("old"));
    FillHeadKeyList(&items, &list);
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(0), QStringLiteral("<程序内部设定值>"));
    EXPECT_EQ(list.List(1), QStringLiteral("<A>"));
    EXPECT_EQ(list.List(2), QStringLiteral("<B>"));
    EXPECT_EQ(list.List(3), QStringLiteral("<不打印在票据上>"));

    // HeadItemValue counts by list position. Index 0 and below give the first fixed text, 1..n
    // give the text after the first '^' (a third field is dropped), and n+1 and beyond give the
    // last fixed text, as 99 shows.
    EXPECT_EQ(HeadItemValue(&items, 0), QStringLiteral("程序内部设定值"));
    EXPECT_EQ(HeadItemValue(&items, -3), QStringLiteral("程序内部设定值"));
    EXPECT_EQ(HeadItemValue(&items, 1), QStringLiteral("a"));
    EXPECT_EQ(HeadItemValue(&items, 2), QStringLiteral("b"));
    EXPECT_EQ(HeadItemValue(&items, 3), QStringLiteral("不打印在票据上"));
    EXPECT_EQ(HeadItemValue(&items, 99), QStringLiteral("不打印在票据上"));
}

TEST(HeadFields, OddItems)
{
    // The four items are a text without '^', an empty text, a normal pair and a nested collection.
    vb::Collection items;
    items.Add(vb::Variant("无值"));
    items.Add(vb::Variant(""));
    items.Add(vb::Variant("C^c"));
    items.Add(vb::Variant(std::make_shared<vb::Collection>()));
    forms::ComboBox list(QStringLiteral("List"));
    FillHeadKeyList(&items, &list);
    // The empty item and the object give no entry: later entries move up.
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(1), QStringLiteral("<无值>"));
    EXPECT_EQ(list.List(2), QStringLiteral("<C>"));
    // A text without '^' lists its whole text as the key but has no value part, so its value is
    // empty.
    EXPECT_EQ(HeadItemValue(&items, 1), QString());
    EXPECT_EQ(HeadItemValue(&items, 3), QStringLiteral("c"));  // still counted by position
    // Index 4 is the collection item, which gives an empty value rather than the trailing fixed
    // text; only index 5 and beyond would give that.
    EXPECT_EQ(HeadItemValue(&items, 4), QString());
    // A null list is reported as vb::Error.
    EXPECT_THROW(FillHeadKeyList(&items, nullptr), vb::Error);
}
