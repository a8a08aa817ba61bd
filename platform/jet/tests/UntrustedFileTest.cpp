// Files from outside: what a hostile or damaged file may hold never runs
// where the system expects a table, never grows past the value limit, and
// never keeps a statement running for ever; failures reach the user in
// Chinese and name their table or file.
#include "platform/jet/Connection.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"
#include "JetTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

using jettest::errorOf;

namespace {

// SQL that the helper writes into the test database file. Besides two plain tables, it holds a
// view that recurses with no end, a view building a 900000000-character string through a printf
// width, a virtual generated column computing zeroblob(900000000), a trigger that logs each insert
// into T_LOG, an index and an rtree virtual table.
const char *kHostile = R"(
CREATE TABLE T_IKH_S (I_KHBH INTEGER, T_KHMC TEXT);
CREATE TABLE T_LOG (A TEXT);
CREATE VIEW T_IZM_S AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)
    SELECT max(n) AS T_ZMMC FROM r;
CREATE VIEW T_BIG AS SELECT printf('%.*c', 900000000, 'x') AS T_ZMMC;
CREATE TABLE T_GEN (T_DWMC TEXT);
INSERT INTO T_GEN (T_DWMC) VALUES ('a');
ALTER TABLE T_GEN ADD COLUMN T_ZMMC TEXT GENERATED ALWAYS AS (zeroblob(900000000)) VIRTUAL;
CREATE TRIGGER T_SPY AFTER INSERT ON T_IKH_S BEGIN INSERT INTO T_LOG VALUES ('ran'); END;
CREATE INDEX IX_KH ON T_IKH_S (I_KHBH);
CREATE VIRTUAL TABLE T_RT USING rtree(id, x0, x1);
)";

}  // namespace

// Views stored in the file must not run when named as tables, and its trigger must not fire.
// jet::isTable must accept ordinary tables only, in whichever schema it is asked about.
TEST(UntrustedFile, StoredViewsAndTriggersNeverRunWhereATableIsExpected)
{
    jettest::Folder f;
    const QString path = f.create(QStringLiteral("hostile.kvb"), QString::fromUtf8(kHostile));
    jet::Connection conn(f.connectionString(path));
    conn.open();

    // Each would hang or take 900 MB if it ran; each is a missing table instead.
    for (const char *name : {"T_IZM_S", "T_BIG"}) {
        jet::Recordset rs;
        const auto e = errorOf([&] {
            rs.open(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(name)), conn, jet::CursorType::Static,
                    jet::LockType::Optimistic);
        });
        EXPECT_EQ(e.number(), jet::err::TableNotFound) << name;
        // The description must equal what jet::error builds for a missing table of that name, so
        // the view reads to the user exactly like an absent table.
        EXPECT_EQ(e.description(), jet::error(jet::err::TableNotFound, QLatin1String(name)).description());
        // The same refusal is checked through Connection::execute, a second path besides
        // Recordset::open.
        EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(name))); }).number(),
                  jet::err::TableNotFound)
            << name;
    }

    // If T_SPY ran, this insert would add a row to T_LOG; the count of 0 shows the trigger stayed
    // dead.
    conn.execute(QStringLiteral("INSERT INTO T_IKH_S VALUES (10000, '零散客户')"));
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT count(*) FROM T_LOG")).asLong(), 0);

    auto db = conn.database();
    struct Case {
        const char *name;
        bool table;
    };
    // The lowercase "t_ikh_s" expects true, so the name match ignores case. T_GEN is a table
    // despite its generated column, while the view, trigger, index, rtree virtual table and an
    // absent name all give false.
    const Case cases[] = {{"T_IKH_S", true}, {"t_ikh_s", true}, {"T_GEN", true},  {"T_IZM_S", false},
                          {"T_SPY", false},  {"IX_KH", false},  {"T_RT", false},    {"T_NONE", false}};
    for (const Case &c : cases) EXPECT_EQ(jet::isTable(*db, QStringLiteral("main"), QLatin1String(c.name)), c.table) << c.name;
    // Attaching the same file as "src" checks that isTable looks in the schema it is given, not
    // only in main.
    conn.attach(path, QStringLiteral("src"));
    EXPECT_TRUE(jet::isTable(*db, QStringLiteral("src"), QStringLiteral("T_IKH_S")));
    EXPECT_FALSE(jet::isTable(*db, QStringLiteral("src"), QStringLiteral("T_IZM_S")));
    // Through an attached file the view is as dead.
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("SELECT * FROM src.T_IZM_S")); }).number(), jet::err::TableNotFound);
}

