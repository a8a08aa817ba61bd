/*
 * Implements Variant on top of a std::variant, and type() maps each alternative's index to a
 * VarType. Because of that mapping, the switch in type() must follow the order of the Storage
 * declaration, and changing one without the other gives wrong types. Null and Error values are
 * built by storing tag alternatives. missing() is an Error value with one fixed code, and
 * isMissing recognises it only by that code. The as* readers return the stored alternative or a
 * zero value, and sameAs compares the whole storage.
 */
#include "platform/vb/Variant.h"

namespace vb {

Object::~Object() = default;

namespace {
// The code that marks an omitted argument; an errorValue built with this same code cannot be told
// apart from missing().
constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004);
}

Variant Variant::null()
{
    Variant v;
    v.v_ = NullTag{};
    return v;
}

Variant Variant::missing() { return errorValue(kParamNotFound); }

Variant Variant::errorValue(int32_t code)
{
    Variant v;
    v.v_ = ErrorTag{code};
    return v;
}

bool Variant::isMissing() const
{
    auto e = std::get_if<ErrorTag>(&v_);
    return e && e->code == kParamNotFound;
}

VarType Variant::type() const
{
    switch (v_.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Integer;
    case 3: return VarType::Long;
    case 4: return VarType::LongLong;
    case 5: return VarType::Byte;
    case 6: return VarType::Single;
    case 7: return VarType::Double;
    case 8: return VarType::Boolean;
    case 9: return VarType::Currency;
    case 10: return VarType::Date;
    case 11: return VarType::String;
    case 12: return VarType::ByteArray;
    case 13: return VarType::Object;
    // Index 14, the last alternative, is ErrorTag.
    default: return VarType::Error;
    }
}

bool Variant::isNumberType() const
{
    switch (type()) {
    case VarType::Integer: case VarType::Long: case VarType::LongLong: case VarType::Byte:
    case VarType::Single: case VarType::Double: case VarType::Currency:
        return true;
    default:
        return false;
    }
}

// get_if gives null when the type differs, and T{} then gives 0, false, an empty QString or a null
// ObjectRef.
template <class T> static T getOr(const auto &v) { auto p = std::get_if<T>(&v); return p ? *p : T{}; }

int16_t Variant::asInteger() const { return getOr<int16_t>(v_); }
int32_t Variant::asLong() const { return getOr<int32_t>(v_); }
int64_t Variant::asLongLong() const { return getOr<int64_t>(v_); }
uint8_t Variant::asByte() const { return getOr<uint8_t>(v_); }
float Variant::asSingle() const { return getOr<float>(v_); }
double Variant::asDouble() const { return getOr<double>(v_); }
bool Variant::asBoolean() const { return getOr<bool>(v_); }
Currency Variant::asCurrency() const { return getOr<Currency>(v_); }
DateValue Variant::asDate() const { return getOr<DateValue>(v_); }
QString Variant::asString() const { return getOr<QString>(v_); }
QByteArray Variant::asBytes() const { return getOr<QByteArray>(v_); }
ObjectRef Variant::asObject() const { return getOr<ObjectRef>(v_); }
// Any value that is not an Error gives code 0.
int32_t Variant::asErrorCode() const { return getOr<ErrorTag>(v_).code; }

// std::variant equality compares the alternative first, so Integer 1 and Long 1 are not the same.
// Objects compare by pointer, not by content.
bool Variant::sameAs(const Variant &o) const { return v_ == o.v_; }

}  // namespace vb
