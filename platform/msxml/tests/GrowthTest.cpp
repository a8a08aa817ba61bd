// How the DOM's work grows with a user's data: each shape at n and 4n in a
// child process (platform/testing/Growth.h). Walking a live list or an
// attribute map by number, editing while walking, and queries that would
// walk the siblings again for every node tested (those are stopped at once)
// all stay linear; so does reading a long pattern, and a deeply nested one is
// refused before it is read.
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/testing/Growth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <utility>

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
// attribute set first: a change leaves nothing the guard needs to measure
// again.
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
    {"a[../c] over n siblings and no c, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[../c]")); }},
    // A test of a node's presence stops at the first node found: a b beside
    // each a is found at once.
    {"a[../b] over n siblings, answered", 5000, 12, siblingRows,
     [](const ShapeInput &in) { mustHold(in.doc->documentElement().selectNodes(QStringLiteral("a[../b]")).length() == in.n); }},
    {"a[../a/@x='zz'] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[../a/@x='zz']")); }},
    {"a[/r/c] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[/r/c]")); }},
    {"a[@x='1'] | b[../c] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[@x='1'] | b[../c]")); }},
    // The guard goes by what the query reaches from its context, and keeps
    // nothing a change makes it measure again: n changes, each followed by a
    // query, cost the same beside n other nodes and beside 4n.
    {"a change then a[../b] from six children, n times beside n nodes", 4000, 4,
     [](long long n) {
         QString text = QStringLiteral("<r><e>") + QStringLiteral("<a/><b/>").repeated(3) + QStringLiteral("</e>");
         text += QStringLiteral("<o/>").repeated(qsizetype(n)) + QStringLiteral("</r>");
         auto d = std::make_shared<Document>(Document::create());
         EXPECT_TRUE(d->loadXML(text));
         return ShapeInput{d, n, {}, {}};
     },
     [](const ShapeInput &in) {
         Node e = in.doc->documentElement().firstChild();
         for (long long i = 0; i < in.n; ++i) {
             e.setAttribute(QStringLiteral("k"), int(i));
             mustHold(e.selectNodes(QStringLiteral("a[../b]")).length() == 3);
         }
     }},
    // A presence test whose last step has a predicate is one pugixml
    // evaluates by listing every node of that step before it tests them:
    // every b beside each a, refused.
    {"a[../b[end()]] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[../b[end()]]")); }},
    {"a[../b[nodeName()='zz']] over n siblings, stopped", 5000, 48, siblingRows,
     [](const ShapeInput &in) { mustBeStopped(in.doc->documentElement(), QStringLiteral("a[../b[nodeName()='zz']]")); }},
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

namespace {

// The query from the context ends within the processor time given, in a
// child: answered with `count` nodes, or refused with the system's message.
// -1 when it ran past its time or ended otherwise.
long long endsWithin(const Node &context, const QString &pattern, int count, int seconds, const msxml::Variables &vars = {},
                     bool firstOnly = false)
{
    return qebtest::forkedCpuMicros(
        [&] {
            try {
                if (firstOnly) mustHold(bool(context.selectSingleNode(pattern, vars)) == (count > 0));
                else mustHold(context.selectNodes(pattern, vars).length() == count);
            } catch (const vb::Error &e) {
                mustHold(e.number() == msxml::err::Fail && e.description().startsWith(QStringLiteral("查询所需的步数超过了上限，已停止。\r\n")));
            }
        },
        seconds);
}

// The query from the context is refused with the system's message within
// the processor time given, in a child: its processor time, or -1.
long long refusedWithin(const Node &context, const QString &pattern, int seconds)
{
    return qebtest::forkedCpuMicros([&] { mustBeStopped(context, pattern); }, seconds);
}

std::shared_ptr<Document> loaded(const QString &text)
{
    auto d = std::make_shared<Document>(Document::create());
    EXPECT_TRUE(d->loadXML(text));
    return d;
}

}  // namespace

