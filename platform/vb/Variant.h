#pragma once
// Variant: the language's dynamically typed value. It keeps the stored type
// (as VarType reports it); conversions follow the language's rules and live in
// Conversions.h.
#include "platform/vb/Currency.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>

namespace vb {

// Base of every object a Variant can hold (Object subtype). Automation classes
// derive from it.
class Object {
public:
    virtual ~Object();
};
using ObjectRef = std::shared_ptr<Object>;

// Type codes as VarType() returns them.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,     // also the "missing argument" marker
    Boolean = 11,
    Byte = 17,
    LongLong = 20,
    ByteArray = 8209,  // array of Byte: binary fields
};

// A date as the language keeps it: days since 1899-12-30, the fraction the time of day.
struct DateValue {
    double serial = 0;
    auto operator<=>(const DateValue &) const = default;
};

class Variant {
public:
    Variant() = default;  // Empty
    Variant(int16_t v) : v_(v) {}
    Variant(int32_t v) : v_(v) {}
    Variant(int64_t v) : v_(v) {}
    Variant(uint8_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(Currency v) : v_(v) {}
    Variant(DateValue v) : v_(v) {}
    Variant(const QString &v) : v_(v) {}
    Variant(const char *utf8) : v_(QString::fromUtf8(utf8)) {}
    Variant(const QByteArray &bytes) : v_(bytes) {}
    Variant(ObjectRef obj) : v_(std::move(obj)) {}

    static Variant null();
    static Variant missing();  // an omitted optional argument (IsMissing)
    static Variant errorValue(int32_t code);
    static Variant fromDate(double serial) { return Variant(DateValue{serial}); }

    VarType type() const;
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isMissing() const;
    bool isObject() const { return type() == VarType::Object; }
    // Integer, Long, LongLong, Byte, Single, Double, Currency (not Boolean, Date, String).
    bool isNumberType() const;

    // Raw access without conversion; each asserts nothing and returns a zero
    // value when the stored type differs. Use the Conversions for the
    // language's rules.
    int16_t asInteger() const;
    int32_t asLong() const;
    int64_t asLongLong() const;
    uint8_t asByte() const;
    float asSingle() const;
    double asDouble() const;
    bool asBoolean() const;
    Currency asCurrency() const;
    DateValue asDate() const;
    QString asString() const;
    QByteArray asBytes() const;
    ObjectRef asObject() const;
    int32_t asErrorCode() const;  // the code of an Error value (missing: 0x80020004)

    // Strict equality of type and value (not the language's "=" operator).
    bool sameAs(const Variant &o) const;

private:
    struct EmptyTag { bool operator==(const EmptyTag &) const = default; };
    struct NullTag { bool operator==(const NullTag &) const = default; };
    struct ErrorTag { int32_t code; bool operator==(const ErrorTag &) const = default; };
    using Storage = std::variant<EmptyTag, NullTag, int16_t, int32_t, int64_t, uint8_t, float, double,
                                 bool, Currency, DateValue, QString, QByteArray, ObjectRef, ErrorTag>;
    Storage v_;
};

}  // namespace vb
