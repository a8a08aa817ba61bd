// Record sets: building rows by layer, the cursor and its EOF/BOF flags,
// bookmarks, editing, soft and true deletion, positioning by value and by
// filter, the fresh body and the filtered copy, and the member table.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "xml_model/Registration.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/TXmlRecords.h"
#include <QStringList>
#include <gtest/gtest.h>

using lxdom::TXmlRecords;
using msxml::Node;

namespace {

// The number in the second line of an ErrValue text; 0 when empty.
int errNumber(const TXmlRecords &r)
{
    // ErrValue is split at carriage returns (QChar(13)). The number sits on the second line, after
    // a fixed label. An empty ErrValue splits into a single empty string, so it falls into the
    // size check below.
    const QStringList lines = r.ErrValue().split(QChar(13));
    if (lines.size() < 2)
        return 0;
    // mid skips as many characters as the label has, without checking that they match it. toInt
    // yields 0 when the remainder is not an integer, so any unparsable text also reads as 0.
    return lines[1].mid(QStringLiteral("错误号:").size()).toInt();
}

// Tests compare a missing attribute with "" through this helper, for example the root's B after
// Initialize(true).
QString rowAttr(const Node &row, const char *name) { return row.getAttribute(QString::fromLatin1(name)).asString(); }

// "name=value" of every attribute, in order (values left out when !values).
QString attributeList(const Node &element, bool values)
{
    QStringList items;
    // Attributes are read in map order, so the joined text checks the order of the attributes as
    // well as which ones are present.
    const msxml::NamedNodeMap map = element.attributes();
    for (int32_t i = 0; i < map.length(); ++i)
        items << (values ? map.item(i).nodeName() + '=' + map.item(i).text() : map.item(i).nodeName());
    return items.join(',');
}

// Each test gets a fresh, uninitialized TXmlRecords in r. Helpers read its document and cursor
// directly.
class Records : public ::testing::Test {
protected:
    TXmlRecords r;
    // Null until Initialize has built a document, as the first test checks.
    Node root() { return r.XmlDataDom().documentElement(); }
    // Initialized with schema "a,b/c,d" and n layer-0 rows.
    void build(int32_t n)
    {
        // Initialize has to come first: CreatRecords on an uninitialized object fails with 900001.
        // "a,b/c,d" gives layer 0 the fields a and b, and layer 1 the fields c and d.
        ASSERT_TRUE(r.Initialize());
        r.setSchemaString(QStringLiteral("a,b/c,d"));
        ASSERT_TRUE(r.CreatRecords(n));
    }
    // Current record as its B, "-" without one, with the flags.
    QString state() const
    {
        // For example, "2 EB" means the current row has B 2 and EOF and BOF are both set. "- Eb"
        // means there is no current row, EOF is set and BOF is clear.
        return (r.RecordNode() ? rowAttr(r.RecordNode(), "B") : QStringLiteral("-")) + (r.EOF_() ? " E" : " e")
            + (r.BOF() ? "B" : "b");
    }
    QString layerIds(const Node &parent, const char *attr = "I")
    {
        QStringList ids;
        for (const Node &row : parent.childNodes().toVector())
            ids << rowAttr(row, attr);
        return ids.join(',');
    }
};

TEST_F(Records, NewObjectAndInitialize)
{
    // A new object has no rows and depth -1, both cursor flags are set, and no document exists
    // yet.
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_EQ(r.RecordDepth(), -1);
    EXPECT_TRUE(r.EOF_());
    EXPECT_TRUE(r.BOF());
    EXPECT_FALSE(r.XmlDataDom().documentElement());

    r.setName(QStringLiteral("单据"));
    ASSERT_TRUE(r.Initialize());
    EXPECT_EQ(r.Name(), QStringLiteral("单据"));
    EXPECT_EQ(r.RecordDepth(), 0);
    // Initialize writes exactly these root attributes, in this order, and no rows.
    EXPECT_EQ(attributeList(root(), false),
              "xmlns:rs,xmlns:z,N,C,ActionString,B,RecordCount,AllRecordCount,PageMark,PageSize,PageCount,SchString");
    EXPECT_FALSE(root().hasChildNodes());

    // Initialize(true) resets the depth to -1 and leaves B and N empty on the root, even though a
    // name was set earlier.
    ASSERT_TRUE(r.Initialize(true));
    EXPECT_EQ(r.RecordDepth(), -1);
    EXPECT_EQ(rowAttr(root(), "B"), "");
    EXPECT_EQ(rowAttr(root(), "N"), "");
}

TEST_F(Records, CreatRecordsCountsAndErrors)
{
    // Each case uses its own object. err is the number expected in ErrValue, and no rows may be
    // created on failure.
    struct Case {
        const char *name;
        bool init;
        const char *schema;
        int32_t count;
        int err;
    } cases[] = {
        {"not initialized", false, "a", 1, 900001},
        {"zero count", true, "a", 0, 900002},
        {"negative count", true, "a", -2, 900002},
        {"no schema", true, "", 1, 900008},
        {"invalid field name", true, "a b", 1, int(msxml::err::Fail)},
    };
    for (const Case &c : cases) {
        TXmlRecords t;
        if (c.init) {
            ASSERT_TRUE(t.Initialize());
        }
        t.setSchemaString(QString::fromUtf8(c.schema));
        int32_t n = c.count;
        EXPECT_FALSE(t.CreatRecords(n)) << c.name;
        EXPECT_EQ(errNumber(t), c.err) << c.name;
        EXPECT_EQ(t.RecordCount(), 0) << c.name;
    }

    // A successful creation leaves ErrValue empty.
    build(3);
    EXPECT_EQ(r.ErrValue(), "");
    EXPECT_EQ(layerIds(root()), "0,1,2");
    EXPECT_EQ(layerIds(root(), "B"), "0,1,2");
    const Node first = root().firstChild();
    // A new layer-0 row holds the schema fields empty, then L (layer), I, B, N empty, and M=U.
    EXPECT_EQ(attributeList(first, true), "a=,b=,L=0,I=0,B=0,N=,M=U");
    // The cursor ends on the last row created.
    EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "2");
    EXPECT_EQ(rowAttr(root(), "RecordCount"), "3");
    EXPECT_EQ(rowAttr(root(), "AllRecordCount"), "1");
    EXPECT_EQ(rowAttr(root(), "SchString"), "a,b/c,d");
    EXPECT_EQ(r.FieldCount(), 2);

