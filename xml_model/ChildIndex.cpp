/*
 * Keeps, for one parent node, a table from keys built from the attribute texts of its children to
 * those children, each slot ordered by an order number. A key comes either from the named
 * attributes of element children, optionally of one element name, or, when a position is given,
 * from the attribute at that index of any child. find checks that the index still serves this
 * parent and that the document's change counters match its stamp; until scans_ asks for a build it
 * answers by a pattern query or a walk. Callers report child changes through keep, add, remove and
 * renaming/renamed.
 */
#include "xml_model/ChildIndex.h"
#include "platform/vb/Error.h"
#include "xml_model/XmlSupport.h"
#include <QStringList>
#include <algorithm>
#include <utility>

namespace lxdom {

namespace {
// The pattern a lookup by the texts of these attributes stands for, its
// values bound as $v0, $v1, ...
QString patternOf(const QString &element, const std::vector<QString> &attributes)
{
    QStringList tests;
    for (size_t i = 0; i < attributes.size(); ++i)
        tests << QLatin1Char('@') + attributes[i] + QStringLiteral("=$v") + QString::number(i);
    // With element "item" and attributes id and kind the result is item[@id=$v0 and @kind=$v1]; an
    // empty element name matches any element through *.
    return (element.isEmpty() ? QStringLiteral("*") : element) + QLatin1Char('[') + tests.join(QStringLiteral(" and "))
        + QLatin1Char(']');
}

// A high surrogate followed by a low one is stepped over as a pair; any other surrogate, such as a
// lone low one or a high one at the very end, answers true.
bool holdsUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}
}  // namespace

ChildIndex::ChildIndex(QString element, std::initializer_list<QString> attributes)
    : element_(std::move(element)), attributes_(attributes), pattern_(patternOf(element_, attributes_))
{
}

// A non-negative position selects position mode in every method below, where the key is the text
// of the attribute at that index.
ChildIndex::ChildIndex(int32_t position) : position_(position) {}