// Any value over Database::kMaxValueBytes, whether computed on read, produced by an expression or
// bound as a parameter, must fail with ValueTooLarge rather than be built or stored.
TEST(UntrustedFile, NoValueGrowsPastTheLimit)
{
    jettest::Folder f;
    const QString path = f.create(QStringLiteral("hostile.kvb"), QString::fromUtf8(kHostile));
    jet::Connection conn(f.connectionString(path));
    conn.open();

    // A generated column computing 900 MB.
    jet::Recordset rs;
    // T_ZMMC is virtual and computed on each read, so opening fails although the one stored row
    // holds only 'a'.
    const auto e = errorOf([&] { rs.open(QStringLiteral("SELECT T_ZMMC FROM T_GEN"), conn); });
    EXPECT_EQ(e.number(), jet::err::ValueTooLarge);
    EXPECT_TRUE(e.description().contains(QStringLiteral("64 MB"))) << e.description().toStdString();
    // The message must name the file by its absolute path.
    EXPECT_TRUE(e.description().contains(QFileInfo(path).absoluteFilePath()));
    // A value from a plain expression with no table also hits the limit, so it covers every
    // result, not just columns read from the file.
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("SELECT zeroblob(100000000)")); }).number(), jet::err::ValueTooLarge);

    // A parameter over the limit is refused, not stored as Null.
    const QByteArray big(jet::Database::kMaxValueBytes + 1, 'x');
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("INSERT INTO T_LOG VALUES (?)"), {vb::Variant(big)}); }).number(),
              jet::err::ValueTooLarge);
    // A count of 0 shows the refused insert left no row behind, not even one holding Null.
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT count(*) FROM T_LOG")).asLong(), 0);
    // A value just under the limit still passes.
    const QByteArray fits(jet::Database::kMaxValueBytes - 64, 'y');
    // 64 bytes under the limit; reading length(A) back as fits.size() shows the value was stored
    // whole.
    conn.execute(QStringLiteral("INSERT INTO T_LOG VALUES (?)"), {vb::Variant(fits)});
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT length(A) FROM T_LOG")).asLong(), fits.size());
}

