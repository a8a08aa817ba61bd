#pragma once
// The report print settings dialog "报表打印设置", one per thread (kept in
// the report state), shown modally over the report preview. It works on the
// report state and on the preview's print control: check boxes, the column
// count, the font and printer buttons take effect at once (and stay when the
// dialog is cancelled); OK stores the settings in the report's section of
// the settings file, loads the report's grids back and has the preview
// rebuild its document; "保存设置" (administrators) stores them as the
// report's defaults; "恢复缺省" returns some settings to fixed defaults until
// the preview is opened again.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace printdoc {
class PrintControl;
}
namespace grid {
class GridView;
}
namespace forms {
class ComboBox;
class CommandButton;
class Label;
class ScrollBar;
class TabStrip;
class TextBox;
}  // namespace forms

namespace greport {
class ColumnDesign;
class WidthPercentBox;
}  // namespace greport

class F_RptSet : public forms::Form {
    Q_OBJECT
public:
    using CheckBox = forms::Control<QCheckBox>;

    // The thread's dialog: the one in the report state, or a new one (not
    // loaded yet) kept there.
    static F_RptSet *instance();
    // Shows the thread's dialog modally over the preview whose print control
    // is `vp`; `rebuild` rebuilds the preview's document (after OK and
    // restore defaults). Returns when the dialog is hidden or unloaded.
    static void showFor(printdoc::PrintControl &vp, std::function<void()> rebuild);

    explicit F_RptSet(QWidget *parent = nullptr);
    ~F_RptSet() override;

    // The preview's print control while the dialog is loaded.
    QPointer<printdoc::PrintControl> PreviewPrinter;

    // ---- controls ----
    forms::TabStrip *TabMain = nullptr;
    std::array<forms::Control<QFrame> *, 3> Fm{};  // Fm(1) .. Fm(3)
    // page 1
    grid::GridView *VF = nullptr;
    forms::Label *Label11 = nullptr;
    // page 2
    CheckBox *CHKBack = nullptr;
    forms::ComboBox *ComCols = nullptr;
    CheckBox *ChKYM = nullptr;
    CheckBox *CHKSHowLogo = nullptr;
    CheckBox *ChkBT = nullptr;
    forms::CommandButton *CmdFont = nullptr;
    forms::Label *LbFont = nullptr;
    CheckBox *CHKWrape = nullptr;
    forms::CommandButton *CmdMainFont = nullptr;
    forms::Label *MainLbFont = nullptr;
    forms::ComboBox *CmbGridType = nullptr;
    forms::ComboBox *CmbPCount = nullptr;
    forms::CommonDialog cmDlg{QStringLiteral("cmDlg")};
    // page 3
    forms::Label *Labprt = nullptr;
    forms::CommandButton *CmdprtDrv = nullptr;
    forms::Label *Labpaper = nullptr;
    forms::CommandButton *CmdprtPaper = nullptr;
    CheckBox *CHKZoom = nullptr;
    forms::TextBox *txtPaperSize = nullptr;
    forms::ScrollBar *scrlPaperSize = nullptr;
    // the dialog's buttons
    forms::CommandButton *CMDok = nullptr;
    forms::CommandButton *CmdCancel = nullptr;
    forms::CommandButton *ComGetNew = nullptr;
    forms::CommandButton *ComCmdDef = nullptr;

    greport::ColumnDesign &design() { return *design_; }

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildPages();
    void InitPrint();
    void ShowPrinterInfo();
    void connectRules();
    void CmdOK_Click();
    void ComCmdDef_Click();
    void ComGetNew_Click();
    // The width box as a whole percent from 1 to 1000, or nothing after the
    // message (page 3 then shows with the box focused).
    std::optional<int32_t> checkedWidth();
    // OK's steps 2 to 4: lists, column design, logo and wrap into the state.
    void takeControls();
    // Writes the keys of OK or of "保存设置"; tells the user when no file is
    // named or a key could not be written.
    void writeSettings(bool asDefaults, int32_t widthRate);
    // Hides the dialog, lets messages run, rebuilds the preview, unloads.
    void closeAndRebuild();

    std::function<void()> rebuild_;
    std::unique_ptr<greport::ColumnDesign> design_;
    greport::WidthPercentBox *widthBox_ = nullptr;
};
