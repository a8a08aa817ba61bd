#pragma once
// The bill print settings dialog "票据打印设置", one per thread (kept in the
// report state), shown modally over the bill preview. It edits the bill's
// fields of the report state and the preview's print control on four pages:
// the sheet's style, the printed page, the barcode and separator line, and
// the three placed notes. Check boxes, key lists and font buttons take
// effect at once (and stay when the dialog is cancelled); OK checks every
// number box, stores the settings in the bill's section of the settings
// file and has the preview rebuild the first sheet; "保存设置"
// (administrators) also stores them as the bill's defaults; "恢复缺省"
// returns the line style and the lines per sheet to their defaults until the
// settings file is read again.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

namespace printdoc {
class PrintControl;
}
namespace forms {
class ComboBox;
class CommandButton;
class Label;
class OptionButton;
class ScrollBar;
class TabStrip;
class TextBox;
}  // namespace forms

namespace greport {
class BillPreviewLink;
class WidthPercentBox;
}  // namespace greport

class F_SptSet : public forms::Form {
    Q_OBJECT
public:
    using CheckBox = forms::Control<QCheckBox>;
    using Panel = forms::Control<QFrame>;

    // The thread's dialog: the one in the report state, or a new one (not
    // loaded yet) kept there.
    static F_SptSet *instance();
    // Shows the thread's dialog modally over the preview behind `preview`.
    // Returns when the dialog is hidden or unloaded.
    static void showFor(greport::BillPreviewLink &preview);

    explicit F_SptSet(QWidget *parent = nullptr);
    ~F_SptSet() override;

    // The preview's print control while the dialog is loaded.
    QPointer<printdoc::PrintControl> VP;

    // ---- controls ----
    forms::TabStrip *TabMain = nullptr;
    std::array<Panel *, 4> Fm{};  // Fm(1) .. Fm(4)
    // page 1 "票据样式"
    CheckBox *CHKBack = nullptr;
    CheckBox *CHKSHowLogo = nullptr;
    CheckBox *Check1 = nullptr;
    Panel *PicFont = nullptr;
    forms::CommandButton *CmdFont = nullptr;
    forms::Label *LbFont = nullptr;
    CheckBox *ChkAll = nullptr;
    Panel *PicRows = nullptr;
    forms::TextBox *txRows = nullptr;
    forms::ScrollBar *ScrRows = nullptr;
    CheckBox *Check2 = nullptr;
    forms::ComboBox *CmbGridType = nullptr;
    CheckBox *CHKWrape = nullptr;
    forms::Label *Label8 = nullptr;
    forms::ComboBox *CmbPCount = nullptr;
    forms::TextBox *TextZS = nullptr;
    forms::TextBox *TextZSWJ = nullptr;
    forms::CommandButton *CmdTxt = nullptr;
    // page 2 "打印页面"
    forms::Label *Labprt = nullptr;
    forms::CommandButton *CmdprtDrv = nullptr;
    forms::Label *Labpaper = nullptr;
    forms::CommandButton *CmdprtPaper = nullptr;
    CheckBox *CHKZoom = nullptr;
    forms::TextBox *txtPaperSize = nullptr;
    forms::ScrollBar *scrlPaperSize = nullptr;
    // page 3 "条形码"
    CheckBox *ChkTM = nullptr;
    Panel *Picture1 = nullptr;
    forms::ComboBox *CombTM = nullptr;
    forms::TextBox *LRate = nullptr;
    forms::TextBox *HRate = nullptr;
    std::array<forms::OptionButton *, 4> Option1{};
    forms::CommandButton *Command1 = nullptr;
    forms::Label *Label11 = nullptr;
    CheckBox *ChkLine = nullptr;
    Panel *Picture4 = nullptr;
    CheckBox *ChkFG = nullptr;
    forms::Label *Label18 = nullptr;
    forms::TextBox *TextBJ = nullptr;
    // page 4 "表格注解"
    CheckBox *ChkZJ = nullptr;
    Panel *Picture5 = nullptr;
    std::array<forms::TextBox *, 3> LRateN{};  // LRate1 .. LRate3
    std::array<forms::TextBox *, 3> HRateN{};  // HRate1 .. HRate3
    std::array<forms::OptionButton *, 4> Option2{};
    std::array<forms::ComboBox *, 3> CombNote{};  // CombNote1 .. CombNote3
    forms::CommandButton *Command2 = nullptr;
    forms::Label *Label19 = nullptr;
    // the dialog's buttons
    forms::CommandButton *ComGetNew = nullptr;
    forms::CommandButton *ComCmdDef = nullptr;
    forms::CommandButton *CmdCancel = nullptr;
    forms::CommandButton *CMDok = nullptr;
    forms::CommonDialog cmDlg{QStringLiteral("cmDlg")};
    forms::CommonDialog CommonDialog1{QStringLiteral("CommonDialog1")};

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void buildButtons();
    void connectRules();
    void InitPrint();
    void ShowPrinterInfo();
    void CmdOK_Click();
    void ComCmdDef_Click();
    void ComGetNew_Click();
    // Every number box holds a number; else a message names the first that
    // does not, its page shows and the box gets the focus.
    bool checkNumbers();
    // OK's copy steps 1, 4 and 6: the boxes, lists and options into the state.
    void takeControls();
    // Writes the keys of OK or of "保存设置"; tells the user when no file is
    // named or a key could not be written.
    void writeSettings(bool asDefaults);
    // Hides the dialog, lets messages run, counts the sheets from the first,
    // rebuilds the preview and unloads.
    void closeAndRebuild();
    void chooseKeyFont(forms::CommonDialog &dlg, QString &name, float &size, forms::Label &sample);

    greport::BillPreviewLink *preview_ = nullptr;
    greport::WidthPercentBox *widthBox_ = nullptr;
    int32_t checkedWidth_ = 100;
};
