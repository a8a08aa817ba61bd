#pragma once
// The service behind the common dialogs: in a program the Qt dialogs, in tests
// a scripted double (ScriptedDialogService).
#include "platform/forms/CommonDialog.h"

class QFileDialog;
class QPrintDialog;

namespace forms {

class DialogService {
public:
    virtual ~DialogService();
    // Shows the dialog of `kind` with the settings of `dialog`. On OK it writes
    // the choice into `dialog` and returns true; on cancel it leaves `dialog`
    // alone and returns false.
    virtual bool run(DialogKind kind, CommonDialog &dialog, QWidget *parent) = 0;

    static DialogService &current();
    // Installs a service (nullptr: the Qt service); returns the previous one.
    static DialogService *install(DialogService *service);
};

class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService *service) : previous_(DialogService::install(service)) {}
    ~ScopedDialogService() { DialogService::install(previous_); }
    ScopedDialogService(const ScopedDialogService &) = delete;
    ScopedDialogService &operator=(const ScopedDialogService &) = delete;

private:
    DialogService *previous_;
};

class QtDialogService : public DialogService {
public:
    bool run(DialogKind kind, CommonDialog &dialog, QWidget *parent) override;

    // The open or save dialog run() shows, configured but not shown: title,
    // accept and file modes, name filters with the selected one, default
    // suffix, folder and preset name. The caller owns it.
    static QFileDialog *createFileDialog(DialogKind kind, const CommonDialog &dialog, QWidget *parent = nullptr);
    // The printer dialog run() shows, configured but not shown: it works on
    // the dialog's printer (CommonDialog::Printer), with the printer name,
    // copies and page range preset. The caller owns it.
    static QPrintDialog *createPrintDialog(CommonDialog &dialog, QWidget *parent = nullptr);
};

}  // namespace forms
