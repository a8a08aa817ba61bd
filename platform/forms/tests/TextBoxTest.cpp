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
// another control still runs it.
TEST(TextBox, LostFocusRunsWhenTheFocusLeavesNotWhenTheBoxGoes)
{
    auto *window = new QWidget;
    auto *box = new forms::TextBox(QStringLiteral("Text1"), window);
    auto *other = new forms::TextBox(QStringLiteral("Text2"), window);
    box->setGeometry(10, 10, 200, 24);
    other->setGeometry(10, 40, 200, 24);
    QStringList seen;
    (new forms::ControlFocus(box))->LostFocus = [&seen, box] { seen << box->Text(); };
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    box->setText(QStringLiteral("甲"));
    box->setFocus();
    other->setFocus();
    EXPECT_EQ(seen, QStringList{QStringLiteral("甲")});
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    delete box;
    EXPECT_EQ(seen, QStringList{QStringLiteral("甲")});
    delete window;
}
