// A write a class puts off: every member that reads or changes the content
// finds it done, walking the structure leaves it waiting, and one owner's
// write never waits behind another's.
#include "platform/msxml/Dom.h"
#include "platform/vb/testing/TestSupport.h"
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using msxml::Document;
using msxml::Node;

namespace {

// <r><L W="old"><F/><F/></L><M/></r>, and a write put off that sets W to
// "new" and counts its runs.
struct Fixture {
    // Each case builds its own Fixture, so each one starts from a fresh document with the write
    // waiting and runs at zero.
    Document doc = Document::create();
    // attr is taken before the write is deferred, so every case reads through a handle held from
    // before the write.
    Node root, layer, attr;
    // Counts the runs of the deferred write only; a later write that replaces it leaves this count
    // alone.
    int runs = 0;
    // Only its address is used, as the key that names the write's owner.
    int owner = 0;

    Fixture()
    {
        EXPECT_TRUE(doc.loadXML(QStringLiteral("<r><L W=\"old\"><F/><F/></L><M/></r>")));
        root = doc.documentElement();
        layer = root.firstChild();
        attr = layer.attributes().getNamedItem(QStringLiteral("W"));
        // Deferring here means every test begins with the write put off and W still "old".
        defer();
    }
    void defer()
    {
        // The lambda holds `this`, so the write must run or be taken back while this Fixture
        // lives.
        doc.deferWrite(&owner, [this] {
            ++runs;
            attr.setText(QStringLiteral("new"));
        });
    }
};

}  // namespace

TEST(DeferredWrite, EveryReadAndChangeOfTheContentFindsItDone)
{
    QTemporaryDir dir;
    struct Case {
        const char *member;
        // Returns what it read ("" when it reads nothing).
        std::function<QString(Fixture &)> call;
        // An empty value means the case checks only that the write ran once, for counters whose
        // exact value the test leaves open.
        QString read;  // what the read gives after the write
    } cases[] = {
        {"text of the attribute", [](Fixture &f) { return f.attr.text(); }, "new"},
        {"text of an element", [](Fixture &f) { return f.layer.text(); }, ""},
        {"nodeValue", [](Fixture &f) { return f.attr.nodeValue().asString(); }, "new"},
        {"nodeTypedValue", [](Fixture &f) { return f.attr.nodeTypedValue().asString(); }, "new"},
        {"xml", [](Fixture &f) { return f.layer.xml(); }, "<L W=\"new\"><F/><F/></L>"},
        {"getAttribute", [](Fixture &f) { return f.layer.getAttribute(QStringLiteral("W")).asString(); }, "new"},
        {"attributeIs", [](Fixture &f) { return QString(f.layer.attributeIs("W", "new") ? "new" : "old"); }, "new"},
        {"selectSingleNode",
         [](Fixture &f) { return f.root.selectSingleNode(QStringLiteral("L[@W='new']")).nodeName(); }, "L"},
        {"selectNodes",
         [](Fixture &f) { return QString::number(f.root.selectNodes(QStringLiteral("L[@W='new']")).length()); }, "1"},
        {"cloneNode", [](Fixture &f) { return f.layer.cloneNode(true).getAttribute(QStringLiteral("W")).asString(); },
         "new"},
        {"revision", [](Fixture &f) { return QString::number(f.doc.revision()); }, ""},
        {"structureChanges", [](Fixture &f) { return QString::number(f.doc.structureChanges()); }, ""},
        {"attributeChanges", [](Fixture &f) { return QString::number(f.doc.attributeChanges(QStringLiteral("W"))); }, ""},
        {"leadingAttributeChanges", [](Fixture &f) { return QString::number(f.doc.leadingAttributeChanges()); }, ""},
        {"save",
         [&dir](Fixture &f) {
             // The saved text must already hold "new", so save has to run the write before it
             // writes anything.
             f.doc.save(dir.filePath(QStringLiteral("d.xml")));
             Document back = Document::create();
             back.load(dir.filePath(QStringLiteral("d.xml")));
             return back.documentElement().firstChild().getAttribute(QStringLiteral("W")).asString();
         },
         "new"},
        {"a node moved into another document",
         [](Fixture &f) {
             Document other = Document::create();
             other.loadXML(QStringLiteral("<o/>"));
             // The write has to run before the node leaves its document, or the copy moved into
             // `other` would still read "old".
             other.documentElement().appendChild(f.layer);
             return other.documentElement().firstChild().getAttribute(QStringLiteral("W")).asString();
         },
         "new"},
        // Changes: the write comes first, the change after it.
        {"setText of the attribute",
         [](Fixture &f) {
             // The waiting write runs first and setText after it, so "host" wins; in the other
             // order the text would read "new".
             f.attr.setText(QStringLiteral("host"));
             return f.attr.text();
         },
         "host"},
        {"setNodeValue",
         [](Fixture &f) {
             f.attr.setNodeValue(vb::Variant(QStringLiteral("host")));
             return f.attr.text();
         },
         "host"},
        {"setAttribute",
         [](Fixture &f) {
             f.layer.setAttribute(QStringLiteral("W"), QStringLiteral("host"));
             return f.attr.text();
         },
         "host"},
        {"setAttributes",
         [](Fixture &f) {
             f.layer.setAttributes({{QStringLiteral("W"), QStringLiteral("host")}});
             return f.attr.text();
         },
         "host"},
        {"removeAttribute",
         [](Fixture &f) {
             f.layer.removeAttribute(QStringLiteral("W"));
             return f.attr.text();  // the detached attribute keeps its text
         },
         "new"},
        {"removeNamedItem",
         [](Fixture &f) { return f.layer.attributes().removeNamedItem(QStringLiteral("W")).text(); }, "new"},
        {"setNamedItem",
         [](Fixture &f) {
             Node a = f.doc.createAttribute(QStringLiteral("W"));
             a.setText(QStringLiteral("host"));
             f.layer.attributes().setNamedItem(a);
             return f.attr.text();  // the attribute replaced keeps its text
         },
         "new"},
        {"appendChild",
         [](Fixture &f) {
             // Appending layer to its own parent only moves it to the end, and that still counts
             // as a change that runs the write.
             f.root.appendChild(f.layer);
             return f.attr.text();
         },
         "new"},
        {"insertBefore",
         [](Fixture &f) {
             f.root.insertBefore(f.doc.createElement(QStringLiteral("N")), f.layer);
             return f.attr.text();
         },
         "new"},
        {"removeChild",
         [](Fixture &f) {
             f.root.removeChild(f.layer);
             return f.attr.text();
         },
         "new"},
        {"replaceChild",
         [](Fixture &f) {
             f.root.replaceChild(f.doc.createElement(QStringLiteral("N")), f.layer);
             return f.attr.text();
         },
         "new"},
        {"setText of an element",
         [](Fixture &f) {
             f.root.setText(QStringLiteral("t"));
             return f.attr.text();
         },
         "new"},
        {"setDocumentElement",
         [](Fixture &f) {
             // The old tree is replaced, yet attr reads "new", so the write ran before the element
             // it belongs to was dropped.
             f.doc.setDocumentElement(f.doc.createElement(QStringLiteral("N")));
             return f.attr.text();
         },
         "new"},
        {"loadXML",
         [](Fixture &f) {
             f.doc.loadXML(QStringLiteral("<x/>"));
             return f.attr.text();
         },
         "new"},
    };
    for (const Case &c : cases) {
        Fixture f;
        const QString read = c.call(f);
        // Exactly one run: the member runs the write and clears it, so the read afterwards does
        // not run it again.
        EXPECT_EQ(f.runs, 1) << c.member;
        if (!c.read.isEmpty()) {
            EXPECT_EQ(read, c.read) << c.member;
        }
        // Nothing waits any more.
        EXPECT_FALSE(f.doc.takeBackWrite(&f.owner)) << c.member;
    }
}

