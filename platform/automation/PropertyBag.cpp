/*
 * Implements the property bag, an ordered list of key/value entries looked up by key without case,
 * together with its JSON form. WriteProperty appends an entry unless the value equals the given
 * default. ReadProperty and the typed readers return the first matching entry, or the default when
 * there is none. toJson tags each entry with a name from typeName and a value from jsonValueOf,
 * and fromJson reverses this through variantOf, turning any bad entry into error
 * kInvalidFileFormat that names its key.
 */
#include "platform/automation/PropertyBag.h"
#include "platform/automation/Coerce.h"
#include "platform/vb/Error.h"
#include <QJsonObject>

namespace automation {

namespace {

// Decides which values equalsDefault compares as numbers, so Integer 5 and Double 5.0 are both
// turned into doubles and found equal.
bool isNumericLike(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Boolean:
    case vb::VarType::Date:
        return true;
    default:
        return v.isNumberType();
    }
}

// These names are the ones variantOf reads back; an empty result marks a value the bag cannot
// store, such as an object other than Picture or Font, and WriteProperty then raises a type
// mismatch.
QString typeName(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Empty: return QStringLiteral("Empty");
    case vb::VarType::Null: return QStringLiteral("Null");
    case vb::VarType::Integer: return QStringLiteral("Integer");
    case vb::VarType::Long: return QStringLiteral("Long");
    case vb::VarType::LongLong: return QStringLiteral("LongLong");
    case vb::VarType::Byte: return QStringLiteral("Byte");
    case vb::VarType::Single: return QStringLiteral("Single");
    case vb::VarType::Double: return QStringLiteral("Double");
    case vb::VarType::Currency: return QStringLiteral("Currency");
    case vb::VarType::Date: return QStringLiteral("Date");
    case vb::VarType::String: return QStringLiteral("String");
    case vb::VarType::Boolean: return QStringLiteral("Boolean");
    case vb::VarType::ByteArray: return QStringLiteral("Bytes");
    case vb::VarType::Object: {
        vb::ObjectRef o = v.asObject();
        if (!o)
            return QStringLiteral("Nothing");
        if (std::dynamic_pointer_cast<Picture>(o))
            return QStringLiteral("Picture");
        if (std::dynamic_pointer_cast<Font>(o))
            return QStringLiteral("Font");
        return QString();
    }
    default: return QString();
    }
}

QJsonValue jsonValueOf(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer: return int(v.asInteger());
    case vb::VarType::Long: return int(v.asLong());
    // LongLong and Currency are written as decimal strings, because a JSON number is a double and
    // holds integers exactly only up to 2^53.
    case vb::VarType::LongLong: return QString::number(v.asLongLong());
    case vb::VarType::Byte: return int(v.asByte());
    case vb::VarType::Single: return double(v.asSingle());
    case vb::VarType::Double: return v.asDouble();
    case vb::VarType::Currency: return QString::number(v.asCurrency().raw());
    // A date is stored as its serial number.
    case vb::VarType::Date: return v.asDate().serial;
    case vb::VarType::String: return v.asString();
    case vb::VarType::Boolean: return v.asBoolean();
    case vb::VarType::ByteArray: return QString::fromLatin1(v.asBytes().toBase64());
    case vb::VarType::Object: {
        vb::ObjectRef o = v.asObject();
        if (auto p = std::dynamic_pointer_cast<Picture>(o))
            return p->toJson();
        if (auto f = std::dynamic_pointer_cast<Font>(o))
            return f->toJson();
        // Nothing, like Empty and Null below, yields a null JSON value, so toJson writes no
        // "value" key for it.
        return QJsonValue();
    }
    default: return QJsonValue();
    }
}

// Whole numbers may be written as decimal numbers or in the language's "&H"
// form, which reads better for colours such as "&H8000000F".
double wholeNumberOf(const QJsonValue &j, const QString &key)
{
    if (j.isDouble())
        return j.toDouble();
    if (j.isString()) {
        try {
            return coerce::toDouble(vb::Variant(j.toString()));
        } catch (const vb::Error &) {
        }
    }
    // Reached when the value is neither a number nor a string the coercion accepts; the error
    // names the key.
    throwInvalidFileFormat(key);
}

