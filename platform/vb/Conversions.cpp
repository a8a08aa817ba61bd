/*
 * Converts Variants between the language's types and carries out arithmetic and comparison on
 * them, raising Error with the language's codes rather than returning a special value. Conversions
 * to whole numbers go through toWhole, which switches on the Variant's type and passes floating
 * values to wholeInRange for rounding and the range check. Text is parsed by numberText, which
 * turns a failed parse into TypeMismatch. The converters raise InvalidUseOfNull on Null, while
 * Concat, Compare and the Variant arithmetic return a Null or no result instead.
 */
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include "platform/vb/NumberText.h"
#include "platform/vb/Strings.h"
#include <cfloat>
#include <cmath>
#include <limits>

namespace vb {

namespace {

// Marked noreturn so that the switch cases which call it need no return or break after it.
[[noreturn]] void raise(int number) { throw Error(number); }

// The language never holds an infinity or NaN: the operation that would make
// one overflows. A value from outside that is one overflows here in the same way.
double finite(double v)
{
    if (!std::isfinite(v)) raise(err::Overflow);
    return v;
}

detail::Decimal numberText(const QString &s)
{
    auto d = detail::parseNumber(s);
    if (!d) raise(err::TypeMismatch);
    return *d;
}

// Rounds first and then range-checks the rounded value. For int16_t, 32767.4 gives 32767, but
// 32767.5 rounds to 32768 and overflows; 2.5 gives 2 and 3.5 gives 4.
template <class T> T wholeInRange(double v)
{
    if (!std::isfinite(v)) raise(err::Overflow);
    double r = std::nearbyint(v);  // the default rounding mode sends halves to the even neighbour
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        raise(err::Overflow);
    return T(r);
}

// For int16_t, a Long of 40000 raises Overflow, while -32768 passes.
template <class T> T wholeInRange(int64_t v)
{
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) raise(err::Overflow);
    return T(v);
}

// Empty gives 0 and True gives -1; Byte and Integer are converted without a range check, and every
// wider or floating type goes through wholeInRange. Text is parsed into a number, then rounded and
// checked like a Double.
template <class T> T toWhole(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return v.asBoolean() ? T(-1) : T(0);
    case VarType::Byte: return T(v.asByte());
    case VarType::Integer: return T(v.asInteger());
    case VarType::Long: return wholeInRange<T>(int64_t(v.asLong()));
    case VarType::LongLong: return wholeInRange<T>(v.asLongLong());
    case VarType::Single: return wholeInRange<T>(double(v.asSingle()));
    case VarType::Double: return wholeInRange<T>(v.asDouble());
    case VarType::Currency: return wholeInRange<T>(v.asCurrency().toDouble());
    case VarType::Date: return wholeInRange<T>(v.asDate().serial);
    case VarType::String: return wholeInRange<T>(detail::toDouble(numberText(v.asString())));
    default: raise(err::TypeMismatch);
    }
}

bool isIntegral(VarType t)
{
    return t == VarType::Boolean || t == VarType::Byte || t == VarType::Integer || t == VarType::Long
        || t == VarType::LongLong;
}

// Returns 0 for any type not listed, which is how Compare treats Empty as 0.
int64_t integralValue(const Variant &v)
{
    switch (v.type()) {
    case VarType::Boolean: return v.asBoolean() ? -1 : 0;
    case VarType::Byte: return v.asByte();
    case VarType::Integer: return v.asInteger();
    case VarType::Long: return v.asLong();
    case VarType::LongLong: return v.asLongLong();
    default: return 0;
    }
}

}  // namespace

int16_t CInt(const Variant &v) { return toWhole<int16_t>(v); }
int16_t CInt(double v) { return wholeInRange<int16_t>(v); }
int32_t CLng(const Variant &v) { return toWhole<int32_t>(v); }
int32_t CLng(double v) { return wholeInRange<int32_t>(v); }

double CDbl(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    // These integral types go through integralValue, so True becomes -1.0.
    case VarType::Boolean: case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::LongLong:
        return double(integralValue(v));
    case VarType::Single: return finite(v.asSingle());
    case VarType::Double: return finite(v.asDouble());
    case VarType::Currency: return v.asCurrency().toDouble();
    case VarType::Date: return finite(v.asDate().serial);
    case VarType::String: return detail::toDouble(numberText(v.asString()));
    default: raise(err::TypeMismatch);
    }
}

