/*
 * Tests connection strings and opening connections. Parsing reads each key, takes everything after
 * Data Source as the path, honours quoted values, and never shows the password in an error.
 * Opening maps each kind of bad file or login to its own error number, leaves the connection
 * closed and creates no file. Further tests cover one statement per call, transactions that roll
 * back unless committed, read mode, and the per-process memory of logins in the workgroup module.
 */
#include "platform/jet/Connection.h"
#include "platform/jet/ConnectionString.h"
#include "platform/jet/JetError.h"
#include "JetTestSupport.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>

using jettest::errorOf;

TEST(ConnectionString, ReadsEveryKeyAndTakesTheRestAsDataSource)
{
    const auto cs = jet::ConnectionString::parse(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=pw;Persist Security Info=True;User ID=varnoke;"
                       "Jet OLEDB:System database=/opt/p/varnoke.img;Data Source=/data/a;b=c d.kvb"));
    EXPECT_EQ(cs.provider, QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    EXPECT_EQ(cs.password, QStringLiteral("pw"));
    EXPECT_EQ(cs.userId, QStringLiteral("varnoke"));
    EXPECT_EQ(cs.systemDatabase, QStringLiteral("/opt/p/varnoke.img"));
    EXPECT_EQ(cs.dataSource, QStringLiteral("/data/a;b=c d.kvb"));
}

TEST(ConnectionString, MissingKeysAreNamedButTheTextIsNeverShown)
{
    const QString secret = QStringLiteral("s3cr3t-pw");
    // These cases in order: no provider, no system database, no data source, and a provider other
    // than the expected one. Each must fail without echoing the password.
    const QStringList bad = {
        QStringLiteral("Password=%1;User ID=varnoke;Jet OLEDB:System database=/x.img;Data Source=/a.kvb"),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=%1;User ID=varnoke;Data Source=/a.kvb"),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=%1;Jet OLEDB:System database=/x.img;"),
        QStringLiteral("Provider=SQLOLEDB;Password=%1;Jet OLEDB:System database=/x.img;Data Source=/a.kvb"),
    };
    for (const QString &text : bad) {
        const auto e = errorOf([&] { jet::ConnectionString::parse(text.arg(secret)); });
        EXPECT_EQ(e.number(), jet::err::BadConnectionString) << text.toStdString();
        EXPECT_FALSE(e.description().contains(secret));
    }
}

