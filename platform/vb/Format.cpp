#include "platform/vb/Format.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include "platform/vb/NumberText.h"
#include <QDate>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace vb {

namespace {

using detail::Decimal;

// ---------------------------------------------------------------- sections

// Splits at ";" outside quoted text and backslash escapes.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'"') quoted = !quoted;
        else if (c == u'\\' && !quoted && i + 1 < pattern.size()) { cur += c; c = pattern[++i]; }
        else if (c == u';' && !quoted) { out.append(cur); cur.clear(); continue; }
        cur += c;
    }
    out.append(cur);
    return out;
}

enum class Kind { Number, Date, Text, Literal };

Kind kindOf(const QString &section)
{
    bool digit = false, text = false, date = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (c == u'"') {
            qsizetype close = section.indexOf(u'"', i + 1);
            i = close < 0 ? section.size() : close;
            continue;
        }
        if (c == u'\\') { ++i; continue; }
        if (c == u'0' || c == u'#') digit = true;
        else if (c == u'@' || c == u'&' || c == u'<' || c == u'>' || c == u'!') text = true;
        else if (QStringLiteral("ymdhnswqcYMDHNSWQC").contains(c)) date = true;
        else if (section.mid(i, 5).compare(u"ttttt", Qt::CaseInsensitive) == 0
                 || section.mid(i, 4).compare(u"aaaa", Qt::CaseInsensitive) == 0)
            date = true;
    }
    if (digit) return Kind::Number;
    if (text) return Kind::Text;
    if (date) return Kind::Date;
    return Kind::Literal;
}

