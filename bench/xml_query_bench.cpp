// Times the DOM's selection patterns (msxml::Node::selectNodes) on a user's
// large data, each beside a floor measured in the same run: raw pugixml
// evaluating the XPath the pattern translates to (msxml::translatePattern,
// the one-pass form the DOM evaluates), compiled once, on a document it
// parsed from the same text, its result in document order (rows 1 and 2:
// xpath_node_set::sort, a no-op on the sets these make, already in order;
// row 3 below). Ours includes what a query through the DOM does besides
// pugixml's evaluation: the compiled query found in the cache, the guard
// following the pattern over the tree, the result put in document order, a
// handle made for each node of the result.
//
// 1. `n/a[../b]` from r in <r><w> W <x/> </w><n> five <a/> and a <b/> </n></r>,
//    for W = 10,000 and 50,000: 10,000 queries; the time per query.
// 2. A change then a query, 5,000 times: setAttribute on an element of six
//    children (<a/><b/> three times), then `a[../b]` from it, beside 4,000
//    and 16,000 other nodes (<o/>, its siblings); the floor sets the
//    attribute in pugixml and evaluates the same XPath. The growth from
//    4,000 to 16,000 other nodes (processor time) should be about 1.
// 3. The union `rs:data/z:row[@id = N-1] | rs:data/z:row[@id < N-1]` from
//    the root, and with its branches swapped, on N = 10,000 and 40,000 rows
//    built through the DOM as a host builds them (createElement, setAttribute,
//    appendChild), so that no node keeps a place in a parsed text. The floor
//    evaluates the union on a parsed copy of the same document (pugixml
//    leaves a union's set unsorted, its duplicates removed through a hash
//    table) and puts it in order with std::sort by each node's place in the
//    text parsed (xml_node::offset_debug, read once a node): the copy's nodes
//    keep their parse order, so a comparison is one of two numbers (on nodes
//    built through the DOM pugixml compares two nodes by walking the
//    siblings between them). pugixml's own xpath_node_set::sort is printed
//    once beside it for reference: its comparisons are as cheap on the copy,
//    but its quicksort takes the square of the rows when the far row comes
//    first. Each round runs the union 5 times. The growth from 10,000 to
//    40,000 rows is printed for both orders.
// 4. Queries the guard refuses: `rs:data[z:row/@ref = z:row/@id]` from the
//    root on 20,000 rows (two node sets compared: every pair), and `//a[. =
//    'x']` from the document on a chain of 20,000 elements, each a text and
//    the next (the string value of every element compared: its subtree). The
//    time until the refusal (or the answer, printed so) beside one walk of
//    the document in pugixml, counting its nodes and attributes. Also
//    `//n[..//c = 'x']` and `//n[..//c]` on a chain of 10,000 d, each closed
//    after an n (contexts below one another met innermost first), and
//    `a[../b[end()]]` beside 40,000 siblings (a presence test that pugixml
//    lists whole, for every a).
// 5. The guard alone (detail::workWithinBound) beside pugixml evaluating the
//    query it lets through: `a[. = 't5']` and `a[@x = ../@x]` over 300,000
//    `<a x='i'>ti</a>` under one root. The guard should cost well under the
//    query.
// 6. selectSingleNode of `rs:data/z:row` and `rs:data/z:row[@k = 2]/@id` on
//    40,000 and 300,000 parsed rows beside pugixml's own first node
//    (evaluate_node) of the same XPath on a parsed copy: the depth-first
//    walk stops at the first row, as pugixml's own search does.
//
// Every measure runs in rounds, ours and the floor in turns; each prints the
// median processor time (clock_gettime(CLOCK_PROCESS_CPUTIME_ID)) and the
// median on the clock, the ratio of the medians of processor time and the
// lowest and highest ratio of one round. The whole run takes well under a
// minute. Exits 1 when an answer differs from the floor's (or a refusal
// raises anything but the guard's error).
//
//   xml_query_bench [rounds]     (default 9)
#include "bench/BenchSupport.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/msxml/QueryGuard.h"
#include "platform/vb/Error.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

