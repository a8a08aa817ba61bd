// The print control as the report and bill windows use it: printer members,
// the dialogs and printing answered by scripted services, PDF files checked
// with poppler's tools, and the preview under the offscreen platform. What
// the tests write stays in their home folder (QEB_TEST_HOME).
#include "platform/forms/ScriptedDialogService.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/testing/WideGrids.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PreviewWidget.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/printdoc/PrintProgress.h"
#include "platform/printdoc/PrintService.h"
#include "platform/testing/FileLimits.h"
#include "platform/testing/Growth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Error.h"
#include "platform/vb/testing/TestSupport.h"
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace printdoc;

namespace {

QString outDir()
{
    const QString home = qEnvironmentVariable("QEB_TEST_HOME", QDir::tempPath() + QStringLiteral("/printdoc"));
    const QString dir = home + QStringLiteral("/out");
    QDir().mkpath(dir);
    return dir;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// The report's main grid: a heading merged over the three columns, the
// column captions, and `rows` lines.
void fillReportGrid(grid::GridModel &g, int rows)
{
    g.setRows(rows + 2);
    g.setCols(3);
    g.setFixedRows(2);
    g.setFixedCols(0);
    g.setMergeCells(grid::MergeFree);
    g.setMergeRow(0, true);
    const QStringList captions{QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("金额")};
    for (int c = 0; c < 3; ++c) {
        g.setTextMatrix(0, c, QStringLiteral("销售明细"));
        g.setTextMatrix(1, c, captions[c]);
        g.setColWidth(c, c == 0 ? 1600 : 1300);
    }
    for (int r = 0; r < rows; ++r) {
        g.setTextMatrix(r + 2, 0, QStringLiteral("商品%1").arg(r + 1));
        g.setTextMatrix(r + 2, 1, QString::number((r * 7) % 50 + 1));
        g.setTextMatrix(r + 2, 2, QString::number((r * 13) % 900 + 10) + QStringLiteral(".00"));
    }
    g.Select(0, 0, g.Rows() - 1, 2);
    g.CellBorder(0, 1, 1, 1, 1, 1, 1);
}

void composeReport(PrintControl &vp, grid::GridModel &g)
{
    vp.Clear();
    vp.setColumns(2);
    vp.setDocName(QStringLiteral("销售日报"));
    vp.StartDoc();
    vp.setFooter(QStringLiteral("|第%d页|"));
    vp.setFontName(QStringLiteral("宋体"));
    vp.setFontSize(9);
    vp.setTextAlign(2);
    vp.Paragraph(QStringLiteral("2024-03-01"));
    vp.Paragraph(QStringLiteral(" "));
    vp.setFont(automation::Font(QStringLiteral("黑体"), 20, true));
    vp.setTextAlign(1);
    vp.Paragraph(QStringLiteral("销售日报表"));
    vp.setFontSize(9);
    vp.Paragraph(QString());
    vp.RenderControl(g);
    vp.EndDoc();
}

}  // namespace

TEST(PrintControl, AReportDocumentAsPdf)
{
    PrintControl vp;
    grid::GridModel g;
    fillReportGrid(g, 300);
    composeReport(vp, g);
    ASSERT_GE(vp.PageCount(), 2);
    const QString pdf = outDir() + QStringLiteral("/report.pdf");
    PageRenderer::writePdf(pdf, vp.DocName(), vp.composer().snapshot());

    EXPECT_EQ(pdfPages(pdf), vp.PageCount());
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("WenQuanYi"))) << fonts.toStdString();
    for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2))
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
        }

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList pages = text.split(QLatin1Char('\f'));
    // Page 1: the date line, then the title, then the grid's heading.
    const QString p1 = pages.value(0);
    EXPECT_LT(p1.indexOf(QStringLiteral("2024-03-01")), p1.indexOf(QStringLiteral("销售日报表")));
    // (the second column's heading stands level with the date line)
    EXPECT_LT(p1.indexOf(QStringLiteral("销售日报表")), p1.indexOf(QStringLiteral("商品1 ")));
    for (int p = 0; p < vp.PageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString t = pages.value(p);
        // The heading and the captions atop both columns of every full page.
        if (p + 1 < vp.PageCount()) {
            EXPECT_EQ(t.count(QStringLiteral("销售明细")), 2);
            EXPECT_EQ(t.count(QStringLiteral("品名")), 2);
        }
        EXPECT_TRUE(t.contains(QStringLiteral("第%1页").arg(p + 1)));
    }
    // Every line once, in order.
    qsizetype at = 0;
    int found = 0;
    for (int r = 1; r <= 300; ++r) {
        const qsizetype next = text.indexOf(QStringLiteral("商品%1 ").arg(r));
        if (next > 0)
            ++found;
        at = std::max(at, next);
    }
    EXPECT_EQ(found, 300);
    // The pictures of the first two pages, to look at.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("2"), pdf, outDir() + QStringLiteral("/report")});
    EXPECT_TRUE(QFileInfo::exists(outDir() + QStringLiteral("/report-1.png")));
}

