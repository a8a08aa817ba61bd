#pragma once
// The carry-over and rebuild procedure: fills the new accounts file from the
// current one at the carry-over date. The wizard runs it last, after its
// preparation has emptied the new file's voucher tables and written its
// options row.
#include "platform/vb/Variant.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace jet {
class Connection;
}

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
    // Called once the new file is written whole and closed, before the
    // success message: the wizard gives the set its name here, so that a
    // set that cannot take it is never announced as made. An error it
    // raises leaves the procedure as a database error does.
    std::function<void()> beforeSuccess;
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

// The rules of the procedure's numbers, shared by its steps.

// The smallest quantity step for `decimals` decimals: 1 for 0, else
// 1 / 10^decimals (0.001 for 3), the double nearest that decimal number.
double MinUnit(int32_t decimals);

// The quantity tolerance of the carry-over: 0.6 x MinUnit (0.0006 for 3
// decimals, 0.6 for 0), the double nearest that decimal number, so that the
// value a statement compares with and the value the program compares with are
// the same number. Remainders below it are not carried.
double CarryThreshold(int32_t qtyDecimals);

// The bound of negative stock at the carry-over date: -1 / 10^decimals
// (-1 for 0 decimals, -0.001 for 3); a product whose stock is at most this is
// negative.
double NegativeStockBound(int32_t qtyDecimals);

// The tax rate in whole percent of a line with unit cost S_QSJJ (without tax)
// and tax part S_HSJJ: 100 x S_HSJJ / S_QSJJ rounded half to even (12.5 gives
// 12, 37.5 gives 38), kept as a 32-bit float; 0 when S_QSJJ is 0. A Null
// value raises "invalid use of Null" (94).
float LineTaxRate(const vb::Variant &S_QSJJ, const vb::Variant &S_HSJJ);

// Adds `term` to a running sum that is kept as a 32-bit float: the addition
// is made in double precision and the result rounded to the float.
float AddToSingleSum(float sum, double term);

// An incoming line dated after the carry-over date, as the split costing
// reads it (a Null value raises 94 when the walk reaches it).
struct LaterIncomingLine {
    vb::Variant I_SL, S_QSJJ, S_HSJJ;
};

struct SplitLineCost {
    double S_QSJJ = 0;  // unit cost of the carried share, without tax
    double S_HSJJ = 0;  // its tax part
    float costSum = 0;  // cost of the later share, taken from the incoming lines
    float taxSum = 0;
};

// The unit costs of the carried share of an outgoing line (quantity outI_SL
// at outS_QSJJ / outS_HSJJ) of which `carried` came from the stock at the
// carry-over date: the rest, the later share, is costed first in first out
// from `incoming`, whole lines while they fit, then the part that is left;
// each running sum is rounded to a float after every addition. The walk goes
// on while the later share exceeds `threshold`. nullopt when the incoming
// lines run out first (the file's remaining quantities do not match its
// vouchers).
std::optional<SplitLineCost> CostOfSplitLine(double outI_SL, double outS_QSJJ, double outS_HSJJ, double carried,
                                             const std::vector<LaterIncomingLine> &incoming, double threshold);

// The number I_PH of the next opening voucher (category 101) of warehouse
// `warehouse`: the highest such number in the new file plus one; when the new
// file holds none, the highest in the current file plus one; when neither
// does, the number written "101", the warehouse, "00001" (1011200001 for
// warehouse 12). `newFile` is the new file's connection, `currentFile` the
// current file's.
int64_t NextOpeningStockNumber(jet::Connection &newFile, jet::Connection &currentFile, int64_t warehouse);

}  // namespace Wizard