// A pattern's literal text: quotes dropped, escapes resolved.
QString literalText(const QString &section)
{
    QString out;
    for (qsizetype i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (c == u'"') {
            qsizetype close = section.indexOf(u'"', i + 1);
            if (close < 0) close = section.size();
            out += section.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'\\') {
            if (i + 1 < section.size()) out += section[++i];
        } else {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------- numbers

struct NumTok {
    enum Type { Zero, Hash, Point, Comma, Percent, Exp, Lit } type;
    QString text;       // literal text, or the exponent letter
    bool plus = false;  // exponent written "E+"
};

std::vector<NumTok> numberTokens(const QString &s)
{
    std::vector<NumTok> toks;
    bool pointSeen = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == u'"') {
            qsizetype close = s.indexOf(u'"', i + 1);
            if (close < 0) close = s.size();
            toks.push_back({NumTok::Lit, s.mid(i + 1, close - i - 1)});
            i = close;
        } else if (c == u'\\') {
            if (i + 1 < s.size()) toks.push_back({NumTok::Lit, QString(s[++i])});
        } else if (c == u'0') {
            toks.push_back({NumTok::Zero, {}});
        } else if (c == u'#') {
            toks.push_back({NumTok::Hash, {}});
        } else if (c == u'.' && !pointSeen) {
            pointSeen = true;
            toks.push_back({NumTok::Point, {}});
        } else if (c == u',') {
            toks.push_back({NumTok::Comma, {}});
        } else if (c == u'%') {
            toks.push_back({NumTok::Percent, {}});
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            toks.push_back({NumTok::Exp, QString(c), s[i + 1] == u'+'});
            ++i;
        } else {
            toks.push_back({NumTok::Lit, QString(c)});
        }
    }
    return toks;
}

bool isPlaceholder(const NumTok &t) { return t.type == NumTok::Zero || t.type == NumTok::Hash; }

// Places a digit string onto the placeholders of [from, to): the first one
// takes every surplus digit, unused '#' places stay empty.
void placeDigits(const std::vector<NumTok> &toks, std::size_t from, std::size_t to, const std::string &digits,
                 bool grouping, QString &out)
{
    int count = 0;
    for (std::size_t k = from; k < to; ++k) count += isPlaceholder(toks[k]);
    const int len = int(digits.size());
    int emitted = 0;  // digits written so far, for the grouping separators
    auto putDigits = [&](int a, int b) {
        for (int g = a; g < b; ++g) {
            if (grouping && emitted > 0 && (len - g) % 3 == 0) out += u',';
            out += QChar(char16_t(digits[g]));
            ++emitted;
        }
    };
    int ph = 0;
    for (std::size_t k = from; k < to; ++k) {
        const NumTok &t = toks[k];
        if (isPlaceholder(t)) {
            if (len >= count) {
                if (ph == 0) putDigits(0, len - count + 1);
                else putDigits(len - count + ph, len - count + ph + 1);
            } else {
                int offset = count - len;
                if (ph >= offset) putDigits(ph - offset, ph - offset + 1);
            }
            ++ph;
        } else if (t.type == NumTok::Lit) {
            out += t.text;
        } else if (t.type == NumTok::Percent) {
            out += u'%';
        }
        // Commas in the whole part are grouping or scaling marks, never text.
    }
    if (count == 0) putDigits(0, len);
}

// Where the parts of a number section lie, and what they make of the value.
struct NumLayout {
    std::vector<NumTok> toks;
    std::size_t n = 0, point = 0, exp = 0;  // point, exp: n when the section has none
    std::size_t intEnd = 0;                 // the whole part's tokens end here
    int percent = 0, scaleCommas = 0;
    int intCount = 0, minWhole = 0, fracCount = 0;
    bool grouping = false;
    // Powers of ten the section multiplies the value by.
    int scale() const { return 2 * percent - 3 * scaleCommas; }
};

NumLayout layoutOf(const QString &section)
{
    NumLayout l;
    l.toks = numberTokens(section);
    const std::vector<NumTok> &toks = l.toks;
    const std::size_t n = l.n = toks.size();
    l.point = l.exp = n;
    for (std::size_t k = 0; k < n; ++k) {
        if (toks[k].type == NumTok::Point && l.point == n) l.point = k;
        if (toks[k].type == NumTok::Exp && l.exp == n) l.exp = k;
    }
    if (l.exp < l.point) l.point = n;  // a point after the exponent is text
    l.intEnd = std::min(l.point, l.exp);
    for (const NumTok &t : toks) l.percent += t.type == NumTok::Percent;

    // Whole-part placeholders, grouping and scaling commas.
    int firstZero = -1;
    std::size_t firstPh = n, lastPh = n;
    for (std::size_t k = 0; k < l.intEnd; ++k) {
        if (!isPlaceholder(toks[k])) continue;
        if (firstPh == n) firstPh = k;
        lastPh = k;
        if (toks[k].type == NumTok::Zero && firstZero < 0) firstZero = l.intCount;
        ++l.intCount;
    }
    if (firstPh != n) {
        for (std::size_t k = firstPh; k < lastPh; ++k) l.grouping |= toks[k].type == NumTok::Comma;
        for (std::size_t k = lastPh + 1; k < l.intEnd && toks[k].type == NumTok::Comma; ++k) ++l.scaleCommas;
    }
    for (std::size_t k = l.point + 1; k < l.exp && l.point < n; ++k) l.fracCount += isPlaceholder(toks[k]);
    l.minWhole = firstZero < 0 ? 0 : l.intCount - firstZero;
    return l;
}

// Formats a magnitude (no sign) with one number section. Sets *roundsToZero.
QString formatNumberSection(const QString &section, Decimal mag, bool *roundsToZero)
{
    const NumLayout l = layoutOf(section);
    const std::vector<NumTok> &toks = l.toks;
    const std::size_t n = l.n, point = l.point, exp = l.exp, intEnd = l.intEnd, mantEnd = l.exp;
    const int intCount = l.intCount, fracCount = l.fracCount, minWhole = l.minWhole;
    const bool grouping = l.grouping;

    mag.negative = false;
    if (!mag.isZero()) mag.exponent += l.scale();

    int exp10 = 0;
    Decimal r;
    if (exp < n) {
        if (!mag.isZero()) {
            exp10 = mag.leadingPower() - (intCount - 1);
            Decimal m = mag;
            m.exponent -= exp10;
            r = detail::roundAwayFromZero(m, fracCount);
            if (!r.isZero() && r.leadingPower() > intCount - 1) {
                ++exp10;  // 9.996 became 10.00: move one place
                m.exponent -= 1;
                r = detail::roundAwayFromZero(m, fracCount);
            }
        }
    } else {
        r = detail::roundAwayFromZero(mag, fracCount);
    }
    *roundsToZero = r.isZero();

    std::string whole = detail::wholeDigits(r);
    if (int(whole.size()) < minWhole) whole.insert(0, minWhole - whole.size(), '0');
    std::string frac = detail::fractionDigits(r, fracCount);

    QString out;
    placeDigits(toks, 0, intEnd, whole, grouping, out);
    if (point < n) {
        out += u'.';
        // Trailing '#' places show no trailing zeros.
        std::vector<bool> hashAt;
        for (std::size_t k = point + 1; k < mantEnd; ++k)
            if (isPlaceholder(toks[k])) hashAt.push_back(toks[k].type == NumTok::Hash);
        int shown = fracCount;
        while (shown > 0 && hashAt[shown - 1] && frac[shown - 1] == '0') --shown;
        int j = 0;
        for (std::size_t k = point + 1; k < mantEnd; ++k) {
            const NumTok &t = toks[k];
            if (isPlaceholder(t)) {
                if (j < shown) out += QChar(char16_t(frac[j]));
                ++j;
            } else if (t.type == NumTok::Lit) {
                out += t.text;
            } else if (t.type == NumTok::Percent) {
                out += u'%';
            }
        }
    }
    if (exp < n) {
        out += toks[exp].text;
        if (exp10 < 0) out += u'-';
        else if (toks[exp].plus) out += u'+';
        int minExp = 0;
        for (std::size_t k = exp + 1; k < n; ++k) minExp += toks[k].type == NumTok::Zero;
        std::string e = std::to_string(exp10 < 0 ? -exp10 : exp10);
        if (int(e.size()) < minExp) e.insert(0, minExp - e.size(), '0');
        placeDigits(toks, exp + 1, n, e, false, out);
    }
    return out;
}

// ---------------------------------------------------------------- dates

const char16_t *const kWeekdayShort[] = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};
const char16_t *const kWeekdayLong[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
const char16_t *const kMonthNames[] = {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                       u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

QString two(int v) { return QString::asprintf("%02d", v); }

struct DateTok {
    enum Type {
        Lit, DayOfYear, Year2, Year4, Month, Month2, MonthShort, MonthLong, Minute, Minute2, Day, Day2,
        WeekdayShort, WeekdayLong, ShortDate, LongDate, Hour, Hour2, Second, Second2, WeekdayNo, WeekNo,
        Quarter, LongTime, General, AmPm
    } type;
    QString a, b;  // literal text, or the AM / PM texts
};

int run(const QString &s, qsizetype i, QChar lower)
{
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == lower) ++n;
    return n;
}

std::vector<DateTok> dateTokens(const QString &s)
{
    std::vector<DateTok> toks;
    auto lit = [&](const QString &t) {
        if (!toks.empty() && toks.back().type == DateTok::Lit) toks.back().a += t;
        else toks.push_back({DateTok::Lit, t, {}});
    };
    for (qsizetype i = 0; i < s.size();) {
        QChar c = s[i];
        QChar lc = c.toLower();
        if (c == u'"') {
            qsizetype close = s.indexOf(u'"', i + 1);
            if (close < 0) close = s.size();
            lit(s.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < s.size()) lit(QString(s[i + 1]));
            i += 2;
            continue;
        }
        if (s.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            toks.push_back({DateTok::AmPm, s.mid(i, 2), s.mid(i + 3, 2)});
            i += 5;
            continue;
        }
        if (s.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            toks.push_back({DateTok::AmPm, s.mid(i, 1), s.mid(i + 2, 1)});
            i += 3;
            continue;
        }
        int n = run(s, i, lc);
        int used = 1;
        DateTok::Type t = DateTok::Lit;
        if (lc == u'y') {
            if (n >= 4) { t = DateTok::Year4; used = 4; }
            else if (n >= 2) { t = DateTok::Year2; used = 2; }
            else t = DateTok::DayOfYear;
        } else if (lc == u'm') {
            if (n >= 4) { t = DateTok::MonthLong; used = 4; }
            else if (n == 3) { t = DateTok::MonthShort; used = 3; }
            else if (n == 2) { t = DateTok::Month2; used = 2; }
            else t = DateTok::Month;
        } else if (lc == u'd') {
            used = std::min(n, 6);
            const DateTok::Type byCount[] = {DateTok::Day, DateTok::Day2, DateTok::WeekdayShort,
                                             DateTok::WeekdayLong, DateTok::ShortDate, DateTok::LongDate};
            t = byCount[used - 1];
        } else if (lc == u'h') {
            used = std::min(n, 2);
            t = used == 2 ? DateTok::Hour2 : DateTok::Hour;
        } else if (lc == u'n') {
            used = std::min(n, 2);
            t = used == 2 ? DateTok::Minute2 : DateTok::Minute;
        } else if (lc == u's') {
            used = std::min(n, 2);
            t = used == 2 ? DateTok::Second2 : DateTok::Second;
        } else if (lc == u'w') {
            used = std::min(n, 2);
            t = used == 2 ? DateTok::WeekNo : DateTok::WeekdayNo;
        } else if (lc == u'q') {
            t = DateTok::Quarter;
        } else if (lc == u'c') {
            t = DateTok::General;
        } else if (lc == u't' && n >= 5) {
            t = DateTok::LongTime;
            used = 5;
        } else if (lc == u'a' && n >= 4) {
            t = DateTok::WeekdayLong;
            used = 4;
        }
        if (t == DateTok::Lit) lit(QString(c));
        else toks.push_back({t, {}, {}});
        i += used;
    }
    // m / mm right after an hour means minutes.
    DateTok::Type last = DateTok::Lit;
    for (DateTok &t : toks) {
        if (t.type == DateTok::Lit) continue;
        if ((t.type == DateTok::Month || t.type == DateTok::Month2) && (last == DateTok::Hour || last == DateTok::Hour2))
            t.type = t.type == DateTok::Month ? DateTok::Minute : DateTok::Minute2;
        last = t.type;
    }
    return toks;
}

QString formatDateSection(const QString &section, DateValue d)
{
    if (!isValidDateSerial(d.serial)) throw Error(err::Overflow);
    const std::vector<DateTok> toks = dateTokens(section);
    bool twelve = false;
    for (const DateTok &t : toks) twelve |= t.type == DateTok::AmPm;
    const QDate date = toQDate(d);
    const int h = Hour(d), mi = Minute(d), se = Second(d);
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    const int hour = twelve ? h12 : h;
    const int wd = Weekday(d);  // Sunday = 1
    QString out;
    for (const DateTok &t : toks) {
        switch (t.type) {
        case DateTok::Lit: out += t.a; break;
        case DateTok::DayOfYear: out += QString::number(date.dayOfYear()); break;
        case DateTok::Year2: out += two(date.year() % 100); break;
        case DateTok::Year4: out += QString::asprintf("%04d", date.year()); break;
        case DateTok::Month: out += QString::number(date.month()); break;
        case DateTok::Month2: out += two(date.month()); break;
        case DateTok::MonthShort: case DateTok::MonthLong: out += QString::fromUtf16(kMonthNames[date.month() - 1]); break;
        case DateTok::Minute: out += QString::number(mi); break;
        case DateTok::Minute2: out += two(mi); break;
        case DateTok::Day: out += QString::number(date.day()); break;
        case DateTok::Day2: out += two(date.day()); break;
        case DateTok::WeekdayShort: out += QString::fromUtf16(kWeekdayShort[wd - 1]); break;
        case DateTok::WeekdayLong: out += QString::fromUtf16(kWeekdayLong[wd - 1]); break;
        case DateTok::ShortDate: out += QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day()); break;
        case DateTok::LongDate:
            out += QString::asprintf("%04d", date.year()) + u'年' + QString::number(date.month()) + u'月'
                 + QString::number(date.day()) + u'日';
            break;
        case DateTok::Hour: out += QString::number(hour); break;
        case DateTok::Hour2: out += two(hour); break;
        case DateTok::Second: out += QString::number(se); break;
        case DateTok::Second2: out += two(se); break;
        case DateTok::WeekdayNo: out += QString::number(wd); break;
        case DateTok::WeekNo: {
            int jan1 = Weekday(fromQDate(QDate(date.year(), 1, 1)));
            out += QString::number((date.dayOfYear() - 1 + jan1 - 1) / 7 + 1);
            break;
        }
        case DateTok::Quarter: out += QString::number((date.month() - 1) / 3 + 1); break;
        case DateTok::LongTime: out += two(h) + u':' + two(mi) + u':' + two(se); break;
        case DateTok::General: out += dateText(d); break;
        case DateTok::AmPm: out += h < 12 ? t.a : t.b; break;
        }
    }
    return out;
}

