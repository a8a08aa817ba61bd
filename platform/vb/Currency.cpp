/*
 * Implements Currency's conversions and arithmetic on the raw count of ten-thousandths. Each
 * operation widens to 128-bit integers so sums and products cannot wrap, then narrows through
 * checked, which raises 6. Multiplication and division rescale by 10000 through divRound, which
 * rounds half to even.
 */
#include "platform/vb/Currency.h"
#include "platform/vb/Error.h"
#include <cmath>
#include <limits>

namespace vb {

namespace {
using i128 = __int128;

// The narrowing step for every 128-bit result; anything outside the int64_t range raises 6 instead
// of being truncated.
int64_t checked(i128 v)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        throw Error(err::Overflow);
    return static_cast<int64_t>(v);
}

// Divides rounding half to even.
i128 divRound(i128 num, i128 den)
{
    // Moves the sign onto num so that den is positive, the remainder can be compared with den, and
    // the rounding step below goes in num's direction.
    if (den < 0) { num = -num; den = -den; }
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0) { r = -r; }
    i128 twice = 2 * r;
    // A tie goes to the even quotient: 25/10 gives q=2, twice=10=den with q even, so 2; 35/10
    // gives 4; -25/10 truncates to -2 and stays -2.
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += (num < 0) ? -1 : 1;
    return q;
}
}  // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value)) throw Error(err::Overflow);
    double scaled = std::nearbyint(value * 10000.0);  // default rounding mode: half to even
    // The upper test uses >= because 2^63 is exactly representable as a double while the int64_t
    // maximum is not, and casting 2^63 would not fit.
    if (scaled >= 9223372036854775807.0 || scaled < -9223372036854775808.0) throw Error(err::Overflow);
    return fromRaw(static_cast<int64_t>(scaled));
}

Currency Currency::fromInt(int64_t value) { return fromRaw(checked(static_cast<i128>(value) * 10000)); }

Currency Currency::operator+(Currency o) const { return fromRaw(checked(static_cast<i128>(raw_) + o.raw_)); }
Currency Currency::operator-(Currency o) const { return fromRaw(checked(static_cast<i128>(raw_) - o.raw_)); }
Currency Currency::operator-() const { return fromRaw(checked(-static_cast<i128>(raw_))); }
Currency Currency::operator*(Currency o) const
{
    // The product of two raws carries 10^8 scale; dividing by 10000 restores it, e.g. 1.5 * 2.5:
    // 15000 * 25000 / 10000 = 37500, i.e. 3.75.
    return fromRaw(checked(divRound(static_cast<i128>(raw_) * o.raw_, 10000)));
}
Currency Currency::operator/(Currency o) const
{
    if (o.raw_ == 0) throw Error(err::DivisionByZero);
    // The dividend is scaled up by 10000 first so the quotient keeps four decimals: 1 / 3 gives
    // 10000 * 10000 / 30000 = 3333.33, rounded to 3333.
    return fromRaw(checked(divRound(static_cast<i128>(raw_) * 10000, o.raw_)));
}

}  // namespace vb
