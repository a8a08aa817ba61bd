#pragma once
// Inside the DOM: how handles stay valid over pugixml trees.
//
// Each document (DocState) owns two pugixml trees: `tree`, the document's
// content, and `limbo`, where its detached nodes live (created, removed,
// cloned ones), each as a top-level node of `limbo`; a detached attribute
// sits on a top-level holder element of its own (kAttributeHolder), which is
// never shown. Every handle is one NodeImpl per pugixml node or attribute,
// found through `handles`, so two handles to a node share one NodeImpl.
//
// pugixml frees a node when it leaves its tree and cannot move a node to
// another tree. So whenever a node goes to another tree (tree <-> limbo, or
// another document), it is copied and every handle inside the old subtree is
// re-pointed to its copy before the old one is freed; a node that stays in its
// tree is moved in place. No node that a handle refers to is ever freed.
// Limbo nodes that no handle reaches any more are swept from time to time.
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include <pugixml.hpp>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace msxml::detail {

struct DocState;
using DocPtr = std::shared_ptr<DocState>;

// The name of the invisible element that holds a detached attribute.
inline constexpr char kAttributeHolder[] = "#attribute";

struct DocState {
    pugi::xml_document tree;
    pugi::xml_document limbo;
    std::unordered_map<const void *, NodeImpl *> handles;
    ParseError parseError;
    size_t limboAdds = 0;
    // Counts every change of the content (nodes, texts, attributes): what a
    // class caches about the document holds while this stays.
    uint64_t revision = 0;
    // The changes counted by kind (Document::structureChanges,
    // attributeChanges, leadingAttributeChanges): a constant for each edit,
    // and nothing kept that grows with the edits. A few attribute names,
    // the first the classes ask about, have counts of their own; past them a
    // name asked about goes by the count of every attribute change.
    uint64_t structure = 0;
    uint64_t attributes = 0;
    uint64_t leading = 0;
    struct WatchedName {
        std::string name;
        uint64_t changes = 0;
    };
    static constexpr size_t kWatchedNames = 8;
    std::array<WatchedName, kWatchedNames> watched;
    size_t watchedCount = 0;
    size_t sweepAt = 64;
    // A write a class put off (Document::deferWrite) and the class that put
    // it off: run before the content is next read or changed.
    std::function<void()> deferredWrite;
    const void *deferredOwner = nullptr;

    bool inLimbo(const pugi::xml_node &n) const { return n.root() == limbo; }
};

class NodeImpl : public vb::Object, public std::enable_shared_from_this<NodeImpl> {
public:
    ~NodeImpl() override;
    const void *key() const;
    bool isAttribute() const { return bool(attr); }

    DocPtr doc;
    pugi::xml_node node;       // the node; empty for an attribute
    pugi::xml_attribute attr;  // the attribute, for an attribute node
    pugi::xml_node owner;      // the element that holds attr

    // The node's children as a live list last found them, and its attributes
    // as an attribute map last found them: kept until they change (every
    // edit of this node's children or attributes, or the node moving to
    // another tree, forgets them), so reading them by number costs one step.
    // They are made apart from the handle when first listed: a walk makes
    // and drops a handle at every step, and a handle that carried them made
    // the walk over a record set's rows measurably slower (xml_records_bench).
    struct Lists {
        std::vector<pugi::xml_node> children;
        bool childrenListed = false;
        std::vector<pugi::xml_attribute> attributeList;
        bool attributesListed = false;
    };
    std::unique_ptr<Lists> lists;
    Lists &ensureLists()
    {
        if (!lists) lists = std::make_unique<Lists>();
        return *lists;
    }
    void forgetChildren()
    {
        if (!lists) return;
        lists->childrenListed = false;
        std::vector<pugi::xml_node>().swap(lists->children);
    }
    void forgetAttributes()
    {
        if (!lists) return;
        lists->attributesListed = false;
        std::vector<pugi::xml_attribute>().swap(lists->attributeList);
    }
};

class NodeListImpl : public vb::Object {
public:
    // A live list of parent's children, or a snapshot of items.
    std::shared_ptr<NodeImpl> parent;
    std::vector<std::shared_ptr<NodeImpl>> items;
    int32_t cursor = 0;

    int32_t length() const;
    std::shared_ptr<NodeImpl> at(int32_t index) const;
};

class NamedNodeMapImpl : public vb::Object {
public:
    std::shared_ptr<NodeImpl> element;
    int32_t cursor = 0;
};

// What a node's handle keeps of its children and attributes is forgotten
// when they change (nothing happens for a node without a handle).
void childrenChanged(DocState &doc, const pugi::xml_node &parent);
void attributesChanged(DocState &doc, const pugi::xml_node &element);
// The children (attributes) of the handle's node, listed when they changed.
const std::vector<pugi::xml_node> &listChildren(NodeImpl &h);
const std::vector<pugi::xml_attribute> &listAttributes(NodeImpl &h);

// Counts a change of the document: nodes added, moved or removed (an
// element's children replaced included), or one attribute of `element` named
// `name` set, added or removed, which stands among the element's first three
// (`leading`) before or after the change. Each moves the revision as well.
void structureChanged(DocState &doc);
void attributeChanged(DocState &doc, const char *name, bool leading);
// Whether a stands among the first three attributes of element.
bool isLeadingAttribute(const pugi::xml_node &element, const pugi::xml_attribute &a);

// Runs the write a class put off on the document, if one waits: every member
// that reads or changes the content calls it first.
void runDeferredWrite(DocState &doc);
inline void settle(DocState &doc)
{
    if (doc.deferredWrite) runDeferredWrite(doc);
}

std::shared_ptr<NodeImpl> handleFor(const DocPtr &doc, const pugi::xml_node &n);
std::shared_ptr<NodeImpl> handleFor(const DocPtr &doc, const pugi::xml_attribute &a, const pugi::xml_node &owner);

// UTF-8 of a QString for pugixml, and back.
std::string utf8(const QString &s);
inline QString fromUtf8(const char *s) { return QString::fromUtf8(s); }

}  // namespace msxml::detail