// What the budget stops is what would walk the siblings again for every node
// tested; what walks them once is answered at any size.
TEST(DomGrowth, TheBudgetStopsSiblingWalksAndAnswersTheRest)
{
    const ShapeInput in = siblingRows(80000);
    const Node root = in.doc->documentElement();
    // Each in a child with a limit: a guard that lets one through fails its
    // row in seconds, where the walk it lets through would run for minutes.
    for (const char *p : {"a[../c]", "a[../a/@x='zz']", "a[..//c]", "b[/r/a/@x='1']", "a[@x][end()][0]",
                          "//a[../../r/c]", "a[@x='1'] | b[../c]", "a[//c]", "a[../b[end()]]", "a[../b[0]]"}) {
        const long long used = refusedWithin(root, QString::fromUtf8(p), 3);
        EXPECT_GE(used, 0) << p << ": not refused within 3 s of processor time";
        EXPECT_LT(used, 1000000) << p;
    }
    EXPECT_EQ(root.selectNodes(QStringLiteral("a[@x='5']")).length(), 1);
    EXPECT_EQ(root.selectNodes(QStringLiteral("a[@x][end()]")).length(), 1);
    EXPECT_EQ(root.selectNodes(QStringLiteral("a[../@y]")).length(), 0);  // the parent's attributes: one step
    // A test of a node's presence stops at the first node found: these find
    // a b or an a at once, for every node tested.
    for (const auto &[p, count] : {std::pair{"a[../b]", 80000}, {"a[..//b]", 80000}, {"//a[../../r/b]", 80000},
                                   {"a[@x='1'] | b[../a]", 80001}, {"a[../b[1.0]]", 80000}, {"a[../b[(1)]]", 80000}}) {
        const long long start = qebtest::ownCpuMicros();
        EXPECT_EQ(root.selectNodes(QString::fromUtf8(p)).length(), count) << p;
        EXPECT_LT(qebtest::ownCpuMicros() - start, 1000000) << p;
    }
    // Where no node has many children, walks are answered.
    Document d = Document::create();
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 2000; ++i) text += QStringLiteral("<g><a x='%1'/><b/></g>").arg(i);
    ASSERT_TRUE(d.loadXML(text + QStringLiteral("</r>")));
    EXPECT_EQ(d.selectNodes(QStringLiteral("//a[../b]")).length(), 2000);
    EXPECT_EQ(d.selectNodes(QStringLiteral("//a[../b][@x='7']")).length(), 1);
    EXPECT_EQ(d.selectNodes(QStringLiteral("//a[@x][0][end()]")).length(), 2000);
}


// The walks the guard exists for end within two seconds of processor time,
// answered or refused: a walk of every sibling for each of 80,000 with
// nothing to find, and a search of the whole document inside the predicate
// of a search.
TEST(DomGrowth, RunawayWalksEndWithinTwoSeconds)
{
    const auto bare = loaded(QStringLiteral("<r>") + QStringLiteral("<a x='1'/>").repeated(80000) + QStringLiteral("</r>"));
    // One b before 40,000 a: a presence test of b with a predicate that
    // reads no path lists the b for each a, where one without stops at it.
    const auto oneB = loaded(QStringLiteral("<r><b/>") + QStringLiteral("<a/>").repeated(40000) + QStringLiteral("</r>"));
    QString rowText = QStringLiteral("<xml><rs:data>");
    for (int i = 0; i < 20000; ++i) rowText += QStringLiteral("<z:row I='%1' M='A'/>").arg(i);
    const auto records = loaded(rowText + QStringLiteral("</rs:data></xml>"));
    const auto rows = siblingRows(80000).doc;
    QString chain = QStringLiteral("<a>").repeated(20000) + QStringLiteral("</a>").repeated(20000);
    const auto deep = loaded(chain);
    const struct {
        std::shared_ptr<Document> doc;
        const char *pattern;
        int count;  // if answered (for the first node: 1 if one is found)
        bool firstOnly = false;
    } cases[] = {
        {bare, "a[../b]", 0},
        {bare, "a[../a/@x='zz']", 0},
        {rows, "//a[//c]", 0},
        {rows, "//*[.//c]", 0},
        {deep, "//a[.//c]", 0},
        {deep, "//a[//c]", 0},
        {oneB, "a[../b[0]]", 40000},
        {oneB, "a[../b[end()]]", 40000},
        {oneB, "a[../b[nodeName()='zz']]", 0},
        {oneB, "a[../b['x']]", 40000},
        {oneB, "a[../b[$v]]", 40000},
        {oneB, "/r/a[../b[0]]", 1, true},
        {records, "rs:data/z:row[../z:row[end()]]", 20000},
    };
    const msxml::Variables vars{{QStringLiteral("v"), vb::Variant(QStringLiteral("x"))}};
    for (const auto &c : cases) {
        const long long used = endsWithin(c.doc->documentElement(), QString::fromUtf8(c.pattern), c.count, 2, vars, c.firstOnly);
        EXPECT_GE(used, 0) << c.pattern << ": not ended within 2 s of processor time";
    }
}

