// CreatLink on small accounts folders: the lists and the index, the empty
// folder, the self-repair of a damaged file, the offer to set aside one that
// stays damaged, and what reaches the host.
#include "BaseInfoTestSupport.h"
#include "data/Demo.h"
#include "platform/files/Files.h"
#include "platform/jet/JetError.h"
#include "platform/vb/Dates.h"
#include "platform/testing/Growth.h"
#include "platform/vb/testing/TestSupport.h"

#include <QProcess>
#include <QElapsedTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another program working on an accounts file: the sqlite3 shell holds the
// file in a write transaction under its exclusive lock for `seconds`, writing
// a row before and after the wait, then commits. It is started at once and is
// bounded: the destructor kills it if it is still running.
class Holder {
public:
    Holder(const QString &path, int seconds)
    {
        shell_.setProgram(QStringLiteral("sqlite3"));
        shell_.setArguments({QStringLiteral("-bail"), path});
        shell_.start();
        const QByteArray script = QStringLiteral("BEGIN EXCLUSIVE;\n"
                                                 "CREATE TABLE Held (Step INTEGER);\n"
                                                 "INSERT INTO Held VALUES (1);\n"
                                                 ".print held\n"
                                                 ".shell sleep %1\n"
                                                 "INSERT INTO Held VALUES (2);\n"
                                                 "COMMIT;\n.quit\n")
                                      .arg(seconds)
                                      .toUtf8();
        shell_.write(script);
        shell_.closeWriteChannel();
    }
    ~Holder()
    {
        if (shell_.state() != QProcess::NotRunning) {
            shell_.kill();
            shell_.waitForFinished(5000);
        }
    }
    // Waits (at most 10 seconds) until the shell holds the file.
    bool holding()
    {
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains("held")) {
            const int left = 10000 - int(t.elapsed());
            if (left <= 0 || !shell_.waitForReadyRead(left)) return false;
            out += shell_.readAllStandardOutput();
        }
        return true;
    }
    // Waits (at most `limitMs`) for the commit; true when the shell ended well.
    bool finished(int limitMs)
    {
        return shell_.waitForFinished(limitMs) && shell_.exitStatus() == QProcess::NormalExit && shell_.exitCode() == 0;
    }

private:
    QProcess shell_;
};

// The scan's log lines, gathered while an object of this class lives.
class ScanLog {
public:
    ScanLog()
    {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (context.category && QByteArray(context.category) == "qeb.accounts.scan") lines() << text;
        });
    }
    ~ScanLog() { qInstallMessageHandler(previous_); }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

using baseinfotest::accountsNamed;
using baseinfotest::bytesOf;
using baseinfotest::writeBytes;

class FolderScan : public baseinfotest::Installation {
protected:
    QString write(const QString &file, const QString &accountName)
    {
        return accountsNamed(accountName).write(accounts + file);
    }

    // An accounts file whose account-set table spans many pages, one of which
    // (not the first) is overwritten with garbage: the table cannot be read,
    // while a repair salvages its first row and so the account name.
    void writeDamaged(const QString &file, const QString &accountName)
    {
        const QString path = accountsNamed(accountName)
                                 .sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                     "WHERE i < 300) INSERT INTO T_IZM_S (T_ZMMC, T_DWMC) "
                                                     "SELECT 'x', hex(randomblob(300)) FROM n;"))
                                 .write(accounts + file);
        qint64 page = 0, pageSize = 0;
        {
            auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
            pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).asLong();
            page = db->scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'T_IZM_S' AND pagetype = 'leaf' "
                                             "ORDER BY pageno LIMIT 1 OFFSET 5"))
                       .asLong();
        }
        ASSERT_GT(page, 2);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * pageSize));
        ASSERT_EQ(f.write(QByteArray(int(pageSize), '\xA5')), pageSize);
    }

    QString accountName(const QString &file) const
    {
        auto db = jet::Database::open(accounts + file, jet::Database::Mode::ReadOnly);
        return db->scalar(QStringLiteral("SELECT T_ZMMC FROM T_IZM_S LIMIT 1")).asString();
    }

    bool exists(const QString &file) const { return QFileInfo::exists(accounts + file); }
    QStringList filesLeft() const { return QDir(accounts).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    static QString damagedPrompt(const QString &f)
    {
        return QStringLiteral("系统发现帐目文件[") + f + QStringLiteral("]已被意外损坏或不合法，系统将自动尝试修复！");
    }
    static QString repairedPrompt(const QString &f) { return QStringLiteral("帐目文件[") + f + QStringLiteral("]修复成功！"); }
    static QString failedPrompt(const QString &f)
    {
        return QStringLiteral("帐目文件[") + f +
               QStringLiteral("]修复失败！此帐目文件可能已被破坏或为不合法文件，如果该帐目对您十分重要的话,请您试着用"
                              "[维护工具/重建帐目]进行帐目重建！");
    }
    static QString setAsidePrompt(const QString &f, const QString &aside)
    {
        return QStringLiteral("您如果认为该帐目不重要的话，系统建议将[") + f + QStringLiteral("]改名为[") + aside +
               QStringLiteral("]！");
    }
    const QString kRepairDone = QStringLiteral("帐目文件已经修理完毕！");
};

