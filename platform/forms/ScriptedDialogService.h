#pragma once
// The dialog service of tests: answers each common dialog from a script and
// keeps a transcript of the settings every dialog was shown with. A dialog for
// which the script holds nothing is cancelled, and marked unscripted.
#include "platform/automation/Font.h"
#include "platform/forms/DialogService.h"
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace forms {

class ScriptedDialogService : public DialogService {
public:
    struct DialogRecord {
        DialogKind kind;
        QString title;
        QString fileName;  // as preset
        QString filter;
        int16_t filterIndex = 0;
        QString defaultExt;
        QString initDir;
        int32_t flags = 0;
        bool accepted = false;
        bool scripted = false;
        QString resultFileName;  // FileName after the dialog
    };
    // Answers one dialog: fills `dialog` and returns true, or returns false to cancel.
    using Responder = std::function<bool(DialogKind, CommonDialog &)>;

    ScriptedDialogService &respond(Responder r);
    // The next open or save dialog takes this file (with the filter index, from 1).
    ScriptedDialogService &chooseFile(const QString &path, int16_t filterIndex = 0);
    ScriptedDialogService &cancel();
    ScriptedDialogService &chooseColor(automation::OleColor c);
    // The next font dialog takes the font, and the colour when one is given
    // and the dialog shows its effects box (cdlCFEffects).
    ScriptedDialogService &chooseFont(const automation::Font &f,
                                      std::optional<automation::OleColor> color = std::nullopt);
    ScriptedDialogService &choosePrinter(int16_t copies, int16_t fromPage = 0, int16_t toPage = 0,
                                         const QString &printerName = QString());
    // The next printer dialog is confirmed after `choose` changed the dialog's
    // printer (CommonDialog::Printer) as a user would there: paper,
    // orientation, margins, copies.
    ScriptedDialogService &choosePrinterSettings(std::function<void(QPrinter &)> choose);
    // The next page setup dialog is confirmed after `choose` set the paper,
    // orientation and margins of the dialog's printer.
    ScriptedDialogService &choosePageSetup(std::function<void(QPrinter &)> choose);

    const std::vector<DialogRecord> &transcript() const { return records_; }
    size_t pendingAnswers() const { return answers_.size(); }

    bool run(DialogKind kind, CommonDialog &dialog, QWidget *parent) override;

private:
    std::deque<Responder> answers_;
    std::vector<DialogRecord> records_;
};

}  // namespace forms
