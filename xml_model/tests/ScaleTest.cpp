// The classes' work grows with what they hold, never with a pair of counts:
// records found by position, templates of wide schemas, definitions and rows
// deleted and looked up in turn, each measured at n and 4n in a child
// process. Beside them, the quick paths give what the patterns give.
#include "platform/testing/Growth.h"
#include "platform/vb/testing/TestSupport.h"
#include "xml_model/ChildIndex.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/TXmlRecords.h"
#include "xml_model/TXmlUnit.h"
#include "xml_model/Tproperty.h"
#include "xml_model/tests/GrowthOverCopies.h"
#include "xml_model/tests/PlainRebuild.h"
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using lxdom::ChildIndex;
using lxdom::TFilters;
using lxdom::TFormatCols;
using lxdom::TXmlRecords;
using msxml::Node;

namespace {

// A record set of n layer-0 rows of five fields.
std::shared_ptr<TXmlRecords> records(long long n)
{
    auto r = std::make_shared<TXmlRecords>();
    r->Initialize();
    r->setSchemaString(QStringLiteral("a,b,c,d,e/g"));
    int32_t count = int32_t(n);
    r->CreatRecords(count);
    return r;
}

// The pattern SetRecordByFilter stands for: "//z:row[c and ... and @M!='D']/z:row[...]".
Node byPattern(const Node &context, const QString &filter)
{
    msxml::Variables vars;
    QString pattern = QStringLiteral("/");
    for (const QString &layer : filter.split('/')) {
        QStringList conditions;
        for (const QString &c : layer.split(',')) {
            const QString var = QStringLiteral("v%1").arg(vars.size());
            const QString name = c.section('=', 0, 0);
            conditions << (name.endsWith(QStringLiteral("()")) ? name : '@' + name) + "=$" + var;
            vars.push_back({var, vb::Variant(c.section('=', 1, 1))});
        }
        pattern += "/z:row[" + conditions.join(QStringLiteral(" and ")) + " and @M!='D']";
    }
    return context.selectSingleNode(pattern, vars);
}

// Positions among rows with other nodes between them, rows marked deleted or
// without a mark, rows below rows, rows with text: the walk finds what the
// pattern finds, from the root and from a current record.
TEST(RecordsByPosition, TheWalkFindsWhatThePatternFinds)
{
    const QString docs[] = {
        "<Databody><!--c--><z:row L='0' I='0' B='0' M='U' a='x'><z:row L='1' I='0' B='0' M='U'/>"
        "<z:row L='1' I='1' B='1' M='D'/><z:row L='1' I='2' B='2' M='U'><z:row L='2' I='0' B='0' M='U'/></z:row>"
        "</z:row><other M='U'/><z:row L='0' I='1' B='1' M='D'/>t<z:row L='0' I='2' B='2'/>"
        "<z:row L='0' I='3' B='3' M='A' a='x'>tv<z:row L='1' I='0' B='0' M='E'/><?p d?></z:row><!--e--></Databody>",
        "<Databody><z:row L='0' I='0' B='0' M='U'/><z:row L='0' I='1' B='1' M='U'><z:row L='1' I='0' B='0' "
        "M='U'><z:row L='2' I='0' B='0' M='U'/><z:row L='2' I='1' B='1' M='U'/></z:row></z:row><x/></Databody>",
        "<Databody><z:row L='0' I='0' B='0' M='D'/><x><z:row L='0' I='9' B='9' M='U'/></x></Databody>",
    };
    const QString filters[] = {"index()=0", "index()=1", "index()=2", "index()=3", "index()=02", "index()=",
                               "index()= 1", "index()=1,a=x", "a=x,index()=3", "index()=0,M=U", "end()=1",
                               "end()=0", "end()=", "end()=1,M=U", "end()=1,index()=0", "index()=0/I=1",
                               "index()=0/B=2", "end()=1/M=E", "index()=1/I=0/I=1",
                               "index()=0,nodeName()=z:row", "index()=3,text()=tv", "index()=3,value()=tv",
                               "index()=3,text()=", "end()=1,value()="};
    for (const QString &text : docs) {
        msxml::Document doc = msxml::Document::create();
        ASSERT_TRUE(doc.loadXML(text));
        TXmlRecords r;
        r.setXmlDataDom(doc);
        const Node root = r.XmlDataDom().documentElement();
        for (const bool fromCurrent : {false, true}) {
            for (const QString &filter : filters) {
                r.setBookMarkString("0");
                ASSERT_TRUE(r.RecordNode());
                const Node before = r.RecordNode();
                const Node expected = byPattern(fromCurrent ? before : root, filter);
                const bool found = r.SetRecordByFilter(filter, fromCurrent);
                EXPECT_EQ(found, bool(expected)) << filter.toStdString() << " " << r.ErrValue().toStdString();
                EXPECT_EQ(r.RecordNode(), expected ? expected : before) << filter.toStdString();
            }
        }
    }
}

// Found at all, and the right one, in a set of 50,000 records (as a pattern
// the query was refused past about 2,000).
TEST(RecordsByPosition, FiftyThousandRecords)
{
    const auto r = records(50000);
    struct Case {
        const char *filter;
        const char *id;  // "" for none
    } const cases[] = {
        {"index()=49999", "49999"}, {"index()=25000", "25000"}, {"index()=0", "0"},
        {"end()=1", "49999"},       {"index()=50000", ""},      {"index()=49998,M=U", "49998"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(r->SetRecordByFilter(c.filter), *c.id != 0) << c.filter << r->ErrValue().toStdString();
        if (*c.id) {
            EXPECT_EQ(r->RecordID(), c.id) << c.filter;
        }
    }
    ASSERT_TRUE(r->DelRecord(false, "49999", lxdom::QEBBookMark));
    EXPECT_FALSE(r->SetRecordByFilter("end()=1"));  // the last row is marked deleted
    EXPECT_FALSE(r->SetRecordByFilter("index()=49999"));
    EXPECT_TRUE(r->SetRecordByFilter("index()=49998"));
}

// The plain walk: the row at a position among parent's z:row children, as
// "z:row[index()=$v]" names it (the plain decimal text of a whole number).
Node rowByWalk(const Node &parent, const QString &position)
{
    bool isNumber = false;
    const qlonglong wanted = position.toLongLong(&isNumber);
    if (!isNumber || wanted < 0 || QString::number(wanted) != position)
        return Node();
    qlonglong at = 0;
    for (Node c = parent.firstChild(); c; c = c.nextSibling())
        if (c.nodeType() == msxml::NodeType::Element && c.nodeName() == "z:row" && at++ == wanted)
            return c;
    return Node();
}

// Record sets built, changed and searched at random: rows appended by every
// member that makes them, deleted by place, as the current row and by
// identifier, marked and removed; other elements, moved rows and changed
// marks from a host through the DOM. Every SetRecord and DelRecord by place
// answers what the plain walk answers at that moment, and every new row
// takes the number one above the largest among its parent's rows.
TEST(RecordsByPlace, TheTableAnswersWhatTheWalkAnswers)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
        // Seeds without host edits keep the table over long runs of the
        // class's own appends and removals.
        const uint32_t hostEdits = seed % 4 == 0 ? 0 : 1 + seed % 6;
        TXmlRecords r;
        ASSERT_TRUE(r.Initialize());
        r.setSchemaString("a,b/c");
        int32_t count = int32_t(1 + pick(seed % 2 == 0 ? 300 : 40));
        ASSERT_TRUE(r.CreatRecords(count));
        msxml::Document doc = r.XmlDataDom();
        const Node root = doc.documentElement();
        const auto rows = [](const Node &parent) {
            std::vector<Node> found;
            for (Node c = parent.firstChild(); c; c = c.nextSibling())
                if (c.nodeType() == msxml::NodeType::Element && c.nodeName() == "z:row")
                    found.push_back(c);
            return found;
        };
        const auto position = [&](const Node &parent) {
            static const char *const odd[] = {"", "x", "01", "+1", " 1", "1 ", "1.0", "-1", "-0", "1e1", "99999999999"};
            const uint32_t size = uint32_t(rows(parent).size());
            const uint32_t kind = pick(10);
            if (kind == 0)
                return QString::fromLatin1(odd[pick(std::size(odd))]);
            if (kind == 1)
                return QString::number(size + pick(3));  // past the last
            return QString::number(pick(std::max(size, 1u)));
        };
        // The number a new row of parent takes: one above the largest I or B.
        const auto nextNumber = [](const Node &parent) {
            double largest = -1;
            for (Node c = parent.firstChild(); c; c = c.nextSibling())
                if (c.nodeType() == msxml::NodeType::Element)
                    for (const char *a : {"I", "B"}) {
                        const vb::Variant v = c.getAttribute(a);
                        if (!v.isNull())
                            largest = std::max(largest, v.asString().toDouble());
                    }
            return QString::number(qlonglong(largest) + 1);
        };
        // What SetRecord finds at a place: a row whose M is there and not "D".
        const auto undeletedRow = [](const Node &context, const QString &p) {
            const Node row = rowByWalk(context, p);
            const vb::Variant m = row ? row.getAttribute("M") : vb::Variant::null();
            return !m.isNull() && m.asString() != "D" ? row : Node();
        };
        // Rows the class made (a host's other elements have no layer).
        const auto isRecord = [](const Node &n) {
            return n && n.nodeType() == msxml::NodeType::Element && n.nodeName() == "z:row" && !n.getAttribute("L").isNull();
        };
        for (int op = 0; op < 500; ++op) {
            const std::string where = "seed " + std::to_string(seed) + " op " + std::to_string(op);
            if (hostEdits == 0 && op % 250 == 249) {
                // Most rows removed in one run, by place and by identifier in
                // turns, each place looked up again after each removal.
                for (std::vector<Node> all = rows(root); all.size() > 8; all = rows(root)) {
                    const Node target = all[pick(uint32_t(all.size()))];
                    if (pick(2) == 0) {
                        const QString p = QString::number(std::find(all.begin(), all.end(), target) - all.begin());
                        ASSERT_TRUE(r.DelRecord(true, p, lxdom::QEBBookMark)) << where;
                    } else {
                        const Node first = root.selectSingleNode("z:row[@I=$v]", {{"v", target.getAttribute("I")}});
                        ASSERT_TRUE(r.DelRecord(true, target.getAttribute("I").asString(), lxdom::QEBID)) << where;
                        ASSERT_FALSE(first.parentNode()) << where;
                    }
                    const QString p = QString::number(pick(uint32_t(all.size())));
                    const Node expected = undeletedRow(root, p);
                    ASSERT_EQ(r.SetRecord(p, lxdom::QEBBookMark), bool(expected)) << where;
                    if (expected) {
                        ASSERT_EQ(r.RecordNode(), expected) << where;
                    }
                }
            }
            const Node current = r.RecordNode();
            switch (pick(13)) {
            case 0: {  // rows appended by the class
                const QString expected = nextNumber(root);
                const int32_t made = int32_t(1 + pick(4));
                int32_t n = made;
                ASSERT_TRUE(r.CreatRecords(n)) << where;
                ASSERT_EQ(r.RecordID(), QString::number(expected.toLongLong() + made - 1)) << where;
                break;
            }
            case 1:
                if (isRecord(current) && current.parentNode()) {
                    const QString expected = nextNumber(current.parentNode());
                    ASSERT_TRUE(r.AddRecord("", "n")) << where;
                    ASSERT_EQ(r.RecordID(), expected) << where;
                }
                break;
            case 2:
                if (isRecord(current) && r.LayerIndex() == 0) {
                    const QString expected = nextNumber(current);
                    const int32_t made = int32_t(1 + pick(5));
                    int32_t n = made;
                    ASSERT_TRUE(r.CreatChildRecords(n)) << where;
                    ASSERT_EQ(r.RecordID(), QString::number(expected.toLongLong() + made - 1)) << where;
                }
                break;
            case 3:
            case 4:
            case 5: {  // by place, from the top or under the current row
                const bool underCurrent = current && pick(3) == 0;
                const Node context = underCurrent ? current : root;
                const QString p = position(context);
                const Node expected = undeletedRow(context, p);
                ASSERT_EQ(r.SetRecord(p, lxdom::QEBBookMark, underCurrent), bool(expected)) << where << " " << p.toStdString();
                ASSERT_EQ(r.RecordNode(), expected ? expected : current) << where << " " << p.toStdString();
                break;
            }
            case 6:
            case 7: {
                QString p = position(root);
                if (p.isEmpty())
                    p = "x";  // no position: the current record
                const Node expected = rowByWalk(root, p);
                const bool remove = pick(2) == 0;
                ASSERT_EQ(r.DelRecord(remove, p, lxdom::QEBBookMark), bool(expected)) << where << " " << p.toStdString() << r.ErrValue().toStdString();
                if (expected && remove) {
                    ASSERT_FALSE(expected.parentNode()) << where;
                } else if (expected) {
                    ASSERT_EQ(expected.getAttribute("M").asString(), "D") << where;
                }
                break;
            }
            case 8:  // the current row, or one found by its identifier
                if (pick(2) == 0) {
                    ASSERT_TRUE(r.DelRecord(pick(3) != 0) || !current || !current.parentNode()) << where;
                } else {
                    const std::vector<Node> all = rows(root);
                    if (!all.empty()) {
                        const Node target = all[pick(uint32_t(all.size()))];
                        const Node first = root.selectSingleNode("z:row[@I=$v]", {{"v", target.getAttribute("I")}});
                        ASSERT_TRUE(r.DelRecord(true, target.getAttribute("I").asString(), lxdom::QEBID)) << where;
                        ASSERT_FALSE(first.parentNode()) << where;
                    }
                }
                break;
            case 9:
                if (pick(2) == 0)
                    r.MoveFirst();
                else
                    r.MoveNext();
                break;
            default: {  // a host through the DOM
                if (pick(8) >= hostEdits)
                    break;
                Node parent = current && current.parentNode() && pick(3) == 0 ? current : root;
                const std::vector<Node> children = parent.childNodes().toVector();
                Node some = children.empty() ? Node() : children[pick(uint32_t(children.size()))];
                switch (pick(6)) {
                case 0:
                    // Elements only: a move onto a comment fails.
                    parent.insertBefore(doc.createElement(pick(2) ? "z:other" : "row"), some);
                    break;
                case 1:
                    if (some)
                        parent.removeChild(some);
                    break;
                case 2:
                    if (some && some.nodeType() == msxml::NodeType::Element)
                        some.setAttribute("M", pick(2) ? "D" : "U");
                    break;
                case 3:
                    if (some && some.nodeType() == msxml::NodeType::Element)
                        some.removeAttribute("M");
                    break;
                case 4:
                    if (some && some != children.front())
                        parent.insertBefore(some, children.front());
                    break;
                default:
                    if (some && some.nodeType() == msxml::NodeType::Element)
                        parent.appendChild(some.cloneNode(true));
                }
            }
            }
        }
    }
}

