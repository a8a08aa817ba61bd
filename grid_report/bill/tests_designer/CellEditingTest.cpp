// The designer's cell editing on the factory template, through real mouse
// and key events: which clicks open which list and where, the pick rules, the
// caption editor, the rules that hide the lists, and fields that survive a
// save and a reload byte for byte.
//
// The factory template (rows 0..9, columns 0..8): row 2 the title over
// columns 2..7; row 3 "客户：", "<客户>" × 2, "日期：", "<日期>" × 2; row 4
// "单号：", "<单号>" × 2, "仓库：", "<仓库>" × 2; row 5 captions; row 6 the
// data row "<单页序号>", "<编号>", "<名称>", "<数量>", "<单价>", "<金额>";
// row 7 the subtotal row "合计", "　", " ", "4/#0.00", "  ", "6/###,0.00";
// row 8 "<票据页码>" × 2, "制单：", "<相关人员>", "打印日期：", "<打印日期>".
#include "DesignerFixture.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Screen.h"
#include "platform/grid/GridView.h"
#include "platform/testing/QtPrinters.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Error.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

using greport::RS;
using namespace designertest;

namespace {

class CellEditing : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        open();
    }
    // The list's item clicked as the user does.
    void pick(forms::ListBox *list, const QString &item)
    {
        ASSERT_TRUE(list->isVisible());
        const auto found = list->findItems(item, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }
    // The cell rectangle (merged range) in twips of the window's client area.
    QRect cellTwips(int r, int c)
    {
        const QRect px = w->VFgrid->cellRect(r, c).translated(w->VFgrid->viewport()->mapTo(w, QPoint(0, 0)));
        return QRect(forms::Screen::twipsX(px.x()), forms::Screen::twipsY(px.y()), forms::Screen::twipsX(px.width()),
                     forms::Screen::twipsY(px.height()));
    }
    void mouseMove(Qt::MouseButtons buttons)
    {
        const QPoint at = w->VFgrid->cellRect(3, 3).center();
        QMouseEvent e(QEvent::MouseMove, at, w->VFgrid->viewport()->mapToGlobal(at), Qt::NoButton, buttons, {});
        QApplication::sendEvent(w->VFgrid->viewport(), &e);
    }
    bool anyListOpen() const
    {
        return w->HeadDownList->isVisible() || w->GridDownList->isVisible() || w->SumList->isVisible();
    }
};

}  // namespace

