/*
 * Tests the Recordset cursor over a Connection: moving through rows, reading typed field values by
 * name and index, editing and appending through single-table results, refusing writes on grouped,
 * joined or read-only results, and how Field and Fields handles behave once their result is
 * closed, reopened or moved. Each test builds an Opened fixture, which creates a.kvb from kSchema
 * in a fresh temporary folder and opens a connection on it, so edits in one test never reach
 * another. The last test checks that the typed forward read gives the same types and texts as a
 * field-by-field walk of the same statement.
 */
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
#include "JetTestSupport.h"
#include "platform/vb/Conversions.h"

#include <functional>
#include <optional>

using jettest::errorOf;
using jet::CursorType;
using jet::LockType;

namespace {

// Keys 7 and 9 are given explicitly, so the next autoincrement key is 10. Voucher number
// 3010000002 does not fit in 32 bits, the second date carries a time of 08:30, and T_EMPTY stays
// without rows.
const char *kSchema = R"(
CREATE TABLE T_IZM_S (T_ZMMC TEXT, T_DWMC TEXT, D_BACKUPDATE DATE);
INSERT INTO T_IZM_S VALUES ('帐目一', NULL, '2024-03-15');
CREATE TABLE T_ZZB_Z (ID_ZD INTEGER PRIMARY KEY AUTOINCREMENT, B_HD BOOLEAN DEFAULT 0, D_RQ DATE,
                      I_PH INTEGER UNIQUE, S_SL REAL, T_BZ TEXT, I_KHBH INTEGER);
INSERT INTO T_ZZB_Z VALUES (7, -1, '2024-01-05', 1010000001, 17.5, NULL, 10000);
INSERT INTO T_ZZB_Z VALUES (9, 0, '2024-01-06 08:30:00', 3010000002, 0, '备注', 10001);
CREATE TABLE SysBase (T_CFileName TEXT, I_No INTEGER, O_Menu BLOB);
INSERT INTO SysBase VALUES ('a.kvb', 3, NULL);
CREATE TABLE T_EMPTY (A INTEGER);
)";

// folder is declared before conn, so the temporary folder is created before the connection opens
// and destroyed only after the connection has gone.
struct Opened {
    jettest::Folder folder;
    jet::Connection conn;
    Opened()
    {
        conn.open(folder.connectionString(folder.create(QStringLiteral("a.kvb"), QString::fromUtf8(kSchema))));
    }
};

}  // namespace

// An empty result starts with both eof and bof true and raises NoCurrentRecord on moving or
// reading. Its field list still reports the table's one column.
TEST(Recordset, EmptyResultFailsMoveFirstAndCountsZero)
{
    Opened o;
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM T_EMPTY"), o.conn, CursorType::Static, LockType::Optimistic);
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(errorOf([&] { rs.moveFirst(); }).number(), jet::err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.fields(0).value(); }).number(), jet::err::NoCurrentRecord);
    EXPECT_EQ(rs.fields().count(), 1);
}

