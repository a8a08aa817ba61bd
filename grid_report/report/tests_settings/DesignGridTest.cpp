// The column design grid on the dialog's first page: its fill from main grids
// of one and two header rows, the edit rules, the key filter, a row dragged
// with the left button, the lists OK builds, the saved grids' key check (also
// from the work folder when the report folder was emptied), and a design with
// separators in its texts printed by the reopened preview.
#include "SettingsFixture.h"
#include "grid_report/report/ColumnDesign.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/F_RptSet.h"
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report_core/WorkFolder.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/printdoc/PrintControl.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include "platform/testing/QtPrinters.h"
#include "platform/vb/Conversions.h"
#include "xml_model/ini_file/IniFile.h"
#include <QSet>
#include <gtest/gtest.h>

using greport::RS;
using namespace settingstest;

namespace {

// Fixture that holds a main grid for the report state, with two helpers: one edits a cell through
// the grid's own editor and the other sends raw mouse events to the grid's viewport.
class Design : public SettingsTest {
protected:
    // Held by the fixture for the whole test, so the grid object built from it in useMain is read
    // while each dialog is open.
    grid::GridModel main;
    // A main grid of four keyed columns k0..k3 with `headers` header rows.
    void useMain(int headers)
    {
        // The header rows plus two data rows. For example, useMain(1) gives three rows, useMain(0)
        // gives two, and the last gives no fixed rows.
        main.setRows(headers + 2);
        main.setCols(4);
        main.setFixedRows(headers);
        main.setFixedCols(0);
        for (int c = 0; c < 4; ++c) {
            const QString key = QStringLiteral("k") + QString::number(c);
            main.setColKey(c, key);
            main.setColData(c, vb::Variant(key));
            // Widths 1000, 1100, 1200 and 1300 and alignments 0 to 3 differ per key, so each value
            // can be traced to its key after the rows are reordered.
            main.setColWidth(c, 1000 + 100 * c);
            main.setColAlignment(c, c);
            for (int h = 0; h < headers; ++h)
                main.setTextMatrix(h, c, QStringLiteral("层") + QString::number(h) + QStringLiteral("列") + QString::number(c));
        }
        // Gives k2 hidden, k1 sort code 4 and format "0.00", and k3 sort code 9. The tests read
        // these back in the design grid and in the lists OK builds.
        main.setColHidden(2, true);
        main.setColSort(3, 9);
        main.setColSort(1, 4);
        main.setColFormat(1, QStringLiteral("0.00"));
        RS().MainGridObj = grid::GridObject::of(main);
    }
    static void edit(grid::GridView &vf, int r, int c, const QString &text)
    {
        // Selects the cell and asks for an editor. If the grid refuses to open one, as for a
        // caption path under two header rows, it returns with the cell unchanged, so the caller
        // can check that the text stayed.
        vf.model().Select(r, c);
        vf.EditCell();
        if (!vf.isEditing())
            return;
        vf.setEditText(text);
        vf.FinishEditing();
    }
    static void mouse(grid::GridView &vf, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // Press and release carry LeftButton as the button that changed, while moves carry
        // NoButton. The buttons still down are passed separately in `held`, so a move with
        // Qt::LeftButton counts as a drag.
        QMouseEvent e(type, at, vf.viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QApplication::sendEvent(vf.viewport(), &e);
    }
};

}  // namespace

TEST_F(Design, OneHeaderRowFillsAndEditsAsTheRulesSay)
{
    preview();
    useMain(1);
    RS().IsAdmin = false;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        grid::GridModel &g = w.VF->model();
        // One fixed title row plus one design row per main grid column: 1 + 4 = 5. The data rows
        // follow the key order, so row 1 is k0, row 2 is k1, row 3 is k2 and row 4 is k3.
        ASSERT_EQ(g.Rows(), 5);
        EXPECT_EQ(g.FixedRows(), 1);
        EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("标  题"));
        EXPECT_EQ(g.ColKey(0), QStringLiteral("Item"));
        EXPECT_EQ(g.ColKey(2), QStringLiteral("Caption"));
        EXPECT_EQ(g.ColWidth(2), 1575);
        EXPECT_EQ(vb::CStr(g.RowData(2)), QStringLiteral("k1"));
        EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("k1"));
        EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("层0列1"));
        // Row 3 is k2, the column hidden in useMain, so its visible cell in column 1 reads
        // "False".
        EXPECT_EQ(g.TextMatrix(3, 1), QStringLiteral("False"));
        EXPECT_EQ(g.TextMatrix(2, 3), QStringLiteral("1100"));
        EXPECT_EQ(g.displayText(2, 4), QStringLiteral("左 中"));
        EXPECT_EQ(g.displayText(2, 6), QStringLiteral("数据降序"));
        // Code 9 is not in the sort list, so the cell shows the no-sort entry and stores 0. This
        // is why MainColSorts later gives k3 a 0.
        EXPECT_EQ(g.displayText(4, 6), QStringLiteral("不排序")) << "sort code 9";
        EXPECT_EQ(g.TextMatrix(4, 6), QStringLiteral("0"));
        // A user who is not an administrator gets the format column hidden, but it still carries
        // its combo list and its values.
        EXPECT_TRUE(g.ColHidden(5)) << "format column for a user who is no administrator";
        EXPECT_EQ(g.ColComboList(5), greport::kDesignFormatList);
        EXPECT_TRUE(w.VF->RowMoving());

        // widths: letters, negatives and empty texts go back; 0 stays
        for (const char *bad : {"abc", "-5", ""}) {
            edit(*w.VF, 2, 3, QString::fromLatin1(bad));
            EXPECT_EQ(g.TextMatrix(2, 3), QStringLiteral("1100")) << bad;
        }
        edit(*w.VF, 2, 3, QStringLiteral("0"));
        EXPECT_EQ(g.TextMatrix(2, 3), QStringLiteral("0"));
        // captions: empty goes back, another text stays
        edit(*w.VF, 1, 2, QString());
        EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("层0列0"));
        edit(*w.VF, 1, 2, QStringLiteral("金额,含税/元"));
        EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("金额,含税/元"));

        // keys typed on the grid without an editor
        g.Select(3, 3);
        w.VF->setFocus();
        QTest::keyClick(w.VF, Qt::Key_A);
        EXPECT_FALSE(w.VF->isEditing());
        QTest::keyClick(w.VF, Qt::Key_7);
        EXPECT_TRUE(w.VF->isEditing());
        w.VF->FinishEditing(true);

        grabPage(w, 1, QStringLiteral("design"));
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
    }));
    auto &rs = RS();
    // OK writes one entry per key in design row order, comma-joined. Formats are slash-joined with
    // empty entries, so "/0.00//" puts k1's format second.
    EXPECT_EQ(rs.MainColOrder, QStringLiteral("k0,k1,k2,k3"));
    EXPECT_EQ(rs.MainColVisible, QStringLiteral("True,True,False,True"));
    // The comma and slash of the edited caption are written as %2C and %2F, so they cannot split
    // the comma-joined list.
    EXPECT_EQ(rs.MainColNames, QStringLiteral("金额%2C含税%2F元,层0列1,层0列2,层0列3"));
    EXPECT_EQ(rs.MainColWidths, QStringLiteral("1000,0,1200,1300"));
    EXPECT_EQ(rs.MainColAligns, QStringLiteral("0,1,2,3"));
    EXPECT_EQ(rs.MainColFormats, QStringLiteral("/0.00//")) << "formats kept although the column is hidden";
    EXPECT_EQ(rs.MainColSorts, QStringLiteral("0,4,0,0"));
}

