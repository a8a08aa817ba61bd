/*
 * Exercises the file services and the lock file against real files in temporary folders, building
 * small databases with the engine directly. The copy tests check that self-copies are refused,
 * that links at the target are replaced, that nothing changes when the write or the final rename
 * fails, that a database in use is copied as its committed state or refused as InUse, and that
 * names longer than the file system allows are rejected. Further tests cover forced deletion with
 * journals, the ordinary-file test, lookups without case, listings with skipped entries, and a
 * lock file swapped between its open and its lock.
 */
#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/TestFiles.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytes(const QString &path)
{
    return qebtest::fileBytes(path);
}

void write(const QString &path, const QByteArray &data)
{
    // ASSERT_TRUE inside a void helper returns only from the helper, so on failure the calling
    // test records the error and carries on.
    ASSERT_TRUE(qebtest::writeFileBytes(path, data));
}

// A small database file, written with the engine directly.
sqlite3 *openDb(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Lets a connection wait up to 2000 ms for another connection's lock instead of failing at
    // once with busy.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// Fails the current test with the engine's message whenever a statement is refused.
void exec(sqlite3 *db, const char *sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }

long long count(const QString &path, const char *sql)
{
    sqlite3 *db = openDb(path);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // -1 stands for a query that yielded no row, which no count(*) does, so it never equals an
    // expected count.
    long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

}  // namespace

TEST(Files, CopyOntoItselfIsRefusedAndLeavesTheFileIntact)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.kvb"));
    const QString link = dir.filePath(QStringLiteral("link.kvb"));
    write(a, "contents");
    QFile::link(a, link);
    // Also from a link to the file onto the file itself.
    const QList<QPair<QString, QString>> sameFile = {
        {a, a}, {a, dir.path() + QStringLiteral("/./a.kvb")}, {link, a}};
    for (const auto &pair : sameFile) {
        const QString &source = pair.first;
        const QString &target = pair.second;
        const auto e = raisedError([&] { files::copyFile(source, target); });
        // The target is streamed so that a failure shows which pair caused it.
        EXPECT_EQ(e.number(), files::err::SameFile) << target.toStdString();
        EXPECT_TRUE(e.description().contains(source));
        // Checked after every refused pair: a refusal must not have truncated or rewritten the
        // file.
        EXPECT_EQ(bytes(a), QByteArray("contents"));
    }
    // A link at the target is a name like any other: it is replaced by the copy.
    files::copyFile(a, link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytes(link), QByteArray("contents"));
    EXPECT_EQ(bytes(a), QByteArray("contents"));
}

// A link under the target's name, to a file elsewhere or to nothing, is
// replaced by a regular file holding the copy; what it pointed at is never
// written.
TEST(Files, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    // Two folders, so that every link points outside the folder the copy writes into.
    QTemporaryDir dir, elsewhere;
    const QString db = dir.filePath(QStringLiteral("source.kvb"));
    sqlite3 *s = openDb(db);
    exec(s, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1), (2);");
    sqlite3_close(s);
    const QString plain = dir.filePath(QStringLiteral("source.xml"));
    write(plain, "<x/>");
    const QString victimDb = elsewhere.filePath(QStringLiteral("victim.kvb"));
    s = openDb(victimDb);
    exec(s, "CREATE TABLE V (B TEXT); INSERT INTO V VALUES ('keep');");
    sqlite3_close(s);
    const QString victimText = elsewhere.filePath(QStringLiteral("victim.txt"));
    write(victimText, "keep me");

    struct Case {
        const char *name;
        QString source, pointsAt;
    };
    const Case cases[] = {
        {"database over a link to a database", db, victimDb},
        {"database over a link to a text", db, victimText},
        {"database over a dangling link", db, elsewhere.filePath(QStringLiteral("none"))},
        {"text over a link to a database", plain, victimDb},
        {"text over a dangling link", plain, elsewhere.filePath(QStringLiteral("none"))},
    };
    // Read once; every case must leave the database the links point at byte for byte.
    const QByteArray victimDbBytes = bytes(victimDb);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QStringLiteral("target"));
        // Removed first so that each case starts from a fresh link to its own destination.
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(c.pointsAt, target));
        files::copyFile(c.source, target);
        const QFileInfo info(target);
        EXPECT_FALSE(info.isSymLink());
        EXPECT_TRUE(info.isFile());
        // A database copy goes through the engine, so it is checked by its two rows rather than by
        // its bytes.
        if (c.source == db)
            EXPECT_EQ(count(target, "SELECT count(*) FROM T"), 2);
        else
            EXPECT_TRUE(bytes(target) == bytes(c.source));
        EXPECT_TRUE(bytes(victimDb) == victimDbBytes);
        EXPECT_EQ(bytes(victimText), QByteArray("keep me"));
        // Writing through a dangling link would create the missing file; the test checks that it
        // never appears.
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("none"))));
    }
    // Nothing but the files themselves stays in either folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"source.kvb", "source.xml", "target"}));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"victim.kvb", "victim.txt"}));
}

