#pragma once
// The carry-over and rebuild procedure: fills the new accounts file from the
// current one at the carry-over date. The wizard runs it last, after its
// preparation has emptied the new file's voucher tables and written its
// options row.
#include <QDate>
#include <QString>
#include <cstdint>

namespace Wizard {

// How the procedure ended. Only Success reaches the wizard's completion
// page; on every other exit the wizard removes the new file.
enum class CarryOverStatus {
    Success,         // the new file holds the carried accounts; final message shown
    NothingToCarry,  // nothing to carry; message shown, the wizard closes
    NegativeStock,   // negative stock at the date; message shown, the wizard goes back to its date page
    DataError,       // the stock walk found inconsistent data; message shown, the wizard closes
    Failed,          // no last voucher after a tax-group opening voucher; the wizard closes
};

struct CarryOverRequest {
    bool isRebuild = false;   // rebuild from the template instead of carrying over
    QString newFileName;      // the new accounts file, a file name in BackWay
    QDate date;               // the carry-over date D
    int32_t qtyDecimals = 2;  // decimals of quantities, 0 to 9
};

// Runs the procedure on BackWay + request.newFileName from BackWay +
// CurrentFileName of the account-set context. Messages go through the
// message service; the waiting window's process id is stored in waitingPid
// as soon as it starts, so that the caller can end it when an error passes.
// A database error is thrown as vb::Error and reaches the wizard's failure
// report.
CarryOverStatus CarryOverAccounts(const CarryOverRequest &request, int32_t &waitingPid);

// The new file's default tax rate in percent: the first column of the first
// row of T_MSLSZ_S, 17 when the table is empty.
float GetTaxRate(const QString &newFileName);

}  // namespace Wizard
