// The statement that finds negative stock, and the wizard's check on it.
#include "WizardTestSupport.h"
#include "account_services/wizard/NegativeStock.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Conversions.h"

#include <QLocale>

using namespace wizardtest;

namespace {

// One stock movement for the fixture file. The sign of quantity alone decides the direction.
// approved defaults to true, so only an unapproved movement needs a fifth value.
struct Movement {
    int warehouse;
    int product;
    double quantity;  // signed: below zero goes out
    const char *date;
    bool approved = true;
};

// An accounts file whose goods vouchers are the movements, one line each.
data::AccountsFixture stockFile(const QList<Movement> &moves)
{
    // Each movement becomes one voucher header and one voucher line, both keyed by the same id.
    QList<data::Row> headers, lines;
    int id = 1;
    for (const Movement &m : moves) {
        // Zero counts as incoming. The line keeps the size and the header keeps the sign. For
        // -0.5, dir is -1, I_SL is 0.5 and I_ZL is -1, so Sum([I_SL]*[I_ZL]) gives back -0.5.
        const int dir = m.quantity < 0 ? -1 : 1;
        headers << data::Row{id, 100000000 + id, m.approved, vb::Variant(QString::fromLatin1(m.date)), 10000, dir,
                             dir > 0 ? 102 : 201, m.warehouse};
        lines << data::Row{id, m.product, m.quantity * dir, id};
        ++id;
    }
    // Starts from the current set, so only the warehouses and products that set lists survive the
    // statement's inner joins.
    return currentSet()
        .rows(QStringLiteral("T_ZZB_Z"),
              {QStringLiteral("ID_ZD"), QStringLiteral("I_PH"), QStringLiteral("B_HD"), QStringLiteral("D_RQ"),
               QStringLiteral("I_KHBH"), QStringLiteral("I_ZL"), QStringLiteral("I_FLBH"), QStringLiteral("T_CKBH")},
              headers)
        .rows(QStringLiteral("T_ZMX_C"),
              {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH"), QStringLiteral("I_SL"), QStringLiteral("ID_MX")}, lines);
}

class NegativeStock : public WizardTest {
protected:
    // The warehouse/product pairs reported at the date, as "W/P".
    QStringList reported(const QList<Movement> &moves, const QDate &date, int decimals)
    {
        // Every call in a test writes to s.kvb, so the previous call's file is removed first.
        QFile::remove(accounts + QStringLiteral("s.kvb"));
        current(stockFile(moves), QStringLiteral("s.kvb"));
        jet::Connection c(ModPub::GetConnString(QStringLiteral("s.kvb")));
        c.open();
        jet::Recordset rs;
        // The statement takes two parameters in order: the date as yyyy-MM-dd text, then the
        // threshold that NegativeStockThreshold derives from the decimals.
        rs.open(Wizard::NegativeStockSql(), c, jet::CursorType::Static, jet::LockType::ReadOnly,
                {vb::Variant(date.toString(QStringLiteral("yyyy-MM-dd"))),
                 vb::Variant(Wizard::NegativeStockThreshold(decimals))});
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << vb::CStr(rs.fields(QStringLiteral("T_CKBH")).value()) + QLatin1Char('/') +
                       vb::CStr(rs.fields(QStringLiteral("I_CPBH")).value());
        rs.close();
        c.close();
        // Each case also checks that the wizard's own check answers true exactly when the
        // statement lists at least one pair.
        EXPECT_EQ(Wizard::CheckNegativeStock(QStringLiteral("s.kvb"), date, decimals), !out.isEmpty());
        return out;
    }
};

}  // namespace

TEST(NegativeStockQuery, IsTheSystemsStatementWithThePlainDecimalThreshold)
{
    const QDate d(2024, 3, 5);
    // At 2 decimals the Having clause compares against -0.01: one step of the last decimal, below
    // zero.
    EXPECT_EQ(Wizard::NegativeStockQuery(d, 2),
              QStringLiteral(
                  "SELECT T_ZZB_Z.T_CKBH, T_SCK_S.T_CK, T_ZMX_C.I_CPBH, T_PCP_S.T_LB, T_PCP_S.T_CP, T_PCP_S.T_PP, "
                  "T_PCP_S.T_XH,  Sum([I_SL]*[I_ZL])  AS SYSL , T_PCP_S.T_DW FROM (T_ZZB_Z INNER JOIN T_SCK_S ON "
                  "T_ZZB_Z.T_CKBH = T_SCK_S.I_CKBH) INNER JOIN (T_ZMX_C INNER JOIN T_PCP_S ON T_ZMX_C.I_CPBH = "
                  "T_PCP_S.I_CPBH) ON T_ZZB_Z.ID_ZD = T_ZMX_C.ID_ZD Where (((T_ZZB_Z.B_HD) = True) And "
                  "((T_ZZB_Z.D_RQ) <= #2024-03-05#)) GROUP BY T_ZZB_Z.T_CKBH, T_SCK_S.T_CK, T_PCP_S.T_LB, "
                  "T_PCP_S.T_CP, T_PCP_S.T_PP, T_PCP_S.T_XH, T_PCP_S.T_DW, T_ZMX_C.I_CPBH  Having "
                  "(((Sum([I_SL] * [I_ZL])) <= -0.01))"));
    // The list window's form differs only before "<=".
    QString list = Wizard::NegativeStockQuery(d, 2);
    // Only the spacing before "<=" is changed, so the comparison shows that nothing else differs
    // between the two forms.
    list.replace(QStringLiteral("])) <= "), QStringLiteral("]))<= "));
    EXPECT_EQ(Wizard::NegativeStockListQuery(d, 2), list);

    // A decimal-comma locale changes nothing.
    const QLocale before;
    // German formats numbers with a decimal comma. The threshold text goes into the statement, so
    // it must keep a point whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        int decimals;
        const char *text;
    } thresholds[] = {{0, "-1"}, {1, "-0.1"}, {2, "-0.01"}, {3, "-0.001"}, {5, "-0.00001"}, {9, "-0.000000001"}};
    for (const auto &c : thresholds) {
        EXPECT_EQ(Wizard::NegativeStockThresholdText(c.decimals), QString::fromLatin1(c.text)) << c.decimals;
        EXPECT_TRUE(Wizard::NegativeStockQuery(d, c.decimals).endsWith(QStringLiteral(" <= ") + c.text + "))"));
    }
    // Restores the default locale so later tests do not run under German.
    QLocale::setDefault(before);
}

TEST_F(NegativeStock, ReportsStockBelowZeroByAtLeastOneStep)
{
    const QDate d(2024, 3, 31);
    // Thresholds by decimals: a whole unit at 0 decimals, 0.01 at 2.
    EXPECT_EQ(reported({{10, 10001, -1, "2024-03-01"}}, d, 0), QStringList{"10/10001"});
    EXPECT_EQ(reported({{10, 10001, -0.5, "2024-03-01"}}, d, 0), QStringList{});
    // With 2 decimals the threshold is -0.01: -0.01 is reported, and -0.005 stays above it.
    EXPECT_EQ(reported({{10, 10001, -0.01, "2024-03-01"}}, d, 2), QStringList{"10/10001"});
    EXPECT_EQ(reported({{10, 10001, -0.005, "2024-03-01"}}, d, 2), QStringList{});
    // Up to and including the date; unapproved vouchers count nowhere.
    EXPECT_EQ(reported({{10, 10001, -2, "2024-03-31"}}, d, 0), QStringList{"10/10001"});
    // A movement one day after the date is not counted.
    EXPECT_EQ(reported({{10, 10001, -2, "2024-04-01"}}, d, 0), QStringList{});
    // The unapproved -6 is skipped and only the +5 counts, so nothing is reported.
    EXPECT_EQ(reported({{10, 10001, 5, "2024-03-01"}, {10, 10001, -6, "2024-03-02", false}}, d, 0), QStringList{});
    // The unapproved +5 is skipped, so the approved -3 alone leaves stock at -3, which is
    // reported.
    EXPECT_EQ(reported({{10, 10001, 5, "2024-03-01", false}, {10, 10001, -3, "2024-03-02"}}, d, 0),
              QStringList{"10/10001"});
    // A warehouse or product the file lacks drops out of the join.
    EXPECT_EQ(reported({{12, 10001, -3, "2024-03-01"}, {10, 19999, -3, "2024-03-01"}}, d, 0), QStringList{});
    // Negative in one warehouse, positive in the other.
    EXPECT_EQ(reported({{10, 10001, 5, "2024-03-01"}, {11, 10001, -2, "2024-03-01"}}, d, 0),
              QStringList{"11/10001"});
}

TEST_F(NegativeStock, AnUnreadableFileIsAnErrorNotAnAnswer)
{
    // Without the warehouse table the statement cannot run.
    current(currentSet().drop(QStringLiteral("T_SCK_S")));
    // The check throws instead of answering false, so a broken file is never read as having no
    // negative stock.
    EXPECT_THROW(Wizard::CheckNegativeStock(QStringLiteral("cur.kvb"), QDate(2024, 3, 31), 2), vb::Error);
    // A file that does not exist throws as well.
    EXPECT_THROW(Wizard::CheckNegativeStock(QStringLiteral("none.kvb"), QDate(2024, 3, 31), 2), vb::Error);
}
