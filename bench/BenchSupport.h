#pragma once
// What the benchmark programs share: processor time, a timing record, and the
// sqlite3 shell run as the floor that our figures are printed beside.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <sys/resource.h>

namespace bench {

// Processor seconds (user and system) of this process or of its finished children.
inline double processorSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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
