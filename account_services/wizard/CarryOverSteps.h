#pragma once
// What the steps of the carry-over share while one run lasts: the two
// connections (the current file also attached to the new file's connection,
// so that one statement reads the one and writes the other), the date, the
// tolerance and the key counter of the new goods vouchers. Private to the
// procedure's own files.
#include "account_services/wizard/CarryOver.h"
#include "platform/jet/Connection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <vector>

namespace Wizard::carry {

// The alias under which the current file is attached to the new file's
// connection; its tables are read as "cur.<table>".
inline const QString kCurrentAlias = QStringLiteral("cur");

// The fixed values of every opening voucher.
inline const QString kOperator = QStringLiteral("管理员");
inline const QString kOpeningNote = QStringLiteral("转库");
constexpr int32_t kOpeningCategory = 101;
constexpr int32_t kOpeningCustomer = 10000;

// One warehouse and product of the current file's approved goods lines dated
// up to D: the stock movement, the sum of I_SL x I_ZL, and the part of it
// that lines after D consumed, the sum of I_SL x I_ZL - T_SY. One reading of
// the lines serves both the negative-stock check and the carry of that part.
struct StockAtDate {
    vb::Variant warehouse, product, movement, consumedLater;
};

// Lets the window repaint while a step adds rows, at most every 50 ms: the
// yield costs more than adding a row, so once a row would be most of the run.
class RepaintPacer {
public:
    void operator()();

private:
    QElapsedTimer since_;
};

struct Run {
    jet::Connection &newFile;      // every statement that writes runs here
    jet::Connection &currentFile;  // the current file on its own, read-only
    QDate date;                    // the carry-over date D
    QString isoDate;               // D as the files store dates ("YYYY-MM-DD")
    int32_t qtyDecimals = 0;
    double threshold = 0;          // CarryThreshold(qtyDecimals)
    float defaultTaxRate = 17;     // the new file's default tax rate
    int64_t nextGoodsKey = 1;      // the key the next opening voucher takes
    std::vector<StockAtDate> stock;  // in order of warehouse and product
    RepaintPacer repaint;
};

// The stock at D of every warehouse and product, in their order.
std::vector<StockAtDate> ReadStockAtDate(Run &run);

// One tax group of the current file: a warehouse, the tax flag and the rate.
struct TaxGroup {
    vb::Variant warehouse, taxIncluded, rate;
};

// The first-in-first-out carry of the stock consumed after D. False after its
// data-error exit (the message shown); the caller then ends the run.
bool CarryForwardFifoStock(Run &run);

// The tax-group opening vouchers, the vouchers after D, the balances and
// opening money vouchers, the stock and balance copies and the in-use flags.
// False when an opening voucher's key could not be read back after its
// insert: the run then ends as failed.
bool CarryLaterVouchersAndBalances(Run &run, const std::vector<TaxGroup> &groups);

// A whole number read from a file: a Null or a non-number raises as the
// language's conversions do.
int64_t wholeNumber(const vb::Variant &value);

}  // namespace Wizard::carry
