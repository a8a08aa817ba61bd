// Document order of query results: one walk of the part of the tree a result
// holds, compared with pugixml's own sort and with a walk of the whole tree
// on generated trees and node sets; unions and first nodes through the DOM;
// and their growth at n and 4n rows (platform/testing/Growth.h).
#include "platform/msxml/Dom.h"
#include "platform/msxml/DocumentOrder.h"
#include "platform/testing/Growth.h"
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

using msxml::Document;
using msxml::Node;
using msxml::NodeList;
using msxml::detail::inDocumentOrder;

// Named, so that its helpers stay apart from other test files' in a unity build.
namespace docorder {
namespace {

// A random tree below `parent` as the DOM builds one: names and values
// allocated, not in a parse buffer, so pugixml compares such nodes by walking
// their siblings. Now and then one node gets many children.
void grow(std::mt19937 &rng, pugi::xml_node parent, int &budget, int depth)
{
    std::uniform_int_distribution<int> kids(0, depth > 6 ? 0 : 4);
    int count = kids(rng);
    if (rng() % 40 == 0) count = 60 + int(rng() % 200);
    for (int i = 0; i < count && budget > 0; ++i, --budget) {
        if (rng() % 4 == 0) {
            parent.append_child(pugi::node_pcdata).set_value("t");
            continue;
        }
        pugi::xml_node e = parent.append_child(rng() % 2 ? "a" : "z:row");
        for (int k = int(rng() % 4); k > 0; --k) e.append_attribute(("x" + std::to_string(k)).c_str()) = k;
        grow(rng, e, budget, depth + 1);
    }
}

// Every node and attribute of the trees in document order, as a walk of the
// whole of each meets them; trees in the order of their document nodes.
std::vector<pugi::xpath_node> everyNode(std::vector<const pugi::xml_document *> docs)
{
    std::sort(docs.begin(), docs.end(),
              [](const pugi::xml_document *a, const pugi::xml_document *b) { return a->internal_object() < b->internal_object(); });
    std::vector<pugi::xpath_node> all;
    struct Walk {
        std::vector<pugi::xpath_node> &all;
        void operator()(pugi::xml_node n)
        {
            all.emplace_back(n);
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) all.emplace_back(a, n);
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) (*this)(c);
        }
    };
    for (const pugi::xml_document *d : docs) Walk{all}(*d);
    return all;
}

std::string describe(const std::vector<pugi::xpath_node> &nodes, const std::vector<pugi::xpath_node> &all)
{
    std::ostringstream s;
    for (const pugi::xpath_node &x : nodes) s << (std::find(all.begin(), all.end(), x) - all.begin()) << ' ';
    return s.str();
}

// A random set of the given nodes (none twice), in random order.
std::vector<pugi::xpath_node> pick(std::mt19937 &rng, std::vector<pugi::xpath_node> from)
{
    std::shuffle(from.begin(), from.end(), rng);
    const size_t size = rng() % 3 == 0 ? from.size() : rng() % (from.size() + 1);
    from.resize(std::min(size, from.size()));
    return from;
}

pugi::xpath_node_set unsorted(const std::vector<pugi::xpath_node> &nodes)
{
    return pugi::xpath_node_set(nodes.data(), nodes.data() + nodes.size(), pugi::xpath_node_set::type_unsorted);
}

}  // namespace