// ---------------------------------------------------------------- texts

QString formatTextSection(const QString &section, QString s)
{
    struct Tok { bool placeholder; bool at; QString lit; };
    std::vector<Tok> toks;
    bool leftToRight = false;
    int caseMode = 0;  // -1 lower, 1 upper
    for (qsizetype i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (c == u'"') {
            qsizetype close = section.indexOf(u'"', i + 1);
            if (close < 0) close = section.size();
            toks.push_back({false, false, section.mid(i + 1, close - i - 1)});
            i = close;
        } else if (c == u'\\') {
            if (i + 1 < section.size()) toks.push_back({false, false, QString(section[++i])});
        } else if (c == u'@' || c == u'&') {
            toks.push_back({true, c == u'@', {}});
        } else if (c == u'<') {
            caseMode = -1;
        } else if (c == u'>') {
            caseMode = 1;
        } else if (c == u'!') {
            leftToRight = true;
        } else {
            toks.push_back({false, false, QString(c)});
        }
    }
    if (caseMode < 0) s = s.toLower();
    if (caseMode > 0) s = s.toUpper();
    int count = 0;
    for (const Tok &t : toks) count += t.placeholder;
    if (count == 0) toks.push_back({true, false, {}}), count = 1;
    const int len = int(s.size());
    QString out;
    int ph = 0;
    for (const Tok &t : toks) {
        if (!t.placeholder) { out += t.lit; continue; }
        QString piece;
        if (leftToRight) {
            if (ph < len) piece = s.mid(ph, ph == count - 1 ? -1 : 1);
        } else {
            int offset = count - len;  // placeholders left without a character
            if (len >= count) piece = ph == 0 ? s.left(len - count + 1) : s.mid(len - count + ph, 1);
            else if (ph >= offset) piece = s.mid(ph - offset, 1);
        }
        if (piece.isEmpty() && t.at) piece = QStringLiteral(" ");
        out += piece;
        ++ph;
    }
    return out;
}

// ---------------------------------------------------------------- values

struct Number {
    Decimal dec;
    double serial = 0;  // the value as a date serial, when it is used as a date
};

std::optional<Number> numberOf(const Variant &v)
{
    Number n;
    switch (v.type()) {
    case VarType::Boolean: n.dec = detail::decimalOfInt(v.asBoolean() ? -1 : 0); break;
    case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::LongLong:
        n.dec = detail::decimalOfInt(v.type() == VarType::LongLong ? v.asLongLong() : int64_t(CLng(v)));
        break;
    case VarType::Single: n.dec = detail::decimalOf(v.asSingle(), 7); break;
    case VarType::Double: n.dec = detail::decimalOf(v.asDouble(), 15); break;
    case VarType::Currency: n.dec = detail::decimalOfCurrency(v.asCurrency()); break;
    case VarType::Date: n.dec = detail::decimalOf(v.asDate().serial, 15); break;
    default: return std::nullopt;
    }
    n.serial = CDbl(v);
    return n;
}

