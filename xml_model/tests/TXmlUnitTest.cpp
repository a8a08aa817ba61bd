// Layered units: building layers from the body down to L9, fields and their
// properties, the field cursor with EOF/BOF, selection by properties and
// field values, filters, deletion and moving records between units.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "xml_model/Registration.h"
#include "xml_model/TXmlUnit.h"
#include <QStringList>
#include <gtest/gtest.h>

using lxdom::TXmlUnit;
using msxml::Node;

namespace {

// Returns the number on the second line of ErrValue, which is split on carriage returns, after
// cutting off the fixed label by its length. A value with fewer than two lines, such as an empty
// ErrValue (one empty element), gives 0.
int errNumber(const TXmlUnit &u)
{
    const QStringList lines = u.ErrValue().split(QChar(13));
    return lines.size() < 2 ? 0 : lines[1].mid(QStringLiteral("错误号:").size()).toInt();
}
// Takes the first carriage-return section of ErrValue and drops its first five characters, the
// four-character label plus colon, so a first line of "错误过程:AddLayer" yields "AddLayer".
QString errProc(const TXmlUnit &u) { return u.ErrValue().section(QChar(13), 0, 0).mid(5); }

// Joins the node names of the node's direct children in document order, so three fields added as
// A, B, C show up as "C,B,A".
QString childNames(const Node &n)
{
    QStringList names;
    for (const Node &c : n.childNodes().toVector())
        names << c.nodeName();
    return names.join(',');
}

// Each test gets its own unit, already initialized; an ASSERT failing in SetUp stops that test
// before its body runs.
class Unit : public ::testing::Test {
protected:
    TXmlUnit u;
    void SetUp() override { ASSERT_TRUE(u.Initialize()); }
    // Fields in the order of the calls (each AddField goes before the current one).
    void addFields(const QStringList &names)
    {
        // Each field's value is its lower-cased name. Because each one is inserted before the
        // current field, {"A","B","C"} leaves the layer holding C,B,A.
        for (const QString &n : names)
            ASSERT_TRUE(u.AddField(n, n.toLower()));
    }
    // The walk hosts write: MoveFirst; until EOF; MoveNext.
    QString walk()
    {
        QStringList seen;
        u.MoveFirst();
        // The guard stops the loop after 100 steps, so a cursor that never reaches EOF fails the
        // comparison instead of hanging the test.
        for (int guard = 0; !u.EOF_() && guard < 100; ++guard) {
            seen << u.FieldName();
            u.MoveNext();
        }
        return seen.join(',');
    }
};

// An uninitialized unit reports EOF and BOF and an empty ErrValue. Its first failing call writes
// the three-line error and, for GetLayerProperty, returns the string "False" rather than an empty
// one.
TEST_F(Unit, NewUnitReportsNotInitialized)
{
    TXmlUnit fresh;
    EXPECT_TRUE(fresh.EOF_());
    EXPECT_TRUE(fresh.BOF());
    EXPECT_EQ(fresh.ErrValue(), "");
    EXPECT_EQ(fresh.GetLayerProperty("x"), "False");
    // Each of the three lines (procedure, number, prompt) ends with a carriage return; errNumber
    // reads the middle one.
    const QChar cr(13);
    EXPECT_EQ(fresh.ErrValue(), QStringLiteral("错误过程:GetLayerProperty") + cr + "错误号:90001" + cr
                                    + "错误提示:类没有初始化。" + cr);
    EXPECT_FALSE(fresh.SetField("a"));
    EXPECT_EQ(errNumber(fresh), 90001);
}

// Each AddLayer goes one level down and names the new layer L plus its depth, so depths 0 to 9 are
// ten successes. The eleventth attempt fails with TooDeep, leaves the cursor on L9, adds no child
// and creates no second L9.
TEST_F(Unit, LayersFromTheBodyDownToL9AndTheRefusalAtL10)
{
    EXPECT_EQ(u.LayerName(), "LayerBody");
    for (int depth = 0; depth <= 9; ++depth) {
        ASSERT_TRUE(u.AddLayer()) << depth;
        EXPECT_EQ(u.LayerName(), QStringLiteral("L") + QString::number(depth));
    }
    EXPECT_FALSE(u.AddLayer());
    EXPECT_EQ(errNumber(u), lxdom::UnitError::TooDeep);
    EXPECT_EQ(errProc(u), "AddLayer");
    EXPECT_EQ(u.LayerName(), "L9");
    EXPECT_FALSE(u.LayerNode().firstChild());
    EXPECT_EQ(u.Dom().selectNodes("//L9").length(), 1);
}

TEST_F(Unit, FieldsGoBeforeTheCurrentOneAndTheCursorWalksThem)
{
    // With no fields the index is -1. After three additions the cursor is on the newest field C at
    // index 0, and MoveLast reaches A at index 2.
    ASSERT_TRUE(u.AddLayer());
    EXPECT_EQ(u.FieldCount(), 0);
    EXPECT_EQ(u.FieldIndex(), -1);
    addFields({"A", "B", "C"});
    EXPECT_EQ(childNames(u.LayerNode()), "C,B,A");
    EXPECT_EQ(u.FieldName(), "C");
    EXPECT_EQ(u.FieldCount(), 3);
    EXPECT_EQ(u.FieldIndex(), 0);
    u.MoveLast();
    EXPECT_EQ(u.FieldName(), "A");
    EXPECT_EQ(u.FieldIndex(), 2);

    // A child record after the fields ends the walk, and so does the last field.
    ASSERT_TRUE(u.AddLayer());
    // Empty property and value strings select L0 with no attribute condition. This leaves the L1
    // record made by the AddLayer above as L0's last child.
    ASSERT_TRUE(u.SetLayerByProperty("L0", "", ""));
    EXPECT_EQ(walk(), "C,B,A");
    EXPECT_TRUE(u.EOF_());
    EXPECT_FALSE(u.FieldNode());
    u.MoveNext();  // EOF already: nothing happens
    EXPECT_FALSE(u.FieldNode());

    // MovePrev from the first field moves the cursor before the start: BOF is set, EOF is cleared,
    // and there is no field node.
    u.MoveFirst();
    u.MovePrev();
    EXPECT_TRUE(u.BOF());
    EXPECT_FALSE(u.EOF_());
    EXPECT_FALSE(u.FieldNode());

    // With no current field (BOF) there is nothing to insert before, so E becomes the layer's last
    // child. The one-argument form leaves its text empty.
    ASSERT_TRUE(u.AddField("E"));
    EXPECT_EQ(u.LayerNode().lastChild().nodeName(), "E");
    EXPECT_EQ(u.LayerNode().lastChild().text(), "");
}

TEST_F(Unit, WalkOverADocumentLoadedFromText)
{
    msxml::Document doc = msxml::Document::create();
    ASSERT_TRUE(doc.loadXML("<LayerBody><L0 k=\"1\"><A>1</A><B>2</B><A>1</A><L1><X/></L1></L0></LayerBody>"));
    u.setDom(doc);
    // The condition matches L0 through its attribute k="1". The nested L1 is a record, not a
    // field, so the walk lists only A,B,A.
    ASSERT_TRUE(u.SetLayerByProperty("L0", "k", "1"));
    EXPECT_EQ(walk(), "A,B,A");
    // Identical siblings still have their own positions.
    ASSERT_TRUE(u.SetField("2"));
    EXPECT_EQ(u.FieldIndex(), 2);
    ASSERT_TRUE(u.SetField("0"));
    EXPECT_EQ(u.FieldIndex(), 0);
    // The nested L1 is L0's only child record.
    EXPECT_EQ(u.ChildRecordNodeList().length(), 1);
}

TEST_F(Unit, PropertiesAndTheirErrors)
{
    ASSERT_TRUE(u.AddLayer());
    for (const char *p : {"a", "b", "c"})
        ASSERT_TRUE(u.AddLayerProperty(p, "1"));
    // Editing an attribute moves it to the end of the list: a,b,c becomes b,c,a once a is edited.
    ASSERT_TRUE(u.EditLayerProperty("a", "9"));
    QStringList order;
    for (int32_t i = 0; i < u.LayerNode().attributes().length(); ++i)
        order << u.LayerNode().attributes().item(i).nodeName();
    EXPECT_EQ(order.join(','), "b,c,a");
    EXPECT_EQ(u.GetLayerProperty("a"), "9");
    EXPECT_EQ(u.LayerPropertyCount(), 3);

    // Editing a missing layer property gives 90004. Reading a field property before any field
    // exists gives 90003.
    EXPECT_FALSE(u.EditLayerProperty("zz", "1"));
    EXPECT_EQ(errNumber(u), 90004);
    EXPECT_EQ(errProc(u), "EditLayerProperty");
    EXPECT_EQ(u.GetFieldProperty("p"), "");
    EXPECT_EQ(errNumber(u), 90003);

    ASSERT_TRUE(u.AddField("F", "v"));
    // Names and values are both split on "/". Three names with two values add only a=1 and b=2, so
    // the count is 2.
    ASSERT_TRUE(u.AddFieldProperty("a/b/c", "1/2"));
    EXPECT_EQ(u.GetFieldProperty("a"), "1");
    EXPECT_EQ(u.GetFieldProperty("b"), "2");
    EXPECT_EQ(u.FieldPropertyCount(), 2);
    EXPECT_FALSE(u.EditFieldProperty("zz", "1"));
    EXPECT_EQ(errNumber(u), 90005);
    // The procedure is recorded as "EditfieldProperty", with a lower-case f.
    EXPECT_EQ(errProc(u), "EditfieldProperty");
    // A missing layer property on an initialized unit reads as an empty string, not "False".
    EXPECT_EQ(u.GetLayerProperty("missing"), "");
    EXPECT_EQ(errProc(u), "GetLayerProperty");
    EXPECT_FALSE(u.AddLayerProperty("bad name", "1"));
    EXPECT_EQ(errProc(u), "AddLayerProperty");

    // Conditions on properties, with values holding quotes.
    ASSERT_TRUE(u.AddLayerProperty("q", "it's \"x\""));
    // Several conditions are joined with "/" like the names. Values holding both kinds of quote
    // still match, while a value shaped like a condition is compared as literal text and matches
    // nothing.
    ASSERT_TRUE(u.SetLayerByProperty("L0", "b/q", "1/it's \"x\""));
    EXPECT_EQ(u.FieldName(), "F");
    EXPECT_FALSE(u.SetLayerByProperty("L0", "q", "' or '1'='1"));
    // A failed selection clears the current layer, so the next AddLayerProperty fails with 90002.
    EXPECT_FALSE(u.LayerNode());
    EXPECT_FALSE(u.AddLayerProperty("a", "1"));
    EXPECT_EQ(errNumber(u), 90002);
    // A layer name that breaks the path expression raises Fail, which errorOf captures, instead of
    // returning false.
    EXPECT_EQ(errorOf([&] { u.SetLayerByProperty("L0]|//*[x", "", ""); }), int(msxml::err::Fail));
}

TEST_F(Unit, FieldPropertiesCountedAfterEveryAddition)
{
    // The count read before an addition must not be served again after it.
    ASSERT_TRUE(u.AddLayer());
    ASSERT_TRUE(u.AddField("f", "1"));
    EXPECT_EQ(u.FieldPropertyCount(), 0);
    // The three new attributes land in the order given, so q is at index 1.
    ASSERT_TRUE(u.AddFieldProperty("p/q/r", "1/2/3"));
    EXPECT_EQ(u.FieldPropertyCount(), 3);
    EXPECT_EQ(u.FieldNode().attributes().item(1).nodeName(), "q");
    // An existing name is overwritten in place and only s is appended: p,q,r becomes p,q=5,r,s=6,
    // a count of 4 with s at index 3.
    ASSERT_TRUE(u.AddFieldProperty("q/s", "5/6"));
    EXPECT_EQ(u.FieldPropertyCount(), 4);
    EXPECT_EQ(u.FieldNode().attributes().item(3).text(), "6");
    EXPECT_EQ(u.GetFieldProperty("q"), "5");
}

TEST_F(Unit, EditFieldValueAndSetField)
{
    ASSERT_TRUE(u.AddLayer());
    addFields({"A", "B"});
    // The two-argument SetField matches both the name and the text of the field.
    ASSERT_TRUE(u.SetField("A", "a"));
    EXPECT_EQ(u.FieldName(), "A");
    ASSERT_TRUE(u.EditFieldValue("new"));
    EXPECT_EQ(u.LayerNode().selectSingleNode("A").text(), "new");
    // Giving a field name edits that field and moves the cursor onto it, so FieldNode now returns
    // B.
    ASSERT_TRUE(u.EditFieldValue("bb", "B"));
    EXPECT_EQ(u.FieldNode().text(), "bb");
    // A name/value pair that matches no field still returns true, but leaves no current field, so
    // the next value edit fails.
    EXPECT_TRUE(u.SetField("A", "nothing"));
    EXPECT_FALSE(u.FieldNode());
    EXPECT_FALSE(u.EditFieldValue("x"));

    // A record is not a field: its subtree must survive.
    ASSERT_TRUE(u.AddLayer());
    ASSERT_TRUE(u.AddField("Z", "z"));
    ASSERT_TRUE(u.SetLayerByProperty("L0", "", ""));
    // L0 holds B, A and then the L1 record, so position 2 selects L1.
    ASSERT_TRUE(u.SetField("2"));
    EXPECT_EQ(u.FieldName(), "L1");
    EXPECT_NE(errorOf([&] { u.EditFieldValue("x"); }), 0);
    EXPECT_EQ(u.Dom().selectNodes("//L1/Z").length(), 1);

    // On a fresh unit the body can be selected by name. Selecting a missing L5 clears the layer,
    // so SetField then fails with 90002.
    TXmlUnit none;
    ASSERT_TRUE(none.Initialize());
    EXPECT_TRUE(none.SetLayerByProperty("LayerBody", "", ""));
    ASSERT_FALSE(none.SetLayerByProperty("L5", "", ""));
    EXPECT_FALSE(none.SetField("0"));
    EXPECT_EQ(errNumber(none), 90002);
}

TEST_F(Unit, DeletingFieldsAndLayers)
{
    ASSERT_TRUE(u.AddLayer());
    addFields({"A", "B", "C"});  // C, B, A
    // Position 1 of C,B,A removes B, and the cursor moves to the sibling that followed it, A.
    ASSERT_TRUE(u.Delfield("1"));
    EXPECT_EQ(childNames(u.LayerNode()), "C,A");
    EXPECT_EQ(u.FieldName(), "A");
    const Node before = u.FieldNode();
    // An empty name fails under the Delfield procedure. An unknown name fails without moving the
    // cursor.
    EXPECT_FALSE(u.Delfield(""));
    EXPECT_EQ(errProc(u), "Delfield");
    EXPECT_FALSE(u.Delfield("Nope"));
    EXPECT_EQ(u.FieldNode(), before);  // unchanged on failure
    ASSERT_TRUE(u.Delfield("C"));
    ASSERT_TRUE(u.Delfield("A"));
    EXPECT_FALSE(u.FieldNode());

    // The last record of a run: the parent becomes current with its first child.
    ASSERT_TRUE(u.AddField("P"));
    ASSERT_TRUE(u.AddLayer());
    // Deleting L1, the only record under L0, returns the cursor to L0 with its first child P
    // current.
    ASSERT_TRUE(u.DelLayer());
    EXPECT_EQ(u.LayerName(), "L0");
    EXPECT_EQ(u.FieldName(), "P");
    EXPECT_EQ(childNames(u.LayerNode()), "P");
}

TEST_F(Unit, CountsListsAndFilters)
{
    ASSERT_TRUE(u.AddLayer());
    ASSERT_TRUE(u.AddField("A", "1"));
    // Each pass returns to L0 and adds a new L1 with n set to 0, 1 and 2. This leaves three
    // sibling records with the cursor on the last one (index 2).
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(u.SetLayerByProperty("L0", "", ""));
        ASSERT_TRUE(u.AddLayer());
        ASSERT_TRUE(u.AddLayerProperty("n", QString::number(i)));
    }
    EXPECT_EQ(u.RecordCount(), 3);
    EXPECT_EQ(u.LayerIndex(), 2);
    EXPECT_EQ(u.FieldsNodeList().length(), 3);
    ASSERT_TRUE(u.SetLayerByProperty("LayerBody", "", ""));
    EXPECT_EQ(u.ChildRecordNodeList().length(), 1);