TEST(ConnectionOpen, FailsForEachBadCaseWithoutCreatingAFileOrShowingThePassword)
{
    jettest::Folder f;
    const QString good = f.create(QStringLiteral("good.kvb"), QStringLiteral("CREATE TABLE T (A INTEGER);"));
    const QString garbage = f.path(QStringLiteral("garbage.kvb"));
    {
        QFile g(garbage);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        QByteArray bytes(8192, '\0');
        // 8192 random bytes stand for a file that merely has a database extension.
        for (auto &b : bytes) b = char(QRandomGenerator::global()->generate());
        g.write(bytes);
    }
    const QString empty = f.path(QStringLiteral("empty.kvb"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString missing = f.path(QStringLiteral("missing.kvb"));

    QString noWorkgroup = f.connectionString(good);
    // Only the workgroup path changes, so the database itself is good and the workgroup error is
    // the one reported.
    noWorkgroup.replace(f.workgroup, f.path(QStringLiteral("nowhere.img")));
    QString wrongUser = f.connectionString(good);
    wrongUser.replace(QStringLiteral("User ID=varnoke"), QStringLiteral("User ID=admin"));
    const QString wrongPassword = QStringLiteral("not-") + f.password;

    struct Case {
        const char *name;
        QString connection;
        int number;
    };
    // Each row gives the connection string and the error number expected from open.
    const Case cases[] = {
        {"missing file", f.connectionString(missing), jet::err::FileNotFound},
        {"random bytes", f.connectionString(garbage), jet::err::NotADatabase},
        {"empty file", f.connectionString(empty), jet::err::NotADatabase},
        {"folder", f.connectionString(f.dir.path()), jet::err::NotADatabase},
        {"missing workgroup file", noWorkgroup, jet::err::WorkgroupNotFound},
        {"wrong password", f.connectionString(good, wrongPassword), jet::err::LoginFailed},
        {"empty password", f.connectionString(good, QStringLiteral("")), jet::err::LoginFailed},
        {"unknown user", wrongUser, jet::err::LoginFailed},
        {"workgroup file is no workgroup file", f.connectionString(good).replace(f.workgroup, garbage),
         jet::err::BadWorkgroupFile},
    };
    for (const Case &c : cases) {
        jet::Connection conn;
        const auto e = errorOf([&] { conn.open(c.connection); });
        EXPECT_EQ(e.number(), c.number) << c.name;
        EXPECT_FALSE(conn.isOpen()) << c.name;
        // Neither the right nor the wrong password, nor the key text "Password=", may appear in
        // the message.
        EXPECT_FALSE(e.description().contains(f.password)) << c.name;
        EXPECT_FALSE(e.description().contains(wrongPassword)) << c.name;
        EXPECT_FALSE(e.description().contains(QStringLiteral("Password="))) << c.name;
    }
    // The open of a missing file did not create it.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // After all the failures the good file still opens, and dataSource reports its absolute path.
    jet::Connection conn(f.connectionString(good));
    conn.open();
    EXPECT_TRUE(conn.isOpen());
    // One statement inserting two rows returns 2.
    EXPECT_EQ(conn.execute(QStringLiteral("INSERT INTO T VALUES (1), (2)")), 2);
    EXPECT_EQ(conn.dataSource(), QFileInfo(good).absoluteFilePath());
}

TEST(ConnectionOpen, UserNamesCompareWithoutCaseAndTheFileHoldsNoPassword)
{
    jettest::Folder f;
    const QString db = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    jet::Connection conn;
    // The name is written in capitals here while the workgroup record holds it in lower case.
    conn.open(f.connectionString(db).replace(QStringLiteral("User ID=varnoke"), QStringLiteral("User ID=VARNOKE")));
    EXPECT_TRUE(conn.isOpen());
    // The workgroup file stores only the hex salt and hash, so the password's UTF-8 bytes never
    // appear in it.
    EXPECT_FALSE(jettest::Folder::bytes(f.workgroup).contains(f.password.toUtf8()));
}

TEST(ConnectionOpen, OneStatementPerCallAndClosedConnectionsRefuseWork)
{
    jettest::Folder f;
    const QString db = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    jet::Connection conn(f.connectionString(db));
    conn.open();
    // Two statements separated by ';' are refused. The next line shows that a trailing ';' after
    // one statement is accepted.
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("DELETE FROM T; DROP TABLE T")); }).number(),
              jet::err::OneStatementOnly);
    EXPECT_EQ(conn.execute(QStringLiteral("INSERT INTO T VALUES (?);"), {vb::Variant(5)}), 1);
    // Engine errors map to specific numbers: an unknown table gives TableNotFound and a misspelt
    // keyword gives SyntaxError.
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("SELECT * FROM T_MISSING")); }).number(), jet::err::TableNotFound);
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("SELEC 1")); }).number(), jet::err::SyntaxError);
    conn.close();
    // After close, execute raises ObjectClosed.
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("DELETE FROM T")); }).number(), jet::err::ObjectClosed);
}

