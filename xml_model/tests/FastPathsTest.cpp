// The quick paths of the XML classes give what the slow ones gave: lookups
// through the table of names find what the pattern finds, also after the
// document changed from outside; the record set's bookmark reaches the root
// before anyone can read it; a document taken in is copied as loading its
// text would copy it.
#include "platform/vb/testing/TestSupport.h"
#include "xml_model/ChildIndex.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/TXmlRecords.h"
#include "xml_model/Tproperty.h"
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using lxdom::ChildIndex;
using lxdom::TFilters;
using lxdom::TFormatCols;
using lxdom::TXmlRecords;
using lxdom::Tproperty;
using msxml::Node;

namespace {

// Reads the bookmark attribute B from the root of the record set's document as text, so the tests
// see what a host reading the document directly would see, without asking the record set.
QString rootB(TXmlRecords &r) { return r.XmlDataDom().documentElement().getAttribute(QStringLiteral("B")).asString(); }

// Children of every kind: definitions with some or all of their names, other
// elements, comments, text; values with quotes and brackets, duplicates.
struct RandomChildren {
    // Seeded generator: the same seed always gives the same children and changes, so a failure
    // reported with its seed can be replayed.
    std::mt19937 random;
    explicit RandomChildren(uint32_t seed) : random(seed) {}
    // Gives 0 to n-1 by taking the remainder; n must not be zero, which is why change() only calls
    // pick on the child count after checking that the root has children.
    uint32_t pick(uint32_t n) { return random() % n; }
    QString value()
    {
        // Eight values, one per pick(8): the empty text, plain and Chinese text, an apostrophe,
        // double quotes, brackets, a trailing space and a leading dollar. Drawing the same entry
        // twice gives the duplicates.
        static const char *const pool[] = {"", "a", "窗体", "it's", "\"q\"", "[x]", "a ", "$v"};
        return QString::fromUtf8(pool[pick(8)]);
    }
    void fill(msxml::Document &doc, Node &root, int count)
    {
        // Filter is listed three times, so three in five element children are definitions. Other
        // and FormatCol elements must be skipped by the Filter index but considered by the index
        // with no element name.
        static const char *const names[] = {"Filter", "Filter", "Filter", "Other", "FormatCol"};
        static const char *const attributes[] = {"FormName", "OcxName", "ActionName", "Name", "ActionString"};
        for (int i = 0; i < count; ++i) {
            // Kind 0 gives a comment and kind 1 a text, one in ten each; kinds 2 to 9 give an
            // element.
            const uint32_t kind = pick(10);
            if (kind == 0) {
                root.appendChild(doc.createComment(QStringLiteral("c")));
                continue;
            }
            if (kind == 1) {
                root.appendChild(doc.createTextNode(QStringLiteral("t")));
                continue;
            }
            Node e = doc.createElement(QString::fromLatin1(names[pick(5)]));
            // Each attribute is kept with chance five in six, so some elements lack names. Under
            // XPath a missing attribute never equals a value, not even the empty text, and the
            // index has to behave the same way.
            for (const char *a : attributes)
                if (pick(6) != 0)
                    e.setAttribute(QString::fromLatin1(a), value());
            root.appendChild(e);
        }
    }
    // A change a host makes through the document.
    void change(msxml::Document &doc, Node &root)
    {
        // Copied into a vector before anything changes, so the chosen node and children.front()
        // stay fixed while the live child list shifts.
        const std::vector<Node> children = root.childNodes().toVector();
        // With no children there is nothing to change, so one child is added instead; this also
        // keeps pick away from zero.
        if (children.empty())
            return fill(doc, root, 1);
        Node c = children[pick(uint32_t(children.size()))];
        // Four kinds of change, drawn evenly: set a looked-up attribute, remove the child, put a
        // deep copy of it first, or remove an attribute.
        switch (pick(4)) {
        case 0:
            if (c.nodeType() == msxml::NodeType::Element)
                c.setAttribute(pick(2) ? QStringLiteral("FormName") : QStringLiteral("Name"), value());
            break;
        case 1:
            root.removeChild(c);
            break;
        case 2:
            // The copy goes before the first child, so it now comes earlier in document order than
            // the node it copies. A lookup must return it, as selectSingleNode returns the first
            // match.
            root.insertBefore(c.cloneNode(true), children.front());
            break;
        default:
            if (c.nodeType() == msxml::NodeType::Element)
                c.removeAttribute(pick(2) ? QStringLiteral("OcxName") : QStringLiteral("ActionString"));
        }
    }
};

// Forty seeds of sixty rounds each. Both indexes are built once per seed and used across every
// change made straight through the document, so nothing they keep may go stale.
TEST(ChildIndexTest, FindsWhatThePatternFindsAlsoAfterChangesFromOutside)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        RandomChildren z(seed);
        msxml::Document doc = msxml::Document::create();
        doc.loadXML(QStringLiteral("<Filterbody/>"));
        Node root = doc.documentElement();
        z.fill(doc, root, 30);
        // An index over Filter children keyed by three attributes. The values given to find follow
        // the same order as these names.
        ChildIndex filters(QStringLiteral("Filter"),
                           {QStringLiteral("FormName"), QStringLiteral("OcxName"), QStringLiteral("ActionName")});
        // An empty element name makes the index consider every element child, as the pattern's *
        // does.
        ChildIndex sets(QString(), {QStringLiteral("Name"), QStringLiteral("ActionString")});
        for (int round = 0; round < 60; ++round) {
            // One round in four changes the document before the lookups are compared.
            if (z.pick(4) == 0)
                z.change(doc, root);
            // Now and then a value a host gives with a zero and more after it.
            auto looked = [&z](QString v) { return z.pick(5) == 0 ? v + QChar(0) + z.value() : v; };
            // The same three values feed both lookups, so any difference comes from the lookup
            // path alone.
            const QString form = looked(z.value()), ocx = looked(z.value()), action = looked(z.value());
            const Node byPattern = root.selectSingleNode(
                QStringLiteral("Filter[@FormName=$f and @OcxName=$o and @ActionName=$a]"),
                {{QStringLiteral("f"), form}, {QStringLiteral("o"), ocx}, {QStringLiteral("a"), action}});
            // Compares nodes, not texts: both sides are null when nothing matches, and otherwise
            // they must be the very same node. The seed and round are printed so a failure can be
            // replayed.
            ASSERT_EQ(filters.find(root, {form, ocx, action}), byPattern) << "seed " << seed << " round " << round;
            const Node setByPattern =
                root.selectSingleNode(QStringLiteral("*[@ Name=$n $and$ @ ActionString =$a]"),
                                      {{QStringLiteral("n"), form}, {QStringLiteral("a"), action}});
            // The nameless index takes only two keys, Name and ActionString, reusing form and
            // action as their values.
            ASSERT_EQ(sets.find(root, {form, action}), setByPattern) << "seed " << seed << " round " << round;
        }
    }
}

