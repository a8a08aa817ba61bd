/*
 * Computes the preset periods and single days from a given today using the VB date functions,
 * building every period from the week, month, quarter and year helpers. A month ends the day
 * before the next month's first day, so leap years need no special case.
 */
#include "controls/date_select/Periods.h"
#include "platform/vb/Dates.h"

namespace datesel {

namespace {

vb::DateValue plusDays(vb::DateValue d, double days) { return vb::DateAdd(QStringLiteral("d"), days, d); }

}  // namespace

Period weekOf(vb::DateValue day)
{
    // Weekday counts Sunday as 1, so stepping back Weekday minus 1 days lands on Sunday: Thursday
    // 2004-01-15 has Weekday 5 and gives 2004-01-11 to 2004-01-17.
    const vb::DateValue sunday = plusDays(day, -(vb::Weekday(day) - 1));
    return {sunday, plusDays(sunday, 6)};
}

Period monthOf(int year, int month)
{
    const vb::DateValue first = vb::DateSerial(year, month, 1);
    // December rolls into 1 January of the next year; for February 2004, next is 2004-03-01 and
    // the end is 2004-02-29.
    const vb::DateValue next = month == 12 ? vb::DateSerial(year + 1, 1, 1) : vb::DateSerial(year, month + 1, 1);
    return {first, plusDays(next, -1)};
}

Period quarterOf(int year, int quarter)
{
    // Quarter 3 gives firstMonth 7 and ends at the last day of month 9.
    const int firstMonth = (quarter - 1) * 3 + 1;
    return {vb::DateSerial(year, firstMonth, 1), monthOf(year, firstMonth + 2).end};
}

Period yearOf(int year) { return {vb::DateSerial(year, 1, 1), vb::DateSerial(year, 12, 31)}; }

int quarterNumber(vb::DateValue day) { return (vb::Month(day) - 1) / 3 + 1; }

Period presetPeriod(Preset preset, vb::DateValue today)
{
    const int y = vb::Year(today);
    const int m = vb::Month(today);
    const int q = quarterNumber(today);
    switch (preset) {
    case Preset::Today: return {today, today};
    case Preset::Yesterday: return {plusDays(today, -1), plusDays(today, -1)};
    case Preset::ThisWeek: return weekOf(today);
    case Preset::LastWeek: return weekOf(plusDays(today, -7));
    case Preset::ThisMonth: return monthOf(y, m);
    case Preset::LastMonth: return m == 1 ? monthOf(y - 1, 12) : monthOf(y, m - 1);
    case Preset::ThisQuarter: return quarterOf(y, q);
    case Preset::LastQuarter: return q == 1 ? quarterOf(y - 1, 4) : quarterOf(y, q - 1);
    case Preset::ThisYear: return yearOf(y);
    case Preset::LastYear: return yearOf(y - 1);
    }
    return {today, today};
}

vb::DateValue singleDay(SingleDay which, vb::DateValue today)
{
    switch (which) {
    case SingleDay::DayBeforeYesterday: return plusDays(today, -2);
    case SingleDay::Yesterday: return plusDays(today, -1);
    case SingleDay::Today: return today;
    case SingleDay::SameDayLastWeek: return plusDays(today, -7);
    case SingleDay::SameDayLastMonth: return vb::DateAdd(QStringLiteral("m"), -1, today);
    case SingleDay::SameDayLastYear: return vb::DateAdd(QStringLiteral("yyyy"), -1, today);
    }
    return today;
}

}  // namespace datesel