TEST_F(Design, TwoHeaderRowsGiveCaptionPathsThatCannotBeEdited)
{
    preview();
    useMain(2);
    RS().IsAdmin = true;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        grid::GridModel &g = w.VF->model();
        // With two header rows the caption is both header texts joined by a backslash, and editing
        // that caption is refused. The width cell next to it still takes "777".
        EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("层0列0\\层1列0"));
        // An administrator sees the format column.
        EXPECT_FALSE(g.ColHidden(5));
        g.Select(1, 2);
        w.VF->EditCell();
        EXPECT_FALSE(w.VF->isEditing());
        edit(*w.VF, 1, 3, QStringLiteral("777"));
        EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("777"));
    }));
}

TEST_F(Design, MainGridWithoutHeaderRowsGivesTheTitleRowAndKeepsTheLists)
{
    preview();
    useMain(0);
    // A preset order that the test expects to survive, because a main grid without header rows
    // gives no design rows.
    RS().MainColOrder = QStringLiteral("k3,k2");
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        EXPECT_EQ(w.VF->model().Rows(), 1);
        EXPECT_FALSE(w.Label11->Visible());
        // The fill records its failure in ErrorText, hides the hint label and leaves the design
        // unable to rebuild, so the lists are left alone.
        EXPECT_TRUE(RS().ErrorText.startsWith(QStringLiteral("错误过程:InitGrid")));
        w.design().canRebuild() ? ADD_FAILURE() : void();
    }));
}

