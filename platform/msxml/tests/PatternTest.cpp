// Selection patterns: every form the data-model classes write, with values
// that hold quotes and brackets, evaluated on one document; the XPath some
// forms become; the patterns that are refused.
#include "platform/msxml/Dom.h"
#include "platform/msxml/Pattern.h"
#include "platform/vb/testing/TestSupport.h"
#include <QStringList>
#include <gtest/gtest.h>

using msxml::Document;
using msxml::Node;
using msxml::Variables;

namespace {

// Every element a case may select has an id; a case lists the ids it expects.
const char *const kDocument = R"(<?xml version="1.0" encoding="GB2312"?>
<All id="all">
  <Filterbody id="fb">
    <Filter id="f1" FormName="W" OcxName="G" ActionName="Q"/>
    <Filter id="f2" FormName="W']x" OcxName="G" ActionName="Q"/>
    <Filter id="f3" FormName="W" OcxName="G" ActionName="x'] or @id='f1"/>
  </Filterbody>
  <FormatColbody id="fc">
    <Set id="s1" Name="S']" ActionString="A'">
      <Col id="c1" Name="K"><z:row id="r1" I="1" N="x']"/><z:row id="r2" I="2']" N="y"/></Col>
    </Set>
    <Set id="s2" Name="S']" ActionString="B"/>
  </FormatColbody>
  <Databody id="db" xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
    <z:row id="d0" B="0" L="0" M="" I="7" C="a'b]">
      <z:row id="d00" B="0" L="1" M="D" a="1" b="2"/>
      <z:row id="d01" B="1" L="1" M="" c="3"/>
    </z:row>
    <z:row id="d1" B="1" L="0" M="D" I="8"/>
    <z:row id="d2" B="2" L="0" M="A" I="9" a="1" b="2"><z:row id="d20" B="0" L="1" c="3" M="E"/></z:row>
  </Databody>
  <Propertybody id="pb">
    <Property id="p1" FormName="F" OcxName="O" ActionString="A'">
      <L id="l0" L="0" N="Head"><F id="fa" N="a']"/><F id="fbb" N="b"/><L id="l1" L="1" N="Lines"><F id="fcc" N="c"/></L></L>
    </Property>
  </Propertybody>
  <LayerBody id="lb">
    <Head id="h1" w="1']"><Code id="k1" w="5">x'y]</Code><Title id="t1">t</Title><L1 id="h1c"/></Head>
    <Head id="h2" w="2"><Code id="k2" w="5">z</Code></Head>
  </LayerBody>
  <Misc id="mi"><L id="m1" Name="n']"/><Field id="m2" N="f']"/></Misc>
</All>
)";

// Joins the id attribute of each node, in the list's order, with commas; an empty list gives an
// empty string, which is what a case with expected "" compares against.
QString ids(const msxml::NodeList &list)
{
    QStringList out;
    for (const Node &n : list.toVector()) out << n.getAttribute(QStringLiteral("id")).asString();
    return out.join(u',');
}

}  // namespace

