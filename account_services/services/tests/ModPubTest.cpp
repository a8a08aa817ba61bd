/*
 * Checks how ModPub builds connection strings and how it ends processes. The connection strings
 * are built from front and back folders held in static state, so the fixture clears both after
 * each test. EndProcess is tried on pid zero, on the parent, and on children started through
 * win32::startProcess. Only a child that is still running is ended; every other case returns
 * false.
 */
#include "account_services/services/ModPub.h"
#include "platform/win32/Processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace {

class ConnStringTest : public ::testing::Test {
protected:
    // The front and back folders are static and shared by all tests, so clearing them here keeps
    // one test's folders from reaching the next.
    void TearDown() override
    {
        ModPub::setFrontWay(QString());
        ModPub::setBackWay(QString());
    }
};

TEST_F(ConnStringTest, BuiltFromTheContextFolders)
{
    ModPub::setFrontWay(QStringLiteral("/p/"));
    ModPub::setBackWay(QStringLiteral("/d/"));
    // No settings file in /p/: the password is empty, nothing built in.
    EXPECT_EQ(ModPub::GetConnString(QStringLiteral("a.kvb")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=;Persist Security Info=True;User ID=varnoke;"
                             "Jet OLEDB:System database=/p/varnoke.img;Data Source=/d/a.kvb"));
    // A full path is used as the data source as given, while the system database is still taken
    // from the front folder /p/.
    EXPECT_TRUE(ModPub::GetConnStringForPath(QStringLiteral("/b/20240315.kvb"))
                    .endsWith(QStringLiteral("System database=/p/varnoke.img;Data Source=/b/20240315.kvb")));
    // The prefix that a program appends full paths to.
    EXPECT_TRUE(ModPub::BuildConnString(QStringLiteral("/q/"), QString())
                    .endsWith(QStringLiteral("System database=/q/varnoke.img;Data Source=")));
}

TEST_F(ConnStringTest, PasswordComesFromTheProgramFoldersSettings)
{
    // The temporary directory gives a real front folder where the settings file can be read, and
    // it is removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString front = dir.path() + QLatin1Char('/');
    QFile f(front + QStringLiteral("varnoke.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The value test-pw-2 under the Workgroup section must come out as Password=test-pw-2 in the
    // built string.
    f.write("[Workgroup]\r\nPassword=test-pw-2\r\n");
    f.close();
    ModPub::setFrontWay(front);
    ModPub::setBackWay(QStringLiteral("/d/"));
    EXPECT_EQ(ModPub::GetConnString(QStringLiteral("a.kvb")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=test-pw-2;Persist Security Info=True;"
                             "User ID=varnoke;Jet OLEDB:System database=")
                  + front + QStringLiteral("varnoke.img;Data Source=/d/a.kvb"));
}

TEST(EndProcess, EndsOnlyARunningChildOfThisProcess)
{
    EXPECT_FALSE(ModPub::EndProcess(0));
    // A process that this process did not start is never ended.
    EXPECT_FALSE(ModPub::EndProcess(getppid()));
    // Signal 0 only tests that the process exists, so this shows the refused call left the parent
    // running.
    EXPECT_EQ(kill(getppid(), 0), 0);

    const int64_t quick = win32::startProcess(QStringLiteral("/bin/true"), {});
    ASSERT_GT(quick, 0);
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms for up to five seconds so the child has exited before EndProcess runs, and
    // an exited child gives false.
    while (win32::isChildRunning(quick) && timer.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_FALSE(ModPub::EndProcess(static_cast<int32_t>(quick)));

    const int64_t sleeper = win32::startProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_GT(sleeper, 0);
    // sleep 30 is still running here, so it is ended and true is returned, after which
    // isChildRunning reports it gone.
    EXPECT_TRUE(ModPub::EndProcess(static_cast<int32_t>(sleeper)));
    EXPECT_FALSE(win32::isChildRunning(sleeper));
    // The starter ends its window a second time after a wait: nothing left to end.
    EXPECT_FALSE(ModPub::EndProcess(static_cast<int32_t>(sleeper)));
}

}  // namespace
