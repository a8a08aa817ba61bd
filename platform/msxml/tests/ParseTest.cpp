// Parsing: what is kept of a document, the errors of malformed ones, and the
// fuzz entry point run over broken copies of real documents.
#include "platform/msxml/Dom.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/text/CodePage.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using msxml::Document;
namespace parse = msxml::parse;

namespace {

// Documents as the data-model classes write them.
const char *const kSamples[] = {
    R"(<?xml version="1.0" encoding="GB2312"?>
<Filterbody><Filter FormName="销售单" OcxName="Grid1" ActionName="查询"><L Name="Head" CaptionString="a,b"><Field N="a" C="编号" V="1"/><Field N="b" C="名称—" V=""/><L Name="Lines" CaptionString="c"><Field N="c" C="" V="5"/></L></L></Filter></Filterbody>
)",
    R"(<?xml version="1.0" encoding="GB2312"?>
<Databody xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema"><z:row B="0" L="0" M="A" I="1" C="甲'乙]"><z:row B="0" L="1" M="D"/></z:row><z:row B="1" L="0" M="" I="2"/></Databody>
)",
    R"(<?xml version="1.0" encoding="GB2312"?>
<Propertybody><Property N="P" Caption="属性" ActionString="a&amp;b" FormName="F" OcxName="O"><L L="0" N="Head" Width="1200"><F N="a" Caption="&#x4E2D;&lt;x&gt;"/><![CDATA[raw ]]> text]]><!-- note --><?pi data?></L></Property></Propertybody>
)",
};

}  // namespace

TEST(Parse, KeepsWhatMsxmlKept)
{
    Document d = Document::create();
    // The text mixes CR LF, tabs and spaces between nodes; only text made wholly of whitespace may
    // be dropped.
    ASSERT_TRUE(d.loadXML(QStringLiteral("<r>\r\n  <a> x </a>\t<b>\n</b>  <!--c-->  <?p q?></r>")));
    const msxml::Node r = d.documentElement();
    EXPECT_EQ(r.childNodes().length(), 4);  // whitespace-only text is gone
    EXPECT_EQ(r.firstChild().text(), " x ");
    // The newline inside b is whitespace-only text, so b has no children and serialises as <b/>.
    EXPECT_FALSE(r.firstChild().nextSibling().hasChildNodes());
    // A processing instruction's target is its nodeName and its data is its text.
    EXPECT_EQ(r.lastChild().nodeName(), "p");
    EXPECT_EQ(r.lastChild().text(), "q");
    // The serialisation ends in CR LF.
    EXPECT_EQ(d.xml(), "<r><a> x </a><b/><!--c--><?p q?></r>\r\n");
    EXPECT_EQ(d.parseError().errorCode, 0);
    // Reloading the same document replaces its content; v mixes hexadecimal and decimal
    // references, and the newline inside w becomes a space.
    ASSERT_TRUE(d.loadXML(QStringLiteral("<a v='&#x2014;&#20013;' w=\"1\n2\"/>")));
    EXPECT_EQ(d.documentElement().getAttribute(QStringLiteral("v")).asString(), "—中");
    EXPECT_EQ(d.documentElement().getAttribute(QStringLiteral("w")).asString(), "1 2");
}

TEST(Parse, TheTextIsReadAsUtf8WhateverItHolds)
{
    Document d = Document::create();
    // A byte order mark is skipped; a lone surrogate anywhere reads as "?".
    QString text = QStringLiteral("\uFEFF<a v=\"x");
    // A high surrogate followed by 'y', a low one with no high before it, and a high one just
    // before '<', none of them forming a valid pair.
    text += QChar(0xD800);
    text += QStringLiteral("y\">1");
    text += QChar(0xDC00);
    text += QChar(0xD83D);
    text += QStringLiteral("</a>");
    ASSERT_TRUE(d.loadXML(text));
    EXPECT_EQ(d.documentElement().getAttribute(QStringLiteral("v")).asString(), "x?y");
    EXPECT_EQ(d.documentElement().text(), "1??");
    // A fault after such text is placed by characters, the mark not counted.
    text.replace(QStringLiteral("</a>"), QStringLiteral("</b>"));
    EXPECT_FALSE(d.loadXML(text));
    EXPECT_EQ(d.parseError().errorCode, parse::EndTagMismatch);
    // Counting from after the mark, with each lone surrogate as one character, position 17 is the
    // b of </b>.
    EXPECT_EQ(d.parseError().linepos, 17);
    // Any mix of one- to four-byte characters and lone surrogates reads as
    // QString::toUtf8 writes it.
    const char16_t pool[] = {u'a', u'Z', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, 0xDC00, 0xD800, u' '};
    // A fixed seed makes the 200 rounds draw the same strings on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        QString v;
        // Strings of 0 to 11 characters from the pool, so valid pairs, lone halves and reversed
        // halves all occur.
        for (int i = int(random() % 12); i > 0; --i) v += QChar(pool[random() % std::size(pool)]);
        ASSERT_TRUE(d.loadXML(QStringLiteral("<a v=\"") + v + QStringLiteral("\"/>")));
        EXPECT_EQ(d.documentElement().getAttribute(QStringLiteral("v")).asString(), QString::fromUtf8(v.toUtf8()));
    }
    // A large document, every row kept.
    QString rows = QStringLiteral("<r>");
    // 20000 rows with non-ASCII attribute values, to check that nothing is lost or truncated in a
    // large input.
    for (int i = 0; i < 20000; ++i) rows += QStringLiteral("<z a=\"中%1\"/>").arg(i);
    rows += QStringLiteral("</r>");
    ASSERT_TRUE(d.loadXML(rows));
    EXPECT_EQ(d.documentElement().childNodes().length(), 20000);
    EXPECT_EQ(d.documentElement().lastChild().getAttribute(QStringLiteral("a")).asString(), "中19999");
}