// Each case finds its context by id, then checks both selectNodes and selectSingleNode; the single
// node must be the first id of the expected list.
TEST(Pattern, EveryFormTheClassesWriteSelectsByExactValue)
{
    Document d = Document::create();
    // Every case depends on this one document, so a parse failure ends the test and prints the
    // parser's reason.
    ASSERT_TRUE(d.loadXML(QString::fromUtf8(kDocument))) << d.parseError().reason.toStdString();
    // If this value were pasted into the pattern as quoted text, the quote would close and an "or
    // @id='f1'" clause would match f1 too; the case expects only f3, so a bound value must be
    // compared as one whole text.
    const QString hostile = QStringLiteral("x'] or @id='f1");

    struct Case {
        const char *context;  // id of the node the pattern is applied to; "" = the document
        const char *pattern;
        // Values may be texts or numbers: {"v", 1} and {"v", "2"} both appear, and both must match
        // the attribute's text.
        Variables vars;
        const char *expected;  // ids in document order
    };
    // Worked example: from db, z:row[index()=$v] numbers the rows d0, d1, d2 as 0, 1, 2; "2" and
    // the number 2 both select d2, but "02" selects nothing because index() is compared as text;
    // z:row[1] counts from 0 as well and gives d1, and end() gives the last row, d2.
    const Case cases[] = {
        // The root selected by name, from the document.
        {"", "All", {}, "all"},
        {"all", "Filterbody", {}, "fb"},
        // Filter definitions; the lookup spelling has a blank before "=".
        {"fb", "Filter[@FormName=$f and @OcxName=$o and @ActionName=$a]", {{"f", "W"}, {"o", "G"}, {"a", "Q"}}, "f1"},
        {"fb", "Filter[@FormName=$f and @OcxName =$o and @ActionName=$a]", {{"f", "W']x"}, {"o", "G"}, {"a", "Q"}}, "f2"},
        {"fb", "Filter[@FormName=$f and @OcxName =$o and @ActionName=$a]", {{"f", "W"}, {"o", "G"}, {"a", hostile}}, "f3"},
        {"fb", "Filter[@FormName='W'and @OcxName ='G'and @ActionName='Q']", {}, "f1"},
        {"fb", "Filter[@FormName=$f and @OcxName=$o and @ActionName=$a]", {{"f", "W'"}, {"o", "G"}, {"a", "Q"}}, ""},
        // Select-column sets, columns and rows: a blank after "@", $and$.
        {"fc", "*[@ Name=$n $and$ @ ActionString =$a]", {{"n", "S']"}, {"a", "A'"}}, "s1"},
        {"fc", "*[@ Name=$n $and$ @ ActionString =$a]", {{"n", "S']"}, {"a", "B"}}, "s2"},
        {"fc", "*[@ Name=$n]", {{"n", "S']"}}, "s1,s2"},
        {"s1", "*[@ Name=$n]", {{"n", "K"}}, "c1"},
        {"c1", "z:row[@I=$v]", {{"v", "2']"}}, "r2"},
        {"c1", "z:row[@N=$v]", {{"v", "x']"}}, "r1"},
        {"c1", "z:row[@I=$v]", {{"v", 1}}, "r1"},
        // Property sets, layers and fields.
        {"pb", "Property[@FormName=$f and @OcxName=$o and @ActionString=$a]", {{"f", "F"}, {"o", "O"}, {"a", "A'"}}, "p1"},
        {"p1", "L[@N=$v]", {{"v", "Head"}}, "l0"},
        {"p1", "L[@L=$v]", {{"v", "0"}}, "l0"},
        {"l0", "F[@N=$v]", {{"v", "a']"}}, "fa"},
        {"mi", "L[@Name=$v]", {{"v", "n']"}}, "m1"},
        {"mi", "Field[@N=$v]", {{"v", "f']"}}, "m2"},
        {"fa", "//L[@L=$v]", {{"v", "1"}}, "l1"},  // "//" searches the whole document
        {"l0", "//F[@N=$a or @N=$b]", {{"a", "a']"}, {"b", "c"}}, "fa,fcc"},
        // Record sets: index() from 0 among the parent's rows, compared as text.
        {"db", "z:row[@L=0]", {}, "d0,d1,d2"},
        {"db", "z:row[@M!='D']", {}, "d0,d2"},
        {"db", "z:row[index()=$v]", {{"v", "2"}}, "d2"},
        {"db", "z:row[index()=$v]", {{"v", "02"}}, ""},
        {"db", "z:row[index()=$v]", {{"v", 2}}, "d2"},
        {"db", "z:row[index()='0']", {}, "d0"},
        {"db", "z:row[@I=$v]", {{"v", "8"}}, "d1"},
        {"db", "z:row[@C=$v]", {{"v", "a'b]"}}, "d0"},
        {"d0", "z:row[@M!='D' and index()>$b]", {{"b", "0"}}, "d01"},
        {"db", "z:row[index()=$v and @M!='D']", {{"v", "1"}}, ""},
        {"db", "z:row[index()=$v and @M!='D']", {{"v", "2"}}, "d2"},
        {"db", "z:row[@I=$v and @M!='D']", {{"v", "9"}}, "d2"},
        {"db", "z:row[@C=$v and @M!='D']", {{"v", "a'b]"}}, "d0"},
        {"db", "//z:row[@B=$p0]/z:row[@B=$p1]", {{"p0", "0"}, {"p1", "1"}}, "d01"},
        {"d01", "//z:row[@a=$v1 and @b=$v2 and @M!='D']/z:row[@c=$v3 and @M!='D']", {{"v1", "1"}, {"v2", "2"}, {"v3", "3"}}, "d20"},
        {"db", "//z:row[index()=$v and @M!='D']", {{"v", "1"}}, "d01"},
        {"db", "//z:row[@M='D' or @M='A' or @M='E']", {}, "d00,d1,d2,d20"},
        {"db", "z:row[@a=$a and @M!='D']", {{"a", "1"}}, "d2"},
        {"db", "z:row[1]", {}, "d1"},
        {"db", "z:row[end()]", {}, "d2"},
        // Layered units.
        {"all", "LayerBody", {}, "lb"},
        {"h1", "//LayerBody", {}, "lb"},
        {"h1", "Code", {}, "k1"},
        {"h1", "*[nodeName='x']", {}, ""},
        {"lb", "*[nodeName()=$v]", {{"v", "Head"}}, "h1,h2"},
        {"h1", "*[nodeName()!=$v]", {{"v", "L1"}}, "k1,t1"},
        {"k1", "//Head", {}, "h1,h2"},
        {"lb", "//Head[@w=$v0] [@id=$v1] ", {{"v0", "1']"}, {"v1", "h1"}}, "h1"},
        {"lb", "//Head/Code[@w=$v]", {{"v", "5"}}, "k1,k2"},
        {"h1", "Code[text()=$v]", {{"v", "x'y]"}}, "k1"},
        {"lb", "//Head/*[@w=$v]", {{"v", "5"}}, "k1,k2"},
        {"lb", "//Head/Code", {}, "k1,k2"},
        {"lb", "Head[Code $eq$ 'z'] | Head[@w $ge$ 1]", {}, "h2"},
    };
    // The cases share the document and bind no state across iterations, so their order does not
    // matter.
    for (const Case &c : cases) {
        const QString where = QString::fromUtf8(c.context);
        // An empty context means the document node itself; any other context is looked up with a
        // pattern and a bound variable, so that lookup form must work before a case can run.
        const Node context = where.isEmpty() ? Node(d) : d.selectSingleNode(QStringLiteral("//*[@id=$id]"), {{"id", where}});
        // A missing id is a mistake in the table, not in the selection, so it ends the test.
        ASSERT_FALSE(context.isNull()) << c.context;
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString expected = QString::fromUtf8(c.expected);
        // Compared with the ids joined in document order, so both the set and the order of the
        // selection are checked.
        EXPECT_EQ(ids(context.selectNodes(pattern, c.vars)), expected) << c.pattern;
        const Node first = context.selectSingleNode(pattern, c.vars);
        // section() keeps the text before the first comma, e.g. "h1,h2" gives "h1"; when nothing
        // matches, a null node maps to an empty QString and the expected "" also gives an empty
        // section, so the two agree.
        EXPECT_EQ(first.isNull() ? QString() : first.getAttribute(QStringLiteral("id")).asString(), expected.section(u',', 0, 0))
            << c.pattern;
    }
}

