// The e-mail file: the whole file against a golden file, read by Python's
// email package, the header kept to one Subject, parts that content cannot
// forge, long lines and their encoding, two sends, the failures that must
// leave the old file and open nothing, and an opener that fails.
#include "HtmlFixtures.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report_core/WorkFolder.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include "platform/win32/Shell.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace greport;
using namespace htmltest;

namespace {

// A small report: a grid in the System font with a cell in Courier New and a
// number with thousands separators.
std::unique_ptr<grid::GridModel> mailGrid(const QString &extra = QString())
{
    auto g = std::make_unique<grid::GridModel>();
    g->setRows(3);
    g->setCols(2);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setColWidth(0, 2000);
    g->setColWidth(1, 2000);
    g->setFontName(QStringLiteral("System"));
    g->setTextMatrix(0, 0, QStringLiteral("品名"));
    g->setTextMatrix(0, 1, QStringLiteral("金额"));
    g->setTextMatrix(1, 0, QStringLiteral("钢材, 一级"));
    g->setTextMatrix(1, 1, QStringLiteral("12,345.60"));
    grid::CellFont courier = g->Font();
    courier.name = QStringLiteral("Courier New");
    g->setCellFont(2, 0, 2, 0, courier);
    g->setTextMatrix(2, 0, extra.isEmpty() ? QStringLiteral("  空格") : extra);
    g->setTextMatrix(2, 1, QStringLiteral("\"引号\""));
    return g;
}

// What the send tools do: the page into the work folder, then the mail.
void send(const QString &caption, const QString &extra = QString())
{
    RS().ReportCaption = caption;
    RS().DateString = QStringLiteral("2024-05-06");
    auto g = mailGrid(extra);
    ExportRptHtml(MailPageFile(), nullptr, g.get(), nullptr, false, true);
    SendRptMail();
}

// One column of 3,000 twips without fixed rows or columns: the cells, then
// one row more, left empty.
void fillColumn(grid::GridModel &g, const QStringList &cells)
{
    g.setRows(int(cells.size()) + 1);
    g.setCols(1);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setColWidth(0, 3000);
    for (int r = 0; r < cells.size(); ++r) g.setTextMatrix(r, 0, cells[r]);
}

QJsonObject readMail()
{
    int code = -1;
    const QByteArray out = runPython(QStringLiteral("read_mail.py"), {MailFile()}, &code);
    EXPECT_EQ(code, 0);
    return QJsonDocument::fromJson(out).object();
}

void expectNoDefects(const QJsonObject &mail)
{
    for (const QJsonValue &part : mail[QStringLiteral("defects")].toArray())
        EXPECT_TRUE(part.toArray().isEmpty()) << QJsonDocument(mail[QStringLiteral("defects")].toArray()).toJson().toStdString();
}

TEST(MailFile, GoldenFileAndOpened)
{
    TestPlatform platform;
    send(QStringLiteral("销售月报"));
    EXPECT_EQ(QFileInfo(MailPageFile()).fileName(), QStringLiteral("销售月报.htm"));
    EXPECT_TRUE(MailFile().startsWith(privateWorkFolder()));
    expectGolden(MailFile(), QStringLiteral("Report.eml"));
    EXPECT_EQ(platform.opened, QStringList{MailFile()});
}

TEST(MailFile, PythonReadsTheMessageWithoutDefects)
{
    TestPlatform platform;
    send(QStringLiteral("销售月报 <b>&"));
    const QJsonObject mail = readMail();
    expectNoDefects(mail);
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("销售月报 <b>&"));
    EXPECT_EQ(mail[QStringLiteral("to")].toString(), QString());
    EXPECT_EQ(mail[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/related"));
    EXPECT_EQ(mail[QStringLiteral("parts")].toInt(), 2);
    EXPECT_EQ(mail[QStringLiteral("charset")].toString(), QStringLiteral("gb2312"));
    EXPECT_EQ(mail[QStringLiteral("cte")].toString(), QStringLiteral("8bit"));
    const QString html = mail[QStringLiteral("html")].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("12,345.60")));
    EXPECT_TRUE(html.contains(QStringLiteral("钢材, 一级")));
    EXPECT_TRUE(html.contains(QStringLiteral("\"引号\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<FONT FACE=\"Courier New\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td><FONT SIZE=1>")));
    EXPECT_FALSE(html.contains(QStringLiteral("System")));
    EXPECT_TRUE(html.contains(QStringLiteral("销售月报 &lt;b&gt;&amp;")));
    EXPECT_TRUE(html.contains(QStringLiteral(".font11{font-size: 11pt ; line-height:15pt;}")));
    EXPECT_FALSE(html.contains(QStringLiteral("<BODY>")));
    EXPECT_FALSE(html.contains(QStringLiteral("</HTML>")));
}