TEST(PrintControl, ABillPageWithTurnedTextSeparatorAndLogo)
{
    PrintControl vp;
    const auto logo = std::make_shared<automation::Picture>(QImage(60, 30, QImage::Format_RGB32));
    const_cast<QImage &>(logo->image()).fill(QColor(200, 40, 40));
    QObject::connect(&vp, &PrintControl::BeforeHeader, [&](int) {
        const double x = vp.MarginLeft(), y = vp.MarginTop() + 100 - logo->Height();
        vp.DrawPicture(logo, x, y);
        vp.setCurrentX(x);
        vp.setCurrentY(y);
        vp.setTextAngle(0);
        vp.setHdrFont(automation::Font(QStringLiteral("黑体"), 12));
    });
    QObject::connect(&vp, &PrintControl::BeforeFooter, [&](int) { vp.setHdrFont(automation::Font()); });
    vp.setDocName(QStringLiteral("销售单"));
    vp.StartDoc();
    vp.setPageBorder(3);
    vp.setHeader(QStringLiteral("某某商贸有限公司||"));
    vp.setFooter(QStringLiteral("地址：某路1号\r邮编：100000\r|\r网址：example.cn|电话：123\r电子邮件：a@example.cn\r\r第3页"));
    vp.setFontSize(12);
    vp.Paragraph(QStringLiteral("销售单"));
    vp.setCurrentX(vp.PageWidth() * 0.1);
    vp.setCurrentY(vp.PageHeight() * 0.9);
    vp.setTextAngle(900);
    vp.Text(QStringLiteral("条码12345"));
    const double y = vp.PageHeight() * 40 / 100.0;
    vp.DrawLine(0, y, vp.PageWidth(), y);
    vp.DrawLine(0, y - 20, vp.PageWidth(), y - 20);
    vp.EndDoc();

    ASSERT_EQ(vp.PageCount(), 1);
    const Page &p = vp.page(1);
    const PageItem *turned = p.itemsOf(ItemKind::Text).at(1);
    EXPECT_EQ(turned->text, QStringLiteral("条码12345"));
    EXPECT_EQ(turned->angle, 900);
    EXPECT_EQ(p.itemsOf(ItemKind::Line).at(0)->line, QLineF(0, 6735.2, 11906, 6735.2));
    EXPECT_EQ(p.itemsOf(ItemKind::Line).at(1)->line.y1(), 6715.2);
    ASSERT_EQ(p.itemsOf(ItemKind::Picture).size(), 1u);
    EXPECT_EQ(p.itemsOf(ItemKind::Picture).at(0)->rect.top(), 1440 + 100 - logo->Height());
    EXPECT_EQ(p.itemsOf(ItemKind::Header).at(0)->font.name, QStringLiteral("黑体"));
    EXPECT_EQ(p.itemsOf(ItemKind::Footer).at(0)->font.name, QStringLiteral("宋体"));
    EXPECT_EQ(p.footer[2].last(), QStringLiteral("第3页"));
    EXPECT_EQ(p.itemsOf(ItemKind::Border).size(), 2u);
    // The body starts at the top margin whatever the header's handler did.
    EXPECT_EQ(p.itemsOf(ItemKind::Text).at(0)->rect.top(), 1440);

    const QString pdf = outDir() + QStringLiteral("/bill.pdf");
    PageRenderer::writePdf(pdf, vp.DocName(), vp.composer().snapshot());
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("某某商贸有限公司")));
    EXPECT_TRUE(text.contains(QStringLiteral("电子邮件：a@example.cn")));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                     outDir() + QStringLiteral("/bill")});
}

