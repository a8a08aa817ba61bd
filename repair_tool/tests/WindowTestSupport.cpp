/*
 * Test fixture that drives the repair window as a user would, through scripted dialog and message
 * services. Each file registered through source or keep has its bytes recorded in kept_, and
 * TearDown fails the test for any such file whose bytes changed. open must run before pick, next
 * or repair, because those dereference window. newPrompts reads the message transcript from index
 * seen_ onward, so each call returns only the prompts shown since the previous call.
 */
#include "WindowTestSupport.h"

#include "controls/hover_button/QEBCoolBtn.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/TextBox.h"
#include "repair_tool/RepairStages.h"

#include <QTest>

namespace repairtest {

void RepairWindowTest::TearDown()
{
    // A test that never called open leaves window null and skips the unload. Otherwise the window
    // is unloaded before it is destroyed.
    if (window) window->Unload();
    window.reset();
    // Each failing path is named in the failure message, so one test can report several changed
    // sources.
    for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
        EXPECT_EQ(fileBytes(it.key()), it.value()) << "source changed: " << it.key().toStdString();
}

QString RepairWindowTest::source(const data::AccountsFixture &fixture, const QString &name)
{
    const QString path = inst.write(fixture, name);
    // The bytes are recorded right after writing, so the baseline is exactly what the fixture
    // wrote.
    keep(path);
    return path;
}

void RepairWindowTest::keep(const QString &path) { kept_.insert(path, fileBytes(path)); }

repair::W_Tool_S &RepairWindowTest::open()
{
    window = std::make_unique<repair::W_Tool_S>(state);
    window->setWaitScale(waitScale);
    window->Show();
    return *window;
}

void RepairWindowTest::pick(const QString &path)
{
    // The answer is set before the click, because the click is what opens the dialog.
    dialogs.chooseFile(path);
    window->CmdOpen->click();
}

void RepairWindowTest::click(QEBCoolBtn *button)
{
    // This is the button's centre. For example, an 80 x 24 button gives (40, 12).
    const QPoint inside(button->width() / 2, button->height() / 2);
    // The mouse comes from elsewhere on the window, as a hand moves it.
    QTest::mouseMove(button->window(), QPoint(1, 1));
    QTest::mouseMove(button, inside);
    // Press and release happen at the same point inside the button, so they count as a click on
    // it.
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
}

void RepairWindowTest::next() { click(window->okButton()); }

bool RepairWindowTest::repair(const QString &path)
{
    pick(path);
    // A hidden OKCB after the pick means the file was not accepted. No further click is made, and
    // the result is false.
    if (!window->OKCB->Visible()) return false;
    next();
    return true;
}

QStringList RepairWindowTest::newPrompts()
{
    QStringList out;
    const auto &t = messages.transcript();
    // seen_ ends at the transcript's size, so a second call with no new prompts returns an empty
    // list.
    for (; seen_ < t.size(); ++seen_) out << t[seen_].prompt;
    return out;
}

QString notFoundMessage() { return QStringLiteral("指定路径上的帐目文件不存在，请重新选择一个有效的文件！"); }

QString adviceMessage()
{
    return QStringLiteral("系统发现它不是一个有效的帐目文件，如果它确实是一个损坏严重的帐目文件，请选用其它商用修复软件如"
                          "[AccessFix 3.70] 尝试一下，如果成功，再将修过的帐目文件再用此工具修理！");
}

QString overwriteQuestion() { return QStringLiteral("在指定路径上已有文件与帐目文件重名，系统将该文件删除文件，是否继续？"); }

QString handOverMessage() { return QStringLiteral("请将该帐套交给澄屿公司维护人员处理！"); }

// This is the report for five counts that are all zero.
QString allRepairedReport() { return repair::repairReport({0, 0, 0, 0, 0}); }

}  // namespace repairtest
