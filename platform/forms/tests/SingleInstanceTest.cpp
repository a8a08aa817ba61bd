// The single-instance guard: only a lock held by a live process refuses a
// start; files planted or left behind never do; the lock's folder belongs to
// the user alone.
#include "platform/forms/SingleInstance.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace forms;

namespace {

// Sets (or with nullopt removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<QString> &value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    std::optional<QByteArray> old_;
};

int modeOf(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Another process holding (or asking for) a program's guard.
class Probe {
public:
    explicit Probe(const QString &folder, const QString &program = QStringLiteral("QebFixTool"))
    {
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qeb_single_instance_probe"));
        process_.setArguments({folder, program});
        process_.start();
    }
    ~Probe()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // "held" or "refused" (empty when the probe did not answer).
    QString answer()
    {
        if (answer_.isEmpty() && process_.waitForStarted()) {
            while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
            }
            answer_ = QString::fromLatin1(process_.readLine()).trimmed();
        }
        return answer_;
    }
    // Lets the probe end as a program ends.
    void finish()
    {
        process_.closeWriteChannel();
        process_.waitForFinished();
    }
    void killHard()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }

private:
    QProcess process_;
    QString answer_;
};

}  // namespace

TEST(SingleInstance, OneGuardPerProgramWhileItsHolderLives)
{
    QTemporaryDir dir;
    {
        SingleInstance first(QStringLiteral("QebFixTool"), dir.path());
        EXPECT_FALSE(first.PrevInstance());
        EXPECT_FALSE(first.PrevInstance()) << "asking again does not find itself";
        EXPECT_TRUE(first.holdsLock());
        SingleInstance second(QStringLiteral("QebFixTool"), dir.path());
        EXPECT_TRUE(second.PrevInstance());
        EXPECT_FALSE(second.holdsLock());
        SingleInstance other(QStringLiteral("QEBWaiting"), dir.path());
        EXPECT_FALSE(other.PrevInstance()) << "each program has its own guard";
    }
    SingleInstance after(QStringLiteral("QebFixTool"), dir.path());
    EXPECT_FALSE(after.PrevInstance()) << "the lock goes with the instance that held it";
    EXPECT_TRUE(QFile::exists(after.lockFilePath())) << "the file stays; only the lock counts";
}

TEST(SingleInstance, FilesPlantedOrLeftBehindNeverRefuseAStart)
{
    struct Case {
        const char *name;
        QByteArray content;
        QFile::Permissions permissions;
    };
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    const QByteArray hostName = QSysInfo::machineHostName().toUtf8();
    const std::vector<Case> cases = {
        {"empty file", QByteArray(), rw},
        {"garbage", QByteArray("\x00\xff garbage \n\n\x7f", 14), rw},
        // The lock file format of a lock-by-content scheme, naming a process
        // that runs (this one): its content means nothing here.
        {"names a live process", QByteArray::number(qint64(getpid())) + "\nQebFixTool\n" + hostName + "\n", rw},
        {"read-only file", QByteArray("1\n"), QFile::ReadOwner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = SingleInstance(QStringLiteral("QebFixTool"), dir.path()).lockFilePath();
        QFile planted(path);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(c.content);
        planted.close();
        ASSERT_TRUE(planted.setPermissions(c.permissions));

        SingleInstance start(QStringLiteral("QebFixTool"), dir.path());
        EXPECT_FALSE(start.PrevInstance());
        EXPECT_TRUE(start.holdsLock());
        // And the lock taken over that file really guards.
        EXPECT_EQ(Probe(dir.path()).answer(), QStringLiteral("refused"));
    }

    // A link planted at the lock's name is not followed: the start goes ahead
    // unguarded and the link's target is never made.
    QTemporaryDir dir;
    const QString path = SingleInstance(QStringLiteral("QebFixTool"), dir.path()).lockFilePath();
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, path));
    SingleInstance start(QStringLiteral("QebFixTool"), dir.path());
    EXPECT_FALSE(start.PrevInstance());
    EXPECT_FALSE(start.holdsLock());
    EXPECT_FALSE(QFile::exists(target));
}

