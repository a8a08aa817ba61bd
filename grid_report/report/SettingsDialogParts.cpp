/*
 * Helpers for the report settings dialogs. PrintControlSettings gives the settings writer the
 * print control's device, paper, orientation and margins. paperCaption and ShowPrinterInfo
 * describe the printer and paper in two labels. A width-percent box steps its number by 5 from a
 * spin bar, and small builders make check boxes, drop-downs, buttons and the printer page. The
 * printer page's buttons open the print control's dialogs and refresh its labels, and its zoom
 * check box writes IsFitWidth into the shared report state. writeSettingsFile checks that a
 * settings file is named, wraps the print control when there is one, and reports a write that
 * returns false.
 */
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/OleColor.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/Label.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <cmath>
#include <memory>

namespace greport {

// ---- the print control as the settings file reaches it ----

QString PrintControlSettings::Device() const { return vp_.Device(); }
void PrintControlSettings::setDevice(const QString &name) { vp_.setDevice(name); }
int32_t PrintControlSettings::PaperSize() const { return vp_.PaperSize(); }
void PrintControlSettings::setPaperSize(int32_t v) { vp_.setPaperSize(vb::Variant(v)); }
int32_t PrintControlSettings::Orientation() const { return vp_.Orientation(); }
void PrintControlSettings::setOrientation(int32_t v) { vp_.setOrientation(vb::Variant(v)); }
double PrintControlSettings::PaperWidth() const { return vp_.PaperWidth(); }
double PrintControlSettings::PaperHeight() const { return vp_.PaperHeight(); }
void PrintControlSettings::setCustomSheet(double width, double height)
{
    vp_.setCustomSheet(vb::Variant(width), vb::Variant(height));
}

double PrintControlSettings::margin(Margin m) const
{
    switch (m) {
    case Top: return vp_.MarginTop();
    case Bottom: return vp_.MarginBottom();
    case Left: return vp_.MarginLeft();
    case Right: return vp_.MarginRight();
    case Header: return vp_.MarginHeader();
    case Footer: return vp_.MarginFooter();
    }
    // Reached only for a value outside the enum, which reads as 0.
    return 0;
}

void PrintControlSettings::setMargin(Margin m, const vb::Variant &v)
{
    switch (m) {
    case Top: vp_.setMarginTop(v); break;
    case Bottom: vp_.setMarginBottom(v); break;
    case Left: vp_.setMarginLeft(v); break;
    case Right: vp_.setMarginRight(v); break;
    case Header: vp_.setMarginHeader(v); break;
    case Footer: vp_.setMarginFooter(v); break;
    }
}

// ---- printer and paper ----

QString paperCaption(const printdoc::PrintControl &vp)
{
    // Number 256 and any above 68 show as a special size, as in the preview toolbar; every other
    // number indexes PaperNames directly.
    const int32_t paper = vp.PaperSize();
    const auto &names = RS().PaperNames;
    // A printer that reports no paper (a negative number) has no name either.
    const QString name = paper == 256 || paper > 68 || paper < 0 ? QStringLiteral("特殊定义......")
                                                                 : names[size_t(paper)];
    // Produces two lines: the paper name, then height by width in centimetres and the orientation,
    // where 1 reads as landscape (横向).
    return QStringLiteral("页面 ") + name + QStringLiteral("\n\r") + QStringLiteral("尺寸  ") +
           TwipToCm(vb::Variant(vp.PageHeight())) + QStringLiteral("CMX") + TwipToCm(vb::Variant(vp.PageWidth())) +
           QStringLiteral("CM   ") + (vp.Orientation() == 1 ? QStringLiteral("横向") : QStringLiteral("纵向"));
}

void ShowPrinterInfo(printdoc::PrintControl &vp, QLabel &printerLabel, QLabel &paperLabel)
{
    printerLabel.setText(vp.Device());
    paperLabel.setText(paperCaption(vp));
}

// Kind 0 opens the printer choice and 1 the paper choice, as the page's two buttons pass; the
// labels are refreshed whatever the user answered.
void printerButton(printdoc::PrintControl &vp, int kind, QLabel &printerLabel, QLabel &paperLabel)
{
    // The answer is not needed: a confirmed choice is already in the control.
    vp.PrintDialog(kind);
    ShowPrinterInfo(vp, printerLabel, paperLabel);
}

// ---- the width-percent box ----

void filterNumberKey(int16_t &KeyAscii)
{
    // Keeps character codes 46 to 57, which take in the digits, plus Enter (13) and Backspace (8);
    // any other key is cleared to 0 so the box never receives it.
    if (!((KeyAscii >= 46 && KeyAscii <= 57) || KeyAscii == 13 || KeyAscii == 8))
        KeyAscii = 0;
}

// Ties a text box to a scroll bar. The bar starts at 0 in a range of ±32767, focus selects all the
// text, and key presses are filtered; this object is a child of the box.
WidthPercentBox::WidthPercentBox(forms::TextBox &box, forms::ScrollBar &spin) : QObject(&box), box_(box), spin_(spin)
{
    spin_.setMin(-32767);
    spin_.setMax(32767);
    spin_.setValue(0);
    last_ = 0;
    box_.installEventFilter(this);
    auto *keys = new forms::KeyAdapter(&box_);
    keys->KeyPress = [](int16_t &k) { filterNumberKey(k); };
    connect(&spin_, &forms::ScrollBar::Change, this, [this] { spinChanged(); });
}

bool WidthPercentBox::eventFilter(QObject *watched, QEvent *e)
{
    // Returning false lets the box handle the focus event as usual after the selection.
    if (watched == &box_ && e->type() == QEvent::FocusIn)
        box_.setSelection(0, 32000);
    return false;
}

void WidthPercentBox::spinChanged()
{
    const int32_t now = spin_.Value();
    // The up arrow lowers a vertical bar's value.
    const double number = vb::Val(box_.Text());
    // Each change moves the number by 5: a value below the last adds 5 and any other subtracts 5,
    // so a box reading 100 shows 105 after an up click.
    box_.setText(vb::CStr(vb::Variant(now < last_ ? number + 5 : number - 5)));
    // last_ follows the bar, so the next change compares against it.
    last_ = now;
}

// ---- pages ----

void switchPage(const forms::TabStrip &tabs, const std::vector<QWidget *> &frames)
{
    for (QWidget *f : frames)
        f->setVisible(false);
    // Only the last digit of the selected index counts: 1 shows the first frame and 12 the second,
    // while 0 or a digit past the frames shows none.
    const int n = tabs.SelectedIndex() % 10;
    if (n >= 1 && n <= int(frames.size()))
        frames[size_t(n - 1)]->setVisible(true);
}

// ---- fonts ----

void chooseFont(forms::CommonDialog &dlg, automation::Font &font, int32_t *color, QWidget *parent)
{
    // Fills the font dialog from the font, and the colour when a pointer is given, then copies
    // every setting back.
    dlg.setFlags(forms::cdlCFBoth | forms::cdlCFEffects);
    dlg.setFontName(font.Name());
    dlg.setFontBold(font.Bold());
    dlg.setFontItalic(font.Italic());
    dlg.setFontSize(font.Size());
    dlg.setFontUnderline(font.Underline());
    dlg.setFontStrikethru(font.Strikethrough());
    if (color)
        dlg.setColor(*color);
    // A cancel leaves the dialog as set above, so the copy changes nothing.
    dlg.ShowFont(parent);
    font.setName(dlg.FontName());
    font.setBold(dlg.FontBold());
    font.setItalic(dlg.FontItalic());
    font.setSize(dlg.FontSize());
    font.setUnderline(dlg.FontUnderline());
    font.setStrikethrough(dlg.FontStrikethru());
    if (color)
        *color = dlg.Color();
}

void showFontSample(forms::Label &label, const automation::Font &font, const int32_t *color)
{
    // The label gets a clone rather than the report font itself.
    label.setFont(font.clone());
    if (color)
        label.setForeColor(*color);
}

// ---- building and running the dialogs ----

forms::Control<QCheckBox> *checkBox(const QString &name, QWidget *parent, const QString &caption, int32_t left,
                                    int32_t top, int32_t width)
{
    auto *c = place(new forms::Control<QCheckBox>(name, parent), left, top, width, 300);
    c->setText(caption);
    return c;
}

forms::ComboBox *dropDown(const QString &name, QWidget *parent, const QStringList &items, int32_t left, int32_t top,
                          int32_t width)
{
    auto *c = place(new forms::ComboBox(name, parent), left, top, width, 330);
    for (const QString &i : items)
        c->AddItem(i);
    // Starts with nothing selected.
    c->setListIndex(-1);
    return c;
}

forms::CommandButton *button(const QString &name, QWidget *parent, const QString &caption, int32_t left, int32_t top,
                             int32_t width, int32_t height)
{
    auto *b = place(new forms::CommandButton(name, parent), left, top, width, height);
    b->setCaption(caption);
    return b;
}

void selectWithin(forms::ComboBox &list, int32_t index)
{
    // An index outside the list clears the selection instead; for example, 5 in a list of 3 gives
    // -1.
    list.setListIndex(index >= 0 && index < list.ListCount() ? index : -1);
}

PrinterPage buildPrinterPage(QWidget *page, const QPointer<printdoc::PrintControl> &vp,
                             const std::array<QString, 4> &groupNames)
{
    // The returned struct holds pointers to widgets owned by the page, with the width box starting
    // at 100.
    PrinterPage pp;
    forms::placeLabel(groupNames[0], page, 120, 60, 2000, 270, QStringLiteral("打印设备"));
    pp.Labprt = forms::placeLabel(QStringLiteral("Labprt"), page, 240, 390, 5500, 300);
    pp.CmdprtDrv = button(QStringLiteral("CmdprtDrv"), page, QStringLiteral("更改"), 5940, 330, 960);
    forms::placeLabel(groupNames[1], page, 120, 960, 2000, 270, QStringLiteral("打印纸张"));
    pp.Labpaper = forms::placeLabel(QStringLiteral("Labpaper"), page, 240, 1290, 5500, 600);
    pp.CmdprtPaper = button(QStringLiteral("CmdprtPaper"), page, QStringLiteral("更改"), 5940, 1290, 960);
    forms::placeLabel(groupNames[2], page, 120, 2160, 2000, 270, QStringLiteral("其    它"));
    pp.CHKZoom = checkBox(QStringLiteral("CHKZoom"), page, QStringLiteral("主表宽度比例"), 240, 2490, 1560);
    pp.txtPaperSize = place(new forms::TextBox(QStringLiteral("txtPaperSize"), page), 1860, 2460, 720, 330);
    pp.txtPaperSize->setText(QStringLiteral("100"));
    pp.scrlPaperSize = place(new forms::ScrollBar(QStringLiteral("scrlPaperSize"), page), 2580, 2460, 255, 330);
    forms::placeLabel(groupNames[3], page, 2900, 2520, 1400, 270, QStringLiteral("%正常尺寸"));
    pp.widthBox = new WidthPercentBox(*pp.txtPaperSize, *pp.scrlPaperSize);

    // `vp` is a member of the dialog that owns the page, so it outlives the
    // buttons that read it.
    const QPointer<printdoc::PrintControl> *control = &vp;
    // The handlers take a copy of the struct, which holds only pointers, so they reach the same
    // widgets after pp is returned.
    const PrinterPage c = pp;
    QObject::connect(pp.CmdprtDrv, &QPushButton::clicked, page, [control, c] {
        vb::step([&] {
            // A print control that has gone since the page was built is skipped.
            if (*control)
                printerButton(**control, 0, *c.Labprt, *c.Labpaper);
        });
    });
    QObject::connect(pp.CmdprtPaper, &QPushButton::clicked, page, [control, c] {
        vb::step([&] {
            if (*control)
                printerButton(**control, 1, *c.Labprt, *c.Labpaper);
        });
    });
    // Toggling enables or disables the width text and spin bar and writes IsFitWidth at once, not
    // when the dialog is confirmed.
    QObject::connect(pp.CHKZoom, &QCheckBox::toggled, page, [c] {
        vb::step([&] {
            const bool on = c.CHKZoom->isChecked();
            c.txtPaperSize->setEnabled(on);
            RS().IsFitWidth = on;
            c.scrlPaperSize->setEnabled(on);
        });
    });
    return pp;
}

void showModalThenDrop(forms::Form &dialog)
{
    // The dialog is deleted after ShowModal only if it still exists and reports itself unloaded; a
    // dialog destroyed during the modal run is not touched again.
    QPointer<forms::Form> alive(&dialog);
    dialog.ShowModal();
    if (alive && !alive->isLoaded())
        alive->deleteLater();
}

void stepRecorded(const QString &proc, const std::function<void()> &fn)
{
    // Any exception from fn becomes a record under proc, and the caller goes on.
    try {
        fn();
    } catch (...) {
        SetErrText(proc, QStringLiteral("0"), QString());
    }
}

bool pressDialogButton(QKeyEvent *e, forms::CommandButton &ok, forms::CommandButton &cancel)
{
    // Return and Enter press OK only when it is enabled, but are consumed either way; Escape
    // presses Cancel; other keys return false for normal handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (ok.isEnabled())
            ok.click();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        cancel.click();
        return true;
    }
    return false;
}

