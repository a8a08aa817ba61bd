// Printing and export: the report control's output members and the window's
// print, export and send tools, through scripted dialogs and printers that
// print into PDF files; a report that failed to load is refused by every
// output member, and a machine without printers is told once, never by an
// export.
#include "PreviewFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/Guard.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/testing/FileLimits.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QFile>
#include <QPrinter>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using greport::RS;
using namespace previewtest;

namespace {

class Output : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        greport::ExportPlatform p;
        p.openFile = [this](const QString &path) {
            opened << path;
            return true;
        };
        greport::setExportPlatform(p);
    }
    void TearDown() override
    {
        greport::setExportPlatform({});
        PreviewTest::TearDown();
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList opened;
};

TEST_F(Output, QEBPrintPrintsAndUnloads)
{
    loadReport(80);
    rpt->QEBPrint(false);
    ASSERT_EQ(printers->files().size(), 1);
    EXPECT_GE(pdfPages(printers->files().front()), 2);
    EXPECT_TRUE(pdfText(printers->files().front()).contains(QStringLiteral("栏a")));
    settle();
    EXPECT_EQ(F_RptPrev::current(), nullptr);
    EXPECT_FALSE(RS().MainGridObj);  // the parts went with the window

    // With the printer dialog: OK prints into the chosen file, cancel prints nothing.
    loadReport(10);
    const QString chosen = dir + QStringLiteral("/chosen.pdf");
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(chosen); });
    rpt->QEBPrint(true);
    EXPECT_EQ(pdfPages(chosen), 1);
    loadReport(10);
    dialogs.cancel();
    EXPECT_NO_THROW(rpt->QEBPrint(true));
    EXPECT_EQ(printers->files().size(), 1);
}

TEST_F(Output, QEBPrintWithoutSettingsFileRaisesAndPrintsNothing)
{
    loadReport(10);
    rpt->setReportSetFile(QString());
    try {
        rpt->QEBPrint(false);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.description(), QStringLiteral("请指定系统参数保存文件!"));
    }
    EXPECT_TRUE(printers->files().isEmpty());
    EXPECT_EQ(messages.prompts(), (QStringList{"请指定系统参数保存文件!"}));
}

TEST_F(Output, PrintOverAModelessPreviewAndModalOverModeless)
{
    loadReport(10);
    rpt->QEBPreView(0);
    F_RptPrev *w = F_RptPrev::current();
    ASSERT_TRUE(w && w->isVisible());
    rpt->QEBPreView(0);  // only brought to the front
    EXPECT_EQ(F_RptPrev::current(), w);
    EXPECT_THROW(rpt->QEBPreView(1), vb::Error);
    rpt->QEBPrint(false);
    EXPECT_EQ(printers->files().size(), 1);
    settle();
    EXPECT_EQ(F_RptPrev::current(), nullptr);
}

