/*
 * Checks the date layer, where a date is a serial count of days from 1899-12-30 and its fraction
 * is the time of day. It covers conversion to and from QDate and QDateTime, the stored text,
 * DateSerial, TimeSerial, the part extractors, Weekday, DateAdd, DateDiff, parseDate and the
 * replaceable clock. The helpers ymd and iso let each case be written as a calendar date and
 * compared as ISO text. The clock test swaps the time source, and its fixture restores the real
 * clock after every test so later tests see the real time.
 */
#include "platform/vb/Dates.h"
#include "platform/vb/testing/TestSupport.h"
#include <gtest/gtest.h>

using namespace vb;

namespace {

DateValue ymd(int y, int m, int d) { return fromQDate(QDate(y, m, d)); }
// dateText drops the time at midnight and the date on day 0, as the "01:31:01" and "2024-03-15"
// expectations below show.
QString iso(DateValue d) { return dateText(d); }

TEST(Dates, SerialsStartAt1899_12_30)
{
    EXPECT_EQ(ymd(1899, 12, 30).serial, 0);
    EXPECT_EQ(ymd(2024, 3, 15).serial, 45366);
    EXPECT_EQ(ymd(1899, 12, 29).serial, -1);
    // A fraction just short of a whole day still leaves the date unchanged.
    EXPECT_EQ(toQDate(DateValue{45366.99}), QDate(2024, 3, 15));
    // Before day 0 the fraction still counts forward within the day.
    EXPECT_EQ(toQDateTime(DateValue{-1.25}), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Going back from 06:00 on 1899-12-29 gives -1.25, not -1.75, so the whole part names the day
    // and the fraction counts forward from its start.
    EXPECT_EQ(fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))).serial, -1.25);
    EXPECT_EQ(fromQDateTime(QDateTime(QDate(2024, 3, 15), QTime(18, 0))).serial, 45366.75);
}

// The stored text splits a date as Year .. Second do, before day 0 as well:
// the fraction counts forward within the day, and a time that rounds to the
// next midnight moves to the following day.
TEST(Dates, StoredTextSplitsAsTheDateParts)
{
    struct Case { double serial; const char *out; };
    const Case cases[] = {
        {45366, "2024-03-15"}, {45366.75, "2024-03-15 18:00:00"}, {0, "1899-12-30"}, {0.5, "1899-12-30 12:00:00"},
        {-1, "1899-12-29"}, {-1.75, "1899-12-29 18:00:00"}, {-1.9999999, "1899-12-30"}, {45366.9999999, "2024-03-16"},
        {-657434, "0100-01-01"},
    };
    for (const Case &c : cases) {
        const DateValue d{c.serial};
        EXPECT_EQ(isoDateText(d), QString::fromUtf8(c.out)) << c.serial;
        // The date half of the text must agree with Year, Month and Day for the same serial.
        EXPECT_EQ(isoDateText(d).left(10), QDate(Year(d), Month(d), Day(d)).toString(Qt::ISODate)) << c.serial;
    }
    EXPECT_EQ(errorOf([] { isoDateText(DateValue{1e10}); }), err::Overflow);
}

TEST(Dates, DateSerialRollsOver)
{
    struct Case { int y, m, d; const char *out; };
    const Case cases[] = {
        {2024, 3, 15, "2024-03-15"}, {2024, 13, 1, "2025-01-01"}, {2024, 3, 0, "2024-02-29"},
        {2023, 3, 0, "2023-02-28"}, {2024, 0, 1, "2023-12-01"}, {2024, 1, -1, "2023-12-30"},
        {2024, 2, 30, "2024-03-01"}, {2024, -13, 1, "2022-11-01"}, {24, 1, 1, "2024-01-01"}, {99, 1, 1, "1999-01-01"},
        {9999, 12, 31, "9999-12-31"}, {100, 1, 1, "0100-01-01"},
    };
    for (const Case &c : cases) EXPECT_EQ(iso(DateSerial(c.y, c.m, c.d)), QString::fromUtf8(c.out)) << c.out;
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), err::InvalidCall);
    // Rolling back from 0100-01-01 leaves the supported range, which is an invalid call just like
    // year 10000.
    EXPECT_EQ(errorOf([] { DateSerial(100, 1, 0); }), err::InvalidCall);
}

