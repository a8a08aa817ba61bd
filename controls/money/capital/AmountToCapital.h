#pragma once
// Amounts of money written in Chinese capital numerals, as bills and vouchers
// show them (壹仟零壹圆整 for 1001). Window-free: the capital-amount box and
// the record-set formatting of the XML data model share these tables and
// this conversion, so stored texts read the same wherever they were made.
#include "platform/vb/Currency.h"
#include <QString>

namespace money {

// Capital numeral of decimal digit d: character d (from 0).
inline constexpr char16_t CapitalDigits[] = u"零壹贰叁肆伍陆柒捌玖";
// Units of the places 10^15 down to 10^-2. The four "¤" stand where no unit
// above 仟亿 exists; hosts have stored texts carrying them, so they stay.
inline constexpr char16_t CapitalUnits[] = u"¤¤¤¤仟佰拾亿仟佰拾万仟佰拾圆角分";

// The capital text of the amount's absolute value, to the fen (half a fen
// rounds up): "零圆整" for amounts under half a fen, "整" after a whole
// yuan, no sign. The one amount without an absolute value, the smallest
// Currency value, raises the overflow error 6.
QString AmountToCapital(const vb::Currency &amount);

}  // namespace money
