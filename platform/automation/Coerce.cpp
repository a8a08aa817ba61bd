/*
 * Passes each typed conversion to the run time's matching conversion function, and takes an object
 * only from a Variant whose subtype is Object, raising 424 for any other subtype.
 */
#include "platform/automation/Coerce.h"
#include "platform/vb/Conversions.h"

namespace automation::coerce {

bool toBoolean(const vb::Variant &v) { return vb::CBool(v); }
double toDouble(const vb::Variant &v) { return vb::CDbl(v); }
float toSingle(const vb::Variant &v) { return vb::CSng(v); }
int16_t toInteger(const vb::Variant &v) { return vb::CInt(v); }
int32_t toLong(const vb::Variant &v) { return vb::CLng(v); }
QString toString(const vb::Variant &v) { return vb::CStr(v); }

vb::ObjectRef toObject(const vb::Variant &v)
{
    // Only the subtype is checked: an Object variant that holds no object passes and gives a null
    // reference, which toObjectOf turns into nullptr.
    if (v.type() != vb::VarType::Object)
        throw vb::Error(vb::err::ObjectRequired);
    return v.asObject();
}

}  // namespace automation::coerce
