#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"
#include "JetTestSupport.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "platform/vb/testing/DecimalCommaLocale.h"

#include <QDate>
#include <limits>

using jettest::errorOf;

namespace {

// Every case runs as a statement, so the functions are tested as the
// statements meet them.
struct Case {
    const char *expression;
    jet::Params params;
    vb::Variant expected;  // Null for a Null result
};

QString show(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Null: return QStringLiteral("Null");
    case vb::VarType::Long: return QString::number(v.asLong());
    case vb::VarType::LongLong: return QString::number(v.asLongLong());
    case vb::VarType::Double: return QString::number(v.asDouble(), 'g', 17);
    case vb::VarType::String: return QLatin1Char('"') + v.asString() + QLatin1Char('"');
    default: return QStringLiteral("type %1").arg(int(v.type()));
    }
}

}  // namespace

TEST(JetFunctions, TableOfCases)
{
    jettest::Folder f;
    auto db = jet::Database::open(f.path(QStringLiteral("f.kvb")), jet::Database::Mode::CreateNew);
    const vb::Variant null = vb::Variant::null();
    const Case cases[] = {
        {"Len(1234567890)", {}, vb::Variant(10)},            // a 10-digit number counts its digits
        {"Len(101000001)", {}, vb::Variant(9)},
        {"Len(?)", {vb::Variant(int64_t(10100000001))}, vb::Variant(11)},
        {"Len(5.0)", {}, vb::Variant(1)},                    // a whole double shows no ".0"
        {"Len(-2.5)", {}, vb::Variant(4)},
        {"Len('abc')", {}, vb::Variant(3)},
        {"Len(?)", {vb::Variant("帐目")}, vb::Variant(2)},   // characters, not bytes
        {"Len('')", {}, vb::Variant(0)},
        {"Len(NULL)", {}, null},
        {"Val('12abc')", {}, vb::Variant(12)},
        {"Val('abc')", {}, vb::Variant(0)},
        {"Val('')", {}, vb::Variant(0)},
        {"Val(' 1 2 3')", {}, vb::Variant(123)},            // blanks anywhere are skipped
        {"Val('-1.5e2x')", {}, vb::Variant(-150)},
        {"Val('3.25.7')", {}, vb::Variant(3.25)},
        {"Val('&H10')", {}, vb::Variant(16)},
        {"Val('&HFFFF')", {}, vb::Variant(-1)},              // four hex digits make an Integer
        {"Val('1,000')", {}, vb::Variant(1)},
        {"Val(NULL)", {}, null},
        {"Val([Left](101000001, 3))", {}, vb::Variant(101)},
        {"[Left](101000001, 3)", {}, vb::Variant("101")},
        {"[Left]('帐目文件', 2)", {}, vb::Variant("帐目")},
        {"[Left]('ab', 5)", {}, vb::Variant("ab")},
        {"[Left](NULL, 3)", {}, null},
        {"Sgn(-7)", {}, vb::Variant(-1)},
        {"Sgn(0)", {}, vb::Variant(0)},
        {"Sgn(0.25)", {}, vb::Variant(1)},
        {"Sgn(NULL)", {}, null},
        {"IIf(1 > 0, 'a', 'b')", {}, vb::Variant("a")},
        {"IIf(0, 'a', 'b')", {}, vb::Variant("b")},
        {"IIf(NULL, 'a', 'b')", {}, vb::Variant("b")},      // Null counts as false
        {"IIf(-1, 2, 3)", {}, vb::Variant(2)},
        {"Concat(NULL, '[备份]')", {}, vb::Variant("[备份]")},  // Null joins as empty
        {"Concat('a', NULL, 5.0, 7)", {}, vb::Variant("a57")},
        {"Concat(NULL, NULL)", {}, null},
    };
    for (const Case &c : cases) {
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression);
        vb::Variant got;
        try {
            got = db->scalar(sql, c.params);
        } catch (const vb::Error &e) {
            ADD_FAILURE() << c.expression << ": " << e.what();
            continue;
        }
        const bool same = got.type() == c.expected.type() ? got.sameAs(c.expected)
                                                           : show(got) == show(c.expected);
        EXPECT_TRUE(same) << c.expression << " gave " << show(got).toStdString() << ", expected "
                          << show(c.expected).toStdString();
    }

    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Date()")).asDate().serial,
              double(QDate::currentDate().toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
    // The statements follow the run time's clock.
    vb::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(23, 59, 58)); });
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 'x' || Date() || '/' || Now()")).asString(),
              QStringLiteral("x2024-03-15/2024-03-15 23:59:58"));
    vb::resetClock();
    // The engine's own date arithmetic stays as it is; its ISO result reads as a date.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT date('2024-01-05', '+1 day')")).asDate().serial, 45297.0);
}

