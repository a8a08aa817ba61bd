// The bill print settings dialog, offscreen over a print control double of
// the bill preview: opening from the state, the pages, the number boxes, the
// font, printer and notes-file buttons, OK byte for byte, save-defaults,
// restore, refused input and a file that cannot be written, and the reader
// giving back what the dialog showed.
#include "grid_report/bill/BillPreviewLink.h"
#include "grid_report/bill/BillSettingsReader.h"
#include "grid_report/bill/F_SptSet.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/printdoc/PrintService.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Collection.h"
#include "xml_model/ini_file/IniFile.h"
#include "platform/testing/TestHome.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using greport::RS;

namespace {
// The bill preview as the dialog sees it: a real print control, and a
// rebuild that reads the settings file as the preview's does.
class PreviewDouble : public greport::BillPreviewLink {
public:
    // Members are built in declaration order, so vp exists before settings wraps it, and settings
    // exists before reader is given its address; reordering the three fields would hand an unbuilt
    // object to the next.
    PreviewDouble() : settings(vp), reader(&settings) {}
    printdoc::PrintControl &printControl() override { return vp; }
    // Each call counts itself before reading, so a test can tell whether OK, restore or cancel
    // rebuilt the preview by comparing reloads with the value it had zeroed.
    void Reload() override
    {
        ++reloads;
        reader.LoadPrintSettings();
    }
    printdoc::PrintControl vp;
    greport::PrintControlSettings settings;
    greport::BillSettingsReader reader;
    int reloads = 0;
};

class BillDialog : public ::testing::Test {
protected:
    // Each test gets a directory named after itself, emptied first, so a settings file left by an
    // earlier run or another test is never read.
    void SetUp() override
    {
        dir = qebtest::testHome() + QStringLiteral("/bill_dialog/") +
              QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        // Two printer names; the third argument names the first one as the default, which the
        // dialog later shows in Labprt.
        printers = std::make_unique<printdoc::FilePrintService>(
            QStringList{QStringLiteral("甲打印机"), QStringLiteral("乙打印机")}, dir, QStringLiteral("甲打印机"));
        scopedPrinters = std::make_unique<printdoc::ScopedPrintService>(printers.get());
        auto &rs = RS();
        // Ending and then creating the bill control restarts the state that the control lifecycle
        // owns; the lines below reset the rest by hand.
        rs.billControlEnded();
        rs.billControlCreated();
        // No main grid unless a test sets one, which keeps ChkAll hidden and, after a reload,
        // leaves one line on one sheet.
        rs.MainGridObj.reset();
        // Fields no control lifecycle resets: what one test set must not
        // reach the next.
        rs.IsAllInOnePage = rs.IsShowBar = rs.IsShowNote = rs.IsShowSplit = rs.IsSplitVertical = false;
        rs.IsShowCaption = rs.IsWordWrap = rs.IsAdmin = false;
        rs.IsRowFillNull = true;
        rs.BarKey = rs.Note1Key = rs.Note2Key = rs.Note3Key = 0;
        rs.BarAngle = rs.NoteAngle = 0;
        rs.Note1X = rs.Note2X = rs.Note3X = rs.Note1Y = rs.Note2Y = rs.Note3Y = 0;
        rs.NoteFontName = QStringLiteral("宋体");
        rs.NoteFontSize = 24;
        rs.ResultString.clear();
        rs.ReportName = QStringLiteral("销售单");
        // The file does not exist yet, so the first read takes the built-in defaults and nothing
        // is written until the dialog saves.
        rs.ReportSetFile = dir + QStringLiteral("/票据.ini");
        preview = std::make_unique<PreviewDouble>();
        preview->Reload();  // the preview reads the file before the dialog can open
        preview->reloads = 0;
        // Set after the reload, because the reload recomputes the line count (one line with no
        // grid); the dialog therefore opens showing 8.
        rs.PageRowCount = 8;
        // Cleared after the reload as well, so no notes file is named unless a test sets one.
        rs.ResultFile.clear();
    }
    // A dialog still open after a failed assertion is unloaded, and its deferred deletion runs
    // before the preview it was opened for is destroyed.
    void TearDown() override
    {
        if (auto *w = qobject_cast<F_SptSet *>(RS().F_SptSet.data()))
            w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        preview.reset();
        RS().MainGridObj.reset();
    }

