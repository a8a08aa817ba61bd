#pragma once
// Currency: a 64-bit whole number of ten-thousandths, with checked arithmetic
// (overflow raises run-time error 6).
#include <QString>
#include <compare>
#include <cstdint>

namespace vb {

class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.raw_ = tenThousandths; return c; }
    // Rounds half to even at the fourth decimal; raises 6 when out of range.
    static Currency fromDouble(double value);
    static Currency fromInt(int64_t value);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / 10000.0; }

    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency operator*(Currency o) const;   // product rounded half to even
    Currency operator/(Currency o) const;   // raises 11 on a zero divisor
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }

    constexpr auto operator<=>(const Currency &) const = default;

private:
    int64_t raw_ = 0;
};

}  // namespace vb
