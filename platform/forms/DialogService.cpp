/*
 * Runs the common dialogs with Qt widgets and writes the user's choice back into the CommonDialog
 * only on OK. current() returns the service set with install(), or one static Qt service when none
 * is set. The file and print dialogs are built by create functions that run() also uses, so their
 * settings can be checked without showing them; run() deletes what they return. With the effects
 * flag, the font dialog gains a colour list.
 */
#include "platform/forms/DialogService.h"
#include "platform/automation/Font.h"
#include "platform/forms/Translation.h"
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

namespace forms {

namespace {

QtDialogService &qtDialogService()
{
    static QtDialogService service;
    return service;
}

// Returned by reference so install() can overwrite it; null means the Qt service.
DialogService *&installedDialogService()
{
    static DialogService *s = nullptr;
    return s;
}

bool hasWildcard(const QString &s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

bool runColor(CommonDialog &d, QWidget *parent)
{
    QColor initial = automation::toQColor(d.Color());
    // When the held colour gives no valid QColor, the dialog starts on black.
    if (!initial.isValid())
        initial = Qt::black;
    const QColor c = QColorDialog::getColor(initial, parent, d.DialogTitle());
    // An invalid result means the user cancelled, and the held colour stays.
    if (!c.isValid())
        return false;
    d.setColor(automation::fromQColor(c));
    return true;
}

// The sixteen colours of the effects box, named as the Windows font dialog
// names them, then the colour the dialog was opened with when it is another.
bool runFontWithColor(CommonDialog &d, const QFont &preset, QFont &chosen, QWidget *parent)
{
    installChineseTranslation();
    static const struct {
        automation::OleColor color;
        const char16_t *name;
    } kColors[] = {{0x000000, u"黑色"}, {0x000080, u"褐红"}, {0x008000, u"绿色"}, {0x008080, u"橄榄色"},
                   {0x800000, u"藏青"}, {0x800080, u"紫色"}, {0x808000, u"深青"}, {0x808080, u"灰色"},
                   {0xC0C0C0, u"银色"}, {0x0000FF, u"红色"}, {0x00FF00, u"酸橙色"}, {0x00FFFF, u"黄色"},
                   {0xFF0000, u"蓝色"}, {0xFF00FF, u"紫红"}, {0xFFFF00, u"水绿色"}, {0xFFFFFF, u"白色"}};
    QDialog dlg(parent);
    dlg.setWindowTitle(!d.DialogTitle().isEmpty() ? d.DialogTitle() : QStringLiteral("字体"));
    auto *fonts = new QFontDialog(preset, &dlg);
    // Embeds the font chooser as a plain child widget without its own buttons, so the outer box's
    // OK and Cancel close both.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    auto *colors = new QComboBox(&dlg);
    colors->setObjectName(QStringLiteral("FontColor"));
    // Selects the entry equal to the held colour; when none of the sixteen matches, an extra entry
    // carrying that colour is appended, so OK with no change writes the same colour back.
    int current = -1;
    for (const auto &c : kColors) {
        QPixmap swatch(16, 12);
        swatch.fill(automation::toQColor(c.color));
        colors->addItem(QIcon(swatch), QString::fromUtf16(c.name), QVariant(int(c.color)));
        if (c.color == d.Color())
            current = colors->count() - 1;
    }
    if (current < 0) {
        QPixmap swatch(16, 12);
        swatch.fill(automation::toQColor(d.Color()));
        colors->addItem(QIcon(swatch), QStringLiteral("自定义"), QVariant(int(d.Color())));
        current = colors->count() - 1;
    }
    colors->setCurrentIndex(current);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("颜色(&C):"), &dlg));
    row->addWidget(colors, 1);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(fonts);
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    chosen = fonts->currentFont();
    // Reads the colour back from the entry's data, not from its text.
    d.setColor(automation::OleColor(colors->currentData().toInt()));
    return true;
}

bool runFont(CommonDialog &d, QWidget *parent)
{
    // An empty name or a size of zero or less falls back to the defaults before the dialog opens.
    automation::Font preset(d.FontName().isEmpty() ? QStringLiteral("宋体") : d.FontName(),
                            d.FontSize() > 0 ? d.FontSize() : 9, d.FontBold(), d.FontItalic());
    preset.setUnderline(d.FontUnderline());
    preset.setStrikethrough(d.FontStrikethru());
    QFont f;
    if (d.Flags() & cdlCFEffects) {
        // With the effects box the user also picks the text colour, as on
        // Windows: the font dialog's own widget beside a colour list.
        if (!runFontWithColor(d, preset.toQFont(), f, parent))
            return false;
    } else {
        bool ok = false;
        f = QFontDialog::getFont(&ok, preset.toQFont(), parent, d.DialogTitle());
        if (!ok)
            return false;
    }
    d.setFontName(f.family());
    d.setFontSize(f.pointSizeF());
    d.setFontBold(f.bold());
    d.setFontItalic(f.italic());
    d.setFontUnderline(f.underline());
    d.setFontStrikethru(f.strikeOut());
    return true;
}

bool runPrinter(CommonDialog &d, QWidget *parent)
{
    // The caller owns what createPrintDialog returns, and unique_ptr deletes it on every return.
    std::unique_ptr<QPrintDialog> dlg(QtDialogService::createPrintDialog(d, parent));
    if (dlg->exec() != QDialog::Accepted)
        return false;
    const QPrinter &printer = *dlg->printer();
    d.setCopies(int16_t(printer.copyCount()));
    // From and To are written only when the user chose a page range, so printing everything leaves
    // them as they were.
    if (dlg->printRange() == QAbstractPrintDialog::PageRange) {
        d.setFromPage(int16_t(dlg->fromPage()));
        d.setToPage(int16_t(dlg->toPage()));
    }
    d.setPrinterName(printer.printerName());
    return true;
}

}  // namespace

