// The report print settings dialog over a real preview: the fill from the
// report state, the click rules, font and printer buttons, the width box, the
// pages, OK, save-defaults, restore defaults and Cancel, with the settings
// file read back in code page 936.
#include "SettingsFixture.h"
#include "grid_report/report/ColumnDesign.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/F_RptSet.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/GridView.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTest>
#include "platform/testing/QtPrinters.h"
#include "platform/vb/Conversions.h"
#include "xml_model/ini_file/IniFile.h"
#include <QSet>
#include <gtest/gtest.h>

using greport::RS;
using namespace settingstest;

namespace {

// No additions: each test uses the SettingsTest helpers for the preview, the dialog, the fake
// dialogs and messages, and the settings file.
class Dialog : public SettingsTest {};

// Takes the text before the first '=' of each line. A line without '=' gives the whole line, so
// duplicates show up when the keys are counted.
QStringList keysOf(const QStringList &lines)
{
    QStringList keys;
    for (const QString &l : lines)
        keys << l.section(QLatin1Char('='), 0, 0);
    return keys;
}

// Returns everything after the first '=' of the first line with a matching key, so a value that
// itself holds '=' stays whole. "<missing>" stands for no such key and is compared against in the
// tests.
QString valueOf(const QStringList &lines, const QString &key)
{
    for (const QString &l : lines)
        if (l.section(QLatin1Char('='), 0, 0) == key)
            return l.section(QLatin1Char('='), 1);
    return QStringLiteral("<missing>");
}

}  // namespace

TEST_F(Dialog, FilledFromTheReportStateWithItsThreePages)
{
    preview();
    auto &rs = RS();
    rs.IsAdmin = false;
    // Each value picks a visible control state that the checks below expect: page count 4 shows
    // "左", 3 columns pick the third column entry, and line style 1 picks the fixed-row-lines
    // entry. With the title off the font button is hidden, and with fit-width on the width box is
    // enabled and shows 80.
    rs.PageCount = 4;
    rs.ReportCols = 3;
    rs.GridLineStyle = 1;
    rs.IsShowTitle = false;
    rs.IsShowClientInfo = true;
    rs.IsShowLogo = true;
    rs.IsFitWidth = true;
    rs.TableWidthRate = 80;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        EXPECT_EQ(w.Caption(), QStringLiteral("报表打印设置"));
        EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
        // A user who is not an administrator does not see the save-defaults button.
        EXPECT_FALSE(w.ComCmdDef->Visible());
        EXPECT_EQ(w.CmbPCount->Text(), QStringLiteral("左"));
        EXPECT_EQ(w.ComCols->Text(), QStringLiteral("三分栏"));
        EXPECT_EQ(w.CmbGridType->Text(), QStringLiteral("仅固定行表格线"));
        EXPECT_FALSE(w.CmdFont->Visible());
        EXPECT_FALSE(w.LbFont->Visible());
        EXPECT_TRUE(w.CHKSHowLogo->Visible());
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("80"));
        EXPECT_TRUE(w.txtPaperSize->isEnabled());
        EXPECT_EQ(w.Label11->Caption(), QStringLiteral("◆  在\"标题\"列按住鼠标左键后拖动可以交换列的顺序。"));
        EXPECT_EQ(w.CHKBack->text(), QStringLiteral("按原有色彩打印   分栏数"));
        EXPECT_EQ(w.ChKYM->text(), QStringLiteral("  打印页眉     (退出后更新)"));
        EXPECT_EQ(w.Labprt->Caption(), QStringLiteral("二楼"));
        EXPECT_TRUE(w.Fm[0]->Visible());
        EXPECT_FALSE(w.Fm[1]->Visible());
        // A title row plus one row for each of the preview report's three columns (a, b, n).
        EXPECT_EQ(w.VF->model().Rows(), 4);
        // Each page switch shows only its own frame, and the previous one is hidden.
        grabPage(w, 1, QStringLiteral("page1"));
        grabPage(w, 2, QStringLiteral("page2"));
        EXPECT_FALSE(w.Fm[0]->Visible());
        EXPECT_TRUE(w.Fm[1]->Visible());
        grabPage(w, 3, QStringLiteral("page3"));
        EXPECT_TRUE(w.Fm[2]->Visible());
        EXPECT_FALSE(w.Fm[1]->Visible());
    }));
    rs.IsAdmin = true;
    // For an administrator with NotSaveChange set, both default buttons and the design grid are
    // disabled, and the label gives the locked-design text.
    rs.NotSaveChange = true;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        EXPECT_TRUE(w.ComCmdDef->Visible());
        EXPECT_FALSE(w.ComCmdDef->isEnabled());
        EXPECT_FALSE(w.ComGetNew->isEnabled());
        EXPECT_FALSE(w.VF->isEnabled());
        EXPECT_EQ(w.Label11->Caption(), QStringLiteral("由于该报表缺少栏头关键词，因此无法改变原有的报表设计选项！"));
    }));
}