// Deletions and renamings the owner announces keep the table, and it finds
// what the pattern finds, duplicates and all (a child renamed keeps its
// place among its new key's children; one whose name goes leaves them, and
// by position cannot be read); by position, a child that cannot be read
// stops the lookup as it stopped the walk.
TEST(ChildIndexUpkeep, RemovalsKeepTheTableTrue)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        msxml::Document doc = msxml::Document::create();
        doc.loadXML("<r/>");
        Node root = doc.documentElement();
        ChildIndex byName(QString(), {"N"});
        ChildIndex bySecond(1);
        auto add = [&] {
            const bool named = byName.current(root), second = bySecond.current(root);
            Node c = random() % 12 == 0 ? doc.createComment("c") : doc.createElement("e");
            root.appendChild(c);
            if (c.nodeType() == msxml::NodeType::Element) {
                c.setAttribute("xmlns:z", "");
                if (random() % 8 != 0)
                    c.setAttribute("N", QString::number(random() % 5));
            }
            byName.add(named, root, c);
            bySecond.add(second, root, c);
        };
        for (int i = 0; i < 30; ++i)
            add();
        for (int round = 0; round < 60; ++round) {
            const QString value = QString::number(random() % 6);
            ASSERT_EQ(byName.find(root, {value}), root.selectSingleNode("*[@N=$v]", {{"v", value}}));
            Node walked;  // the walk over every child, reading the second attribute
            bool raised = false;
            for (Node c = root.firstChild(); c && !walked && !raised; c = c.nextSibling()) {
                const Node a = c.attributes() ? c.attributes().item(1) : Node();
                raised = !a;
                if (a && a.text() == value)
                    walked = c;
            }
            try {
                ASSERT_EQ(bySecond.find(root, {value}), walked) << "seed " << seed << " round " << round;
                ASSERT_FALSE(raised);
            } catch (const vb::Error &e) {
                ASSERT_TRUE(raised) << "seed " << seed << " round " << round;
                ASSERT_EQ(e.number(), vb::err::ObjectVariableNotSet);
            }
            const std::vector<Node> children = root.childNodes().toVector();
            if (random() % 3 == 0) {
                add();
            } else if (random() % 2 == 0 && !children.empty()) {
                Node c = children[random() % children.size()];
                if (c.nodeType() != msxml::NodeType::Element)
                    continue;
                const ChildIndex::Renaming named = byName.renaming(root, c), second = bySecond.renaming(root, c);
                const bool hadName = !c.getAttribute("N").isNull();
                if (random() % 4 == 0)
                    c.removeAttribute("N");
                else
                    c.setAttribute("N", QString::number(random() % 5));
                byName.renamed(named, root, c);
                bySecond.renamed(second, root, c);
                // A child without a name that takes one has no place among
                // the named ones the table could know of: the table goes.
                ASSERT_TRUE(byName.current(root) || !named.current || !hadName);
            } else if (!children.empty()) {
                const Node gone = children[random() % children.size()];
                const bool named = byName.current(root), second = bySecond.current(root);
                root.removeChild(gone);
                byName.remove(named, root, gone);
                bySecond.remove(second, root, gone);
                ASSERT_TRUE(byName.current(root) || !named);
            }
        }
    }
}

