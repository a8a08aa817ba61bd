#pragma once
// A whole number read back from the database, whichever integer type the
// column gave it.
#include "platform/vb/Variant.h"

inline long long number(const vb::Variant &v)
{
    return v.type() == vb::VarType::LongLong ? v.asLongLong() : v.asLong();
}
