/*
 * The repair window: it shows the installation folders, lets the user pick an accounts file,
 * checks that the file opens and reads its name row, and runs the four repair stages with itself
 * as their StageView. CheckFile opens the source connection that the stages later read, and it
 * shows the run button only after that open succeeds. The flag running_ stays raised for the whole
 * of OKCB_CLICK, and while it is up the open, exit and unload handlers refuse to act. The report
 * of dropped rows takes the area of the progress panel once every stage has passed.
 */
#include "repair_tool/W_Tool_S.h"

#include "controls/hover_button/QEBCoolBtn.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/files/Files.h"
#include "platform/forms/App.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Delay.h"
#include "platform/forms/Guard.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Conversions.h"
#include "repair_tool/RepairStages.h"

#include <QFileInfo>

namespace repair {

namespace {

const QString kErrorTitle = QStringLiteral("错误提示");
const QString kNotFound = QStringLiteral("指定路径上的帐目文件不存在，请重新选择一个有效的文件！");

}  // namespace

// True only for paths of at least five characters whose last four, in any case, are .kvb or .err;
// a bare ".kvb" of four characters is refused.
bool isAccountFilePath(const QString &path)
{
    if (path.size() < 5) return false;
    const QString ext = path.right(4);
    return ext.compare(QLatin1String(".kvb"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String(".err"), Qt::CaseInsensitive) == 0;
}

// Replaces the last four characters, the extension already checked, with the repaired suffix:
// "/a/b.Err" becomes "/a/b的修复.kvb".
QString repairedFileNameFor(const QString &sourcePath)
{
    return sourcePath.left(sourcePath.size() - 4) + QStringLiteral("的修复.kvb");
}

// Builds every control in code at fixed positions, and fixes the window at the size Move gives it
// so that it cannot be resized.
W_Tool_S::W_Tool_S(RepairState &state, QWidget *parent)
    : forms::Form(QStringLiteral("W_Tool_S"), parent), CDg(QStringLiteral("CDg")), state_(state)
{
    loadFormData(QStringLiteral(":/repair/W_Tool_S.json"));
    setCaption(QStringLiteral("澄屿8800LX 帐目修复工具"));
    setIcon(automation::Picture::fromResource(QStringLiteral(":/repair/tool48.png")));
    setWindowIcon(QIcon(QStringLiteral(":/repair/tool48.png")));
    Move(0, 0, 7320, 6150);
    setFixedSize(size());

    HeadMenuInfo = host(QStringLiteral("HeadMenuInfo"), new QEBMenuInfo, QStringLiteral("QEBMenuInfo"));
    HeadMenuInfo->setAlign(automation::vbAlignTop);

    Image1 = new forms::Image(QStringLiteral("Image1"), this);
    Image1->setStretch(true);
    Image1->Move(240, 600, 720, 720);
    Image1->setPicture(automation::Picture::fromResource(QStringLiteral(":/repair/tool48.png")));
    LFWay = forms::placeLabel(QStringLiteral("LFWay"), this, 1140, 570, 5940, 255);
    LBWay = forms::placeLabel(QStringLiteral("LBWay"), this, 1140, 840, 5940, 255);
    LUWay = forms::placeLabel(QStringLiteral("LUWay"), this, 1140, 1110, 4800, 255);
    LVer = forms::placeLabel(QStringLiteral("LVer"), this, 6000, 1110, 1080, 255);
    LVer->setAlignment(forms::vbRightJustify);
    Line1 = new forms::Line(QStringLiteral("Line1"), this);
    Line1->setPoints(120, 1440, 7200, 1440);
    Line1->setBorderColor(automation::systemColorRef(automation::syscolor::ButtonShadow));

    Label1 = forms::placeLabel(QStringLiteral("Label1"), this, 240, 1650, 2160, 255, QStringLiteral("需修复的帐目文件名称："));
    TDBPathName = new forms::TextBox(QStringLiteral("TDBPathName"), this);
    TDBPathName->Move(2400, 1590, 4260, 330);
    CmdOpen = new forms::CommandButton(QStringLiteral("CmdOpen"), this);
    CmdOpen->setCaption(QStringLiteral("…"));
    CmdOpen->Move(6705, 1590, 375, 330);

    Label5 = forms::placeLabel(QStringLiteral("Label5"), this, 240, 2070, 2160, 255, QStringLiteral("需修复的帐目名称："));
    Label2 = forms::placeLabel(QStringLiteral("Label2"), this, 2400, 2070, 4680, 255);
    Label4 = forms::placeLabel(QStringLiteral("Label4"), this, 240, 2430, 2160, 255, QStringLiteral("修复后的帐目文件名称："));
    Label3 = forms::placeLabel(QStringLiteral("Label3"), this, 2400, 2430, 4680, 480);

    // The report lies in the area the progress panel covers; the panel is
    // made after it so that it stands in front.
    LabSm = forms::placeLabel(QStringLiteral("LabSm"), this, 240, 2970, 6840, 2400);
    LabSm->setVisible(false);
    Pic = new forms::PictureBox(QStringLiteral("Pic"), this);
    Pic->Move(240, 2970, 6840, 2400);
    Pic->setVisible(false);
    // All four labels share the name "Lab" and differ by index 0 to 3, the same index that
    // setStageCaption takes.
    for (int i = 0; i < 4; ++i) Lab[i] = forms::placeLabel(QStringLiteral("Lab"), Pic, 120, 120 + i * 330, 4200, 255, QString(), int16_t(i));
    LNote0 = forms::placeLabel(QStringLiteral("LNote0"), Pic, 360, 1500, 6300, 255);
    LNote1 = forms::placeLabel(QStringLiteral("LNote1"), Pic, 360, 1800, 6300, 255);

    Label9 = forms::placeLabel(QStringLiteral("Label9"), this, 240, 5490, 4860, 510,
                   QStringLiteral("(该工具可修复V2.10以上版本的帐目文件,对V2.58以下的版本在帐目修复后,应对系统进行升级才能使用。)"));
    Label9->setForeColor(automation::systemColorRef(automation::syscolor::GrayText));

    OKCB = host(QStringLiteral("OKCB"), new QEBCoolBtn, QString::fromLatin1(QEBCoolBtn::kTypeName));
    OKCB->Move(5220, 5550, 900, 375);
    // The run button starts hidden; only a passed CheckFile shows it.
    OKCB->setVisible(false);
    QEBCoolBtn1 = host(QStringLiteral("QEBCoolBtn1"), new QEBCoolBtn, QString::fromLatin1(QEBCoolBtn::kTypeName));
    QEBCoolBtn1->Move(6180, 5550, 900, 375);

    connect(CmdOpen, &QPushButton::clicked, this, forms::guarded([this] { CmdOpen_Click(); }));
    connect(okButton(), &QEBCoolBtn::CLICK, this, forms::guarded([this] { OKCB_CLICK(); }));
    connect(exitButton(), &QEBCoolBtn::CLICK, this, forms::guarded([this] { QEBCoolBtn1_CLICK(); }));
}

W_Tool_S::~W_Tool_S() = default;

// Unwraps the hosted controls to the buttons themselves, whose CLICK signals the constructor
// connects.
QEBCoolBtn *W_Tool_S::okButton() const { return OKCB->as<QEBCoolBtn>(); }
QEBCoolBtn *W_Tool_S::exitButton() const { return QEBCoolBtn1->as<QEBCoolBtn>(); }

// A file named on the command line is checked at once; otherwise the text box starts at the
// accounts folder for the user to complete.
void W_Tool_S::Form_Load()
{
    LFWay->setCaption(QStringLiteral("软件前台路径：") + state_.FrontWay);
    LBWay->setCaption(QStringLiteral("帐目后台路径：") + state_.BackWay);
    LUWay->setCaption(QStringLiteral("帐目备份路径：") + state_.backupway);
    LVer->setCaption(QStringLiteral("Ver ") + QString::number(forms::App::Major()) + QLatin1Char('.') +
                     QString::number(forms::App::Minor()));
    // The step names already begin with two blanks, so each caption starts with four.
    for (int i = 0; i < 4; ++i) Lab[i]->setCaption(QStringLiteral("  ") + state_.StepNames[i]);
    if (!state_.SourceFileName.isEmpty()) {
        TDBPathName->setText(state_.SourceFileName);
        CheckFile();
    } else {
        TDBPathName->setText(state_.BackWay);
    }
}

// The stages hold this window as their view and read through source_, so the window stays open
// until the run ends; otherwise closing the source also removes any private copy.
void W_Tool_S::Form_Unload(int16_t &Cancel)
{
    // The run relies on the window and its connection until it ends.
    if (running_) {
        Cancel = 1;
        return;
    }
    source_.close();
}

void W_Tool_S::CmdOpen_Click()
{
    if (running_) return;
    // Closes the old connection first, so the new file is opened fresh by CheckFile and the old
    // one is no longer held.
    source_.close();
    OpenAccountFile();
    CheckFile();
}

void W_Tool_S::OpenAccountFile()
{
    CDg.setDefaultExt(QStringLiteral(".kvb"));
    // A cancel returns here normally, and CheckFile then judges whatever name the dialog holds.
    CDg.setCancelError(false);
    CDg.setFileName(state_.BackWay + QStringLiteral("*.kvb"));
    CDg.setFilter(QStringLiteral("澄屿8800帐目文件(*.kvb)|*.kvb|损坏的澄屿8800帐目文件(*.Err)|*.Err"));
    CDg.setDialogTitle(QStringLiteral("打开澄屿8800帐目文件..."));
    CDg.ShowOpen(this);
    TDBPathName->setText(CDg.FileName());
    // Hides the report of an earlier run, which would otherwise stand beside a new file.
    LabSm->setVisible(false);
}

void W_Tool_S::CheckFile()
{
    // A new check starts without a run button: only a passed check shows it.
    OKCB->setVisible(false);
    const QString path = TDBPathName->text();
    // Failing here leaves the state untouched, so SourceFileName keeps the last path that passed.
    if (!isAccountFilePath(path) || !files::ordinaryFileExists(path)) {
        forms::MsgBox(kNotFound, forms::vbCritical, kErrorTitle, this);
        return;
    }
    state_.SourceFileName = path;
    state_.RepairedFileName = repairedFileNameFor(path);
    Label3->setCaption(state_.RepairedFileName);

    const QFileInfo output(state_.RepairedFileName);
    // exists() follows links, so isSymLink also catches a link whose target is gone, which would
    // block writing the output.
    if (output.exists() || output.isSymLink()) {
        // Only Yes, the default, goes on; any other answer leaves the run button hidden.
        if (forms::MsgBox(QStringLiteral("在指定路径上已有文件与帐目文件重名，系统将该文件删除文件，是否继续？"),
                          forms::vbYesNo + forms::vbDefaultButton1, QStringLiteral("系统提示"), this) != forms::vbYes)
            return;
        try {
            // A folder under the output's name is refused with its own message rather than
            // deleted.
            if (output.isDir()) throw vb::Error(vb::err::PathFileAccess, QStringLiteral("[%1]是一个文件夹，不能删除。").arg(state_.RepairedFileName));
            files::deleteFile(state_.RepairedFileName, true);
        } catch (const vb::Error &e) {
            forms::MsgBox(e.description(), forms::vbCritical, kErrorTitle, this);
            return;
        }
        wait(0.2);
    }

    try {
        // StepText names the step under way, so the second message below tells the open apart from
        // the read of the name table.
        state_.StepText = QStringLiteral("数据库打开错误！");
        source_.open(state_.ConnectionPrefix + path);
        state_.StepText = QStringLiteral("数据库内帐目名称表错误！");
        jet::Recordset rs;
        // Reading the first row of T_IZM_S both tests that the file is an accounts file and
        // supplies the name shown in Label2.
        rs.open(QStringLiteral("SELECT * FROM T_IZM_S"), source_.database(), jet::CursorType::Static,
                jet::LockType::Optimistic);
        rs.moveFirst();
        // The name comes from the file: shown bounded, however long it is there.
        Label2->setCaption(jet::displayText(vb::CStr(rs.fields(QStringLiteral("T_ZMMC")).value())));
        rs.close();
        OKCB->setVisible(true);
    } catch (const vb::Error &e) {
        // Two messages follow: a general one first, then the failed step with the error's
        // description.
        forms::MsgBox(QStringLiteral("系统发现它不是一个有效的帐目文件，如果它确实是一个损坏严重的帐目文件，请选用其它商用修复软件如"
                                     "[AccessFix 3.70] 尝试一下，如果成功，再将修过的帐目文件再用此工具修理！"),
                      forms::vbCritical, kErrorTitle, this);
        forms::MsgBox(QStringLiteral("错误过程：") + state_.StepText + QStringLiteral("   ") + e.description(),
                      forms::vbCritical, kErrorTitle, this);
        OKCB->setVisible(false);
    }
}

// Runs the stages on the connection that CheckFile opened; the success message and report appear
// only when every stage passed.
void W_Tool_S::OKCB_CLICK()
{
    // Waits let the window process its messages, so a second click can arrive during a run; the
    // flag turns it away.
    if (running_) return;
    running_ = true;
    // The run flag goes down however the run ends.
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } runningGuard{running_};

    Pic->setVisible(true);
    OKCB->setVisible(false);
    // Resets the captions to the plain names for each run, since the stages can change them
    // through setStageCaption.
    for (int i = 0; i < 4; ++i) Lab[i]->setCaption(QStringLiteral("  ") + state_.StepNames[i]);
    wait(0.1);

    RepairStages stages(state_, source_, *this);
    // DroppedRows holds dropped counts only once the relation check has run, so the report is
    // built only on full success.
    if (stages.runAll()) {
        forms::MsgBox(successMessage(), forms::vbInformation, QStringLiteral("系统提示"), this);
        LabSm->setCaption(repairReport(state_.DroppedRows));
        LabSm->setVisible(true);
    }
    wait(0.5);
    // The button stays hidden afterwards, so another run needs the file checked again through
    // CmdOpen.
    OKCB->setVisible(false);
    Pic->setVisible(false);
}

void W_Tool_S::QEBCoolBtn1_CLICK()
{
    if (running_) return;
    Unload();
}

// Any line other than 0, here and in setNote, means the second note.
QString W_Tool_S::note(int line) const { return line == 0 ? LNote0->Caption() : LNote1->Caption(); }

void W_Tool_S::setNote(int line, const QString &text) { (line == 0 ? LNote0 : LNote1)->setCaption(text); }

// The caller must keep index within 0 to 3, the labels that Lab holds.
void W_Tool_S::setStageCaption(int index, const QString &caption) { Lab[index]->setCaption(caption); }

// Each wait is scaled by waitScale_ before the delay.
void W_Tool_S::wait(double seconds) { forms::Delay(seconds * waitScale_); }

int32_t W_Tool_S::showMessage(const QString &prompt, int32_t style, const QString &title)
{
    return forms::MsgBox(prompt, style, title, this);
}

void W_Tool_S::hideNextButton() { OKCB->setVisible(false); }

}  // namespace repair
