#include "platform/vb/NumberText.h"
#include "platform/vb/Error.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vb::detail {

void Decimal::normalize()
{
    // Trailing zeros move into the exponent so the value stays the same: digits "01200" with
    // exponent -2 (12.00) becomes "12" with exponent 0.
    std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        digits.clear();
        exponent = 0;
        return;
    }
    digits.erase(0, lead);
    std::size_t last = digits.find_last_not_of('0');
    exponent += int(digits.size() - 1 - last);
    digits.erase(last + 1);
}

Decimal decimalOf(double value, int significant)
{
    // The language has no infinities nor NaN: an operation that would make one
    // overflows, so showing one does too.
    if (!std::isfinite(value)) throw Error(err::Overflow);
    Decimal d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // to_chars, not printf: the process locale (a user's decimal comma) must
    // never reach the digits.
    char buf[64];
    // With significant - 1 digits after the point, to_chars writes exactly `significant` rounded
    // digits; 1234.5 at 15 gives "1.23450000000000e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   significant - 1);
    // buf: d.dddddde[+-]xx
    const char *end = res.ptr;
    const char *e = std::find(static_cast<const char *>(buf), end, 'e');
    int exp10 = 0;
    // The '+' of the exponent is skipped because from_chars does not accept it.
    std::from_chars(e + 1 + (e[1] == '+'), end, exp10);
    for (const char *p = buf; p < e; ++p)
        if (*p != '.') d.digits.push_back(*p);
    // The digits are read as a whole number whose last digit stands at exp10 - (count - 1): 15
    // digits with exp10 3 give exponent -11, and normalize then turns "123450000000000" into
    // "12345" with exponent -1.
    d.exponent = exp10 - int(d.digits.size()) + 1;
    d.normalize();
    return d;
}

Decimal decimalOfInt(int64_t value)
{
    Decimal d;
    d.negative = value < 0;
    // Through unsigned so the most negative value has a magnitude.
    uint64_t mag = d.negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // normalize moves trailing zeros into the exponent (1200 becomes "12" with exponent 2), and
    // turns zero into empty digits.
    d.digits = std::to_string(mag);
    d.normalize();
    return d;
}

Decimal decimalOfCurrency(Currency value)
{
    Decimal d = decimalOfInt(value.raw());
    // The raw value is taken as ten-thousandths, so four places come off the exponent; a zero
    // keeps exponent 0.
    if (!d.isZero()) d.exponent -= 4;
    return d;
}

