#pragma once
// The children of one element found by the texts of some of their
// attributes, as a pattern such as
//   Filter[@FormName=$form and @OcxName=$ocx and @ActionName=$action]
// finds them from that element: the first matching child in document order,
// texts compared exactly; a child that lacks one of the attributes is never
// found. A lookup costs a hash probe instead of a walk over every child.
//
// The table is built on the first lookup and serves while the document the
// element belongs to has the revision it had then. The document is reachable
// from outside (a host holds it, or nodes of it), so any change to it, made
// by the owning class or through the DOM, drops the table and the next
// lookup builds it again. The owning class may say that a change of its own
// left the table true (keep, add), so building a document and looking names
// up in turns does not rebuild it each time.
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

    // The first child of parent that is such an element and whose attributes
    // hold values (one a name, in order), or Nothing. parent must not be
    // Nothing.
    msxml::Node find(const msxml::Node &parent, std::initializer_list<QString> values);

    // Whether the table is built for parent and its document is unchanged
    // since: taken before a change of the owner's, and handed to keep or add
    // after it.
    bool current(const msxml::Node &parent) const;
    // After a change of the owner's that changed neither parent's children
    // nor the attributes of any of them: the table stays when it was current
    // before the change.
    void keep(bool wasCurrent, const msxml::Node &parent);
    // After the owner appended child (attributes and all) as parent's last
    // child and changed nothing else among parent's children.
    void add(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child);
    // Drops the table (a document or root of the owner's own replaced).
    void clear();

private:
    struct Hash {
        size_t operator()(const QString &s) const noexcept { return qHash(s); }
    };
    // The key of a child: its attribute texts, each followed by U+0000, which
    // no text in a document can hold. False for a child that is not indexed.
    bool keyOf(const msxml::Node &child, QString &key) const;
    void build(const msxml::Node &parent);
    void stamp(const msxml::Node &parent);

    QString element_;
    std::vector<QString> attributes_;
    std::unordered_map<QString, msxml::Node, Hash> table_;
    msxml::Node parent_;  // Nothing: no table
    msxml::Document document_;
    uint64_t revision_ = 0;
};

}  // namespace lxdom
