// The bill preview end to end: the sheet document through page inspection
// and PDF, the window's tools and boxes offscreen, and the bill control's
// preview, print and export members.
#include "grid_report/bill/F_ShtPrev.h"
#include "grid_report/bill/QEBGridSht.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report/tests_preview/PreviewFixture.h"
#include "grid_report/bill/F_SptSet.h"
#include "grid_report/bill/F_ShtModel.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report/F_RptPrev.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/Document.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/printdoc/PrintService.h"
#include "platform/testing/FileLimits.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using greport::RS;
using previewtest::pdfPages;
using previewtest::pdfText;

namespace {

// A template: title row, a head row with the customer and the sheet number,
// the data row (item, amount, serial), the subtotal row and the end row.
void writeTemplate(const QString &path)
{
    grid::GridModel t;
    t.setCols(6);
    t.setRows(7);
    t.setFixedRows(1);
    t.setFixedCols(1);
    sheet::setMarker(t, 1, 1, sheet::kStartMarker);
    t.setTextMatrix(2, 2, QStringLiteral("客户"));
    t.setTextMatrix(2, 3, QStringLiteral("<客户>"));
    t.setTextMatrix(2, 4, QStringLiteral("<票据页码>"));
    t.setTextMatrix(3, 2, QStringLiteral("品名"));
    t.setTextMatrix(3, 3, QStringLiteral("金额"));
    t.setTextMatrix(3, 4, QStringLiteral("序号"));
    sheet::setMarker(t, 4, 1, sheet::kDataMarker);
    t.setTextMatrix(4, 2, QStringLiteral("<品名>"));
    t.setTextMatrix(4, 3, QStringLiteral("<金额>"));
    t.setTextMatrix(4, 4, QStringLiteral("<多页序号>"));
    sheet::setMarker(t, 5, 1, sheet::kSumMarker);
    t.setTextMatrix(5, 2, QStringLiteral("合计"));
    t.setTextMatrix(5, 3, QStringLiteral("2/#0.00"));
    sheet::setMarker(t, 6, 5, sheet::kEndMarker);
    for (int c = 2; c <= 4; ++c)
        t.setColWidth(c, 1800);
    t.SaveGrid(path);
}

class Bill : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = previewtest::outDir(QStringLiteral("bill/") +
                                  QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        printers = std::make_unique<printdoc::FilePrintService>(QStringList{QStringLiteral("二楼")}, dir,
                                                                QStringLiteral("二楼"));
        scopedPrinters = std::make_unique<printdoc::ScopedPrintService>(printers.get());
        sht = std::make_unique<QEBGridSht>();
        sht->setReportPath(dir);
        sht->setReportCaption(QStringLiteral("销售单"));
        sht->setReportName(QStringLiteral("销售单"));
        sht->setSheetModelFile(dir + QStringLiteral("/销售单.vfg"));
        sht->setDefaultModelFile(dir + QStringLiteral("/缺省.vfg"));
        writeTemplate(sht->DefaultModelFile());
        settingsFile = dir + QStringLiteral("/report.ini");
        settings({});
        sht->setReportSetFile(settingsFile);
        // Each test is a session of its own for the once-a-process warning.
        greport::ForgetNoPrinterWarning();
        // Free texts and lines an earlier test's settings left in the state.
        RS().IsShowBar = RS().IsShowNote = RS().IsShowSplit = false;
        RS().ConditionString.clear();
        greport::ExportPlatform p;
        p.openFile = [this](const QString &path) {
            opened << path;
            return true;
        };
        greport::setExportPlatform(p);
    }
    void TearDown() override
    {
        if (F_ShtPrev *w = F_ShtPrev::current())
            w->Unload();
        settle();
        sht.reset();
        greport::setExportPlatform({});
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void settings(QList<QPair<QString, QString>> keys)
    {
        keys.prepend({QStringLiteral("票据行数"), QStringLiteral("4")});
        previewtest::writeSettings(settingsFile, QStringLiteral("销售单"), keys);
    }
    // Ten host lines under one heading row; head items as given.
    void load(int rows = 10, std::initializer_list<const char *> heads = {"客户^华东公司"})
    {
        host.setCols(2);
        host.setRows(rows + 1);
        host.setFixedRows(1);
        host.setFixedCols(0);
        host.setTextMatrix(0, 0, QStringLiteral("品名"));
        host.setTextMatrix(0, 1, QStringLiteral("金额"));
        for (int r = 1; r <= rows; ++r) {
            host.setTextMatrix(r, 0, QStringLiteral("货品%1").arg(r));
            host.setTextMatrix(r, 1, QString::number(r * 10));
        }
        auto c = std::make_shared<vb::Collection>();
        for (const char *h : heads)
            c->Add(vb::Variant(QString::fromUtf8(h)));
        sht->QEBSheetload(vb::Variant(vb::ObjectRef(c)), vb::Variant(vb::ObjectRef(grid::GridObject::of(host))), 4,
                          false);
    }
    // Eight host amounts printed on two sheets of four lines, the template's
    // amount column of the given width totalled in the given format (the
    // template's subtotal marker text), the host's amount column in its
    // format: the pages' text, a grab of each page kept in the test's folder
    // (of a test's second print "sheet2-*", and so on).
    QStringList printTotals(int amountWidth, const QString &subtotal, const char *const (&amounts)[8],
                            const QString &amountFormat = {})
    {
        grid::GridModel t;
        t.LoadGrid(sht->DefaultModelFile());
        t.setColWidth(3, amountWidth);
        t.setTextMatrix(5, 3, subtotal);
        t.SaveGrid(sht->DefaultModelFile());
        load(8);
        host.setColFormat(1, amountFormat);
        for (int r = 1; r <= 8; ++r)
            host.setTextMatrix(r, 1, QString::fromUtf8(amounts[r - 1]));
        const qsizetype before = printers->files().size();
        sht->QEBPrint(false);
        if (printers->files().size() != before + 1)
            return {};
        const QString pdf = printers->files().back();
        const QString grabs = QStringLiteral("/sheet") + (before ? QString::number(before + 1) : QString());
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                       pdf, dir + grabs});
        return pdfText(pdf).split(u'\f');
    }
    // The first build of a shown preview runs on its timer.
    static void waitForFirstBuild(F_ShtPrev *w)
    {
        for (int i = 0; i < 100 && w->VP->PageCount() == 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    }
    // Builds sheet n in a hidden window; the window stays for inspection.
    F_ShtPrev *build(int n)
    {
        RS().PageNo = n;
        F_ShtPrev *w = F_ShtPrev::instance();
        w->Load();
        try {
            EXPECT_EQ(vb::CStr(w->ReloadSheet()), QStringLiteral("True"));
        } catch (const vb::Error &e) {
            ADD_FAILURE() << "build: " << e.number() << " " << e.description().toStdString() << " "
                          << RS().ErrorText.toStdString();
        }
        return w;
    }
    toolbar::Tool &tool(F_ShtPrev *w, const char *band, const char *name)
    {
        return w->AB2->Bands(QString::fromLatin1(band)).Tools(QString::fromLatin1(name));
    }

    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scopedMessages{&messages};
    forms::ScriptedDialogService dialogs;
    forms::ScopedDialogService scopedDialogs{&dialogs};
    std::unique_ptr<printdoc::FilePrintService> printers;
    std::unique_ptr<printdoc::ScopedPrintService> scopedPrinters;
    std::unique_ptr<QEBGridSht> sht;
    grid::GridModel host;
    QString dir, settingsFile;
    QStringList opened;
};

