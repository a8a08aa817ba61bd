// The translation and the query budget against the plain form: what
// selectNodes and selectSingleNode give is what pugixml alone gives for the
// pattern with every position counted from the siblings and no budget, on
// generated patterns and documents, and on the shapes a budget that
// multiplied its walks refused.
#include "TreeSamples.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/testing/Growth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unordered_map>
#include <unistd.h>
#include <vector>

using msxml::Document;
using msxml::Node;

namespace {

// Every pattern may use $n (a number) and $s (a text).
const msxml::Variables &boundVariables()
{
    static const msxml::Variables v{{"n", 1}, {"s", "1"}};
    return v;
}

// Where each node of a document stands (TreeSamples.h), found once for the
// document: the answers of a wide node are read in one pass, not by walking
// the siblings before each node.
class PlainPlaces {
public:
    explicit PlainPlaces(const pugi::xml_document &doc) { add(doc, QString()); }
    QString of(const pugi::xpath_node &x) const
    {
        const void *key = x.attribute() ? static_cast<const void *>(x.attribute().internal_object())
                                        : static_cast<const void *>(x.node().internal_object());
        const auto found = places_.find(key);
        return found != places_.end() ? found->second : treesamples::whereInTree(x);
    }

private:
    void add(const pugi::xml_node &n, const QString &where)
    {
        places_.emplace(n.internal_object(), where);
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            places_.emplace(a.internal_object(), where + u'@' + QString::fromUtf8(a.name()));
        int i = 0;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling(), ++i)
            add(c, where.isEmpty() ? QString::number(i) : where + u'.' + QString::number(i));
    }
    std::unordered_map<const void *, QString> places_;
};

// The same for the DOM: every node's handle held, so a query's answers are
// the handles listed here.
class DomPlaces : Node {
public:
    explicit DomPlaces(const Node &document) { add(document, QString()); }
    QString of(const Node &n) const
    {
        const auto found = places_.find(key(n));
        return found != places_.end() ? found->second : treesamples::whereInDom(n);
    }

private:
    static const void *key(const Node &n) { return &(n.*(&DomPlaces::impl))(); }
    void add(const Node &n, const QString &where)
    {
        held_.push_back(n);
        places_.emplace(key(n), where);
        if (n.nodeType() == msxml::NodeType::Element) {
            const msxml::NamedNodeMap attributes = n.attributes();
            for (int32_t i = 0; i < attributes.length(); ++i) {
                const Node a = attributes.item(i);
                held_.push_back(a);
                places_.emplace(key(a), where + u'@' + a.nodeName());
            }
        }
        int i = 0;
        for (Node c = n.firstChild(); c; c = c.nextSibling(), ++i)
            add(c, where.isEmpty() ? QString::number(i) : where + u'.' + QString::number(i));
    }
    std::vector<Node> held_;
    std::unordered_map<const void *, QString> places_;
};

// A context: the positions among the children from the document down (none:
// the document itself).
using Place = std::vector<int>;

// An element `depth` levels below the document (or as deep as the document
// goes), chosen by `seed` among the elements of each level.
Place placeAt(const pugi::xml_document &doc, unsigned depth, unsigned seed)
{
    treesamples::Draw draw(seed);
    Place place;
    pugi::xml_node n = doc;
    for (unsigned level = 0; level < depth; ++level) {
        std::vector<std::pair<int, pugi::xml_node>> elements;
        int i = 0;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling(), ++i)
            if (c.type() == pugi::node_element) elements.emplace_back(i, c);
        if (elements.empty()) break;
        const auto &chosen = elements[level == 0 ? 0 : draw.below(unsigned(elements.size()))];
        place.push_back(chosen.first);
        n = chosen.second;
    }
    return place;
}

pugi::xml_node plainNodeAt(const pugi::xml_document &doc, const Place &place)
{
    pugi::xml_node n = doc;
    for (const int i : place) {
        n = n.first_child();
        for (int k = 0; k < i; ++k) n = n.next_sibling();
    }
    return n;
}