    // Appending two more rows continues the numbering at 3 and 4. The caller's variable ends at 1,
    // one below its starting value.
    int32_t two = 2;
    ASSERT_TRUE(r.CreatRecords(two));
    EXPECT_EQ(two, 1);  // lowered, as the caller's variable shows
    EXPECT_EQ(layerIds(root()), "0,1,2,3,4");
    EXPECT_EQ(rowAttr(root(), "RecordCount"), "5");
}

TEST_F(Records, CreatChildRecordsAndAddRecord)
{
    build(1);
    int32_t n = 2;
    ASSERT_TRUE(r.CreatChildRecords(n));
    const Node parent = root().firstChild();
    EXPECT_EQ(layerIds(parent), "0,1");
    EXPECT_EQ(rowAttr(parent.firstChild(), "L"), "1");
    EXPECT_EQ(rowAttr(parent.firstChild(), "c"), "");
    EXPECT_EQ(rowAttr(root(), "AllRecordCount"), "2");
    // The cursor moves to the last child, so the current layer becomes 1.
    EXPECT_EQ(r.RecordNode(), parent.lastChild());
    EXPECT_EQ(r.LayerIndex(), 1);

    n = 1;
    // The schema has two layers, so nothing can be created under a layer-1 row. The call fails
    // with 900009 and adds no rows.
    EXPECT_FALSE(r.CreatChildRecords(n));  // no layer below layer 1
    EXPECT_EQ(errNumber(r), 900009);
    EXPECT_EQ(parent.childNodes().length(), 2);

    ASSERT_TRUE(r.AddRecord(QStringLiteral("99"), QStringLiteral("新行")));
    const Node added = parent.lastChild();
    EXPECT_EQ(rowAttr(added, "I"), "2");  // vID is not used
    EXPECT_EQ(rowAttr(added, "N"), "新行");
    EXPECT_EQ(rowAttr(added, "M"), "A");
    // GetLayerProperty(vQEBmode) reads the current row's M.
    EXPECT_EQ(r.GetLayerProperty(lxdom::vQEBmode), "A");

    // Without a document, AddRecord and CreatChildRecords report 900003, unlike CreatRecords'
    // 900001.
    TXmlRecords empty;
    EXPECT_FALSE(empty.AddRecord("", ""));
    EXPECT_EQ(errNumber(empty), 900003);
    EXPECT_FALSE(empty.CreatChildRecords(n));
    EXPECT_EQ(errNumber(empty), 900003);

    // A count of 0 rewrites the depth and leaves no current record.
    ASSERT_TRUE(r.SetRecord("0"));
    n = 0;
    EXPECT_TRUE(r.CreatChildRecords(n));
    EXPECT_FALSE(r.RecordNode());
}