// The table goes stale by a change of what it reads and by nothing else:
// neither by a write its owner put off that writes no key, when anyone's
// read runs it, nor by a host's attribute it does not read; a key or a
// child changed beside the owner drops it, also where the owner's write ran
// just before. By position, only the first three attributes of an element
// count (the list here is the parent's fourth).
TEST(ChildIndexUpkeep, ItGoesStaleOnlyByWhatItReads)
{
    struct Case {
        const char *change;
        int32_t position;  // -1: by the name N
        std::function<void(msxml::Document &, Node &root, Node &child)> call;
        bool stays;
    } cases[] = {
        {"the owner's write run by a read", -1,
         [](msxml::Document &, Node &root, Node &) { (void)root.getAttribute("List"); }, true},
        {"the owner's write run by a host's edit of another attribute", -1,
         [](msxml::Document &, Node &, Node &child) { child.setAttribute("Width", "9"); }, true},
        {"a host's edit of a key after the owner's write", -1,
         [](msxml::Document &, Node &, Node &child) { child.setAttribute("N", "z"); }, false},
        {"a child added by a host", -1,
         [](msxml::Document &doc, Node &root, Node &) { root.appendChild(doc.createElement("e")); }, false},
        {"the owner's write run by a read, by position", 1,
         [](msxml::Document &, Node &root, Node &) { (void)root.getAttribute("List"); }, true},
        {"an attribute past the third added", 1,
         [](msxml::Document &, Node &, Node &child) { child.setAttribute("Width", "9"); }, true},
        {"the first attribute removed", 1,
         [](msxml::Document &, Node &, Node &child) { child.removeAttribute("xmlns:z"); }, false},
        {"the third attribute set", 1, [](msxml::Document &, Node &, Node &child) { child.setAttribute("N", "z"); },
         false},
    };
    for (const Case &c : cases) {
        msxml::Document doc = msxml::Document::create();
        doc.loadXML("<r a=\"\" b=\"\" c=\"\" List=\"\">"
                    "<e xmlns:z=\"\" I=\"1\" N=\"a\"/><e xmlns:z=\"\" I=\"2\" N=\"b\"/></r>");
        Node root = doc.documentElement();
        Node child = root.lastChild();
        ChildIndex index = c.position < 0 ? ChildIndex(QString(), {"N"}) : ChildIndex(c.position);
        for (int i = 0; i < 40; ++i)  // past the scans, so the table is built
            ASSERT_EQ(index.find(root, {c.position < 0 ? "b" : "2"}), child) << c.change;
        // The owner writes a list put off, as a property set's layer lists are.
        int owner = 0;
        doc.deferWrite(&owner, [root]() mutable { root.setAttribute("List", "a,b"); });
        ASSERT_TRUE(index.current(root)) << c.change;
        c.call(doc, root, child);
        EXPECT_EQ(root.getAttribute("List").asString(), "a,b") << c.change;
        EXPECT_EQ(index.current(root), c.stays) << c.change;
    }
}

