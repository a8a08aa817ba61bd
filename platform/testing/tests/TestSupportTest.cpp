// What every test program can rely on: failure messages that show Qt's texts
// as text, and a home of its own, made afresh for each run, in the C.UTF-8
// locale.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "platform/testing/Growth.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Where measured work leaves its result, so the compiler keeps the work.
volatile long long sink = 0;

// The printers are found although this file does not include them.
TEST(Printers, ShowQtTextsAsEscapedUtf8)
{
    using ::testing::PrintToString;
    struct Case {
        std::string printed, expected;
    };
    const QChar highHalf(char16_t(0xD83D));
    for (const Case &c : {
             Case{PrintToString(QStringLiteral("澄屿8800 帐目")), "\"澄屿8800 帐目\""},
             Case{PrintToString(QString()), "\"\""},
             Case{PrintToString(QStringLiteral("note\r\r\r\n\t\"a\\b\"")), "\"note\\r\\r\\r\\n\\t\\\"a\\\\b\\\"\""},
             // A character beyond the basic plane stays whole; a lone half
             // and the control characters show as their code.
             Case{PrintToString(QString::fromUtf8("\xF0\x9F\x98\x80") + highHalf + QChar(u'\0') + QChar(u'\x7f')),
                  "\"\xF0\x9F\x98\x80\\uD83D\\u0000\\u007F\""},
             Case{PrintToString(QChar(u'帐')), "\"帐\""},
             Case{PrintToString(QStringList{QStringLiteral("甲"), QStringLiteral("乙")}), "{ \"甲\", \"乙\" }"},
             Case{PrintToString(QByteArray("\xD7\xA8" "a\"\\\0z", 7)), "\"\\xD7\\xA8a\\\"\\\\\\x00z\""},
             Case{PrintToString(QVariant(5)), "QVariant(int, \"5\")"},
             Case{PrintToString(QVariant(QStringLiteral("帐"))), "QVariant(QString, \"帐\")"},
             Case{PrintToString(QVariant(QByteArray("\x81"))), "QVariant(QByteArray, \"\\x81\")"},
             Case{PrintToString(QVariant()), "QVariant()"},
         })
        EXPECT_EQ(c.printed, c.expected);
}

TEST(Printers, AFailingComparisonNamesBothTexts)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("帐目甲"), QStringLiteral("帐目乙")), "\"帐目乙\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("a"), QByteArray("\xB0")), "\"\\xB0\"");
}