TEST_F(Records, CursorStateTableMoveByMove)
{
    // Rows 0, 1 (marked deleted), 2; current record the last new row.
    build(3);
    // A non-true deletion by ID only marks row 1 with M=D; the row stays in the document.
    ASSERT_TRUE(r.DelRecord(false, "1", lxdom::QEBID));
    // Moves skip row 1, which is marked deleted. Next past the last row drops the current record
    // and sets EOF. Prev from there sets BOF as well. Prev before the first row clears EOF. Last
    // without a current record changes nothing.
    struct Step {
        const char *move;
        const char *expected;  // current B, then E/e and B/b for the flags
    } steps[] = {
        {"", "2 EB"},  // creation leaves both flags set
        {"first", "0 eb"},  {"next", "2 eb"},  {"next", "- Eb"}, {"next", "- Eb"},
        {"prev", "- EB"},   {"first", "0 eb"}, {"prev", "- eB"}, {"last", "- eB"},
        {"first", "0 eb"},  {"last", "2 eb"},  {"prev", "0 eb"},
    };
    for (const Step &s : steps) {
        const QString m = QString::fromLatin1(s.move);
        if (m == "first")
            r.MoveFirst();
        else if (m == "last")
            r.MoveLast();
        else if (m == "next")
            r.MoveNext();
        else if (m == "prev")
            r.MovePrev();
        EXPECT_EQ(state(), QString::fromLatin1(s.expected)) << "after " << s.move;
        // A real move that lands on a row copies that row's B into the root's B.
        if (r.RecordNode() && *s.move) {  // a move writes its B into the root
            EXPECT_EQ(rowAttr(root(), "B"), rowAttr(r.RecordNode(), "B"));
        }
    }
    // MoveLast without a current record reports the failure and changes nothing.
    r.MoveNext();
    r.MoveNext();
    ASSERT_FALSE(r.RecordNode());
    r.MoveLast();
    EXPECT_TRUE(r.ErrValue().contains("MoveLast"));
    EXPECT_FALSE(r.RecordNode());
}

TEST_F(Records, MovesOnEmptyAndAllDeletedLayers)
{
    // On an empty layer MoveFirst leaves both flags set, and MoveNext does nothing once EOF is
    // set.
    ASSERT_TRUE(r.Initialize());
    r.MoveFirst();
    EXPECT_EQ(state(), "- EB");
    r.MoveNext();  // EOF set: nothing happens
    EXPECT_EQ(state(), "- EB");

    // Building again on the same object starts a new two-row set.
    build(2);
    r.MoveFirst();
    // A DelRecord with no arguments marks the current row deleted and moves to the next undeleted
    // row, B 1.
    ASSERT_TRUE(r.DelRecord());
    EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "1");
    ASSERT_TRUE(r.DelRecord());  // the only undeleted row
    EXPECT_FALSE(r.RecordNode());
    // SetRecord does not land on a row marked deleted.
    ASSERT_TRUE(r.SetRecord("0", lxdom::QEBID) == false);
    // With every row of the layer deleted, MoveFirst finds nothing. EOF ends clear and BOF ends
    // set.
    r.MoveFirst();
    EXPECT_EQ(state(), "- eB");

    // MoveLast over a layer whose last two rows are deleted.
    build(4);
    r.MoveFirst();
    ASSERT_TRUE(r.DelRecord(false, "2", lxdom::QEBID));
    ASSERT_TRUE(r.DelRecord(false, "3", lxdom::QEBID));
    // MoveLast walks back over the deleted rows 3 and 2 and lands on B 1.
    r.MoveLast();
    EXPECT_EQ(state(), "1 eb");
}

TEST_F(Records, DeleteThenAddKeepsIdsUnique)
{
    build(3);
    r.MoveFirst();
    // A true deletion at position 1 removes the row from the document. RecordCount drops from 3 to
    // 2, but the root attribute keeps 3.
    ASSERT_TRUE(r.DelRecord(true, "1", lxdom::QEBBookMark));  // position 1
    EXPECT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(rowAttr(root(), "RecordCount"), "3");  // until the next creation
    EXPECT_EQ(layerIds(root()), "0,2");
    ASSERT_TRUE(r.AddRecord("", "x"));
    int32_t one = 1;
    ASSERT_TRUE(r.CreatRecords(one));
    EXPECT_EQ(layerIds(root()), "0,2,3,4");
    EXPECT_EQ(layerIds(root(), "B"), "0,2,3,4");

    // Deleting the last row of a layer moves to the first undeleted one.
    r.MoveLast();
    ASSERT_TRUE(r.DelRecord());
    EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "0");
    // An ID that matches no row fails with 900004.
    EXPECT_FALSE(r.DelRecord(false, "77", lxdom::QEBID));
    EXPECT_EQ(errNumber(r), 900004);
}

