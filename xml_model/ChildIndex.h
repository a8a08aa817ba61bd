#pragma once
// The children of one element found by the texts of some of their
// attributes, as a pattern such as
//   Filter[@FormName=$form and @OcxName=$ocx and @ActionName=$action]
// finds them from that element: the first matching child in document order,
// texts compared exactly (a value up to its first U+0000, as the pattern
// reads its variable); a child that lacks one of the attributes is never
// found. A lookup costs a hash probe instead of a walk over every child.
//
// Or by the text of the attribute at a position (the second, the third), as
// a walk over every child reading that attribute finds them: a child that is
// no element or has no attribute there cannot be read, and a lookup that
// would walk past it raises 91 as reading it did.
//
// The table is built on the first lookup and serves while the document the
// element belongs to has the revision it had then. The document is reachable
// from outside (a host holds it, or nodes of it), so any change to it, made
// by the owning class or through the DOM, drops the table and the next
// lookup builds it again. The owning class may say that a change of its own
// left the table true (keep, add, remove), so building a document, deleting
// from it and looking names up in turns does not rebuild it each time.
#include "platform/msxml/Dom.h"
#include <QHash>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace lxdom {

class ChildIndex {
public:
    // element: the children's name ("Filter"), or "" for every element.
    ChildIndex(QString element, std::initializer_list<QString> attributes);
    // Every child, by the text of its attribute at position (from 0).
    explicit ChildIndex(int32_t position);

    // The first child of parent that is such an element and whose attributes
    // hold values (one a name, in order), or Nothing. Each value is compared
    // as a pattern's variable is, up to its first U+0000 (lookupText).
    // parent must not be Nothing.
    msxml::Node find(const msxml::Node &parent, std::initializer_list<QString> values);

    // Whether the table is built for parent and its document is unchanged
    // since: taken before a change of the owner's, and handed to keep, add
    // or remove after it.
    bool current(const msxml::Node &parent) const;
    // After a change of the owner's that changed neither parent's children
    // nor the attributes of any of them: the table stays when it was current
    // before the change.
    void keep(bool wasCurrent, const msxml::Node &parent);
    // After the owner appended child (attributes and all) as parent's last
    // child and changed nothing else among parent's children.
    void add(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
    // After the owner removed child from parent's children and changed
    // nothing else among them.
    void remove(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
    // After the owner's document moved from revision `from` to `to` by a
    // change of the owner's own that it could not report as it happened (a
    // write it put off, run when someone next read the document) and that
    // changed neither parent's children nor their attributes: a table true
    // at `from` is true at `to`.
    void carry(const msxml::Document &document, uint64_t from, uint64_t to);
    // Drops the table (a document or root of the owner's own replaced).
    void clear();

private:
    // Seeded per process: the keys are a document's texts, which must not
    // be able to choose collisions.
    struct Hash {
        size_t operator()(const QString &s) const noexcept { return qHash(s, QHashSeed::globalSeed()); }
    };
    // The children of one key in document order. Those before `head` have
    // left and are erased (their handles, which would keep a removed subtree
    // alive, let go); `left` more among the rest have left too, behind a
    // child that stays, and are erased with the next compaction. So a key
    // whose definition is replaced again and again (the new one added before
    // the old one is deleted) holds what one replacement leaves.
    struct Entry {
        uint64_t order;
        msxml::Node child;
    };
    struct Slot {
        std::vector<Entry> entries;
        size_t head = 0;
        size_t left = 0;
    };
    enum class Read { Indexed, Skipped, Unreadable };
    // The key of a child: its attribute texts, each followed by U+0000, which
    // no text in a document can hold.
    Read keyOf(const msxml::Node &child, QString &key) const;
    void insert(const msxml::Node &child);
    // After one of the slot's children left parent: erases the children at
    // the head that have left, and compacts the slot once what has left is
    // half of it.
    void release(Slot &slot) const;
    void build(const msxml::Node &parent);
    void stamp(const msxml::Node &parent);

    QString element_;
    std::vector<QString> attributes_;
    int32_t position_ = -1;  // >= 0: by the attribute at this position
    std::unordered_map<QString, Slot, Hash> table_;
    Slot unreadable_;  // the children that cannot be read, as the keys' children
    uint64_t nextOrder_ = 0;
    msxml::Node parent_;  // Nothing: no table
    msxml::Document document_;
    uint64_t revision_ = 0;
};

}  // namespace lxdom