TEST(Transaction, RollsBackUnlessCommitted)
{
    jettest::Folder f;
    const QString db = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    jet::Connection conn(f.connectionString(db));
    conn.open();
    {
        // t leaves scope without commit, so the insert is rolled back and the count is 0.
        jet::Transaction t(conn);
        conn.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT count(*) FROM T")).asLong(), 0);
    {
        jet::Transaction t(conn);
        conn.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        // Committed before t is destroyed, so the row stays.
        t.commit();
    }
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT count(*) FROM T")).asLong(), 1);
}

TEST(ConnectionOpen, ReadModeNeverWritesTheFile)
{
    jettest::Folder f;
    const QString db = f.create(QStringLiteral("a.kvb"), QStringLiteral("CREATE TABLE T (A); INSERT INTO T VALUES (1);"));
    const QByteArray before = jettest::Folder::bytes(db);
    jet::Connection conn(f.connectionString(db));
    // The mode is set before open. Reads work, a write is refused with ReadOnlyFile, and the file
    // bytes stay the same.
    conn.setMode(jet::Connection::ConnectMode::Read);
    conn.open();
    EXPECT_EQ(conn.database()->scalar(QStringLiteral("SELECT A FROM T")).asLong(), 1);
    EXPECT_EQ(errorOf([&] { conn.execute(QStringLiteral("DELETE FROM T")); }).number(), jet::err::ReadOnlyFile);
    conn.close();
    EXPECT_EQ(jettest::Folder::bytes(db), before);
}

TEST(ConnectionString, ValuesHoldingSemicolonsOrQuotesSurviveTheRoundTrip)
{
    struct Case {
        const char *name;
        QString password, systemDatabase, dataSource;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("pw"), QStringLiteral("/opt/p/varnoke.img"), QStringLiteral("/d/a.kvb")},
        {"semicolon in the password", QStringLiteral("a;User ID=admin"), QStringLiteral("/opt/p/varnoke.img"),
         QStringLiteral("/d/a.kvb")},
        {"semicolon in the program folder", QStringLiteral("pw"), QStringLiteral("/opt/a;b/varnoke.img"),
         QStringLiteral("/d/a.kvb")},
        {"quotes", QStringLiteral("\"q\"x\"\""), QStringLiteral("/opt/\"p\"/varnoke.img"), QStringLiteral("/d/\"a\".kvb")},
        {"blanks at the ends", QStringLiteral(" pw "), QStringLiteral("/opt/p/varnoke.img "), QStringLiteral(" /d/a.kvb ")},
        {"empty password", QString(), QStringLiteral("/opt/p/varnoke.img"), QStringLiteral("/d/a;Password=x.kvb")},
    };
    for (const Case &c : cases) {
        jet::ConnectionString cs;
        cs.provider = QStringLiteral("Microsoft.Jet.OLEDB.3.51");
        cs.userId = QStringLiteral("varnoke");
        cs.password = c.password;
        cs.systemDatabase = c.systemDatabase;
        cs.dataSource = c.dataSource;
        const auto back = jet::ConnectionString::parse(cs.toString());
        EXPECT_EQ(back.password, c.password) << c.name;
        EXPECT_EQ(back.systemDatabase, c.systemDatabase.trimmed()) << c.name;
        EXPECT_EQ(back.dataSource, c.dataSource) << c.name;
        EXPECT_EQ(back.userId, QStringLiteral("varnoke")) << c.name;
        // A path appended to the prefix is still the whole rest of the string.
        cs.dataSource.clear();
        EXPECT_EQ(jet::ConnectionString::parse(cs.toString() + QStringLiteral("/d/x;y.kvb")).dataSource,
                  QStringLiteral("/d/x;y.kvb"))
            << c.name;
    }
    // Plain values are written as they are, as every other program writes them.
    EXPECT_EQ(jet::ConnectionString::quoteValue(QStringLiteral("/opt/澄屿8800/varnoke.img")),
              QStringLiteral("/opt/澄屿8800/varnoke.img"));
    EXPECT_EQ(jet::ConnectionString::quoteValue(QStringLiteral("a;\"b")), QStringLiteral("\"a;\"\"b\""));
}

