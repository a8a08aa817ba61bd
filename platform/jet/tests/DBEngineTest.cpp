/*
 * Exercises the engine's workspace services against real files in a temporary folder: logging in
 * through the folder's workgroup file, compacting into a new file, repairing damaged files, and
 * holding a file exclusively while it is compacted and replaced. Helpers build a ledger file whose
 * size is set by a row count, overwrite one of its leaf pages directly on disk, and log in with
 * the folder's made-up password. Each test builds its own Folder, so no files or passwords are
 * shared between tests. Errors are checked by number through errorOf, which returns number 0 when
 * nothing was raised.
 */
#include "platform/jet/DBEngine.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
#include "JetTestSupport.h"

#include <QFileInfo>

using jettest::errorOf;

namespace {

// A file with enough rows to span many pages, keys from 1 to n.
QString createLedger(const jettest::Folder &f, const QString &name, int n)
{
    // The recursive counter inserts n rows, each with voucher number 1010000000 + i and 200 hex
    // characters of random text so the rows fill many pages. The row with key n is then deleted.
    // For n = 300 that leaves 299 rows, while the autoincrement counter still stays at 300.
    return f.create(name, QStringLiteral(R"(
CREATE TABLE T_ZZB_Z (ID_ZD INTEGER PRIMARY KEY AUTOINCREMENT, I_PH INTEGER UNIQUE, T_BZ TEXT);
CREATE TABLE T_IKH_S (I_KHBH INTEGER, T_KHMC TEXT);
CREATE INDEX IX_KH ON T_IKH_S (I_KHBH);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO T_ZZB_Z SELECT i, 1010000000 + i, printf('备注 %d ', i) || hex(randomblob(100)) FROM n;
INSERT INTO T_IKH_S VALUES (10000, '零散客户'), (10001, '甲');
DELETE FROM T_ZZB_Z WHERE ID_ZD = %1;
)").arg(n));
}

// Overwrites one leaf page of a table with garbage.
void damageLeafPage(const QString &path, const QString &table, int nth)
{
    // dbstat counts pages from 1, so page p starts at byte (p - 1) * pageSize. With 4096-byte
    // pages, page 5 would start at byte 16384.
    qint64 page = 0, pageSize = 0;
    {
        // The read-only connection is closed inside this block, before the file is opened for the
        // raw write.
        auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
        pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).asLong();
        // Leaf pages are sorted by page number and nth of them are skipped, so nth = 20 picks the
        // table's 21st leaf page.
        page = db->scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                                         "ORDER BY pageno LIMIT 1 OFFSET ?"),
                          {vb::Variant(table), vb::Variant(nth)})
                   .asLong();
        db->close();
    }
    // Page 1 holds the file header and schema. Damaging it would make the whole file unreadable
    // rather than losing one page of rows.
    ASSERT_GT(page, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((page - 1) * pageSize);
    file.write(QByteArray(int(pageSize), '\xA5'));
}

// Each call builds a fresh engine pointed at the folder's workgroup file and logs in with the
// folder's random password.
jet::Workspace login(const jettest::Folder &f)
{
    jet::DBEngine engine;
    engine.setSystemDB(f.workgroup);
    return engine.createWorkspace(QString(), QStringLiteral("varnoke"), f.password, 2);
}

}  // namespace

// A wrong password must fail with LoginFailed, and its description must not repeat the password. A
// workgroup path that does not exist fails with WorkgroupNotFound even when the password is right.
TEST(DBEngine, WorkspaceNeedsTheWorkgroupLogin)
{
    jettest::Folder f;
    jet::DBEngine engine;
    engine.setSystemDB(f.workgroup);
    const auto e = errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("varnoke"), QStringLiteral("nope"), 2); });
    EXPECT_EQ(e.number(), jet::err::LoginFailed);
    EXPECT_FALSE(e.description().contains(QStringLiteral("nope")));
    engine.setSystemDB(f.path(QStringLiteral("gone.img")));
    EXPECT_EQ(errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("varnoke"), f.password, 2); }).number(),
              jet::err::WorkgroupNotFound);
}