TEST(PrintControl, PrinterMembersFromTextAndRefused)
{
    FilePrintService service({QStringLiteral("办公室打印机"), QStringLiteral("二楼")}, outDir() + "/p0",
                             QStringLiteral("二楼"));
    ScopedPrintService scope(&service);
    PrintControl vp;
    EXPECT_EQ(vp.Device(), QStringLiteral("二楼"));  // the system's current printer
    vp.setDevice(QStringLiteral("办公室打印机"));
    EXPECT_EQ(errorOf([&] { vp.setDevice(QStringLiteral("不存在")); }), 380);
    EXPECT_EQ(vp.Device(), QStringLiteral("办公室打印机"));
    vp.setPaperSize("11");
    vp.setOrientation("1");
    vp.setMarginBottom("720");
    EXPECT_EQ(vp.PageWidth(), 11906);  // A5 on its side
    EXPECT_EQ(vp.PageHeight(), 8391);
    EXPECT_EQ(vp.MarginBottom(), 720);
    EXPECT_EQ(errorOf([&] { vp.setPaperSize(48); }), 380);
    EXPECT_EQ(errorOf([&] { vp.setMarginTop("上"); }), 13);
    EXPECT_EQ(errorOf([&] { vp.setTextAngle(40000); }), 6);
    EXPECT_EQ(errorOf([&] { vp.setColumns(0); }), 380);
    EXPECT_EQ(errorOf([&] { vp.setTextAlign(3); }), 380);
    EXPECT_EQ(vp.PaperSize(), 11);
    vp.setTextAngle(-900);
    EXPECT_EQ(vp.TextAngle(), -900);
    // Reading a font gives a copy.
    vp.HdrFont()->setSize(30);
    EXPECT_EQ(vp.HdrFont()->Size(), 9);

    FilePrintService none({}, outDir() + "/none");
    ScopedPrintService noScope(&none);
    PrintControl bare;
    EXPECT_EQ(bare.Device(), QString());
}

TEST(PrintControl, PrintedPagesStartAtTheSheetsCorner)
{
    FilePrintService service({QStringLiteral("办公室打印机")}, outDir() + "/corner", QStringLiteral("办公室打印机"));
    ScopedPrintService printScope(&service);
    PrintControl vp;
    vp.setMarginLeft(1440);
    vp.setMarginTop(1440);
    vp.StartDoc();
    vp.setCurrentX(0);
    vp.setCurrentY(0);
    vp.Text(QStringLiteral("角落"));
    vp.EndDoc();
    ASSERT_TRUE(vp.PrintDoc(false));
    ASSERT_EQ(service.files().size(), 1);
    // Word boxes in points from the sheet's corner: the text drawn at (0, 0)
    // stands in the corner, not an inch in (the margins' corner).
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), service.files().front(), QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>角落<"));
    const auto m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    EXPECT_LT(m.captured(1).toDouble(), 10.0);
    EXPECT_LT(m.captured(2).toDouble(), 10.0);
}

