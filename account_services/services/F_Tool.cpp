/*
 * Builds the accounts maintenance window, with five action buttons and an exit button laid out in
 * rows. Each click runs through forms::guarded and then action, which blocks reentry and disables
 * every button until the body returns or throws. Backup and restore pick a file through mainCD,
 * prepared by prepareFileDialog. Repair hands the current file to the shared repair-and-compaction
 * sequence, and new and rebuild open a W_New_S wizard modally. Actions read the current file and
 * folders from the process context, share waitingPid_ for the waiting window and scale every wait
 * by waitScale_.
 */
#include "account_services/services/F_Tool.h"

#include "account_services/services/AccountContext.h"
#include "account_services/services/Backup.h"
#include "account_services/services/ModPub.h"
#include "account_services/services/QEBBaseInfo.h"
#include "account_services/services/QEBBaseInfoSupport.h"
#include "account_services/services/WaitingWindow.h"
#include "platform/files/Files.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/Delay.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/MessageService.h"
#include "platform/jet/Connection.h"
#include "platform/jet/DBEngine.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {

using ModPub::Context;

// Shown for any failure of its action, whatever error or refusal caused it.
const QString kBackupFailed = QStringLiteral(
    "备份没有成功，请检查其他用户是否正在使用帐目文件，或者备份帐目文件或目录已被移走。");
const QString kRepairFailed = QStringLiteral("帐目文件可能已经损坏或正被其他用户使用，待其他用户退出后再修理。");
const QString kRestoreFailed = QStringLiteral(
    "恢复没有成功，请检查其他用户是否正在使用帐目文件，或者帐目文件或目录已被移走。");

// The refusals of an action, told to the user by the action's failure message.
[[noreturn]] void refuse(int number, const QString &description) { throw vb::Error(number, description); }

using baseinfo::exclamation;

// vbDefaultButton2 makes No the default button; icon is added to the flags, as vbExclamation is
// for the overwrite question.
bool askYesNo(const QString &text, int32_t icon = 0)
{
    return forms::MsgBox(text, forms::vbYesNo + icon + forms::vbDefaultButton2) == forms::vbYes;
}

// The current accounts file's full path.
QString currentFile()
{
    const QString name = Context().CurrentFileName;
    // Checked on every call, so a name such as "../x.kvb" raises FileNotFound before any path is
    // built, and the action shows its failure message.
    if (!ModPub::IsPlainFileName(name))
        throw vb::Error(files::err::FileNotFound, QStringLiteral("当前帐目文件[%1]不在帐目路径中。").arg(name));
    return ModPub::BackWay() + name;
}

// True when both paths name one existing file (also through another path or
// a link), or the same path where no file is yet.
bool sameTarget(const QString &a, const QString &b)
{
    // isSameFile covers existing files reached through different paths or links; the absolute-path
    // comparison covers a target that does not exist yet.
    return files::isSameFile(a, b) || jet::absolutePath(a) == jet::absolutePath(b);
}

forms::CommandButton *button(const QString &name, QWidget *parent, int32_t top, const QString &caption)
{
    auto *b = new forms::CommandButton(name, parent);
    b->setCaption(caption);
    // Every button shares the left edge and size; only top differs from row to row.
    b->Move(360, top, 1695, 495);
    return b;
}

forms::Label *label(const QString &name, QWidget *parent, int32_t top, const QString &caption)
{
    return forms::placeLabel(name, parent, 2280, top - 60, 5580, 720, caption);
}

forms::Line *line(const QString &name, QWidget *parent, int32_t y)
{
    auto *l = new forms::Line(name, parent);
    // A line across the form, from 240 to 7860 of its 8100 width, in the button-shadow colour.
    l->setPoints(240, y, 7860, y);
    l->setBorderColor(automation::systemColorRef(automation::syscolor::ButtonShadow));
    return l;
}

}  // namespace

