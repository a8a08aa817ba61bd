// Queries by position (x[n], index(), end()): the answers the counted form
// gives (every node counting the siblings before it), on small documents of
// varied shapes, and the same answers in one walk over 50,000 siblings.
#include "TreeSamples.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/testing/Growth.h"
#include "platform/vb/Error.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <cstdlib>
#include <map>
#include <memory>

using msxml::Document;
using msxml::Node;

namespace {

using treesamples::whereInDom;
using treesamples::whereInTree;

// A small document of its own for each seed: elements a (with and without
// x), b, comments, text and processing instructions between them, some a
// holding children of their own.
QString smallDocument(unsigned seed)
{
    treesamples::Draw draw(seed);
    auto next = [&draw](unsigned below) { return draw.below(below); };
    std::function<QString(int)> children = [&](int level) {
        QString out;
        const unsigned count = next(level == 0 ? 12 : 6);
        for (unsigned i = 0; i < count; ++i) {
            switch (next(7)) {
            case 0: out += QStringLiteral("<b/>"); break;
            case 1: out += QStringLiteral("<!--c-->"); break;
            case 2: out += QStringLiteral("t"); out += QStringLiteral("<b/>"); break;
            case 3: out += QStringLiteral("<?p d?>"); break;
            case 4: out += QStringLiteral("<a/>"); break;
            default:
                out += QStringLiteral("<a x='%1'>").arg(next(3));
                if (level < 2) out += children(level + 1);
                out += QStringLiteral("</a>");
            }
        }
        return out;
    };
    return QStringLiteral("<r>") + children(0) + QStringLiteral("</r>");
}

}  // namespace