// A copy that fails on the way, in the write or at the replacement, leaves
// the old target byte for byte and no temporary file.
TEST(Files, AFailedCopyLeavesTheOldTargetAsItWas)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("big.kvb"));
    sqlite3 *s = openDb(db);
    // 400 rows of hex(randomblob(500)), 1000 characters each, make about 400 KB, far past the 64
    // KB limit used below.
    exec(s, "CREATE TABLE T (A TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO T SELECT hex(randomblob(500)) FROM n;");
    sqlite3_close(s);
    const QString plain = dir.filePath(QStringLiteral("big.txt"));
    // 300000 bytes, also past 64 KB, so the plain copy fails partway through as well.
    write(plain, QByteArray(300000, 'p'));
    const QString target = dir.filePath(QStringLiteral("old.kvb"));
    s = openDb(target);
    exec(s, "CREATE TABLE Old (B TEXT); INSERT INTO Old VALUES ('old');");
    sqlite3_close(s);
    const QByteArray old = bytes(target);
    // The folder's listing before the copies; after each failure it must be the same, so no
    // temporary file has stayed.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    for (const QString &source : {db, plain}) {
        SCOPED_TRACE(source.toStdString());
        // The write fails: files may grow no larger than 64 KB meanwhile.
        {
            struct rlimit saved {};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            // Ignoring SIGXFSZ turns a write past the limit into a failing write; otherwise the
            // signal would end the test process.
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // Only the soft limit drops to 65536 bytes; the hard limit stays, so the saved value
            // can be restored.
            small.rlim_cur = 64 * 1024;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            const int number = raisedError([&] { files::copyFile(source, target); }).number();
            // Restored before any expectation, so a failed check cannot leave the process limited.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldSignal);
            EXPECT_EQ(number, files::err::CopyFailed);
        }
        EXPECT_TRUE(bytes(target) == old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);

        // The replacement fails once the temporary file is whole: the folder
        // is made read-only then (which binds everyone but the superuser, for
        // whom the refusal is raised in its stead).
        jet::setBeforeReplaceHook([&](const QString &temporary) {
            EXPECT_TRUE(QFileInfo(temporary).isFile());
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            if (::geteuid() == 0) throw vb::Error(jet::err::DiskIO, QStringLiteral("read-only folder"));
        });
        const int number = raisedError([&] { files::copyFile(source, target); }).number();
        // Cleared so that no later copy runs the hook, and the folder is made writable again so
        // the next source and the folder's removal can write to it.
        jet::setBeforeReplaceHook({});
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(number, files::err::CopyFailed);
        EXPECT_TRUE(bytes(target) == old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    }
}