// translatePattern rewrites a pattern to XPath text for a given PositionForm; OnePass reads
// positions from position() and last(), Counted counts siblings, e.g. "z:row[2]" becomes
// position()=2+1 or count(preceding-sibling::z:row)=2.
TEST(Pattern, TranslatesToXPath)
{
    using msxml::PositionForm;
    const struct {
        const char *pattern;
        const char *xpath;
        // Rows that do not name a form use OnePass; only the Counted rows override it.
        PositionForm form = PositionForm::OnePass;
    } cases[] = {
        {"*[@ Name='a' $and$ @ ActionString ='b']", "*[@Name='a' and @ActionString='b']"},
        {"Filter[@FormName='V'and @OcxName ='V']", "Filter[@FormName='V' and @OcxName='V']"},
        // Positions from the step's own walk; counted where it cannot give them.
        {"z:row[index()='2' and @M!='D']", "z:row[string(position()-1)='2' and @M!='D']"},
        {"*[index()>3]", "*[string(position()-1)>3]"},
        {"z:row[2]", "z:row[position()=2+1]"},
        {"x[end()]", "x[(position()=last())]"},
        {"a[@x][ @y ][2][end()]", "a[position()=2+1][@x][@y][(count(following-sibling::a)=0)]"},
        {"a[index()>1][b[@c][0]]", "a[string(position()-1)>1][b[position()=0+1][@c]]"},
        // A number, or what may be one, is a position test in its place: what follows is counted.
        {"a[(1)][end()]", "a[(1)][(count(following-sibling::a)=0)]"},
        {"a[@x][1.0][index()>1]", "a[@x][1.0][string(count(preceding-sibling::a))>1]"},
        {"a[$v][0]", "a[$v][count(preceding-sibling::a)=0]"},
        {"a['t'][@x=1 or @y][(@z)][end()]", "a[(position()=last())]['t'][@x=1 or @y][(@z)]"},
        {"z:row[index()='2' and @M!='D']", "z:row[string(count(preceding-sibling::z:row))='2' and @M!='D']",
         PositionForm::Counted},
        {"*[index()>3]", "*[string(count(preceding-sibling::*))>3]", PositionForm::Counted},
        {"z:row[2]", "z:row[count(preceding-sibling::z:row)=2]", PositionForm::Counted},
        {"x[end()]", "x[(count(following-sibling::x)=0)]", PositionForm::Counted},
        {"*[nodeName()!='B']", "*[name()!='B']"},
        {"a[value() $ne$ \"q\"]", "a[string(.)!=\"q\"]"},
        {"//a/b[@c=$v] [@d=$w] ", "//a/b[@c=$v][@d=$w]"},
        {"/a/pi()", "/a/processing-instruction()"},
        {"../*[@a $lt$ -1.5 $or$ @a $gt$ .5]", "../*[@a<-1.5 or @a>.5]"},
        {"列[@名='值']", "列[@名='值']"},
    };
    // The output is compared as exact text, so spacing counts: "$and$" must become " and ", the
    // blank after "@" must go, and two predicates separated by blanks must be joined with no blank
    // between them.
    for (const auto &c : cases)
        EXPECT_EQ(msxml::translatePattern(QString::fromUtf8(c.pattern), c.form), QString::fromUtf8(c.xpath)) << c.pattern;
}