// Rows by position through the index: the first match, the next one after a
// deletion, and a child that cannot be read stops SetRow as before.
TEST(FormatColRows, FoundThroughTheIndexAsByTheWalk)
{
    TFormatCols t;
    ASSERT_TRUE(t.Initialize());
    t.CreateFormatCol("S", "", "");
    t.AddCol("c", "");
    for (const char *id : {"1", "2", "1", "3"})
        t.AddRow(id, QStringLiteral("名") + id);
    ASSERT_TRUE(t.SetRow("1", lxdom::vRowID));
    EXPECT_EQ(t.RowIndex(), 1);
    ASSERT_TRUE(t.DelRow("1", lxdom::vRowID));  // the first of the two
    ASSERT_TRUE(t.SetRow("1", lxdom::vRowID));
    EXPECT_EQ(t.RowIndex(), 2);
    EXPECT_EQ(t.GetRowName("1"), "名1");
    ASSERT_TRUE(t.SetRow("名3", lxdom::vRowName));
    EXPECT_EQ(t.RowID(), "3");
    // A row of two attributes has an identifier but no name.
    t.RowNode().parentNode().insertBefore(t.Dom().createComment("c"), Node());
    t.RowNode().removeAttribute("N");
    EXPECT_TRUE(t.SetRow("2", lxdom::vRowID));
    EXPECT_FALSE(t.SetRow("名9", lxdom::vRowName));  // reading the name of the last row raised
    EXPECT_EQ(t.RowID(), "2");                       // the row stays
    EXPECT_FALSE(t.SetRow("9", lxdom::vRowID));      // the comment raised
    EXPECT_TRUE(t.DelRow("名2", lxdom::vRowName));
    EXPECT_FALSE(t.SetRow("2", lxdom::vRowID));
    EXPECT_TRUE(t.SetCol("c"));
    EXPECT_TRUE(t.DelCol("c"));
    EXPECT_FALSE(t.SetCol("c"));
}

// A property set's fields by name: names repeated, missing, renamed and
// taken away by a host, fields added and removed through the DOM, other
// elements and comments among them named like fields, the class's own
// field and layer edits (whose lists are written when the document is next
// read, here by a host's read among them), attributes other than a name set
// by a host on the current field and on others, and new sets between. Every
// SetField by name finds what the pattern it stands for finds at that
// moment.
TEST(PropertyFieldsByName, TheTableFindsWhatThePatternFinds)
{
    const QString names[] = {"a", "b", "c", QStringLiteral("中文"), "a b", "it's"};
    for (uint32_t seed = 1; seed <= 250; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
        const auto name = [&] { return names[pick(6)]; };
        // Some seeds keep to the class's own edits, which keep the table,
        // and to a host's edits of what it does not read; some change what
        // it reads now and then, so it is built between; the rest often.
        const bool hostEdits = seed % 3 != 0;
        const uint32_t hostRarely = seed % 3 == 1 ? 12 : 1;
        lxdom::Tproperty p;
        ASSERT_TRUE(p.Initialize());
        ASSERT_TRUE(p.Creat("A/a,b,a,c,b|B/c,a,x", "F", "O", "A"));
        msxml::Document doc = p.Dom();
        const Node set = doc.documentElement().firstChild();
        const Node layerA = set.selectSingleNode("L");
        const Node layerB = layerA.selectSingleNode("L");
        Node layer = layerB;
        for (int step = 0; step < 150; ++step) {
            Node fields[64];
            int count = 0;
            for (Node c = layer.firstChild(); c && count < 64; c = c.nextSibling())
                fields[count++] = c;
            Node some = count > 0 ? fields[pick(uint32_t(count))] : Node();
            uint32_t kind = 6 + pick(10);
            if (hostEdits && pick(3 * hostRarely) == 0)
                kind = pick(6);
            switch (kind) {
            case 0: {
                Node f = doc.createElement(pick(4) == 0 ? "G" : "F");
                if (pick(5) != 0)
                    f.setAttribute("N", name());
                if (pick(2) == 0 || !some)
                    layer.appendChild(f);
                else
                    layer.insertBefore(f, some);
                break;
            }
            case 1:
                if (some && some.nodeName() != "L")
                    layer.removeChild(some);
                break;
            case 2:
                if (some && some.nodeType() == msxml::NodeType::Element && some.nodeName() != "L")
                    some.setAttribute("N", name());
                break;
            case 3:
                if (some && some.nodeType() == msxml::NodeType::Element && some.nodeName() != "L")
                    some.removeAttribute("N");
                break;
            case 4:
                layer.insertBefore(doc.createComment("N"), some);
                break;
            case 5:
                // Another instance on the same document edits a field.
                if (some && some.nodeName() == "F") {
                    lxdom::Tproperty other;
                    other.setDom(doc);
                    if (other.SetField("1"))
                        other.EditFieldProperty(lxdom::f_Caption, name());
                }
                break;
            case 6:
                p.EditFieldProperty(pick(2) == 0 ? lxdom::f_Width : lxdom::f_Caption, QString::number(step));
                break;
            case 7:
                p.EditLayerProperty(lxdom::l_Widthstring, "1,2,3");
                break;
            case 8:
                (void)p.GetFieldProperty(lxdom::f_Width);
                break;
            case 9:
                p.SetField(QString::number(pick(4)));
                break;
            case 10: {
                const bool toA = pick(2) == 0;
                ASSERT_TRUE(p.SetProperty("F", "O", "A"));
                ASSERT_TRUE(p.SetLayer(toA ? "A" : "B", lxdom::ByName));
                layer = toA ? layerA : layerB;
                break;
            }
            case 11:
                if (pick(4) == 0) {
                    // A set of its own: the current layer moves to its last layer.
                    ASSERT_TRUE(p.Creat("X/" + name() + ",b", "F", "O", QString::number(step)));
                    layer = doc.documentElement().lastChild().selectSingleNode("L");
                }
                break;
            case 12:
                if (p.FieldNode())
                    p.FieldNode().setAttribute(pick(2) == 0 ? "Width" : "Memo", QString::number(step));
                break;
            case 13:
                if (some && some.nodeType() == msxml::NodeType::Element)
                    some.setAttribute(pick(2) == 0 ? "Caption" : "WidthString", QString::number(step));
                break;
            case 14:
                (void)layer.getAttribute("WidthString");  // runs the lists' write
                break;
            default:
                break;
            }
            for (int k = 0; k < 3; ++k) {
                QString wanted = k == 2 ? "z" : name();
                if (pick(10) == 0)
                    wanted += QChar(0) + QStringLiteral("z");
                const Node expected = layer.selectSingleNode("F[@N=$v]", {{"v", wanted}});
                ASSERT_EQ(p.SetField(wanted), bool(expected)) << "seed " << seed << " step " << step;
                ASSERT_EQ(p.FieldNode(), expected) << "seed " << seed << " step " << step;
            }
        }
    }
}