// Work the guard sees besides walks: a comparison of two node sets (every
// pair of string values) and the string value of an element (its subtree),
// compared for every node tested. At the sizes below each ran 9 to 35 s
// unstopped; now each ends, answered or refused, within a second.
TEST(DomGrowth, ComparisonsOfNodeSetsAndStringValuesEndWithinASecond)
{
    QString rows = QStringLiteral("<xml xmlns:rs='r' xmlns:z='z'><rs:data>");
    for (int i = 0; i < 20000; ++i) rows += QStringLiteral("<z:row id='%1' ref='x%1'/>").arg(i);
    QString pairs = QStringLiteral("<r>");
    for (int i = 0; i < 10000; ++i) pairs += QStringLiteral("<a>a%1</a><b>b%1</b>").arg(i);
    QString flat = QStringLiteral("<r>");
    for (int i = 0; i < 20000; ++i) flat += QStringLiteral("<a>t%1</a>").arg(i);
    const struct {
        std::shared_ptr<Document> doc;
        bool fromDocument;
        const char *pattern;
    } cases[] = {
        {loaded(rows + QStringLiteral("</rs:data></xml>")), false, "rs:data[z:row/@ref = z:row/@id]"},
        {loaded(pairs + QStringLiteral("</r>")), true, "/r[a = b]"},
        {loaded(flat + QStringLiteral("</r>")), true, "//a[.. = 'x']"},
        {loaded(QStringLiteral("<a>t").repeated(20000) + QStringLiteral("</a>").repeated(20000)), true, "//a[. = 'x']"},
    };
    for (const auto &c : cases) {
        const Node context = c.fromDocument ? Node(*c.doc) : c.doc->documentElement();
        const long long used = endsWithin(context, QString::fromUtf8(c.pattern), 0, 3);
        EXPECT_GE(used, 0) << c.pattern << ": not ended within 3 s of processor time";
        EXPECT_LT(used, 1000000) << c.pattern << ": " << used << " us of processor time";
    }
}

// Contexts below one another, met innermost first (each n closes its d after
// the d inside it): what the guard follows below one it takes in for the
// one above, so a nested chain 10,000 deep is refused at once, in a few MB
// beyond the document, where the query would walk the square of the depth.
TEST(DomGrowth, NestedContextsAreRefusedAtOnceInLittleMemory)
{
    const int depth = 10000;
    const auto chain = loaded(QStringLiteral("<d>").repeated(depth) + QStringLiteral("<n/></d>").repeated(depth));
    for (const char *p : {"//n[..//c = 'x']", "//n[..//c]"}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const long long used = qebtest::forkedCpuMicros(
            [&] {
                // The peak from here on: what the query adds to the document.
                { std::ofstream("/proc/self/clear_refs") << "5"; }
                const long before = qebtest::ownPeakKiB();
                try {
                    chain->documentElement().selectNodes(QString::fromUtf8(p));
                    std::_Exit(1);
                } catch (const vb::Error &e) {
                    mustHold(e.number() == msxml::err::Fail);
                }
                const long added = qebtest::ownPeakKiB() - before;
                mustHold(::write(fds[1], &added, sizeof added) == ssize_t(sizeof added));
            },
            3);
        ::close(fds[1]);
        long added = -1;
        const bool read = ::read(fds[0], &added, sizeof added) == ssize_t(sizeof added);
        ::close(fds[0]);
        ASSERT_GE(used, 0) << p << ": not refused within 3 s of processor time";
        ASSERT_TRUE(read) << p;
        EXPECT_LT(used, qebtest::kAddressSanitizer ? 1500000 : 300000) << p;
        if (!qebtest::kAddressSanitizer) {
            EXPECT_LT(added, 16 * 1024) << p << ": " << added << " KiB";
        }
    }
}
