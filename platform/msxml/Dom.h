#pragma once
// The XML DOM the data-model classes keep their documents in: document, node,
// attribute, attribute-map and node-list objects that behave as the MSXML 3
// DOM did on Windows (a DOMDocument held through IXMLDOMDocument2, no DOM
// property set, the default selection language XSL Patterns).
//
// Objects are handles. Copying a handle shares the object; two handles to the
// same node compare equal. A default-constructed handle is "Nothing": calling
// a member on it raises run-time error 91, as calling a member through an
// unset object variable does. Every failing DOM call raises a vb::Error
// (msxml::err holds the numbers), which the calling method handles or passes
// on as its own rules say.
//
// Lifetime, as under reference counting: a node lives as long as any handle
// to it (or to a node list or map that holds it) exists, whatever happens to
// its document. A removed, replaced, cloned or created node stays valid and
// usable while detached; it keeps its owner document, and appending it to a
// node of another document moves it there. A handle kept across any edit of
// the document (a cursor of a class) always refers to the same node; it never
// dangles. A node a handle refers to keeps its document's storage alive.
//
// Loading drops text nodes that hold only whitespace (so an element's children
// are its elements), as MSXML does without preserveWhiteSpace. Documents are
// read and written in the encoding that their declaration names: "GB2312" and
// "GBK" as code page 936, "UTF-8" (also the default), "UTF-16", "ISO-8859-1".
// A character the encoding cannot hold is written as a character reference
// ("&#x1F600;"), so a save and a load give the same text back.
//
// Not thread-safe: a document and all its handles are used on one thread.
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace msxml {

namespace detail {
class NodeImpl;
class NodeListImpl;
class NamedNodeMapImpl;
}  // namespace detail

class Document;
class NodeList;
class NamedNodeMap;

// Run-time error numbers the DOM raises (the HRESULTs MSXML raised, as a
// signed Long the way Err.Number showed them).
namespace err {
constexpr int32_t Fail = int32_t(0x80004005);          // E_FAIL: bad pattern, bad name, bad operation
constexpr int32_t InvalidArg = int32_t(0x80070057);    // E_INVALIDARG: the node is not a child, wrong node kind
constexpr int32_t AccessDenied = int32_t(0x80070005);  // a file that cannot be opened or written
constexpr int32_t NotFound = int32_t(0x800C0005);      // a file that does not exist (load)
constexpr int32_t Unexpected = int32_t(0x8000FFFF);    // E_UNEXPECTED: an operation the node kind cannot do
}  // namespace err

// Node kinds, numbered as DOMNodeType.
enum class NodeType : int {
    Invalid = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,  // also the xml declaration (nodeName "xml")
    Comment = 8,
    Document = 9,
};

// A value passed to a selection pattern as a variable: the pattern refers to
// it as $name. Strings are compared as exact text whatever characters they
// hold (quotes and brackets included); numbers (Integer, Long, Single,
// Double, Currency, Byte) as numbers; Boolean as a boolean. Null raises 94.
struct Variable {
    QString name;
    vb::Variant value;
};
// selectNodes(pattern, {{"form", formName}, {"ocx", ocxName}})
using Variables = std::vector<Variable>;

// Raises err::Fail, with the position, for text that holds a character XML
// 1.0 cannot hold (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F, U+FFFE,
// U+FFFF, a surrogate without its partner). Every member that puts host text
// into a document checks it so; classes that change a document in several
// steps check their texts with it first, so a refusal changes nothing.
void checkXmlText(const QString &text);

// Node: any node of a document (element, attribute, text, comment, processing
// instruction or the document itself).
class Node {
public:
    Node() = default;  // Nothing

    bool isNull() const { return !impl_; }
    explicit operator bool() const { return bool(impl_); }
    // Identity: the same node (two Nothings are equal).
    friend bool operator==(const Node &a, const Node &b) { return a.impl_ == b.impl_; }
    friend bool operator!=(const Node &a, const Node &b) { return a.impl_ != b.impl_; }
    // What identifies the node to a table of nodes: the same through every
    // handle to it, for as long as the table holds one.
    const void *identity() const { return impl_.get(); }

    // --- what the node is ---
    NodeType nodeType() const;
    // The qualified name as written ("z:row", "xmlns:z"); "#text",
    // "#comment", "#cdata-section", "#document"; a processing instruction's
    // target ("xml" for the declaration).
    QString nodeName() const;
    // The name without its prefix ("row" for "z:row"); for the kinds without
    // a name, as nodeName.
    QString baseName() const;
    // The prefix ("z" for "z:row"), or "".
    QString prefix() const;

    // --- values ---
    // Element and document: the text of every descendant text and CDATA
    // node, joined in document order. Attribute: its value. Text, comment,
    // CDATA, processing instruction: their content.
    QString text() const;
    // Element: replaces all its children with one text node holding t (no
    // child when t is empty); removed children stay valid while held.
    // Attribute, text, comment, CDATA, processing instruction: sets the
    // content. Document: raises err::Unexpected.
    void setText(const QString &t);
    // Attribute, text, comment, CDATA, PI: the content as a String; element
    // and document: Null.
    vb::Variant nodeValue() const;
    // Sets what nodeValue reads, converted to text by the run time's rules
    // (a number becomes its decimal text; Null raises 94). An element or a
    // document raises err::Fail.
    void setNodeValue(const vb::Variant &v);
    // The attribute's value (IXMLDOMAttribute.value): as nodeValue.
    vb::Variant value() const { return nodeValue(); }
    void setValue(const vb::Variant &v) { setNodeValue(v); }
    // Without a schema the typed value is the text: a String for elements,
    // attributes and text nodes.
    vb::Variant nodeTypedValue() const;
    void setNodeTypedValue(const vb::Variant &v);

    // The node serialised, without indentation: an element with its subtree
    // ("<a x=\"1\"><b/></a>"), an attribute as name="value", a text node
    // escaped. A document gives each of its top-level nodes followed by CR LF,
    // the declaration as the document holds it
    // ("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Filterbody/>\r\n").
    QString xml() const;

    // --- navigation (Nothing where there is no such node) ---
    // Attributes, detached nodes and the document have no parent.
    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    bool hasChildNodes() const;
    // The document the node belongs to (for a detached node, the document
    // that created it or last held it); Nothing for a document.
    Document ownerDocument() const;
    // The live list of children, in document order; it reflects every later
    // change of the children.
    NodeList childNodes() const;
    // An element's attributes, in the order they were added (a namespace
    // declaration is an attribute like any other); Nothing for other kinds.
    NamedNodeMap attributes() const;

    // --- structure ---
    // Adds newChild as the last child and returns it. A node that has a
    // parent is moved; a node of another document is moved into this one
    // (handles to it and to its descendants follow it). Appending a node to
    // itself or to its own descendant, an attribute, a document, or anything
    // under a node that cannot have children raises err::Fail; so do a
    // second element or a text node at the top of a document.
    Node appendChild(const Node &newChild);
    // As appendChild, but before refChild, which must be a child of this
    // node; Nothing appends.
    Node insertBefore(const Node &newChild, const Node &refChild);
    // Removes child (which must be a child of this node, else
    // err::InvalidArg) and returns it, detached and still valid.
    Node removeChild(const Node &child);
    // Puts newChild where oldChild was; returns oldChild, detached.
    Node replaceChild(const Node &newChild, const Node &oldChild);
    // A detached copy in the same owner document: deep copies the subtree;
    // not deep copies an element with its attributes and without children.
    Node cloneNode(bool deep) const;

    // --- elements: attribute shortcuts ---
    // The value of the attribute (a String), or Null when it is missing.
    vb::Variant getAttribute(const QString &name) const;
    // Whether the attribute is there and its text is exactly value: tested
    // on the attribute in place, without a Variant or a copy of the text,
    // for code that tests one mark on every element it passes. name and
    // value are UTF-8 and end with a zero. Raises as getAttribute does.
    bool attributeIs(const char *name, const char *value) const;
    // Adds (at the end) or replaces (in place) the attribute's value, as text.
    void setAttribute(const QString &name, const vb::Variant &value);
    // setAttribute for each (name, text) in turn, names already there or
    // given twice included, in time linear in their number (one lookup by
    // name each would take the square of it on a wide element). Stops at the
    // first name or text that setAttribute refuses, the earlier ones set.
    void setAttributes(const std::vector<std::pair<QString, QString>> &attributes);
    // Removes the attribute if it is there.
    void removeAttribute(const QString &name);

    // --- selection (XSL Patterns, see Pattern.h) ---
    // The first node in document order that pattern selects from this node,
    // or Nothing. Values reach the pattern as variables ($name), never as
    // text spliced into it.
    Node selectSingleNode(const QString &pattern, const Variables &vars = {}) const;
    // Every node that pattern selects, in document order: a snapshot taken
    // now, with its own cursor (nextNode/reset). Later edits do not change
    // which nodes it holds.
    NodeList selectNodes(const QString &pattern, const Variables &vars = {}) const;

    // --- as an object in a Variant (late binding, Collections) ---
    vb::Variant toVariant() const;
    // Nothing when v holds no node (Empty, Nothing, another object).
    static Node fromVariant(const vb::Variant &v);

protected:
    explicit Node(std::shared_ptr<detail::NodeImpl> impl) : impl_(std::move(impl)) {}
    detail::NodeImpl &impl() const;  // raises 91 when Nothing
    std::shared_ptr<detail::NodeImpl> impl_;

    friend class detail::NodeImpl;
    friend class Document;
    friend class NodeList;
    friend class NamedNodeMap;
};

// What a failed load left (IXMLDOMParseError). errorCode is 0 after a load
// that succeeded; line and linepos count from 1, filepos (characters) from 0.
struct ParseError {
    int32_t errorCode = 0;
    QString reason;   // one sentence, ends with CR LF as MSXML's did
    QString srcText;  // the line the error is on (up to 200 characters)
    QString url;      // the path of load(path); "" for loadXML
    int32_t line = 0;
    int32_t linepos = 0;
    int32_t filepos = 0;
};

// Document: a node of kind Document with the document's own services.
class Document : public Node {
public:
    Document() = default;  // Nothing
    // A new, empty document (New DOMDocument).
    static Document create();

    // Parses text (the declared encoding is not used: the text is already
    // characters). On success the document holds the new content and the
    // result is True; on failure the document is left empty, parseError()
    // tells why, and the result is False. Never raises for bad input.
    bool loadXML(const QString &text);
    // Reads the file at path in the encoding its byte-order mark or its
    // declaration names, synchronously. A file that is missing, unreadable
    // or malformed gives False and parseError(), as loadXML.
    bool load(const QString &path);
    // Writes the document to path in the encoding its declaration names
    // (UTF-8 without a declaration): to a temporary file in the same folder,
    // renamed over path when complete. Raises err::AccessDenied (or
    // err::Fail for an encoding it cannot write) when that fails; the old
    // file is then unchanged.
    void save(const QString &path) const;
    // The result of the last load or loadXML.
    ParseError parseError() const;
    // A number that changes with every change of the document's content
    // (nodes added, moved or removed, texts and attributes written, a load):
    // what a class works out about the document stays true while it stays.
    uint64_t revision() const;
    // The document's changes counted by kind, for a class that keeps a table
    // of what some of the document's nodes hold: the table stays true while
    // the counts of what it reads stay, whatever else changes. Each count
    // only grows, moves with every change of its kind and with no other, and
    // runs a write put off first, as revision() does.
    // - structureChanges: nodes added, moved or removed (an element's
    //   children replaced by setText, a load, a node going to another
    //   document included). Nodes that come or go bring or take their
    //   attributes, which no other count sees.
    // - attributeChanges(name): an attribute of that exact name set, added
    //   or removed on an element, through any member (setAttribute, an
    //   attribute node's text or value, the attribute map). The document
    //   keeps a count apart for the first few names asked about; a name
    //   asked about past them goes by the count of every attribute change,
    //   so it still moves whenever such an attribute changes.
    // - leadingAttributeChanges: an attribute that stands, before or after
    //   the change, among the first three of its element set, added or
    //   removed: what a table reading attributes by their position (the
    //   second, the third) depends on. An attribute added after three
    //   others, or one of them set or removed, leaves it.
    uint64_t structureChanges() const;
    uint64_t attributeChanges(const QString &name) const;
    uint64_t leadingAttributeChanges() const;
    // A write put off by a class that edits the document, so that a run of
    // its own edits writes a long text once rather than once for each edit
    // (a list that every edit of one element's attribute changes). `write`
    // runs before any member next reads or changes the content: a text, a
    // value or an attribute read or written, a query, the serialised form, a
    // save or a load, a node added, moved, removed or copied, the revision
    // read; so nobody sees the document without it. Walking the structure
    // (parents, children, siblings, child lists, attribute maps, names and
    // kinds) waits for nothing. One write waits at a time: putting off
    // another runs the waiting one first, unless the same `owner` put it off,
    // when the new one takes its place. `write` must not raise.
    void deferWrite(const void *owner, std::function<void()> write);
    // The write `owner` put off, taken back without running it (true), so
    // that the owner can edit the document beside it and put it off again;
    // a write another owner put off runs now (false).
    bool takeBackWrite(const void *owner);

    // The top-level element, or Nothing.
    Node documentElement() const;
    // Makes element the document element: it replaces the present one (which
    // is detached and stays valid while held) or is added when there is none.
    // The element is moved from wherever it was, another document included.
    void setDocumentElement(const Node &element);

    // Detached new nodes owned by this document. Names are checked as XML
    // names and may carry one prefix ("z:row", "xmlns:z"); an invalid name
    // raises err::Fail.
    Node createElement(const QString &name);
    Node createAttribute(const QString &name);
    Node createTextNode(const QString &data);
    Node createComment(const QString &data);

    static Document fromVariant(const vb::Variant &v);

private:
    explicit Document(std::shared_ptr<detail::NodeImpl> impl) : Node(std::move(impl)) {}
    friend class Node;
    friend class detail::NodeImpl;
};

// NodeList: childNodes (live) or the result of selectNodes (a snapshot).
// item(i) counts from 0 and gives Nothing past the end. nextNode gives the
// node at the list's own cursor and advances it (Nothing at the end); reset
// puts the cursor back before the first node.
class NodeList {
public:
    NodeList() = default;  // Nothing

    bool isNull() const { return !impl_; }
    explicit operator bool() const { return bool(impl_); }
    friend bool operator==(const NodeList &a, const NodeList &b) { return a.impl_ == b.impl_; }

    int32_t length() const;
    Node item(int32_t index) const;
    Node nextNode();
    void reset();

    // For range-for over the nodes present when iteration starts.
    std::vector<Node> toVector() const;

    vb::Variant toVariant() const;
    static NodeList fromVariant(const vb::Variant &v);

private:
    explicit NodeList(std::shared_ptr<detail::NodeListImpl> impl) : impl_(std::move(impl)) {}
    detail::NodeListImpl &impl() const;  // raises 91 when Nothing
    std::shared_ptr<detail::NodeListImpl> impl_;
    friend class Node;
};

// NamedNodeMap: an element's attributes, live, in the order they were added.
class NamedNodeMap {
public:
    NamedNodeMap() = default;  // Nothing

    bool isNull() const { return !impl_; }
    explicit operator bool() const { return bool(impl_); }

    int32_t length() const;
    // The attribute at position index from 0 (order of adding), or Nothing.
    Node item(int32_t index) const;
    // The attribute with exactly this qualified name, or Nothing.
    Node getNamedItem(const QString &name) const;
    // Adds attr (an attribute node) at the end, or, when an attribute of that
    // name is there, puts attr in its place (same position) and detaches the
    // old one. Returns attr. An attribute that belongs to another element
    // raises err::Fail; a node that is no attribute raises err::InvalidArg.
    Node setNamedItem(const Node &attr);
    // Removes the attribute and returns it detached, or Nothing when missing.
    // Adding it again puts it at the end.
    Node removeNamedItem(const QString &name);
    Node nextNode();
    void reset();

private:
    explicit NamedNodeMap(std::shared_ptr<detail::NamedNodeMapImpl> impl) : impl_(std::move(impl)) {}
    detail::NamedNodeMapImpl &impl() const;  // raises 91 when Nothing
    std::shared_ptr<detail::NamedNodeMapImpl> impl_;
    friend class Node;
};

}  // namespace msxml
