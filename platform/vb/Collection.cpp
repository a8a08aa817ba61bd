#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"

namespace vb {

namespace {

bool noValue(const Variant &v) { return v.isMissing() || v.isEmpty(); }
QString folded(const QString &key) { return key.toCaseFolded(); }

}  // namespace

std::size_t Collection::indexOf(const Variant &indexOrKey) const
{
    if (indexOrKey.type() == VarType::String) {
        const QString k = folded(indexOrKey.asString());
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].hasKey && items_[i].key == k) return i;
        throw Error(err::InvalidCall);
    }
    if (indexOrKey.isNumberType() || indexOrKey.type() == VarType::Boolean) {
        int32_t pos = CLng(indexOrKey);
        if (pos < 1 || std::size_t(pos) > items_.size()) throw Error(err::InvalidCall);
        return std::size_t(pos - 1);
    }
    if (noValue(indexOrKey)) throw Error(err::InvalidCall);
    throw Error(err::TypeMismatch);
}

void Collection::Add(const Variant &item, const Variant &key, const Variant &before, const Variant &after)
{
    Entry e{item, QString(), false};
    if (!noValue(key)) {
        if (key.type() != VarType::String) throw Error(err::TypeMismatch);
        e.key = folded(key.asString());
        e.hasKey = true;
        for (const Entry &x : items_)
            if (x.hasKey && x.key == e.key) throw Error(err::KeyAlreadyExists);
    }
    const bool hasBefore = !noValue(before), hasAfter = !noValue(after);
    if (hasBefore && hasAfter) throw Error(err::InvalidCall);
    std::size_t at = items_.size();
    if (hasBefore) at = indexOf(before);
    else if (hasAfter) at = indexOf(after) + 1;
    items_.insert(items_.begin() + std::ptrdiff_t(at), std::move(e));
}

Variant Collection::Item(const Variant &indexOrKey) const { return items_[indexOf(indexOrKey)].item; }

void Collection::Remove(const Variant &indexOrKey)
{
    items_.erase(items_.begin() + std::ptrdiff_t(indexOf(indexOrKey)));
}

}  // namespace vb
