/*
 * Tests attaching a second database under an alias, copying rows from it by column name or by
 * INSERT ... SELECT, and detaching it. They check that the source file keeps its bytes and
 * modification time. A source column with no target column, or a missing source table, fails with
 * nothing appended. Missing files, non-database files and malformed aliases are refused by error
 * number, and a failed attach leaves the alias usable.
 */
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"
#include "JetTestSupport.h"

#include <QFileInfo>

using jettest::errorOf;

namespace {

// Keys 9999 and 100000 lie outside the range 10000 to 99999 used below, so exactly two customer
// rows are copied. The T_CKBH range 10 to 99 selects only voucher row 40.
const char *kSource = R"(
CREATE TABLE T_IKH_S (I_KHBH INTEGER, T_KHMC TEXT, B_YY BOOLEAN DEFAULT 0);
INSERT INTO T_IKH_S VALUES (9999, '太小', -1), (10000, '零散客户', 0), (10001, '甲', -1), (100000, '太大', -1);
CREATE TABLE T_ZZB_Z (ID_ZD INTEGER PRIMARY KEY AUTOINCREMENT, I_PH INTEGER UNIQUE, T_CKBH INTEGER);
INSERT INTO T_ZZB_Z VALUES (40, 1011000001, 10), (41, 1011000002, 100);
)";

// The target lists its columns in another order and has one the source lacks.
const char *kTarget = R"(
CREATE TABLE T_IKH_S (B_YY BOOLEAN DEFAULT 0, T_BZ TEXT DEFAULT '无', I_KHBH INTEGER, T_KHMC TEXT);
CREATE TABLE T_ZZB_Z (ID_ZD INTEGER PRIMARY KEY AUTOINCREMENT, I_PH INTEGER UNIQUE, T_CKBH INTEGER);
)";

}  // namespace

TEST(Attach, HostileSourcePathIsReadAndLeftByteIdentical)
{
    jettest::Folder f;
    // The file name holds quotes, brackets, a semicolon, a percent escape and a question mark.
    // Attaching must take the path as it stands.
    const QString source = f.create(QStringLiteral("it's ]a[ b;c 帐目 \"x\" %41?.kvb"), QString::fromUtf8(kSource));
    const QString target = f.create(QStringLiteral("out.kvb"), QString::fromUtf8(kTarget));
    const QByteArray before = jettest::Folder::bytes(source);
    // Captured before the connection opens, so the final comparison covers everything the test
    // does to the attachment.
    const auto modified = QFileInfo(source).lastModified();

    jet::Connection conn(f.connectionString(target));
    conn.open();
    conn.attach(source, QStringLiteral("src"));
    // Columns are matched by name, so the different column order in the target does not matter.
    // The returned 2 is the number of rows appended.
    EXPECT_EQ(jet::appendByName(conn, QStringLiteral("T_IKH_S"), QStringLiteral("src"), QStringLiteral("T_IKH_S"),
                                QStringLiteral("I_KHBH BETWEEN ? AND ?"), {vb::Variant(10000), vb::Variant(99999)}),
              2);
    // A voucher import with an explicit column list that keeps the source keys.
    EXPECT_EQ(conn.execute(QStringLiteral("INSERT INTO T_ZZB_Z (ID_ZD, I_PH, T_CKBH) SELECT ID_ZD, I_PH, T_CKBH "
                                          "FROM src.T_ZZB_Z WHERE T_CKBH BETWEEN 10 AND 99")),
              1);
    // The source cannot be written through the attachment.
    EXPECT_NE(errorOf([&] { conn.execute(QStringLiteral("DELETE FROM src.T_IKH_S")); }).number(), 0);
    // Detached before reading, so the queries below see only the target's own tables.
    conn.detach(QStringLiteral("src"));

    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM T_IKH_S ORDER BY I_KHBH"), conn);
    EXPECT_EQ(rs.fields(QStringLiteral("I_KHBH")).value().asLong(), 10000);
    EXPECT_EQ(rs.fields(QStringLiteral("T_KHMC")).value().asString(), QStringLiteral("零散客户"));
    // The BOOLEAN value 0 stored for key 10000 reads back as False. The next row's -1 reads as
    // True.
    EXPECT_FALSE(rs.fields(QStringLiteral("B_YY")).value().asBoolean());
    EXPECT_EQ(rs.fields(QStringLiteral("T_BZ")).value().asString(), QStringLiteral("无"));  // the target's default
    rs.moveNext();
    EXPECT_TRUE(rs.fields(QStringLiteral("B_YY")).value().asBoolean());
    rs.close();
    // The source's ID_ZD value 40 is kept even though the target column is AUTOINCREMENT.
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT ID_ZD FROM T_ZZB_Z")).asLong(), 40);
    conn.close();

    // Equal bytes and modification time show that attach, copy, refused delete and detach did not
    // write the source.
    EXPECT_EQ(jettest::Folder::bytes(source), before);
    EXPECT_EQ(QFileInfo(source).lastModified(), modified);
}