TEST(ConnectionString, QuotedValuesAreReadAndAnUnclosedQuoteIsAnError)
{
    // A quoted value may hold ';' and keys. The blanks around the quoted system database are
    // dropped along with its quotes.
    const auto cs = jet::ConnectionString::parse(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=\"x;User ID=admin\";User ID=varnoke;"
                       "Jet OLEDB:System database= \"/opt/a;b/varnoke.img\" ;Data Source=\"/d/a.kvb\""));
    EXPECT_EQ(cs.password, QStringLiteral("x;User ID=admin"));
    EXPECT_EQ(cs.userId, QStringLiteral("varnoke"));
    EXPECT_EQ(cs.systemDatabase, QStringLiteral("/opt/a;b/varnoke.img"));
    EXPECT_EQ(cs.dataSource, QStringLiteral("/d/a.kvb"));
    // A data source that is not wholly quoted is taken as it stands.
    EXPECT_EQ(jet::ConnectionString::parse(QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;"
                                                          "Jet OLEDB:System database=/x.img;Data Source=\"a\" b.kvb"))
                  .dataSource,
              QStringLiteral("\"a\" b.kvb"));

    const QString secret = QStringLiteral("s3cr3t");
    // The two malformed cases: a quote never closed, and text following the closing quote. Neither
    // message may contain the password.
    for (const QString &bad : {QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=\"%1;Jet OLEDB:System "
                                              "database=/x.img;Data Source=/a.kvb"),
                               QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Password=\"%1\"x;Jet OLEDB:System "
                                              "database=/x.img;Data Source=/a.kvb")}) {
        const auto e = errorOf([&] { jet::ConnectionString::parse(bad.arg(secret)); });
        EXPECT_EQ(e.number(), jet::err::BadConnectionString);
        EXPECT_FALSE(e.description().contains(secret));
    }
}

TEST(ConnectionOpen, APasswordWithASemicolonLogsIn)
{
    jettest::Folder f;
    const QString password = QStringLiteral("a;b\"c");
    // The password holds both ';' and '"', and the database name holds ';', so connectionString
    // must quote both for the login to succeed.
    jet::writeWorkgroupFile(f.workgroup, QStringLiteral("varnoke"), password);
    const QString db = f.create(QStringLiteral("a;b.kvb"), QStringLiteral("CREATE TABLE T (A);"));
    jet::Connection conn(f.connectionString(db, password));
    conn.open();
    EXPECT_TRUE(conn.isOpen());
}

TEST(Workgroup, ALoginIsHashedOncePerProcessAndARewrittenFileIsCheckedAfresh)
{
    jettest::Folder f;
    jet::checkLogin(f.workgroup, QStringLiteral("varnoke"), f.password);
    // The count after the first check is the baseline. The three checks with the name in capitals
    // use the same key, since the user is lowercased in it, and add no hash.
    const long long hashes = jet::passwordHashCount();
    for (int i = 0; i < 3; ++i) jet::checkLogin(f.workgroup, QStringLiteral("VARNOKE"), f.password);
    EXPECT_EQ(jet::passwordHashCount(), hashes);
    // A wrong password is never remembered.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(errorOf([&] { jet::checkLogin(f.workgroup, QStringLiteral("varnoke"), QStringLiteral("x")); }).number(),
                  jet::err::LoginFailed);

    // The file rewritten with another password, with the same size and time
    // of change: the old password no longer opens.
    const QDateTime changed = QFileInfo(f.workgroup).lastModified();
    // Same user, 20000 iterations, 32 hex digits of salt and 64 of hash, so the new file has the
    // same length as the old. Only its content differs, and that changes the key.
    jet::writeWorkgroupFile(f.workgroup, QStringLiteral("varnoke"), QStringLiteral("other-pw"));
    {
        QFile file(f.workgroup);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(f.workgroup).lastModified(), changed);
    // The old password no longer matches, even though size and modification time are unchanged.
    EXPECT_EQ(errorOf([&] { jet::checkLogin(f.workgroup, QStringLiteral("varnoke"), f.password); }).number(),
              jet::err::LoginFailed);
    // The new password opens.
    jet::checkLogin(f.workgroup, QStringLiteral("varnoke"), QStringLiteral("other-pw"));
}
