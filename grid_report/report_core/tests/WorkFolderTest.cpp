// The private work folder does not outlive its process: a process that ends
// takes its folder along, and folders that ended processes left are removed
// at the next process's first use; nothing else in the library folder goes.
#include "grid_report/report_core/WorkFolder.h"
#include "platform/testing/TestHome.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using greport::privateWorkFolder;

namespace {

// Runs the helper to its end; the work folder it printed.
QString runHelper(const QStringList &arguments)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/report_work_folder_helper"), arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QFile::decodeName(p.readAllStandardOutput().trimmed());
}

void makeFolderWithFile(const QString &folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("/报表.htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(WorkFolder, GoesWithItsProcessAndLeftoversGoAtTheNextStart)
{
    const QString own = privateWorkFolder();
    EXPECT_EQ(QFileInfo(own).fileName(), QString::number(::getpid()));
    const QString library = QFileInfo(own).absolutePath();

    // A process that ends normally takes its folder along.
    const QString ended = runHelper({});
    ASSERT_TRUE(ended.startsWith(library + QLatin1Char('/'))) << ended.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ended));

    // One that is killed leaves it, until the next process starts.
    const QString killed = runHelper({QStringLiteral("killed")});
    ASSERT_TRUE(QFileInfo::exists(killed + QStringLiteral("/报表.htm")));

    // Beside it: a folder named by an id no process can have (above the
    // system's limit), names that are no process id, and a link named by
    // such an id to a folder of the user's elsewhere.
    const QString noProcess = library + QStringLiteral("/999999999");
    makeFolderWithFile(noProcess);
    const QStringList notIds = {library + QStringLiteral("/notes"), library + QStringLiteral("/0123"),
                                library + QStringLiteral("/-5")};
    for (const QString &folder : notIds) makeFolderWithFile(folder);
    const QString elsewhere = qebtest::testHome() + QStringLiteral("/elsewhere");
    makeFolderWithFile(elsewhere);
    const QString link = library + QStringLiteral("/999999998");
    ASSERT_TRUE(QFile::link(elsewhere, link));

    const QString next = runHelper({});
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(noProcess));
    EXPECT_FALSE(QFileInfo::exists(next));
    // Ours while this process runs, and the rest stays as it was.
    EXPECT_TRUE(QFileInfo::exists(own));
    for (const QString &folder : notIds) EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/报表.htm"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/报表.htm")));
}

}  // namespace