// After a true deletion a row's B is no longer its position: deleting the
// current row moves on to the undeleted row after it, not to the first row
// whose position lies past its B (here none, which would send the cursor
// back to the first row).
TEST_F(Records, DeletingTheCurrentRowMovesToTheRowAfterItWhateverItsBookmark)
{
    build(4);
    // After the true deletion, ID 2 is at position 1. The next row after it, at position 2, has B
    // 3.
    ASSERT_TRUE(r.DelRecord(true, "1", lxdom::QEBID));  // B 0, 2, 3 at positions 0, 1, 2
    ASSERT_TRUE(r.SetRecord("2", lxdom::QEBID));
    ASSERT_TRUE(r.DelRecord());
    EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "3");
}

// A position finds what "z:row[index()=$v]" finds: the row at that place
// among its parent's rows, named by the plain decimal text only, and for
// SetRecord not marked deleted. The DOM's own pattern is the reference.
TEST_F(Records, PositionsFindWhatIndexFinds)
{
    // The reference document mixes in a comment node and a non-row element. It has a row marked D
    // at index 1, a row with no M, and two layer-1 rows under the row with I=3.
    msxml::Document doc = msxml::Document::create();
    ASSERT_TRUE(doc.loadXML(
        "<Databody><!-- note --><z:row L='0' I='0' B='0' M='U'/><other B='x'/><z:row L='0' I='1' B='1' M='D'/>"
        "<z:row L='0' I='2' B='2'/><z:row L='0' I='3' B='3' M='A'><z:row L='1' I='0' B='0' M='U'/>"
        "<z:row L='1' I='1' B='1' M='E'/></z:row></Databody>"));
    r.setXmlDataDom(doc);
    // The positions include non-canonical decimal forms: a leading zero, a sign, spaces, a
    // fraction, an exponent, plain text and an oversized number. Each must match exactly what the
    // DOM pattern matches.
    const QString positions[] = {"0", "1", "2", "3", "4", "01", "+1", " 1", "1 ", "1.0", "-0", "1e0", "x", "99999999999"};
    for (const bool underCurrent : {false, true}) {
        for (const QString &p : positions) {
            // A successful SetRecord moves the cursor, so the cursor is reset to the row with I=3
            // on every pass. With underCurrent, positions are counted among that row's two child
            // rows instead of the root's rows.
            ASSERT_TRUE(r.SetRecord("3", lxdom::QEBID));
            const Node context = underCurrent ? r.RecordNode() : root();
            // The reference excludes @M='D' because SetRecord never selects a deleted row. The
            // value is bound as the variable v.
            const Node expected = context.selectSingleNode("z:row[index()=$v and @M!='D']", {{"v", vb::Variant(p)}});
            EXPECT_EQ(r.SetRecord(p, lxdom::QEBBookMark, underCurrent), bool(expected)) << p.toStdString();
            if (expected)
                EXPECT_EQ(r.RecordNode(), expected) << p.toStdString();
            else
                EXPECT_EQ(errNumber(r), 900004) << p.toStdString();
        }
    }
    for (const QString &p : positions) {
        // Each pass reloads the set so that earlier markings do not accumulate. Deletion by
        // position uses no @M filter, so an already deleted row can be matched again.
        r.setXmlDataDom(doc);
        const Node expected = root().selectSingleNode("z:row[index()=$v]", {{"v", vb::Variant(p)}});
        EXPECT_EQ(r.DelRecord(false, p, lxdom::QEBBookMark), bool(expected)) << p.toStdString();
        if (expected)
            EXPECT_EQ(rowAttr(expected, "M"), "D") << p.toStdString();
        else
            EXPECT_EQ(errNumber(r), 900004) << p.toStdString();
    }
}

// In a long layer the rows near its end are found as fast as the first, and
// found at all (evaluated as a pattern, each row counted the rows before it
// and the query was stopped past a few thousand rows).
TEST_F(Records, PositionsInALongLayer)
{
    // The set has 20,000 rows, so positions near the end have thousands of rows before them.
    build(20000);
    for (const char *p : {"19999", "10000", "0"}) {
        ASSERT_TRUE(r.SetRecord(p, lxdom::QEBBookMark)) << p << r.ErrValue().toStdString();
        EXPECT_EQ(rowAttr(r.RecordNode(), "I"), p);
    }
    // Position 19998 is the second-to-last row. After it is marked deleted, SetRecord there fails
    // with 900004.
    ASSERT_TRUE(r.DelRecord(false, "19998", lxdom::QEBBookMark)) << r.ErrValue().toStdString();
    EXPECT_EQ(rowAttr(root().lastChild().previousSibling(), "M"), "D");
    EXPECT_FALSE(r.SetRecord("19998", lxdom::QEBBookMark));
    EXPECT_EQ(errNumber(r), 900004);
}