using msxml::Document;
using msxml::Node;

int g_rounds = 9;
bool g_same = true;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::printf("  NOT THE SAME: %s\n", what);
        g_same = false;
    }
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sample {
    double cpu = 0, wall = 0;
};

Sample timed(const std::function<void()> &work)
{
    const double c = bench::cpuSeconds(), w = wallSeconds();
    work();
    return {bench::cpuSeconds() - c, wallSeconds() - w};
}

// Ours and the floor, g_rounds rounds in turns.
struct Measure {
    double cpu = 0, wall = 0, floorCpu = 0, floorWall = 0;
    bench::Spread ratio{0, 0, 0};
};

Measure inTurns(const std::function<void()> &ours, const std::function<void()> &floor)
{
    std::vector<double> cpu, wall, floorCpu, floorWall, ratios;
    for (int round = 0; round < g_rounds; ++round) {
        const Sample a = timed(ours), b = timed(floor);
        cpu.push_back(a.cpu);
        wall.push_back(a.wall);
        floorCpu.push_back(b.cpu);
        floorWall.push_back(b.wall);
        ratios.push_back(b.cpu > 0 ? a.cpu / b.cpu : 0.0);
    }
    return {bench::median(cpu), bench::median(wall), bench::median(floorCpu), bench::median(floorWall),
            bench::spread(ratios)};
}

// One line: ours and the floor per `per` units of work, scaled to `unit`
// seconds (1e-6: microseconds), then the ratio of processor times.
void printMeasure(const char *label, const Measure &m, double per, double unit)
{
    const double k = 1.0 / per / unit;
    std::printf("  %-24s %10.2f %10.2f | %10.2f %10.2f | %6.2f  %5.2f-%-6.2f\n", label, m.cpu * k, m.wall * k,
                m.floorCpu * k, m.floorWall * k, m.floorCpu > 0 ? m.cpu / m.floorCpu : 0.0, m.ratio.low, m.ratio.high);
}

void printHeader(const char *unit)
{
    std::printf("  %-24s %10s %10s | %10s %10s | %6s  %s\n", "", "ours cpu", "ours clock", "floor cpu", "floor clock",
                "ratio", "low-high");
    std::printf("  %-24s %21s | %21s |\n", "", unit, unit);
}

std::string xpathOf(const char *pattern)
{
    return msxml::translatePattern(QString::fromUtf8(pattern), msxml::PositionForm::OnePass).toUtf8().toStdString();
}

bool parse(pugi::xml_document &raw, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return bool(raw.load_buffer(utf8.constData(), size_t(utf8.size())));
}

Document loaded(const QString &text)
{
    Document d = Document::create();
    if (!d.loadXML(text)) {
        std::fprintf(stderr, "the document did not load\n");
        std::exit(2);
    }
    return d;
}

// --- 1. a narrow node beside a wide one ---

void narrowBesideWide()
{
    const char *pattern = "n/a[../b]";
    const long queries = 10000;
    const std::string xpath = xpathOf(pattern);
    std::printf("1. %s from r, <n> of six children beside <w> of W children: %ld queries (XPath %s)\n", pattern, queries,
                xpath.c_str());
    printHeader("us a query");
    for (const long width : {10000L, 50000L}) {
        const QString text = QStringLiteral("<r><w>") + QStringLiteral("<x/>").repeated(width) + QStringLiteral("</w><n>") +
                             QStringLiteral("<a/>").repeated(5) + QStringLiteral("<b/></n></r>");
        const Document d = loaded(text);
        const Node r = d.documentElement();
        pugi::xml_document raw;
        check(parse(raw, text), "pugixml did not read the document");
        const pugi::xml_node rawR = raw.document_element();
        const pugi::xpath_query query(xpath.c_str());

        long found = 0, rawFound = 0;
        const Measure m = inTurns(
            [&] {
                found = 0;
                for (long i = 0; i < queries; ++i) found += r.selectNodes(QString::fromUtf8(pattern)).length();
            },
            [&] {
                rawFound = 0;
                for (long i = 0; i < queries; ++i) {
                    pugi::xpath_node_set set = query.evaluate_node_set(rawR);
                    set.sort();
                    rawFound += long(set.size());
                }
            });
        char label[64];
        std::snprintf(label, sizeof label, "W = %ld", width);
        printMeasure(label, m, double(queries), 1e-6);
        check(found == 5 * queries && rawFound == found, "the nodes found");
    }
}

