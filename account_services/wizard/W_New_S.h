#pragma once
// The new-account-set wizard "新建帐目": makes a new accounts file in the
// accounts folder from the current one (a brand-new set, the base data kept,
// or carried forward at a date) or, in rebuild mode, from the template. Five
// pages, one visible at a time; "下一步" runs the visible page's step.
//
// The maintenance window opens it:
//
//   W_New_S wizard;
//   wizard.setIsRebuild(true);
//   wizard.ShowModal();   // returns when the wizard has unloaded
//
// The new set is built in a hidden work file of the accounts folder
// (Wizard::NewSetBuilder) and takes its name only when it is whole, as the
// completion page shows: a set of that name stays as it was until then, and
// every failure, Cancel, the close box or a killed process leave it so.
// Closing repairs and compacts the finished file while the waiting window
// shows.
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

#include <QCheckBox>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace Wizard {
struct NewSetOptions;
class NewSetBuilder;
}

namespace forms {
class CommandButton;
class DatePicker;
class Image;
class Label;
class OptionButton;
class PictureBox;
class TextBox;
}  // namespace forms

// A check box of the window: its caption is its text.
class WizardCheckBox : public forms::Control<QCheckBox> {
    Q_OBJECT
public:
    explicit WizardCheckBox(const QString &name, QWidget *parent = nullptr, int16_t index = -1)
        : forms::Control<QCheckBox>(name, parent, index)
    {
    }
    QString Caption() const { return text(); }
    void setCaption(const QString &v) { setText(v); }
    bool Value() const { return isChecked(); }
    void setValue(bool v) { setChecked(v); }
};

class W_New_S : public forms::Form {
    Q_OBJECT
public:
    explicit W_New_S(QWidget *parent = nullptr);
    ~W_New_S() override;

    // True: rebuild from the template; False: a new set from a copy of the
    // current file. Set before the window is shown.
    bool IsRebuild() const { return isRebuild_; }
    void setIsRebuild(bool v) { isRebuild_ = v; }

    // ShowModal() (forms::Form) shows the wizard modally and returns when it
    // has unloaded.

    // The page whose step "下一步" runs, 0 to 4.
    int16_t CurrentPage() const { return currentPage_; }
    // The new file's name in the accounts folder, empty before page 0's step.
    const QString &NewFileName() const { return newFileName_; }
    const QString &NewAccountName() const { return newAccountName_; }
    // The process id of the waiting window last started for the wizard.
    int32_t WaitingPid() const { return waitingPid_; }

    // Scales every wait of the window (1 in the program); tests shorten them.
    void setWaitScale(double scale) { waitScale_ = scale; }
    // True while a page's step runs ("下一步" and "取  消" take no clicks then).
    bool isBusy() const { return busy_; }

    std::array<forms::PictureBox *, 5> PicBox{};
    std::array<forms::Label *, 3> Label1{};
    forms::Label *Label2 = nullptr;
    std::array<forms::TextBox *, 3> txt{};
    std::array<forms::Label *, 6> Lab{};
    std::array<forms::TextBox *, 2> TXTJD{};
    WizardCheckBox *ChkNeedZK = nullptr;
    std::array<forms::OptionButton *, 3> Opt{};
    std::array<WizardCheckBox *, 2> Chk{};
    forms::DatePicker *DTPicker = nullptr;
    forms::CommandButton *CmdNext = nullptr;
    forms::CommandButton *CmdConcel = nullptr;
    forms::Image *Image1 = nullptr;

    // Hides every page panel, then shows page n.
    void ShowPage(int16_t n);

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CmdNext_Click();
    void CmdConcel_Click();
    void DTPicker_Change();
    void TXTJD_Change(int16_t index);
    void ChkNeedZK_Click();

    void LoadDefaults();
    void LoadCurrentFile();
    void RepairAndCompactNewFile();

    void RunPage0();
    void RunPage1();
    void RunPage2();
    void RunPage3();
    void ShowCompletion();
    void FailureReport(const QString &description, bool hadError);
    void RemoveNewFile();
    Wizard::NewSetOptions options() const;

    void wait(double seconds) const;

    bool isRebuild_ = false;
    int16_t currentPage_ = 0;
    QString newFileName_;
    QString newAccountName_;
    std::unique_ptr<Wizard::NewSetBuilder> builder_;  // the set under construction
    int32_t waitingPid_ = 0;
    double waitScale_ = 1.0;
    bool busy_ = false;
    bool unloading_ = false;
    bool templateSwitched_ = false;  // the load has made its one template copy
    bool completed_ = false;         // the set is whole under its name; the completion page shows
    bool unloadAfterStep_ = false;
};