QString formatNumber(const Number &num, const QStringList &secs)
{
    const bool zero = num.dec.isZero();
    const bool negative = num.dec.negative && !zero;
    int idx = 0;
    bool minus = false;
    if (negative) {
        if (secs.size() >= 2 && !secs[1].isEmpty()) idx = 1;
        else minus = true;
    } else if (zero && secs.size() >= 3 && !secs[2].isEmpty()) {
        idx = 2;
    }
    const QString &sec = secs[idx];
    switch (kindOf(sec)) {
    case Kind::Number: {
        bool roundsToZero = false;
        QString text = formatNumberSection(sec, num.dec, &roundsToZero);
        return minus && !roundsToZero ? u'-' + text : text;
    }
    case Kind::Date: return formatDateSection(sec, DateValue{num.serial});
    case Kind::Text: return formatTextSection(sec, detail::generalText(num.dec, 15));
    case Kind::Literal: return literalText(sec);
    }
    return QString();
}

QString formatValue(const Variant &value, const QStringList &secs)
{
    switch (value.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: return secs.size() >= 4 ? literalText(secs[3]) : QString();
    case VarType::Date:
        if (kindOf(secs[0]) == Kind::Date) return formatDateSection(secs[0], value.asDate());
        return formatNumber(*numberOf(value), secs);
    case VarType::String: {
        const QString s = value.asString();
        const Kind first = kindOf(secs[0]);
        if (first == Kind::Text) {
            if (s.isEmpty() && secs.size() >= 2) return formatTextSection(secs[1], s);
            return formatTextSection(secs[0], s);
        }
        if (auto dec = detail::parseNumber(s)) {
            Number n{*dec, 0};
            try {
                n.serial = detail::toDouble(*dec);
            } catch (const Error &) {
                return s;
            }
            if (first == Kind::Date && !isValidDateSerial(n.serial)) return s;
            return formatNumber(n, secs);
        }
        if (auto d = parseDate(s)) {
            if (first == Kind::Date) return formatDateSection(secs[0], *d);
            if (first == Kind::Number) return formatNumber(*numberOf(Variant(*d)), secs);
            if (first == Kind::Literal) return literalText(secs[0]);
        }
        return s;
    }
    default:
        if (auto n = numberOf(value)) return formatNumber(*n, secs);
        throw Error(err::TypeMismatch);
    }
}

// The value as a date for the named date formats; nullopt leaves it unchanged.
std::optional<DateValue> dateOf(const Variant &v)
{
    if (v.type() == VarType::Date) return v.asDate();
    if (v.type() == VarType::String) {
        if (auto d = parseDate(v.asString())) return *d;
        auto dec = detail::parseNumber(v.asString());
        if (!dec) return std::nullopt;
        double serial = detail::toDouble(*dec);
        if (!isValidDateSerial(serial)) return std::nullopt;
        return DateValue{serial};
    }
    if (auto n = numberOf(v)) {
        if (!isValidDateSerial(n->serial)) throw Error(err::Overflow);
        return DateValue{n->serial};
    }
    throw Error(err::TypeMismatch);
}

// The named number formats and the patterns they stand for.
const QList<QPair<QString, QString>> &namedNumberPatterns()
{
    static const QList<QPair<QString, QString>> numeric = {
        {QStringLiteral("currency"), QStringLiteral("￥#,##0.00;-￥#,##0.00")},
        {QStringLiteral("fixed"), QStringLiteral("0.00")},
        {QStringLiteral("standard"), QStringLiteral("#,##0.00")},
        {QStringLiteral("percent"), QStringLiteral("0.00%")},
        {QStringLiteral("scientific"), QStringLiteral("0.00E+00")},
    };
    return numeric;
}