Node domNodeAt(const Document &d, const Place &place)
{
    Node n = d;
    for (const int i : place) n = n.childNodes().item(i);
    return n;
}

// The XPath with every predicate evaluated and then taken as true: what the
// guard counts (it cannot know a predicate's value before the query runs).
QString everyPredicateTrue(const QString &xpath)
{
    QString out;
    QChar quote;
    for (const QChar c : xpath) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') quote = c;
        if (c == u']') out += QStringLiteral(") or true()");
        out += c;
        if (c == u'[') out += u'(';
    }
    return out;
}

// What the plain form selects from the context, in document order.
QStringList plainAnswer(const pugi::xml_document &doc, const Place &place, const QString &pattern,
                        const PlainPlaces *places = nullptr, bool predicatesTrue = false)
{
    QString counted = msxml::translatePattern(pattern, msxml::PositionForm::Counted);
    if (predicatesTrue) counted = everyPredicateTrue(counted);
    pugi::xpath_variable_set vars;
    vars.set("n", 1.0);
    vars.set("s", "1");
    const pugi::xpath_query query(counted.toUtf8().constData(), &vars);
    pugi::xpath_node_set set = query.evaluate_node_set(pugi::xpath_node(plainNodeAt(doc, place)));
    set.sort();
    QStringList out;
    for (const pugi::xpath_node &x : set) out << (places ? places->of(x) : treesamples::whereInTree(x));
    return out;
}

QStringList plainAnswer(const pugi::xml_document &doc, bool fromRoot, const QString &pattern)
{
    return plainAnswer(doc, fromRoot ? placeAt(doc, 1, 0) : Place(), pattern);
}

// What the DOM gives: the list, the first node, or why it gave nothing.
struct Translated {
    QStringList nodes;
    QString first;
    QString refusal;
};

Translated translatedAnswer(const Document &d, const Place &place, const QString &pattern,
                            const DomPlaces *places = nullptr)
{
    const Node context = domNodeAt(d, place);
    auto where = [&](const Node &n) { return places ? places->of(n) : treesamples::whereInDom(n); };
    Translated t;
    try {
        for (const Node &n : context.selectNodes(pattern, boundVariables()).toVector()) t.nodes << where(n);
        if (const Node first = context.selectSingleNode(pattern, boundVariables())) t.first = where(first);
    } catch (const vb::Error &e) {
        t.refusal = e.description();
    }
    return t;
}

Translated translatedAnswer(const Document &d, bool fromRoot, const QString &pattern)
{
    const Node context = fromRoot ? d.documentElement() : Node(d);
    Translated t;
    try {
        for (const Node &n : context.selectNodes(pattern, boundVariables()).toVector())
            t.nodes << treesamples::whereInDom(n);
        if (const Node first = context.selectSingleNode(pattern, boundVariables())) t.first = treesamples::whereInDom(first);
    } catch (const vb::Error &e) {
        t.refusal = e.description();
    }
    return t;
}

bool agrees(const Translated &t, const QStringList &plain)
{
    return t.refusal.isEmpty() && t.nodes == plain && t.first == plain.value(0);
}