// Clears key and fills it, returning how the child counts. In position mode any node type is read,
// and a child with no attribute at that index is Unreadable. Otherwise non-elements, elements of
// another name and elements lacking any named attribute are Skipped. Each text is followed by
// U+0000, so a="x", b="y" give "x\0y\0".
ChildIndex::Read ChildIndex::keyOf(const msxml::Node &child, QString &key) const
{
    key.clear();
    if (position_ >= 0) {
        const msxml::NamedNodeMap attributes = child.attributes();
        // A node without an attribute map reads as having no attribute at the position, so it is
        // Unreadable.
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

// Returns the slot a key already has without creating one; a Skipped read or an unknown key gives
// null.
ChildIndex::Slot *ChildIndex::slotOf(Read read, const QString &key)
{
    switch (read) {
    case Read::Indexed: {
        const auto it = table_.find(key);
        return it == table_.end() ? nullptr : &it->second;
    }
    case Read::Unreadable:
        return &unreadable_;
    case Read::Skipped:
        break;
    }
    return nullptr;
}

// Each indexed or unreadable child takes the next order number, so when build inserts in child
// order, each slot stays sorted by order.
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

// Moves head past leading entries whose child no longer hangs under parent_, dropping their node
// references; each step uses up one of left, the departures counted by release, which never goes
// below zero.
void ChildIndex::passLeft(Slot &slot) const
{
    std::vector<Entry> &entries = slot.entries;
    while (slot.head < entries.size() && entries[slot.head].child.parentNode() != parent_) {
        entries[slot.head].child = msxml::Node();
        ++slot.head;
        if (slot.left > 0)
            --slot.left;
    }
}

void ChildIndex::release(Slot &slot) const
{
    ++slot.left;
    passLeft(slot);
    std::vector<Entry> &entries = slot.entries;
    // Compacted once at least half has left, so each removal pays a constant
    // share of the walk and the slot stays within twice what it holds.
    if ((slot.head + slot.left) * 2 <= entries.size())
        return;
    // Departed entries behind the head go first, then the passed prefix; both counters then start
    // again at zero.
    const auto stays = std::remove_if(entries.begin() + std::ptrdiff_t(slot.head), entries.end(),
                                      [&](const Entry &e) { return e.child.parentNode() != parent_; });
    entries.erase(stays, entries.end());
    entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(slot.head));
    slot.head = 0;
    slot.left = 0;
    // Memory is given back only when capacity exceeds four times the size plus four, so small
    // slots are not reallocated on every compaction.
    if (entries.capacity() > 4 * entries.size() + 4)
        entries.shrink_to_fit();
}

// Sums the counters that can change a key: structure changes always, plus the leading-attribute
// counter in position mode or each named attribute's counter otherwise.
uint64_t ChildIndex::changes(const msxml::Document &document) const
{
    uint64_t n = document.structureChanges();
    if (position_ >= 0)
        return n + document.leadingAttributeChanges();
    for (const QString &name : attributes_)
        n += document.attributeChanges(name);
    return n;
}

void ChildIndex::stamp(const msxml::Node &parent)
{
    parent_ = parent;
    document_ = parent.ownerDocument();
    if (!document_)  // a detached parent's document is its owner
        document_ = msxml::Document::fromVariant(parent.toVariant());
    // changes_ holds the counters read now; current compares later readings against it.
    changes_ = changes(document_);
}

// Starts from an empty table so order numbers follow the child list from zero, then stamps the
// parent.
void ChildIndex::build(const msxml::Node &parent)
{
    dropTable();
    for (msxml::Node child = parent.firstChild(); child; child = child.nextSibling())
        insert(child);
    built_ = true;
    stamp(parent);
}

// After clear parent_ is null, so the index is stale until the next stamp.
bool ChildIndex::current(const msxml::Node &parent) const
{
    // A parent moved into another document changed this one's structure too.
    return parent_ && parent == parent_ && changes(document_) == changes_;
}

msxml::Node ChildIndex::scan(const msxml::Node &parent, std::initializer_list<QString> values) const
{
    // Attribute mode asks the parent with the pattern, each value bound as a variable.
    if (position_ < 0) {
        msxml::Variables vars;
        for (const QString &value : values) {
            // No text in a document holds half a pair, where the pattern's
            // variable would read it as "?".
            if (holdsUnpairedSurrogate(lookupText(value)))
                return msxml::Node();
            // Variables are named v0, v1, … in value order, matching $v0, $v1 in pattern_.
            vars.push_back({QStringLiteral("v") + QString::number(vars.size()), vb::Variant(value)});
        }
        return parent.selectSingleNode(pattern_, vars);
    }
    // Position mode walks the children, comparing keys built as keyOf builds them.
    QString wanted;
    for (const QString &value : values) {
        wanted += lookupText(value);
        wanted += QChar(0);
    }
    QString key;
    for (msxml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
        const Read read = keyOf(child, key);
        // An unreadable child before any match raises the same error find raises from the table.
        if (read == Read::Unreadable)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        if (read == Read::Indexed && key == wanted)
            return child;
    }
    return msxml::Node();
}

msxml::Node ChildIndex::find(const msxml::Node &parent, std::initializer_list<QString> values)
{
    // A stale index starts over: cleared, then stamped to this parent so later checks see it
    // current.
    if (!current(parent)) {
        clear();
        stamp(parent);
    }
    if (!built_) {
        // Until scans_ asks for a build, each find costs one query or walk instead of a table.
        if (!scans_.buildNow()) {
            try {
                return scan(parent, values);
            } catch (const vb::Error &) {
                // The walk raises where the table does; a pattern stopped at
                // the query budget (past about a million children) leaves the
                // answer to the table, which has no such stop.
                if (position_ >= 0)
                    throw;
            }
        }
        build(parent);
    }
    QString key;
    for (const QString &value : values) {
        // The value stops before a U+0000, which then parts it from the next.
        key += lookupText(value);
        key += QChar(0);
    }
    // Only the entry at head counts: those before it have left the parent.
    const auto found = table_.find(key);
    const Entry *first = found == table_.end() || found->second.entries.empty()
        ? nullptr
        : &found->second.entries[found->second.head];
    // A walk would have stopped at a child it could not read.
    if (!unreadable_.entries.empty() && (!first || unreadable_.entries[unreadable_.head].order < first->order))
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return first ? first->child : msxml::Node();
}

// The hooks below take wasCurrent from before the change; only then is the index patched and
// restamped, since stamping a stale index would make it look current, and otherwise it is cleared.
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
    // Before build nothing is kept per child, so only the stamp moves; the added child takes an
    // order after every existing entry.
    if (built_)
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
    // An unbuilt index has no entries to release, so it reads as Skipped.
    const Read read = built_ ? keyOf(child, key) : Read::Skipped;
    if (Slot *slot = slotOf(read, key)) {
        release(*slot);
        // A key whose entries compaction has emptied is dropped from the table.
        if (read == Read::Indexed && slot->entries.empty())
            table_.erase(key);
    }
    stamp(parent);
}