TEST(SingleInstance, ALockHeldByAnotherProcessRefusesUntilThatProcessIsGone)
{
    QTemporaryDir dir;
    {
        // A running holder refuses the next start, in this process and in others.
        Probe holder(dir.path());
        ASSERT_EQ(holder.answer(), QStringLiteral("held"));
        EXPECT_TRUE(SingleInstance(QStringLiteral("QebFixTool"), dir.path()).PrevInstance());
        EXPECT_EQ(Probe(dir.path()).answer(), QStringLiteral("refused"));
        // Ended normally: the next start runs.
        holder.finish();
        SingleInstance next(QStringLiteral("QebFixTool"), dir.path());
        EXPECT_FALSE(next.PrevInstance());
    }
    // Killed without a chance to clean up: its lock is gone with it.
    Probe killed(dir.path());
    ASSERT_EQ(killed.answer(), QStringLiteral("held"));
    killed.killHard();
    ASSERT_TRUE(QFile::exists(SingleInstance(QStringLiteral("QebFixTool"), dir.path()).lockFilePath()));
    SingleInstance restarted(QStringLiteral("QebFixTool"), dir.path());
    EXPECT_FALSE(restarted.PrevInstance());
    EXPECT_TRUE(restarted.holdsLock());
}

TEST(SingleInstance, OfThirtyConcurrentStartsExactlyOneRuns)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Probe>> starts;
    for (int i = 0; i < 30; ++i)
        starts.push_back(std::make_unique<Probe>(dir.path()));
    int held = 0, refused = 0;
    for (auto &p : starts) {
        const QString a = p->answer();
        held += a == QStringLiteral("held");
        refused += a == QStringLiteral("refused");
    }
    EXPECT_EQ(held, 1);
    EXPECT_EQ(refused, 29);
}

TEST(SingleInstance, TheLockFolderIsTheUsersOwn)
{
    QTemporaryDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    const QString own = QDir(tmp.path()).filePath(QStringLiteral("qeb-%1").arg(geteuid()));

    // The session's runtime folder, when it is private.
    QTemporaryDir runtime;  // made 0700
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path());
        EXPECT_EQ(SingleInstance::defaultFolder(), runtime.path());
    }
    // Without one (or with one others may write into), a folder of the user's
    // own in the temporary folder, never the temporary folder itself.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::Permissions(0x7777)));
    for (const std::optional<QString> &value : {std::optional<QString>(), std::optional<QString>(runtime.path()),
                                                 std::optional<QString>(QStringLiteral("relative/run"))}) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(SingleInstance::defaultFolder(), own);
        EXPECT_EQ(modeOf(own), 0700);
    }

    ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    // Our own folder whose rights were opened is closed again.
    ASSERT_EQ(chmod(QFile::encodeName(own).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::defaultFolder(), own);
    EXPECT_EQ(modeOf(own), 0700);
    SingleInstance guarded(QStringLiteral("QebFixTool"));
    EXPECT_EQ(QFileInfo(guarded.lockFilePath()).absolutePath(), own);
    EXPECT_FALSE(guarded.PrevInstance());
    EXPECT_TRUE(guarded.holdsLock());

    // A link planted under the folder's name is not used: the start goes
    // ahead without a guard rather than ending silently.
    ASSERT_TRUE(QDir(own).removeRecursively());
    QTemporaryDir planted;
    ASSERT_TRUE(QFile::link(planted.path(), own));
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());
    SingleInstance unguarded(QStringLiteral("QebFixTool"));
    EXPECT_EQ(unguarded.lockFilePath(), QString());
    EXPECT_FALSE(unguarded.PrevInstance());
    EXPECT_TRUE(QDir(planted.path()).isEmpty());
}
