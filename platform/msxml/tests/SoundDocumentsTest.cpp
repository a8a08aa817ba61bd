// What a document holds always loads again, and other XML readers read it:
// text XML cannot hold and names the declared encoding cannot write are
// refused when they enter; a "GB2312" file holds GB2312 bytes only; the
// declaration stays first; queries and parse errors stay bounded.
#include "platform/msxml/Dom.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/testing/TestFiles.h"
#include "platform/testing/XmlLint.h"
#include "platform/text/CodePage.h"
#include "platform/vb/testing/TestSupport.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using msxml::Document;
using msxml::Node;

namespace {

const QString kDeclared = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><r a=\"1\"><t>x</t><!--c--></r>");

Document declared()
{
    Document d = Document::create();
    EXPECT_TRUE(d.loadXML(kDeclared));
    return d;
}

using qebtest::xmllintNoout;

// Host texts that XML 1.0 cannot hold, each with the position reported.
struct Bad {
    const char *name;
    QString text;
};
std::vector<Bad> badTexts()
{
    return {
        {"NUL", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")},
        {"U+0001", QString(QChar(1))},
        {"vertical tab", QStringLiteral("粘贴\v的")},
        {"form feed", QStringLiteral("a\fb")},
        {"U+001F", QString(QChar(0x1F))},
        {"U+FFFE", QString(QChar(0xFFFE))},
        {"U+FFFF", QStringLiteral("x") + QChar(0xFFFF)},
        {"lone high surrogate", QStringLiteral("a") + QChar(0xD83D)},
        {"lone low surrogate", QChar(0xDE00) + QStringLiteral("a")},
    };
}

}  // namespace

TEST(SoundDocuments, TextXmlCannotHoldIsRefusedWhereItEntersAndNothingChanges)
{
    struct Entry {
        const char *name;
        std::function<void(Document &, const QString &)> put;
    };
    const Entry entries[] = {
        {"setAttribute (new)", [](Document &d, const QString &t) { d.documentElement().setAttribute(QStringLiteral("b"), t); }},
        {"setAttribute (existing)", [](Document &d, const QString &t) { d.documentElement().setAttribute(QStringLiteral("a"), t); }},
        {"attribute text", [](Document &d, const QString &t) { d.documentElement().attributes().item(0).setText(t); }},
        {"attribute value", [](Document &d, const QString &t) { d.documentElement().attributes().item(0).setValue(vb::Variant(t)); }},
        {"element text", [](Document &d, const QString &t) { d.documentElement().firstChild().setText(t); }},
        {"text node", [](Document &d, const QString &t) { d.documentElement().firstChild().firstChild().setText(t); }},
        {"comment", [](Document &d, const QString &t) { d.documentElement().lastChild().setText(t); }},
        {"typed value", [](Document &d, const QString &t) { d.documentElement().firstChild().setNodeTypedValue(vb::Variant(t)); }},
        {"createTextNode", [](Document &d, const QString &t) { d.documentElement().appendChild(d.createTextNode(t)); }},
        {"createComment", [](Document &d, const QString &t) { d.documentElement().appendChild(d.createComment(t)); }},
    };
    for (const Bad &bad : badTexts()) {
        for (const Entry &e : entries) {
            Document d = declared();
            const QString before = d.xml();
            const vb::Error raised = raisedError([&] { e.put(d, bad.text); });
            EXPECT_EQ(raised.number(), msxml::err::Fail) << bad.name << " through " << e.name;
            EXPECT_TRUE(raised.description().contains(QStringLiteral("不能保存在 XML 文档中"))) << raised.description().toStdString();
            EXPECT_EQ(d.xml(), before) << bad.name << " through " << e.name;
        }
    }
    // A comment that would end early is refused too.
    Document d = declared();
    for (const QString &t : {QStringLiteral("a--b"), QStringLiteral("ends-")}) {
        EXPECT_EQ(errorOf([&] { d.createComment(t); }), msxml::err::Fail) << t.toStdString();
        EXPECT_EQ(errorOf([&] { d.documentElement().lastChild().setText(t); }), msxml::err::Fail) << t.toStdString();
    }
    EXPECT_EQ(d.xml(), declared().xml());
}

