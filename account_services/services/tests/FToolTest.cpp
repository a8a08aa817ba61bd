// The maintenance window driven as a user drives it, under the offscreen
// platform: the buttons clicked, the file dialogs and message boxes answered
// from scripts. After every action that succeeds the files involved pass the
// engine's integrity check; after every one that is refused or fails the
// current accounts file is byte for byte as before.
#include "BaseInfoTestSupport.h"
#include "account_services/services/Backup.h"
#include "account_services/services/F_Tool.h"
#include "account_services/wizard/W_New_S.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Processes.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QTimer>

namespace {

using baseinfotest::accountsNamed;
using baseinfotest::accountValue;
using baseinfotest::addFreePages;
using baseinfotest::bytesOf;
using baseinfotest::integrityOf;

// The day of the last backup that an accounts file records.
QString backupDate(const QString &path)
{
    // The recorded value goes through CDate and then isoDateText, so a test compares it with a
    // plain day string such as "2024-03-15" whatever time of day was stored.
    return vb::isoDateText(vb::CDate(accountValue(path, QStringLiteral("D_BACKUPDATE"))));
}

// Refused backups and failed backups expect this same prompt, and so do the target that resolves
// to the current file, the missing folder and the held file; each test compares the whole prompt
// list against it.
const QString kBackupFailed =
    QStringLiteral("备份没有成功，请检查其他用户是否正在使用帐目文件，或者备份帐目文件或目录已被移走。");
// The expected text holds a "\r\n" line break, and prompts are compared as exact strings, so the
// break is part of what must match.
const QString kRepairQuestion = QStringLiteral(
    "修理帐目文件可提高帐目文件稳定性，但必须确认其他用户都已退出系统。\r\n如果没有，请取消，待其他用户退出后再修理。是否继续？");
const QString kRepairDone = QStringLiteral("帐目文件已经修理完毕！");
const QString kRepairFailed = QStringLiteral("帐目文件可能已经损坏或正被其他用户使用，待其他用户退出后再修理。");
const QString kRestoreFailed =
    QStringLiteral("恢复没有成功，请检查其他用户是否正在使用帐目文件，或者帐目文件或目录已被移走。");

// Embeds the chosen path p in brackets; the account name in the text is fixed to 甲, the current
// account that SetUp writes, so these helpers fit only this fixture.
QString overwriteQuestion(const QString &p)
{
    return QStringLiteral("[") + p + QStringLiteral("]是否覆盖正使用的[甲]帐目？");
}
// The second question of a restore over the current file, shown only after Yes to the first.
QString confirmQuestion(const QString &p)
{
    return QStringLiteral("请再次确认[") + p + QStringLiteral("]覆盖正使用的[甲]帐目？此过程将是不可恢复的！");
}
// Asked after No to the first restore question: whether to copy the chosen file into the accounts
// folder instead.
QString copyQuestion(const QString &p)
{
    return QStringLiteral("是否还需将[") + p + QStringLiteral("]帐目文件复制到系统帐目文件路径下！");
}

// Each test gets a fresh installation with a current file a.kvb of account 甲 in the accounts
// folder, the window shown, and file dialogs answered by the scripted service for the test's
// lifetime.
class ToolWindow : public baseinfotest::Installation {
protected:
    void SetUp() override
    {
        Installation::SetUp();
        // A fixed clock makes the preset backup name "20240315" and the recorded backup day
        // predictable; TearDown resets it so later tests see the real clock.
        vb::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 0)); });
        // accounts is joined by plain concatenation, so it must end in a separator.
        current = accounts + QStringLiteral("a.kvb");
        accountsNamed(QStringLiteral("甲")).write(current);
        // The context must name the file just written and its account, since the prompts expected
        // below name [甲].
        ModPub::Context().CurrentFileName = QStringLiteral("a.kvb");
        ModPub::Context().CurrentDBName = QStringLiteral("甲");
        window = std::make_unique<F_Tool>();
        window->setWaitScale(0.01);
        window->Show();
        // Taken after Show, so whatever showing the window writes counts as the baseline that
        // currentUnchanged compares against.
        before = bytesOf(current);
    }
    void TearDown() override
    {
        // The window is destroyed first, while the clock and the installation's folders still
        // exist for anything it does on teardown.
        window.reset();
        vb::resetClock();
        Installation::TearDown();
    }

    // A backup copy in the backup folder.
    QString backupCopy(const QString &file, const QString &name = QStringLiteral("乙[备份]"))
    {
        // Writes a valid accounts file into the backup folder and returns its path; the default
        // account name 乙[备份] tells a restored copy apart from the current 甲.
        return accountsNamed(name).write(backup + file);
    }
    // A byte-for-byte comparison with the SetUp snapshot; a test that runs several actions keeps
    // comparing against that one snapshot, so any earlier change fails every later check.
    bool currentUnchanged() const { return bytesOf(current) == before; }

    // Declared before scopedDialogs, so it is constructed before the scope installs it and
    // destroyed after the scope removes it.
    forms::ScriptedDialogService dialogs;
    forms::ScopedDialogService scopedDialogs{&dialogs};
    QString current;
    QByteArray before;
    // Held by pointer so TearDown can destroy the window before the clock and folders go.
    std::unique_ptr<F_Tool> window;
};