TEST(DeferredWrite, WalkingTheStructureLeavesItWaiting)
{
    Fixture f;
    const Node first = f.layer.firstChild();
    EXPECT_EQ(f.layer.nodeName(), "L");
    EXPECT_EQ(first.nodeType(), msxml::NodeType::Element);
    EXPECT_EQ(first.parentNode(), f.layer);
    EXPECT_EQ(f.layer.lastChild(), first.nextSibling());
    EXPECT_EQ(first.nextSibling().previousSibling(), first);
    EXPECT_TRUE(f.layer.hasChildNodes());
    EXPECT_EQ(f.layer.ownerDocument(), f.doc);
    EXPECT_EQ(f.layer.childNodes().length(), 2);
    EXPECT_EQ(f.layer.childNodes().item(1), f.layer.lastChild());
    EXPECT_EQ(f.layer.attributes().length(), 1);
    EXPECT_EQ(f.layer.attributes().item(0), f.attr);
    EXPECT_EQ(f.layer.attributes().getNamedItem(QStringLiteral("W")), f.attr);
    EXPECT_EQ(f.doc.documentElement(), f.root);
    // Creating a node leaves the existing content untouched, so this still does not run the write.
    f.doc.createElement(QStringLiteral("N"));
    f.doc.createAttribute(QStringLiteral("A"));
    EXPECT_EQ(f.runs, 0);
    // Taken back by its owner, it never runs.
    EXPECT_TRUE(f.doc.takeBackWrite(&f.owner));
    // "old" shows that the write that was taken back was thrown away, not run.
    EXPECT_EQ(f.attr.text(), "old");
    EXPECT_EQ(f.runs, 0);
}

TEST(DeferredWrite, OneWriteWaitsAtATime)
{
    Fixture f;
    // The same owner's next write takes the place of the first.
    f.doc.deferWrite(&f.owner, [&f] { f.attr.setText(QStringLiteral("second")); });
    // The read runs the replacement, and runs stays at 0 because that lambda never increments it.
    EXPECT_EQ(f.attr.text(), "second");
    EXPECT_EQ(f.runs, 0);

    // Another owner's write runs the waiting one first.
    f.defer();
    int other = 0;
    // Deferring for a different owner runs the waiting write first (runs becomes 1, W becomes
    // "new"), and then this write waits in its place.
    f.doc.deferWrite(&other, [&f] { f.attr.setText(f.attr.text() + "+other"); });
    EXPECT_EQ(f.runs, 1);
    // This read runs other's write, which appends to "new" and gives "new+other".
    EXPECT_EQ(f.attr.text(), "new+other");

    // Taken back by someone else, the waiting write runs.
    f.defer();
    // other does not own the waiting write, so the call returns false but still runs that write,
    // which brings runs to 2.
    EXPECT_FALSE(f.doc.takeBackWrite(&other));
    EXPECT_EQ(f.runs, 2);
    EXPECT_FALSE(f.doc.takeBackWrite(&f.owner));

    // A write that edits the document through the members runs once.
    f.doc.deferWrite(&f.owner, [&f] {
        f.layer.setAttribute(QStringLiteral("W"), f.layer.getAttribute(QStringLiteral("W")).asString() + "!");
    });
    // "new!" rather than "new!!" shows the write ran once, and the second read shows that it does
    // not run again.
    EXPECT_EQ(f.attr.text(), "new!");
    EXPECT_EQ(f.attr.text(), "new!");
}