// --- 2. a change then a query ---

double changeThenQuery()
{
    const char *pattern = "a[../b]";
    const long changes = 5000;
    const std::string xpath = xpathOf(pattern);
    std::printf("\n2. setAttribute then %s from an element of six children, %ld times, beside M other nodes (XPath %s)\n",
                pattern, changes, xpath.c_str());
    printHeader("us a change");
    std::vector<Measure> measures;
    for (const long others : {4000L, 16000L}) {
        const QString text = QStringLiteral("<r><e>") + QStringLiteral("<a/><b/>").repeated(3) + QStringLiteral("</e>") +
                             QStringLiteral("<o/>").repeated(others) + QStringLiteral("</r>");
        const Document d = loaded(text);
        Node e = d.documentElement().firstChild();
        pugi::xml_document raw;
        check(parse(raw, text), "pugixml did not read the document");
        pugi::xml_node rawE = raw.document_element().first_child();
        pugi::xml_attribute k = rawE.append_attribute("k");
        const pugi::xpath_query query(xpath.c_str());

        long found = 0, rawFound = 0;
        const Measure m = inTurns(
            [&] {
                found = 0;
                for (long i = 0; i < changes; ++i) {
                    e.setAttribute(QStringLiteral("k"), int32_t(i));
                    found += e.selectNodes(QString::fromUtf8(pattern)).length();
                }
            },
            [&] {
                rawFound = 0;
                for (long i = 0; i < changes; ++i) {
                    k.set_value(int(i));
                    pugi::xpath_node_set set = query.evaluate_node_set(rawE);
                    set.sort();
                    rawFound += long(set.size());
                }
            });
        char label[64];
        std::snprintf(label, sizeof label, "M = %ld", others);
        printMeasure(label, m, double(changes), 1e-6);
        check(found == 3 * changes && rawFound == found, "the nodes found");
        check(e.getAttribute(QStringLiteral("k")).asString() == QString::number(changes - 1) &&
                  QString::fromUtf8(k.value()) == QString::number(changes - 1),
              "the attribute set");
        measures.push_back(m);
    }
    const double growth = measures[1].cpu / measures[0].cpu;
    std::printf("  growth from 4,000 to 16,000 other nodes (processor time): ours %.2f, floor %.2f\n", growth,
                measures[1].floorCpu / measures[0].floorCpu);
    return growth;
}

// --- 3. a union of one far row and the rest ---

// A record set as a host builds one: each row created, given its attributes
// and appended under rs:data.
Document builtRows(long n)
{
    Document d = Document::create();
    Node root = d.createElement(QStringLiteral("xml"));
    root.setAttribute(QStringLiteral("xmlns:rs"), QStringLiteral("urn:schemas-microsoft-com:rowset"));
    root.setAttribute(QStringLiteral("xmlns:z"), QStringLiteral("#RowsetSchema"));
    d.appendChild(root);
    Node data = d.createElement(QStringLiteral("rs:data"));
    root.appendChild(data);
    for (long i = 0; i < n; ++i) {
        Node row = d.createElement(QStringLiteral("z:row"));
        row.setAttribute(QStringLiteral("id"), int32_t(i));
        row.setAttribute(QStringLiteral("name"), QStringLiteral("名称%1").arg(i));
        data.appendChild(row);
    }
    return d;
}