TEST_F(Dialog, ClickRulesWriteTheStateAtOnceAndStayAfterCancel)
{
    preview();
    auto &rs = RS();
    rs.IsShowTitle = true;
    rs.IsShowClientInfo = true;
    rs.IsFitWidth = false;
    const QByteArray before = fileBytes();
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        w.TabMain->setSelectedKey(QStringLiteral("Tab2"));
        // Each control writes the report state as soon as it is clicked and shows or hides the
        // dependent controls. The title box toggles the font button and label, and the header box
        // toggles the logo box.
        QTest::mouseClick(w.ChkBT, Qt::LeftButton);
        EXPECT_FALSE(rs.IsShowTitle);
        EXPECT_FALSE(w.CmdFont->Visible());
        EXPECT_FALSE(w.LbFont->Visible());
        w.ChkBT->setChecked(true);
        EXPECT_TRUE(rs.IsShowTitle);
        EXPECT_TRUE(w.CmdFont->Visible());
        w.ChKYM->setChecked(false);
        EXPECT_FALSE(rs.IsShowClientInfo);
        EXPECT_FALSE(w.CHKSHowLogo->Visible());
        w.CHKBack->setChecked(!w.CHKBack->isChecked());
        EXPECT_EQ(rs.IsOriginalColor, w.CHKBack->isChecked());
        w.CHKWrape->setChecked(true);
        EXPECT_TRUE(rs.IsWordWrap);
        w.CHKSHowLogo->setChecked(true);
        EXPECT_TRUE(rs.IsShowLogo);
        // List index 3 gives 4 columns and disables the width box. Checking fit-width enables it
        // again together with its scroll bar.
        w.ComCols->setListIndex(3);
        EXPECT_EQ(rs.ReportCols, 4);
        EXPECT_FALSE(w.txtPaperSize->isEnabled());
        w.CHKZoom->setChecked(true);
        EXPECT_TRUE(rs.IsFitWidth);
        EXPECT_TRUE(w.txtPaperSize->isEnabled());
        EXPECT_TRUE(w.scrlPaperSize->isEnabled());
        w.ChkBT->setChecked(false);
        QTest::mouseClick(w.CmdCancel, Qt::LeftButton);
        EXPECT_FALSE(w.isLoaded());
    }));
    // Cancel undoes none of the clicks: the state keeps them, while the file is unchanged and no
    // rebuild happens.
    EXPECT_FALSE(rs.IsShowTitle);
    EXPECT_EQ(rs.ReportCols, 4);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(Dialog, FontButtonsTitleWithColourTableWithout)
{
    preview();
    auto &rs = RS();
    rs.IsShowTitle = true;
    rs.TitleColor = 0;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        // The fake font dialog returns a font and a colour. The title button stores both, shows
        // the font on LbFont and paints its text in the colour.
        dialogs.chooseFont(automation::Font(QStringLiteral("黑体"), 16, true, true), automation::OleColor(0x0000FF));
        QTest::mouseClick(w.CmdFont, Qt::LeftButton);
        EXPECT_EQ(rs.TitleFont()->Name(), QStringLiteral("黑体"));
        EXPECT_EQ(rs.TitleFont()->Size(), 16);
        EXPECT_TRUE(rs.TitleFont()->Italic());
        EXPECT_EQ(rs.TitleColor, 0x0000FF);
        EXPECT_EQ(w.LbFont->font().family(), w.LbFont->Font()->toQFont().family());
        EXPECT_EQ(w.LbFont->ForeColor(), 0x0000FF);
        // A cancelled font dialog leaves the title font and colour as they were.
        dialogs.cancel();
        QTest::mouseClick(w.CmdFont, Qt::LeftButton);
        EXPECT_EQ(rs.TitleFont()->Name(), QStringLiteral("黑体"));
        EXPECT_EQ(rs.TitleColor, 0x0000FF);

        dialogs.chooseFont(automation::Font(QStringLiteral("楷体"), 11), automation::OleColor(0x00FF00));
        // The table button takes only the font, and the colour returned by the dialog is not
        // applied.
        QTest::mouseClick(w.CmdMainFont, Qt::LeftButton);
        EXPECT_EQ(rs.TableFont()->Name(), QStringLiteral("楷体"));
        EXPECT_EQ(rs.TableFont()->Size(), 11);
        EXPECT_EQ(rs.TitleColor, 0x0000FF) << "the table font takes no colour";
        EXPECT_EQ(w.MainLbFont->Font()->Name(), QStringLiteral("楷体"));
    }));
    // Three font dialogs were shown, each opened with the same flags.
    ASSERT_EQ(dialogs.transcript().size(), 3u);
    for (const auto &d : dialogs.transcript())
        EXPECT_EQ(d.flags, 259);
}

