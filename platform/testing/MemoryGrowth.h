#pragma once
// Whether a piece of work gives back what it takes: the work repeated n times
// and 4n times, each in a forked copy of the test, and the peak resident
// memory of each (VmHWM of /proc/self/status, `ownPeakKiB`). Work that keeps
// nothing per repeat peaks at 4n where it peaked at n; work that keeps some
// bytes per repeat peaks 3n times those bytes higher. The check fails when
// the peak at 4n is more than `maxGrowthKiB` over the peak at n.
//
// A forked child starts with the test's resident pages as its own, so its
// peak counts them too: both runs fork from the same test, and only the
// difference is judged. The figures shown beside it are each run's peak over
// its start. The runs go through `forkedCpuMicros` (Growth.h), under its
// processor-time limit, and a run that throws or is stopped fails the check.
//
// The repeats must outweigh the allocator's own noise (a few hundred KiB):
// choose n so that 3n times what one repeat would keep is tens of MB. Under
// the address sanitizer freed memory is held in quarantine, so a peak grows
// with the work done whether it leaks or not: a test skips the check there
// (Sanitizer.h).
#include "ChildRun.h"
#include "Growth.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace qebtest {

// The work, repeating its piece `repeats` times (set up once, then repeated).
using RepeatedWork = std::function<void(long long repeats)>;

struct MemoryPeak {
    long startKiB = -1;  // the child's peak as it starts: the test's pages
    long peakKiB = -1;   // after the work; -1 when the run did not end well
};

// Runs `work(repeats)` in a forked copy of this process and reads its peak.
inline MemoryPeak forkedPeak(const RepeatedWork &work, long long repeats, int cpuLimitSeconds)
{
    MemoryPeak m;
    int fds[2];
    if (::pipe(fds) != 0) return m;
    const long long cpu = forkedCpuMicros(
        [&] {
            ::close(fds[0]);
            const long start = ownPeakKiB();
            work(repeats);
            const long figures[2] = {start, ownPeakKiB()};
            [[maybe_unused]] const ssize_t w = ::write(fds[1], figures, sizeof figures);
        },
        cpuLimitSeconds);
    // The child has ended: with the test's own end closed, a child that
    // wrote nothing reads as the end of the pipe.
    ::close(fds[1]);
    long figures[2] = {-1, -1};
    ssize_t got = 0;
    do {
        got = ::read(fds[0], figures, sizeof figures);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (cpu < 0 || got != ssize_t(sizeof figures)) return m;
    m.startKiB = figures[0];
    m.peakKiB = figures[1];
    return m;
}

struct MemoryGrowthOptions {
    long maxGrowthKiB = 4096;  // "a few MB"
    int cpuLimitSeconds = 60;  // each run
    int runs = 2;              // each size at its lowest peak of this many runs
};

struct MemoryGrowth {
    long long n = 0;
    MemoryPeak small;  // at n
    MemoryPeak large;  // at 4n
    long growthKiB = -1;  // the peak at 4n over the peak at n; -1: a run did not end well
    bool ok = false;
    std::string report;  // one line with both figures, printed too
};

inline MemoryGrowth measureMemoryGrowth(const std::string &name, const RepeatedWork &work, long long n,
                                        const MemoryGrowthOptions &opt = {})
{
    MemoryGrowth g;
    g.n = n;
    // The lowest of a few runs: a run can only read higher than the work
    // needs (memory the allocator keeps from a moment of another run's
    // order), never lower.
    auto lowest = [&](long long repeats) {
        MemoryPeak best;
        for (int i = 0; i < std::max(1, opt.runs); ++i) {
            const MemoryPeak m = forkedPeak(work, repeats, opt.cpuLimitSeconds);
            if (m.peakKiB < 0) return MemoryPeak();
            if (best.peakKiB < 0 || m.peakKiB < best.peakKiB) best = m;
        }
        return best;
    };
    g.small = lowest(n);
    g.large = g.small.peakKiB < 0 ? MemoryPeak() : lowest(4 * n);
    char line[512];
    if (g.large.peakKiB < 0) {
        std::snprintf(line, sizeof line, "%s: %s did not end well", name.c_str(),
                      g.small.peakKiB < 0 ? "n" : "4n");
    } else {
        g.growthKiB = g.large.peakKiB - g.small.peakKiB;
        g.ok = g.growthKiB <= opt.maxGrowthKiB;
        std::snprintf(line, sizeof line,
                      "%s: n=%lld peak %ld KiB (%ld over the start), 4n=%lld peak %ld KiB (%ld over the start), "
                      "growth %ld KiB (bound %ld)",
                      name.c_str(), n, g.small.peakKiB, g.small.peakKiB - g.small.startKiB, 4 * n, g.large.peakKiB,
                      g.large.peakKiB - g.large.startKiB, g.growthKiB, opt.maxGrowthKiB);
    }
    g.report = line;
    std::printf("%s\n", line);
    std::fflush(stdout);
    return g;
}

}  // namespace qebtest