// The folders a test may touch, all inside the test's own home; made afresh,
// so a file left by the last run is gone (this test leaves one on purpose).
TEST(Environment, EveryTestRunsInAFreshHomeOfItsOwnInTheCLocale)
{
    EXPECT_EQ(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));

    const QString home = qEnvironmentVariable("QEB_TEST_HOME");
    ASSERT_FALSE(home.isEmpty()) << "run through CTest";
    EXPECT_TRUE(QFileInfo(home).isAbsolute());
    EXPECT_EQ(QFileInfo(home).fileName(), QStringLiteral("qeb_testing_tests"));
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(home).canonicalFilePath());

    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "QEB_REGISTRY_DIR"}) {
        SCOPED_TRACE(name);
        const QString folder = qEnvironmentVariable(name);
        EXPECT_EQ(QFileInfo(folder).absolutePath(), home);
        ASSERT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QFile left(folder + QStringLiteral("/left by the last run"));
        EXPECT_TRUE(left.open(QIODevice::WriteOnly));
    }

    // The runtime folder is the user's alone, as a session's is.
    struct stat st {};
    ASSERT_EQ(stat(qgetenv("XDG_RUNTIME_DIR").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

}  // namespace

// The growth check passes work linear in its input and fails work on a pair
// of counts, whether that ends within its limit or is stopped at it.
TEST(Growth, LinearWorkPassesAndWorkOnAPairOfCountsFails)
{
    using Input = std::vector<int>;
    auto make = [](long long n) { return Input(std::size_t(n), 1); };
    const qebtest::Growth linear = qebtest::measureGrowth(
        "linear", qebtest::forkedGrowth<Input>(make, [](const Input &v) {
            // Work on each entry, not a stream through memory: a stream's
            // time per entry changes where the input outgrows the caches.
            unsigned long long s = 0;
            for (int x : v)
                for (int k = 0; k < 16; ++k) s = s * 6364136223846793005ULL + unsigned(x + k);
            sink = (long long)s;
        }),
        1000);
    EXPECT_TRUE(linear.ok) << linear.report;
    EXPECT_GT(linear.n, 1000) << "n is scaled until the work is measurable";

    const qebtest::Growth square = qebtest::measureGrowth(
        "square", qebtest::forkedGrowth<Input>(make, [](const Input &v) {
            // A chain of steps on each pair, as the linear work's on each
            // entry: a vectorized sum through memory reads well under the
            // square where the input outgrows a cache between n and 4n.
            unsigned long long s = 0;
            for (std::size_t i = 0; i < v.size(); ++i)
                for (std::size_t j = 0; j < i; ++j) s = s * 6364136223846793005ULL + unsigned(v[i] ^ v[j]);
            sink = (long long)s;
        }),
        100);
    EXPECT_FALSE(square.ok) << square.report;
    // Over the bound by far, or stopped at the limit set past it.
    EXPECT_TRUE(square.ratio > 10.0 || square.largeEnd == qebtest::WorkEnd::Killed) << square.report;

    // Work that never ends at 4n is stopped at its processor-time limit.
    qebtest::GrowthOptions once;
    once.minMillis = 0;  // measured at n as given
    once.runs = 1;
    const qebtest::Growth stuck = qebtest::measureGrowth(
        "stuck", [](long long n, int limit) {
            return qebtest::forkedRun([n] {
                long long s = 0;
                for (long long i = 0; n > 1000 || i < 100000000; ++i) s += i ^ (s >> 3);
                sink = s;
            }, limit);
        },
        1000, once);
    EXPECT_FALSE(stuck.ok) << stuck.report;
    EXPECT_LT(stuck.largeMillis, 0) << stuck.report;
    EXPECT_EQ(stuck.largeEnd, qebtest::WorkEnd::Killed) << stuck.report;

    // A program measured whole, here the shell doing ever more work.
    const QString out = QDir::current().filePath(QStringLiteral("growth.out"));
    const qebtest::Growth shell = qebtest::measureGrowth(
        "shell", [&](long long n, int limit) {
            return qebtest::programRun(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); done").arg(n)},
                                       out, limit);
        },
        2000);
    EXPECT_TRUE(shell.ok) << shell.report;
}

namespace {

// The error a reader refuses its input with, in the tests below.
struct Refusal {};

}  // namespace

