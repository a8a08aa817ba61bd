// The set-building class on its own: the set is built out of sight and takes
// its name only when complete; a set of that name stays as it was until then,
// also when the building program is killed on the way.
#include "WizardTestSupport.h"
#include "account_services/wizard/NewSetBuilder.h"
#include "data/Demo.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/vb/testing/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace wizardtest;

namespace {

const Wizard::Wait noWait = [](double) {};

class Builder : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        current(currentSet());
        data::writeSystemDatabase(accounts + QStringLiteral("SysBase.mdb"), QStringLiteral("cur.kvb"),
                                  QStringLiteral("当前帐目"));
        data::AccountsFixture().write(accounts + QStringLiteral("n.kvb"));
        oldSet = qebtest::fileBytes(accounts + QStringLiteral("n.kvb"));
        systemDatabase = qebtest::fileBytes(accounts + QStringLiteral("SysBase.mdb"));
        before = accountsFolder();
    }

    QStringList workFiles() const { return accountsFolder().filter(QStringLiteral(".newset-")); }

    void expectOldSetKept() const
    {
        EXPECT_TRUE(qebtest::fileBytes(accounts + QStringLiteral("n.kvb")) == oldSet);
        EXPECT_TRUE(qebtest::fileBytes(accounts + QStringLiteral("SysBase.mdb")) == systemDatabase);
    }

    QByteArray oldSet, systemDatabase;
    QStringList before;
};

}  // namespace

TEST_F(Builder, BuildsOutOfSightAndTakesTheNameWhenComplete)
{
    Wizard::NewSetBuilder set;
    set.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("n.kvb"));
    EXPECT_TRUE(set.workFileName().startsWith(QStringLiteral(".newset-")));
    EXPECT_EQ(workFiles().size(), 2);  // the work file and its lock
    set.writeAccountRecord(QStringLiteral("新帐"), QStringLiteral("77"));
    set.clearToBlankSet(Wizard::NewSetOptions{}, noWait);
    expectOldSetKept();

    set.complete();
    EXPECT_TRUE(set.isCompleted());
    EXPECT_EQ(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT T_ZMMC || '/' || T_ZMXLH FROM T_IZM_S")).asString(),
              QStringLiteral("新帐/77"));
    EXPECT_EQ(count(QStringLiteral("n.kvb"), QStringLiteral("T_ZZB_Z")), 0);
    EXPECT_EQ(accountsFolder(), before);
    // A completed set is never taken back.
    set.abandon();
    EXPECT_EQ(count(QStringLiteral("n.kvb"), QStringLiteral("T_IKH_S")), 1);
    EXPECT_EQ(count(QStringLiteral("cur.kvb"), QStringLiteral("T_ZZB_Z")), 2);
}

TEST_F(Builder, AnUnfinishedSetLeavesNothingAndTheOldSetStays)
{
    {
        Wizard::NewSetBuilder set;
        set.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("n.kvb"));
        set.keepBaseDataOnly(Wizard::NewSetOptions{}, noWait);
        set.abandon();
        EXPECT_EQ(accountsFolder(), before);
        set.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("n.kvb"));
        // Failing preparation: the steps before it stay done, in the work file only.
        auto db = jet::Database::open(accounts + set.workFileName(), jet::Database::Mode::ReadWrite);
        db->executeScript(QStringLiteral("DROP TABLE T_ZJPZ_C;"));
        db->close();
        EXPECT_EQ(errorOf([&] { set.dropProducts(Wizard::NewSetOptions{}, noWait); }), jet::err::TableNotFound);
        // The builder goes out of scope unfinished.
    }
    expectOldSetKept();
    EXPECT_EQ(accountsFolder(), before);
}

TEST_F(Builder, ASetThatAnotherConnectionHoldsIsNotReplaced)
{
    Wizard::NewSetBuilder set;
    set.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("n.kvb"));
    set.clearToBlankSet(Wizard::NewSetOptions{}, noWait);
    auto other = jet::Database::open(accounts + QStringLiteral("n.kvb"), jet::Database::Mode::ReadWrite);
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IZM_S;"));
    EXPECT_EQ(errorOf([&] { set.complete(); }), jet::err::FileInUse);
    EXPECT_FALSE(set.isCompleted());
    other->executeScript(QStringLiteral("COMMIT;"));
    other->close();
    expectOldSetKept();
    set.abandon();
    EXPECT_EQ(accountsFolder(), before);
}