TEST_F(Dialog, PrinterButtonsAndThePaperCaption)
{
    F_RptPrev &p = preview();
    printdoc::PrintControl &vp = *p.VP;
    vp.setPaperSize(vb::Variant(9));
    vp.setOrientation(vb::Variant(0));
    // Paper 9 in orientation 0 gives the paper name from PaperNames and the size 29.7CMX21CM with
    // 纵向. Orientation 1 gives 21CMX29.7CM with 横向 after the '\r'.
    EXPECT_EQ(greport::paperCaption(vp),
              QStringLiteral("页面 ") + RS().PaperNames[9] + QStringLiteral("\n\r尺寸  29.7CMX21CM   纵向"));
    vp.setOrientation(vb::Variant(1));
    EXPECT_EQ(greport::paperCaption(vp).section(QLatin1Char('\r'), 1), QStringLiteral("尺寸  21CMX29.7CM   横向"));
    vp.setOrientation(vb::Variant(0));
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        // The page setup fake turns the printer to landscape. The print control then reports
        // orientation 1, and the paper caption is refreshed to end in 横向.
        dialogs.choosePageSetup([](QPrinter &pr) { pr.setPageOrientation(QPageLayout::Landscape); });
        QTest::mouseClick(w.CmdprtPaper, Qt::LeftButton);
        EXPECT_EQ(vp.Orientation(), 1);
        EXPECT_TRUE(w.Labpaper->Caption().endsWith(QStringLiteral("横向"))) << w.Labpaper->Caption().toStdString();
        // A cancelled printer dialog leaves the printer caption.
        dialogs.cancel();
        QTest::mouseClick(w.CmdprtDrv, Qt::LeftButton);
        EXPECT_EQ(w.Labprt->Caption(), QStringLiteral("二楼"));
    }));
    EXPECT_EQ(dialogs.transcript().at(0).kind, forms::DialogKind::PageSetup);
    EXPECT_EQ(dialogs.transcript().at(1).kind, forms::DialogKind::Printer);
}

TEST_F(Dialog, PaperWithoutANameIsSpeciallyDefined)
{
    printdoc::PrintControl &vp = *preview().VP;
    for (int paper : {256, 69}) {
        // vb::step is false when setting the size fails. A printer that keeps another size also
        // skips the number, so only sizes actually taken are checked for the special-defined
        // caption.
        if (!vb::step([&] { vp.setPaperSize(vb::Variant(paper)); }) || vp.PaperSize() != paper)
            continue;  // a number this printer does not take
        EXPECT_TRUE(greport::paperCaption(vp).startsWith(QStringLiteral("页面 特殊定义......\n\r"))) << paper;
    }
}

