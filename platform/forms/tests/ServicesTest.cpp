// Waits and timers, message and input boxes (scripted and real), common
// dialogs (scripted and the Qt dialog's settings), guarded handlers.
#include "platform/vb/testing/TestSupport.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Delay.h"
#include "platform/forms/DialogService.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/forms/Timer.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

// Delay is checked four ways: it lasts at least the time asked, timers fire while it waits, it
// uses little processor time, and it returns at once for zero or negative seconds.
TEST(Delay, WaitsInTheEventLoopSoTimersFire)
{
    // A 20 ms interval fits several times into the 100 ms wait, so at least one tick falls due
    // well before Delay returns.
    Timer t(QStringLiteral("Timer1"), nullptr, 20, true);
    int ticks = 0;
    QObject::connect(&t, &Timer::timer, [&] { ++ticks; });
    // The argument is a float variable rather than a literal, so the check after the wait can see
    // that Delay leaves it unchanged.
    float seconds = 0.1f;
    QElapsedTimer clock;
    clock.start();
    Delay(seconds);
    // 0.1 seconds is 100 ms on QElapsedTimer::elapsed, which counts wall time in milliseconds.
    EXPECT_GE(clock.elapsed(), 100);
    // However busy the machine, a wait of seconds never lasts thousands.
    EXPECT_LT(clock.elapsed(), 10000);
    // Due before the wait's end, the timer fires in it (a busy machine may
    // merge its later ticks).
    EXPECT_GE(ticks, 1) << "the timer fired during the wait";
    EXPECT_EQ(seconds, 0.1f) << "the argument is left as it was";

    // The wait sleeps rather than spinning: little processor time for 0.3 s.
    t.setEnabled(false);
    // std::clock counts processor time, not wall time. A busy loop over 0.3 s would use close to
    // 0.3 s of it, well above the 0.1 s bound below.
    const std::clock_t cpu = std::clock();
    Delay(0.3);
    EXPECT_LT(double(std::clock() - cpu) / CLOCKS_PER_SEC, 0.1);

    // A wait of no time (or less) returns at once: not even the events
    // already pending are handled.
    QObject context;
    bool handled = false;
    // A zero-delay single shot only runs when someone processes posted events, so it shows whether
    // the two waits below touch the event loop at all.
    QTimer::singleShot(0, &context, [&] { handled = true; });
    float zero = 0;
    Delay(zero);
    float negative = -1;
    Delay(negative);
    // If either non-positive wait processed events even once, handled would already be true here.
    EXPECT_FALSE(handled);
}

TEST(Timer, IntervalAndEnabled)
{
    // Enabled with interval 0: the timer must stay silent until it gets a positive interval.
    Timer t(QStringLiteral("Timer2"), nullptr, 0, true);
    int ticks = 0;
    QObject::connect(&t, &Timer::timer, [&] { ++ticks; });
    Delay(0.05);
    EXPECT_EQ(ticks, 0) << "interval 0 never fires";
    t.setInterval(10);
    // qWaitFor keeps the event loop running for up to 30 s until two ticks arrive, so a slow
    // machine still passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 30000));
    t.setEnabled(false);
    // Snapshot of the count when the timer was disabled. Any tick after this would show the timer
    // still running.
    const int stopped = ticks;
    Delay(0.05);
    EXPECT_EQ(ticks, stopped);
    // Intervals out of range raise error 380, caught by errorOf. 70000 lies above the accepted
    // range and -1 below it.
    EXPECT_EQ(errorOf([&] { t.setInterval(70000); }), 380);
    EXPECT_EQ(errorOf([&] { t.setInterval(-1); }), 380);
}

