#pragma once
// Conversions of a Variant to the typed value that a property or a property bag
// entry expects. Values convert with the run time's CBool, CDbl, CInt, CLng,
// CSng and CStr (True is -1, whole numbers round half to even, out-of-range
// numbers raise 6, a value of the wrong kind 13, Null 94); an object
// assignment of a non-object raises 424. Member tables and property bags
// convert through here.
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace automation::coerce {

bool toBoolean(const vb::Variant &v);
double toDouble(const vb::Variant &v);
float toSingle(const vb::Variant &v);
int16_t toInteger(const vb::Variant &v);
int32_t toLong(const vb::Variant &v);
QString toString(const vb::Variant &v);
// The object held (a null reference stands for Nothing); raises 424 for a
// value that is not an object.
vb::ObjectRef toObject(const vb::Variant &v);

// The object held, as T; Nothing gives a null pointer, an object of another
// class raises 13.
template <class T>
std::shared_ptr<T> toObjectOf(const vb::Variant &v)
{
    vb::ObjectRef o = toObject(v);
    if (!o)
        return nullptr;
    auto t = std::dynamic_pointer_cast<T>(o);
    if (!t)
        throw vb::Error(vb::err::TypeMismatch);
    return t;
}

template <class T> T to(const vb::Variant &v);
template <> inline bool to<bool>(const vb::Variant &v) { return toBoolean(v); }
template <> inline double to<double>(const vb::Variant &v) { return toDouble(v); }
template <> inline float to<float>(const vb::Variant &v) { return toSingle(v); }
template <> inline int16_t to<int16_t>(const vb::Variant &v) { return toInteger(v); }
template <> inline int32_t to<int32_t>(const vb::Variant &v) { return toLong(v); }
template <> inline QString to<QString>(const vb::Variant &v) { return toString(v); }
template <> inline vb::Variant to<vb::Variant>(const vb::Variant &v) { return v; }

// Wraps a typed value into a Variant (objects as the Object subtype).
inline vb::Variant from(bool v) { return vb::Variant(v); }
inline vb::Variant from(double v) { return vb::Variant(v); }
inline vb::Variant from(float v) { return vb::Variant(v); }
inline vb::Variant from(int16_t v) { return vb::Variant(v); }
inline vb::Variant from(int32_t v) { return vb::Variant(v); }
inline vb::Variant from(const QString &v) { return vb::Variant(v); }
inline vb::Variant from(const vb::Variant &v) { return v; }
template <class T>
vb::Variant from(const std::shared_ptr<T> &o) { return vb::Variant(vb::ObjectRef(o)); }

}  // namespace automation::coerce