TEST(Recordset, WalksRowsWithTypedFieldsByNameAndIndex)
{
    Opened o;
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT T_ZZB_Z.* FROM T_ZZB_Z ORDER BY ID_ZD"), o.conn, CursorType::Static, LockType::ReadOnly);
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.fields().count(), 7);
    EXPECT_EQ(rs.fields(3).name(), QStringLiteral("I_PH"));

    // Lookup by name ignores case: "id_zd" finds ID_ZD.
    EXPECT_EQ(rs.fields(QStringLiteral("id_zd")).value().asLong(), 7);
    EXPECT_EQ(rs.fields(QStringLiteral("B_HD")).value().type(), vb::VarType::Boolean);
    EXPECT_TRUE(rs.fields(QStringLiteral("B_HD")).value().asBoolean());
    EXPECT_EQ(rs.fields(QStringLiteral("D_RQ")).value().type(), vb::VarType::Date);
    // Dates are day serials counted from 1899-12-30, and 2024-01-05 is day 45296.
    EXPECT_EQ(rs.fields(QStringLiteral("D_RQ")).value().asDate().serial, 45296.0);  // 2024-01-05
    EXPECT_EQ(rs.fields(QStringLiteral("I_PH")).value().type(), vb::VarType::Long);
    EXPECT_EQ(rs.fields(QStringLiteral("S_SL")).value().asDouble(), 17.5);
    EXPECT_TRUE(rs.fields(QStringLiteral("T_BZ")).value().isNull());
    EXPECT_EQ(errorOf([&] { rs.fields(QStringLiteral("NOPE")); }).number(), jet::err::FieldNotFound);
    // Index 7 is one past the last of the seven columns, so it fails like an unknown name.
    EXPECT_EQ(errorOf([&] { rs.fields(7); }).number(), jet::err::FieldNotFound);

    rs.moveNext();
    EXPECT_FALSE(rs.eof());
    // The type follows each value: the same column reads as Long on the first row and LongLong
    // here.
    EXPECT_EQ(rs.fields(QStringLiteral("I_PH")).value().type(), vb::VarType::LongLong);  // beyond 32 bits
    EXPECT_EQ(rs.fields(QStringLiteral("I_PH")).value().asLongLong(), 3010000002LL);
    EXPECT_FALSE(rs.fields(QStringLiteral("B_HD")).value().asBoolean());
    // 2024-01-06 is day 45297, and 08:30 adds 8.5 of 24 hours as a fraction of a day.
    EXPECT_EQ(rs.fields(QStringLiteral("D_RQ")).value().asDate().serial, 45297.0 + 8.5 / 24);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // Moving past the end raises an error, but moveFirst still brings the cursor back.
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }).number(), jet::err::NoCurrentRecord);
    rs.moveFirst();
    EXPECT_EQ(rs.fields(0).value().asLong(), 7);
}

TEST(Recordset, ComputedDateColumnsReadAsDates)
{
    Opened o;
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT Min(T_ZZB_Z.D_RQ) AS Min, Max(ID_ZD) AS M FROM T_ZZB_Z"), o.conn, CursorType::Static,
            LockType::ReadOnly);
    // The minimum of a date column stays a Date even though the column is computed.
    EXPECT_EQ(rs.fields(QStringLiteral("Min")).value().type(), vb::VarType::Date);
    EXPECT_EQ(rs.fields(QStringLiteral("M")).value().asLong(), 9);
}

TEST(Recordset, EditsAndAppendsThroughASingleTableResult)
{
    Opened o;
    {
        jet::Recordset rs;
        // A single-table result opened with an optimistic lock accepts edits.
        rs.open(QStringLiteral("SELECT T_IZM_S.* FROM T_IZM_S"), o.conn, CursorType::Dynamic, LockType::Optimistic);
        ASSERT_TRUE(rs.isUpdatable());
        rs.moveFirst();
        rs.fields(QStringLiteral("T_ZMMC")).setValue(vb::Variant("新名称"));
        rs.fields(QStringLiteral("T_DWMC")).setValue(vb::Variant("QEB8800LX"));
        rs.fields(QStringLiteral("D_BACKUPDATE")).setValue(vb::Variant("2024-04-01"));
        rs.update();
        // A date given as text is stored in the date column and reads back as a Date once saved.
        EXPECT_EQ(rs.fields(QStringLiteral("D_BACKUPDATE")).value().type(), vb::VarType::Date);
        rs.close();
    }
    auto db = o.conn.database();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT T_ZMMC || '/' || T_DWMC || '/' || D_BACKUPDATE FROM T_IZM_S")).asString(),
              QStringLiteral("新名称/QEB8800LX/2024-04-01"));

    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT T_ZZB_Z.* FROM T_ZZB_Z WHERE I_KHBH = ? ORDER BY ID_ZD"), o.conn, CursorType::Static,
            LockType::Optimistic, {vb::Variant(10000)});
    EXPECT_EQ(rs.recordCount(), 1);
    rs.addNew();
    rs.fields(QStringLiteral("B_HD")).setValue(vb::Variant(true));
    // 45300 is four days after 45296, which is 2024-01-09, as the check below expects.
    rs.fields(QStringLiteral("D_RQ")).setValue(vb::Variant(vb::DateValue{45300}));
    rs.fields(QStringLiteral("I_PH")).setValue(vb::Variant(int64_t(1010000003)));
    rs.fields(QStringLiteral("S_SL")).setValue(vb::Variant(2.5));
    rs.update();
    // The saved row is current, with the key the database gave it.
    EXPECT_EQ(rs.fields(QStringLiteral("ID_ZD")).value().asLong(), 10);
    EXPECT_EQ(rs.recordCount(), 2);
    // The true Boolean is stored as -1, and the unset T_BZ column is left Null.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT B_HD || ',' || D_RQ || ',' || S_SL || ',' || ifnull(T_BZ, 'null') FROM T_ZZB_Z WHERE ID_ZD = 10"))
                  .asString(),
              QStringLiteral("-1,2024-01-09,2.5,null"));

    // A duplicate voucher number is refused with the table and column named.
    rs.addNew();
    // This repeats the voucher number saved just above, which breaks the UNIQUE constraint on
    // I_PH.
    rs.fields(QStringLiteral("I_PH")).setValue(vb::Variant(int64_t(1010000003)));
    const auto e = errorOf([&] { rs.update(); });
    EXPECT_EQ(e.number(), jet::err::DuplicateValue);
    EXPECT_TRUE(e.description().contains(QStringLiteral("T_ZZB_Z")));
    EXPECT_TRUE(e.description().contains(QStringLiteral("I_PH")));
    // cancelUpdate discards the refused new row, so nothing stays pending.
    rs.cancelUpdate();
}

