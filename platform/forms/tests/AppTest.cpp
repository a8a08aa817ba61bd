// The running program (folder, version, command line) and the single-instance
// guard.
#include "platform/forms/App.h"
#include "platform/forms/Delay.h"
#include "platform/forms/SingleInstance.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace forms;

TEST(App, PathVersionAndCommandLine)
{
    EXPECT_EQ(App::Path(), QCoreApplication::applicationDirPath() + QStringLiteral("/"));
    EXPECT_EQ(App::EXEName(), QStringLiteral("qeb_forms_tests"));
    const QString programDir = qEnvironmentVariable("QEB_PROGRAM_DIR");
    if (!programDir.isEmpty()) {
        // A library's own folder is the program folder where it was built.
        EXPECT_EQ(App::LibraryPath(reinterpret_cast<const void *>(&forms::DoEvents)),
                  QDir(programDir).canonicalPath() + QStringLiteral("/"));
    }
    EXPECT_TRUE(App::LibraryFileName(reinterpret_cast<const void *>(&forms::DoEvents)).startsWith("libqeb_forms"));

    EXPECT_EQ(App::Major(), 1);
    EXPECT_EQ(App::Minor(), 0);
    EXPECT_EQ(App::Title(), App::EXEName());
    App::setTitle(QStringLiteral("澄屿8800"));
    EXPECT_EQ(App::Title(), QStringLiteral("澄屿8800"));
    App::setTitle(QString());

    EXPECT_EQ(App::joinCommandLine({}), QString());
    EXPECT_EQ(App::joinCommandLine({QStringLiteral("a.kvb")}), QStringLiteral("a.kvb"));
    EXPECT_EQ(App::joinCommandLine({QStringLiteral("正在修理帐目文件"), QStringLiteral("x")}),
              QStringLiteral("正在修理帐目文件 x"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    EXPECT_EQ(App::Command(), args.join(QLatin1Char(' ')));
}

TEST(SingleInstance, SecondStartFindsTheFirstAndStaleLocksAreTakenOver)
{
    QTemporaryDir dir;
    {
        SingleInstance first(QStringLiteral("QebFixTool"), dir.path());
        EXPECT_FALSE(first.PrevInstance());
        EXPECT_FALSE(first.PrevInstance()) << "asking again does not find itself";
        SingleInstance second(QStringLiteral("QebFixTool"), dir.path());
        EXPECT_TRUE(second.PrevInstance());
        SingleInstance other(QStringLiteral("QEBWaiting"), dir.path());
        EXPECT_FALSE(other.PrevInstance()) << "each program has its own guard";
    }
    SingleInstance after(QStringLiteral("QebFixTool"), dir.path());
    EXPECT_FALSE(after.PrevInstance()) << "the lock goes with the instance that held it";

    // A lock written by another process that runs is held; once that process
    // has ended the lock is stale and the next start takes it over.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    const QString stalePath = SingleInstance(QStringLiteral("Stale"), dir.path()).lockFilePath();
    QFile lock(stalePath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(other.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    EXPECT_TRUE(SingleInstance(QStringLiteral("Stale"), dir.path()).PrevInstance());
    other.kill();
    other.waitForFinished();
    SingleInstance restarted(QStringLiteral("Stale"), dir.path());
    EXPECT_FALSE(restarted.PrevInstance());
    EXPECT_TRUE(restarted.holdsLock());
}
