#pragma once
// The designer's tests: the shipped factory and system templates copied into
// the test's own folder, a bill with two head fields and a data grid of one
// fixed row, the demo settings section naming the system templates, and
// scripted message and dialog services.
#include "grid_report/bill/F_ShtModel.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include <QString>
#include <memory>
#include <gtest/gtest.h>

namespace grid {
class GridModel;
}
namespace toolbar {
class Tool;
}

namespace designertest {

// Makes a folder read-only, also for the superuser (whom only the immutable
// flag stops); false when neither works here.
bool lockFolder(const QString &folder);
void unlockFolder(const QString &folder);

// The shipped templates' folder (the program folder's BillModel).
QString shippedFolder();
QByteArray fileBytes(const QString &path);

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates, loads and shows the thread's designer.
    F_ShtModel *open();
    // Clicks a tool of the designer's bar as the user does.
    void click(const QString &band, const QString &key);
    grid::GridModel &grid();
    // Presses a mouse button on the cell's middle (nothing when out of sight).
    void press(int r, int c, Qt::MouseButton button = Qt::RightButton, Qt::KeyboardModifiers mods = {});
    // Saves a picture of a widget into the test's folder.
    void grab(QWidget *w, const QString &name);

    forms::ScriptedMessageService messages;
    forms::ScriptedDialogService dialogs;
    std::unique_ptr<forms::ScopedMessageService> scopedMessages;
    std::unique_ptr<forms::ScopedDialogService> scopedDialogs;
    QString dir;         // the test's folder
    QString modelDir;    // dir + "/Model/": the default and system templates
    QString sheetFile;   // the bill's current template
    QString iniFile;     // the settings file
    F_ShtModel *w = nullptr;
};

}  // namespace designertest
