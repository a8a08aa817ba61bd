// The preset periods of the selector's menus and of the period dialog, on a
// table of fixed days: the four days worked through by hand for the menus, a
// year end, a month end that is a Monday, and a Monday on 1 January.
#include "controls/date_select/tests/DateText.h"
#include "controls/date_select/Periods.h"
#include "platform/vb/Dates.h"
#include <gtest/gtest.h>
#include <array>

namespace {

using datesel::Period;
using datesel::Preset;
using datesel::SingleDay;

struct Row {
    const char *today;
    // Today, yesterday, this week, last week, this month, last month, this
    // quarter, last quarter, this year, last year.
    std::array<std::array<const char *, 2>, 10> ranges;
    // Day before yesterday, yesterday, today, a week back, a month back, a year back.
    std::array<const char *, 6> days;
};

const Row kRows[] = {
    // Thursday
    {"2004-01-15", {{{"2004-01-15", "2004-01-15"}, {"2004-01-14", "2004-01-14"}, {"2004-01-11", "2004-01-17"}, {"2004-01-04", "2004-01-10"}, {"2004-01-01", "2004-01-31"}, {"2003-12-01", "2003-12-31"}, {"2004-01-01", "2004-03-31"}, {"2003-10-01", "2003-12-31"}, {"2004-01-01", "2004-12-31"}, {"2003-01-01", "2003-12-31"}}}, {"2004-01-13", "2004-01-14", "2004-01-15", "2004-01-08", "2003-12-15", "2003-01-15"}},
    // 29 February, a Sunday
    {"2004-02-29", {{{"2004-02-29", "2004-02-29"}, {"2004-02-28", "2004-02-28"}, {"2004-02-29", "2004-03-06"}, {"2004-02-22", "2004-02-28"}, {"2004-02-01", "2004-02-29"}, {"2004-01-01", "2004-01-31"}, {"2004-01-01", "2004-03-31"}, {"2003-10-01", "2003-12-31"}, {"2004-01-01", "2004-12-31"}, {"2003-01-01", "2003-12-31"}}}, {"2004-02-27", "2004-02-28", "2004-02-29", "2004-02-22", "2004-01-29", "2003-02-28"}},
    // a month end after a leap February, Wednesday
    {"2004-03-31", {{{"2004-03-31", "2004-03-31"}, {"2004-03-30", "2004-03-30"}, {"2004-03-28", "2004-04-03"}, {"2004-03-21", "2004-03-27"}, {"2004-03-01", "2004-03-31"}, {"2004-02-01", "2004-02-29"}, {"2004-01-01", "2004-03-31"}, {"2003-10-01", "2003-12-31"}, {"2004-01-01", "2004-12-31"}, {"2003-01-01", "2003-12-31"}}}, {"2004-03-29", "2004-03-30", "2004-03-31", "2004-03-24", "2004-02-29", "2003-03-31"}},
    // Sunday
    {"2004-12-05", {{{"2004-12-05", "2004-12-05"}, {"2004-12-04", "2004-12-04"}, {"2004-12-05", "2004-12-11"}, {"2004-11-28", "2004-12-04"}, {"2004-12-01", "2004-12-31"}, {"2004-11-01", "2004-11-30"}, {"2004-10-01", "2004-12-31"}, {"2004-07-01", "2004-09-30"}, {"2004-01-01", "2004-12-31"}, {"2003-01-01", "2003-12-31"}}}, {"2004-12-03", "2004-12-04", "2004-12-05", "2004-11-28", "2004-11-05", "2003-12-05"}},
    // a year end, Friday: the week runs into the next year
    {"2004-12-31", {{{"2004-12-31", "2004-12-31"}, {"2004-12-30", "2004-12-30"}, {"2004-12-26", "2005-01-01"}, {"2004-12-19", "2004-12-25"}, {"2004-12-01", "2004-12-31"}, {"2004-11-01", "2004-11-30"}, {"2004-10-01", "2004-12-31"}, {"2004-07-01", "2004-09-30"}, {"2004-01-01", "2004-12-31"}, {"2003-01-01", "2003-12-31"}}}, {"2004-12-29", "2004-12-30", "2004-12-31", "2004-12-24", "2004-11-30", "2003-12-31"}},
    // a month end on a Monday
    {"2007-04-30", {{{"2007-04-30", "2007-04-30"}, {"2007-04-29", "2007-04-29"}, {"2007-04-29", "2007-05-05"}, {"2007-04-22", "2007-04-28"}, {"2007-04-01", "2007-04-30"}, {"2007-03-01", "2007-03-31"}, {"2007-04-01", "2007-06-30"}, {"2007-01-01", "2007-03-31"}, {"2007-01-01", "2007-12-31"}, {"2006-01-01", "2006-12-31"}}}, {"2007-04-28", "2007-04-29", "2007-04-30", "2007-04-23", "2007-03-30", "2006-04-30"}},
    // 1 January on a Monday: yesterday, the week and every previous period lie in the year before
    {"2024-01-01", {{{"2024-01-01", "2024-01-01"}, {"2023-12-31", "2023-12-31"}, {"2023-12-31", "2024-01-06"}, {"2023-12-24", "2023-12-30"}, {"2024-01-01", "2024-01-31"}, {"2023-12-01", "2023-12-31"}, {"2024-01-01", "2024-03-31"}, {"2023-10-01", "2023-12-31"}, {"2024-01-01", "2024-12-31"}, {"2023-01-01", "2023-12-31"}}}, {"2023-12-30", "2023-12-31", "2024-01-01", "2023-12-25", "2023-12-01", "2023-01-01"}},
};

TEST(Periods, EveryPresetOnFixedDays)
{
    const std::array<Preset, 10> presets{Preset::Today,     Preset::Yesterday,   Preset::ThisWeek,
                                         Preset::LastWeek,  Preset::ThisMonth,   Preset::LastMonth,
                                         Preset::ThisQuarter, Preset::LastQuarter, Preset::ThisYear,
                                         Preset::LastYear};
    const std::array<SingleDay, 6> days{SingleDay::DayBeforeYesterday, SingleDay::Yesterday,
                                        SingleDay::Today,              SingleDay::SameDayLastWeek,
                                        SingleDay::SameDayLastMonth,   SingleDay::SameDayLastYear};
    for (const Row &row : kRows) {
        const vb::DateValue today = d(row.today);
        for (size_t i = 0; i < presets.size(); ++i) {
            const Period p = datesel::presetPeriod(presets[i], today);
            EXPECT_EQ(text(p.start), QString::fromLatin1(row.ranges[i][0])) << row.today << " preset " << i;
            EXPECT_EQ(text(p.end), QString::fromLatin1(row.ranges[i][1])) << row.today << " preset " << i;
        }
        for (size_t i = 0; i < days.size(); ++i)
            EXPECT_EQ(text(datesel::singleDay(days[i], today)), QString::fromLatin1(row.days[i]))
                << row.today << " single day " << i;
    }
}

TEST(Periods, ChosenPeriodsOfTheDialog)
{
    // A week chosen by a Wednesday across the year end.
    EXPECT_EQ(datesel::weekOf(d("2003-12-31")), (Period{d("2003-12-28"), d("2004-01-03")}));
    // A Saturday ends its own week.
    EXPECT_EQ(datesel::weekOf(d("2004-03-06")), (Period{d("2004-02-29"), d("2004-03-06")}));
    EXPECT_EQ(datesel::monthOf(2004, 12), (Period{d("2004-12-01"), d("2004-12-31")}));
    EXPECT_EQ(datesel::monthOf(2100, 2), (Period{d("2100-02-01"), d("2100-02-28")})) << "2100 is no leap year";
    EXPECT_EQ(datesel::quarterOf(2004, 2), (Period{d("2004-04-01"), d("2004-06-30")}));
    EXPECT_EQ(datesel::quarterOf(2004, 3), (Period{d("2004-07-01"), d("2004-09-30")}));
    EXPECT_EQ(datesel::yearOf(2020), (Period{d("2020-01-01"), d("2020-12-31")}));
    EXPECT_EQ(datesel::quarterNumber(d("2004-04-30")), 2);
    EXPECT_EQ(datesel::quarterNumber(d("2004-12-31")), 4);
}

}  // namespace
