// The translation and the query budget against the plain form: what
// selectNodes and selectSingleNode give is what pugixml alone gives for the
// pattern with every position counted from the siblings and no budget, on
// generated patterns and documents, and on the shapes a budget that
// multiplied its walks refused.
#include "TreeSamples.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/testing/Growth.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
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

// What the plain form selects from the document or from its root, in
// document order.
QStringList plainAnswer(const pugi::xml_document &doc, bool fromRoot, const QString &pattern)
{
    const QString counted = msxml::translatePattern(pattern, msxml::PositionForm::Counted);
    pugi::xpath_variable_set vars;
    vars.set("n", 1.0);
    vars.set("s", "1");
    const pugi::xpath_query query(counted.toUtf8().constData(), &vars);
    const pugi::xpath_node context = fromRoot ? pugi::xpath_node(doc.document_element()) : pugi::xpath_node(doc);
    pugi::xpath_node_set set = query.evaluate_node_set(context);
    set.sort();
    QStringList out;
    for (const pugi::xpath_node &x : set) out << treesamples::whereInTree(x);
    return out;
}

// What the DOM gives: the list, the first node, or why it gave nothing.
struct Translated {
    QStringList nodes;
    QString first;
    QString refusal;
};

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

// Pairs: each document with several patterns, each pattern from the
// document and from its root.
constexpr unsigned kDocuments = 1500;
constexpr unsigned kPatternsPerDocument = 4;
constexpr unsigned kPairs = kDocuments * kPatternsPerDocument * 2;
// The processor time either form may take on one pair.
constexpr int kSecondsPerPair = 5;

struct Pair {
    unsigned document;
    unsigned pattern;
    bool fromRoot;
};

Pair pairAt(unsigned i) { return {i / (2 * kPatternsPerDocument), i / 2, i % 2 == 1}; }

// What the child running the pairs tells of each: first that the
// translation gave its answer, then how the plain form's compares.
enum class Outcome : char {
    Answered = 't',
    Same = '=',
    SameNodes = '+',  // the same, and not empty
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
void allowSeconds(int seconds)
{
    itimerval t{};
    t.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

[[noreturn]] void runPairs(unsigned from, int fd)
{
    try {
        unsigned loaded = UINT_MAX;
        std::unique_ptr<Document> dom;
        std::unique_ptr<pugi::xml_document> plain;
        for (unsigned i = from; i < kPairs; ++i) {
            const Pair p = pairAt(i);
            if (p.document != loaded) {
                const QString text = treesamples::generatedDocument(p.document);
                dom = std::make_unique<Document>(Document::create());
                if (!dom->loadXML(text)) ::_exit(3);
                plain = plainDocument(text);
                loaded = p.document;
            }
            const QString pattern = treesamples::PatternMaker(p.pattern).pattern();
            allowSeconds(kSecondsPerPair);
            const Translated t = translatedAnswer(*dom, p.fromRoot, pattern);
            send(fd, i, Outcome::Answered);
            allowSeconds(kSecondsPerPair);
            QStringList expected;
            bool same = false;
            try {
                expected = plainAnswer(*plain, p.fromRoot, pattern);
                same = agrees(t, expected);
            } catch (...) {
            }
            allowSeconds(0);
            send(fd, i, !same ? Outcome::Different : expected.isEmpty() ? Outcome::Same : Outcome::SameNodes);
        }
    } catch (...) {
        ::_exit(4);
    }
    ::_exit(0);
}

struct Tally {
    unsigned same = 0;
    unsigned selecting = 0;  // of those, the pairs that select something
    unsigned plainTooLong = 0;
    std::vector<unsigned> different;
    std::vector<unsigned> translationTooLong;
};

// Runs the pairs in children, each from where the one before ended: a pair
// whose plain form runs past its time ends the child, and is counted apart.
Tally runAllPairs()
{
    Tally tally;
    unsigned next = 0;
    while (next < kPairs) {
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
            runPairs(next, fds[1]);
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
            else ++tally.same;
            tally.selecting += r.outcome == Outcome::SameNodes;
            translated = false;
            current = r.pair + 1;
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (current >= kPairs) break;
        if (translated) ++tally.plainTooLong;
        else tally.translationTooLong.push_back(current);
        next = current + 1;
    }
    return tally;
}

QString describe(unsigned i)
{
    const Pair p = pairAt(i);
    const QString text = treesamples::generatedDocument(p.document);
    const QString pattern = treesamples::PatternMaker(p.pattern).pattern();
    QString out = QStringLiteral("%1 from the %2 of %3").arg(pattern, p.fromRoot ? u"root" : u"document", text.left(400));
    Document d = Document::create();
    if (!d.loadXML(text)) return out;
    const Translated t = translatedAnswer(d, p.fromRoot, pattern);
    out += QStringLiteral("\n  translated: %1 (first %2)%3").arg(t.nodes.join(u' '), t.first, t.refusal);
    try {
        out += QStringLiteral("\n  plain:      %1").arg(plainAnswer(*plainDocument(text), p.fromRoot, pattern).join(u' '));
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
    const Tally tally = runAllPairs();
    EXPECT_TRUE(tally.different.empty()) << tally.different.size() << " pairs differ, the first:\n"
                                         << describe(tally.different.front()).toStdString();
    EXPECT_TRUE(tally.translationTooLong.empty())
        << "the DOM ran past its time on " << describe(tally.translationTooLong.front()).toStdString();
    EXPECT_EQ(tally.same + tally.plainTooLong + tally.different.size() + tally.translationTooLong.size(), kPairs);
    EXPECT_LT(tally.plainTooLong, kPairs / 100);
    EXPECT_GT(tally.selecting, kPairs / 10) << "the patterns select nodes of the documents";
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
