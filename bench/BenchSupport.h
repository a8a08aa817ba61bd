#pragma once
// What the benchmark programs share: processor time, peak memory, a timing
// record, medians and spreads of repeated runs, and the sqlite3 shell run as
// the floor that our figures are printed beside.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace bench {

// Processor seconds (user and system) of this process or of its finished children.
inline double processorSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of this process so far, to the nanosecond the clock gives.
inline double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The most memory this process has held, in kilobytes.
inline long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median of repeated runs with the lowest and highest.
struct Spread {
    double median, low, high;
};

inline Spread spread(const std::vector<double> &v)
{
    if (v.empty()) return {0, 0, 0};
    return {bench::median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

struct Timing {
    double seconds = -1;    // on the clock; -1 when the run failed
    double processor = -1;  // user and system
};

// A text as an SQL string literal for a script of the shell.
inline QString sqlText(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Runs `script` in the sqlite3 shell on the database `target`; the time covers
// the shell's start and the script, the processor time is the shell's.
inline Timing runSqliteShell(const QString &target, const QString &script)
{
    QProcess shell;
    QElapsedTimer timer;
    const double before = processorSeconds(RUSAGE_CHILDREN);
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), target});
    if (!shell.waitForStarted()) return {};
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const Timing t{timer.nsecsElapsed() / 1e9, processorSeconds(RUSAGE_CHILDREN) - before};
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", shell.readAllStandardError().constData());
        return {};
    }
    return t;
}

}  // namespace bench