// Whole-text matching: "a" must not find the child whose N is "ab", even though that child comes
// first and its value starts with "a".
TEST(ChildIndexTest, TextsAreComparedWhole)
{
    msxml::Document doc = msxml::Document::create();
    doc.loadXML(QStringLiteral("<r><c N=\"ab\"/><c N=\"a\"/></r>"));
    const Node root = doc.documentElement();
    ChildIndex byName(QString(), {QStringLiteral("N")});
    // The last child is the one with N="a"; the first, N="ab", must be passed over.
    EXPECT_EQ(byName.find(root, {QStringLiteral("a")}), root.lastChild());
    // A zero cannot stand in a document; a value holding one is read up to it,
    // as the pattern reads its variable.
    EXPECT_EQ(byName.find(root, {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}), root.lastChild());
    // A value that starts with the zero reads as the empty text, and no child has an empty N, so
    // nothing is found.
    EXPECT_FALSE(byName.find(root, {QChar(0) + QStringLiteral("a")}));
    // Comparison keeps case: "A" does not find "a".
    EXPECT_FALSE(byName.find(root, {QStringLiteral("A")}));
}

// A host's text holding U+0000 finds, on every path, what the text before
// the zero finds: what a pattern finds with it bound as a variable, which
// every lookup gave before the tables and walks took over.
TEST(TextWithAZero, EveryPathFindsWhatTheTextBeforeTheZeroFinds)
{
    // Two definitions in group G under action 查, for the forms 表 and 表2. The cases below rely on
    // 表's field b reading 乙 and 表2's field a reading 丙.
    TFilters f;
    ASSERT_TRUE(f.Initialize());
    f.Creat(QStringLiteral("L/a,b/x,y/甲,乙"), QStringLiteral("表"), QStringLiteral("G"), QStringLiteral("查"));
    f.Creat(QStringLiteral("L/a/x/丙"), QStringLiteral("表2"), QStringLiteral("G"), QStringLiteral("查"));
    Tproperty p;
    ASSERT_TRUE(p.Initialize());
    ASSERT_TRUE(p.Creat(QStringLiteral("L/a"), QStringLiteral("表"), QStringLiteral("O"), QStringLiteral("A")));
    ASSERT_TRUE(p.Creat(QStringLiteral("L/b"), QStringLiteral("表2"), QStringLiteral("O"), QStringLiteral("A")));
    // One code-table set S, captioned 一 under 查, with column c, rows 1/n1 and 2/n2, then column d
    // added after the rows. The columns case expects two.
    TFormatCols t;
    ASSERT_TRUE(t.Initialize());
    t.CreateFormatCol(QStringLiteral("S"), QStringLiteral("一"), QStringLiteral("查"));
    ASSERT_TRUE(t.AddCol(QStringLiteral("c"), QStringLiteral("C")));
    for (const char *id : {"1", "2"})
        ASSERT_TRUE(t.AddRow(QString::fromLatin1(id), QStringLiteral("n") + QString::fromLatin1(id)));
    ASSERT_TRUE(t.AddCol(QStringLiteral("d"), QStringLiteral("D")));
    // Three records whose field a becomes q, q and p in turn. Their RecordIDs 0, 1 and 2 are the
    // answers the record cases expect.
    TXmlRecords r;
    ASSERT_TRUE(r.Initialize());
    r.setSchemaString(QStringLiteral("a"));
    int32_t three = 3;
    ASSERT_TRUE(r.CreatRecords(three));
    r.MoveFirst();
    for (const char *a : {"q", "q", "p"}) {
        ASSERT_TRUE(r.EditFieldValue(QStringLiteral("a"), QString::fromLatin1(a)));
        r.MoveNext();
    }

    // What read(), called after the lookup, gives when it found something.
    const auto found = [](bool ok, const std::function<QString()> &read) { return ok ? read() : QStringLiteral("<none>"); };
    const auto filterKey = [&](const QString &v) {
        return found(f.SetFilter(v, QStringLiteral("G"), vb::Variant(QStringLiteral("查"))),
                     [&] { return f.GetFieldValue(QStringLiteral("a")); });
    };
    const auto record = [&](const QString &filter) {
        return found(r.SetRecordByFilter(filter), [&] { return r.RecordID(); });
    };
    // The pattern each record filter stands for, from the document.
    const auto recordByPattern = [&](const QString &filter) {
        msxml::Variables vars;
        QStringList conditions;
        for (const QString &c : filter.split(QLatin1Char(','))) {
            // The name is the text before the first '='. The value is everything after it, since
            // section from field 1 with no end runs to the last field.
            const QString name = c.section(QLatin1Char('='), 0, 0), var = QStringLiteral("v%1").arg(vars.size());
            // A name ending in "()", such as index() or end(), stays a function call; any other
            // name becomes an attribute test.
            conditions << (name.endsWith(QStringLiteral("()")) ? name : QLatin1Char('@') + name) + QStringLiteral("=$") + var;
            vars.push_back({var, vb::Variant(c.section(QLatin1Char('='), 1))});
        }
        const Node row = r.XmlDataDom().selectSingleNode(
            QStringLiteral("//z:row[") + conditions.join(QStringLiteral(" and ")) + QStringLiteral(" and @M!='D']"), vars);
        return found(bool(row), [&] { return row.getAttribute(QStringLiteral("I")).asString(); });
    };
    // One lookup path: its label, how it turns a text into an answer, the text that should find
    // something, and the answer expected.
    struct Case {
        const char *path;
        std::function<QString(const QString &)> answer;
        QString before;    // the text before the zero
        const char *expected;
    };
    const Case cases[] = {
        {"a filter by its names", filterKey, QStringLiteral("表2"), "丙"},
        {"a filter's field by name",
         [&](const QString &v) {
             // The filter is set again on every call, so the field lookup always runs on 表,
             // whatever an earlier case left current.
             f.SetFilter(QStringLiteral("表"), QStringLiteral("G"), vb::Variant(QStringLiteral("查")));
             return f.GetFieldValue(v);
         },
         QStringLiteral("b"), "乙"},
        {"a filter by pattern",
         [&](const QString &v) {
             const Node n = f.Dom().documentElement().selectSingleNode(QStringLiteral("Filter[@FormName=$v]"),
                                                                        {{QStringLiteral("v"), v}});
             return found(bool(n), [&] { return n.getAttribute(QStringLiteral("FormName")).asString(); });
         },
         QStringLiteral("表2"), "表2"},
        {"a property set",
         [&](const QString &v) {
             return found(p.SetProperty(v, QStringLiteral("O"), QStringLiteral("A")), [&] { return p.FormName(); });
         },
         QStringLiteral("表2"), "表2"},
        {"a code-table set",
         [&](const QString &v) { return found(t.SetFormatCol(v, QStringLiteral("查")), [&] { return t.Caption(); }); },
         QStringLiteral("S"), "一"},
        {"a code-table set's columns",
         [&](const QString &v) { return QString::number(t.GetCol(v).length()); }, QStringLiteral("S"), "2"},
        {"a column",
         [&](const QString &v) {
             // Every code-table case makes S current first, so the column and row lookups start
             // from the same set each time.
             t.SetFormatCol(QStringLiteral("S"), QStringLiteral("查"));
             return found(t.SetCol(v), [&] { return t.ColName(); });
         },
         QStringLiteral("d"), "d"},
        {"a row's name by its identifier",
         [&](const QString &v) {
             t.SetFormatCol(QStringLiteral("S"), QStringLiteral("查"));
             return t.GetRowName(v);
         },
         QStringLiteral("2"), "n2"},
        {"a row's identifier by its name",
         [&](const QString &v) {
             t.SetFormatCol(QStringLiteral("S"), QStringLiteral("查"));
             return t.GetRowID(v);
         },
         QStringLiteral("n2"), "2"},
        {"a row by identifier",
         [&](const QString &v) {
             t.SetFormatCol(QStringLiteral("S"), QStringLiteral("查"));
             return found(t.SetRow(v, lxdom::vRowID), [&] { return t.RowName(); });
         },
         QStringLiteral("2"), "n2"},
        {"a row by name",
         [&](const QString &v) {
             t.SetFormatCol(QStringLiteral("S"), QStringLiteral("查"));
             return found(t.SetRow(v, lxdom::vRowName), [&] { return t.RowName(); });
         },
         QStringLiteral("n2"), "n2"},
        {"a record by filter", [&](const QString &v) { return record(QStringLiteral("a=") + v); },
         QStringLiteral("q"), "0"},
        {"a record by filter and position",
         [&](const QString &v) { return record(QStringLiteral("a=") + v + QStringLiteral(",index()=1")); },
         QStringLiteral("q"), "1"},
        {"a record by position",
         [&](const QString &v) { return record(QStringLiteral("a=q,index()=") + v); }, QStringLiteral("1"), "1"},
        {"a record by filter and end()",
         [&](const QString &v) { return record(QStringLiteral("a=p,end()=") + v); }, QStringLiteral("1"), "2"},
        {"a record by filter, as the pattern",
         [&](const QString &v) { return recordByPattern(QStringLiteral("a=") + v + QStringLiteral(",index()=1")); },
         QStringLiteral("q"), "1"},
    };
    for (const Case &c : cases) {
        // Labels every failure inside the loop with the case's path.
        SCOPED_TRACE(c.path);
        // A member that raises answers with the error's number.
        const auto answer = [&c](const QString &v) {
            try {
                return c.answer(v);
            } catch (const vb::Error &e) {
                return QStringLiteral("<raised %1>").arg(e.number());
            }
        };
        const QString expected = QString::fromUtf8(c.expected);
        // The same answer is expected with nothing after the text, with a zero and more text, and
        // with a lone trailing zero.
        EXPECT_EQ(answer(c.before), expected);
        EXPECT_EQ(answer(c.before + QChar(0) + QStringLiteral("x")), expected);
        EXPECT_EQ(answer(c.before + QChar(0)), expected);
        // Nothing before the zero: what the empty text finds.
        EXPECT_EQ(answer(QChar(0) + c.before), answer(QString()));
    }
}

