// Backups with a pinned clock on small folders: which names count as dated
// backups, the reminder when automatic backups have stopped, the automatic
// backup with its purge, and the automatic repair.
#include "BaseInfoTestSupport.h"
#include "account_services/services/Backup.h"
#include "platform/files/Files.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/vb/testing/TestSupport.h"
#include "platform/vb/Dates.h"

namespace {

using baseinfotest::accountsNamed;
using baseinfotest::accountValue;
using baseinfotest::addFreePages;
using baseinfotest::bytesOf;
using baseinfotest::integrityOf;

QString accountName(const QString &path) { return accountValue(path, QStringLiteral("T_ZMMC")).asString(); }

void pinToday(int y, int m, int d)
{
    vb::setClock([=] { return QDateTime(QDate(y, m, d), QTime(10, 30)); });
}

TEST(BackupNames, DatedNamesOfThisAndTheLastMonth)
{
    struct Case {
        QDate today;
        const char *name;
        bool recognised;
    };
    const Case cases[] = {
        {QDate(2024, 3, 15), "20240315.kvb", true},
        {QDate(2024, 3, 15), "20240201.kvb", true},   // the month before
        {QDate(2024, 3, 15), "20240131.kvb", false},  // two months back
        {QDate(2024, 3, 15), "20240415.kvb", false},  // next month
        {QDate(2024, 3, 15), "20230310.kvb", true},   // year and month are tested apart
        {QDate(2024, 3, 15), "20220315.kvb", false},
        {QDate(2024, 3, 15), "20250315.kvb", false},
        {QDate(2024, 3, 15), "20240315.KVB", true},   // the extension is not looked at
        {QDate(2024, 3, 15), "20240315abcd", true},
        {QDate(2024, 3, 15), "2024031.kvb", false},   // 11 characters
        {QDate(2024, 3, 15), "202403151.kvb", false}, // 13 characters
        {QDate(2024, 3, 15), "2024031a.kvb", false},
        {QDate(2024, 3, 15), "2024-3-1.kvb", false},
        {QDate(2024, 3, 15), " 2024031.kvb", false},
        {QDate(2024, 3, 15), "２０２４０３１５.kvb", false},  // wide digits are no digits
        {QDate(2024, 1, 10), "20231231.kvb", true},   // December before a January
        {QDate(2024, 1, 10), "20240110.kvb", true},
        {QDate(2024, 1, 10), "20231110.kvb", false},
        {QDate(2024, 1, 10), "20230105.kvb", true},
        {QDate(2024, 1, 10), "20221231.kvb", false},
        {QDate(2024, 12, 31), "20241130.kvb", true},
        {QDate(2024, 12, 31), "20231215.kvb", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pinToday(c.today.year(), c.today.month(), c.today.day());
        EXPECT_EQ(ModPub::IsBackupFileName(QString::fromUtf8(c.name)), c.recognised)
            << c.today.toString(Qt::ISODate).toStdString();
    }
    vb::resetClock();
    EXPECT_EQ(ModPub::BackupFileName(vb::DateSerial(2024, 3, 5)), QStringLiteral("20240305.kvb"));
    EXPECT_EQ(ModPub::GetFileTitle(QStringLiteral("/a/b/c.kvb")), QStringLiteral("c.kvb"));
    EXPECT_EQ(ModPub::GetFileTitle(QStringLiteral("c:\\b\\c.kvb")), QStringLiteral("c.kvb"));
    EXPECT_EQ(ModPub::GetFileTitle(QStringLiteral("c.kvb")), QStringLiteral("c.kvb"));
}

class Backups : public baseinfotest::Installation {
protected:
    void SetUp() override
    {
        Installation::SetUp();
        pinToday(2024, 3, 15);
    }
    void TearDown() override
    {
        vb::resetClock();
        Installation::TearDown();
    }

    // The current file a.kvb, account name 甲.
    void current(const QString &file = QStringLiteral("a.kvb"), const QString &name = QStringLiteral("甲"))
    {
        accountsNamed(name).write(accounts + file);
        ModPub::Context().CurrentFileName = file;
        ModPub::Context().CurrentDBName = name;
    }
    void backupCopy(const QString &file, const QString &name) { accountsNamed(name).write(backup + file); }
    QStringList backups() const { return QDir(backup).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(Backups, TheReminderComesOnlyPastTheAllowedDays)
{
    ModPub::Context().BackupDay = vb::DateSerial(2024, 3, 12);
    EXPECT_TRUE(info.IsBackuped(3));
    EXPECT_EQ(messages.transcript().size(), 0u);

    ModPub::Context().BackupDay = vb::DateSerial(2024, 3, 11);
    EXPECT_FALSE(info.IsBackuped(3));
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt,
              QStringLiteral("系统发现您的帐目文件至少已有[3]天以上没有正常自动备份了！请系统管理员检查软件是否运行正常。"));
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示！"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);

    // Late binding passes the days as a 16-bit number.
    messages.clear();
    ModPub::Context().BackupDay = vb::DateSerial(2024, 3, 15);
    automation::Args args{vb::Variant("0")};
    EXPECT_TRUE(info.callMethod(QEBBaseInfo::kIsBackuped, args).asBoolean());
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(Backups, AutoBackupPurgesOnlyOldMarkedCopiesAndMarksTheNewOne)
{
    current(QStringLiteral("20240304.kvb"), QStringLiteral("甲"));
    ModPub::Context().Backuptimes = 7;  // names before 20240308.kvb are old
    backupCopy(QStringLiteral("20240307.kvb"), QStringLiteral("甲[备份]"));
    backupCopy(QStringLiteral("20240308.kvb"), QStringLiteral("甲[备份]"));
    backupCopy(QStringLiteral("20240101.kvb"), QStringLiteral("甲[备份]"));  // not a dated name in March
    backupCopy(QStringLiteral("20240306.kvb"), QStringLiteral("非备份"));    // a dated name, no backup copy
    backupCopy(QStringLiteral("20240304.kvb"), QStringLiteral("甲[备份]"));  // named like the current file
    backupCopy(QStringLiteral("20240220.kvb"), QStringLiteral("[备份]"));    // the mark alone is a name
    baseinfotest::writeBytes(backup + QStringLiteral("20240305.kvb"), QByteArray(4096, 'x'));  // unreadable
    const QByteArray unreadable = bytesOf(backup + QStringLiteral("20240305.kvb"));
    const QByteArray currentBefore = bytesOf(accounts + QStringLiteral("20240304.kvb"));

    EXPECT_TRUE(info.AutoBackup(false));
    EXPECT_EQ(backups(), (QStringList{QStringLiteral("20240101.kvb"), QStringLiteral("20240304.kvb"),
                                      QStringLiteral("20240305.kvb"), QStringLiteral("20240306.kvb"),
                                      QStringLiteral("20240308.kvb"), QStringLiteral("20240315.kvb")}));
    EXPECT_EQ(bytesOf(backup + QStringLiteral("20240305.kvb")), unreadable);
    EXPECT_EQ(accountName(backup + QStringLiteral("20240315.kvb")), QStringLiteral("甲[备份]"));
    EXPECT_EQ(integrityOf(backup + QStringLiteral("20240315.kvb")), QStringLiteral("ok"));
    // The source keeps its name.
    EXPECT_EQ(bytesOf(accounts + QStringLiteral("20240304.kvb")), currentBefore);
    EXPECT_EQ(messages.transcript().size(), 0u);

    // A second backup on the same day replaces the first: one mark.
    EXPECT_TRUE(info.AutoBackup(false));
    EXPECT_EQ(accountName(backup + QStringLiteral("20240315.kvb")), QStringLiteral("甲[备份]"));
}

TEST_F(Backups, WithBackuptimesZeroEveryMarkedCopyBeforeTodayGoesAndTheCurrentFileNever)
{
    // The backup folder is the accounts folder, and the current file is a
    // restored backup copy under a dated name.
    info.setbackupway(accounts);
    accountsNamed(QStringLiteral("甲[备份]")).write(accounts + QStringLiteral("20240310.kvb"));
    ModPub::Context().CurrentFileName = QStringLiteral("20240310.kvb");
    accountsNamed(QStringLiteral("乙[备份]")).write(accounts + QStringLiteral("20240314.kvb"));
    accountsNamed(QStringLiteral("丙[备份]")).write(accounts + QStringLiteral("20240315.kvb"));
    ASSERT_EQ(info.Backuptimes(), QStringLiteral("0"));

    EXPECT_TRUE(info.AutoBackup(false));
    EXPECT_FALSE(QFileInfo::exists(accounts + QStringLiteral("20240314.kvb")));
    EXPECT_TRUE(QFileInfo::exists(accounts + QStringLiteral("20240310.kvb")));
    // Today's copy is made afresh from the current file; its name had the mark already.
    EXPECT_EQ(accountName(accounts + QStringLiteral("20240315.kvb")), QStringLiteral("甲[备份][备份]"));
    EXPECT_EQ(accountName(accounts + QStringLiteral("20240310.kvb")), QStringLiteral("甲[备份]"));
}

TEST_F(Backups, AutoBackupWithoutTheCurrentFileReturnsFalseQuietly)
{
    ModPub::Context().CurrentFileName = QStringLiteral("gone.kvb");
    EXPECT_FALSE(info.AutoBackup(false));
    EXPECT_EQ(messages.transcript().size(), 0u);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(Backups, AutoRepairCompactsTheCurrentFile)
{
    current();
    const QString path = accounts + QStringLiteral("a.kvb");
    addFreePages(path);
    baseinfotest::writeBytes(accounts + ModPub::kStaleCompactionFile, "stale");
    const qint64 before = QFileInfo(path).size();

    EXPECT_TRUE(info.AutoRepair(false));
    EXPECT_LT(QFileInfo(path).size(), before / 2);
    EXPECT_EQ(integrityOf(path), QStringLiteral("ok"));
    EXPECT_EQ(accountName(path), QStringLiteral("甲"));
    // Neither the stale compaction file nor a work file stays.
    EXPECT_EQ(QDir(accounts).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Lxzm.new"), QStringLiteral("a.kvb")}));
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(Backups, AFailedLoginOfTheRepairReachesTheHost)
{
    current();
    const QByteArray before = bytesOf(accounts + QStringLiteral("a.kvb"));
    info.setFrontWay(backup);  // no workgroup file there
    EXPECT_EQ(errorOf([&] { info.AutoRepair(false); }), jet::err::WorkgroupNotFound);
    EXPECT_EQ(bytesOf(accounts + QStringLiteral("a.kvb")), before);
}

// Today's backup name taken by a link, to another set, to the current set,
// outside the folders, or to nothing: the backup replaces the link with a
// regular file in the backup folder, and the file linked to stays byte for byte.
TEST_F(Backups, ALinkUnderTodaysBackupNameIsReplacedNeverWrittenThrough)
{
    current();
    accountsNamed(QStringLiteral("乙")).write(accounts + QStringLiteral("b.kvb"));
    const QString outside = dir_.filePath(QStringLiteral("victim.kvb"));
    accountsNamed(QStringLiteral("外")).write(outside);
    const QString today = backup + QStringLiteral("20240315.kvb");
    const QStringList others = {accounts + QStringLiteral("a.kvb"), accounts + QStringLiteral("b.kvb"), outside};
    QList<QByteArray> before;
    for (const QString &f : others) before << bytesOf(f);

    const QString pointsAt[] = {accounts + QStringLiteral("b.kvb"), accounts + QStringLiteral("a.kvb"), outside,
                                dir_.filePath(QStringLiteral("none.kvb"))};
    for (const QString &target : pointsAt) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(today);
        ASSERT_TRUE(QFile::link(target, today));
        EXPECT_TRUE(info.AutoBackup(false));
        const QFileInfo copy(today);
        EXPECT_FALSE(copy.isSymLink());
        EXPECT_TRUE(copy.isFile());
        EXPECT_EQ(accountName(today), QStringLiteral("甲[备份]"));
        for (int i = 0; i < others.size(); ++i) EXPECT_TRUE(bytesOf(others[i]) == before[i]) << others[i].toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("none.kvb"))));
        EXPECT_EQ(backups(), QStringList{QStringLiteral("20240315.kvb")});
    }
}

// A copy that fails once its temporary file is whole leaves yesterday's
// backup under today's name as it was.
TEST_F(Backups, AFailedBackupCopyLeavesTheOldCopyAsItWas)
{
    current();
    backupCopy(QStringLiteral("20240315.kvb"), QStringLiteral("旧[备份]"));
    const QByteArray old = bytesOf(backup + QStringLiteral("20240315.kvb"));
    jet::setBeforeReplaceHook([](const QString &) { throw vb::Error(jet::err::DiskIO, QStringLiteral("refused")); });
    const bool made = info.AutoBackup(false);
    jet::setBeforeReplaceHook({});
    EXPECT_FALSE(made);
    EXPECT_TRUE(bytesOf(backup + QStringLiteral("20240315.kvb")) == old);
    EXPECT_EQ(backups(), QStringList{QStringLiteral("20240315.kvb")});
}

// A backup folder given without its "/" is a folder all the same; an empty
// one is refused: nothing is purged or written in the working folder.
TEST_F(Backups, TheBackupFolderWithoutItsSlashOrEmpty)
{
    current();
    backupCopy(QStringLiteral("20240301.kvb"), QStringLiteral("甲[备份]"));  // old: purged
    info.setBackuptimes(QStringLiteral("7"));
    info.setbackupway(backup.chopped(1));
    EXPECT_EQ(info.backupway(), backup);
    ModPub::Context().backupway = backup.chopped(1);  // as a host may have left it
    EXPECT_TRUE(info.AutoBackup(false));
    EXPECT_EQ(backups(), QStringList{QStringLiteral("20240315.kvb")});
    EXPECT_FALSE(QFileInfo::exists(backup.chopped(1) + QStringLiteral("20240315.kvb")));

    const QString work = dir_.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    accountsNamed(QStringLiteral("甲[备份]")).write(work + QStringLiteral("/20240302.kvb"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    info.setbackupway(QString());
    const bool made = info.AutoBackup(false);
    QDir::setCurrent(saved);
    EXPECT_FALSE(made);
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("20240302.kvb")});
    EXPECT_EQ(messages.transcript().size(), 0u);
}

}  // namespace
