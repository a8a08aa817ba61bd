#include "xml_model/ChildIndex.h"
#include <utility>

namespace lxdom {

ChildIndex::ChildIndex(QString element, std::initializer_list<QString> attributes)
    : element_(std::move(element)), attributes_(attributes)
{
}

bool ChildIndex::keyOf(const msxml::Node &child, QString &key) const
{
    if (child.nodeType() != msxml::NodeType::Element || (!element_.isEmpty() && child.nodeName() != element_))
        return false;
    key.clear();
    for (const QString &name : attributes_) {
        const vb::Variant value = child.getAttribute(name);
        if (value.isNull())
            return false;
        key += value.asString();
        key += QChar(0);
    }
    return true;
}

void ChildIndex::stamp(const msxml::Node &parent)
{
    parent_ = parent;
    document_ = parent.ownerDocument();
    revision_ = document_.revision();
}

void ChildIndex::build(const msxml::Node &parent)
{
    table_.clear();
    QString key;
    for (msxml::Node child = parent.firstChild(); child; child = child.nextSibling())
        if (keyOf(child, key))
            table_.try_emplace(key, child);  // the first in document order stays
    stamp(parent);
}

bool ChildIndex::current(const msxml::Node &parent) const
{
    if (!parent_ || !parent || parent != parent_)
        return false;
    // A node moved into another document takes its changes there.
    const msxml::Document document = parent.ownerDocument();
    return document == document_ && document.revision() == revision_;
}

msxml::Node ChildIndex::find(const msxml::Node &parent, std::initializer_list<QString> values)
{
    if (!current(parent))
        build(parent);
    QString key;
    for (const QString &value : values) {
        // No text in a document holds U+0000, and the key uses it to part the values.
        if (value.contains(QChar(0)))
            return msxml::Node();
        key += value;
        key += QChar(0);
    }
    const auto found = table_.find(key);
    return found == table_.end() ? msxml::Node() : found->second;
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
    QString key;
    if (keyOf(child, key))
        table_.try_emplace(key, child);
    stamp(parent);
}

void ChildIndex::clear()
{
    table_.clear();
    parent_ = msxml::Node();
    document_ = msxml::Document();
    revision_ = 0;
}

}  // namespace lxdom