// Each way a forked work or a program ends is told apart: only the work that
// completed has a figure a growth can be read from.
TEST(Growth, AWorkSaysHowItEnded)
{
    using qebtest::WorkEnd;
    struct ForkedCase {
        const char *name;
        std::function<qebtest::Measurement()> run;
        WorkEnd end;
    };
    const ForkedCase forked[] = {
        {"completed", [] { return qebtest::forkedRun([] { sink = 1; }, 5); }, WorkEnd::Completed},
        {"says it completed", [] { return qebtest::forkedRun([] { return WorkEnd::Completed; }, 5); }, WorkEnd::Completed},
        {"refused with its reader's error",
         [] { return qebtest::forkedRun([] { return qebtest::refusalOf<Refusal>([] { throw Refusal{}; }); }, 5); },
         WorkEnd::Refused},
        {"threw another error",
         [] { return qebtest::forkedRun([] { return qebtest::refusalOf<Refusal>([] { throw std::runtime_error("x"); }); }, 5); },
         WorkEnd::Threw},
        {"exited on its own", [] { return qebtest::forkedRun([] { ::_exit(3); }, 5); }, WorkEnd::Failed},
        {"ended by a signal before its limit", [] { return qebtest::forkedRun([] { ::raise(SIGKILL); }, 5); }, WorkEnd::Failed},
        {"stopped at its limit",
         [] {
             return qebtest::forkedRun([] {
                 for (unsigned long long i = 0;; ++i) sink = (long long)(i * 6364136223846793005ULL);
             }, 1);
         },
         WorkEnd::Killed},
    };
    for (const ForkedCase &c : forked) {
        SCOPED_TRACE(c.name);
        const qebtest::Measurement m = c.run();
        EXPECT_EQ(m.end, c.end) << qebtest::workEndName(m.end);
        EXPECT_EQ(m.micros >= 0, c.end != WorkEnd::Killed && c.end != WorkEnd::Failed) << m.micros;
    }
    EXPECT_EQ(qebtest::forkedCpuMicros([] { throw Refusal{}; }, 5), -1);

    // A program tells its end on its "cpu:" line, as printOwnCpu writes it.
    struct ProgramCase {
        const char *name;
        QString script;
        WorkEnd end;
        long long micros;  // -1: none
    };
    const auto line = [](WorkEnd e) {
        return QStringLiteral("echo 'cpu: 250 us%1'; ").arg(QLatin1String(qebtest::cpuLineWord(e)));
    };
    const ProgramCase programs[] = {
        {"completed", line(WorkEnd::Completed), WorkEnd::Completed, 250},
        {"refused", QStringLiteral("echo 'cpu: 9 us'; ") + line(WorkEnd::Refused), WorkEnd::Refused, 250},
        {"threw", line(WorkEnd::Threw), WorkEnd::Threw, 250},
        {"an end it cannot name", line(WorkEnd::Failed), WorkEnd::Failed, 250},
        {"exited otherwise than expected", line(WorkEnd::Completed) + QStringLiteral("exit 3"), WorkEnd::Failed, -1},
        {"stopped at its limit", QStringLiteral("while :; do :; done"), WorkEnd::Killed, -1},
    };
    const QString out = QDir::current().filePath(QStringLiteral("ends.out"));
    for (const ProgramCase &c : programs) {
        SCOPED_TRACE(c.name);
        const qebtest::Measurement m =
            qebtest::programRun(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script}, out, 1);
        EXPECT_EQ(m.end, c.end) << qebtest::workEndName(m.end);
        if (c.micros >= 0) {
            EXPECT_EQ(m.micros, c.micros);
        }
    }
}

