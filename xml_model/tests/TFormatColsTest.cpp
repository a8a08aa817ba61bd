// Select-column code tables: building sets, columns and rows, lookups by
// identifier and name, positional attribute reads, RowIndex, the cursor after
// deletions, copying columns between instances and moving sets in by Body.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "xml_model/Registration.h"
#include "xml_model/TFormatCols.h"
#include <QStringList>
#include <gtest/gtest.h>

using lxdom::TFormatCols;
using msxml::Node;

namespace {

// Each test starts from Initialize, so the document holds only the FormatColbody root. root()
// returns it, the parent of every FormatCol set.
class FormatCols : public ::testing::Test {
protected:
    TFormatCols t;
    void SetUp() override { ASSERT_TRUE(t.Initialize()); }
    Node root() const { return t.Dom().documentElement(); }

    // Set "S" (action "act") with column "C" holding rows 1..n named
    // 甲, 乙, 丙, ...
    void buildRows(int n, const QString &set = "S", const QString &col = "C")
    {
        // Creating a set, adding a column and adding a row each leave the new node current, so the
        // rows go into this column of this set.
        ASSERT_TRUE(t.CreateFormatCol(set, set + "标题", "act"));
        ASSERT_TRUE(t.AddCol(col, col + "标题"));
        // Row i+1 takes the i-th character as its name; rows after the sixth get an empty name.
        const QString names = QStringLiteral("甲乙丙丁戊己");
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(t.AddRow(QString::number(i + 1), names.mid(i, 1)));
    }
    // The current row as "id=name", "-" when none.
    QString current() const { return t.RowNode() ? t.RowID() + '=' + t.RowName() : QStringLiteral("-"); }
    // Identifiers of the rows of the first column of the first set.
    QString rowIds() const
    {
        QStringList ids;
        for (const Node &r : root().selectSingleNode("FormatCol/Col").childNodes().toVector())
            ids << r.getAttribute("I").asString();
        return ids.join(',');
    }
};

}  // namespace

TEST_F(FormatCols, BuildingSetsColumnsAndRows)
{
    // Before any set exists Body is an empty list, not a null one.
    EXPECT_TRUE(t.Body().length() == 0);
    buildRows(2);
    EXPECT_EQ(t.RowCount(), 2);
    // RowIndex counts from 1, so the second of two rows gives 2.
    EXPECT_EQ(t.RowIndex(), 2);
    EXPECT_EQ(current(), QStringLiteral("2=乙"));
    EXPECT_EQ(t.GetRowName("1"), QStringLiteral("甲"));
    EXPECT_EQ(t.ColCount(), 1);
    EXPECT_EQ(t.ColName(), QStringLiteral("C"));
    EXPECT_EQ(t.ColCaption(), QStringLiteral("C标题"));
    EXPECT_EQ(t.Name() + '|' + t.Caption() + '|' + t.ActionString(), QStringLiteral("S|S标题|act"));
    EXPECT_EQ(t.Body().length(), 1);
    EXPECT_EQ(root().xml(),
              QStringLiteral("<FormatColbody><FormatCol Name=\"S\" Caption=\"S标题\" ActionString=\"act\">"
                             "<Col Name=\"C\" Caption=\"C标题\">"
                             "<z:row xmlns:z=\"\" I=\"1\" N=\"甲\"/><z:row xmlns:z=\"\" I=\"2\" N=\"乙\"/>"
                             "</Col></FormatCol></FormatColbody>"));

    // These setters write the attributes of the current set node.
    t.setName("S2");
    t.setCaption("新标题");
    t.setActionString("act2");
    const Node set = root().firstChild();
    EXPECT_EQ(set.getAttribute("Name").asString() + '|' + set.getAttribute("Caption").asString() + '|'
                  + set.getAttribute("ActionString").asString(),
              QStringLiteral("S2|新标题|act2"));
}