// The step budget must stop both work done inside a single step and a statement that keeps
// returning rows, and the connection must stay usable afterwards.
TEST(UntrustedFile, AStatementRunningPastItsStepBudgetStops)
{
    jettest::Folder f;
    const QString path = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    auto db = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    // One step that never ends, and a statement whose rows never end.
    const auto e = errorOf([&] {
        // count(*) over an endless recursion does all its work inside one step call, so the budget
        // has to cut off a single step.
        db->scalar(QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r"));
    });
    EXPECT_EQ(e.number(), jet::err::StatementTooLong);
    EXPECT_TRUE(e.description().contains(QFileInfo(path).absoluteFilePath()));
    // Here every row returns from step, so the budget has to count across the steps of one
    // statement.
    jet::Statement rows(db, QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r"));
    long long n = 0;
    EXPECT_EQ(errorOf([&] {
                  while (rows.step()) ++n;
              }).number(),
              jet::err::StatementTooLong);
    // More than a million rows arrive before the stop, so the budget leaves room for large
    // legitimate statements.
    EXPECT_GT(n, 1000000);
    // The connection works on.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T")).asLong(), 0);
}

// jet::raiseEngineCode maps engine result codes to jet error numbers. CANTOPEN, FULL, the extended
// IOERR_WRITE and PERM all become DiskIO, and each description must be free of the engine's
// English text.
TEST(UntrustedFile, EngineFailuresAreToldInChinese)
{
    jettest::Folder f;
    const QString file = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    struct Case {
        int code;
        const char *message;
        int number;
    };
    const Case cases[] = {
        {SQLITE_CANTOPEN, "unable to open database file", jet::err::DiskIO},
        {SQLITE_FULL, "database or disk is full", jet::err::DiskIO},
        {SQLITE_IOERR_WRITE, "disk I/O error", jet::err::DiskIO},
        {SQLITE_PERM, "access permission denied", jet::err::DiskIO},
        {SQLITE_BUSY, "database is locked", jet::err::FileInUse},
        {SQLITE_READONLY, "attempt to write a readonly database", jet::err::ReadOnlyFile},
        {SQLITE_NOTADB, "file is not a database", jet::err::NotADatabase},
        {SQLITE_CORRUPT, "database disk image is malformed", jet::err::DatabaseDamaged},
        {SQLITE_TOOBIG, "string or blob too big", jet::err::ValueTooLarge},
    };
    for (const Case &c : cases) {
        const auto e = errorOf([&] { jet::raiseEngineCode(c.code, QString::fromLatin1(c.message), file); });
        EXPECT_EQ(e.number(), c.number) << c.message;
        EXPECT_FALSE(e.description().contains(QString::fromLatin1(c.message))) << e.description().toStdString();
        // No English words besides the file name.
        EXPECT_FALSE(QString(e.description()).remove(file).contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
            << e.description().toStdString();
        // The file path must appear wrapped in square brackets.
        EXPECT_TRUE(e.description().contains(QStringLiteral("[") + file + QStringLiteral("]"))) << c.message;
    }
}

// A ColumnNotFound error must begin with the Chinese word for table and the table's name in
// brackets, whether the table is qualified, aliased or quoted, or the statement is an UPDATE or
// DELETE.
TEST(UntrustedFile, AMissingColumnNamesItsTable)
{
    jettest::Folder f;
    jet::Connection conn(f.connectionString(f.create(
        QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T_ZMX_C (ID_ZD, I_CPBH); CREATE TABLE T_ZZB_Z (ID_ZD, I_PH);"))));
    conn.open();
    struct Case {
        const char *sql;
        const char *table;  // empty: no single table to name
    };
    // The 'FROM X' inside the UPDATE's string literal must not be read as a table name. The last
    // case names a bare column in a join, so no single table can be named.
    const Case cases[] = {
        {"SELECT S_ZK FROM T_ZMX_C", "T_ZMX_C"},
        {"SELECT L.S_ZK FROM main.T_ZMX_C AS L", "T_ZMX_C"},
        {"SELECT L.S_ZK FROM T_ZMX_C L INNER JOIN T_ZZB_Z AS H ON L.ID_ZD = H.ID_ZD", "T_ZMX_C"},
        {"SELECT H.T_BZ FROM T_ZMX_C L INNER JOIN \"T_ZZB_Z\" AS H ON L.ID_ZD = H.ID_ZD", "T_ZZB_Z"},
        {"UPDATE T_ZZB_Z SET T_BZ = 'FROM X'", "T_ZZB_Z"},
        {"DELETE FROM T_ZZB_Z WHERE B_HD = 0", "T_ZZB_Z"},
        {"SELECT S_ZK FROM T_ZMX_C L INNER JOIN T_ZZB_Z H ON L.ID_ZD = H.ID_ZD", ""},
    };
    for (const Case &c : cases) {
        const auto e = errorOf([&] { conn.execute(QString::fromLatin1(c.sql)); });
        EXPECT_EQ(e.number(), jet::err::ColumnNotFound) << c.sql;
        // Even when no table is named, the "[?]" placeholder must never show.
        EXPECT_FALSE(e.description().contains(QStringLiteral("[?]"))) << e.description().toStdString();
        if (*c.table) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("表[%1]").arg(QLatin1String(c.table))))
                << e.description().toStdString();
        }
    }
}

TEST(DatabaseFile, NamesTooLongForTheJournalFailNamingTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fits = dir.filePath(QString(247, u'a'));  // with "-journal": 255 bytes
    // 248 characters plus the 8 of "-journal" make 256 bytes, one past the 255 that still fits.
    const QString tooLong = dir.filePath(QString(248, u'a'));
    const QString chinese = dir.filePath(QString(81, u'帐') + QStringLiteral(".kvb"));  // 247 bytes
    // A number of 0 from errorOf here means checkNameLength raised nothing.
    EXPECT_EQ(errorOf([&] { jet::checkNameLength(fits); }).number(), 0);
    EXPECT_EQ(errorOf([&] { jet::checkNameLength(chinese); }).number(), 0);
    const auto e = errorOf([&] { jet::checkNameLength(tooLong); });
    EXPECT_EQ(e.number(), jet::err::NameTooLong);
    EXPECT_TRUE(e.description().contains(QStringLiteral("-journal"))) << e.description().toStdString();
    EXPECT_TRUE(e.description().contains(QStringLiteral("255"))) << e.description().toStdString();
    // With false as the second argument the journal suffix is not added, so 248 characters pass
    // and 256 fail against the same 255 limit.
    EXPECT_EQ(errorOf([&] { jet::checkNameLength(tooLong, false); }).number(), 0);
    EXPECT_EQ(errorOf([&] { jet::checkNameLength(dir.filePath(QString(256, u'a')), false); }).number(),
              jet::err::NameTooLong);

    // Creating or writing such a file fails before the engine's own, vaguer error.
    EXPECT_EQ(errorOf([&] { jet::Database::open(tooLong, jet::Database::Mode::CreateNew); }).number(),
              jet::err::NameTooLong);
    // The failed open must not leave a file behind.
    EXPECT_FALSE(QFileInfo::exists(tooLong));
}

// copyDatabaseFile must refuse a file that is not a database without creating the target. It must
// also clear stale companion files at the target, so a left-over journal or WAL is not taken for
// the copy's own.
TEST(DatabaseFile, CopiesADatabaseAndSaysNoForOtherFiles)
{
    jettest::Folder f;
    const QString src = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A); INSERT INTO T VALUES (1);"));
    const QString text = f.write(QStringLiteral("t.txt"), "no database");
    const QString target = f.path(QStringLiteral("copy.kvb"));
    // Each companion gets 600 bytes of junk, standing where the engine would look for the target's
    // journal, WAL or shared-memory file.
    for (const QString &companion : jet::companionFiles(target))
        f.write(QFileInfo(companion).fileName(), QByteArray(600, 'j'));
    EXPECT_FALSE(jet::copyDatabaseFile(text, target));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(jet::copyDatabaseFile(src, target));
    for (const QString &companion : jet::companionFiles(target)) EXPECT_FALSE(QFileInfo::exists(companion)) << companion.toStdString();
    auto db = jet::Database::open(target, jet::Database::Mode::ReadOnly);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT A FROM T")).asLong(), 1);
    EXPECT_EQ(jet::companionSuffixes(), (QStringList{"-journal", "-wal", "-shm"}));
    // absolutePath must resolve "x/../copy.kvb" to the same absolute path as the target.
    EXPECT_EQ(jet::absolutePath(QDir(f.dir.path()).filePath(QStringLiteral("x/../copy.kvb"))), QFileInfo(target).absoluteFilePath());
}
