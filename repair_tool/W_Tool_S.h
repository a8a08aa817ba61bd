#pragma once
// The repair window: the user names a damaged accounts file (open dialog or
// command line), the window checks that it opens as an accounts database,
// shows its account name and the output's name, and offers "下一步" to run
// the four repair stages with a progress panel; the report follows in LabSm.
//
// The window only shows: the stages are RepairStages, the source is a
// SourceDatabase, and the window is the stages' StageView.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "repair_tool/RepairState.h"
#include "repair_tool/SourceDatabase.h"
#include "repair_tool/StageView.h"
#include <array>

namespace forms {
class CommandButton;
class HostedControl;
class Image;
class Label;
class Line;
class PictureBox;
class TextBox;
}  // namespace forms

class QEBCoolBtn;

namespace repair {

class W_Tool_S : public forms::Form, private StageView {
    Q_OBJECT
public:
    explicit W_Tool_S(RepairState &state, QWidget *parent = nullptr);
    ~W_Tool_S() override;

    forms::HostedControl *HeadMenuInfo;
    forms::Image *Image1;
    forms::Label *LFWay;
    forms::Label *LBWay;
    forms::Label *LUWay;
    forms::Label *LVer;
    forms::Line *Line1;
    forms::Label *Label1;
    forms::TextBox *TDBPathName;
    forms::CommandButton *CmdOpen;
    forms::CommonDialog CDg;
    forms::Label *Label5;
    forms::Label *Label2;
    forms::Label *Label4;
    forms::Label *Label3;
    forms::Label *LabSm;
    forms::PictureBox *Pic;
    std::array<forms::Label *, 4> Lab;
    forms::Label *LNote0;
    forms::Label *LNote1;
    forms::Label *Label9;
    forms::HostedControl *OKCB;
    forms::HostedControl *QEBCoolBtn1;

    QEBCoolBtn *okButton() const;
    QEBCoolBtn *exitButton() const;

    // True while a run is under way.
    bool isRunning() const { return running_; }
    // The source connection that the file check opened.
    const SourceDatabase &source() const { return source_; }
    // Scales every wait of the window (1 in the program); tests shorten them.
    void setWaitScale(double scale) { waitScale_ = scale; }

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;

private:
    void CmdOpen_Click();
    void OKCB_CLICK();
    void QEBCoolBtn1_CLICK();
    void OpenAccountFile();
    void CheckFile();

    // StageView
    QString note(int line) const override;
    void setNote(int line, const QString &text) override;
    void setStageCaption(int index, const QString &caption) override;
    void wait(double seconds) override;
    int32_t showMessage(const QString &prompt, int32_t style, const QString &title) override;
    void hideNextButton() override;

    RepairState &state_;
    SourceDatabase source_;
    bool running_ = false;
    double waitScale_ = 1.0;
};

// The file check's rule for a path it accepts: it ends in ".kvb" or ".Err"
// (without case), so the output's name lies beside it in the same folder.
bool isAccountFilePath(const QString &path);

// The output path for a source path: the source without its extension, then "的修复.kvb".
QString repairedFileNameFor(const QString &sourcePath);

}  // namespace repair