// Three definitions in group G under 查, for the forms 甲, 乙 and 甲 again; each one's field a holds
// its form name. The third Creat leaves the second 甲 current.
class FilterLookups : public ::testing::Test {
protected:
    TFilters f;
    void SetUp() override
    {
        ASSERT_TRUE(f.Initialize());
        for (const char *form : {"甲", "乙", "甲"})
            f.Creat(QStringLiteral("L/a/x/") + QString::fromUtf8(form), QString::fromUtf8(form), QStringLiteral("G"),
                    QStringLiteral("查"));
    }
    QString foundValue(const char *form)
    {
        return f.SetFilter(QString::fromUtf8(form), QStringLiteral("G"), vb::Variant(QStringLiteral("查")))
            ? f.GetFieldValue(QStringLiteral("a"))
            : QStringLiteral("<none>");
    }
};

TEST_F(FilterLookups, DuplicatesGiveTheFirstAndChangesFromOutsideAreSeen)
{
    f.EditFieldValue(QStringLiteral("a"), QStringLiteral("改"));  // the third definition is current
    EXPECT_EQ(foundValue("甲"), QStringLiteral("甲"));          // the first of the two
    // The first child is the first 甲. Renaming it through the document must move the 甲 lookup on
    // to the third definition, now 改, and let 丙 find the renamed one, whose field a still reads 甲.
    Node first = f.Dom().documentElement().firstChild();
    first.setAttribute(QStringLiteral("FormName"), QStringLiteral("丙"));
    EXPECT_EQ(foundValue("甲"), QStringLiteral("改"));
    EXPECT_EQ(foundValue("丙"), QStringLiteral("甲"));
    // Removed through the document, not through the class, so the 丙 lookup must notice the node is
    // gone.
    f.Dom().documentElement().removeChild(first);
    EXPECT_EQ(foundValue("丙"), QStringLiteral("<none>"));
    // DelFilter takes the remaining 甲, the third definition; 乙 is left untouched.
    EXPECT_TRUE(f.DelFilter(QStringLiteral("甲"), QStringLiteral("G"), QStringLiteral("查")));
    EXPECT_EQ(foundValue("甲"), QStringLiteral("<none>"));
    EXPECT_EQ(foundValue("乙"), QStringLiteral("乙"));
}