TEST(SoundDocuments, NamesTheDeclaredEncodingCannotWriteAreRefused)
{
    Document gb = declared();
    const QString before = gb.xml();
    // Hangul is outside code page 936, 堃 outside GB2312: a name cannot be a
    // character reference, so neither can be written in a "GB2312" file.
    for (const QString &name : {QStringLiteral("가격"), QStringLiteral("堃"), QStringLiteral("z:价格\u00C0")}) {
        EXPECT_EQ(errorOf([&] { gb.createElement(name); }), msxml::err::Fail) << name.toStdString();
        EXPECT_EQ(errorOf([&] { gb.createAttribute(name); }), msxml::err::Fail) << name.toStdString();
        EXPECT_EQ(errorOf([&] { gb.documentElement().setAttribute(name, vb::Variant(QStringLiteral("1"))); }),
                  msxml::err::Fail)
            << name.toStdString();
    }
    EXPECT_EQ(gb.xml(), before);
    // GB2312 names are fine there, and every name in a UTF-8 document.
    EXPECT_NO_THROW(gb.documentElement().appendChild(gb.createElement(QStringLiteral("价格"))));
    Document utf8 = Document::create();
    ASSERT_TRUE(utf8.loadXML(QStringLiteral("<r/>")));
    EXPECT_NO_THROW(utf8.documentElement().appendChild(utf8.createElement(QStringLiteral("가격"))));
}

TEST(SoundDocuments, Gb2312FilesHoldGb2312BytesOnlyAndReadBackIdentical)
{
    QTemporaryDir dir;
    // Characters code page 936 has and GB2312 lacks (GBK-only ideographs,
    // the euro, U+2015), one neither has (the no-break space), the dash
    // GB2312 writes as A1 AA, and what XML escapes.
    const QString values[] = {
        QStringLiteral("堃喆"), QStringLiteral("€"), QStringLiteral("\u2015"), QStringLiteral("a\u00A0b"),
        QStringLiteral("—"),     QStringLiteral("\"'"), QStringLiteral("]]>"),   QStringLiteral("<&>"),
        QStringLiteral("\t|\r\n|\n"), QStringLiteral("中文"),
    };
    Document d = declared();
    Node r = d.documentElement();
    int i = 0;
    for (const QString &v : values) {
        Node e = r.appendChild(d.createElement(QStringLiteral("v%1").arg(i)));
        e.setAttribute(QStringLiteral("a"), vb::Variant(v));
        e.setText(v);
        ++i;
    }
    // CDATA that GB2312 cannot hold is written as escaped text; what it can
    // hold stays CDATA.
    Document withCdata = Document::create();
    ASSERT_TRUE(withCdata.loadXML(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><r><c><![CDATA[堃 & €]]></c><d><![CDATA[中 ]]]]><![CDATA[> <]]></d></r>")));

    int n = 0;
    for (Document *doc : {&d, &withCdata}) {
        const QString path = dir.filePath(QStringLiteral("gb%1.xml").arg(n++));
        doc->save(path);
        const QByteArray bytes = qebtest::fileBytes(path);
        // Every byte pair above 0x7F is a GB2312 character.
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            const uint8_t lead = uint8_t(bytes[k]);
            if (lead < 0x80)
                continue;
            ASSERT_LT(k + 1, bytes.size());
            const uint8_t trail = uint8_t(bytes[k + 1]);
            EXPECT_TRUE(lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE)
                << "bytes " << std::hex << int(lead) << " " << int(trail) << " at " << std::dec << k;
            ++k;
        }
        QString said;
        const int lint = xmllintNoout(path, &said);
        ASSERT_NE(lint, -1) << "xmllint is missing (libxml2-utils)";
        EXPECT_EQ(lint, 0) << said.toStdString();
        Document back = Document::create();
        ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
        EXPECT_EQ(back.documentElement().text(), doc->documentElement().text());
    }
    const QByteArray written = qebtest::fileBytes(dir.filePath(QStringLiteral("gb0.xml")));
    EXPECT_TRUE(written.contains("&#x5803;&#x5586;"));
    EXPECT_TRUE(written.contains("&#x20AC;"));
    EXPECT_TRUE(written.contains("\xA1\xAA")) << "the dash stays A1 AA";
    EXPECT_TRUE(qebtest::fileBytes(dir.filePath(QStringLiteral("gb1.xml"))).contains("<c>&#x5803; &amp; &#x20AC;</c>"));
    Document back = Document::create();
    ASSERT_TRUE(back.load(dir.filePath(QStringLiteral("gb0.xml"))));
    i = 0;
    for (const QString &v : values) {
        const Node e = back.documentElement().selectSingleNode(QStringLiteral("v%1").arg(i++));
        EXPECT_EQ(e.getAttribute(QStringLiteral("a")).asString(), v);
        EXPECT_EQ(e.text(), v);
    }
    EXPECT_EQ(back.xml(), d.xml());
}