TEST(Files, CopyReplacesTheTargetAndReportsMissingPieces)
{
    QTemporaryDir dir;
    // Non-ASCII characters, a space, an apostrophe and brackets check that no character in the
    // name is treated specially.
    const QString src = dir.filePath(QStringLiteral("报表 it's [1].xml"));
    const QString dst = dir.filePath(QStringLiteral("copy.xml"));
    write(src, QByteArray("<x>新</x>"));
    // 22 bytes against the 10 of the new content, so an in-place write would leave a tail; the
    // whole content must be replaced.
    write(dst, QByteArray("old and longer content"));
    files::copyFile(src, dst);
    EXPECT_EQ(bytes(dst), QByteArray("<x>新</x>"));

    EXPECT_EQ(raisedError([&] { files::copyFile(src, dst, false); }).number(), files::err::FileExists);
    EXPECT_EQ(raisedError([&] { files::copyFile(dir.filePath(QStringLiteral("none")), dst); }).number(), files::err::FileNotFound);
    // The folder "no/such" does not exist, so the name tests pass and the folder check raises
    // PathNotFound.
    EXPECT_EQ(raisedError([&] { files::copyFile(src, dir.filePath(QStringLiteral("no/such/dir.xml"))); }).number(),
              files::err::PathNotFound);
    // An empty file copies as an empty file.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    write(empty, QByteArray());
    // An empty source yields an empty first chunk, so the copy writes nothing and still replaces
    // the 10-byte target.
    files::copyFile(empty, dst);
    EXPECT_EQ(QFileInfo(dst).size(), 0);
}

TEST(Files, DatabaseInUseIsCopiedAsItsCommittedState)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("live.kvb"));
    sqlite3 *live = openDb(src);
    exec(live, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1), (2);");
    // A change under way: written into the file's pages but not committed.
    exec(live, "BEGIN; INSERT INTO T VALUES (3);");

    const QString dst = dir.filePath(QStringLiteral("copy.kvb"));
    write(dst, QByteArray(5000, 'z'));  // an old target that is no database
    // A journal left beside the old target; if it stayed, the engine might apply it to the new
    // copy, so the copy must remove it.
    write(dst + QStringLiteral("-journal"), QByteArray(600, 'j'));  // and a stale journal beside it
    files::copyFile(src, dst);
    EXPECT_EQ(count(dst, "SELECT count(*) FROM T"), 2);
    exec(live, "COMMIT;");

    // Copied again onto the now existing database target: not while another
    // connection reads it (nothing is replaced), then once it has done.
    sqlite3 *reader = openDb(dst);
    // An open read transaction on the target makes the copy refuse with InUse and leave the file's
    // bytes as they were.
    exec(reader, "BEGIN; SELECT count(*) FROM T;");
    const QByteArray held = bytes(dst);
    EXPECT_EQ(raisedError([&] { files::copyFile(src, dst); }).number(), files::err::InUse);
    EXPECT_TRUE(bytes(dst) == held);
    exec(reader, "COMMIT;");
    sqlite3_close(reader);
    files::copyFile(src, dst);
    // Three rows once the live transaction has committed and the reader has let go.
    EXPECT_EQ(count(dst, "SELECT count(*) FROM T"), 3);
    sqlite3_close(live);
    // The copy taken while the source was open must pass the engine's own integrity check.
    EXPECT_EQ(count(dst, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("-journal")));
}

TEST(Files, ForcedDeleteTakesReadOnlyFilesAndLeftoverJournals)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("ro.kvb"));
    write(f, "x");
    write(f + QStringLiteral("-journal"), "j");
    // Only the owner's read bit is set, so without force the missing write bit triggers
    // PermissionDenied.
    QFile::setPermissions(f, QFileDevice::ReadOwner);
    EXPECT_EQ(raisedError([&] { files::deleteFile(f, false); }).number(), files::err::PermissionDenied);
    EXPECT_TRUE(QFileInfo::exists(f));
    files::deleteFile(f);
    EXPECT_FALSE(QFileInfo::exists(f));
    // The journal goes with the file, even though the file was read-only.
    EXPECT_FALSE(QFileInfo::exists(f + QStringLiteral("-journal")));
    // A second deletion finds nothing and reports FileNotFound.
    EXPECT_EQ(raisedError([&] { files::deleteFile(f); }).number(), files::err::FileNotFound);
}

