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
// The table goes by what it reads of the document: its structure and the
// attributes it keys on (by their names, or, for a position, the first
// three attributes of an element), as the DOM counts their changes for the
// whole document. A change of anything else, made by anyone, leaves it; a
// change of what it reads that its owner did not report drops it. The owning class reports its own changes (keep, add,
// remove, renamed), so building a document, deleting from it, renaming and
// looking names up in turns does not drop it.
//
// A table dropped, or not built yet, is not built at the next lookup: until
// lookups have scanned about what a build costs (ScansBeforeBuild), each
// runs the pattern the table stands for (or, by position, the walk), as
// every lookup did before the tables, so a host that changes what the table
// reads between its lookups never pays a build for each.
#include "platform/msxml/Dom.h"
#include "xml_model/ScansBeforeBuild.h"
#include <QHash>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace lxdom {

class ChildIndex {
    enum class Read { Indexed, Skipped, Unreadable };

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

    // Whether the index knows parent's children as the document has them
    // now (a table built, or the scans counted, for parent, with nothing it
    // reads changed since beside its owner): taken before a change of the
    // owner's, and handed to keep, add, remove or renamed after it.
    bool current(const msxml::Node &parent) const;
    // After a change of the owner's that changed neither parent's children
    // nor what the table reads of any of them: what was current stays.
    void keep(bool wasCurrent, const msxml::Node &parent);
    // After the owner appended child (attributes and all) as parent's last
    // child and changed nothing else among parent's children.
    void add(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
    // After the owner removed child from parent's children and changed
    // nothing else among them.
    void remove(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
    // Around the owner's change of what the table reads of child, one of
    // parent's children (its name, say), with nothing else among parent's
    // children changed: taken before, and handed to renamed after. The
    // child moves from its old key to its new one, keeping its place.
    struct Renaming {
        bool current = false;
        Read read = Read::Skipped;
        QString key;
    };
    Renaming renaming(const msxml::Node &parent, const msxml::Node &child) const;
    void renamed(const Renaming &before, const msxml::Node &parent, const msxml::Node &child);
    // Drops what the index knows (a document or root of the owner's own
    // replaced).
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
    // The key of a child: its attribute texts, each followed by U+0000, which
    // no text in a document can hold.
    Read keyOf(const msxml::Node &child, QString &key) const;
    void insert(const msxml::Node &child);
    // After one of the slot's children left parent: erases the children at
    // the head that have left, and compacts the slot once what has left is
    // half of it.
    void release(Slot &slot) const;
    // Erases the children at the slot's head that have left parent.
    void passLeft(Slot &slot) const;
    Slot *slotOf(Read read, const QString &key);
    void build(const msxml::Node &parent);
    // Takes the document's counts of what the table reads as current.
    void stamp(const msxml::Node &parent);
    // The counts of what the table reads in the document: one number that
    // moves whenever any of them does.
    uint64_t changes(const msxml::Document &document) const;
    // The lookup without the table: the pattern the table stands for, or
    // the walk reading each child's attribute at the position.
    msxml::Node scan(const msxml::Node &parent, std::initializer_list<QString> values) const;
    void dropTable();

    QString element_;
    std::vector<QString> attributes_;
    QString pattern_;        // the pattern a lookup by names stands for
    int32_t position_ = -1;  // >= 0: by the attribute at this position
    std::unordered_map<QString, Slot, Hash> table_;
    Slot unreadable_;  // the children that cannot be read, as the keys' children
    uint64_t nextOrder_ = 0;
    // What the index knows: parent's children as of the counts changes_,
    // in a table when built_, else through the scans counted.
    msxml::Node parent_;  // Nothing: nothing known
    msxml::Document document_;
    uint64_t changes_ = 0;
    bool built_ = false;
    ScansBeforeBuild scans_;
};

}  // namespace lxdom
