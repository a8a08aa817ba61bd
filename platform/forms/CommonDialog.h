#pragma once
// The common dialog control: open, save, colour, font and printer dialogs with
// their settings and results as on Windows. The dialogs themselves come from
// the current dialog service (DialogService), so tests answer them from a
// script.
//
// Open and save keep the Windows contract: Filter is "description|pattern|
// description|pattern" (a pattern may list several masks separated by ";"),
// FilterIndex counts from 1 (0 means the first), FileName is preset and given
// back, a name chosen without extension gets DefaultExt, and a cancel leaves
// every setting as it was and raises 32755 only when CancelError is set.
#include "platform/automation/OleColor.h"
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QPrinter;

namespace forms {

// Flags of the file dialogs.
constexpr int32_t cdlOFNReadOnly = 0x1;
constexpr int32_t cdlOFNOverwritePrompt = 0x2;
constexpr int32_t cdlOFNHideReadOnly = 0x4;
constexpr int32_t cdlOFNNoChangeDir = 0x8;
constexpr int32_t cdlOFNPathMustExist = 0x800;
constexpr int32_t cdlOFNFileMustExist = 0x1000;
// Flags of the colour dialog.
constexpr int32_t cdlCCRGBInit = 0x1;
constexpr int32_t cdlCCFullOpen = 0x2;
constexpr int32_t cdlCCAnyColor = 0x100;
// Flags of the font dialog.
constexpr int32_t cdlCFScreenFonts = 0x1;
constexpr int32_t cdlCFPrinterFonts = 0x2;
constexpr int32_t cdlCFBoth = 0x3;
constexpr int32_t cdlCFEffects = 0x100;
// Flags of the printer dialog.
constexpr int32_t cdlPDAllPages = 0x0;
constexpr int32_t cdlPDSelection = 0x1;
constexpr int32_t cdlPDPageNums = 0x2;
constexpr int32_t cdlPDNoSelection = 0x4;
constexpr int32_t cdlPDNoPageNums = 0x8;

// Run-time error raised by a cancelled dialog when CancelError is set.
constexpr int cdlCancel = 32755;

// PageSetup: paper, orientation and margins of the dialog's printer.
enum class DialogKind { Open, Save, Color, Font, Printer, PageSetup };

class CommonDialog {
public:
    explicit CommonDialog(const QString &name = QString()) : name_(name) {}

    QString Name() const { return name_; }

    QString DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString &v) { dialogTitle_ = v; }
    QString FileName() const { return fileName_; }
    void setFileName(const QString &v) { fileName_ = v; }
    // The name part of the file chosen last.
    QString FileTitle() const { return fileTitle_; }
    QString Filter() const { return filter_; }
    void setFilter(const QString &v) { filter_ = v; }
    int16_t FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int16_t v) { filterIndex_ = v; }
    QString DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString &v) { defaultExt_ = v; }
    QString InitDir() const { return initDir_; }
    void setInitDir(const QString &v) { initDir_ = v; }
    int32_t Flags() const { return flags_; }
    void setFlags(int32_t v) { flags_ = v; }
    bool CancelError() const { return cancelError_; }
    void setCancelError(bool v) { cancelError_ = v; }

    // The colour dialog's colour; also the font dialog's text colour, which
    // it shows and gives back only when Flags hold cdlCFEffects.
    automation::OleColor Color() const { return color_; }
    void setColor(automation::OleColor v) { color_ = v; }

    QString FontName() const { return fontName_; }
    void setFontName(const QString &v) { fontName_ = v; }
    double FontSize() const { return fontSize_; }
    void setFontSize(double v) { fontSize_ = v; }
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool v) { fontBold_ = v; }
    bool FontItalic() const { return fontItalic_; }
    void setFontItalic(bool v) { fontItalic_ = v; }
    bool FontUnderline() const { return fontUnderline_; }
    void setFontUnderline(bool v) { fontUnderline_ = v; }
    bool FontStrikethru() const { return fontStrikethru_; }
    void setFontStrikethru(bool v) { fontStrikethru_ = v; }

    int16_t Copies() const { return copies_; }
    void setCopies(int16_t v) { copies_ = v; }
    int16_t FromPage() const { return fromPage_; }
    void setFromPage(int16_t v) { fromPage_ = v; }
    int16_t ToPage() const { return toPage_; }
    void setToPage(int16_t v) { toPage_ = v; }
    int16_t Min() const { return min_; }
    void setMin(int16_t v) { min_ = v; }
    int16_t Max() const { return max_; }
    void setMax(int16_t v) { max_ = v; }
    QString PrinterName() const { return printerName_; }
    void setPrinterName(const QString &v) { printerName_ = v; }
    // The printer the printer dialog works on: one object that keeps what was
    // chosen there (the printer, paper, orientation, margins, copies) for the
    // printing and preview that follow. Made on first use for the system's
    // default printer; a print or preview layer that has a printer of its own
    // hands it over with setPrinter, so the dialog changes that one.
    std::shared_ptr<QPrinter> Printer() const;
    void setPrinter(std::shared_ptr<QPrinter> printer) { printer_ = std::move(printer); }

    // Each returns true when the user confirmed (the choice is then in the
    // properties) and false after a cancel (or raises 32755 with CancelError).
    bool ShowOpen(QWidget *parent = nullptr) { return run(DialogKind::Open, parent); }
    bool ShowSave(QWidget *parent = nullptr) { return run(DialogKind::Save, parent); }
    bool ShowColor(QWidget *parent = nullptr) { return run(DialogKind::Color, parent); }
    bool ShowFont(QWidget *parent = nullptr) { return run(DialogKind::Font, parent); }
    bool ShowPrinter(QWidget *parent = nullptr) { return run(DialogKind::Printer, parent); }
    bool ShowPageSetup(QWidget *parent = nullptr) { return run(DialogKind::PageSetup, parent); }

    // Takes a file the user chose: the default extension is added when the
    // name has none, FileName and FileTitle are set, and FilterIndex when a
    // filter index (from 1) is given. Dialog services call this.
    void acceptFile(const QString &path, int16_t filterIndex = 0);

    // The filter as the Qt file dialog's name filters, one per pair
    // ("desc (*.a *.b)"); a description without its pattern is dropped.
    static QStringList qtNameFilters(const QString &filter);
    // The masks of each pair, in order ({"*.kvb"}, {"*.Err"}).
    static std::vector<QStringList> filterMasks(const QString &filter);

private:
    bool run(DialogKind kind, QWidget *parent);

    QString name_;
    QString dialogTitle_, fileName_, fileTitle_, filter_, defaultExt_, initDir_;
    int16_t filterIndex_ = 0;
    int32_t flags_ = 0;
    bool cancelError_ = false;
    automation::OleColor color_ = 0;
    QString fontName_;
    double fontSize_ = 0;
    bool fontBold_ = false, fontItalic_ = false, fontUnderline_ = false, fontStrikethru_ = false;
    int16_t copies_ = 1, fromPage_ = 0, toPage_ = 0, min_ = 0, max_ = 0;
    QString printerName_;
    mutable std::shared_ptr<QPrinter> printer_;
};

}  // namespace forms