F_Tool::F_Tool(QWidget *parent) : forms::Form(QStringLiteral("F_Tool"), parent), mainCD(QStringLiteral("mainCD"))
{
    setCaption(QStringLiteral("帐目维护工具"));
    Move(0, 0, 8100, 5520);
    // Fixed at the size Move gave, so the window cannot be resized.
    setFixedSize(size());

    // Rows start 900 apart from 300, and each separator line lies 180 above the next row's top:
    // Line1 sits at 300 + 900 - 180 = 1020.
    constexpr int32_t kRow = 900;
    constexpr int32_t kFirst = 300;
    CmdNew = button(QStringLiteral("CmdNew"), this, kFirst, QStringLiteral("新建帐目文件"));
    Label1 = label(QStringLiteral("Label1"), this, kFirst, QStringLiteral("   您可以根据业务的需要，新建任意多套帐目。"));
    Line1 = line(QStringLiteral("Line1"), this, kFirst + kRow - 180);
    CmdRep = button(QStringLiteral("CmdRep"), this, kFirst + kRow, QStringLiteral("修复帐目文件"));
    Label2 = label(QStringLiteral("Label2"), this, kFirst + kRow,
                   QStringLiteral("   如果您的帐目遇到损坏无法打开，您可试着用此功能修复帐目文件。"));
    Line2 = line(QStringLiteral("Line2"), this, kFirst + 2 * kRow - 180);
    CmdMake = button(QStringLiteral("CmdMake"), this, kFirst + 2 * kRow, QStringLiteral("重建帐目文件"));
    Label5 = label(QStringLiteral("Label5"), this, kFirst + 2 * kRow,
                   QStringLiteral("   如果您的帐目遇到损坏后无法全部修复，或经常有意外的错误,可以试一下此功能，"
                                  "它也许可以挽回一些帐目数据。"));
    Line3 = line(QStringLiteral("Line3"), this, kFirst + 3 * kRow - 180);
    CmdBack = button(QStringLiteral("CmdBack"), this, kFirst + 3 * kRow, QStringLiteral("帐目文件备份"));
    Label3 = label(QStringLiteral("Label3"), this, kFirst + 3 * kRow,
                   QStringLiteral("   为了您的帐目安全，您随时可以进行帐目备份，也可以方便设置为开机自动备份。"));
    Line4 = line(QStringLiteral("Line4"), this, kFirst + 4 * kRow - 180);
    CmdRev = button(QStringLiteral("CmdRev"), this, kFirst + 4 * kRow, QStringLiteral("帐目备份恢复"));
    Label4 = label(QStringLiteral("Label4"), this, kFirst + 4 * kRow,
                   QStringLiteral("   如果您的帐目遇到损坏无法修复，您可以用此功能将您原来的帐目文件覆盖您现有的帐目。"));

    Image1 = new forms::Image(QStringLiteral("Image1"), this);
    Image1->setStretch(true);
    Image1->Move(360, 4800, 480, 480);
    Image1->setPicture(automation::Picture::fromIcon(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)));
    Command1 = new forms::CommandButton(QStringLiteral("Command1"), this);
    Command1->setCaption(QStringLiteral("退  出"));
    Command1->Move(6645, 4830, 1215, 420);

    // Errors that an action does not catch itself reach forms::guarded; a failed repair login is
    // one of them.
    connect(CmdBack, &QPushButton::clicked, this, forms::guarded([this] { CmdBack_Click(); }));
    connect(CmdRep, &QPushButton::clicked, this, forms::guarded([this] { CmdRep_Click(); }));
    connect(CmdRev, &QPushButton::clicked, this, forms::guarded([this] { CmdRev_Click(); }));
    connect(CmdNew, &QPushButton::clicked, this, forms::guarded([this] { CmdNew_Click(); }));
    connect(CmdMake, &QPushButton::clicked, this, forms::guarded([this] { CmdMake_Click(); }));
    connect(Command1, &QPushButton::clicked, this, forms::guarded([this] { Command1_Click(); }));
}

F_Tool::~F_Tool() = default;

void F_Tool::Form_Load() { forms::SetHelpContext(this, 1009); }

void F_Tool::Form_Unload(int16_t &Cancel)
{
    // An action under way finishes first; it waits with the event loop
    // running, so the close box can be pressed meanwhile.
    if (busy_) {
        // Setting Cancel keeps the window open; it can be closed once busy_ has been cleared.
        Cancel = 1;
        return;
    }
    // Ends a waiting window that an earlier action may have left running.
    endWaiting();
    if (wizard_ && wizard_->isLoaded())
        wizard_->Unload();
}

void F_Tool::Command1_Click() { Unload(); }

template <class F>
void F_Tool::action(F &&body)
{
    // A click while an action runs is ignored, which matters because the waits keep the event loop
    // running.
    if (busy_)
        return;
    busy_ = true;
    const QList<forms::CommandButton *> buttons{CmdNew, CmdRep, CmdMake, CmdBack, CmdRev, Command1};
    for (auto *b : buttons) b->setEnabled(false);
    struct Reopen {
        F_Tool *w;
        QList<forms::CommandButton *> buttons;
        // Runs on a normal return and on an exception alike, so the buttons are never left
        // disabled after the guard handles a throw.
        ~Reopen()
        {
            w->busy_ = false;
            for (auto *b : buttons) b->setEnabled(true);
        }
    } reopen{this, buttons};
    body();
}

