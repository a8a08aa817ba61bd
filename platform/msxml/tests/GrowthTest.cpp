// How the DOM's work grows with a user's data: each shape at n and 4n in a
// child process (platform/testing/Growth.h). Walking a live list or an
// attribute map by number, editing while walking, and queries that would
// walk the siblings again for every node tested (those are stopped at once)
// all stay linear; so does reading a long pattern, and a deeply nested one is
// refused before it is read.
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/testing/Growth.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

using msxml::Document;
using msxml::Node;
using msxml::NodeList;

namespace {

struct ShapeInput {
    std::shared_ptr<Document> doc;
    long long n = 0;
    QString text;  // a pattern, for the shapes that read one
    NodeList held;  // nodes a host holds while it works
};

// A root of n elements a (each with an x), with b, a comment and a text
// between every two.
ShapeInput siblingRows(long long n)
{
    QString text = QStringLiteral("<r>");
    text.reserve(qsizetype(n) * 32);
    for (long long i = 0; i < n; ++i) text += QStringLiteral("<a x='%1'/><b/><!--c-->t").arg(i);
    text += QStringLiteral("</r>");
    auto d = std::make_shared<Document>(Document::create());
    EXPECT_TRUE(d->loadXML(text));
    return {d, n, {}, {}};
}

// One element of n attributes.
ShapeInput oneElementOf(long long n)
{
    QString text = QStringLiteral("<r");
    text.reserve(qsizetype(n) * 16);
    for (long long i = 0; i < n; ++i) text += QStringLiteral(" a%1='%1'").arg(i);
    text += QStringLiteral("/>");
    auto d = std::make_shared<Document>(Document::create());
    EXPECT_TRUE(d->loadXML(text));
    return {d, n, {}, {}};
}

void mustHold(bool ok)
{
    if (!ok) std::_Exit(1);  // the child's run does not end well: the shape fails
}

// The query is stopped as over the budget, with the system's message. An
// attribute set first, so the tree is measured again each time.
void mustBeStopped(Node context, const QString &pattern)
{
    context.setAttribute(QStringLiteral("k"), 1);
    try {
        context.selectNodes(pattern);
    } catch (const vb::Error &e) {
        mustHold(e.number() == msxml::err::Fail && e.description().startsWith(QStringLiteral("查询所需的步数超过了上限")));
        return;
    }
    std::_Exit(1);
}

struct DomShape {
    const char *name;
    long long n;     // measured at n and 4n
    int repeats;     // the work done this many times on one input: enough to measure at n
    ShapeInput (*make)(long long n);
    void (*work)(const ShapeInput &in);
};

const DomShape kDomShapes[] = {
    {"childNodes walked by item(i), each child's text set", 500, 96, siblingRows,
     [](const ShapeInput &in) {
         NodeList list = in.doc->documentElement().childNodes();
         const int32_t n = list.length();
         for (int32_t i = 0; i < n; ++i)
             if (list.item(i).nodeType() == msxml::NodeType::Element) list.item(i).setText(QStringLiteral("v"));
         mustHold(list.length() == n);
     }},
    {"a fresh childNodes for every item", 500, 360, siblingRows,
     [](const ShapeInput &in) {
         const Node root = in.doc->documentElement();
         int32_t elements = 0;
         for (int32_t i = 0; i < root.childNodes().length(); ++i)
             elements += root.childNodes().item(i).nodeName() == u"a";
         mustHold(elements == in.n);
     }},
    {"childNodes walked while elements are added elsewhere", 500, 192, siblingRows,
     [](const ShapeInput &in) {
         Document &d = *in.doc;
         const Node root = d.documentElement();
         Node elsewhere = root.firstChild();
         NodeList list = root.childNodes();
         int32_t elements = 0;
         for (int32_t i = 0; i < list.length(); ++i) {
             elements += list.item(i).nodeType() == msxml::NodeType::Element;
             if (i % 4 == 0) elsewhere.appendChild(d.createElement(QStringLiteral("c")));
         }
         mustHold(elements == 2 * in.n);
     }},
    {"elements created and added while every row is held", 16000, 1,
     [](long long n) {
         ShapeInput in = siblingRows(n);
         in.held = in.doc->documentElement().selectNodes(QStringLiteral("a"));
         return in;
     },
     [](const ShapeInput &in) {
         Document &d = *in.doc;
         Node root = d.documentElement();
         for (long long i = 0; i < in.n; ++i) root.appendChild(d.createElement(QStringLiteral("c")));
         mustHold(in.held.length() == in.n);
     }},
    {"attributes read by number", 4000, 120, oneElementOf,
     [](const ShapeInput &in) {
         const msxml::NamedNodeMap map = in.doc->documentElement().attributes();
         for (int32_t i = 0; i < map.length(); ++i) mustHold(map.item(i).text() == QString::number(i));
     }},
    {"attributes read by nextNode", 4000, 120, oneElementOf,
     [](const ShapeInput &in) {
         msxml::NamedNodeMap map = in.doc->documentElement().attributes();
         long long seen = 0;
         while (const Node a = map.nextNode()) mustHold(a.text() == QString::number(seen++));
         mustHold(seen == in.n);
     }},
    {"a[../b] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[../b]")); }},
    {"a[../a/@x='zz'] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[../a/@x='zz']")); }},
    {"a[/r/b] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[/r/b]")); }},
    {"a[@x='1'] | b[../a] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[@x='1'] | b[../a]")); }},
    {"a[@x][index()>1][end()] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[@x][index()>1][end()]")); }},
    {"a pattern of n comparisons", 2000, 60,
     [](long long n) {
         QString p = QStringLiteral("a[@x='0'");
         for (long long i = 1; i < n; ++i) p += QStringLiteral(" or @x='%1'").arg(i);
         p += u']';
         return ShapeInput{nullptr, n, p, {}};
     },
     [](const ShapeInput &in) {
         mustHold(msxml::translatePattern(in.text).size() > in.text.size() / 2);
     }},
    {"a pattern nested n deep, refused", 2000, 120,
     [](long long n) {
         return ShapeInput{nullptr, n, QStringLiteral("a[").repeated(qsizetype(n)) + QStringLiteral("]").repeated(qsizetype(n)), {}};
     },
     [](const ShapeInput &in) {
         try {
             msxml::translatePattern(in.text);
             std::_Exit(1);
         } catch (const vb::Error &e) {
             mustHold(e.number() == msxml::err::Fail);
         }
     }},
};

}  // namespace