// What the one-pass form selects is what the counted form selects, pattern
// by pattern on documents of many shapes, from the document and from its
// root, as a list and as the first node.
TEST(Positions, TakenInOneWalkTheyGiveTheCountedAnswers)
{
    const char *const patterns[] = {
        "r/a[0]", "r/a[5]", "r/a[end()]", "r/a[index()=3]", "r/a[@x][2]", "//a[1]", "a[0]", "a[2]/a[end()]",
        "*[2]", "r/node()[3]", "//text()[0]", "//comment()[end()]", "//pi()[0]", "//*[index()=0]",
        "//a[index()>1][index()<4]", "//a[@x][end()]", "//a[index()='2']", "//a[index()=2 and @x]",
        "//a[@x='1' and index()=2]", "//a[@x][index()=1][0]", "//a[(index()=1 or index()=3)]",
        "//a[a[end()]]", "//a[a[@x][0][@x='2']]", "//*[end()][0]", "r/a[0] | r/b[end()]", "//a[end()]/a[0]",
        "//a[@x=1][@x][end()]", "//a[index()=0]/../b[0]", "//a[. = 't'][0]", "//*[index() $ge$ 2][end()]",
    };
    int compared = 0;
    for (unsigned seed = 0; seed < 40; ++seed) {
        const QString text = smallDocument(seed);
        Document d = Document::create();
        ASSERT_TRUE(d.loadXML(text)) << text.toStdString();
        pugi::xml_document reference;
        ASSERT_TRUE(reference.load_string(text.toUtf8().constData(),
                                          pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
        for (const bool fromRoot : {false, true}) {
            const Node context = fromRoot ? d.documentElement() : Node(d);
            const pugi::xml_node referenceContext = fromRoot ? reference.document_element() : reference.root();
            for (const char *p : patterns) {
                const QString pattern = QString::fromUtf8(p);
                const QString counted = msxml::translatePattern(pattern, msxml::PositionForm::Counted);
                pugi::xpath_node_set selected = referenceContext.select_nodes(counted.toUtf8().constData());
                selected.sort();
                QStringList expected;
                for (const pugi::xpath_node &x : selected) expected << whereInTree(x);
                QStringList got;
                for (const Node &n : context.selectNodes(pattern).toVector()) got << whereInDom(n);
                EXPECT_EQ(got, expected) << p << " in " << text.toStdString();
                const Node first = context.selectSingleNode(pattern);
                EXPECT_EQ(first ? whereInDom(first) : QString(), expected.value(0)) << p << " in " << text.toStdString();
                compared += expected.size();
            }
        }
    }
    EXPECT_GT(compared, 1000) << "the documents hold what the patterns ask for";
}

// A predicate whose value is, or may be, a number is XPath's own test of the
// position among the nodes let through so far: a position asked for after
// it is counted, and nothing moves across it. A text, a comparison and a
// path are only true or false, and a position moves across them.
TEST(Positions, ANumberKeepsItsPlaceAmongThePredicates)
{
    Document d = Document::create();
    ASSERT_TRUE(d.loadXML(QStringLiteral("<r><a id='0'/><a id='1' x='1'/><a id='2'/></r>")));
    const Node root = d.documentElement();
    const struct {
        const char *pattern;
        msxml::Variables vars;
        const char *ids;
    } cases[] = {
        {"a[(1)][end()]", {}, ""},
        {"a[1.0][index()>1]", {}, ""},
        {"a[1.0][index()=0]", {}, "0"},
        {"a[(3)][end()]", {}, "2"},
        {"a[2.0][0]", {}, ""},
        {"a[-1][end()]", {}, ""},
        {"a[$v][end()]", {{"v", 1}}, ""},
        {"a[($v)][end()]", {{"v", 3}}, "2"},
        {"a[$v][end()]", {{"v", "1"}}, "2"},  // a text: true for every node
        {"a[@x][(1)][index()=1]", {}, "1"},
        {"a['t'][end()]", {}, "2"},
        {"a[@x or @id=2][(@id)][end()]", {}, "2"},
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        QStringList got;
        for (const Node &n : root.selectNodes(pattern, c.vars).toVector()) got << n.getAttribute(QStringLiteral("id")).asString();
        EXPECT_EQ(got.join(u','), QString::fromUtf8(c.ids)) << c.pattern;
        const Node first = root.selectSingleNode(pattern, c.vars);
        EXPECT_EQ(first ? first.getAttribute(QStringLiteral("id")).asString() : QString(), got.value(0)) << c.pattern;
    }
}

namespace {

// n elements a under one root, each with its number in id and x (but the
// first, which has no x), with an element, a comment and a text between
// every two.
std::shared_ptr<Document> siblings(long long n)
{
    static std::map<long long, std::shared_ptr<Document>> made;
    auto &d = made[n];
    if (d) return d;
    QString text = QStringLiteral("<r>");
    text.reserve(qsizetype(n) * 40);
    for (long long i = 0; i < n; ++i) {
        if (i == 0) text += QStringLiteral("<a id='0'/>");
        else text += QStringLiteral("<a id='%1' x='%1'/>").arg(i);
        text += QStringLiteral("<b/><!--c-->t");
    }
    text += QStringLiteral("</r>");
    d = std::make_shared<Document>(Document::create());
    EXPECT_TRUE(d->loadXML(text));
    return d;
}

struct Sized {
    std::shared_ptr<Document> doc;
    long long n = 0;
};

struct PositionCase {
    const char *pattern;
    long long (*expected)(long long n);  // the id of the one node selected
    int repeats;                         // enough to measure the growth at a small size
};

const PositionCase kPositionCases[] = {
    {"a[0]", [](long long) { return 0LL; }, 6400},
    {"a[5]", [](long long) { return 5LL; }, 6400},
    {"a[end()]", [](long long n) { return n - 1; }, 6400},
    {"a[index()=3]", [](long long) { return 3LL; }, 1600},
    {"a[@x][2]", [](long long) { return 2LL; }, 6400},  // the third a, which has an x: not the third with an x
    {"//a[1]", [](long long) { return 1LL; }, 1600},
};

// The query selects exactly the node expected, as a list and as the first.
bool answers(const Document &d, const PositionCase &c, long long n)
{
    const Node root = d.documentElement();
    const QString pattern = QString::fromUtf8(c.pattern);
    const QString id = QString::number(c.expected(n));
    const msxml::NodeList all = root.selectNodes(pattern);
    const Node first = root.selectSingleNode(pattern);
    return all.length() == 1 && all.item(0).getAttribute(QStringLiteral("id")).asString() == id && first == all.item(0);
}

}  // namespace

TEST(Positions, AnswerAtFiftyThousandSiblingsInOneWalk)
{
    constexpr long long kSiblings = 50000;
    const std::shared_ptr<Document> d = siblings(kSiblings);
    for (const PositionCase &c : kPositionCases) {
        const long long start = qebtest::ownCpuMicros();
        bool ok = false;
        try {
            ok = answers(*d, c, kSiblings);
        } catch (const vb::Error &e) {
            ADD_FAILURE() << c.pattern << ": " << e.description().toStdString();
        }
        const long long used = qebtest::ownCpuMicros() - start;
        EXPECT_TRUE(ok) << c.pattern;
        EXPECT_LT(used, 1000000) << c.pattern << ": " << used << " us of processor time";
    }
    // The small-document answers of the same queries.
    const std::shared_ptr<Document> small = siblings(8);
    for (const PositionCase &c : kPositionCases) EXPECT_TRUE(answers(*small, c, 8)) << c.pattern;

    // Sizes where a query's node sets stay small beside the processor's caches
    // and the allocator's reuse: the growth of the work, not of the memory's
    // latency (the 50,000 above shows the size).
    qebtest::GrowthOptions opt;
    opt.maxN = 250;
    opt.runs = 7;
    for (const PositionCase &c : kPositionCases) {
        const qebtest::Growth g = qebtest::measureGrowth(
            std::string("position query ") + c.pattern,
            qebtest::forkedGrowth<Sized>([](long long n) { return Sized{siblings(n), n}; },
                                         [&c](const Sized &s) {
                                             try {
                                                 for (int i = 0; i < c.repeats; ++i)
                                                     if (!answers(*s.doc, c, s.n)) std::_Exit(1);
                                             } catch (...) {
                                                 std::_Exit(1);  // the child ends here, whatever went wrong
                                             }
                                         }),
            250, opt);
        EXPECT_TRUE(g.ok) << g.report;
    }
}