std::unique_ptr<pugi::xml_document> plainDocument(const QString &text)
{
    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_string(text.toUtf8().constData(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi);
    return doc;
}

// The processor time the DOM may take on one pair: what the guard lets
// through takes at most about a second, so a pair past this ran a walk the
// guard should have refused (counted apart, whatever the plain form took).
// The address sanitizer runs each visit several times slower.
constexpr int kSecondsPerPair = qebtest::kAddressSanitizer ? 6 : 2;
// A refusal where the plain form, every predicate taken as true, took less
// than this is a fault: about a hundred thousand node visits.
constexpr long long kCheapPlainMicros = 2000;

// A set of pairs of a document, a pattern and a context in it.
struct PairSource {
    unsigned pairs;
    unsigned (*documentOf)(unsigned pair);  // consecutive pairs share a document
    QString (*documentText)(unsigned document);
    QString (*patternOf)(unsigned pair);
    Place (*contextOf)(unsigned pair, const pugi::xml_document &doc);
    int plainMillis;  // the processor time the plain form may take on one pair
    // A refusal stands where the plain form with every predicate taken as
    // true took at least kCheapPlainMicros (or past its time); otherwise
    // every refusal is a difference.
    bool costlyMayBeRefused;
};

// The first pairs: each document with several patterns, each pattern from
// the document and from its root.
constexpr unsigned kDocuments = 1500;
constexpr unsigned kPatternsPerDocument = 4;

const PairSource kSmallPairs{
    kDocuments * kPatternsPerDocument * 2,
    [](unsigned i) { return i / (2 * kPatternsPerDocument); },
    [](unsigned document) { return treesamples::generatedDocument(document); },
    [](unsigned i) { return treesamples::PatternMaker(i / 2).pattern(); },
    [](unsigned i, const pugi::xml_document &doc) { return i % 2 == 1 ? placeAt(doc, 1, 0) : Place(); },
    5000,
    false,
};

// The pattern with its union's branches in the other order.
QString swapped(const QString &pattern)
{
    QStringList branches = pattern.split(QStringLiteral(" | "));
    std::reverse(branches.begin(), branches.end());
    return branches.join(QStringLiteral(" | "));
}

// Documents with one wide node beside narrow ones, patterns that also
// compare node sets and elements' string values, each from contexts at
// every depth, a union's branches in either order.
constexpr unsigned kWideDocuments = 70;
constexpr unsigned kWidePatterns = 5;
constexpr unsigned kWideDepths = 4;  // the document, its root, and two levels below
constexpr unsigned kWidePairsPerDocument = kWidePatterns * 2 * kWideDepths;

const PairSource kWidePairs{
    kWideDocuments * kWidePairsPerDocument,
    [](unsigned i) { return i / kWidePairsPerDocument; },
    [](unsigned document) { return treesamples::generatedWideDocument(document); },
    [](unsigned i) {
        const QString p = treesamples::PatternMaker(100000 + i / (2 * kWideDepths), true).pattern();
        return (i / kWideDepths) % 2 == 1 ? swapped(p) : p;
    },
    [](unsigned i, const pugi::xml_document &doc) { return placeAt(doc, i % kWideDepths, i); },
    // A pair whose plain form runs longer tells nothing the others do not,
    // and ends its child; the time goes on the comparisons that do end.
    500,
    true,
};

// What the child running the pairs tells of each: first that the
// translation gave its answer, then how the plain form's compares.
enum class Outcome : char {
    Answered = 't',
    Same = '=',
    SameNodes = '+',  // the same, and not empty
    Refused = 'r',    // refused where the plain form took long
    Different = '!',
};

struct Report {
    uint32_t pair;
    Outcome outcome;
};

void send(int fd, uint32_t pair, Outcome outcome)
{
    const Report r{pair, outcome};
    if (::write(fd, &r, sizeof r) != ssize_t(sizeof r)) ::_exit(2);
}

// A run over the processor time given ends the child (SIGVTALRM).
void allowMillis(int millis)
{
    itimerval t{};
    t.it_value.tv_sec = millis / 1000;
    t.it_value.tv_usec = (millis % 1000) * 1000;
    ::setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

[[noreturn]] void runPairs(const PairSource &source, unsigned from, unsigned to, int fd)
{
    try {
        unsigned loaded = UINT_MAX;
        std::unique_ptr<Document> dom;
        std::unique_ptr<pugi::xml_document> plain;
        std::unique_ptr<DomPlaces> domPlaces;
        std::unique_ptr<PlainPlaces> plainPlaces;
        for (unsigned i = from; i < to; ++i) {
            const unsigned document = source.documentOf(i);
            if (document != loaded) {
                const QString text = source.documentText(document);
                domPlaces.reset();
                dom = std::make_unique<Document>(Document::create());
                if (!dom->loadXML(text)) ::_exit(3);
                plain = plainDocument(text);
                domPlaces = std::make_unique<DomPlaces>(*dom);
                plainPlaces = std::make_unique<PlainPlaces>(*plain);
                loaded = document;
            }
            const QString pattern = source.patternOf(i);
            const Place place = source.contextOf(i, *plain);
            allowMillis(kSecondsPerPair * 1000);
            const Translated t = translatedAnswer(*dom, place, pattern, domPlaces.get());
            send(fd, i, Outcome::Answered);
            allowMillis(source.plainMillis);
            QStringList expected;
            Outcome outcome = Outcome::Different;
            try {
                expected = plainAnswer(*plain, place, pattern, plainPlaces.get());
                if (agrees(t, expected)) outcome = expected.isEmpty() ? Outcome::Same : Outcome::SameNodes;
            } catch (...) {
            }
            allowMillis(0);
            if (outcome == Outcome::Different && !t.refusal.isEmpty() && source.costlyMayBeRefused) {
                // Refused: the plain form's work with every predicate true
                // is what the guard counts; taking long, it stands.
                allowMillis(100);  // past it, the child ends: counted with the plain form past its time
                const long long start = qebtest::ownCpuMicros();
                try {
                    plainAnswer(*plain, place, pattern, nullptr, true);
                } catch (...) {
                }
                allowMillis(0);
                if (qebtest::ownCpuMicros() - start >= kCheapPlainMicros) outcome = Outcome::Refused;
            }
            send(fd, i, outcome);
        }
    } catch (...) {
        ::_exit(4);
    }
    ::_exit(0);
}

struct Tally {
    unsigned same = 0;
    unsigned selecting = 0;  // of those, the pairs that select something
    unsigned refused = 0;    // refused where the plain form took long
    unsigned plainTooLong = 0;
    std::vector<unsigned> different;
    std::vector<unsigned> translationTooLong;
};

// Runs the pairs from `from` to `to` in children, each from where the one
// before ended: a pair whose plain form runs past its time ends the child,
// and is counted apart.
Tally runAllPairs(const PairSource &source, unsigned from, unsigned to)
{
    Tally tally;
    unsigned next = from;
    while (next < to) {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return tally;
        }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            rlimit lim{rlim_t(600), rlim_t(601)};
            ::setrlimit(RLIMIT_CPU, &lim);
            runPairs(source, next, to, fds[1]);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            ADD_FAILURE() << "no child";
            return tally;
        }
        unsigned current = next;
        bool translated = false;
        Report r{};
        while (true) {
            const ssize_t got = ::read(fds[0], &r, sizeof r);
            if (got < 0 && errno == EINTR) continue;
            if (got != ssize_t(sizeof r)) break;
            if (r.outcome == Outcome::Answered) {
                current = r.pair;
                translated = true;
                continue;
            }
            if (r.outcome == Outcome::Different) tally.different.push_back(r.pair);
            else if (r.outcome == Outcome::Refused) ++tally.refused;
            else ++tally.same;
            tally.selecting += r.outcome == Outcome::SameNodes;
            translated = false;
            current = r.pair + 1;
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (current >= to) break;
        if (translated) ++tally.plainTooLong;
        else tally.translationTooLong.push_back(current);
        next = current + 1;
    }
    return tally;
}

QString describe(const PairSource &source, unsigned i)
{
    const QString text = source.documentText(source.documentOf(i));
    const QString pattern = source.patternOf(i);
    const std::unique_ptr<pugi::xml_document> plain = plainDocument(text);
    const Place place = source.contextOf(i, *plain);
    QStringList at;
    for (const int k : place) at << QString::number(k);
    QString out = QStringLiteral("%1 from [%2] of %3").arg(pattern, at.join(u'.'), text.left(400));
    Document d = Document::create();
    if (!d.loadXML(text)) return out;
    const Translated t = translatedAnswer(d, place, pattern);
    out += QStringLiteral("\n  translated: %1 (first %2)%3").arg(t.nodes.mid(0, 40).join(u' '), t.first, t.refusal);
    try {
        out += QStringLiteral("\n  plain:      %1").arg(plainAnswer(*plain, place, pattern).mid(0, 40).join(u' '));
    } catch (const pugi::xpath_exception &e) {
        out += QStringLiteral("\n  plain: %1").arg(QString::fromUtf8(e.what()));
    }
    return out;
}

}  // namespace