vb::Variant variantOf(const QString &type, const QJsonValue &j, const QString &key)
{
    try {
        // Type names compare with case, so "integer" is not accepted.
        if (type == "Empty") return vb::Variant();
        if (type == "Null") return vb::Variant::null();
        // Any vb::Error raised while coercing is caught below and raised again as invalid file
        // format with the key.
        if (type == "Integer") return vb::Variant(coerce::toInteger(vb::Variant(wholeNumberOf(j, key))));
        if (type == "Long") return vb::Variant(coerce::toLong(vb::Variant(wholeNumberOf(j, key))));
        if (type == "LongLong") {
            bool ok = false;
            // A string is parsed exactly; a JSON number is truncated to qint64.
            const qint64 n = j.isString() ? j.toString().toLongLong(&ok) : qint64(j.toDouble());
            if (j.isString() && !ok)
                throwInvalidFileFormat(key);
            return vb::Variant(int64_t(n));
        }
        if (type == "Byte") {
            const double d = wholeNumberOf(j, key);
            // The range is checked before the cast, so 256 or -1 is rejected instead of being
            // stored as some other byte.
            if (d < 0 || d > 255)
                throwInvalidFileFormat(key);
            return vb::Variant(uint8_t(d));
        }
        if (type == "Single") return vb::Variant(float(j.toDouble()));
        if (type == "Double") return vb::Variant(j.toDouble());
        if (type == "Currency") {
            bool ok = false;
            // Currency must be the decimal string of the raw integer, as jsonValueOf writes it.
            const qint64 raw = j.toString().toLongLong(&ok);
            if (!ok)
                throwInvalidFileFormat(key);
            return vb::Variant(vb::Currency::fromRaw(raw));
        }
        if (type == "Date") return vb::Variant::fromDate(j.toDouble());
        if (type == "String") {
            // String and Boolean require that exact JSON type; a number is not turned into a
            // string here.
            if (!j.isString())
                throwInvalidFileFormat(key);
            return vb::Variant(j.toString());
        }
        if (type == "Boolean") {
            if (!j.isBool())
                throwInvalidFileFormat(key);
            return vb::Variant(j.toBool());
        }
        if (type == "Bytes") return vb::Variant(QByteArray::fromBase64(j.toString().toLatin1()));
        if (type == "Nothing") return vb::Variant(vb::ObjectRef());
        // A Picture or Font comes from a nested object; a 481 from Picture::fromJson is caught and
        // rewrapped below.
        if (type == "Picture") return vb::Variant(vb::ObjectRef(Picture::fromJson(j.toObject())));
        if (type == "Font") return vb::Variant(vb::ObjectRef(Font::fromJson(j.toObject())));
    } catch (const vb::Error &e) {
        // Errors that are already kInvalidFileFormat pass through as they are, so their text is
        // not wrapped twice.
        if (e.number() == kInvalidFileFormat)
            throw;
        // Other errors become the key followed by their description in parentheses.
        throwInvalidFileFormat(key + QStringLiteral(" (") + e.description() + QStringLiteral(")"));
    }
    // Reached for any unknown or empty type name.
    throwInvalidFileFormat(key);
}

}  // namespace

void throwInvalidFileFormat(const QString &what)
{
    throw vb::Error(kInvalidFileFormat, QStringLiteral("无效的文件格式: ") + what);
}

