#pragma once
// The maintenance window "帐目维护工具" (QEBBaseInfo.ToolSetup): backs the
// current accounts file up to a file of the user's choice, repairs and
// compacts it, restores a backup over it or copies one into the accounts
// folder, and opens the new-account-set wizard to create a set or to rebuild
// the current one. Everything works on the account-set context.
//
// While an action runs (it waits with the event loop running), the window's
// buttons take no clicks and the window does not close.
#include "account_services/wizard/W_New_S.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"

#include <QPointer>
#include <cstdint>

namespace forms {
class CommandButton;
class Image;
class Label;
class Line;
}  // namespace forms

class F_Tool : public forms::Form {
    Q_OBJECT
public:
    explicit F_Tool(QWidget *parent = nullptr);
    ~F_Tool() override;

    forms::CommandButton *CmdNew;
    forms::CommandButton *CmdRep;
    forms::CommandButton *CmdMake;
    forms::CommandButton *CmdBack;
    forms::CommandButton *CmdRev;
    forms::CommandButton *Command1;
    forms::Label *Label1;
    forms::Label *Label2;
    forms::Label *Label5;
    forms::Label *Label3;
    forms::Label *Label4;
    forms::CommonDialog mainCD;
    forms::Image *Image1;
    forms::Line *Line1;
    forms::Line *Line2;
    forms::Line *Line3;
    forms::Line *Line4;

    // True while an action runs.
    bool isBusy() const { return busy_; }
    // The process id of the waiting window the window started last (0: none).
    int32_t WaitingPid() const { return waitingPid_; }
    // The wizard while it is open from this window, else null.
    W_New_S *wizard() const { return wizard_; }
    // Scales every wait of the window (1 in the program); tests shorten them.
    void setWaitScale(double scale) { waitScale_ = scale; }

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;

private:
    void CmdBack_Click();
    void CmdRep_Click();
    void CmdRev_Click();
    void CmdNew_Click();
    void CmdMake_Click();
    void Command1_Click();

    // Runs an action with the buttons shut.
    template <class F> void action(F &&body);
    void wait(double seconds) const;
    void prepareFileDialog(const QString &titleTail, const QString &filter);
    void startWaiting(const QString &message);
    void endWaiting();
    void showWizard(bool rebuild);

    void Backup(const QString &path);
    void RestoreOverCurrent(const QString &path);
    // False when the user declined to overwrite a file of that name.
    bool RestoreIntoAccountsFolder(const QString &path);

    int32_t waitingPid_ = 0;
    double waitScale_ = 1.0;
    bool busy_ = false;
    QPointer<W_New_S> wizard_;
};
