/*
 * Bill print settings dialog: it builds four tab panels (bill style, printer page, barcode, table
 * notes) and a row of buttons, and fills them from the report state RS() in Form_Load through
 * InitPrint. Many check boxes and lists write RS() as soon as they change (connectRules).
 * Everything else is copied back only at OK: checkNumbers validates the number boxes, takeControls
 * copies the controls into RS(), writeSettings saves the file, and closeAndRebuild recalculates
 * the pages from page 1 and asks the preview passed to showFor to Reload. "Save settings" and
 * "restore defaults" also end in that same rebuild.
 */
#include "grid_report/bill/F_SptSet.h"
#include "grid_report/bill/BillPreviewLink.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/BillPaging.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlFocus.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/Label.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <QFile>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <cmath>

using greport::RS;
using greport::button;
using greport::checkBox;
using greport::dropDown;
using greport::place;
using greport::selectWithin;
using greport::stepRecorded;

namespace {

// Name under which stepRecorded records a failed InitPrint step, so each step's error is logged
// under the same procedure.
const QString kProcInit = QStringLiteral("InitPrint");
// Index i of kAngles belongs to option button i of both angle groups and to caption i below; for
// example, Option1[2] stands for 180.
const int32_t kAngles[4] = {0, 90, 180, 270};
const QString kAngleCaptions[4] = {QStringLiteral("0   度"), QStringLiteral("90  度"), QStringLiteral("180 度"),
                                   QStringLiteral("270 度")};

// Creates a named child panel and places it with place(), in the same units as every other control
// here.
F_SptSet::Panel *panel(const QString &name, QWidget *parent, int32_t left, int32_t top, int32_t width, int32_t height)
{
    return place(new F_SptSet::Panel(name, parent), left, top, width, height);
}

// Every text box gets the same height of 330, which lines it up with the 330-high scroll bar and
// buttons beside it.
forms::TextBox *textBox(const QString &name, QWidget *parent, const QString &text, int32_t left, int32_t top,
                        int32_t width)
{
    auto *t = place(new forms::TextBox(name, parent), left, top, width, 330);
    t->setText(text);
    return t;
}

// Returns the angle of the first checked button. If none is checked, the caller's current value is
// kept; with Option1[1] checked it returns 90.
int32_t chosenAngle(const std::array<forms::OptionButton *, 4> &options, int32_t current)
{
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->Value())
            return kAngles[i];
    return current;
}

// An angle missing from kAngles, such as 45, checks no button, so the group keeps whatever was
// checked before (button 0 from the build).
void chooseAngle(const std::array<forms::OptionButton *, 4> &options, int32_t angle)
{
    for (size_t i = 0; i < options.size(); ++i)
        if (kAngles[i] == angle)
            options[i]->setValue(true);
}

// A position box left holding a number above 100 or below 0 shows the bound.
void clampPercent(forms::TextBox &box)
{
    // For example, 150 becomes "100" and -5 becomes "0". Values inside 0..100 stay exactly as
    // typed, decimals included.
    const double n = vb::Val(box.Text());
    if (n > 100)
        box.setText(QStringLiteral("100"));
    else if (n < 0)
        box.setText(QStringLiteral("0"));
}

// The lines box left holding a number above 100 or below 1 shows the bound;
// a text that is no number stays for OK to refuse.
void clampRows(forms::TextBox &box)
{
    // Non-numeric text is left alone here, so checkNumbers can name the box and refuse it when OK
    // is pressed.
    const vb::Variant v(box.Text());
    if (!vb::IsNumeric(v))
        return;
    const double n = vb::CDbl(v);
    if (n > 100)
        box.setText(QStringLiteral("100"));
    else if (n < 1)
        box.setText(QStringLiteral("1"));
}

// The numeric test that checkNumbers applies to every box.
bool isNumber(const QString &text) { return vb::IsNumeric(vb::Variant(text)); }

// Builds a font from only a name and a size; barcode and note fonts keep no other attributes.
automation::Font keyFont(const QString &name, float size)
{
    automation::Font f;
    f.setName(name);
    f.setSize(size);
    return f;
}

}  // namespace

// One dialog per thread, created in and kept in the ReportState slot F_SptSet.
F_SptSet *F_SptSet::instance() { return greport::threadWindowCreated<F_SptSet>(&greport::ReportState::F_SptSet); }

// The preview link is stored before showing, because Form_Load takes its print control from it and
// both rebuild paths call its Reload.
void F_SptSet::showFor(greport::BillPreviewLink &preview)
{
    F_SptSet *f = instance();
    f->preview_ = &preview;
    greport::showModalThenDrop(*f);
}