TEST(MessageService, ScriptedYesNoAnswersAndTranscript)
{
    ScriptedMessageService script;
    // With the scope in place, MsgBox and InputBox are answered by the script, as the transcript
    // checks below show.
    ScopedMessageService scope(&script);
    // Only one answer is queued. The first box uses it, and the next two boxes fall back to their
    // default buttons.
    script.answer(vbNo);
    const QString question = QStringLiteral("在指定路径上已有文件与帐目文件重名，系统将该文件删除文件，是否继续？");
    // The style adds the button set, the icon and the default-button flag into one value, which
    // the transcript records whole.
    EXPECT_EQ(MsgBox(question, vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    // Unscripted boxes take their default button.
    EXPECT_EQ(MsgBox(QStringLiteral("继续？"), vbYesNo + vbDefaultButton2, QStringLiteral("警告")), vbNo);
    // With no default-button flag the first button is the default, so an unscripted OK/Cancel box
    // gives OK.
    EXPECT_EQ(MsgBox(QStringLiteral("继续？"), vbOKCancel), vbOK);

    ASSERT_EQ(script.transcript().size(), 3u);
    const auto &first = script.transcript()[0];
    EXPECT_EQ(first.prompt, question);
    // No title was passed, so the title recorded is the one MsgBox fills in by itself.
    EXPECT_EQ(first.title, QStringLiteral("系统提示"));
    EXPECT_EQ(first.buttons, vbYesNo + vbQuestion + vbDefaultButton2);
    EXPECT_EQ(first.answer, vbNo);
    EXPECT_TRUE(first.scripted);
    EXPECT_EQ(script.transcript()[1].title, QStringLiteral("警告"));
    // scripted is false when the answer came from the default-button rule rather than from the
    // queue.
    EXPECT_FALSE(script.transcript()[1].scripted);

    // answerInput calls chain. The nullopt entry scripts a cancel, which InputBox turns into an
    // empty string.
    script.answerInput(QStringLiteral("标题一")).answerInput(std::nullopt);
    EXPECT_EQ(InputBox(QStringLiteral("请输入字段[k]的标题:")), QStringLiteral("标题一"));
    EXPECT_EQ(InputBox(QStringLiteral("请输入文本框宽度字符串:"), QStringLiteral("系统提示"), QStringLiteral("10")),
              QString()) << "a cancelled input box gives \"\"";
    // Nothing is left in the input queue, so this box returns its default text, just as unscripted
    // message boxes take their default button.
    EXPECT_EQ(InputBox(QStringLiteral("?"), QStringLiteral("系统提示"), QStringLiteral("默认")), QStringLiteral("默认"));
    EXPECT_EQ(script.inputTranscript().size(), 3u);
    // The second entry records the default text it was shown, even though that box was cancelled.
    EXPECT_EQ(script.inputTranscript()[1].defaultText, QStringLiteral("10"));
}

TEST(MessageService, StyleFlagsMapToButtonsAndDefaults)
{
    // Each case pairs a style with its answers in button order and the answer its default button
    // gives.
    struct Case {
        int32_t style;
        std::vector<int32_t> answers;
        int32_t defaultAnswer;
    };
    // Example: vbYesNoCancel + vbDefaultButton3 makes Cancel, the third button, the default.
    // vbRetryCancel has only two buttons, so vbDefaultButton3 falls back to the first button,
    // Retry.
    const std::vector<Case> cases = {
        {vbOKOnly, {vbOK}, vbOK},
        {vbOKCancel + vbExclamation, {vbOK, vbCancel}, vbOK},
        {vbYesNo + vbDefaultButton2, {vbYes, vbNo}, vbNo},
        {vbYesNoCancel + vbDefaultButton3, {vbYes, vbNo, vbCancel}, vbCancel},
        {vbAbortRetryIgnore + vbDefaultButton2, {vbAbort, vbRetry, vbIgnore}, vbRetry},
        {vbRetryCancel + vbDefaultButton3, {vbRetry, vbCancel}, vbRetry},  // no third button: the first
    };
    for (const Case &c : cases) {
        EXPECT_EQ(answersOf(c.style), c.answers) << c.style;
        EXPECT_EQ(defaultAnswer(c.style), c.defaultAnswer) << c.style;
    }
    // iconOf takes the icon bits out of a combined style and ignores the button and default flags.
    EXPECT_EQ(iconOf(vbYesNo + vbCritical + vbDefaultButton2), vbCritical);
}

TEST(MessageService, RealMessageBoxOffscreen)
{
    MessageRequest r;
    r.prompt = QStringLiteral("本程序为其他应用程序所调用,不可单独执行。");
    r.buttons = vbYesNo + vbExclamation + vbDefaultButton2;
    r.title = QStringLiteral("警告");
    // The request goes straight to createMessageBox, so the real Qt box is built without going
    // through MsgBox. The unique_ptr owns and deletes it.
    std::unique_ptr<QMessageBox> box(QtMessageService::createMessageBox(r));
    // open() shows the box without blocking, unlike exec(). processEvents lets it become visible
    // before the checks.
    box->open();
    QApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), r.prompt);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("警告"));
    // vbExclamation maps to Qt's Warning icon.
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->buttons().size(), 2);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    // Clicking No closes the box. answerOf maps the button that was clicked back to a vb answer.
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(QtMessageService::answerOf(*box), vbNo);

    struct IconCase {
        int32_t style;
        QMessageBox::Icon icon;
    };
    for (const IconCase &c : {IconCase{vbCritical, QMessageBox::Critical}, IconCase{vbQuestion, QMessageBox::Question},
                              IconCase{vbInformation, QMessageBox::Information}, IconCase{0, QMessageBox::NoIcon}}) {
        std::unique_ptr<QMessageBox> b(
            QtMessageService::createMessageBox(MessageRequest{QStringLiteral("x\r\ny"), c.style, QStringLiteral("系统提示"), {}}));
        EXPECT_EQ(b->icon(), c.icon);
        EXPECT_EQ(b->text(), QStringLiteral("x\r\ny"));
        EXPECT_EQ(b->defaultButton(), b->button(QMessageBox::Ok));
    }

    // OK/Cancel closed without a button counts as Cancel.
    std::unique_ptr<QMessageBox> oc(QtMessageService::createMessageBox(
        MessageRequest{QStringLiteral("是否继续？"), vbOKCancel + vbExclamation, QStringLiteral("系统提示"), {}}));
    oc->open();
    QApplication::processEvents();
    // Escape closes the box without a button being clicked, and answerOf counts that as Cancel.
    QTest::keyClick(oc.get(), Qt::Key_Escape);
    EXPECT_EQ(QtMessageService::answerOf(*oc), vbCancel);

    std::unique_ptr<QInputDialog> in(QtMessageService::createInputDialog(
        InputRequest{QStringLiteral("请输入文本框字段次序:"), QStringLiteral("系统提示"), QStringLiteral("1,2"), {}}));
    EXPECT_EQ(in->labelText(), QStringLiteral("请输入文本框字段次序:"));
    EXPECT_EQ(in->textValue(), QStringLiteral("1,2"));
}