// The functions are the run time's own: a statement and the code around it
// read the same text as the same number, and a run-time error fails the
// statement with the run time's description (its number reachable).
TEST(JetFunctions, ValIsTheRunTimesVal)
{
    jettest::Folder f;
    auto db = jet::Database::open(f.path(QStringLiteral("f.kvb")), jet::Database::Mode::CreateNew);
    const char *texts[] = {
        "&H0FFFF", "&HFFFF", "&H10000", "&HFFFFFFFF", "&H0000000010", "&O177777", "&O200000", "&H", "&Hx",
        "12abc", " 1 2\t3", "-1.5e2x", "1,000", "3.25.7", "", "abc", "1d2", "1e", ".5", "１２",
        "1e999", "&H1FFFFFFFF", "1e-999", "-0",
    };
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        double want = 0;
        const vb::Error expected = errorOf([&] { want = vb::Val(text); });
        vb::Variant got;
        const vb::Error error = errorOf([&] { got = db->scalar(QStringLiteral("SELECT Val(?)"), {vb::Variant(text)}); });
        if (expected.number() == 0) {
            EXPECT_EQ(error.number(), 0) << t << ": " << error.what();
            EXPECT_DOUBLE_EQ(vb::CDbl(got), want) << t;
        } else {
            EXPECT_TRUE(error.number() != 0 && error.description().endsWith(expected.description()))
                << t << " gave [" << vb::CStr(got).toStdString() << "] " << error.what();
        }
    }
    // The run-time error behind a failed statement.
    const vb::Error overflow = errorOf([&] { db->scalar(QStringLiteral("SELECT Val('1e999')")); });
    const auto raised = jet::functionError(vb::Error(vb::err::Overflow).description());
    ASSERT_TRUE(raised.has_value()) << overflow.what();
    EXPECT_EQ(raised->number(), vb::err::Overflow);
    EXPECT_FALSE(jet::functionError(QStringLiteral("no such table: T")).has_value());
}

// Len and Left see a number as CStr writes it and a text as the run time
// holds it (damaged UTF-8 included), so a filter in a statement and the same
// test in code agree.
TEST(JetFunctions, LenAndLeftSeeTheRunTimesTexts)
{
    jettest::Folder f;
    auto db = jet::Database::open(f.path(QStringLiteral("f.kvb")), jet::Database::Mode::CreateNew);
    struct Case { const char *sql; vb::Variant value; };
    const Case cases[] = {
        {"0.1 + 0.2", 0.1 + 0.2}, {"1e-5", 1e-5}, {"1e15", 1e15}, {"123456789012345678.0", 123456789012345678.0},
        {"-2.5", -2.5}, {"0.25", 0.25}, {"1234567890123", vb::Variant(int64_t(1234567890123))},
        {"-9223372036854775808", vb::Variant(std::numeric_limits<int64_t>::min())}, {"101000001", 101000001},
        {"'帐目'", "帐目"}, {"'a😀'", QStringLiteral("a😀")},
        {"CAST(x'FF41' AS TEXT)", QString::fromUtf8("\xFF" "A")}, {"CAST(x'E4B8' AS TEXT)", QString::fromUtf8("\xE4\xB8")},
        {"x'610062'", vb::Variant(QByteArray("a\0b", 3))},
    };
    for (const Case &c : cases) {
        const QString text = vb::CStr(c.value);
        const QString x = QString::fromUtf8(c.sql);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Len(%1)").arg(x)).asLong(), vb::Len(text)) << c.sql;
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT [Left](%1, 3)").arg(x)).asString(), vb::Left(text, 3)) << c.sql;
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Concat(%1)").arg(x)).asString(), text) << c.sql;
    }
    // The length is a Long, rounded half to even; text that is a number counts.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [Left]('abcdef', 2.5)")).asString(), QStringLiteral("ab"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [Left]('abcdef', '3')")).asString(), QStringLiteral("abc"));
}