TEST_F(FormatCols, MissingCursorGivesFalseOrEmpty)
{
    TFormatCols fresh;  // no document
    // With no document each method returns False or a null list instead of raising.
    EXPECT_FALSE(fresh.CreateFormatCol("S", "", ""));
    EXPECT_FALSE(fresh.SetFormatCol("S", ""));
    EXPECT_FALSE(fresh.DelFormatCol("S", ""));
    EXPECT_TRUE(fresh.GetCol("S").isNull());
    EXPECT_TRUE(fresh.Body().isNull());
    fresh.setBody(msxml::NodeList());  // without a root: nothing happens

    // Right after Initialize no set is current, so every column and row operation fails.
    EXPECT_FALSE(t.AddCol("C", "")) << "right after Initialize";
    EXPECT_FALSE(t.AddRow("1", "a"));
    EXPECT_FALSE(t.SetCol("C"));
    EXPECT_FALSE(t.DelCol("C"));
    EXPECT_FALSE(t.SetRow("1", lxdom::vRowID));
    EXPECT_FALSE(t.DelRow("1", lxdom::vRowID));
    EXPECT_FALSE(t.AddColNodeList(root().childNodes()));
    // Without a cursor, names read as empty strings and counts as zero.
    EXPECT_EQ(t.Name() + t.ColName() + t.RowID() + t.RowName(), QString());
    EXPECT_EQ(t.RowCount() + t.ColCount() + t.RowIndex(), 0);
    EXPECT_TRUE(t.ColNodeList().isNull());
    EXPECT_EQ(t.GetRowName("1"), QString());
    t.setName("x");  // without a current set: nothing happens
    EXPECT_FALSE(root().hasChildNodes());

    ASSERT_TRUE(t.CreateFormatCol("S", "", ""));
    EXPECT_FALSE(t.AddRow("1", "a")) << "a set but no column";
    // The set is written with all three attributes even when caption and action are empty.
    EXPECT_EQ(root().xml(), QStringLiteral("<FormatColbody><FormatCol Name=\"S\" Caption=\"\" ActionString=\"\"/></FormatColbody>"));
}

TEST_F(FormatCols, LookupsByIdentifierAndName)
{
    buildRows(3);
    const QString odd = QStringLiteral("it's [x] ]'\"");
    // Identifier 1 now belongs to two rows, and lookups must return the first one in document
    // order.
    ASSERT_TRUE(t.AddRow("1", "重复"));  // a second row with identifier 1
    ASSERT_TRUE(t.AddRow(odd, odd + "名"));
    struct Case {
        QString id, nameOfId;    // GetRowName(id)
        QString name, idOfName;  // GetRowID(name)
    };
    // GetRowName maps an identifier to a name and GetRowID maps a name to an identifier. Each
    // takes the first match and gives an empty string on a miss; the quoted cases expect literal
    // comparison.
    const Case cases[] = {
        {"1", "甲", "甲", "1"},               // duplicates: the first row
        {"3", "丙", "重复", "1"},
        {odd, odd + "名", odd + "名", odd},    // matched as exact text
        {"4", "", "丁", ""},
        {"1' or '1'='1", "", "甲' or @N='乙", ""},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(t.GetRowName(c.id), c.nameOfId) << c.id.toStdString();
        EXPECT_EQ(t.GetRowID(c.name), c.idOfName) << c.name.toStdString();
    }

    struct SetCase {
        QString value;
        int32_t type;
        bool found;
        QString current;  // afterwards
    };
    // vRowID compares the identifier and vRowName the name. An unknown kind returns False and
    // keeps the row, while a miss of a known kind clears it.
    const SetCase sets[] = {
        {"2", lxdom::vRowID, true, "2=乙"},
        {"丙", lxdom::vRowName, true, "3=丙"},
        {"9", 7, false, "3=丙"},                   // an unknown kind leaves the row
        {"1", lxdom::vRowID, true, "1=甲"},        // the first of two
        {"重复", lxdom::vRowName, true, "1=重复"},
        {odd, lxdom::vRowID, true, odd + "=" + odd + "名"},
        {"9", lxdom::vRowID, false, "-"},          // no match: no current row
    };
    for (const SetCase &c : sets) {
        EXPECT_EQ(t.SetRow(c.value, c.type), c.found) << c.value.toStdString();
        EXPECT_EQ(current(), c.current) << c.value.toStdString();
    }
    // With no current row RowIndex gives 0.
    EXPECT_EQ(t.RowIndex(), 0);
}

