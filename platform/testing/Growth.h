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
// Each measurement says how the work ended (`WorkEnd`): completed, refused
// its input, threw, stopped at its limit, or otherwise. Only work that
// completed at both sizes gives a reading: a reader that refuses its input
// past one of its bounds costs what the refusal does, so a pair holding a
// refusal, or two of them, fails the check with the way each size ended
// instead of passing on a ratio that says nothing of the work.
//
// A reading a little over the bound is taken again from 4n to 16n, and the
// better of the two pairs holds (below); the report line shows both. That
// second pair counts only where both its sizes complete, as the first did.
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
#include <type_traits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qebtest {

inline constexpr double kMaxGrowth = 6.0;

// How a piece of work ended. Only work that did what it is measured for
// gives a reading: a refusal of its input (a reader past one of its bounds)
// costs what the refusal does, not what the work does, so a ratio of a
// refusal to a reading, or of two refusals, says nothing of the work.
enum class WorkEnd {
    Completed,  // did the work it is measured for
    Refused,    // refused its input with an error, as a reader past a bound does
    Threw,      // an exception left the work
    Killed,     // stopped at its processor-time limit
    Failed,     // ended otherwise: a crash, an exit of its own, a wrong answer, a child not started
};

inline const char *workEndName(WorkEnd e)
{
    switch (e) {
    case WorkEnd::Completed: return "completed";
    case WorkEnd::Refused: return "refused its input";
    case WorkEnd::Threw: return "threw";
    case WorkEnd::Killed: return "was stopped at its limit";
    case WorkEnd::Failed: return "ended otherwise (a crash, an exit of its own)";
    }
    return "?";
}

// This process's processor time so far, in microseconds.
inline long long ownCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// The word after the figure of a program's "cpu: N us" line that names how
// its work ended: none when it completed.
inline const char *cpuLineWord(WorkEnd end)
{
    switch (end) {
    case WorkEnd::Completed: return "";
    case WorkEnd::Refused: return " refused";
    case WorkEnd::Threw: return " threw";
    case WorkEnd::Killed:
    case WorkEnd::Failed: break;
    }
    return " failed";
}

// The line a measured program prints about the work it was asked to do, the
// processor time since `sinceMicros` (an earlier `ownCpuMicros`) and how the
// work ended, when otherwise than completed: a program that catches its
// reader's refusal says so, and that run gives no reading.
inline void printOwnCpu(long long sinceMicros, WorkEnd end = WorkEnd::Completed)
{
    std::printf("cpu: %lld us%s\n", ownCpuMicros() - sinceMicros, cpuLineWord(end));
    std::fflush(stdout);
}

// One measurement: how the work ended, and its processor time in
// microseconds (-1 when it was stopped or did not start).
struct Measurement {
    long long micros = -1;
    WorkEnd end = WorkEnd::Failed;

    Measurement() = default;
    Measurement(long long m, WorkEnd e) : micros(m), end(e) {}
    // A figure alone: the time of work that completed, or a negative figure
    // for work that did not end well.
    Measurement(long long figure) : micros(figure), end(figure >= 0 ? WorkEnd::Completed : WorkEnd::Failed) {}
    bool completed() const { return end == WorkEnd::Completed; }
};

using GrowthMeasure = std::function<Measurement(long long n, int cpuLimitSeconds)>;

// Runs `work` and gives a refusal for an exception of type `Refusal` (the
// error a reader refuses its input with), completion otherwise; any other
// exception leaves it.
template <class Refusal, class F>
WorkEnd refusalOf(F &&work)
{
    try {
        work();
    } catch (const Refusal &) {
        return WorkEnd::Refused;
    }
    return WorkEnd::Completed;
}