QString gridTexts(const printdoc::Page &p)
{
    QStringList out;
    for (const printdoc::PageItem *i : p.itemsOf(printdoc::ItemKind::Grid))
        for (int r = 0; r < i->grid->Rows(); ++r)
            for (int c = 0; c < i->grid->Cols(); ++c)
                out << i->grid->TextMatrix(r, c);
    return out.join(u'|');
}

}  // namespace

TEST_F(Bill, SheetDocumentPartsOnThePage)
{
    const QString notes = dir + QStringLiteral("/notes.txt");
    ASSERT_TRUE(qebtest::writeFileBytes(notes, QByteArray("\xd2\xbb\xd0\xd0\r\n\xb6\xfe\xd0\xd0\r\n\r\n")));  // 一行 二行 ""
    settings({{QStringLiteral("条码显示"), QStringLiteral("True")},
              {QStringLiteral("条码键值"), QStringLiteral("0")},
              {QStringLiteral("条码角度"), QStringLiteral("450")},
              {QStringLiteral("注释显示"), QStringLiteral("True")},
              {QStringLiteral("注释1键值"), QStringLiteral("1")},
              {QStringLiteral("注释2键值"), QStringLiteral("2")},
              {QStringLiteral("注释3键值"), QStringLiteral("0")},
              {QStringLiteral("分隔显示"), QStringLiteral("True")},
              {QStringLiteral("分隔垂直"), QStringLiteral("True")},
              {QStringLiteral("分隔位置"), QStringLiteral("40")},
              {QStringLiteral("页码位置"), QStringLiteral("2")},
              {QStringLiteral("用户页眉"), QStringLiteral("True")},
              {QStringLiteral("注释文件"), notes}});
    load(10, {"客户^华东公司", "空项^"});
    sht->setBarString(QStringLiteral("NO.0001"));
    sht->setNoStr3(QStringLiteral("第三联"));
    sht->setClientName(QStringLiteral("东方商行"));
    sht->setClientEmail(QStringLiteral("a@b.cn"));
    sht->setConditionString(QStringLiteral("条件甲"));
    sht->setDateString(QStringLiteral("2024-05-06"));
    F_ShtPrev *w = build(3);
    const printdoc::Page &p = w->VP->page(1);
    const QStringList texts = p.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("2024-05-06")));
    EXPECT_TRUE(texts.contains(QStringLiteral("条件甲")));
    const qsizetype one = texts.indexOf(QStringLiteral("一行"));
    ASSERT_GE(one, 0) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.value(one + 1), QStringLiteral("二行"));
    // The barcode at 45° (450 modulo 360 = 90 degrees, 900 tenths).
    bool bar = false, note1 = false, note2 = false, note3 = false;
    for (const printdoc::PageItem &i : p.items) {
        if (i.text == QStringLiteral("NO.0001")) {
            bar = true;
            EXPECT_EQ(i.angle, 900);
            EXPECT_NEAR(i.anchor.x(), p.width * 0.10, 1);
            EXPECT_NEAR(i.anchor.y(), p.height * 0.90, 1);
        }
        note1 |= i.text == QStringLiteral("华东公司");
        note2 |= i.kind == printdoc::ItemKind::Text && i.text.isEmpty() && i.angle != 0;
        note3 |= i.text == QStringLiteral("第三联");
    }
    EXPECT_TRUE(bar);
    EXPECT_TRUE(note1);
    EXPECT_FALSE(note2);  // the empty head item prints nothing
    EXPECT_TRUE(note3);
    // The separator: two lines across the page, 20 twips apart.
    const auto lines = p.itemsOf(printdoc::ItemKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0]->line.y1(), p.height * 0.4, 0.5);
    EXPECT_NEAR(lines[0]->line.y1() - lines[1]->line.y1(), 20, 0.5);
    // Sheet 3 of 3: lines 9 and 10, the subtotal of both, the footer's number.
    const QString grid = gridTexts(p);
    EXPECT_TRUE(grid.contains(QStringLiteral("货品9|90|9"))) << grid.toStdString();
    EXPECT_TRUE(grid.contains(QStringLiteral("　190.00"))) << grid.toStdString();
    EXPECT_TRUE(grid.contains(QStringLiteral("第3张/共3张")));
    EXPECT_EQ(p.header[0].value(0), QStringLiteral("东方商行"));
    EXPECT_EQ(p.footer[2].last(), QStringLiteral("第3页"));
    EXPECT_EQ(p.footer[2].value(p.footer[2].size() - 3), QStringLiteral("电子邮件：a@b.cn"));
    EXPECT_EQ(w->VP->ZoomMode(), 4);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售单"));
}

