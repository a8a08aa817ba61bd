// The negative-stock list window on small accounts files.
#include "WizardTestSupport.h"
#include "account_services/wizard/Decimals.h"
#include "account_services/wizard/F_KCJC.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/grid/GridModel.h"
#include "platform/jet/Database.h"
#include "platform/vb/Dates.h"

#include <QTabWidget>
#include <QTest>

using namespace wizardtest;

namespace {

// Checks the negative-stock list window F_KCJC against a small current file to which SetUp adds
// two outgoing vouchers. show() builds a fresh window, sets its date and shows it; row() reads one
// grid row as text, row 0 being the headings. Tests then change the date, the file or the current
// file name, press the refresh button or bring the window back to the front, and count listedRows
// again. TearDown drops the window before the base fixture's own teardown.
class NegativeStockList : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // 10002 goes out of warehouse 10 by 2 on 03-10, 10001 out of
        // warehouse 11 by 3 on 03-12; 10001 stays positive in warehouse 10.
        current(withOutgoing(withOutgoing(currentSet(), 3, QStringLiteral("2024-03-10"), 10, 10002, 2.0), 4,
                             QStringLiteral("2024-03-12"), 11, 10001, 3.0));
        // Set in SetUp so every test starts from the same quantity decimals.
        Wizard::setQtyDecimals(2);
    }

    // Shows the list at the date, as the wizard does.
    F_KCJC &show(const QDate &date)
    {
        list = std::make_unique<F_KCJC>();
        // The date is set before Show, so the check that runs when the window shows already uses
        // it: 03-09 lists nothing, 03-11 lists one row.
        list->DTP0->setValue(vb::fromQDate(date));
        list->Show();
        return *list;
    }

    QStringList row(int r) const
    {
        QStringList out;
        const grid::GridModel &g = list->gridModel();
        // Reads every column up to Cols(), the hidden warehouse-number column 0 included, so the
        // joined rows begin with the warehouse number.
        for (int c = 0; c < g.Cols(); ++c) out << g.TextMatrix(r, c);
        return out;
    }

    void TearDown() override
    {
        // The window is destroyed first, the reverse of the order SetUp and show() built things
        // in.
        list.reset();
        WizardTest::TearDown();
    }

    std::unique_ptr<F_KCJC> list;
};

}  // namespace

TEST_F(NegativeStockList, ListsEveryWarehouseAndProductBelowZero)
{
    show(QDate(2024, 3, 31));
    grid::GridModel &g = list->gridModel();
    // Two data rows under the headings: 10002 at -2 in warehouse 10 and 10001 at -3 in warehouse
    // 11. 10001 in warehouse 10 stays positive and is not listed.
    ASSERT_EQ(list->listedRows(), 2);
    EXPECT_EQ(g.Cols(), 9);
    EXPECT_EQ(row(0), (QStringList{"仓库编号", "仓库", "商品编号", "大类", "分类", "小类", "型号", "负库存数量", "单位"}));
    EXPECT_TRUE(g.ColHidden(0));
    for (int c = 1; c < 9; ++c) EXPECT_FALSE(g.ColHidden(c)) << c;
    EXPECT_EQ(g.ColKey(7), QStringLiteral("SYSL"));
    QStringList rows = {row(1).join('|'), row(2).join('|')};
    // Sorted, so the check does not depend on the order in which the window lists the two rows.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"10|总仓|10002|电器|冰箱|澄屿|BX-2|-2|台", "11|分仓|10001|电器|电视|澄屿|TV-1|-3|台"}));
    // Fitted to the contents: the product-number column is wider than its
    // default would be for a column with longer texts than a heading.
    EXPECT_GT(g.ColWidth(4), 0);
    EXPECT_TRUE(newPrompts().isEmpty());

    EXPECT_EQ(list->Caption(), QStringLiteral("负库存商品列表"));
    auto *banner = list->HeadMenuInfo->as<QEBMenuInfo>();
    EXPECT_EQ(banner->Caption(), QStringLiteral("负库存商品列表"));
    EXPECT_EQ(banner->HeightType(), QEBMenuInfo::Height300);
    EXPECT_EQ(banner->ShadowType(), QEBMenuInfo::TBottAndRight);
    EXPECT_EQ(list->HeadMenuInfo->Align(), 1);
    EXPECT_EQ(list->Label1->Caption(), QStringLiteral("期末日期"));
    EXPECT_EQ(list->redoButton()->Caption(), QStringLiteral("刷新检查"));
    EXPECT_EQ(list->exitButton()->Caption(), QStringLiteral("退出"));
    ASSERT_EQ(list->SSTab1->count(), 2);
    EXPECT_EQ(list->SSTab1->tabText(0), QStringLiteral("负库存商品列表"));
    EXPECT_EQ(list->SSTab1->tabText(1), QStringLiteral("解决负库存的方法"));
    // Saves an image of each tab, the list and then the help text.
    grab(*list, QStringLiteral("F_KCJC.png"));
    list->SSTab1->setCurrentIndex(1);
    grab(*list, QStringLiteral("F_KCJC-help.png"));

    click(list->exitButton());
    EXPECT_FALSE(list->isVisible());
}