TEST_F(Dialog, WidthBoxFiltersKeysAndSpinsByFiveWithoutBounds)
{
    preview();
    RS().IsFitWidth = true;
    RS().TableWidthRate = 100;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        w.TabMain->setSelectedKey(QStringLiteral("Tab3"));
        w.txtPaperSize->setFocus();
        QCoreApplication::processEvents();
        // Focus selects the whole text.
        EXPECT_EQ(w.txtPaperSize->selectedText(), QStringLiteral("100"));
        // Only digits, '.' and '/' pass the key filter, so "a1x2./-3" leaves "12./3".
        QTest::keyClicks(w.txtPaperSize, QStringLiteral("a1x2./-3"));
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("12./3"));
        w.txtPaperSize->setText(QStringLiteral("100"));
        // One step down the scroll bar adds 5 and one step up takes 5 away, with no bound. "2abc"
        // is read as 2, so a step gives 2 - 5 = -3.
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() - 1);  // up
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("105"));
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() + 1);
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() + 1);
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("95"));
        w.txtPaperSize->setText(QStringLiteral("2abc"));
        w.scrlPaperSize->setValue(w.scrlPaperSize->Value() + 1);
        EXPECT_EQ(w.txtPaperSize->Text(), QStringLiteral("-3"));
    }));
}

TEST_F(Dialog, OkStoresTheFortyOneKeysAndRebuilds)
{
    F_RptPrev &p = preview();
    auto &rs = RS();
    rs.PageCount = 4;
    rs.TitleColor = 0x00FF00;
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        w.CmbGridType->setListIndex(0);
        // 90.4 is stored as 90, and list index 0 gives line style 0.
        w.txtPaperSize->setText(QStringLiteral("90.4"));
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
        EXPECT_FALSE(w.isLoaded());
    }));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(rs.TableWidthRate, 90);
    EXPECT_EQ(rs.GridLineStyle, 0);
    // The stored page count 4 comes back as 0 after OK.
    EXPECT_EQ(rs.PageCount, 0);
    EXPECT_EQ(rs.MainColOrder, QStringLiteral("a,b,n"));
    const auto s = sections();
    const QStringList own = s.value(QStringLiteral("销售日报"));
    // OK writes 41 lines to the report's own section, each with a different key.
    EXPECT_EQ(own.size(), 41) << own.join('\n').toStdString();
    const QStringList ks = keysOf(own);
    EXPECT_EQ(QSet<QString>(ks.begin(), ks.end()).size(), 41);
    EXPECT_EQ(valueOf(own, QStringLiteral("表宽比例")), QStringLiteral("90"));
    EXPECT_EQ(valueOf(own, QStringLiteral("页码位置")), QStringLiteral("0"));
    EXPECT_EQ(valueOf(own, QStringLiteral("表格样式")), QStringLiteral("0"));
    // The colour 0x00FF00 is written in decimal as 65280.
    EXPECT_EQ(valueOf(own, QStringLiteral("标题前景色")), QStringLiteral("65280"));
    EXPECT_EQ(valueOf(own, QStringLiteral("主体顺序")), QStringLiteral("a,b,n"));
    EXPECT_EQ(valueOf(own, QStringLiteral("主体隐藏")), QStringLiteral("True,True,True"));
    EXPECT_EQ(valueOf(own, QStringLiteral("表列名称")), QStringLiteral("栏a,栏b,栏n"));
    EXPECT_EQ(valueOf(own, QStringLiteral("打印机")), QStringLiteral("二楼"));
    EXPECT_EQ(valueOf(own, QStringLiteral("用户标题")), rs.IsShowTitle ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_NE(valueOf(own, QStringLiteral("纸张宽度")), QStringLiteral("<missing>"));
    // The file starts with the section header encoded in code page 936 and ended by CR LF.
    EXPECT_TRUE(fileBytes().startsWith(text::toGbk(QStringLiteral("[销售日报]\r\n"))));
    EXPECT_TRUE(p.documentBuilt());
}