TEST_F(FormatCols, RowIndexComparesIdentifierAndName)
{
    // RowIndex is the position of the first row whose identifier and name both equal the current
    // row's, so identical rows share an index.
    buildRows(3);
    ASSERT_TRUE(t.AddRow("2", "乙"));  // same identifier and name as row 2
    ASSERT_TRUE(t.AddRow("2", "别"));  // same identifier, other name
    struct Case {
        QString name;  // SetRow by name
        int32_t index;
    };
    // 别 shares identifier 2 with row 2 but has another name, so it keeps its own position, 5.
    const Case cases[] = {{"甲", 1}, {"丙", 3}, {"别", 5}};
    for (const Case &c : cases) {
        ASSERT_TRUE(t.SetRow(c.name, lxdom::vRowName));
        EXPECT_EQ(t.RowIndex(), c.index) << c.name.toStdString();
    }
    // The current row is the fourth, but the second is the first equal one.
    ASSERT_TRUE(t.AddRow("2", "乙"));
    // The added row carries 2 and 乙 like row 2, so the index is 2 rather than the added row's own
    // position.
    EXPECT_EQ(t.RowIndex(), 2);
}

TEST_F(FormatCols, PositionalReadsTakeTheSecondAndThirdAttribute)
{
    buildRows(1);
    // A row written elsewhere with its attributes in another order, and one
    // with only two attributes.
    Node col = root().selectSingleNode("FormatCol/Col");
    // The swapped row sets N before xmlns:z and I, so its attribute order is N, xmlns:z, I.
    Node swapped = t.Dom().createElement("z:row");
    swapped.setAttribute("N", "名称");
    swapped.setAttribute("xmlns:z", "");
    swapped.setAttribute("I", "7");
    col.appendChild(swapped);
    // shortRow has only two attributes, xmlns:z and I.
    Node shortRow = t.Dom().createElement("z:row");
    shortRow.setAttribute("xmlns:z", "");
    shortRow.setAttribute("I", "8");
    col.appendChild(shortRow);

    EXPECT_EQ(t.GetRowName("7"), QStringLiteral("名称")) << "by attribute name";
    EXPECT_FALSE(t.SetRow("7", lxdom::vRowID)) << "the second attribute of the swapped row is xmlns:z";
    // The empty identifier matches the swapped row's second attribute, the empty xmlns:z. RowID
    // then reads that empty value, and RowName reads the third attribute, I = 7.
    EXPECT_TRUE(t.SetRow("", lxdom::vRowID));
    EXPECT_EQ(t.RowID(), QString());
    EXPECT_EQ(t.RowName(), QStringLiteral("7"));
    // The swapped row is the second row in the column.
    EXPECT_EQ(t.RowIndex(), 2);

    // A row without a third attribute: the properties raise, SetRow gives False.
    EXPECT_FALSE(t.SetRow("8", lxdom::vRowName));
    // Matching by identifier succeeds because shortRow's second attribute is I = 8.
    ASSERT_TRUE(t.SetRow("8", lxdom::vRowID));
    EXPECT_EQ(t.RowID(), QStringLiteral("8"));
    // The properties raise when the third attribute is missing, while the methods return False or
    // an empty string.
    EXPECT_EQ(errorOf([&] { t.RowName(); }), vb::err::ObjectVariableNotSet);
    EXPECT_EQ(errorOf([&] { t.RowIndex(); }), vb::err::ObjectVariableNotSet);
    EXPECT_EQ(t.GetRowName("8"), QString());
}