// The floor's document order: the nodes of the parsed copy (elements only
// here) by their places in the text it parsed, each place read once and the
// pairs sorted (std::sort, n log n comparisons of two numbers).
std::vector<pugi::xpath_node> byPlaceInText(const pugi::xpath_node_set &set)
{
    std::vector<std::pair<ptrdiff_t, pugi::xpath_node>> placed;
    placed.reserve(set.size());
    for (const pugi::xpath_node &x : set) placed.emplace_back(x.node().offset_debug(), x);
    std::sort(placed.begin(), placed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<pugi::xpath_node> nodes;
    nodes.reserve(placed.size());
    for (const auto &p : placed) nodes.push_back(p.second);
    return nodes;
}

QString idOf(const pugi::xpath_node &x) { return QString::fromUtf8(x.node().attribute("id").value()); }

// Each round of the union runs it this many times, each query timed as
// their mean: one query takes milliseconds, at the mercy of the machine.
constexpr int kUnionsARound = 5;

void farRowAndTheRest()
{
    std::printf("\n3. a union of one far row and the rest, N rows built through the DOM; floor: pugixml on a parsed copy,\n"
                "   its union (left unsorted by pugixml) put in order by the nodes' places in the text (std::sort)\n");
    printHeader("ms a query");
    struct Reference {
        long n;
        int order;
        Sample sample;
    };
    std::vector<Reference> references;
    std::vector<Measure> measures;  // 10,000 rows in both orders, then 40,000
    for (const long n : {10000L, 40000L}) {
        const Document d = builtRows(n);
        const Node root = d.documentElement();
        pugi::xml_document raw;
        check(parse(raw, d.xml()), "pugixml did not read the document");
        const pugi::xml_node rawRoot = raw.document_element();
        const QString far = QString::number(n - 1);
        const QString patterns[] = {
            QStringLiteral("rs:data/z:row[@id = %1] | rs:data/z:row[@id < %1]").arg(far),
            QStringLiteral("rs:data/z:row[@id < %1] | rs:data/z:row[@id = %1]").arg(far),
        };
        for (int order = 0; order < 2; ++order) {
            const QString &pattern = patterns[order];
            const std::string xpath = msxml::translatePattern(pattern).toUtf8().toStdString();
            const pugi::xpath_query query(xpath.c_str());
            msxml::NodeList got;
            std::vector<pugi::xpath_node> rawGot;
            const Measure m = inTurns(
                [&] {
                    for (int i = 0; i < kUnionsARound; ++i) got = root.selectNodes(pattern);
                },
                [&] {
                    for (int i = 0; i < kUnionsARound; ++i) rawGot = byPlaceInText(query.evaluate_node_set(rawRoot));
                });
            char label[64];
            std::snprintf(label, sizeof label, "N = %ld, %s", n, order == 0 ? "far row first" : "far row last");
            printMeasure(label, m, kUnionsARound, 1e-3);
            check(got.length() == n && rawGot.size() == size_t(n), "the number of rows");
            check(got.item(0).getAttribute(QStringLiteral("id")).asString() == u"0" &&
                      got.item(int32_t(n - 1)).getAttribute(QStringLiteral("id")).asString() == far,
                  "the document order of the union");
            check(idOf(rawGot.front()) == u"0" && idOf(rawGot.back()) == far, "the document order of the floor's union");

            // pugixml's own sort of the set, once: on the parsed copy it compares
            // places in the text too, but its quicksort takes the square of the
            // rows when one far row comes before the rest.
            pugi::xpath_node_set set;
            const Sample own = timed([&] {
                set = query.evaluate_node_set(rawRoot);
                set.sort();
            });
            check(idOf(set[0]) == u"0" && idOf(set[set.size() - 1]) == far, "the order of pugixml's own sort");
            references.push_back({n, order, own});
            measures.push_back(m);
        }
    }
    for (int order = 0; order < 2; ++order)
        std::printf("  growth from 10,000 to 40,000 rows (x 4), %s (processor time): ours %.2f, floor %.2f\n",
                    order == 0 ? "far row first" : "far row last", measures[size_t(order) + 2].cpu / measures[size_t(order)].cpu,
                    measures[size_t(order) + 2].floorCpu / measures[size_t(order)].floorCpu);
    std::printf("  for reference, pugixml's own xpath_node_set::sort in place of std::sort, one run:\n");
    for (const Reference &r : references)
        std::printf("    N = %ld, %-14s %10.2f ms processor time, %10.2f ms on the clock\n", r.n,
                    r.order == 0 ? "far row first:" : "far row last:", r.sample.cpu * 1e3, r.sample.wall * 1e3);
}

// --- 4. work the guard refuses ---

// One walk of the document: its nodes and their attributes counted, without
// recursion (the chain is 20,000 deep).
long walkCount(const pugi::xml_node &top)
{
    long count = 0;
    pugi::xml_node n = top;
    while (n) {
        ++count;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ++count;
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            continue;
        }
        while (n && n != top && !n.next_sibling()) n = n.parent();
        n = n && n != top ? n.next_sibling() : pugi::xml_node();
    }
    return count;
}