// Each case loads into a document that first held <before/>, and checks the code, the CR LF ending
// of reason, a position of at least 1, and the empty result.
TEST(Parse, MalformedDocumentsGiveAParseErrorAndAnEmptyDocument)
{
    const struct {
        const char *text;
        int32_t code;
        int32_t line, linepos;  // 0: not checked
    } cases[] = {
        {"", parse::MissingRoot, 1, 1},
        {"  <!-- only a comment -->", parse::MissingRoot, 0, 0},
        {"<a>", parse::UnclosedTags, 0, 0},
        {"<a><b></a>", parse::EndTagMismatch, 0, 0},
        {"<a/><b/>", parse::MultipleRoots, 1, 5},
        {"text<a/>", parse::InvalidAtTopLevel, 0, 0},
        {"<a/>\n\ntail", parse::InvalidAtTopLevel, 3, 1},
        {"<a x='1' x='2'/>", parse::DuplicateAttribute, 0, 0},
        {"<a x/>", parse::BadAttribute, 0, 0},
        {"<a x=1/>", parse::BadAttribute, 0, 0},
        {"<1a/>", parse::BadName, 0, 0},
        {"<a\xe2\x80\x94/>", parse::BadName, 0, 0},
        {"<a>\x01</a>", parse::InvalidCharacter, 0, 0},
        {"<a>&#1;</a>", parse::InvalidCharacter, 0, 0},
        {"<a><!-- open</a>", parse::BadComment, 0, 0},
        {"<a><![CDATA[open</a>", parse::BadCData, 0, 0},
        {"<a><?pi open</a>", parse::BadProcessingInstruction, 0, 0},
        {" <?xml version='1.0'?><a/>", parse::BadDeclaration, 0, 0},
        {"<a/><?xml version='1.0'?>", parse::BadDeclaration, 0, 0},
        {"<?xml version='1.0'?>\n<r>\n  <a>\n</r>", parse::EndTagMismatch, 0, 0},
        // Texts cut short: the fault and its place depend on the text's very
        // last character, read as the parser always read it.
        {"<r><a x=\"1\"", parse::BadName, 1, 11},
        {"<r><a x", parse::BadAttribute, 1, 8},
        {"<r><", parse::BadName, 1, 4},
        {"<r", parse::BadName, 1, 2},
        {"<r x=\"1\" y", parse::BadAttribute, 1, 11},
        {"<r>text", parse::UnclosedTags, 1, 7},
    };
    for (const auto &c : cases) {
        Document d = Document::create();
        ASSERT_TRUE(d.loadXML(QStringLiteral("<before/>")));
        // A node taken from the earlier document is held across the failed load and must stay
        // readable.
        msxml::Node before = d.documentElement();
        EXPECT_FALSE(d.loadXML(QString::fromUtf8(c.text))) << c.text;
        const msxml::ParseError e = d.parseError();
        EXPECT_EQ(e.errorCode, c.code) << c.text << ": " << e.reason.toStdString();
        EXPECT_TRUE(e.reason.endsWith(QStringLiteral("\r\n"))) << c.text;
        EXPECT_GE(e.line, 1) << c.text;
        EXPECT_GE(e.linepos, 1) << c.text;
        if (c.line) {
            EXPECT_EQ(e.line, c.line) << c.text;
            EXPECT_EQ(e.linepos, c.linepos) << c.text;
        }
        EXPECT_TRUE(d.documentElement().isNull()) << c.text;
        // A failed load leaves xml() empty, with no CR LF either.
        EXPECT_EQ(d.xml(), "") << c.text;
        EXPECT_EQ(before.nodeName(), "before");  // a node held from before stays
    }
    Document d = Document::create();
    EXPECT_FALSE(d.loadXML(QStringLiteral("<a>")));
    // The message names each tag left unclosed.
    EXPECT_EQ(d.parseError().reason, "The following tags were not closed: a.\r\n");
    EXPECT_FALSE(d.loadXML(QStringLiteral("<r")));
    EXPECT_EQ(d.parseError().reason, "A name contained an invalid character.\r\n");
    EXPECT_FALSE(d.loadXML(QStringLiteral("<r>\n  <x>\n</r>")));
    EXPECT_EQ(d.parseError().line, 3);
    // srcText is the line where the fault was found, here the third line, "</r>".
    EXPECT_EQ(d.parseError().srcText, "</r>");
}