TEST_F(ToolWindow, ShowsItsButtonsAndExplanations)
{
    EXPECT_EQ(window->Caption(), QStringLiteral("帐目维护工具"));
    // The captions are UTF-8 literals, converted with fromUtf8 when compared.
    const std::pair<forms::CommandButton *, const char *> buttons[] = {
        {window->CmdNew, "新建帐目文件"}, {window->CmdRep, "修复帐目文件"},  {window->CmdMake, "重建帐目文件"},
        {window->CmdBack, "帐目文件备份"}, {window->CmdRev, "帐目备份恢复"}, {window->Command1, "退  出"},
    };
    for (const auto &[b, caption] : buttons) EXPECT_EQ(b->Caption(), QString::fromUtf8(caption));
    // One column of equal buttons, top to bottom, each label to its right.
    const forms::CommandButton *column[] = {window->CmdNew, window->CmdRep, window->CmdMake, window->CmdBack,
                                            window->CmdRev};
    // Paired with the buttons by index: Label5 explains CmdMake, the third button, so the labels
    // are not in numeric order.
    const forms::Label *labels[] = {window->Label1, window->Label2, window->Label5, window->Label3, window->Label4};
    // For each row the button matches the first one's size and x, sits strictly below the row
    // above it, and has its label starting past its right edge.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(column[i]->geometry().size(), column[0]->geometry().size());
        EXPECT_EQ(column[i]->x(), column[0]->x());
        if (i > 0) {
            EXPECT_GT(column[i]->y(), column[i - 1]->y());
        }
        EXPECT_GT(labels[i]->x(), column[i]->geometry().right());
        EXPECT_TRUE(labels[i]->Caption().startsWith(QStringLiteral("   ")));
    }
    EXPECT_EQ(window->Label1->Caption(), QStringLiteral("   您可以根据业务的需要，新建任意多套帐目。"));
    // The backup button carries help context 1009.
    EXPECT_EQ(forms::helpContextId(window->CmdBack), 1009);

    // The screenshot goes to QEB_TEST_HOME, or to the working folder when that is unset; only a
    // failed save fails the test.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("F_Tool.png");
    EXPECT_TRUE(window->grab().toImage().save(out));
}