// The code table's RowIndex, the walk RowIndex made: the place among the
// column's rows of the first row whose identifier and name are the current
// row's, with identifiers and names repeated, rows added and deleted by the
// class, rows added, removed, renamed and stripped of attributes by a host
// (the first, which moves the others' places), attributes past the name set
// by a host, comments and other elements among them, and no current row. A
// row the walk cannot read raises as it did. SetRow finds what the walk
// over the column's children reading each one's attribute finds.
TEST(FormatColRowIndex, TheTableAnswersWhatTheWalkAnswers)
{
    // The first child whose attribute at position reads value, or Nothing;
    // raised, where a child before it has no such attribute.
    struct Walked {
        Node row;
        bool raised = false;
    };
    const auto walkedRow = [](const Node &col, const QString &value, int32_t position) {
        for (Node c = col.firstChild(); c; c = c.nextSibling()) {
            const Node a = c.attributes() ? c.attributes().item(position) : Node();
            if (!a)
                return Walked{Node(), true};
            if (a.text() == value)
                return Walked{c};
        }
        return Walked{};
    };
    const auto walked = [](const Node &col, const Node &row) -> int {
        if (!row)
            return 0;
        try {
            const QString id = row.attributes().item(1).text();
            const QString name = row.attributes().item(2).text();
            int position = 0;
            for (const Node &r : col.selectNodes("z:row").toVector()) {
                ++position;
                if (r.attributes().item(1).text() == id && r.attributes().item(2).text() == name)
                    return position;
            }
            return 0;
        } catch (const vb::Error &e) {
            return -e.number();
        }
    };
    const auto indexOf = [](const TFormatCols &t) -> int {
        try {
            return t.RowIndex();
        } catch (const vb::Error &e) {
            return -e.number();
        }
    };
    for (uint32_t seed = 1; seed <= 250; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
        const auto id = [&] { return QString::number(pick(6)); };
        const auto rowName = [&] { return QStringLiteral("名") + QString::number(pick(4)); };
        // As for the fields by name: no host edits the tables read, some, or
        // many.
        const bool hostEdits = seed % 3 != 0;
        const uint32_t hostRarely = seed % 3 == 1 ? 12 : 1;
        TFormatCols t;
        ASSERT_TRUE(t.Initialize());
        ASSERT_TRUE(t.CreateFormatCol("S", "", ""));
        ASSERT_TRUE(t.AddCol("c1", ""));
        ASSERT_TRUE(t.AddCol("c2", ""));
        msxml::Document doc = t.Dom();
        const Node set = doc.documentElement().firstChild();
        const Node cols[] = {set.firstChild(), set.lastChild()};
        Node col = cols[1];
        for (int i = 0; i < int(pick(seed % 2 == 0 ? 200 : 20)); ++i)
            t.AddRow(id(), rowName());
        for (int step = 0; step < 200; ++step) {
            Node last = col.lastChild();
            Node some = col.firstChild();
            for (uint32_t k = pick(40); some && k > 0; --k)
                some = some.nextSibling();
            uint32_t kind = 7 + pick(8);
            if (hostEdits && pick(2 * hostRarely) == 0)
                kind = pick(7);
            switch (kind) {
            case 0: {
                Node r = doc.createElement(pick(5) == 0 ? "x" : "z:row");
                r.setAttribute("xmlns:z", "");
                if (pick(6) != 0)
                    r.setAttribute("I", id());
                if (pick(6) != 0)
                    r.setAttribute("N", rowName());
                col.insertBefore(r, pick(2) == 0 ? Node() : some);
                break;
            }
            case 1:
                if (some)
                    col.removeChild(some);
                break;
            case 2:
                if (some && some.nodeType() == msxml::NodeType::Element)
                    some.setAttribute(pick(2) == 0 ? "I" : "N", pick(2) == 0 ? id() : rowName());
                break;
            case 3:
                if (some && some.nodeType() == msxml::NodeType::Element)
                    some.removeAttribute(pick(3) == 0 ? "xmlns:z" : pick(2) == 0 ? "I" : "N");
                break;
            case 4:
                col.insertBefore(doc.createComment("c"), some);
                break;
            case 5:
                if (last && last.nodeType() == msxml::NodeType::Element)
                    last.setAttribute("N", rowName());
                break;
            case 6:
                // A row moved to the end of its column.
                if (some)
                    col.appendChild(some);
                break;
            case 7:
            case 8:
                t.AddRow(id(), rowName());
                break;
            case 9:
                t.DelRow(pick(2) == 0 ? id() : rowName(), pick(2) == 0 ? lxdom::vRowID : lxdom::vRowName);
                break;
            case 10: {
                const bool byId = pick(2) == 0;
                const QString value = pick(2) == 0 ? id() : rowName();
                const Walked expected = walkedRow(col, value, byId ? 1 : 2);
                const Node before = t.RowNode();
                ASSERT_EQ(t.SetRow(value, byId ? lxdom::vRowID : lxdom::vRowName), bool(expected.row))
                    << "seed " << seed << " step " << step;
                // A raise leaves the row; a row not found leaves none.
                ASSERT_EQ(t.RowNode(), expected.raised ? before : expected.row) << "seed " << seed << " step " << step;
                break;
            }
            case 13:
                if (some && some.nodeType() == msxml::NodeType::Element)
                    some.setAttribute("Memo", QString::number(step));  // past the name on a whole row
                break;
            case 11:
                if (pick(4) == 0) {
                    const uint32_t c = pick(2);
                    ASSERT_TRUE(t.SetCol(c == 0 ? "c1" : "c2"));
                    col = cols[c];
                }
                break;
            default:
                (void)t.GetRowName(id());
                break;
            }
            ASSERT_EQ(indexOf(t), walked(col, t.RowNode())) << "seed " << seed << " step " << step;
        }
    }
}

