#pragma once
// A program run in a child process with what it cost: its exit, its time on
// the clock and its peak resident memory as the kernel accounts it to the
// waiting parent (the rusage of wait4, the figure getrusage(RUSAGE_CHILDREN)
// keeps). The child starts as a copy of the forking test, so that figure
// may count the test's own resident pages at the fork; `parentKiB`, the
// test's peak so far, is kept beside it for the record. A run that does not
// end within its time is killed and reported unfinished.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qebtest {

struct ChildRun {
    bool finished = false;
    int exitCode = -1;  // -1 when it did not exit normally
    long long millis = 0;
    long peakKiB = -1;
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
    r.peakKiB = used.ru_maxrss;
    if (r.finished && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    QFile f(outputFile);
    if (f.open(QIODevice::ReadOnly)) r.output = f.readAll().toStdString();
    return r;
}

}  // namespace qebtest