// waitScale_ shortens every wait of the window and, through setWaitScale and RepairSteps, those of
// the wizard and the repair.
void F_Tool::wait(double seconds) const { forms::Delay(seconds * waitScale_); }

// Overwrites waitingPid_, so only the latest window started can be ended through it.
void F_Tool::startWaiting(const QString &message) { waitingPid_ = ModPub::StartWaiting(message); }

void F_Tool::endWaiting() { ModPub::EndProcess(waitingPid_); }

void F_Tool::prepareFileDialog(const QString &titleTail, const QString &filter)
{
    // The dialog opens in the backup folder with today's stamp as the proposed name, such as
    // "20240115"; the save dialog asks before overwriting.
    mainCD.setDialogTitle(Caption() + titleTail);
    mainCD.setInitDir(Context().backupway);
    mainCD.setFileName(ModPub::DateStamp(vb::Date()));
    mainCD.setFilter(filter);
    mainCD.setFilterIndex(0);
    mainCD.setFlags(forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly);
}

void F_Tool::CmdBack_Click()
{
    action([&] {
        // Without a backup folder there is nowhere to back up to (never the
        // working folder).
        if (Context().backupway.isEmpty()) {
            exclamation(kBackupFailed);
            return;
        }
        prepareFileDialog(QStringLiteral("-选择备份的帐目路径"), QStringLiteral("备份文件(*.kvb)|*.kvb"));
        // Cancelling the dialog ends the action with no message.
        if (!mainCD.ShowSave(this))
            return;
        const QString path = mainCD.FileName();
        try {
            Backup(path);
        } catch (...) {
            // Refusals and errors alike wait, end the waiting window if one was started, and show
            // the same failure message.
            wait(0.1);
            endWaiting();
            exclamation(kBackupFailed);
            return;
        }
        exclamation(QStringLiteral("系统已将[") + Context().CurrentDBName + QStringLiteral("]帐目成功备份到[") + path +
                    QStringLiteral("]中！"));
    });
}

void F_Tool::Backup(const QString &path)
{
    // Checked before the current file is touched: a backup onto the current
    // file itself, or into a folder that is not there, changes nothing.
    if (sameTarget(path, currentFile()))
        refuse(files::err::SameFile, QStringLiteral("不能将文件[%1]复制到它自身。").arg(path));
    // Only the target's folder must exist; the file itself may already be there.
    if (!QFileInfo(path).absoluteDir().exists())
        refuse(files::err::PathNotFound, QStringLiteral("找不到路径[%1]。").arg(QFileInfo(path).absolutePath()));

    startWaiting(ModPub::kWaitingBackup);
    wait(0.1);
    // The copy is made and dated first, the current file dated last: a
    // backup that fails on the way leaves the current file as it was.
    files::copyFile(currentFile(), path, true);
    {
        jet::Connection connection(ModPub::GetConnStringForPath(path));
        connection.open();
        // The copy gets today's backup date and the backup mark, so later purges recognise it as a
        // backup copy.
        connection.execute(QStringLiteral("UPDATE T_IZM_S SET D_BACKUPDATE = Date(), T_ZMMC = Concat(T_ZMMC, '") +
                           ModPub::kBackupMark + QStringLiteral("')"));
        connection.close();
    }
    wait(0.1);
    {
        // The current file is opened by name through GetConnString and only its backup date
        // changes; this runs after the copy is complete.
        jet::Connection connection(ModPub::GetConnString(Context().CurrentFileName));
        connection.open();
        connection.execute(QStringLiteral("UPDATE T_IZM_S SET D_BACKUPDATE = Date()"));
        connection.close();
    }
    wait(0.1);
    endWaiting();
}

void F_Tool::CmdRep_Click()
{
    action([&] {
        // A failed login is not this action's failure: it reaches the window's guard.
        jet::Workspace workspace = ModPub::RepairWorkspace();
        if (forms::MsgBox(QStringLiteral("修理帐目文件可提高帐目文件稳定性，但必须确认其他用户都已退出系统。\r\n"
                                         "如果没有，请取消，待其他用户退出后再修理。是否继续？"),
                          forms::vbOKCancel + forms::vbExclamation + forms::vbDefaultButton2) != forms::vbOK)
            return;
        ModPub::RepairSteps steps;
        steps.showWaiting = true;
        // Adds the extra wait-and-delete of the compaction copy and a half-second wait after
        // compaction, each scaled like every other wait.
        steps.afterStaleDelete = 0.5;
        steps.afterCompaction = 0.5;
        steps.waitScale = waitScale_;
        try {
            // currentFile is resolved here, so a name outside the accounts folder raises before
            // the sequence starts and shows the same repair failure.
            ModPub::RepairAndCompact(workspace, currentFile(), steps, waitingPid_);
        } catch (...) {
            // The sequence has waited and ended the waiting window.
            exclamation(kRepairFailed);
            return;
        }
        exclamation(QStringLiteral("帐目文件已经修理完毕！"));
    });
}

