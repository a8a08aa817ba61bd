#include "xml_model/ChildIndex.h"
#include "platform/vb/Error.h"
#include "xml_model/XmlSupport.h"
#include <algorithm>
#include <utility>

namespace lxdom {

ChildIndex::ChildIndex(QString element, std::initializer_list<QString> attributes)
    : element_(std::move(element)), attributes_(attributes)
{
}

ChildIndex::ChildIndex(int32_t position) : position_(position) {}

ChildIndex::Read ChildIndex::keyOf(const msxml::Node &child, QString &key) const
{
    key.clear();
    if (position_ >= 0) {
        const msxml::NamedNodeMap attributes = child.attributes();
        const msxml::Node a = attributes ? attributes.item(position_) : msxml::Node();
        if (!a)
            return Read::Unreadable;
        key += a.text();
        key += QChar(0);
        return Read::Indexed;
    }
    if (child.nodeType() != msxml::NodeType::Element || (!element_.isEmpty() && child.nodeName() != element_))
        return Read::Skipped;
    for (const QString &name : attributes_) {
        const vb::Variant value = child.getAttribute(name);
        if (value.isNull())
            return Read::Skipped;
        key += value.asString();
        key += QChar(0);
    }
    return Read::Indexed;
}

void ChildIndex::insert(const msxml::Node &child)
{
    QString key;
    switch (keyOf(child, key)) {
    case Read::Indexed:
        table_[key].entries.push_back({nextOrder_++, child});
        break;
    case Read::Unreadable:
        unreadable_.entries.push_back({nextOrder_++, child});
        break;
    case Read::Skipped:
        break;
    }
}

void ChildIndex::release(Slot &slot) const
{
    ++slot.left;
    std::vector<Entry> &entries = slot.entries;
    while (slot.head < entries.size() && entries[slot.head].child.parentNode() != parent_) {
        entries[slot.head].child = msxml::Node();
        ++slot.head;
        if (slot.left > 0)
            --slot.left;
    }
    // Compacted once at least half has left, so each removal pays a constant
    // share of the walk and the slot stays within twice what it holds.
    if ((slot.head + slot.left) * 2 <= entries.size())
        return;
    const auto stays = std::remove_if(entries.begin() + std::ptrdiff_t(slot.head), entries.end(),
                                      [&](const Entry &e) { return e.child.parentNode() != parent_; });
    entries.erase(stays, entries.end());
    entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(slot.head));
    slot.head = 0;
    slot.left = 0;
    if (entries.capacity() > 4 * entries.size() + 4)
        entries.shrink_to_fit();
}

void ChildIndex::stamp(const msxml::Node &parent)
{
    parent_ = parent;
    document_ = parent.ownerDocument();
    revision_ = document_.revision();
}

void ChildIndex::build(const msxml::Node &parent)
{
    clear();
    for (msxml::Node child = parent.firstChild(); child; child = child.nextSibling())
        insert(child);
    stamp(parent);
}

bool ChildIndex::current(const msxml::Node &parent) const
{
    // A parent moved into another document changed this one's revision too.
    return parent_ && parent == parent_ && document_.revision() == revision_;
}

msxml::Node ChildIndex::find(const msxml::Node &parent, std::initializer_list<QString> values)
{
    if (!current(parent))
        build(parent);
    QString key;
    for (const QString &value : values) {
        // The value stops before a U+0000, which then parts it from the next.
        key += lookupText(value);
        key += QChar(0);
    }
    const auto found = table_.find(key);
    const Entry *first = found == table_.end() || found->second.entries.empty()
        ? nullptr
        : &found->second.entries[found->second.head];
    // A walk would have stopped at a child it could not read.
    if (!unreadable_.entries.empty() && (!first || unreadable_.entries[unreadable_.head].order < first->order))
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return first ? first->child : msxml::Node();
}

void ChildIndex::keep(bool wasCurrent, const msxml::Node &parent)
{
    if (wasCurrent)
        stamp(parent);
    else
        clear();
}

void ChildIndex::add(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child)
{
    if (!wasCurrent) {
        clear();
        return;
    }
    insert(child);
    stamp(parent);
}

void ChildIndex::remove(bool wasCurrent, const msxml::Node &parent, const msxml::Node &child)
{
    if (!wasCurrent) {
        clear();
        return;
    }
    QString key;
    switch (keyOf(child, key)) {
    case Read::Indexed:
        if (const auto slot = table_.find(key); slot != table_.end()) {
            release(slot->second);
            if (slot->second.entries.empty())
                table_.erase(slot);
        }
        break;
    case Read::Unreadable:
        release(unreadable_);
        break;
    case Read::Skipped:
        break;
    }
    stamp(parent);
}

void ChildIndex::carry(const msxml::Document &document, uint64_t from, uint64_t to)
{
    if (parent_ && document_ == document && revision_ == from)
        revision_ = to;
}

void ChildIndex::clear()
{
    table_.clear();
    unreadable_ = Slot();
    nextOrder_ = 0;
    parent_ = msxml::Node();
    document_ = msxml::Document();
    revision_ = 0;
}

}  // namespace lxdom
