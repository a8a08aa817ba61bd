// The template's tables without a window: markers, placeholder kinds, header
// paths, the pick lists, the progress bar, subtotal texts, cell descriptors.
#include "grid_report/bill/SheetTemplate.h"
#include "platform/grid/GridModel.h"
#include "platform/testing/QtPrinters.h"
#include "platform/vb/Collection.h"
#include <gtest/gtest.h>

using namespace sheet;

namespace {

// One fixed row and one fixed column; 8×6 unless stated otherwise.
void templateGrid(grid::GridModel &g, int rows = 8, int cols = 6)
{
    g.setRows(rows);
    g.setCols(cols);
    g.setFixedRows(1);
    g.setFixedCols(1);
}

}  // namespace

TEST(SheetTemplate, MarkersAreCellDataNotText)
{
    grid::GridModel g;
    templateGrid(g);
    // A text alone is no marker: the row is no data row.
    g.setTextMatrix(3, 1, kDataMarker);
    EXPECT_EQ(dataRow(g), -1);
    setMarker(g, 5, 1, kDataMarker);
    setMarker(g, 6, 1, kSumMarker);
    EXPECT_EQ(dataRow(g), 5);
    EXPECT_EQ(subtotalRow(g), 6);
    EXPECT_EQ(g.TextMatrix(5, 1), kDataMarker);
    // The first match from row 2 down wins; row 1 is never scanned.
    setMarker(g, 1, 1, kDataMarker);
    setMarker(g, 7, 1, kDataMarker);
    EXPECT_EQ(dataRow(g), 5);
    grid::GridModel narrow;
    // A one-column grid has no column 1 to scan, so no data row is found.
    templateGrid(narrow, 4, 1);
    EXPECT_EQ(dataRow(narrow), -1);
}

TEST(SheetTemplate, BodyIsInsideTheFrame)
{
    // The arguments are rows, cols, r, c. For an 8×6 grid the body is rows 2–6 and columns 2–4;
    // rows 0–1, row 7, columns 0–1 and column 5 are frame.
    EXPECT_FALSE(isBodyCell(8, 6, 1, 2));
    EXPECT_FALSE(isBodyCell(8, 6, 2, 1));
    EXPECT_FALSE(isBodyCell(8, 6, 7, 2));
    EXPECT_FALSE(isBodyCell(8, 6, 2, 5));
    EXPECT_TRUE(isBodyCell(8, 6, 2, 2));
    EXPECT_TRUE(isBodyCell(8, 6, 6, 4));
}

TEST(SheetTemplate, PlaceholderKinds)
{
    struct Case {
        const char *text;
        RowKind row;
        Placeholder kind;
        const char *name;
    };
    // Blanks, including the ideographic blank, are trimmed before classifying. A name needs text
    // inside the angle brackets, and the row kind decides whether serial names count.
    const Case cases[] = {
        {"", RowKind::Head, Placeholder::Empty, ""},
        {"　", RowKind::Head, Placeholder::Empty, ""},
        {"  　 ", RowKind::Head, Placeholder::Empty, ""},
        {"2008", RowKind::Head, Placeholder::Label, ""},
        {"<2008>", RowKind::Head, Placeholder::HeadField, "2008"},
        {"客户：", RowKind::Head, Placeholder::Label, ""},
        {"<>", RowKind::Head, Placeholder::Label, ""},
        {" <客户> ", RowKind::Head, Placeholder::HeadField, "客户"},
        {"<票据页码>", RowKind::Head, Placeholder::PageNumber, "票据页码"},
        {"<相关票号>", RowKind::Head, Placeholder::AskText, "相关票号"},
        {"<打印日期>", RowKind::Head, Placeholder::PrintDate, "打印日期"},
        {"<打印时间>", RowKind::Head, Placeholder::PrintTime, "打印时间"},
        {"<商品|名称>", RowKind::Data, Placeholder::HeadField, "商品|名称"},
        {"<单页序号>", RowKind::Data, Placeholder::SheetSerial, "单页序号"},
        {"<多页序号>", RowKind::Data, Placeholder::BillSerial, "多页序号"},
        // Serial fields mean nothing outside the data row.
        {"<单页序号>", RowKind::Head, Placeholder::HeadField, "单页序号"},
        {"2/#0.00", RowKind::Head, Placeholder::Label, ""},
        {" ", RowKind::Subtotal, Placeholder::SubtotalBlank, ""},
        {"  ", RowKind::Subtotal, Placeholder::SubtotalBlank, ""},
        {"合计", RowKind::Subtotal, Placeholder::Label, ""},
    };
    for (const Case &c : cases) {
        const CellMeaning m = classifyCell(QString::fromUtf8(c.text), c.row);
        EXPECT_EQ(m.kind, c.kind) << c.text;
        EXPECT_EQ(m.name, QString::fromUtf8(c.name)) << c.text;
    }
    // The column comes before the slash, and the trailing blank is dropped from the format.
    const CellMeaning sum = classifyCell(QStringLiteral("3/#0.00 "), RowKind::Subtotal);
    EXPECT_EQ(sum.kind, Placeholder::Subtotal);
    EXPECT_EQ(sum.column, 3);
    EXPECT_EQ(sum.format, QStringLiteral("#0.00"));
    // The format keeps its currency sign and commas unchanged.
    EXPECT_EQ(classifyCell(QStringLiteral("6/￥###,0.00"), RowKind::Subtotal).format, QStringLiteral("￥###,0.00"));
}

