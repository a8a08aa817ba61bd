// The private work folder lives as long as its process holds its lock: a
// process that ends takes its folder along but for the files it handed to
// other programs, folders that ended processes left are removed at the next
// process's first use, live folders stay whatever process ids say (another
// PID namespace sees none of ours), no process takes over a folder it did
// not make, and nothing else in the library folder goes.
#include "grid_report/report_core/WorkFolder.h"
#include "platform/testing/TestHome.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using greport::privateWorkFolder;

namespace {

QString helperPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/report_work_folder_helper"); }

// Runs a program to its end; its standard output's lines.
QStringList runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QFile::decodeName(p.readAllStandardOutput().trimmed()).split(QLatin1Char('\n'));
}

// Runs the helper to its end; the work folder it printed.
QString runHelper(const QStringList &arguments) { return runToEnd(helperPath(), arguments).value(0); }

// The same in a PID namespace of its own, where the helper is process 1 and
// sees no process of ours.
const QStringList kUnshare = {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--map-root-user")};

QString runHelperInNamespace(const QStringList &arguments)
{
    return runToEnd(QStringLiteral("unshare"), kUnshare + QStringList{helperPath()} + arguments).value(0);
}

// Why a new PID namespace cannot be had here, or an empty text.
QString unshareRefused()
{
    QProcess p;
    p.start(QStringLiteral("unshare"), kUnshare + QStringList{QStringLiteral("true")});
    if (!p.waitForFinished(30000)) return QStringLiteral("unshare did not start or end");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return QString();
}

void makeFolderWithFile(const QString &folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("/报表.htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

void setBack(const QString &file, qint64 seconds)
{
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0) << file.toStdString();
}

TEST(WorkFolder, GoesWithItsProcessAndLeftoversGoAtTheNextStart)
{
    const QString own = privateWorkFolder();
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith(QString::number(::getpid()) + QLatin1Char('-')));
    EXPECT_EQ(privateWorkFolder(), own);
    const QString library = QFileInfo(own).absolutePath();

    // A process that ends normally takes its folder along.
    const QString ended = runHelper({});
    ASSERT_TRUE(ended.startsWith(library + QLatin1Char('/'))) << ended.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ended));

    // One that is killed leaves it, until the next process starts.
    const QString killed = runHelper({QStringLiteral("killed")});
    ASSERT_TRUE(QFileInfo::exists(killed + QStringLiteral("/报表.htm")));

    // Beside it: an older version's folder named by an id no process can
    // have (above the system's limit), names that are none of ours, and a
    // link named like a folder of ours to a folder of the user's elsewhere.
    const QString noProcess = library + QStringLiteral("/999999999");
    makeFolderWithFile(noProcess);
    const QStringList notOurs = {library + QStringLiteral("/notes"), library + QStringLiteral("/0123"),
                                 library + QStringLiteral("/-5"), library + QStringLiteral("/12-0123456789abcdeg"),
                                 library + QStringLiteral("/12-0123456789abcdef0")};
    for (const QString &folder : notOurs) makeFolderWithFile(folder);
    const QString elsewhere = qebtest::testHome() + QStringLiteral("/elsewhere");
    makeFolderWithFile(elsewhere);
    const QString link = library + QStringLiteral("/999999998-0123456789abcdef");
    ASSERT_TRUE(QFile::link(elsewhere, link));

    const QString next = runHelper({});
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(noProcess));
    EXPECT_FALSE(QFileInfo::exists(next));
    // Ours while this process runs, and the rest stays as it was.
    EXPECT_TRUE(QFileInfo::exists(own));
    for (const QString &folder : notOurs) EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/报表.htm"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/报表.htm")));
}

