// The preview window: its bars, CheckTool on every page position, the page
// box and the zoom combo, the view tools and the load's two warnings.
#include "PreviewFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using greport::RS;
using namespace previewtest;

namespace {

// These tests take the window from F_RptPrev::instance() and show it directly, not through
// QEBPreView, so Load can also be called by hand.
class Window : public PreviewTest {
protected:
    F_RptPrev &shown()
    {
        F_RptPrev *w = F_RptPrev::instance();
        w->Show();
        // Pending events run so the shown window is laid out before it is checked.
        QCoreApplication::processEvents();
        return *w;
    }
    static toolbar::Tool &tool(F_RptPrev &w, const char *name)
    {
        return w.AB2->Bands(QStringLiteral("BandTop")).Tools(QString::fromLatin1(name));
    }
    // Enabled states of first, prev, next and last.
    static QString nav(F_RptPrev &w)
    {
        QString s;
        // Builds a digit string in the order first, prev, next, last, e.g. "0011" on page 1 of
        // several: only next and last are enabled.
        for (const char *n : {"ToolFirst", "ToolPrev", "ToolNext", "ToolLast"})
            s += tool(w, n).Enabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

TEST_F(Window, BarsAsDesigned)
{
    loadReport(5);
    F_RptPrev &w = shown();
    EXPECT_EQ(w.Caption(), QStringLiteral("销售日报"));
    const auto &top = w.AB2->Bands(QStringLiteral("BandTop"));
    EXPECT_EQ(top.Caption(), QStringLiteral("打印标题栏"));
    QStringList keys;
    // Separators are written as "|" so the expected string shows the groups.
    for (const auto &t : top.tools())
        keys << (t->ControlType() == toolbar::ToolType::Separator ? QStringLiteral("|") : t->Name());
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
              QStringLiteral("ToolPrint | ToolSet | ToolOne ToolMult | ToolZoomIn ToolZoomOut ToolZoom | ToolFirst "
                             "ToolPrev ToolPage ToolNext ToolLast | ToolPro | ToolEXP ToolExpMain ToolSend"));
    EXPECT_EQ(tool(w, "ToolZoomIn").ToolTipText(), QStringLiteral("缩小"));
    EXPECT_EQ(tool(w, "ToolOne").ControlType(), toolbar::ToolType::PictureButton);
    EXPECT_EQ(tool(w, "ToolZoom").items(), (QStringList{"25%", "50%", "75%", "100%", "200%", "400%", "页宽", "整页"}));
    QStringList bottom;
    for (const auto &t : w.AB2->Bands(QStringLiteral("BandBott")).tools())
        bottom << (t->Name().isEmpty() ? t->Caption() : t->Name());
    EXPECT_EQ(bottom, (QStringList{"打印机", "ToolPrinter", "纸张", "ToolPaper", "页码", "ToolPCount", "日期",
                                   "2006-07-27", "如果视觉效果不理想,请尝试调整预览比例"}));
    EXPECT_EQ(w.VP->toolTip(), QStringLiteral("双击左键为放大比例,双击右键为缩小比例"));
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/window.png")));
}

TEST_F(Window, CheckToolOnOneAndOnSeveralPages)
{
    loadReport(5);
    {
        F_RptPrev &w = shown();
        // Five rows fit on one page.
        ASSERT_EQ(w.VP->PageCount(), 1);
        // On a single page every navigation tool stays disabled, whichever tool is clicked.
        for (const char *t : {"ToolNext", "ToolLast", "ToolOne", "ToolZoomOut"}) {
            w.clickTool(QString::fromLatin1(t));
            EXPECT_EQ(nav(w), QStringLiteral("0000")) << t;
        }
        EXPECT_EQ(tool(w, "ToolPage").Text(), QStringLiteral("1/1"));
        EXPECT_EQ(w.AB2->Bands(QStringLiteral("BandBott")).Tools(QStringLiteral("ToolPCount")).Caption(),
                  QStringLiteral("第1页/共1页"));
        w.Unload();
    }
    // The closed window is deleted before the 150-row load.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    loadReport(150);
    F_RptPrev &w = shown();
    const int pages = w.VP->PageCount();
    // At least three pages are needed so that page 2 has both neighbours, giving "1111".
    ASSERT_GE(pages, 3);
    EXPECT_EQ(nav(w), QStringLiteral("0011"));  // first page
    // The real button, as the user clicks it.
    w.AB2->actionOf(tool(w, "ToolNext"))->trigger();
    EXPECT_EQ(w.VP->PreviewPage(), 2);
    EXPECT_EQ(nav(w), QStringLiteral("1111"));
    w.clickTool(QStringLiteral("ToolLast"));
    EXPECT_EQ(w.VP->PreviewPage(), pages);
    EXPECT_EQ(nav(w), QStringLiteral("1100"));
    EXPECT_EQ(tool(w, "ToolPage").Text(), QStringLiteral("%1/%1").arg(pages));
    w.clickTool(QStringLiteral("ToolPrev"));
    EXPECT_EQ(w.VP->PreviewPage(), pages - 1);
    w.clickTool(QStringLiteral("ToolFirst"));
    EXPECT_EQ(nav(w), QStringLiteral("0011"));

    // The page box: numbers outside the pages and letters change nothing.
    for (const char *text : {"0", "999", "abc", "70000", "-1"}) {
        // Page 0, pages past the last one, negatives and letters all leave page 1 shown.
        w.pageBoxChanged(QString::fromLatin1(text));
        EXPECT_EQ(w.VP->PreviewPage(), 1) << text;
    }
    // A fraction such as 2.4 lands on page 2, and the box then reads 2/pages.
    w.pageBoxChanged(QStringLiteral("2.4"));
    EXPECT_EQ(w.VP->PreviewPage(), 2);
    EXPECT_EQ(tool(w, "ToolPage").Text(), QStringLiteral("2/%1").arg(pages));

    // View and zoom.
    w.clickTool(QStringLiteral("ToolMult"));
    // ToolMult goes back to page 1 with zoom mode 1.
    EXPECT_EQ(w.VP->PreviewPage(), 1);
    EXPECT_EQ(w.VP->ZoomMode(), 1);
    w.clickTool(QStringLiteral("ToolOne"));
    // ToolOne gives mode 4, the same mode the 页宽 entry gives below.
    EXPECT_EQ(w.VP->ZoomMode(), 4);
    w.zoomComboChanged(QStringLiteral("50%"));
    EXPECT_EQ(w.VP->Zoom(), 50);
    EXPECT_EQ(tool(w, "ToolZoom").Text(), QStringLiteral("50%"));  // after the zoom changed
    // Traced from 50%: ToolZoomOut gives 100, and ToolZoomIn brings it back to 50.
    w.clickTool(QStringLiteral("ToolZoomOut"));
    EXPECT_EQ(w.VP->Zoom(), 100);
    w.clickTool(QStringLiteral("ToolZoomIn"));
    EXPECT_EQ(w.VP->Zoom(), 50);
    w.zoomComboChanged(QStringLiteral("整页"));
    EXPECT_EQ(w.VP->ZoomMode(), 3);
    w.zoomComboChanged(QStringLiteral("页宽"));
    EXPECT_EQ(w.VP->ZoomMode(), 4);
    w.zoomComboChanged(QStringLiteral("%"));  // no number: nothing
    // 124 matches no combo entry; after CheckTool the combo reads 页宽.
    w.VP->setZoom(124);
    w.CheckTool(*w.VP, *w.AB2);
    EXPECT_EQ(tool(w, "ToolZoom").Text(), QStringLiteral("页宽"));
    // At 10 ToolZoomIn changes nothing.
    w.VP->setZoom(10);
    w.clickTool(QStringLiteral("ToolZoomIn"));  // stops at the layer's bound
    EXPECT_EQ(w.VP->Zoom(), 10);
}

TEST_F(Window, WarningsOfTheLoad)
{
    loadReport(5);
    // Without a settings file, Load shows one exclamation box titled QEBGReport. It builds no
    // document and no pages, and docks no panel band.
    rpt->setReportSetFile(QString());
    F_RptPrev *w = F_RptPrev::instance();
    w->Load();
    ASSERT_EQ(messages.prompts(), (QStringList{"请指定系统参数保存文件!"}));
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("QEBGReport"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    EXPECT_FALSE(w->documentBuilt());
    EXPECT_EQ(w->VP->PageCount(), 0);
    EXPECT_FALSE(w->AB2->bands().find(QStringLiteral("FmProject")));  // no panel docked
    w->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // No printer: the warning, and everything else runs.
    messages.clear();
    // An empty printer list; the scope holder replaces the fixture's service until the end of the
    // test.
    printdoc::FilePrintService none({}, dir);
    printdoc::ScopedPrintService scope(&none);
    loadReport(5);
    // The settings file is restored, so the printer warning is the only message.
    rpt->setReportSetFile(settingsFile);
    w = F_RptPrev::instance();
    w->Load();
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_TRUE(messages.transcript()[0].prompt.startsWith(QStringLiteral("系统发现您还没有对系统打印机进行配置")));
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    // The document is still built after the printer warning.
    EXPECT_TRUE(w->documentBuilt());
}

TEST_F(Window, PictureOverTheMainTable)
{
    loadReport(10);
    auto &rs = RS();
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    rs.ChartPicObj = automation::Picture::fromImage(red);
    rs.OnGridPic = true;
    // The host's data sheet was 3600 × 2000 twips; the picture sat at
    // (900, 500), 1800 × 1000 of it.
    rs.MainSourceWidth = 3600;
    rs.MainSourceHeight = 2000;
    rs.OnGridX = 900;
    rs.OnGridY = 500;
    rs.OnGridW = 1800;
    rs.OnGridH = 1000;
    F_RptPrev &w = shown();
    ASSERT_TRUE(w.documentBuilt());
    const printdoc::Page &page = w.VP->page(1);
    const auto grids = page.itemsOf(printdoc::ItemKind::Grid);
    const auto pictures = page.itemsOf(printdoc::ItemKind::Picture);
    // The page holds three grids in flow order, so index 1 is the main table and index 2 the foot.
    ASSERT_EQ(grids.size(), 3u);  // head, main, foot
    ASSERT_EQ(pictures.size(), 1u);  // over the table, not above it
    const QRectF table = grids[1]->rect;
    // Expected placement scales host twips by MainPrintWidth/MainSourceWidth and
    // MainPrintHeight/MainSourceHeight. If pw were 7200, the left offset would be 900 × 7200 /
    // 3600 = 1800 and the width 3600.
    const double pw = rs.MainPrintWidth, ph = rs.MainPrintHeight;
    ASSERT_GT(pw, 0);  // the table as measured before its rows were fitted
    ASSERT_GT(ph, 0);
    const QRectF pic = pictures[0]->rect;
    EXPECT_NEAR(pic.left(), table.left() + std::round(900 * pw / 3600), 1);
    EXPECT_NEAR(pic.top(), table.top() + std::round(500 * ph / 2000), 1);
    EXPECT_NEAR(pic.width(), std::round(1800 * pw / 3600), 1);
    EXPECT_NEAR(pic.height(), std::round(1000 * ph / 2000), 1);
    // The flow goes on below the table, not below the picture.
    EXPECT_GE(grids[2]->rect.top(), table.bottom());
    // The foot follows the table within 1000 units, even where the picture reaches lower.
    EXPECT_LT(grids[2]->rect.top(), table.bottom() + 1000);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/picture.png")));

    // Without the data sheet's size there is nothing to place it by.
    rs.MainSourceWidth = 0;
    ASSERT_TRUE(w.Reload());
    EXPECT_TRUE(w.VP->page(1).itemsOf(printdoc::ItemKind::Picture).empty());
}

}  // namespace