TEST(Dates, TimePartsAndTimeSerial)
{
    DateValue d{45366.0 + (13 * 3600 + 4 * 60 + 9) / 86400.0};
    EXPECT_EQ(Year(d), 2024);
    EXPECT_EQ(Month(d), 3);
    EXPECT_EQ(Day(d), 15);
    EXPECT_EQ(Hour(d), 13);
    EXPECT_EQ(Minute(d), 4);
    EXPECT_EQ(Second(d), 9);
    // 25 hours carries past day 0 into serial 1 + 1/24, so the date appears.
    EXPECT_EQ(iso(TimeSerial(25, 0, 0)), QStringLiteral("1899-12-31 01:00:00"));
    EXPECT_EQ(iso(TimeSerial(0, 90, 61)), QStringLiteral("01:31:01"));
    // Just short of midnight rounds to the next day, never to "24:00:00".
    EXPECT_EQ(iso(DateValue{45366.9999999}), QStringLiteral("2024-03-16"));
}

TEST(Dates, WeekdayStartsOnSunday)
{
    // By default 1 is Sunday; with 2 as the first day, Friday becomes 5, and a first day of 8 is
    // rejected.
    EXPECT_EQ(Weekday(ymd(2024, 3, 15)), 6);  // a Friday
    EXPECT_EQ(Weekday(ymd(2024, 3, 17)), 1);  // Sunday
    EXPECT_EQ(Weekday(ymd(1899, 12, 30)), 7); // Saturday
    EXPECT_EQ(Weekday(ymd(1899, 12, 24)), 1); // a Sunday before day 0
    EXPECT_EQ(Weekday(ymd(2024, 3, 15), 2), 5);  // counted from Monday
    EXPECT_EQ(errorOf([] { Weekday(DateValue{0}, 8); }), err::InvalidCall);
}