    // Runs act on the open dialog and returns whether it ran; false means no visible dialog was
    // found, so ASSERT_TRUE fails instead of skipping the checks silently.
    bool withDialog(const std::function<void(F_SptSet &)> &act)
    {
        bool ran = false;
        // The zero timer fires only once events are processed, which has to happen inside showFor
        // while the dialog is shown; a timer set after showFor would fire too late.
        QTimer::singleShot(0, [&] {
            // Held by QPointer because act may close the dialog with OK or Cancel, after which w
            // reads null rather than pointing at a deleted window.
            QPointer<F_SptSet> w = qobject_cast<F_SptSet *>(RS().F_SptSet.data());
            if (!w || !w->isVisible())
                return;
            ran = true;
            act(*w);
            // Unloads only a dialog that act left loaded, so showFor can return.
            if (w && w->isLoaded())
                w->Unload();
        });
        F_SptSet::showFor(*preview);
        // Flushes the dialog's deferred deletion so the next withDialog or TearDown does not meet
        // the old window in RS().F_SptSet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ran;
    }
    QByteArray fileBytes() const { return qebtest::fileBytes(RS().ReportSetFile); }
    // Decodes the file from GBK, keeps the text after the line "[name]" up to the next '[', and
    // splits it into non-empty lines; for "[A]\r\nx=1\r\n[ADefault]\r\ny=2" and name A this gives
    // {"x=1"}. A section that is not in the file gives an empty list, and a value holding '['
    // would end the section early.
    QStringList section(const QString &name) const
    {
        const QString all = text::fromGbk(fileBytes());
        QString part = all.section(QStringLiteral("[") + name + QStringLiteral("]\r\n"), 1).section(QLatin1Char('['), 0, 0);
        return part.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Selects page n by its tab key and lets events run so the page is laid out before the grab;
    // only a successful save is checked.
    void grabPage(F_SptSet &w, int n)
    {
        w.TabMain->setSelectedKey(QStringLiteral("Tab") + QString::number(n));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/page%1.png").arg(n)));
    }
    // Leaves the box with `text` in it, the focus going to the OK button.
    static void leaveWith(forms::TextBox &box, const QString &text)
    {
        box.setFocus();
        box.setText(text);
        QCoreApplication::processEvents();
        // Moving focus to CMDok, found by object name, makes the box lose focus, which is when its
        // check runs; the second processEvents delivers those focus events.
        box.window()->findChild<forms::CommandButton *>(QStringLiteral("CMDok"))->setFocus();
        QCoreApplication::processEvents();
    }

    QString dir;
    forms::ScriptedMessageService messages;
    forms::ScriptedDialogService dialogs;
    // Declared after the services they point to, so they are built after them and destroyed before
    // them.
    forms::ScopedMessageService scopedMessages{&messages};
    forms::ScopedDialogService scopedDialogs{&dialogs};
    std::unique_ptr<printdoc::FilePrintService> printers;
    std::unique_ptr<printdoc::ScopedPrintService> scopedPrinters;
    // Destroyed first of the fields; TearDown also resets it explicitly after the dialog's
    // deletion has run.
    std::unique_ptr<PreviewDouble> preview;
};

// Three head items, each a caption and a value joined by '^'; the dialog lists the second one as
// "<单号>".
std::shared_ptr<vb::Collection> threeItems()
{
    auto c = std::make_shared<vb::Collection>();
    for (const char *i : {"客户^甲公司", "单号^X-100", "日期^2024-01-02"})
        c->Add(vb::Variant(QString::fromUtf8(i)));
    return c;
}
}  // namespace

TEST_F(BillDialog, OpensFromTheStateAndShowsItsFourPages)
{
    auto &rs = RS();
    // A notes file that does not exist; opening reports it once with a critical message.
    rs.ResultFile = dir + QStringLiteral("/没有的注释.txt");
    // 150 is shown as 100, the top of the line-count range that txRows clamps to.
    rs.PageRowCount = 150;
    rs.PageCount = 5;
    rs.setHeadCollection(threeItems());
    // Out of range for the five barcode entries, so the list shows its last entry, index 4, and
    // the cancel below still leaves BarKey at 4: opening writes the corrected index back to the
    // state.
    rs.BarKey = 9;
    rs.Note1Key = -1;
    rs.Note2Key = 2;
    // An empty font name and zero sizes come back after cancel as 宋体, 24 and a title size of 9, so
    // opening fills defaults into the state, not just into the controls.
    rs.NoteFontName.clear();
    rs.NoteFontSize = 0;
    rs.TitleFontSize = 0;
    rs.IsShowBar = true;
    rs.IsShowNote = true;
    rs.IsShowSplit = true;
    // A vertical split changes the wording of the split check box and of the margin label checked
    // below.
    rs.IsSplitVertical = true;
    rs.IsShowCaption = true;
    ASSERT_TRUE(withDialog([&](F_SptSet &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据打印设置"));
        EXPECT_EQ(w.txRows->Text(), QStringLiteral("100"));
        EXPECT_EQ(w.CmbPCount->Text(), QStringLiteral("左"));
        EXPECT_FALSE(w.ChkAll->isVisibleTo(&w));  // no main grid
        EXPECT_FALSE(w.ComCmdDef->isVisibleTo(&w));
        EXPECT_EQ(w.CombTM->ListCount(), 5);
        EXPECT_EQ(w.CombTM->ListIndex(), 4);
        EXPECT_EQ(w.CombTM->Text(), QStringLiteral("<不打印在票据上>"));
        EXPECT_EQ(w.CombNote[0]->ListIndex(), 0);
        EXPECT_EQ(w.CombNote[1]->Text(), QStringLiteral("<单号>"));
        EXPECT_EQ(w.ChkFG->text(), QStringLiteral("竖向分隔"));
        EXPECT_EQ(w.Label18->Caption(), QStringLiteral("离顶端页边距%"));
        EXPECT_EQ(w.Labprt->Caption(), QStringLiteral("甲打印机"));
        EXPECT_TRUE(w.Labpaper->Caption().startsWith(QStringLiteral("页面 A4 210 x 297 mm\n\r尺寸  ")));
        // Page n shows frame Fm[n-1]; after the last grab, only page 4's frame is visible.
        for (int n = 1; n <= 4; ++n)
            grabPage(w, n);
        EXPECT_TRUE(w.Fm[3]->isVisible() && !w.Fm[0]->isVisible());
        w.CmdCancel->click();
    }));
    // Cancel keeps the corrections made on opening but neither reloads the preview nor creates the
    // file.
    EXPECT_EQ(rs.BarKey, 4);
    EXPECT_EQ(rs.Note1Key, 0);
    EXPECT_EQ(rs.NoteFontName, QStringLiteral("宋体"));
    EXPECT_EQ(rs.NoteFontSize, 24);
    EXPECT_EQ(rs.TitleFont()->Size(), 9);
    EXPECT_EQ(preview->reloads, 0);
    EXPECT_FALSE(QFile::exists(rs.ReportSetFile));
    // Only the missing notes file was told, once; the notices of the barcode
    // and notes wait for the user.
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_TRUE(messages.transcript()[0].prompt.startsWith(QStringLiteral("请注意您设置的打印注释文件不存在")));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbCritical);
}