// Runs of field edits through the class, host edits of the document beside
// them (fields added, removed, moved, attributes taken away, comments among
// the fields), layer edits, reads between and two instances on one document:
// every read and the document at the end are what the plain rebuild gives on
// a copy of the same generated document.
TEST(LayerLists, FieldEditsGiveWhatThePlainRebuildGives)
{
    using lxdom::Tproperty;
    const QString values[] = {"", ",", "a,b", "100", "2000", QStringLiteral("中文"), "x y", ",,", "1", "0"};
    const int32_t edited[] = {lxdom::f_Caption,   lxdom::f_Width,    lxdom::f_Aligntype, lxdom::f_Category,
                              lxdom::f_IsCommon,  lxdom::f_UnUse,    lxdom::f_UnBind,    lxdom::f_Enable,
                              lxdom::f_Width,     lxdom::f_Caption,  lxdom::f_UnBind,    lxdom::f_Visible,
                              lxdom::f_FontName,  lxdom::f_LockType, lxdom::f_Name,      lxdom::f_IndexOrder,
                              40};
    const QString linked[] = {"Caption", "Width", "Aligntype", "Category", "IsCommon", "UnUse", "UnBind", "Enable"};
    const QString lists[] = {"CaptionString", "WidthString", "Aligntypestring", "CategoryString",
                             "IsCommonString", "UnUseString", "UnBindString", "EnableString"};
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        // The document: two or three layers of up to eight fields.
        Tproperty maker;
        maker.Initialize();
        const int layerCount = 2 + pick(2);
        QStringList layerStrings;
        for (int l = 0; l < layerCount; ++l) {
            QStringList names;
            for (int i = pick(9); i > 0; --i)
                names << QStringLiteral("f%1").arg(names.size());
            layerStrings << QStringLiteral("L%1/").arg(l) + names.join(',');
        }
        ASSERT_TRUE(maker.Creat(layerStrings.join('|'), "F", "O", "A"));
        for (Node f : maker.Dom().selectNodes("//F").toVector()) {
            if (pick(4) == 0)
                f.removeAttribute(linked[pick(8)]);
            if (pick(3) == 0)
                f.setAttribute(linked[pick(8)], values[pick(10)]);
        }
        for (Node l : maker.Dom().selectNodes("//L").toVector())
            if (pick(8) == 0)
                l.removeAttribute(lists[pick(8)]);
        const QString text = maker.Dom().xml();

        msxml::Document docs[2] = {msxml::Document::create(), msxml::Document::create()};
        Tproperty kept[2], plain[2];  // two instances on each document
        for (int d = 0; d < 2; ++d)
            ASSERT_TRUE(docs[d].loadXML(text));
        for (int d = 0; d < 2; ++d) {
            kept[d].setDom(docs[0]);
            plain[d].setDom(docs[1]);
        }
        // A host's edit of the document, made on both copies.
        auto host = [&](int kind, int a, int b, int c) {
            for (msxml::Document &doc : docs) {
                std::vector<Node> layers = doc.selectNodes("//L").toVector();
                Node layer = layers[size_t(a % int(layers.size()))];
                const std::vector<Node> fields = layer.selectNodes("F").toVector();
                Node field = fields.empty() ? Node() : fields[size_t(b % int(fields.size()))];
                switch (kind) {
                case 0: {
                    Node f = doc.createElement("F");
                    for (int i = 0; i < 8; ++i)
                        if ((c >> i & 1) == 0)
                            f.setAttribute(linked[i], values[(c + i) % 10]);
                    layer.insertBefore(f, field);
                    break;
                }
                case 1:
                    if (field)
                        layer.removeChild(field);
                    break;
                case 2:
                    if (field)
                        field.removeAttribute(linked[c % 8]);
                    break;
                case 3:
                    if (field)
                        field.setAttribute(linked[c % 8], values[c % 10]);
                    break;
                case 4:
                    if (layer.getAttribute(lists[c % 8]).isNull())
                        layer.setAttribute(lists[c % 8], values[c % 10]);
                    else
                        layer.removeAttribute(lists[c % 8]);
                    break;
                case 5:
                    layer.insertBefore(doc.createComment("c"), field);
                    break;
                default:
                    if (field)
                        layers[size_t(c % int(layers.size()))].appendChild(field);
                    break;
                }
            }
        };
        for (int step = 0; step < 300; ++step) {
            const int k = pick(2);
            const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const int op = pick(20);
            if (op < 11) {
                const int32_t t = edited[pick(17)];
                const QString v = values[pick(10)];
                const bool ok = kept[k].EditFieldProperty(t, v);
                const auto [plainOk, plainError] = lxdom::testing::plainEditFieldProperty(plain[k].FieldNode(), t, v);
                ASSERT_EQ(ok, plainOk) << at << " t=" << t;
                ASSERT_EQ(kept[k].ErrValue(), plainError) << at;
            } else if (op < 14) {
                const QString position = QString::number(pick(11));
                ASSERT_EQ(kept[k].SetField(position), plain[k].SetField(position)) << at;
            } else if (op == 14) {
                const QString layer = QString::number(pick(layerCount + 1));
                ASSERT_EQ(kept[k].SetLayer(layer), plain[k].SetLayer(layer)) << at;
            } else if (op == 15) {
                const int32_t t = pick(28);
                const QString v = values[pick(10)];
                ASSERT_EQ(kept[k].EditLayerProperty(t, v), plain[k].EditLayerProperty(t, v)) << at;
                ASSERT_EQ(kept[k].ErrValue(), plain[k].ErrValue()) << at;
            } else if (op == 16) {
                const int32_t t = lxdom::l_CaptionString + pick(24);
                ASSERT_EQ(kept[k].GetLayerProperty(t), plain[k].GetLayerProperty(t)) << at;
            } else if (op == 17) {
                host(pick(7), pick(4), pick(9), pick(256));
            } else if (op == 18) {
                ASSERT_EQ(docs[0].xml(), docs[1].xml()) << at;
            } else if (kept[k].FieldNode() && plain[k].FieldNode()) {
                // The field the cursor stands on, taken out of the document.
                for (const Node &f : {kept[k].FieldNode(), plain[k].FieldNode()})
                    if (Node parent = f.parentNode())
                        parent.removeChild(f);
            }
        }
        ASSERT_EQ(docs[0].xml(), docs[1].xml()) << "seed " << seed;
    }
}

// Lists an instance left to be written are written when it goes.
TEST(LayerLists, WrittenWhenTheInstanceGoes)
{
    msxml::Document doc;
    {
        lxdom::Tproperty p;
        ASSERT_TRUE(p.Initialize());
        ASSERT_TRUE(p.Creat("L/a,b", "F", "O", "A"));
        doc = p.Dom();
        ASSERT_TRUE(p.SetField("1"));
        ASSERT_TRUE(p.EditFieldProperty(lxdom::f_Width, "5"));
    }
    EXPECT_EQ(doc.documentElement().selectSingleNode("Property/L").getAttribute("WidthString").asString(), "2000,5");
}

// --- the table of shapes ---

// Stops the measured child when the work did not do what it should, so the
// shape reports a failure instead of a fast wrong answer.
void require(bool ok)
{
    if (!ok)
        std::_Exit(3);
}

// From the last to the first: a walk from the front passes every earlier
// entry, and the entries' memory is met in the order it was taken, so the
// figures measure the work rather than the processor's caches.
long long fromTheEnd(long long i, long long n) { return n - 1 - i; }

std::shared_ptr<TFilters> filters(long long n)
{
    auto f = std::make_shared<TFilters>();
    f->Initialize();
    for (long long i = 0; i < n; ++i)
        f->Creat("L/a", QString::number(i % 97 == 0 ? 0 : i), "ocx", QString::number(i));
    return f;
}

std::shared_ptr<TFormatCols> codeTable(long long sets, long long cols, long long rows)
{
    auto t = std::make_shared<TFormatCols>();
    t->Initialize();
    for (long long s = 0; s < sets; ++s)
        t->CreateFormatCol(QString::number(s % 89 == 0 ? 0 : s), "", QString::number(s));
    for (long long c = 0; c < cols; ++c)
        t->AddCol(QString::number(c), "");
    for (long long r = 0; r < rows; ++r)
        t->AddRow(QString::number(r), QStringLiteral("名") + QString::number(r));
    return t;
}

struct Shape {
    const char *name;
    long long n;
    qebtest::GrowthMeasure measure;
};

using modeltest::growthOverCopies;