float CSng(const Variant &v)
{
    // A Single is returned as stored. Anything else goes through CDbl and must then fit a float: a
    // Double of 1e39 raises Overflow, while 1e38 converts.
    if (v.type() == VarType::Single) return v.asSingle();
    double d = CDbl(v);
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) raise(err::Overflow);
    return float(d);
}

Currency CCur(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return Currency();
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::LongLong:
        return Currency::fromInt(integralValue(v));
    // A Single goes through a 7-digit decimal, the same precision CStr uses for a Single, rather
    // than through its value widened to double.
    case VarType::Single: return detail::toCurrency(detail::decimalOf(v.asSingle(), 7));
    case VarType::Double: return Currency::fromDouble(v.asDouble());
    case VarType::Currency: return v.asCurrency();
    case VarType::Date: return Currency::fromDouble(v.asDate().serial);
    case VarType::String: return detail::toCurrency(numberText(v.asString()));
    default: raise(err::TypeMismatch);
    }
}

bool CBool(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return false;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return v.asBoolean();
    // Tested on the raw value, so any nonzero amount, however small, is True.
    case VarType::Currency: return v.asCurrency().raw() != 0;
    case VarType::String: {
        // Text is trimmed, then matched against True or False in any letter case; otherwise it
        // must parse as a number, where nonzero is True and unparsable text raises TypeMismatch.
        QString s = Trim(v.asString());
        if (s.compare(u"True", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"False", Qt::CaseInsensitive) == 0) return false;
        return !numberText(s).isZero();
    }
    default:
        // Remaining numeric types and Date are True when their CDbl value is nonzero.
        if (v.isNumberType() || v.type() == VarType::Date) return CDbl(v) != 0;
        raise(err::TypeMismatch);
    }
}

DateValue CDate(const Variant &v)
{
    switch (v.type()) {
    case VarType::Date: return v.asDate();
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::String: {
        auto d = parseDate(v.asString());
        if (!d) raise(err::TypeMismatch);
        return *d;
    }
    // Empty and Boolean become serials 0 and -1 without the isValidDateSerial check that other
    // numbers must pass.
    case VarType::Empty: case VarType::Boolean:
        return DateValue{CDbl(v)};
    default: {
        if (!v.isNumberType()) raise(err::TypeMismatch);
        double serial = CDbl(v);
        if (!isValidDateSerial(serial)) raise(err::Overflow);
        return DateValue{serial};
    }
    }
}

// A Double is shown with 15 significant digits and a Single with 7.
QString CStr(double v) { return detail::generalText(detail::decimalOf(v, 15), 15); }
QString CStr(float v) { return detail::generalText(detail::decimalOf(v, 7), 7); }
QString CStr(int32_t v) { return QString::number(v); }
QString CStr(int64_t v) { return QString::number(v); }

QString CStr(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return v.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::LongLong:
        return QString::number(integralValue(v));
    case VarType::Single: return CStr(v.asSingle());
    case VarType::Double: return CStr(v.asDouble());
    case VarType::Currency: return detail::generalText(detail::decimalOfCurrency(v.asCurrency()), 19);
    case VarType::Date: return dateText(v.asDate());
    case VarType::String: return v.asString();
    case VarType::ByteArray: {
        // The language keeps strings as UTF-16, so bytes become units pairwise.
        QByteArray b = v.asBytes();
        QString s;
        s.reserve((b.size() + 1) / 2);
        for (qsizetype i = 0; i < b.size(); i += 2) {
            char16_t lo = uint8_t(b[i]);
            char16_t hi = i + 1 < b.size() ? uint8_t(b[i + 1]) : 0;
            s.append(QChar(char16_t(lo | (hi << 8))));
        }
        return s;
    }
    // An Error value holding 5 gives the text "Error 5".
    case VarType::Error: return QStringLiteral("Error ") + QString::number(v.asErrorCode());
    default: raise(err::TypeMismatch);
    }
}

double Val(const QString &text) { return detail::toDouble(detail::parseVal(text)); }

bool IsNumeric(const Variant &v)
{
    switch (v.type()) {
    // Empty and Boolean count as numeric, and text counts when it parses as a number.
    case VarType::Empty: case VarType::Boolean: return true;
    case VarType::String: return detail::parseNumber(v.asString()).has_value();
    default: return v.isNumberType();
    }
}