TEST_F(Bill, StoredPositionsStayOnThePage)
{
    load();
    sht->setBarString(QStringLiteral("NO.0001"));
    // Each stored text as a place on the page (a fraction of its size);
    // what is no number, or no Single, leaves the place as it was (10 %).
    struct Case {
        const char *stored;
        double at;
    } cases[] = {{"1e9", 1}, {"-1e9", 0}, {"NaN", 0.1}, {"1.#QNAN", 0.1}, {"inf", 0.1},
                 {"1e39", 0.1}, {"99.5", 0.995}, {"100", 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.stored);
        RS().BarX = RS().BarY = RS().Note1X = RS().Note1Y = RS().SplitPos = 10;
        RS().IsSplitVertical = false;  // side by side: the lines stand at x
        const QString v = QString::fromUtf8(k.stored);
        settings({{QStringLiteral("条码显示"), QStringLiteral("True")}, {QStringLiteral("条码键值"), QStringLiteral("0")},
                  {QStringLiteral("注释显示"), QStringLiteral("True")}, {QStringLiteral("注释1键值"), QStringLiteral("1")},
                  {QStringLiteral("分隔显示"), QStringLiteral("True")}, {QStringLiteral("条码X位置"), v}, {QStringLiteral("条码Y位置"), v}, {QStringLiteral("注释X1位置"), v},
                  {QStringLiteral("注释Y1位置"), v}, {QStringLiteral("分隔位置"), v}});
        F_ShtPrev *w = build(1);
        ASSERT_EQ(w->VP->PageCount(), 1);
        const printdoc::Page &p = w->VP->page(1);
        int placed = 0;
        for (const printdoc::PageItem &i : p.items) {
            if (i.text == QStringLiteral("NO.0001") || i.text == QStringLiteral("华东公司")) {
                ++placed;
                EXPECT_NEAR(i.anchor.x(), p.width * k.at, 0.01);
                EXPECT_NEAR(i.anchor.y(), p.height * k.at, 0.01);
            }
        }
        EXPECT_EQ(placed, 2);
        const auto lines = p.itemsOf(printdoc::ItemKind::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0]->line.x1(), p.width * k.at, 0.01);
        EXPECT_NEAR(lines[1]->line.x1(), p.width * k.at - 20, 0.01);
    }
    EXPECT_TRUE(messages.prompts().isEmpty());

    // Such a bill previews and prints every sheet.
    settings({{QStringLiteral("条码显示"), QStringLiteral("True")}, {QStringLiteral("条码键值"), QStringLiteral("0")},
              {QStringLiteral("条码X位置"), QStringLiteral("1e9")}, {QStringLiteral("条码Y位置"), QStringLiteral("-1e9")},
              {QStringLiteral("注释显示"), QStringLiteral("True")}, {QStringLiteral("注释1键值"), QStringLiteral("1")},
              {QStringLiteral("注释X1位置"), QStringLiteral("-1e9")}, {QStringLiteral("注释Y1位置"), QStringLiteral("1e9")},
              {QStringLiteral("分隔显示"), QStringLiteral("True")}, {QStringLiteral("分隔位置"), QStringLiteral("1e9")}});
    F_ShtPrev::current()->Unload();
    settle();
    load();
    sht->QEBPreView(0, 2, 1);
    F_ShtPrev *w = F_ShtPrev::current();
    ASSERT_NE(w, nullptr);
    waitForFirstBuild(w);
    EXPECT_EQ(w->VP->PageCount(), 1);
    w->grab().save(dir + QStringLiteral("/far-positions.png"));
    w->Unload();
    settle();
    load();
    sht->QEBPrint(false);
    int pages = 0;
    QString printed;
    for (const QString &pdf : printers->files()) {
        pages += pdfPages(pdf);
        printed += pdfText(pdf);
    }
    EXPECT_EQ(pages, 3);  // every sheet
    EXPECT_TRUE(printed.contains(QStringLiteral("货品10")));
    EXPECT_TRUE(messages.prompts().isEmpty());
}

