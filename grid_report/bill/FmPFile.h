#pragma once
// FmPFile "选择系统模版": the template chooser the designer docks as the band
// "FmPFile" of its toolbar. It lists the system bill templates the report
// settings file names (keys 系统模版 and 系统模版文件 of the report's
// section), shows the chosen one's path, and loads it into the designer's
// grid ("应用于当前"), makes it the default template ("保存为默认") or hides
// its band ("退出").
//
// One chooser per thread, kept in the report state: a closing designer lets
// it go (its bar hands the window back), the next designer docks the same
// object, and every docking reads the two keys again.
// The chooser knows the designer only through what it is handed when docked:
// the bar it is docked to and what "应用于当前" does with the chosen file.
#include "grid_report/report/FmProject.h"
#include "platform/forms/Form.h"
#include <QPointer>
#include <QStringList>
#include <functional>

namespace toolbar {
class Bar;
}
namespace forms {
class Label;
class ComboBox;
class CommandButton;
}  // namespace forms
class QFrame;

class FmPFile : public forms::Form, public greport::IWillDockToActiveBar {
    Q_OBJECT
public:
    static FmPFile *instance();
    static FmPFile *current();

    FmPFile();
    ~FmPFile() override;

    vb::Variant DockYourselfTo(toolbar::Bar &ActiveBar, bool parmIsVisible, int16_t paramDockingarea,
                               int16_t paramGrabHandleStyle, int32_t paramDockingOffset) override;

    forms::Label *Label2 = nullptr;
    forms::ComboBox *CombFile = nullptr;
    forms::Label *Label3 = nullptr;
    forms::Label *Label1 = nullptr;
    QFrame *Frame1 = nullptr;
    forms::CommandButton *CMDok = nullptr;
    forms::CommandButton *Command1 = nullptr;
    forms::CommandButton *Command2 = nullptr;
    toolbar::Bar *ActiveBar = nullptr;

    // The folder of the default template, with its closing "/".
    QString TemplateFolder;
    // One file name per display name ("" where the file list is shorter).
    QStringList TemplateFileNames;

    // Loads a chosen template into the designer the chooser is docked into;
    // the designer sets it before docking the chooser.
    std::function<void(const QString &file)> applyTemplate;

    // Reads the two keys into the list and chooses the first entry.
    void ReadTemplates();

    void CombFile_Click();
    void CMDok_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;

private:
    // The chosen template's path after the checks; empty when one fails.
    QString chosenFile() const;
    void failed(const QString &file, const QString &reason);

    // The bar the chooser was last docked to.
    QPointer<toolbar::Bar> dockedBar_;
};
