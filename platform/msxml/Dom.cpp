/*
 * Gives a host an MSXML-style DOM (Node, Document, NodeList, NamedNodeMap) over pugixml trees,
 * each wrapper holding a shared NodeImpl handle. A DocState keeps a table from pugixml's internal
 * object addresses to the raw handle pointers, so handleFor reuses the live handle of a node or
 * attribute rather than making a second one. Nodes that are created, removed or replaced live on
 * under the document's limbo, a separate pugixml tree. There they stay reachable through their
 * handles until maybeSweep frees the limbo subtrees that no handle reaches. Changes drop the
 * cached child and attribute lists of the handles concerned and raise the document's revision
 * counters, and members that read or change content first settle a write put off with deferWrite.
 * Queries are translated, compiled and cached per thread, bounded by a step check and by an
 * allocation budget counted in pugixml's allocator, and their results are put in document order.
 */
#include "platform/msxml/Dom.h"
#include "platform/msxml/DocumentOrder.h"
#include "platform/msxml/FirstNode.h"
#include "platform/msxml/DomImpl.h"
#include "platform/msxml/Encoding.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/msxml/Parser.h"
#include "platform/msxml/Pattern.h"
#include "platform/msxml/QueryGuard.h"
#include "platform/msxml/QueryMemory.h"
#include "platform/msxml/Serializer.h"
#include "platform/msxml/XmlName.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace msxml {

using detail::DocPtr;
using detail::DocState;
using detail::NodeImpl;

namespace detail {

// Forgets the cached child list of parent's handle so the next listChildren call rebuilds it from
// the tree; a null parent (such as a freed node's) or a parent without a handle changes nothing.
void childrenChanged(DocState &doc, const pugi::xml_node &parent)
{
    if (!parent) return;
    const auto it = doc.handles.find(parent.internal_object());
    if (it != doc.handles.end() && it->second) it->second->forgetChildren();
}

// The attribute counterpart of childrenChanged: NamedNodeMap length and item read the list this
// makes stale.
void attributesChanged(DocState &doc, const pugi::xml_node &element)
{
    if (!element) return;
    const auto it = doc.handles.find(element.internal_object());
    if (it != doc.handles.end() && it->second) it->second->forgetAttributes();
}

void structureChanged(DocState &doc)
{
    ++doc.revision;
    ++doc.structure;
}

// Only the first watched entry with this name is counted; a name nobody asked about shows up only
// in the totals, and leading counts only attributes among the first three.
void attributeChanged(DocState &doc, const char *name, bool leading)
{
    ++doc.revision;
    ++doc.attributes;
    if (leading) ++doc.leading;
    for (size_t i = 0; i < doc.watchedCount; ++i) {
        if (doc.watched[i].name == name) {
            ++doc.watched[i].changes;
            return;
        }
    }
}

// True when a is one of the element's first three attributes; for attributes x, y, z, w, w gives
// false after three steps of the walk.
bool isLeadingAttribute(const pugi::xml_node &element, const pugi::xml_attribute &a)
{
    pugi::xml_attribute at = element.first_attribute();
    for (int i = 0; i < 3 && at; ++i, at = at.next_attribute())
        if (at == a) return true;
    return false;
}

// Built once and kept until childrenChanged clears childrenListed; the reference returned points
// into the handle's own lists and holds until the next rebuild.
const std::vector<pugi::xml_node> &listChildren(NodeImpl &h)
{
    NodeImpl::Lists &l = h.ensureLists();
    if (!l.childrenListed) {
        l.children.clear();
        for (const pugi::xml_node &c : h.node.children()) l.children.push_back(c);
        l.childrenListed = true;
    }
    return l.children;
}

// Same caching as listChildren, cleared by attributesChanged.
const std::vector<pugi::xml_attribute> &listAttributes(NodeImpl &h)
{
    NodeImpl::Lists &l = h.ensureLists();
    if (!l.attributesListed) {
        l.attributeList.clear();
        for (const pugi::xml_attribute &a : h.node.attributes()) l.attributeList.push_back(a);
        l.attributesListed = true;
    }
    return l.attributeList;
}

// QString::toStdString converts to UTF-8, the encoding pugixml's char interface holds here.
std::string utf8(const QString &s) { return s.toStdString(); }

// The table entry is removed only while it still points at this handle: handleFor may already have
// put a newer handle for the same key in the slot after this one's last owner let go.
NodeImpl::~NodeImpl()
{
    if (!doc) return;
    const auto it = doc->handles.find(key());
    if (it != doc->handles.end() && it->second == this) doc->handles.erase(it);
}

void runDeferredWrite(DocState &doc)
{
    // Taken out first: the write edits the document through the members,
    // which would otherwise run it again.
    const std::function<void()> write = std::move(doc.deferredWrite);
    // The owner is cleared with the write, so deferWrite and takeBackWrite called from inside the
    // write see nothing pending.
    doc.deferredWrite = nullptr;
    doc.deferredOwner = nullptr;
    write();
}

// The key in DocState::handles: an attribute handle goes by its attribute object, any other by its
// node object.
const void *NodeImpl::key() const
{
    return attr ? static_cast<const void *>(attr.internal_object()) : static_cast<const void *>(node.internal_object());
}

// Returns null for a null node, which firstChild, nextSibling and the like pass on as an empty
// Node.
std::shared_ptr<NodeImpl> handleFor(const DocPtr &doc, const pugi::xml_node &n)
{
    if (!n) return nullptr;
    // One probe of the table for a node without a handle (a walk makes one at
    // every step): the slot is taken at once and filled below.
    const auto [it, added] = doc->handles.try_emplace(n.internal_object(), nullptr);
    // A slot that already existed is reused when its handle still has an owner; when the lock
    // fails, a new handle takes over the slot and the old one's destructor leaves it alone.
    if (!added)
        if (auto held = it->second->weak_from_this().lock()) return held;
    std::shared_ptr<NodeImpl> h;
    // If the allocation throws, a slot just added still holds nullptr and is erased, because
    // maybeSweep and clearTree dereference every entry of the table.
    try {
        h = std::make_shared<NodeImpl>();
    } catch (...) {
        if (added) doc->handles.erase(it);
        throw;
    }
    h->doc = doc;
    h->node = n;
    // The table holds a raw pointer only; the shared owners keep the handle alive and its
    // destructor takes the entry out.
    it->second = h.get();
    return h;
}

std::shared_ptr<NodeImpl> handleFor(const DocPtr &doc, const pugi::xml_attribute &a, const pugi::xml_node &owner)
{
    // A null attribute gives a null handle, so getNamedItem for an absent name returns an empty
    // Node.
    if (!a) return nullptr;
    const void *key = a.internal_object();
    const auto it = doc->handles.find(key);
    if (it != doc->handles.end())
        if (auto held = it->second->weak_from_this().lock()) {
            // A reused handle takes the owner the caller found the attribute on.
            held->owner = owner;
            return held;
        }
    auto h = std::make_shared<NodeImpl>();
    h->doc = doc;
    h->attr = a;
    h->owner = owner;
    doc->handles[key] = h.get();
    return h;
}

// A list with a parent is live and counts the parent's current children; one without is the fixed
// result of selectNodes.
int32_t NodeListImpl::length() const
{
    if (!parent) return int32_t(items.size());
    return int32_t(listChildren(*parent).size());
}

// An index outside the list gives null, which NodeList::nextNode takes as the end.
std::shared_ptr<NodeImpl> NodeListImpl::at(int32_t index) const
{
    if (!parent) return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
    const std::vector<pugi::xml_node> &children = listChildren(*parent);
    if (index < 0 || size_t(index) >= children.size()) return nullptr;
    return handleFor(parent->doc, children[size_t(index)]);
}

}  // namespace detail