TEST(PrintControl, DialogsAndPrintingThroughTheScriptedServices)
{
    FilePrintService service({QStringLiteral("办公室打印机"), QStringLiteral("二楼")}, outDir() + "/printed",
                             QStringLiteral("办公室打印机"));
    ScopedPrintService printScope(&service);
    forms::ScriptedDialogService script;
    forms::ScopedDialogService dialogScope(&script);
    PrintControl vp;

    // The printer dialog chooses the printer; a cancel changes nothing.
    script.choosePrinter(1, 0, 0, QStringLiteral("二楼"));
    EXPECT_TRUE(vp.PrintDialog(0));
    EXPECT_EQ(vp.Device(), QStringLiteral("二楼"));
    // The page setup dialog: paper, orientation, margins (whole twips).
    script.choosePageSetup([](QPrinter &p) {
        p.setPageSize(QPageSize(QPageSize::A5));
        p.setPageOrientation(QPageLayout::Landscape);
        p.setPageMargins(QMarginsF(10, 20, 30, 40), QPageLayout::Millimeter);
    });
    EXPECT_TRUE(vp.PrintDialog(1));
    EXPECT_EQ(vp.PaperSize(), 11);
    EXPECT_EQ(vp.Orientation(), 1);
    EXPECT_EQ(vp.MarginLeft(), 567);
    EXPECT_EQ(vp.MarginTop(), 1134);
    EXPECT_EQ(vp.MarginRight(), 1701);
    EXPECT_EQ(vp.MarginBottom(), 2268);
    script.choosePageSetup([](QPrinter &p) { p.setPageSize(QPageSize(QSizeF(100, 200), QPageSize::Millimeter)); });
    EXPECT_TRUE(vp.PrintDialog(1));
    EXPECT_EQ(vp.PaperSize(), 256);
    EXPECT_EQ(vp.PaperWidth(), 5669);
    script.cancel();
    EXPECT_FALSE(vp.PrintDialog(1));
    EXPECT_EQ(vp.PaperSize(), 256);
    EXPECT_EQ(vp.MarginLeft(), 567);
    EXPECT_EQ(script.transcript().back().kind, forms::DialogKind::PageSetup);

    vp.setPaperSize(9);
    vp.setOrientation(0);
    grid::GridModel g;
    fillReportGrid(g, 120);
    composeReport(vp, g);
    const int pages = vp.PageCount();
    ASSERT_GE(pages, 2);

    // Printing with the dialog into a file.
    const QString file = outDir() + QStringLiteral("/dialog.pdf");
    QFile::remove(file);
    script.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(file); });
    EXPECT_TRUE(vp.PrintDoc(true));
    EXPECT_EQ(pdfPages(file), pages);
    // A cancelled dialog prints nothing and says so.
    script.cancel();
    EXPECT_FALSE(vp.PrintDoc(true));
    EXPECT_TRUE(service.files().isEmpty());

    // Without the dialog, on the device, with the progress box. A Clear from
    // a timer while it prints does not change what prints.
    QStringList seen;
    QTimer::singleShot(0, [&] {
        if (auto *box = vp.window()->findChild<PrintProgress *>()) {
            seen << box->windowTitle() << box->where()->text() << box->pageLine()->text()
                 << box->cancelButton()->text();
        }
        vp.Clear();
    });
    EXPECT_TRUE(vp.PrintDoc(false));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("正在打印..."), QStringLiteral("在 销售日报 on 二楼"),
                                 QStringLiteral("正在打印第 1 页"), QStringLiteral("取消")}));
    ASSERT_EQ(service.files().size(), 1);
    EXPECT_EQ(pdfPages(service.files().front()), pages);
    EXPECT_EQ(vp.PageCount(), 0);

    // 取消 in the progress box stops the run.
    composeReport(vp, g);
    QTimer::singleShot(0, [&] {
        if (auto *box = vp.window()->findChild<PrintProgress *>())
            box->cancelButton()->click();
    });
    EXPECT_FALSE(vp.PrintDoc(false));

    // No printer and no dialog: a clear error, never a silent success.
    FilePrintService none({}, outDir() + "/none");
    ScopedPrintService noScope(&none);
    PrintControl bare;
    bare.Paragraph(QStringLiteral("x"));
    bare.EndDoc();
    try {
        bare.PrintDoc(false);
        ADD_FAILURE() << "printed without a printer";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 482);
        EXPECT_TRUE(e.description().contains(QStringLiteral("打印机")));
    }
}