TEST(DomGrowth, EveryShapeGrowsLinearly)
{
    // Small sizes, each done many times and taken at its best of seven: the
    // growth of the work, not of the memory's latency past the caches, nor of
    // other work on the machine.
    qebtest::GrowthOptions opt;
    opt.runs = 7;
    for (const DomShape &s : kDomShapes) {
        opt.maxN = s.n;
        const qebtest::Growth g = qebtest::measureGrowth(
            s.name, qebtest::forkedGrowth<ShapeInput>(s.make, [&s](const ShapeInput &in) {
                try {
                    for (int i = 0; i < s.repeats; ++i) s.work(in);
                } catch (...) {
                    std::_Exit(1);  // the child ends here, whatever went wrong
                }
            }),
            s.n, opt);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// What the budget stops is what would walk the siblings again for every node
// tested; what walks them once is answered at any size.
TEST(DomGrowth, TheBudgetStopsSiblingWalksAndAnswersTheRest)
{
    const ShapeInput in = siblingRows(80000);
    const Node root = in.doc->documentElement();
    for (const char *p : {"a[../b]", "a[../a/@x='zz']", "a[..//b]", "b[/r/a/@x='1']", "a[@x][end()][0]",
                          "//a[../../r/b]", "a[@x='1'] | b[../a]", "a[//c]"}) {
        const long long start = qebtest::ownCpuMicros();
        const vb::Error e = [&] {
            try {
                root.selectNodes(QString::fromUtf8(p));
            } catch (const vb::Error &err) {
                return err;
            }
            return vb::Error(0);
        }();
        EXPECT_EQ(e.number(), msxml::err::Fail) << p;
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("查询所需的步数超过了上限，已停止。\r\n"))) << p;
        EXPECT_LT(qebtest::ownCpuMicros() - start, 1000000) << p;
    }
    EXPECT_EQ(root.selectNodes(QStringLiteral("a[@x='5']")).length(), 1);
    EXPECT_EQ(root.selectNodes(QStringLiteral("a[@x][end()]")).length(), 1);
    EXPECT_EQ(root.selectNodes(QStringLiteral("a[../@y]")).length(), 0);  // the parent's attributes: one step
    // The estimate goes by the widest node: where no node has many children,
    // walks are answered.
    Document d = Document::create();
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 2000; ++i) text += QStringLiteral("<g><a x='%1'/><b/></g>").arg(i);
    ASSERT_TRUE(d.loadXML(text + QStringLiteral("</r>")));
    EXPECT_EQ(d.selectNodes(QStringLiteral("//a[../b]")).length(), 2000);
    EXPECT_EQ(d.selectNodes(QStringLiteral("//a[../b][@x='7']")).length(), 1);
    EXPECT_EQ(d.selectNodes(QStringLiteral("//a[@x][0][end()]")).length(), 2000);
}