namespace {
// Upper-case hex of at least four digits: 0x1F gives "001F" and 0x1F600 gives "1F600".
QString hexCode(char32_t c) { return QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')); }
}  // namespace

// Text a host puts into a document: only characters XML 1.0 can hold, so
// the document always loads again. Refused before anything changes.
void checkXmlText(const QString &t)
{
    // firstNonXmlChar returns a negative value when every character may stand in XML; the message
    // gives a 1-based position and the UTF-16 unit found there.
    const qsizetype at = firstNonXmlChar(t);
    if (at < 0) return;
    throw vb::Error(err::Fail, QStringLiteral("文本的第 %1 个字符 (U+%2) 不能保存在 XML 文档中。")
                                   .arg(at + 1)
                                   .arg(hexCode(t[at].unicode())));
}

namespace {

// Throws a vb::Error with a UTF-8 description; it never returns.
[[noreturn]] void raise(int32_t number, const char *description)
{
    throw vb::Error(number, QString::fromUtf8(description));
}

// A processing instruction and the XML declaration share one name, as nodeType below reports both
// as ProcessingInstruction.
const char *typeName(const pugi::xml_node &n)
{
    switch (n.type()) {
    case pugi::node_element: return "ELEMENT";
    case pugi::node_pcdata: return "TEXT";
    case pugi::node_cdata: return "CDATA";
    case pugi::node_comment: return "COMMENT";
    case pugi::node_pi:
    case pugi::node_declaration: return "PROCESSING_INSTRUCTION";
    case pugi::node_document: return "DOCUMENT";
    default: return "NODE";
    }
}

[[noreturn]] void wrongKind(const NodeImpl &h)
{
    throw vb::Error(err::Fail, QStringLiteral("This operation cannot be performed with a node of type %1.")
                                   .arg(QLatin1String(h.attr ? "ATTRIBUTE" : typeName(h.node))));
}

// An element with this name is what the limbo uses to carry a lone attribute; canHaveChildren and
// isDetachedAttribute tell it apart by name.
bool isAttributeHolder(const pugi::xml_node &n) { return std::strcmp(n.name(), detail::kAttributeHolder) == 0; }

// The handle, once the write a class put off on its document has run: what
// every member that reads or changes content starts from.
NodeImpl &settled(NodeImpl &h)
{
    // A handle without a document is returned without settling.
    if (h.doc) detail::settle(*h.doc);
    return h;
}

// The node of the limbo's top level that n (in the limbo) is under.
pugi::xml_node limboTop(const DocState &doc, pugi::xml_node n)
{
    while (n && n.parent() != doc.limbo) n = n.parent();
    // Returns a null node when n is not under the limbo, because the walk runs out of parents
    // first.
    return n;
}

// Frees n and everything under it, leaves first: pugixml frees a subtree
// recursively, which a deeply nested document would take past the stack.
void freeSubtree(pugi::xml_node n)
{
    // Example: n with children a (holding b) and c: the walk goes down to c and frees it, back to
    // n, down to b, frees b, then a, and stops at n; each removal frees a leaf.
    pugi::xml_node cur = n;
    while (true) {
        while (cur.last_child()) cur = cur.last_child();
        if (cur == n) break;
        pugi::xml_node parent = cur.parent();
        parent.remove_child(cur);
        cur = parent;
    }
    // n must still have a parent: top-level limbo nodes and the tree's children always do.
    n.parent().remove_child(n);
}

// Drops limbo nodes that no handle reaches any more, once enough were added.
void maybeSweep(DocState &doc)
{
    // Nothing is swept until limboAdds reaches sweepAt, so most additions cost only a counter
    // step.
    if (doc.limboAdds < doc.sweepAt) return;
    std::unordered_set<const void *> kept;
    // Each limbo node a handle reaches marks its top-level node as kept; an attribute handle
    // counts through its owner, the holder element.
    for (const auto &[key, h] : doc.handles) {
        const pugi::xml_node n = h->attr ? h->owner : h->node;
        if (doc.inLimbo(n)) kept.insert(limboTop(doc, n).internal_object());
    }
    pugi::xml_node c = doc.limbo.first_child();
    while (c) {
        // The next sibling is read before c may be freed.
        const pugi::xml_node next = c.next_sibling();
        if (!kept.count(c.internal_object())) freeSubtree(c);
        c = next;
    }
    doc.limboAdds = 0;
    // A sweep goes over every handle: the next waits for as many additions,
    // so a host that holds many nodes while it adds more pays it once each.
    doc.sweepAt = std::max({size_t(64), 2 * kept.size(), doc.handles.size()});
}

void noteLimboAdd(DocState &doc) { ++doc.limboAdds; }

// A pre-order walk without recursion that checks each node and each of its attributes; an empty
// table answers at once.
bool subtreeHasHandle(const DocState &doc, const pugi::xml_node &root)
{
    if (doc.handles.empty()) return false;
    pugi::xml_node n = root;
    while (true) {
        if (doc.handles.count(n.internal_object())) return true;
        for (const pugi::xml_attribute &a : n.attributes())
            if (doc.handles.count(a.internal_object())) return true;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling()) n = n.parent();
        if (n == root) return false;
        n = n.next_sibling();
    }
}

void moveHandle(DocState &from, const void *oldKey, const DocPtr &to, const pugi::xml_node &node,
                const pugi::xml_attribute &attr, const pugi::xml_node &owner)
{
    // Only a handle stored under oldKey moves; without one nothing changes.
    const auto it = from.handles.find(oldKey);
    if (it == from.handles.end()) return;
    NodeImpl *h = it->second;
    from.handles.erase(it);
    // Its cached lists held nodes of the old place, so they are dropped before the handle is
    // pointed at the copy.
    h->forgetChildren();
    h->forgetAttributes();
    h->node = node;
    h->attr = attr;
    h->owner = owner;
    // The handle now keeps the target document alive and is filed under its new key in that
    // document's table.
    h->doc = to;
    to->handles[h->key()] = h;
}

// dst is a copy of src: every handle inside src goes over to the copy.
void repoint(DocState &from, const pugi::xml_node &src, const DocPtr &to, const pugi::xml_node &dst)
{
    // src and dst have the same shape, being original and copy, so one pre-order walk steps
    // through both together and pairs attributes in order.
    if (from.handles.empty()) return;
    pugi::xml_node s = src;
    pugi::xml_node d = dst;
    while (true) {
        moveHandle(from, s.internal_object(), to, d, pugi::xml_attribute(), pugi::xml_node());
        for (pugi::xml_attribute sa = s.first_attribute(), da = d.first_attribute(); sa && da;
             sa = sa.next_attribute(), da = da.next_attribute())
            moveHandle(from, sa.internal_object(), to, pugi::xml_node(), da, d);
        if (s.first_child()) {
            s = s.first_child();
            d = d.first_child();
            continue;
        }
        while (s != src && !s.next_sibling()) {
            s = s.parent();
            d = d.parent();
        }
        if (s == src) return;
        s = s.next_sibling();
        d = d.next_sibling();
    }
}

// Puts n (a node of srcDoc) under parent (a node of dstDoc) before `before`
// (or last); returns where it now is. In the same pugixml tree it moves;
// otherwise it is copied, its handles follow, and the old one is freed.
pugi::xml_node place(const DocPtr &dstDoc, pugi::xml_node parent, const pugi::xml_node &before, DocPtr srcDoc,
                     pugi::xml_node n)
{
    // Recorded before the move so the old parent's cached child list can be dropped afterwards.
    const pugi::xml_node oldParent = n.parent();
    pugi::xml_node at;
    // Nodes in the same pugixml tree are moved; between a document's tree and its limbo, or
    // between two documents, the node is copied, its handles are moved onto the copy and the
    // original is freed.
    if (n.root() == parent.root()) {
        at = before ? parent.insert_move_before(n, before) : parent.append_move(n);
    } else {
        at = before ? parent.insert_copy_before(n, before) : parent.append_copy(n);
        if (at) {
            repoint(*srcDoc, n, dstDoc, at);
            freeSubtree(n);
        }
    }
    // A null result means pugixml refused the node under this parent; nothing in either tree has
    // changed by then.
    if (!at) raise(err::Fail, "This operation cannot be performed with a node of this type here.");
    // Both parents' lists are dropped and, when the documents differ, both documents' counters are
    // raised.
    detail::childrenChanged(*dstDoc, parent);
    detail::childrenChanged(*srcDoc, oldParent);
    detail::structureChanged(*dstDoc);
    if (srcDoc != dstDoc) detail::structureChanged(*srcDoc);
    // Additions to the limbo count towards the next sweep.
    if (parent == dstDoc->limbo) noteLimboAdd(*dstDoc);
    return at;
}

// Takes n out of its tree into the limbo; its handles stay valid.
pugi::xml_node detach(const DocPtr &doc, const pugi::xml_node &n)
{
    // A move from the tree into the limbo is a copy (see place), but every handle inside follows
    // to the copy.
    return place(doc, doc->limbo, pugi::xml_node(), doc, n);
}

// Frees n, unless a handle still reaches into it: then it is detached.
void discard(const DocPtr &doc, const pugi::xml_node &n)
{
    // With no handle in the subtree nothing can reach it again, so it is freed outright; otherwise
    // it is detached and the handles stay valid.
    if (subtreeHasHandle(*doc, n)) {
        detach(doc, n);
    } else {
        const pugi::xml_node parent = n.parent();
        freeSubtree(n);
        detail::childrenChanged(*doc, parent);
        detail::structureChanged(*doc);
    }
}

// A detached attribute: alone on its holder element at the limbo's top.
bool isDetachedAttribute(const NodeImpl &h)
{
    // Being in the limbo is not enough: an attribute that a deep clone copied along with its
    // element is also there, but its owner is not a holder.
    return h.attr && h.owner.parent() == h.doc->limbo && isAttributeHolder(h.owner);
}

// Moves attribute a of owner into a holder of its own in the limbo.
void detachAttribute(const DocPtr &doc, const pugi::xml_attribute &a, pugi::xml_node owner)
{
    // pugixml cannot move an attribute, so it is copied into a fresh holder first; the handle
    // moves to the copy while the original's key is still valid, and only then is the original
    // removed.
    pugi::xml_node holder = doc->limbo.append_child(detail::kAttributeHolder);
    const pugi::xml_attribute copy = holder.append_copy(a);
    moveHandle(*doc, a.internal_object(), doc, pugi::xml_node(), copy, holder);
    owner.remove_attribute(a);
    detail::attributesChanged(*doc, owner);
    noteLimboAdd(*doc);
}

bool canHaveChildren(const NodeImpl &h)
{
    // Only elements and documents take children, and a holder element, although an element, does
    // not.
    return !h.attr && (h.node.type() == pugi::node_element || h.node.type() == pugi::node_document)
        && !isAttributeHolder(h.node);
}

bool isAncestorOrSelf(const pugi::xml_node &candidate, pugi::xml_node n)
{
    for (; n; n = n.parent())
        if (n == candidate) return true;
    return false;
}

// Joins text and CDATA values in document order, skipping comments and instructions; an element
// with no text below it gives an empty string.
QString descendantText(const pugi::xml_node &root)
{
    std::string out;
    pugi::xml_node n = root;
    while (true) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling()) n = n.parent();
        if (n == root) break;
        n = n.next_sibling();
    }
    return QString::fromStdString(out);
}