// 31 rows less 1 fixed row gives 30 data rows.
TEST_F(BillDialog, AllOnOnePageWritesNoLineCount)
{
    auto grid = std::make_shared<grid::GridObject>();
    grid->model().setRows(31);
    grid->model().setFixedRows(1);
    auto &rs = RS();
    rs.MainGridObj = grid;
    rs.IsAllInOnePage = true;
    rs.PageRowCount = 12;
    ASSERT_TRUE(withDialog([&](F_SptSet &w) {
        EXPECT_TRUE(w.ChkAll->isVisibleTo(&w));
        // With all on one page, the line-count box is hidden.
        EXPECT_FALSE(w.PicRows->isVisibleTo(&w));
        EXPECT_EQ(w.txRows->Text(), QStringLiteral("8"));
        w.CMDok->click();
    }));
    EXPECT_EQ(preview->reloads, 1);
    const QStringList keys = section(QStringLiteral("销售单"));
    // 54 keys, one fewer than the 55 a normal OK writes, because the line count is left out.
    EXPECT_EQ(keys.size(), 54);
    EXPECT_FALSE(text::fromGbk(fileBytes()).contains(QStringLiteral("票据行数")));
    // 31 rows less 1 fixed row gives the 30 data rows, and they all fit on the one sheet.
    EXPECT_EQ(rs.PageRowCount, 30);  // all data rows on the one sheet
    EXPECT_EQ(rs.PageTotal, 1);
}