TEST_F(Builder, ALinkUnderTheTargetNameIsReplacedNeverFollowed)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.kvb"));
    data::AccountsFixture().write(elsewhere);
    const QByteArray other = qebtest::fileBytes(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, accounts + QStringLiteral("l.kvb")));
    Wizard::NewSetBuilder set;
    set.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("l.kvb"));
    set.clearToBlankSet(Wizard::NewSetOptions{}, noWait);
    set.complete();
    EXPECT_FALSE(QFileInfo(accounts + QStringLiteral("l.kvb")).isSymLink());
    EXPECT_EQ(count(QStringLiteral("l.kvb"), QStringLiteral("T_PCP_S")), 0);
    EXPECT_TRUE(qebtest::fileBytes(elsewhere) == other);
}

TEST_F(Builder, OnlyWorkFilesThatNoLiveBuilderHoldsAreRemoved)
{
    Wizard::NewSetBuilder live;
    live.begin(accounts + QStringLiteral("cur.kvb"), QStringLiteral("w.kvb"));
    const QString left = accounts + QStringLiteral(".newset-00000000000000aa");
    data::AccountsFixture().write(left + QStringLiteral(".tmp"));
    ASSERT_TRUE(qebtest::writeFileBytes(left + QStringLiteral(".tmp-journal"), QByteArray(512, 'j')));
    ASSERT_TRUE(qebtest::writeFileBytes(left + QStringLiteral(".lock"), QByteArray()));
    const QString noLock = accounts + QStringLiteral(".newset-00000000000000bb.tmp");
    data::AccountsFixture().write(noLock);
    // Names that only look alike are not the builder's.
    ASSERT_TRUE(qebtest::writeFileBytes(accounts + QStringLiteral(".newset-x.tmp"), "other"));

    EXPECT_EQ(Wizard::NewSetBuilder::RemoveAbandonedWorkFiles(accounts),
              (QStringList{QStringLiteral(".newset-00000000000000aa.tmp"), QStringLiteral(".newset-00000000000000bb.tmp")}));
    EXPECT_TRUE(QFileInfo::exists(live.workPath()));
    EXPECT_EQ(workFiles().size(), 3);  // the live pair and the look-alike
    live.abandon();
    EXPECT_EQ(workFiles(), QStringList{QStringLiteral(".newset-x.tmp")});
}