TEST_F(Bill, BarcodeAnglesCountModuloAFullTurn)
{
    load();
    sht->setBarString(QStringLiteral("NO.0001"));
    // Stored degrees, and the angle the text is drawn at in tenths: the
    // stored angle modulo 360, times ten (a negative one turns the other
    // way), so no stored angle overflows the control's 16-bit tenths.
    struct Case {
        const char *stored;
        int tenths;
    } cases[] = {{"90", 900}, {"450", 900}, {"360", 0}, {"-90", 2700}, {"-450", 2700},
                 {"3277", 370}, {"1000000000", 2800}, {"-400", 3200}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.stored);
        settings({{QStringLiteral("条码显示"), QStringLiteral("True")}, {QStringLiteral("条码键值"), QStringLiteral("0")},
                  {QStringLiteral("条码角度"), QString::fromUtf8(k.stored)}});
        F_ShtPrev *w = build(1);
        EXPECT_EQ(RS().BarAngle, QString::fromUtf8(k.stored).toInt());
        int found = 0;
        for (const printdoc::PageItem &i : w->VP->page(1).items)
            if (i.text == QStringLiteral("NO.0001")) {
                ++found;
                EXPECT_EQ(i.angle, k.tenths);
            }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(Bill, LongNoteFileKeepsItsFirstLinesAndIsToldOnce)
{
    const QString notes = dir + QStringLiteral("/长注释.txt");
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("注释第%1行").arg(i);
    ASSERT_TRUE(qebtest::writeFileBytes(notes, text::toGbk(lines.join(QStringLiteral("\r\n")))));
    settings({{QStringLiteral("注释文件"), notes}});
    load();
    F_ShtPrev *w = build(1);
    QStringList texts;
    for (int n = 1; n <= w->VP->PageCount(); ++n)
        texts += w->VP->page(n).texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("注释第100行")));
    EXPECT_FALSE(texts.contains(QStringLiteral("注释第101行")));
    // Every sheet and the whole print run read it again: told once.
    w->clickTool(QStringLiteral("ToolNext"));
    w->clickTool(QStringLiteral("ToolLast"));
    EXPECT_TRUE(w->Reprint(false));
    EXPECT_EQ(messages.prompts(),
              QStringList{QStringLiteral("注释文件[") + notes + QStringLiteral("]过长，票据上只打印其开头部分（最多100行）。")});
}

TEST_F(Bill, FootersByPositionAndNoClientBlock)
{
    load();
    for (int pos : {0, 1, 3}) {
        SCOPED_TRACE(pos);
        settings({{QStringLiteral("页码位置"), QString::number(pos)}, {QStringLiteral("用户页眉"), QStringLiteral("True")}});
        F_ShtPrev *w = build(3);
        const QChar CR(13);
        const QString footer = w->VP->Footer();
        const QString head = QStringLiteral("地址：") + CR + QStringLiteral("邮编：") + CR;
        QString want;
        if (pos == 0)
            want = (head + CR + QStringLiteral("第3页|") + CR + QStringLiteral("网址：|电话：") + CR +
                                  QStringLiteral("电子邮件："));
        if (pos == 1)
            want = (head + QStringLiteral("|") + CR + QStringLiteral("网址：") + CR + CR +
                                  QStringLiteral("第3页|电话：") + CR + QStringLiteral("电子邮件："));
        if (pos == 3)
            want = (head + QStringLiteral("|") + CR + QStringLiteral("网址：|电话：") + CR +
                                  QStringLiteral("电子邮件："));
        EXPECT_EQ(footer, want);
        EXPECT_EQ(w->VP->PageBorder(), 3);
    }
    settings({{QStringLiteral("用户页眉"), QStringLiteral("False")}});
    F_ShtPrev *w = build(1);
    EXPECT_EQ(w->VP->PageBorder(), 0);
    EXPECT_TRUE(w->VP->Header().isEmpty());
    EXPECT_TRUE(w->VP->Footer().isEmpty());
}

// Paper of a size of its own, as the settings dialog stores it, comes back
// with its sizes at the next build, and its margins with it, after a bill
// on A3 with margins that would leave no room on it.
TEST_F(Bill, CustomPaperComesBackWithItsSizes)
{
    load();
    settings({{QStringLiteral("纸张大小"), QStringLiteral("8")},
              {QStringLiteral("左边距"), QStringLiteral("8000")},
              {QStringLiteral("右边距"), QStringLiteral("8000")}});
    F_ShtPrev *w = build(1);
    EXPECT_EQ(w->VP->PaperWidth(), 16838);
    EXPECT_EQ(w->VP->MarginRight(), 8000);
    settings({{QStringLiteral("纸张大小"), QStringLiteral("256")},
              {QStringLiteral("纸张宽度"), QStringLiteral("9000")},
              {QStringLiteral("纸张高度"), QStringLiteral("12000")},
              {QStringLiteral("左边距"), QStringLiteral("1000")},
              {QStringLiteral("右边距"), QStringLiteral("7000")}});
    build(1);
    EXPECT_EQ(w->VP->PaperSize(), 256);
    EXPECT_EQ(w->VP->PaperWidth(), 9000);
    EXPECT_EQ(w->VP->PaperHeight(), 12000);
    EXPECT_EQ(w->VP->MarginLeft(), 1000);
    EXPECT_EQ(w->VP->MarginRight(), 7000);
    EXPECT_GT(w->VP->PageCount(), 0);
}