TEST(Parse, FuzzEntryPointSurvivesBrokenCopiesOfRealDocuments)
{
    QTemporaryDir dir;
    QStringList files;
    // ASSERT_TRUE in a void lambda returns only from the lambda, so a file that cannot be opened
    // is left out of the list instead of aborting the test.
    auto add = [&](const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("%1.xml").arg(files.size()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        files << path;
    };
    std::mt19937 random(12);  // fixed: the same copies every run
    for (const char *sample : kSamples) {
        // The samples are stored as code page 936 bytes, which matches their GB2312 declarations.
        const QByteArray whole = text::toGbk(QString::fromUtf8(sample));
        add(whole);
        // Prefixes every 7 bytes, starting with an empty file at cut 0.
        for (qsizetype cut = 0; cut < whole.size(); cut += 7) add(whole.left(cut));
        // 120 damaged copies per sample, each with 1 to 4 edits: overwrite a byte, delete up to 8
        // bytes, insert one markup character, or duplicate up to 16 bytes from elsewhere in the
        // copy.
        for (int m = 0; m < 120; ++m) {
            QByteArray copy = whole;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const qsizetype at = qsizetype(random() % uint32_t(copy.size()));
                switch (random() % 4) {
                case 0: copy[at] = char(random() % 256); break;
                case 1: copy.remove(at, 1 + qsizetype(random() % 8)); break;
                // The modulus 13 picks one of the 13 characters of the string, never its closing
                // NUL.
                case 2: copy.insert(at, "<>&;'\"]]>/?!="[random() % 13]); break;
                default: copy.insert(at, copy.mid(qsizetype(random() % uint32_t(copy.size())), 16)); break;
                }
                // A deletion can empty the copy, and the next edit's modulo by copy.size() would
                // then divide by zero.
                if (copy.isEmpty()) copy = "<";
            }
            add(copy);
        }
    }
    // Shapes that stress a parser's limits.
    add(QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000));
    // The deep document added just before is at files.size() - 7, because six more files follow
    // it.
    add(QByteArray("<a>").repeated(200000));
    QByteArray wide("<a");
    for (int i = 0; i < 20000; ++i) wide += " x" + QByteArray::number(i) + "='1'";
    add(wide + "/>");
    add("<a>&#0;&#xD800;&#x110000;&#xFFFE;&#99999999999;</a>");
    // The length is given explicitly because the literal holds NUL bytes, which the const char*
    // constructor would stop at.
    add(QByteArray("\xFF\xFE<\0a\0", 6));
    add("\xEF\xBB\xBF");
    add("<?xml version='1.0' encoding='GB2312'?><a>\x81\xFF\x80</a>");

    QProcess fuzz;
    // QEB_MSXML_FUZZ is a program path set at build time; every file is passed to one run of the
    // fuzz entry point.
    fuzz.start(QStringLiteral(QEB_MSXML_FUZZ), files);
    ASSERT_TRUE(fuzz.waitForFinished(240000));
    // Standard error is shown on failure, since any sanitizer report goes there.
    EXPECT_EQ(fuzz.exitStatus(), QProcess::NormalExit) << fuzz.readAllStandardError().toStdString();
    EXPECT_EQ(fuzz.exitCode(), 0);

    // The undamaged samples load; the deep one too, and comes back whole.
    Document d = Document::create();
    // Index 0 is the first undamaged sample and files.size() - 7 is the deeply nested one; the
    // deep one loads last, so xml() below is its output.
    for (qsizetype i : {qsizetype(0), qsizetype(files.size() - 7)}) EXPECT_TRUE(d.load(files[i])) << i;
    // The 199999 outer levels serialise as "<a>" plus "</a>", 7 characters each, the innermost
    // empty element as "<a/>", 4 characters, and a final CR LF, 2 characters.
    EXPECT_EQ(d.xml().size(), 199999 * 7 + 4 + 2);  // "<a/>" inside, CR LF after
}