TEST(JetFunctions, RunTimeErrorsFailTheStatement)
{
    jettest::Folder f;
    auto db = jet::Database::open(f.path(QStringLiteral("f.kvb")), jet::Database::Mode::CreateNew);
    struct Case { const char *expression; int number; };
    const Case cases[] = {
        // An infinity (the engine reads 1e999 as one) is no number of the language.
        {"[Left]('abc', 1e999)", vb::err::Overflow}, {"[Left]('abc', -1e999)", vb::err::Overflow},
        {"Len(1e999)", vb::err::Overflow}, {"Val(-1e999)", vb::err::Overflow}, {"Sgn(1e999)", vb::err::Overflow},
        {"IIf(1e999, 1, 2)", vb::err::Overflow}, {"Concat('a', 1e999)", vb::err::Overflow},
        {"[Left]('abc', 3e9)", vb::err::Overflow},  // beyond a Long
        {"[Left]('abc', -1)", vb::err::InvalidCall}, {"[Left]('abc', NULL)", vb::err::InvalidUseOfNull},
        {"[Left]('abc', 'x')", vb::err::TypeMismatch}, {"Sgn('x')", vb::err::TypeMismatch},
        {"IIf('x', 1, 2)", vb::err::TypeMismatch}, {"Val('&H1FFFFFFFF')", vb::err::Overflow},
    };
    for (const Case &c : cases) {
        const vb::Error e = errorOf([&] { db->scalar(QStringLiteral("SELECT ") + QString::fromUtf8(c.expression)); });
        const QString description = vb::Error(c.number).description();
        EXPECT_TRUE(e.number() != 0 && e.description().endsWith(description)) << c.expression << ": " << e.what();
        const auto raised = jet::functionError(description);
        EXPECT_TRUE(raised && raised->number() == c.number) << c.expression;
    }
}

TEST(JetFunctions, DecimalCommaLocaleChangesNothing)
{
    jettest::Folder f;
    auto db = jet::Database::open(f.path(QStringLiteral("f.kvb")), jet::Database::Mode::CreateNew);
    vbtest::DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << german.failure();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Concat(Len(2.5), '|', [Left](0.25, 3), '|', Val('1.5') * 2, '|', "
                                        "Val('1,5'), '|', Sgn('-1.5'), '|', 1.5)"))
                  .asString(),
              QStringLiteral("3|0.2|3|1|-1|1.5"));
    EXPECT_EQ(jet::sqlNumber(-1.0 / 1000), QStringLiteral("-0.001"));
    EXPECT_EQ(jet::sqlDate(QDate(2024, 3, 5)), QStringLiteral("'2024-03-05'"));
    vb::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(6, 30, 0)); });
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Concat(Date(), '|', Now())")).asString(),
              QStringLiteral("2024-03-15|2024-03-15 06:30:00"));
    vb::resetClock();
}

TEST(JetSql, LiteralsAreFixedAndLocaleFree)
{
    EXPECT_EQ(jet::sqlNumber(-1.0 / 1000), QStringLiteral("-0.001"));
    EXPECT_EQ(jet::sqlNumber(-1.0 / 100000), QStringLiteral("-0.00001"));
    EXPECT_EQ(jet::sqlNumber(-1), QStringLiteral("-1"));
    EXPECT_EQ(jet::sqlNumber(0.6), QStringLiteral("0.6"));
    EXPECT_EQ(jet::sqlDate(QDate(2024, 3, 5)), QStringLiteral("'2024-03-05'"));
    EXPECT_EQ(jet::sqlBool(true), QStringLiteral("-1"));
    EXPECT_EQ(jet::withTop(QStringLiteral("SELECT * FROM T ORDER BY A;"), 1),
              QStringLiteral("SELECT * FROM T ORDER BY A LIMIT 1"));
}

