/*
 * Builds and runs the negative-stock query. It sums I_SL × I_ZL over the approved lines (B_HD
 * true) dated up to a day, per warehouse and product with its names, and keeps the groups whose
 * sum is at or below a threshold derived from the quantity decimals. The text forms inline the
 * date as #yyyy-MM-dd# and the threshold as text. NegativeStockSql takes both as parameters ?1 and
 * ?2, and CheckNegativeStock and the list window run it with those values.
 */
#include "account_services/wizard/NegativeStock.h"

#include "account_services/services/ModPub.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"

#include <cmath>

namespace Wizard {

namespace {

// The front and back of the text query: query() puts the WHERE clause between them and completes
// the HAVING comparison that kGroupBy leaves open.
const QString kSelect = QStringLiteral(
    "SELECT T_ZZB_Z.T_CKBH, T_SCK_S.T_CK, T_ZMX_C.I_CPBH, T_PCP_S.T_LB, T_PCP_S.T_CP, T_PCP_S.T_PP, T_PCP_S.T_XH,  "
    "Sum([I_SL]*[I_ZL])  AS SYSL , T_PCP_S.T_DW FROM (T_ZZB_Z INNER JOIN T_SCK_S ON T_ZZB_Z.T_CKBH = T_SCK_S.I_CKBH) "
    "INNER JOIN (T_ZMX_C INNER JOIN T_PCP_S ON T_ZMX_C.I_CPBH = T_PCP_S.I_CPBH) ON T_ZZB_Z.ID_ZD = T_ZMX_C.ID_ZD");
const QString kGroupBy = QStringLiteral(
    " GROUP BY T_ZZB_Z.T_CKBH, T_SCK_S.T_CK, T_PCP_S.T_LB, T_PCP_S.T_CP, T_PCP_S.T_PP, T_PCP_S.T_XH, T_PCP_S.T_DW, "
    "T_ZMX_C.I_CPBH  Having (((Sum([I_SL] * [I_ZL]))");

// beforeLessEqual lands just before "<= ", so NegativeStockQuery and NegativeStockListQuery differ
// only by one space there.
QString query(const QDate &date, int32_t qtyDecimals, const QString &beforeLessEqual)
{
    return kSelect + QStringLiteral(" Where (((T_ZZB_Z.B_HD) = True) And ((T_ZZB_Z.D_RQ) <= #") +
           date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("#))") + kGroupBy + beforeLessEqual +
           QStringLiteral("<= ") + NegativeStockThresholdText(qtyDecimals) + QStringLiteral("))");
}

}  // namespace

double NegativeStockThreshold(int32_t qtyDecimals)
{
    // For example, 2 decimals give -0.01, so a sum of -0.004 is not listed but -0.01 is; 0
    // decimals give -1.
    return -1.0 / std::pow(10.0, qtyDecimals);
}

QString NegativeStockThresholdText(int32_t qtyDecimals)
{
    // The same threshold written as SQL text by jet::sqlNumber, for the query forms that inline
    // it.
    return jet::sqlNumber(NegativeStockThreshold(qtyDecimals));
}

QString NegativeStockQuery(const QDate &date, int32_t qtyDecimals)
{
    return query(date, qtyDecimals, QStringLiteral(" "));
}

QString NegativeStockListQuery(const QDate &date, int32_t qtyDecimals)
{
    return query(date, qtyDecimals, QString());
}

QString NegativeStockSql()
{
    // Yes/no columns hold -1 for True; dates are ISO texts, compared as such.
    return QStringLiteral(
        "SELECT T_ZZB_Z.T_CKBH, T_SCK_S.T_CK, T_ZMX_C.I_CPBH, T_PCP_S.T_LB, T_PCP_S.T_CP, T_PCP_S.T_PP, "
        "T_PCP_S.T_XH, Sum([I_SL]*[I_ZL]) AS SYSL, T_PCP_S.T_DW "
        "FROM (T_ZZB_Z INNER JOIN T_SCK_S ON T_ZZB_Z.T_CKBH = T_SCK_S.I_CKBH) "
        "INNER JOIN (T_ZMX_C INNER JOIN T_PCP_S ON T_ZMX_C.I_CPBH = T_PCP_S.I_CPBH) ON T_ZZB_Z.ID_ZD = T_ZMX_C.ID_ZD "
        "WHERE T_ZZB_Z.B_HD = -1 AND T_ZZB_Z.D_RQ <= ?1 "
        "GROUP BY T_ZZB_Z.T_CKBH, T_SCK_S.T_CK, T_PCP_S.T_LB, T_PCP_S.T_CP, T_PCP_S.T_PP, T_PCP_S.T_XH, "
        "T_PCP_S.T_DW, T_ZMX_C.I_CPBH "
        "HAVING Sum([I_SL]*[I_ZL]) <= ?2");
}

bool CheckNegativeStock(const QString &fileName, const QDate &date, int32_t qtyDecimals)
{
    // Each call opens its own read-only connection and closes it before returning. The result is
    // true when the static recordset holds at least one row.
    auto file = jet::Connection::openDatabase(ModPub::GetConnString(fileName), jet::Connection::ConnectMode::Read);
    jet::Recordset rs;
    rs.open(NegativeStockSql(), file, jet::CursorType::Static, jet::LockType::Optimistic,
            {vb::Variant(date.toString(QStringLiteral("yyyy-MM-dd"))), vb::Variant(NegativeStockThreshold(qtyDecimals))});
    const bool found = rs.recordCount() >= 1;
    rs.close();
    file->close();
    return found;
}

}  // namespace Wizard