std::optional<QString> formatNamed(const Variant &value, const QString &pattern)
{
    const QString name = pattern.toLower();
    const QList<QPair<QString, QString>> &numeric = namedNumberPatterns();
    static const QList<QPair<QString, QString>> dates = {
        {QStringLiteral("long date"), QStringLiteral("dddddd")},
        {QStringLiteral("medium date"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("short date"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("long time"), QStringLiteral("hh:mm:ss")},
        {QStringLiteral("medium time"), QStringLiteral("hh:mm")},
        {QStringLiteral("short time"), QStringLiteral("hh:mm")},
    };
    static const QList<QPair<QString, QPair<QString, QString>>> flags = {
        {QStringLiteral("yes/no"), {QStringLiteral("Yes"), QStringLiteral("No")}},
        {QStringLiteral("true/false"), {QStringLiteral("True"), QStringLiteral("False")}},
        {QStringLiteral("on/off"), {QStringLiteral("On"), QStringLiteral("Off")}},
    };
    if (value.isNull() || value.isEmpty()) {
        bool known = name == u"general number" || name == u"general date";
        for (const auto &p : numeric) known |= p.first == name;
        for (const auto &p : dates) known |= p.first == name;
        for (const auto &p : flags) known |= p.first == name;
        return known ? std::optional<QString>(QString()) : std::nullopt;
    }
    for (const auto &p : numeric)
        if (p.first == name) return formatValue(value, splitSections(p.second));
    if (name == u"general number") {
        if (value.type() == VarType::String) {
            auto dec = detail::parseNumber(value.asString());
            return dec ? CStr(detail::toDouble(*dec)) : value.asString();
        }
        auto n = numberOf(value);
        if (!n) throw Error(err::TypeMismatch);
        if (value.type() == VarType::Date) return CStr(n->serial);
        return CStr(value.type() == VarType::Boolean ? Variant(int16_t(value.asBoolean() ? -1 : 0)) : value);
    }
    for (const auto &p : flags) {
        if (p.first != name) continue;
        if (value.type() == VarType::String && !detail::parseNumber(value.asString())) return value.asString();
        return CDbl(value) != 0 ? p.second.first : p.second.second;
    }
    if (name == u"general date") {
        auto d = dateOf(value);
        return d ? dateText(*d) : value.asString();
    }
    for (const auto &p : dates) {
        if (p.first != name) continue;
        auto d = dateOf(value);
        return d ? formatDateSection(p.second, *d) : value.asString();
    }
    return std::nullopt;
}

}  // namespace

QString Format(const Variant &value, const QString &pattern)
{
    if (pattern.isEmpty()) return value.isNull() ? QString() : CStr(value);
    if (auto named = formatNamed(value, pattern)) return *named;
    return formatValue(value, splitSections(pattern));
}

bool isFigureChar(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9') return true;
    switch (c) {
    case u',': case u'.': case u'-': case u'+': case u'(': case u')': case u'%': case u'/': case u':':
    case u' ': case u'E': case u'e': case u'$': case u'¥': case u'￥': case u'年': case u'月': case u'日':
    case u'\r': case u'\n': case u'\u3000':
        return true;
    default:
        return false;
    }
}

bool IsFigure(QStringView text)
{
    bool digit = false;
    for (const QChar ch : text) {
        if (!isFigureChar(ch)) return false;
        digit = digit || (ch >= u'0' && ch <= u'9');
    }
    return digit;
}

namespace {

// The number in a text as the number formats write it (see ParseFormatted),
// not yet bounded to Currency's range.
std::optional<Decimal> readFigure(QStringView s)
{
    // Only a figure can be one: the reader takes no character the painter
    // would not draw as part of a figure.
    if (!IsFigure(s)) return std::nullopt;
    const qsizetype n = s.size();
    qsizetype i = 0, end = n;
    auto blank = [](QChar c) { return c == u' ' || c == QChar(0x3000); };
    auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < end && blank(s[i])) ++i;
    while (end > i && blank(s[end - 1])) --end;
    bool negative = false;
    if (i < end && s[i] == u'(') {
        if (s[end - 1] != u')') return std::nullopt;
        negative = true;
        ++i;
        --end;
    } else if (i < end && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i < end && (s[i] == QChar(0xFFE5) || s[i] == QChar(0x00A5) || s[i] == u'$')) ++i;
    // A percent, as "0.00%" writes it, counts hundredths.
    bool percent = false;
    if (end > i && s[end - 1] == u'%') {
        percent = true;
        --end;
    }

    // The whole part: plain digits, or groups of three after a first group
    // of one to three.
    std::string digits;
    int run = 0;
    bool grouped = false;
    for (; i < end && (digit(s[i]) || s[i] == u','); ++i) {
        if (s[i] == u',') {
            if (run == 0 || run > 3 || (grouped && run != 3)) return std::nullopt;
            grouped = true;
            run = 0;
            continue;
        }
        digits.push_back(char(s[i].unicode()));
        ++run;
    }
    if (grouped && run != 3) return std::nullopt;
    bool any = !digits.empty();
    int fraction = 0;
    if (i < end && s[i] == u'.') {
        for (++i; i < end && digit(s[i]); ++i, ++fraction)
            digits.push_back(char(s[i].unicode()));
        any = any || fraction > 0;
    }
    if (!any) return std::nullopt;
    long exp10 = 0;
    if (i < end && (s[i] == u'E' || s[i] == u'e')) {
        ++i;
        bool expNegative = false;
        if (i < end && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
        if (i >= end || !digit(s[i])) return std::nullopt;
        for (; i < end && digit(s[i]); ++i)
            if (exp10 < 100000) exp10 = exp10 * 10 + (s[i].unicode() - u'0');
        if (expNegative) exp10 = -exp10;
    }
    if (i != end) return std::nullopt;
    Decimal d;
    d.digits = std::move(digits);
    d.exponent = int(exp10) - fraction - (percent ? 2 : 0);
    d.normalize();
    d.negative = negative && !d.isZero();
    return d;
}

// A number section as the texts it writes are read back: its literal text
// in place, its digit places, its decimal point and its exponent mark, each
// in the part of the number it stands in.
struct Atom {
    enum Kind { Text, Place, Point, ExpMark } kind;
    enum Part { Whole, Fraction, Exponent } part = Whole;
    QString text;        // Text: the literal; ExpMark: the letter
    bool zero = false;   // Place: a "0" place, never left empty
    bool first = false;  // Place: the first of its whole or exponent part, which takes any number of digits
    bool plus = false;   // ExpMark: a positive exponent is written with "+"
};

std::vector<Atom> atomsOf(const NumLayout &l)
{
    std::vector<Atom> atoms;
    Atom::Part part = Atom::Whole;
    auto text = [&](const QString &t) {
        if (!atoms.empty() && atoms.back().kind == Atom::Text) atoms.back().text += t;
        else if (!t.isEmpty()) atoms.push_back({Atom::Text, part, t});
    };
    auto literalOf = [&](const NumTok &t) {
        if (t.type == NumTok::Lit) text(t.text);
        else if (t.type == NumTok::Percent) text(QStringLiteral("%"));
    };
    // The whole part and the exponent place their digits right-aligned on
    // their places, the literal text in between; without places the digits
    // follow the literal text.
    auto digits = [&](std::size_t from, std::size_t to) {
        bool any = false;
        for (std::size_t k = from; k < to; ++k) {
            if (isPlaceholder(l.toks[k])) {
                atoms.push_back({Atom::Place, part, {}, l.toks[k].type == NumTok::Zero, !any});
                any = true;
            } else {
                literalOf(l.toks[k]);
            }
        }
        if (!any) atoms.push_back({Atom::Place, part, {}, false, true});
    };
    digits(0, l.intEnd);
    if (l.point < l.n) {
        part = Atom::Fraction;
        atoms.push_back({Atom::Point, part, {}});
        for (std::size_t k = l.point + 1; k < l.exp; ++k) {
            if (isPlaceholder(l.toks[k])) atoms.push_back({Atom::Place, part, {}, l.toks[k].type == NumTok::Zero});
            else literalOf(l.toks[k]);
        }
    }
    if (l.exp < l.n) {
        part = Atom::Exponent;
        atoms.push_back({Atom::ExpMark, part, l.toks[l.exp].text, false, false, l.toks[l.exp].plus});
        digits(l.exp + 1, l.n);
    }
    return atoms;
}

bool isBlank(QChar c) { return c == u' ' || c == QChar(0x3000); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QStringView trimmedBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front())) s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back())) s.chop(1);
    return s;
}

// Reads a text (blanks around it already cut off) as one number section
// writes it: nothing but its literal text, digits on its places, grouping
// commas where it groups, its point and its exponent. Exactly as Format
// writes it, or, `lenient`, also with the whole part ungrouped, the point
// and any decimals left out and more decimals than places, as a user types
// an amount with its unit. `afterSign`: the text stood behind a "-", so the
// literal text before the number stands whole, its blanks included.
//
// Each digit place tries every count of digits it may hold (the first of
// the whole part or of the exponent any number, the last decimal place of
// a typed amount any number, every other place one or, where it may stay
// empty, none), and the text after it decides: "1,0000" of "#,##0\"0\""
// leaves the last "0" to the pattern. The reading is a search over
// (element of the section, position in the text, a few flags) in which a
// state that failed once is never tried again, so its cost is at most the
// section's length times the text's, whatever the text; a reading past
// kMaxCells such pairs is refused. A state whose rest of the text is
// shorter than the rest of the section needs, or longer than it can take,
// is not entered, which keeps the usual reading close to the text's length.
class SectionReader {
public:
    // Element-by-position pairs a reading may visit: a memo of 2 MB. A
    // pattern of 1,000 characters (templates use tens) and any text it
    // writes of a Double (at most 309 whole digits, their commas and the
    // pattern's own text) stay below it.
    static constexpr std::size_t kMaxCells = std::size_t(1) << 21;