TEST(SheetTemplate, HeaderPathsJoinTheFixedRows)
{
    grid::GridModel one;
    one.setRows(3);
    one.setCols(4);
    one.setFixedRows(1);
    one.setTextMatrix(0, 3, QStringLiteral("金额"));
    EXPECT_EQ(headerPath(one, 3), QStringLiteral("金额"));
    grid::GridModel two;
    two.setRows(4);
    two.setCols(4);
    two.setFixedRows(2);
    two.setTextMatrix(0, 3, QStringLiteral("商品"));
    two.setTextMatrix(1, 3, QStringLiteral("名称"));
    EXPECT_EQ(headerPath(two, 3), QStringLiteral("商品|名称"));
    // Untitled fixed cells still join, giving a lone "|".
    EXPECT_EQ(headerPath(two, 0), QStringLiteral("|"));

    // The data-column list: one entry per column, hidden ones too.
    two.setColHidden(1, true);
    bool noFixed = true;
    const QStringList items = gridListItems(&two, &noFixed);
    EXPECT_FALSE(noFixed);
    // Four columns give four entries, including fixed column 0 and hidden column 1, each "<|>"
    // because it has no title. The two serial entries come last.
    EXPECT_EQ(items, QStringList({kBlankItem, "<|>", "<|>", "<|>", "<商品|名称>", "<单页序号>", "<多页序号>"}));
    grid::GridModel none;
    none.setRows(3);
    none.setCols(2);
    none.setFixedRows(0);
    EXPECT_TRUE(gridListItems(&none, &noFixed).isEmpty());
    // noFixed is true only when rows exist but none is fixed.
    EXPECT_TRUE(noFixed);
    grid::GridModel empty;
    empty.setRows(0);
    EXPECT_TRUE(gridListItems(&empty, &noFixed).isEmpty());
    // A grid without rows is not reported as missing its fixed row.
    EXPECT_FALSE(noFixed);
    EXPECT_TRUE(gridListItems(nullptr, &noFixed).isEmpty());
}

TEST(SheetTemplate, HeadListNamesBeforeTheCaret)
{
    vb::Collection heads;
    EXPECT_TRUE(headListItems(&heads).isEmpty());
    EXPECT_TRUE(headListItems(nullptr).isEmpty());
    // Only the part before the first caret is used; an item without a caret counts whole.
    heads.Add(vb::Variant(QStringLiteral("客户^华东公司^x")));
    heads.Add(vb::Variant(QStringLiteral("单号")));
    EXPECT_EQ(headListItems(&heads),
              QStringList({kBlankItem, "<客户>", "<单号>", "<票据页码>", "<相关说明>", "<相关票号>", "<相关人员>",
                           "<打印日期>", "<打印时间>"}));
    // The height is 225 plus 225 per item, and stops at 18 items: 20 gives 225+225×18.
    EXPECT_EQ(pickListHeight(2), 225 + 450);
    EXPECT_EQ(pickListHeight(20), 225 + 225 * 18);
    EXPECT_EQ(sumListItems().size(), 10);
    EXPECT_EQ(sumListItems().last(), QStringLiteral("￥###,0.00"));
}

TEST(SheetTemplate, ProgressBar)
{
    struct Case {
        int32_t total, done, doneAfter, blocks;
    };
    // Done is clamped into [0,total]: 15 of 10 becomes 10 and gives all 20 blocks; −3 becomes 0.
    // When total is 0 or less, done becomes 0.
    const Case cases[] = {{10, 0, 0, 0}, {10, 10, 10, 20}, {10, 15, 10, 20}, {4, 1, 1, 5}, {10, -3, 0, 0},
                          // Nothing to count (a one-row grid): the empty bar, no division.
                          {0, 0, 0, 0}, {-1, 5, 0, 0}};
    for (const Case &c : cases) {
        int32_t done = c.done;
        const QString bar = progressText(c.total, done);
        // The bar always has 21 characters: up to 20 blocks, padded with ideographic blanks.
        EXPECT_EQ(bar.size(), 21) << c.total << "/" << c.done;
        EXPECT_EQ(bar.count(QChar(0x2589)), c.blocks) << c.total << "/" << c.done;
        EXPECT_EQ(bar.count(QChar(0x3000)), 21 - c.blocks);
        EXPECT_EQ(done, c.doneAfter);
    }
}