TEST_F(Dialog, SaveDefaultsYesWritesThirtyNineNoWritesNothing)
{
    preview();
    auto &rs = RS();
    rs.IsAdmin = true;
    rs.GridLineStyle = 2;
    const QByteArray before = fileBytes();
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        EXPECT_TRUE(w.ComCmdDef->Visible());
        // The grid line choice is taken into the state before the question, so it stays even when
        // the answer is No.
        w.CmbGridType->setListIndex(1);
        messages.answer(forms::vbNo);
        // With No the dialog stays open and the file keeps its bytes.
        QTest::mouseClick(w.ComCmdDef, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
    }));
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("您确信要将这些属性设置设置成默认值吗？"));
    // The question uses Yes/No buttons, a question icon and No as the default.
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(rs.GridLineStyle, 1) << "taken whatever the answer";
    EXPECT_EQ(rs.MainColOrder, QStringLiteral("a,b,n"));

    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        messages.answer(forms::vbYes);
        QTest::mouseClick(w.ComCmdDef, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
    }));
    // Yes writes 39 keys to the "Default" section, without the paper width. The report's own
    // section is not written, and no rebuild happens.
    const QStringList defaults = sections().value(QStringLiteral("销售日报Default"));
    EXPECT_EQ(defaults.size(), 39);
    EXPECT_FALSE(keysOf(defaults).contains(QStringLiteral("纸张宽度")));
    EXPECT_EQ(sections().value(QStringLiteral("销售日报")).size(), 0);
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(Dialog, RestoreDefaultsChangesTheStateNotTheFile)
{
    preview();
    auto &rs = RS();
    rs.TableFont()->setName(QStringLiteral("黑体"));
    rs.TableFont()->setBold(true);
    rs.TitleFont()->setName(QStringLiteral("楷体"));
    rs.GridLineStyle = 0;
    rs.IsOriginalColor = false;
    rs.MainColOrder = QStringLiteral("n,a,b");
    rs.ReportCols = 2;
    const QByteArray before = fileBytes();
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        // Restore defaults closes the dialog and rebuilds once. It resets the table font to 宋体 9
        // not bold, empties the column order, and sets line style 2 and original colour on. The
        // title font and the column count stay, and the file is not touched.
        QTest::mouseClick(w.ComGetNew, Qt::LeftButton);
        EXPECT_FALSE(w.isLoaded());
    }));
    EXPECT_EQ(rs.TableFont()->Name(), QStringLiteral("宋体"));
    EXPECT_EQ(rs.TableFont()->Size(), 9);
    EXPECT_FALSE(rs.TableFont()->Bold());
    EXPECT_EQ(rs.TitleFont()->Name(), QStringLiteral("楷体"));
    EXPECT_TRUE(rs.MainColOrder.isEmpty());
    EXPECT_EQ(rs.GridLineStyle, 2);
    EXPECT_TRUE(rs.IsOriginalColor);
    EXPECT_EQ(rs.ReportCols, 2);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(Dialog, BadWidthIsRefusedBeforeAnythingIsWritten)
{
    preview();
    auto &rs = RS();
    rs.IsAdmin = true;
    rs.TableWidthRate = 100;
    rs.GridLineStyle = 2;
    const QByteArray before = fileBytes();
    // Each text is refused because it is empty, not a number, or outside 1 to 1000. For example,
    // 0.4 and 1000.6 are refused, while 90.4 is taken elsewhere as 90.
    for (const char *bad : {"", "1/2", "0", "0.4", "1000.6", "1.2.3"}) {
        messages.clear();
        ASSERT_TRUE(withDialog([&](F_RptSet &w) {
            w.CmbGridType->setListIndex(0);
            w.txtPaperSize->setText(QString::fromLatin1(bad));
            QTest::mouseClick(w.CMDok, Qt::LeftButton);
            // The refused OK keeps the dialog open, shows the third page and puts the focus in the
            // width box.
            EXPECT_TRUE(w.isVisible()) << bad;
            EXPECT_TRUE(w.Fm[2]->Visible()) << bad;
            EXPECT_EQ(w.focusWidget(), w.txtPaperSize) << bad;
            // Save-defaults refuses the same width, which gives the second message.
            QTest::mouseClick(w.ComCmdDef, Qt::LeftButton);
            EXPECT_TRUE(w.isVisible());
        }));
        ASSERT_EQ(messages.transcript().size(), 2u) << bad;
        EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("主表宽度比例必须是1至1000之间的数字！"));
        EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
        EXPECT_EQ(forms::iconOf(messages.transcript()[0].buttons), forms::vbExclamation);
        EXPECT_EQ(fileBytes(), before) << bad;
        // The check comes before the state is taken, so the grid line choice of index 0 never
        // reaches the state and the file keeps its bytes.
        EXPECT_EQ(rs.GridLineStyle, 2) << bad;
        EXPECT_EQ(rs.TableWidthRate, 100) << bad;
    }
}