TEST(Recordset, BinaryAndNullFieldsRoundTrip)
{
    Opened o;
    // The zero byte and the 0xFF byte check that the binary value round-trips whole and is not
    // treated as text.
    const QByteArray blob("\x00\x01\xFFxml", 6);
    {
        jet::Recordset rs;
        // No moveFirst is needed, because an opened result starts on its first row.
        rs.open(QStringLiteral("SELECT SysBase.O_Menu, SysBase.I_No FROM SysBase"), o.conn, CursorType::Dynamic,
                LockType::Optimistic);
        rs.fields(QStringLiteral("O_Menu")).setValue(vb::Variant(blob));
        rs.fields(QStringLiteral("I_No")).setValue(vb::Variant::null());
        // After update, a Null written into I_No reads back as Null rather than 0.
        rs.update();
    }
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM SysBase"), o.conn);
    EXPECT_EQ(rs.fields(QStringLiteral("O_Menu")).value().type(), vb::VarType::ByteArray);
    EXPECT_EQ(rs.fields(QStringLiteral("O_Menu")).value().asBytes(), blob);
    EXPECT_TRUE(rs.fields(QStringLiteral("I_No")).value().isNull());
    EXPECT_EQ(rs.fields(QStringLiteral("T_CFileName")).value().asString(), QStringLiteral("a.kvb"));
}

TEST(Recordset, GroupedReadOnlyAndClosedResultsRefuseWrites)
{
    Opened o;
    struct Case {
        const char *sql;
        LockType lock;
    };
    // Grouped results, single aggregates, two-table joins and ReadOnly locks all give results that
    // cannot be written.
    const Case cases[] = {
        {"SELECT I_KHBH, Count(*) AS N FROM T_ZZB_Z GROUP BY I_KHBH", LockType::Optimistic},
        {"SELECT Max(ID_ZD) AS M FROM T_ZZB_Z", LockType::Optimistic},
        {"SELECT H.I_PH, S.I_No FROM T_ZZB_Z H, SysBase S", LockType::Optimistic},
        {"SELECT * FROM T_ZZB_Z", LockType::ReadOnly},
    };
    for (const Case &c : cases) {
        jet::Recordset rs;
        rs.open(QString::fromLatin1(c.sql), o.conn, CursorType::Static, c.lock);
        EXPECT_FALSE(rs.isUpdatable()) << c.sql;
        EXPECT_EQ(errorOf([&] { rs.fields(0).setValue(vb::Variant(1)); }).number(), jet::err::NotUpdatable) << c.sql;
        EXPECT_EQ(errorOf([&] { rs.addNew(); }).number(), jet::err::NotUpdatable) << c.sql;
    }

    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM T_ZZB_Z"), o.conn);
    // Closing the connection closes the results opened on it, so moving raises ObjectClosed.
    o.conn.close();
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }).number(), jet::err::ObjectClosed);
}

