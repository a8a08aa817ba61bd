/*
 * Converts values between the engine's storage classes and vb::Variant, and between Variants and a
 * column's declared kind. A declared type is first sorted into a ColumnKind. columnValue uses the
 * kind to read yes/no values and ISO date text back as Boolean and Date. bindValue writes Variants
 * as parameters, Boolean as -1/0 and Date as ISO text. coerceForColumn converts a value before it
 * is stored so it suits the column. Dates are day serials counted from a fixed day zero, with the
 * time of day as the fraction.
 */
#include "platform/jet/Values.h"

#include "platform/jet/JetError.h"
#include "platform/vb/Dates.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace jet {

namespace {

// Day serial 0: a date's serial is its Julian day minus this one, so the day after it is serial 1.
const qint64 kDayZero = QDate(1899, 12, 30).toJulianDay();

// The column name goes into the message so the failing field is named.
vb::Error typeMismatch(const QString &column)
{
    return vb::Error(vb::err::TypeMismatch, QStringLiteral("类型不匹配：字段[%1]不能保存这个值。").arg(column));
}

std::optional<double> numberOfText(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// True counts as -1, a Date as its day serial, and text is parsed. Empty, Null, binary data and
// objects give no number.
std::optional<double> numberOf(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer: return v.asInteger();
    case vb::VarType::Long: return v.asLong();
    case vb::VarType::LongLong: return double(v.asLongLong());
    case vb::VarType::Byte: return v.asByte();
    case vb::VarType::Single: return v.asSingle();
    case vb::VarType::Double: return v.asDouble();
    case vb::VarType::Currency: return v.asCurrency().toDouble();
    case vb::VarType::Boolean: return v.asBoolean() ? -1.0 : 0.0;
    case vb::VarType::Date: return v.asDate().serial;
    case vb::VarType::String: return numberOfText(v.asString());
    default: return std::nullopt;
    }
}

vb::Variant wholeNumber(double d, const QString &column)
{
    const double r = std::nearbyint(d);  // the default rounding mode rounds halves to even
    // Keeps the value within the signed 64-bit range before the cast, and NaN fails the test too.
    // Examples: 2.5 rounds to 2 and 3.5 to 4.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw vb::Error(vb::err::Overflow, QStringLiteral("溢出：字段[%1]不能保存这个值。").arg(column));
    const auto n = static_cast<int64_t>(r);
    // A result within 32 bits becomes a Long Variant, and a wider one a 64-bit one.
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return vb::Variant(static_cast<int32_t>(n));
    return vb::Variant(n);
}

}  // namespace

// Tests run in order and the first match wins. The INT, text, BLOB and REAL tests follow SQLite's
// affinity order: "BIGINT" is Integer, "VARCHAR(50)" is Text and "NUMERIC" is Other. Yes/no and
// date names are tested first so they are not taken for another kind.
ColumnKind kindOfDeclaredType(const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty()) return ColumnKind::Undeclared;
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT") || t == QLatin1String("YESNO"))
        return ColumnKind::YesNo;
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return ColumnKind::Date;
    if (t.contains(QLatin1String("INT"))) return ColumnKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    if (t.contains(QLatin1String("BLOB"))) return ColumnKind::Binary;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return ColumnKind::Real;
    return ColumnKind::Other;
}

QString isoText(vb::DateValue date)
{
    // One rule for splitting a serial into day and time, the run time's.
    return vb::isoDateText(date);
}

std::optional<vb::DateValue> parseIso(const QString &text)
{
    // Accepts a date alone, or a date with hours and minutes, optional seconds and an optional
    // fraction, after a space or 'T'. The fraction of a second is matched but dropped.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A day that cannot exist, such as month 13, makes the text not a date.
    if (!day.isValid()) return std::nullopt;
    int h = 0, mi = 0, s = 0;
    if (m.capturedLength(4)) {
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        s = m.capturedLength(6) ? m.captured(6).toInt() : 0;
        // Hours above 23, or minutes or seconds above 59, make the text not a date.
        if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    }
    const double days = double(day.toJulianDay() - kDayZero);
    // 06:00 gives 0.25, so day 2 at 06:00 is 2.25 and day -1 at 06:00 is -1.25.
    const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before day 0 the fraction still counts forward within the day, as the language keeps it.
    return vb::DateValue{days < 0 ? days - fraction : days + fraction};
}

QString numberText(double value)
{
    // Zero and negative zero both give "0".
    if (value == 0) return QStringLiteral("0");
    // Fifteen significant digits with the exponent in capitals: 0.1 gives "0.1", 1e-20 gives
    // "1E-20", and 1234567890123456789 gives "1.23456789012346E+18".
    QString text = QString::number(value, 'g', 15).toUpper();
    return text;
}