TEST(Dates, DateAddClampsToTheMonthEnd)
{
    struct Case { const char *interval; double n; DateValue from; const char *out; };
    const DateValue jan31 = ymd(2024, 1, 31), leap = ymd(2024, 2, 29);
    const Case cases[] = {
        {"m", 1, jan31, "2024-02-29"}, {"m", 1, ymd(2023, 1, 31), "2023-02-28"}, {"m", -1, ymd(2024, 3, 31), "2024-02-29"},
        {"m", 13, jan31, "2025-02-28"}, {"M", 2, jan31, "2024-03-31"}, {"yyyy", 1, leap, "2025-02-28"},
        {"yyyy", 4, leap, "2028-02-29"}, {"yyyy", -1, leap, "2023-02-28"}, {"q", 1, jan31, "2024-04-30"},
        {"d", 1, ymd(2024, 12, 31), "2025-01-01"}, {"y", -1, ymd(2024, 3, 1), "2024-02-29"}, {"w", 2, jan31, "2024-02-02"},
        {"ww", 1, jan31, "2024-02-07"}, {"d", 1.5, jan31, "2024-02-02"}, {"d", 2.5, jan31, "2024-02-02"},
        {"h", 2, DateValue{45366 + 23 / 24.0}, "2024-03-16 01:00:00"}, {"n", -30, ymd(2024, 3, 15), "2024-03-14 23:30:00"},
        {"s", 1, ymd(2024, 3, 15), "2024-03-15 00:00:01"}, {"m", 1, DateValue{jan31.serial + 0.4375}, "2024-02-29 10:30:00"},
        {"d", -1, ymd(1899, 12, 30), "1899-12-29"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(iso(DateAdd(c.interval, c.n, c.from)), QString::fromUtf8(c.out)) << c.interval << " " << c.n << " " << c.out;
    EXPECT_EQ(errorOf([&] { DateAdd("x", 1, jan31); }), err::InvalidCall);
    // Adding 8000 years goes past year 9999, which is an invalid call.
    EXPECT_EQ(errorOf([&] { DateAdd("yyyy", 8000, jan31); }), err::InvalidCall);
}

TEST(Dates, DateDiffCountsBoundaries)
{
    // DateDiff counts calendar boundaries crossed, not elapsed time: Jan 31 to Feb 1 is one month.
    // A time of day does not change a "d" count.
    EXPECT_EQ(DateDiff("d", ymd(2024, 1, 1), ymd(2024, 3, 1)), 60);
    EXPECT_EQ(DateDiff("d", ymd(2024, 3, 1), DateValue{ymd(2024, 1, 1).serial + 0.9}), -60);
    EXPECT_EQ(DateDiff("m", ymd(2024, 1, 31), ymd(2024, 2, 1)), 1);
    EXPECT_EQ(DateDiff("M", ymd(2024, 2, 1), ymd(2023, 12, 31)), -2);
    EXPECT_EQ(DateDiff("yyyy", ymd(2023, 12, 31), ymd(2024, 1, 1)), 1);
    EXPECT_EQ(DateDiff("q", ymd(2024, 3, 31), ymd(2024, 4, 1)), 1);
    // "ww" counts Sundays crossed, so Saturday to Sunday is 1, while "w" counts whole weeks, so
    // six days is 0.
    EXPECT_EQ(DateDiff("ww", ymd(2024, 3, 16), ymd(2024, 3, 17)), 1);  // Saturday to Sunday
    EXPECT_EQ(DateDiff("w", ymd(2024, 3, 16), ymd(2024, 3, 22)), 0);
    EXPECT_EQ(DateDiff("h", DateValue{45366 + 23.5 / 24}, DateValue{45367 + 0.5 / 24}), 1);
    EXPECT_EQ(DateDiff("s", ymd(2024, 3, 15), ymd(2024, 3, 16)), 86400);
    EXPECT_EQ(errorOf([] { DateDiff("x", DateValue{0}, DateValue{1}); }), err::InvalidCall);
}

class DatesClock : public ::testing::Test {
protected:
    // Restoring the clock here rather than at the end of the test body keeps it from leaking into
    // later tests when an expectation fails.
    void TearDown() override { resetClock(); }
};

TEST_F(DatesClock, TodayComesFromTheInjectedClock)
{
    setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(18, 0, 30)); });
    EXPECT_EQ(Date().serial, 45366);
    EXPECT_EQ(iso(Now()), QStringLiteral("2024-03-15 18:00:30"));
    EXPECT_EQ(iso(Time()), QStringLiteral("18:00:30"));
    resetClock();
    // After the reset, Date must follow the system clock again.
    EXPECT_EQ(toQDate(Date()), QDate::currentDate());
}

TEST(Dates, ParseDateForms)
{
    // parseDate trims surrounding spaces and accepts slashes, the 年月日 form and a time without
    // seconds. Two-digit years 30..99 mean 19xx, and a written four-digit year below 100 is
    // rejected.
    EXPECT_EQ(iso(*parseDate(QStringLiteral(" 2024/3/5 7:08 "))), QStringLiteral("2024-03-05 07:08:00"));
    EXPECT_EQ(iso(*parseDate(QStringLiteral("2024年3月5日"))), QStringLiteral("2024-03-05"));
    EXPECT_EQ(iso(*parseDate(QStringLiteral("35-3-5"))), QStringLiteral("1935-03-05"));
    EXPECT_FALSE(parseDate(QStringLiteral("2024-3-5T07:08")));
    EXPECT_FALSE(parseDate(QStringLiteral("0099-01-01")));
    EXPECT_FALSE(parseDate(QStringLiteral("7:60")));
}

}  // namespace
