// Documents on disk: written and read in the encoding their declaration
// names, character references for what the encoding cannot hold, files that
// cannot be read or written.
#include "platform/msxml/Dom.h"
#include "platform/testing/TestFiles.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/text/CodePage.h"
#include "platform/vb/testing/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using msxml::Document;

namespace {

// Chinese text, the dash the category lists use (U+2014, A1AA in code page
// 936), a Hangul syllable and an emoji that code page 936 cannot hold.
const QString kText = QStringLiteral("中文—甲 한 😀 & <");

QByteArray readAll(const QString &path)
{
    return qebtest::fileBytes(path);
}

// ASSERT_TRUE inside a void helper returns only from the helper on a failed write, so the calling
// test goes on and fails at its later checks instead.
void writeAll(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(qebtest::writeFileBytes(path, bytes));
}

// Builds a root r that carries kText both as attribute v and as its text, so the & and < of kText
// must be escaped in both places; a null encoding string, tested with isNull, gives a document
// with no declaration at all.
Document withDeclaration(const QString &encoding)
{
    Document d = Document::create();
    const QString decl = encoding.isNull() ? QString() : QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(d.loadXML(decl + QStringLiteral("<r/>")));
    d.documentElement().setAttribute(QStringLiteral("v"), kText);
    d.documentElement().setText(kText);
    return d;
}

// Runs xmllint with the given arguments and returns its standard output; exitCode is -1 when the
// tool is not on the PATH, -2 when it did not end normally, and otherwise its own exit code.
QString xmllint(const QStringList &args, int *exitCode)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty()) {
        *exitCode = -1;
        return QString();
    }
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Encoding, Gb2312IsCodePage936WithReferencesForWhatItCannotHold)
{
    QTemporaryDir dir;
    // A non-ASCII file name, so save and load must also handle such a path.
    const QString path = dir.filePath(QStringLiteral("属性.xml"));
    Document d = withDeclaration(QStringLiteral("GB2312"));
    d.save(path);

    const QByteArray bytes = readAll(path);
    // The declaration is written as the document named it, followed by CR LF, and the root's
    // attribute comes first.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<r v=\""));
    EXPECT_TRUE(bytes.contains(text::toGbk(QStringLiteral("中文—甲 "))));
    EXPECT_TRUE(bytes.contains("\xA1\xAA"));  // the dash
    // The Hangul syllable and the emoji are outside code page 936, so they must appear as
    // hexadecimal character references, and & and < as entities.
    EXPECT_TRUE(bytes.contains("&#xD55C; &#x1F600; &amp; &lt;"));
    // No UTF-8 bytes may leak into a file declared as GB2312.
    EXPECT_FALSE(bytes.contains(QStringLiteral("中").toUtf8()));
    // A lossy encoder that put '?' for each character it could not hold would raise this count
    // above the two in "<?" and "?>".
    EXPECT_EQ(bytes.count('?'), 2);  // those of the declaration: nothing was replaced

    Document back = Document::create();
    ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
    EXPECT_EQ(back.documentElement().text(), kText);
    EXPECT_EQ(back.documentElement().getAttribute(QStringLiteral("v")).asString(), kText);
    // Saving and reloading must reproduce the same serialisation, not just the same text.
    EXPECT_EQ(back.xml(), d.xml());

    // Another XML reader takes the file as well-formed and reads the Chinese
    // text through the declared encoding. (It reads A1AA as strict GB2312,
    // U+2015, where code page 936 has U+2014: only our own reader is asked
    // about the dash.)
    int code = 0;
    xmllint({QStringLiteral("--noout"), path}, &code);
    // A missing tool fails the test rather than skipping it.
    ASSERT_NE(code, -1) << "xmllint is missing: install libxml2-utils (scripts/packages.txt)";
    EXPECT_EQ(code, 0);
    const QString read = xmllint({QStringLiteral("--xpath"), QStringLiteral("string(/r/@v)"), path}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(read.startsWith(QStringLiteral("中文"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("甲 한 😀 & <"))) << read.toStdString();
}

// Each case saves withDeclaration's document under its own file name, checks the leading bytes and
// a required byte run, then reloads it and compares text and serialisation.
TEST(Encoding, EachDeclaredEncodingRoundTrips)
{
    QTemporaryDir dir;
    const struct {
        const char *declared;  // nullptr: no declaration
        QByteArray starts;
        const char *holds;     // bytes the file must contain
    } cases[] = {
        {nullptr, "<r v=\"", "\xe4\xb8\xad\xe6\x96\x87"},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "\xe4\xb8\xad\xe6\x96\x87"},
        {"utf-8", "<?xml", "\xf0\x9f\x98\x80"},
        {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?>", "\xD6\xD0\xCE\xC4"},
        {"UTF-16", QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12), ""},
        {"ISO-8859-1", "<?xml", "&#x4E2D;&#x6587;&#x2014;"},
    };
    // Numbers the files f0.xml, f1.xml and so on, so no case overwrites another.
    int i = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(i++));
        // A null declared pointer becomes a null QString, which withDeclaration turns into no
        // declaration; the first case then expects the file to begin directly at the root.
        Document d = withDeclaration(c.declared ? QString::fromLatin1(c.declared) : QString());
        d.save(path);
        const QByteArray bytes = readAll(path);
        EXPECT_TRUE(bytes.startsWith(c.starts)) << (c.declared ? c.declared : "none");
        EXPECT_TRUE(bytes.contains(c.holds)) << (c.declared ? c.declared : "none");
        Document back = Document::create();
        ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
        EXPECT_EQ(back.documentElement().text(), kText) << (c.declared ? c.declared : "none");
        EXPECT_EQ(back.xml(), d.xml());
    }
}