TEST(Recordset, OpensWithAConnectionStringAndWritesTypeMismatchesAsErrors)
{
    jettest::Folder f;
    const QString db = f.create(QStringLiteral("a.kvb"), QString::fromUtf8(kSchema));
    jet::Recordset rs;
    // The result can open its own connection from a connection string instead of using an open
    // Connection.
    rs.open(QStringLiteral("SELECT T_ZZB_Z.* FROM T_ZZB_Z"), f.connectionString(db), CursorType::Keyset,
            LockType::Optimistic);
    // Text that cannot convert to the column's type raises TypeMismatch when the value is set, not
    // later when the row is saved.
    EXPECT_EQ(errorOf([&] { rs.fields(QStringLiteral("D_RQ")).setValue(vb::Variant("not a date")); }).number(),
              vb::err::TypeMismatch);
    EXPECT_EQ(errorOf([&] { rs.fields(QStringLiteral("B_HD")).setValue(vb::Variant("maybe")); }).number(),
              vb::err::TypeMismatch);
    rs.fields(QStringLiteral("S_SL")).setValue(vb::Variant("12.25"));
    // 10002.5 rounds half to even, so 10002 is stored, as the check below confirms.
    rs.fields(QStringLiteral("I_KHBH")).setValue(vb::Variant(10002.5));  // rounds half to even
    // Moving to another row saves the pending edits without an explicit update.
    rs.moveNext();  // moving on saves the row
    rs.close();
    EXPECT_EQ(errorOf([&] { rs.eof(); }).number(), jet::err::ObjectClosed);

    jet::Recordset check;
    check.open(QStringLiteral("SELECT S_SL, I_KHBH FROM T_ZZB_Z WHERE ID_ZD = 7"), f.connectionString(db));
    EXPECT_EQ(check.fields(0).value().asDouble(), 12.25);
    EXPECT_EQ(check.fields(1).value().asLong(), 10002);
}

TEST(Recordset, FieldsOutlivingTheirResultAndMovedFromResultsRaiseInsteadOfCrashing)
{
    Opened o;
    // std::optional lets these handles outlive the recordset created in the block below.
    std::optional<jet::Field> kept;
    std::optional<jet::Fields> keptFields;
    {
        jet::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM T_IZM_S"), o.conn);
        kept = rs.fields(QStringLiteral("T_ZMMC"));
        keptFields = rs.fields();
        EXPECT_EQ(kept->value().asString(), QStringLiteral("帐目一"));
    }
    // Handles kept after their result is destroyed raise ObjectClosed.
    EXPECT_EQ(errorOf([&] { kept->value(); }).number(), jet::err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { kept->name(); }).number(), jet::err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { keptFields->count(); }).number(), jet::err::ObjectClosed);

    // A field of a result that was opened again on another statement belongs to the old result.
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT T_ZZB_Z.* FROM T_ZZB_Z"), o.conn);
    const jet::Field last = rs.fields(6);
    // Reopening the same Recordset on another statement ends the old result, so the Field taken
    // from it is closed.
    rs.open(QStringLiteral("SELECT T_ZMMC FROM T_IZM_S"), o.conn);
    EXPECT_EQ(errorOf([&] { last.value(); }).number(), jet::err::ObjectClosed);

    // Moved: the new owner reads on, the old one is closed.
    const jet::Field name = rs.fields(0);
    // Moving hands the open result and its fields to the new owner. name keeps reading through it.
    jet::Recordset moved(std::move(rs));
    EXPECT_FALSE(moved.eof());
    EXPECT_EQ(name.value().asString(), QStringLiteral("帐目一"));
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { rs.eof(); }, [&] { rs.bof(); }, [&] { rs.moveNext(); }, [&] { rs.moveFirst(); },
             [&] { rs.recordCount(); }, [&] { rs.fields(); }, [&] { rs.addNew(); }, [&] { rs.update(); }})
        EXPECT_EQ(errorOf(call).number(), jet::err::ObjectClosed);
    EXPECT_FALSE(rs.isOpen());
    // close on a result that was moved from is allowed and raises nothing.
    rs.close();  // closing a moved-from result does nothing

    jet::Recordset assigned;
    assigned = std::move(moved);
    EXPECT_EQ(errorOf([&] { moved.eof(); }).number(), jet::err::ObjectClosed);
    // The field follows its result through move assignment as well, so it still reads after the
    // second move.
    EXPECT_EQ(name.value().asString(), QStringLiteral("帐目一"));
}