namespace {

// Adds one to a digit string, growing it on a carry out of the top digit.
void increment(std::string &digits)
{
    // Each 9 becomes 0 and carries leftward, so "199" gives "200" and "99" grows to "100".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

enum class Halves { AwayFromZero, ToEven };

Decimal roundAt(Decimal d, int places, Halves halves)
{
    d.normalize();
    // Nothing is rounded when the value has no more than `places` decimals.
    if (d.isZero() || -d.exponent <= places)
        return d;
    // For 1.2345 ("12345", exponent -4) at 2 places, drop is 2 and keep is 3, so "123" stays and
    // digits[3] is the first dropped digit.
    int drop = -d.exponent - places;
    int keep = int(d.digits.size()) - drop;
    // When the first dropped position lies left of every digit, the value is under a tenth of the
    // last kept place and rounds to zero, which keeps the sign.
    if (keep < 0) {
        Decimal zero;
        zero.negative = d.negative;
        return zero;
    }
    bool up;
    char first = d.digits[keep];
    if (halves == Halves::AwayFromZero) {
        up = first >= '5';
    } else {
        // Because the digits are normalized, any digit after the first dropped one is non-zero, so
        // only a lone 5 is an exact half. Ties go to the even kept digit: 0.125 at 2 places stays
        // 0.12 while 0.135 becomes 0.14; with nothing kept the tie rounds down.
        bool beyond = std::size_t(keep) + 1 < d.digits.size();  // normalized: a non-zero digit follows
        if (first != '5' || beyond)
            up = first > '5' || (first == '5' && beyond);
        else
            up = keep > 0 && ((d.digits[keep - 1] - '0') % 2 == 1);
    }
    std::string prefix = d.digits.substr(0, keep);
    if (up) increment(prefix);
    d.digits = prefix;
    // The prefix counts units of 10^-places. 0.995 at 2 places rounds "99" up to "100" with
    // exponent -2, and normalize then gives "1" with exponent 0.
    d.exponent = -places;
    d.normalize();
    return d;
}

}  // namespace

Decimal roundAwayFromZero(Decimal d, int places) { return roundAt(std::move(d), places, Halves::AwayFromZero); }
Decimal roundHalfEven(Decimal d, int places) { return roundAt(std::move(d), places, Halves::ToEven); }

std::string wholeDigits(const Decimal &d)
{
    if (d.isZero()) return {};
    // Returns digits padded with exponent zeros, or the digits left of the point; it is empty
    // below 1, so "12345" with exponent -4 gives "1".
    if (d.exponent >= 0) return d.digits + std::string(d.exponent, '0');
    int len = int(d.digits.size()) + d.exponent;
    return len <= 0 ? std::string() : d.digits.substr(0, len);
}

std::string fractionDigits(const Decimal &d, int places)
{
    std::string frac;
    if (!d.isZero() && d.exponent < 0) {
        int len = int(d.digits.size()) + d.exponent;
        // A negative len stands for zeros between the point and the first digit: "5" with exponent
        // -3 gives "005".
        frac = len < 0 ? std::string(-len, '0') + d.digits : d.digits.substr(len);
    }
    // Pads to `places` with zeros but never shortens; longer fractions come back whole.
    if (int(frac.size()) < places) frac.append(places - frac.size(), '0');
    return frac;
}

double toDouble(const Decimal &d)
{
    if (d.isZero()) return 0.0;
    // The conversion goes through text in "digits e exponent" form, so from_chars does it without
    // any process locale.
    std::string s = d.digits + "e" + std::to_string(d.exponent);
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // Out of range, a large magnitude overflows while a tiny one becomes zero.
    if (res.ec == std::errc::result_out_of_range) {
        if (d.leadingPower() > 0) throw Error(err::Overflow);
        v = 0;  // too small to show: the language reads it as zero
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        throw Error(err::Overflow);
    }
    return d.negative ? -v : v;
}

Currency toCurrency(const Decimal &in)
{
    Decimal d = roundHalfEven(in, 4);
    if (d.isZero()) return Currency();
    // After rounding, the exponent is at least -4: 1.5 ("15", exponent -1) shifts by 3 to a raw
    // value of 15000.
    int shift = d.exponent + 4;  // >= 0 after rounding
    // More than 19 digits cannot fit 64 bits; 128-bit arithmetic then checks the exact int64
    // limits.
    if (int(d.digits.size()) + shift > 19) throw Error(err::Overflow);
    __int128 v = 0;
    for (char c : d.digits) v = v * 10 + (c - '0');
    for (int i = 0; i < shift; ++i) v *= 10;
    if (d.negative) v = -v;
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        throw Error(err::Overflow);
    return Currency::fromRaw(int64_t(v));
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
int hexValue(QChar c)
{
    if (isDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// "&H"/"&O" whole numbers take the width of the smallest type that holds
// them, as the language's literals do: &HFFFF is the Integer -1.
std::optional<Decimal> radixValue(uint64_t v, int base)
{
    // Both limits are 65535. Values up to it are reinterpreted as 16-bit, so &HFFFF is -1 and
    // &H8000 is -32768; values up to 32 bits are reinterpreted as 32-bit, and wider values give
    // nullopt.
    const uint64_t max16 = base == 16 ? 0xFFFFu : 0177777u;
    if (v <= max16) return decimalOfInt(int16_t(uint16_t(v)));
    if (v <= 0xFFFFFFFFu) return decimalOfInt(int32_t(uint32_t(v)));
    return std::nullopt;
}

// Reads "&H..." / "&O..." at i (pointing at '&'). Advances i; nullopt when
// no digit follows or the value is too wide.
std::optional<Decimal> readRadix(const QString &s, qsizetype &i, bool *tooWide)
{
    if (i + 1 >= s.size()) return std::nullopt;
    QChar kind = s[i + 1].toUpper();
    int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (!base) return std::nullopt;
    qsizetype j = i + 2;
    uint64_t v = 0;
    bool any = false, wide = false;
    for (; j < s.size(); ++j) {
        int dv = hexValue(s[j]);
        if (dv < 0 || dv >= base) break;
        any = true;
        // Once another digit could overflow 64 bits the value is marked wide, but digits are still
        // consumed so i ends past the whole literal.
        if (v > (std::numeric_limits<uint64_t>::max() >> 4)) wide = true;
        v = v * base + dv;
    }
    if (!any) return std::nullopt;
    i = j;
    auto r = wide ? std::nullopt : radixValue(v, base);
    if (!r && tooWide) *tooWide = true;
    return r;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isCurrencySign(QChar c) { return c == QChar(0xFFE5) || c == QChar(0x00A5); }

}  // namespace

std::optional<Decimal> parseNumber(const QString &s)
{
    qsizetype i = 0, n = s.size();
    // Only spaces and tabs count as blanks here.
    auto skipBlanks = [&] { while (i < n && isBlank(s[i])) ++i; };
    skipBlanks();
    bool paren = false, negative = false, signSeen = false, currencySeen = false;
    if (i < n && s[i] == u'(') { paren = true; ++i; skipBlanks(); }
    // At most one sign and one currency sign, in either order and with blanks between them, may
    // come after an optional "(": "-￥1", "￥-1" and "( ￥ 5 )" all read.
    for (int k = 0; k < 2 && i < n; ++k) {
        if (!signSeen && (s[i] == u'-' || s[i] == u'+')) {
            signSeen = true;
            negative = s[i] == u'-';
            ++i;
            skipBlanks();
        } else if (!currencySeen && isCurrencySign(s[i])) {
            currencySeen = true;
            ++i;
            skipBlanks();
        }
    }
    Decimal d;
    if (i < n && s[i] == u'&') {
        auto r = readRadix(s, i, nullptr);
        if (!r) return std::nullopt;
        d = *r;
    } else {
        std::string digits;
        int fracCount = 0;
        bool any = false;
        // Commas after the first whole digit are skipped wherever they stand, so "1,234" and "1,2"
        // both read, as 1234 and 12.
        while (i < n && (isDigit(s[i]) || (s[i] == u',' && any))) {
            if (s[i] != u',') { digits.push_back(char(s[i].unicode())); any = true; }
            ++i;
        }
        if (i < n && s[i] == u'.') {
            ++i;
            while (i < n && isDigit(s[i])) {
                digits.push_back(char(s[i].unicode()));
                ++fracCount;
                any = true;
                ++i;
            }
        }
        if (!any) return std::nullopt;
        int exp10 = 0;
        // E or D starts an exponent; a letter without digits after it rejects the whole text.
        if (i < n && QStringLiteral("eEdD").contains(s[i])) {
            ++i;
            bool expNeg = false;
            if (i < n && (s[i] == u'+' || s[i] == u'-')) { expNeg = s[i] == u'-'; ++i; }
            if (i >= n || !isDigit(s[i])) return std::nullopt;
            long e = 0;
            while (i < n && isDigit(s[i])) {
                // Exponent digits past 100000 are still consumed but no longer accumulated, so e
                // cannot overflow.
                if (e < 100000) e = e * 10 + (s[i].unicode() - u'0');
                ++i;
            }
            exp10 = int(expNeg ? -e : e);
        }
        d.digits = digits;
        // "12.50E2" gives digits "1250", fracCount 2 and exponent 0; normalize turns that into
        // "125" with exponent 1.
        d.exponent = exp10 - fracCount;
        d.normalize();
    }
    skipBlanks();
    // A trailing sign is read only when no leading one came, so "5-" is -5.
    if (!signSeen && i < n && (s[i] == u'-' || s[i] == u'+')) {
        signSeen = true;
        negative = s[i] == u'-';
        ++i;
        skipBlanks();
    }
    if (paren) {
        // Parentheses exclude any sign, and they make the value negative.
        if (signSeen || i >= n || s[i] != u')') return std::nullopt;
        negative = true;
        ++i;
        skipBlanks();
    }
    if (i != n) return std::nullopt;
    // The sign flips rather than being set, so a negative radix value under "-" turns positive:
    // "-&HFFFF" is 1.
    if (negative) d.negative = !d.negative;
    if (d.isZero()) d.negative = false;
    return d;
}

Decimal parseVal(const QString &text)
{
    // Spaces, tabs and newlines are dropped everywhere first, so "1 2 3" reads as 123. The longest
    // leading number is read and the rest is ignored; text without digits gives zero, never
    // nullopt.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n') s.append(c);
    qsizetype i = 0, n = s.size();
    if (i < n && s[i] == u'&') {
        bool tooWide = false;
        auto r = readRadix(s, i, &tooWide);
        // A radix literal wider than 32 bits overflows; "&" without radix digits gives 0.
        if (tooWide) throw Error(err::Overflow);
        return r ? *r : Decimal();
    }
    Decimal d;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) { d.negative = s[i] == u'-'; ++i; }
    int fracCount = 0;
    while (i < n && isDigit(s[i])) d.digits.push_back(char(s[i++].unicode()));
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i])) { d.digits.push_back(char(s[i++].unicode())); ++fracCount; }
    }
    if (d.digits.empty()) return Decimal();
    int exp10 = 0;
    // Unlike in parseNumber, an exponent letter without digits is ignored, so "12e" reads as 12.
    if (i < n && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        bool expNeg = false;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) { expNeg = s[j] == u'-'; ++j; }
        if (j < n && isDigit(s[j])) {
            long e = 0;
            while (j < n && isDigit(s[j])) {
                if (e < 100000) e = e * 10 + (s[j].unicode() - u'0');
                ++j;
            }
            exp10 = int(expNeg ? -e : e);
        }
    }
    d.exponent = exp10 - fracCount;
    d.normalize();
    if (d.isZero()) d.negative = false;
    return d;
}

QString generalText(const Decimal &in, int significant)
{
    Decimal d = in;
    d.normalize();
    if (d.isZero()) return QStringLiteral("0");
    int p = d.leadingPower();
    std::string out = d.negative ? "-" : "";
    // p is the power of the first digit. With 15 significant digits, 1E+15 is written in
    // scientific form, 0.0001 as "0.0001" and 0.00001 as "1E-05"; the exponent gets at least two
    // digits.
    if (p < -4 || p >= significant) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += "." + d.digits.substr(1);
        out += p < 0 ? "E-" : "E+";
        const std::string power = std::to_string(std::abs(p));
        if (power.size() < 2) out += '0';
        out += power;
    } else {
        std::string whole = wholeDigits(d);
        out += whole.empty() ? "0" : whole;
        // The normalized digits have no trailing zeros, so the fraction never ends in 0: 1.50 is
        // written "1.5".
        int places = d.exponent < 0 ? -d.exponent : 0;
        if (places > 0) out += "." + fractionDigits(d, places);
    }
    return QString::fromLatin1(out.c_str());
}

}  // namespace vb::detail