// Each attribute is written as serializeAttribute writes it, separated by single spaces.
QString declarationData(const pugi::xml_node &decl)
{
    std::string out;
    for (const pugi::xml_attribute &a : decl.attributes()) {
        if (!out.empty()) out += ' ';
        detail::serializeAttribute(out, a);
    }
    return QString::fromStdString(out);
}

// The encoding the document's declaration names (UTF-8 without one).
detail::Charset declaredCharset(const DocState &doc)
{
    // The first declaration among the top-level children decides; charsetNamed maps the name.
    for (const pugi::xml_node &c : doc.tree.children())
        if (c.type() == pugi::node_declaration)
            return detail::charsetNamed(QString::fromUtf8(c.attribute("encoding").value()));
    return detail::Charset::Utf8;
}

// A name for a new element or attribute of doc: an XML name with at most one
// prefix that the document's declared encoding can write as it is (a name
// cannot be a character reference).
void checkNewName(const QString &name, const DocState &doc)
{
    if (name.isEmpty() || !isNameStartChar(name[0].unicode()))
        raise(err::Fail, "A name was started with an invalid character.");
    if (!isQualifiedName(name)) raise(err::Fail, "A name contained an invalid character.");
    const detail::Charset cs = declaredCharset(doc);
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        // A surrogate pair is checked as one code point, so U+1F600 is tested as 0x1F600 and not
        // as two halves; a high surrogate at the end is tested alone.
        if (name[i].isHighSurrogate() && i + 1 < name.size()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        if (!detail::charsetHolds(cs, c))
            throw vb::Error(err::Fail, QStringLiteral("名称\u201c%1\u201d含有文件声明的编码不能写出的字符 U+%2。")
                                           .arg(name.left(60), hexCode(c)));
    }
}

void checkText(const QString &t) { checkXmlText(t); }

// A comment cannot hold "--" nor end with "-"; a processing instruction
// cannot hold "?>": either would end it early when the file is read.
void checkCommentText(const QString &t)
{
    checkText(t);
    // The general text rules come first, then the comment's own.
    if (t.contains(QStringLiteral("--")) || t.endsWith(QLatin1Char('-')))
        raise(err::Fail, "A comment cannot contain '--' or end with '-'.");
}

void checkInstructionText(const QString &t)
{
    checkText(t);
    if (t.contains(QStringLiteral("?>"))) raise(err::Fail, "A processing instruction cannot contain '?>'.");
}

// --- selection ---

// A query's work is bounded: while one is evaluated, the memory pugixml
// takes for it is counted, and past the budget it is refused, which ends the
// evaluation. Node sets grow with the steps taken, so the bytes taken are a
// measure of the work ("//a//a" over a deeply nested document would
// otherwise take minutes and gigabytes).
constexpr size_t kQueryBudgetBytes = size_t(64) << 20;
// Per thread, so only evaluations that a QueryBudget opened on this thread are counted; the
// allocator functions themselves serve every pugixml allocation.
thread_local bool g_queryRunning = false;
thread_local size_t g_queryBytesLeft = 0;
thread_local bool g_queryStopped = false;

void *countedAllocate(size_t size)
{
    // Outside an evaluation, pugixml's allocations, document nodes included, go straight to
    // malloc.
    if (g_queryRunning) {
        // A refusal sets the flag and returns null; select catches the std::bad_alloc that reaches
        // it and, with the flag set, reports the step limit instead of lack of memory.
        if (size > g_queryBytesLeft) {
            g_queryStopped = true;
            return nullptr;
        }
        // Freed bytes are never added back, so the budget bounds the total allocated during one
        // evaluation: 64 << 20 = 67108864 bytes.
        g_queryBytesLeft -= size;
        // The scratch an earlier query gave back (QueryMemory.h).
        if (void *p = detail::QueryMemory::take(size)) return p;
    }
    return std::malloc(size);
}

// What a query frees while it runs is its scratch, kept for the next query.
void countedFree(void *p)
{
    // Memory freed outside an evaluation, or that QueryMemory does not keep, goes back to free.
    if (p && g_queryRunning && detail::QueryMemory::keep(p)) return;
    std::free(p);
}

// Installed during static initialization, before any pugixml call this file makes.
const bool g_allocatorInstalled = [] {
    pugi::set_memory_management_functions(countedAllocate, countedFree);
    return true;
}();

// Opens the budget for one evaluation.
class QueryBudget {
public:
    // Opens the count for one evaluation; the destructor closes it even when the evaluation
    // throws.
    QueryBudget()
    {
        (void)g_allocatorInstalled;
        g_queryRunning = true;
        g_queryBytesLeft = kQueryBudgetBytes;
        g_queryStopped = false;
    }
    ~QueryBudget() { g_queryRunning = false; }
    QueryBudget(const QueryBudget &) = delete;
    QueryBudget &operator=(const QueryBudget &) = delete;
    // Still readable in select's catch after the budget is gone, because only the next constructor
    // resets the flag.
    static bool stopped() { return g_queryStopped; }
};

// One per pattern and variable types in the cache of compiled; its address stays fixed because the
// cache holds it through a unique_ptr.
struct CompiledQuery {
    // Declared before query: it is built first and destroyed last, and the query is compiled
    // against its address.
    pugi::xpath_variable_set variables;
    std::unique_ptr<pugi::xpath_query> query;
    // The work the pattern may take (Pattern.h), followed over the tree
    // before it runs wherever it may grow faster than the tree.
    std::vector<detail::PathWork> work;
    bool mayGrowFasterThanTree = false;
    // Whether pugixml's first node of it comes without ordering (DocumentOrder.h).
    bool firstAtHand = false;
    // Else, for a path of child steps, its first node by a depth-first walk
    // (FirstNode.h), made when selectSingleNode first asks for it.
    std::unique_ptr<detail::FirstNodeWalk> firstWalk;
    bool firstWalkMade = false;
};

// The most node visits a query may make (QueryGuard.h): about a second at
// the slowest visits measured (20 ns, where a node set is built and compared
// for every node tested); at the cheapest (5 ns, a search below each node
// tested that builds no set) a quarter of that.
constexpr double kQueryStepBudget = 5e7;

