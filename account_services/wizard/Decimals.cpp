/*
 * Holds the quantity and unit-price decimal counts in two file-level values, both zero until a
 * setter runs.
 */
#include "account_services/wizard/Decimals.h"

namespace Wizard {

namespace {
int32_t qtyDecimals = 0;
int32_t priceDecimals = 0;
}  // namespace

int32_t QtyDecimals() { return qtyDecimals; }
void setQtyDecimals(int32_t v) { qtyDecimals = v; }
int32_t PriceDecimals() { return priceDecimals; }
void setPriceDecimals(int32_t v) { priceDecimals = v; }

}  // namespace Wizard
