#pragma once
// Negative stock at a date: the warehouse and product rows whose approved
// stock movement up to and including the date lies below zero by at least
// one unit of the smallest quantity step. The wizard refuses to carry an
// account set forward while such rows exist, and the negative-stock list
// shows them.
#include <QDate>
#include <QString>
#include <cstdint>

namespace Wizard {

// The threshold of the check, -1 / 10^qtyDecimals ("-1", "-0.01", "-0.001").
double NegativeStockThreshold(int32_t qtyDecimals);
// The threshold as plain decimal text, never with an exponent, in any locale.
QString NegativeStockThresholdText(int32_t qtyDecimals);

// The statement as the system writes it in the database engine's dialect of
// the accounts files on Windows, with the date and the threshold in its text.
// The list window's form has no blank before "<=" in the HAVING clause.
QString NegativeStockQuery(const QDate &date, int32_t qtyDecimals);
QString NegativeStockListQuery(const QDate &date, int32_t qtyDecimals);

// The same statement as it runs here: the date (ISO text) is parameter 1
// and the threshold parameter 2. Columns T_CKBH, T_CK, I_CPBH, T_LB, T_CP,
// T_PP, T_XH, SYSL, T_DW.
QString NegativeStockSql();

// True when the accounts file `fileName` (a name in the accounts folder)
// shows negative stock at `date`. Any error opening or reading the file is
// raised (vb::Error): an unreadable file never passes for one without
// negative stock.
bool CheckNegativeStock(const QString &fileName, const QDate &date, int32_t qtyDecimals);

}  // namespace Wizard