void refusals()
{
    std::printf("\n4. queries the guard refuses: the time until the refusal; floor: one walk of the document in pugixml\n");
    printHeader("ms");
    QString rows = QStringLiteral("<xml xmlns:rs='r' xmlns:z='z'><rs:data>");
    for (int i = 0; i < 20000; ++i) rows += QStringLiteral("<z:row id='%1' ref='x%1'/>").arg(i);
    rows += QStringLiteral("</rs:data></xml>");
    const QString chain = QStringLiteral("<a>t").repeated(20000) + QStringLiteral("</a>").repeated(20000);
    const QString nested = QStringLiteral("<d>").repeated(10000) + QStringLiteral("<n/></d>").repeated(10000);
    const QString oneB = QStringLiteral("<r><b/>") + QStringLiteral("<a/>").repeated(40000) + QStringLiteral("</r>");
    const struct {
        const char *label;
        const QString &text;
        bool fromDocument;
        const char *pattern;
        long nodes;  // what one walk counts: nodes and attributes, the document node included
    } cases[] = {
        {"20,000 rows, node sets", rows, false, "rs:data[z:row/@ref = z:row/@id]", 1 + 1 + 2 + 1 + 20000 * 3},
        {"chain 20,000 deep", chain, true, "//a[. = 'x']", 1 + 20000 * 2},
        // Contexts below one another met innermost first (each n after the
        // d inside it): the guard follows what it took in once.
        {"nested 10,000, compared", nested, false, "//n[..//c = 'x']", 1 + 10000 * 2},
        {"nested 10,000, presence", nested, false, "//n[..//c]", 1 + 10000 * 2},
        // A presence test whose last step has a position is listed whole.
        {"40,000 beside one b", oneB, false, "a[../b[end()]]", 1 + 1 + 1 + 40000},
    };
    for (const auto &c : cases) {
        const Document d = loaded(c.text);
        const Node context = c.fromDocument ? Node(d) : d.documentElement();
        pugi::xml_document raw;
        check(parse(raw, c.text), "pugixml did not read the document");
        long answered = -1, walked = 0;
        bool refused = false;
        const Measure m = inTurns(
            [&] {
                try {
                    answered = context.selectNodes(QString::fromUtf8(c.pattern)).length();
                } catch (const vb::Error &e) {
                    refused = true;
                    check(e.number() == msxml::err::Fail &&
                              e.description().startsWith(QStringLiteral("查询所需的步数超过了上限，已停止。")),
                          "the refusal's error");
                }
            },
            [&] { walked = walkCount(raw); });
        std::printf("  %s: %s\n", c.pattern,
                    refused ? "refused" : QStringLiteral("answered, %1 nodes").arg(answered).toUtf8().constData());
        printMeasure(c.label, m, 1, 1e-3);
        check(walked == c.nodes, "the nodes the walk counted");
    }
}

// --- 5. the guard beside the query it lets through ---