TEST_F(Records, BookmarksAcrossLayers)
{
    // Three layers give a bookmark of three B values joined by '/', one from each level, top
    // first: 3/0/5.
    ASSERT_TRUE(r.Initialize());
    r.setSchemaString("a/b/c");
    int32_t n = 4;
    ASSERT_TRUE(r.CreatRecords(n));  // current: B 3
    n = 1;
    ASSERT_TRUE(r.CreatChildRecords(n));  // B 0
    n = 6;
    ASSERT_TRUE(r.CreatChildRecords(n));  // B 0..5, current 5
    const Node target = r.RecordNode();
    EXPECT_EQ(r.BookMarkString(), "3/0/5");
    r.MoveFirst();
    EXPECT_EQ(r.BookMarkString(), "3/0/0");
    // Setting the bookmark string walks the path back to the same node.
    r.setBookMarkString("3/0/5");
    EXPECT_EQ(r.RecordNode(), target);
    // A path that does not exist leaves no current record and sets EOF.
    r.setBookMarkString("3/9/5");
    EXPECT_FALSE(r.RecordNode());
    EXPECT_TRUE(r.EOF_());
    r.setBookMarkString("3']|//*[@B='0");  // a value, never part of the query
    EXPECT_FALSE(r.RecordNode());
    // Without a current record, BookMark reads -1 and RecordID reads "-1".
    EXPECT_EQ(r.BookMark(), -1);
    EXPECT_EQ(r.RecordID(), "-1");
}

TEST_F(Records, EditingFieldsAndProperties)
{
    build(1);
    ASSERT_TRUE(r.AddRecord("", "n"));
    ASSERT_TRUE(r.EditFieldValue("1", "第二", true));
    EXPECT_EQ(r.GetFieldValue("b"), "第二");
    EXPECT_EQ(rowAttr(r.RecordNode(), "M"), "A");
    ASSERT_TRUE(r.EditFieldValue("a", "x"));
    EXPECT_EQ(rowAttr(r.RecordNode(), "M"), "E");
    EXPECT_FALSE(r.EditFieldValue("zz", "x"));
    EXPECT_FALSE(r.EditFieldValue("9", "x"));
    EXPECT_FALSE(r.EditFieldValue("a b", "x"));
    EXPECT_NE(r.ErrValue(), "");
    // Editing vID changes what RecordID returns.
    ASSERT_TRUE(r.EditRecordProperty(lxdom::vID, "ID7"));
    EXPECT_EQ(r.RecordID(), "ID7");
    EXPECT_FALSE(r.EditRecordProperty(lxdom::vCaption, "c"));  // no field C
    EXPECT_EQ(r.GetLayerProperty(lxdom::vQEBCaption), "");
    EXPECT_NE(r.ErrValue(), "");
}

TEST_F(Records, FiltersBindValuesWithQuotes)
{
    ASSERT_TRUE(r.Initialize());
    r.setSchemaString("a,b/c");
    int32_t n = 3;
    ASSERT_TRUE(r.CreatRecords(n));
    // The value contains both kinds of quote. Matching it only works if filter values are bound
    // rather than spliced into the query text.
    const QString tricky = QStringLiteral("O'Neil \"x\"");
    ASSERT_TRUE(r.EditFieldValue("a", tricky));
    ASSERT_TRUE(r.EditFieldValue("b", "2"));
    n = 2;
    ASSERT_TRUE(r.CreatChildRecords(n));
    ASSERT_TRUE(r.EditFieldValue("c", "3"));
    const Node child = r.RecordNode();
    r.MoveFirst();

    // Layer conditions are separated by '/', field conditions by ',', each written name=value. The
    // match descends to the child row under the matching parent.
    EXPECT_TRUE(r.SetRecordByFilter("a=" + tricky + ",b=2/c=3"));
    EXPECT_EQ(r.RecordNode(), child);
    // index()=1 selects the row at position 1 and, like a move, writes its B into the root.
    EXPECT_TRUE(r.SetRecordByFilter("index()=1"));
    EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "1");
    EXPECT_EQ(rowAttr(root(), "B"), "1");

    struct Case {
        QString filter;
        int err;
    } cases[] = {
        {"", 900010},
        {"a", 900011},
        {"a=nobody", 900004},
        {"a=' or '1'='1", 900004},
        {"a=1,b", int(msxml::err::Fail)},
        {"bad name=1", int(msxml::err::Fail)},
        {"count()=1", int(msxml::err::Fail)},
        {"a=1/", int(msxml::err::Fail)},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(r.SetRecordByFilter(c.filter)) << c.filter.toStdString();
        EXPECT_EQ(errNumber(r), c.err) << c.filter.toStdString();
        // A failed filter leaves the cursor where it was.
        EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "1");  // unchanged
    }

    // The filtered copy: first layer only, B renumbered, the set unchanged.
    const msxml::Document copy = r.GetDomByFilterStr("b=2/c=nothing");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.documentElement().childNodes().length(), 1);
    EXPECT_EQ(rowAttr(copy.documentElement().firstChild(), "B"), "0");
    EXPECT_EQ(rowAttr(copy.documentElement().firstChild(), "I"), "2");
    EXPECT_EQ(rowAttr(r.RecordNode(), "B"), "1");
    EXPECT_FALSE(r.GetDomByFilterStr("b=9"));
    EXPECT_EQ(errNumber(r), 900004);
    EXPECT_FALSE(r.GetDomByFilterStr("b"));
    EXPECT_EQ(errNumber(r), 900011);

    // SetRecord by caption with the quoted text matches no row and fails with 900004.
    EXPECT_TRUE(r.SetRecord(tricky, lxdom::QEBCaption) == false);
    EXPECT_EQ(errNumber(r), 900004);
}