TEST_F(Bill, QEBPrintPrintsEverySheetToPdf)
{
    load();
    sht->QEBPrint(false);
    // One job on the printer: every sheet, in order.
    ASSERT_EQ(printers->files().size(), 1);
    const QString pdf = printers->files().front();
    EXPECT_EQ(pdfPages(pdf), 3);
    const QStringList pages = pdfText(pdf).split(u'\f');
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(pages.value(n - 1).contains(QStringLiteral("第%1张/共3张").arg(n))) << pages.value(n - 1).toStdString();
    EXPECT_TRUE(pages.value(2).contains(QStringLiteral("货品10")));
    settle();
    EXPECT_EQ(F_ShtPrev::current(), nullptr);
    EXPECT_FALSE(RS().MainGridObj);  // the host's data went with the window
}

TEST_F(Bill, EverySheetOfAPrintRunGoesWhereTheDialogChose)
{
    // Sixteen lines, four a sheet: four sheets into the file chosen in the
    // printer dialog, none on the stored printer.
    load(16);
    const QString chosen = dir + QStringLiteral("/四张.pdf");
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(chosen); });
    sht->QEBPrint(true);
    EXPECT_EQ(pdfPages(chosen), 4);
    const QStringList pages = pdfText(chosen).split(u'\f');
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(pages.value(n - 1).contains(QStringLiteral("第%1张/共4张").arg(n))) << pages.value(n - 1).toStdString();
        EXPECT_TRUE(pages.value(n - 1).contains(QStringLiteral("货品%1").arg(4 * n)));
    }
    EXPECT_TRUE(printers->files().isEmpty());
    EXPECT_EQ(RS().PageNo, 4);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                                                   QStringLiteral("3"), chosen, dir + QStringLiteral("/sheet")});

    // A machine without a printer: the same run into a file, no error.
    printdoc::FilePrintService none({}, dir + QStringLiteral("/none"));
    printdoc::ScopedPrintService noPrinter(&none);
    load(16);
    const QString alone = dir + QStringLiteral("/无打印机.pdf");
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(alone); });
    EXPECT_NO_THROW(sht->QEBPrint(true));
    EXPECT_EQ(pdfPages(alone), 4);

    // A cancelled dialog prints nothing.
    load(16);
    dialogs.cancel();
    EXPECT_NO_THROW(sht->QEBPrint(true));
    EXPECT_TRUE(printers->files().isEmpty());
    EXPECT_TRUE(none.files().isEmpty());
    EXPECT_EQ(dialogs.transcript().size(), 3u);  // the dialog once a run

    // The disk fills up before the run's file is whole: the host hears of
    // it, and the older file of that name stays.
    load(16);
    ASSERT_TRUE(qebtest::writeFileBytes(chosen, "older"));
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(chosen); });
    {
        qebtest::FileSizeLimit limit(3000);
        EXPECT_THROW(sht->QEBPrint(true), vb::Error);
    }
    EXPECT_EQ(qebtest::fileBytes(chosen), QByteArray("older"));
}

TEST_F(Bill, SheetTotalsPrintWholeInANarrowAmountColumn)
{
    // The amount column is narrow for the sheets' totals: on paper a total,
    // written after the blank "　", takes a smaller size like every other
    // figure and is never cut at its end with "…".
    const char *const amounts[] = {"1,234,567.89", "-65,000.00", "0.00", "98,765,432,109.87",
                                   "-1,234,567,890.12", "12,345,678.90", "", "5.00"};
    const QStringList pages = printTotals(700, QStringLiteral("2/#,##0.00"), amounts);
    ASSERT_EQ(printers->files().size(), 1);
    const char *const totals[] = {"98,766,601,677.76", "-1,222,222,206.22"};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const QString &page = pages.value(n - 1);
        EXPECT_TRUE(page.contains(QStringLiteral("合计"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(totals[n - 1]))) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(amounts[4 * n - 1]))) << page.toStdString();
        EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
    }
}

// Amounts the host hands over with the unit its format writes ("元") add up
// on paper to the total in the same format; a total past the range of money
// amounts prints the overflow mark, never the template's marker text.
TEST_F(Bill, SheetTotalsOfAmountsWithTheirUnitPrintTheirSum)
{
    const char *const amounts[] = {"1,234.50元",          "-65.00元", "0.00元", "2,000.25元",
                                   "900,000,000,000,000.00元", "900,000,000,000,000.00元", "", "5.00元"};
    const QStringList pages = printTotals(2400, QStringLiteral("2/#,##0.00元"), amounts);
    ASSERT_EQ(printers->files().size(), 1);
    const char *const totals[] = {"3,169.75元", "溢出"};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const QString &page = pages.value(n - 1);
        EXPECT_TRUE(page.contains(QString::fromUtf8(totals[n - 1]))) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("2/#"))) << page.toStdString();
    }
}