TEST_F(Design, LeftButtonDragsARowRedThenClearedAndOkTakesTheNewOrder)
{
    preview();
    useMain(1);
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        grid::GridView &vf = *w.VF;
        grid::GridModel &g = vf.model();
        // Lets the dialog lay out, so cellRect returns real positions for the press and the moves.
        QCoreApplication::processEvents();
        const QPoint from = vf.cellRect(3, 2).center();
        const QPoint to = vf.cellRect(1, 2).center();
        // Pressing the caption cell of row 3 (k2) paints that row with back colour 255. A move
        // halfway and one onto row 1, followed by the release, drop k2 at row 1.
        mouse(vf, QEvent::MouseButtonPress, from, Qt::LeftButton);
        EXPECT_EQ(vb::CLng(g.Cell(grid::CpBackColor, 3, 2)), 255) << "the pressed row is red";
        mouse(vf, QEvent::MouseMove, QPoint(from.x(), (from.y() + to.y()) / 2), Qt::LeftButton);
        mouse(vf, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(vf, QEvent::MouseButtonRelease, to, Qt::NoButton);
        // After the drop, no cell of the moved row keeps a format, which means the colour set by
        // the press was cleared.
        EXPECT_EQ(vb::CStr(g.RowData(1)), QStringLiteral("k2"));
        for (int c = 1; c < g.Cols(); ++c)
            EXPECT_FALSE(g.hasCellFormat(1, c)) << c;
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
    }));
    auto &rs = RS();
    // Each attribute moves with its key. The hidden k2 now gives "False" first and width 1200
    // first, and k1's sort 4 and format move to third place.
    EXPECT_EQ(rs.MainColOrder, QStringLiteral("k2,k0,k1,k3"));
    EXPECT_EQ(rs.MainColVisible, QStringLiteral("False,True,True,True"));
    EXPECT_EQ(rs.MainColWidths, QStringLiteral("1200,1000,1100,1300"));
    EXPECT_EQ(rs.MainColAligns, QStringLiteral("2,0,1,3"));
    EXPECT_EQ(rs.MainColSorts, QStringLiteral("0,0,4,0"));
    EXPECT_EQ(rs.MainColNames, QStringLiteral("层0列2,层0列0,层0列1,层0列3"));
    EXPECT_EQ(rs.MainColFormats, QStringLiteral("//0.00/"));
}

TEST_F(Design, UnkeyedSavedMainGridLocksTheNextOpening)
{
    preview();
    // The hand-over copy of the main grid loses its first column's key.
    grid::GridModel saved;
    // Copies the report's main grid through saveGridData. With no grid object it loads empty data.
    saved.loadGridData(greport::RS().MainGridObj ? std::dynamic_pointer_cast<grid::GridObject>(RS().MainGridObj)
                                                       ->model()
                                                       .saveGridData()
                                                 : QByteArray());
    // Blanks column 0's key and saves the copy as TmpMainRpt.vfg in the report folder, where OK
    // reads it.
    saved.setColKey(0, QString());
    saved.SaveGrid(dir + QStringLiteral("/TmpMainRpt.vfg"), 0);
    RS().NotSaveChange = false;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) { QTest::mouseClick(w.CMDok, Qt::LeftButton); }));
    // OK finds a column without a key, sets NotSaveChange and still rebuilds once.
    EXPECT_TRUE(RS().NotSaveChange);
    EXPECT_EQ(rebuilds, 1);
    // On the next opening the grid is disabled, the label explains that the design cannot change,
    // and OK leaves MainColOrder as it was.
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        EXPECT_FALSE(w.VF->isEnabled());
        EXPECT_EQ(w.Label11->Caption(), QStringLiteral("由于该报表缺少栏头关键词，因此无法改变原有的报表设计选项！"));
        const QString order = RS().MainColOrder;
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
        EXPECT_EQ(RS().MainColOrder, order) << "OK keeps the lists";
    }));
}