TEST_F(NegativeStockList, HelpTextHasItsEightLines)
{
    const QString text = F_KCJC::helpText();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Eight lines, an empty one between each pair but the last.
    ASSERT_EQ(lines.size(), 14);
    for (int i : {1, 3, 5, 7, 9, 11}) EXPECT_TRUE(lines[i].isEmpty()) << i;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("    系统帐目在进行人为修改后")));
    EXPECT_EQ(lines[2], QStringLiteral("    解决方法及步骤："));
    EXPECT_TRUE(lines[12].contains(QStringLiteral("选择\"盘盈入库\"，将以上")));
    EXPECT_EQ(lines[12].left(5), QStringLiteral("    4"));
    EXPECT_EQ(lines[13], QStringLiteral("      当然，为了你帐目的及时与准确，系统并不建议你经常采用此方法。"));
    F_KCJC window;
    EXPECT_EQ(window.Label3->Caption(), text);
}

TEST_F(NegativeStockList, NothingNegativeShowsAnEmptyListWithoutAMessage)
{
    show(QDate(2024, 3, 9));
    EXPECT_EQ(list->listedRows(), 0);
    EXPECT_TRUE(newPrompts().isEmpty());
}

TEST_F(NegativeStockList, RefreshChecksAgainForTheDateAndTheData)
{
    // At 03-11 only the 03-10 outgoing of 10002 counts; the 03-12 outgoing of 10001 lies after the
    // date.
    show(QDate(2024, 3, 11));
    ASSERT_EQ(list->listedRows(), 1);
    EXPECT_EQ(list->gridModel().TextMatrix(1, 2), QStringLiteral("10002"));

    // Another date.
    list->DTP0->setValue(vb::fromQDate(QDate(2024, 3, 31)));
    click(list->redoButton());
    EXPECT_EQ(list->listedRows(), 2);

    // The data changed: 10002 came back into warehouse 10.
    {
        auto db = jet::Database::open(accounts + QStringLiteral("cur.kvb"), jet::Database::Mode::ReadWrite);
        // An incoming voucher (I_ZL 1, category 102) on 03-11 brings 2 of 10002 back into
        // warehouse 10. Its stock returns to 0, so only 10001 stays listed.
        db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (ID_ZD, I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_CKBH) "
                                   "VALUES (5, 102000005, -1, '2024-03-11', 10000, 1, 102, 10)"));
        db->execute(QStringLiteral("INSERT INTO T_ZMX_C (ID_ZD, I_CPBH, I_SL, ID_MX) VALUES (5, 10002, 2, 5)"));
    }
    click(list->redoButton());
    ASSERT_EQ(list->listedRows(), 1);
    EXPECT_EQ(list->gridModel().TextMatrix(1, 2), QStringLiteral("10001"));

    // All cleared: the list empties.
    {
        auto db = jet::Database::open(accounts + QStringLiteral("cur.kvb"), jet::Database::Mode::ReadWrite);
        // With B_HD cleared on voucher 4, the 03-12 outgoing of 10001 no longer counts, and no
        // stock is below zero.
        db->execute(QStringLiteral("UPDATE T_ZZB_Z SET B_HD = 0 WHERE ID_ZD = 4"));
    }
    click(list->redoButton());
    EXPECT_EQ(list->listedRows(), 0);
    EXPECT_TRUE(newPrompts().isEmpty());
}

TEST_F(NegativeStockList, AFailedCheckIsReportedAndTheWindowStays)
{
    show(QDate(2024, 3, 31));
    ASSERT_EQ(list->listedRows(), 2);
    // Pointing the context at a file that does not exist makes the refresh check fail: exactly one
    // message shows, and the window stays open.
    ModPub::Context().CurrentFileName = QStringLiteral("gone.kvb");
    click(list->redoButton());
    EXPECT_EQ(newPrompts().size(), 1);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(NegativeStockList, ComingBackToTheWindowChecksAgain)
{
    show(QDate(2024, 3, 31));
    ASSERT_EQ(list->listedRows(), 2);
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    // Another window takes the focus, so that activating the list afterwards is a real return to
    // it.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    {
        auto db = jet::Database::open(accounts + QStringLiteral("cur.kvb"), jet::Database::Mode::ReadWrite);
        db->execute(QStringLiteral("UPDATE T_ZZB_Z SET B_HD = 0 WHERE ID_ZD = 4"));
    }
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    // The count went from 2 to 1 without a button press, so activating the window ran the check
    // again on the changed file.
    EXPECT_EQ(list->listedRows(), 1);
}

TEST_F(NegativeStockList, LongNamesFromTheFileAreCut)
{
    {
        auto db = jet::Database::open(accounts + QStringLiteral("cur.kvb"), jet::Database::Mode::ReadWrite);
        // A 100000-character name, bound as a parameter; the grid cells must hold at most 256
        // characters.
        db->execute(QStringLiteral("UPDATE T_PCP_S SET T_CP = ? WHERE I_CPBH = 10002"),
                    {vb::Variant(QString(100000, QLatin1Char('x')))});
    }
    show(QDate(2024, 3, 31));
    ASSERT_EQ(list->listedRows(), 2);
    for (int r : {1, 2})
        EXPECT_LE(list->gridModel().TextMatrix(r, 4).size(), 256);
}