TEST(MailFile, ACaptionCannotAddHeaders)
{
    TestPlatform platform;
    send(QStringLiteral("Report\r\nBcc: x@example.com"));
    const QJsonObject mail = readMail();
    expectNoDefects(mail);
    EXPECT_EQ(mail[QStringLiteral("subject_lines")].toInt(), 1);
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("ReportBcc: x@example.com"));
    for (const QJsonValue &name : mail[QStringLiteral("header_names")].toArray())
        EXPECT_NE(name.toString().toLower(), QStringLiteral("bcc"));
    EXPECT_TRUE(qebtest::fileBytes(MailFile()).contains("\r\nSubject: ReportBcc: x@example.com\r\nMIME-Version: 1.0\r\n"));
}

TEST(MailFile, LongLinesGoQuotedPrintable)
{
    TestPlatform platform;
    const QString longText = QString(700, QChar(u'长')) + QStringLiteral("= end ");  // 1,406 bytes in one cell
    send(QStringLiteral("长行"), longText);
    const QByteArray raw = qebtest::fileBytes(MailFile());
    EXPECT_TRUE(raw.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    for (const QByteArray &line : raw.split('\n')) EXPECT_LE(line.size(), 78);
    const QJsonObject mail = readMail();
    expectNoDefects(mail);
    const QString html = mail[QStringLiteral("html")].toString();
    EXPECT_TRUE(html.contains(longText.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\""))));
    EXPECT_TRUE(html.contains(QStringLiteral("12,345.60")));
}

TEST(MailFile, TwoSendsOverwriteOneFile)
{
    TestPlatform platform;
    send(QStringLiteral("第一"));
    send(QStringLiteral("第二"));
    EXPECT_EQ(platform.opened, (QStringList{MailFile(), MailFile()}));
    const QJsonObject mail = readMail();
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("第二"));
    // Only the two pages and the mail: no new files left behind.
    const QStringList files = QDir(privateWorkFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_TRUE(files.contains(QStringLiteral("Report.eml")));
    for (const QString &f : files) EXPECT_FALSE(f.endsWith(QStringLiteral(".tmp"))) << f.toStdString();
}

TEST(MailFile, FailuresLeaveTheOldFileAndOpenNothing)
{
    TestPlatform platform;
    send(QStringLiteral("旧邮件"));
    const QByteArray old = qebtest::fileBytes(MailFile());
    platform.opened.clear();

    // The page is missing.
    RS().ReportCaption = QStringLiteral("没有网页");
    QFile::remove(MailPageFile());
    try {
        SendRptMail();
        FAIL() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::FileNotFound);
        EXPECT_TRUE(e.description().contains(MailPageFile())) << e.description().toStdString();
    }
    EXPECT_EQ(qebtest::fileBytes(MailFile()), old);

    // The work folder cannot be written (a mode a root test ignores), and the
    // disk fills up while the mail is written.
    const QByteArray folder = QFile::encodeName(privateWorkFolder());
    ::chmod(folder.constData(), 0500);
    if (::geteuid() != 0) {
        try {
            WriteMailFile(QStringLiteral("<p>新</p>"));
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), vb::err::PermissionDenied);
            EXPECT_TRUE(e.description().contains(QStringLiteral("Report.eml"))) << e.description().toStdString();
        }
    }
    ::chmod(folder.constData(), 0700);
    {
        FileSizeLimit limit(500);
        try {
            WriteMailFile(QStringLiteral("<p>新</p>"));
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_TRUE(e.description().contains(MailFile())) << e.description().toStdString();
        }
    }
    EXPECT_EQ(qebtest::fileBytes(MailFile()), old);
    EXPECT_TRUE(platform.opened.isEmpty());
}