// Sizes stay where the tables are near the processor's caches, as a ratio of
// a size in them to one beyond them measures the memory as well as the work;
// copies of the input make the work long enough to measure there. The
// machine's other work slows a run now and then: each size is taken at its
// best of five.
void expectLinear(const std::vector<Shape> &shapes)
{
    qebtest::GrowthOptions options;
    options.maxN = 2000;
    options.minMillis = 60;
    options.runs = 5;
    for (const Shape &s : shapes) {
        qebtest::Growth g = qebtest::measureGrowth(s.name, s.measure, s.n, options);
        // A burst of other work on the machine can hold one measurement up
        // past the bound; work on a pair of counts fails the second as well.
        if (!g.ok)
            g = qebtest::measureGrowth(std::string(s.name) + " (measured again)", s.measure, s.n, options);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// A property set of one layer of n fields.
std::shared_ptr<lxdom::Tproperty> propertySetOfFields(long long n)
{
    QStringList names;
    for (long long i = 0; i < n; ++i)
        names << "f" + QString::number(i);
    auto p = std::make_shared<lxdom::Tproperty>();
    p->Initialize();
    p->Creat("L/" + names.join(','), "F", "O", "A");
    return p;
}

// The shapes run as four tests, each a test program's entry of its own, so
// that none comes near the time an entry is given on a loaded machine.
TEST(Growth, RecordShapesGrowLinearly)
{
    expectLinear({
        {"records: SetRecordByFilter index() near the end", 2000,
         growthOverCopies<TXmlRecords>(records,
                            [](TXmlRecords &r, long long n) {
                                for (long long k = n - 20; k < n; ++k) {
                                    require(r.SetRecordByFilter("index()=" + QString::number(k)));
                                    require(r.RecordID() == QString::number(k));
                                }
                            })},
        {"records: SetRecordByFilter end()=1", 2000,
         growthOverCopies<TXmlRecords>(records,
                            [](TXmlRecords &r, long long n) {
                                for (int i = 0; i < 20; ++i)
                                    require(r.SetRecordByFilter("end()=1") && r.RecordID() == QString::number(n - 1));
                            })},
        {"records: SetRecord by place over each of n records", 500,
         growthOverCopies<TXmlRecords>(records,
                            [](TXmlRecords &r, long long n) {
                                for (int pass = 0; pass < 4; ++pass)
                                    for (long long k = 0; k < n; ++k) {
                                        const QString place = QString::number(k);
                                        require(r.SetRecord(place, lxdom::QEBBookMark) && r.RecordID() == place);
                                    }
                            })},
        {"records: DelRecord by place marks each of n records", 500,
         growthOverCopies<TXmlRecords>(records,
                            [](TXmlRecords &r, long long n) {
                                for (int pass = 0; pass < 4; ++pass)
                                    for (long long k = 0; k < n; ++k)
                                        require(r.DelRecord(false, QString::number(k), lxdom::QEBBookMark));
                                require(!r.SetRecord(QString::number(n - 1), lxdom::QEBBookMark));
                            })},
        {"records: DelRecord by place removes n records from the middle", 500,
         growthOverCopies<TXmlRecords>(records,
                            [](TXmlRecords &r, long long n) {
                                for (long long i = 0; i < n; ++i)
                                    require(r.DelRecord(true, QString::number((n - i) / 2), lxdom::QEBBookMark));
                                require(r.RecordCount() == 0);
                            },
                            16)},
        {"records: CreatRecords and AddRecord over a schema of n fields", 2000,
         growthOverCopies<QString>([](long long n) {
                            QStringList names;
                            for (long long i = 0; i < n; ++i)
                                names << "f" + QString::number(i);
                            return std::make_shared<QString>(names.join(','));
                        },
                        [](QString &schema, long long n) {
                            TXmlRecords r;
                            r.Initialize();
                            r.setSchemaString(schema);
                            int32_t one = 1;
                            require(r.CreatRecords(one));
                            for (int i = 0; i < 2; ++i)
                                require(r.AddRecord("", "a"));
                            require(r.FieldCount() == n);
                        })},
    });
}

TEST(Growth, FilterAndCodeTableShapesGrowLinearly)
{
    expectLinear({
        {"filters: DelFilter each of n definitions", 500,
         growthOverCopies<TFilters>(filters,
                         [](TFilters &f, long long n) {
                             for (long long i = 0; i < n; ++i) {
                                 const long long k = fromTheEnd(i, n);
                                 require(f.DelFilter(QString::number(k % 97 == 0 ? 0 : k), "ocx", QString::number(k)));
                             }
                             require(!f.Dom().documentElement().hasChildNodes());
                         })},
        {"filters: EditFieldValue of each of n fields of a layer", 500,
         growthOverCopies<TFilters>([](long long n) {
                             QStringList names;
                             for (long long i = 0; i < n; ++i)
                                 names << "f" + QString::number(i);
                             auto f = std::make_shared<TFilters>();
                             f->Initialize();
                             f->Creat("L/" + names.join(','), "form", "ocx", "a");
                             return f;
                         },
                         [](TFilters &f, long long n) {
                             for (long long i = n - 1; i >= 0; --i)
                                 require(f.EditFieldValue("f" + QString::number(i), "v"));
                             require(f.GetFieldValue("f0") == "v");
                         })},
        {"format columns: DelFormatCol each of n sets", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(n, 0, 0); },
                            [](TFormatCols &t, long long n) {
                                require(t.SetFormatCol("0", "0"));
                                for (long long i = 0; i < n; ++i) {
                                    const long long k = fromTheEnd(i, n);
                                    require(t.DelFormatCol(QString::number(k % 89 == 0 ? 0 : k), QString::number(k)));
                                }
                                require(!t.Dom().documentElement().hasChildNodes());
                            })},
        {"format columns: SetRow by identifier over each of n rows", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, 1, n); },
                            [](TFormatCols &t, long long n) {
                                for (int pass = 0; pass < 5; ++pass)
                                    for (long long i = 0; i < n; ++i)
                                        require(t.SetRow(QString::number(fromTheEnd(i, n)), lxdom::vRowID));
                            })},
        {"format columns: SetRow by name over each of n rows", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, 1, n); },
                            [](TFormatCols &t, long long n) {
                                for (int pass = 0; pass < 5; ++pass)
                                    for (long long i = 0; i < n; ++i)
                                        require(t.SetRow(QStringLiteral("名") + QString::number(fromTheEnd(i, n)),
                                                         lxdom::vRowName));
                            })},
        {"format columns: RowIndex after SetRow on each of n rows", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, 1, n); },
                            [](TFormatCols &t, long long n) {
                                for (int pass = 0; pass < 5; ++pass)
                                    for (long long i = 0; i < n; ++i) {
                                        const long long k = fromTheEnd(i, n);
                                        require(t.SetRow(QString::number(k), lxdom::vRowID));
                                        require(t.RowIndex() == k + 1);
                                    }
                            })},
        {"format columns: DelRow each of n rows", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, 1, n); },
                            [](TFormatCols &t, long long n) {
                                for (long long i = 0; i < n; ++i)
                                    require(t.DelRow(QString::number(fromTheEnd(i, n)), lxdom::vRowID));
                                require(t.RowCount() == 0);
                            })},
        {"format columns: GetRowName of each of n rows", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, 1, n); },
                            [](TFormatCols &t, long long n) {
                                for (int pass = 0; pass < 10; ++pass)
                                    for (long long i = 0; i < n; ++i) {
                                        const QString id = QString::number(fromTheEnd(i, n));
                                        require(t.GetRowName(id) == QStringLiteral("名") + id);
                                    }
                            })},
        {"format columns: SetCol over each of n columns", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, n, 0); },
                            [](TFormatCols &t, long long n) {
                                for (int pass = 0; pass < 5; ++pass)
                                    for (long long i = 0; i < n; ++i)
                                        require(t.SetCol(QString::number(fromTheEnd(i, n))));
                            })},
        {"format columns: DelCol each of n columns", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, n, 0); },
                            [](TFormatCols &t, long long n) {
                                for (long long i = 0; i < n; ++i)
                                    require(t.DelCol(QString::number(fromTheEnd(i, n))));
                                require(t.ColCount() == 0);
                            })},
        {"format columns: AddColNodeList of n columns", 500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, n, 0); },
                            [](TFormatCols &t, long long n) {
                                for (int i = 0; i < 16; ++i) {
                                    TFormatCols other;
                                    other.Initialize();
                                    other.CreateFormatCol("T", "", "");
                                    require(other.AddColNodeList(t.ColNodeList()) && other.ColCount() == n);
                                }
                            },
                            1)},
        // A host's loop: an attribute past a row's identifier and name,
        // set through the DOM between lookups, leaves the tables.
        {"format columns: an attribute of some row set through the DOM, then SetRow and RowIndex, on each of n rows",
         500,
         growthOverCopies<TFormatCols>([](long long n) { return codeTable(1, 1, n); },
                            [](TFormatCols &t, long long n) {
                                std::vector<Node> rows =
                                    t.Dom().documentElement().firstChild().firstChild().childNodes().toVector();
                                for (long long i = 0; i < n; ++i) {
                                    const size_t some = size_t(fromTheEnd((3 * i + 1) % n, n));
                                    rows[some].setAttribute("Memo", QString::number(i));
                                    const long long k = fromTheEnd(i, n);
                                    require(t.SetRow(QString::number(k), lxdom::vRowID));
                                    require(t.RowIndex() == k + 1);
                                }
                            })},
    });
}