namespace detail {

// Whether a child ended by `signal` after `cpuMillis` of processor time was
// stopped at its limit of `limitSeconds`. The limit sends SIGXCPU, or SIGKILL
// where the soft and hard limits are one (the shell's ulimit); the figure the
// kernel reports for the time used can fall a little short of the limit it
// enforced, more so on a busy processor, so a SIGKILL counts from 90 % of it.
// An earlier SIGKILL came from elsewhere.
inline bool stoppedAtLimit(int signal, long long cpuMillis, int limitSeconds)
{
    return signal == SIGXCPU || (signal == SIGKILL && cpuMillis * 10 >= limitSeconds * 9000LL);
}

// What a forked child writes to its parent once its work has ended.
struct ForkedEnd {
    int end;
    long long micros;
};

inline Measurement forkedRun(const std::function<WorkEnd()> &work, int cpuLimitSeconds)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rlimit lim{rlim_t(cpuLimitSeconds), rlim_t(cpuLimitSeconds) + 1};
        ::setrlimit(RLIMIT_CPU, &lim);
        const long long start = ownCpuMicros();
        // Work that throws ends the child here: unwinding would carry the
        // copy of the test on through the rest of the suite.
        ForkedEnd e{int(WorkEnd::Threw), 0};
        try {
            e.end = int(work());
        } catch (...) {
        }
        e.micros = ownCpuMicros() - start;
        [[maybe_unused]] const ssize_t w = ::write(fds[1], &e, sizeof e);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    ForkedEnd e{int(WorkEnd::Failed), -1};
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &e, sizeof e);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    int status = 0;
    rusage used{};
    while (::wait4(pid, &status, 0, &used) < 0 && errno == EINTR) {
    }
    const long long cpuMillis = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000LL
                                + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
    if (WIFSIGNALED(status) && stoppedAtLimit(WTERMSIG(status), cpuMillis, cpuLimitSeconds))
        return {-1, WorkEnd::Killed};
    if (got != ssize_t(sizeof e) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, WorkEnd::Failed};
    return {e.micros, WorkEnd(e.end)};
}

}  // namespace detail

// Runs `work` in a forked copy of this process under a processor-time limit;
// the child's own clock times `work` alone. `work` returns nothing (it
// completed unless it threw) or its `WorkEnd` (a work that catches its
// reader's refusal says so, as `refusalOf` does). It must not need threads
// the test started before the fork (a forked child has none of them).
template <class Work>
Measurement forkedRun(Work &&work, int cpuLimitSeconds)
{
    return detail::forkedRun(
        [&]() -> WorkEnd {
            if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
                work();
                return WorkEnd::Completed;
            } else {
                return WorkEnd(work());
            }
        },
        cpuLimitSeconds);
}

// The processor time of work that completed, else -1: for work timed once
// against a limit of its own.
inline long long forkedCpuMicros(const std::function<void()> &work, int cpuLimitSeconds)
{
    const Measurement m = forkedRun(work, cpuLimitSeconds);
    return m.completed() ? m.micros : -1;
}

// Runs `program` with `args` under a processor-time limit; its figure is the
// last "cpu: N us" line it printed (`printOwnCpu`), else its whole processor
// time, and the end that line names (completed when it names none). The run
// must exit with `expectedExit`; one ended by a signal once it had used its
// whole limit was stopped there.
inline Measurement programRun(const QString &program, const QStringList &args, const QString &outputFile,
                              int cpuLimitSeconds, int expectedExit = 0, std::string *output = nullptr)
{
    // runChild sets no limit of its own, so the program is started through
    // the shell's ulimit, which sets it in the child alone.
    QStringList shellArgs{QStringLiteral("-c"), QStringLiteral("ulimit -t %1 && exec \"$0\" \"$@\"").arg(cpuLimitSeconds),
                          program};
    shellArgs += args;
    const ChildRun r = runChild(QStringLiteral("/bin/sh"), shellArgs, outputFile, std::max(cpuLimitSeconds * 20, 120));
    if (output) *output = r.output;
    if (r.finished && detail::stoppedAtLimit(r.signal, r.cpuMillis, cpuLimitSeconds)) return {-1, WorkEnd::Killed};
    if (!r.normalExit || r.exitCode != expectedExit) return {-1, WorkEnd::Failed};
    long long reported = -1;
    WorkEnd end = WorkEnd::Completed;
    std::size_t at = 0;
    while ((at = r.output.find("cpu: ", at)) != std::string::npos) {
        if (at == 0 || r.output[at - 1] == '\n') {
            reported = std::atoll(r.output.c_str() + at + 5);
            const std::size_t unit = r.output.find(" us", at), lineEnd = r.output.find('\n', at);
            const std::string word = unit < lineEnd ? r.output.substr(unit + 3, lineEnd - unit - 3) : std::string();
            end = WorkEnd::Failed;
            for (WorkEnd e : {WorkEnd::Completed, WorkEnd::Refused, WorkEnd::Threw})
                if (word == cpuLineWord(e)) end = e;
        }
        at += 5;
    }
    return {reported >= 0 ? reported : r.cpuMillis * 1000, end};
}