// Each bad pattern must raise a vb::Error with number msxml::err::Fail and a non-empty
// description, not return an empty list.
TEST(Pattern, RefusesWhatIsNoSelectionPattern)
{
    Document d = Document::create();
    // A minimal document; the refusals come from the pattern text, or from a variable it names,
    // rather than from what the document holds.
    ASSERT_TRUE(d.loadXML(QStringLiteral("<r><a b='1'/></r>")));
    // The list covers the empty pattern, unbalanced brackets and quotes, axes, functions outside
    // the allowed set, unknown $...$ operators, an unnamed or unbound variable, a predicate on an
    // attribute step, bare expressions and literals, and malformed names.
    const char *const bad[] = {
        "", "a[", "a]", "@", "a['x]", "a::b", "ancestor::a", "count(a)", "a[count(b)=1]",
        "a[$not$ @b]", "a[@b $ieq$ 'x']", "a[@b $all$ 'x']", "a!b", "a[@b=$]", "r/@b[index()=0]",
        "a[@b=$undefined]", "1+1", "'text'", "a:", "#a",
    };
    for (const char *p : bad) {
        // The lambda's raised error is captured so that its number and description can be checked.
        const vb::Error e = raisedError([&] { d.selectNodes(QString::fromUtf8(p)); });
        EXPECT_EQ(e.number(), msxml::err::Fail) << p;
        EXPECT_FALSE(e.description().isEmpty()) << p;
    }
    // A Null value has no text.
    EXPECT_EQ(errorOf([&] { d.selectNodes(QStringLiteral("r[@b=$v]"), {{"v", vb::Variant::null()}}); }),
              vb::err::InvalidUseOfNull);
}

// Elements made with createElement but never appended to the document form trees of their own, and
// "//" from such a node searches only that tree.
TEST(Pattern, DetachedNodesSeeOnlyTheirOwnSubtree)
{
    Document d = Document::create();
    ASSERT_TRUE(d.loadXML(QStringLiteral("<r><x id='live'/></r>")));
    Node one = d.createElement(QStringLiteral("one"));
    one.appendChild(d.createElement(QStringLiteral("x")));
    Node two = d.createElement(QStringLiteral("two"));
    two.appendChild(d.createElement(QStringLiteral("x")));
    // Only the x appended to one is found, not the document's x or the x under two.
    EXPECT_EQ(one.selectNodes(QStringLiteral("//x")).length(), 1);
    // The found x must be the very child appended to one, compared as a node.
    EXPECT_EQ(one.selectSingleNode(QStringLiteral("//x")).parentNode(), one);
    // From the document, "//" finds only the live x; the x under one and the x under two are not
    // reached.
    EXPECT_EQ(d.selectNodes(QStringLiteral("//x")).length(), 1);
    // One detached tree cannot reach another, so two stays invisible from one.
    EXPECT_TRUE(one.selectSingleNode(QStringLiteral("//two")).isNull());
}