// Definitions created after a lookup must still be found. The second 乙, whose field a is 再, comes
// later in order, so 乙 keeps giving the first one.
TEST_F(FilterLookups, DefinitionsMadeBetweenLookupsAreFound)
{
    EXPECT_EQ(foundValue("乙"), QStringLiteral("乙"));
    f.Creat(QStringLiteral("L/a/x/丁"), QStringLiteral("丁"), QStringLiteral("G"), QStringLiteral("查"));
    f.Creat(QStringLiteral("L/a/x/再"), QStringLiteral("乙"), QStringLiteral("G"), QStringLiteral("查"));
    EXPECT_EQ(foundValue("丁"), QStringLiteral("丁"));
    EXPECT_EQ(foundValue("乙"), QStringLiteral("乙"));
    ASSERT_TRUE(f.AddFilter(f.Dom().documentElement().childNodes()));
    // Moving the first definition's OcxName away from G takes it out of the G lookup. The next 甲
    // in document order is the third child, and GetFilter must return that very node.
    f.Dom().documentElement().firstChild().setAttribute(QStringLiteral("OcxName"), QStringLiteral("H"));
    EXPECT_EQ(foundValue("甲"), QStringLiteral("甲"));  // the third one now
    EXPECT_EQ(f.Dom().documentElement().firstChild().nextSibling().nextSibling(),
              f.GetFilter(QStringLiteral("甲"), QStringLiteral("G"), QStringLiteral("查")));
}