// Unions, paths from the root and "//", parent and root paths inside
// predicates, numeric predicates and variables, several positions on one
// step: wherever the plain form ends within its time, the DOM gives the
// same nodes, and refuses none of them (the documents are small, so a
// refusal is an estimate that multiplies what it should add).
TEST(PatternReference, GeneratedPatternsSelectWhatThePlainFormSelects)
{
    const unsigned pairs = kSmallPairs.pairs;
    const Tally tally = runAllPairs(kSmallPairs, 0, kSmallPairs.pairs);
    EXPECT_TRUE(tally.different.empty()) << tally.different.size() << " pairs differ, the first:\n"
                                         << describe(kSmallPairs, tally.different.front()).toStdString();
    EXPECT_TRUE(tally.translationTooLong.empty())
        << "the DOM ran past its time on " << describe(kSmallPairs, tally.translationTooLong.front()).toStdString();
    EXPECT_EQ(tally.same + tally.plainTooLong + tally.different.size() + tally.translationTooLong.size(), pairs);
    EXPECT_LT(tally.plainTooLong, pairs / 100);
    EXPECT_GT(tally.selecting, pairs / 10) << "the patterns select nodes of the documents";
}

// One wide node (1 to 20,000 children) beside narrow ones, contexts at every
// depth, a union's branches in either order, node sets and elements' string
// values compared: the guard goes by what the query reaches from its
// context, so it refuses nothing the plain form answers cheaply, and the
// answers are the plain form's wherever it ends within its time.
namespace {

// The wide pairs of one part of the documents: the parts run as tests of
// their own, side by side.
void checkWidePairs(unsigned fromDocument, unsigned toDocument)
{
    const unsigned from = fromDocument * kWidePairsPerDocument;
    const unsigned to = toDocument * kWidePairsPerDocument;
    const unsigned pairs = to - from;
    const Tally tally = runAllPairs(kWidePairs, from, to);
    EXPECT_TRUE(tally.different.empty()) << tally.different.size() << " pairs differ, the first:\n"
                                         << describe(kWidePairs, tally.different.front()).toStdString();
    EXPECT_TRUE(tally.translationTooLong.empty())
        << "the DOM ran past its time on " << describe(kWidePairs, tally.translationTooLong.front()).toStdString();
    EXPECT_EQ(tally.same + tally.refused + tally.plainTooLong + tally.different.size() + tally.translationTooLong.size(),
              pairs);
    EXPECT_LT(tally.plainTooLong + tally.refused, pairs / 15);
    EXPECT_GT(tally.selecting, pairs / 10) << "the patterns select nodes of the documents";
    std::printf("wide pairs: %u the same (%u selecting), %u refused where the plain form took long, %u plain past its time\n",
                tally.same, tally.selecting, tally.refused, tally.plainTooLong);
}

}  // namespace