[[noreturn]] void queryStopped(const QString &pattern)
{
    throw vb::Error(err::Fail, QStringLiteral("查询所需的步数超过了上限，已停止。\r\n%1").arg(pattern.left(200)));
}

pugi::xpath_value_type typeOf(const vb::Variant &v)
{
    if (v.type() == vb::VarType::Boolean) return pugi::xpath_type_boolean;
    if (v.isNumberType()) return pugi::xpath_type_number;
    return pugi::xpath_type_string;
}

CompiledQuery &compiled(const QString &pattern, const Variables &vars)
{
    QString key = pattern;
    // The key adds each variable's name and type, so the same pattern used with a number and then
    // with a string compiles twice; values are not part of the key and are set on each call in
    // select.
    for (const Variable &v : vars) key += QStringLiteral("\x01%1\x02%2").arg(v.name).arg(int(typeOf(v.value)));
    // Per thread: select writes the variable values into the cached set before each evaluation.
    thread_local std::unordered_map<QString, std::unique_ptr<CompiledQuery>> cache;
    if (const auto it = cache.find(key); it != cache.end()) return *it->second;
    // The pattern becomes an XPath text plus the work branches used by the step check and the
    // first-node walk.
    detail::Translation translation = detail::translate(pattern);
    const QString &xpath = translation.xpath;
    auto c = std::make_unique<CompiledQuery>();
    c->work = std::move(translation.branches);
    c->mayGrowFasterThanTree = detail::mayGrowFasterThanTree(c->work);
    // A name pugixml will not take as a variable is refused before compiling.
    for (const Variable &v : vars)
        if (!c->variables.add(detail::utf8(v.name).c_str(), typeOf(v.value)))
            throw vb::Error(err::Fail, QStringLiteral("The variable name '%1' is not valid.").arg(v.name));
    try {
        const std::string text = detail::utf8(xpath);
        c->query = std::make_unique<pugi::xpath_query>(text.c_str(), &c->variables);
        c->firstAtHand = detail::firstNodeIsAtHand(text);
    } catch (const pugi::xpath_exception &e) {
        // The error carries the pugixml message and the pattern the host gave.
        throw vb::Error(err::Fail, QStringLiteral("%1\r\n%2").arg(QString::fromUtf8(e.what()), pattern));
    }
    // Only node-set expressions are cached; any other result type is refused on every call.
    if (c->query->return_type() != pugi::xpath_type_node_set)
        throw vb::Error(err::Fail, QStringLiteral("The expression does not evaluate to a node set.\r\n%1").arg(pattern));
    // The whole cache is dropped at 512 entries; select uses the reference it gets only within its
    // own call.
    if (cache.size() >= 512) cache.clear();
    return *cache.emplace(key, std::move(c)).first->second;
}

std::vector<std::shared_ptr<NodeImpl>> select(const NodeImpl &h, const QString &pattern, const Variables &vars,
                                              bool firstOnly)
{
    CompiledQuery &c = compiled(pattern, vars);
    // An attribute context keeps its owner element as its parent, so steps from it can reach the
    // element.
    const pugi::xpath_node context = h.attr ? pugi::xpath_node(h.attr, h.owner) : pugi::xpath_node(h.node);
    // Patterns that may grow faster than the tree are checked against the step budget before
    // anything is evaluated.
    if (c.mayGrowFasterThanTree && !detail::workWithinBound(c.work, context, kQueryStepBudget)) queryStopped(pattern);
    for (const Variable &v : vars) {
        const std::string name = detail::utf8(v.name);
        // The value is converted to the type the compiled set declared for it, which the cache key
        // made match this call.
        switch (typeOf(v.value)) {
        case pugi::xpath_type_boolean: c.variables.set(name.c_str(), v.value.asBoolean()); break;
        case pugi::xpath_type_number: c.variables.set(name.c_str(), vb::CDbl(v.value)); break;
        default: c.variables.set(name.c_str(), detail::utf8(vb::CStr(v.value)).c_str()); break;
        }
    }
    // A detached node's patterns see its own subtree only, not the other
    // detached nodes that share the limbo.
    const bool detached = h.doc->inLimbo(h.attr ? h.owner : h.node);
    // For a detached context, the top-level limbo node it is under; the results are filtered
    // against it.
    const pugi::xml_node top = detached ? limboTop(*h.doc, h.attr ? h.owner : h.node) : pugi::xml_node();
    std::vector<std::shared_ptr<NodeImpl>> out;
    // Returns whether x was kept, so a single-node query continues past results from other
    // detached subtrees.
    auto take = [&](const pugi::xpath_node &x) {
        if (detached) {
            const pugi::xml_node at = x.attribute() ? x.parent() : x.node();
            if (!at || at == h.doc->limbo || limboTop(*h.doc, at) != top) return false;
        }
        out.push_back(x.attribute() ? detail::handleFor(h.doc, x.attribute(), x.parent()) : detail::handleFor(h.doc, x.node()));
        return true;
    };
    // The result is put in document order inside the budget's scope, in one
    // walk of the part of the tree that holds it (pugixml's own sort, and its
    // first node of a result from many contexts, compare pairs of nodes).
    const bool firstAtHand = firstOnly && !detached && c.firstAtHand;
    // Made once per compiled query; firstWalkMade also records a make that returned nothing, so it
    // is not tried again.
    if (firstOnly && !c.firstAtHand && !c.firstWalkMade) {
        c.firstWalk = detail::FirstNodeWalk::make(c.work, &c.variables);
        c.firstWalkMade = true;
    }
    // The walk starts from an xml_node, so an attribute context goes through the whole result
    // instead.
    const bool firstByWalk = firstOnly && !detached && !firstAtHand && c.firstWalk && !h.attr;
    pugi::xpath_node first;
    std::vector<pugi::xpath_node> found;
    try {
        // Everything pugixml allocates inside this scope, ordering included, counts against the
        // budget.
        QueryBudget budget;
        if (firstAtHand) first = c.query->evaluate_node(context);
        else if (firstByWalk) first = c.firstWalk->first(h.node);
        else found = detail::inDocumentOrder(c.query->evaluate_node_set(context));
    } catch (const pugi::xpath_exception &e) {
        // An error raised during evaluation, reported with pugixml's message.
        throw vb::Error(err::Fail, QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc &) {
        // The flag tells a refused budget from memory really running out.
        if (QueryBudget::stopped()) queryStopped(pattern);
        throw vb::Error(vb::err::OutOfMemory);
    }
    // These two paths give at most one node, so the result is empty or holds one.
    if (firstAtHand || firstByWalk) {
        if (first) take(first);
        return out;
    }
    // With firstOnly, the loop stops at the first node take keeps; nodes it drops do not end it.
    for (const pugi::xpath_node &x : found)
        if (take(x) && firstOnly) break;
    return out;
}

// Empties the tree of doc; nodes still held go to the limbo.
void clearTree(const DocPtr &doc)
{
    std::vector<pugi::xml_node> held;
    // Each handle marks the top-level child of the tree it is under; attribute handles count
    // through their owner, and the document node and limbo nodes are left out.
    for (const auto &[key, h] : doc->handles) {
        pugi::xml_node n = h->attr ? h->owner : h->node;
        if (n == doc->tree || doc->inLimbo(n)) continue;
        while (n.parent() != doc->tree) n = n.parent();
        // A top-level node with many handles under it is detached once.
        if (std::find(held.begin(), held.end(), n) == held.end()) held.push_back(n);
    }
    // Held subtrees go to the limbo before everything else is freed, leaves first; the handle of
    // the document node itself stays valid.
    for (const pugi::xml_node &n : held) detach(doc, n);
    while (pugi::xml_node c = doc->tree.first_child()) freeSubtree(c);
    detail::childrenChanged(*doc, doc->tree);
    detail::structureChanged(*doc);
}

bool loadText(const DocPtr &doc, const QString &text, const QString &url)
{
    // Parsed straight into the tree: its document node (and so the Document
    // handle) stays what it is; a failed parse leaves it empty.
    clearTree(doc);
    // On a failed parse the tree stays empty (see above) and the error is kept for parseError.
    ParseError error;
    detail::parseDocument(doc->tree, text, error);
    error.url = url;
    // Stored on success too, with an errorCode of 0.
    doc->parseError = error;
    // The parse added children after clearTree dropped the list, so it is dropped again.
    detail::childrenChanged(*doc, doc->tree);
    return error.errorCode == 0;
}

}  // namespace

