#pragma once
// The preparation of a new accounts file that the wizard has copied from the
// current one (or from the template): the statements that empty its
// vouchers and, by choice, its base data, clear the in-use flags, and write
// its options row. Each routine opens its own connection on the new file
// (a name in the accounts folder), runs its statements one after the other
// with the given waits between them, and closes it. None handles an error:
// the first failing statement raises vb::Error, the ones before it stay done.
#include <QString>
#include <cstdint>
#include <functional>

namespace Wizard {

// The options row of the new file (T_SWXXM_S).
struct NewSetOptions {
    bool discount = false;       // price discount management: "3", else "1"
    int32_t qtyDecimals = 3;     // I_WXBH
    int32_t priceDecimals = 2;   // I_ZL
};

// A wait between two statements, in seconds; the window's waits let its
// messages through.
using Wait = std::function<void(double)>;

// A brand-new set: no vouchers, no products, no customers but number 10000.
void ClearToBlankSet(const QString &newFile, const NewSetOptions &options, const Wait &wait);
// The base data kept: no vouchers; products, customers and voucher
// categories marked as not in use (customer 10000 unchanged).
void KeepBaseDataOnly(const QString &newFile, const NewSetOptions &options, const Wait &wait);
void DropProducts(const QString &newFile, const NewSetOptions &options, const Wait &wait);
void DropCustomers(const QString &newFile, const NewSetOptions &options, const Wait &wait);
// Before the carry-over: the voucher tables emptied (in rebuild mode the
// template copy's base tables too) and the options row written.
void PrepareCarryOverTables(const QString &newFile, const NewSetOptions &options, bool isRebuild, const Wait &wait);

}  // namespace Wizard
