#pragma once
// The quantity and unit-price decimals of the account set the wizard makes:
// one pair for the library, beside the account-set context. The wizard's
// page 0 sets them; the negative-stock check and list and the carry-over
// read them.
#include <cstdint>

namespace Wizard {

int32_t QtyDecimals();
void setQtyDecimals(int32_t v);
int32_t PriceDecimals();
void setPriceDecimals(int32_t v);

}  // namespace Wizard