TEST_F(FolderScan, ListsTheAccountsFilesInNameOrderWithTheCurrentOne)
{
    writeSystemDatabase(QStringLiteral("b.kvb"), QStringLiteral("乙"), QStringLiteral("2024-03-10"));
    setSystemValue(QStringLiteral("I_No"), vb::Variant(5));
    write(QStringLiteral("b.kvb"), QStringLiteral("乙"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("C.KVB"), QStringLiteral("丙"));
    write(QStringLiteral("甲乙.kvb"), QStringLiteral("丁"));
    // Never listed: a dot file, another extension, a folder.
    write(QStringLiteral(".hidden.kvb"), QStringLiteral("隐"));
    write(QStringLiteral("x.kvb.bak"), QStringLiteral("备"));
    ASSERT_TRUE(QDir().mkpath(accounts + QStringLiteral("dir.kvb")));

    for (int run = 0; run < 2; ++run) {  // each call lists afresh
        SCOPED_TRACE(run);
        ASSERT_TRUE(info.CreatLink());
        // Found in byte order of the names: C.KVB, a.kvb, b.kvb, 甲乙.kvb; the last found stands first.
        EXPECT_EQ(info.FileString(), QStringLiteral("甲乙.kvb/b.kvb/a.kvb/C.KVB/"));
        EXPECT_EQ(info.DBNameString(), QStringLiteral("丁/乙/甲/丙/"));
        EXPECT_EQ(info.CurrentFileIndex(), 3);
        EXPECT_EQ(info.CurrentFileName(), QStringLiteral("b.kvb"));
        EXPECT_EQ(info.CurrentDBName(), QStringLiteral("乙"));
        EXPECT_EQ(info.CurrentMenuNo(), QStringLiteral("5"));
        EXPECT_EQ(ModPub::Context().BackupDay, vb::DateSerial(2024, 3, 10));
        EXPECT_TRUE(ModPub::Context().FilesFound);
    }
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(FolderScan, ACurrentFileMissingFromTheFolderGivesIndexOne)
{
    writeSystemDatabase(QStringLiteral("gone.kvb"), QStringLiteral("旧"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("b.kvb"), QStringLiteral("乙"));
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.CurrentFileIndex(), 1);
    EXPECT_EQ(info.CurrentFileName(), QStringLiteral("gone.kvb"));
    EXPECT_EQ(info.FileString(), QStringLiteral("b.kvb/a.kvb/"));
}

TEST_F(FolderScan, TheSystemDatabaseIsNeverListed)
{
    info.setSysBaseName(QStringLiteral("Sys.kvb"));
    data::writeSystemDatabase(accounts + QStringLiteral("Sys.kvb"), QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.FileString(), QStringLiteral("a.kvb/"));
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(FolderScan, AnEmptyFolderGetsACopyOfTheTemplateForTheNextCall)
{
    writeSystemDatabase();
    EXPECT_FALSE(info.CreatLink());
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt,
              QStringLiteral("你所指定的后台路径[") + accounts +
                  QStringLiteral("]上没有找到系统需要的后缀名称为kvb的帐目文件或[SysBase.mdb]系统文件！"
                                 "系统采用默认的初始化文件再试一次！"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbCritical);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    EXPECT_FALSE(ModPub::Context().FilesFound);
    // The template "Lxzm.new" is found whatever the case of its name.
    ASSERT_TRUE(exists(QStringLiteral("new.kvb")));
    EXPECT_EQ(accountName(QStringLiteral("new.kvb")), accountName(QStringLiteral("Lxzm.new")));

    messages.clear();
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.FileString(), QStringLiteral("new.kvb/"));
    EXPECT_EQ(info.CurrentFileIndex(), 1);
    EXPECT_EQ(messages.transcript().size(), 0u);

    // Without the template, the copy's error reaches the host after the message.
    files::deleteFile(accounts + QStringLiteral("new.kvb"));
    files::deleteFile(accounts + QStringLiteral("Lxzm.new"));
    messages.clear();
    EXPECT_EQ(errorOf([&] { info.CreatLink(); }), files::err::FileNotFound);
    EXPECT_EQ(messages.transcript().size(), 1u);
}

TEST_F(FolderScan, WithoutAnAccountsFolderOnlyTheSystemDatabaseIsRead)
{
    writeSystemDatabase(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    // The system database is read before the folder is looked at.
    info.setSysBaseName(accounts + baseinfotest::kSystemDatabase);
    info.setBackWay(QString());
    EXPECT_FALSE(info.CreatLink());
    EXPECT_EQ(info.CurrentFileName(), QStringLiteral("a.kvb"));
    EXPECT_EQ(info.FileString(), QString());
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(FolderScan, AnUnreadableSystemDatabaseReachesTheHostWithTheContextCleared)
{
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    struct Case {
        const char *name;
        std::function<void()> prepare;
        int error;
    };
    const Case cases[] = {
        {"missing", [] {}, jet::err::FileNotFound},
        {"no row", [&] {
             writeSystemDatabase();
             auto db = jet::Database::open(accounts + baseinfotest::kSystemDatabase, jet::Database::Mode::ReadWrite);
             db->execute(QStringLiteral("DELETE FROM SysBase"));
         }, jet::err::NoCurrentRecord},
        {"not a database", [&] {
             files::deleteFile(accounts + baseinfotest::kSystemDatabase);
             data::writeNotADatabase(accounts + baseinfotest::kSystemDatabase);
         }, jet::err::NotADatabase},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ModPub::Context().FileString = QStringLiteral("x.kvb/");
        ModPub::Context().CurrentFileName = QStringLiteral("x.kvb");
        ModPub::Context().CurrentFileIndex = 2;
        ModPub::Context().FilesFound = true;
        EXPECT_EQ(errorOf([&] { info.CreatLink(); }), c.error);
        EXPECT_EQ(info.FileString(), QString());
        EXPECT_EQ(info.CurrentFileName(), QString());
        EXPECT_EQ(info.CurrentFileIndex(), 0);
        EXPECT_FALSE(ModPub::Context().FilesFound);
    }
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(FolderScan, ADamagedFileThatTheRepairMendsIsListedByAFreshScan)
{
    // Names that SQL or a connection string would read specially are
    // scanned, read and repaired like any other.
    const QStringList names = data::hostileFileNames();
    const QString itS = QStringLiteral("it's.kvb");
    const QString chinese = QStringLiteral("帐目 '[备份]' \"甲\" 100%.kvb");
    ASSERT_TRUE(names.contains(itS) && names.contains(chinese));
    for (int i = 0; i < names.size(); ++i) {
        const QString accountName = QStringLiteral("帐%1").arg(i);
        if (names[i] == itS || names[i] == chinese)
            writeDamaged(names[i], accountName);
        else
            write(names[i], accountName);
    }
    writeSystemDatabase(chinese, QStringLiteral("帐4"));

    EXPECT_TRUE(info.CreatLink());
    // Each damaged file is repaired in turn, and the scan goes on after each.
    EXPECT_EQ(takePrompts(), (QStringList{damagedPrompt(itS), kRepairDone, repairedPrompt(itS), damagedPrompt(chinese),
                                          kRepairDone, repairedPrompt(chinese)}));
    EXPECT_EQ(info.FileString(), QStringLiteral("帐目 '[备份]' \"甲\" 100%.kvb/x;Data Source=y.kvb/it's.kvb/a]b[c.kvb/"
                                                " blank at both ends .kvb/"));
    EXPECT_EQ(info.DBNameString(), QStringLiteral("帐4/帐2/帐0/帐1/帐3/"));
    EXPECT_EQ(info.CurrentFileIndex(), 5);
    EXPECT_TRUE(ModPub::Context().FilesFound);
    // The repaired files read cleanly, and no work file stays behind.
    for (const QString &f : {itS, chinese}) {
        auto db = jet::Database::open(accounts + f, jet::Database::Mode::ReadOnly);
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    }
    QStringList expected = names;
    expected << QStringLiteral("Lxzm.new") << baseinfotest::kSystemDatabase;
    expected.sort();
    EXPECT_EQ(filesLeft(), expected);
}

TEST_F(FolderScan, AFileThatStaysDamagedIsOfferedForSettingAside)
{
    enum class Damage { EmptyName, NotADatabase };
    struct Case {
        const char *name;
        Damage damage;
        int32_t answer;
    };
    const Case cases[] = {
        {"empty name, Yes", Damage::EmptyName, forms::vbYes},
        {"empty name, No", Damage::EmptyName, forms::vbNo},
        {"no database, Yes", Damage::NotADatabase, forms::vbYes},
        {"no database, No", Damage::NotADatabase, forms::vbNo},
    };
    const QString b = QStringLiteral("b.kvb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : filesLeft())
            files::deleteFile(accounts + f);
        data::writeTemplate(accounts + QStringLiteral("Lxzm.new"));
        writeSystemDatabase(QStringLiteral("a.kvb"), QStringLiteral("甲"));
        write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
        write(QStringLiteral("c.kvb"), QStringLiteral("丙"));
        if (c.damage == Damage::EmptyName)
            write(b, QString());
        else
            data::writeNotADatabase(accounts + b);
        const QByteArray before = bytesOf(accounts + b);
        // The messages before the question are acknowledged.
        for (int i = 0; i < (c.damage == Damage::EmptyName ? 3 : 2); ++i)
            messages.answer(forms::vbOK);
        messages.answer(c.answer);

        EXPECT_TRUE(info.CreatLink());
        QStringList expected{damagedPrompt(b)};
        if (c.damage == Damage::EmptyName)
            expected << kRepairDone;  // the repair ran, but the name is still empty
        expected << failedPrompt(b) << setAsidePrompt(b, QStringLiteral("b.ERR"));
        ASSERT_EQ(messages.prompts(), expected);
        const auto &t = messages.transcript();
        EXPECT_EQ(t.front().buttons, forms::vbCritical);
        EXPECT_EQ(t[t.size() - 2].buttons, forms::vbCritical);
        EXPECT_EQ(t.back().buttons, forms::vbYesNo + forms::vbExclamation);
        EXPECT_EQ(messages.pendingAnswers(), 0u);
        messages.clear();

        // The file stays listed, without a name, whatever the answer.
        EXPECT_EQ(info.FileString(), QStringLiteral("c.kvb/b.kvb/a.kvb/"));
        EXPECT_EQ(info.DBNameString(), QStringLiteral("丙//甲/"));
        EXPECT_EQ(info.CurrentFileIndex(), 1);
        const bool setAside = c.answer == forms::vbYes;
        EXPECT_EQ(exists(b), !setAside);
        EXPECT_EQ(exists(QStringLiteral("b.ERR")), setAside);
        if (c.damage == Damage::NotADatabase) {
            EXPECT_TRUE(bytesOf(accounts + (setAside ? QStringLiteral("b.ERR") : b)) == before);
        }
    }
}

TEST_F(FolderScan, ASetAsideNameThatIsTakenIsNeverOverwritten)
{
    writeSystemDatabase(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    data::writeNotADatabase(accounts + QStringLiteral("b.kvb"));
    writeBytes(accounts + QStringLiteral("b.ERR"), "set aside before");
    writeBytes(accounts + QStringLiteral("B(2).err"), "and another");
    const QByteArray damaged = bytesOf(accounts + QStringLiteral("b.kvb"));
    messages.answer(forms::vbOK).answer(forms::vbOK).answer(forms::vbYes);

    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(messages.pendingAnswers(), 0u);
    EXPECT_EQ(messages.prompts().back(), setAsidePrompt(QStringLiteral("b.kvb"), QStringLiteral("b(3).ERR")));
    EXPECT_TRUE(bytesOf(accounts + QStringLiteral("b(3).ERR")) == damaged);
    EXPECT_EQ(bytesOf(accounts + QStringLiteral("b.ERR")), QByteArray("set aside before"));
    EXPECT_EQ(bytesOf(accounts + QStringLiteral("B(2).err")), QByteArray("and another"));
    EXPECT_FALSE(exists(QStringLiteral("b.kvb")));
}

TEST_F(FolderScan, TheCurrentFileIsNeverOfferedForSettingAside)
{
    writeSystemDatabase(QStringLiteral("b.kvb"), QStringLiteral("乙"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    data::writeNotADatabase(accounts + QStringLiteral("b.kvb"));
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(messages.prompts(), (QStringList{damagedPrompt(QStringLiteral("b.kvb")), failedPrompt(QStringLiteral("b.kvb"))}));
    EXPECT_EQ(info.CurrentFileIndex(), 2);
    EXPECT_TRUE(exists(QStringLiteral("b.kvb")));
}

TEST_F(FolderScan, TheDemoFolderStartsOnItsHealthyAccountSet)
{
    const data::DemoFolder demo = data::writeDemo(dir_.filePath(QStringLiteral("demo")), 50);
    info.setBackWay(demo.accounts);
    info.setbackupway(demo.backups);
    info.setSysBaseName(demo.systemDatabase);
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.CurrentFileName(), demo.healthy);
    EXPECT_EQ(info.CurrentDBName(), QStringLiteral("演示帐目"));
    // 损坏帐目.kvb sorts before 演示帐目.kvb: the current one was found second.
    EXPECT_EQ(info.FileString(), demo.healthy + QLatin1Char('/') + demo.damaged + QLatin1Char('/'));
    EXPECT_EQ(info.CurrentFileIndex(), 2);
    EXPECT_EQ(messages.transcript().size(), 0u);
}

}  // namespace

namespace {

// Another program holds three sets in write transactions for 3, 12 and 25
// seconds while the scan runs: none is taken for damaged, repaired, offered
// for setting aside, renamed or deleted, and every row the other program
// wrote is there afterwards. The set released during the scan's second look
// is listed with its name, the others without one.
TEST_F(FolderScan, SetsHeldByAnotherProgramAreNeverTakenForDamaged)
{
    writeSystemDatabase(QStringLiteral("h.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("h.kvb"), QStringLiteral("甲"));
    const QList<QPair<QString, int>> held = {
        {QStringLiteral("a3.kvb"), 3}, {QStringLiteral("b12.kvb"), 12}, {QStringLiteral("c25.kvb"), 25}};
    for (const auto &[file, seconds] : held) write(file, file.section(QLatin1Char('.'), 0, 0));
    const QStringList before = filesLeft();

    std::vector<std::unique_ptr<Holder>> holders;
    for (const auto &[file, seconds] : held) {
        holders.push_back(std::make_unique<Holder>(accounts + file, seconds));
        ASSERT_TRUE(holders.back()->holding()) << file.toStdString();
    }
    ScanLog log;
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(messages.transcript().size(), 0u) << messages.prompts().join('\n').toStdString();
    EXPECT_EQ(info.FileString(), QStringLiteral("h.kvb/c25.kvb/b12.kvb/a3.kvb/"));
    EXPECT_EQ(info.DBNameString(), QStringLiteral("甲///a3/"));
    EXPECT_EQ(info.CurrentFileIndex(), 4);
    EXPECT_EQ(ScanLog::lines().filter(QStringLiteral("正被其他用户使用")).size(), 2) << ScanLog::lines().join('\n').toStdString();

    for (auto &h : holders) EXPECT_TRUE(h->finished(40000));
    EXPECT_EQ(filesLeft(), before);
    for (const auto &[file, seconds] : held) {
        SCOPED_TRACE(file.toStdString());
        auto db = jet::Database::open(accounts + file, jet::Database::Mode::ReadOnly);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(Step) FROM Held")).asString(), QStringLiteral("1,2"));
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    }
    // Once the other program is done, the sets are listed with their names.
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.DBNameString(), QStringLiteral("甲/c25/b12/a3/"));
    EXPECT_EQ(messages.transcript().size(), 0u);
}

// Entries that are no accounts file to read never stop the scan: a link to
// a device, a folder, a FIFO and a name that is no valid UTF-8 are passed
// over with a line in the log each, without a message; the sets are listed.
TEST_F(FolderScan, OddEntriesInTheFolderNeverStopTheScan)
{
    writeSystemDatabase(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("b.kvb"), QStringLiteral("乙"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), accounts + QStringLiteral("zero.kvb")));
    ASSERT_TRUE(QDir().mkpath(accounts + QStringLiteral("d.kvb")));
    const QByteArray folder = QFile::encodeName(accounts);
    ASSERT_EQ(::mkfifo((folder + "fifo.kvb").constData(), 0600), 0);
    accountsNamed(QStringLiteral("丙")).write(accounts + QStringLiteral("bytes.kvb"));
    ASSERT_EQ(::rename((folder + "bytes.kvb").constData(), (folder + "bad\xff\xfe.kvb").constData()), 0);

    ScanLog log;
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.FileString(), QStringLiteral("b.kvb/a.kvb/"));
    EXPECT_EQ(info.DBNameString(), QStringLiteral("乙/甲/"));
    EXPECT_EQ(messages.transcript().size(), 0u) << messages.prompts().join('\n').toStdString();
    EXPECT_EQ(ScanLog::lines().size(), 4) << ScanLog::lines().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(accounts + QStringLiteral("fifo.kvb")).exists());
    EXPECT_TRUE(QFileInfo(accounts + QStringLiteral("zero.kvb")).isSymLink());
}

// An account name is outside input: a file may hold megabytes there, and
// the lists are what hosts show as the choice of account sets.
TEST_F(FolderScan, AnAccountNameReadFromAFileIsCutToWhatAListShows)
{
    writeSystemDatabase(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    write(QStringLiteral("a.kvb"), QString(100000, QChar(u'名')));
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.DBNameString(), QString(255, QChar(u'名')) + QStringLiteral("…/"));
    EXPECT_EQ(messages.transcript().size(), 0u);
}

// A current file stored as a path is never used as one: nothing outside the
// accounts folder is opened, repaired or copied, not by the scan, nor by the
// automatic repair and backup. A plain name that the folder lacks stays the
// current file, with index 1.
TEST_F(FolderScan, AStoredCurrentFileThatIsNoPlainNameIsNeverUsed)
{
    const QString outside = dir_.filePath(QStringLiteral("x")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(accounts + QStringLiteral("sub")));
    // Files a repair would rewrite: an empty account name, and free pages.
    write(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    accountsNamed(QString()).write(outside + QStringLiteral("victim.kvb"));
    accountsNamed(QString()).write(accounts + QStringLiteral("sub/victim.kvb"));
    baseinfotest::addFreePages(outside + QStringLiteral("victim.kvb"));
    baseinfotest::addFreePages(accounts + QStringLiteral("sub/victim.kvb"));
    const QByteArray outsideBytes = bytesOf(outside + QStringLiteral("victim.kvb"));
    const QByteArray subBytes = bytesOf(accounts + QStringLiteral("sub/victim.kvb"));
    const QDateTime outsideTime = QFileInfo(outside + QStringLiteral("victim.kvb")).lastModified();
    info.setBackuptimes(QStringLiteral("7"));

    struct Case {
        QString stored;
        QString current;  // what the context takes
    };
    const Case cases[] = {
        {QStringLiteral("../x/victim.kvb"), QString()},
        {outside + QStringLiteral("victim.kvb"), QString()},
        {QStringLiteral("sub/victim.kvb"), QString()},
        {QStringLiteral("..\\x\\victim.kvb"), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("gone.kvb"), QStringLiteral("gone.kvb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        writeSystemDatabase(c.stored, QStringLiteral("受害"));
        EXPECT_TRUE(info.CreatLink());
        EXPECT_EQ(info.CurrentFileName(), c.current);
        EXPECT_EQ(info.CurrentFileIndex(), 1);
        EXPECT_EQ(info.FileString(), QStringLiteral("a.kvb/"));
        if (c.current.isEmpty()) {
            EXPECT_FALSE(info.AutoRepair(false));
            EXPECT_FALSE(info.AutoBackup(false));
        }
        EXPECT_EQ(messages.transcript().size(), 0u) << messages.prompts().join('\n').toStdString();
        EXPECT_TRUE(bytesOf(outside + QStringLiteral("victim.kvb")) == outsideBytes);
        EXPECT_TRUE(bytesOf(accounts + QStringLiteral("sub/victim.kvb")) == subBytes);
        EXPECT_EQ(QFileInfo(outside + QStringLiteral("victim.kvb")).lastModified(), outsideTime);
        EXPECT_TRUE(QDir(backup).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("victim.kvb")});
        QFile::remove(accounts + baseinfotest::kSystemDatabase);
    }
}

}  // namespace

namespace {

// How the scan's work grows with the accounts folder: each shape at n and 4n
// in a child process.
class FolderScanGrowth : public baseinfotest::Installation {
protected:
    // A folder holding a set whose account name cannot be read, "b.kvb", and
    // n names it could be set aside under already taken in another case
    // ("B.err", "B(2).err" ... "B(n).err"), made once for each n; the work's
    // own renaming undone.
    QString takenNames(long long n)
    {
        const QString folder = dir_.filePath(QStringLiteral("aside-%1").arg(n)) + QLatin1Char('/');
        if (!QFileInfo::exists(folder)) {
            if (!QDir().mkpath(folder)) return QString();
            data::writeSystemDatabase(folder + baseinfotest::kSystemDatabase, QStringLiteral("a.kvb"), QStringLiteral("甲"));
            accountsNamed(QStringLiteral("甲")).write(folder + QStringLiteral("a.kvb"));
            for (long long i = 1; i <= n; ++i)
                writeBytes(folder + (i == 1 ? QStringLiteral("B.err") : QStringLiteral("B(%1).err").arg(i)), "aside");
        }
        QFile::remove(folder + QStringLiteral("b(%1).ERR").arg(n + 1));
        data::writeNotADatabase(folder + QStringLiteral("b.kvb"));
        return folder;
    }

    // A folder of n accounts files under the longest names a folder takes,
    // each holding the longest account name a list shows, made once for each
    // n. The files are links to one set that holds the account-set table
    // alone: the scan reads a set's name and nothing else, and a small set
    // keeps the folder's making quick.
    QString accountsFolder(long long n)
    {
        const QString folder = dir_.filePath(QStringLiteral("sets-%1").arg(n)) + QLatin1Char('/');
        if (QFileInfo::exists(folder)) return folder;
        const QString set = dir_.filePath(QStringLiteral("one-set.kvb"));
        if (!QFileInfo::exists(set)) {
            auto db = jet::Database::open(set, jet::Database::Mode::CreateNew);
            db->executeScript(QStringLiteral("CREATE TABLE T_IZM_S (T_ZMMC TEXT);"));
            db->execute(QStringLiteral("INSERT INTO T_IZM_S VALUES (?)"), {vb::Variant(QString(300, QChar(u'名')))});
        }
        if (!QDir().mkpath(folder)) return QString();
        data::writeSystemDatabase(folder + baseinfotest::kSystemDatabase);
        const QByteArray from = QFile::encodeName(set);
        for (long long i = 0; i < n; ++i)
            if (::link(from.constData(), QFile::encodeName(folder + longFileName(i)).constData()) != 0) return QString();
        return folder;
    }

    // The i-th of the longest names a folder takes.
    static QString longFileName(long long i)
    {
        return QString(230, QLatin1Char('f')) + QStringLiteral("%1.kvb").arg(i, 8, 10, QLatin1Char('0'));
    }
};

TEST_F(FolderScanGrowth, TheScanGrowsWithTheFilesOnly)
{
    struct Found {
        QStringList files, names;
    };
    // The lists get the longest names a folder takes and the longest account
    // names a list shows.
    const auto found = [](long long n) {
        Found f;
        for (long long i = 0; i < n; ++i) {
            f.files << longFileName(i);
            f.names << QString(255, QChar(u'名')) + QStringLiteral("…");
        }
        return f;
    };
    // The damaged set is offered for setting aside, and set aside.
    messages.answer(forms::vbOK).answer(forms::vbOK).answer(forms::vbYes);
    struct Shape {
        const char *name;
        qebtest::GrowthMeasure measure;
        long long n;
    };
    const Shape shapes[] = {
        // The lists name the last file found first.
        {"folder scan: the lists of n accounts files with long names",
         qebtest::forkedGrowth<Found>(found,
                                      [](const Found &f) {
                                          ModPub::AccountContext c;
                                          ModPub::listScanned(c, f.files, f.names);
                                          if (c.FileList.size() != f.files.size() || c.FileList.front() != f.files.back())
                                              ::_exit(1);
                                      }),
         4000},
        // The first free name is looked for among the folder's names, read once.
        {"folder scan: a damaged set with n names to set it aside under taken",
         qebtest::forkedGrowth<QString>([this](long long n) { return takenNames(n); },
                                        [this](const QString &folder) {
                                            info.setBackWay(folder);
                                            if (!info.CreatLink() || QFileInfo::exists(folder + QStringLiteral("b.kvb")))
                                                ::_exit(1);
                                        }),
         250},
    };
    for (const Shape &s : shapes) {
        const qebtest::Growth g = qebtest::measureGrowth(s.name, s.measure, s.n);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// The scan as a host starts it, on a folder of n sets: each set's name read
// once and the lists of what it found. Reading a set costs more than putting
// it on the lists until the folder holds some ten thousand, so lists built
// from the front (each file costing the lists so far: 7 s at 16,000 files,
// 46 s at 32,767) show only from there: the row goes from 8,000 files to
// 32,000, the most a scan takes (past 32,767 it refuses the folder). Built
// once, the lists leave the scan's growth at 4 to 7 on a busy machine
// (the kernel's lookups in a folder of 32,000 long names cost more each
// than in one of 8,000, and more so while other work shares the caches);
// built from the front they take it to 10.5 and more, or past the
// processor-time limit. The bound lies between, at 8: past 32,767 files
// there is no larger pair to take a reading again at.
TEST_F(FolderScanGrowth, TheScanAsAHostStartsItGrowsWithTheFilesOnly)
{
    struct Folder {
        QString path;
        long long n;
    };
    const qebtest::Growth g = qebtest::measureGrowth(
        "folder scan: n accounts files with long names, each set's name read and listed",
        qebtest::forkedGrowth<Folder>([this](long long n) { return Folder{accountsFolder(n), n}; },
                                      [this](const Folder &f) {
                                          info.setBackWay(f.path);
                                          return qebtest::refusalOf<vb::Error>([&] {
                                              const bool listed = info.CreatLink();
                                              // The last file found stands first.
                                              const ModPub::AccountContext &c = ModPub::Context();
                                              const QString last = longFileName(f.n - 1);
                                              if (!listed || c.FileList.size() != f.n || c.FileList.front() != last
                                                  || !c.FileString.startsWith(last + QLatin1Char('/'))
                                                  || c.DBNameString.size() != f.n * 257)
                                                  ::_exit(1);
                                          });
                                      }),
        8000, qebtest::GrowthOptions{.maxGrowth = 8, .maxN = 8000, .maxSize = 32767});
    EXPECT_TRUE(g.ok) << g.report;
}

}  // namespace