void guardBesideTheQuery()
{
    std::printf("\n5. the guard alone beside pugixml evaluating the query it lets through, 300,000 <a x='i'>ti</a>\n"
                "   under one root; ours = the guard (detail::workWithinBound), floor = the evaluation\n");
    printHeader("ms a query");
    std::string text = "<r>";
    for (int i = 0; i < 300000; ++i) text += "<a x=\"" + std::to_string(i) + "\">t" + std::to_string(i) + "</a>";
    text += "</r>";
    pugi::xml_document raw;
    check(bool(raw.load_string(text.c_str())), "pugixml did not read the document");
    const pugi::xpath_node root(raw.document_element());
    for (const char *pattern : {"a[. = 't5']", "a[@x = ../@x]"}) {
        const msxml::detail::Translation t = msxml::detail::translate(QString::fromUtf8(pattern));
        const pugi::xpath_query query(t.xpath.toUtf8().constData());
        bool within = false;
        size_t found = 0;
        const Measure m = inTurns([&] { within = msxml::detail::workWithinBound(t.branches, root, 5e7); },
                                  [&] { found = query.evaluate_node_set(root).size(); });
        printMeasure(pattern, m, 1, 1e-3);
        check(within && found == (pattern[2] == '.' ? 1 : 0), "the guard lets it through, and its answer");
    }
}

// --- 6. the first node of a path ---

void firstNodeOfAPath()
{
    std::printf("\n6. selectSingleNode of a path of child steps, N rows parsed; floor: pugixml's own first node\n"
                "   (evaluate_node) on a parsed copy; 1,000 calls of each (20 where pugixml lists every row)\n");
    printHeader("us a call");
    for (const long n : {40000L, 300000L}) {
        QString text = QStringLiteral("<xml><rs:data>");
        for (long i = 0; i < n; ++i) text += QStringLiteral("<z:row id='%1' k='%2'/>").arg(i).arg(i % 3);
        text += QStringLiteral("</rs:data></xml>");
        const Document d = loaded(text);
        const Node root = d.documentElement();
        pugi::xml_document raw;
        check(parse(raw, text), "pugixml did not read the document");
        for (const char *pattern : {"rs:data/z:row", "rs:data/z:row[@k = 2]/@id"}) {
            const pugi::xpath_query query(xpathOf(pattern).c_str());
            const int calls = pattern[13] == '[' ? 20 : 1000;
            QString ours, floor;
            const Measure m = inTurns(
                [&] {
                    for (int i = 0; i < calls; ++i) ours = root.selectSingleNode(QString::fromUtf8(pattern)).xml();
                },
                [&] {
                    for (int i = 0; i < calls; ++i) {
                        const pugi::xpath_node x = query.evaluate_node(raw.document_element());
                        floor = x.attribute() ? QString::fromUtf8(x.attribute().value()) : QString::fromUtf8(x.node().name());
                    }
                });
            char label[64];
            std::snprintf(label, sizeof label, "N = %ld, %s", n, pattern[13] == '[' ? "[@k]/@id" : "z:row");
            printMeasure(label, m, calls, 1e-6);
            check(!ours.isEmpty() && !floor.isEmpty(), "a first node found");
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1) g_rounds = std::max(1, std::atoi(argv[1]));
    std::printf("xml_query_bench: selection patterns through the DOM beside raw pugixml evaluating the same XPath;\n"
                "medians of %d rounds, ours and the floor in turns; ratio = ours / floor in processor time, with the\n"
                "lowest and highest ratio of one round\n\n",
                g_rounds);
    const double start = bench::cpuSeconds(), startWall = wallSeconds();
    narrowBesideWide();
    changeThenQuery();
    farRowAndTheRest();
    refusals();
    guardBesideTheQuery();
    firstNodeOfAPath();
    std::printf("\nwhole run: %.1f s processor time, %.1f s on the clock\n", bench::cpuSeconds() - start,
                wallSeconds() - startWall);
    if (!g_same) std::printf("NOT THE SAME: an answer above differs from the floor's\n");
    return g_same ? 0 : 1;
}
