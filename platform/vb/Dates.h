#pragma once
// Dates as the language keeps them: a serial number of days since 1899-12-30,
// the fraction the time of day. Before day 0 the whole part counts days back
// and the fraction still counts forward within that day (-1.25 is 1899-12-29
// 06:00), as the language stores them. Valid dates run from 0100-01-01 to
// 9999-12-31; times are kept to the second.
//
// "Today" comes from an injectable clock so tests can pin it.
#include "platform/vb/Variant.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace vb {

// Serial range of valid dates (0100-01-01 .. 9999-12-31 23:59:59).
constexpr double kMinDateSerial = -657434.0;
constexpr double kMaxDateSerial = 2958465.99999;

// The clock behind Now(), Date() and Time(): local date and time. Tests set
// a fixed one; resetClock() returns to the system clock.
using Clock = std::function<QDateTime()>;
void setClock(Clock clock);
void resetClock();

DateValue Now();
DateValue Date();   // today without time of day
DateValue Time();   // the time of day on day 0

// Builds a date; months and days roll over as the language's DateSerial does
// (month 13 is January of the next year, day 0 the last day of the month
// before). Years 0..29 mean 2000..2029 and 30..99 mean 1930..1999. Raises 5
// when the result lies outside the valid range.
DateValue DateSerial(int year, int month, int day);
// A time of day on day 0; hours, minutes and seconds roll over.
DateValue TimeSerial(int hour, int minute, int second);

int Year(DateValue d);
int Month(DateValue d);
int Day(DateValue d);
int Hour(DateValue d);
int Minute(DateValue d);
int Second(DateValue d);
// 1..7; with the default, Sunday is 1. firstDayOfWeek: 1 = Sunday .. 7 = Saturday.
int Weekday(DateValue d, int firstDayOfWeek = 1);

// Intervals (without case): "yyyy" year, "q" quarter, "m" month, "y"/"d"/"w"
// day, "ww" week, "h" hour, "n" minute, "s" second. A fractional number is
// rounded half to even first. Adding months or years keeps the time of day
// and clamps to the month end (2024-01-31 + 1 month = 2024-02-29). Raises 5 for
// an unknown interval or a result outside the valid range.
DateValue DateAdd(const QString &interval, double number, DateValue d);
// Counts interval boundaries between two dates: "yyyy", "q", "m", "y"/"d",
// "w" (whole weeks), "ww" (Sundays crossed), "h", "n", "s". Raises 5 for an
// unknown interval.
int64_t DateDiff(const QString &interval, DateValue d1, DateValue d2);

// Conversions to and from Qt's types (local time, no zone arithmetic).
QDate toQDate(DateValue d);
QDateTime toQDateTime(DateValue d);
DateValue fromQDate(const QDate &date);
DateValue fromQDateTime(const QDateTime &dateTime);

// Reads the date texts this system accepts: "yyyy-m-d", "yyyy/m/d" and
// "yyyy年m月d日", each optionally followed by a time "h:m" or "h:m:s", or a
// time alone. Years of one or two digits use the 0..29 / 30..99 window.
std::optional<DateValue> parseDate(const QString &text);

// The text CStr gives a date: "yyyy-mm-dd" without time of day,
// "yyyy-mm-dd hh:mm:ss" with one, and "hh:mm:ss" alone on day 0
// (1899-12-30), which the language never shows.
QString dateText(DateValue d);
// The text a date is stored as in the databases: "yyyy-mm-dd", or
// "yyyy-mm-dd hh:mm:ss" with a time of day (day 0 included). Split by the same
// rule as Year .. Second: -1.75 is "1899-12-29 18:00:00". Raises 6 outside
// the valid range.
QString isoDateText(DateValue d);

// True when the serial lies in the valid range.
bool isValidDateSerial(double serial);

}  // namespace vb