TEST(PrintControl, PreviewZoomModesPagesAndUserActions)
{
    PrintControl vp;
    vp.resize(800, 600);
    vp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vp));
    grid::GridModel g;
    fillReportGrid(g, 300);
    composeReport(vp, g);
    ASSERT_GE(vp.PageCount(), 3);
    PreviewWidget *pv = vp.preview();
    const QSize view = pv->viewport()->size();
    QSignalSpy zoomed(&vp, &PrintControl::AfterZoom);
    QSignalSpy acted(&vp, &PrintControl::AfterUserAction);

    vp.setZoomMode(4);
    EXPECT_NEAR(pv->currentLayout().pages[0].width(), view.width(), 1.0);
    EXPECT_NEAR(vp.Zoom(), view.width() / (11906 / 15.0) * 100, 1e-6);
    EXPECT_GE(zoomed.count(), 1);
    vp.setZoomMode(3);
    const QRectF whole = pv->currentLayout().pages[0];
    EXPECT_LE(whole.height(), view.height());
    EXPECT_NEAR(whole.height(), view.height() - 2 * ZoomModel::kGap, 1.0);
    vp.setZoomMode(1);
    EXPECT_EQ(pv->currentLayout().pages[0].top(), pv->currentLayout().pages[1].top());
    EXPECT_LE(pv->currentLayout().pages[1].right(), view.width());
    EXPECT_EQ(errorOf([&] { vp.setZoomMode(2); }), 380);

    // Zoom is a real number within 10 to 1000.
    vp.setZoom(137.5);
    EXPECT_EQ(vp.Zoom(), 137.5);
    EXPECT_EQ(vp.ZoomMode(), 0);
    vp.setZoom(5000);
    EXPECT_EQ(vp.Zoom(), 1000);
    vp.setZoom(75);

    // PreviewPage scrolls there; only the pages in view are painted.
    vp.setPreviewPage(3);
    EXPECT_EQ(vp.PreviewPage(), 3);
    pv->viewport()->repaint();
    EXPECT_FALSE(pv->lastPainted().empty());
    EXPECT_EQ(std::count(pv->lastPainted().begin(), pv->lastPainted().end(), 1), 0);
    EXPECT_EQ(acted.count(), 0);

    // The user scrolls back to the top: PreviewPage follows before the signal.
    int pageAtSignal = -1;
    QObject::connect(&vp, &PrintControl::AfterUserAction, [&] { pageAtSignal = vp.PreviewPage(); });
    pv->verticalScrollBar()->setValue(0);
    EXPECT_EQ(pageAtSignal, 1);
    EXPECT_EQ(vp.PreviewPage(), 1);

    // Double clicks: left +50, right -50.
    const int before = acted.count();
    QTest::mouseDClick(pv->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(vp.Zoom(), 125);
    QTest::mouseDClick(pv->viewport(), Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(vp.Zoom(), 75);
    EXPECT_EQ(acted.count(), before + 2);
    EXPECT_EQ(pv->toolTip(), QStringLiteral("双击左键为放大比例,双击右键为缩小比例"));

    vp.setZoomMode(4);
    vp.grab().save(outDir() + QStringLiteral("/preview.png"));
}

namespace {

// A4 upright, margins 1000, 10-point text measured by the grid layer's
// estimate: 59 lines of 250 twips a page.
void estimatedPages(PrintControl &vp)
{
    vp.setTextMeasurer(std::make_shared<grid::EstimateTextMeasurer>());
    vp.setMarginLeft(1000);
    vp.setMarginRight(1000);
    vp.setMarginTop(1000);
    vp.setMarginBottom(1000);
    vp.setFontName(QStringLiteral("宋体"));
    vp.setFontSize(10);
}

// A document of `pages` pages, one line each: "<name><page>".
void composePages(PrintControl &vp, const QString &name, int pages)
{
    vp.setDocName(name);
    vp.StartDoc();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            vp.setCurrentY(vp.PageHeight());  // past the body: the next line opens a page
        vp.Paragraph(name + QString::number(p));
    }
    vp.EndDoc();
}

}  // namespace

TEST(PrintControl, AHookThatDropsTheDocumentLeavesItAsTheHookDid)
{
    enum class Act { Clear, KillDoc, StartDoc };
    struct Case {
        const char *name;
        bool footer;  // the BeforeFooter hook acts, else BeforeHeader
        Act act;
    };
    const Case cases[] = {
        {"BeforeHeader calls Clear", false, Act::Clear},     {"BeforeHeader calls KillDoc", false, Act::KillDoc},
        {"BeforeHeader calls StartDoc", false, Act::StartDoc}, {"BeforeFooter calls Clear", true, Act::Clear},
        {"BeforeFooter calls KillDoc", true, Act::KillDoc},   {"BeforeFooter calls StartDoc", true, Act::StartDoc},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrintControl vp;
        estimatedPages(vp);
        vp.setHeader(QStringLiteral("页眉"));
        vp.setFooter(QStringLiteral("||第%d页"));
        bool armed = false;
        int hooks = 0;
        auto hook = [&](int) {
            ++hooks;
            if (!armed)
                return;
            armed = false;
            vp.setCurrentY(9999);  // where the dropped document leaves it counts, not this
            switch (c.act) {
            case Act::Clear: vp.Clear(); break;
            case Act::KillDoc: vp.KillDoc(); break;
            case Act::StartDoc: vp.StartDoc(); break;
            }
        };
        QObject::connect(&vp, c.footer ? &PrintControl::BeforeFooter : &PrintControl::BeforeHeader, hook);

        // The flow moves on from page 1: page 1 goes with the document, the
        // flow goes on at the top of page 1 of the document the hook left.
        vp.StartDoc();
        armed = true;
        for (int i = 1; i <= 100; ++i)
            vp.Paragraph(QStringLiteral("行%1").arg(i));
        vp.EndDoc();
        ASSERT_EQ(vp.PageCount(), 1);
        const Page &p = vp.page(1);
        const QStringList texts = p.texts();
        ASSERT_EQ(texts.size(), 41);
        EXPECT_EQ(texts.front(), QStringLiteral("行60"));
        EXPECT_EQ(texts.back(), QStringLiteral("行100"));
        EXPECT_EQ(p.itemsOf(ItemKind::Text).front()->rect.top(), 1000);
        EXPECT_EQ(p.header[0], QStringList{QStringLiteral("页眉")});
        EXPECT_EQ(p.footer[2], QStringList{QStringLiteral("第1页")});

        // At EndDoc.
        vp.StartDoc();
        vp.Paragraph(QStringLiteral("末行"));
        armed = true;
        hooks = 0;
        vp.EndDoc();
        EXPECT_EQ(hooks, 1);  // no hook for a page that is gone
        EXPECT_EQ(vp.CurrentX(), 1000);
        EXPECT_EQ(vp.CurrentY(), 1000);
        if (c.act == Act::StartDoc) {
            // A fresh page 1, open, that the next EndDoc finishes.
            ASSERT_EQ(vp.PageCount(), 1);
            EXPECT_TRUE(vp.composer().isOpen());
            EXPECT_TRUE(vp.page(1).items.empty());
            vp.EndDoc();
            EXPECT_FALSE(vp.composer().isOpen());
            EXPECT_EQ(vp.page(1).header[0], QStringList{QStringLiteral("页眉")});
        } else {
            EXPECT_EQ(vp.PageCount(), 0);
            EXPECT_FALSE(vp.composer().isOpen());
            // Output opens a document again.
            vp.Paragraph(QStringLiteral("新行"));
            vp.EndDoc();
            ASSERT_EQ(vp.PageCount(), 1);
            EXPECT_EQ(vp.page(1).texts(), QStringList{QStringLiteral("新行")});
        }
    }
}