// The fixed size is given in the place() units and divided by 15, so 7800 wide becomes 520.
F_SptSet::F_SptSet(QWidget *parent) : forms::Form(QStringLiteral("F_SptSet"), parent, Qt::Dialog)
{
    setCaption(QStringLiteral("票据打印设置"));
    setFixedSize(7800 / 15, 5640 / 15);
    TabMain = place(new forms::TabStrip(QStringLiteral("TabMain"), this), 120, 120, 7560, 4740);
    TabMain->addTab(QStringLiteral("Tab1"), QStringLiteral("票据样式"));
    TabMain->addTab(QStringLiteral("Tab2"), QStringLiteral("打印页面"));
    TabMain->addTab(QStringLiteral("Tab3"), QStringLiteral("条形码"));
    TabMain->addTab(QStringLiteral("Tab4"), QStringLiteral("表格注解"));
    // All four panels are named "Fm" and told apart by the "index" property 1..4. Only the first
    // starts visible; the TabMain click switches between them.
    for (int i = 0; i < 4; ++i) {
        Fm[size_t(i)] = panel(QStringLiteral("Fm"), this, 240, 600, 7320, 4140);
        Fm[size_t(i)]->setProperty("index", i + 1);
        Fm[size_t(i)]->setVisible(i == 0);
    }
    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();
    buildButtons();
    // Raising keeps the panels above the tab strip, which shares their parent and was created
    // before them.
    for (auto *f : Fm)
        f->raise();
    // Runs last because the handlers refer to controls that every build step must have created
    // first.
    connectRules();
}

F_SptSet::~F_SptSet() = default;