TEST(SoundDocuments, FilesWrittenBeforeWithCodePage936BytesStillLoad)
{
    // Earlier saves wrote every code page 936 character as its bytes, in
    // names too; such files keep loading.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xml"));
    const QString body = QStringLiteral("<Propertybody><堃 N=\"喆€—\">堃</堃></Propertybody>");
    ASSERT_TRUE(qebtest::writeFileBytes(path, "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n" + text::toGbk(body)));
    Document d = Document::create();
    ASSERT_TRUE(d.load(path)) << d.parseError().reason.toStdString();
    EXPECT_EQ(d.documentElement().firstChild().getAttribute(QStringLiteral("N")).asString(), QStringLiteral("喆€—"));
    // Saving it again cannot write that name in GB2312 and says so; the old
    // file stays as it was.
    const QByteArray old = qebtest::fileBytes(path);
    EXPECT_EQ(errorOf([&] { d.save(path); }), msxml::err::Fail);
    EXPECT_EQ(qebtest::fileBytes(path), old);
}

TEST(SoundDocuments, TheDeclarationStaysFirst)
{
    QTemporaryDir dir;
    // A node inserted before the declaration goes after it.
    Document d = declared();
    d.insertBefore(d.createComment(QStringLiteral("note")), d.firstChild());
    EXPECT_TRUE(d.xml().startsWith(QStringLiteral("<?xml"))) << d.xml().toStdString();
    // A root removed and another put in its place: the declaration still first.
    d.removeChild(d.documentElement());
    Node x = d.createElement(QStringLiteral("x"));
    x.setText(QStringLiteral("1"));
    d.insertBefore(x, d.firstChild());
    EXPECT_TRUE(d.xml().startsWith(QStringLiteral("<?xml"))) << d.xml().toStdString();
    const QString path = dir.filePath(QStringLiteral("d.xml"));
    d.save(path);
    Document back = Document::create();
    ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
    EXPECT_EQ(back.documentElement().text(), QStringLiteral("1"));
    // A declaration cannot go anywhere else.
    const Node declaration = d.firstChild().cloneNode(true);
    EXPECT_EQ(errorOf([&] { d.documentElement().appendChild(declaration); }), msxml::err::Fail);
    EXPECT_EQ(errorOf([&] { d.appendChild(declaration); }), msxml::err::Fail);
}

TEST(SoundDocuments, QueriesStopPastTheirBudget)
{
    // 20,000 nested elements: "//a//a" would list every pair of them.
    Document deep = Document::create();
    ASSERT_TRUE(deep.loadXML(QStringLiteral("<a>").repeated(20000) + QStringLiteral("</a>").repeated(20000)));
    QElapsedTimer clock;
    clock.start();
    const vb::Error e = raisedError([&] { deep.selectNodes(QStringLiteral("//a//a")); });
    EXPECT_EQ(e.number(), msxml::err::Fail);
    EXPECT_TRUE(e.description().startsWith(QStringLiteral("查询所需的步数超过了上限，已停止。"))) << e.description().toStdString();
    EXPECT_LT(clock.elapsed(), 20000);  // a bound, not a timing: without the budget it ran for minutes
    EXPECT_EQ(errorOf([&] { deep.selectSingleNode(QStringLiteral("//a//a[@x='1']")); }), msxml::err::Fail);
    // Ordinary queries on the same document still work.
    EXPECT_EQ(deep.selectNodes(QStringLiteral("//a")).length(), 20000);
    EXPECT_EQ(deep.documentElement().selectNodes(QStringLiteral("a")).length(), 1);
}

TEST(SoundDocuments, AParseErrorsReasonStaysShort)
{
    Document d = Document::create();
    EXPECT_FALSE(d.loadXML(QStringLiteral("<a>").repeated(1 << 20)));
    const msxml::ParseError e = d.parseError();
    EXPECT_LE(e.reason.size(), 240) << e.reason.left(400).toStdString();
    EXPECT_TRUE(e.reason.startsWith(QStringLiteral("The following tags were not closed: a, a,")));
    EXPECT_TRUE(e.reason.endsWith(QStringLiteral("\r\n")));
    EXPECT_LE(e.srcText.size(), 200);
}