vb::Variant columnValue(sqlite3_stmt *stmt, int index)
{
    // Null is checked first, so the declared type is looked up only for values.
    const int type = sqlite3_column_type(stmt, index);
    if (type == SQLITE_NULL) return vb::Variant::null();
    const char *decl = sqlite3_column_decltype(stmt, index);
    // An expression column has no declared type and counts as Undeclared, so ISO text from it
    // still reads as a Date.
    const ColumnKind kind = decl ? kindOfDeclaredType(QString::fromUtf8(decl)) : ColumnKind::Undeclared;
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_column_int64(stmt, index);
        // Any nonzero number in a yes/no column reads as True, so both 1 and -1 do.
        if (kind == ColumnKind::YesNo) return vb::Variant(n != 0);
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return vb::Variant(static_cast<int32_t>(n));
        return vb::Variant(static_cast<int64_t>(n));
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, index);
        if (kind == ColumnKind::YesNo) return vb::Variant(d != 0);
        return vb::Variant(d);
    }
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
        const QString s = QString::fromUtf8(p, sqlite3_column_bytes(stmt, index));
        if (kind == ColumnKind::Date || kind == ColumnKind::Undeclared) {
            if (auto d = parseIso(s)) return vb::Variant(*d);
        }
        return vb::Variant(s);
    }
    default: {
        // A blob comes back as a byte array copy of its bytes.
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, index));
        return vb::Variant(QByteArray(p, sqlite3_column_bytes(stmt, index)));
    }
    }
}

// A function argument carries no declared type, so no Boolean or Date is inferred. Integers become
// Long or LongLong by range, and text stays text.
vb::Variant argumentValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return vb::Variant::null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(value);
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return vb::Variant(static_cast<int32_t>(n));
        return vb::Variant(static_cast<int64_t>(n));
    }
    case SQLITE_FLOAT: return vb::Variant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return vb::Variant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                             sqlite3_value_bytes(value)));
    default:
        return vb::Variant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    }
}

