#pragma once
// The language's Collection: an ordered list of Variants with 1-based
// positions and optional text keys that compare without regard to case.
// It is an Object, so a Variant can carry it by reference.
//
// Errors: a key used twice raises 457; a position out of range, an unknown key,
// or both `before` and `after` given raise 5; an index that is neither a number
// nor a text raises 13.
//
// Keys are found through an index of the folded keys, so adding n keyed items
// and asking each by its key costs what n does, not n squared; the entries
// stay where they are when others come or go, so the index never changes but
// for the entry added or removed.
#include "platform/vb/Variant.h"
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace vb {

class Collection : public Object {
    struct Entry {
        Variant item;
        QString key;  // case-folded; empty when hasKey is false
        bool hasKey = false;
    };

public:
    Collection() = default;
    Collection(const Collection &other);
    Collection &operator=(const Collection &other);
    Collection(Collection &&) noexcept = default;
    Collection &operator=(Collection &&) noexcept = default;
    ~Collection() override = default;

    // `key`: a text, or missing/Empty for none. `before` / `after`: a
    // position (a number) or a key (a text) of an existing item, or missing.
    void Add(const Variant &item, const Variant &key = Variant::missing(), const Variant &before = Variant::missing(),
             const Variant &after = Variant::missing());
    // A number (Integer, Long, Double ...) is a position, a text a key.
    Variant Item(const Variant &indexOrKey) const;
    void Remove(const Variant &indexOrKey);
    int32_t Count() const { return int32_t(items_.size()); }

    // The form a key takes in the index: two keys that compare equal without
    // regard to case fold to one text. For any index of keys kept this way.
    static QString foldedKey(const QString &key);

    // Iteration in collection order (For Each).
    class const_iterator {
    public:
        using value_type = Variant;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const Variant &operator*() const { return (*it_)->item; }
        const Variant *operator->() const { return &(*it_)->item; }
        const_iterator &operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++it_; return t; }
        bool operator==(const const_iterator &o) const { return it_ == o.it_; }

    private:
        friend class Collection;
        explicit const_iterator(std::vector<std::unique_ptr<Entry>>::const_iterator it) : it_(it) {}
        std::vector<std::unique_ptr<Entry>>::const_iterator it_;
    };
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

private:
    std::size_t indexOf(const Variant &indexOrKey) const;  // 0-based; raises 5 / 13
    const Entry &entryOf(const Variant &indexOrKey) const;  // raises as indexOf
    std::vector<std::unique_ptr<Entry>> items_;
    QHash<QString, const Entry *> keys_;  // folded key -> its entry
};

}  // namespace vb