TEST(Attach, ColumnWithoutATargetFailsTheCopyAndAppendsNothing)
{
    jettest::Folder f;
    const QString source = f.create(QStringLiteral("s.kvb"), QStringLiteral(R"(
CREATE TABLE T_SCK_S (I_CKBH INTEGER, T_CK TEXT, T_EXTRA TEXT);
INSERT INTO T_SCK_S VALUES (10, '主仓库', 'x');
)"));
    const QString target = f.create(QStringLiteral("t.kvb"), QStringLiteral("CREATE TABLE T_SCK_S (T_CK TEXT, I_CKBH INTEGER);"));
    jet::Connection conn(f.connectionString(target));
    conn.open();
    conn.attach(source, QStringLiteral("src"));
    // The error names both the table and the column the target lacks.
    const auto e = errorOf([&] {
        jet::appendByName(conn, QStringLiteral("T_SCK_S"), QStringLiteral("src"), QStringLiteral("T_SCK_S"));
    });
    EXPECT_EQ(e.number(), jet::err::ColumnNotFound);
    EXPECT_TRUE(e.description().contains(QStringLiteral("T_SCK_S")));
    EXPECT_TRUE(e.description().contains(QStringLiteral("T_EXTRA")));
    // The target table is still empty, so no row was appended before the failure.
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT count(*) FROM T_SCK_S")).asLong(), 0);

    EXPECT_EQ(errorOf([&] {
                  jet::appendByName(conn, QStringLiteral("T_SCK_S"), QStringLiteral("src"), QStringLiteral("T_NONE"));
              }).number(),
              jet::err::TableNotFound);
}

TEST(Attach, MissingAndForeignFilesAreRefusedByName)
{
    jettest::Folder f;
    const QString target = f.create(QStringLiteral("t.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    // 4096 bytes of "x": the file has a database extension but is not a database.
    const QString text = f.write(QStringLiteral("notes.kvb"), QByteArray(4096, 'x'));
    jet::Connection conn(f.connectionString(target));
    conn.open();
    const auto missing = errorOf([&] { conn.attach(f.path(QStringLiteral("none.kvb")), QStringLiteral("src")); });
    EXPECT_EQ(missing.number(), jet::err::FileNotFound);
    // The error text names the missing file.
    EXPECT_TRUE(missing.description().contains(QStringLiteral("none.kvb")));
    EXPECT_EQ(errorOf([&] { conn.attach(text, QStringLiteral("src")); }).number(), jet::err::NotADatabase);
    // An alias holding a semicolon and SQL text is refused as an invalid argument.
    EXPECT_EQ(errorOf([&] { conn.attach(target, QStringLiteral("x; DROP TABLE T")); }).number(), jet::err::InvalidArgument);
    // A failed attachment leaves the alias free.
    const QString other = f.create(QStringLiteral("o.kvb"), QStringLiteral("CREATE TABLE U (B);"));
    conn.attach(other, QStringLiteral("src"));
    // U holds no rows, so the statement inserts 0. It succeeding shows that "src" now names o.kvb.
    EXPECT_EQ(conn.execute(QStringLiteral("INSERT INTO T SELECT B FROM src.U")), 0);
}
