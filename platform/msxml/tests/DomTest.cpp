// The DOM's objects: identity, lifetime of removed, cloned and moved nodes,
// live lists, attributes and text.
#include "platform/msxml/Dom.h"
#include "platform/msxml/QueryMemory.h"
#include "platform/vb/testing/TestSupport.h"
#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <functional>

using msxml::Document;
using msxml::Node;
using msxml::NodeList;

namespace {

// Loads the text into a new document; a parse failure is recorded as a non-fatal test failure with
// the parser's reason, and the document is still returned, so the calling test goes on.
Document parsed(const QString &text)
{
    Document d = Document::create();
    EXPECT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
    return d;
}

// The names of a list's nodes, joined by ",".
QString names(const NodeList &list, const char *attribute = nullptr)
{
    // Reads a copy of the list as a vector. With an attribute name, each entry is that attribute's
    // string value instead of the node name, so one helper serves both child lists and attribute
    // checks.
    QStringList out;
    for (const Node &n : list.toVector())
        out << (attribute ? n.getAttribute(QString::fromLatin1(attribute)).asString() : n.nodeName());
    return out.join(u',');
}

}  // namespace

TEST(Dom, PrologueLoadsToAnEmptyRootAndSerialisesWithItsDeclaration)
{
    // The filter class writes a blank after "encoding="; the declaration is
    // still read, and written back in its normal form.
    Document d = parsed(QStringLiteral("<?xml version=\"1.0\" encoding= \"GB2312\" ?> <Filterbody> </Filterbody>"));
    // The blank after "encoding=" must not stop the document element from being found after the
    // declaration.
    const Node root = d.documentElement();
    EXPECT_EQ(root.nodeName(), "Filterbody");
    EXPECT_FALSE(root.hasChildNodes());
    EXPECT_EQ(root.childNodes().length(), 0);
    // The writer normalises the declaration and drops the whitespace-only text between the
    // declaration and the root and inside the root. It ends each top-level node with CRLF and
    // writes a childless element in self-closed form.
    EXPECT_EQ(d.xml(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Filterbody/>\r\n");
    // The declaration is the document's first child: a processing instruction named "xml", not a
    // separate property.
    EXPECT_EQ(d.childNodes().item(0).nodeName(), "xml");
    EXPECT_EQ(d.childNodes().item(0).nodeType(), msxml::NodeType::ProcessingInstruction);

    // Namespace declarations are attributes like any other, in their order.
    Document r = parsed(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\" ?> <Databody xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
                                       "xmlns:z=\"#RowsetSchema\"> </Databody>"));
    const msxml::NamedNodeMap attrs = r.documentElement().attributes();
    ASSERT_EQ(attrs.length(), 2);
    EXPECT_EQ(attrs.item(0).nodeName(), "xmlns:rs");
    EXPECT_EQ(attrs.item(1).text(), "#RowsetSchema");
    // Indexing one past the end gives a null node rather than an error.
    EXPECT_TRUE(attrs.item(2).isNull());
}

TEST(Dom, TwoHandlesToOneNodeCompareEqual)
{
    Document d = parsed(QStringLiteral("<r><a/><b/></r>"));
    const Node root = d.documentElement();
    // Equality compares the nodes that handles refer to, not the handle objects: two separate
    // documentElement calls give equal handles.
    EXPECT_EQ(root, d.documentElement());
    EXPECT_EQ(root.firstChild(), d.selectSingleNode(QStringLiteral("r/a")));
    EXPECT_EQ(root.firstChild().nextSibling(), root.lastChild());
    EXPECT_EQ(root.lastChild().previousSibling().parentNode(), root);
    // The document itself is the root's parent, and a Node handle compares equal to the Document
    // handle.
    EXPECT_EQ(root.parentNode(), d);
    EXPECT_EQ(root.ownerDocument(), d);
    EXPECT_NE(root.firstChild(), root.lastChild());
    // Two null handles are equal to each other.
    EXPECT_EQ(Node(), Node());
}

TEST(Dom, NodeKeptAfterItsParentWasRemovedStaysUsable)
{
    Document d = parsed(QStringLiteral("<r><a x=\"1\"><b>text</b></a><c/></r>"));
    Node root = d.documentElement();
    Node b = d.selectSingleNode(QStringLiteral("//b"));
    Node x = root.firstChild().attributes().getNamedItem(QStringLiteral("x"));
    // After the removal, the removed subtree is held only through b and x, and both must still
    // reach it.
    root.removeChild(root.firstChild());  // the only other handle to <a> is gone at once

    // The document was parsed without a declaration, so none is written; the root is still
    // followed by CRLF.
    EXPECT_EQ(d.xml(), "<r><c/></r>\r\n");
    EXPECT_EQ(b.text(), "text");
    const Node a = b.parentNode();
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.nodeName(), "a");
    // A detached node loses its parent but keeps its owner document.
    EXPECT_TRUE(a.parentNode().isNull());  // detached
    EXPECT_EQ(a.ownerDocument(), d);
    EXPECT_EQ(a.xml(), "<a x=\"1\"><b>text</b></a>");
    EXPECT_EQ(x.text(), "1");
    // An attribute handle taken before the removal equals a fresh lookup on the detached element,
    // so the subtree keeps its node identities.
    EXPECT_EQ(a.attributes().getNamedItem(QStringLiteral("x")), x);

    // Put back, it is the same node again.
    root.appendChild(a);
    // appendChild puts the node after the existing <c>, not back at its old place.
    EXPECT_EQ(d.xml(), "<r><c/><a x=\"1\"><b>text</b></a></r>\r\n");
    EXPECT_EQ(d.selectSingleNode(QStringLiteral("//b")), b);
    EXPECT_EQ(b.parentNode().parentNode(), root);
}