TEST_F(FormatCols, DeletingRowsMovesTheCursor)
{
    struct Case {
        const char *name;
        int rows;
        const char *currentName;  // made current first, "" = no current row
        QString deleted;          // by identifier
        bool result;
        QString left;             // identifiers left
        QString current;          // afterwards
    };
    // Deleting the current row moves the cursor to its next sibling, or to the first row when it
    // was last. Deleting another row keeps the cursor, and deleting the only row leaves none. With
    // no current row DelRow returns False and deletes nothing.
    const Case cases[] = {
        {"current last of three", 3, "丙", "3", true, "1,2", "1=甲"},
        {"current middle", 3, "乙", "2", true, "1,3", "3=丙"},
        {"another row", 3, "丙", "1", true, "2,3", "3=丙"},
        {"the only row", 1, "甲", "1", true, "", "-"},
        {"no such row", 2, "甲", "9", false, "1,2", "1=甲"},
        {"no current row", 2, "", "1", false, "1,2", "-"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(t.Initialize());
        buildRows(c.rows);
        // An empty name marks the case with no current row, which is made by a SetRow that misses.
        if (*c.currentName)
            ASSERT_TRUE(t.SetRow(QString::fromUtf8(c.currentName), lxdom::vRowName));
        else
            ASSERT_FALSE(t.SetRow("none", lxdom::vRowID));
        EXPECT_EQ(t.DelRow(c.deleted, lxdom::vRowID), c.result) << c.name;
        EXPECT_EQ(rowIds(), c.left) << c.name;
        EXPECT_EQ(current(), c.current) << c.name;
    }
    ASSERT_TRUE(t.Initialize());
    buildRows(2);
    // Deleting by name works the same way with vRowName.
    EXPECT_TRUE(t.DelRow("甲", lxdom::vRowName));
    // An unknown kind returns False and leaves the count at one.
    EXPECT_FALSE(t.DelRow("乙", 5));
    EXPECT_EQ(t.RowCount(), 1);
}

TEST_F(FormatCols, DeletingColumnsAndSetsMovesTheCursor)
{
    // Three columns A, B, C in set S; each column has rows "<col>1", "<col>2".
    const auto build = [&] {
        // Rebuilds from Initialize on each call; each AddRow goes into the column just added.
        ASSERT_TRUE(t.Initialize());
        ASSERT_TRUE(t.CreateFormatCol("S", "", "act"));
        for (const char *c : {"A", "B", "C"}) {
            ASSERT_TRUE(t.AddCol(c, ""));
            ASSERT_TRUE(t.AddRow(QString::fromLatin1(c) + "1", "x"));
            ASSERT_TRUE(t.AddRow(QString::fromLatin1(c) + "2", "y"));
        }
    };
    struct Case {
        const char *current, *deleted;
        bool result;
        QString left, currentCol, currentRow;
    };
    // Deleting another column keeps the cursor. Deleting the current one moves to its next
    // sibling, or to the first column when it was last, and the current row becomes that column's
    // first row.
    const Case cases[] = {
        {"A", "B", true, "A,C", "A", "A1"},  // another column: the cursor stays
        {"A", "A", true, "B,C", "B", "B1"},  // the current one: its next sibling
        {"C", "C", true, "A,B", "A", "A1"},  // the current last one: the first
        {"B", "X", false, "A,B,C", "B", "B1"},
    };
    for (const Case &c : cases) {
        build();
        ASSERT_TRUE(t.SetCol(c.current));
        EXPECT_EQ(t.DelCol(c.deleted), c.result) << c.deleted;
        QStringList left;
        for (const Node &n : t.ColNodeList().toVector())
            left << n.getAttribute("Name").asString();
        EXPECT_EQ(left.join(','), c.left) << c.deleted;
        EXPECT_EQ(t.ColName(), c.currentCol) << c.deleted;
        EXPECT_EQ(t.RowID(), c.currentRow) << c.deleted;
    }

    // The last column: nothing current afterwards; a set without columns.
    build();
    // A and B are each made current and deleted, leaving C alone.
    for (const char *c : {"A", "B"})
        ASSERT_TRUE(t.SetCol(c) && t.DelCol(c));
    ASSERT_TRUE(t.SetCol("C"));
    EXPECT_TRUE(t.DelCol("C"));
    // The set remains with no columns, so the column name is empty and no row is current.
    EXPECT_EQ(t.ColCount(), 0);
    EXPECT_EQ(t.ColName(), QString());
    EXPECT_TRUE(t.RowNode().isNull());
    // DelCol fails when no column is current.
    EXPECT_FALSE(t.DelCol("C"));

    // Sets: the current last of several gives the first; another one leaves
    // the cursor; the only one leaves none.
    ASSERT_TRUE(t.Initialize());
    for (const char *s : {"S1", "S2", "S3"}) {
        ASSERT_TRUE(t.CreateFormatCol(s, "", "act"));
        ASSERT_TRUE(t.AddCol(QString::fromLatin1(s) + "col", ""));
    }
    // S3 was the current last set, so the cursor moves to S1 and its first column.
    EXPECT_TRUE(t.DelFormatCol("S3", "act"));
    EXPECT_EQ(t.Name(), QStringLiteral("S1"));
    EXPECT_EQ(t.ColName(), QStringLiteral("S1col"));
    EXPECT_FALSE(t.DelFormatCol("S2", "other")) << "the action must match too";
    // S2 was not current, so S1 stays current.
    EXPECT_TRUE(t.DelFormatCol("S2", "act"));
    EXPECT_EQ(t.Name(), QStringLiteral("S1"));
    EXPECT_TRUE(t.DelFormatCol("S1", "act"));
    EXPECT_EQ(t.Name(), QString());
    EXPECT_FALSE(root().hasChildNodes());

    // With no current set a found set is not removed.
    ASSERT_TRUE(t.CreateFormatCol("S", "", "act"));
    // This miss clears the current set, so the following DelFormatCol fails although S exists.
    EXPECT_FALSE(t.SetFormatCol("none", "act"));
    EXPECT_FALSE(t.DelFormatCol("S", "act"));
    EXPECT_EQ(root().childNodes().length(), 1);
}

TEST_F(FormatCols, SetFormatColAndGetColMatchByName)
{
    const QString odd = QStringLiteral("销售'单]");
    // Set S gets columns C1 and C2; the odd-named set below gets column D.
    buildRows(2, "S", "C1");
    ASSERT_TRUE(t.AddCol("C2", ""));
    buildRows(1, odd, "D");
    EXPECT_TRUE(t.SetFormatCol("S", "act"));
    EXPECT_EQ(t.ColName() + '/' + current(), QStringLiteral("C1/1=甲")) << "first column and first row";
    EXPECT_TRUE(t.SetCol("C2"));
    EXPECT_EQ(current(), QStringLiteral("-")) << "a column without rows";
    // A missed SetCol clears the current column.
    EXPECT_FALSE(t.SetCol("C3"));
    EXPECT_EQ(t.ColName(), QString());
    EXPECT_TRUE(t.SetFormatCol(odd, "act"));
    EXPECT_EQ(t.ColName(), QStringLiteral("D"));
    // Name and action must both match, and a miss clears both set and column.
    EXPECT_FALSE(t.SetFormatCol("S", "other"));
    EXPECT_EQ(t.Name() + t.ColName(), QString());

    // GetCol looks at the name only.
    ASSERT_TRUE(t.CreateFormatCol("T", "", "first"));
    ASSERT_TRUE(t.AddCol("X", ""));
    // GetCol returns the Col children of the first set with that name; a miss gives a null list,
    // not an empty one.
    const msxml::NodeList cols = t.GetCol("S");
    ASSERT_FALSE(cols.isNull());
    EXPECT_EQ(cols.length(), 2);
    EXPECT_EQ(t.GetCol(odd).item(0).getAttribute("Name").asString(), QStringLiteral("D"));
    EXPECT_EQ(t.GetCol("T").length(), 1);
    EXPECT_TRUE(t.GetCol("none").isNull());
}

TEST_F(FormatCols, AddColNodeListCopiesColumnsOfAnotherInstance)
{
    TFormatCols source;
    ASSERT_TRUE(source.Initialize());
    ASSERT_TRUE(source.CreateFormatCol("Src", "", "a"));
    ASSERT_TRUE(source.AddCol("P", "") && source.AddRow("1", "甲") && source.AddRow("2", "乙"));
    ASSERT_TRUE(source.AddCol("Q", "") && source.AddRow("9", "玖"));

    ASSERT_TRUE(t.CreateFormatCol("Own", "", "a"));
    ASSERT_TRUE(t.AddCol("O", ""));
    EXPECT_FALSE(t.AddColNodeList(msxml::Document::create().childNodes())) << "an empty list";
    // The source set's two columns are appended to the current set, and the last added column and
    // its last row become current.
    EXPECT_TRUE(t.AddColNodeList(source.GetCol("Src")));
    EXPECT_EQ(t.ColCount(), 3);
    EXPECT_EQ(t.ColName(), QStringLiteral("Q")) << "the set's last column";
    EXPECT_EQ(current(), QStringLiteral("9=玖")) << "and its last row";
    ASSERT_TRUE(t.SetCol("P"));
    EXPECT_EQ(t.GetRowName("2"), QStringLiteral("乙"));
    // Deleting a row from the copy does not touch the source, whose RowCount stays 2.
    EXPECT_TRUE(t.DelRow("2", lxdom::vRowID));
    EXPECT_EQ(source.GetCol("Src").length(), 2);
    ASSERT_TRUE(source.SetFormatCol("Src", "a") && source.SetCol("P"));
    EXPECT_EQ(source.RowCount(), 2) << "the source keeps its own rows";
}

TEST_F(FormatCols, BodyMovesSetsIn)
{
    TFormatCols other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.CreateFormatCol("A", "", "x") && other.AddCol("C", "") && other.AddRow("1", "甲"));
    ASSERT_TRUE(other.CreateFormatCol("B", "", "x"));
    buildRows(1, "Own");

    // Body lists the sets under the root. Setting it appends each into this document, taking them
    // out of the other one.
    t.setBody(other.Body());
    EXPECT_EQ(other.Body().length(), 0) << "the sets are moved, not copied";
    // One own set plus the two moved in.
    ASSERT_EQ(t.Body().length(), 3);
    EXPECT_TRUE(t.SetFormatCol("A", "x"));
    EXPECT_EQ(current(), QStringLiteral("1=甲"));
    // The moved set now belongs to this instance's document.
    EXPECT_EQ(t.Body().item(1).ownerDocument(), t.Dom());

    // The other instance's cursor still holds its (moved) set.
    EXPECT_EQ(other.Name(), QStringLiteral("B"));
}