void F_Tool::CmdRev_Click()
{
    action([&] {
        prepareFileDialog(QStringLiteral("-选择要恢复的帐目文件"), QStringLiteral("恢复文件(*.kvb)|*.kvb"));
        if (!mainCD.ShowOpen(this))
            return;
        const QString path = mainCD.FileName();
        const QString name = Context().CurrentDBName;
        try {
            // Nothing is overwritten with a file that is not there or is no
            // accounts database.
            if (!ModPub::IsAccountsDatabase(path))
                refuse(files::err::FileNotFound, QStringLiteral("[%1]不是帐目文件。").arg(path));
            // Yes leads to a second confirmation and then overwrites the current file; No offers a
            // copy into the accounts folder instead, and declining either question ends without a
            // message.
            if (askYesNo(QStringLiteral("[") + path + QStringLiteral("]是否覆盖正使用的[") + name +
                         QStringLiteral("]帐目？"))) {
                if (!askYesNo(QStringLiteral("请再次确认[") + path + QStringLiteral("]覆盖正使用的[") + name +
                              QStringLiteral("]帐目？此过程将是不可恢复的！")))
                    return;
                RestoreOverCurrent(path);
                exclamation(QStringLiteral("系统已将[") + path + QStringLiteral("]帐目成功恢复到当前的帐目中！"));
            } else {
                if (!askYesNo(QStringLiteral("是否还需将[") + path + QStringLiteral("]帐目文件复制到系统帐目文件路径下！")))
                    return;
                if (!RestoreIntoAccountsFolder(path))
                    return;
                exclamation(QStringLiteral("系统已将[") + path + QStringLiteral("]帐目成功恢复到系统的帐目路径中！"));
            }
        } catch (...) {
            wait(0.1);
            endWaiting();
            exclamation(kRestoreFailed);
        }
    });
}

void F_Tool::RestoreOverCurrent(const QString &path)
{
    wait(0.3);
    startWaiting(ModPub::kWaitingRestore);
    wait(0.1);
    // The current file's path is resolved after the waiting window starts; if it raises, the
    // caller's catch ends that window.
    files::copyFile(path, currentFile(), true);
    endWaiting();
}

bool F_Tool::RestoreIntoAccountsFolder(const QString &path)
{
    // The file keeps its title in the accounts folder: "D:/bak/20240115.kvb" becomes BackWay +
    // "20240115.kvb".
    const QString name = ModPub::GetFileTitle(path);
    const QString target = ModPub::BackWay() + name;
    // The user has just declined to overwrite the current file; and a file
    // already in the accounts folder is not copied onto itself.
    if (sameTarget(target, currentFile()))
        refuse(files::err::SameFile, QStringLiteral("[%1]是正使用的帐目文件。").arg(target));
    if (sameTarget(path, target))
        refuse(files::err::SameFile, QStringLiteral("不能将文件[%1]复制到它自身。").arg(path));
    // Declining returns false, so the caller shows no success message.
    if (QFileInfo::exists(target) &&
        !askYesNo(QStringLiteral("系统帐目文件路径下已有[") + name + QStringLiteral("]帐目文件，是否覆盖？"),
                  forms::vbExclamation))
        return false;
    wait(0.1);
    startWaiting(ModPub::kWaitingRestore);
    wait(0.1);
    files::copyFile(path, target, true);
    endWaiting();
    return true;
}

void F_Tool::CmdNew_Click() { showWizard(false); }

void F_Tool::CmdMake_Click() { showWizard(true); }

void F_Tool::showWizard(bool rebuild)
{
    action([&] {
        // A fresh wizard each time, told whether it rebuilds and given the window's wait scale.
        auto *wizard = new W_New_S(this);
        wizard_ = wizard;
        wizard->setIsRebuild(rebuild);
        wizard->setWaitScale(waitScale_);
        // Drop deletes the wizard when the action's body ends, by return or by exception, after
        // ShowModal has come back.
        struct Drop {
            W_New_S *w;
            ~Drop() { delete w; }
        } drop{wizard};
        wizard->ShowModal();
    });
}

void QEBBaseInfo::ToolSetup()
{
    // A local window: ShowModal returns when it closes, and the window is destroyed on leaving the
    // method.
    F_Tool window;
    window.ShowModal();
}
