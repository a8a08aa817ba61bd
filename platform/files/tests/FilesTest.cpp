#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/TestFiles.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QByteArray bytes(const QString &path)
{
    return qebtest::fileBytes(path);
}

void write(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(qebtest::writeFileBytes(path, data));
}

// A small database file, written with the engine directly.
sqlite3 *openDb(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 2000);
    return db;
}

void exec(sqlite3 *db, const char *sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }

long long count(const QString &path, const char *sql)
{
    sqlite3 *db = openDb(path);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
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
    write(a, "contents");
    QFile::link(a, dir.filePath(QStringLiteral("link.kvb")));
    const QStringList sameFile = {a, dir.path() + QStringLiteral("/./a.kvb"), dir.filePath(QStringLiteral("link.kvb"))};
    for (const QString &target : sameFile) {
        const auto e = raisedError([&] { files::copyFile(a, target); });
        EXPECT_EQ(e.number(), files::err::SameFile) << target.toStdString();
        EXPECT_TRUE(e.description().contains(a));
        EXPECT_EQ(bytes(a), QByteArray("contents"));
    }
}

TEST(Files, CopyReplacesTheTargetAndReportsMissingPieces)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("报表 it's [1].xml"));
    const QString dst = dir.filePath(QStringLiteral("copy.xml"));
    write(src, QByteArray("<x>新</x>"));
    write(dst, QByteArray("old and longer content"));
    files::copyFile(src, dst);
    EXPECT_EQ(bytes(dst), QByteArray("<x>新</x>"));

    EXPECT_EQ(raisedError([&] { files::copyFile(src, dst, false); }).number(), files::err::FileExists);
    EXPECT_EQ(raisedError([&] { files::copyFile(dir.filePath(QStringLiteral("none")), dst); }).number(), files::err::FileNotFound);
    EXPECT_EQ(raisedError([&] { files::copyFile(src, dir.filePath(QStringLiteral("no/such/dir.xml"))); }).number(),
              files::err::PathNotFound);
    // An empty file copies as an empty file.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    write(empty, QByteArray());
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
    write(dst + QStringLiteral("-journal"), QByteArray(600, 'j'));  // and a stale journal beside it
    files::copyFile(src, dst);
    EXPECT_EQ(count(dst, "SELECT count(*) FROM T"), 2);
    exec(live, "COMMIT;");

    // Copied again onto the now existing database target, which another connection holds open.
    sqlite3 *reader = openDb(dst);
    files::copyFile(src, dst);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(reader, "SELECT count(*) FROM T", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(reader);
    sqlite3_close(live);
    EXPECT_EQ(count(dst, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
}

TEST(Files, ForcedDeleteTakesReadOnlyFilesAndLeftoverJournals)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("ro.kvb"));
    write(f, "x");
    write(f + QStringLiteral("-journal"), "j");
    QFile::setPermissions(f, QFileDevice::ReadOwner);
    EXPECT_EQ(raisedError([&] { files::deleteFile(f, false); }).number(), files::err::PermissionDenied);
    EXPECT_TRUE(QFileInfo::exists(f));
    files::deleteFile(f);
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_FALSE(QFileInfo::exists(f + QStringLiteral("-journal")));
    EXPECT_EQ(raisedError([&] { files::deleteFile(f); }).number(), files::err::FileNotFound);
}

TEST(Files, OrdinaryFilesAndNamesWithoutCase)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("Lxzm.new")), "t");
    write(dir.filePath(QStringLiteral("A.KVB")), "a");
    write(dir.filePath(QStringLiteral("b.kvb")), "b");
    write(dir.filePath(QStringLiteral(".hidden.kvb")), "h");
    write(dir.filePath(QStringLiteral("c.kvb.bak")), "c");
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
    EXPECT_EQ(files::findFileNoCase(dir.path() + QLatin1Char('/'), QStringLiteral("LXZM.NEW")),
              dir.filePath(QStringLiteral("Lxzm.new")));
    EXPECT_TRUE(files::findFileNoCase(dir.path(), QStringLiteral("none")).isEmpty());
    EXPECT_EQ(files::ordinaryFiles(dir.path(), QStringLiteral("*.kvb")), (QStringList{QStringLiteral("A.KVB"), QStringLiteral("b.kvb")}));
    EXPECT_EQ(files::ordinaryFiles(dir.path(), QStringLiteral("*.Err")), QStringList());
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
    EXPECT_FALSE(QFileInfo::exists(target));
    // A file that is no database needs no journal.
    files::copyFile(plain, target);
    EXPECT_EQ(bytes(target), QByteArray("text"));
    // A name past the file system's limit fails for any file.
    const auto tooLong = raisedError([&] { files::copyFile(plain, dir.filePath(QString(256, u'c'))); });
    EXPECT_EQ(tooLong.number(), files::err::CopyFailed);
    EXPECT_TRUE(tooLong.description().contains(QStringLiteral("名称太长"))) << tooLong.description().toStdString();
}
