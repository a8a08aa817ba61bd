#pragma once
// How a reader's work grows with its input: the processor time of one piece of
// work at size n and at 4n, each run in a child process. Work linear in its
// input grows about 4 times, work on a pair of counts 16 times; the check
// fails past `kMaxGrowth`. The bound is a ratio of two figures taken in one
// run, and processor time is what a busy machine leaves about as it is, so a
// loaded machine cannot fail it.
//
// A piece of work is measured either in a forked copy of the test (`forked`:
// the input is made in the test before the fork, the child times the work
// alone on its own processor clock and reports it through a pipe) or as a
// program of its own (`program`: the child reports its work with
// `printOwnCpu`, else its whole processor time counts). Either is held to a
// processor-time limit past which it is killed and the growth reported as
// unfinished, so work on a pair of counts fails in seconds, not minutes.
//
// A reading a little over the bound is taken again from 4n to 16n, and the
// better of the two pairs holds (below); the report line shows both.
//
// Small sizes measure the clock's noise, not the work: when the work at n
// takes under `minMillis`, n is multiplied by 4 (up to `maxN`) until it
// does not. Each size is taken at its best of a few runs. Linear work that
// streams through memory costs more per entry once its input outgrows the
// processor's caches (a pass over 16 MB and one over 64 MB grew 5.75 times):
// choose sizes both above or both below that step, or work that does more
// than stream.
#include "ChildRun.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qebtest {

inline constexpr double kMaxGrowth = 6.0;

// This process's processor time so far, in microseconds.
inline long long ownCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// The line a measured program prints about the work it was asked to do, the
// processor time since `sinceMicros` (an earlier `ownCpuMicros`).
inline void printOwnCpu(long long sinceMicros)
{
    std::printf("cpu: %lld us\n", ownCpuMicros() - sinceMicros);
    std::fflush(stdout);
}

// One measurement: the work's processor time in microseconds, or -1 when it
// did not end (killed at its limit) or did not end well.
using GrowthMeasure = std::function<long long(long long n, int cpuLimitSeconds)>;

// Runs `work` in a forked copy of this process under a processor-time limit;
// the child's own clock times `work` alone. The work must not need threads
// the test started before the fork (a forked child has none of them).
inline long long forkedCpuMicros(const std::function<void()> &work, int cpuLimitSeconds)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rlimit lim{rlim_t(cpuLimitSeconds), rlim_t(cpuLimitSeconds) + 1};
        ::setrlimit(RLIMIT_CPU, &lim);
        const long long start = ownCpuMicros();
        // Work that throws ends the child here: unwinding would carry the
        // copy of the test on through the rest of the suite.
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        const long long used = ownCpuMicros() - start;
        [[maybe_unused]] const ssize_t w = ::write(fds[1], &used, sizeof used);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    long long used = -1;
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &used, sizeof used);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != ssize_t(sizeof used) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return used;
}

// Runs `program` with `args` under a processor-time limit; its figure is the
// last "cpu: N us" line it printed, else its whole processor time. The run
// must exit with `expectedExit`.
inline long long programCpuMicros(const QString &program, const QStringList &args, const QString &outputFile,
                                  int cpuLimitSeconds, int expectedExit = 0, std::string *output = nullptr)
{
    // runChild sets no limit of its own, so the program is started through
    // the shell's ulimit, which sets it in the child alone.
    QStringList shellArgs{QStringLiteral("-c"), QStringLiteral("ulimit -t %1 && exec \"$0\" \"$@\"").arg(cpuLimitSeconds),
                          program};
    shellArgs += args;
    const ChildRun r = runChild(QStringLiteral("/bin/sh"), shellArgs, outputFile, std::max(cpuLimitSeconds * 20, 120));
    if (output) *output = r.output;
    if (!r.normalExit || r.exitCode != expectedExit) return -1;
    long long reported = -1;
    std::size_t at = 0;
    while ((at = r.output.find("cpu: ", at)) != std::string::npos) {
        if (at == 0 || r.output[at - 1] == '\n') reported = std::atoll(r.output.c_str() + at + 5);
        at += 5;
    }
    return reported >= 0 ? reported : r.cpuMillis * 1000;
}

struct GrowthOptions {
    double maxGrowth = kMaxGrowth;
    long long minMillis = 40;       // the work at n must take at least this long to be measured
    long long maxN = 1LL << 40;     // n is never scaled past this
    // No size past this is ever measured: where the work refuses an input
    // past a bound, the bound, so that a reading taken again from 4n to 16n
    // measures the work and not its refusal.
    long long maxSize = 1LL << 42;
    int runs = 3;                   // each size at its best of this many runs
};

struct Growth {
    long long n = 0;          // the smaller size measured; the larger is 4n
    double smallMillis = 0;   // the work's processor time at n
    double largeMillis = 0;   // at 4n; -1 when it did not end within its limit
    double ratio = 0;
    bool ok = false;
    std::string report;       // one line with both figures, printed too
};