// These files are written byte for byte, not by save, so the reader is tested against forms that
// save itself does not produce.
TEST(Encoding, FilesInOtherFormsAreRead)
{
    QTemporaryDir dir;
    // The dash is included because code page 936 holds it, so every case, including the gb2312
    // one, must read it back unchanged.
    const QString body = QStringLiteral("<r>中文—</r>");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8 with its mark", "\xEF\xBB\xBF" + body.toUtf8()},
        {"utf16 big-endian with its mark", "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(body))},
        {"utf16 little-endian without a mark", QStringEncoder(QStringConverter::Utf16LE).encode(body)},
        {"gb2312 declared", "<?xml version='1.0' encoding = 'gb2312' ?>\n" + text::toGbk(body)},
    };
    int i = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("in%1.xml").arg(i++));
        writeAll(path, c.bytes);
        Document d = Document::create();
        ASSERT_TRUE(d.load(path)) << c.name << ": " << d.parseError().reason.toStdString();
        EXPECT_EQ(d.documentElement().text(), QStringLiteral("中文—")) << c.name;
        // A successful load leaves error code 0.
        EXPECT_EQ(d.parseError().errorCode, 0);
    }
}

// Every case first loads <before/>, so the check that the document element is null shows that a
// failed load also discards the earlier document.
TEST(Encoding, UnreadableAndUnwritableFilesGiveErrors)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QString path;
        QByteArray bytes;  // written first when not null
        int32_t code;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("missing.xml")), QByteArray(), msxml::err::NotFound},
        {"a folder", dir.path(), QByteArray(), msxml::err::NotFound},
        {"empty name", QString(), QByteArray(), msxml::err::NotFound},
        {"unknown encoding", dir.filePath(QStringLiteral("e1.xml")), "<?xml version=\"1.0\" encoding=\"KOI9-Q\"?><r/>",
         msxml::parse::UnsupportedEncoding},
        {"UTF-16 named in single bytes", dir.filePath(QStringLiteral("e2.xml")), "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>",
         msxml::parse::EncodingSwitch},
        {"bad UTF-8", dir.filePath(QStringLiteral("e3.xml")), "<r>ok\xC3\x28</r>", msxml::parse::InvalidCharacter},
        {"odd UTF-16", dir.filePath(QStringLiteral("e4.xml")), QByteArray("\xFF\xFE<\0r\0/\0>", 9), msxml::parse::InvalidCharacter},
        {"empty file", dir.filePath(QStringLiteral("e5.xml")), "", msxml::parse::MissingRoot},
    };
    for (const auto &c : cases) {
        // The first three cases hold a null QByteArray and write nothing; the "empty file" case
        // holds a non-null empty literal, so an empty file is actually written.
        if (!c.bytes.isNull()) writeAll(c.path, c.bytes);
        Document d = Document::create();
        ASSERT_TRUE(d.loadXML(QStringLiteral("<before/>")));
        EXPECT_FALSE(d.load(c.path)) << c.name;
        EXPECT_EQ(d.parseError().errorCode, c.code) << c.name;
        // The reported url is the path as given, even for a folder or an empty name.
        EXPECT_EQ(d.parseError().url, c.path) << c.name;
        EXPECT_TRUE(d.parseError().reason.endsWith(QStringLiteral("\r\n"))) << c.name;
        EXPECT_TRUE(d.documentElement().isNull()) << c.name;
    }

    // A save that cannot be made raises and leaves the old file as it was.
    Document d = withDeclaration(QStringLiteral("GB2312"));
    // The folder does not exist, so the save is expected to fail with AccessDenied rather than
    // create it.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/x.xml"));
    EXPECT_EQ(errorOf([&] { d.save(nowhere); }), msxml::err::AccessDenied);
    EXPECT_FALSE(QFile::exists(nowhere));

    Document odd = Document::create();
    // loadXML accepts the unknown encoding name because it reads a QString, but save must then
    // encode to it.
    ASSERT_TRUE(odd.loadXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"KOI9-Q\"?><r/>")));
    const QString kept = dir.filePath(QStringLiteral("kept.xml"));
    writeAll(kept, "old");
    // The unknown encoding fails with Fail, and the file written just before must still hold
    // "old".
    EXPECT_EQ(errorOf([&] { odd.save(kept); }), msxml::err::Fail);
    EXPECT_EQ(readAll(kept), "old");

    // A save over an existing file replaces it whole and leaves nothing beside it.
    d.save(kept);
    Document back = Document::create();
    ASSERT_TRUE(back.load(kept));
    EXPECT_EQ(back.xml(), d.xml());
    // Exactly one file name containing "kept" means no temporary or backup file remains beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("kept")).size(), 1);
}