// Two sets share the name S and differ by action, 查 and 录; a set is found by name and action
// together.
TEST(FormatColLookups, SetsAreFoundByNameAndActionAfterChangesFromOutside)
{
    TFormatCols t;
    ASSERT_TRUE(t.Initialize());
    t.CreateFormatCol(QStringLiteral("S"), QStringLiteral("一"), QStringLiteral("查"));
    t.AddCol(QStringLiteral("c"), QStringLiteral("C"));
    t.CreateFormatCol(QStringLiteral("S"), QStringLiteral("二"), QStringLiteral("录"));
    EXPECT_TRUE(t.SetFormatCol(QStringLiteral("S"), QStringLiteral("录")));
    EXPECT_EQ(t.Caption(), QStringLiteral("二"));
    EXPECT_EQ(t.GetCol(QStringLiteral("S")).length(), 1);  // the first set of that name
    // Renames the current set, the one under 录, so S with 录 no longer matches anything.
    t.setName(QStringLiteral("T"));
    EXPECT_FALSE(t.SetFormatCol(QStringLiteral("S"), QStringLiteral("录")));
    // Giving the first S the action 录 through the document makes it the match, with caption 一.
    t.Dom().documentElement().firstChild().setAttribute(QStringLiteral("ActionString"), QStringLiteral("录"));
    EXPECT_TRUE(t.SetFormatCol(QStringLiteral("S"), QStringLiteral("录")));
    EXPECT_EQ(t.Caption(), QStringLiteral("一"));
    EXPECT_TRUE(t.DelFormatCol(QStringLiteral("S"), QStringLiteral("录")));
    // After the deletion no set is named S, so GetCol returns a null node.
    EXPECT_TRUE(t.GetCol(QStringLiteral("S")).isNull());
}