TEST(Dom, NodesOutliveTheirDocumentHandle)
{
    Node row;
    {
        Document d = parsed(QStringLiteral("<r><row id=\"7\"/></r>"));
        // The row handle outlives d, which goes out of scope at the closing brace.
        row = d.documentElement().firstChild();
    }
    EXPECT_EQ(row.getAttribute(QStringLiteral("id")).asString(), "7");
    // The owner document is still reachable from the held node, with its whole tree, even though
    // no Document handle is left.
    EXPECT_EQ(row.ownerDocument().documentElement().nodeName(), "r");
}

TEST(Dom, HandlesSurviveEveryEditThatFreesOrReplacesNodes)
{
    Document d = parsed(QStringLiteral("<r><a><b/>x</a></r>"));
    Node a = d.documentElement().firstChild();
    Node b = a.firstChild();
    a.setText(QStringLiteral("new"));  // replaces every child of <a>
    EXPECT_EQ(a.xml(), "<a>new</a>");
    EXPECT_EQ(b.nodeName(), "b");
    // The replaced child survives setText, but detached.
    EXPECT_TRUE(b.parentNode().isNull());

    // A second load replaces the content; what was held stays as it was.
    Node oldRoot = d.documentElement();
    // Reloading the same Document object swaps in a new tree, and the old root keeps its whole
    // subtree, including the text set above.
    ASSERT_TRUE(d.loadXML(QStringLiteral("<other/>")));
    EXPECT_EQ(d.documentElement().nodeName(), "other");
    EXPECT_EQ(oldRoot.xml(), "<r><a>new</a></r>");
    // Parent links inside the old tree stay intact after the reload.
    EXPECT_EQ(a.parentNode(), oldRoot);

    // A failed load empties the document but leaves held nodes alone.
    Node other = d.documentElement();
    // A failed load returns false and leaves no document element.
    EXPECT_FALSE(d.loadXML(QStringLiteral("<broken>")));
    EXPECT_TRUE(d.documentElement().isNull());
    EXPECT_EQ(other.nodeName(), "other");

    // Many detached nodes come and go: the held ones survive the clean-up.
    Document e = parsed(QStringLiteral("<r/>"));
    std::vector<Node> kept;
    // Creates 500 elements. Those with i a multiple of 50 are kept aside, the other multiples of 7
    // are appended, and all the rest lose their last handle at the end of each pass.
    for (int i = 0; i < 500; ++i) {
        Node n = e.createElement(QStringLiteral("n"));
        n.setAttribute(QStringLiteral("i"), i);
        if (i % 50 == 0) kept.push_back(n);
        else if (i % 7 == 0) e.documentElement().appendChild(n);
    }
    // kept[k] was created at i = k*50; for example, kept[3] came from i = 150 and must still read
    // "150".
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].getAttribute(QStringLiteral("i")).asString(), QString::number(k * 50));
    // Multiples of 7 from 0 to 497 number 500/7+1 = 72. Of those, 0 and 350 are also multiples of
    // 50 and took the first branch, which leaves 70 appended children.
    EXPECT_EQ(e.documentElement().childNodes().length(), 500 / 7 + 1 - 2);  // 0 and 350 were kept aside
}

TEST(Dom, CloneIsADetachedCopy)
{
    Document d = parsed(QStringLiteral("<r><f n=\"1\" c=\"甲\"><g/>t</f></r>"));
    const Node f = d.documentElement().firstChild();

    // A deep copy with children and attributes.
    const Node deep = f.cloneNode(true);
    EXPECT_EQ(deep.xml(), f.xml());
    // The copy's markup matches but it is a different node.
    EXPECT_NE(deep, f);
    EXPECT_TRUE(deep.parentNode().isNull());
    // The clone has no parent but keeps the source's owner document.
    EXPECT_EQ(deep.ownerDocument(), d);

    const Node shallow = f.cloneNode(false);
    // A shallow copy keeps the attributes but no children, so it is written self-closed.
    EXPECT_EQ(shallow.xml(), "<f n=\"1\" c=\"甲\"/>");

    deep.firstChild().setAttribute(QStringLiteral("changed"), true);
    // Changing the copy's child leaves the original child as it was.
    EXPECT_EQ(f.firstChild().xml(), "<g/>");

    // A copied document is a new document.
    const Node copy = d.cloneNode(true);
    EXPECT_EQ(copy.xml(), d.xml());
    // A cloned document comes back as a Node. Going through a Variant turns it into a Document
    // handle, which differs from d and is not null.
    EXPECT_NE(Document::fromVariant(copy.toVariant()), d);
    EXPECT_FALSE(Document::fromVariant(copy.toVariant()).isNull());
}