TEST(Recordset, TheTypedForwardPathGivesTheTypesAndTextsOfTheVariantWalk)
{
    Opened o;
    // Column U has no declared type, so its cells keep text, real and Null values side by side.
    o.conn.execute(QStringLiteral("CREATE TABLE Mixed (N INTEGER, R REAL, T TEXT, B BOOLEAN, D DATE, X BLOB, U)"));
    o.conn.execute(QStringLiteral("INSERT INTO Mixed VALUES (1, 2.5, '甲', -1, '2024-03-15', x'00ff', '2024-01-06'), "
                                  "(5000000000, 1e-5, '', 0, '2024-01-06 08:30:00', NULL, 'text'), "
                                  "(NULL, 123456789012345678, NULL, 1.0, NULL, NULL, 3.25), "
                                  "(-7, -0.1, '2024-02-02', NULL, 'not a date', 'x', NULL)"));
    // The rule a cell's text follows: nothing for Null and binary data, the
    // text itself, else the language's CStr.
    auto cellText = [](const vb::Variant &v) {
        // Null, Empty and binary cells have no text. Text cells give their own string, and every
        // other value gives its CStr form.
        if (v.isNull() || v.isEmpty() || v.type() == vb::VarType::ByteArray) return QString();
        return v.type() == vb::VarType::String ? v.asString() : vb::CStr(v);
    };
    struct Case {
        const char *sql;
        LockType lock;
        // After the skip, the typed read and the field walk begin at the same row.
        int skip;  // rows walked before the typed path starts
    };
    const Case cases[] = {
        {"SELECT * FROM Mixed", LockType::ReadOnly, 0},
        {"SELECT * FROM Mixed", LockType::ReadOnly, 2},
        {"SELECT * FROM Mixed", LockType::Optimistic, 1},  // keyset: read by key
        {"SELECT N + 1 AS M, Min(D) AS E, Count(*) AS C FROM Mixed GROUP BY N ORDER BY N", LockType::ReadOnly, 0},
        {"SELECT * FROM T_EMPTY", LockType::ReadOnly, 0},
        {"SELECT * FROM Mixed", LockType::ReadOnly, 4},  // already at the end
    };
    // For each case, the first pass records each row's types and texts by walking the fields one
    // by one. The second pass reads the same statement with readForward from the same starting
    // row.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " skip " + std::to_string(c.skip));
        std::vector<std::vector<jet::TypedValue>> expected;
        {
            jet::Recordset rs;
            rs.open(QString::fromLatin1(c.sql), o.conn, CursorType::Static, c.lock);
            for (int i = 0; i < c.skip; ++i) rs.moveNext();
            while (!rs.eof()) {
                std::vector<jet::TypedValue> row;
                for (int i = 0; i < rs.fields().count(); ++i) {
                    const vb::Variant v = rs.fields(i).value();
                    row.push_back({v.type(), cellText(v)});
                }
                expected.push_back(row);
                rs.moveNext();
            }
        }
        jet::Recordset rs;
        rs.open(QString::fromLatin1(c.sql), o.conn, CursorType::Static, c.lock);
        for (int i = 0; i < c.skip; ++i) rs.moveNext();
        std::vector<std::vector<jet::TypedValue>> got;
        // readForward calls the callback once for each remaining row and leaves the result at eof.
        // When the cursor already starts at the end, as in the skip-4 case, there are no rows to
        // read.
        rs.readForward([&](std::vector<jet::TypedValue> &row) { got.push_back(row); });
        EXPECT_TRUE(rs.eof());
        ASSERT_EQ(got.size(), expected.size());
        for (size_t r = 0; r < got.size(); ++r)
            for (size_t i = 0; i < got[r].size(); ++i) {
                EXPECT_EQ(got[r][i].type, expected[r][i].type) << "row " << r << " column " << i;
                EXPECT_EQ(got[r][i].text, expected[r][i].text) << "row " << r << " column " << i;
            }
    }
}