// Returns the earliest match; because WriteProperty appends without replacing, a later entry with
// the same key is never read.
const PropertyBag::Entry *PropertyBag::find(const QString &key) const
{
    for (const Entry &e : entries_)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// Counts every entry with the key, so a caller can tell when a key was written more than once.
int PropertyBag::count(const QString &key) const
{
    int n = 0;
    for (const Entry &e : entries_)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

bool PropertyBag::equalsDefault(const vb::Variant &value, const vb::Variant &defaultValue)
{
    // A missing default means there is no default, so every value is written.
    if (defaultValue.isMissing())
        return false;
    // Strings compare exactly, with case.
    if (value.type() == vb::VarType::String && defaultValue.type() == vb::VarType::String)
        return value.asString() == defaultValue.asString();
    // Objects compare by identity: a different Font object with the same values is still written.
    if (value.type() == vb::VarType::Object && defaultValue.type() == vb::VarType::Object)
        return value.asObject() == defaultValue.asObject();
    if (isNumericLike(value) && isNumericLike(defaultValue))
        return coerce::toDouble(value) == coerce::toDouble(defaultValue);
    // Mixed kinds, such as String "1" against Integer 1, never count as equal, so the value is
    // written.
    return false;
}

vb::Variant PropertyBag::ReadProperty(const QString &key, const vb::Variant &defaultValue) const
{
    // The stored value is returned as stored, without conversion to the default's type.
    if (const Entry *e = find(key))
        return e->value;
    // With neither an entry nor a default the read raises kPropertyNotFound, naming the key.
    if (defaultValue.isMissing())
        throw vb::Error(kPropertyNotFound, QStringLiteral("未找到数据值 ") + key);
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString &key, const vb::Variant &value, const vb::Variant &defaultValue)
{
    // The type check comes first, so an unsupported value raises even when it would equal the
    // default.
    if (typeName(value).isEmpty())
        throw vb::Error(vb::err::TypeMismatch);
    // A value equal to its default is not stored; reading it back with the same default returns
    // that default.
    if (equalsDefault(value, defaultValue))
        return;
    // Appends even when the key is already present; find keeps returning the earliest entry.
    entries_.push_back(Entry{key, value});
}

QString PropertyBag::readString(const QString &key, const QString &defaultValue) const
{
    const Entry *e = find(key);
    // The typed readers coerce the stored value, and any coercion error reaches the caller.
    return e ? coerce::toString(e->value) : defaultValue;
}

bool PropertyBag::readBoolean(const QString &key, bool defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toBoolean(e->value) : defaultValue;
}

int16_t PropertyBag::readInteger(const QString &key, int16_t defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toInteger(e->value) : defaultValue;
}

int32_t PropertyBag::readLong(const QString &key, int32_t defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toLong(e->value) : defaultValue;
}

float PropertyBag::readSingle(const QString &key, float defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toSingle(e->value) : defaultValue;
}

double PropertyBag::readDouble(const QString &key, double defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toDouble(e->value) : defaultValue;
}

PictureRef PropertyBag::readPicture(const QString &key, const PictureRef &defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toObjectOf<Picture>(e->value) : defaultValue;
}

FontRef PropertyBag::readFont(const QString &key, const FontRef &defaultValue) const
{
    const Entry *e = find(key);
    return e ? coerce::toObjectOf<Font>(e->value) : defaultValue;
}

QJsonArray PropertyBag::toJson() const
{
    QJsonArray a;
    for (const Entry &e : entries_) {
        QJsonObject o;
        o.insert("key", e.key);
        o.insert("type", typeName(e.value));
        const QJsonValue v = jsonValueOf(e.value);
        // Values without a JSON form are left out, and fromJson then reads the missing value for
        // its type.
        if (!v.isNull())
            o.insert("value", v);
        a.append(o);
    }
    return a;
}

PropertyBag PropertyBag::fromJson(const QJsonArray &array)
{
    PropertyBag bag;
    for (const QJsonValue &item : array) {
        if (!item.isObject())
            throwInvalidFileFormat(QStringLiteral("entry"));
        const QJsonObject o = item.toObject();
        const QString key = o.value("key").toString();
        if (key.isEmpty())
            throwInvalidFileFormat(QStringLiteral("key"));
        // Entries keep their file order, and duplicate keys are kept as they appear.
        bag.entries_.push_back(Entry{key, variantOf(o.value("type").toString(), o.value("value"), key)});
    }
    return bag;
}

}  // namespace automation