TEST_F(Design, AnEmptiedReportFolderReloadsFromTheWorkFolder)
{
    preview();
    // The host empties the report folder after the load: OK reads the
    // hand-over copies from the private work folder, never from the root.
    rpt->setReportPath(QString());
    const QString copy = greport::privateWorkFolder() + QStringLiteral("/TmpMainRpt.vfg");
    grid::GridModel saved;
    saved.loadGridData(std::dynamic_pointer_cast<grid::GridObject>(RS().MainGridObj)->model().saveGridData());
    saved.setColKey(0, QString());
    saved.SaveGrid(copy, 0);
    RS().NotSaveChange = false;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) { QTest::mouseClick(w.CMDok, Qt::LeftButton); }));
    // Only the unkeyed copy written there can set NotSaveChange here.
    EXPECT_TRUE(RS().NotSaveChange);  // the copy in the work folder was read
    EXPECT_EQ(RS().ReportPath, greport::privateWorkFolder());
    // Removes the copy so that no later test reads it.
    QFile::remove(copy);
}

TEST_F(Design, ReportWithoutAMainPartClosesOnOk)
{
    preview();
    // Without a main grid the design grid keeps only its title row. OK still closes the dialog,
    // rebuilds once and writes all 41 keys.
    RS().MainGridObj = nullptr;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        EXPECT_EQ(w.VF->model().Rows(), 1);
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
        EXPECT_FALSE(w.isLoaded());
    }));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(sections().value(QStringLiteral("销售日报")).size(), 41);
}

TEST_F(Design, SeparatorsInCaptionsAndFormatsSurviveIntoTheReopenedPreview)
{
    preview();
    auto &rs = RS();
    rs.IsAdmin = true;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        grid::GridModel &g = w.VF->model();
        // Caption of row 1 with a comma and a slash, and a format with commas in column 5. Both
        // must pass through the comma- and slash-joined lists.
        g.setTextMatrix(1, 2, QStringLiteral("甲,乙/丙"));
        g.setTextMatrix(3, 5, QStringLiteral("#,##0.00"));
        g.setRowPosition(3, 1);  // n first
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
        EXPECT_FALSE(w.isLoaded());
    }, true));
    // The open preview was rebuilt with the design at once.
    F_RptPrev::current()->Reprint(false);
    ASSERT_EQ(printers->files().size(), 1);
    const QString now = previewtest::pdfText(printers->files().front());
    EXPECT_TRUE(now.indexOf(QStringLiteral("栏n")) >= 0 && now.indexOf(QStringLiteral("甲,乙/丙")) > now.indexOf(QStringLiteral("栏n")))
        << now.toStdString();
    EXPECT_EQ(rs.MainColOrder, QStringLiteral("n,a,b"));
    // The preview opened again reads the file and prints the design.
    F_RptPrev::current()->Unload();
    // Destroys the unloaded preview before loadReport(5) opens a new one, which reads the design
    // back from the settings file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    loadReport(5);
    F_RptPrev &p = preview();
    p.Reprint(false);
    ASSERT_EQ(printers->files().size(), 2);
    const QString text = previewtest::pdfText(printers->files().back());
    const QString heads = text.section(QLatin1Char('\n'), 0, -1);
    const int n = heads.indexOf(QStringLiteral("栏n")), a = heads.indexOf(QStringLiteral("甲,乙/丙")),
              b = heads.indexOf(QStringLiteral("栏b"));
    // The second PDF must give n, then the caption with separators, then b.
    EXPECT_TRUE(n >= 0 && a > n && b > a) << text.toStdString();
}