TEST_F(Records, FreshBodyAndCopies)
{
    build(3);
    ASSERT_TRUE(r.AddRecord("", "n"));
    ASSERT_TRUE(r.DelRecord(false, "0", lxdom::QEBID));
    // The fresh body here has two rows: the added one (M=A) and the one marked deleted.
    EXPECT_EQ(r.GetFreshBody().length(), 2);
    // After clearing, no changed rows remain and the first row reads M=U again.
    ASSERT_TRUE(r.ClearFreshBody());
    EXPECT_EQ(r.GetFreshBody().length(), 0);
    EXPECT_EQ(rowAttr(root().firstChild(), "M"), "U");

    TXmlRecords other;
    // The second object takes its own copy. Its cursor starts on the first row with EOF clear, and
    // its schema is read back from SchString.
    other.setXmlDataDom(r.XmlDataDom());
    EXPECT_EQ(other.RecordCount(), 4);
    EXPECT_EQ(other.RecordNode(), other.XmlDataDom().documentElement().firstChild());
    EXPECT_FALSE(other.EOF_());
    EXPECT_EQ(other.SchemaString(), "a,b/c,d");
    root().removeChild(root().firstChild());  // the copy is independent
    EXPECT_EQ(other.RecordCount(), 4);

    TXmlRecords target;
    ASSERT_TRUE(target.Initialize());
    target.setSchemaString("x");
    // An empty list is accepted.
    target.setBody(msxml::NodeList());
    target.setBody(r.Body());
    EXPECT_EQ(target.RecordCount(), 3);
    EXPECT_EQ(rowAttr(target.XmlDataDom().documentElement(), "SchString"), "x");
    EXPECT_EQ(rowAttr(target.XmlDataDom().documentElement(), "RecordCount"), "3");

    // Without a document, ClearFreshBody and SetRecord both report 900005.
    TXmlRecords none;
    EXPECT_FALSE(none.ClearFreshBody());
    EXPECT_EQ(errNumber(none), 900005);
    EXPECT_FALSE(none.SetRecord("0"));
    EXPECT_EQ(errNumber(none), 900005);
}

TEST_F(Records, CreatedByIdentifiersAndReachedByDispatchIds)
{
    // Both identifier constants and the literal name create a TXmlRecords.
    for (const char *id : {lxdom::kProgId_TXmlRecords, lxdom::kClsId_TXmlRecords})
        EXPECT_TRUE(std::dynamic_pointer_cast<TXmlRecords>(automation::CreateObject(QString::fromLatin1(id)))) << id;
    auto obj = std::dynamic_pointer_cast<TXmlRecords>(automation::CreateObject("QEBLXDom.TXmlRecords"));
    ASSERT_TRUE(obj);
    automation::Args none;
    EXPECT_TRUE(obj->callMethod(0x6003001A, none).asBoolean());
    obj->propertyLet(0x68030011, vb::Variant("a"));
    automation::Args count{vb::Variant(int32_t(3))};
    EXPECT_TRUE(obj->callMethod(0x6003001B, count).asBoolean());
    EXPECT_EQ(count[0].asLong(), 2);  // by reference
    EXPECT_EQ(obj->propertyGet(0x68030009).asLong(), 3);
    EXPECT_EQ(obj->dispIdOf("MoveFirst"), 0x60030016);
    EXPECT_EQ(obj->dispIdOf("GetLayerProperty"), 0x60030029);
    EXPECT_EQ(obj->dispIdOf("ErrValue"), 0x68030015);
    EXPECT_EQ(obj->dispIdOf("BOF"), 0x68030000);
    obj->callMethod(0x60030016, none);
    EXPECT_FALSE(obj->propertyGet(0x68030001).asBoolean());
}