    static bool fits(const std::vector<Atom> &atoms, qsizetype textSize)
    {
        return (atoms.size() + 1) * (std::size_t(textSize) + 1) <= kMaxCells;
    }

    struct Scratch;

    SectionReader(const NumLayout &l, const std::vector<Atom> &atoms, QStringView text, bool lenient, bool afterSign,
                  Scratch &scratch)
        : l_(l), atoms_(atoms), s_(text), lenient_(lenient), afterSign_(afterSign), failed_(scratch.failed),
          path_(scratch.path)
    {
        failed_.assign((atoms.size() + 1) * (std::size_t(text.size()) + 1), 0);
        path_.clear();
        for (std::size_t k = 0; k < atoms_.size(); ++k)
            if (atoms_[k].kind == Atom::Place && atoms_[k].part == Atom::Fraction) lastFraction_ = k;
        measureRest();
    }

    std::optional<Decimal> read()
    {
        std::vector<Frame> &path = path_;
        path.push_back({{0, 0, 0}, 0});
        State next[kMaxNext];
        while (!path.empty()) {
            Frame &f = path.back();
            if (f.at.ai == atoms_.size()) return valueOf(path);  // only the text's end is let through to here
            if (f.tried == successors(f.at, next)) {
                failed_[cell(f.at)] |= uint8_t(1u << f.at.flags);
                path.pop_back();
                continue;
            }
            const State n = next[f.tried++];
            if (!(failed_[cell(n)] & (1u << n.flags))) path.push_back({n, 0});
        }
        return std::nullopt;
    }

private:
    // Where a reading stands: before element `ai`, at `pos` of the text
    // (both below kMaxCells), with the flags of the part it reads (below).
    struct State {
        uint32_t ai, pos;
        uint8_t flags;
    };
    // A state on the path and how many of the states it may go on to were tried.
    struct Frame {
        State at;
        uint8_t tried;
    };
    static constexpr int kMaxNext = 4;

    // The whole part's flags: its digits so far as grouping sees them.
    enum Whole : uint8_t {
        None = 0,                       // no digit yet
        FirstGroup1, FirstGroup2, FirstGroup3,  // 1 to 3 digits, no comma yet
        Ungrouped,                      // more than 3 digits without a comma
        Group1, Group2, Group3,         // 1 to 3 digits after a comma
    };
    // The decimals' flags; the exponent's is only "a digit taken".
    static constexpr uint8_t kOpen = 1;   // the point was read and no decimal place stayed empty
    static constexpr uint8_t kInRun = 2;  // the last decimal place of a typed amount has a digit

    // What the elements from each one on need of the text at least and
    // take at most, in characters and in digits (kUnbounded past a place
    // that takes any number).
    void measureRest()
    {
        const std::size_t n = atoms_.size();
        fixedNeed_.assign(n + 1, 0);
        fixedDigits_.assign(n + 1, 0);
        placeNeed_.assign(2 * (n + 1), 0);
        most_.assign(2 * (n + 1), 0);
        mostDigits_.assign(2 * (n + 1), 0);
        auto digitsIn = [](QStringView s) { return qsizetype(std::count_if(s.begin(), s.end(), isDigit)); };
        // In the whole part or the exponent, from here to its end: the
        // places that need a digit once it is started (all but its first),
        // and before that, those from the first "0" place on, which Format
        // never leaves empty.
        qsizetype onceStarted = 0, fromZero = 0, exponentNeed = 0;
        int part = -1;
        for (std::size_t k = n; k-- > 0;) {
            const Atom &a = atoms_[k];
            if (a.part != part) {
                if (part == Atom::Exponent) exponentNeed = fromZero;
                part = a.part;
                onceStarted = fromZero = 0;
            }
            qsizetype need = 0, needDigits = 0, most = 0, mostDigits = 0;
            switch (a.kind) {
            case Atom::Text:
                need = trimmedBlanks(a.text).size();
                needDigits = digitsIn(trimmedBlanks(a.text));
                most = a.text.size();
                mostDigits = digitsIn(a.text);
                break;
            case Atom::Point: need = lenient_ ? 0 : 1; most = 1; break;
            case Atom::ExpMark: need = a.plus ? 2 : 1; most = 2; break;
            case Atom::Place:
                if (a.part == Atom::Fraction) {
                    most = mostDigits = lenient_ && k == lastFraction_ ? kUnbounded : 1;
                    break;
                }
                mostDigits = a.first ? kUnbounded : 1;
                most = a.first ? kUnbounded : a.part == Atom::Whole && l_.grouping ? 2 : 1;
                onceStarted += !a.first;
                if (a.zero && !lenient_) fromZero = onceStarted + (a.first ? 1 : 0);
                break;
            }
            // Decimals take nothing unless the point is read.
            const bool decimal = a.kind == Atom::Place && a.part == Atom::Fraction;
            const qsizetype later = a.part == Atom::Exponent ? 0 : exponentNeed;
            fixedNeed_[k] = fixedNeed_[k + 1] + need;
            fixedDigits_[k] = fixedDigits_[k + 1] + needDigits;
            placeNeed_[2 * k] = fromZero + later;
            placeNeed_[2 * k + 1] = onceStarted + later;
            auto add = [](qsizetype x, qsizetype y) { return x >= kUnbounded || y >= kUnbounded ? kUnbounded : x + y; };
            most_[2 * k] = add(most_[2 * (k + 1)], decimal ? 0 : most);
            most_[2 * k + 1] = add(most_[2 * (k + 1) + 1], most);
            mostDigits_[2 * k] = add(mostDigits_[2 * (k + 1)], decimal ? 0 : mostDigits);
            mostDigits_[2 * k + 1] = add(mostDigits_[2 * (k + 1) + 1], mostDigits);
            if (a.kind == Atom::Point) pointAt_ = k;
        }
        lastDot_ = s_.lastIndexOf(u'.');
        digitsAfter_.assign(std::size_t(s_.size()) + 1, 0);
        for (qsizetype p = s_.size(); p-- > 0;)
            digitsAfter_[std::size_t(p)] = digitsAfter_[std::size_t(p) + 1] + (isDigit(s_[p]) ? 1 : 0);
    }