TEST_F(Dialog, OutOfRangeStoredValuesSurviveOk)
{
    preview();
    auto &rs = RS();
    rs.ReportCols = 7;
    rs.GridLineStyle = 5;
    rs.PageCount = -2;
    rs.TableFont()->setName(QStringLiteral("黑体"));
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        // Values outside the lists leave the combos without a selection, and the later fill steps
        // still run.
        EXPECT_EQ(w.ComCols->ListIndex(), -1);
        EXPECT_EQ(w.CmbGridType->ListIndex(), -1);
        EXPECT_EQ(w.CmbPCount->ListIndex(), -1);
        EXPECT_EQ(w.MainLbFont->Font()->Name(), QStringLiteral("黑体")) << "later steps still ran";
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
    }));
    // OK keeps the out-of-range values and writes them as they are.
    EXPECT_EQ(rs.ReportCols, 7);
    EXPECT_EQ(rs.GridLineStyle, 5);
    EXPECT_EQ(rs.PageCount, -2);
    const QStringList own = sections().value(QStringLiteral("销售日报"));
    EXPECT_EQ(valueOf(own, QStringLiteral("表格样式")), QStringLiteral("5"));
    EXPECT_EQ(valueOf(own, QStringLiteral("页码位置")), QStringLiteral("-2"));
}

TEST_F(Dialog, UnwritableOrUnnamedSettingsFileIsTold)
{
    preview();
    auto &rs = RS();
    // A file whose folder is gone cannot take a key.
    const QString lost = dir + QStringLiteral("/gone/report.ini");
    // The folder of this path does not exist.
    rs.ReportIni()->setFileName(lost);
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        w.txtPaperSize->setText(QStringLiteral("120"));
        QTest::mouseClick(w.CMDok, Qt::LeftButton);
        EXPECT_FALSE(w.isLoaded());
    }));
    ASSERT_EQ(messages.transcript().size(), 1u);
    // The write fails with a message naming the file, and the file is not created. The dialog
    // still closes, and the state and the rebuild still apply.
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("报表设置无法保存到文件：") + lost);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    EXPECT_FALSE(QFile::exists(lost));
    EXPECT_EQ(rs.TableWidthRate, 120) << "the settings still apply to the open preview";
    EXPECT_EQ(rebuilds, 1);

    messages.clear();
    const QByteArray before = fileBytes();
    // With no file name a different message is shown. Nothing is written, and the rebuild still
    // runs, which makes two in all.
    rs.ReportIni()->setFileName(QString());
    ASSERT_TRUE(withDialog([&](F_RptSet &w) { QTest::mouseClick(w.CMDok, Qt::LeftButton); }));
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("请指定系统参数保存文件!"));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(Dialog, EnterPressesOkAndEscCancels)
{
    preview();
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        // Escape acts as Cancel and gives no rebuild. Return acts as OK and rebuilds once.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isLoaded());
    }));
    EXPECT_EQ(rebuilds, 0);
    ASSERT_TRUE(withDialog([&](F_RptSet &w) {
        QTest::keyClick(&w, Qt::Key_Return);
        EXPECT_FALSE(w.isLoaded());
    }));
    EXPECT_EQ(rebuilds, 1);
}