// ---------------------------------------------------------------- Node

NodeImpl &Node::impl() const
{
    // A Node without a handle raises ObjectVariableNotSet, the error VB gives for a member of
    // Nothing.
    if (!impl_) throw vb::Error(vb::err::ObjectVariableNotSet);
    return *impl_;
}

NodeType Node::nodeType() const
{
    const NodeImpl &h = impl();
    if (h.attr) return NodeType::Attribute;
    switch (h.node.type()) {
    case pugi::node_document: return NodeType::Document;
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_comment: return NodeType::Comment;
    case pugi::node_pi:
    // The declaration is reported as a processing instruction, as typeName does.
    case pugi::node_declaration: return NodeType::ProcessingInstruction;
    // Any other pugixml kind, a doctype for one, reports Invalid.
    default: return NodeType::Invalid;
    }
}

QString Node::nodeName() const
{
    const NodeImpl &h = impl();
    if (h.attr) return QString::fromUtf8(h.attr.name());
    switch (h.node.type()) {
    case pugi::node_document: return QStringLiteral("#document");
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    // A processing instruction falls through to the default and gives its own target name.
    case pugi::node_declaration: return QStringLiteral("xml");
    default: return QString::fromUtf8(h.node.name());
    }
}

QString Node::baseName() const
{
    const QString name = nodeName();
    // Names of the "#text" kind come back whole; "x:y" gives "y" and "y" gives "y".
    if (name.startsWith(u'#')) return name;
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

QString Node::prefix() const
{
    const QString name = nodeName();
    // "x:y" gives "x"; a name without a colon or a "#" name gives an empty prefix.
    if (name.startsWith(u'#')) return QString();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? QString() : name.left(colon);
}

QString Node::text() const
{
    const NodeImpl &h = settled(impl());
    if (h.attr) return QString::fromUtf8(h.attr.value());
    switch (h.node.type()) {
    case pugi::node_element:
    // An element or document gives the text of all the text and CDATA below it.
    case pugi::node_document: return descendantText(h.node);
    case pugi::node_declaration: return declarationData(h.node);
    default: return QString::fromUtf8(h.node.value());
    }
}

void Node::setText(const QString &t)
{
    NodeImpl &h = settled(impl());
    // Each kind's rules are checked before anything changes, so a refused text leaves the node as
    // it was.
    if (!h.attr && h.node.type() == pugi::node_comment) checkCommentText(t);
    else if (!h.attr && h.node.type() == pugi::node_pi) checkInstructionText(t);
    else checkText(t);
    const std::string value = detail::utf8(t);
    if (h.attr) {
        h.attr.set_value(value.c_str());
        // Only the revision and attribute counters move; the structure counter is not raised.
        detail::attributeChanged(*h.doc, h.attr.name(), detail::isLeadingAttribute(h.owner, h.attr));
        return;
    }
    switch (h.node.type()) {
    case pugi::node_element: {
        // Held locally for the loop, which discards children through the document.
        const DocPtr doc = h.doc;
        while (pugi::xml_node c = h.node.first_child()) discard(doc, c);
        // An empty text leaves the element with no children at all.
        if (!value.empty()) h.node.append_child(pugi::node_pcdata).set_value(value.c_str());
        detail::childrenChanged(*doc, h.node);
        detail::structureChanged(*doc);
        return;
    }
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        // A value change leaves the structure counter alone; only the revision is raised.
        h.node.set_value(value.c_str());
        ++h.doc->revision;
        return;
    // Reached for the document and the declaration.
    default: throw vb::Error(err::Unexpected, QStringLiteral("This operation cannot be performed with a node of type %1.")
                                                  .arg(QLatin1String(typeName(h.node))));
    }
}

vb::Variant Node::nodeValue() const
{
    const NodeImpl &h = impl();
    // Element and document have a null value, while text() would give their descendants' text.
    if (!h.attr && (h.node.type() == pugi::node_element || h.node.type() == pugi::node_document))
        return vb::Variant::null();
    return vb::Variant(text());
}

void Node::setNodeValue(const vb::Variant &v)
{
    const NodeImpl &h = impl();
    // Setting the value of an element or document is refused rather than replacing its children as
    // setText does.
    if (!h.attr && (h.node.type() == pugi::node_element || h.node.type() == pugi::node_document)) wrongKind(h);
    setText(vb::CStr(v));
}

vb::Variant Node::nodeTypedValue() const
{
    const NodeImpl &h = impl();
    // Unlike nodeValue, an element gives its text here; only the document gives null.
    if (!h.attr && h.node.type() == pugi::node_document) return vb::Variant::null();
    return vb::Variant(text());
}

// On an element this replaces all its children with one text node.
void Node::setNodeTypedValue(const vb::Variant &v) { setText(vb::CStr(v)); }

QString Node::xml() const
{
    const NodeImpl &h = settled(impl());
    std::string out;
    if (h.attr) detail::serializeAttribute(out, h.attr);
    else detail::serializeNode(out, h.node);
    return QString::fromStdString(out);
}

Node Node::parentNode() const
{
    const NodeImpl &h = impl();
    // Attributes and the document have no parent node.
    if (h.attr || h.node.type() == pugi::node_document) return Node();
    const pugi::xml_node p = h.node.parent();
    // A node at the limbo's top reports no parent, so a detached node looks parentless to the
    // host.
    if (!p || p == h.doc->limbo) return Node();
    return Node(detail::handleFor(h.doc, p));
}

Node Node::firstChild() const
{
    const NodeImpl &h = impl();
    if (h.attr) return Node();
    return Node(detail::handleFor(h.doc, h.node.first_child()));
}

Node Node::lastChild() const
{
    const NodeImpl &h = impl();
    if (h.attr) return Node();
    return Node(detail::handleFor(h.doc, h.node.last_child()));
}

Node Node::nextSibling() const
{
    const NodeImpl &h = impl();
    // Top-level limbo nodes are siblings only of other detached nodes, so sibling steps from them
    // give nothing.
    if (h.attr || h.node.parent() == h.doc->limbo) return Node();
    return Node(detail::handleFor(h.doc, h.node.next_sibling()));
}

Node Node::previousSibling() const
{
    const NodeImpl &h = impl();
    if (h.attr || h.node.parent() == h.doc->limbo) return Node();
    return Node(detail::handleFor(h.doc, h.node.previous_sibling()));
}

bool Node::hasChildNodes() const
{
    const NodeImpl &h = impl();
    return !h.attr && bool(h.node.first_child());
}

Document Node::ownerDocument() const
{
    const NodeImpl &h = impl();
    // The document node itself has no owner document; any other node, detached ones included, gets
    // its own document.
    if (!h.attr && h.node == h.doc->tree) return Document();
    return Document(detail::handleFor(h.doc, h.doc->tree));
}

NodeList Node::childNodes() const
{
    // Called only to raise on a null Node; an attribute gets an empty list with no parent,
    // anything else a live list.
    impl();
    auto list = std::make_shared<detail::NodeListImpl>();
    if (!impl_->attr) list->parent = impl_;
    return NodeList(list);
}

NamedNodeMap Node::attributes() const
{
    const NodeImpl &h = impl();
    // Only elements have a map; any other kind gets an empty NamedNodeMap.
    if (h.attr || h.node.type() != pugi::node_element) return NamedNodeMap();
    auto map = std::make_shared<detail::NamedNodeMapImpl>();
    map->element = impl_;
    return NamedNodeMap(map);
}

// A null reference child appends after the last child.
Node Node::appendChild(const Node &newChild) { return insertBefore(newChild, Node()); }

namespace {

void checkIsChild(const NodeImpl &parent, const NodeImpl &child)
{
    // The child must be a node of this document whose current parent is this node.
    if (child.attr || child.doc != parent.doc || parent.attr || child.node.parent() != parent.node)
        raise(err::InvalidArg, "The parameter node is not a child of this node.");
}

// What may not be inserted where: child under parent, in place of
// `replaced` when that is given.
void checkInsertion(const NodeImpl &parent, const NodeImpl &child, const pugi::xml_node &replaced)
{
    // Checked in order: a parent that cannot hold children, an attribute or document as child,
    // then a cycle.
    if (!canHaveChildren(parent)) wrongKind(parent);
    if (child.attr || child.node.type() == pugi::node_document) wrongKind(child);
    // Only within one document: a node of another document cannot be above this parent.
    if (child.doc == parent.doc && isAncestorOrSelf(child.node, parent.node))
        raise(err::Fail, "A node cannot be inserted under itself or under one of its own descendants.");
    const auto kind = child.node.type();
    if (kind == pugi::node_declaration) {
        // A declaration stands only at the top of a document, once.
        if (parent.node.type() != pugi::node_document)
            raise(err::Fail, "The XML declaration can only stand at the start of a document.");
        // The declaration being replaced does not count against the limit of one.
        for (const pugi::xml_node &c : parent.node.children())
            if (c.type() == pugi::node_declaration && c != replaced)
                raise(err::Fail, "A document can hold only one XML declaration.");
    }
    // The rules below hold only for the document's top level.
    if (parent.node.type() != pugi::node_document) return;
    if (kind == pugi::node_pcdata || kind == pugi::node_cdata) wrongKind(child);
    // The child itself (when already there) and the node it replaces do not count against the one
    // top-level element.
    if (kind == pugi::node_element)
        for (const pugi::xml_node &c : parent.node.children())
            if (c.type() == pugi::node_element && c != child.node && c != replaced)
                raise(err::Fail, "Only one top level element is allowed in an XML document.");
}

[[noreturn]] void nodeRequired() { raise(err::InvalidArg, "The parameter is incorrect: a node is required."); }

}  // namespace

Node Node::insertBefore(const Node &newChild, const Node &refChild)
{
    NodeImpl &parent = settled(impl());
    if (newChild.isNull()) nodeRequired();
    NodeImpl &child = settled(*newChild.impl_);
    // The reference must be a child of this node before anything else is checked.
    if (refChild) checkIsChild(parent, *refChild.impl_);
    // Putting a node before itself changes nothing and returns it.
    if (refChild == newChild) return newChild;
    checkInsertion(parent, child, pugi::xml_node());
    // Both documents are held for the call: moving the child's handle into the target drops its
    // own reference to the source.
    const DocPtr keepSource = child.doc;
    const DocPtr keepTarget = parent.doc;
    pugi::xml_node before = refChild ? refChild.impl_->node : pugi::xml_node();
    // Nothing goes before the declaration: a reader accepts it first only.
    if (before && before.type() == pugi::node_declaration) before = before.next_sibling();
    // A declaration always goes first, whatever reference was given.
    if (child.node.type() == pugi::node_declaration) before = parent.node.first_child();
    place(parent.doc, parent.node, before, child.doc, child.node);
    return newChild;
}

Node Node::removeChild(const Node &child)
{
    NodeImpl &parent = settled(impl());
    if (child.isNull()) nodeRequired();
    checkIsChild(parent, *child.impl_);
    const DocPtr doc = parent.doc;
    // The sweep runs before the detach adds to the limbo, so the node just removed is not freed.
    maybeSweep(*doc);
    // The child keeps its handle, and the same Node is returned now detached.
    detach(doc, child.impl_->node);
    return child;
}

Node Node::replaceChild(const Node &newChild, const Node &oldChild)
{
    NodeImpl &parent = settled(impl());
    if (newChild.isNull() || oldChild.isNull()) nodeRequired();
    // The new child's document may differ from this one, so its pending write is settled too.
    settled(*newChild.impl_);
    const NodeImpl &old = *oldChild.impl_;
    checkIsChild(parent, old);
    if (newChild == oldChild) return oldChild;
    NodeImpl &child = *newChild.impl_;
    checkInsertion(parent, child, old.node);
    // A declaration may replace only the first child, where a declaration must stand.
    if (child.node.type() == pugi::node_declaration && old.node != parent.node.first_child())
        raise(err::Fail, "The XML declaration can only stand at the start of a document.");
    const DocPtr keepSource = child.doc;
    const DocPtr doc = parent.doc;
    maybeSweep(*doc);
    // The new node goes in before the old, then the old is detached, so the new one takes the old
    // one's place.
    place(doc, parent.node, old.node, child.doc, child.node);
    detach(doc, old.node);
    return oldChild;
}

Node Node::cloneNode(bool deep) const
{
    const NodeImpl &h = settled(impl());
    const DocPtr doc = h.doc;
    // A document clones into a new Document; with deep it gets copies of the top-level children,
    // while handles stay with the originals.
    if (!h.attr && h.node.type() == pugi::node_document) {
        Document copy = Document::create();
        if (deep) {
            const DocPtr &target = copy.impl_->doc;
            for (const pugi::xml_node &c : h.node.children()) target->tree.append_copy(c);
        }
        return copy;
    }
    maybeSweep(*doc);
    // An attribute clones into a holder of its own whatever deep says.
    if (h.attr) {
        pugi::xml_node holder = doc->limbo.append_child(detail::kAttributeHolder);
        const pugi::xml_attribute a = holder.append_copy(h.attr);
        noteLimboAdd(*doc);
        return Node(detail::handleFor(doc, a, holder));
    }
    pugi::xml_node copy;
    // A deep clone, and any non-element, copies the whole node; a shallow element keeps only its
    // name and attributes.
    if (deep || h.node.type() != pugi::node_element) {
        copy = doc->limbo.append_copy(h.node);
    } else {
        copy = doc->limbo.append_child(h.node.name());
        for (const pugi::xml_attribute &a : h.node.attributes()) copy.append_copy(a);
    }
    // pugixml refused the copy under the limbo.
    if (!copy) raise(err::Fail, "This node cannot be copied.");
    noteLimboAdd(*doc);
    return Node(detail::handleFor(doc, copy));
}

vb::Variant Node::getAttribute(const QString &name) const
{
    const NodeImpl &h = settled(impl());
    if (h.attr || h.node.type() != pugi::node_element) wrongKind(h);
    const pugi::xml_attribute a = h.node.attribute(detail::utf8(name).c_str());
    // An absent attribute gives a null Variant, not an empty string.
    return a ? vb::Variant(QString::fromUtf8(a.value())) : vb::Variant::null();
}

bool Node::attributeIs(const char *name, const char *value) const
{
    const NodeImpl &h = settled(impl());
    if (h.attr || h.node.type() != pugi::node_element) wrongKind(h);
    // From the last attribute back: names are unique in an element, so the
    // attribute found is the same, and the marks that rows carry at their end
    // (a record's M) are found at once instead of after every field.
    for (pugi::xml_attribute a = h.node.last_attribute(); a; a = a.previous_attribute())
        if (std::strcmp(a.name(), name) == 0) return std::strcmp(a.value(), value) == 0;
    // An absent attribute gives false, whatever value is asked for.
    return false;
}

void Node::setAttribute(const QString &name, const vb::Variant &value)
{
    const NodeImpl &h = settled(impl());
    if (h.attr || h.node.type() != pugi::node_element) wrongKind(h);
    const QString text = vb::CStr(value);
    // The text is checked before any change, so a refused value adds no attribute.
    checkText(text);
    const std::string n = detail::utf8(name);
    // A name holding a NUL byte would be cut short by c_str(); such a name skips the lookup and
    // goes to checkNewName instead of matching the attribute named by its part before the NUL.
    pugi::xml_attribute a = n.size() == std::strlen(n.c_str()) ? h.node.attribute(n.c_str()) : pugi::xml_attribute();
    if (!a) {
        // Only a new name is checked; an existing attribute already has its name.
        checkNewName(name, *h.doc);
        pugi::xml_node element = h.node;
        a = element.append_attribute(n.c_str());
        // A new attribute was appended, so the element's cached attribute list is dropped.
        detail::attributesChanged(*h.doc, element);
    }
    a.set_value(detail::utf8(text).c_str());
    detail::attributeChanged(*h.doc, a.name(), detail::isLeadingAttribute(h.node, a));
}

void Node::setAttributes(const std::vector<std::pair<QString, QString>> &attributes)
{
    const NodeImpl &h = settled(impl());
    if (h.attr || h.node.type() != pugi::node_element) wrongKind(h);
    pugi::xml_node element = h.node;
    // Names point into the attributes themselves, which keep their names.
    std::unordered_map<std::string_view, pugi::xml_attribute> byName;
    // Views into names pugixml owns; try_emplace keeps the first attribute when names repeat.
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) byName.try_emplace(a.name(), a);
    // The revision rises once here, and again for each attribute set below.
    ++h.doc->revision;
    // A map listed before must not go on serving the attributes it found.
    // Nothing below reads the list, so forgetting it first covers a call that
    // adds names and then raises on a later one.
    detail::attributesChanged(*h.doc, element);
    for (const auto &[name, text] : attributes) {
        checkText(text);
        const std::string n = detail::utf8(name);
        pugi::xml_attribute a;
        // The NUL test of setAttribute: such a name never matches.
        if (n.size() == std::strlen(n.c_str()))
            if (const auto it = byName.find(n); it != byName.end()) a = it->second;
        if (!a) {
            checkNewName(name, *h.doc);
            a = element.append_attribute(n.c_str());
            // A new attribute joins the map, so a name given twice updates it:
            // [("a","1"),("a","2")] on an element without a leaves one attribute a="2".
            byName.try_emplace(a.name(), a);
        }
        a.set_value(detail::utf8(text).c_str());
        // A refusal part way leaves the attributes set before it in place.
        detail::attributeChanged(*h.doc, a.name(), detail::isLeadingAttribute(element, a));
    }
}