TEST(Dom, AppendingANodeOfAnotherDocumentMovesIt)
{
    Document from = parsed(QStringLiteral("<a><layer n=\"1\"><f/></layer><keep/></a>"));
    Document to = parsed(QStringLiteral("<b/>"));
    Node layer = from.documentElement().firstChild();
    Node field = layer.firstChild();  // a cursor into the moved subtree
    Node number = layer.attributes().item(0);
    // A live child list fetched before the move; it must still read the moved element's children
    // afterwards.
    NodeList fieldsBefore = layer.childNodes();

    to.documentElement().appendChild(layer);
    // Appending into another document takes the node out of its source tree.
    EXPECT_EQ(from.xml(), "<a><keep/></a>\r\n");
    EXPECT_EQ(to.xml(), "<b><layer n=\"1\"><f/></layer></b>\r\n");
    // The owner document changes with the move.
    EXPECT_EQ(layer.ownerDocument(), to);
    EXPECT_EQ(field.parentNode(), layer);
    EXPECT_EQ(to.selectSingleNode(QStringLiteral("//f")), field);
    // The live list fetched before the move still yields the same child node.
    EXPECT_EQ(fieldsBefore.item(0), field);
    // An attribute handle fetched before the move still writes into the moved element.
    number.setValue(2);
    EXPECT_EQ(layer.getAttribute(QStringLiteral("n")).asString(), "2");

    // The old document may go away: the moved nodes do not depend on it.
    from = Document();
    field.setAttribute(QStringLiteral("w"), 5);
    EXPECT_EQ(to.xml(), "<b><layer n=\"2\"><f w=\"5\"/></layer></b>\r\n");

    // A created element of one document appended into another.
    Document third = parsed(QStringLiteral("<c/>"));
    Node made = third.createElement(QStringLiteral("z:row"));
    // insertBefore with layer as the reference makes the adopted element the first child.
    to.documentElement().insertBefore(made, layer);
    EXPECT_EQ(to.documentElement().firstChild(), made);
    EXPECT_EQ(made.ownerDocument(), to);
    Node foreign = third.createAttribute(QStringLiteral("q"));
    // setNamedItem adopts an attribute created by a third document, and the attribute's owner
    // becomes `to`.
    made.attributes().setNamedItem(foreign);
    EXPECT_EQ(foreign.ownerDocument(), to);
    EXPECT_EQ(made.attributes().item(0), foreign);
}

TEST(Dom, ChildNodesIsLiveAndSelectNodesIsASnapshot)
{
    Document d = parsed(QStringLiteral("<r><a/><b/></r>"));
    Node root = d.documentElement();
    // childNodes is live: it follows later edits of root.
    NodeList live = root.childNodes();
    // selectNodes fixes its result at the time of the query.
    NodeList snap = root.selectNodes(QStringLiteral("*"));
    EXPECT_EQ(live.length(), 2);

    root.appendChild(d.createElement(QStringLiteral("c")));
    root.removeChild(root.firstChild());
    // The live list shows the append and the removal.
    EXPECT_EQ(names(live), "b,c");
    // The snapshot still holds <a>, though <a> has been removed from the tree.
    EXPECT_EQ(names(snap), "a,b");
    EXPECT_TRUE(live.item(2).isNull());
    // Out-of-range indexes, negative included, give null nodes.
    EXPECT_TRUE(live.item(-1).isNull());

    // Each list has its own cursor.
    EXPECT_EQ(snap.nextNode().nodeName(), "a");
    EXPECT_EQ(snap.nextNode().nodeName(), "b");
    EXPECT_TRUE(snap.nextNode().isNull());
    snap.reset();
    EXPECT_EQ(snap.nextNode().nodeName(), "a");
    // The live list's cursor is untouched by the snapshot's, so it starts at its current first
    // entry, <b>.
    EXPECT_EQ(live.nextNode().nodeName(), "b");

    // Attributes are no children.
    root.setAttribute(QStringLiteral("x"), 1);
    // Adding an attribute leaves the child count at 2.
    EXPECT_EQ(live.length(), 2);
}