TEST(CommonDialog, OpenKeepsTheContractWithAScriptedService)
{
    ScriptedDialogService script;
    ScopedDialogService scope(&script);
    CommonDialog cdg(QStringLiteral("CDg"));
    cdg.setDefaultExt(QStringLiteral(".kvb"));
    // FileName starts as a wildcard pattern. A cancelled dialog must leave that pattern in place.
    cdg.setFileName(QStringLiteral("/acc/*.kvb"));
    // The filter is description|pattern pairs joined by '|'. Here there are two pairs, which are
    // filter indexes 1 and 2.
    cdg.setFilter(QStringLiteral("澄屿8800帐目文件(*.kvb)|*.kvb|损坏的澄屿8800帐目文件(*.Err)|*.Err"));
    cdg.setDialogTitle(QStringLiteral("打开澄屿8800帐目文件..."));

    // Cancel: no error, the preset pattern stays in FileName.
    script.cancel();
    // CancelError is off here, so a cancel only makes ShowOpen return false.
    EXPECT_FALSE(cdg.ShowOpen());
    EXPECT_EQ(cdg.FileName(), QStringLiteral("/acc/*.kvb"));

    // The second argument is the filter index chosen. 2 picks the *.Err pair and comes back
    // through FilterIndex.
    script.chooseFile(QStringLiteral("/acc/a.Err"), 2);
    EXPECT_TRUE(cdg.ShowOpen());
    EXPECT_EQ(cdg.FileName(), QStringLiteral("/acc/a.Err"));
    // FileTitle is the chosen name without its folder.
    EXPECT_EQ(cdg.FileTitle(), QStringLiteral("a.Err"));
    EXPECT_EQ(cdg.FilterIndex(), 2);

    // A name typed without extension gets the default extension.
    script.chooseFile(QStringLiteral("/acc/new"));
    cdg.ShowSave();
    EXPECT_EQ(cdg.FileName(), QStringLiteral("/acc/new.kvb"));

    // With CancelError a cancel raises 32755; unscripted dialogs cancel.
    cdg.setCancelError(true);
    // No answer is queued, so the dialog cancels, and with CancelError set the cancel becomes
    // error cdlCancel.
    EXPECT_EQ(errorOf([&] { cdg.ShowOpen(); }), cdlCancel);

    // Four entries: the cancelled open, the chosen open, the save and the unscripted open.
    ASSERT_EQ(script.transcript().size(), 4u);
    const auto &first = script.transcript()[0];
    EXPECT_EQ(first.kind, DialogKind::Open);
    EXPECT_EQ(first.title, QStringLiteral("打开澄屿8800帐目文件..."));
    // The first entry records the pattern FileName held when the dialog was shown, since nothing
    // was chosen.
    EXPECT_EQ(first.fileName, QStringLiteral("/acc/*.kvb"));
    EXPECT_EQ(first.defaultExt, QStringLiteral(".kvb"));
    EXPECT_FALSE(first.accepted);
    EXPECT_EQ(script.transcript()[2].kind, DialogKind::Save);
    EXPECT_FALSE(script.transcript()[3].scripted);

    CommonDialog colour;
    // Colour, font and printer choices are queued on the script. Each Show call takes the next
    // one, and each CommonDialog keeps its own results.
    script.chooseColor(automation::OleColor(0x00C00000));
    EXPECT_TRUE(colour.ShowColor());
    EXPECT_EQ(colour.Color(), automation::OleColor(0x00C00000));
    CommonDialog font;
    script.chooseFont(automation::Font(QStringLiteral("黑体"), 12, true));
    EXPECT_TRUE(font.ShowFont());
    EXPECT_EQ(font.FontName(), QStringLiteral("黑体"));
    EXPECT_TRUE(font.FontBold());
    CommonDialog printer;
    // The checks read back 2 copies and ToPage 3. The middle value is not checked here.
    script.choosePrinter(2, 1, 3);
    EXPECT_TRUE(printer.ShowPrinter());
    EXPECT_EQ(printer.Copies(), 2);
    EXPECT_EQ(printer.ToPage(), 3);
}