void Node::removeAttribute(const QString &name)
{
    const NodeImpl &h = settled(impl());
    if (h.attr || h.node.type() != pugi::node_element) wrongKind(h);
    const pugi::xml_attribute a = h.node.attribute(detail::utf8(name).c_str());
    // Removing an absent attribute does nothing.
    if (!a) return;
    // Copied first: removing the attribute frees the name it points into.
    const std::string removed = a.name();
    const bool leading = detail::isLeadingAttribute(h.node, a);
    // An attribute a handle holds is detached so the handle stays valid; any other is simply
    // removed.
    if (h.doc->handles.count(a.internal_object())) detachAttribute(h.doc, a, h.node);
    else pugi::xml_node(h.node).remove_attribute(a);
    detail::attributesChanged(*h.doc, h.node);
    detail::attributeChanged(*h.doc, removed.c_str(), leading);
}

Node Node::selectSingleNode(const QString &pattern, const Variables &vars) const
{
    const auto found = select(settled(impl()), pattern, vars, true);
    // Empty when the query found nothing.
    return found.empty() ? Node() : Node(found.front());
}

NodeList Node::selectNodes(const QString &pattern, const Variables &vars) const
{
    auto list = std::make_shared<detail::NodeListImpl>();
    // A fixed snapshot: later changes to the tree do not alter the list.
    list->items = select(settled(impl()), pattern, vars, false);
    return NodeList(list);
}