TEST(DBEngine, CompactionWritesANewFileAndRefusesAnExistingTarget)
{
    jettest::Folder f;
    const QString source = createLedger(f, QStringLiteral("a.kvb"), 300);
    // Deleting keys 1 to 150 gives compaction free space to reclaim. Of 300 keys, key 300 was
    // removed by createLedger and 150 more here, leaving 149 rows.
    jet::Database::open(source, jet::Database::Mode::ReadWrite)->execute(QStringLiteral("DELETE FROM T_ZZB_Z WHERE ID_ZD <= 150"));
    auto ws = login(f);
    const QString existing = f.path(QStringLiteral("tmpdatabase.mdb"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // An existing target is refused with its path named in the description, and its bytes stay
    // untouched.
    const auto e = errorOf([&] { ws.compactDatabase(source, existing, QStringLiteral(";LANGID=0x0804;CP=936;COUNTRY=0")); });
    EXPECT_EQ(e.number(), jet::err::DatabaseExists);
    EXPECT_TRUE(e.description().contains(existing));
    EXPECT_EQ(jettest::Folder::bytes(existing), QByteArray("keep me"));

    const QString target = f.path(QStringLiteral("compact.kvb"));
    const QByteArray before = jettest::Folder::bytes(source);
    // Compaction reads the source without changing a byte of it.
    ws.compactDatabase(source, target, QStringLiteral(";LANGID=0x0804;CP=936;COUNTRY=0"));
    EXPECT_EQ(jettest::Folder::bytes(source), before);
    EXPECT_LT(QFileInfo(target).size(), QFileInfo(source).size());  // the deleted row's space is gone
    auto db = jet::Database::open(target, jet::Database::Mode::ReadOnly);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T_ZZB_Z")).asLong(), 149);
    // Auto-numbers go on after the largest key ever given, also after compaction.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'T_ZZB_Z'")).asLong(), 300);
}

TEST(DBEngine, RepairLeavesASoundFileAlone)
{
    jettest::Folder f;
    const QString path = createLedger(f, QStringLiteral("a.kvb"), 50);
    const QByteArray before = jettest::Folder::bytes(path);
    // false means nothing needed repair, and the file's bytes stay identical.
    EXPECT_FALSE(login(f).repairDatabase(path));
    EXPECT_EQ(jettest::Folder::bytes(path), before);
}

TEST(DBEngine, RepairSalvagesTheReadableRowsOfADamagedFile)
{
    jettest::Folder f;
    const QString path = createLedger(f, QStringLiteral("a.kvb"), 2000);
    // 2000 keys minus the deleted key 2000 leaves 1999 rows before the damage.
    damageLeafPage(path, QStringLiteral("T_ZZB_Z"), 20);
    {
        auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
        EXPECT_NE(db->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    }

    // true reports that damage was found and repaired in place.
    EXPECT_TRUE(login(f).repairDatabase(path));

    auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    const int rows = db->scalar(QStringLiteral("SELECT count(*) FROM T_ZZB_Z")).asLong();
    // Losing the rows of one leaf page leaves fewer than 1999 rows but must not lose more than
    // about one page's worth.
    EXPECT_GT(rows, 1900);  // one leaf page's rows are lost, not more
    EXPECT_LT(rows, 1999);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(ID_ZD) FROM T_ZZB_Z")).asLong(), 1999);  // keys kept
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T_IKH_S WHERE I_KHBH = 10001")).asLong(), 1);  // index kept
    // The key counter still remembers the deleted last key.
    db->execute(QStringLiteral("INSERT INTO T_ZZB_Z (I_PH) VALUES (1)"));
    // The counter remembered 2000 even though that row was deleted, so the next key is 2001 rather
    // than 2000.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(ID_ZD) FROM T_ZZB_Z")).asLong(), 2001);
    db->close();
    // No work file is left beside it.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qeb-repair")).size(), 0);
}

TEST(DBEngine, RepairRefusesForeignBytesAndAFileInUse)
{
    jettest::Folder f;
    auto ws = login(f);
    const QString garbage = f.path(QStringLiteral("g.kvb"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10000, '\x5A'));
    }
    EXPECT_EQ(errorOf([&] { ws.repairDatabase(garbage); }).number(), jet::err::DamagedBeyondRepair);
    EXPECT_EQ(errorOf([&] { ws.repairDatabase(f.path(QStringLiteral("none.kvb"))); }).number(), jet::err::FileNotFound);

    const QString path = createLedger(f, QStringLiteral("a.kvb"), 10);
    auto other = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    // BEGIN IMMEDIATE takes the write lock and keeps it until COMMIT, so repair meets a file in
    // use. After the commit, repair finds nothing to do.
    other->executeScript(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO T_IKH_S VALUES (10002, '乙');"));
    EXPECT_EQ(errorOf([&] { ws.repairDatabase(path); }).number(), jet::err::FileInUse);
    other->executeScript(QStringLiteral("COMMIT"));
    EXPECT_FALSE(ws.repairDatabase(path));
}

TEST(DBEngine, AHeldFileIsCompactedAndReplacedWhileNobodyElseGetsIn)
{
    jettest::Folder f;
    auto ws = login(f);
    const QString path = createLedger(f, QStringLiteral("a.kvb"), 400);
    {
        auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
        db->execute(QStringLiteral("DELETE FROM T_ZZB_Z WHERE ID_ZD > 10"));
    }
    const qint64 before = QFileInfo(path).size();

    // Another connection in the middle of a transaction keeps the lock from being taken.
    auto other = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    // The executed SELECT inside an open transaction keeps a read lock, which blocks the exclusive
    // hold.
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IKH_S;"));
    EXPECT_EQ(errorOf([&] { jet::ExclusiveFile held(path); }).number(), jet::err::FileInUse);
    other->executeScript(QStringLiteral("COMMIT"));

    {
        jet::ExclusiveFile held(path);
        // While held, nobody else reads or writes the file.
        EXPECT_EQ(errorOf([&] { other->scalar(QStringLiteral("SELECT count(*) FROM T_ZZB_Z")); }).number(),
                  jet::err::FileInUse);
        // While held, repair and compaction take the ExclusiveFile itself instead of a path.
        EXPECT_FALSE(ws.repairDatabase(held));
        const QString compacted = f.path(QStringLiteral("compacted.tmp"));
        ws.compactDatabase(held, compacted);
        // The first compaction created the target, so a second one into the same path is refused.
        EXPECT_EQ(errorOf([&] { ws.compactDatabase(held, compacted); }).number(), jet::err::DatabaseExists);
        // The compacted bytes replace the held file's content, and the temporary copy can then be
        // removed.
        held.replaceContent(compacted);
        QFile::remove(compacted);
        EXPECT_EQ(held.database().scalar(QStringLiteral("SELECT count(*) FROM T_ZZB_Z")).asLong(), 10);
        // The second release does nothing. After release, database() raises ObjectClosed.
        held.release();
        held.release();
        EXPECT_EQ(errorOf([&] { held.database(); }).number(), jet::err::ObjectClosed);
    }
    // Only 10 of 399 rows remain, so the replaced file must shrink below a quarter of its earlier
    // size.
    EXPECT_LT(QFileInfo(path).size(), before / 4);
    // The connection opened before the replacement still reads the new content as a sound file.
    EXPECT_EQ(other->scalar(QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM T_ZZB_Z")).asLong(), 10);
    other->close();

    EXPECT_EQ(errorOf([&] { jet::ExclusiveFile held(f.path(QStringLiteral("none.kvb"))); }).number(),
              jet::err::FileNotFound);
    const QString garbage = f.write(QStringLiteral("g.kvb"), QByteArray(8192, '\x5A'));
    // A file of repeated bytes exists but is not a database, so it is refused as NotADatabase
    // rather than FileNotFound.
    EXPECT_EQ(errorOf([&] { jet::ExclusiveFile held(garbage); }).number(), jet::err::NotADatabase);
}