std::optional<int32_t> widthPercent(const QString &text)
{
    bool ok = false;
    // Accepts 1 to 1000 after rounding to the nearest whole number (ties to even under the default
    // mode): "99.6" gives 100, while "0.4" rounds to 0 and is refused, as are text and infinities.
    const double v = text.trimmed().toDouble(&ok);
    const double rounded = ok && std::isfinite(v) ? std::nearbyint(v) : 0;
    if (ok && rounded >= 1 && rounded <= 1000)
        return int32_t(rounded);
    return std::nullopt;
}

QString widthPercentMessage() { return QStringLiteral("主表宽度比例必须是1至1000之间的数字！"); }

void writeSettingsFile(QWidget *parent, printdoc::PrintControl *vp,
                       const std::function<bool(settings::Context &, lxdom::IniFile &)> &write)
{
    auto &rs = RS();
    lxdom::IniFile &ini = *rs.ReportIni();
    // Without a named settings file the user is told and nothing is written.
    if (ini.FileName().isEmpty()) {
        forms::MsgBox(QStringLiteral("请指定系统参数保存文件!"), forms::vbExclamation, libraryMessageTitle(), parent);
        return;
    }
    std::unique_ptr<PrintControlSettings> printer;
    // With no print control the context carries a null printer; the adapter otherwise lives only
    // until write returns.
    if (vp)
        printer = std::make_unique<PrintControlSettings>(*vp);
    settings::Context ctx{rs, printer.get()};
    // A false result from write is shown to the user with the file name.
    if (!write(ctx, ini))
        forms::MsgBox(QStringLiteral("报表设置无法保存到文件：") + ini.FileName(), forms::vbExclamation,
                      forms::defaultMessageTitle(), parent);
}

bool confirmDefaults(QWidget *parent)
{
    // True only for Yes; No is the default button.
    return forms::MsgBox(QStringLiteral("您确信要将这些属性设置设置成默认值吗？"),
                         forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, forms::defaultMessageTitle(),
                         parent) == forms::vbYes;
}

}  // namespace greport