TEST_F(BillDialog, NumberBoxesFilterClampAndSpin)
{
    ASSERT_TRUE(withDialog([&](F_SptSet &w) {
        w.TabMain->setSelectedKey(QStringLiteral("Tab3"));
        w.ChkTM->setChecked(true);
        QCoreApplication::processEvents();
        w.LRate->clear();
        w.LRate->setFocus();
        // Typed keys are filtered: the letter and the '-' are dropped, while digits, '.' and '/'
        // get through.
        QTest::keyClicks(w.LRate, QStringLiteral("4a-5.1/"));
        EXPECT_EQ(w.LRate->Text(), QStringLiteral("45.1/"));
        struct Case {
            const char *typed, *left;
        };
        // Checked on leaving the box: 150 is clamped to 100, while "50abc", put in by setText past
        // the key filter, empty text and 0 all stay as they are; OK refuses a letter later.
        for (const Case c : {Case{"150", "100"}, Case{"50abc", "50abc"}, Case{"", ""}, Case{"0", "0"}}) {
            leaveWith(*w.LRate, QString::fromLatin1(c.typed));
            EXPECT_EQ(w.LRate->Text(), QString::fromLatin1(c.left)) << c.typed;
        }
        w.TabMain->setSelectedKey(QStringLiteral("Tab1"));
        QCoreApplication::processEvents();
        // The line count is clamped to 1..100 when the box is left.
        for (const Case c : {Case{"0", "1"}, Case{"250", "100"}, Case{"37", "37"}}) {
            leaveWith(*w.txRows, QString::fromLatin1(c.typed));
            EXPECT_EQ(w.txRows->Text(), QString::fromLatin1(c.left)) << c.typed;
        }
        // The scroll bar writes its value into txRows.
        w.ScrRows->setValue(12);
        EXPECT_EQ(w.txRows->Text(), QStringLiteral("12"));
        w.CHKZoom->setChecked(true);
        w.txtPaperSize->setText(QStringLiteral("100"));
        // The scroll bar runs opposite to the text in steps of 5: one step up takes 100 to 105,
        // and two steps down take 105 to 95.
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() - 1);  // the up arrow
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("105"));
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() + 1);
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() + 1);
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("95"));
        // Checking CHKZoom sets IsFitWidth in the state at once, unlike the switches that only OK
        // copies.
        EXPECT_TRUE(RS().IsFitWidth);
    }));
}