// A live list and an attribute map held across edits of every kind show what
// a walk from scratch shows: each change of their own node at once, and
// nothing of a change anywhere else (the node moved to another tree and back
// included, where its children and attributes are new copies).
// Every public mutator of Node, NamedNodeMap and Document in turn: lists and
// maps fetched before the edit, and fetched again after it, equal a fresh walk.
TEST(Dom, HeldListsAndMapsFollowTheirOwnNode)
{
    // Scratch directory for the "saved" and "loaded from a file" edits below.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("saved.xml"));
    // Single-quoted attribute values are accepted.
    Document d = parsed(QStringLiteral("<r><p x='1' y='2'><a>t</a><b/></p><q/></r>"));
    Document other = parsed(QStringLiteral("<o/>"));
    Node p = d.selectSingleNode(QStringLiteral("//p"));
    Node q = d.selectSingleNode(QStringLiteral("//q"));
    NodeList children = p.childNodes();
    msxml::NamedNodeMap attributes = p.attributes();
    NodeList rootChildren = d.childNodes();
    // Reference walk over sibling links, independent of any NodeList; a null node ends the loop
    // through Node's truth test.
    auto walked = [](const Node &n) {
        QStringList out;
        for (Node c = n.firstChild(); c; c = c.nextSibling()) out << c.nodeName();
        return out.join(u',');
    };
    // Reads the held map twice, by index and by cursor, and requires both to agree. reset comes
    // first because an earlier pass may have left the cursor at the end.
    auto mapped = [&] {
        QStringList out;
        for (int32_t i = 0; i < attributes.length(); ++i) out << attributes.item(i).nodeName() + u'=' + attributes.item(i).text();
        attributes.reset();
        QStringList byCursor;
        while (const Node a = attributes.nextNode()) byCursor << a.nodeName() + u'=' + a.text();
        EXPECT_EQ(out, byCursor);
        return out.join(u',');
    };
    // A fresh "@*" selection, used as the reference the held and refetched maps are compared with.
    auto fromScratch = [&] {
        QStringList out;
        for (const Node &a : p.selectNodes(QStringLiteral("@*")).toVector()) out << a.nodeName() + u'=' + a.text();
        return out.join(u',');
    };
    // A map fetched after the edit, read by number as the layers read it.
    auto fetchedNow = [&] {
        QStringList out;
        const msxml::NamedNodeMap now = p.attributes();
        for (int32_t i = 0; i < now.length(); ++i) out << now.item(i).nodeName() + u'=' + now.item(i).text();
        // The entry at index length must be null, so a stale larger count would show.
        EXPECT_TRUE(now.item(now.length()).isNull());
        return out.join(u',');
    };
    // The edits run in this order against the same p, each on the state the earlier ones left. For
    // example, "moved back" fetches the child that "moved to another document" appended last to
    // other's root, and "attribute node removed" removes the z added by "attribute added".
    const struct {
        const char *edit;
        std::function<void()> run;
    } edits[] = {
        {"text under a child", [&] { p.firstChild().setText(QStringLiteral("u")); }},
        {"a child added elsewhere", [&] { q.appendChild(d.createElement(QStringLiteral("c"))); }},
        {"another document", [&] { other.documentElement().appendChild(other.createElement(QStringLiteral("c"))); }},
        {"appended", [&] { p.appendChild(d.createElement(QStringLiteral("e"))); }},
        {"inserted", [&] { p.insertBefore(d.createComment(QStringLiteral("k")), p.firstChild()); }},
        {"removed", [&] { p.removeChild(p.lastChild()); }},
        {"replaced", [&] { p.replaceChild(d.createTextNode(QStringLiteral("w")), p.firstChild()); }},
        {"moved to another document", [&] { other.documentElement().appendChild(p.lastChild()); }},
        {"moved back", [&] { p.appendChild(other.documentElement().lastChild()); }},
        {"attribute added", [&] { p.setAttribute(QStringLiteral("z"), 3); }},
        {"attribute value set", [&] { p.setAttribute(QStringLiteral("x"), QStringLiteral("9")); }},
        {"attribute removed", [&] { p.removeAttribute(QStringLiteral("y")); }},
        {"attributes added together", [&] {
             // Both names are new, so both land at the end of p's attributes.
             p.setAttributes({{QStringLiteral("m"), QStringLiteral("1")}, {QStringLiteral("n"), QStringLiteral("2")}});
         }},
        {"attributes set together, one there, one given twice", [&] {
             // x already exists and o is given twice; whatever the call makes of this, the held
             // map must agree with a fresh walk.
             p.setAttributes({{QStringLiteral("x"), QStringLiteral("8")},
                              {QStringLiteral("o"), QStringLiteral("3")},
                              {QStringLiteral("o"), QStringLiteral("4")}});
         }},
        {"attributes added together until a bad name", [&] {
             // The call throws vb::Error on the invalid name. Whatever it left on p, the held map
             // must still match a fresh walk.
             EXPECT_THROW(p.setAttributes({{QStringLiteral("k"), QStringLiteral("5")}, {QStringLiteral("1bad"), QStringLiteral("6")}}),
                          vb::Error);
         }},
        {"attribute node's text", [&] { p.attributes().getNamedItem(QStringLiteral("m")).setText(QStringLiteral("7")); }},
        {"attribute node's value", [&] { p.attributes().getNamedItem(QStringLiteral("n")).setNodeValue(vb::Variant(int32_t(12))); }},
        {"attribute node's typed value", [&] { p.attributes().item(0).setNodeTypedValue(QStringLiteral("t")); }},
        {"clone", [&] { (void)p.cloneNode(true); }},
        {"nodes created", [&] {
             (void)d.createElement(QStringLiteral("g"));
             (void)d.createAttribute(QStringLiteral("h"));
             (void)d.createTextNode(QStringLiteral("i"));
             (void)d.createComment(QStringLiteral("j"));
         }},
        {"saved", [&] { d.save(saved); }},
        {"a selection", [&] { (void)p.selectNodes(QStringLiteral("@*|*")); }},
        {"attribute node added", [&] { p.attributes().setNamedItem(d.createAttribute(QStringLiteral("w"))); }},
        {"attribute node replaced", [&] { p.attributes().setNamedItem(d.createAttribute(QStringLiteral("x"))); }},
        {"attribute node removed", [&] { p.attributes().removeNamedItem(QStringLiteral("z")); }},
        {"detached", [&] { d.documentElement().removeChild(p); }},
        {"attached again", [&] { d.documentElement().insertBefore(p, q); }},
        {"taken by another document and back", [&] {
             // Round trip through another document. q's parent is still the root at this point, so
             // p returns to d's root, at the end.
             other.documentElement().appendChild(p);
             q.parentNode().appendChild(p);
         }},
        {"text of the node itself", [&] { p.setText(QStringLiteral("v")); }},
        {"children again", [&] { p.appendChild(d.createElement(QStringLiteral("f"))); }},
        {"node value of a child's text", [&] { p.lastChild().appendChild(d.createTextNode(QStringLiteral("x"))).setNodeValue(QStringLiteral("y")); }},
        {"document element replaced by the node", [&] { d.setDocumentElement(p); }},
        {"document element back", [&] {
             // After the previous edit p is the document element, and q's old parent, the former
             // root, is detached but still q's parent. It becomes the root again, or a new <r> is
             // created if q has no parent.
             d.setDocumentElement(q.parentNode().isNull() ? d.createElement(QStringLiteral("r")) : q.parentNode());
             d.documentElement().appendChild(p);
         }},
        {"document loaded from a file", [&] { EXPECT_TRUE(d.load(saved)); }},
        {"document loaded again", [&] { d.loadXML(QStringLiteral("<!--n--><s/>")); }},
    };
    for (const auto &e : edits) {
        // Read before the edit, so a stale list would show.
        (void)children.length();
        (void)attributes.item(0);
        (void)rootChildren.item(0);
        // The edit runs after the held lists and the map were read, so any state cached by those
        // reads must be refreshed.
        e.run();
        // Each held or refetched view is compared with its independent reference, and the edit's
        // label is printed on a mismatch.
        EXPECT_EQ(names(children), walked(p)) << e.edit;
        EXPECT_EQ(mapped(), fromScratch()) << e.edit;
        EXPECT_EQ(fetchedNow(), fromScratch()) << e.edit;
        EXPECT_EQ(names(rootChildren), walked(d)) << e.edit;
    }
    // The live list of the document's children, held since the start, shows the content of the
    // last loadXML.
    EXPECT_EQ(names(rootChildren), "#comment,s");
}