// The shapes of statement that the repair, the account services and the
// wizard run, on one small file: each must read as the system means it.
TEST(JetSql, StatementShapesOfTheSystemRun)
{
    jettest::Folder f;
    const QString path = f.create(QStringLiteral("s.kvb"), QStringLiteral(R"(
CREATE TABLE T_IZM_S (T_ZMMC TEXT, D_BACKUPDATE DATE);
INSERT INTO T_IZM_S VALUES (NULL, NULL);
CREATE TABLE T_SFLPH_S (I_FLBH INTEGER, B_SZ BOOLEAN DEFAULT 0);
INSERT INTO T_SFLPH_S VALUES (101, 0), (201, -1);
CREATE TABLE T_PCP_S (I_CPBH INTEGER, B_YY BOOLEAN DEFAULT 0);
INSERT INTO T_PCP_S VALUES (10001, -1), (10002, -1);
CREATE TABLE T_ZZB_Z (ID_ZD INTEGER PRIMARY KEY AUTOINCREMENT, I_FLBH INTEGER, I_PH INTEGER, I_ZL INTEGER,
                      B_HD BOOLEAN DEFAULT 0, D_RQ DATE);
INSERT INTO T_ZZB_Z VALUES (1, 101, 1011000001, 1, -1, '2024-01-01'), (2, 101, 1021000002, 1, -1, '2024-01-02'),
                           (3, 301, 3011000003, -1, 0, '2024-01-03'), (4, 201, 2011000004, -1, -1, '2024-01-04');
CREATE TABLE T_ZMX_C (ID_ZD INTEGER, I_CPBH INTEGER, I_SL REAL);
INSERT INTO T_ZMX_C VALUES (1, 10001, 5), (2, 10001, 3), (4, 10001, 6), (4, 12345, 1);
)"));
    jet::Connection conn(f.connectionString(path));
    conn.open();
    auto first = [&](const QString &sql) { return conn.database()->scalar(sql); };

    // Voucher numbers whose first three digits disagree with the category.
    EXPECT_EQ(first(QStringLiteral("SELECT I_PH FROM T_ZZB_Z WHERE Val([Left](I_PH, 3)) <> I_FLBH")).asLong(),
              1021000002);
    // Categories without a row in the category table (LEFT JOIN ... IS NULL).
    EXPECT_EQ(first(QStringLiteral("SELECT DISTINCT Z.I_FLBH FROM T_ZZB_Z Z LEFT JOIN T_SFLPH_S F "
                                   "ON Z.I_FLBH = F.I_FLBH WHERE F.I_FLBH IS NULL"))
                  .asLong(),
              301);
    // Stock of approved vouchers up to a date, grouped, with a HAVING threshold.
    EXPECT_DOUBLE_EQ(first(QStringLiteral("SELECT Sum([I_SL]*[I_ZL]) AS SYSL FROM T_ZZB_Z INNER JOIN T_ZMX_C "
                                          "ON T_ZZB_Z.ID_ZD = T_ZMX_C.ID_ZD WHERE T_ZZB_Z.B_HD = -1 AND "
                                          "T_ZZB_Z.D_RQ <= '2024-01-04' GROUP BY T_ZMX_C.I_CPBH HAVING Sum([I_SL]*[I_ZL]) <= ") +
                           jet::sqlNumber(-1.0 / 1000))
                         .asDouble(),
                     -1.0);
    EXPECT_TRUE(first(QStringLiteral("SELECT 1 FROM T_ZZB_Z WHERE D_RQ <= '2024-01-03' AND D_RQ > '2024-01-04'")).isNull());
    // In-use flags of products that no line uses.
    EXPECT_EQ(conn.execute(QStringLiteral("UPDATE T_PCP_S SET B_YY = 0 WHERE I_CPBH NOT IN (SELECT I_CPBH FROM T_ZMX_C)")), 1);
    EXPECT_EQ(first(QStringLiteral("SELECT I_CPBH FROM T_PCP_S WHERE B_YY = 0")).asLong(), 10002);
    // The backup mark, when the account name is still empty, and today's date.
    conn.execute(QStringLiteral("UPDATE T_IZM_S SET T_ZMMC = Concat(T_ZMMC, '[备份]'), D_BACKUPDATE = Date()"));
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT T_IZM_S.* FROM T_IZM_S"), conn);
    EXPECT_EQ(rs.fields(QStringLiteral("T_ZMMC")).value().asString(), QStringLiteral("[备份]"));
    EXPECT_EQ(rs.fields(QStringLiteral("D_BACKUPDATE")).value().asDate().serial,
              double(QDate::currentDate().toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
    // The last voucher: an aggregate ordered by an aggregate, one row even when empty.
    EXPECT_EQ(first(QStringLiteral("SELECT Max(T_ZZB_Z.ID_ZD) AS ID_ZDOfLast From T_ZZB_Z ORDER BY Max(T_ZZB_Z.I_PH) ;")).asLong(), 4);
    // Constants and signs in a union ordered by a column.
    EXPECT_EQ(first(QStringLiteral("SELECT -1 AS A1, Sgn(-2) * 5 AS A2 UNION SELECT 0, 1 ORDER BY A1")).asLong(), -1);
}