TEST_F(BillDialog, NoticesFontsNotesFileAndPrinterButtons)
{
    ASSERT_TRUE(withDialog([&](F_SptSet &w) {
        w.TabMain->setSelectedKey(QStringLiteral("Tab3"));
        QCoreApplication::processEvents();
        // Clicking, rather than setChecked, raises the barcode position notice and shows Picture1.
        w.ChkTM->click();
        EXPECT_TRUE(w.Picture1->isVisible());
        ASSERT_EQ(messages.transcript().size(), 1u);
        EXPECT_EQ(messages.transcript()[0].buttons, forms::vbInformation);
        EXPECT_TRUE(messages.transcript()[0].prompt.contains(QStringLiteral("条码将不能在正确的位置上显示")));

        // Scripts the answer of the next font dialog; Command1 puts it into the bar font in the
        // state and in the Label11 sample at once.
        dialogs.chooseFont(automation::Font(QStringLiteral("黑体"), 16, true, true));
        w.Command1->click();
        EXPECT_EQ(RS().BarFontName, QStringLiteral("黑体"));
        EXPECT_EQ(RS().BarFontSize, 16);
        EXPECT_EQ(w.Label11->Font()->Name(), QStringLiteral("黑体"));
        // A cancelled font dialog leaves the note font at SetUp's 宋体, 24.
        dialogs.cancel();
        w.Command2->click();
        EXPECT_EQ(RS().NoteFontName, QStringLiteral("宋体"));
        EXPECT_EQ(RS().NoteFontSize, 24);
        // The colour given with the font becomes TitleColor.
        dialogs.chooseFont(automation::Font(QStringLiteral("楷体"), 18, false, true), automation::OleColor(0x0000FF));
        w.CmdFont->click();
        EXPECT_EQ(RS().TitleFont()->Name(), QStringLiteral("楷体"));
        EXPECT_TRUE(RS().TitleFont()->Italic());
        EXPECT_EQ(RS().TitleColor, 0x0000FF);

        dialogs.chooseFile(dir + QStringLiteral("/说明.txt"));
        w.CmdTxt->click();
        EXPECT_EQ(w.TextZSWJ->Text(), dir + QStringLiteral("/说明.txt"));
        // A cancelled file dialog keeps the name already in the box; a double-click empties it.
        dialogs.cancel();
        w.CmdTxt->click();
        EXPECT_EQ(w.TextZSWJ->Text(), dir + QStringLiteral("/说明.txt"));
        QTest::mouseDClick(w.TextZSWJ, Qt::LeftButton);
        EXPECT_TRUE(w.TextZSWJ->Text().isEmpty());

        // The page setup callback turns the page to landscape, and the paper caption ends in 横向.
        dialogs.choosePageSetup([](QPrinter &pr) { pr.setPageOrientation(QPageLayout::Landscape); });
        w.CmdprtPaper->click();
        EXPECT_TRUE(w.Labpaper->Caption().endsWith(QStringLiteral("横向")));
        dialogs.choosePrinter(1, 0, 0, QStringLiteral("乙打印机"));
        w.CmdprtDrv->click();
        // After the printer dialog, the caption shows whatever device the print control took.
        EXPECT_EQ(w.Labprt->Caption(), preview->vp.Device());
        w.CmdCancel->click();
    }));
    // Dialogs in call order: three font dialogs, then the first file open at index 3.
    const auto &d = dialogs.transcript();
    ASSERT_GE(d.size(), 5u);
    EXPECT_EQ(d[0].flags, 259);
    EXPECT_EQ(d[3].kind, forms::DialogKind::Open);
    EXPECT_EQ(d[3].filter, QStringLiteral("文本文件(*.txt)|*.txt"));
    EXPECT_EQ(d[3].title, QStringLiteral("导入票据注解文件..."));
    EXPECT_EQ(d[3].defaultExt, QStringLiteral(".txt"));
    EXPECT_FALSE(RS().IsShowBar);  // copied only by OK
    // Cancel after all the buttons still rebuilds nothing.
    EXPECT_EQ(preview->reloads, 0);
}