// Wizards started together over one accounts folder: each removes what it
// takes for abandoned while the others begin their own sets. A lock file is
// never taken for abandoned in the moment between its making and its
// locking, so every begin succeeds and every work file and lock stays while
// its builder lives; at the end each wizard builds its own set.
TEST_F(Builder, WizardsStartedTogetherKeepEachOthersWork)
{
    constexpr int kWizards = 3;
    constexpr int kRounds = 150;
    std::atomic<int> ready{0};
    std::mutex failuresMutex;
    QStringList failures;
    const auto fail = [&](const QString &what) {
        const std::lock_guard<std::mutex> lock(failuresMutex);
        failures << what;
    };
    const auto wizard = [&](int n) {
        const QString target = QStringLiteral("w%1.kvb").arg(n);
        ++ready;
        while (ready < kWizards) std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round) {
            try {
                Wizard::NewSetBuilder::RemoveAbandonedWorkFiles(accounts);
                Wizard::NewSetBuilder set;
                set.begin(accounts + QStringLiteral("cur.kvb"), target);
                const QString work = set.workPath();
                const QString lock = work.left(work.size() - 4) + QStringLiteral(".lock");
                Wizard::NewSetBuilder::RemoveAbandonedWorkFiles(accounts);
                if (!QFileInfo::exists(work) || !QFileInfo::exists(lock))
                    fail(QStringLiteral("%1: the work of round %2 was removed").arg(target).arg(round));
                if (round + 1 < kRounds) continue;  // abandoned as the builder ends
                set.writeAccountRecord(QStringLiteral("帐%1").arg(n), QString::number(n));
                set.clearToBlankSet(Wizard::NewSetOptions{}, noWait);
                set.complete();
            } catch (const vb::Error &e) {
                fail(QStringLiteral("%1, round %2: %3").arg(target).arg(round).arg(e.description()));
                return;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int n = 0; n < kWizards; ++n) threads.emplace_back(wizard, n);
    for (std::thread &t : threads) t.join();
    ASSERT_TRUE(failures.isEmpty()) << failures.mid(0, 5).join(QLatin1Char('\n')).toStdString();

    for (int n = 0; n < kWizards; ++n) {
        const QString target = QStringLiteral("w%1.kvb").arg(n);
        EXPECT_EQ(scalar(target, QStringLiteral("SELECT T_ZMMC || '/' || T_ZMXLH FROM T_IZM_S")).asString(),
                  QStringLiteral("帐%1/%1").arg(n));
        EXPECT_EQ(count(target, QStringLiteral("T_ZZB_Z")), 0);
    }
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(QLatin1Char(' ')).toStdString();
}

// The building program is killed (SIGKILL) while it prepares the set and
// while it carries a large set forward: the set of the target's name and the
// system database stay byte for byte, no set appears under the name, and the
// next wizard removes the work files the killed one left.
TEST_F(Builder, AProgramKilledOnTheWayLeavesTheOldSet)
{
    const data::DemoFolder demo = data::writeDemo(dir.filePath(QStringLiteral("demo")), 3000);
    files::copyFile(demo.accounts + demo.healthy, accounts + QStringLiteral("big.kvb"));
    const QStringList beforeAll = accountsFolder();
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/newset_helper");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();

    struct Case {
        const char *name;
        QStringList arguments;
        QByteArray killAfter;  // the step the program is killed in
        int delayMs;
    };
    const Case cases[] = {
        {"preparing", {QStringLiteral("cur.kvb"), QStringLiteral("n.kvb"), QStringLiteral("blank")}, "preparing", 300},
        {"carrying over",
         {QStringLiteral("big.kvb"), QStringLiteral("n.kvb"), QStringLiteral("carry"), QStringLiteral("2023-12-31")},
         "carrying",
         600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.start(helper, QStringList{program, accounts} + c.arguments + QStringList{QStringLiteral("complete")});
        ASSERT_TRUE(p.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains(c.killAfter) && t.elapsed() < 30000) {
            p.waitForReadyRead(1000);
            out += p.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains(c.killAfter)) << out.constData() << p.readAllStandardError().constData();
        QThread::msleep(c.delayMs);
        p.kill();  // SIGKILL
        ASSERT_TRUE(p.waitForFinished(10000));
        out += p.readAllStandardOutput();
        ASSERT_FALSE(out.contains("done")) << "the program ended before it was killed: " << out.constData();
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);

        expectOldSetKept();
        // Only hidden work files are left, which no scan lists.
        QStringList left = accountsFolder();
        for (const QString &f : beforeAll) left.removeOne(f);
        EXPECT_FALSE(left.isEmpty());
        for (const QString &f : left) EXPECT_TRUE(f.startsWith(QStringLiteral(".newset-"))) << f.toStdString();
        EXPECT_FALSE(Wizard::NewSetBuilder::RemoveAbandonedWorkFiles(accounts).isEmpty());
        EXPECT_EQ(accountsFolder(), beforeAll);
    }
    // Not killed, the program completes the set.
    QProcess p;
    p.start(helper, {program, accounts, QStringLiteral("cur.kvb"), QStringLiteral("n.kvb"), QStringLiteral("carry"),
                     QStringLiteral("2024-03-31"), QStringLiteral("complete")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
    EXPECT_EQ(scalar(QStringLiteral("n.kvb"), QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")).asString(), QStringLiteral("新帐"));
    EXPECT_EQ(accountsFolder(), beforeAll);
}
