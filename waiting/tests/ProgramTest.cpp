// The program QEBWaiting itself, started as the services start it.
#include "platform/forms/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        const QString dir = qEnvironmentVariable("QEB_PROGRAM_DIR");
        ASSERT_FALSE(dir.isEmpty()) << "QEB_PROGRAM_DIR names the build's program folder";
        program_ = QDir(dir).filePath(QStringLiteral("QEBWaiting"));
        ASSERT_TRUE(QFile::exists(program_)) << program_.toStdString();
        log_ = QDir(runtime_.path()).filePath(QStringLiteral("messages.log"));
    }

    // A process of the program; its single-instance lock lives in this test's
    // own runtime folder, and its message boxes go to the log.
    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QEB_WAITING_MESSAGE_LOG"), log_);
        p->setProcessEnvironment(env);
        p->setProgram(program_);
        p->setArguments(arguments);
        p->start();
        return p;
    }

    QString logText() const
    {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir runtime_;
    QString program_;
    QString log_;
};

TEST_F(ProgramTest, RunsUntilEndedAndASecondInstanceEndsAtOnce)
{
    auto first = start({QStringLiteral("正在修理帐目文件")});
    ASSERT_TRUE(first->waitForStarted());
    // Still there once its window has been shown.
    EXPECT_FALSE(first->waitForFinished(1200));
    ASSERT_EQ(first->state(), QProcess::Running);
    // Its instance lock is taken before the second start.
    const QString lock = forms::SingleInstance(QStringLiteral("QEBWaiting"), runtime_.path()).lockFilePath();
    for (int i = 0; i < 100 && !QFile::exists(lock); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(lock)) << lock.toStdString();

    auto second = start({QStringLiteral("正在压缩帐目文件")});
    ASSERT_TRUE(second->waitForStarted());
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    // The first instance is left alone.
    EXPECT_FALSE(first->waitForFinished(300));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(logText().isEmpty());
    first->kill();
    first->waitForFinished();
}

TEST_F(ProgramTest, EmptyCommandLineWarnsAndEnds)
{
    auto p = start({});
    ASSERT_TRUE(p->waitForStarted());
    ASSERT_TRUE(p->waitForFinished(5000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(logText(), QStringLiteral("警告\t48\t本程序为其他应用程序所调用,不可单独执行。\n"));

    // It held no lock past its end: the next start runs.
    auto next = start({QStringLiteral("正在备份帐目文件")});
    ASSERT_TRUE(next->waitForStarted());
    EXPECT_FALSE(next->waitForFinished(1000));
    next->kill();
    next->waitForFinished();
}

}  // namespace