vb::Variant Node::toVariant() const
{
    // A null Node becomes an empty object reference.
    if (!impl_) return vb::Variant(vb::ObjectRef());
    return vb::Variant(vb::ObjectRef(impl_));
}

Node Node::fromVariant(const vb::Variant &v)
{
    // A value that is not an object gives a null Node; an object of another kind gives one through
    // the failed cast.
    if (!v.isObject()) return Node();
    return Node(std::dynamic_pointer_cast<NodeImpl>(v.asObject()));
}

// ---------------------------------------------------------------- Document

Document Document::create()
{
    // The handle of the document node is what keeps the DocState alive.
    auto doc = std::make_shared<DocState>();
    return Document(detail::handleFor(doc, doc->tree));
}

bool Document::loadXML(const QString &text)
{
    // Any previous content is cleared first, whether or not the text parses.
    return loadText(settled(impl()).doc, text, QString());
}

bool Document::load(const QString &path)
{
    const DocPtr doc = settled(impl()).doc;
    // Files are outside input: a size bound keeps a hostile one from taking
    // all memory.
    constexpr qint64 kMaxBytes = qint64(256) << 20;
    QFile file(path);
    ParseError error;
    error.url = path;
    // Every failure clears the tree, records code and reason as the parse error and returns false,
    // so a failed load also loses the old content.
    auto fail = [&](int32_t code, const QString &reason) {
        clearTree(doc);
        error.errorCode = code;
        error.reason = reason;
        doc->parseError = error;
        return false;
    };
    const QFileInfo info(path);
    // An empty path, a missing file and a directory all report NotFound.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return fail(err::NotFound, QStringLiteral("The system cannot locate the resource specified.\r\n"));
    // A quick first check on the size the file system reports: 256 << 20 = 268435456 bytes.
    if (info.size() > kMaxBytes) return fail(parse::TooLarge, QStringLiteral("The file is too large to load.\r\n"));
    if (!file.open(QIODevice::ReadOnly)) return fail(err::AccessDenied, QStringLiteral("Access is denied.\r\n"));
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(info.size(), kMaxBytes)) + 1);  // one buffer, not grown piece by piece
    while (bytes.size() <= kMaxBytes) {  // in pieces: a device may not know its size
        // Read in pieces of 1 MiB until the end or until past the bound.
        const QByteArray piece = file.read(qint64(1) << 20);
        if (piece.isEmpty()) break;
        bytes += piece;
    }
    // Catches a file that grew, or whose size was misreported, after the first check.
    if (bytes.size() > kMaxBytes) return fail(parse::TooLarge, QStringLiteral("The file is too large to load.\r\n"));
    // The bytes are decoded to text before parsing; a failure reports its position in the decoded
    // text.
    const detail::Decoded d = detail::decodeDocument(bytes);
    if (!d.ok) {
        fail(d.errorCode, d.reason);
        // The tree was already cleared by fail; this adds where in the text the decoding stopped.
        detail::locateError(doc->parseError, d.text, d.position);
        return false;
    }
    return loadText(doc, d.text, path);
}

void Document::save(const QString &path) const
{
    const NodeImpl &h = settled(impl());
    detail::Charset cs = detail::Charset::Utf8;
    // The declaration at the top names the encoding; without one the file is written as UTF-8.
    for (const pugi::xml_node &c : h.doc->tree.children())
        if (c.type() == pugi::node_declaration) cs = detail::charsetNamed(QString::fromUtf8(c.attribute("encoding").value()));
    // An encoding charsetNamed does not know is refused before anything is written.
    if (cs == detail::Charset::Unsupported) raise(err::Fail, "System does not support the specified encoding.");
    // Serialized for the chosen charset, then encoded in it.
    const QByteArray bytes =
        detail::encodeDocument(QString::fromStdString(detail::serializeDocument(h.doc->tree, cs)), cs);
    // Written beside the target and renamed over it, so a failed save leaves
    // the old file whole.
    QSaveFile file(path);
    // Every failure, a short write included, reports AccessDenied; without commit, QSaveFile
    // discards its temporary file.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raise(err::AccessDenied, "Access is denied.");
}

// Reads the stored error without settling a pending write.
ParseError Document::parseError() const { return impl().doc->parseError; }

uint64_t Document::revision() const { return settled(impl()).doc->revision; }

uint64_t Document::structureChanges() const { return settled(impl()).doc->structure; }

uint64_t Document::attributeChanges(const QString &name) const
{
    DocState &doc = *settled(impl()).doc;
    const std::string n = detail::utf8(name);
    // A watched name gets its own count.
    for (size_t i = 0; i < doc.watchedCount; ++i)
        if (doc.watched[i].name == n) return doc.watched[i].changes;
    // With the table full, an unwatched name gets the total of all attribute changes, which still
    // rises whenever it changes.
    if (doc.watchedCount == doc.watched.size()) return doc.attributes;
    // A name's count starts when it is first asked about: a table that asks
    // reads what the document holds by then.
    doc.watched[doc.watchedCount++] = {n, 0};
    return 0;
}

uint64_t Document::leadingAttributeChanges() const { return settled(impl()).doc->leading; }

void Document::deferWrite(const void *owner, std::function<void()> write)
{
    DocState &doc = *impl().doc;
    // A different owner's pending write runs first, so at most one write is ever pending; the same
    // owner's earlier write is replaced without running.
    if (doc.deferredWrite && doc.deferredOwner != owner) detail::runDeferredWrite(doc);
    doc.deferredWrite = std::move(write);
    // Passing an empty function clears the owner as well.
    doc.deferredOwner = doc.deferredWrite ? owner : nullptr;
}

bool Document::takeBackWrite(const void *owner)
{
    DocState &doc = *impl().doc;
    // With nothing pending this returns false.
    if (!doc.deferredWrite) return false;
    if (doc.deferredOwner != owner) {
        // Another owner's write runs now and this caller gets false.
        detail::runDeferredWrite(doc);
        return false;
    }
    // The owner's own write is dropped without running and this returns true.
    doc.deferredWrite = nullptr;
    doc.deferredOwner = nullptr;
    return true;
}

