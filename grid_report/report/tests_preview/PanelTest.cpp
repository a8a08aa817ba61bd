// The analysis panel: docked hidden at the load, shown and hidden by its
// tool, a column moved or a sort in it reorders the report's main table and
// the printout, one panel for every preview, changes held while a rebuild
// waits, and the exchange file kept in the work folder when the host empties
// the report folder.
#include "PreviewFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/FmProject.h"
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report_core/WorkFolder.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using greport::RS;
using namespace previewtest;

namespace {

class Panel : public PreviewTest {
protected:
    F_RptPrev &shown()
    {
        rpt->QEBPreView(0);
        QCoreApplication::processEvents();
        return *F_RptPrev::current();
    }
    static grid::GridModel &mainGrid() { return std::dynamic_pointer_cast<grid::GridObject>(RS().MainGridObj)->model(); }
    static QStringList keys(const grid::GridModel &g)
    {
        QStringList k;
        for (int c = 0; c < g.Cols(); ++c)
            k << g.ColKey(c);
        return k;
    }
};

TEST_F(Panel, DockedHiddenShownByItsToolAndTheSameForEveryPreview)
{
    loadReport(20);
    F_RptPrev &w = shown();
    toolbar::Band &band = w.AB2->Bands(QStringLiteral("FmProject"));
    EXPECT_EQ(band.Caption(), QStringLiteral("在线分析(OLAP)"));
    EXPECT_FALSE(band.Visible());
    EXPECT_EQ(band.DockingArea(), 1);
    EXPECT_EQ(band.GrabHandleStyle(), 7);
    EXPECT_TRUE(band.Flags() & 2048);
    FmProject *panel = FmProject::current();
    ASSERT_TRUE(panel);
    EXPECT_EQ(band.Tools(QStringLiteral("FmProjectIWillDockToActiveBarTool_")).HostedForm(), panel);

    w.clickTool(QStringLiteral("ToolPro"));
    EXPECT_TRUE(band.Visible());
    EXPECT_EQ(keys(panel->VSFlexGrid1->model()), keys(mainGrid()));
    EXPECT_EQ(panel->VSFlexGrid1->model().ExplorerBar(), 3);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/TmpRpt.vfg")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/docked.png")));
    w.clickTool(QStringLiteral("ToolPro"));
    EXPECT_FALSE(band.Visible());

    // A second preview docks the same panel; closing the first kept it.
    w.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FmProject::current(), panel);
    loadReport(20);
    F_RptPrev &second = shown();
    EXPECT_EQ(second.AB2->Bands(QStringLiteral("FmProject")).formTool()->HostedForm(), panel);
}

TEST_F(Panel, NothingForTwoFixedRows)
{
    loadReport(20);
    F_RptPrev &w = shown();
    mainGrid().setFixedRows(2);
    w.clickTool(QStringLiteral("ToolPro"));
    EXPECT_FALSE(w.AB2->Bands(QStringLiteral("FmProject")).Visible());
}

TEST_F(Panel, AColumnMovedInThePanelReordersTheReport)
{
    loadReport(20);
    RS().MainColOrder = QStringLiteral("a,b,n");
    RS().MainColWidths = QStringLiteral("1200,1200,1200");
    F_RptPrev &w = shown();
    w.clickTool(QStringLiteral("ToolPro"));
    FmProject *panel = FmProject::current();
    grid::GridModel &pg = panel->VSFlexGrid1->model();
    pg.setColPosition(2, 0);
    emit panel->VSFlexGrid1->AfterMoveColumn(2, 0);
    EXPECT_EQ(keys(mainGrid()), (QStringList{"n", "a", "b"}));
    EXPECT_TRUE(RS().MainColOrder.isEmpty());
    const QString file = dir + QStringLiteral("/moved.pdf");
    printdoc::PageRenderer::writePdf(file, QStringLiteral("moved"), w.VP->composer().snapshot());
    const QString all = pdfText(file);
    ASSERT_GE(all.indexOf(QStringLiteral("栏n")), 0);
    EXPECT_LT(all.indexOf(QStringLiteral("栏n")), all.indexOf(QStringLiteral("栏a")));

    // A sort in the panel, the same way.
    pg.Select(1, 1, 1, 1);
    pg.setSort(2);  // generic descending on a
    emit panel->VSFlexGrid1->AfterSort(1, 2);
    EXPECT_EQ(mainGrid().TextMatrix(1, 1), pg.TextMatrix(1, 1));
}

TEST_F(Panel, ASortAndACloseDuringARebuildsWait)
{
    loadReport(40);
    F_RptPrev &w = shown();
    w.clickTool(QStringLiteral("ToolPro"));
    FmProject *panel = FmProject::current();
    // The sort arrives while the rebuild lets messages through: held, then
    // applied once.
    int reloads = 0;
    QTimer::singleShot(0, [&] {
        panel->VSFlexGrid1->model().setColPosition(1, 0);
        emit panel->VSFlexGrid1->AfterMoveColumn(1, 0);
        ++reloads;
    });
    EXPECT_TRUE(w.Reload());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(keys(mainGrid()), keys(panel->VSFlexGrid1->model()));

    // The window closes meanwhile: the rebuild gives up.
    QPointer<F_RptPrev> gone(&w);
    QTimer::singleShot(0, [&] {
        if (gone)
            gone->Unload();
    });
    EXPECT_FALSE(w.Reload());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(FmProject::current(), panel);
}

TEST_F(Panel, AnEmptiedReportFolderExchangesInTheWorkFolder)
{
    loadReport(20);
    F_RptPrev &w = shown();
    const bool rootHadOne = QFile::exists(QStringLiteral("/TmpRpt.vfg"));
    rpt->setReportPath(QString());  // the host empties it after the load
    const QString exchange = greport::privateWorkFolder() + QStringLiteral("/TmpRpt.vfg");
    QFile::remove(exchange);

    w.clickTool(QStringLiteral("ToolPro"));  // report to panel
    EXPECT_TRUE(QFile::exists(exchange));
    FmProject *panel = FmProject::current();
    ASSERT_TRUE(panel);
    EXPECT_EQ(keys(panel->VSFlexGrid1->model()), keys(mainGrid()));
    QFile::remove(exchange);
    panel->VSFlexGrid1->model().setColPosition(2, 0);
    emit panel->VSFlexGrid1->AfterMoveColumn(2, 0);  // panel to report
    EXPECT_TRUE(QFile::exists(exchange));
    EXPECT_EQ(keys(mainGrid()), (QStringList{"n", "a", "b"}));

    if (!rootHadOne) {
        EXPECT_FALSE(QFile::exists(QStringLiteral("/TmpRpt.vfg")));
        QFile::remove(QStringLiteral("/TmpRpt.vfg"));  // a failed run as root leaves nothing behind
    }
    QFile::remove(exchange);
}

}  // namespace