DialogService::~DialogService() = default;

DialogService &DialogService::current()
{
    DialogService *s = installedDialogService();
    return s ? *s : qtDialogService();
}

DialogService *DialogService::install(DialogService *service)
{
    // Swaps in the new pointer and hands back the old one, which ScopedDialogService restores when
    // it leaves its scope.
    DialogService *previous = installedDialogService();
    installedDialogService() = service;
    return previous;
}

QFileDialog *QtDialogService::createFileDialog(DialogKind kind, const CommonDialog &d, QWidget *parent)
{
    installChineseTranslation();
    const bool save = kind == DialogKind::Save;
    auto *dlg = new QFileDialog(parent);
    dlg->setWindowTitle(!d.DialogTitle().isEmpty() ? d.DialogTitle()
                        : save                     ? QStringLiteral("另存为")
                                                   : QStringLiteral("打开"));
    dlg->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Requires an existing file only for Open with the must-exist flag; Save always accepts new
    // names.
    dlg->setFileMode(!save && (d.Flags() & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the prompt is switched off unless Save was given
    // the overwrite flag.
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !(save && (d.Flags() & cdlOFNOverwritePrompt)));

    const QStringList filters = CommonDialog::qtNameFilters(d.Filter());
    if (!filters.isEmpty()) {
        dlg->setNameFilters(filters);
        // FilterIndex is 1-based and clamped into the list: with three filters, 0 selects the
        // first and 5 the third.
        const int index = std::clamp<int>(d.FilterIndex(), 1, int(filters.size())) - 1;
        dlg->selectNameFilter(filters[index]);
    }
    QString ext = d.DefaultExt();
    // A leading dot is dropped, so ".kvb" and "kvb" give the same suffix.
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dlg->setDefaultSuffix(ext);

    // A preset name with a folder opens that folder; a preset pattern (such as
    // "/acc/*.kvb") only chooses the folder, the filter lists the files.
    QString preset = d.FileName();
    preset.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With backslashes turned into slashes, C:\acc\*.kvb is cut after C:/acc/, which becomes the
    // folder, and *.kvb is not preselected; a bare a.txt has no cut and opens in InitDir.
    const int cut = int(preset.lastIndexOf(QLatin1Char('/')));
    const QString folder = cut >= 0 ? preset.left(cut + 1) : d.InitDir();
    const QString name = cut >= 0 ? preset.mid(cut + 1) : preset;
    if (!folder.isEmpty() && QDir(folder).exists())
        dlg->setDirectory(folder);
    if (!name.isEmpty() && !hasWildcard(name))
        dlg->selectFile(name);
    return dlg;
}

QPrintDialog *QtDialogService::createPrintDialog(CommonDialog &d, QWidget *parent)
{
    installChineseTranslation();
    // Works on the printer the CommonDialog holds, so the name and copies set here stay on it
    // after the dialog.
    QPrinter &printer = *d.Printer();
    if (!d.PrinterName().isEmpty())
        printer.setPrinterName(d.PrinterName());
    printer.setCopyCount(std::max<int>(1, d.Copies()));
    auto *dlg = new QPrintDialog(&printer, parent);
    if (!d.DialogTitle().isEmpty())
        dlg->setWindowTitle(d.DialogTitle());
    // Limits are set only when Max is positive, with Min raised to at least 1.
    if (d.Max() > 0)
        dlg->setMinMax(std::max<int>(1, d.Min()), d.Max());
    if ((d.Flags() & cdlPDNoPageNums) == 0 && d.FromPage() > 0) {
        // To is raised to From when smaller: From 5 and To 3 preset pages 5 to 5.
        dlg->setFromTo(d.FromPage(), std::max(d.FromPage(), d.ToPage()));
        dlg->setPrintRange(QAbstractPrintDialog::PageRange);
    }
    return dlg;
}

bool QtDialogService::run(DialogKind kind, CommonDialog &d, QWidget *parent)
{
    installChineseTranslation();
    switch (kind) {
    case DialogKind::Open:
    case DialogKind::Save: {
        std::unique_ptr<QFileDialog> dlg(createFileDialog(kind, d, parent));
        if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty())
            return false;
        // Turns the chosen filter back into FilterIndex: the second filter gives 2; without
        // filters indexOf gives -1, so 0 is passed.
        const int index = int(dlg->nameFilters().indexOf(dlg->selectedNameFilter()));
        d.acceptFile(dlg->selectedFiles().front(), int16_t(index + 1));
        return true;
    }
    case DialogKind::Color: return runColor(d, parent);
    case DialogKind::Font: return runFont(d, parent);
    case DialogKind::Printer: return runPrinter(d, parent);
    case DialogKind::PageSetup: {
        // The dialog writes paper, orientation and margins into the printer itself.
        QPageSetupDialog dlg(d.Printer().get(), parent);
        if (!d.DialogTitle().isEmpty())
            dlg.setWindowTitle(d.DialogTitle());
        return dlg.exec() == QDialog::Accepted;
    }
    }
    // Reached only for a kind the switch does not list, which counts as a cancel.
    return false;
}

}  // namespace forms