TEST(SoundDocuments, TheLoaderRefusesWhatIsNotXmlWithItsPosition)
{
    namespace parse = msxml::parse;
    const struct {
        const char *name;
        QString text;
        int32_t code;
        int32_t linepos;  // where the fault is reported, from 1
    } cases[] = {
        {"&#0;", QStringLiteral("<r>ab&#0;</r>"), parse::InvalidCharacter, 6},
        {"surrogate", QStringLiteral("<r>&#xD800;</r>"), parse::InvalidCharacter, 4},
        {"past U+10FFFF", QStringLiteral("<r a='x&#x110000;'/>"), parse::InvalidCharacter, 8},
        {"too many digits", QStringLiteral("<r>&#99999999999;</r>"), parse::InvalidCharacter, 4},
        {"U+FFFE by reference", QStringLiteral("<r>&#xFFFE;</r>"), parse::InvalidCharacter, 4},
        {"undefined entity", QStringLiteral("<r>a&nbsp;</r>"), parse::BadReference, 5},
        {"undefined entity in an attribute", QStringLiteral("<r a='&foo;'/>"), parse::BadReference, 7},
        {"bare ampersand", QStringLiteral("<r>a & b</r>"), parse::BadReference, 6},
        {"declaration after an instruction", QStringLiteral("<?xml-stylesheet href='s'?><?xml version='1.0'?><r/>"),
         parse::BadDeclaration, 0},
    };
    for (const auto &c : cases) {
        Document d = Document::create();
        EXPECT_FALSE(d.loadXML(c.text)) << c.name;
        EXPECT_EQ(d.parseError().errorCode, c.code) << c.name << ": " << d.parseError().reason.toStdString();
        if (c.linepos) {
            EXPECT_EQ(d.parseError().linepos, c.linepos) << c.name;
        }
        EXPECT_TRUE(d.documentElement().isNull()) << c.name;
    }
    // What stays allowed: the predefined entities and references to any
    // character XML holds; an instruction whose name starts with "xml".
    Document d = Document::create();
    ASSERT_TRUE(d.loadXML(QStringLiteral("<r a='&lt;&amp;&#x1F600;&#13;'>&apos;&quot;&gt;&#20013;</r>")));
    EXPECT_EQ(d.documentElement().getAttribute(QStringLiteral("a")).asString(), QStringLiteral("<&😀\r"));
    EXPECT_EQ(d.documentElement().text(), QStringLiteral("'\">中"));
    ASSERT_TRUE(d.loadXML(QStringLiteral("<?xml-stylesheet href='s'?><r/>")));
    EXPECT_EQ(d.firstChild().nodeName(), QStringLiteral("xml-stylesheet"));
    EXPECT_EQ(d.firstChild().nodeType(), msxml::NodeType::ProcessingInstruction);

    // Files: bytes that are no character of the declared code page, and a
    // character cut off at the end.
    QTemporaryDir dir;
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n";
    const struct {
        const char *name;
        QByteArray bytes;
        int32_t line, linepos;
    } files[] = {
        {"invalid pair", head + "<r>\xD6\xD0\xFF\xFF</r>", 2, 5},
        {"cut at the end", head + "<r>\xD6\xD0</r>\xD6", 2, 9},
        {"instruction naming UTF-16", "<?xml-stylesheet encoding=\"UTF-16\"?><r>\xD6\xD0</r>", 1, 0},
    };
    int n = 0;
    for (const auto &f : files) {
        const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(n++));
        ASSERT_TRUE(qebtest::writeFileBytes(path, f.bytes));
        Document file = Document::create();
        EXPECT_FALSE(file.load(path)) << f.name;
        EXPECT_EQ(file.parseError().errorCode, parse::InvalidCharacter) << f.name << ": " << file.parseError().reason.toStdString();
        EXPECT_EQ(file.parseError().line, f.line) << f.name;
        if (f.linepos) {
            EXPECT_EQ(file.parseError().linepos, f.linepos) << f.name;
        }
    }
}

TEST(SoundDocuments, TextOfBlanksAloneLoadsAgain)
{
    // A value of one tab or a few blanks: a reader drops such text between
    // tags, so it is written as references and comes back.
    QTemporaryDir dir;
    Document d = declared();
    d.documentElement().firstChild().setText(QStringLiteral("\t"));
    d.documentElement().appendChild(d.createElement(QStringLiteral("b"))).setText(QStringLiteral(" \r\n "));
    const QString path = dir.filePath(QStringLiteral("b.xml"));
    d.save(path);
    for (int way = 0; way < 2; ++way) {
        Document back = Document::create();
        ASSERT_TRUE(way == 0 ? back.load(path) : back.loadXML(d.xml()));
        EXPECT_EQ(back.documentElement().firstChild().text(), QStringLiteral("\t")) << way;
        EXPECT_EQ(back.documentElement().lastChild().text(), QStringLiteral(" \r\n ")) << way;
        EXPECT_EQ(back.xml(), d.xml()) << way;
    }
}
