// The program QEBWaiting itself, started as the services start it.
#include "platform/forms/SingleInstance.h"
#include "platform/testing/ProcessLocks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        const QString dir = qEnvironmentVariable("QEB_PROGRAM_DIR");
        ASSERT_FALSE(dir.isEmpty()) << "QEB_PROGRAM_DIR names the build's program folder";
        shipped_ = QDir(dir).filePath(QStringLiteral("QEBWaiting"));
        ASSERT_TRUE(QFile::exists(shipped_)) << shipped_.toStdString();
        logged_ = QCoreApplication::applicationDirPath() + QStringLiteral("/logged-waiting/QEBWaiting");
        ASSERT_TRUE(QFile::exists(logged_)) << logged_.toStdString();
        log_ = QDir(runtime_.path()).filePath(QStringLiteral("messages.log"));
    }

    // A process of the program in its test variant, whose message boxes go
    // to the log; its single-instance lock lives in this test's own runtime
    // folder.
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &program = QString())
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QEB_WAITING_MESSAGE_LOG"), log_);
        p->setProcessEnvironment(env);
        p->setProgram(program.isEmpty() ? logged_ : program);
        p->setArguments(arguments);
        p->start();
        return p;
    }

    // Waits until the process holds its instance lock, which it takes while
    // its window loads; false when it ended (or never got there).
    static bool waitUntilRunning(QProcess &p)
    {
        if (!p.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (p.state() == QProcess::Running && clock.elapsed() < 20000) {
            if (qebtest::holdsFileLock(p.processId()))
                return true;
            p.waitForFinished(20);
        }
        return false;
    }

    static void stop(QProcess &p)
    {
        p.kill();
        p.waitForFinished();
    }

    QString lockPath() const
    {
        return forms::SingleInstance(QStringLiteral("QEBWaiting"), runtime_.path()).lockFilePath();
    }

    QString logText() const
    {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir runtime_;
    QString shipped_;
    QString logged_;
    QString log_;
};

TEST_F(ProgramTest, RunsUntilEndedAndASecondInstanceEndsAtOnce)
{
    auto first = start({QStringLiteral("正在修理帐目文件")});
    ASSERT_TRUE(waitUntilRunning(*first));
    EXPECT_TRUE(forms::SingleInstance(QStringLiteral("QEBWaiting"), runtime_.path()).PrevInstance());

    auto second = start({QStringLiteral("正在压缩帐目文件")});
    ASSERT_TRUE(second->waitForStarted());
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    // The first instance is left alone.
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(qebtest::holdsFileLock(first->processId()));
    EXPECT_TRUE(logText().isEmpty());
    stop(*first);
}

TEST_F(ProgramTest, LockFilesPlantedOrLeftByAKilledInstanceNeverSilenceAStart)
{
    for (const QByteArray &content : {QByteArray(), QByteArray("\x01garbage\xff\n", 10), QByteArray("1\nQEBWaiting\n")}) {
        QFile planted(lockPath());
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
        planted.write(content);
        planted.close();
        auto p = start({QStringLiteral("正在修理帐目文件")});
        EXPECT_TRUE(waitUntilRunning(*p)) << content.toHex().toStdString();
        stop(*p);
    }

    // An instance killed outright leaves its file, and no lock.
    auto killed = start({QStringLiteral("正在修理帐目文件")});
    ASSERT_TRUE(waitUntilRunning(*killed));
    ::kill(pid_t(killed->processId()), SIGKILL);
    killed->waitForFinished();
    EXPECT_TRUE(QFile::exists(lockPath()));
    auto next = start({QStringLiteral("正在备份帐目文件")});
    EXPECT_TRUE(waitUntilRunning(*next));
    stop(*next);
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(ProgramTest, EmptyCommandLineWarnsAndEnds)
{
    auto p = start({});
    ASSERT_TRUE(p->waitForStarted());
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(logText(), QStringLiteral("警告\t48\t本程序为其他应用程序所调用,不可单独执行。\n"));

    // It held no lock past its end: the next start runs.
    auto next = start({QStringLiteral("正在备份帐目文件")});
    EXPECT_TRUE(waitUntilRunning(*next));
    stop(*next);
}

TEST_F(ProgramTest, ArgumentsThatLookLikeToolkitOptionsAreTheMessage)
{
    // Read by the toolkit, "-platform nosuch" would end the program at once
    // for want of that platform; as the message it is only text to show.
    auto p = start({QStringLiteral("-platform"), QStringLiteral("nosuch")});
    EXPECT_TRUE(waitUntilRunning(*p));
    stop(*p);
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(ProgramTest, TheShippedProgramHasNoMessageLog)
{
    // The log is the test variant's alone: the program in the program folder
    // knows no such setting and cannot be made to write to a file of anyone's
    // choosing.
    QFile program(shipped_);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_FALSE(program.readAll().contains("QEB_WAITING_MESSAGE_LOG"));

    // It runs as the services start it.
    auto p = start({QStringLiteral("正在修理帐目文件")}, shipped_);
    EXPECT_TRUE(waitUntilRunning(*p));
    stop(*p);
    EXPECT_FALSE(QFile::exists(log_));
}

}  // namespace