TEST(SheetTemplate, SubtotalTexts)
{
    const std::optional<QString> none;
    // Column 3 is written as "2/", one less than the argument.
    EXPECT_EQ(subtotalText("#0.00", 3, none, none), "2/#0.00");
    // A neighbour with the same format on either side adds one trailing blank.
    EXPECT_EQ(subtotalText("#0.00", 3, none, QString("#0.00")), "2/#0.00 ");
    EXPECT_EQ(subtotalText("#0.00", 3, QString("#0.00"), none), "2/#0.00 ");
    EXPECT_EQ(subtotalText(" ", 4, none, none), " ");
    // Beside an equal blank the blank item gets a second blank, still alone.
    EXPECT_EQ(subtotalText(" ", 4, QString(" "), none), "  ");
}

TEST(SheetTemplate, DescriptorsAndSources)
{
    const CellDescriptor d{3, 2, {1, 0, 2, 1}};
    const QString text = buildDescriptor(d);
    // Row and column as R3C2, four fixed parts, then the four border widths after "$".
    EXPECT_EQ(text, QStringLiteral("R3C2|1|0|=|0|$|1,0,2,1"));
    const auto back = parseDescriptor(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->row, 3);
    EXPECT_EQ(back->col, 2);
    EXPECT_EQ(back->borders, d.borders);
    EXPECT_FALSE(parseDescriptor(QStringLiteral("[数据]")).has_value());
    // A border value of 9 is rejected, and so is a list with fewer than four values.
    EXPECT_FALSE(parseDescriptor(QStringLiteral("R3C2|1|0|=|0|$|1,9,1,1")).has_value());
    EXPECT_FALSE(parseDescriptor(QStringLiteral("R3C2|1|0|=|0|$|1,1")).has_value());
    // Unlike parseDescriptor, it is lenient: a non-number becomes 0 and a missing value becomes 0.
    EXPECT_EQ(descriptorBorders(QStringLiteral("R3C2|1|0|=|0|$|x,1,2")), (std::array<int, 4>{0, 1, 2, 0}));

    struct Case {
        const char *data, *source;
    };
    // The source is the first part when the text before "|$|" has five parts; three parts give an
    // empty source.
    const Case cases[] = {
        {"R3C4|1|0|=|0|$|1,1,1,1", "R3C4"},  // its own token
        {"a|b|c|d|e", "a"},                  // five parts
        {"a|b|c", ""},                       // three parts
        {"a|b|c|$|d|e|f", ""},               // only the part before "|$|" counts
        {"", ""},
        {"   ", ""},
        {"[开始]", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellSource(QString::fromUtf8(c.data)), QString::fromUtf8(c.source)) << c.data;
}

TEST(SheetTemplate, ConvertedFromAWorkbook)
{
    grid::GridModel g;
    templateGrid(g);
    // A plain template and a marker alone are not enough. A descriptor stored as cell data at
    // (2,1) is, while a bare 2×2 grid never is.
    EXPECT_FALSE(isFromWorkbook(g));
    setMarker(g, 2, 1, kDataMarker);
    EXPECT_FALSE(isFromWorkbook(g));
    g.setCellData(2, 1, vb::Variant(QStringLiteral("R3C2|1|0|=|0|$|0,0,0,0")));
    EXPECT_TRUE(isFromWorkbook(g));
    grid::GridModel small;
    templateGrid(small, 2, 2);
    EXPECT_FALSE(isFromWorkbook(small));
}

// One rule keeps a text apart from equal neighbours, for the bill sheet's
// cells and the workbook import: a blank at a time, before a number (read
// without its blanks) and after anything else, until no neighbour is equal.
TEST(SheetTemplate, TextsKeptApartFromEqualNeighbours)
{
    // The ideographic blank, which is not read as a number.
    const QString B = QStringLiteral("　");
    struct Case {
        QString text;
        std::array<QString, 4> around;  // above, left, right, below
        QString once, out;              // one step, and the whole rule
    } cases[] = {
        {"名称", {"", "名称", "", ""}, "名称 ", "名称 "},
        {"12", {"12", "", "", ""}, " 12", " 12"},
        {" 12", {" 12", "", "", ""}, "  12", "  12"},
        {"-1.5", {"", "", "-1.5", " -1.5"}, " -1.5", "  -1.5"},
        {"1,000", {"1,000", "", "", ""}, " 1,000", " 1,000"},
        {"12abc", {"12abc", "", "", ""}, "12abc ", "12abc "},
        // Blanks alone and the ideographic blank are no numbers.
        {"", {"", "", "", ""}, " ", " "},
        {" ", {" ", "  ", "", ""}, "  ", "   "},
        {B, {B, B + " ", "", ""}, B + " ", B + "  "},
        // Each neighbour counts, in any place; a text none equals stays.
        {"c", {"x", "c", "c ", "c  "}, "c ", "c   "},
        {"A", {"B", "C", "", "a"}, "A ", "A"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        // apartFromNeighbour always takes one step. For example, "-1.5" becomes " -1.5", which
        // equals the text below, so separated adds a second blank: "  -1.5". "A" is unlike "a", so
        // separated leaves it unchanged.
        EXPECT_EQ(sheet::apartFromNeighbour(k.text), k.once);
        EXPECT_EQ(sheet::separated(k.text, k.around), k.out);
    }
}