inline Growth measureGrowth(const std::string &name, const GrowthMeasure &measure, long long n,
                            const GrowthOptions &opt = {})
{
    Growth g;
    auto best = [&](long long size, int limit, int runs) {
        long long b = -1;
        for (int i = 0; i < runs; ++i) {
            const long long t = measure(size, limit);
            if (t < 0) return -1LL;
            if (b < 0 || t < b) b = t;
        }
        return b;
    };
    // The limit of the small runs is generous: only the ratio is judged.
    constexpr int kSmallLimit = 60;
    long long small = best(n, kSmallLimit, 1);
    while (small >= 0 && small < opt.minMillis * 1000 && n * 4 <= opt.maxN && n * 16 <= opt.maxSize) {
        n *= 4;
        small = best(n, kSmallLimit, 1);
    }
    if (small >= 0 && opt.runs > 1) {
        const long long again = best(n, kSmallLimit, opt.runs - 1);
        small = again < 0 ? -1 : std::min(small, again);
    }
    g.n = n;
    char line[512];
    if (small < 0) {
        std::snprintf(line, sizeof line, "%s: n=%lld did not end well", name.c_str(), n);
        g.report = line;
        g.smallMillis = -1;
        std::printf("%s\n", line);
        return g;
    }
    // One pair of sizes: the small one at its best of `runs`, the large one
    // measured again only when it reads over the bound. Both are measured
    // again when the pair reads over it, as the first runs may have shared
    // the machine with more than the second.
    auto pair = [&](long long size, long long smallBest, double &smallMs, double &largeMs, int &limitOut) {
        smallMs = double(smallBest) / 1000.0;
        // Past this much processor time the large run is over the bound anyway.
        limitOut = int(std::max(3.0, smallMs * (opt.maxGrowth * 2.5) / 1000.0 + 1.0));
        long long large = best(4 * size, limitOut, 1);
        if (large >= 0 && double(large) > double(smallBest) * opt.maxGrowth && opt.runs > 1) {
            const long long again = best(4 * size, limitOut, opt.runs - 1);
            if (again >= 0) large = std::min(large, again);
            const long long smallAgain = best(size, kSmallLimit, opt.runs);
            if (smallAgain > smallBest) {
                smallBest = smallAgain;
                smallMs = double(smallBest) / 1000.0;
            }
        }
        largeMs = large < 0 ? -1.0 : double(large) / 1000.0;
        return large < 0 ? -1.0 : largeMs / std::max(smallMs, 0.001);
    };
    int limit = 0;
    g.ratio = pair(n, small, g.smallMillis, g.largeMillis, limit);
    if (g.ratio < 0) {
        std::snprintf(line, sizeof line,
                      "%s: n=%lld %.1f ms, 4n=%lld unfinished within %d s of processor time (growth over %.0f)",
                      name.c_str(), n, g.smallMillis, 4 * n, limit, double(limit) * 1000.0 / g.smallMillis);
    } else {
        g.ok = g.ratio <= opt.maxGrowth;
        std::snprintf(line, sizeof line, "%s: n=%lld %.1f ms, 4n=%lld %.1f ms, growth %.2f (bound %.1f)",
                      name.c_str(), n, g.smallMillis, 4 * n, g.largeMillis, g.ratio, opt.maxGrowth);
    }
    // Linear work whose input outgrows a cache between n and 4n, or that
    // shares a loaded machine, can read a little over the bound; at the next
    // pair of sizes it reads as linear again, while work on a pair of counts
    // reads over the bound at every size. So a reading a little over the
    // bound is taken again from 4n to 16n, and the better of the two holds.
    if (!g.ok && g.ratio > 0 && g.ratio <= 2 * opt.maxGrowth && 16 * n <= opt.maxSize) {
        const long long next = best(4 * n, kSmallLimit, std::max(1, opt.runs));
        double smallMs = 0, largeMs = 0;
        int nextLimit = 0;
        const double ratio = next < 0 ? -1.0 : pair(4 * n, next, smallMs, largeMs, nextLimit);
        char again[256];
        if (ratio < 0)
            std::snprintf(again, sizeof again, "; again from 4n: 16n=%lld unfinished", 16 * n);
        else
            std::snprintf(again, sizeof again, "; again from 4n: %.1f ms, 16n=%lld %.1f ms, growth %.2f", smallMs,
                          16 * n, largeMs, ratio);
        std::strncat(line, again, sizeof line - std::strlen(line) - 1);
        if (ratio > 0 && ratio <= opt.maxGrowth) {
            g.ok = true;
            g.n = 4 * n;
            g.smallMillis = smallMs;
            g.largeMillis = largeMs;
            g.ratio = ratio;
        }
    }
    g.report = line;
    std::printf("%s\n", line);
    std::fflush(stdout);
    return g;
}

// The usual shape of a forked measurement: `make(n)` builds the input in the
// test, `work(input)` reads it in the child.
template <typename Input>
GrowthMeasure forkedGrowth(std::function<Input(long long)> make, std::function<void(const Input &)> work)
{
    return [make = std::move(make), work = std::move(work)](long long n, int limit) {
        const Input input = make(n);
        return forkedCpuMicros([&] { work(input); }, limit);
    };
}

}  // namespace qebtest