    // Whether the rest of the text fits what the section has left from a state.
    bool mayFit(std::size_t ai, qsizetype pos, int flags) const
    {
        const qsizetype rest = s_.size() - pos;
        const int part = partAt(ai);
        const bool started = (part == Atom::Whole || part == Atom::Exponent) && flags != 0;
        // The decimals may still take digits: a point is left to read, or was read.
        const bool open = ai <= pointAt_ ? lastDot_ >= pos : part == Atom::Fraction && (flags & kOpen);
        const qsizetype digits = digitsAfter_[std::size_t(pos)], places = placeNeed_[2 * ai + started];
        return rest >= fixedNeed_[ai] + places && rest <= most_[2 * ai + open] && digits >= fixedDigits_[ai] + places
               && digits <= mostDigits_[2 * ai + open];
    }

    std::size_t cell(const State &s) const { return s.ai * (std::size_t(s_.size()) + 1) + std::size_t(s.pos); }
    bool digitAt(qsizetype p) const { return p < s_.size() && isDigit(s_[p]); }
    int partAt(std::size_t ai) const { return ai < atoms_.size() ? atoms_[ai].part : Atom::Exponent + 1; }

    // A digit of the whole part: more than three without a comma only where
    // the section does not group or a typed amount leaves the commas out.
    int afterDigit(int g) const
    {
        switch (g) {
        case None: return FirstGroup1;
        case FirstGroup1: return FirstGroup2;
        case FirstGroup2: return FirstGroup3;
        case FirstGroup3: case Ungrouped: return l_.grouping && !lenient_ ? -1 : Ungrouped;
        case Group1: return Group2;
        case Group2: return Group3;
        default: return -1;
        }
    }
    // A grouping comma and the digit after it: only where the section
    // groups, after a first group of one to three or a group of three.
    int afterComma(int g) const
    {
        if (!l_.grouping) return -1;
        return g == FirstGroup1 || g == FirstGroup2 || g == FirstGroup3 || g == Group3 ? Group1 : -1;
    }

    // The states a reading may go on to from `at`, in the order they are
    // tried: more digits on a place before fewer.
    int successors(const State &at, State (&out)[kMaxNext]) const
    {
        int count = 0;
        if (at.ai == atoms_.size()) return count;
        const Atom &a = atoms_[at.ai];
        const qsizetype pos = at.pos, end = s_.size();
        // On to the next element; the whole part, once left, grouped as the
        // section groups it, the end only at the text's end.
        auto on = [&](std::size_t ai, qsizetype p, int flags) {
            if (flags < 0 || (ai == atoms_.size() && p != end)) return;
            if (partAt(ai) != a.part) {
                if (a.part == Atom::Whole && (flags == Group1 || flags == Group2)) return;
                flags = 0;
            } else if (a.part == Atom::Fraction) {
                flags &= kOpen;
            }
            if (mayFit(ai, p, flags)) out[count++] = {uint32_t(ai), uint32_t(p), uint8_t(flags)};
        };
        // One more digit on the same place.
        auto more = [&](qsizetype p, int flags) {
            if (flags >= 0 && mayFit(at.ai, p, flags)) out[count++] = {at.ai, uint32_t(p), uint8_t(flags)};
        };
        const std::size_t next = at.ai + 1;
        switch (a.kind) {
        case Atom::Text: {
            const QStringView rest = s_.mid(pos);
            QStringView forms[2] = {a.text, a.text};
            // Blanks the literal text starts with were cut off with the text's own.
            if (pos == 0 && !afterSign_)
                while (!forms[1].isEmpty() && isBlank(forms[1].front())) forms[1] = forms[1].mid(1);
            for (int k = 0; k < (forms[1].size() < forms[0].size() ? 2 : 1); ++k) {
                const QStringView form = forms[k];
                if (rest.startsWith(form)) on(next, pos + form.size(), at.flags);
                // So were the blanks it ends with, at the end of the text.
                QStringView cut = form;
                while (!cut.isEmpty() && isBlank(cut.back())) cut.chop(1);
                if (cut.size() < form.size() && rest == cut) on(next, end, at.flags);
            }
            break;
        }
        case Atom::Point:
            if (pos < end && s_[pos] == u'.') on(next, pos + 1, kOpen);
            if (lenient_) on(next, pos, 0);
            break;
        case Atom::ExpMark: {
            qsizetype p = pos;
            if (p >= end || s_[p] != a.text.front()) break;
            ++p;
            if (p < end && s_[p] == u'-') ++p;
            else if (a.plus && (p >= end || s_[p++] != u'+')) break;
            on(next, p, 0);
            break;
        }
        case Atom::Place: {
            const bool mayBeEmpty = !a.zero || lenient_;
            const bool digit = digitAt(pos);
            if (a.part == Atom::Whole) {
                const int g = at.flags;
                const bool comma = pos < end && s_[pos] == u',' && digitAt(pos + 1);
                if (a.first) {
                    // Every count of digits: one more, or on with those taken.
                    if (digit) more(pos + 1, afterDigit(g));
                    if (comma) more(pos + 2, afterComma(g));
                    if (g != None || mayBeEmpty) on(next, pos, g);
                } else {
                    // Once a digit is written, every place after it takes one,
                    // a grouping comma before it where the part groups.
                    if (digit) on(next, pos + 1, afterDigit(g));
                    if (comma) on(next, pos + 2, afterComma(g));
                    if (g == None && mayBeEmpty) on(next, pos, g);
                }
            } else if (a.part == Atom::Fraction) {
                const bool open = at.flags & kOpen;
                if (at.flags & kInRun) {
                    if (digit) more(pos + 1, kOpen | kInRun);
                    on(next, pos, kOpen);
                    break;
                }
                if (open && digit) {
                    // A typed amount's last decimal place takes every further decimal.
                    if (lenient_ && at.ai == lastFraction_) more(pos + 1, kOpen | kInRun);
                    else on(next, pos + 1, kOpen);
                }
                // A "#" place left empty ends the decimals Format writes; it
                // leaves no "0" place empty.
                if (mayBeEmpty) on(next, pos, 0);
            } else {
                const bool started = at.flags;
                if (a.first) {
                    if (digit) more(pos + 1, 1);
                    if (started || mayBeEmpty) on(next, pos, started);
                } else {
                    if (digit) on(next, pos + 1, 1);
                    if (!started && mayBeEmpty) on(next, pos, 0);
                }
            }
            break;
        }
        }
        return count;
    }