TEST(Dom, AttributesKeepTheOrderOfAddingAndSetNamedItemReplacesInPlace)
{
    Document d = parsed(QStringLiteral("<r/>"));
    // An element with a prefix, attached so its attributes can be tested in place.
    Node row = d.createElement(QStringLiteral("z:row"));
    d.documentElement().appendChild(row);
    // Adds I, N and C in that order, each valued with its lower-case name.
    for (const char *name : {"I", "N", "C"}) {
        Node a = d.createAttribute(QString::fromLatin1(name));
        a.setValue(QString::fromLatin1(name).toLower());
        row.attributes().setNamedItem(a);
    }
    Node ns = d.createAttribute(QStringLiteral("xmlns:z"));
    row.attributes().setNamedItem(ns);
    // Attributes are written in the order they were added; the namespace attribute without a value
    // is written as empty.
    EXPECT_EQ(row.xml(), "<z:row I=\"i\" N=\"n\" C=\"c\" xmlns:z=\"\"/>");
    EXPECT_EQ(row.baseName(), "row");
    EXPECT_EQ(row.prefix(), "z");
    // An attribute's baseName is the part after the colon, just as for elements.
    EXPECT_EQ(ns.baseName(), "z");

    Node oldN = row.attributes().getNamedItem(QStringLiteral("N"));
    Node newN = d.createAttribute(QStringLiteral("N"));
    newN.setValue(12.5);  // a number is stored as its decimal text
    // setNamedItem returns the node it put in, and a same-named replacement takes the old one's
    // position, index 1.
    EXPECT_EQ(row.attributes().setNamedItem(newN), newN);
    EXPECT_EQ(row.attributes().item(1), newN);
    EXPECT_EQ(row.attributes().item(1).value().asString(), "12.5");
    EXPECT_EQ(oldN.text(), "n");  // the replaced attribute lives on, detached
    // Replacing N left the count at four: I, N, C, xmlns:z.
    EXPECT_EQ(row.attributes().length(), 4);

    // Removed and added again, an attribute goes to the end.
    Node i = row.attributes().removeNamedItem(QStringLiteral("I"));
    EXPECT_EQ(i.text(), "i");
    EXPECT_TRUE(row.attributes().getNamedItem(QStringLiteral("I")).isNull());
    row.attributes().setNamedItem(i);
    EXPECT_EQ(row.xml(), "<z:row N=\"12.5\" C=\"c\" xmlns:z=\"\" I=\"i\"/>");
    // Removing a name that is not there gives a null node rather than an error.
    EXPECT_TRUE(row.attributes().removeNamedItem(QStringLiteral("missing")).isNull());

    // One attribute node cannot sit on two elements.
    Node other = d.createElement(QStringLiteral("o"));
    // i already sits on row, so putting it on another element fails with Fail.
    EXPECT_EQ(errorOf([&] { other.attributes().setNamedItem(i); }), msxml::err::Fail);
    // An element passed where an attribute is expected is rejected with InvalidArg.
    EXPECT_EQ(errorOf([&] { other.attributes().setNamedItem(other); }), msxml::err::InvalidArg);

    // The shortcuts.
    EXPECT_TRUE(row.getAttribute(QStringLiteral("missing")).isNull());
    row.setAttribute(QStringLiteral("C"), 3);
    row.removeAttribute(QStringLiteral("xmlns:z"));
    // setAttribute on an existing name changes the value in place, without moving it.
    EXPECT_EQ(row.xml(), "<z:row N=\"12.5\" C=\"3\" I=\"i\"/>");
    // "@*" lists attributes in their stored order.
    EXPECT_EQ(names(row.selectNodes(QStringLiteral("@*"))), "N,C,I");
    // The mark test finds an attribute at any place and compares its whole text.
    EXPECT_TRUE(row.attributeIs("N", "12.5"));
    EXPECT_TRUE(row.attributeIs("C", "3"));
    EXPECT_TRUE(row.attributeIs("I", "i"));
    EXPECT_FALSE(row.attributeIs("C", "33"));
    // The whole text must match, so an empty expected value does not match "3".
    EXPECT_FALSE(row.attributeIs("C", ""));
    // A missing attribute does not count as having empty text.
    EXPECT_FALSE(row.attributeIs("missing", ""));
}