// A process in another PID namespace (a sandbox, a container sharing the
// folder) finds none of our process ids running: only the lock tells it that
// our folder is alive.
TEST(WorkFolder, ALiveFolderIsKeptByItsLockAcrossPidNamespaces)
{
    const QString refused = unshareRefused();
    if (!refused.isEmpty()) GTEST_SKIP() << "no PID namespace of its own for the helper here: " << refused.toStdString();

    const QString own = privateWorkFolder();
    const QString ownFile = own + QStringLiteral("/销售月报.htm");
    {
        QFile f(ownFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<HTML></HTML>");
    }
    const QString library = QFileInfo(own).absolutePath();
    // Lock-less folders of an older version: one named by the id the helper
    // gets in its namespace, one by an id nobody has.
    const QString olderOne = library + QStringLiteral("/1");
    const QString olderNone = library + QStringLiteral("/999999997");
    makeFolderWithFile(olderOne);
    makeFolderWithFile(olderNone);

    // A helper killed in its namespace leaves its folder (process 1's), and
    // the lock goes with it.
    const QString dead = runHelperInNamespace({QStringLiteral("killed")});
    ASSERT_TRUE(dead.startsWith(library + QStringLiteral("/1-"))) << dead.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dead + QStringLiteral("/报表.htm")));

    // The next one, process 1 again, sweeps: the dead folder and the
    // leftovers go, ours stays with its file, and it makes a folder of its
    // own rather than taking over one named by its id.
    const QString next = runHelperInNamespace({});
    ASSERT_TRUE(next.startsWith(library + QStringLiteral("/1-"))) << next.toStdString();
    EXPECT_NE(next, dead);
    EXPECT_FALSE(QFileInfo::exists(next));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(olderOne));
    EXPECT_FALSE(QFileInfo::exists(olderNone));
    EXPECT_TRUE(QFileInfo::exists(ownFile));
    EXPECT_EQ(privateWorkFolder(), own);
}

// The page and the mail handed to the opener outlive their process, which
// may end before the mail program reads them; a start after the grace
// period removes them.
TEST(WorkFolder, HandedFilesOutliveTheirProcessForTheGracePeriod)
{
    const QStringList out = runToEnd(helperPath(), {QStringLiteral("handed")});
    ASSERT_EQ(out.size(), 3) << out.join(QLatin1Char('\n')).toStdString();
    const QString folder = out[0];
    const QString page = folder + QStringLiteral("/导出.htm");
    const QString mail = folder + QStringLiteral("/Report.eml");
    EXPECT_EQ(out[1], QStringLiteral("opened ") + page);
    EXPECT_EQ(out[2], QStringLiteral("opened ") + mail);
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_TRUE(QFileInfo::exists(mail));
    // What was not handed went as usual.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/报表.htm")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/交出.htm")));

    // Within the grace period a start leaves them.
    setBack(page, greport::kHandedFileGraceSeconds - 600);
    setBack(mail, greport::kHandedFileGraceSeconds - 600);
    runHelper({});
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_TRUE(QFileInfo::exists(mail));

    // The page has passed it: the page goes, the mail stays; then the mail
    // passes it too, and the folder goes with it.
    setBack(page, greport::kHandedFileGraceSeconds + 600);
    runHelper({});
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_TRUE(QFileInfo::exists(mail));
    setBack(mail, greport::kHandedFileGraceSeconds + 600);
    runHelper({});
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A child forked without a new program ends with a copy of its parent's
// list of folders: it removes the folder it made itself, never its parent's.
TEST(WorkFolder, AForkedChildLeavesItsParentsFolder)
{
    const QString own = privateWorkFolder();
    const QString ownFile = own + QStringLiteral("/月报.htm");
    {
        QFile f(ownFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString note = qebtest::testHome() + QStringLiteral("/child-folder.txt");
    QFile::remove(note);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        try {
            const QString mine = privateWorkFolder();
            QFile f(note);
            code = mine == own ? 3 : f.open(QIODevice::WriteOnly) && f.write(QFile::encodeName(mine)) > 0 ? 0 : 4;
        } catch (...) {
            code = 5;
        }
        std::exit(code);  // unloads as a process ends
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QFile f(note);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString childFolder = QFile::decodeName(f.readAll());
    EXPECT_FALSE(childFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(childFolder)) << childFolder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(ownFile));
    EXPECT_EQ(privateWorkFolder(), own);
}

}  // namespace