TEST_F(Output, QEBPrintFileNamesAndTheExportTools)
{
    loadReport(10);
    rpt->QEBPrintFile(dir + QStringLiteral("/book"), QEBGridRpt::byExcel);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/book.xls")));
    loadReport(10);
    rpt->QEBPrintFile(dir + QStringLiteral("/page.htm"), QEBGridRpt::byHtml);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/page.htm.htm")));
    EXPECT_TRUE(opened.isEmpty());  // not opened

    loadReport(10);
    rpt->QEBPreView(0);
    F_RptPrev *w = F_RptPrev::current();
    ASSERT_TRUE(w);
    // Cancel: no file, no message.
    dialogs.cancel();
    w->clickTool(QStringLiteral("ToolEXP"));
    EXPECT_TRUE(messages.transcript().empty());
    const auto &rec = dialogs.transcript().back();
    EXPECT_EQ(rec.title, QStringLiteral("导出报表..."));
    EXPECT_EQ(rec.defaultExt, QStringLiteral(".xls"));
    EXPECT_EQ(rec.filter, QStringLiteral("Excel文件(*.XLS)|*.xls|网页文件(*.htm)|*.htm"));
    EXPECT_TRUE(rec.fileName.endsWith(QStringLiteral("/销售日报"))) << rec.fileName.toStdString();
    EXPECT_TRUE(opened.isEmpty());
    // OK: written and opened.
    const QString target = dir + QStringLiteral("/导出.xls");
    dialogs.chooseFile(target, 1);
    w->clickTool(QStringLiteral("ToolEXP"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(opened, (QStringList{target}));
    const QString mainOnly = dir + QStringLiteral("/主体.htm");
    dialogs.chooseFile(mainOnly, 2);
    w->clickTool(QStringLiteral("ToolExpMain"));
    EXPECT_EQ(dialogs.transcript().back().title, QStringLiteral("导出报表主体数据..."));
    EXPECT_TRUE(QFile::exists(mainOnly));
    // Send: the page where the mail file reads it, and the mail file.
    opened.clear();
    w->clickTool(QStringLiteral("ToolSend"));
    EXPECT_TRUE(QFile::exists(greport::MailPageFile()));
    EXPECT_EQ(opened, (QStringList{greport::MailFile()}));
}

TEST_F(Output, PrintToolWithOkAndCancel)
{
    loadReport(10);
    rpt->QEBPreView(0);
    F_RptPrev *w = F_RptPrev::current();
    ASSERT_TRUE(w);
    const QString chosen = dir + QStringLiteral("/tool.pdf");
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(chosen); });
    w->clickTool(QStringLiteral("ToolPrint"));
    EXPECT_EQ(pdfPages(chosen), 1);
    EXPECT_TRUE(w->isVisible());
    dialogs.cancel();
    w->clickTool(QStringLiteral("ToolPrint"));
    EXPECT_TRUE(printers->files().isEmpty());
    EXPECT_TRUE(w->isVisible());

    // The disk fills up: the user is told, the file printed before stays.
    const QByteArray before = qebtest::fileBytes(chosen);
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(chosen); });
    {
        qebtest::FileSizeLimit limit(2000);
        EXPECT_FALSE(forms::guard([&] { w->clickTool(QStringLiteral("ToolPrint")); }));
    }
    EXPECT_EQ(qebtest::fileBytes(chosen), before);
    ASSERT_EQ(messages.prompts().size(), 1);
    EXPECT_TRUE(messages.prompts().front().startsWith(QStringLiteral("无法写入文件 ") + chosen))
        << messages.prompts().front().toStdString();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Output, AReportThatFailedToLoadIsNeitherShownPrintedNorWritten)
{
    // A report folder below a regular file cannot be made or written, also
    // by root: every hand-over file fails and every part stays empty.
    QFile plain(dir + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    rpt->setReportPath(dir + QStringLiteral("/plain/report"));
    loadReport(10);
    ASSERT_TRUE(RS().ErrorText.startsWith(QStringLiteral("错误过程:QEBReportload:")));

    // Should a modal preview show after all, it is closed instead of
    // holding the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (F_RptPrev *w = F_RptPrev::current())
            w->Unload();
    });
    guard.start(5000);

    auto expectLoadError = [&](const std::function<void()> &call, const char *what) {
        try {
            call();
            ADD_FAILURE() << what << ": no error";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 75) << what;
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("无法写入网格文件")))
                << what << ": " << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("TmpHeadRpt.vfg"))) << what;
        }
        EXPECT_EQ(F_RptPrev::current(), nullptr) << what << ": no window was built";
    };
    const QString out = dir + QStringLiteral("/out");
    expectLoadError([&] { rpt->QEBPrintFile(out, QEBGridRpt::byHtml); }, "QEBPrintFile");
    expectLoadError([&] { rpt->QEBPrint(false); }, "QEBPrint");
    expectLoadError([&] { rpt->QEBPreView(0); }, "QEBPreView");
    // The same through the late-bound face a host calls.
    expectLoadError(
        [&] {
            automation::Args a{vb::Variant(out), vb::Variant(int32_t(1))};
            rpt->callMethod(QStringLiteral("QEBPrintFile"), a);
        },
        "late QEBPrintFile");
    expectLoadError([&] { rpt->callMethod(QStringLiteral("QEBPrint")); }, "late QEBPrint");
    expectLoadError([&] { rpt->callMethod(QStringLiteral("QEBPreView")); }, "late QEBPreView (modal)");
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".htm")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".xls")));
    EXPECT_TRUE(printers->files().isEmpty());
    EXPECT_TRUE(messages.transcript().empty());

    // The next load that succeeds is output again.
    rpt->setReportPath(dir);
    loadReport(10);
    rpt->QEBPrintFile(out, QEBGridRpt::byHtml);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral(".htm")));
}

TEST_F(Output, NoPrinterWarnsOnceAndNeverForAnExport)
{
    printdoc::FilePrintService none({}, dir);
    printdoc::ScopedPrintService scope(&none);
    const QString warning = QStringLiteral(
        "系统发现您还没有对系统打印机进行配置或当前打印机不可用，请在Windows[控制面板]中添加您的打印机！");
    // A host exporting page after page is never stopped by the box.
    for (const char *name : {"/first", "/second"}) {
        loadReport(5);
        rpt->QEBPrintFile(dir + QLatin1String(name), QEBGridRpt::byHtml);
        EXPECT_TRUE(QFile::exists(dir + QLatin1String(name) + QStringLiteral(".htm")));
    }
    EXPECT_TRUE(messages.transcript().empty());
    // Previews tell it once.
    for (int i = 0; i < 3; ++i) {
        loadReport(5);
        rpt->QEBPreView(0);
        F_RptPrev *w = F_RptPrev::current();
        ASSERT_TRUE(w && w->documentBuilt()) << i;
        w->Unload();
        settle();
    }
    EXPECT_EQ(messages.prompts(), QStringList{warning});
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    loadReport(5);
    rpt->QEBPrintFile(dir + QStringLiteral("/third"), QEBGridRpt::byExcel);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/third.xls")));
    EXPECT_EQ(messages.transcript().size(), 1u);
}

}  // namespace