    // The number a path read: the digits each place took, in their parts.
    std::optional<Decimal> valueOf(const std::vector<Frame> &path) const
    {
        std::string whole, fraction;
        long exp10 = 0;
        bool expNegative = false;
        for (std::size_t k = 0; k + 1 < path.size(); ++k) {
            const Atom &a = atoms_[path[k].at.ai];
            const QStringView read = s_.mid(path[k].at.pos, path[k + 1].at.pos - path[k].at.pos);
            if (a.kind == Atom::ExpMark) expNegative = read.contains(u'-');
            if (a.kind != Atom::Place) continue;
            for (const QChar c : read) {
                if (!isDigit(c)) continue;
                if (a.part == Atom::Whole) whole.push_back(char(c.unicode()));
                else if (a.part == Atom::Fraction) fraction.push_back(char(c.unicode()));
                else if (exp10 < 100000) exp10 = exp10 * 10 + (c.unicode() - u'0');
            }
        }
        Decimal d;
        d.digits = whole + fraction;
        if (d.digits.empty()) {
            // A zero its "#" places leave empty: no figure without a digit
            // ("元" of "#,###元"), else 0, never the pattern's own digits
            // read plainly ("2E+0" of "\2#E+#", "0" of "#\0").
            if (lenient_ || std::none_of(s_.begin(), s_.end(), isDigit)) return std::nullopt;
            return Decimal{};
        }
        d.exponent = int(expNegative ? -exp10 : exp10) - int(fraction.size()) - l_.scale();
        d.normalize();
        return d;
    }

    const NumLayout &l_;
    const std::vector<Atom> &atoms_;
    const QStringView s_;
    const bool lenient_, afterSign_;
    std::size_t lastFraction_ = std::size_t(-1);
    static constexpr qsizetype kUnbounded = std::numeric_limits<qsizetype>::max() / 2;
    // From each element on: the text needed at least but for the places'
    // digits, those digits (element * 2 + its part is started) and the text
    // taken at most (element * 2 + the decimals may take digits).
    std::vector<qsizetype> fixedNeed_, placeNeed_, most_;
    // The same in digits, and the digits in the text from each position on.
    std::vector<qsizetype> fixedDigits_, mostDigits_, digitsAfter_;
    std::size_t pointAt_ = std::size_t(-1);
    qsizetype lastDot_ = -1;
    // Per element and position, the flags with which the rest was tried and failed.
    std::vector<uint8_t> &failed_;
    std::vector<Frame> &path_;

public:
    // What the readings of one text share, so that each does not fault in
    // fresh memory of its own.
    struct Scratch {
        std::vector<uint8_t> failed;
        std::vector<Frame> path;
    };
};

// Whether a section writes literal text other than blanks ("元", "%", "(").
bool writesText(const NumLayout &l)
{
    for (const NumTok &t : l.toks)
        if (t.type == NumTok::Percent || (t.type == NumTok::Lit && !trimmedBlanks(t.text).isEmpty())) return true;
    return false;
}

// The number in a text that `pattern` may have written (see ParseFormatted),
// not yet bounded to Currency's range.
std::optional<Decimal> readFormatted(const QString &text, const QString &pattern)
{
    QString p = pattern;
    for (const auto &named : namedNumberPatterns())
        if (named.first == pattern.toLower()) p = named.second;
    const QStringList secs = splitSections(p);
    const QStringView t = trimmedBlanks(text);
    // Each section's parts, made when it is first asked.
    struct Section {
        Kind kind;
        bool made = false;
        NumLayout layout;
        std::vector<Atom> atoms;
    };
    std::vector<Section> sections;
    for (qsizetype idx = 0; idx < std::min<qsizetype>(secs.size(), 3); ++idx)
        sections.push_back({kindOf(secs[idx]), false, {}, {}});
    SectionReader::Scratch scratch;
    // The positive section writes a negative value behind "-" when the
    // pattern has no negative section of its own.
    const bool signed0 = secs.size() < 2 || secs[1].isEmpty();
    // The section that wrote the text says what its number means, so it is
    // asked before the plain reading: "1,235" of "#,##0," is 1,235,000. A
    // text exactly as a section writes it is that section's; one that only
    // a user typing an amount with a section's text around it would write
    // ("5元" of "#,##0.00元") comes next.
    auto readAs = [&](const Section &sec, QStringView s, bool lenient, bool afterSign) {
        return SectionReader(sec.layout, sec.atoms, s, lenient, afterSign, scratch).read();
    };
    for (const bool lenient : {false, true}) {
        for (std::size_t idx = 0; idx < sections.size(); ++idx) {
            Section &sec = sections[idx];
            // A zero section without digit places writes only its text ("零", "-").
            if (idx == 2 && sec.kind == Kind::Literal && !lenient) {
                const QStringView zero = trimmedBlanks(literalText(secs[2]));
                if (!zero.isEmpty() && t == zero) return Decimal{};
                continue;
            }
            if (sec.kind != Kind::Number) continue;
            if (!sec.made) {
                sec.layout = layoutOf(secs[qsizetype(idx)]);
                sec.atoms = atomsOf(sec.layout);
                sec.made = true;
                // Past the bound no section can say what the text means, and
                // the plain reading could misread its scale: no figure.
                if (!SectionReader::fits(sec.atoms, t.size())) return std::nullopt;
            }
            // Without text of its own a section's texts read as plain numbers
            // too; only its exact texts are its own.
            if (lenient && !writesText(sec.layout)) continue;
            if (auto d = readAs(sec, t, lenient, false)) {
                d->negative = idx == 1 && !d->isZero();
                return d;
            }
            if (idx == 0 && signed0 && t.startsWith(u'-')) {
                if (auto d = readAs(sec, t.mid(1), lenient, true)) {
                    d->negative = !d->isZero();
                    return d;
                }
            }
        }
    }
    return readFigure(text);
}

}  // namespace

std::optional<Currency> ParseFormatted(const QString &s)
{
    const auto d = readFigure(s);
    return d ? std::optional<Currency>(detail::toCurrency(*d)) : std::nullopt;
}

std::optional<Currency> ParseFormatted(const QString &text, const QString &pattern)
{
    const auto d = readFormatted(text, pattern);
    return d ? std::optional<Currency>(detail::toCurrency(*d)) : std::nullopt;
}

bool IsFigure(QStringView text, const QString &pattern)
{
    return IsFigure(text) || (!pattern.isEmpty() && readFormatted(text.toString(), pattern));
}

}  // namespace vb