TEST(Files, OrdinaryFilesAndNamesWithoutCase)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("Lxzm.new")), "t");
    write(dir.filePath(QStringLiteral("A.KVB")), "a");
    write(dir.filePath(QStringLiteral("b.kvb")), "b");
    write(dir.filePath(QStringLiteral(".hidden.kvb")), "h");
    // Ends in ".bak", so the anchored "*.kvb" pattern does not match it.
    write(dir.filePath(QStringLiteral("c.kvb.bak")), "c");
    // A folder with a matching name, which must be neither reported as existing nor listed.
    QDir(dir.path()).mkdir(QStringLiteral("d.kvb"));

    struct Case {
        QString path;
        bool exists;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("Lxzm.new")), true},
        {dir.filePath(QStringLiteral("lxzm.new")), false},  // the test is exact; lookups without case are separate
        {dir.filePath(QStringLiteral(".hidden.kvb")), false},
        {dir.filePath(QStringLiteral("d.kvb")), false},
        {dir.filePath(QStringLiteral("*.kvb")), false},
        {dir.filePath(QStringLiteral("b.kv?")), false},
        {dir.path() + QLatin1Char('/'), false},
        {QString(), false},
    };
    for (const Case &c : cases) EXPECT_EQ(files::ordinaryFileExists(c.path), c.exists) << c.path.toStdString();

    EXPECT_EQ(files::findFileNoCase(dir.path(), QStringLiteral("lxzm.new")), dir.filePath(QStringLiteral("Lxzm.new")));
    // A trailing slash on the folder still gives the same joined path, and the exact-case file is
    // found from an all-upper-case name.
    EXPECT_EQ(files::findFileNoCase(dir.path() + QLatin1Char('/'), QStringLiteral("LXZM.NEW")),
              dir.filePath(QStringLiteral("Lxzm.new")));
    EXPECT_TRUE(files::findFileNoCase(dir.path(), QStringLiteral("none")).isEmpty());
    // A.KVB matches without case; the dot file, the .bak file and the folder are left out; A.KVB
    // sorts before b.kvb.
    EXPECT_EQ(files::ordinaryFiles(dir.path(), QStringLiteral("*.kvb")), (QStringList{QStringLiteral("A.KVB"), QStringLiteral("b.kvb")}));
    EXPECT_EQ(files::ordinaryFiles(dir.path(), QStringLiteral("*.Err")), QStringList());
}