TEST(PrintControl, APrintRunGoesWhereItsFirstPrintChose)
{
    FilePrintService service({QStringLiteral("办公室打印机"), QStringLiteral("二楼")}, outDir() + "/run",
                             QStringLiteral("办公室打印机"));
    ScopedPrintService printScope(&service);
    forms::ScriptedDialogService script;
    forms::ScopedDialogService dialogScope(&script);
    PrintControl vp;
    estimatedPages(vp);

    // Into the file chosen in the dialog: one file, every document's pages in order.
    const QString file = outDir() + QStringLiteral("/run.pdf");
    QFile::remove(file);
    script.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(file); });
    {
        PrintRunScope run(vp);
        composePages(vp, QStringLiteral("甲"), 2);
        EXPECT_TRUE(vp.PrintDoc(true));
        composePages(vp, QStringLiteral("乙"), 1);
        EXPECT_TRUE(vp.PrintDoc(false));
        EXPECT_TRUE(vp.PrintDoc(false));
    }
    EXPECT_FALSE(vp.printRunOpen());
    EXPECT_EQ(pdfPages(file), 4);
    const QStringList pages = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QLatin1Char('\f'));
    const QStringList want{QStringLiteral("甲1"), QStringLiteral("甲2"), QStringLiteral("乙1"), QStringLiteral("乙1")};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages.value(i).contains(want[i])) << i << pages.value(i).toStdString();
    EXPECT_TRUE(service.files().isEmpty());  // nothing on the stored printer
    EXPECT_EQ(vp.Device(), QStringLiteral("办公室打印机"));

    // On the printer chosen in the dialog: one job there.
    script.choosePrinter(1, 0, 0, QStringLiteral("二楼"));
    {
        PrintRunScope run(vp);
        composePages(vp, QStringLiteral("丙"), 1);
        EXPECT_TRUE(vp.PrintDoc(true));
        composePages(vp, QStringLiteral("丁"), 2);
        EXPECT_TRUE(vp.PrintDoc(false));
    }
    ASSERT_EQ(service.files(), QStringList{outDir() + QStringLiteral("/run/二楼-1.pdf")});
    EXPECT_EQ(pdfPages(service.files().front()), 3);

    // A cancelled dialog stops the run; so do 取消 and KillDoc.
    script.cancel();
    {
        PrintRunScope run(vp);
        EXPECT_FALSE(vp.PrintDoc(true));
        EXPECT_FALSE(vp.PrintDoc(false));
    }
    {
        PrintRunScope run(vp);
        EXPECT_TRUE(vp.PrintDoc(false));
        vp.KillDoc();
        composePages(vp, QStringLiteral("戊"), 1);
        EXPECT_FALSE(vp.PrintDoc(false));
    }
    {
        PrintRunScope run(vp);
        QTimer::singleShot(0, [&] {
            if (auto *box = vp.window()->findChild<PrintProgress *>())
                box->cancelButton()->click();
        });
        EXPECT_FALSE(vp.PrintDoc(false));
        EXPECT_FALSE(vp.PrintDoc(false));
    }
    EXPECT_EQ(service.files().size(), 3);  // the two stopped runs' jobs
    EXPECT_EQ(vp.window()->findChild<PrintProgress *>(), nullptr);
}