// Amounts in thousands total as the lines show them, whether the column's
// format shows the host's numbers in thousands or the host hands them over
// so: 1,234,567 and 2,000,000 show 1,235 and 2,000, and their total 3,235,
// never 3 (the shown thousands taken for units and scaled again).
TEST_F(Bill, SheetTotalsInThousandsAddTheShownThousands)
{
    struct Case {
        const char *amountFormat;
        const char *const amounts[8];
    } cases[] = {
        {"#,##0,", {"1234567", "2000000", "", "", "-1234567", "500", "", ""}},
        {"", {"1,235", "2,000", "", "", "-1,235", "1", "", ""}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.amountFormat);
        const QStringList pages = printTotals(1800, QStringLiteral("2/#,##0,"), k.amounts,
                                              QString::fromUtf8(k.amountFormat));
        ASSERT_EQ(pages.size(), 3);  // two pages and the end
        const char *const shown[2][3] = {{"1,235", "2,000", "3,235"}, {"-1,235", "1", "-1,234"}};
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            // Whole words of the page: "3,235" is not a part of "13,235".
            const QStringList words = pages.value(n - 1).simplified().split(u' ');
            for (const char *figure : shown[n - 1])
                EXPECT_TRUE(words.contains(QString::fromUtf8(figure)))
                    << figure << "\n" << pages.value(n - 1).toStdString();
        }
    }
}

// An amount with its unit in a column far too narrow for it at half its
// size is a figure on paper like any other: drawn whole, smaller, never cut
// with "…"; so is the sheet's total after its blank.
TEST_F(Bill, AmountsWithTheirUnitPrintWholeInANarrowColumn)
{
    const char *const amounts[] = {"1234567.5", "-98765.43", "0", "", "12", "", "", ""};
    const QStringList pages = printTotals(500, QStringLiteral("2/#,##0.00元"), amounts, QStringLiteral("#,##0.00元"));
    ASSERT_EQ(pages.size(), 3);
    const QString page = pages.front();
    for (const char *figure : {"1,234,567.50元", "-98,765.43元", "0.00元", "1,135,802.07元"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(figure))) << figure << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
    EXPECT_TRUE(pages.value(1).contains(QStringLiteral("12.00元"))) << pages.value(1).toStdString();
}

TEST_F(Bill, MissingTemplateStopsTheBuild)
{
    load();
    QFile::remove(sht->SheetModelFile());
    try {
        sht->QEBPrint(false);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.description(), QStringLiteral("系统没有找到所需的[") + sht->SheetModelFile() + QStringLiteral("]模版文件！"));
    }
    EXPECT_TRUE(printers->files().isEmpty());
    EXPECT_THROW(sht->QEBPrintFile(dir + QStringLiteral("/x"), 0, 1), vb::Error);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/x.htm")));

    // In the window: told, and no document.
    load();
    QFile::remove(sht->SheetModelFile());
    F_ShtPrev *w = F_ShtPrev::instance();
    w->Load();
    w->Reload();
    ASSERT_EQ(messages.prompts().size(), 1);
    EXPECT_TRUE(messages.prompts().at(0).startsWith(QStringLiteral("系统没有找到所需的[")));
    EXPECT_EQ(messages.transcript().at(0).title, QStringLiteral("系统提示"));
    EXPECT_EQ(w->VP->PageCount(), 0);
}

TEST_F(Bill, QEBPrintFileWritesTheSheet)
{
    load();
    sht->QEBPrintFile(dir + QStringLiteral("/第二张"), 1, 2);
    const QByteArray html = qebtest::fileBytes(dir + QStringLiteral("/第二张.xls"));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.contains("5")) << html.constData();
    settle();
    EXPECT_EQ(F_ShtPrev::current(), nullptr);
}

TEST_F(Bill, NavigationBoxesAndZoom)
{
    load();
    F_ShtPrev *w = build(1);
    auto enabled = [&] {
        QString s;
        for (const char *n : {"ToolFirst", "ToolPrev", "ToolNext", "ToolLast"})
            s += tool(w, "BandTop", n).Enabled() ? u'1' : u'0';
        return s;
    };
    EXPECT_EQ(enabled(), QStringLiteral("0011"));
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("1/3"));
    EXPECT_EQ(tool(w, "BandBott", "ToolPCount").Caption(), QStringLiteral("第1页/共3页"));
    w->clickTool(QStringLiteral("ToolNext"));
    EXPECT_EQ(RS().PageNo, 2);
    EXPECT_EQ(enabled(), QStringLiteral("1111"));
    w->clickTool(QStringLiteral("ToolLast"));
    EXPECT_EQ(enabled(), QStringLiteral("1100"));
    w->clickTool(QStringLiteral("ToolNext"));  // the last sheet rebuilt
    EXPECT_EQ(RS().PageNo, 3);
    w->clickTool(QStringLiteral("ToolFirst"));
    w->clickTool(QStringLiteral("ToolPrev"));
    EXPECT_EQ(RS().PageNo, 1);
    for (const char *t : {"0", "9", "二", "2.4"})
        w->pageBoxChanged(QString::fromUtf8(t));
    EXPECT_EQ(RS().PageNo, 2);
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("2/3"));
    w->zoomComboChanged(QStringLiteral("200%"));
    EXPECT_DOUBLE_EQ(w->VP->Zoom(), 200);
    w->zoomComboChanged(QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(w->VP->Zoom(), 200);
    w->zoomComboChanged(QStringLiteral("整页"));
    EXPECT_EQ(w->VP->ZoomMode(), 3);
    const double z = w->VP->Zoom();
    w->clickTool(QStringLiteral("ToolZoomOut"));
    EXPECT_DOUBLE_EQ(w->VP->Zoom(), z + 50);

    // One sheet: every navigation tool off.
    load(3);
    w = build(1);
    EXPECT_EQ(enabled(), QStringLiteral("0000"));
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("1/1"));
}