TEST_F(BillDialog, OkOnAFreshFileByteForByteAndReadBack)
{
    auto &rs = RS();
    rs.IsShowCaption = true;
    rs.ResultString = QStringLiteral("谢谢惠顾");
    ASSERT_TRUE(withDialog([&](F_SptSet &w) {
        w.txRows->setText(QStringLiteral("6"));
        w.Check2->setChecked(true);
        w.CmbGridType->setListIndex(3);
        w.CmbPCount->setListIndex(2);
        w.ChkTM->setChecked(true);
        w.LRate->setText(QStringLiteral("12.5"));
        w.Option1[1]->setValue(true);
        w.ChkLine->setChecked(true);
        w.TextBJ->setText(QStringLiteral("45"));
        w.ChkZJ->setChecked(true);
        w.Option2[3]->setValue(true);
        w.HRateN[2]->setText(QStringLiteral("80"));
        w.CHKZoom->setChecked(true);
        w.txtPaperSize->setText(QStringLiteral("120"));
        // Only the fields changed above differ from a fresh file; the printer values are read back
        // from the print control because the dialog writes what the control holds.
        w.CMDok->click();
    }));
    EXPECT_EQ(preview->reloads, 1);
    const printdoc::PrintControl &vp = preview->vp;
    // The title font keys come from the built-in defaults (黑体, 20), since the file did not exist
    // when the preview first read it.
    const QString expected = QStringLiteral(
        "[销售单]\r\n票据行数=6\r\n空行填充=True\r\n显示标题=True\r\n单页打印=False\r\n用户页眉=True\r\n"
        "条码字体名称=宋体\r\n条码键值=0\r\n条码字体尺寸=24\r\n条码角度=90\r\n条码X位置=12.5\r\n条码Y位置=90\r\n条码显示=True\r\n"
        "注释字体名称=宋体\r\n注释1键值=0\r\n注释2键值=0\r\n注释3键值=0\r\n注释字体尺寸=24\r\n注释角度=270\r\n"
        "注释X1位置=0\r\n注释Y1位置=0\r\n注释X2位置=0\r\n注释Y2位置=0\r\n注释X3位置=0\r\n注释Y3位置=80\r\n注释显示=True\r\n"
        "分隔显示=True\r\n分隔垂直=False\r\n分隔位置=45\r\n满页显示=True\r\n表宽比例=120\r\n表格颜色=False\r\n表格样式=3\r\n"
        "标题字体名称=黑体\r\n标题字体大小=20\r\n标题字体粗体=False\r\n标题字体斜体=False\r\n标题字体下划线=False\r\n"
        "标题字体删除线=False\r\n标题前景色=0\r\n页码位置=2\r\n票据注释=谢谢惠顾\r\n注释文件=\r\n打印机=%1\r\n纸张大小=%2\r\n"
        "纸张方向=%3\r\n上边距=%4\r\n下边距=%5\r\n左边距=%6\r\n右边距=%7\r\n页眉=%8\r\n页脚=%9\r\n显示图标=True\r\n"
        "自动换行=False\r\n纸张宽度=%10\r\n纸张高度=%11\r\n")
        .arg(vp.Device()).arg(vp.PaperSize()).arg(vp.Orientation()).arg(vp.MarginTop()).arg(vp.MarginBottom())
        .arg(vp.MarginLeft()).arg(vp.MarginRight()).arg(vp.MarginHeader()).arg(vp.MarginFooter())
        .arg(vp.PaperWidth()).arg(vp.PaperHeight());
    // Compared as GBK bytes, so key order, CRLF line ends and the encoding all count.
    EXPECT_EQ(fileBytes(), text::toGbk(expected));
    // The 120 typed into txtPaperSize becomes the table width rate.
    EXPECT_EQ(rs.TableWidthRate, 120);
    EXPECT_EQ(rs.PageNo, 1);

    // The reader gives back what the dialog showed.
    rs.PageRowCount = 3;
    // Each value is scrambled so that only the reload can bring it back.
    rs.BarAngle = 0;
    rs.BarX = 1;
    rs.IsShowBar = false;
    rs.GridLineStyle = 0;
    rs.TableWidthRate = 100;
    rs.SplitPos = 1;
    rs.Note3Y = 1;
    rs.NoteAngle = 0;
    preview->Reload();
    EXPECT_EQ(rs.PageRowCount, 1);  // no data grid: one line, one sheet
    EXPECT_EQ(rs.BarAngle, 90);
    EXPECT_EQ(rs.BarX, 12.5f);
    EXPECT_TRUE(rs.IsShowBar);
    EXPECT_EQ(rs.GridLineStyle, 3);
    EXPECT_EQ(rs.TableWidthRate, 120);
    EXPECT_EQ(rs.SplitPos, 45);
    EXPECT_EQ(rs.Note3Y, 80);
    EXPECT_EQ(rs.NoteAngle, 270);
    // The page number position 2 written by OK comes back as PageCount.
    EXPECT_EQ(rs.PageCount, 2);
    EXPECT_EQ(rs.ResultString, QStringLiteral("谢谢惠顾"));
}