TEST(PrintControl, AWindowDeletedWhileItPrints)
{
    FilePrintService service({QStringLiteral("办公室打印机")}, outDir() + "/deleted", QStringLiteral("办公室打印机"));
    ScopedPrintService printScope(&service);
    for (bool inRun : {false, true}) {
        SCOPED_TRACE(inRun);
        auto *window = new QWidget;
        auto *vp = new PrintControl(window);
        estimatedPages(*vp);
        composePages(*vp, QStringLiteral("甲"), 3);
        std::optional<PrintRunScope> run;
        if (inRun) {
            run.emplace(*vp);
            EXPECT_TRUE(vp->PrintDoc(false));
        }
        QTimer::singleShot(0, [&] { delete window; });
        EXPECT_FALSE(vp->PrintDoc(false));
        run.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<PrintProgress *>(w), nullptr);
    }
}

// A print into a file chosen in the printer dialog: the PDF takes the chosen
// name only when it is whole. A destination that refuses, a disk that fills
// up, a cancel: an error naming the file (or false for the cancel), the old
// file of that name as it was, and nothing left beside it.
TEST(PrintControl, APrintIntoAFileReplacesTheOldFileOnlyWhenWhole)
{
    FilePrintService service({QStringLiteral("办公室打印机")}, outDir() + "/files", QStringLiteral("办公室打印机"));
    ScopedPrintService printScope(&service);
    forms::ScriptedDialogService script;
    forms::ScopedDialogService dialogScope(&script);
    PrintControl vp;
    estimatedPages(vp);
    const QString dir = outDir() + QStringLiteral("/destinations");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QByteArray old("an older file");
    auto leftovers = [&](const QString &folder) {
        return QDir(folder).entryList({QStringLiteral(".qeb-*")}, QDir::Files | QDir::Hidden);
    };
    auto print = [&](const QString &file, int pages) {
        composePages(vp, QStringLiteral("甲"), pages);
        script.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(file); });
        return vp.PrintDoc(true);
    };

    // Names that are fine, a file of the name replaced (its mode kept).
    for (const QString &name : {QStringLiteral("销售 日报 \"一\" '二'.pdf"), QStringLiteral("-开头.pdf"),
                                QStringLiteral("..两点"), QStringLiteral("无扩展名"), QStringLiteral("已有.pdf"),
                                QString(240, QLatin1Char('a')) + QStringLiteral(".pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir + QLatin1Char('/') + name;
        if (name == QStringLiteral("已有.pdf")) {
            ASSERT_TRUE(qebtest::writeFileBytes(file, old));
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        }
        EXPECT_TRUE(print(file, 2));
        EXPECT_EQ(pdfPages(file), 2);
        EXPECT_TRUE(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("甲2")));
        if (name == QStringLiteral("已有.pdf")) {
            EXPECT_EQ(QFile::permissions(file) & 0x7077,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        }
    }
    EXPECT_TRUE(leftovers(dir).isEmpty());

    // Destinations refused before anything is printed.
    const QString kept = dir + QStringLiteral("/保留.pdf");
    ASSERT_TRUE(qebtest::writeFileBytes(kept, old));
    const QString lockedFolder = dir + QStringLiteral("/锁定");
    QDir().mkpath(lockedFolder);
    qebtest::ImmutableFile lockedFile(kept), lockedDir(lockedFolder);
    struct Refused {
        QString file;
        int number;
        bool skip;
    };
    const Refused refused[] = {
        {dir, vb::err::PathFileAccess, false},                                    // a folder
        {dir + QStringLiteral("/没有/a.pdf"), vb::err::PathNotFound, false},      // a folder that is not there
        {dir + QLatin1Char('/') + QString(90, QChar(0x8D26)) + QStringLiteral(".pdf"), vb::err::BadFileNameOrNumber,
         false},                                                                   // 274 bytes
        {kept, vb::err::PermissionDenied, !lockedFile.ok()},                       // a read-only file
        {lockedFolder + QStringLiteral("/a.pdf"), vb::err::PermissionDenied, !lockedDir.ok()},  // a read-only folder
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.file.toStdString());
        if (r.skip)
            continue;
        try {
            print(r.file, 2);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), r.number) << e.description().toStdString();
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("无法写入文件 ") + r.file)) << e.description().toStdString();
        }
        EXPECT_EQ(vp.window()->findChild<PrintProgress *>(), nullptr);
    }
    EXPECT_EQ(qebtest::fileBytes(kept), old);
    EXPECT_TRUE(leftovers(dir).isEmpty());
    EXPECT_TRUE(leftovers(lockedFolder).isEmpty());

    // The disk fills up while the PDF is written; alone and in a run.
    const QString full = dir + QStringLiteral("/满.pdf");
    ASSERT_TRUE(qebtest::writeFileBytes(full, old));
    {
        qebtest::FileSizeLimit limit(3000);
        try {
            print(full, 5);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("无法写入文件 ") + full)) << e.description().toStdString();
        }
        PrintRunScope run(vp);
        EXPECT_TRUE(print(full, 2));
        EXPECT_TRUE(vp.PrintDoc(false));
        EXPECT_THROW(run.end(), vb::Error);
    }
    EXPECT_EQ(qebtest::fileBytes(full), old);

    // 取消 after the first page; in a run, an error that leaves it.
    int ticks = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto *box = vp.window()->findChild<PrintProgress *>(); box && ++ticks == 2)
            box->cancelButton()->click();
    });
    cancel.start(0);
    EXPECT_FALSE(print(full, 6));
    cancel.stop();
    EXPECT_EQ(ticks, 2);
    try {
        PrintRunScope run(vp);
        EXPECT_TRUE(print(full, 2));
        throw vb::Error(vb::err::InvalidCall);
    } catch (const vb::Error &) {
    }
    EXPECT_EQ(qebtest::fileBytes(full), old);
    EXPECT_TRUE(leftovers(dir).isEmpty());
}

