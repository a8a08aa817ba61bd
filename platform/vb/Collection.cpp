/*
 * Keeps each item in its own heap Entry owned by items_, so inserting into or erasing from the
 * vector moves only the pointers. Every Entry stays at its address, and the keys_ index from
 * folded key to Entry pointer stays valid. Text lookups go straight through keys_. Callers give
 * 1-based positions, which indexOf turns into 0-based vector slots. Add checks the key and the
 * placement before it inserts, so an error it raises leaves the collection unchanged.
 */
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"

namespace vb {

namespace {

bool noValue(const Variant &v) { return v.isMissing() || v.isEmpty(); }

}  // namespace

QString Collection::foldedKey(const QString &key) { return key.toCaseFolded(); }

Collection::Collection(const Collection &other) : Object(other)
{
    // Each Entry is deep-copied, and keys_ is rebuilt to point at the copies, since the other
    // collection's pointers refer to its own entries.
    items_.reserve(other.items_.size());
    for (const auto &e : other.items_) {
        items_.push_back(std::make_unique<Entry>(*e));
        if (e->hasKey) keys_.insert(e->key, items_.back().get());
    }
}

Collection &Collection::operator=(const Collection &other)
{
    // The copy is made into a temporary and then move-assigned, so if copying throws, *this keeps
    // its old contents.
    if (this != &other) *this = Collection(other);
    return *this;
}

std::size_t Collection::indexOf(const Variant &indexOrKey) const
{
    if (indexOrKey.type() == VarType::String) {
        const Entry *e = keys_.value(foldedKey(indexOrKey.asString()));
        if (!e) throw Error(err::InvalidCall);
        // The position of a known entry; only the callers that insert or
        // remove ask for it, and they move the entries after it anyway.
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == e) return i;
        throw Error(err::InvalidCall);
    }
    if (indexOrKey.isNumberType() || indexOrKey.type() == VarType::Boolean) {
        // CLng rounds, so 1.5 selects position 2, and Boolean True becomes -1, which fails the
        // range test.
        int32_t pos = CLng(indexOrKey);
        // With 3 items, position 3 maps to slot 2, while 0 and 4 both raise.
        if (pos < 1 || std::size_t(pos) > items_.size()) throw Error(err::InvalidCall);
        return std::size_t(pos - 1);
    }
    // Missing or Empty raises InvalidCall, and any other non-number, non-text type raises
    // TypeMismatch.
    if (noValue(indexOrKey)) throw Error(err::InvalidCall);
    throw Error(err::TypeMismatch);
}

const Collection::Entry &Collection::entryOf(const Variant &indexOrKey) const
{
    if (indexOrKey.type() == VarType::String) {
        const Entry *e = keys_.value(foldedKey(indexOrKey.asString()));
        if (!e) throw Error(err::InvalidCall);
        return *e;
    }
    return *items_[indexOf(indexOrKey)];
}

void Collection::Add(const Variant &item, const Variant &key, const Variant &before, const Variant &after)
{
    auto e = std::make_unique<Entry>(Entry{item, QString(), false});
    if (!noValue(key)) {
        if (key.type() != VarType::String) throw Error(err::TypeMismatch);
        e->key = foldedKey(key.asString());
        e->hasKey = true;
        if (keys_.contains(e->key)) throw Error(err::KeyAlreadyExists);
    }
    const bool hasBefore = !noValue(before), hasAfter = !noValue(after);
    if (hasBefore && hasAfter) throw Error(err::InvalidCall);
    std::size_t at = items_.size();
    // A `before` position inserts at that slot, while `after` inserts one past it; at may equal
    // items_.size(), which appends.
    if (hasBefore) at = indexOf(before);
    else if (hasAfter) at = indexOf(after) + 1;
    const Entry *added = e.get();
    items_.insert(items_.begin() + std::ptrdiff_t(at), std::move(e));
    if (added->hasKey) keys_.insert(added->key, added);
}

Variant Collection::Item(const Variant &indexOrKey) const { return entryOf(indexOrKey).item; }

void Collection::Remove(const Variant &indexOrKey)
{
    const std::size_t at = indexOf(indexOrKey);
    // The key is removed while the Entry still exists, because erasing destroys the Entry whose
    // key string is passed here.
    if (items_[at]->hasKey) keys_.remove(items_[at]->key);
    items_.erase(items_.begin() + std::ptrdiff_t(at));
}

}  // namespace vb
