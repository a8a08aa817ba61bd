#pragma once
// The repair window driven as a user drives it, under the offscreen platform:
// message boxes and the open dialog answered from scripts, every source file
// checked for being unchanged when the test ends.
#include "RepairTestSupport.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "repair_tool/W_Tool_S.h"
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

class QEBCoolBtn;

namespace repairtest {

class RepairWindowTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes a source into the accounts folder and remembers its bytes.
    QString source(const data::AccountsFixture &fixture, const QString &name = QStringLiteral("a.kvb"));
    // Remembers the bytes of a file written otherwise.
    void keep(const QString &path);

    // Makes and shows the window on the state (waits scaled down).
    repair::W_Tool_S &open();
    // Picks a file in the open dialog (the "…" button).
    void pick(const QString &path);
    // Clicks a hover button as a mouse does: in, down, up.
    static void click(QEBCoolBtn *button);
    // Clicks "下一步".
    void next();
    // Picks a file and runs a repair on it; true when "下一步" was offered.
    bool repair(const QString &path);

    // The prompts shown since the last call.
    QStringList newPrompts();

    Installation inst;
    repair::RepairState state = inst.state();
    forms::ScriptedMessageService messages;
    forms::ScriptedDialogService dialogs;
    std::unique_ptr<repair::W_Tool_S> window;
    double waitScale = 0.01;

private:
    forms::ScopedMessageService scopedMessages_{&messages};
    forms::ScopedDialogService scopedDialogs_{&dialogs};
    QMap<QString, QByteArray> kept_;
    size_t seen_ = 0;
};

// The texts of the file check and the run.
QString notFoundMessage();
QString adviceMessage();
QString overwriteQuestion();
QString handOverMessage();
QString allRepairedReport();

}  // namespace repairtest