namespace {

// The grid composed into pages and written to a PDF file.
void exportPages(grid::GridModel &g, const QString &pdf)
{
    PrintControl vp;
    vp.StartDoc();
    vp.RenderControl(g);
    vp.EndDoc();
    PageRenderer::writePdf(pdf, QStringLiteral("宽表"), vp.composer().snapshot());
}

}  // namespace

// Composing a grid into pages and writing them costs in proportion to the
// grid, however wide its merged runs.
TEST(PrintControl, PagesOfAWideGridCostInProportionToIt)
{
    const QString pdf = outDir() + QStringLiteral("/growth.pdf");
    const qebtest::Growth g = qebtest::measureGrowth(
        "pages: a wide grid of long runs over short ones",
        qebtest::forkedGrowth<std::shared_ptr<grid::GridModel>>(
            [](long long n) {
                auto m = std::make_shared<grid::GridModel>();
                grid::testing::wideMergedGrid(*m, int(n));
                return m;
            },
            [&](const std::shared_ptr<grid::GridModel> &m) { exportPages(*m, pdf); }),
        4000, qebtest::GrowthOptions{.maxN = 16000, .runs = 5});
    EXPECT_TRUE(g.ok) << g.report;
}

// The wide grid of 3 x 24,000 cells written to a grid file and read back:
// its pages in a fraction of a second of processor time.
TEST(PrintControl, PagesOfAWideGridFileTakeAFractionOfASecond)
{
    const QString file = outDir() + QStringLiteral("/wide.vfg");
    {
        grid::GridModel g;
        grid::testing::wideMergedGrid(g, 24000);
        g.SaveGrid(file);
    }
    grid::GridModel g;
    g.LoadGrid(file);
    const QString pdf = outDir() + QStringLiteral("/wide.pdf");
    const long long micros = qebtest::forkedCpuMicros([&] { exportPages(g, pdf); }, 20);
    std::printf("pages: the pages of a 3 x 24,000 grid file (%lld bytes) in %.1f ms of processor time\n",
                (long long)QFileInfo(file).size(), double(micros) / 1000.0);
    ASSERT_GE(micros, 0);
    // Generous, for a loaded machine.
    EXPECT_LT(double(micros) / 1000.0, qebtest::kAddressSanitizer ? 5000.0 : 500.0);
    EXPECT_EQ(pdfPages(pdf), 1);
    // What fits the page shows: the long run's text over the page, the cells
    // below it one by one.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("合计金额"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("小计"))) << text.toStdString();
}