TEST_F(FormatCols, PropertiesPassErrorsToTheCaller)
{
    buildRows(1);
    ASSERT_TRUE(t.AddCol("D", ""));  // the current column
    // The current set loses Caption and the current column loses Name.
    root().firstChild().removeAttribute("Caption");
    root().selectSingleNode("FormatCol/Col[@Name='D']").removeAttribute("Name");
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"Caption get", [&] { t.Caption(); }},
        {"Caption let", [&] { t.setCaption("x"); }},
        {"ColName", [&] { t.ColName(); }},
    };
    // Each of these raises to the caller when its attribute is gone; Name still reads because its
    // attribute remains.
    for (const auto &[name, call] : calls)
        EXPECT_EQ(errorOf(call), vb::err::ObjectVariableNotSet) << name;
    EXPECT_EQ(t.Name(), QStringLiteral("S"));
    // The same failure inside a method with a handler gives False, and
    // nothing is removed.
    EXPECT_FALSE(t.DelCol("C"));
    // Both columns remain, since the failed DelCol removed neither.
    EXPECT_EQ(t.ColCount(), 2);
}

TEST_F(FormatCols, SettingDomAdoptsTheDocument)
{
    TFormatCols other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.CreateFormatCol("A", "", "x") && other.AddCol("C", "") && other.AddRow("1", "甲"));
    buildRows(1, "Own");
    // setDom replaces the document and clears the set, column and row cursor.
    t.setDom(other.Dom());
    EXPECT_EQ(current(), QStringLiteral("-")) << "the cursor starts afresh";
    // Only the other's set A is present; the own set stays with the old document.
    EXPECT_EQ(t.Body().length(), 1);
    EXPECT_TRUE(t.SetFormatCol("A", "x"));
    EXPECT_EQ(t.GetRowName("1"), QStringLiteral("甲"));
}