    // A filter by an absent layer name succeeds with an empty result. A filter by an absent field
    // returns false and also leaves the result empty.
    EXPECT_TRUE(u.ApplyFilterByLayer("L7"));
    EXPECT_EQ(u.FilterDom().length(), 0);
    EXPECT_FALSE(u.ApplyFilterByFields("L0", "Q"));
    EXPECT_EQ(u.FilterDom().length(), 0);
    EXPECT_TRUE(u.ApplyFilterByFields("L0", "A"));
    EXPECT_TRUE(u.ApplyFilterByFieldProperty("L0", "n", "1"));
    EXPECT_EQ(u.FilterDom().length(), 1);
    // The cursor lands on layer L0, and its current node is the L1 record whose attribute n is
    // "2".
    ASSERT_TRUE(u.SetLayerFieldByFieldProperty("L0", "L1", "n", "2"));
    EXPECT_EQ(u.LayerName(), "L0");
    EXPECT_EQ(u.FieldNode().getAttribute("n").asString(), "2");
}

TEST_F(Unit, AddChildLayerMovesRecords)
{
    TXmlUnit other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.AddLayer());
    ASSERT_TRUE(other.SetLayerByProperty("LayerBody", "", ""));
    ASSERT_TRUE(other.AddLayer());
    ASSERT_TRUE(other.AddLayerProperty("k", "2"));
    // An empty node list is refused. A populated list has its nodes moved, leaving the other
    // unit's body empty, and the cursor lands on the moved layer, whose k is "2".
    EXPECT_FALSE(u.AddChildLayer(msxml::NodeList()));
    ASSERT_TRUE(u.AddChildLayer(other.Body().childNodes()));
    EXPECT_EQ(childNames(u.Body()), "L0,L0");
    EXPECT_EQ(u.GetLayerProperty("k"), "2");
    EXPECT_EQ(other.Body().childNodes().length(), 0);

    // The object is created through the class registry by its class id, and its members are then
    // reached by dispatch id only.
    auto obj = std::dynamic_pointer_cast<TXmlUnit>(automation::CreateObject(lxdom::kClsId_TXmlUnit));
    ASSERT_TRUE(obj);
    automation::Args none;
    EXPECT_TRUE(obj->callMethod(0x60030016, none).asBoolean());
    EXPECT_TRUE(obj->callMethod(0x60030017, none).asBoolean());
    EXPECT_EQ(obj->propertyGet(0x6803000C).asString(), "L0");
    EXPECT_EQ(obj->dispIdOf("AddChildLayer"), 0x60030028);
    EXPECT_EQ(obj->dispIdOf("ErrValue"), 0x68030011);
}

}  // namespace
