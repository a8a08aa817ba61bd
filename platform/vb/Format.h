#pragma once
// The language's Format(value, pattern).
//
// Regional settings are fixed for this system (Chinese, PRC): currency sign
// "￥" before the amount, digit grouping "," by threes, decimal point ".",
// 2 decimals for money, a negative amount "-￥1.00"; short date "yyyy-mm-dd",
// long date "yyyy年m月d日", time "hh:mm:ss". Weeks start on Sunday and the
// week holding 1 January is week 1. These are what "the system's regional
// settings" (the regional currency format, the regional short date) mean
// throughout; they never come from the process locale, so a desktop set to a
// decimal-comma language still gets "1,234.50".
//
// Patterns:
// - "" : the value as CStr gives it (Null and Empty give "").
// - Named (without case): "General Number", "Currency", "Fixed" (0.00),
//   "Standard" (#,##0.00), "Percent" (0.00%), "Scientific" (0.00E+00),
//   "Yes/No", "True/False", "On/Off", "General Date", "Long Date",
//   "Medium Date" and "Short Date" (yyyy-mm-dd), "Long Time" (hh:mm:ss),
//   "Medium Time" and "Short Time" (hh:mm).
// - Sections split by ";": positive;negative;zero;Null. A negative value in
//   a pattern without a (non-empty) negative section gets "-" in front; a
//   value that rounds to zero gets none.
// - Numbers: "0" a digit or 0, "#" a digit or nothing (so "#.00" of 0.05 is
//   ".05"), "." the decimal point, "," between digit placeholders groups by
//   thousands while commas right before the point divide by 1000, "%" times
//   100, "E+"/"E-" (or "e") scientific. Halves round away from zero on the
//   value's decimal digits (15 significant digits of a Double, 7 of a Single).
// - Dates (without case): y (day of year), yy, yyyy, m, mm, mmm, mmmm, d, dd,
//   ddd, dddd, ddddd (short date), dddddd (long date), aaaa (weekday), w, ww,
//   q, h, hh, n, nn, s, ss, ttttt, c, AM/PM, am/pm, A/P, a/p. m or mm after h
//   or hh means minutes. "/" and ":" print as written.
// - Texts: "@" a character or a blank, "&" a character or nothing, filled
//   from the right ("!" fills from the left), "<" lower case, ">" upper case.
// - Literals anywhere: "quoted text", \x, and any character that is no
//   placeholder; a pattern without placeholders (" ", "合计") prints as written.
//
// Values: numbers, Boolean (-1/0) and Currency format as numbers; a Date
// formats as a date, or as its serial under a number pattern; a text that
// reads as a number formats as that number, a text that reads as a date as
// that date, and any other text (or a text whose date would be out of range)
// comes back unchanged. Null gives the fourth section (else ""); Empty gives
// "". Objects and byte arrays raise 13; a number used as a date outside the
// valid range raises 6.
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <optional>

namespace vb {

QString Format(const Variant &value, const QString &pattern = QString());

// A figure is what the number and date formats write: digits with grouping
// commas, a decimal point, a sign or parentheses, a currency sign ("￥",
// "¥", "$"), a percent, an exponent, date and time separators ("/", ":",
// "-", and the long date's 年, 月 and 日), and blanks (the ideographic one
// too, which a bill's subtotal stands after); at least one digit. The grid's
// painter draws a figure whole at any size (cut at either end it would read
// as another figure), and ParseFormatted reads nothing that is not one.
bool isFigureChar(QChar c);
bool IsFigure(QStringView text);

// Reads back the number in a text that this system's number formats wrote
// (a grid cell showing a formatted amount), exactly, to four decimals:
// blanks (U+0020) and ideographic spaces (U+3000) around; a leading "-" or
// "+", or parentheses around the whole for a negative; a currency sign "￥"
// (or "¥", "$") right before the digits; digits with a decimal point, the
// whole part either ungrouped or grouped by "," in threes ("1,234,567"); an
// exponent "E"/"e" with an optional sign, as the scientific formats and CStr
// write it; a trailing "%" counting hundredths ("12.5%" is 0.125). Anything
// else is no number (nullopt), so a misplaced comma ("1,2", "1,23,456"), an
// unclosed parenthesis ("(12"), a trailing word or unit ("12abc", "5元") or
// an empty text never reads as a part of itself. More than four decimals
// round half to even; a number beyond Currency's range raises 6.
std::optional<Currency> ParseFormatted(const QString &text);

// The same, for a text that `pattern` (Format's, named ones included) may
// have written: each section is asked for the text first, as it writes its
// texts, and between its literal text reads only what it writes there:
// digits on its places, grouping commas where it groups, its point, an
// exponent where it has one, the blanks and text it writes between digit
// places ("1 235" of "# ##0"). Its literal text around the number ("元" of
// "#,##0.00元", "共" and "件" of "\共0件") is left out, its percents and
// scaling commas undone ("1,235" of "#,##0," is 1,235,000 though it reads
// as 1,235 too), the negative section's number negative, "-" before what
// the positive section writes negative when the pattern has no negative
// section ("- 1.00 " of " #,##0.00 "), and a zero section's own text ("零"
// of "0;-0;零") zero. A section with literal text of its own also reads an
// amount typed with that text: ungrouped, with more or fewer decimals
// ("1234.5元"). A second sign, parentheses, a currency sign, a percent or
// an exponent the section does not write make the text none of that
// section's, so a section without text of its own, "#,##0," say, reads
// only the texts it writes exactly ("1234567", "12%" and "$5" are not).
// The pattern's own digits beside its places are its text: each place
// takes as many digits as the text after it leaves ("10" of "0\0" is 1,
// "1,0000" of "#,##0\"0\"" is 1,000). A text no section wrote is read
// plainly, as above. Every text Format writes through a pattern reads back
// to a value it shows the same way, but for a value past Currency's range
// (6 is raised), a value that rounds to zero through the section of its
// sign ("0.00" beside a zero section "-", "(0.00)"), which reads 0 and
// shows as the pattern shows 0, and a zero that "#" places write without
// digits: no figure ("" of "#", "元" of "#元"), or 0 where the pattern's
// own digits stand ("2" of "#,,\"2\"").
// A reading costs at most the section's length times the text's; one that
// would take a section of about a thousand elements against a text of as
// many characters (two million pairs; what any pattern of up to a thousand
// characters writes stays below) is refused: nullopt.
std::optional<Currency> ParseFormatted(const QString &text, const QString &pattern);

// A figure as `pattern` writes it: a figure, or a text ParseFormatted reads
// with that pattern (past Currency's range too), so the literal text around
// the number is part of it ("1,234.50元" of "#,##0.00元", "共5件" of
// "\共0件"); a text no section writes stays what the plain rule says. An
// empty pattern leaves that rule.
bool IsFigure(QStringView text, const QString &pattern);

}  // namespace vb