TEST_F(FormatCols, CreatedByIdentifiersAndReachedByDispatchIds)
{
    // Both identifier constants create a TFormatCols through the class registry.
    for (const char *id : {lxdom::kProgId_TFormatCols, lxdom::kClsId_TFormatCols})
        EXPECT_TRUE(std::dynamic_pointer_cast<TFormatCols>(automation::CreateObject(QString::fromLatin1(id)))) << id;
    auto obj = std::dynamic_pointer_cast<TFormatCols>(automation::CreateObject(QStringLiteral("QEBLXDom.TFormatCols")));
    ASSERT_TRUE(obj);
    // Arguments go as Variants in order; the row kind may be passed as a 16-bit integer Variant.
    automation::Args none;
    EXPECT_TRUE(obj->callMethod(0x6003000F, none).asBoolean());
    automation::Args set{vb::Variant("S"), vb::Variant("标题"), vb::Variant("act")};
    EXPECT_TRUE(obj->callMethod(0x60030010, set).asBoolean());
    automation::Args col{vb::Variant("C"), vb::Variant("")};
    EXPECT_TRUE(obj->callMethod(0x60030011, col).asBoolean());
    automation::Args row{vb::Variant("1"), vb::Variant("甲")};
    EXPECT_TRUE(obj->callMethod(0x60030012, row).asBoolean());
    automation::Args byName{vb::Variant("甲"), vb::Variant(int16_t(1))};
    EXPECT_TRUE(obj->callMethod(0x60030017, byName).asBoolean());
    EXPECT_EQ(obj->propertyGet(0x68030002).asLong(), 1);
    EXPECT_EQ(obj->propertyGet(0x68030001).asString(), QStringLiteral("1"));
    EXPECT_EQ(obj->propertyGet(0x68030000).asString(), QStringLiteral("甲"));
    EXPECT_EQ(obj->propertyGet(0x6803000B).asString(), QStringLiteral("标题"));
    automation::Args getCol{vb::Variant("S")};
    EXPECT_EQ(msxml::NodeList::fromVariant(obj->callMethod(0x60030018, getCol)).length(), 1);

    TFormatCols target;
    ASSERT_TRUE(target.Initialize());
    // Reading this property from obj and setting the same identifier on target transfers obj's one
    // set into target.
    target.propertyLet(0x68030009, obj->propertyGet(0x68030009));
    EXPECT_EQ(target.Body().length(), 1);
    // Setting this identifier with a node Variant raises TypeMismatch.
    EXPECT_EQ(errorOf([&] { target.propertyLet(0x6803000E, target.Body().item(0).toVariant()); }), vb::err::TypeMismatch);
    // dispIdOf maps a member name to its dispatch identifier.
    EXPECT_EQ(obj->dispIdOf(QStringLiteral("SetCol")), 0x6003001C);
}
