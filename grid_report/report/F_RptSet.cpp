/*
 * Implements the report print settings dialog, one per thread, opened modally by showFor with the
 * preview's print control and a rebuild callback. The constructor lays out three tab pages (column
 * design grid, style, printer page) and connects each style box so that a toggle writes its
 * report-state flag at once. Form_Load fills the controls from the report state and locks the
 * design when NotSaveChange is set. OK checks the width percent, takes the controls into the
 * state, writes the settings and reloads the saved grids with the key check, then closes and calls
 * the rebuild. 保存设置 writes the settings as defaults after a confirmation, and 恢复缺省 resets the
 * table font, column order and grids before rebuilding.
 */
#include "grid_report/report/F_RptSet.h"
#include "grid_report/report/ColumnDesign.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/GridView.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <QKeyEvent>
#include <cmath>

using greport::RS;
using greport::button;
using greport::checkBox;
using greport::dropDown;
using greport::place;
using greport::selectWithin;
using greport::stepRecorded;

namespace {

// Shown on the design page's hint line when NotSaveChange is set, in place of the drag hint.
const QString kLockText = QStringLiteral("由于该报表缺少栏头关键词，因此无法改变原有的报表设计选项！");

}  // namespace

F_RptSet *F_RptSet::instance() { return greport::threadWindowCreated<F_RptSet>(&greport::ReportState::F_RptSet); }

// The print control and callback are stored before the modal show, since ShowPrinterInfo and
// writeSettings read PreviewPrinter and closeAndRebuild calls rebuild_.
void F_RptSet::showFor(printdoc::PrintControl &vp, std::function<void()> rebuild)
{
    F_RptSet *f = instance();
    f->PreviewPrinter = &vp;
    f->rebuild_ = std::move(rebuild);
    greport::showModalThenDrop(*f);
}

F_RptSet::F_RptSet(QWidget *parent) : forms::Form(QStringLiteral("F_RptSet"), parent, Qt::Dialog)
{
    setCaption(QStringLiteral("报表打印设置"));
    // Sizes are in twips divided by 15 to get pixels: 7800 × 5640 twips is 520 × 376 pixels.
    setFixedSize(7800 / 15, 5640 / 15);
    buildPages();
    connectRules();
}

F_RptSet::~F_RptSet() = default;

