// The start of the waiting window as the services start it: the real program
// from the program folder, its process id kept, and the window ended through
// EndProcess.
#include "account_services/services/ModPub.h"
#include "account_services/services/WaitingWindow.h"
#include "platform/testing/ProcessLocks.h"
#include "platform/win32/Processes.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The arguments a running process was started with, its program first.
QStringList commandLineOf(int32_t pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &a : f.readAll().split('\0'))
        out << QString::fromLocal8Bit(a);
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

class WaitingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        programDir_ = qEnvironmentVariable("QEB_PROGRAM_DIR");
        ASSERT_FALSE(programDir_.isEmpty()) << "QEB_PROGRAM_DIR names the build's program folder";
        // The window's single-instance lock lives in the runtime folder: a
        // folder of this test's own keeps other runs out of its way.
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        ModPub::setFrontWay(QString());
    }

    // Starts the window and waits until it runs: it holds its instance lock
    // (a window that failed, or refused to run, ends without taking it).
    static int32_t startAndSettle(const QString &message)
    {
        const int32_t pid = ModPub::StartWaiting(message);
        if (pid > 0) {
            EXPECT_TRUE(qebtest::waitForFileLock(pid)) << "the window never got running";
        }
        return pid;
    }

    QTemporaryDir runtime_;
    QString programDir_;
    QByteArray savedRuntime_;
};

TEST_F(WaitingWindowTest, StartsTheProgramOfTheProgramFolderAndEndsIt)
{
    ModPub::setFrontWay(programDir_ + QStringLiteral("/"));
    const QString program = QDir::cleanPath(programDir_ + QStringLiteral("/QEBWaiting"));
    EXPECT_EQ(ModPub::WaitingProgram(), program);

    const int32_t pid = startAndSettle(ModPub::kWaitingRepair);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(win32::isChildRunning(pid));
    EXPECT_EQ(commandLineOf(pid), (QStringList{program, ModPub::kWaitingRepair}));

    EXPECT_TRUE(ModPub::EndProcess(pid));
    EXPECT_FALSE(win32::isChildRunning(pid));
    EXPECT_FALSE(ModPub::EndProcess(pid));
}

TEST_F(WaitingWindowTest, QuotesAndBlanksInTheFolderAndTheMessageChangeNothing)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.path() + QStringLiteral("/澄屿 \"8800\" 'a';b");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/QEBWaiting");
    ASSERT_TRUE(QFile::copy(programDir_ + QStringLiteral("/QEBWaiting"), program));

    // Also without the final separator, as a folder setting may be written.
    ModPub::setFrontWay(folder);
    EXPECT_EQ(ModPub::WaitingProgram(), program);

    const QString message = QStringLiteral("\"正在\" x; y & z");
    const int32_t pid = startAndSettle(message);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(win32::isChildRunning(pid));
    EXPECT_EQ(commandLineOf(pid), (QStringList{program, message}));
    EXPECT_TRUE(ModPub::EndProcess(pid));
}

TEST_F(WaitingWindowTest, MissingProgramGivesNoProcess)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModPub::setFrontWay(empty.path() + QStringLiteral("/"));
    EXPECT_EQ(ModPub::StartWaiting(ModPub::kWaitingBackup), 0);
    EXPECT_FALSE(ModPub::EndProcess(0));
}

}  // namespace
