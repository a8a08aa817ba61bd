#pragma once
// The language's Collection: an ordered list of Variants with 1-based
// positions and optional text keys that compare without regard to case.
// It is an Object, so a Variant can carry it by reference.
//
// Errors: a key used twice raises 457; a position out of range, an unknown key,
// or both `before` and `after` given raise 5; an index that is neither a number
// nor a text raises 13.
#include "platform/vb/Variant.h"
#include <QString>
#include <vector>

namespace vb {

class Collection : public Object {
    struct Entry {
        Variant item;
        QString key;  // case-folded; empty when hasKey is false
        bool hasKey = false;
    };

public:
    // `key`: a text, or missing/Empty for none. `before` / `after`: a
    // position (a number) or a key (a text) of an existing item, or missing.
    void Add(const Variant &item, const Variant &key = Variant::missing(), const Variant &before = Variant::missing(),
             const Variant &after = Variant::missing());
    // A number (Integer, Long, Double ...) is a position, a text a key.
    Variant Item(const Variant &indexOrKey) const;
    void Remove(const Variant &indexOrKey);
    int32_t Count() const { return int32_t(items_.size()); }

    // Iteration in collection order (For Each).
    class const_iterator {
    public:
        using value_type = Variant;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const Variant &operator*() const { return it_->item; }
        const Variant *operator->() const { return &it_->item; }
        const_iterator &operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++it_; return t; }
        bool operator==(const const_iterator &o) const { return it_ == o.it_; }

    private:
        friend class Collection;
        explicit const_iterator(std::vector<Entry>::const_iterator it) : it_(it) {}
        std::vector<Entry>::const_iterator it_;
    };
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

private:
    std::size_t indexOf(const Variant &indexOrKey) const;  // 0-based; raises 5 / 13
    std::vector<Entry> items_;
};

}  // namespace vb