TEST(Growth, UnitAndFieldShapesGrowLinearly)
{
    expectLinear({
        {"units: AddFieldProperty of n properties", 500,
         growthOverCopies<QStringList>([](long long n) {
                                QStringList names, values;
                                for (long long i = 0; i < n; ++i) {
                                    names << "p" + QString::number(i);
                                    values << QString::number(i);
                                }
                                return std::make_shared<QStringList>(QStringList{names.join('/'), values.join('/')});
                            },
                            [](QStringList &texts, long long n) {
                                for (int i = 0; i < 4; ++i) {
                                    lxdom::TXmlUnit u;
                                    u.Initialize();
                                    u.AddLayer();
                                    u.AddField("f");
                                    require(u.AddFieldProperty(texts[0], texts[1]) && u.FieldPropertyCount() == n);
                                }
                            })},
        {"units: SetField by position over each of n fields", 500,
         growthOverCopies<lxdom::TXmlUnit>([](long long n) {
                                    auto u = std::make_shared<lxdom::TXmlUnit>();
                                    u->Initialize();
                                    u->AddLayer();
                                    for (long long i = 0; i < n; ++i)
                                        u->AddField("f" + QString::number(i));
                                    return u;
                                },
                                [](lxdom::TXmlUnit &u, long long n) {
                                    for (int pass = 0; pass < 20; ++pass)
                                        for (long long i = 0; i < n; ++i)
                                            require(u.SetField(QString::number(i)) && u.FieldNode());
                                })},
        {"units: Delfield by name of each of n fields", 500,
         growthOverCopies<lxdom::TXmlUnit>([](long long n) {
                                    auto u = std::make_shared<lxdom::TXmlUnit>();
                                    u->Initialize();
                                    u->AddLayer();
                                    for (long long i = 0; i < n; ++i)
                                        u->AddField("f" + QString::number(i));
                                    return u;
                                },
                                [](lxdom::TXmlUnit &u, long long n) {
                                    // Fields go before the current one: the last made stands first.
                                    for (long long i = n - 1; i >= 0; --i)
                                        require(u.Delfield("f" + QString::number(i)));
                                })},
        {"property sets: SetField by position over each of n fields", 2000,
         growthOverCopies<lxdom::Tproperty>(propertySetOfFields,
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (long long i = 0; i < n; ++i)
                                         require(p.SetField(QString::number(i)) && p.FieldNode());
                                 })},
        {"property sets: SetField by name over each of n fields", 500,
         growthOverCopies<lxdom::Tproperty>(propertySetOfFields,
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (int pass = 0; pass < 5; ++pass)
                                         for (long long i = 0; i < n; ++i) {
                                             const QString name = "f" + QString::number(fromTheEnd(i, n));
                                             require(p.SetField(name) && p.FieldName() == name);
                                         }
                                 })},
        // Each edit puts off the layer's list, which the lookups leave put off.
        {"property sets: SetField by name and a listed edit on each of n fields", 500,
         growthOverCopies<lxdom::Tproperty>(propertySetOfFields,
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (long long i = 0; i < n; ++i) {
                                         const QString name = "f" + QString::number(fromTheEnd(i, n));
                                         require(p.SetField(name));
                                         require(p.EditFieldProperty(lxdom::f_Width, "900"));
                                     }
                                     require(p.GetLayerProperty(lxdom::l_Widthstring).startsWith("900,900,"));
                                 },
                                 4)},
        // A host's loops: an attribute other than N, set through the DOM
        // between lookups, leaves the fields by name.
        {"property sets: SetField by name, then an attribute set through FieldNode, on each of n fields", 500,
         growthOverCopies<lxdom::Tproperty>(propertySetOfFields,
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (long long i = 0; i < n; ++i) {
                                         require(p.SetField("f" + QString::number(fromTheEnd(i, n))));
                                         p.FieldNode().setAttribute("Width", QString::number(i));
                                     }
                                 })},
        {"property sets: an attribute of some field set through the DOM, then SetField by name, on each of n fields",
         500,
         growthOverCopies<lxdom::Tproperty>(propertySetOfFields,
                                 [](lxdom::Tproperty &p, long long n) {
                                     std::vector<Node> fields =
                                         p.Dom().documentElement().firstChild().firstChild().childNodes().toVector();
                                     for (long long i = 0; i < n; ++i) {
                                         fields[size_t((3 * i + 1) % n)].setAttribute("Caption", QString::number(i));
                                         const QString name = "f" + QString::number(fromTheEnd(i, n));
                                         require(p.SetField(name) && p.FieldName() == name);
                                     }
                                 })},
    });
}

TEST(Growth, PropertySetEditAndSetShapesGrowLinearly)
{
    expectLinear({
        {"property sets: EditFieldProperty of two listed attributes on each of n fields", 2000,
         growthOverCopies<lxdom::Tproperty>(propertySetOfFields,
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (long long i = 0; i < n; ++i) {
                                         require(p.SetField(QString::number(i)));
                                         require(p.EditFieldProperty(lxdom::f_Width, "900"));
                                         require(p.EditFieldProperty(lxdom::f_Caption, "c" + QString::number(i)));
                                     }
                                     require(p.GetLayerProperty(lxdom::l_Widthstring).startsWith("900,900,") &&
                                             p.GetLayerProperty(lxdom::l_CaptionString).endsWith(
                                                 ",c" + QString::number(n - 1)));
                                 },
                                 4)},
        {"property sets: SetProperty over each of n sets", 500,
         growthOverCopies<lxdom::Tproperty>([](long long n) {
                                     auto p = std::make_shared<lxdom::Tproperty>();
                                     p->Initialize();
                                     for (long long i = 0; i < n; ++i)
                                         p->Creat("L/a", "F", "O", QString::number(i));
                                     return p;
                                 },
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (long long i = n - 1; i >= 0; --i)
                                         require(p.SetProperty("F", "O", QString::number(i)));
                                 })},
        {"property sets: DelProperty each of n sets", 2000,
         growthOverCopies<lxdom::Tproperty>([](long long n) {
                                     auto p = std::make_shared<lxdom::Tproperty>();
                                     p->Initialize();
                                     for (long long i = 0; i < n; ++i)
                                         p->Creat("L/a", "F", "O", QString::number(i));
                                     return p;
                                 },
                                 [](lxdom::Tproperty &p, long long n) {
                                     for (long long i = n - 1; i >= 0; --i)
                                         require(p.DelProperty("F", "O", QString::number(i)));
                                     require(p.Body().length() == 0);
                                 },
                                 2)},
    });
}

}  // namespace