// Entries that are no regular file, and names that are no valid UTF-8, are
// left out of a listing, each named among the skipped ones; the rest is listed.
TEST(Files, OddFolderEntriesAreSkippedAndNamed)
{
    QTemporaryDir dir;
    // Kept as bytes so that an entry whose name is not valid UTF-8 can be created directly.
    const QByteArray d = QFile::encodeName(dir.path()) + '/';
    write(dir.filePath(QStringLiteral("a.kvb")), "a");
    write(dir.filePath(QStringLiteral("z.txt")), "z");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a.kvb")), dir.filePath(QStringLiteral("link.kvb"))));
    // /dev/zero is a character device, so the link matches the pattern but is not a regular file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.kvb"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("d.kvb"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("d.kvb")), dir.filePath(QStringLiteral("ld.kvb"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("dangling.kvb"))));
    ASSERT_EQ(::mkfifo((d + "fifo.kvb").constData(), 0600), 0);
    // Contains bytes that never occur in UTF-8, so decoding the name reports an error.
    const int fd = ::open((d + "bad\xff\xfe.kvb").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    QStringList skipped;
    // z.txt does not match the pattern, so it is neither listed nor counted among the skipped
    // entries.
    EXPECT_EQ(files::ordinaryFiles(dir.path(), QStringLiteral("*.kvb"), &skipped),
              (QStringList{QStringLiteral("a.kvb"), QStringLiteral("link.kvb")}));
    skipped.sort();
    // Six skipped: the folder, the dangling link, the FIFO, the link to the folder, the link to
    // the device and the badly encoded name.
    ASSERT_EQ(skipped.size(), 6) << skipped.join('\n').toStdString();
    for (const char *name : {"[d.kvb]", "[dangling.kvb]", "[fifo.kvb]", "[ld.kvb]", "[zero.kvb]"})
        EXPECT_TRUE(skipped.join('\n').contains(QString::fromUtf8(name))) << name;
    // The badly encoded name is decoded with replacement characters, so it is recognised by the
    // reason in its line.
    EXPECT_TRUE(skipped.join('\n').contains(QStringLiteral("UTF-8")));
}

TEST(Files, ATargetWhoseJournalNameIsTooLongFailsNamingTheCause)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.kvb"));
    sqlite3 *db = openDb(src);
    exec(db, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
    sqlite3_close(db);
    const QString plain = dir.filePath(QStringLiteral("a.txt"));
    write(plain, "text");

    // 250 bytes: the file fits, its journal ("-journal") would not.
    const QString target = dir.filePath(QString(246, u'b') + QStringLiteral(".kvb"));
    const auto e = raisedError([&] { files::copyFile(src, target); });
    EXPECT_EQ(e.number(), files::err::CopyFailed);
    EXPECT_TRUE(e.description().contains(QStringLiteral("名称太长"))) << e.description().toStdString();
    EXPECT_TRUE(e.description().contains(QStringLiteral("-journal"))) << e.description().toStdString();
    // The length check comes before any write, so nothing appears under the target's name.
    EXPECT_FALSE(QFileInfo::exists(target));
    // A file that is no database needs no journal.
    files::copyFile(plain, target);
    EXPECT_EQ(bytes(target), QByteArray("text"));
    // A name past the file system's limit fails for any file.
    const auto tooLong = raisedError([&] { files::copyFile(plain, dir.filePath(QString(256, u'c'))); });
    EXPECT_EQ(tooLong.number(), files::err::CopyFailed);
    EXPECT_TRUE(tooLong.description().contains(QStringLiteral("名称太长"))) << tooLong.description().toStdString();
}

// A lock counts only on the file that still stands under its name: a lock
// file another process replaces or removes between our open and our lock is
// not taken for locked.
TEST(FileLock, AFileReplacedBeforeItsLockIsNotTakenForLocked)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/work.lock");
    // Each case names what the hook does between open and lock, and whether a lock should result.
    const struct {
        const char *name;
        std::function<void(const QString &)> between;
        bool locked;
    } cases[] = {
        {"left alone", nullptr, true},
        {"replaced",
         [](const QString &p) {
             // The new file is renamed over the name, so the name now leads to a different inode
             // from the one opened; the lock must be refused.
             write(p + QStringLiteral(".new"), "new");
             ASSERT_EQ(std::rename(QFile::encodeName(p + QStringLiteral(".new")).constData(),
                                   QFile::encodeName(p).constData()),
                       0);
         },
         false},
        {"removed", [](const QString &p) { ASSERT_TRUE(QFile::remove(p)); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(path, "old");
        // Set just for this one call and cleared right after, so no other case or test sees the
        // hook.
        files::setBetweenOpenAndLockHook(c.between);
        const int fd = files::lockWithoutWaiting(path, files::LockFileOpen::Existing);
        files::setBetweenOpenAndLockHook({});
        EXPECT_EQ(fd >= 0, c.locked);
        // Closing the descriptor releases the lock before the next case rewrites the file.
        if (fd >= 0) ::close(fd);
    }
}
