#pragma once
// The periods that the date range selector and its period dialog offer, all
// computed from a given "today" (a day without time of day). Weeks run Sunday
// to Saturday; quarters are months 1-3, 4-6, 7-9 and 10-12; a month ends on
// the day before the first day of the next month, so February ends on the
// 29th in leap years.
#include "platform/vb/Variant.h"

namespace datesel {

struct Period {
    vb::DateValue start;
    vb::DateValue end;
    bool operator==(const Period &) const = default;
};

// The fixed periods relative to today.
enum class Preset {
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    ThisMonth,
    LastMonth,
    ThisQuarter,
    LastQuarter,
    ThisYear,
    LastYear,
};
Period presetPeriod(Preset preset, vb::DateValue today);

// The week (Sunday to Saturday) that holds `day`.
Period weekOf(vb::DateValue day);
// Month 1..12 of `year`.
Period monthOf(int year, int month);
// Quarter 1..4 of `year`.
Period quarterOf(int year, int quarter);
Period yearOf(int year);
// 1..4 by the month of `day`.
int quarterNumber(vb::DateValue day);

// The single days relative to today, each a day without time of day.
enum class SingleDay {
    DayBeforeYesterday,
    Yesterday,
    Today,
    SameDayLastWeek,
    SameDayLastMonth,  // the month's last day when it has no such day
    SameDayLastYear,   // 29 February gives 28 February
};
vb::DateValue singleDay(SingleDay which, vb::DateValue today);

}  // namespace datesel
