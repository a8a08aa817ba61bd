// Documents the classes write: saved in the declared code page, read back by
// the classes with every character, and well-formed for other XML tools
// (xmllint), which read the Chinese text through the declared encoding.
#include "platform/text/CodePage.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/testing/TestSupport.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lxdom::TFilters;
using lxdom::TFormatCols;

namespace {

// Texts with a dash and a character that code page 936 lacks (written as a
// character reference), and text that other tools must read back.
const QString kDashed = QStringLiteral("标题—甲");
// A character beyond the Basic Multilingual Plane, held in the QString as a surrogate pair; the
// saved filters file must carry it as the single reference "&#x1F600;" that the first test looks
// for.
const QString kOutside = QStringLiteral("乙\U0001F600");
const QString kPlainChinese = QStringLiteral("销售单");

struct Lint {
    int exitCode = -1;
    QString errors;
    QString utf8Text;  // the document as xmllint reads it, re-encoded in UTF-8
};

// Runs the tool twice on one file. The --noout run gives the exit code and the error text; the
// --encode run captures the whole document re-encoded, so the test can see how the tool decoded
// the declared encoding.
Lint xmllint(const QString &path)
{
    Lint result;
    QProcess check;
    check.start(QStringLiteral(QEB_XMLLINT), {QStringLiteral("--noout"), path});
    check.waitForFinished();
    result.exitCode = check.exitCode();
    result.errors = QString::fromUtf8(check.readAllStandardError());
    QProcess reread;
    reread.start(QStringLiteral(QEB_XMLLINT), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), path});
    reread.waitForFinished();
    // Standard output is decoded as UTF-8 because the run above asked xmllint for that encoding.
    result.utf8Text = QString::fromUtf8(reread.readAllStandardOutput());
    return result;
}

QByteArray fileBytes(const QString &path)
{
    return qebtest::fileBytes(path);
}

// Each test gets its own fixture, so saved files go into a fresh temporary directory that is
// removed with it.
class SavedDocuments : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QString saveFilters()
    {
        TFilters f;
        EXPECT_TRUE(f.Initialize());
        // Later reads expect field 名称's Caption to be kDashed and field x of layer 明细 to hold
        // kOutside. The apostrophe in "Grid'1" also puts a quote character into the saved keys.
        EXPECT_TRUE(f.Creat(QStringLiteral("表头/编号,名称/代码,%1|明细/x//%2").arg(kDashed, kOutside), kPlainChinese,
                            QStringLiteral("Grid'1"), QStringLiteral("查询")));
        const QString p = path(QStringLiteral("过滤.xml"));
        f.Dom().save(p);
        return p;
    }
    QString saveFormatCols()
    {
        TFormatCols t;
        EXPECT_TRUE(t.Initialize());
        EXPECT_TRUE(t.CreateFormatCol(kPlainChinese, QStringLiteral("标题"), QStringLiteral("a")));
        EXPECT_TRUE(t.AddCol(QStringLiteral("C"), QStringLiteral("列")));
        EXPECT_TRUE(t.AddRow(QStringLiteral("1"), kDashed));
        EXPECT_TRUE(t.AddRow(QStringLiteral("2"), kOutside));
        const QString p = path(QStringLiteral("代码.xml"));
        t.Dom().save(p);
        return p;
    }
};

}  // namespace

TEST_F(SavedDocuments, AreWrittenInTheDeclaredCodePageAndReadBackWhole)
{
    const QString filtersPath = saveFilters();
    const QByteArray bytes = fileBytes(filtersPath);
    // The raw bytes are compared from the very start, so the declaration must come first in the
    // file, with no byte-order mark before it.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>")) << bytes.left(60).toStdString();
    // Finding the encoded byte run shows the dash was stored as code page bytes rather than as a
    // character reference.
    EXPECT_TRUE(bytes.contains(text::toGbk(kDashed))) << "code page 936, the dash included";
    EXPECT_TRUE(bytes.contains("&#x1F600;"));

    // The document is loaded from the file and attached with setDom, so every value checked below
    // comes from the saved bytes, not from the writer's DOM in memory.
    msxml::Document loaded = msxml::Document::create();
    ASSERT_TRUE(loaded.load(filtersPath));
    TFilters f;
    f.setDom(loaded);
    ASSERT_TRUE(f.SetFilter(kPlainChinese, QStringLiteral("Grid'1"), QStringLiteral("查询")));
    EXPECT_EQ(f.GetFieldProperty(QStringLiteral("名称"), QStringLiteral("Caption")), kDashed);
    ASSERT_TRUE(f.SetLayer(QStringLiteral("明细")));
    EXPECT_EQ(f.GetFieldValue(QStringLiteral("x")), kOutside);

    msxml::Document codes = msxml::Document::create();
    ASSERT_TRUE(codes.load(saveFormatCols()));
    TFormatCols t;
    t.setDom(codes);
    ASSERT_TRUE(t.SetFormatCol(kPlainChinese, QStringLiteral("a")));
    EXPECT_EQ(t.GetRowName(QStringLiteral("1")), kDashed);
    // The lookup runs in reverse, from name to identifier, so both attributes of the row are
    // checked.
    EXPECT_EQ(t.GetRowID(kOutside), QStringLiteral("2"));
}

TEST_F(SavedDocuments, AreWellFormedForXmllint)
{
    if (QStringLiteral(QEB_XMLLINT).isEmpty())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    struct Case {
        const char *name;
        QString path;
        bool namespaceComplaints;  // the empty "z" prefix binding of the rows
    };
    const Case cases[] = {
        {"filters", saveFilters(), false},
        {"code tables", saveFormatCols(), true},
    };
    for (const Case &c : cases) {
        const Lint lint = xmllint(c.path);
        EXPECT_EQ(lint.exitCode, 0) << c.name << ": " << lint.errors.toStdString();
        // The exit code must still be 0 here. Only lines containing " error " are checked, and
        // each of them must be a namespace error.
        if (c.namespaceComplaints) {
            for (const QString &line : lint.errors.split(QLatin1Char('\n'))) {
                if (line.contains(QStringLiteral(" error "))) {
                    EXPECT_TRUE(line.contains(QStringLiteral("namespace error"))) << line.toStdString();
                }
            }
        } else {
            EXPECT_EQ(lint.errors, QString()) << c.name;
        }
        // xmllint reads the declared "GB2312" through its own converter; the
        // Chinese text comes back as written.
        EXPECT_TRUE(lint.utf8Text.contains(kPlainChinese)) << c.name << ": " << lint.utf8Text.toStdString();
        // In the filters file this text comes from kDashed; in the code table it comes from the
        // set's title and from kDashed.
        EXPECT_TRUE(lint.utf8Text.contains(QStringLiteral("标题"))) << c.name;
    }
}