TEST_F(ToolWindow, BackupMarksTheCopyAndDatesTheCurrentFile)
{
    // The dialog's defaultExt is empty and the responder accepts InitDir() + FileName() as given,
    // so the backup lands under the bare name "20240315", and the success message shows that path.
    const QString target = backup + QStringLiteral("20240315");  // the preset name, no extension
    // The responder runs while the dialog is open, in the middle of the action, which is the only
    // point where the busy state and the disabled buttons can be observed; returning true accepts
    // the dialog.
    dialogs.respond([&](forms::DialogKind, forms::CommonDialog &d) {
        // The buttons take no clicks while the action runs.
        EXPECT_TRUE(window->isBusy());
        EXPECT_FALSE(window->CmdRev->isEnabled());
        d.acceptFile(d.InitDir() + d.FileName());
        return true;
    });
    window->CmdBack->click();

    ASSERT_EQ(dialogs.transcript().size(), 1u);
    const auto &d = dialogs.transcript()[0];
    EXPECT_EQ(d.kind, forms::DialogKind::Save);
    EXPECT_EQ(d.title, QStringLiteral("帐目维护工具-选择备份的帐目路径"));
    EXPECT_EQ(d.initDir, backup);
    EXPECT_EQ(d.fileName, QStringLiteral("20240315"));
    EXPECT_EQ(d.filter, QStringLiteral("备份文件(*.kvb)|*.kvb"));
    EXPECT_EQ(d.filterIndex, 0);
    EXPECT_EQ(d.defaultExt, QString());
    // Both flags are expected, and no others: a prompt before overwriting, and the read-only box
    // hidden.
    EXPECT_EQ(d.flags, forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly);

    EXPECT_EQ(messages.prompts(),
              QStringList{QStringLiteral("系统已将[甲]帐目成功备份到[") + target + QStringLiteral("]中！")});
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    // Both files record the same backup day, but only the copy's account name gains the "[备份]"
    // suffix; the current file keeps 甲.
    EXPECT_EQ(backupDate(current), QStringLiteral("2024-03-15"));
    EXPECT_EQ(accountValue(current, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("甲"));
    EXPECT_EQ(accountValue(target, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("甲[备份]"));
    EXPECT_EQ(backupDate(target), QStringLiteral("2024-03-15"));
    EXPECT_EQ(integrityOf(current), QStringLiteral("ok"));
    EXPECT_EQ(integrityOf(target), QStringLiteral("ok"));
    // Once the action is over, the window is no longer busy and its buttons take clicks again.
    EXPECT_FALSE(window->isBusy());
    EXPECT_TRUE(window->CmdRev->isEnabled());
}

TEST_F(ToolWindow, TheWaitingWindowRunsDuringAnActionAndEndsWithIt)
{
    const QString programDir = qEnvironmentVariable("QEB_PROGRAM_DIR");
    // The waiting program is a separate build product, so the test is skipped when its folder is
    // not given.
    if (programDir.isEmpty())
        GTEST_SKIP() << "QEB_PROGRAM_DIR names the build's program folder";
    // Links the built waiting program into the installation's program folder, where the window
    // starts it from.
    ASSERT_TRUE(
        QFile::link(QDir(programDir).filePath(QStringLiteral("QEBWaiting")), program + QStringLiteral("QEBWaiting")));
    // The window's single-instance lock lives in the runtime folder: one of this test's own.
    QTemporaryDir runtime;
    // The old value is saved before the variable is pointed at the temporary folder, and put back
    // once the backup is done.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    dialogs.chooseFile(backup + QStringLiteral("copy.kvb"));
    // Runs when the success message appears: a nonzero pid shows the waiting window was started,
    // and a child that is no longer running shows it ended before the message.
    messages.answerWith([&](const forms::MessageRequest &) {
        // The success message comes after the waiting window has ended.
        EXPECT_NE(window->WaitingPid(), 0);
        EXPECT_FALSE(win32::isChildRunning(window->WaitingPid()));
        return forms::vbOK;
    });
    window->CmdBack->click();
    // Exactly one message comes: the success message checked in the answerer.
    EXPECT_EQ(messages.transcript().size(), 1u);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST_F(ToolWindow, BackupsUnderNamesThatStatementsReadSpecially)
{
    // Each hostile name is used in turn as a backup target inside the backup folder; SCOPED_TRACE
    // labels a failure with the name.
    for (const QString &name : data::hostileFileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString target = backup + name;
        dialogs.chooseFile(target);
        window->CmdBack->click();
        EXPECT_EQ(messages.prompts(),
                  QStringList{QStringLiteral("系统已将[甲]帐目成功备份到[") + target + QStringLiteral("]中！")});
        // Cleared after each round, so the next round's prompt list holds only its own message.
        messages.clear();
        EXPECT_EQ(accountValue(target, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("甲[备份]"));
    }
}

TEST_F(ToolWindow, ACancelledBackupChangesNothing)
{
    dialogs.cancel();
    window->CmdBack->click();
    EXPECT_EQ(dialogs.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript().size(), 0u);
    EXPECT_TRUE(currentUnchanged());
    // A cancelled dialog starts no waiting window, so the pid stays 0.
    EXPECT_EQ(window->WaitingPid(), 0);
}

// Without a backup folder the backup is refused with its failure message,
// before any dialog: nothing is written into the working folder.
TEST_F(ToolWindow, ABackupWithoutABackupFolderIsRefused)
{
    // With no backup folder configured, the expected text is spelled out in full rather than
    // through kBackupFailed.
    ModPub::Context().backupway.clear();
    window->CmdBack->click();
    EXPECT_EQ(dialogs.transcript().size(), 0u);
    EXPECT_EQ(messages.prompts(),
              QStringList{QStringLiteral("备份没有成功，请检查其他用户是否正在使用帐目文件，或者备份帐目文件或目录已被移走。")});
    EXPECT_TRUE(currentUnchanged());
}

TEST_F(ToolWindow, ABackupThatIsRefusedOrFailsLeavesTheCurrentFileAlone)
{
    const QString link = backup + QStringLiteral("link.kvb");
    ASSERT_TRUE(QFile::link(current, link));
    // Three targets that reach the current file: the path itself, a path that goes up and back
    // through a folder named accounts, and a symlink placed in the backup folder.
    for (const QString &target : {current, accounts + QStringLiteral("../accounts/a.kvb"), link}) {
        SCOPED_TRACE(target.toStdString());
        dialogs.chooseFile(target);
        window->CmdBack->click();
        EXPECT_EQ(messages.prompts(), QStringList{kBackupFailed});
        messages.clear();
        EXPECT_TRUE(currentUnchanged());
    }
    // Into a folder that is not there: refused before the current file is touched.
    dialogs.chooseFile(backup + QStringLiteral("none/20240315.kvb"));
    window->CmdBack->click();
    EXPECT_EQ(messages.prompts(), QStringList{kBackupFailed});
    messages.clear();
    EXPECT_TRUE(currentUnchanged());

    // Onto a file that another user holds: the backup fails, the current file stays as it was.
    const QString held = backupCopy(QStringLiteral("held.kvb"));
    const QByteArray heldBytes = bytesOf(held);
    // BEGIN followed by a SELECT keeps a read transaction open on held until the COMMIT, so the
    // backup's write onto it cannot complete.
    auto other = jet::Database::open(held, jet::Database::Mode::ReadWrite);
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IZM_S;"));
    dialogs.chooseFile(held);
    window->CmdBack->click();
    other->executeScript(QStringLiteral("COMMIT;"));
    other->close();
    EXPECT_EQ(messages.prompts(), QStringList{kBackupFailed});
    EXPECT_TRUE(currentUnchanged());
    // The held target keeps its bytes too, not only the current file.
    EXPECT_EQ(bytesOf(held), heldBytes);
}

TEST_F(ToolWindow, RepairCompactsTheCurrentFileAfterOK)
{
    // Free pages inflate the file, so a real compaction must bring it below half its earlier size.
    addFreePages(current);
    const qint64 size = QFileInfo(current).size();
    // A stale work file is planted; the listing check after the repair expects only Lxzm.new and
    // a.kvb, so the repair must remove it.
    baseinfotest::writeBytes(accounts + ModPub::kStaleCompactionFile, "stale");
    // The answerer runs while the question is open: CmdNew must be disabled, and a close request
    // at that moment must leave the window visible.
    messages.answerWith([&](const forms::MessageRequest &) {
        EXPECT_FALSE(window->CmdNew->isEnabled());
        // Nor does the window close while the action runs.
        window->close();
        EXPECT_TRUE(window->isVisible());
        return forms::vbOK;
    });
    window->CmdRep->click();

    EXPECT_EQ(messages.prompts(), (QStringList{kRepairQuestion, kRepairDone}));
    // OK/Cancel with the second button as default, so the default answer to the question is
    // Cancel.
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbOKCancel + forms::vbExclamation + forms::vbDefaultButton2);
    EXPECT_EQ(messages.transcript()[1].buttons, forms::vbExclamation);
    EXPECT_LT(QFileInfo(current).size(), size / 2);
    EXPECT_EQ(integrityOf(current), QStringLiteral("ok"));
    EXPECT_EQ(accountValue(current, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("甲"));
    EXPECT_EQ(QDir(accounts).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Lxzm.new"), QStringLiteral("a.kvb")}));
    EXPECT_TRUE(window->CmdNew->isEnabled());
}

TEST_F(ToolWindow, ARepairWithoutTheWorkgroupLoginAsksNothing)
{
    // The front folder points at the backup folder, which holds no workgroup file, so the login
    // fails before any question is asked.
    info.setFrontWay(backup);  // no workgroup file there
    window->CmdRep->click();
    // The login's own error is reported; the question never comes.
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("错误提示"));
    EXPECT_FALSE(messages.prompts().contains(kRepairQuestion));
    EXPECT_TRUE(currentUnchanged());
    // After the refused login the repair button takes clicks again.
    EXPECT_TRUE(window->CmdRep->isEnabled());
}

TEST_F(ToolWindow, RepairCancelledOrHeldByAnotherUserLeavesTheFileAlone)
{
    messages.answer(forms::vbCancel);
    window->CmdRep->click();
    EXPECT_EQ(messages.prompts(), QStringList{kRepairQuestion});
    EXPECT_TRUE(currentUnchanged());
    messages.clear();

    auto other = jet::Database::open(current, jet::Database::Mode::ReadWrite);
    // The other connection's open read transaction holds the current file, so the repair after OK
    // must fail and leave the file as it was.
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IZM_S;"));
    messages.answer(forms::vbOK);
    window->CmdRep->click();
    EXPECT_EQ(messages.prompts(), (QStringList{kRepairQuestion, kRepairFailed}));
    other->executeScript(QStringLiteral("COMMIT;"));
    other->close();
    EXPECT_TRUE(currentUnchanged());
    // Hidden files are listed too: a failed repair leaves no work file behind.
    EXPECT_EQ(QDir(accounts).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Lxzm.new"), QStringLiteral("a.kvb")}));
}

TEST_F(ToolWindow, RestoreOverTheCurrentFileAfterTwoYes)
{
    const QString p = backupCopy(QStringLiteral("20240310.kvb"));
    dialogs.chooseFile(p);
    // Two answers are queued, one for each of the two questions of a restore over the current
    // file.
    messages.answer(forms::vbYes).answer(forms::vbYes);
    window->CmdRev->click();

    ASSERT_EQ(dialogs.transcript().size(), 1u);
    const auto &d = dialogs.transcript()[0];
    EXPECT_EQ(d.kind, forms::DialogKind::Open);
    EXPECT_EQ(d.title, QStringLiteral("帐目维护工具-选择要恢复的帐目文件"));
    EXPECT_EQ(d.initDir, backup);
    // The Open dialog is preset with the same dated name as the backup dialog.
    EXPECT_EQ(d.fileName, QStringLiteral("20240315"));
    EXPECT_EQ(d.filter, QStringLiteral("恢复文件(*.kvb)|*.kvb"));
    EXPECT_EQ(d.flags, forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly);

    EXPECT_EQ(messages.prompts(),
              (QStringList{overwriteQuestion(p), confirmQuestion(p),
                           QStringLiteral("系统已将[") + p + QStringLiteral("]帐目成功恢复到当前的帐目中！")}));
    // Yes/No with No as the default answer.
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbYesNo + forms::vbDefaultButton2);
    EXPECT_EQ(messages.transcript()[2].buttons, forms::vbExclamation);
    // The restored backup keeps its mark.
    EXPECT_EQ(accountValue(current, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("乙[备份]"));
    EXPECT_EQ(integrityOf(current), QStringLiteral("ok"));
}

TEST_F(ToolWindow, RestoreDeclinedLeavesEverythingAsItWas)
{
    const QString p = backupCopy(QStringLiteral("20240310.kvb"));
    // Yes, then No at the second question.
    dialogs.chooseFile(p);
    // Yes and then No: the two questions are asked and nothing follows.
    messages.answer(forms::vbYes).answer(forms::vbNo);
    window->CmdRev->click();
    EXPECT_EQ(messages.prompts(), (QStringList{overwriteQuestion(p), confirmQuestion(p)}));
    messages.clear();
    // No, then No: nothing is copied and no message follows.
    dialogs.chooseFile(p);
    // No and then No: the copy question comes instead of the confirmation, and is declined.
    messages.answer(forms::vbNo).answer(forms::vbNo);
    window->CmdRev->click();
    EXPECT_EQ(messages.prompts(), (QStringList{overwriteQuestion(p), copyQuestion(p)}));
    EXPECT_TRUE(currentUnchanged());
    // Only Lxzm.new and a.kvb remain, so the declined copy wrote nothing into the accounts folder.
    EXPECT_EQ(QDir(accounts).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Lxzm.new"), QStringLiteral("a.kvb")}));
}

TEST_F(ToolWindow, RestoreIntoTheAccountsFolderAsksBeforeOverwritingAFile)
{
    const QString p = backupCopy(QStringLiteral("20240310.kvb"));
    // A copy into the accounts folder keeps the chosen file's own name.
    const QString target = accounts + QStringLiteral("20240310.kvb");
    const QString done = QStringLiteral("系统已将[") + p + QStringLiteral("]帐目成功恢复到系统的帐目路径中！");
    dialogs.chooseFile(p);
    messages.answer(forms::vbNo).answer(forms::vbYes);
    window->CmdRev->click();
    EXPECT_EQ(messages.prompts(), (QStringList{overwriteQuestion(p), copyQuestion(p), done}));
    EXPECT_EQ(accountValue(target, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("乙[备份]"));
    EXPECT_EQ(integrityOf(target), QStringLiteral("ok"));
    EXPECT_TRUE(currentUnchanged());
    messages.clear();

    // The file is there now: the window names it and asks.
    const QString exists = QStringLiteral("系统帐目文件路径下已有[20240310.kvb]帐目文件，是否覆盖？");
    {
        auto db = jet::Database::open(target, jet::Database::Mode::ReadWrite);
        db->execute(QStringLiteral("UPDATE T_IZM_S SET T_ZMMC = '丙'"));
    }
    dialogs.chooseFile(p);
    // No to the overwrite question, Yes to the copy, and then No when asked whether to replace the
    // existing file, so 丙 must survive.
    messages.answer(forms::vbNo).answer(forms::vbYes).answer(forms::vbNo);
    window->CmdRev->click();
    EXPECT_EQ(messages.prompts(), (QStringList{overwriteQuestion(p), copyQuestion(p), exists}));
    // The replace question offers Yes/No with an exclamation icon and No as the default.
    EXPECT_EQ(messages.transcript()[2].buttons, forms::vbYesNo + forms::vbExclamation + forms::vbDefaultButton2);
    EXPECT_EQ(accountValue(target, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("丙"));
    messages.clear();

    dialogs.chooseFile(p);
    // The same answers, but Yes to the replace question, so the copy replaces 丙 with 乙[备份].
    messages.answer(forms::vbNo).answer(forms::vbYes).answer(forms::vbYes);
    window->CmdRev->click();
    EXPECT_EQ(messages.prompts(), (QStringList{overwriteQuestion(p), copyQuestion(p), exists, done}));
    EXPECT_EQ(accountValue(target, QStringLiteral("T_ZMMC")).asString(), QStringLiteral("乙[备份]"));
    EXPECT_TRUE(currentUnchanged());
}

TEST_F(ToolWindow, RestoreNeverTargetsTheCurrentFileOrTheChosenFileItself)
{
    struct Case {
        const char *name;
        QString chosen;
        int32_t first;  // the answer to the first question
    };
    // A backup that shares the current file's name: copying it into the accounts folder would land
    // on a.kvb.
    const QString sameName = backupCopy(QStringLiteral("a.kvb"));       // its copy would land on the current file
    // Already in the accounts folder, so copying it there would write the file onto itself.
    const QString inAccounts = accountsNamed(QStringLiteral("丁")).write(accounts + QStringLiteral("d.kvb"));
    const QByteArray inAccountsBytes = bytesOf(inAccounts);
    const Case cases[] = {
        {"same name as the current file", sameName, forms::vbNo},
        {"a file of the accounts folder onto itself", inAccounts, forms::vbNo},
        {"the current file over itself", current, forms::vbYes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.chooseFile(c.chosen);
        // The second answer is always Yes so that each case goes as far as the copy; the last
        // prompt must be the failure message.
        messages.answer(c.first).answer(forms::vbYes);
        window->CmdRev->click();
        EXPECT_EQ(messages.prompts().back(), kRestoreFailed);
        messages.clear();
        EXPECT_TRUE(currentUnchanged());
    }
    // The file in the accounts folder survives its own attempted copy byte for byte.
    EXPECT_EQ(bytesOf(inAccounts), inAccountsBytes);
}

TEST_F(ToolWindow, RestoreOfAFileThatIsNoAccountsDatabaseIsRefused)
{
    const QString noDatabase = backup + QStringLiteral("garbage.kvb");
    data::writeNotADatabase(noDatabase);
    const QString noAccountRow =
        data::AccountsFixture().clear(QStringLiteral("T_IZM_S")).write(backup + QStringLiteral("empty.kvb"));
    const QString noTable =
        data::AccountsFixture().drop(QStringLiteral("T_IZM_S")).write(backup + QStringLiteral("none.kvb"));
    // A file that is not a database, one with an empty account table, one with no such table, and
    // a path that does not exist; the failure message is the only prompt in each case, so the file
    // is refused before any question.
    for (const QString &p : {noDatabase, noAccountRow, noTable, backup + QStringLiteral("missing.kvb")}) {
        SCOPED_TRACE(p.toStdString());
        dialogs.chooseFile(p);
        messages.answer(forms::vbYes).answer(forms::vbYes);
        window->CmdRev->click();
        EXPECT_EQ(messages.prompts(), QStringList{kRestoreFailed});
        messages.clear();
        EXPECT_TRUE(currentUnchanged());
    }
}

TEST_F(ToolWindow, RestoreOverACurrentFileHeldByAnotherUserFails)
{
    const QString p = backupCopy(QStringLiteral("20240310.kvb"));
    auto other = jet::Database::open(current, jet::Database::Mode::ReadWrite);
    // The open read transaction holds the current file through both Yes answers, so the overwrite
    // must fail.
    other->executeScript(QStringLiteral("BEGIN; SELECT count(*) FROM T_IZM_S;"));
    dialogs.chooseFile(p);
    messages.answer(forms::vbYes).answer(forms::vbYes);
    window->CmdRev->click();
    EXPECT_EQ(messages.prompts().back(), kRestoreFailed);
    other->executeScript(QStringLiteral("COMMIT;"));
    other->close();
    EXPECT_TRUE(currentUnchanged());
}

TEST_F(ToolWindow, TheTwoWizardButtonsOpenTheWizardInEachMode)
{
    // Each button paired with the rebuild mode the wizard should report.
    const std::pair<forms::CommandButton *, bool> buttons[] = {{window->CmdNew, false}, {window->CmdMake, true}};
    for (const auto &[button, rebuild] : buttons) {
        SCOPED_TRACE(rebuild);
        bool seen = false;
        // Fires inside the modal loop that the click starts; the init-capture copies the
        // structured binding into the lambda.
        QTimer::singleShot(0, [&, rebuild = rebuild] {
            W_New_S *wizard = window->wizard();
            ASSERT_NE(wizard, nullptr);
            seen = true;
            EXPECT_TRUE(wizard->isVisible());
            EXPECT_EQ(wizard->IsRebuild(), rebuild);
            EXPECT_EQ(wizard->CurrentPage(), 0);
            EXPECT_TRUE(window->isBusy());
            // Cancelling closes the wizard, which ends the modal loop and lets click return.
            wizard->CmdConcel->click();
        });
        button->click();
        // seen shows the timer actually ran; afterwards the wizard is released and the window is
        // idle again.
        EXPECT_TRUE(seen);
        EXPECT_EQ(window->wizard(), nullptr);
        EXPECT_FALSE(window->isBusy());
        EXPECT_TRUE(currentUnchanged());
    }
}

TEST_F(ToolWindow, ExitClosesTheWindowAndToolSetupReturnsThen)
{
    window->Command1->click();
    EXPECT_FALSE(window->isVisible());
    // Exit unloads the window, not only hides it.
    EXPECT_FALSE(window->isLoaded());

    // ToolSetup shows a window of its own modally, bound late as hosts bind it.
    bool seen = false;
    // Fires inside ToolSetup's modal loop, where the only way to reach the new window is as the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto *tool = qobject_cast<F_Tool *>(QApplication::activeModalWidget());
        ASSERT_NE(tool, nullptr);
        seen = true;
        EXPECT_EQ(tool->Caption(), QStringLiteral("帐目维护工具"));
        tool->close();  // the close box behaves as "退  出"
    });
    // Returns only once that window closes, so seen is already set when the call returns.
    info.callMethod(QEBBaseInfo::kToolSetup);
    EXPECT_TRUE(seen);
}

}  // namespace