bool IsDate(const Variant &v)
{
    if (v.type() == VarType::Date) return true;
    if (v.type() == VarType::String) return parseDate(v.asString()).has_value();
    return false;
}

double Int(double v) { return std::floor(finite(v)); }
double Fix(double v) { return std::trunc(finite(v)); }

// digits == 0 rounds with nearbyint. Otherwise the value is scaled, rounded and scaled back:
// Round(0.125, 2) scales to 12.5, rounds to 12 and gives 0.12. If scaling overflows, such as 1e300
// with 20 digits, v is returned unchanged.
double Round(double v, int digits)
{
    finite(v);
    if (digits < 0) raise(err::InvalidCall);
    if (digits == 0) return std::nearbyint(v);
    double p = std::pow(10.0, digits);
    double scaled = v * p;
    if (!std::isfinite(scaled)) return v;
    return std::nearbyint(scaled) / p;
}

// finite runs before any comparison, so NaN raises Overflow instead of falling through to 0.
int Sgn(double v) { return finite(v) > 0 ? 1 : v < 0 ? -1 : 0; }
double Abs(double v) { return std::fabs(finite(v)); }

Variant Concat(const Variant &a, const Variant &b)
{
    // Only two Nulls give Null; a single Null counts as empty text, so Null & "a" gives "a".
    if (a.isNull() && b.isNull()) return Variant::null();
    auto part = [](const Variant &v) { return v.isNull() ? QString() : CStr(v); };
    return Variant(part(a) + part(b));
}

// Returns no result when either side is Null. Empty against text compares as empty text. Two
// Currencies compare exactly on their raw values, and Empty or integral pairs compare as int64, so
// Empty equals 0 and True (-1) is less than 0. Every other pair compares through CDbl.
std::optional<int> Compare(const Variant &a, const Variant &b, CompareMethod method)
{
    if (a.isNull() || b.isNull()) return std::nullopt;
    auto isNumber = [](const Variant &v) {
        return v.isNumberType() || v.type() == VarType::Boolean || v.type() == VarType::Date;
    };
    auto check = [&](const Variant &v) {
        if (!v.isEmpty() && !isNumber(v) && v.type() != VarType::String) raise(err::TypeMismatch);
    };
    check(a);
    check(b);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    bool aText = a.type() == VarType::String, bText = b.type() == VarType::String;
    if (aText || bText) {
        if (aText && bText) return StrComp(a.asString(), b.asString(), method);
        if (a.isEmpty()) return StrComp(QString(), b.asString(), method);
        if (b.isEmpty()) return StrComp(a.asString(), QString(), method);
        return aText ? 1 : -1;  // a number is less than any text
    }
    if (a.type() == VarType::Currency && b.type() == VarType::Currency)
        return sign(a.asCurrency().raw(), b.asCurrency().raw());
    if ((a.isEmpty() || isIntegral(a.type())) && (b.isEmpty() || isIntegral(b.type())))
        return sign(integralValue(a), integralValue(b));
    return sign(CDbl(a), CDbl(b));
}

double Divide(double a, double b)
{
    // 0/0 and NaN/0 raise Overflow, while 5/0 raises DivisionByZero; a quotient that overflows,
    // such as 1e308/1e-10, also raises Overflow.
    if (b == 0) raise(a == 0 || std::isnan(a) ? err::Overflow : err::DivisionByZero);
    double r = a / b;
    if (!std::isfinite(r)) raise(err::Overflow);
    return r;
}

Variant Divide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull()) return Variant::null();
    return Variant(Divide(CDbl(a), CDbl(b)));
}

Variant IntDivide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull()) return Variant::null();
    int32_t x = CLng(a), y = CLng(b);
    if (y == 0) raise(err::DivisionByZero);
    // The quotient 2147483648 does not fit an int32_t.
    if (x == std::numeric_limits<int32_t>::min() && y == -1) raise(err::Overflow);
    return Variant(int32_t(x / y));
}

Variant Mod(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull()) return Variant::null();
    int32_t x = CLng(a), y = CLng(b);
    if (y == 0) raise(err::DivisionByZero);
    // Any value Mod -1 is 0, and answering directly avoids evaluating INT32_MIN % -1, which
    // overflows in C++.
    if (y == -1) return Variant(int32_t(0));
    return Variant(int32_t(x % y));  // the sign follows the dividend, as in the language
}

}  // namespace vb