// Trees built as the DOM builds them, the same trees parsed, and the tree of
// detached nodes (top-level subtrees and an attribute's holder element):
// random sets of their elements, texts and attributes come out as pugixml's
// own sort and a walk of the whole tree put them.
TEST(DocumentOrder, AgreesWithPugixmlAndAWholeWalkOnGeneratedSets)
{
    std::mt19937 rng(82);
    for (int tree = 0; tree < 300; ++tree) {
        pugi::xml_document built, limbo, parsed;
        int budget = 1 + int(rng() % 400);
        grow(rng, built.append_child("r"), budget, 0);
        std::ostringstream text;
        built.save(text, "", pugi::format_raw);
        ASSERT_TRUE(parsed.load_string(text.str().c_str()));
        for (int top = 1 + int(rng() % 3); top > 0; --top) {
            int more = 1 + int(rng() % 40);
            grow(rng, limbo.append_child("d"), more, 1);
        }
        limbo.append_child("#attribute").append_attribute("held") = "1";
        const std::vector<pugi::xpath_node> inBuilt = everyNode({&built}), inParsed = everyNode({&parsed}),
                                            inLimbo = everyNode({&limbo}), inBoth = everyNode({&built, &limbo});
        for (int round = 0; round < 12; ++round) {
            const std::vector<pugi::xpath_node> *all = &inBuilt;
            switch (round % 4) {
            case 1: all = &inParsed; break;
            case 2: all = &inLimbo; break;
            case 3: all = &inBoth; break;
            default: break;
            }
            const std::vector<pugi::xpath_node> nodes = pick(rng, *all);
            pugi::xpath_node_set reference = unsorted(nodes);
            reference.sort();
            std::vector<pugi::xpath_node> walked;
            for (const pugi::xpath_node &x : *all)
                if (std::find(nodes.begin(), nodes.end(), x) != nodes.end()) walked.push_back(x);
            const std::vector<pugi::xpath_node> ours = inDocumentOrder(unsorted(nodes));
            ASSERT_EQ(ours, std::vector<pugi::xpath_node>(reference.begin(), reference.end()))
                << "tree " << tree << " round " << round << ": " << describe(ours, *all) << "| "
                << describe({reference.begin(), reference.end()}, *all);
            ASSERT_EQ(ours, walked) << "tree " << tree << " round " << round;
            // A set pugixml knows to be in order, or in reverse order, is kept or turned.
            std::vector<pugi::xpath_node> reversed(walked.rbegin(), walked.rend());
            EXPECT_EQ(inDocumentOrder(pugi::xpath_node_set(reversed.data(), reversed.data() + reversed.size(),
                                                           pugi::xpath_node_set::type_sorted_reverse)),
                      walked);
        }
    }
}

// pugixml orders parsed nodes by where their names lie in the text it read,
// which a node moved since then no longer follows: the order is the tree's.
TEST(DocumentOrder, ParsedNodesMovedSinceGoByTheTree)
{
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string("<r><a x='1'/><b/><c/></r>"));
    pugi::xml_node r = d.first_child();
    r.append_move(r.child("a"));  // b c a
    const std::vector<pugi::xpath_node> nodes{pugi::xpath_node(r.child("a")), pugi::xpath_node(r.child("c")),
                                              pugi::xpath_node(r.child("a").attribute("x"), r.child("a")),
                                              pugi::xpath_node(r.child("b"))};
    EXPECT_EQ(inDocumentOrder(unsorted(nodes)), (std::vector<pugi::xpath_node>{nodes[3], nodes[1], nodes[0], nodes[2]}));
    // Through the DOM: a union after such a move comes in the tree's order,
    // as the same nodes do from one step.
    Document doc = Document::create();
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><a/><b/></r>")));
    Node root = doc.documentElement();
    root.appendChild(root.firstChild());
    const NodeList u = root.selectNodes(QStringLiteral("a | b"));
    ASSERT_EQ(u.length(), 2);
    EXPECT_EQ(u.item(0).nodeName(), QStringLiteral("b"));
    EXPECT_EQ(root.selectSingleNode(QStringLiteral("a | b")).nodeName(), QStringLiteral("b"));
}

namespace {

// A record set built as a host builds one: rows created, given an id and
// appended, under rs:data below the root.
Document rows(long long n)
{
    Document d = Document::create();
    Node root = d.createElement(QStringLiteral("xml"));
    d.appendChild(root);
    Node data = d.createElement(QStringLiteral("rs:data"));
    root.appendChild(data);
    for (long long i = 0; i < n; ++i) {
        Node r = d.createElement(QStringLiteral("z:row"));
        r.setAttribute(QStringLiteral("id"), int32_t(i));
        r.setAttribute(QStringLiteral("k"), int32_t(i % 3));
        if (i % 5 == 0) r.appendChild(d.createTextNode(QStringLiteral("t")));
        data.appendChild(r);
    }
    return d;
}

QStringList ids(const NodeList &list)
{
    QStringList out;
    for (int32_t i = 0; i < list.length(); ++i) {
        const Node n = list.item(i);
        out << (n.nodeType() == msxml::NodeType::Element ? n.getAttribute(QStringLiteral("id")).asString()
                                                          : n.nodeName() + u'=' + n.text());
    }
    return out;
}

}  // namespace