TEST_F(Bill, TemplateToolNeedsAnAdministrator)
{
    load();
    F_ShtPrev *w = build(1);
    w->clickTool(QStringLiteral("ToolMult"));
    ASSERT_EQ(messages.prompts(), QStringList{QStringLiteral("请用系统管理员身份登录后方可进行票据模版的修改！")});
    EXPECT_EQ(messages.transcript().at(0).title, QStringLiteral("系统提示"));
    EXPECT_EQ(messages.transcript().at(0).buttons, 0);
}

// A host on a machine without printers is told so once: not at every bill
// it previews or prints, and not again by a report preview after a bill.
TEST_F(Bill, NoPrinterWarnsOnceAcrossPreviewsPrintsAndReports)
{
    printdoc::FilePrintService none({}, dir + QStringLiteral("/none"));
    printdoc::ScopedPrintService noPrinter(&none);
    const QString warning = QStringLiteral(
        "系统发现您还没有对系统打印机进行配置或当前打印机不可用，请在Windows[控制面板]中添加您的打印机！");
    for (int i = 0; i < 3; ++i) {
        load();
        sht->QEBPreView(0, 2, 1);
        F_ShtPrev *w = F_ShtPrev::current();
        ASSERT_NE(w, nullptr);
        waitForFirstBuild(w);
        EXPECT_EQ(w->VP->PageCount(), 1) << i;
        w->clickTool(QStringLiteral("ToolNext"));  // every build reads the settings again
        w->Unload();
        settle();
    }
    for (int i = 0; i < 2; ++i) {
        load();
        try {
            sht->QEBPrint(false);  // nothing to print on: the host hears of it
        } catch (const vb::Error &) {
        }
        settle();
    }
    EXPECT_EQ(messages.prompts(), QStringList{warning});
    EXPECT_EQ(messages.transcript().at(0).title, QStringLiteral("系统提示"));
    EXPECT_EQ(messages.transcript().at(0).buttons, forms::vbExclamation);

    // The report preview's load shares the one warning.
    QEBGridRpt rpt;
    rpt.setReportCaption(QStringLiteral("日报"));
    rpt.setReportName(QStringLiteral("日报"));
    rpt.setReportPath(dir);
    rpt.setReportSetFile(settingsFile);
    previewtest::loadSmallReport(rpt, 5);
    rpt.QEBPreView(0);
    if (F_RptPrev *r = F_RptPrev::current())
        r->Unload();
    settle();
    EXPECT_EQ(messages.prompts(), QStringList{warning});
}

TEST_F(Bill, PreviewShowsAndUnloadDropsHostData)
{
    load();
    sht->QEBPreView(0, 2, 2);
    F_ShtPrev *w = F_ShtPrev::current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    waitForFirstBuild(w);
    EXPECT_EQ(w->VP->PageCount(), 1);
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("2/3"));
    w->grab().save(dir + QStringLiteral("/page-width.png"));
    w->zoomComboChanged(QStringLiteral("整页"));
    w->grab().save(dir + QStringLiteral("/whole-page.png"));
    // Shown again modeless: no rebuild; modal over modeless refused.
    sht->QEBPreView(0, 2, 3);
    EXPECT_EQ(F_ShtPrev::current(), w);
    EXPECT_THROW(sht->QEBPreView(1, 2, 1), vb::Error);
    w->Unload();
    EXPECT_FALSE(RS().MainGridObj);
    EXPECT_FALSE(RS().hasHeadCollection());
}

TEST_F(Bill, SettingsOkRebuildsTheFirstSheetOnce)
{
    // A template that asks for a name at every build counts the builds.
    grid::GridModel t;
    t.LoadGrid(sht->DefaultModelFile());
    t.setTextMatrix(2, 2, QStringLiteral("<相关人员>"));
    t.SaveGrid(sht->SheetModelFile());
    load();
    F_ShtPrev *w = build(2);
    ASSERT_EQ(messages.inputTranscript().size(), 1u);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<F_SptSet *>(RS().F_SptSet.data());
        if (!d || !d->isVisible())
            return;
        ran = true;
        d->CMDok->click();
    });
    w->clickTool(QStringLiteral("ToolSet"));
    ASSERT_TRUE(ran);
    EXPECT_EQ(messages.inputTranscript().size(), 2u);
    EXPECT_EQ(RS().PageNo, 1);
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("1/3"));
}