// Texts that hold the boundary, on a line of their own or not, as the
// closing delimiter, with CR LF and "--", in cells, the caption and the date,
// in a message sent 8bit and in one sent quoted-printable: each is one
// message with one HTML part holding every cell.
TEST(MailFile, ContentCannotForgeTheParts)
{
    TestPlatform platform;
    const QString boundary = QStringLiteral("------------varnoke html maker");
    const QStringList cells = {QStringLiteral("前\r\n--") + boundary + QStringLiteral("\r\n后"),
                               QStringLiteral("--") + boundary + QStringLiteral("--"),
                               QStringLiteral("\r\n--\r\n\r\n--"),
                               QStringLiteral("--") + boundary + QStringLiteral("\r\nContent-Type: text/plain\r\n\r\n伪造"),
                               QStringLiteral("末格")};
    const struct {
        const char *name;
        QString longCell;  // a line past 998 bytes makes the part quoted-printable
        const char *cte;
    } cases[] = {
        {"8bit", QStringLiteral("短"), "8bit"},
        {"quoted-printable", QString(600, QChar(u'长')) + QStringLiteral("\r\n--") + boundary, "quoted-printable"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RS().ReportCaption = QStringLiteral("月报\r\n--") + boundary + QStringLiteral("\r\n");
        RS().DateString = QStringLiteral("\r\n--") + boundary + QStringLiteral("--\r\n2024-05-06");
        grid::GridModel g;
        fillColumn(g, cells);
        g.setTextMatrix(int(cells.size()), 0, c.longCell);
        ExportRptHtml(MailPageFile(), nullptr, &g, nullptr, false, true);
        SendRptMail();
        const QByteArray first = qebtest::fileBytes(MailFile());
        QFile::remove(testFile(QStringLiteral("forged-%1.eml").arg(QLatin1String(c.name))));
        QFile::copy(MailFile(), testFile(QStringLiteral("forged-%1.eml").arg(QLatin1String(c.name))));

        const QJsonObject mail = readMail();
        expectNoDefects(mail);
        EXPECT_EQ(mail[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/related"));
        EXPECT_EQ(mail[QStringLiteral("parts")].toInt(), 2);
        EXPECT_EQ(mail[QStringLiteral("cte")].toString(), QLatin1String(c.cte));
        const QStringList headers = {"To", "Subject", "MIME-Version", "Content-Type", "Status",
                                     "X-Priority", "X-MSMail-Priority", "X-Unsent", "X-MimeOLE"};
        QStringList names;
        for (const QJsonValue &name : mail[QStringLiteral("header_names")].toArray()) names << name.toString();
        EXPECT_EQ(names, headers);
        QString html = mail[QStringLiteral("html")].toString();
        html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (QString cell : cells + QStringList{c.longCell, RS().DateString}) {
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            EXPECT_TRUE(html.contains(cell)) << cell.toStdString();
        }
        EXPECT_TRUE(html.trimmed().endsWith(QStringLiteral("</table>\n</body>\n</html>"))) << html.right(40).toStdString();
        EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("月报--") + boundary);

        // The boundary is new to this message, and the same for the same page.
        EXPECT_FALSE(first.contains("boundary=\"------------varnoke html maker\""));
        SendRptMail();
        EXPECT_EQ(qebtest::fileBytes(MailFile()), first);
    }
}

// The encoder's edges: a line filling the 76 characters stays whole, one
// character more breaks softly at the limit, and an escape never splits.
TEST(MailFile, QuotedPrintableLinesEndAtTheLimit)
{
    const QByteArray a73(73, 'a'), a74(74, 'a'), a75(75, 'a'), a76(76, 'a');
    const struct {
        QByteArray line;
        QByteArray encoded;
    } cases[] = {
        {QByteArray(), QByteArray()},
        {"a b\t=", "a b\t=3D"},
        {"end \t", "end =09"},
        {"end  ", "end =20"},  // only the last blank is encoded
        {a76, a76},
        {a75 + "bc", a75 + "=\r\nbc"},
        {a73 + "=", a73 + "=3D"},                     // the escape ends the line at 76
        {a74 + "=", a74 + "=\r\n=3D"},                // it would pass 76
        {a73 + "\xB3" + "b", a73 + "=\r\n=B3b"},     // the escape and "=" would pass 76
        {a75 + a76, a75 + "=\r\n" + a76},
        {a75 + a75 + "bc", a75 + "=\r\n" + a75 + "=\r\nbc"},
        {a75 + " b", a75 + "=\r\n b"},              // a blank that no longer ends a line stays
        {a75 + " ", a75 + "=\r\n=20"},
    };
    for (const auto &c : cases) {
        const QByteArray encoded = quotedPrintableLine(c.line);
        EXPECT_EQ(encoded, c.encoded) << c.line.toStdString();
        for (const QByteArray &line : encoded.split('\n')) EXPECT_LE(line.size(), 77) << c.line.toStdString();
    }
}

TEST(MailFile, AnOpenerThatFailsIsTold)
{
    TestPlatform platform;
    platform.opens = false;
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scoped(&messages);

    send(QStringLiteral("无人打开"));
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_TRUE(messages.prompts().front().contains(MailFile())) << messages.prompts().front().toStdString();
    EXPECT_EQ(messages.transcript().front().title, libraryMessageTitle());
    EXPECT_EQ(forms::iconOf(messages.transcript().front().buttons), forms::vbExclamation);
    EXPECT_TRUE(QFileInfo::exists(MailFile()));

    // An exported page the same way; with a working opener nothing is said.
    const QString page = testFile(QStringLiteral("无人打开.htm"));
    auto g = mailGrid();
    ExportRptHtml(page, nullptr, g.get(), nullptr, true, true);
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_TRUE(messages.prompts().back().contains(page)) << messages.prompts().back().toStdString();
    platform.opens = true;
    ExportGridHtml(g.get(), page, true);
    send(QStringLiteral("有人打开"));
    EXPECT_EQ(messages.transcript().size(), 2u);
    EXPECT_EQ(platform.opened, (QStringList{MailFile(), page, page, MailFile()}));
}

// The System font's attribute goes from the tags alone: cells whose texts
// read like it keep them in the mail as in the page.
TEST(MailFile, CellTextsThatReadLikeTheSystemFaceStay)
{
    TestPlatform platform;
    const QStringList cells = {QStringLiteral(" FACE=\"System\""), QStringLiteral("a FACE=\"System\" b"),
                               QStringLiteral("<FONT FACE=\"System\">"), QStringLiteral("FACE=\"System\">x"),
                               QStringLiteral("<B FACE=\"System\""), QStringLiteral("FACE=System")};
    grid::GridModel g;
    g.setFontName(QStringLiteral("System"));
    fillColumn(g, cells);
    // A cell in the System font of a grid in another font keeps a tag of its own.
    grid::CellFont system = g.Font();
    g.setFontName(QStringLiteral("Arial"));
    system.name = QStringLiteral("System");
    g.setCellFont(int(cells.size()), 0, int(cells.size()), 0, system);
    g.setTextMatrix(int(cells.size()), 0, QStringLiteral("末格"));
    RS().ReportCaption = QStringLiteral("系统字体");
    RS().DateString = QStringLiteral("2024-05-06");
    ExportRptHtml(MailPageFile(), nullptr, &g, nullptr, false, true);
    const QString page = text::fromGbk(qebtest::fileBytes(MailPageFile()));
    SendRptMail();
    const QJsonObject mail = readMail();
    expectNoDefects(mail);
    QString html = mail[QStringLiteral("html")].toString();
    for (const QString &cell : cells) {
        const QString written = QStringLiteral(">") + HtmlText(cell) + QStringLiteral("</TD>");
        EXPECT_TRUE(page.contains(written)) << written.toStdString();
        EXPECT_TRUE(html.contains(written)) << written.toStdString();
        html.replace(written, QString());
    }
    // Outside the cells no tag names the System font.
    EXPECT_FALSE(html.contains(QStringLiteral("System"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<FONT FACE=\"Arial\" SIZE=1>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<FONT>末格</FONT>")));
}

// The opener starts, and only its exit tells whether a program took the
// file (xdg-open ends with 3 when no program is there for it).
TEST(MailFile, AnOpenerThatEndsWithAFailureIsTold)
{
    TestPlatform platform;
    ExportPlatform real = exportPlatform();
    real.openFile = nullptr;
    setExportPlatform(real);
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scoped(&messages);
    const QString before = win32::openProgram();
    const struct {
        int exitCode;
        bool told;
    } cases[] = {{3, true}, {4, true}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exitCode);
        const QString opener = testFile(QStringLiteral("opener-%1.sh").arg(c.exitCode));
        ASSERT_TRUE(qebtest::writeFileBytes(opener, "#!/bin/sh\nexit " + QByteArray::number(c.exitCode) + "\n"));
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        win32::setOpenProgram(opener);
        messages.clear();
        send(QStringLiteral("结束"));
        EXPECT_TRUE(QTest::qWaitFor([] { return win32::openersRunning() == 0; }, 10000));
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.transcript().size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_TRUE(messages.prompts().front().contains(QStringLiteral("[") + MailFile() + QStringLiteral("]")))
                << messages.prompts().front().toStdString();
            EXPECT_EQ(forms::iconOf(messages.transcript().front().buttons), forms::vbExclamation);
        }
        EXPECT_TRUE(QFileInfo::exists(MailFile()));
    }
    win32::setOpenProgram(before);
}

}  // namespace