// Unions through the DOM, whichever branch comes first, on the document and
// on a detached copy: the nodes of one path that holds them all, in its
// order; the first node of a union, or of a path through many contexts, is
// the first of that list.
TEST(DocumentOrder, UnionsAndFirstNodesThroughTheDom)
{
    Document d = rows(40);
    const Node root = d.documentElement();
    const Node detached = root.cloneNode(true);
    struct Case {
        const char *pattern, *samePath;
    };
    const Case cases[] = {
        {"rs:data/z:row[@id = 39] | rs:data/z:row[@id < 39]", "rs:data/z:row"},
        {"rs:data/z:row[@id < 39] | rs:data/z:row[@id = 39]", "rs:data/z:row"},
        {"rs:data/z:row[@k = 2] | rs:data/z:row[@k = 0]", "rs:data/z:row[@k != 1]"},
        {"rs:data/z:row/@k | rs:data/z:row[@id > 30] | rs:data/z:row/@id", "rs:data/z:row[@id > 30] | rs:data/z:row/@*"},
        {"rs:data/z:row/text() | rs:data/z:row[@id = 7] | rs:data", "rs:data | rs:data/z:row[@id = 7] | rs:data/z:row/text()"},
        {"rs:data/z:row/@id", "rs:data/z:row/@id"},
        {"//z:row[@k = 1]/@id | /xml/rs:data/z:row[@id = 0]", "//z:row[@k = 1 or @id = 0]/@id[../@k = 1] | //z:row[@id = 0]"},
    };
    for (const Node &context : {root, detached})
        for (const Case &c : cases) {
            const NodeList got = context.selectNodes(QString::fromUtf8(c.pattern));
            const QStringList expected = ids(context.selectNodes(QString::fromUtf8(c.samePath)));
            EXPECT_EQ(ids(got), expected) << c.pattern;
            ASSERT_GT(got.length(), 0) << c.pattern;
            EXPECT_EQ(context.selectSingleNode(QString::fromUtf8(c.pattern)), got.item(0)) << c.pattern;
        }
    // The first nodes pugixml finds in one walk.
    for (const char *p : {"rs:data", "/xml", "//z:row", "//z:row[@id = 5]", "rs:data/z:row[@id = 5]", "//text()", "."})
        EXPECT_EQ(root.selectSingleNode(QString::fromUtf8(p)), root.selectNodes(QString::fromUtf8(p)).item(0)) << p;
}

// A path of child steps finds its first node by a depth-first walk, each
// step alone from each node the one before found: whatever its predicates
// (positions among one parent's children included), the first of the whole
// result. Dead ends first (a step that finds nothing below the first
// nodes), attributes last (namespace declarations are not attributes to a
// query), the declaration as a node(), a detached copy, the document.
TEST(DocumentOrder, FirstNodeOfAPathOfChildStepsIsTheFirstOfItsResult)
{
    Document d = rows(40);
    Node root = d.documentElement();
    Node extra = d.createElement(QStringLiteral("rs:data"));
    root.insertBefore(extra, root.firstChild());  // a first rs:data with no rows
    Node inner = d.createElement(QStringLiteral("z:row"));
    inner.setAttribute(QStringLiteral("xmlns:q"), QStringLiteral("u"));
    inner.setAttribute(QStringLiteral("id"), QStringLiteral("inner"));
    extra.appendChild(d.createElement(QStringLiteral("z:other"))).appendChild(inner);
    const Node detached = root.cloneNode(true);
    const msxml::Variables vars{{QStringLiteral("v"), vb::Variant(int32_t(7))}, {QStringLiteral("s"), vb::Variant(QStringLiteral("2"))}};
    const char *patterns[] = {
        "rs:data/z:row", "rs:data/z:row/@id", "rs:data/z:row/@*", "rs:data/z:row[@k = 2]/@id", "rs:data/z:row[@id > 30]",
        "rs:data/z:row[index() > 3]/@id", "rs:data/z:row[end()]/@*", "rs:data/z:row[3]/@k", "rs:data/z:row[@k = 1][1]",
        "rs:data/z:row[$v]", "rs:data/z:row[@k = $s]/@id", "rs:data/z:row[1.0]", "rs:data/z:row[(1)]/@k",
        "rs:data/z:row/text()", "rs:data/*/z:row/@*", "*/*/z:row", "*/*[@id = 'inner']", "rs:data[z:row]/z:row[@k = 2]",
        "/xml/rs:data/z:row[@id = 39]/@k", "rs:data/z:row[@id = 'none']", "rs:data/z:row/nothing", "rs:data/node()/node()",
    };
    for (const Node &context : {root, detached})
        for (const char *p : patterns) {
            const QString pattern = QString::fromUtf8(p);
            const NodeList all = context.selectNodes(pattern, vars);
            EXPECT_EQ(context.selectSingleNode(pattern, vars), all.length() ? all.item(0) : Node()) << p;
        }
    Document withDeclaration = Document::create();
    ASSERT_TRUE(withDeclaration.loadXML(QStringLiteral("<?xml version=\"1.0\"?><!--c--><r><a><b x='1'/></a><a><b x='2'/></a></r>")));
    for (const char *p : {"node()/a", "r/a/b/@x", "r/a[2]/b", "r/*/b[@x = 2]/@x", "/r/a/b", "node()"}) {
        const NodeList all = withDeclaration.selectNodes(QString::fromUtf8(p));
        EXPECT_EQ(withDeclaration.selectSingleNode(QString::fromUtf8(p)), all.length() ? all.item(0) : Node()) << p;
    }
    // From an attribute, a child step finds nothing.
    const Node id = root.selectSingleNode(QStringLiteral("rs:data/z:row/@id"));
    EXPECT_FALSE(id.selectSingleNode(QStringLiteral("a/b")));
    EXPECT_EQ(id.selectSingleNode(QStringLiteral("/xml/rs:data/z:row/@k")).text(), u"0");
}