TEST(CommonDialog, ThePrinterChosenIsOneObjectKeptForPrinting)
{
    ScriptedDialogService script;
    ScopedDialogService scope(&script);
    CommonDialog cdg;
    // What a print or preview layer holds is the dialog's printer.
    const std::shared_ptr<QPrinter> printer = cdg.Printer();
    ASSERT_TRUE(printer);
    EXPECT_EQ(cdg.Printer(), printer);

    const QMarginsF margins(10, 15, 20, 25);
    // The callback edits the QPrinter the way a user would in the dialog. ShowPrinter applies it
    // to the dialog's own printer, which shows up through the pointer held above.
    script.choosePrinterSettings([&](QPrinter &p) {
        p.setPageOrientation(QPageLayout::Landscape);
        p.setPageSize(QPageSize(QPageSize::A3));
        p.setPageMargins(margins, QPageLayout::Millimeter);
        p.setCopyCount(2);
    });
    EXPECT_TRUE(cdg.ShowPrinter());
    EXPECT_EQ(cdg.Copies(), 2);
    // SCOPED_TRACE labels any failure with the moment it was checked.
    auto expectChoice = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A3);
        EXPECT_EQ(printer->pageLayout().margins(QPageLayout::Millimeter), margins);
    };
    expectChoice("chosen");
    // A cancelled dialog leaves the choice; the Qt dialog shows that printer.
    script.cancel();
    EXPECT_FALSE(cdg.ShowPrinter());
    expectChoice("after a cancel");
    // Max 9 with pages 2 to 5 makes the Qt dialog open on a page range from 2 to 5.
    cdg.setMax(9);
    cdg.setFromPage(2);
    cdg.setToPage(5);
    std::unique_ptr<QPrintDialog> qt(QtDialogService::createPrintDialog(cdg));
    // The Qt dialog edits the very QPrinter the caller holds, not a copy.
    EXPECT_EQ(qt->printer(), printer.get());
    EXPECT_EQ(qt->printRange(), QAbstractPrintDialog::PageRange);
    EXPECT_EQ(qt->fromPage(), 2);
    EXPECT_EQ(qt->toPage(), 5);
    expectChoice("in the Qt dialog");

    // A printer handed over by a print layer is the one the dialog changes.
    auto own = std::make_shared<QPrinter>();
    CommonDialog other;
    // setPrinter replaces the dialog's printer with the caller's. B5 lands on own, and the first
    // dialog's printer stays A3.
    other.setPrinter(own);
    script.choosePrinterSettings([](QPrinter &p) { p.setPageSize(QPageSize(QPageSize::B5)); });
    EXPECT_TRUE(other.ShowPrinter());
    EXPECT_EQ(own->pageLayout().pageSize().id(), QPageSize::B5);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A3);
}