int bindValue(sqlite3_stmt *stmt, int index, const vb::Variant &value)
{
    switch (value.type()) {
    case vb::VarType::Integer: return sqlite3_bind_int64(stmt, index, value.asInteger());
    case vb::VarType::Long: return sqlite3_bind_int64(stmt, index, value.asLong());
    case vb::VarType::LongLong: return sqlite3_bind_int64(stmt, index, value.asLongLong());
    case vb::VarType::Byte: return sqlite3_bind_int64(stmt, index, value.asByte());
    case vb::VarType::Single: return sqlite3_bind_double(stmt, index, value.asSingle());
    case vb::VarType::Double: return sqlite3_bind_double(stmt, index, value.asDouble());
    case vb::VarType::Currency: return sqlite3_bind_double(stmt, index, value.asCurrency().toDouble());
    // True is stored as -1, the same form sqlBool() writes.
    case vb::VarType::Boolean: return sqlite3_bind_int64(stmt, index, value.asBoolean() ? -1 : 0);
    case vb::VarType::Date: {
        // A Date is stored as ISO text, the form parseIso() reads back and stored dates compare
        // in.
        const QByteArray t = isoText(value.asDate()).toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, since the local buffer ends with this
        // case.
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    case vb::VarType::String: {
        const QByteArray t = value.asString().toUtf8();
        // The engine takes the length as an int, so longer text is refused with SQLITE_TOOBIG
        // rather than cut.
        if (t.size() > std::numeric_limits<int>::max()) return SQLITE_TOOBIG;
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    case vb::VarType::ByteArray: {
        const QByteArray b = value.asBytes();
        if (b.size() > std::numeric_limits<int>::max()) return SQLITE_TOOBIG;
        return sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case vb::VarType::Object:
        throw vb::Error(vb::err::TypeMismatch, QStringLiteral("类型不匹配：对象不能作为 SQL 参数。"));
    default:
        // Empty, Null and any other remaining type bind as NULL.
        return sqlite3_bind_null(stmt, index);
    }
}

void bindParams(sqlite3_stmt *stmt, const Params &params, const QString &file)
{
    // The count must match exactly; too few or too many raise InvalidArgument before anything is
    // bound.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (int(params.size()) != expected)
        raise(err::InvalidArgument, QStringLiteral("语句需要 %1 个参数，给出了 %2 个").arg(expected).arg(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
        // Engine parameters are 1-based, so params[0] binds to index 1.
        const int rc = bindValue(stmt, int(i) + 1, params[i]);
        if (rc != SQLITE_OK) raiseEngineCode(rc, QString::fromUtf8(sqlite3_errstr(rc)), file);
    }
}

vb::Variant coerceForColumn(const vb::Variant &value, ColumnKind kind, const QString &column)
{
    const vb::VarType t = value.type();
    // Empty and Null are stored as NULL in every kind of column.
    if (t == vb::VarType::Empty || t == vb::VarType::Null) return vb::Variant::null();
    if (t == vb::VarType::Object || t == vb::VarType::Error) throw typeMismatch(column);

    switch (kind) {
    case ColumnKind::YesNo: {
        if (t == vb::VarType::Boolean) return value;
        if (t == vb::VarType::String) {
            const QString s = value.asString().trimmed();
            // "True" or "false" in any case is accepted. Other text must read as a number, so "1"
            // gives True and "abc" a mismatch.
            if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return vb::Variant(true);
            if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return vb::Variant(false);
        }
        if (t == vb::VarType::ByteArray || t == vb::VarType::Date) throw typeMismatch(column);
        const auto n = numberOf(value);
        if (!n) throw typeMismatch(column);
        return vb::Variant(*n != 0);
    }
    case ColumnKind::Date: {
        if (t == vb::VarType::Date) return value;
        if (t == vb::VarType::String) {
            // Text must be ISO date text; any other text is a mismatch and is not read as a
            // number.
            if (auto d = parseIso(value.asString().trimmed())) return vb::Variant(*d);
            throw typeMismatch(column);
        }
        if (t == vb::VarType::Boolean || t == vb::VarType::ByteArray) throw typeMismatch(column);
        const auto n = numberOf(value);
        if (!n) throw typeMismatch(column);
        // A number is taken as a day serial, so 2.5 is day 2 at noon.
        return vb::Variant(vb::DateValue{*n});
    }
    case ColumnKind::Integer: {
        if (t == vb::VarType::Long || t == vb::VarType::LongLong) return value;
        // Integer and Byte are widened to a 32-bit Long, the type a small stored integer reads
        // back as.
        if (t == vb::VarType::Integer) return vb::Variant(int32_t(value.asInteger()));
        if (t == vb::VarType::Byte) return vb::Variant(int32_t(value.asByte()));
        if (t == vb::VarType::ByteArray) throw typeMismatch(column);
        const auto n = numberOf(value);
        if (!n) throw typeMismatch(column);
        // Other numbers are rounded half to even: "2.5" gives 2, and True gives -1.
        return wholeNumber(*n, column);
    }
    case ColumnKind::Real: {
        if (t == vb::VarType::Double) return value;
        if (t == vb::VarType::ByteArray) throw typeMismatch(column);
        const auto n = numberOf(value);
        if (!n) throw typeMismatch(column);
        return vb::Variant(*n);
    }
    case ColumnKind::Text: {
        switch (t) {
        case vb::VarType::String: return value;
        case vb::VarType::Boolean: return vb::Variant(QString::fromLatin1(value.asBoolean() ? "True" : "False"));
        case vb::VarType::Date: return vb::Variant(isoText(value.asDate()));
        case vb::VarType::Integer: return vb::Variant(QString::number(value.asInteger()));
        case vb::VarType::Long: return vb::Variant(QString::number(value.asLong()));
        case vb::VarType::LongLong: return vb::Variant(QString::number(value.asLongLong()));
        case vb::VarType::Byte: return vb::Variant(QString::number(value.asByte()));
        case vb::VarType::Single:
            // A Single shows at most 7 significant digits, as the language prints it.
            return vb::Variant(QString::number(double(value.asSingle()), 'g', 7).toUpper());
        case vb::VarType::Double:
        // numberOf yields a value for both Double and Currency, so the dereference holds.
        case vb::VarType::Currency: return vb::Variant(numberText(*numberOf(value)));
        // Binary data and the remaining types cannot be stored as text.
        default: throw typeMismatch(column);
        }
    }
    case ColumnKind::Binary:
        if (t == vb::VarType::ByteArray) return value;
        throw typeMismatch(column);
    default:
        // Undeclared and Other columns store the value as given.
        return value;
    }
}

QString displayText(const QString &text, int maxLength)
{
    if (text.size() <= maxLength) return text;
    // One place is kept for the ellipsis, so the result is maxLength characters long: "abcdef" at
    // 4 gives "abc…", and a maxLength of 0 gives "…" alone.
    qsizetype keep = std::max(maxLength - 1, 0);
    // A cut just after a high surrogate would split a pair, so one more character goes.
    if (keep > 0 && text[keep - 1].isHighSurrogate()) --keep;
    return text.left(keep) + QStringLiteral("…");
}

}  // namespace jet