// A reading a little over the bound is taken again at the next pair of sizes,
// where linear work reads as linear; a pair of counts stays over the bound,
// and a reading far over it is not taken again.
TEST(Growth, AReadingALittleOverTheBoundIsTakenAgainAtTheNextSizes)
{
    constexpr long long n0 = 10000;
    struct Case {
        const char *name;
        std::function<long long(long long)> micros;
        bool ok;
        long long measuredN;
    };
    const Case cases[] = {
        // The step at 4n0 (a cache outgrown) makes the first pair read 8.
        {"linear with a step", [](long long n) { return n == 4 * n0 ? 20 * n : 10 * n; }, true, 4 * n0},
        {"linear", [](long long n) { return 10 * n; }, true, n0},
        {"n to the 1.5 (8 at every size)", [](long long n) { return (long long)(std::pow(double(n), 1.5)); }, false, n0},
        {"a pair of counts", [](long long n) { return n * n / 100; }, false, n0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long long> asked;
        const qebtest::Growth g = qebtest::measureGrowth(
            c.name, [&](long long n, int) {
                asked.push_back(n);
                return c.micros(n);
            },
            n0);
        EXPECT_EQ(g.ok, c.ok) << g.report;
        EXPECT_EQ(g.n, c.measuredN) << g.report;
        EXPECT_LE(*std::max_element(asked.begin(), asked.end()), 16 * n0);
    }

    // Other work on the machine for a while, from the first run at 4n on,
    // slows the three runs it shares the machine with: the sizes measured
    // again in turns share it alike, and linear work reads as linear where
    // no larger pair of sizes can be taken.
    int calls = 0;
    const qebtest::Growth loaded = qebtest::measureGrowth(
        "linear, the machine busy for three runs", [&](long long n, int) {
            const bool busy = calls >= 3 && calls < 6;
            ++calls;
            return busy ? 17 * n : 10 * n;
        },
        n0, qebtest::GrowthOptions{.maxSize = 4 * n0});
    EXPECT_TRUE(loaded.ok) << loaded.report;

    // Past the largest size the work takes, nothing is measured again.
    qebtest::GrowthOptions bounded;
    bounded.maxSize = 4 * n0;
    long long largest = 0;
    const qebtest::Growth g = qebtest::measureGrowth(
        "linear with a step, bounded", [&](long long n, int) {
            largest = std::max(largest, n);
            return cases[0].micros(n);
        },
        n0, bounded);
    EXPECT_FALSE(g.ok) << g.report;
    EXPECT_EQ(largest, 4 * n0);
}

// A measurement whose work refused its input is no reading, nor is a pair
// whose sizes ended otherwise than both completed: the check fails with the
// way each ended, and takes a second pair only where both of its sizes
// complete as the first pair's did.
TEST(Growth, ARefusalIsNoReading)
{
    using qebtest::WorkEnd;
    constexpr long long n0 = 10000;
    struct Case {
        const char *name;
        std::function<long long(long long)> micros;  // the work's or its refusal's
        long long refusedFrom;                       // the work refuses from this size on
        bool ok;
        WorkEnd smallEnd, largeEnd;
    };
    const Case cases[] = {
        // A reader working on a pair of counts, refusing past its bound once
        // that work has cost the most: the refusal at 4n reads 9.79 beside
        // the work at n, the one at 16n 1.14 beside the one at 4n.
        {"a pair of counts refused past 2n",
         [](long long n) { return n == n0 ? 10 * n : n == 4 * n0 ? 979000LL : 1116060LL; }, 2 * n0, false,
         WorkEnd::Completed, WorkEnd::Refused},
        {"two refusals", [](long long n) { return 10 * n; }, 1, false, WorkEnd::Refused, WorkEnd::Completed},
        // The first pair reads 8, the second pair would compare a refusal
        // at 16n with the work at 4n.
        {"linear with a step, refused past 8n", [](long long n) { return n == 4 * n0 ? 20 * n : n == n0 ? 10 * n : n; },
         8 * n0, false, WorkEnd::Completed, WorkEnd::Completed},
        {"linear with a step, refused past 16n", [](long long n) { return n == 4 * n0 ? 20 * n : 10 * n; }, 32 * n0, true,
         WorkEnd::Completed, WorkEnd::Completed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long long> asked;
        const qebtest::Growth g = qebtest::measureGrowth(
            c.name, [&](long long n, int) {
                asked.push_back(n);
                return qebtest::Measurement{c.micros(n), n >= c.refusedFrom ? WorkEnd::Refused : WorkEnd::Completed};
            },
            n0);
        EXPECT_EQ(g.ok, c.ok) << g.report;
        EXPECT_EQ(g.smallEnd, c.smallEnd) << g.report;
        if (c.smallEnd == WorkEnd::Completed) {
            EXPECT_EQ(g.largeEnd, c.largeEnd) << g.report;
        }
        if (!c.ok) {
            EXPECT_EQ(g.n, n0) << g.report;
            EXPECT_NE(g.report.find("no reading"), std::string::npos) << g.report;
        }
        // Nothing past a refusal is measured but the size beside it.
        if (c.refusedFrom <= 4 * n0) {
            EXPECT_LE(*std::max_element(asked.begin(), asked.end()), 4 * n0) << g.report;
        }
    }

    // The same in a forked child: linear work whose reader refuses from 4n on.
    using Input = std::vector<int>;
    const auto readOrRefuse = [](const Input &v) {
        return qebtest::refusalOf<Refusal>([&] {
            unsigned long long s = 0;
            for (int x : v)
                for (int k = 0; k < 16; ++k) s = s * 6364136223846793005ULL + unsigned(x + k);
            sink = (long long)s;
            if (v.size() >= 400000) throw Refusal{};
        });
    };
    const qebtest::Growth forked = qebtest::measureGrowth(
        "linear, refused from 4n",
        qebtest::forkedGrowth<Input>([](long long n) { return Input(std::size_t(n), 1); }, readOrRefuse), 100000,
        qebtest::GrowthOptions{.minMillis = 0, .runs = 1});
    EXPECT_FALSE(forked.ok) << forked.report;
    EXPECT_EQ(forked.largeEnd, WorkEnd::Refused) << forked.report;
}