TEST(PatternReference, WideNodesBesideNarrowOnesAnswerAsThePlainFormInTheFirstHalf) { checkWidePairs(0, kWideDocuments / 2); }

TEST(PatternReference, WideNodesBesideNarrowOnesAnswerAsThePlainFormInTheSecondHalf)
{
    checkWidePairs(kWideDocuments / 2, kWideDocuments);
}

namespace {

// n elements a under the root, then one c.
QString siblingsThenC(int n) { return QStringLiteral("<r>") + QStringLiteral("<a/>").repeated(n) + QStringLiteral("<c/></r>"); }

// n elements under the root, a and b in turn.
QString alternating(int n)
{
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < n; ++i) text += i % 2 == 0 ? QStringLiteral("<a/>") : QStringLiteral("<b/>");
    return text + QStringLiteral("</r>");
}

}  // namespace

// Walks inside predicates counted once for each node tested, the branches of
// a union added: cheap queries over a few hundred or thousand siblings are
// answered, as the plain form answers them, each within a second.
TEST(PatternReference, WalksInsidePredicatesAreCountedOnceAndUnionsAdded)
{
    const struct {
        const char *pattern;
        QString (*document)(int n);
        int n;
    } cases[] = {
        {"a[//c]", siblingsThenC, 280},
        {"a[//c]", siblingsThenC, 4000},
        {"a[../b] | b[../a]", alternating, 300},
        {"a[../b] | b[../a]", alternating, 4400},
        {"//a[index()>0][end()] | //b[index()>0][end()]", alternating, 250},
        {"//a[index()>0][end()] | //b[index()>0][end()]", alternating, 1500},
        {"a[../b][index()>0][end()] | b[../a][@x or 1][end()]", alternating, 1000},
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString text = c.document(c.n);
        Document d = Document::create();
        ASSERT_TRUE(d.loadXML(text));
        const QStringList plain = plainAnswer(*plainDocument(text), true, pattern);
        const Translated t = translatedAnswer(d, true, pattern);
        EXPECT_TRUE(agrees(t, plain)) << c.pattern << " over " << c.n << ": " << t.refusal.toStdString() << " "
                                      << t.nodes.size() << " nodes, the plain form " << plain.size();
        EXPECT_FALSE(plain.isEmpty()) << c.pattern;
        const long long used = qebtest::forkedCpuMicros(
            [&] {
                if (d.documentElement().selectNodes(pattern).length() != plain.size()) std::_Exit(1);
            },
            10);
        EXPECT_GE(used, 0) << c.pattern << " over " << c.n;
        EXPECT_LT(used, 1000000) << c.pattern << " over " << c.n << ": " << used << " us of processor time";
    }
}