void F_SptSet::buildPage1()
{
    QWidget *p = Fm[0];
    forms::placeLabel(QStringLiteral("Label12"), p, 120, 60, 2000, 270, QStringLiteral("票据页眉"));
    CHKBack = checkBox(QStringLiteral("CHKBack"), p, QStringLiteral("打印公司页眉"), 240, 330, 2600);
    CHKSHowLogo = checkBox(QStringLiteral("CHKSHowLogo"), p, QStringLiteral("打印公司标志(LOGO)"), 240, 630, 2600);
    forms::placeLabel(QStringLiteral("Label7"), p, 120, 1020, 2000, 270, QStringLiteral("票据标题"));
    Check1 = checkBox(QStringLiteral("Check1"), p, QStringLiteral("打印票据标题"), 240, 1290, 1800);
    PicFont = panel(QStringLiteral("PicFont"), p, 240, 1590, 3480, 660);
    CmdFont = button(QStringLiteral("CmdFont"), PicFont, QStringLiteral("选择字体..."), 0, 150, 1260);
    LbFont = forms::placeLabel(QStringLiteral("LbFont"), PicFont, 1380, 0, 2100, 660, QStringLiteral("澄屿软件"));
    forms::placeLabel(QStringLiteral("Label13"), p, 120, 2370, 2000, 270, QStringLiteral("主表样式"));
    ChkAll = checkBox(QStringLiteral("ChkAll"), p, QStringLiteral("全部明细数据打印在一页上"), 240, 2640, 3400);
    PicRows = panel(QStringLiteral("PicRows"), p, 240, 2970, 3480, 780);
    forms::placeLabel(QStringLiteral("Label1"), PicRows, 0, 45, 900, 270, QStringLiteral("每页行数"));
    // "8" and the scroll position 1 are only placeholders until InitPrint; the scroll bar limits
    // the row count to 1..100.
    txRows = textBox(QStringLiteral("txRows"), PicRows, QStringLiteral("8"), 960, 0, 720);
    ScrRows = place(new forms::ScrollBar(QStringLiteral("ScrRows"), PicRows), 1680, 0, 255, 330);
    ScrRows->setMin(1);
    ScrRows->setMax(100);
    ScrRows->setValue(1);
    Check2 = checkBox(QStringLiteral("Check2"), PicRows, QStringLiteral("允许空行填充"), 0, 420, 2400);

    forms::placeLabel(QStringLiteral("Label9"), p, 3840, 60, 2000, 270, QStringLiteral("表格格线"));
    // A list position is stored as GridLineStyle: index 0 is the first entry, and the 2 set by
    // ComGetNew is the third.
    CmbGridType = dropDown(QStringLiteral("CmbGridType"), p,
                           {QStringLiteral("无表格线(快速模式)"), QStringLiteral("明细表格无表格线(普通模式)"),
                            QStringLiteral("全部表格线(精细模式)"), QStringLiteral("全部表格线(数据区边框加粗模式)")},
                           3960, 330, 3240);
    CHKWrape = checkBox(QStringLiteral("CHKWrape"), p, QStringLiteral("主表单元格内文字自动换行"), 3960, 720, 3240);
    forms::placeLabel(QStringLiteral("Label14"), p, 3840, 1110, 2000, 270, QStringLiteral("票据页脚"));
    Label8 = forms::placeLabel(QStringLiteral("Label8"), p, 3960, 1425, 900, 270, QStringLiteral("页码位置"));
    // The position index is stored as PageCount. InitPrint shows any stored value above 3 as index
    // 0.
    CmbPCount = dropDown(QStringLiteral("CmbPCount"), p,
                         {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右"), QStringLiteral("无")}, 4920,
                         1380, 1200);
    forms::placeLabel(QStringLiteral("Label10"), p, 3960, 1875, 900, 270, QStringLiteral("票据注释"));
    TextZS = textBox(QStringLiteral("TextZS"), p, QString(), 4920, 1830, 2280);
    forms::placeLabel(QStringLiteral("Label24"), p, 3960, 2325, 900, 270, QStringLiteral("注释文件"));
    TextZSWJ = textBox(QStringLiteral("TextZSWJ"), p, QString(), 4920, 2280, 1950);
    // Opens the file dialog for the note file; the handler is in connectRules.
    CmdTxt = button(QStringLiteral("CmdTxt"), p, QStringLiteral("…"), 6870, 2280, 330, 330);
}

// The printer page comes from the shared builder; its controls are copied into this dialog's
// members so InitPrint, checkNumbers and CmdOK_Click can reach them.
void F_SptSet::buildPage2()
{
    const greport::PrinterPage pp = greport::buildPrinterPage(
        Fm[1], VP, {QStringLiteral("Label2"), QStringLiteral("Label3"), QStringLiteral("Label4"), QStringLiteral("Label5")});
    Labprt = pp.Labprt;
    CmdprtDrv = pp.CmdprtDrv;
    Labpaper = pp.Labpaper;
    CmdprtPaper = pp.CmdprtPaper;
    CHKZoom = pp.CHKZoom;
    txtPaperSize = pp.txtPaperSize;
    scrlPaperSize = pp.scrlPaperSize;
    widthBox_ = pp.widthBox;
}

// The barcode panel and the separator panel start hidden; only their check boxes show them.
void F_SptSet::buildPage3()
{
    QWidget *p = Fm[2];
    ChkTM = checkBox(QStringLiteral("ChkTM"), p, QStringLiteral("打印条形码(为条码设备用户提供)"), 120, 60, 4500);
    Picture1 = panel(QStringLiteral("Picture1"), p, 240, 390, 7000, 2130);
    Picture1->setVisible(false);
    forms::placeLabel(QStringLiteral("Label25"), Picture1, 0, 45, 900, 270, QStringLiteral("打印内容"));
    // Starts empty; Form_Load fills it from the head items, together with the three note lists.
    CombTM = dropDown(QStringLiteral("CombTM"), Picture1, {}, 960, 0, 2400);
    forms::placeLabel(QStringLiteral("Label17"), Picture1, 0, 465, 1300, 270, QStringLiteral("离左页边距%"));
    LRate = textBox(QStringLiteral("LRate"), Picture1, QStringLiteral("10"), 1320, 420, 720);
    forms::placeLabel(QStringLiteral("Label15"), Picture1, 2280, 465, 1300, 270, QStringLiteral("离上页边距%"));
    HRate = textBox(QStringLiteral("HRate"), Picture1, QStringLiteral("90"), 3600, 420, 720);
    forms::placeLabel(QStringLiteral("Label1"), Picture1, 0, 885, 900, 270, QStringLiteral("旋转角度"));
    for (int i = 0; i < 4; ++i) {
        // All four buttons share one name and take their index i, so the group works like one
        // control array.
        Option1[size_t(i)] = place(new forms::OptionButton(QStringLiteral("Option1"), Picture1, int16_t(i)),
                                   960 + i * 1200, 855, 1150, 300);
        Option1[size_t(i)]->setCaption(kAngleCaptions[i]);
    }
    Option1[0]->setValue(true);
    Command1 = button(QStringLiteral("Command1"), Picture1, QStringLiteral("条码字体"), 0, 1380, 1260);
    Label11 = forms::placeLabel(QStringLiteral("Label11"), Picture1, 1380, 1260, 4000, 720, QStringLiteral("123456"));

    ChkLine = checkBox(QStringLiteral("ChkLine"), p, QStringLiteral("打印分隔线(对双联票据可作为存根分隔线)"), 120, 2700,
                       5500);
    Picture4 = panel(QStringLiteral("Picture4"), p, 240, 3030, 7000, 420);
    Picture4->setVisible(false);
    ChkFG = checkBox(QStringLiteral("ChkFG"), Picture4, QStringLiteral("左右分隔"), 0, 45, 1500);
    Label18 = forms::placeLabel(QStringLiteral("Label18"), Picture4, 1620, 75, 1500, 270, QStringLiteral("离左页边距%"));
    TextBJ = textBox(QStringLiteral("TextBJ"), Picture4, QStringLiteral("40"), 3180, 30, 720);
}

// Three note rows, each holding a left and a top percent box, then three content lists and one
// shared angle group.
void F_SptSet::buildPage4()
{
    QWidget *p = Fm[3];
    ChkZJ = checkBox(QStringLiteral("ChkZJ"), p, QStringLiteral("打印表格注解"), 120, 60, 3000);
    Picture5 = panel(QStringLiteral("Picture5"), p, 240, 390, 7000, 3720);
    Picture5->setVisible(false);
    forms::placeLabel(QStringLiteral("Label16"), Picture5, 2880, 0, 1300, 270, QStringLiteral("离左页边距%"));
    forms::placeLabel(QStringLiteral("Label6"), Picture5, 4260, 0, 1300, 270, QStringLiteral("离上页边距%"));
    const QString rowCaptions[3] = {QStringLiteral("第一表格注解位置与方向"), QStringLiteral("第二表格注解位置与方向"),
                                    QStringLiteral("第三表格注解位置与方向")};
    const QString rowLabels[3] = {QStringLiteral("Label22"), QStringLiteral("Label23"), QStringLiteral("Label29")};
    const QString listCaptions[3] = {QStringLiteral("第一表格注解内容"), QStringLiteral("第二表格注解内容"),
                                     QStringLiteral("第三表格注解内容")};
    for (int i = 0; i < 3; ++i) {
        // Rows are 420 apart, so they sit at 300, 720 and 1140.
        const int32_t y = 300 + i * 420;
        forms::placeLabel(rowLabels[i], Picture5, 0, y + 45, 2800, 270, rowCaptions[i]);
        LRateN[size_t(i)] = textBox(QStringLiteral("LRate%1").arg(i + 1), Picture5, QStringLiteral("10"), 2880, y, 1200);
        HRateN[size_t(i)] = textBox(QStringLiteral("HRate%1").arg(i + 1), Picture5, QStringLiteral("90"), 4260, y, 1200);
        // The content lists sit 390 apart, at 2040, 2430 and 2820, below the angle row at 1575.
        forms::placeLabel(QStringLiteral("Label%1").arg(26 + i), Picture5, 0, 2085 + i * 390, 1700, 270, listCaptions[i]);
        CombNote[size_t(i)] = dropDown(QStringLiteral("CombNote%1").arg(i + 1), Picture5, {}, 1740, 2040 + i * 390, 2400);
    }
    forms::placeLabel(QStringLiteral("Label1"), Picture5, 0, 1605, 900, 270, QStringLiteral("旋转角度"));
    for (int i = 0; i < 4; ++i) {
        Option2[size_t(i)] = place(new forms::OptionButton(QStringLiteral("Option2"), Picture5, int16_t(i)),
                                   960 + i * 1200, 1575, 1150, 300);
        Option2[size_t(i)]->setCaption(kAngleCaptions[i]);
    }
    Option2[0]->setValue(true);
    Command2 = button(QStringLiteral("Command2"), Picture5, QStringLiteral("注解字体"), 4380, 2040, 1260);
    Label19 = forms::placeLabel(QStringLiteral("Label19"), Picture5, 0, 3240, 6900, 480, QStringLiteral("澄屿票据注释"));
}

void F_SptSet::buildButtons()
{
    ComGetNew = button(QStringLiteral("ComGetNew"), this, QStringLiteral("恢复缺省"), 120, 5040, 1260, 420);
    ComCmdDef = button(QStringLiteral("ComCmdDef"), this, QStringLiteral("保存设置"), 1500, 5040, 1260, 420);
    CMDok = button(QStringLiteral("CMDok"), this, QStringLiteral("确定[&O]"), 5040, 5040, 1260, 420);
    CmdCancel = button(QStringLiteral("CmdCancel"), this, QStringLiteral("取消[&C]"), 6420, 5040, 1260, 420);
    // Being the default button is what lets Enter reach OK in keyPressEvent.
    CMDok->setDefault(true);
}

void F_SptSet::connectRules()
{
    // Every handler made by rule runs its body inside vb::step. toggled also fires on setChecked,
    // so these handlers run while InitPrint fills the boxes, which keeps the panels' visibility in
    // step with RS().
    const auto rule = [](const std::function<void()> &fn) { return [fn] { vb::step(fn); }; };
    // The flag goes into RS() when the box changes, not at OK; the file is written only at OK.
    connect(Check1, &QCheckBox::toggled, this, rule([this] {
                RS().IsShowCaption = Check1->isChecked();
                PicFont->setVisible(RS().IsShowCaption);
            }));
    connect(Check2, &QCheckBox::toggled, this, rule([this] { RS().IsRowFillNull = Check2->isChecked(); }));
    connect(ChkAll, &QCheckBox::toggled, this, rule([this] {
                RS().IsAllInOnePage = ChkAll->isChecked();
                PicRows->setVisible(!RS().IsAllInOnePage);
            }));
    // With client info off, the logo box, the page-number list and its label are hidden; their
    // values are still taken at OK.
    connect(CHKBack, &QCheckBox::toggled, this, rule([this] {
                const bool on = CHKBack->isChecked();
                RS().IsShowClientInfo = on;
                CHKSHowLogo->setVisible(on);
                CmbPCount->setVisible(on);
                Label8->setVisible(on);
            }));
    connect(CHKSHowLogo, &QCheckBox::toggled, this, rule([this] { RS().IsShowLogo = CHKSHowLogo->isChecked(); }));
    connect(CHKWrape, &QCheckBox::toggled, this, rule([this] { RS().IsWordWrap = CHKWrape->isChecked(); }));
    // Only shows the panel. IsShowBar itself is copied by takeControls at OK.
    connect(ChkTM, &QCheckBox::toggled, this, rule([this] { Picture1->setVisible(ChkTM->isChecked()); }));
    connect(ChkZJ, &QCheckBox::toggled, this, rule([this] {
                RS().IsShowNote = ChkZJ->isChecked();
                Picture5->setVisible(ChkZJ->isChecked());
            }));
    // The notices are for the user who ticks the box, not for the dialog
    // filling itself.
    connect(ChkTM, &QCheckBox::clicked, this, [this](bool on) {
        if (on && Picture1->isVisible())
            forms::MsgBox(QStringLiteral("请注意如票据中主表的宽大于大于页宽时条码将不能在正确的位置上显示！"),
                          forms::vbInformation, QStringLiteral("系统提示"), this);
    });
    connect(ChkZJ, &QCheckBox::clicked, this, [this](bool on) {
        if (on && Picture5->isVisible())
            forms::MsgBox(QStringLiteral("请注意如票据中主表的宽大于大于页宽时注释将不能在正确的位置上显示！"),
                          forms::vbInformation, QStringLiteral("系统提示"), this);
    });
    connect(ChkLine, &QCheckBox::toggled, this, rule([this] { Picture4->setVisible(ChkLine->isChecked()); }));
    // The caption of Label18 changes together with the direction, and checkNumbers puts that
    // caption into its message for TextBJ.
    connect(ChkFG, &QCheckBox::toggled, this, rule([this] {
                const bool on = ChkFG->isChecked();
                ChkFG->setText(on ? QStringLiteral("竖向分隔") : QStringLiteral("左右分隔"));
                Label18->setCaption(on ? QStringLiteral("离顶端页边距%") : QStringLiteral("离左端页边距%"));
            }));
    // Picking an entry stores its list index as the head-item key; Form_Load keeps these keys
    // inside the list's range.
    connect(CombTM, &forms::ComboBox::Click, this, rule([this] { RS().BarKey = CombTM->ListIndex(); }));
    connect(CombNote[0], &forms::ComboBox::Click, this, rule([this] { RS().Note1Key = CombNote[0]->ListIndex(); }));
    connect(CombNote[1], &forms::ComboBox::Click, this, rule([this] { RS().Note2Key = CombNote[1]->ListIndex(); }));
    connect(CombNote[2], &forms::ComboBox::Click, this, rule([this] { RS().Note3Key = CombNote[2]->ListIndex(); }));

    // The chosen font and colour are written straight into RS()'s title font and colour; then the
    // sample label is redrawn.
    connect(CmdFont, &QPushButton::clicked, this, rule([this] {
                auto &s = RS();
                greport::chooseFont(cmDlg, *s.TitleFont(), &s.TitleColor, this);
                greport::showFontSample(*LbFont, *s.TitleFont(), &s.TitleColor);
            }));
    connect(Command1, &QPushButton::clicked, this,
            rule([this] { chooseKeyFont(CommonDialog1, RS().BarFontName, RS().BarFontSize, *Label11); }));
    connect(Command2, &QPushButton::clicked, this,
            rule([this] { chooseKeyFont(CommonDialog1, RS().NoteFontName, RS().NoteFontSize, *Label19); }));
    // Each dialog setting is its own step, so a failing step does not skip the ones after it,
    // including copying the file name back.
    connect(CmdTxt, &QPushButton::clicked, this, [this] {
        vb::step([&] { cmDlg.setDefaultExt(QStringLiteral(".txt")); });
        vb::step([&] { cmDlg.setCancelError(false); });
        vb::step([&] { cmDlg.setFileName(TextZSWJ->Text()); });
        vb::step([&] { cmDlg.setFilter(QStringLiteral("文本文件(*.txt)|*.txt")); });
        vb::step([&] { cmDlg.setDialogTitle(QStringLiteral("导入票据注解文件...")); });
        vb::step([&] { cmDlg.ShowOpen(this); });
        vb::step([&] { TextZSWJ->setText(cmDlg.FileName()); });
    });
    // eventFilter clears this box on a double-click, which is how the note file setting is
    // removed.
    TextZSWJ->installEventFilter(this);
    // Only the scroll bar writes into the box; typing a number does not move the scroll bar.
    connect(ScrRows, &forms::ScrollBar::Change, this,
            rule([this] { txRows->setText(QString::number(ScrRows->Value())); }));
    connect(TabMain, &forms::TabStrip::Click, this,
            rule([this] { greport::switchPage(*TabMain, {Fm[0], Fm[1], Fm[2], Fm[3]}); }));

    // Number boxes: the typing filter, and the bounds when the box is left.
    std::vector<forms::TextBox *> percents = {LRate, HRate};
    for (int i = 0; i < 3; ++i) {
        percents.push_back(LRateN[size_t(i)]);
        percents.push_back(HRateN[size_t(i)]);
    }
    for (forms::TextBox *box : percents) {
        (new forms::KeyAdapter(box))->KeyPress = [](int16_t &k) { greport::filterNumberKey(k); };
        (new forms::ControlFocus(box))->LostFocus = [box] { clampPercent(*box); };
    }
    (new forms::KeyAdapter(txRows))->KeyPress = [](int16_t &k) { greport::filterNumberKey(k); };
    (new forms::ControlFocus(txRows))->LostFocus = [this] { clampRows(*txRows); };

    connect(CMDok, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(ComCmdDef, &QPushButton::clicked, this, [this] { ComCmdDef_Click(); });
    connect(ComGetNew, &QPushButton::clicked, this, [this] { ComGetNew_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
}

bool F_SptSet::eventFilter(QObject *watched, QEvent *e)
{
    // The double-click is consumed after clearing, so the text box itself never sees it.
    if (watched == TextZSWJ && e->type() == QEvent::MouseButtonDblClick) {
        TextZSWJ->clear();
        return true;
    }
    return forms::Form::eventFilter(watched, e);
}

// A null colour is passed, so only the name and size are chosen; both are written back through the
// references into RS().
void F_SptSet::chooseKeyFont(forms::CommonDialog &dlg, QString &name, float &size, forms::Label &sample)
{
    // Only the name and size count for a barcode or a note.
    automation::Font f = keyFont(name, size);
    greport::chooseFont(dlg, f, nullptr, this);
    name = f.Name();
    size = float(f.Size());
    greport::showFontSample(sample, keyFont(name, size));
}

void F_SptSet::Form_Load()
{
    auto &rs = RS();
    try {
        rs.ErrorText.clear();
        // Without a preview, VP stays null; ShowPrinterInfo then shows nothing and writeSettings
        // receives a null VP.
        VP = preview_ ? &preview_->printControl() : nullptr;
        // The save-as-defaults button is shown only to administrators.
        ComCmdDef->setVisible(rs.IsAdmin);
        InitPrint();
        {
            const std::shared_ptr<vb::Collection> items = rs.HeadCollection();
            // All four lists get the same head items, so the count of CombTM serves for all four
            // keys below.
            for (forms::ComboBox *list : {CombNote[0], CombNote[1], CombNote[2], CombTM}) {
                // Filling the list chooses nothing: the keys stay as stored.
                const QSignalBlocker quiet(list);
                greport::FillHeadKeyList(items.get(), list);
                list->setListIndex(-1);
            }
        }
        // Each stored key is kept inside 0..count-1. With 3 items, a key of 5 becomes 2; with no
        // items, last is -1, so the key is set to -1 and then raised to 0.
        for (int32_t *key : {&rs.BarKey, &rs.Note1Key, &rs.Note2Key, &rs.Note3Key}) {
            const int32_t last = CombTM->ListCount() - 1;
            if (*key > last)
                *key = last;
            if (*key < 0)
                *key = 0;
        }
        CombTM->setListIndex(rs.BarKey);
        CombNote[0]->setListIndex(rs.Note1Key);
        CombNote[1]->setListIndex(rs.Note2Key);
        CombNote[2]->setListIndex(rs.Note3Key);
        ShowPrinterInfo();
        // On platform 1, word wrap is hidden and unchecked; unchecking fires toggled, which also
        // clears RS().IsWordWrap.
        if (greport::GetWinPlatform() == 1) {
            CHKWrape->setVisible(false);
            CHKWrape->setChecked(false);
        }
    } catch (...) {
        // Any failure here is recorded under "Form_Load", and the dialog stays open with whatever
        // was filled.
        greport::SetErrText(QStringLiteral("Form_Load"), QStringLiteral("0"), QString());
    }
}

// Clears the borrowed print control so it is not used after the dialog closes.
void F_SptSet::Form_Unload(int16_t &) { VP = nullptr; }

void F_SptSet::InitPrint()
{
    // Each step on its own: a stored value a list does not hold leaves that
    // list without a selection, and the rest of the dialog is still filled.
    auto &rs = RS();
    rs.ErrorText.clear();
    stepRecorded(kProcInit, [&] {
        TextZS->setText(rs.ResultString);
        TextZSWJ->setText(rs.ResultFile);
    });
    stepRecorded(kProcInit, [&] {
        // Warns only when a file name is set and that file no longer exists. An empty name means
        // there is no note file.
        if (!rs.ResultFile.isEmpty() && !QFile::exists(rs.ResultFile))
            forms::MsgBox(QStringLiteral("请注意您设置的打印注释文件不存在,注释内容将不能正确打印出来,"
                                         "如您不再需要请清除设置窗体中注释文件的名称与路径！"),
                          forms::vbCritical, QStringLiteral("系统提示"), this);
    });
    stepRecorded(kProcInit, [&] {
        // The width percent box and its scroll bar can be used only when fit-to-width is on.
        CHKZoom->setChecked(rs.IsFitWidth);
        txtPaperSize->setText(QString::number(rs.TableWidthRate));
        txtPaperSize->setEnabled(rs.IsFitWidth);
        scrlPaperSize->setEnabled(rs.IsFitWidth);
    });
    stepRecorded(kProcInit, [&] { CHKBack->setChecked(rs.IsShowClientInfo); });
    stepRecorded(kProcInit, [&] {
        Check1->setChecked(rs.IsShowCaption);
        PicFont->setVisible(rs.IsShowCaption);
    });
    stepRecorded(kProcInit, [&] { Check2->setChecked(rs.IsRowFillNull); });
    stepRecorded(kProcInit, [&] {
        // Without a main grid, the all-in-one-page option is hidden, but its stored value is still
        // shown in the next step.
        if (!rs.MainGridObj)
            ChkAll->setVisible(false);
    });
    stepRecorded(kProcInit, [&] {
        ChkAll->setChecked(rs.IsAllInOnePage);
        PicRows->setVisible(!rs.IsAllInOnePage);
    });
    stepRecorded(kProcInit, [&] {
        // When everything goes on one page, the row box keeps its placeholder. Otherwise the
        // stored count is clamped, for example 0 to 1 and 250 to 100.
        if (rs.IsAllInOnePage)
            return;
        ScrRows->setValue(std::clamp(rs.PageRowCount, 1, 100));
        txRows->setText(QString::number(ScrRows->Value()));
    });
    stepRecorded(kProcInit, [&] { CHKWrape->setChecked(rs.IsWordWrap); });
    stepRecorded(kProcInit, [&] {
        CHKSHowLogo->setVisible(rs.IsShowClientInfo);
        CHKSHowLogo->setChecked(rs.IsShowLogo);
    });
    // A stored PageCount of 4 or more selects index 0.
    stepRecorded(kProcInit, [&] { selectWithin(*CmbPCount, rs.PageCount > 3 ? 0 : rs.PageCount); });
    stepRecorded(kProcInit, [&] { selectWithin(*CmbGridType, rs.GridLineStyle); });
    stepRecorded(kProcInit, [&] {
        automation::FontRef title = rs.TitleFont();
        // A title size below 1 is shown as 9 and written into RS()'s title font.
        title->setSize(rs.TitleFontSize < 1 ? 9 : rs.TitleFontSize);
        greport::showFontSample(*LbFont, *title, &rs.TitleColor);
    });
    stepRecorded(kProcInit, [&] { chooseAngle(Option1, rs.BarAngle); });
    stepRecorded(kProcInit, [&] {
        LRate->setText(vb::CStr(vb::Variant(rs.BarX)));
        HRate->setText(vb::CStr(vb::Variant(rs.BarY)));
    });
    stepRecorded(kProcInit, [&] { greport::showFontSample(*Label11, keyFont(rs.BarFontName, rs.BarFontSize)); });
    stepRecorded(kProcInit, [&] {
        ChkTM->setChecked(rs.IsShowBar);
        Picture1->setVisible(rs.IsShowBar);
    });
    stepRecorded(kProcInit, [&] {
        ChkLine->setChecked(rs.IsShowSplit);
        Picture4->setVisible(rs.IsShowSplit);
    });
    stepRecorded(kProcInit, [&] { ChkFG->setChecked(rs.IsSplitVertical); });
    stepRecorded(kProcInit, [&] { TextBJ->setText(vb::CStr(vb::Variant(rs.SplitPos))); });
    stepRecorded(kProcInit, [&] { chooseAngle(Option2, rs.NoteAngle); });
    stepRecorded(kProcInit, [&] {
        const float xs[3] = {rs.Note1X, rs.Note2X, rs.Note3X};
        const float ys[3] = {rs.Note1Y, rs.Note2Y, rs.Note3Y};
        for (size_t i = 0; i < 3; ++i) {
            LRateN[i]->setText(vb::CStr(vb::Variant(xs[i])));
            HRateN[i]->setText(vb::CStr(vb::Variant(ys[i])));
        }
    });
    stepRecorded(kProcInit, [&] {
        // An empty note font name or a size of 0 is replaced in RS() itself, so OK saves these
        // defaults.
        if (rs.NoteFontName.isEmpty())
            rs.NoteFontName = QStringLiteral("宋体");
        if (rs.NoteFontSize == 0)
            rs.NoteFontSize = 24;
        greport::showFontSample(*Label19, keyFont(rs.NoteFontName, rs.NoteFontSize));
    });
    stepRecorded(kProcInit, [&] {
        ChkZJ->setChecked(rs.IsShowNote);
        // If setChecked changed nothing, toggled did not fire; reading the box back makes RS()
        // match the box in both cases.
        rs.IsShowNote = ChkZJ->isChecked();
        Picture5->setVisible(rs.IsShowNote);
    });
}

void F_SptSet::ShowPrinterInfo()
{
    // Printer and paper labels are filled only when a preview's print control is available.
    if (VP)
        greport::ShowPrinterInfo(*VP, *Labprt, *Labpaper);
}

void F_SptSet::keyPressEvent(QKeyEvent *e)
{
    // Enter presses the default button, Esc the cancel button.
    if (!greport::pressDialogButton(e, *CMDok, *CmdCancel))
        forms::Form::keyPressEvent(e);
}

bool F_SptSet::checkNumbers()
{
    struct Box {
        forms::TextBox *box;
        QString caption;
        QString tab;
    };
    std::vector<Box> boxes;
    // The row count is checked only when it is in use, that is, when not all on one page.
    if (!RS().IsAllInOnePage)
        boxes.push_back({txRows, QStringLiteral("每页行数"), QStringLiteral("Tab1")});
    boxes.push_back({LRate, QStringLiteral("条形码的离左页边距%"), QStringLiteral("Tab3")});
    boxes.push_back({HRate, QStringLiteral("条形码的离上页边距%"), QStringLiteral("Tab3")});
    boxes.push_back({TextBJ, QStringLiteral("分隔线的") + Label18->Caption(), QStringLiteral("Tab3")});
    const QString notes[3] = {QStringLiteral("第一"), QStringLiteral("第二"), QStringLiteral("第三")};
    for (size_t i = 0; i < 3; ++i) {
        boxes.push_back({LRateN[i], notes[i] + QStringLiteral("表格注解的离左页边距%"), QStringLiteral("Tab4")});
        boxes.push_back({HRateN[i], notes[i] + QStringLiteral("表格注解的离上页边距%"), QStringLiteral("Tab4")});
    }
    const auto refuse = [this](forms::TextBox *box, const QString &text, const QString &tab) {
        forms::MsgBox(text, forms::vbExclamation, forms::defaultMessageTitle(), this);
        TabMain->setSelectedKey(tab);
        box->setFocus();
        return false;
    };
    // The boxes are checked in list order. The first non-numeric one is named in a message, and
    // its tab is selected and the box focused.
    for (const Box &b : boxes)
        if (!isNumber(b.box->Text()))
            return refuse(b.box, QStringLiteral("“") + b.caption + QStringLiteral("”必须是数字！"), b.tab);
    // The width percent as the report dialog takes it.
    const std::optional<int32_t> width = greport::widthPercent(txtPaperSize->Text());
    if (!width)
        return refuse(txtPaperSize, greport::widthPercentMessage(), QStringLiteral("Tab2"));
    checkedWidth_ = *width;
    return true;
}

void F_SptSet::takeControls()
{
    auto &rs = RS();
    rs.ErrorText.clear();
    rs.ResultString = TextZS->Text();
    rs.ResultFile = TextZSWJ->Text();
    rs.IsShowSplit = ChkLine->isChecked();
    rs.IsShowBar = ChkTM->isChecked();
    rs.IsSplitVertical = ChkFG->isChecked();
    rs.SplitPos = vb::CSng(vb::Variant(TextBJ->Text()));
    // A list left without a selection keeps the field's own value.
    if (CmbGridType->ListIndex() >= 0)
        rs.GridLineStyle = CmbGridType->ListIndex();
    if (CmbPCount->ListIndex() >= 0)
        rs.PageCount = CmbPCount->ListIndex();
    rs.IsShowLogo = CHKSHowLogo->isChecked();
    rs.IsWordWrap = CHKWrape->isChecked();
    // PageRowCount is read only when the row box is in use, matching checkNumbers, which checked
    // it only then.
    if (!rs.IsAllInOnePage)
        rs.PageRowCount = vb::CLng(vb::Variant(txRows->Text()));
    rs.BarAngle = chosenAngle(Option1, rs.BarAngle);
    rs.BarX = vb::CSng(vb::Variant(LRate->Text()));
    rs.BarY = vb::CSng(vb::Variant(HRate->Text()));
    rs.NoteAngle = chosenAngle(Option2, rs.NoteAngle);
    float *xs[3] = {&rs.Note1X, &rs.Note2X, &rs.Note3X};
    float *ys[3] = {&rs.Note1Y, &rs.Note2Y, &rs.Note3Y};
    for (size_t i = 0; i < 3; ++i) {
        *xs[i] = vb::CSng(vb::Variant(LRateN[i]->Text()));
        *ys[i] = vb::CSng(vb::Variant(HRateN[i]->Text()));
    }
}

void F_SptSet::writeSettings(bool asDefaults)
{
    greport::writeSettingsFile(this, VP, [&](greport::settings::Context &ctx, lxdom::IniFile &ini) {
        // The width comes from checkedWidth_, not from the text box, so checkNumbers must have
        // succeeded first.
        return greport::settings::writeBillSettings(ctx, ini, RS().ReportName, asDefaults, QString::number(checkedWidth_));
    });
}

void F_SptSet::closeAndRebuild()
{
    // Reload may run other events while it builds, and the dialog may be deleted meanwhile; it is
    // unloaded only if it still exists.
    const QPointer<F_SptSet> self(this);
    auto &rs = RS();
    vb::step([&] { Hide(); });
    vb::step([&] { greport::WaitTime(0.05f); });
    // The rebuild always starts from page 1, and CalcPages counts the pages from there before the
    // preview is rebuilt.
    rs.PageNo = 1;
    vb::step([&] { greport::CalcPages(rs.PageNo); });
    vb::step([&] {
        if (preview_)
            preview_->Reload();
    });
    if (self)
        Unload();
}

void F_SptSet::CmdOK_Click()
{
    if (!checkNumbers())
        return;
    try {
        auto &rs = RS();
        takeControls();
        // The file is written before TableWidthRate and IsFitWidth are set in RS(); the width
        // reaches the file through checkedWidth_.
        writeSettings(false);
        rs.TableWidthRate = checkedWidth_;
        rs.IsFitWidth = CHKZoom->isChecked();
        closeAndRebuild();
    } catch (...) {
        greport::SetErrText(QStringLiteral("CmdOK_Click"), QStringLiteral("0"), QString());
    }
}

// After the defaults are written, or after the user declines, OK still runs; it checks again,
// saves the report's own settings and rebuilds. An error here returns before that.
void F_SptSet::ComCmdDef_Click()
{
    if (!checkNumbers())
        return;
    try {
        takeControls();
        if (greport::confirmDefaults(this))
            writeSettings(true);
    } catch (...) {
        greport::SetErrText(QStringLiteral("ComcmdDef_Click"), QStringLiteral("0"), QString());
        return;
    }
    CmdOK_Click();
}

// Resets only the grid lines to style 2, 8 rows per page, paging on and page 1. Nothing is written
// to file, and the other settings keep their values.
void F_SptSet::ComGetNew_Click()
{
    auto &rs = RS();
    vb::step([&] { rs.GridLineStyle = 2; });
    vb::step([&] { rs.PageRowCount = 8; });
    vb::step([&] { rs.IsAllInOnePage = false; });
    vb::step([&] { rs.PageNo = 1; });
    const QPointer<F_SptSet> self(this);
    vb::step([&] { Hide(); });
    vb::step([&] { greport::WaitTime(0.05f); });
    // CalcPages gets a local copy of 1 here, so RS().PageNo is not passed to it.
    vb::step([&] {
        int32_t first = 1;
        greport::CalcPages(first);
    });
    vb::step([&] {
        if (preview_)
            preview_->Reload();
    });
    if (self)
        Unload();
}
