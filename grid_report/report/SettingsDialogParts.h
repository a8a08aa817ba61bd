#pragma once
// Pieces the report's and the bill's print settings dialogs share: the
// printer and paper caption with its two buttons, the width-percent box with
// its spin, the page switch of the tab strip, the font buttons and the print
// control as the settings file reaches it.
#include "grid_report/report_core/ReportSettings.h"
#include "platform/automation/Font.h"
#include "platform/forms/Control.h"
#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;

namespace printdoc {
class PrintControl;
}
namespace forms {
class ComboBox;
class CommandButton;
class CommonDialog;
class Form;
class Label;
class ScrollBar;
class TabStrip;
class TextBox;
}  // namespace forms

namespace greport {

// A preview's print control as the settings file's readers and writers use it.
class PrintControlSettings : public PrinterSettings {
public:
    explicit PrintControlSettings(printdoc::PrintControl &vp) : vp_(vp) {}
    QString Device() const override;
    void setDevice(const QString &name) override;
    int32_t PaperSize() const override;
    void setPaperSize(int32_t v) override;
    int32_t Orientation() const override;
    void setOrientation(int32_t v) override;
    double margin(Margin m) const override;
    void setMargin(Margin m, const vb::Variant &v) override;
    double PaperWidth() const override;
    double PaperHeight() const override;
    void setCustomSheet(double width, double height) override;

private:
    printdoc::PrintControl &vp_;
};

// The paper caption: "页面 " name, then LF CR, "尺寸  " height "CMX" width
// "CM   " and "横向" (orientation 1) or "纵向". Paper 256, a number above 68
// or below 0 is named "特殊定义......"; others take ReportState.PaperNames.
QString paperCaption(const printdoc::PrintControl &vp);
// The printer's name into `printerLabel`, the paper caption into
// `paperLabel`. Errors reach the caller.
void ShowPrinterInfo(printdoc::PrintControl &vp, QLabel &printerLabel, QLabel &paperLabel);
// A printer button: the print control's print dialog (kind 0) or page setup
// dialog (kind 1); whatever the user confirmed is then in the control, and
// the captions are shown again whatever the answer.
void printerButton(printdoc::PrintControl &vp, int kind, QLabel &printerLabel, QLabel &paperLabel);

// The keys a width or number box lets through: ".", "/", the digits, Enter
// and Backspace (codes 46 to 57, 13, 8); any other key becomes 0.
void filterNumberKey(int16_t &KeyAscii);

// The width-percent box and its spin: the whole text is selected when the
// box gets the focus, keys pass filterNumberKey, and each step of the spin
// adds 5 (up) or takes 5 (down) from the number the text starts with (0 when
// none), without bounds.
class WidthPercentBox : public QObject {
public:
    WidthPercentBox(forms::TextBox &box, forms::ScrollBar &spin);

private:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void spinChanged();

    forms::TextBox &box_;
    forms::ScrollBar &spin_;
    int32_t last_ = 0;  // the spin's value at its last change
};

// The page switch: every frame hidden, then the one numbered by the last
// digit of the selected tab's position shown (frames count from 1).
void switchPage(const forms::TabStrip &tabs, const std::vector<QWidget *> &frames);

// A font button: the font dialog (flags 259: screen and printer fonts with
// the effects box) opened on `font`, and on `color` when given; the choice
// is copied back into `font` (and `color`). A cancelled dialog leaves both
// as they were. The colour is neither set nor read without `color`.
void chooseFont(forms::CommonDialog &dlg, automation::Font &font, int32_t *color, QWidget *parent);

// A label showing a font sample: the font, and the text colour when given.
void showFontSample(forms::Label &label, const automation::Font &font, const int32_t *color = nullptr);

// ---- building and running the dialogs ----

// A control moved to its place in twips.
template <class W>
W *place(W *w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    w->Move(left, top, width, height);
    return w;
}
forms::Control<QCheckBox> *checkBox(const QString &name, QWidget *parent, const QString &caption, int32_t left,
                                    int32_t top, int32_t width);
// A drop-down list of `items` with nothing selected.
forms::ComboBox *dropDown(const QString &name, QWidget *parent, const QStringList &items, int32_t left, int32_t top,
                          int32_t width);
forms::CommandButton *button(const QString &name, QWidget *parent, const QString &caption, int32_t left, int32_t top,
                             int32_t width, int32_t height = 360);

// The printed page's controls, laid out alike in both dialogs: the printer
// and paper captions with their "更改" buttons, and the width switch with
// the width-percent box and its spin.
struct PrinterPage {
    forms::Label *Labprt = nullptr;
    forms::CommandButton *CmdprtDrv = nullptr;
    forms::Label *Labpaper = nullptr;
    forms::CommandButton *CmdprtPaper = nullptr;
    forms::Control<QCheckBox> *CHKZoom = nullptr;
    forms::TextBox *txtPaperSize = nullptr;
    forms::ScrollBar *scrlPaperSize = nullptr;
    WidthPercentBox *widthBox = nullptr;
};
// Builds the printed page on `page`. The "更改" buttons work on the print
// control `vp` holds when clicked (nothing without one); the width switch
// sets IsFitWidth and enables the box and its spin. `groupNames` name the
// four captions: device, paper, other and the percent sign.
PrinterPage buildPrinterPage(QWidget *page, const QPointer<printdoc::PrintControl> &vp,
                             const std::array<QString, 4> &groupNames);

// A list shows the stored value when it is one of its items, else nothing.
void selectWithin(forms::ComboBox &list, int32_t index);

// Shows the thread's settings dialog modally. A dialog that was unloaded
// goes; the next opening loads a new one.
void showModalThenDrop(forms::Form &dialog);

// Runs a step of a handler; an error is recorded under the handler's name
// and the next step runs.
void stepRecorded(const QString &proc, const std::function<void()> &fn);

// Enter presses `ok` when it is enabled, Esc presses `cancel`. False for any
// other key (the dialog handles it itself).
bool pressDialogButton(QKeyEvent *e, forms::CommandButton &ok, forms::CommandButton &cancel);

// The width box's text as a whole percent from 1 to 1000; nothing otherwise.
std::optional<int32_t> widthPercent(const QString &text);
// The message refusing a width percent out of bounds.
QString widthPercentMessage();

// Writes the settings file through `write` (with the print control when there
// is one); tells the user when no file is named or a key could not be written.
void writeSettingsFile(QWidget *parent, printdoc::PrintControl *vp,
                       const std::function<bool(settings::Context &, lxdom::IniFile &)> &write);

// "保存设置"'s question; true when the user answers yes.
bool confirmDefaults(QWidget *parent);

}  // namespace greport