TEST_F(BillDialog, SaveDefaultsYesAndNo)
{
    RS().IsAdmin = true;
    // No is tried first; each pass starts with no file, a clear transcript and zero reloads.
    for (const int32_t answer : {forms::vbNo, forms::vbYes}) {
        SCOPED_TRACE(answer);
        QFile::remove(RS().ReportSetFile);
        messages.clear();
        preview->reloads = 0;
        messages.answer(answer);
        ASSERT_TRUE(withDialog([&](F_SptSet &w) {
            EXPECT_TRUE(w.ComCmdDef->isVisibleTo(&w));
            w.ComCmdDef->click();
        }));
        ASSERT_EQ(messages.transcript().size(), 1u);
        EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("您确信要将这些属性设置设置成默认值吗？"));
        EXPECT_EQ(messages.transcript()[0].buttons, forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2);
        // The current section gets all 55 keys either way; the defaults section, 50 keys, is
        // written only on Yes.
        EXPECT_EQ(section(QStringLiteral("销售单")).size(), 55);
        EXPECT_EQ(section(QStringLiteral("销售单Default")).size(), answer == forms::vbYes ? 50 : 0);
        EXPECT_EQ(preview->reloads, 1);
    }
    // Put back for tidiness; SetUp clears IsAdmin anyway.
    RS().IsAdmin = false;
}

TEST_F(BillDialog, RestoreDefaultsWritesNothingAndTheFileTakesOver)
{
    ASSERT_TRUE(qebtest::writeFileBytes(RS().ReportSetFile, text::toGbk(QStringLiteral("[销售单]\r\n表格样式=1\r\n"))));
    const QByteArray before = fileBytes();
    auto &rs = RS();
    rs.PageRowCount = 20;
    rs.IsAllInOnePage = true;
    // Restoring defaults reloads the preview without writing anything.
    ASSERT_TRUE(withDialog([&](F_SptSet &w) { w.ComGetNew->click(); }));
    EXPECT_EQ(preview->reloads, 1);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(rs.GridLineStyle, 1);  // the stored style is in force after the reload
    // The file has no single-page key, so the reload turns IsAllInOnePage off.
    EXPECT_FALSE(rs.IsAllInOnePage);
    EXPECT_EQ(rs.PageNo, 1);
}

TEST_F(BillDialog, ALetterInAPositionIsRefusedAndNothingWritten)
{
    ASSERT_TRUE(qebtest::writeFileBytes(RS().ReportSetFile, text::toGbk(QStringLiteral("[销售单]\r\n条码X位置=30\r\n"))));
    // BarX comes from the file (30) before the dialog opens; reloads is zeroed so only the
    // dialog's are counted.
    preview->Reload();
    preview->reloads = 0;
    const QByteArray before = fileBytes();
    ASSERT_TRUE(withDialog([&](F_SptSet &w) {
        w.ChkTM->setChecked(true);
        // setText skips the key filter, so the letter reaches the OK check.
        w.LRate->setText(QStringLiteral("3a"));
        w.CMDok->click();
        // The refused OK keeps the dialog open on the third page, with focus back in the box and
        // one message.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Fm[2]->isVisible());
        EXPECT_EQ(w.focusWidget(), w.LRate);
        ASSERT_EQ(messages.transcript().size(), 1u);
        EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("“条形码的离左页边距%”必须是数字！"));
        EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
        w.CmdCancel->click();
    }));
    // After the refusal and cancel, the file, BarX and the preview are all untouched.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(RS().BarX, 30);
    EXPECT_EQ(preview->reloads, 0);
}

TEST_F(BillDialog, AFileThatCannotBeWrittenIsTold)
{
    // A settings file in a folder that is not there cannot take the keys.
    RS().ReportSetFile = dir + QStringLiteral("/没有的目录/票据.ini");
    // ReportIni keeps a file name of its own, so it is pointed at the new path as well.
    RS().ReportIni()->setFileName(RS().ReportSetFile);
    ASSERT_TRUE(withDialog([&](F_SptSet &w) { w.CMDok->click(); }));
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("报表设置无法保存到文件：") + RS().ReportSetFile);
    EXPECT_FALSE(QFile::exists(RS().ReportSetFile));
    // The preview is still rebuilt after the failed write.
    EXPECT_EQ(preview->reloads, 1);
}

TEST_F(BillDialog, NoFileNamedWritesNothing)
{
    RS().ReportSetFile.clear();
    RS().ReportIni()->setFileName(QString());
    ASSERT_TRUE(withDialog([&](F_SptSet &w) { w.CMDok->click(); }));
    // At least one message, the first naming the missing file; the reload may report it as well.
    ASSERT_GE(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("请指定系统参数保存文件!"));
    EXPECT_TRUE(QDir(dir).entryList(QStringList{QStringLiteral("*.ini")}).isEmpty());
}
