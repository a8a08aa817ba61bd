/*
 * Implements the serial-date model. split turns a serial into a whole day plus seconds rounded to
 * the second, and join rebuilds the serial, writing the fraction forward within the day even when
 * the day is negative. Calendar work goes through QDate counted from the 1899-12-30 epoch, while
 * adding and counting times use a continuous seconds scale. Results outside the range raise 5
 * through checked, but invalid input to split raises 6. Now, Date and Time read a replaceable
 * clock function kept behind a mutex.
 */
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include <QRegularExpression>
#include <cmath>
#include <mutex>

namespace vb {

namespace {

QDate epoch() { return QDate(1899, 12, 30); }

// Rounds toward minus infinity, unlike the built-in division: floorDiv(-1, 86400) is -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) { int64_t q = a / b; return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q; }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// A date split into its calendar day (days since 1899-12-30) and the seconds
// since that day's midnight.
struct Parts {
    int64_t day = 0;
    int seconds = 0;
};

// Example: -1.25 gives whole -1 and fraction 0.25, so day -1 (1899-12-29) and 21600 seconds
// (06:00).
Parts split(DateValue d)
{
    if (!isValidDateSerial(d.serial)) throw Error(err::Overflow);
    double whole = std::trunc(d.serial);
    double frac = std::fabs(d.serial - whole);
    Parts p{int64_t(whole), int(std::lround(frac * 86400.0))};
    // A fraction such as 0.999999 rounds to 86400 seconds, which is carried into the next day so
    // seconds stays in 0..86399.
    if (p.seconds >= 86400) {  // rounds up to the next midnight
        p.seconds -= 86400;
        p.day += 1;
    }
    return p;
}

DateValue join(int64_t day, int seconds)
{
    double f = seconds / 86400.0;
    // For negative days the fraction is subtracted so the magnitude grows: day -1 with 21600
    // seconds becomes -1.25, which split reads back unchanged.
    return DateValue{day >= 0 ? double(day) + f : double(day) - f};
}

// Seconds on one continuous scale, for adding and counting times.
int64_t absoluteSeconds(const Parts &p) { return p.day * 86400 + p.seconds; }
// The floor operations keep seconds non-negative: t = -3600 gives day -1 and 82800 seconds, the
// serial -1.9583 (1899-12-29 23:00).
DateValue fromAbsoluteSeconds(int64_t t) { return join(floorDiv(t, 86400), int(floorMod(t, 86400))); }

DateValue checked(DateValue d)
{
    if (!isValidDateSerial(d.serial)) throw Error(err::InvalidCall);
    return d;
}

int64_t dayOf(const QDate &date) { return epoch().daysTo(date); }

std::mutex g_clockMutex;
Clock g_clock;

QDateTime clockNow()
{
    // The clock is copied under the lock and called after it is released, so a slow clock does not
    // hold the mutex while setClock runs.
    Clock clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

int windowYear(int year, int digits)
{
    if (digits > 2) return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

}  // namespace

bool isValidDateSerial(double serial)
{
    // The upper bound is exclusive, so any time on day 2958465 (9999-12-31) passes.
    return std::isfinite(serial) && serial >= kMinDateSerial && serial < 2958466.0;
}

void setClock(Clock clock)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

void resetClock() { setClock(nullptr); }

DateValue Now() { return fromQDateTime(clockNow()); }
DateValue Date() { return fromQDate(clockNow().date()); }
DateValue Time()
{
    QTime t = clockNow().time();
    return join(0, t.msecsSinceStartOfDay() / 1000);
}

DateValue DateSerial(int year, int month, int day)
{
    // The two-digit window is applied before months roll over: DateSerial(99, 13, 1) becomes 1999
    // month 13, i.e. 2000-01-01.
    if (year >= 0 && year <= 29) year += 2000;
    else if (year >= 30 && year <= 99) year += 1900;
    // Counts months from year 0 so any month rolls over: month 13 of 2024 gives months 2024*12+12,
    // y 2025, m 1; month 0 gives 2023-12.
    int64_t months = int64_t(year) * 12 + (int64_t(month) - 1);
    int64_t y = floorDiv(months, 12);
    int m = int(floorMod(months, 12)) + 1;
    // Checked before building the QDate; a day offset that leaves the range is caught by checked
    // below.
    if (y < 1 || y > 10000) throw Error(err::InvalidCall);
    QDate first(int(y), m, 1);
    // The day is an offset from the first of the month, so day 0 is the last day of the month
    // before and day 32 runs into the next month.
    return checked(DateValue{double(dayOf(first) + (int64_t(day) - 1))});
}

DateValue TimeSerial(int hour, int minute, int second)
{
    // A negative total is allowed: TimeSerial(-1, 0, 0) is -3600 seconds, i.e. 23:00 on day -1.
    int64_t total = int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
    return checked(fromAbsoluteSeconds(total));
}

int Year(DateValue d) { return toQDate(d).year(); }
int Month(DateValue d) { return toQDate(d).month(); }
int Day(DateValue d) { return toQDate(d).day(); }
int Hour(DateValue d) { return split(d).seconds / 3600; }
int Minute(DateValue d) { return split(d).seconds / 60 % 60; }
int Second(DateValue d) { return split(d).seconds % 60; }

int Weekday(DateValue d, int firstDayOfWeek)
{
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;  // "system": Sunday here
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) throw Error(err::InvalidCall);
    // Maps day 0 to 7 (Saturday) and day 1 to 1 (Sunday); floorMod keeps days before the epoch in
    // 1..7.
    int sundayBased = int(floorMod(split(d).day + 6, 7)) + 1;  // day 0 was a Saturday
    // Shifts to the chosen first day: with 2 (Monday), a Sunday gives floorMod(1 - 2, 7) + 1 = 7.
    return int(floorMod(sundayBased - firstDayOfWeek, 7)) + 1;
}

namespace {

DateValue addMonths(DateValue d, int64_t months)
{
    Parts p = split(d);
    QDate date = epoch().addDays(p.day);
    int64_t total = int64_t(date.year()) * 12 + (date.month() - 1) + months;
    int64_t y = floorDiv(total, 12);
    if (y < 100 || y > 9999) throw Error(err::InvalidCall);
    int m = int(floorMod(total, 12)) + 1;
    QDate first(int(y), m, 1);
    // Clamps to the month end, so the time of day kept in p.seconds is joined back onto a valid
    // date.
    int dd = std::min(date.day(), first.daysInMonth());
    return checked(join(dayOf(QDate(int(y), m, dd)), p.seconds));
}

}  // namespace

DateValue DateAdd(const QString &interval, double number, DateValue d)
{
    if (!std::isfinite(number) || std::fabs(number) > 1e12) throw Error(err::InvalidCall);
    // Rounds half to even under the default rounding mode. The 1e12 bound keeps n times 7 days of
    // seconds (about 6e17) inside int64_t.
    int64_t n = int64_t(std::nearbyint(number));
    const QString iv = interval.toLower();
    if (iv == u"yyyy") return addMonths(d, n * 12);
    if (iv == u"q") return addMonths(d, n * 3);
    if (iv == u"m") return addMonths(d, n);
    int64_t seconds;
    if (iv == u"y" || iv == u"d" || iv == u"w") seconds = n * 86400;
    else if (iv == u"ww") seconds = n * 7 * 86400;
    else if (iv == u"h") seconds = n * 3600;
    else if (iv == u"n") seconds = n * 60;
    else if (iv == u"s") seconds = n;
    else throw Error(err::InvalidCall);
    return checked(fromAbsoluteSeconds(absoluteSeconds(split(d)) + seconds));
}

int64_t DateDiff(const QString &interval, DateValue d1, DateValue d2)
{
    const QString iv = interval.toLower();
    Parts a = split(d1), b = split(d2);
    if (iv == u"yyyy" || iv == u"q" || iv == u"m") {
        QDate x = epoch().addDays(a.day), y = epoch().addDays(b.day);
        if (iv == u"yyyy") return y.year() - x.year();
        // Compares quarter indexes, so 2024-03-31 to 2024-04-01 counts 1 quarter although only one
        // day passes.
        if (iv == u"q") return (int64_t(y.year()) * 4 + (y.month() - 1) / 3) - (int64_t(x.year()) * 4 + (x.month() - 1) / 3);
        return (int64_t(y.year()) * 12 + y.month()) - (int64_t(x.year()) * 12 + x.month());
    }
    if (iv == u"y" || iv == u"d") return b.day - a.day;
    // Division truncates toward zero, so -13 days gives -1, the same magnitude as 13 days.
    if (iv == u"w") return (b.day - a.day) / 7;
    // floorDiv(day - 1, 7) numbers weeks starting on Sundays: day 0 (a Saturday) is in week -1 and
    // day 1 in week 0, so Saturday to Sunday counts 1.
    if (iv == u"ww") return floorDiv(b.day - 1, 7) - floorDiv(a.day - 1, 7);  // day 1 was a Sunday
    int64_t ta = absoluteSeconds(a), tb = absoluteSeconds(b);
    // Counts boundaries crossed, not elapsed time: 10:59:59 to 11:00:00 gives 1 hour.
    if (iv == u"h") return floorDiv(tb, 3600) - floorDiv(ta, 3600);
    if (iv == u"n") return floorDiv(tb, 60) - floorDiv(ta, 60);
    if (iv == u"s") return tb - ta;
    throw Error(err::InvalidCall);
}

QDate toQDate(DateValue d) { return epoch().addDays(split(d).day); }

QDateTime toQDateTime(DateValue d)
{
    Parts p = split(d);
    return QDateTime(epoch().addDays(p.day), QTime::fromMSecsSinceStartOfDay(p.seconds * 1000));
}

DateValue fromQDate(const QDate &date) { return DateValue{double(dayOf(date))}; }

DateValue fromQDateTime(const QDateTime &dateTime)
{
    return join(dayOf(dateTime.date()), dateTime.time().msecsSinceStartOfDay() / 1000);
}

std::optional<DateValue> parseDate(const QString &text)
{
    // Groups 1-3 hold the dash or slash date, 4-6 the 年月日 date, 7-9 an optional time after either
    // date, and 10-12 a time alone. Only plain spaces are allowed around the text.
    static const QRegularExpression re(QStringLiteral(
        "^ *(?:(?:(\\d{1,4})[-/](\\d{1,2})[-/](\\d{1,2})|(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日)"
        "(?: +(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?"
        "|(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?) *$"));
    auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    auto num = [&](int group) { return m.captured(group).toInt(); };
    auto timeOf = [&](int h, int n, int s) -> std::optional<int> {
        if (m.captured(h).isEmpty()) return 0;
        int hh = num(h), nn = num(n), ss = m.captured(s).isEmpty() ? 0 : num(s);
        // The pattern already limits each part to one or two digits, so only the upper bounds are
        // checked.
        if (hh > 23 || nn > 59 || ss > 59) return std::nullopt;
        return hh * 3600 + nn * 60 + ss;
    };
    if (!m.captured(10).isEmpty()) {
        auto t = timeOf(10, 11, 12);
        if (!t) return std::nullopt;
        return join(0, *t);
    }
    // Picks the groups of whichever date form matched.
    int base = m.captured(1).isEmpty() ? 4 : 1;
    QString ys = m.captured(base);
    // The length of the digit string selects the window: "24" gives 2024, while "0024" stays 24
    // and is rejected below.
    int year = windowYear(ys.toInt(), int(ys.size()));
    QDate date(year, num(base + 1), num(base + 2));
    // Unlike DateSerial, an impossible date such as 2024-02-30 is rejected rather than rolled
    // over.
    if (!date.isValid() || year < 100 || year > 9999) return std::nullopt;
    auto t = timeOf(7, 8, 9);
    if (!t) return std::nullopt;
    return join(dayOf(date), *t);
}

namespace {

QString timeText(const Parts &p)
{
    return QString::asprintf("%02d:%02d:%02d", p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60);
}

QString isoText(const Parts &p)
{
    const QDate date = epoch().addDays(p.day);
    const QString day = QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    return p.seconds == 0 ? day : day + u' ' + timeText(p);
}

}  // namespace

QString dateText(DateValue d)
{
    const Parts p = split(d);
    // A date at midnight shows without a time, so only a serial on day 0 gives the time-only form.
    return p.day == 0 ? timeText(p) : isoText(p);
}

QString isoDateText(DateValue d) { return isoText(split(d)); }

}  // namespace vb
