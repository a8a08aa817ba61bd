#include "platform/jet/JetFunctions.h"

#include "platform/jet/Values.h"
#include "platform/vb/Dates.h"

#include <cmath>
#include <sqlite3.h>

namespace jet {

namespace {

// The text form of an argument, as the language converts a value to a string.
QString textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// A number from an argument; false when it is text that holds no number.
bool numberOf(sqlite3_value *v, double &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out = double(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    case SQLITE_TEXT: {
        const QString s = textOf(v).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) { out = -1; return true; }
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) { out = 0; return true; }
        bool ok = false;
        out = s.toDouble(&ok);
        return ok;
    }
    default: return false;
    }
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// Whole numbers come back as INTEGER, so Len(Val(x)) counts no ".0".
void resultNumber(sqlite3_context *ctx, double d)
{
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// Len runs once per row in the filters of large imports, so whole numbers
// and texts are measured without building a string.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_BLOB: sqlite3_result_int64(ctx, sqlite3_value_bytes(v)); return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        int digits = 1;
        while (u >= 10) {
            u /= 10;
            ++digits;
        }
        sqlite3_result_int64(ctx, digits + (n < 0 ? 1 : 0));
        return;
    }
    case SQLITE_TEXT: {
        // UTF-16 units of UTF-8 text: one per character, two beyond the basic plane.
        const auto *p = sqlite3_value_text(v);
        const int bytes = sqlite3_value_bytes(v);
        sqlite3_int64 units = 0;
        for (int i = 0; i < bytes; ++i) {
            const unsigned char c = p[i];
            if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
        }
        sqlite3_result_int64(ctx, units);
        return;
    }
    default: sqlite3_result_int64(ctx, textOf(v).size()); return;
    }
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, val(textOf(argv[0])));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double n = 0;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || !numberOf(argv[1], n)) {
        resultError(ctx, QStringLiteral("Left 的长度参数不是数字。"));
        return;
    }
    n = std::nearbyint(n);
    if (n < 0) {
        resultError(ctx, QStringLiteral("Left 的长度参数不能小于 0。"));
        return;
    }
    resultText(ctx, textOf(argv[0]).left(n > 1e9 ? 1000000000 : qsizetype(n)));
}

void fnSgn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double d = 0;
    if (!numberOf(argv[0], d)) {
        resultError(ctx, QStringLiteral("Sgn 的参数不是数字。"));
        return;
    }
    sqlite3_result_int(ctx, d > 0 ? 1 : (d < 0 ? -1 : 0));
}

void fnIIf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool condition = false;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        double d = 0;
        if (!numberOf(argv[0], d)) {
            resultError(ctx, QStringLiteral("IIf 的条件不是真假值。"));
            return;
        }
        condition = d != 0;
    }
    sqlite3_result_value(ctx, condition ? argv[1] : argv[2]);
}

void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString text;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
        any = true;
        text += textOf(argv[i]);
    }
    if (!any) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, text);
}

// Today and now come from the run time's clock, so a test that pins the clock
// pins the statements too.
void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, isoText(vb::Date()));
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    const vb::DateValue now = vb::Now();
    QString text = isoText(now);
    if (text.size() == 10) text += QStringLiteral(" 00:00:00");
    resultText(ctx, text);
}

bool isDigitOf(QChar c, int base)
{
    if (base == 16) return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (base == 8) return c >= u'0' && c <= u'7';
    return c >= u'0' && c <= u'9';
}

}  // namespace

double val(const QString &input)
{
    QString s;
    s.reserve(input.size());
    for (QChar c : input)
        if (c != u' ' && c != u'\t' && c != u'\n') s.append(c);

    if (s.size() >= 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        const int base = (s[1] == u'H' || s[1] == u'h') ? 16 : 8;
        quint64 value = 0;
        int digits = 0;
        for (int i = 2; i < s.size() && isDigitOf(s[i], base) && digits < (base == 16 ? 16 : 22); ++i, ++digits)
            value = value * base + quint64(QString(s[i]).toInt(nullptr, base));
        if (digits == 0) return 0;
        // As the language reads them: up to 4 hex digits make an Integer, up to 8 a Long.
        const int intDigits = base == 16 ? 4 : 6, longDigits = base == 16 ? 8 : 11;
        if (digits <= intDigits && value <= 0xFFFF) return value >= 0x8000 ? double(qint64(value) - 0x10000) : double(value);
        if (digits <= longDigits && value <= 0xFFFFFFFFull)
            return value >= 0x80000000ull ? double(qint64(value) - 0x100000000ll) : double(value);
        return double(qint64(value));
    }

    QString number;
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) number.append(s[i++]);
    bool digits = false;
    while (i < s.size() && isDigitOf(s[i], 10)) { number.append(s[i++]); digits = true; }
    if (i < s.size() && s[i] == u'.') {
        number.append(s[i++]);
        while (i < s.size() && isDigitOf(s[i], 10)) { number.append(s[i++]); digits = true; }
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        QString exponent = QStringLiteral("E");
        int j = i + 1;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+')) exponent.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && isDigitOf(s[j], 10)) { exponent.append(s[j++]); expDigits = true; }
        if (expDigits) number += exponent;
    }
    bool ok = false;
    const double d = number.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

void registerJetFunctions(sqlite3 *db)
{
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "Len", 1, pure, nullptr, fnLen, nullptr, nullptr);
    sqlite3_create_function(db, "Val", 1, pure, nullptr, fnVal, nullptr, nullptr);
    sqlite3_create_function(db, "Left", 2, pure, nullptr, fnLeft, nullptr, nullptr);
    sqlite3_create_function(db, "Sgn", 1, pure, nullptr, fnSgn, nullptr, nullptr);
    sqlite3_create_function(db, "IIf", 3, pure, nullptr, fnIIf, nullptr, nullptr);
    sqlite3_create_function(db, "Concat", -1, pure, nullptr, fnConcat, nullptr, nullptr);
    // Zero-argument forms only: date('now', ...) and the like keep the engine's meaning.
    sqlite3_create_function(db, "Date", 0, SQLITE_UTF8, nullptr, fnDate, nullptr, nullptr);
    sqlite3_create_function(db, "Now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr);
}

}  // namespace jet