TEST_F(Bill, PrintToolAndExports)
{
    load();
    F_ShtPrev *w = build(2);
    w->Show();
    const QString chosen = dir + QStringLiteral("/tool.pdf");
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(chosen); });
    w->clickTool(QStringLiteral("ToolPrint"));
    EXPECT_EQ(pdfPages(chosen), 1);
    EXPECT_TRUE(w->isVisible());
    dialogs.cancel();
    w->clickTool(QStringLiteral("ToolPrint"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(printers->files().isEmpty());  // the sheet in view only
    EXPECT_EQ(RS().PageNo, 2);

    // The sheet export: proposed name, title, filter; cancelled writes nothing.
    RS().PageNo = 2;
    w->ReloadSheet();
    dialogs.cancel();
    w->clickTool(QStringLiteral("ToolEXP"));
    const auto &rec = dialogs.transcript().back();
    EXPECT_EQ(rec.title, QStringLiteral("导出票据..."));
    EXPECT_TRUE(rec.fileName.endsWith(QStringLiteral("/销售单第(2)页"))) << rec.fileName.toStdString();
    EXPECT_TRUE(opened.isEmpty());
    const QString target = dir + QStringLiteral("/票据.xls");
    dialogs.chooseFile(target, 1);
    w->clickTool(QStringLiteral("ToolEXP"));
    EXPECT_TRUE(qebtest::fileBytes(target).contains("260"));
    EXPECT_EQ(opened, QStringList{target});
    const QString mainOnly = dir + QStringLiteral("/主体.htm");
    dialogs.chooseFile(mainOnly, 2);
    w->clickTool(QStringLiteral("ToolExpMain"));
    EXPECT_EQ(dialogs.transcript().back().title, QStringLiteral("导出票据主体数据..."));
    EXPECT_TRUE(QString::fromUtf8(qebtest::fileBytes(mainOnly)).contains(QStringLiteral("货品10")) ||
                qebtest::fileBytes(mainOnly).contains("10"));
    w->clickTool(QStringLiteral("ToolSend"));
    EXPECT_TRUE(QFile::exists(greport::MailPageFile()));
    EXPECT_EQ(opened.last(), greport::MailFile());
}

TEST_F(Bill, ClickDuringABuildIsHeldAndCloseEndsTheWork)
{
    load();
    F_ShtPrev *w = build(1);
    QTimer::singleShot(0, [&] { emit w->AB2->ToolClick(&tool(w, "BandTop", "ToolNext")); });
    w->ReloadSheet();  // its waits let the click in; it runs after the build
    EXPECT_EQ(RS().PageNo, 2);
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("2/3"));

    QPointer<F_ShtPrev> gone(w);
    QTimer::singleShot(0, [&] { gone->Unload(); });
    w->Reload();  // ends at its next wait, nothing shown
    EXPECT_TRUE(messages.prompts().isEmpty());
    settle();
    EXPECT_TRUE(gone.isNull());

    // From the host: closed during the print run, the call returns.
    load();
    QTimer::singleShot(0, [&] {
        if (F_ShtPrev *c = F_ShtPrev::current())
            c->Unload();
    });
    EXPECT_NO_THROW(sht->QEBPrint(false));
    settle();
    EXPECT_EQ(F_ShtPrev::current(), nullptr);
}

TEST_F(Bill, PaperMarginsAndAllOnOneSheet)
{
    load();
    settings({{QStringLiteral("纸张大小"), QStringLiteral("256")}});
    F_ShtPrev *w = build(1);
    w->ReloadSheet();  // the caption shows the paper as it was before the read
    EXPECT_EQ(tool(w, "BandBott", "ToolPaper").Caption(), QStringLiteral("特殊定义......"));

    // Margins that leave too little of the page: no document, the tools left
    // as they were. (Margins wider than the page together never get there:
    // the reader refuses the second one.)
    settings({{QStringLiteral("左边距"), QStringLiteral("5700")}, {QStringLiteral("右边距"), QStringLiteral("5706")}});
    tool(w, "BandTop", "ToolPage").setText(QStringLiteral("x"));
    EXPECT_TRUE(w->ReloadSheet().isEmpty());
    EXPECT_EQ(w->VP->PageCount(), 0);
    EXPECT_EQ(tool(w, "BandTop", "ToolPage").Text(), QStringLiteral("x"));

    // Every line on one sheet: the document goes on over pages, each with
    // the sheet's number in its footer. (A new window: the margins read
    // stay with the old one's printer.)
    w->Unload();
    settle();
    settings({{QStringLiteral("单页打印"), QStringLiteral("True")}, {QStringLiteral("页码位置"), QStringLiteral("2")},
              {QStringLiteral("用户页眉"), QStringLiteral("True")}});
    load(120);
    w = build(1);
    EXPECT_EQ(RS().PageTotal, 1);
    ASSERT_GT(w->VP->PageCount(), 1);
    for (int n = 1; n <= w->VP->PageCount(); ++n)
        EXPECT_EQ(w->VP->page(n).footer[2].last(), QStringLiteral("第1页"));
    const QString last = gridTexts(w->VP->page(w->VP->PageCount()));
    EXPECT_TRUE(last.contains(QStringLiteral("货品120"))) << last.toStdString();
}

TEST_F(Bill, TemplateToolOpensTheDesignerForAnAdministrator)
{
    load();
    sht->setIsAdmin(true);
    F_ShtPrev *w = build(1);
    w->VP->Clear();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (F_ShtModel *d = F_ShtModel::current(); d && d->isVisible()) {
            shown = true;
            d->Unload();
        }
    });
    w->clickTool(QStringLiteral("ToolMult"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(w->VP->PageCount(), 1);  // rebuilt after the designer closed
}