// Taken before a rename: whether the index is current and, when built, the child's old key, which
// renamed needs once the attribute has changed.
ChildIndex::Renaming ChildIndex::renaming(const msxml::Node &parent, const msxml::Node &child) const
{
    Renaming r;
    r.current = current(parent);
    if (r.current && built_)
        r.read = keyOf(child, r.key);
    return r;
}

void ChildIndex::renamed(const Renaming &before, const msxml::Node &parent, const msxml::Node &child)
{
    if (!before.current) {
        clear();
        return;
    }
    if (built_) {
        // The child's entry leaves its old key and joins its new one at its
        // place in document order.
        uint64_t order = 0;
        bool held = false;
        // The old entry is searched only from head on, since those before it have left.
        if (Slot *from = slotOf(before.read, before.key)) {
            std::vector<Entry> &entries = from->entries;
            const auto at = std::find_if(entries.begin() + std::ptrdiff_t(from->head), entries.end(),
                                         [&](const Entry &e) { return e.child == child; });
            if (at != entries.end()) {
                order = at->order;
                held = true;
                entries.erase(at);
                passLeft(*from);
                // Nothing remains past head, so the key is erased or the unreadable slot reset.
                if (from->head == entries.size()) {
                    if (before.read == Read::Indexed)
                        table_.erase(before.key);
                    else
                        unreadable_ = Slot();
                }
            }
        }
        QString key;
        const Read read = keyOf(child, key);
        Slot *to = read == Read::Indexed ? &table_[key] : read == Read::Unreadable ? &unreadable_ : nullptr;
        if (to && !held) {
            // A child the table passed over now has a key: where it stands
            // among the others is not known here.
            clear();
            return;
        }
        if (to) {
            // Those before the head have left; the child goes among the rest.
            std::vector<Entry> &entries = to->entries;
            entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(to->head));
            to->head = 0;
            // lower_bound on order puts the child between its neighbours; orders 2, 5, 9 and a
            // child of order 6 give 2, 5, 6, 9.
            const auto at = std::lower_bound(entries.begin(), entries.end(), order,
                                             [](const Entry &e, uint64_t o) { return e.order < o; });
            entries.insert(at, Entry{order, child});
        }
    }
    stamp(parent);
}

// Forgets the entries and order numbering but keeps the stamp and scans_.
void ChildIndex::dropTable()
{
    table_.clear();
    unreadable_ = Slot();
    nextOrder_ = 0;
    built_ = false;
}

// Also resets scans_ and the stamp, so current is false until stamp runs again.
void ChildIndex::clear()
{
    dropTable();
    scans_.reset();
    parent_ = msxml::Node();
    document_ = msxml::Document();
    changes_ = 0;
}

}  // namespace lxdom
