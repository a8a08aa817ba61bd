#pragma once
// The language's conversion functions and the operators whose rules matter.
//
// Fixed regional settings (this system runs with one set on every machine):
// decimal point ".", digit grouping ",", currency sign "￥" ("¥" is read too),
// short date "yyyy-mm-dd", time "hh:mm:ss". The "locale-aware" conversions
// (CDbl, CCur, CStr of a text typed into a box) use these, never the process
// locale: numbers and dates read and write the same under every user locale.
//
// Errors: Null where a value is needed raises 94; a text or object that does
// not convert raises 13; a value out of the target's range raises 6. The
// language never holds an infinity or NaN (the operation that would make one
// overflows), so every function here raises 6 when handed one.
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <concepts>
#include <cstdint>
#include <optional>

namespace vb {

enum class CompareMethod { Binary = 0, Text = 1 };

// Exactly bool (never a pointer or number that converts to one): True is -1.
template <class B> concept Boolean = std::same_as<B, bool>;

// Whole numbers round half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int16_t CInt(const Variant &v);
int16_t CInt(double v);
int16_t CInt(Boolean auto v) { return v ? -1 : 0; }
int32_t CLng(const Variant &v);
int32_t CLng(double v);
int32_t CLng(Boolean auto v) { return v ? -1 : 0; }
float CSng(const Variant &v);
double CDbl(const Variant &v);
// Four decimal places, half to even; texts may carry "￥" and grouping.
Currency CCur(const Variant &v);
// Numbers: non-zero is True. Texts: "True"/"False" without case, or a number.
bool CBool(const Variant &v);
// From a date text (see parseDate in Dates.h) or a number taken as a serial.
DateValue CDate(const Variant &v);

// Text of a value:
// - Double: at most 15 significant digits, Single 7; "0.5", "1E-05",
//   "1.23456789012346E+15"; Currency up to 4 decimals; whole numbers in decimal;
// - Boolean "True"/"False"; Empty ""; a date as dateText() in Dates.h;
// - a byte array read as UTF-16 units (two bytes each, low byte first);
// - an error value "Error n". Null raises 94, an object 13.
QString CStr(const Variant &v);
QString CStr(double v);
QString CStr(float v);
QString CStr(int32_t v);
QString CStr(int64_t v);
QString CStr(Boolean auto v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Val: reads the leading number of a text. Blanks, tabs and line feeds are
// dropped wherever they stand ("1 2" -> 12); other characters stop it
// ("1,234" -> 1, "12abc" -> 12, "　5" with an ideographic space -> 0). Reads a
// sign, a decimal point, an exponent (E or D) and "&H"/"&O" numbers. No number
// gives 0.
double Val(const QString &text);

// Empty, Boolean and numbers are numeric; a text is when CDbl would read it
// (blanks around, sign, "￥", grouping, exponent, "&H"); dates, Null and ""
// are not.
bool IsNumeric(const Variant &v);
// A Date, or a text that CDate reads.
bool IsDate(const Variant &v);

double Int(double v);   // the largest whole number not above v (Int(-2.5) = -3)
double Fix(double v);   // the whole part (Fix(-2.5) = -2)
// Rounds half to even to `digits` places (2.5 -> 2, 2.25 at 1 place -> 2.2);
// negative digits raise 5.
double Round(double v, int digits = 0);
int Sgn(double v);
double Abs(double v);

// The "&" operator: Null & Null is Null, otherwise Null and Empty count as "".
Variant Concat(const Variant &a, const Variant &b);

// Comparison of two Variants as the language's "<", "=", ">" do: nullopt
// when either is Null; numbers (Boolean, Date and Currency too) by value;
// texts by StrComp; Empty is 0 against a number and "" against a text; a
// number is less than any text. Raises 13 for objects and byte arrays.
std::optional<int> Compare(const Variant &a, const Variant &b, CompareMethod method = CompareMethod::Binary);

// "/" : raises 11 for a zero divisor (6 for 0 / 0, as the language does).
double Divide(double a, double b);
// Variant forms: Null in gives Null; Empty counts as 0.
Variant Divide(const Variant &a, const Variant &b);
// "\" and Mod: both operands rounded to Long first; a zero divisor raises 11.
Variant IntDivide(const Variant &a, const Variant &b);
Variant Mod(const Variant &a, const Variant &b);

}  // namespace vb