class Walk : public ::testing::Test {
protected:
    // Held through a pointer so a test can destroy the record set while keeping its document.
    std::unique_ptr<TXmlRecords> r = std::make_unique<TXmlRecords>();
    void SetUp() override
    {
        ASSERT_TRUE(r->Initialize());
        // Schema a/b with four records; the Walk tests then move over them.
        r->setSchemaString(QStringLiteral("a/b"));
        int32_t n = 4;
        ASSERT_TRUE(r->CreatRecords(n));
    }
};

TEST_F(Walk, TheRootTakesTheBookmarkBeforeAnyoneReadsIt)
{
    // The document is held before any move, so the root's B can be read after the record set is
    // gone.
    msxml::Document held = r->XmlDataDom();
    r->MoveFirst();
    r->MoveNext();
    r->MoveNext();
    // Two MoveNext calls from the first record reach bookmark 2. The root already shows it, read
    // straight from the document.
    EXPECT_EQ(rootB(*r), QStringLiteral("2"));
    r->MoveNext();
    // Reached through the current row's owner document, which must be the same document with the
    // same root bookmark.
    EXPECT_EQ(r->RecordNode().ownerDocument().documentElement().getAttribute(QStringLiteral("B")).asString(),
              QStringLiteral("3"));
    r->MovePrev();
    // After stepping back from 3, the text of the filtered document must carry B="2" on its root.
    // The search depends on B being written just before RecordCount.
    EXPECT_NE(r->GetDomByFilterStr(QStringLiteral("M=U")).xml().indexOf(QStringLiteral(" B=\"2\" RecordCount")), -1);
    r->MoveFirst();
    r.reset();  // the document outlives the record set
    // Still 0 from the last MoveFirst: the root took the bookmark at that move, not later when the
    // set was destroyed.
    EXPECT_EQ(held.documentElement().getAttribute(QStringLiteral("B")).asString(), QStringLiteral("0"));
}