void F_RptSet::buildPages()
{
    TabMain = place(new forms::TabStrip(QStringLiteral("TabMain"), this), 120, 120, 7560, 4740);
    TabMain->addTab(QStringLiteral("Tab1"), QStringLiteral("主表内容"));
    TabMain->addTab(QStringLiteral("Tab2"), QStringLiteral("报表样式"));
    TabMain->addTab(QStringLiteral("Tab3"), QStringLiteral("打印页面"));
    // One frame per tab; only the first starts visible, matching the first tab.
    for (int i = 0; i < 3; ++i) {
        Fm[size_t(i)] = place(new forms::Control<QFrame>(QStringLiteral("Fm"), this, int16_t(i + 1)), 240, 600, 7320, 4140);
        Fm[size_t(i)]->setVisible(i == 0);
    }

    // Page 1: the column design.
    QWidget *p1 = Fm[0];
    VF = new grid::GridView(p1);
    VF->setObjectName(QStringLiteral("VF"));
    VF->setGeometry(0, 0, 7320 / 15, 3660 / 15);
    Label11 = forms::placeLabel(QStringLiteral("Label11"), p1, 0, 3780, 7320, 330,
                                QStringLiteral("◆  在\"标题\"列按住鼠标左键后拖动可以交换列的顺序。"));
    // ColumnDesign takes over VF and uses Label11 as its hint line; Form_Load puts kLockText on
    // that line when the design is locked.
    design_ = std::make_unique<greport::ColumnDesign>(*VF, *Label11);

    // Page 2: style.
    QWidget *p2 = Fm[1];
    forms::placeLabel(QStringLiteral("LabStyle"), p2, 120, 60, 2000, 270, QStringLiteral("报表风格"));
    CHKBack = checkBox(QStringLiteral("CHKBack"), p2, QStringLiteral("按原有色彩打印   分栏数"), 240, 330, 2520);
    ComCols = dropDown(QStringLiteral("ComCols"), p2,
                       {QStringLiteral("不分栏"), QStringLiteral("二分栏"), QStringLiteral("三分栏"), QStringLiteral("四分栏")},
                       2820, 315, 1140);
    forms::placeLabel(QStringLiteral("LabHeader"), p2, 120, 780, 2000, 270, QStringLiteral("报表页眉"));
    ChKYM = checkBox(QStringLiteral("ChKYM"), p2, QStringLiteral("  打印页眉     (退出后更新)"), 240, 1050, 2700);
    CHKSHowLogo = checkBox(QStringLiteral("CHKSHowLogo"), p2, QStringLiteral("打印标志(LOGO)"), 240, 1380, 2400);
    forms::placeLabel(QStringLiteral("LabTitle"), p2, 120, 1830, 2000, 270, QStringLiteral("报表标题"));
    ChkBT = checkBox(QStringLiteral("ChkBT"), p2, QStringLiteral("打印标题"), 240, 2130, 1200);
    CmdFont = button(QStringLiteral("CmdFont"), p2, QStringLiteral("选择字体..."), 1500, 2100, 1260);
    LbFont = forms::placeLabel(QStringLiteral("LbFont"), p2, 2880, 2070, 1500, 450, QStringLiteral("澄屿软件"));
    forms::placeLabel(QStringLiteral("LabMain"), p2, 120, 2700, 2000, 270, QStringLiteral("主表样式"));
    CHKWrape = checkBox(QStringLiteral("CHKWrape"), p2, QStringLiteral("单元格内文字自动换行"), 240, 2970, 2700);
    CmdMainFont = button(QStringLiteral("CmdMainFont"), p2, QStringLiteral("选择字体..."), 240, 3360, 1260);
    MainLbFont = forms::placeLabel(QStringLiteral("MainLbFont"), p2, 1620, 3330, 1800, 450, QStringLiteral("澄屿软件"));
    // The header and title boxes start checked; Form_Load then sets them from the report state.
    ChKYM->setChecked(true);
    ChkBT->setChecked(true);

    forms::placeLabel(QStringLiteral("LabLines"), p2, 4500, 60, 2000, 270, QStringLiteral("表格格线"));
    CmbGridType = dropDown(QStringLiteral("CmbGridType"), p2,
                           {QStringLiteral("无表格线"), QStringLiteral("仅固定行表格线"), QStringLiteral("全部表格线")}, 4620,
                           315, 2400);
    forms::placeLabel(QStringLiteral("LabFooter"), p2, 4500, 780, 2000, 270, QStringLiteral("报表页脚"));
    forms::placeLabel(QStringLiteral("LabPage"), p2, 4620, 1095, 1000, 270, QStringLiteral("页码位置"));
    CmbPCount = dropDown(QStringLiteral("CmbPCount"), p2,
                         {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右"), QStringLiteral("无")}, 5640, 1050,
                         1380);

    // Page 3: printer and page.
    const greport::PrinterPage pp =
        greport::buildPrinterPage(Fm[2], PreviewPrinter,
                                  {QStringLiteral("LabDevice"), QStringLiteral("LabPaperGroup"),
                                   QStringLiteral("LabOther"), QStringLiteral("LabPercent")});
    Labprt = pp.Labprt;
    CmdprtDrv = pp.CmdprtDrv;
    Labpaper = pp.Labpaper;
    CmdprtPaper = pp.CmdprtPaper;
    CHKZoom = pp.CHKZoom;
    txtPaperSize = pp.txtPaperSize;
    scrlPaperSize = pp.scrlPaperSize;
    widthBox_ = pp.widthBox;

    // The dialog's buttons.
    ComGetNew = button(QStringLiteral("ComGetNew"), this, QStringLiteral("恢复缺省"), 120, 5040, 1260, 420);
    ComCmdDef = button(QStringLiteral("ComCmdDef"), this, QStringLiteral("保存设置"), 1500, 5040, 1260, 420);
    CMDok = button(QStringLiteral("CMDok"), this, QStringLiteral("确定[&O]"), 5040, 5040, 1260, 420);
    CmdCancel = button(QStringLiteral("CmdCancel"), this, QStringLiteral("取消[&C]"), 6420, 5040, 1260, 420);
    CMDok->setDefault(true);
    for (auto *f : Fm)
        f->raise();
}

void F_RptSet::connectRules()
{
    auto &rs = RS();
    const auto rule = [](const std::function<void()> &fn) { return [fn] { vb::step(fn); }; };
    // Each style box writes its flag into the report state as soon as it toggles, so Cancel does
    // not undo these changes.
    connect(CHKBack, &QCheckBox::toggled, this, rule([this] { RS().IsOriginalColor = CHKBack->isChecked(); }));
    connect(CHKSHowLogo, &QCheckBox::toggled, this, rule([this] { RS().IsShowLogo = CHKSHowLogo->isChecked(); }));
    connect(CHKWrape, &QCheckBox::toggled, this, rule([this] { RS().IsWordWrap = CHKWrape->isChecked(); }));
    // The logo box shows only with the header, matching beforeHeader, which draws the logo only
    // when IsShowClientInfo is on too.
    connect(ChKYM, &QCheckBox::toggled, this, rule([this] {
                CHKSHowLogo->setVisible(ChKYM->isChecked());
                RS().IsShowClientInfo = ChKYM->isChecked();
            }));
    connect(ChkBT, &QCheckBox::toggled, this, rule([this] {
                CmdFont->setVisible(ChkBT->isChecked());
                LbFont->setVisible(ChkBT->isChecked());
                RS().IsShowTitle = ChkBT->isChecked();
            }));
    // List index 0..3 gives 1..4 columns; for example, 二分栏 at index 1 gives ReportCols 2.
    connect(ComCols, &forms::ComboBox::Click, this, rule([this] { RS().ReportCols = ComCols->ListIndex() + 1; }));
    (void)rs;

    // The title font choice also sets TitleColor; the main-table font choice passes no colour.
    connect(CmdFont, &QPushButton::clicked, this, rule([this] {
                auto &s = RS();
                greport::chooseFont(cmDlg, *s.TitleFont(), &s.TitleColor, this);
                greport::showFontSample(*LbFont, *s.TitleFont(), &s.TitleColor);
            }));
    connect(CmdMainFont, &QPushButton::clicked, this, rule([this] {
                auto &s = RS();
                greport::chooseFont(cmDlg, *s.TableFont(), nullptr, this);
                greport::showFontSample(*MainLbFont, *s.TableFont());
            }));
    connect(TabMain, &forms::TabStrip::Click, this,
            rule([this] { greport::switchPage(*TabMain, {Fm[0], Fm[1], Fm[2]}); }));
    connect(CMDok, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(ComCmdDef, &QPushButton::clicked, this, [this] { ComCmdDef_Click(); });
    connect(ComGetNew, &QPushButton::clicked, this, [this] { ComGetNew_Click(); });
    // Cancel only unloads: nothing is written and rebuild_ is not called.
    connect(CmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
}

void F_RptSet::Form_Load()
{
    auto &rs = RS();
    try {
        rs.ErrorText.clear();
        // 保存设置 is offered only to administrators.
        ComCmdDef->setVisible(rs.IsAdmin);
        ChKYM->setChecked(rs.IsShowClientInfo);
        ChkBT->setChecked(rs.IsShowTitle);
        InitPrint();
        ShowPrinterInfo();
        design_->InitGrid(rs);
        // A report whose columns lack keys gets a read-only design, with restore defaults, save
        // and the grid all turned off.
        if (rs.NotSaveChange) {
            ComGetNew->setEnabled(false);
            ComCmdDef->setEnabled(false);
            VF->setEnabled(false);
            Label11->setCaption(kLockText);
        }
        // When GetWinPlatform gives 1, word wrap is hidden and unchecked, so takeControls stores
        // IsWordWrap as false.
        if (greport::GetWinPlatform() == 1) {
            CHKWrape->setVisible(false);
            CHKWrape->setChecked(false);
        }
    } catch (...) {
        greport::SetErrText(QStringLiteral("Form_Load"), QStringLiteral("0"), QString());
    }
}

void F_RptSet::Form_Unload(int16_t &)
{
    // PreviewPrinter is cleared on unload; showFor sets it again for the next showing.
    PreviewPrinter = nullptr;
}

void F_RptSet::InitPrint()
{
    // Each step on its own: a stored value a list does not hold leaves that
    // list without a selection, and the rest of the dialog is still filled.
    const QString proc = QStringLiteral("InitPrint");
    auto &rs = RS();
    rs.ErrorText.clear();
    // ReportCols 1..4 maps back to list index 0..3.
    stepRecorded(proc, [&] { selectWithin(*ComCols, rs.ReportCols - 1); });
    stepRecorded(proc, [&] {
        // The width percent box and its scroll bar are enabled only when fit-to-width is on.
        CHKZoom->setChecked(rs.IsFitWidth);
        txtPaperSize->setText(QString::number(rs.TableWidthRate));
        txtPaperSize->setEnabled(rs.IsFitWidth);
        scrlPaperSize->setEnabled(rs.IsFitWidth);
    });
    stepRecorded(proc, [&] {
        CHKBack->setChecked(rs.IsOriginalColor);
        CHKWrape->setChecked(rs.IsWordWrap);
        CHKSHowLogo->setChecked(rs.IsShowLogo);
    });
    // A PageCount above 3 falls back to index 0 (左); 0..3 select directly, so 3 selects 无.
    stepRecorded(proc, [&] { selectWithin(*CmbPCount, rs.PageCount > 3 ? 0 : rs.PageCount); });
    stepRecorded(proc, [&] { selectWithin(*CmbGridType, rs.GridLineStyle); });
    stepRecorded(proc, [&] {
        greport::showFontSample(*LbFont, *rs.TitleFont(), &rs.TitleColor);
        greport::showFontSample(*MainLbFont, *rs.TableFont());
    });
}

void F_RptSet::ShowPrinterInfo()
{
    if (PreviewPrinter)
        greport::ShowPrinterInfo(*PreviewPrinter, *Labprt, *Labpaper);
}

void F_RptSet::keyPressEvent(QKeyEvent *e)
{
    // Enter presses the default button, Esc the cancel button.
    if (!greport::pressDialogButton(e, *CMDok, *CmdCancel))
        forms::Form::keyPressEvent(e);
}

std::optional<int32_t> F_RptSet::checkedWidth()
{
    // Returns the percent when the text parses. Otherwise it warns, switches to the printer page,
    // focuses the box and returns nothing, so the caller stops before changing anything.
    if (const std::optional<int32_t> width = greport::widthPercent(txtPaperSize->Text()))
        return width;
    forms::MsgBox(greport::widthPercentMessage(), forms::vbExclamation, forms::defaultMessageTitle(), this);
    TabMain->setSelectedKey(QStringLiteral("Tab3"));
    txtPaperSize->setFocus();
    return std::nullopt;
}

void F_RptSet::takeControls()
{
    auto &rs = RS();
    rs.ErrorText.clear();
    // A list left without a selection keeps the field's own value.
    if (CmbGridType->ListIndex() >= 0)
        rs.GridLineStyle = CmbGridType->ListIndex();
    if (CmbPCount->ListIndex() >= 0)
        rs.PageCount = CmbPCount->ListIndex();
    // The column lists are rebuilt only when canRebuild allows, so a locked or empty design keeps
    // the lists it had.
    if (design_->canRebuild())
        design_->rebuildLists(rs);
    rs.IsShowLogo = CHKSHowLogo->isChecked();
    rs.IsWordWrap = CHKWrape->isChecked();
}

void F_RptSet::writeSettings(bool asDefaults, int32_t widthRate)
{
    greport::writeSettingsFile(this, PreviewPrinter, [&](greport::settings::Context &ctx, lxdom::IniFile &ini) {
        // asDefaults chooses between the report's own settings and the defaults; the width goes in
        // as text.
        return greport::settings::writeReportSettings(ctx, ini, RS().ReportName, asDefaults, QString::number(widthRate));
    });
}

void F_RptSet::closeAndRebuild()
{
    // The rebuild callback may delete this dialog, so Unload runs only if the QPointer still holds
    // it. Hiding and the short wait come before the preview is rebuilt.
    const QPointer<F_RptSet> self(this);
    Hide();
    greport::WaitTime(0.05f);
    if (rebuild_)
        rebuild_();
    if (self)
        Unload();
}

void F_RptSet::CmdOK_Click()
{
    const std::optional<int32_t> width = checkedWidth();
    if (!width)
        return;
    try {
        auto &rs = RS();
        // The controls are taken first so the written file carries the new lists and styles;
        // TableWidthRate and IsFitWidth are set only after the write.
        takeControls();
        writeSettings(false, *width);
        rs.TableWidthRate = *width;
        rs.IsFitWidth = CHKZoom->isChecked();
        // The grids come back from their saved copies with the key check before the rebuild lays
        // them out; a missing key sets NotSaveChange.
        greport::reloadSavedGrids(rs, true);
        closeAndRebuild();
    } catch (...) {
        greport::SetErrText(QStringLiteral("CmdOK_Click"), QStringLiteral("0"), QString());
    }
}

void F_RptSet::ComCmdDef_Click()
{
    const std::optional<int32_t> width = checkedWidth();
    if (!width)
        return;
    try {
        // The controls are taken into the state even when the user then declines; only the file
        // write depends on the confirmation. The checked width is written but not stored in
        // TableWidthRate.
        takeControls();
        if (greport::confirmDefaults(this))
            writeSettings(true, *width);
    } catch (...) {
        greport::SetErrText(QStringLiteral("ComcmdDef_Click"), QStringLiteral("0"), QString());
    }
}

void F_RptSet::ComGetNew_Click()
{
    auto &rs = RS();
    vb::step([&] {
        // The table font is reset to 宋体 9 with no bold, italic, underline or strikethrough.
        automation::FontRef f = rs.TableFont();
        f->setName(QStringLiteral("宋体"));
        f->setSize(9);
        f->setBold(false);
        f->setItalic(false);
        f->setUnderline(false);
        f->setStrikethrough(false);
    });
    // The column order is cleared before the grids are reloaded without the key check.
    vb::step([&] { rs.MainColOrder.clear(); });
    vb::step([&] { greport::reloadSavedGrids(rs, false); });
    vb::step([&] {
        // Grid lines go to style 2, the third entry (全部表格线) of CmbGridType, and original colours
        // are switched on.
        rs.GridLineStyle = 2;
        rs.IsOriginalColor = true;
    });
    // Nothing is written to the settings file; these defaults live only in the report state until
    // the user saves.
    vb::step([&] { closeAndRebuild(); });
}