TEST(Dom, TextIsAllDescendantTextAndSettingItReplacesTheChildren)
{
    Document d = parsed(QStringLiteral("<r><a>一<b>二<c>三</c></b><![CDATA[<四>]]></a><!-- no --></r>"));
    Node a = d.documentElement().firstChild();
    // text joins text and CDATA content in document order, with entities decoded, and skips the
    // comment.
    EXPECT_EQ(a.text(), "一二三<四>");
    // The document's text is the same because the only other node, the comment, adds nothing.
    EXPECT_EQ(d.text(), "一二三<四>");
    // An element has no node value; its text lives in child nodes.
    EXPECT_TRUE(a.nodeValue().isNull());
    EXPECT_EQ(a.firstChild().nodeValue().asString(), "一");
    EXPECT_EQ(a.firstChild().nodeName(), "#text");
    EXPECT_EQ(a.lastChild().nodeName(), "#cdata-section");
    EXPECT_EQ(d.documentElement().lastChild().nodeType(), msxml::NodeType::Comment);

    a.setText(QStringLiteral("a & <b> \"q\""));
    // setText leaves a single text child; &, < and > are escaped in content while quotes stay as
    // they are.
    EXPECT_EQ(a.xml(), "<a>a &amp; &lt;b&gt; \"q\"</a>");
    EXPECT_EQ(a.childNodes().length(), 1);
    a.setText(QString());
    // Empty text leaves no child at all, so the element is written self-closed.
    EXPECT_EQ(a.xml(), "<a/>");
    a.setNodeTypedValue(42);
    // A typed value set from an integer reads back as its decimal text.
    EXPECT_EQ(a.nodeTypedValue().asString(), "42");

    // Characters a reader would change are written so they come back.
    a.setAttribute(QStringLiteral("v"), QStringLiteral("1\t2\r\n3\"4"));
    a.setText(QStringLiteral("x\r\ny"));
    // Reparsing the serialised document must restore the tab, CRLF and quote in the attribute and
    // the CRLF in the text.
    Document back = parsed(d.xml());
    Node a2 = back.documentElement().firstChild();
    EXPECT_EQ(a2.getAttribute(QStringLiteral("v")).asString(), "1\t2\r\n3\"4");
    EXPECT_EQ(a2.text(), "x\r\ny");
    // An element refuses a node value and fails with Fail.
    EXPECT_EQ(errorOf([&] { a.setNodeValue(1); }), msxml::err::Fail);
}

TEST(Dom, StructureEditsAndTheirErrors)
{
    Document d = parsed(QStringLiteral("<r><a/><b/><c/></r>"));
    Node root = d.documentElement();
    Node a = root.firstChild(), b = a.nextSibling(), c = root.lastChild();

    // Inserting an existing child moves it rather than copying it.
    root.insertBefore(c, a);
    EXPECT_EQ(names(root.childNodes()), "c,a,b");
    root.appendChild(c);  // moves within the parent
    EXPECT_EQ(names(root.childNodes()), "a,b,c");
    // replaceChild returns the node it took out, which is then detached.
    EXPECT_EQ(root.replaceChild(d.createElement(QStringLiteral("n")), b), b);
    EXPECT_EQ(names(root.childNodes()), "a,n,c");
    EXPECT_TRUE(b.parentNode().isNull());
    // A null reference node makes insertBefore append.
    EXPECT_EQ(root.insertBefore(b, Node()), b);
    EXPECT_EQ(names(root.childNodes()), "a,n,c,b");

    // Each call must raise the given error code; the shared tree is checked afterwards to show
    // that none of them changed it.
    struct Case {
        const char *name;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"member of Nothing", [&] { Node().nodeName(); }, vb::err::ObjectVariableNotSet},
        {"list of Nothing", [&] { NodeList().length(); }, vb::err::ObjectVariableNotSet},
        {"remove a non-child", [&] { a.removeChild(b); }, msxml::err::InvalidArg},
        {"insert before a non-child", [&] { a.insertBefore(c, b); }, msxml::err::InvalidArg},
        {"append Nothing", [&] { root.appendChild(Node()); }, msxml::err::InvalidArg},
        {"append a node under itself", [&] { a.appendChild(root); }, msxml::err::Fail},
        {"append an attribute", [&] { a.appendChild(d.createAttribute(QStringLiteral("x"))); }, msxml::err::Fail},
        {"a second document element", [&] { d.appendChild(d.createElement(QStringLiteral("x"))); }, msxml::err::Fail},
        {"text at the top", [&] { d.appendChild(d.createTextNode(QStringLiteral("x"))); }, msxml::err::Fail},
        {"children under text", [&] { d.createTextNode(QStringLiteral("t")).appendChild(d.createElement(QStringLiteral("x"))); }, msxml::err::Fail},
        {"empty name", [&] { d.createElement(QString()); }, msxml::err::Fail},
        {"name with a blank", [&] { d.createElement(QStringLiteral("a b")); }, msxml::err::Fail},
        {"name starting with a digit", [&] { d.createAttribute(QStringLiteral("1a")); }, msxml::err::Fail},
        {"two prefixes", [&] { d.createElement(QStringLiteral("a:b:c")); }, msxml::err::Fail},
        {"empty prefix", [&] { d.createElement(QStringLiteral(":a")); }, msxml::err::Fail},
        {"attribute with a bad name", [&] { a.setAttribute(QStringLiteral("x y"), 1); }, msxml::err::Fail},
        {"Null attribute value", [&] { a.setAttribute(QStringLiteral("x"), vb::Variant::null()); }, vb::err::InvalidUseOfNull},
    };
    // errorOf returns the code of the error raised by the call.
    for (const Case &t : cases) EXPECT_EQ(errorOf(t.call), t.error) << t.name;
    EXPECT_EQ(names(root.childNodes()), "a,n,c,b");  // the failed calls changed nothing
    // Names are not limited to ASCII.
    EXPECT_EQ(d.createElement(QStringLiteral("列")).nodeName(), "列");
}

