/*
 * Tests the process and shell helpers: starting a child gives its pid, and ending it succeeds only
 * once and only for this process's own running children. A program's path and arguments reach it
 * literally, with no shell quoting. A file is opened through a replaceable opener program, whose
 * exit code can be called back through the event loop. Helper scripts are written into temporary
 * directories and polled with eventually, and the shell tests restore the global opener
 * afterwards.
 */
#include "platform/win32/Processes.h"
#include "platform/testing/TestFiles.h"
#include "platform/win32/Shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

// Waits until the condition holds, at most five seconds.
template <typename F>
bool eventually(F condition)
{
    // Wall time is measured rather than loops counted, so a slow condition (one that processes
    // events) still gives up near five seconds.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    return qebtest::fileBytes(path);
}

// A script that writes each of its arguments on a line of `out`.
QString argumentRecorder(const QTemporaryDir &dir, const QString &name, const QString &out)
{
    const QString script = dir.path() + QLatin1Char('/') + name;
    // Gives an empty string when the recording script could not be written.
    return qebtest::writeArgumentRecorder(script, out) ? script : QString();
}

TEST(Processes, RunningChildIsEndedOnceByThisCall)
{
    // A 30-second sleep keeps the child surely running while it is ended.
    const int64_t pid = win32::startProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(win32::isChildRunning(pid));
    EXPECT_TRUE(win32::endChildProcess(pid));
    EXPECT_FALSE(win32::isChildRunning(pid));
    // Signal 0 only checks that the pid exists; a zombie would still answer, so failure shows
    // endChildProcess also reaped it.
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0);  // gone and reaped
    // A second end of the same pid reports false.
    EXPECT_FALSE(win32::endChildProcess(pid));
}

TEST(Processes, ChildThatEndedByItselfIsNotEnded)
{
    const int64_t pid = win32::startProcess(QStringLiteral("/bin/true"), {});
    ASSERT_GT(pid, 0);
    // /bin/true exits at once, so the test waits until it is seen as ended before asking to end
    // it.
    EXPECT_TRUE(eventually([&] { return !win32::isChildRunning(pid); }));
    EXPECT_FALSE(win32::endChildProcess(pid));
}

TEST(Processes, OnlyOwnChildrenAreEnded)
{
    // Pid 0, the parent and the test process itself are not children, so none is ended; the kill
    // check confirms the parent still lives.
    EXPECT_FALSE(win32::endChildProcess(0));
    EXPECT_FALSE(win32::endChildProcess(getppid()));
    EXPECT_FALSE(win32::endChildProcess(getpid()));
    EXPECT_FALSE(win32::isChildRunning(getppid()));
    EXPECT_EQ(kill(getppid(), 0), 0);
    // A program that cannot start yields pid 0.
    EXPECT_EQ(win32::startProcess(QStringLiteral("/nonexistent/program"), {}), 0);
}

TEST(Processes, ProgramPathAndArgumentsPassUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.path() + QStringLiteral("/args.txt");
    // The script name holds a space, double and single quotes and non-Latin text, so any shell
    // quoting of the path would break the start.
    const QString program = argumentRecorder(dir, QStringLiteral("等待 \"窗口\" 's.sh"), out);
    ASSERT_FALSE(program.isEmpty());
    // Quotes, $HOME and ; would be expanded or split by a shell; the expected output shows them
    // arriving literally, one per line.
    const int64_t pid = win32::startProcess(program, {QStringLiteral("正在修理帐目文件"), QStringLiteral("a \"b\" $HOME;x")});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return QFile::exists(out); }));
    EXPECT_EQ(QString::fromUtf8(readAll(out)), QStringLiteral("正在修理帐目文件\na \"b\" $HOME;x\n"));
    EXPECT_TRUE(eventually([&] { return !win32::isChildRunning(pid); }));
}

TEST(Shell, OpensTheFileWithTheOpenerProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.path() + QStringLiteral("/opened.txt");
    const QString opener = argumentRecorder(dir, QStringLiteral("opener.sh"), out);
    const QString before = win32::openProgram();
    // Before any change the opener is xdg-open.
    EXPECT_EQ(before, QStringLiteral("xdg-open"));
    win32::setOpenProgram(opener);
    // The file need not exist, since the opener only records the argument it gets.
    const QString file = dir.path() + QStringLiteral("/报表 1.htm");
    EXPECT_TRUE(win32::openWithApplication(file));
    EXPECT_TRUE(eventually([&] { return QFile::exists(out); }));
    EXPECT_EQ(QString::fromUtf8(readAll(out)), file + QLatin1Char('\n'));
    // A missing opener makes openWithApplication return false.
    win32::setOpenProgram(dir.path() + QStringLiteral("/no-such-opener"));
    EXPECT_FALSE(win32::openWithApplication(file));
    win32::setOpenProgram(before);

    EXPECT_EQ(win32::platformId(), win32::VER_PLATFORM_WIN32_NT);
}

// The opener starts and returns; whether it found a program for the file is
// its exit code, called back from the event loop once it ended.
TEST(Shell, TheOpenersExitCodeIsCalledBackWhenItEnds)
{
    // The exit code arrives through the event loop, so a QCoreApplication must exist; argc and
    // argv are locals that outlive it.
    int argc = 1;
    char name[] = "qeb_win32_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = win32::openProgram();
    const QString file = dir.path() + QStringLiteral("/Report.eml");
    std::vector<int> codes;
    // Each opener is awaited before the next starts, so the callbacks must arrive in order 3 then
    // 0.
    for (int code : {3, 0}) {
        const QString opener = dir.path() + QStringLiteral("/opener-%1.sh").arg(code);
        ASSERT_TRUE(qebtest::writeFileBytes(opener, "#!/bin/sh\nexit " + QByteArray::number(code) + "\n"));
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        win32::setOpenProgram(opener);
        EXPECT_TRUE(win32::openWithApplication(file, [&](int exitCode) { codes.push_back(exitCode); }));
        // processEvents inside the condition lets the opener's end be delivered; without it
        // openersRunning would never drop to zero.
        EXPECT_TRUE(eventually([] {
            QCoreApplication::processEvents();
            return win32::openersRunning() == 0;
        }));
    }
    EXPECT_EQ(codes, (std::vector<int>{3, 0}));
    // One that cannot start says so at once, and never calls back.
    win32::setOpenProgram(dir.path() + QStringLiteral("/no-such-opener"));
    EXPECT_FALSE(win32::openWithApplication(file, [&](int exitCode) { codes.push_back(exitCode); }));
    EXPECT_EQ(win32::openersRunning(), 0);
    // Events are processed after the failed start, so a late callback would show up in codes.
    QCoreApplication::processEvents();
    EXPECT_EQ(codes.size(), 2u);
    win32::setOpenProgram(before);
}

}  // namespace