TEST_F(CellEditing, NoListOutsideTheBodyForOtherButtonsOrWhileBusy)
{
    // The header row and column, row 1, the last row, column 1, the last column.
    const std::pair<int, int> forbidden[] = {{0, 3}, {1, 3}, {9, 3}, {3, 0}, {3, 1}, {3, 8}, {1, 1}, {9, 8}};
    for (const auto &[r, c] : forbidden) {
        press(r, c);
        EXPECT_FALSE(anyListOpen()) << r << "," << c;
    }
    press(3, 3, Qt::LeftButton);
    press(3, 3, Qt::MiddleButton);
    EXPECT_FALSE(anyListOpen());
    w->IsExcelBusy = true;
    press(3, 3);
    EXPECT_FALSE(anyListOpen());
    w->IsExcelBusy = false;
    press(3, 3);
    EXPECT_TRUE(w->HeadDownList->isVisible());
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(CellEditing, RightClickOpensTheRowsListBelowTheRangeItsRightEdgePastTheCell)
{
    // The second cell of the merged "<名称>"... of "<客户>": the range's first
    // cell becomes current.
    press(3, 4);
    EXPECT_EQ(grid().Row(), 3);
    EXPECT_EQ(grid().Col(), 3);
    ASSERT_TRUE(w->HeadDownList->isVisible());
    EXPECT_TRUE(w->HeadDownList->hasFocus());
    const QRect cell = cellTwips(3, 3);
    EXPECT_EQ(w->HeadDownList->Left() + w->HeadDownList->Width(), cell.x() + cell.width() + 15);
    EXPECT_EQ(w->HeadDownList->Top(), cell.y() + cell.height());
    grab(w, QStringLiteral("designer-picklist.png"));

    // Data row and subtotal row; an open list stays open.
    press(6, 4);
    EXPECT_TRUE(w->GridDownList->isVisible());
    EXPECT_TRUE(w->HeadDownList->isVisible());
    press(7, 6);
    EXPECT_TRUE(w->SumList->isVisible());
    EXPECT_EQ(w->GridDownList->Width(), 2115);
    EXPECT_EQ(w->SumList->Height(), 1830);
}

TEST_F(CellEditing, ListAboveTheCellNearTheBottomAndAtZeroOnTheLeft)
{
    w->resize(w->width(), 250);
    QApplication::processEvents();
    press(7, 6);
    ASSERT_TRUE(w->SumList->isVisible());
    const QRect cell = cellTwips(7, 6);
    ASSERT_GT(cell.y() + cell.height() + 1830, w->ScaleHeight());
    EXPECT_EQ(w->SumList->Top(), cell.y() + cell.height() - 1830 - cell.height());
    // "客户：" in the narrow column 2: the list would start left of the window.
    press(3, 2);
    ASSERT_LT(cellTwips(3, 2).right() + 15 - 2295, 0);
    EXPECT_EQ(w->HeadDownList->Left(), 0);
}

TEST_F(CellEditing, HeadAndColumnPicks)
{
    // A field a neighbour holds already: refused with the warning.
    press(4, 3);
    pick(w->HeadDownList, "<客户>");
    EXPECT_EQ(messages.prompts(), QStringList({"在此单元格的相邻列已有与此字段相同的字段，请选择一个不同的字段！"}));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    EXPECT_EQ(messages.transcript()[0].title, greport::libraryMessageTitle());
    EXPECT_EQ(grid().TextMatrix(4, 3), "<单号>");
    EXPECT_FALSE(w->HeadDownList->isVisible());
    // A free field goes into the whole range.
    press(4, 4);
    pick(w->HeadDownList, "<相关票号>");
    EXPECT_EQ(grid().TextMatrix(4, 3), "<相关票号>");
    EXPECT_EQ(grid().TextMatrix(4, 4), "<相关票号>");
    EXPECT_EQ(grid().Redraw(), 1);
    // The blank item where no neighbour is blank: written without a question.
    press(3, 6);
    pick(w->HeadDownList, sheet::kBlankItem);
    EXPECT_EQ(grid().TextMatrix(3, 6), sheet::kBlank);
    EXPECT_EQ(grid().TextMatrix(3, 7), sheet::kBlank);
    EXPECT_EQ(messages.transcript().size(), 1u);
    // Beside a blank neighbour it asks; No keeps the cell and warns nothing.
    grid().setTextMatrix(8, 4, sheet::kBlank);
    press(8, 5);
    messages.answer(forms::vbNo);
    pick(w->HeadDownList, sheet::kBlankItem);
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_EQ(messages.transcript()[1].prompt,
              "你是否坚持要把此栏目的字段清除，请注意，由于相邻表格已为空这有可能会造成表格的重新合并！");
    EXPECT_EQ(forms::buttonSet(messages.transcript()[1].buttons), forms::vbYesNo);
    EXPECT_EQ(forms::iconOf(messages.transcript()[1].buttons), 0);
    EXPECT_EQ(messages.transcript()[1].title, "系统提示");
    EXPECT_EQ(grid().TextMatrix(8, 5), "<相关人员>");
    press(8, 5);
    messages.answer(forms::vbYes);
    pick(w->HeadDownList, sheet::kBlankItem);
    EXPECT_EQ(messages.transcript().size(), 3u);
    EXPECT_EQ(grid().TextMatrix(8, 5), sheet::kBlank);

    // Data columns alike, from the data-column list; the keys pick too.
    press(6, 4);
    pick(w->GridDownList, "<数量>");
    EXPECT_EQ(messages.transcript().size(), 4u);
    EXPECT_EQ(grid().TextMatrix(6, 4), "<名称>");
    press(6, 4);
    pick(w->GridDownList, "<多页序号>");
    EXPECT_EQ(grid().TextMatrix(6, 4), "<多页序号>");
    press(6, 3);
    w->GridDownList->setCurrentRow(2);
    QTest::keyClick(w->GridDownList, Qt::Key_Down);
    EXPECT_EQ(grid().TextMatrix(6, 3), "<数量>");
    EXPECT_FALSE(w->GridDownList->isVisible());
}

TEST_F(CellEditing, SubtotalPicks)
{
    // Grid column 6 is subtotal column 5.
    press(7, 6);
    pick(w->SumList, "#0.00");
    EXPECT_EQ(grid().TextMatrix(7, 6), "5/#0.00");
    EXPECT_FALSE(w->SumList->isVisible());
    EXPECT_TRUE(messages.transcript().empty());
    // A neighbour holding exactly the format: one blank follows it.
    grid().setTextMatrix(7, 7, QStringLiteral("#0.00"));
    press(7, 6);
    pick(w->SumList, "#0.00");
    EXPECT_EQ(grid().TextMatrix(7, 6), "5/#0.00 ");
    // The blank item alone, with a second blank beside a blank.
    press(7, 6);
    pick(w->SumList, " ");
    EXPECT_EQ(grid().TextMatrix(7, 6), " ");
    grid().setTextMatrix(7, 6, QStringLiteral("x"));
    grid().setTextMatrix(7, 5, QStringLiteral(" "));
    press(7, 6);
    pick(w->SumList, " ");
    EXPECT_EQ(grid().TextMatrix(7, 6), "  ");
    // The last body column's right neighbour is the end column; past the
    // grid's edge nothing counts as equal.
    press(7, 7);
    pick(w->SumList, "￥###,0.00");
    EXPECT_EQ(grid().TextMatrix(7, 7), "6/￥###,0.00");
}

TEST_F(CellEditing, NeighboursPastTheGridsEdgeAreNotEqual)
{
    // A template whose body touches the last row and column once the frame
    // goes: the checks must not reach outside the grid.
    grid().setRows(4);
    grid().setCols(4);
    grid().Select(3, 3);
    EXPECT_TRUE(w->SetCellField(QStringLiteral("<客户>"), true));
    EXPECT_EQ(grid().TextMatrix(3, 3), "<客户>");
    grid().setTextMatrix(2, 3, sheet::kBlank);
    messages.answer(forms::vbYes);
    EXPECT_TRUE(w->SetCellField(sheet::kBlank, true));
    EXPECT_FALSE(w->SetCellField(sheet::kBlank, false));
}

TEST_F(CellEditing, CaptionEditor)
{
    auto dblClick = [&](int r, int c) {
        grid().Select(r, c);
        QTest::mouseDClick(w->VFgrid->viewport(), Qt::LeftButton, {}, w->VFgrid->cellRect(r, c).center());
    };
    messages.answerInput(QStringLiteral("货号"));
    dblClick(5, 3);
    ASSERT_EQ(messages.inputTranscript().size(), 1u);
    EXPECT_EQ(messages.inputTranscript()[0].prompt, "请输入要编辑的文本标题信息(不许为空字符串)");
    EXPECT_EQ(messages.inputTranscript()[0].title, "系统提示");
    EXPECT_EQ(messages.inputTranscript()[0].defaultText, "商品编号");
    EXPECT_EQ(grid().TextMatrix(5, 3), "货号");
    // Cancel keeps a caption.
    messages.answerInput(std::nullopt);
    dblClick(5, 3);
    EXPECT_EQ(grid().TextMatrix(5, 3), "货号");
    // A placeholder is changed only through the lists.
    dblClick(3, 3);
    EXPECT_EQ(messages.inputTranscript().size(), 2u);
    // The whole merged title; an empty cell takes even an empty answer.
    messages.answerInput(QStringLiteral("出货单"));
    dblClick(2, 5);
    EXPECT_EQ(grid().TextMatrix(2, 2), "出货单");
    EXPECT_EQ(grid().TextMatrix(2, 7), "出货单");
    grid().setTextMatrix(4, 5, QStringLiteral(" "));
    messages.answerInput(QString());
    dblClick(4, 5);
    EXPECT_EQ(grid().TextMatrix(4, 5), "");
    // Markers are captions too.
    messages.answerInput(QStringLiteral("[数据]改"));
    dblClick(6, 1);
    EXPECT_EQ(grid().TextMatrix(6, 1), "[数据]改");
}

TEST_F(CellEditing, ListsHideOnScrollAndOnAMoveWithTheLeftButtonAlone)
{
    press(3, 3);
    press(6, 4);
    ASSERT_TRUE(w->HeadDownList->isVisible() && w->GridDownList->isVisible());
    mouseMove(Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(w->HeadDownList->isVisible());
    mouseMove(Qt::RightButton);
    EXPECT_TRUE(w->HeadDownList->isVisible());
    mouseMove(Qt::LeftButton);
    EXPECT_FALSE(anyListOpen());
    EXPECT_TRUE(w->VFgrid->hasFocus());

    // A scroll by the wheel hides them; the scroll goes ahead.
    w->resize(w->width(), 200);
    QApplication::processEvents();
    press(3, 3);
    ASSERT_TRUE(w->HeadDownList->isVisible());
    const int top = w->VFgrid->TopRow();
    const QPoint at = w->VFgrid->viewport()->rect().center();
    QWheelEvent wheel(at, w->VFgrid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->VFgrid->viewport(), &wheel);
    EXPECT_FALSE(anyListOpen());
    EXPECT_GT(w->VFgrid->TopRow(), top);
}

TEST_F(CellEditing, CellSources)
{
    EXPECT_EQ(w->GetCellSource(3, 3), "");
    EXPECT_EQ(w->GetCellSource(6, 1), "");  // a marker
    grid().setCellData(3, 3, vb::Variant(QStringLiteral("R4C3|1|0|=|0|$|1,1,0,2")));
    EXPECT_EQ(w->GetCellSource(3, 3), "R4C3");
    grid().setCellData(3, 3, vb::Variant(QStringLiteral("a|b|c")));
    EXPECT_EQ(w->GetCellSource(3, 3), "");
    EXPECT_THROW(w->GetCellSource(40, 3), vb::Error);
}

TEST_F(CellEditing, PlacedFieldsSavedAndReloadedKeepTheirBytes)
{
    press(4, 3);
    pick(w->HeadDownList, "<相关说明>");
    press(6, 5);
    pick(w->GridDownList, "<金额>");
    press(7, 5);
    pick(w->SumList, "###,0.00");
    click("BandTop", "ToolSave");
    const QByteArray saved = fileBytes(sheetFile);
    click("BandTop", "ToolExit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    open();
    EXPECT_EQ(grid().TextMatrix(4, 4), "<相关说明>");
    EXPECT_EQ(grid().TextMatrix(6, 5), "<金额>");
    EXPECT_EQ(grid().TextMatrix(7, 5), "4/###,0.00");
    const QString again = dir + QStringLiteral("/again.vfg");
    dialogs.chooseFile(again);
    click("BandTop", "ToolSaveAs");
    EXPECT_EQ(fileBytes(again), saved);
}