Node Document::documentElement() const
{
    const NodeImpl &h = impl();
    // The first element among the top-level children, without settling a pending write.
    for (const pugi::xml_node &c : h.doc->tree.children())
        if (c.type() == pugi::node_element) return Node(detail::handleFor(h.doc, c));
    return Node();
}

void Document::setDocumentElement(const Node &element)
{
    const NodeImpl &h = settled(impl());
    if (element.isNull()) nodeRequired();
    const NodeImpl &e = settled(*element.impl_);
    if (e.attr || e.node.type() != pugi::node_element) wrongKind(e);
    const Node old = documentElement();
    // Setting the current element again changes nothing.
    if (old == element) return;
    const DocPtr doc = h.doc;
    const DocPtr keepSource = e.doc;
    maybeSweep(*doc);
    // The new element goes in before the old one (or last when there is none); then the old one is
    // freed, or detached when a handle still reaches it.
    place(doc, doc->tree, old ? old.impl_->node : pugi::xml_node(), e.doc, e.node);
    if (old) discard(doc, old.impl_->node);
}

Node Document::createElement(const QString &name)
{
    const DocPtr doc = impl().doc;
    // The name is checked against the document's declared encoding before anything is added.
    checkNewName(name, *doc);
    // The sweep runs before the new node is added to the limbo.
    maybeSweep(*doc);
    const pugi::xml_node n = doc->limbo.append_child(detail::utf8(name).c_str());
    noteLimboAdd(*doc);
    return Node(detail::handleFor(doc, n));
}

Node Document::createAttribute(const QString &name)
{
    const DocPtr doc = impl().doc;
    checkNewName(name, *doc);
    maybeSweep(*doc);
    pugi::xml_node holder = doc->limbo.append_child(detail::kAttributeHolder);
    // A new attribute with an empty value, alone in its holder, so setNamedItem accepts it.
    const pugi::xml_attribute a = holder.append_attribute(detail::utf8(name).c_str());
    noteLimboAdd(*doc);
    return Node(detail::handleFor(doc, a, holder));
}

namespace {

std::shared_ptr<NodeImpl> createLeaf(const DocPtr &doc, pugi::xml_node_type type, const QString &data)
{
    maybeSweep(*doc);
    // A leaf of the given kind at the limbo's top, its data checked by the callers.
    pugi::xml_node n = doc->limbo.append_child(type);
    n.set_value(detail::utf8(data).c_str());
    noteLimboAdd(*doc);
    return detail::handleFor(doc, n);
}

}  // namespace

Node Document::createTextNode(const QString &data)
{
    checkText(data);
    return Node(createLeaf(impl().doc, pugi::node_pcdata, data));
}

Node Document::createComment(const QString &data)
{
    checkCommentText(data);
    return Node(createLeaf(impl().doc, pugi::node_comment, data));
}

Document Document::fromVariant(const vb::Variant &v)
{
    Node n = Node::fromVariant(v);
    // Only the handle of the document node itself becomes a Document; any other node gives a null
    // one.
    if (n.isNull() || n.impl_->attr || n.impl_->node != n.impl_->doc->tree) return Document();
    return Document(n.impl_);
}

// ---------------------------------------------------------------- NodeList

detail::NodeListImpl &NodeList::impl() const
{
    if (!impl_) throw vb::Error(vb::err::ObjectVariableNotSet);
    return *impl_;
}

int32_t NodeList::length() const { return impl().length(); }

Node NodeList::item(int32_t index) const { return Node(impl().at(index)); }

Node NodeList::nextNode()
{
    detail::NodeListImpl &l = impl();
    // At the end at() gives null and the cursor stays where it is, so each later call also returns
    // null until reset.
    Node n(l.at(l.cursor));
    if (n) ++l.cursor;
    return n;
}

void NodeList::reset() { impl().cursor = 0; }

std::vector<Node> NodeList::toVector() const
{
    const detail::NodeListImpl &l = impl();
    std::vector<Node> out;
    // The length is read once; the items are read from the list as it stands while the loop runs.
    const int32_t n = l.length();
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(Node(l.at(i)));
    return out;
}

vb::Variant NodeList::toVariant() const
{
    if (!impl_) return vb::Variant(vb::ObjectRef());
    return vb::Variant(vb::ObjectRef(impl_));
}

NodeList NodeList::fromVariant(const vb::Variant &v)
{
    if (!v.isObject()) return NodeList();
    return NodeList(std::dynamic_pointer_cast<detail::NodeListImpl>(v.asObject()));
}

// ---------------------------------------------------------------- NamedNodeMap

detail::NamedNodeMapImpl &NamedNodeMap::impl() const
{
    if (!impl_) throw vb::Error(vb::err::ObjectVariableNotSet);
    return *impl_;
}

int32_t NamedNodeMap::length() const { return int32_t(detail::listAttributes(*impl().element).size()); }

Node NamedNodeMap::item(int32_t index) const
{
    NodeImpl &e = *impl().element;
    const std::vector<pugi::xml_attribute> &list = detail::listAttributes(e);
    // An index outside the attributes gives a null Node.
    if (index < 0 || size_t(index) >= list.size()) return Node();
    return Node(detail::handleFor(e.doc, list[size_t(index)], e.node));
}

Node NamedNodeMap::getNamedItem(const QString &name) const
{
    const NodeImpl &e = *impl().element;
    // An absent name gives a null attribute and so a null Node.
    return Node(detail::handleFor(e.doc, e.node.attribute(detail::utf8(name).c_str()), e.node));
}

Node NamedNodeMap::setNamedItem(const Node &attr)
{
    const std::shared_ptr<NodeImpl> element = impl().element;
    settled(*element);
    // Only an attribute node is taken.
    if (attr.isNull() || !attr.impl_->attr) raise(err::InvalidArg, "The parameter is incorrect: an attribute node is required.");
    NodeImpl &a = settled(*attr.impl_);
    // An attribute already on this element is returned unchanged.
    if (a.owner == element->node) return attr;
    // Only a detached attribute, alone in its holder, may be set; one on another element is
    // refused.
    if (!isDetachedAttribute(a)) raise(err::Fail, "The attribute is in use by another element.");
    const DocPtr target = element->doc;
    const DocPtr source = a.doc;
    const pugi::xml_attribute incoming = a.attr;
    const pugi::xml_node holder = a.owner;
    // An attribute of the same name keeps its place and takes the new value; a handle to the old
    // one moves to a copy in the limbo.
    pugi::xml_attribute slot = element->node.attribute(incoming.name());
    if (slot) {
        // The old attribute leaves; a handle to it keeps it, detached.
        if (target->handles.count(slot.internal_object())) {
            pugi::xml_node oldHolder = target->limbo.append_child(detail::kAttributeHolder);
            const pugi::xml_attribute keep = oldHolder.append_copy(slot);
            moveHandle(*target, slot.internal_object(), target, pugi::xml_node(), keep, oldHolder);
            noteLimboAdd(*target);
        }
        slot.set_value(incoming.value());
    } else {
        // Otherwise a copy is appended and the element's cached list is dropped.
        slot = element->node.append_copy(incoming);
        detail::attributesChanged(*target, element->node);
    }
    // The incoming attribute's handle moves to the attribute now on the element, even from another
    // document.
    moveHandle(*source, incoming.internal_object(), target, pugi::xml_node(), slot, element->node);
    // The holder goes, with the original attribute in it.
    freeSubtree(holder);
    detail::attributeChanged(*target, slot.name(), detail::isLeadingAttribute(element->node, slot));
    return attr;
}

Node NamedNodeMap::removeNamedItem(const QString &name)
{
    const std::shared_ptr<NodeImpl> element = impl().element;
    settled(*element);
    const pugi::xml_attribute a = element->node.attribute(detail::utf8(name).c_str());
    if (!a) return Node();
    // The handle is made before detaching, so detachAttribute finds it and moves it to the copy;
    // the removed attribute comes back detached.
    const Node held(detail::handleFor(element->doc, a, element->node));
    const std::string removed = a.name();
    const bool leading = detail::isLeadingAttribute(element->node, a);
    detachAttribute(element->doc, a, element->node);
    detail::attributeChanged(*element->doc, removed.c_str(), leading);
    return held;
}

Node NamedNodeMap::nextNode()
{
    detail::NamedNodeMapImpl &m = impl();
    // Past the last attribute item gives null and the cursor stays, as in NodeList::nextNode.
    Node n = item(m.cursor);
    if (n) ++m.cursor;
    return n;
}

void NamedNodeMap::reset() { impl().cursor = 0; }

}  // namespace msxml