TEST_F(Walk, TheBookmarkIsTheOneOfTheMoveNotOfLaterEdits)
{
    r->MoveFirst();
    r->MoveNext();
    // The edit gives the current row, bookmark 1, a B of 9, but the root keeps the 1 it took at
    // the move.
    ASSERT_TRUE(r->EditFieldValue(QStringLiteral("B"), QStringLiteral("9")));
    EXPECT_EQ(rootB(*r), QStringLiteral("1"));
    r->MoveNext();
    // The third row is changed after the move. MovePrev then lands on the second row, whose B is
    // now 9, and the root takes that value.
    r->RecordNode().setAttribute(QStringLiteral("B"), QStringLiteral("7"));  // from outside, after the move
    r->MovePrev();
    EXPECT_EQ(rootB(*r), QStringLiteral("9"));
}

TEST(WalkOverForeignRows, ARowWithoutBookmarkFailsTheMoveAsBefore)
{
    // The third row lacks B either in the text it is loaded from, or because B is removed through
    // the document after the record set took it.
    for (bool missingWhenTaken : {true, false}) {
        msxml::Document doc = msxml::Document::create();
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Databody B=\"x\"><z:row L=\"0\" B=\"0\" M=\"U\"/>"
                                               "<z:row L=\"0\" B=\"1\" M=\"U\"/><z:row L=\"0\" M=\"U\"/></Databody>")));
        if (!missingWhenTaken)
            doc.documentElement().lastChild().setAttribute(QStringLiteral("B"), QStringLiteral("2"));
        TXmlRecords r;
        r.setXmlDataDom(doc);
        r.MoveFirst();
        r.MoveNext();
        if (!missingWhenTaken)  // taken away from outside
            r.RecordNode().nextSibling().removeAttribute(QStringLiteral("B"));
        // Moving onto the row without B fails in both cases: the set is at its end, ErrValue names
        // MoveNext, and the root keeps 1 from the last move that worked.
        r.MoveNext();
        EXPECT_TRUE(r.EOF_());
        EXPECT_NE(r.ErrValue().indexOf(QStringLiteral("MoveNext")), -1);
        EXPECT_EQ(rootB(r), QStringLiteral("1"));
    }
}

TEST(TakingADocument, CopiesWhatLoadingItsTextWouldGive)
{
    // One text with a declaration, a comment, a nested row and a processing instruction; one with
    // only a single row.
    const QString texts[] = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><!--c--><Databody N=\"n\"><z:row a=\"1\" L=\"0\" "
                       "B=\"0\" M=\"U\"><z:row L=\"1\" B=\"0\" M=\"D\"/></z:row><?p d?></Databody>"),
        QStringLiteral("<Databody><z:row L=\"0\" B=\"0\" M=\"U\"/></Databody>"),
    };
    for (const QString &text : texts) {
        for (bool withTexts : {false, true}) {
            msxml::Document given = msxml::Document::create();
            ASSERT_TRUE(given.loadXML(text));
            if (withTexts) {  // an empty text and two texts in a row: loading joins and drops them
                Node row = given.documentElement().firstChild();
                row.appendChild(given.createTextNode(QString()));
                given.documentElement().appendChild(given.createTextNode(QStringLiteral(" ")));
                given.documentElement().appendChild(given.createTextNode(QStringLiteral("t")));
            }
            msxml::Document reloaded = msxml::Document::create();
            // The expected result: the given document's own text loaded once more.
            reloaded.loadXML(given.xml());
            TXmlRecords r;
            r.setXmlDataDom(given);
            EXPECT_EQ(r.XmlDataDom().xml(), reloaded.xml());
            // Child counts are compared too, because two adjacent texts " " and "t" write the same
            // text as one joined text, so comparing xml() alone cannot tell them apart.
            EXPECT_EQ(r.XmlDataDom().documentElement().childNodes().length(),
                      reloaded.documentElement().childNodes().length());
            // The given document is changed after it was taken; the record set's document must
            // keep the earlier content.
            given.documentElement().setAttribute(QStringLiteral("N"), QStringLiteral("changed"));
            EXPECT_EQ(r.XmlDataDom().xml(), reloaded.xml());  // a copy, not the given document
        }
    }
}

}  // namespace