// Each edit moves the counts of what it changed and no other: the structure
// for nodes that come, go or move; an attribute name's count for an
// attribute of that name set, added or removed, by any member; the leading
// count for an attribute among the first three of its element, before or
// after the change. A text node's text and copies made apart move none.
TEST(Dom, ChangesAreCountedByWhatTheyChange)
{
    // a's attributes: x, I, N (the first three), M, q.
    const QString text = QStringLiteral("<r><a x=\"1\" I=\"1\" N=\"n\" M=\"U\" q=\"q\">t</a><b/></r>");
    // One bit per counter, in the order counts() returns them: bit k is set when counter k moved.
    enum : int { S = 1, I = 2, M = 4, L = 8 };
    struct Case {
        const char *edit;
        std::function<void(Document &, Node &a, Node &b)> call;
        int moved;  // the counts that move
    } cases[] = {
        {"I set", [](Document &, Node &a, Node &) { a.setAttribute(QStringLiteral("I"), 2); }, I | L},
        {"I set to its own text", [](Document &, Node &a, Node &) { a.setAttribute(QStringLiteral("I"), 1); }, I | L},
        {"M set (fourth)", [](Document &, Node &a, Node &) { a.setAttribute(QStringLiteral("M"), QStringLiteral("D")); }, M},
        {"q set (fifth)", [](Document &, Node &a, Node &) { a.setAttribute(QStringLiteral("q"), QStringLiteral("v")); }, 0},
        {"an attribute added after five", [](Document &, Node &a, Node &) { a.setAttribute(QStringLiteral("z"), 1); }, 0},
        {"an attribute added first", [](Document &, Node &, Node &b) { b.setAttribute(QStringLiteral("z"), 1); }, L},
        {"the first removed", [](Document &, Node &a, Node &) { a.removeAttribute(QStringLiteral("x")); }, L},
        {"the fifth removed", [](Document &, Node &a, Node &) { a.removeAttribute(QStringLiteral("q")); }, 0},
        {"M removed", [](Document &, Node &a, Node &) { a.removeAttribute(QStringLiteral("M")); }, M},
        {"a missing one removed", [](Document &, Node &a, Node &) { a.removeAttribute(QStringLiteral("w")); }, 0},
        {"setAttributes", [](Document &, Node &a, Node &) { a.setAttributes({{QStringLiteral("q"), QStringLiteral("v")}, {QStringLiteral("M"), QStringLiteral("E")}}); }, M},
        {"I's node set", [](Document &, Node &a, Node &) { a.attributes().getNamedItem(QStringLiteral("I")).setText(QStringLiteral("5")); }, I | L},
        {"M's value set", [](Document &, Node &a, Node &) { a.attributes().getNamedItem(QStringLiteral("M")).setValue(QStringLiteral("E")); }, M},
        {"I put in by setNamedItem",
         [](Document &d, Node &a, Node &) {
             Node n = d.createAttribute(QStringLiteral("I"));
             n.setText(QStringLiteral("7"));
             a.attributes().setNamedItem(n);
         },
         I | L},
        {"M taken by removeNamedItem", [](Document &, Node &a, Node &) { a.attributes().removeNamedItem(QStringLiteral("M")); }, M},
        {"a child appended", [](Document &d, Node &a, Node &) { a.parentNode().appendChild(d.createElement(QStringLiteral("c"))); }, S},
        {"a child moved", [](Document &, Node &a, Node &b) { a.parentNode().insertBefore(b, a); }, S},
        {"a child removed", [](Document &, Node &a, Node &b) { a.parentNode().removeChild(b); }, S},
        {"a child replaced", [](Document &d, Node &a, Node &b) { a.parentNode().replaceChild(d.createElement(QStringLiteral("c")), b); }, S},
        {"an element's text set", [](Document &, Node &a, Node &) { a.setText(QStringLiteral("u")); }, S},
        {"a load", [](Document &d, Node &, Node &) { d.loadXML(QStringLiteral("<r/>")); }, S},
        {"a child moved to another document",
         [](Document &, Node &, Node &b) {
             // The other document is local to the lambda; the move is counted in d as a structure
             // change.
             Document other = parsed(QStringLiteral("<o/>"));
             other.documentElement().appendChild(b);
         },
         S},
        {"a text node's text set", [](Document &, Node &a, Node &) { a.firstChild().setText(QStringLiteral("u")); }, 0},
        {"copies and new nodes",
         [](Document &d, Node &a, Node &) {
             a.cloneNode(true).setAttribute(QStringLiteral("z"), 1);
             d.createElement(QStringLiteral("c"));
         },
         0},
    };
    for (const Case &c : cases) {
        // A fresh document for each case, so every case starts from the same counts and attribute
        // order.
        Document d = parsed(text);
        Node a = d.documentElement().firstChild(), b = a.nextSibling();
        const auto counts = [&d] {
            return std::array<uint64_t, 4>{d.structureChanges(), d.attributeChanges(QStringLiteral("I")),
                                           d.attributeChanges(QStringLiteral("M")), d.leadingAttributeChanges()};
        };
        const auto before = counts();
        const uint64_t revision = d.revision();
        c.call(d, a, b);
        const auto after = counts();
        int moved = 0;
        for (int k = 0; k < 4; ++k) {
            // Counters only grow.
            EXPECT_GE(after[size_t(k)], before[size_t(k)]) << c.edit;
            if (after[size_t(k)] != before[size_t(k)])
                moved |= 1 << k;
        }
        EXPECT_EQ(moved, c.moved) << c.edit;
        // The revision moves with every change, a detached copy's included.
        EXPECT_EQ(d.revision() != revision, std::string(c.edit) != "a missing one removed") << c.edit;
    }
}

