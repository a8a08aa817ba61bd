#pragma once
// Decimal digit strings behind the run time's number texts: the parser that
// CDbl, CCur and IsNumeric share, Val's reader, and exact decimal rounding for
// Format and CStr. Internal to the run time; other folders use Conversions.h
// and Format.h.
#include "platform/vb/Currency.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace vb::detail {

// value = (negative ? -1 : 1) * digits * 10^exponent. digits holds ASCII
// digits without leading zeros; it is empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
    // Strips leading zeros and moves trailing zeros into the exponent.
    void normalize();
    // Power of ten of the leading digit (zero: 0).
    int leadingPower() const { return digits.empty() ? 0 : int(digits.size()) - 1 + exponent; }
};

// Up to `significant` significant digits of a double, correctly rounded (15
// for Double, 7 for Single, as the language shows them), never through the
// process locale. An infinity or NaN raises 6, as the language overflows
// before it could hold one.
Decimal decimalOf(double value, int significant);
Decimal decimalOfInt(int64_t value);
Decimal decimalOfCurrency(Currency value);

// Rounds to `places` digits after the point (may be negative); halves go
// away from zero or to the even neighbour.
Decimal roundAwayFromZero(Decimal d, int places);
Decimal roundHalfEven(Decimal d, int places);

// The whole part as digits ("" for a zero whole part) and the fraction as
// exactly `places` digits. d must already be rounded to `places`.
std::string wholeDigits(const Decimal &d);
std::string fractionDigits(const Decimal &d, int places);

// Double nearest to d; raises 6 (overflow) when out of range.
double toDouble(const Decimal &d);
// Currency rounded half to even at the fourth place; raises 6 when out of range.
Currency toCurrency(const Decimal &d);

// Reads a whole text as a number the way the language's locale-aware
// conversions do, with this system's fixed regional settings: blanks around,
// a leading or trailing sign or parentheses, the currency sign "￥" (also
// "¥"), digit grouping "," in the whole part, decimal point ".", an exponent
// E/D, or a "&H"/"&O" whole number. nullopt when the text is no number.
std::optional<Decimal> parseNumber(const QString &text);

// The language's Val: blanks, tabs and line feeds are dropped wherever they
// are, then the longest leading number is read ("&H"/"&O" included).
Decimal parseVal(const QString &text);

// Text of a number as CStr shows it: at most `significant` significant
// digits, "1E-05" / "1.5E+15" outside 1E-04 .. 10^significant.
QString generalText(const Decimal &d, int significant);

}  // namespace vb::detail