TEST(CommonDialog, QtFileDialogTakesTheSettings)
{
    // Only the descriptions are kept. A trailing description with no pattern after it, like the
    // last part here, is dropped.
    EXPECT_EQ(CommonDialog::qtNameFilters(QStringLiteral("Excel文件(*.XLS)|*.xls;*.XLS|网页文件(*.htm)|*.htm|尾")),
              (QStringList{QStringLiteral("Excel文件(*.XLS)"), QStringLiteral("网页文件(*.htm)")}));

    QTemporaryDir dir;
    CommonDialog cdg;
    cdg.setDefaultExt(QStringLiteral(".kvb"));
    // A FileName with a folder and a pattern makes the dialog open in that folder.
    cdg.setFileName(dir.path() + QStringLiteral("/*.kvb"));
    cdg.setFilter(QStringLiteral("澄屿8800帐目文件(*.kvb)|*.kvb|损坏的澄屿8800帐目文件(*.Err)|*.Err"));
    cdg.setFilterIndex(2);
    // cdlOFNFileMustExist maps to Qt's ExistingFile mode.
    cdg.setFlags(cdlOFNFileMustExist);
    cdg.setDialogTitle(QStringLiteral("打开澄屿8800帐目文件..."));
    std::unique_ptr<QFileDialog> open(QtDialogService::createFileDialog(DialogKind::Open, cdg));
    EXPECT_EQ(open->windowTitle(), QStringLiteral("打开澄屿8800帐目文件..."));
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->nameFilters().size(), 2);
    EXPECT_EQ(open->selectedNameFilter(), QStringLiteral("损坏的澄屿8800帐目文件(*.Err)"));
    // Qt's default suffix drops the leading dot of ".kvb".
    EXPECT_EQ(open->defaultSuffix(), QStringLiteral("kvb"));
    // canonicalPath resolves links on both sides, since the temporary path and directory() may
    // spell the same folder differently.
    EXPECT_EQ(QDir(open->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());

    CommonDialog backup;
    // InitDir supplies the folder when FileName has none.
    backup.setInitDir(dir.path());
    backup.setFileName(QStringLiteral("20240131"));
    backup.setFilter(QStringLiteral("备份文件(*.kvb)|*.kvb"));
    backup.setFlags(cdlOFNOverwritePrompt | cdlOFNHideReadOnly);
    std::unique_ptr<QFileDialog> save(QtDialogService::createFileDialog(DialogKind::Save, backup));
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // cdlOFNOverwritePrompt keeps Qt's overwrite question, so DontConfirmOverwrite stays off.
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save->defaultSuffix(), QString()) << "no default extension set";
    EXPECT_EQ(QDir(save->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // No DialogTitle was set, so the save dialog takes its default title.
    EXPECT_EQ(save->windowTitle(), QStringLiteral("另存为"));
}

TEST(CommonDialog, AFilterShowsItsPatternOnce)
{
    // A description that already shows its masks keeps them once, as file
    // names match them whatever their case; one that shows other masks, or
    // none, gets them added.
    const struct {
        const char *filter;
        QStringList shown;
    } cases[] = {
        {"备份文件(*.kvb)|*.kvb", {QStringLiteral("备份文件(*.kvb)")}},
        {"帐目文件 (*.kvb;*.bak)|*.bak;*.kvb", {QStringLiteral("帐目文件 (*.kvb;*.bak)")}},
        {"Excel文件(*.XLS)|*.xls;*.XLS", {QStringLiteral("Excel文件(*.XLS)")}},
        // The export dialogs of both previews.
        {"Excel文件(*.XLS)|*.xls|网页文件(*.htm)|*.htm", {QStringLiteral("Excel文件(*.XLS)"), QStringLiteral("网页文件(*.htm)")}},
        {"网页(*.HTM;*.Html)|*.htm;*.html", {QStringLiteral("网页(*.HTM;*.Html)")}},
        {"Excel文件(*.XLSX)|*.xls", {QStringLiteral("Excel文件(*.XLSX) (*.xls)")}},
        {"所有文件|*.*|备份(旧)|*.bak", {QStringLiteral("所有文件 (*.*)"), QStringLiteral("备份(旧) (*.bak)")}},
    };
    // Examples: "Excel文件(*.XLSX)" shows *.XLSX, which does not match *.xls even ignoring case, so
    // " (*.xls)" is added. "所有文件" shows no mask and gets " (*.*)". "备份(旧)" has parentheses but no
    // mask inside them, so its mask is added too.
    for (const auto &c : cases)
        EXPECT_EQ(CommonDialog::qtNameFilters(QString::fromUtf8(c.filter)), c.shown) << c.filter;
}

TEST(CommonDialog, TheBackupDialogSpeaksChinese)
{
    // The maintenance window's backup dialog, as it sets it up, under the
    // offscreen platform: labels, buttons and the overwrite question are
    // Qt's Chinese texts.
    QTemporaryDir dir;
    CommonDialog backup;
    backup.setDialogTitle(QStringLiteral("帐套维护-选择备份的帐目路径"));
    backup.setInitDir(dir.path());
    backup.setFileName(QStringLiteral("20240131"));
    backup.setFilter(QStringLiteral("备份文件(*.kvb)|*.kvb"));
    backup.setFilterIndex(0);
    backup.setFlags(cdlOFNOverwritePrompt | cdlOFNHideReadOnly);
    std::unique_ptr<QFileDialog> save(QtDialogService::createFileDialog(DialogKind::Save, backup));
    // Qt's own widget dialog is forced so that its labels and buttons exist as child widgets that
    // can be read.
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->resize(640, 420);
    save->show();
    // Waiting until the window is exposed ensures its widgets are built and laid out before their
    // texts are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(save.get()));
    QStringList texts;
    for (const QLabel *l : save->findChildren<QLabel *>())
        texts << l->text();
    for (const QAbstractButton *b : save->findChildren<QAbstractButton *>())
        texts << b->text();
    // All label and button texts are joined by '|' into one string to search, and that string is
    // printed when a check fails.
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("文件名"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("保存"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("取消"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Cancel"))) << all.toStdString();
    EXPECT_EQ(save->nameFilters(), QStringList{QStringLiteral("备份文件(*.kvb)")});
    // QEB_TEST_HOME chooses where the screenshot is saved, falling back to the temporary folder.
    const QString home = qEnvironmentVariable("QEB_TEST_HOME", dir.path());
    EXPECT_TRUE(save->grab().save(home + QStringLiteral("/backup_dialog.png")));
    // The question before a file is replaced.
    const char *question = "%1 already exists.\nDo you want to replace it?";
    // translate returns the source text unchanged when no installed translator has it. A different
    // result shows a Chinese QFileDialog translation is loaded.
    const QString asked = QCoreApplication::translate("QFileDialog", question);
    EXPECT_NE(asked, QString::fromLatin1(question));
    EXPECT_TRUE(asked.contains(QStringLiteral("替换"))) << asked.toStdString();
    save->hide();
}

TEST(Guard, ErrorsInSlotsAreReportedNotThrown)
{
    ScriptedMessageService messages;
    ScopedMessageService scope(&messages);
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     guarded([] { throw vb::Error(vb::err::DivisionByZero); }));
    // click() emits clicked at once, so the report is already in the transcript: the error's text,
    // with style vbCritical.
    button.click();
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("除数为零"));
    EXPECT_EQ(messages.transcript()[0].buttons, vbCritical);

    // A handler takes the signal's arguments, or none of them.
    QCheckBox box;
    std::vector<int> seen;
    // The two handlers run in the order they were connected. The exception in the first does not
    // stop the second, so the sequence is 1, -1 on checking and 0, -1 on unchecking.
    QObject::connect(&box, &QCheckBox::toggled, guarded([&](bool on) {
                         seen.push_back(on ? 1 : 0);
                         if (on) throw vb::Error(vb::err::Overflow);
                     }));
    QObject::connect(&box, &QCheckBox::toggled, guarded([&] { seen.push_back(-1); }));
    box.setChecked(true);
    box.setChecked(false);
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 0, -1}));
    // Only checking throws, so a single Overflow report is added.
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_EQ(messages.transcript()[1].prompt, QStringLiteral("溢出"));

    std::vector<int> reported;
    // setErrorReporter returns the reporter it replaces. Putting that back afterwards sends later
    // reports to message boxes again.
    ErrorReporter previous = setErrorReporter([&](const vb::Error &e) { reported.push_back(e.number()); });
    // guard returns false when the call threw. A std::exception is reported as InvalidCall, and a
    // non-standard throw as number 51.
    EXPECT_FALSE(guard([] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(guard([] { throw 42; }));
    EXPECT_TRUE(guard([] {}));
    setErrorReporter(previous);
    EXPECT_EQ(reported, (std::vector<int>{vb::err::InvalidCall, 51}));
    // While the reporter was replaced, nothing reached the message service.
    EXPECT_EQ(messages.transcript().size(), 2u);
}