struct GrowthOptions {
    double maxGrowth = kMaxGrowth;
    long long minMillis = 40;       // the work at n must take at least this long to be measured
    long long maxN = 1LL << 40;     // n is never scaled past this
    // No size past this is ever measured: where the work refuses an input
    // past a bound, the bound. A refusal gives no reading anyway; this keeps
    // n's scaling and the second pair of sizes within what the work takes.
    long long maxSize = 1LL << 42;
    int runs = 3;                   // each size at its best of this many runs
};

struct Growth {
    long long n = 0;          // the smaller size measured; the larger is 4n
    double smallMillis = 0;   // the work's processor time at n; -1 when n gave no reading
    double largeMillis = 0;   // at 4n; -1 when 4n gave no reading (stopped at its limit, refused ...)
    WorkEnd smallEnd = WorkEnd::Completed;  // how the work ended at n
    WorkEnd largeEnd = WorkEnd::Completed;  // and at 4n, when n gave a reading
    double ratio = 0;         // -1 without a reading
    bool ok = false;
    std::string report;       // one line with both figures, printed too
};

inline Growth measureGrowth(const std::string &name, const GrowthMeasure &measure, long long n,
                            const GrowthOptions &opt = {})
{
    Growth g;
    // A size at its best of `runs`; a run that ends otherwise than completed
    // is the size's end, and no figure.
    auto best = [&](long long size, int limit, int runs) {
        Measurement b{-1, WorkEnd::Completed};
        for (int i = 0; i < runs; ++i) {
            const Measurement m = measure(size, limit);
            if (!m.completed()) return Measurement{-1, m.end};
            if (b.micros < 0 || m.micros < b.micros) b.micros = m.micros;
        }
        return b;
    };
    // The limit of the small runs is generous: only the ratio is judged.
    constexpr int kSmallLimit = 60;
    Measurement small = best(n, kSmallLimit, 1);
    while (small.completed() && small.micros < opt.minMillis * 1000 && n * 4 <= opt.maxN && n * 16 <= opt.maxSize) {
        n *= 4;
        small = best(n, kSmallLimit, 1);
    }
    if (small.completed() && opt.runs > 1) {
        const Measurement again = best(n, kSmallLimit, opt.runs - 1);
        small = again.completed() ? Measurement{std::min(small.micros, again.micros), WorkEnd::Completed} : again;
    }
    g.n = n;
    g.smallEnd = small.end;
    char line[768];
    if (!small.completed()) {
        std::snprintf(line, sizeof line, "%s: n=%lld %s: no reading", name.c_str(), n, workEndName(small.end));
        g.report = line;
        g.smallMillis = -1;
        g.ratio = -1;
        std::printf("%s\n", line);
        return g;
    }
    // One pair of sizes: the small one at its best of `runs`, the large one
    // measured again only when it reads over the bound. Both are measured
    // again, in turns, when the pair reads over it, as the first runs may
    // have shared the machine with more than the second. The pair is a
    // reading only where both sizes completed every run.
    struct Pair {
        Measurement small, large;
        double smallMs = 0, largeMs = -1, ratio = -1;
        int limit = 0;
        bool reading() const { return small.completed() && large.completed(); }
        // The pair's figures as the report shows them, its sizes named.
        std::string describe(const char *smallName, long long smallSize, const char *largeName, long long largeSize,
                             double maxGrowth) const
        {
            char text[256];
            if (!small.completed())
                std::snprintf(text, sizeof text, "%s=%lld %s when measured again: no reading", smallName, smallSize,
                              workEndName(small.end));
            else if (reading())
                std::snprintf(text, sizeof text, "%s=%lld %.1f ms, %s=%lld %.1f ms, growth %.2f (bound %.1f)", smallName,
                              smallSize, smallMs, largeName, largeSize, largeMs, ratio, maxGrowth);
            else if (large.end == WorkEnd::Killed)
                std::snprintf(text, sizeof text,
                              "%s=%lld %.1f ms, %s=%lld unfinished within %d s of processor time (growth over %.0f)",
                              smallName, smallSize, smallMs, largeName, largeSize, limit,
                              double(limit) * 1000.0 / std::max(smallMs, 0.001));
            else
                std::snprintf(text, sizeof text, "%s=%lld %.1f ms, %s=%lld %s: no reading", smallName, smallSize, smallMs,
                              largeName, largeSize, workEndName(large.end));
            return text;
        }
    };
    auto pair = [&](long long size, Measurement smallBest) {
        Pair p;
        p.small = smallBest;
        p.smallMs = double(smallBest.micros) / 1000.0;
        // Past this much processor time the large run is over the bound anyway.
        p.limit = int(std::max(3.0, p.smallMs * (opt.maxGrowth * 2.5) / 1000.0 + 1.0));
        p.large = best(4 * size, p.limit, 1);
        if (p.large.completed() && double(p.large.micros) > double(smallBest.micros) * opt.maxGrowth && opt.runs > 1) {
            // The two sizes in turns, so that the runs measured again share
            // the machine as it is while they run.
            Measurement smallAgain{-1, WorkEnd::Completed};
            for (int i = 0; i < opt.runs - 1 && p.reading(); ++i) {
                const Measurement s = measure(size, kSmallLimit);
                if (!s.completed()) {
                    p.small = s;
                    break;
                }
                if (smallAgain.micros < 0 || s.micros < smallAgain.micros) smallAgain.micros = s.micros;
                const Measurement l = measure(4 * size, p.limit);
                p.large = l.completed() ? Measurement{std::min(p.large.micros, l.micros), WorkEnd::Completed} : l;
            }
            if (p.reading() && smallAgain.micros > p.small.micros) p.small = smallAgain;
            if (p.small.completed()) p.smallMs = double(p.small.micros) / 1000.0;
        }
        if (p.reading()) {
            p.largeMs = double(p.large.micros) / 1000.0;
            p.ratio = p.largeMs / std::max(p.smallMs, 0.001);
        }
        return p;
    };
    const Pair first = pair(n, small);
    g.smallEnd = first.small.end;
    g.largeEnd = first.large.end;
    g.smallMillis = first.small.completed() ? first.smallMs : -1;
    g.largeMillis = first.largeMs;
    g.ratio = first.ratio;
    g.ok = first.reading() && first.ratio <= opt.maxGrowth;
    std::snprintf(line, sizeof line, "%s: %s", name.c_str(), first.describe("n", n, "4n", 4 * n, opt.maxGrowth).c_str());
    // Linear work whose input outgrows a cache between n and 4n, or that
    // shares a loaded machine, can read a little over the bound; at the next
    // pair of sizes it reads as linear again, while work on a pair of counts
    // reads over the bound at every size. So a reading a little over the
    // bound is taken again from 4n to 16n, and the better of the two holds;
    // the second pair counts only where both its sizes complete as the first
    // pair's did, never a refusal beside a reading or two refusals.
    if (first.reading() && !g.ok && first.ratio <= 2 * opt.maxGrowth && 16 * n <= opt.maxSize) {
        const Measurement next = best(4 * n, kSmallLimit, std::max(1, opt.runs));
        std::string again;
        if (!next.completed()) {
            again = "4n=" + std::to_string(4 * n) + " " + workEndName(next.end) + " when measured again: no reading";
        } else {
            const Pair second = pair(4 * n, next);
            again = second.describe("4n", 4 * n, "16n", 16 * n, opt.maxGrowth);
            if (second.reading() && second.ratio <= opt.maxGrowth) {
                g.ok = true;
                g.n = 4 * n;
                g.smallMillis = second.smallMs;
                g.largeMillis = second.largeMs;
                g.ratio = second.ratio;
            }
        }
        std::strncat(line, "; again from 4n: ", sizeof line - std::strlen(line) - 1);
        std::strncat(line, again.c_str(), sizeof line - std::strlen(line) - 1);
    }
    g.report = line;
    std::printf("%s\n", line);
    std::fflush(stdout);
    return g;
}

// The usual shape of a forked measurement: `make(n)` builds the input in the
// test, `work(input)` reads it in the child. `work` returns nothing (it
// completed unless it threw) or its `WorkEnd`, as `forkedRun` takes it.
template <typename Input, typename Work>
GrowthMeasure forkedGrowth(std::function<Input(long long)> make, Work work)
{
    return [make = std::move(make), work = std::move(work)](long long n, int limit) {
        const Input input = make(n);
        return forkedRun([&] { return work(input); }, limit);
    };
}

}  // namespace qebtest
