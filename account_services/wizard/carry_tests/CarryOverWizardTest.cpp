// The carry-over driven through the real wizard: carry forward on the date
// page and the rebuild, on the small accounts files of the procedure's own
// tests, the new file checked after the wizard has closed (and so repaired
// and compacted it).
#include "../tests/WizardTestSupport.h"
#include "CarryFixture.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"

#include <QFileInfo>
#include <QTest>

namespace {

using namespace carrytest;

class CarriedByWizard : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // The carry date lies before today.
        vb::setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(10, 30)); });
    }

    // Carries the current file forward at `date` into "n.kvb"; true when the
    // wizard reached its completion page.
    bool carryForward(const QDate &date)
    {
        open();
        page0(QStringLiteral("n"));
        if (window->CurrentPage() != 1) return false;
        window->Opt[2]->setValue(true);
        next();
        window->DTPicker->setDate(date);
        next();
        return window->CurrentPage() == 4 && window->isVisible();
    }

    QStringList rows(const QString &file, const QString &sql) const
    {
        auto db = jet::Database::open(accounts + file, jet::Database::Mode::ReadOnly);
        jet::Statement st(db, sql);
        QStringList out;
        while (st.step()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i) values << vb::CStr(st.value(i));
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(CarriedByWizard, CarryForwardOnTheDatePage)
{
    current(fifoBook().fixture());
    ASSERT_TRUE(carryForward(QDate(2024, 6, 30))) << newPrompts().join('\n').toStdString();
    EXPECT_EQ(newPrompts().back(), QStringLiteral("新建或重建成功！在启动澄屿8800系统时可能提示帐目重整。请帐目重整后使用。"));
    next();  // 完成: the wizard closes
    EXPECT_FALSE(window->isVisible());

    const QString n = QStringLiteral("n.kvb");
    EXPECT_EQ(rows(n, QStringLiteral("SELECT ID_ZD, I_FLBH, I_PH, B_HS, S_SL, T_CKBH FROM T_ZZB_Z ORDER BY ID_ZD")),
              QStringList({"7|201|500000005|True|17|10", "8|102|500000006|True|17|10", "9|201|500000007|True|17|10",
                           "40|201|500000008|True|17|10", "41|101|1011000001|True|17|10",
                           "42|101|1011000002|True|17|10", "43|101|1011000003|True|13|10",
                           "44|101|1011000004|True|17|10", "45|101|1011000005|False|0|10",
                           "46|101|1012000008|True|17|20"}));
    // The opening quantities equal the stock on hand at the date.
    EXPECT_EQ(rows(n, QStringLiteral("SELECT z.T_CKBH, m.I_CPBH, Sum(m.I_SL) FROM T_ZMX_C m JOIN T_ZZB_Z z "
                                     "ON z.ID_ZD = m.ID_ZD WHERE z.I_FLBH = 101 GROUP BY 1, 2 ORDER BY 1, 2")),
              QStringList({"10|1001|6", "10|1002|8", "10|1003|5", "10|1004|2", "10|1005|4", "20|2001|3"}));
    expectSound(n);
}

TEST_F(CarriedByWizard, DataErrorClosesTheWizardAndLeavesNoFile)
{
    Book b;
    const int64_t in = b.voucher("2024-01-10", 1, 10);
    b.line(in, 1001, 5, 10, 1.7, 0);  // consumed after the date, by no voucher
    b.line(in, 1002, 2, 5, 0.85, 2);
    current(b.fixture());
    const QStringList before = accountsFolder();
    EXPECT_FALSE(carryForward(QDate(2024, 6, 30)));
    EXPECT_EQ(newPrompts().back(),
              QStringLiteral("结转帐目时发现原帐目中数据存在错误，请恢复原有帐目，并进行重整后再结转数据！"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(accountsFolder(), before);
}

TEST_F(CarriedByWizard, RebuildFromTheMaintenanceEntry)
{
    current(moneyBook().fixture());
    open(true);
    page0(QStringLiteral("r"), window->txt[0]->text());
    ASSERT_EQ(window->CurrentPage(), 4) << newPrompts().join('\n').toStdString();
    next();
    const QString r = QStringLiteral("r.kvb"), c = QStringLiteral("cur.kvb");
    // The day before the first goods voucher: every voucher is copied, with
    // its key; the base data come along.
    EXPECT_EQ(rows(r, QStringLiteral("SELECT ID_ZD, I_PH, D_RQ FROM T_ZZB_Z ORDER BY ID_ZD")),
              rows(c, QStringLiteral("SELECT ID_ZD, I_PH, D_RQ FROM T_ZZB_Z ORDER BY ID_ZD")));
    EXPECT_EQ(rows(r, QStringLiteral("SELECT I_PH, S_JE FROM T_ZZJ_Z ORDER BY I_PH")),
              rows(c, QStringLiteral("SELECT I_PH, S_JE FROM T_ZZJ_Z ORDER BY I_PH")));
    EXPECT_EQ(rows(r, QStringLiteral("SELECT I_CPBH, T_CP FROM T_PCP_S ORDER BY 1")),
              rows(c, QStringLiteral("SELECT I_CPBH, T_CP FROM T_PCP_S ORDER BY 1")));
    EXPECT_EQ(rows(r, QStringLiteral("SELECT I_KHBH, T_KHMC FROM T_IKH_S ORDER BY 1")),
              rows(c, QStringLiteral("SELECT I_KHBH, T_KHMC FROM T_IKH_S ORDER BY 1")));
    expectSound(r);
}

}  // namespace
