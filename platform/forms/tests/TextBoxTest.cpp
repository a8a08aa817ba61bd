// The single-line text box as a user pastes into it, through Ctrl+V and its
// own menu, under the offscreen platform.
#include "platform/forms/ControlFocus.h"
#include "platform/forms/TextBox.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Right-clicks the box and picks the paste item of the menu it opens.
void pasteFromMenu(QLineEdit *box)
{
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &ev);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().endsWith(QLatin1Char('\t') + shortcut))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
}

}  // namespace

TEST(TextBox, APasteTakesTheClipboardUpToItsFirstLineBreak)
{
    QWidget window;
    auto *box = new forms::TextBox(QStringLiteral("Text1"), &window);
    box->setGeometry(10, 10, 200, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->setFocus();

    struct Row {
        const char *clip;
        const char *text;  // after pasting over "old" selected
    };
    const Row rows[] = {
        {"1,234.50\r\n", "1,234.50"},  // one spreadsheet cell
        {"ABC公司\n第二行", "ABC公司"},
        {"1,234.50\t5\t6\r\n", "1,234.50\t5\t6"},  // a whole row keeps its tabs, as typed text would
        {"\r\nx", ""},
        {" 12.5 ", " 12.5 "},
    };
    const std::function<void()> paths[] = {
        [&] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); },
        [&] { pasteFromMenu(box); },
    };
    for (const auto &paste : paths)
        for (const Row &r : rows) {
            SCOPED_TRACE(r.clip);
            box->setText(QStringLiteral("old"));
            box->selectAll();
            QGuiApplication::clipboard()->setText(QString::fromUtf8(r.clip));
            paste();
            EXPECT_EQ(box->text(), QString::fromUtf8(r.text));
        }

    // One step of undo brings the text back; a locked box takes nothing.
    box->undo();
    EXPECT_EQ(box->text(), QStringLiteral("old"));
    box->setLocked(true);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("old"));
}

// A box that loses the focus because it is being destroyed is no box any
// more: its handler, which would read the box, does not run; leaving it for
// another control still runs it. The same holds for a box inside a
// container whose destruction has begun (marked by beginTeardown) and for a
// box whose window is being destroyed: Qt closes the window from its
// destructor, after the host's part of the window is gone.
TEST(TextBox, LostFocusRunsWhenTheFocusLeavesNotWhenTheBoxOrItsWindowGoes)
{
    auto *window = new QWidget;
    auto *box = new forms::TextBox(QStringLiteral("Text1"), window);
    auto *other = new forms::TextBox(QStringLiteral("Text2"), window);
    auto *panel = new QWidget(window);
    auto *inner = new forms::TextBox(QStringLiteral("Text3"), panel);
    box->setGeometry(10, 10, 200, 24);
    other->setGeometry(10, 40, 200, 24);
    panel->setGeometry(10, 70, 200, 30);
    inner->setGeometry(0, 0, 200, 24);
    QStringList seen;
    for (forms::TextBox *b : {box, other, inner})
        (new forms::ControlFocus(b))->LostFocus = [&seen, b] { seen << b->Text(); };
    box->setText(QStringLiteral("甲"));
    other->setText(QStringLiteral("乙"));
    inner->setText(QStringLiteral("丙"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Each step's handlers: the box left, the box going.
    auto step = [&seen](const std::function<void()> &f) {
        seen.clear();
        f();
        return seen;
    };
    box->setFocus();
    EXPECT_EQ(step([&] { other->setFocus(); }), QStringList{"甲"});
    EXPECT_EQ(step([&] { box->setFocus(); }), QStringList{"乙"});
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(step([&] { delete box; }), QStringList());

    inner->setFocus();
    EXPECT_EQ(step([&] { other->setFocus(); }), QStringList{"丙"});
    inner->setFocus();
    forms::beginTeardown(panel);
    EXPECT_EQ(step([&] { other->setFocus(); }), QStringList());

    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(step([&] { delete window; }), QStringList());
}