// Amounts are rounded to two decimals (1234.567 gives 柒分). Zero digits keep their unit after 零.
// Leading empty units are dropped, as in 0.5, and text after the digits is ignored. The sign is
// written only when the rounded amount is non-zero.
TEST(RecordsCapital, AmountsWithSeparatorsAndSigns)
{
    struct Case {
        const char *value;
        const char *expected;
    } cases[] = {
        {"1234.5", "壹仟贰佰叁拾肆圆伍角零分"},
        {"1,234.50", "壹仟贰佰叁拾肆圆伍角零分"},  // group separators are skipped
        {"1234.567", "壹仟贰佰叁拾肆圆伍角柒分"},
        {"100", "壹佰零拾零圆零角零分"},
        {"0.5", "伍角零分"},
        {"0", "零角零分"},
        {"12abc", "壹拾贰圆零角零分"},
        {"-12.34", "负壹拾贰圆叁角肆分"},
        {"-0.001", "零角零分"},  // rounds to nothing: no sign
        {"123456789012345", "壹¤贰¤叁¤肆仟伍佰陆拾柒亿捌仟玖佰零拾壹万贰仟叁佰肆拾伍圆零角零分"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lxdom::CapitalAmount(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected)) << c.value;
    // errorOf returns the error number raised inside the lambda. 1e20 raises Overflow.
    EXPECT_EQ(errorOf([] { lxdom::CapitalAmount("1e20"); }), vb::err::Overflow);
}

class Formatting : public Records {
protected:
    // The schema is f1,v,e with one layer-0 row, so v is field index 1 and L is index 3.
    void SetUp() override
    {
        ASSERT_TRUE(r.Initialize());
        r.setSchemaString("f1,v,e");
        int32_t n = 1;
        ASSERT_TRUE(r.CreatRecords(n));
    }
    QString fmt(int32_t kind, const QString &format, const QString &value)
    {
        // Writes the value into v first, then formats v with the given kind and format.
        EXPECT_TRUE(r.EditFieldValue("v", value));
        return r.GetFormatValue(kind, format, "v");
    }
};

TEST_F(Formatting, EveryKind)
{
    using F = lxdom::QEbFormattype;
    // Direction maps negative, zero and positive to three different texts. A numeric currency
    // format rounds 2.25 to 2.3. The boolean format splits its text at '/'. A string format cuts
    // the value to the format's length, 4 here. A picture format or an unknown kind with a
    // non-empty format yields "".
    struct Case {
        F kind;
        const char *format;
        const char *value;
        const char *expected;
    } cases[] = {
        {F::QEBNoFormat, "x", "abc", "abc"},
        {F::QEBNumberFormat, "#,##0.00", "1234.5", "1,234.50"},
        {F::QEBDateFormat, "yyyy年m月d日", "2024-03-05", "2024年3月5日"},
        {F::QEBCurrencyFormat, "BigCurrency", "1,234.50", "壹仟贰佰叁拾肆圆伍角零分"},
        {F::QEBCurrencyFormat, "Direction", "-0.01", "借"},
        {F::QEBCurrencyFormat, "Direction", "0", "平"},
        {F::QEBCurrencyFormat, "Direction", "3", "贷"},
        {F::QEBCurrencyFormat, "0.0", "2.25", "2.3"},
        {F::QEBBooleanFormat, "是/否", "TRUE", "是"},
        {F::QEBBooleanFormat, "是/否", "1", "是"},
        {F::QEBBooleanFormat, "是/否", "False", "否"},
        {F::QEBBooleanFormat, "是/否", "0", "否"},
        {F::QEBStringFormat, "abcd", "123456", "1234"},
        {F::QEBStringFormat, "abcd", "123", "123"},
        {F::QEbPictureFormat, "x", "abc", ""},
        {F(77), "x", "abc", ""},
        {F::QEbPictureFormat, "", "abc", "abc"},  // an empty format keeps the value
        {F::QEBSelectColFormat, "", "abc", "abc"},
        {F::QEBSelectColFormat, "x", "1", ""},  // no code table
        {F::QEBNumberFormat, "0", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt(int32_t(c.kind), QString::fromUtf8(c.format), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected))
            << int(c.kind) << " " << c.format << " " << c.value;

    // Failures other than a missing record are raised.
    EXPECT_NE(errorOf([&] { r.GetFormatValue(0, "x", "nope"); }), 0);
    // Direction on a non-numeric value raises TypeMismatch instead of returning text.
    EXPECT_TRUE(r.EditFieldValue("v", "abc"));
    EXPECT_EQ(errorOf([&] { r.GetFormatValue(6, "Direction", "v"); }), vb::err::TypeMismatch);
    EXPECT_NE(errorOf([&] { r.GetFormatValue(11, "是否", "v"); }), 0);
    // Index 0 is f1, still empty. Index 3 is the row's L, which is 0 on layer 0.
    EXPECT_EQ(r.GetFieldValue("0"), "");
    EXPECT_EQ(r.GetFieldValue("3"), "0");  // L
}

TEST_F(Formatting, CodeTableLookup)
{
    // A code table with column c1 (1 = 现金, 2 = 银行) and column c10.
    lxdom::TFormatCols cols;
    // The column table is built as column, then its rows. Each AddRow goes into the most recently
    // added column.
    ASSERT_TRUE(cols.Initialize());
    ASSERT_TRUE(cols.CreateFormatCol("S", "s", ""));
    ASSERT_TRUE(cols.AddCol("c1", ""));
    ASSERT_TRUE(cols.AddRow("1", "现金"));
    ASSERT_TRUE(cols.AddRow("2", "银行"));
    ASSERT_TRUE(cols.AddCol("c10", ""));
    ASSERT_TRUE(cols.AddRow("1", "十"));
    // An empty node list is refused with 900038. A real body then leaves ErrValue empty.
    r.setFormatNodeList(msxml::NodeList());
    EXPECT_EQ(errNumber(r), 900038);
    r.setFormatNodeList(cols.Body());
    ASSERT_EQ(r.ErrValue(), "");

    // Bindings are field/column pairs separated by ','. The pair for f10 comes first to show that
    // f1 is matched as a whole name.
    r.setColBindString("f10/c10,f1/c1");  // "f1" must not match inside "f10"
    ASSERT_TRUE(r.EditFieldValue("f1", "2"));
    EXPECT_EQ(r.GetFormatValue(-1, "x", "f1"), "银行");
    // A code missing from the column, here 9, is returned unchanged, as is the value of a field
    // with no binding.
    ASSERT_TRUE(r.EditFieldValue("f1", "9"));
    EXPECT_EQ(r.GetFormatValue(-1, "x", "f1"), "9");
    ASSERT_TRUE(r.EditFieldValue("v", "1"));
    EXPECT_EQ(r.GetFormatValue(-1, "x", "v"), "1");  // not bound
    // A binding with no column makes formatting raise an error.
    r.setColBindString("v");
    EXPECT_NE(errorOf([&] { r.GetFormatValue(-1, "x", "v"); }), 0);
}

TEST_F(Formatting, StateAtEachBoundaryAndOnFailures)
{
    using lxdom::QEbValueState;
    // Limits are written "low/high", and the two boundaries have states of their own. An empty or
    // non-numeric value, or empty or malformed limits, all give QEBOut.
    struct Case {
        const char *value;
        const char *limits;
        int32_t expected;
    } cases[] = {
        {"-1", "0/100", lxdom::QEBLow},           {"0", "0/100", lxdom::QEBOnLowline},
        {"50", "0/100", lxdom::QEBBetween},       {"100", "0/100", lxdom::QEBOnHightline},
        {"101", "0/100", lxdom::QEBHight},        {"", "0/100", lxdom::QEBOut},
        {"abc", "0/100", lxdom::QEBOut},          {"5", "", lxdom::QEBOut},
        {"5", "0-100", lxdom::QEBOut},            {"5", "x/100", lxdom::QEBOut},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(r.EditFieldValue("v", QString::fromUtf8(c.value)));
        EXPECT_EQ(r.GetStateValue("v", QString::fromUtf8(c.limits)), c.expected) << c.value << " " << c.limits;
    }
    // An unknown field also gives QEBOut and leaves an error text.
    EXPECT_EQ(r.GetStateValue("nope", "0/100"), lxdom::QEBOut);
    EXPECT_NE(r.ErrValue(), "");
    // On an uninitialized object the result is QEBOut with 900003.
    TXmlRecords none;
    EXPECT_EQ(none.GetStateValue("v", "0/1"), lxdom::QEBOut);
    EXPECT_EQ(errNumber(none), 900003);
}

}  // namespace