// The document keeps a count apart for a few names only: a name asked about
// past them goes by every attribute change, so it still moves with its own.
TEST(Dom, NamesAskedAboutPastTheFewKeptApartGoByEveryAttribute)
{
    Document d = parsed(QStringLiteral("<r><a/></r>"));
    Node a = d.documentElement().firstChild();
    // Asks about eight names first, so "late" comes after them.
    for (int i = 0; i < 8; ++i)
        d.attributeChanges(QStringLiteral("k") + QString::number(i));
    const uint64_t late = d.attributeChanges(QStringLiteral("late"));
    const uint64_t kept = d.attributeChanges(QStringLiteral("k0"));
    a.setAttribute(QStringLiteral("late"), 1);
    // The late name's count moves with its own change, and the count kept for k0 does not.
    EXPECT_NE(d.attributeChanges(QStringLiteral("late")), late);
    EXPECT_EQ(d.attributeChanges(QStringLiteral("k0")), kept);
    const uint64_t lateAgain = d.attributeChanges(QStringLiteral("late"));
    a.setAttribute(QStringLiteral("other"), 1);
    // A change to an unrelated name also moves the late name's count, because past the kept names
    // it goes by every attribute change.
    EXPECT_NE(d.attributeChanges(QStringLiteral("late")), lateAgain);
    EXPECT_EQ(d.attributeChanges(QStringLiteral("k0")), kept);
    a.setAttribute(QStringLiteral("k0"), 1);
    // k0's own count moves only for k0.
    EXPECT_NE(d.attributeChanges(QStringLiteral("k0")), kept);
}

TEST(Dom, DocumentElementCanBeReplacedAndANewDocumentBuilt)
{
    Document d = parsed(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><old><keep/></old>"));
    Node old = d.documentElement();
    Node keep = old.firstChild();
    // A shallow copy: same name, no children.
    Node fresh = old.cloneNode(false);
    // Replacing the root keeps the declaration in front of it.
    d.setDocumentElement(fresh);
    EXPECT_EQ(d.xml(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<old/>\r\n");
    fresh.appendChild(keep);  // from the old root, which is detached now
    EXPECT_EQ(d.documentElement().xml(), "<old><keep/></old>");
    // keep was moved under the new root, so the old root is left empty.
    EXPECT_FALSE(old.hasChildNodes());

    // A new document gets its root appended.
    Document n = Document::create();
    EXPECT_TRUE(n.documentElement().isNull());
    // An empty document serialises to an empty string, with no trailing CRLF.
    EXPECT_EQ(n.xml(), "");
    n.appendChild(n.createComment(QStringLiteral("c")));
    // A top-level comment may come before the root, and the appended copy becomes the document
    // element.
    n.appendChild(d.documentElement().cloneNode(true));
    EXPECT_EQ(n.xml(), "<!--c-->\r\n<old><keep/></old>\r\n");
    EXPECT_EQ(n.documentElement().ownerDocument(), n);

    // Nodes travel through Variants as objects.
    const vb::Variant v = keep.toVariant();
    // A node wraps into a Variant as an object and comes back equal.
    EXPECT_TRUE(v.isObject());
    EXPECT_EQ(Node::fromVariant(v), keep);
    EXPECT_TRUE(Node::fromVariant(vb::Variant()).isNull());
    // An element in a Variant gives a null Document rather than an error.
    EXPECT_TRUE(Document::fromVariant(v).isNull());
    // A list survives the round trip through a Variant; n holds the comment and the root.
    EXPECT_EQ(NodeList::fromVariant(n.childNodes().toVariant()).length(), 2);
}

namespace {

// What a query frees while it runs is kept for the next, within the bound;
// the tree's own memory, freed outside a query, is never kept. A query
// over 200,000 children grows node sets of several megabytes.
TEST(QueryScratch, KeptWithinItsBoundAndNeverTheTreesPages)
{
    using msxml::detail::QueryMemory;
    // Read before the document's scope ends, so the later checks can compare against it.
    size_t heldAfterQuery = 0;
    {
        // Builds 200,000 <a> elements, each with x set to its index.
        QString text = QStringLiteral("<r>");
        for (int i = 0; i < 200000; ++i)
            text += QStringLiteral("<a x=\"%1\"/>").arg(i);
        text += QStringLiteral("</r>");
        Document doc = Document::create();
        ASSERT_TRUE(doc.loadXML(text));
        // $v is bound to "199999", the last child, so the query has to pass over every element.
        const Node found = doc.documentElement().selectSingleNode(QStringLiteral("a[@x=$v]"), {{QStringLiteral("v"), vb::Variant(QStringLiteral("199999"))}});
        ASSERT_TRUE(found);
        // QueryMemory is read through static members, so the amount held outlives the query and
        // the document.
        heldAfterQuery = QueryMemory::heldBytes();
        EXPECT_GT(heldAfterQuery, 0u);
        // What is kept stays within both the byte and the block bound.
        EXPECT_LE(heldAfterQuery, QueryMemory::kMaxBytes);
        EXPECT_LE(QueryMemory::heldBlocks(), QueryMemory::kMaxBlocks);
    }
    // The document's pages went back when it went.
    EXPECT_EQ(QueryMemory::heldBytes(), heldAfterQuery);
    // A later query takes what it needs from what is kept, and gives it back.
    Document small = Document::create();
    ASSERT_TRUE(small.loadXML(QStringLiteral("<r><a x=\"1\"/><a x=\"2\"/></r>")));
    EXPECT_EQ(small.documentElement().selectNodes(QStringLiteral("a[@x=$v]"), {{QStringLiteral("v"), vb::Variant(QStringLiteral("2"))}}).length(), 1);
    // The small query takes its memory from what is kept and returns it, which leaves the held
    // amount where it was.
    EXPECT_EQ(QueryMemory::heldBytes(), heldAfterQuery);
}

}  // namespace