TEST(DocumentOrder, FirstNodeAtHandOnlyFromOneWalk)
{
    for (const char *p : {"a", "z:row[@L=0]", "/", "/r", "//a", "//text()", ".", "..", "@x", "*[@N=$v]", "a[b/c='1' or d|e]",
                          "a[@x='/|']"})
        EXPECT_TRUE(msxml::detail::firstNodeIsAtHand(p)) << p;
    for (const char *p : {"a/b", "rs:data/z:row/@id", "a | b", "/r/a", "//a[2]", "//a[@x]", "//@x", "//..", "a//b", "//a/b"})
        EXPECT_FALSE(msxml::detail::firstNodeIsAtHand(p)) << p;
}

namespace {

struct UnionShape {
    const char *name;
    long long n;
    int repeats;
    void (*work)(const Document &d, long long n);
};

void mustHold(bool ok)
{
    if (!ok) std::_Exit(1);
}

const UnionShape kUnionShapes[] = {
    {"one far row | the rest", 2500, 16,
     [](const Document &d, long long n) {
         const QString last = QString::number(n - 1);
         const NodeList l = d.documentElement().selectNodes(
             QStringLiteral("rs:data/z:row[@id = %1] | rs:data/z:row[@id < %1]").arg(last));
         mustHold(l.length() == n && l.item(0).getAttribute(QStringLiteral("id")).asString() == u"0");
     }},
    {"the rest | one far row", 2500, 16,
     [](const Document &d, long long n) {
         const QString last = QString::number(n - 1);
         const NodeList l = d.documentElement().selectNodes(
             QStringLiteral("rs:data/z:row[@id < %1] | rs:data/z:row[@id = %1]").arg(last));
         mustHold(l.length() == n && l.item(n - 1).getAttribute(QStringLiteral("id")).asString() == last);
     }},
    {"the first of a path through every row", 2500, 16,
     [](const Document &d, long long) {
         mustHold(d.documentElement().selectSingleNode(QStringLiteral("rs:data/z:row/@id")).text() == u"0");
     }},
    // A host that takes the first row of a path in a loop: each call walks
    // to that row, not through every row.
    {"the first of a path of child steps, once for each row", 2500, 1,
     [](const Document &d, long long n) {
         const Node root = d.documentElement();
         for (long long i = 0; i < n; ++i) {
             mustHold(root.selectSingleNode(QStringLiteral("rs:data/z:row")).getAttribute(QStringLiteral("id")).asString() == u"0");
             mustHold(root.selectSingleNode(QStringLiteral("rs:data/z:row[@k = 2]/@id")).text() == u"2");
         }
     }},
    {"the first of a union through every row", 2500, 16,
     [](const Document &d, long long) {
         const Node first = d.documentElement().selectSingleNode(QStringLiteral("rs:data/z:row[@k = 2]/@id | rs:data/z:row/@k"));
         mustHold(first.nodeName() == u"k" && first.text() == u"0");
     }},
};

}  // namespace

TEST(DocumentOrder, UnionsAndFirstNodesGrowLinearly)
{
    qebtest::GrowthOptions opt;
    opt.runs = 5;
    for (const UnionShape &s : kUnionShapes) {
        opt.maxN = s.n * 4;
        const qebtest::Growth g = qebtest::measureGrowth(
            s.name,
            qebtest::forkedGrowth<std::shared_ptr<Document>>(
                [](long long n) { return std::make_shared<Document>(rows(n)); },
                [&s](const std::shared_ptr<Document> &d) {
                    const long long n = d->documentElement().firstChild().childNodes().length();
                    try {
                        for (int i = 0; i < s.repeats; ++i) s.work(*d, n);
                    } catch (...) {
                        std::_Exit(1);
                    }
                }),
            s.n, opt);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

}  // namespace docorder