// A parent or root path inside a predicate, tested on a few nodes beside a
// node of 50,000 children: the guard goes by what the query reaches, so
// each is answered as the plain form answers it, within a second.
TEST(PatternReference, NarrowNodesBesideAWideOneAreAnswered)
{
    const QString text = QStringLiteral("<r><w>") + QStringLiteral("<x/>").repeated(50000) + QStringLiteral("</w><n>")
                         + QStringLiteral("<a/>").repeated(5) + QStringLiteral("<b/></n></r>");
    Document d = Document::create();
    ASSERT_TRUE(d.loadXML(text));
    const std::unique_ptr<pugi::xml_document> plainDoc = plainDocument(text);
    const DomPlaces domPlaces(d);
    const PlainPlaces plainPlaces(*plainDoc);
    const Place root = placeAt(*plainDoc, 1, 0);
    for (const char *p : {"n/a[../b]", "n/a[/r/n]", "n/a[../../w]", "n/a[../a]", "n/a[../b][end()]", "w/x[../../n]"}) {
        const QString pattern = QString::fromUtf8(p);
        const QStringList plain = plainAnswer(*plainDoc, root, pattern, &plainPlaces);
        const Translated t = translatedAnswer(d, root, pattern, &domPlaces);
        EXPECT_TRUE(agrees(t, plain)) << p << ": " << t.refusal.toStdString() << " " << t.nodes.size()
                                      << " nodes, the plain form " << plain.size();
        EXPECT_FALSE(plain.isEmpty()) << p;
        const long long used = qebtest::forkedCpuMicros(
            [&] {
                if (d.documentElement().selectNodes(pattern).length() != plain.size()) std::_Exit(1);
            },
            10);
        EXPECT_GE(used, 0) << p;
        EXPECT_LT(used, 1000000) << p << ": " << used << " us of processor time";
    }
}
