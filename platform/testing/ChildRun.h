#pragma once
// A program run in a child process with what it cost: its exit, its time on
// the clock and its peak resident memory. A forked child starts as a copy of
// the forking test, and the kernel keeps that copy's resident pages in the
// high-water mark of the child's rusage across exec (a test that once held
// 700 MB measured a 14 MB program at 70 MB). So a program that reports its
// own peak (a line "peak: N KiB" from `printOwnPeak`, the mark of its own
// memory map, which exec starts afresh) is measured by that line; the rusage
// figure is kept beside it, and is the peak of a program that reports none.
// `parentKiB`, the test's peak so far, is kept for the record. A run that
// does not end within its time is killed and reported unfinished.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qebtest {

// This process's own peak resident memory: the high-water mark of its
// memory map (VmHWM), else the rusage figure.
inline long ownPeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return long(u.ru_maxrss);
}

// The line a measured program prints last, for `runChild` and the tests
// that read its output.
inline void printOwnPeak()
{
    std::printf("peak: %ld KiB\n", ownPeakKiB());
    std::fflush(stdout);
}

struct ChildRun {
    bool finished = false;
    bool normalExit = false;  // it exited, not ended by a signal
    int exitCode = -1;        // -1 when it did not exit normally
    int signal = 0;           // the signal that ended it, when one did
    long long millis = 0;
    long long cpuMillis = 0;  // user and system time, which a busy machine leaves about as it is
    long peakKiB = -1;    // the program's own report, else rusageKiB
    long rusageKiB = -1;  // wait4's figure, the forked copy's pages included
    long parentKiB = -1;
    std::string output;  // standard output and error
};

// Runs `program` with `args`, its output into `outputFile`.
inline ChildRun runChild(const QString &program, const QStringList &args, const QString &outputFile, int seconds)
{
    ChildRun r;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    r.parentKiB = self.ru_maxrss;
    std::vector<QByteArray> owned{program.toLocal8Bit()};
    for (const QString &a : args) owned.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = outputFile.toLocal8Bit();

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    rusage used{};
    const auto deadline = start + std::chrono::seconds(seconds);
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &used);
        if (done == pid) {
            r.finished = true;
            break;
        }
        if (done < 0) return r;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &used);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.millis = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    r.cpuMillis = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000LL + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
    r.rusageKiB = used.ru_maxrss;
    r.peakKiB = r.rusageKiB;
    r.normalExit = r.finished && WIFEXITED(status);
    if (r.normalExit) r.exitCode = WEXITSTATUS(status);
    if (r.finished && WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    QFile f(outputFile);
    if (f.open(QIODevice::ReadOnly)) r.output = f.readAll().toStdString();
    static const QRegularExpression reported(QStringLiteral("^peak: (\\d+) KiB$"),
                                             QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = reported.globalMatch(QString::fromStdString(r.output));
    while (it.hasNext()) r.peakKiB = it.next().captured(1).toLong();
    return r;
}

}  // namespace qebtest
