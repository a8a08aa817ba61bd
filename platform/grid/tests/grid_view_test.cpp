// The grid window under the offscreen platform, driven as a user drives it:
// clicks on cells and headers, drags of header lines, headers and rows, keys
// typed into the grid and its editors. Each test checks what the model holds
// afterwards and the events the host saw.
#include "platform/forms/Guard.h"
#include "platform/grid/GridView.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <set>
#include <string>
#include <iostream>
#include <gtest/gtest.h>
#include <vector>

namespace {

using grid::GridModel;
using grid::GridView;

// Fixture for every TEST_F here: a shown 420 by 260 pixel view over an 8-row, 5-column model, with
// row 0 holding "H<c>" and every other cell "R<r>C<c>", so a moved or sorted cell can be
// recognised by its text. The tests treat row 0 and column 0 as the fixed cells. Errors that reach
// the forms error reporter are gathered in errors, and any left at the end fail the test.
class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reporter is replaced before anything touches the grid, so errors raised while the
        // model is filled are caught too. The reporter it returns is kept so that TearDown can
        // restore it.
        previous_ = forms::setErrorReporter([this](const vb::Error &e) { errors.push_back(e.description()); });
        view.resize(420, 260);
        GridModel &m = view.model();
        m.setRows(8);
        m.setCols(5);
        for (int r = 0; r < m.Rows(); ++r)
            for (int c = 0; c < m.Cols(); ++c)
                m.setTextMatrix(r, c, r == 0 ? QStringLiteral("H%1").arg(c) : QStringLiteral("R%1C%2").arg(r).arg(c));
        view.show();
        // Cell rectangles and pointer positions depend on real geometry, so the test stops here if
        // the window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override
    {
        // Restored before the check, so the reporter, whose lambda captures this fixture, never
        // outlives the vector it fills.
        forms::setErrorReporter(previous_);
        // gtest evaluates the streamed message only when the expectation fails, so errors.front()
        // is read only when the vector is not empty.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }

    QPoint centre(int r, int c) const
    {
        // The rectangle is in viewport pixels and is empty for a cell out of sight, as row 5 is
        // once row 30 is on top. The expectation fails the test, but the empty rectangle's centre
        // is still returned.
        const QRect rect = view.cellRect(r, c);
        EXPECT_FALSE(rect.isEmpty()) << "cell " << r << "," << c << " is out of sight";
        return rect.center();
    }
    void click(int r, int c, Qt::KeyboardModifiers mods = {})
    {
        // Clicks go to the viewport, whose coordinates cellRect uses; mods lets a test shift-click
        // to extend a range.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, centre(r, c));
    }
    // As a user double-clicks: press and release, then the double click and its release.
    void dblClick(int r, int c)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(r, c));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre(r, c));
    }
    // A drag with the left button, through a few intermediate positions.
    void drag(QPoint from, QPoint to)
    {
        QWidget *vp = view.viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            // Step i of 4 lies i quarters of the way, rounded to whole pixels. From (10, 10) to
            // (50, 30) the moves go to (20, 15), (30, 20), (40, 25) and (50, 30), so the last move
            // already sits where the release comes.
            const QPoint p = from + (to - from) * i / 4;
            // The move names Qt::LeftButton as held, and the grid passes that on as button 1 in
            // MouseMove, as the header-drag test checks.
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }
    // Typing, also of characters no key of the test keyboard carries.
    void type(QWidget *w, const QString &text)
    {
        for (const QChar ch : text) {
            // Characters below 128 go through keyClick as ordinary keys. Any other character is
            // sent as a bare KeyPress with key code 0 and the character as its text, which is how
            // the Chinese texts reach the grid and its editors.
            if (ch.unicode() < 128) {
                QTest::keyClick(w, char(ch.unicode()));
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w, &press);
            }
        }
    }

    // The view under test; every test sets up and reads back its model through view.model().
    GridView view;
    std::vector<QString> errors;
    forms::ErrorReporter previous_;
};

}  // namespace

// Column 1 is widened to 1500 twips, column 2 is hidden and row 2 is made 600 twips tall, so the
// cases land on cells of unequal size and one lies past a hidden column. Each click must move
// Row/Col and MouseRow/MouseCol together.
TEST_F(GridViewTest, AClickMakesTheCellUnderThePointerCurrentWhereCellLeftAndCellTopSayItIs)
{
    GridModel &m = view.model();
    m.setColWidth(1, 1500);
    m.setColHidden(2, true);
    m.setRowHeight(2, 600);
    std::vector<std::vector<int>> changes;
    // AfterRowColChange passes the old row and column, then the new ones.
    QObject::connect(&view, &GridView::AfterRowColChange,
                     [&](int r0, int c0, int r1, int c1) { changes.push_back({r0, c0, r1, c1}); });
    float downX = -1, downY = -1;
    // MouseDown reports the pointer in twips, which the loop compares with the current cell's
    // CellLeft, CellTop, CellWidth and CellHeight.
    QObject::connect(&view, &GridView::MouseDown, [&](int16_t button, int16_t, float x, float y) {
        EXPECT_EQ(button, 1);
        downX = x;
        downY = y;
    });

    struct Case {
        int row, col;
    } cases[] = {{3, 3}, {2, 1}, {1, 4}, {7, 3}};
    for (const Case &k : cases) {
        click(k.row, k.col);
        EXPECT_EQ(m.Row(), k.row);
        EXPECT_EQ(m.Col(), k.col);
        EXPECT_EQ(view.MouseRow(), k.row);
        EXPECT_EQ(view.MouseCol(), k.col);
        // The pointer's position in twips lies inside the cell the grid reports.
        EXPECT_GE(downX, view.CellLeft());
        EXPECT_LT(downX, view.CellLeft() + view.CellWidth());
        EXPECT_GE(downY, view.CellTop());
        EXPECT_LT(downY, view.CellTop() + view.CellHeight());
    }
    // The last case, (7, 3), lies in a column still 960 twips wide, which is 64 pixels at the 15
    // twips per pixel these tests use. Clicking (2, 1) then reports the 1500 and 600 set above.
    EXPECT_EQ(view.CellWidth(), 960);
    click(2, 1);
    EXPECT_EQ(view.CellWidth(), 1500);
    EXPECT_EQ(view.CellHeight(), 600);
    // There are five changes from the starting cell (1, 1): to (3, 3), (2, 1), (1, 4) and (7, 3),
    // and back to (2, 1) with the click above. Only the first two are spelled out.
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[0], (std::vector<int>{1, 1, 3, 3}));
    EXPECT_EQ(changes[1], (std::vector<int>{3, 3, 2, 1}));

    // A click on the current cell again changes nothing.
    click(2, 1);
    EXPECT_EQ(changes.size(), 5u);

    // Outside the cells there is no mouse row or column.
    const QPoint corner(view.viewport()->width() - 2, view.viewport()->height() - 2);
    // This press hits no cell, so both mouse values fall to -1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(view.MouseRow(), -1);
    EXPECT_EQ(view.MouseCol(), -1);

    // Scrolled down and to the right, the pointer and the cell still agree.
    m.setRows(60);
    m.setCols(14);
    view.setTopRow(30);
    view.setLeftCol(6);
    // Row 5 is now scrolled out of sight, so its rectangle is empty.
    EXPECT_TRUE(view.cellRect(5, 3).isEmpty());
    click(33, 8);
    EXPECT_EQ(m.Row(), 33);
    EXPECT_EQ(m.Col(), 8);
    EXPECT_EQ(view.MouseRow(), 33);
    EXPECT_EQ(view.MouseCol(), 8);
    EXPECT_GE(downX, view.CellLeft());
    EXPECT_LT(downX, view.CellLeft() + view.CellWidth());
    EXPECT_GE(downY, view.CellTop());
    EXPECT_LT(downY, view.CellTop() + view.CellHeight());
    // Header cells stay in place: row 0 of column 8 is still at the top.
    EXPECT_EQ(view.cellRect(0, 8).top(), 0);
    EXPECT_EQ(view.cellRect(33, 0).left(), 0);
}

TEST_F(GridViewTest, ClicksOnMergedCellsAndShiftClicksSelectRanges)
{
    GridModel &m = view.model();
    m.setMergeCells(grid::MergeFree);
    // Free merging acts on rows flagged this way, so row 2 joins neighbouring cells whose texts
    // match.
    m.setMergeRow(2, true);
    m.setTextMatrix(2, 2, QStringLiteral("R2C1"));  // merges with (2, 1)
    click(2, 2);
    EXPECT_EQ(view.MouseRow(), 2);
    // Columns 1 and 2 at 960 twips each give 1920.
    EXPECT_EQ(view.CellWidth(), 2 * 960);  // the merged range's width

    click(1, 1);
    // Shift keeps the anchor at (1, 1) and moves only the far corner, so the selection spans (1,
    // 1) to (3, 3) while Row stays 1.
    click(3, 3, Qt::ShiftModifier);
    int r1, c1, r2, c2;
    m.GetSelection(r1, c1, r2, c2);
    EXPECT_EQ(std::vector<int>({r1, c1, r2, c2}), std::vector<int>({1, 1, 3, 3}));
    EXPECT_EQ(m.Row(), 1);

    // By row, a shift-click extends rows only. RowSel follows the click to 5 while ColSel stays at
    // column 2 from the first click, and Shift+Down then takes RowSel on to 6.
    m.setSelectionMode(grid::SelByRow);
    click(4, 2);
    click(5, 3, Qt::ShiftModifier);
    EXPECT_EQ(m.Row(), 4);
    EXPECT_EQ(m.RowSel(), 5);
    EXPECT_EQ(m.ColSel(), 2);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m.RowSel(), 6);

    // By column the roles swap: RowSel stays at row 4 and ColSel follows the shift-click to column
    // 3.
    m.setSelectionMode(grid::SelByColumn);
    click(4, 2);
    click(5, 3, Qt::ShiftModifier);
    EXPECT_EQ(m.RowSel(), 4);
    EXPECT_EQ(m.ColSel(), 3);
}

// The handler records every request and refuses all of column 2, so F2, a double click and typed
// text each open nothing there.
TEST_F(GridViewTest, BeforeEditCanRefuseTheEditor)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    std::vector<std::pair<int, int>> asked;
    QObject::connect(&view, &GridView::BeforeEdit, [&](int r, int c, bool &cancel) {
        asked.push_back({r, c});
        // cancel is passed by reference; setting it true keeps the editor closed.
        cancel = c == 2;
    });
    click(1, 2);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_FALSE(view.isEditing());
    int dblClicks = 0, clicks = 0;
    QObject::connect(&view, &GridView::DblClick, [&] { ++dblClicks; });
    QObject::connect(&view, &GridView::Click, [&] { ++clicks; });
    // Press, release, double click, release: one Click, one DblClick.
    dblClick(1, 2);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(clicks, 1);
    type(&view, QStringLiteral("x"));
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(m.TextMatrix(1, 2), QStringLiteral("R1C2"));
    // The clicks, F2, the double click and the typed x together raised three requests, all of them
    // refused, and the text is unchanged.
    EXPECT_EQ(asked.size(), 3u);

    // Column 3 is not refused, so F2 opens the editor there once BeforeEdit has asked about (1,
    // 3).
    click(1, 3);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(view.isEditing());
    EXPECT_EQ(asked.back(), std::make_pair(1, 3));

    // Fixed cells and a grid that is not editable open nothing and ask nothing.
    view.FinishEditing(true);
    const size_t before = asked.size();
    m.setEditable(grid::EditNone);
    QTest::keyClick(&view, Qt::Key_F2);
    dblClick(1, 3);
    EXPECT_FALSE(view.isEditing());
    // With EditNone neither F2 nor a double click raises BeforeEdit.
    EXPECT_EQ(asked.size(), before);
}

// The KeyPress handler rewrites the key it gets by reference: 0 drops the key and any other value
// replaces it. A dot therefore opens nothing, and q opens the editor already holding Q.
TEST_F(GridViewTest, TheLineEditorStoresTheTextAndAfterEditFollows)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    std::vector<std::pair<int, int>> edited;
    QObject::connect(&view, &GridView::AfterEdit, [&](int r, int c) { edited.push_back({r, c}); });
    std::vector<int> keys;
    QObject::connect(&view, &GridView::KeyPress, [&](int16_t &key) {
        keys.push_back(key);
        if (key == '.')
            key = 0;  // the host drops dots
        else if (key == 'q')
            key = 'Q';
    });

    click(2, 1);
    type(&view, QStringLiteral("."));
    EXPECT_FALSE(view.isEditing());
    type(&view, QStringLiteral("q"));
    ASSERT_TRUE(view.isEditing());
    // editorWidget returns whichever editor is open; for a plain cell it is a QLineEdit.
    auto *line = qobject_cast<QLineEdit *>(view.editorWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Q"));
    // Once the editor is open, typing goes to the QLineEdit itself and raises no KeyPress, which
    // is why keys holds only the two keys typed on the grid.
    type(line, QStringLiteral("人民"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(m.TextMatrix(2, 1), QStringLiteral("Q人民"));
    EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{2, 1}}));
    // The handler sees each key as typed, 'q' rather than the 'Q' it returned.
    EXPECT_EQ(keys, (std::vector<int>{'.', 'q'}));
    edited.clear();

    // Text from an input method starts the edit with all of it.
    click(3, 1);
    // A committed input-method string opens the editor holding the whole string, and KeyPress sees
    // the first character's code.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("张三"));
    QApplication::sendEvent(&view, &composed);
    line = qobject_cast<QLineEdit *>(view.editorWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("张三"));
    EXPECT_EQ(keys.back(), 0x5F20);  // 张
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(m.TextMatrix(3, 1), QStringLiteral("张三"));

    // Escape drops the edit: no text, no AfterEdit.
    dblClick(2, 1);
    line = qobject_cast<QLineEdit *>(view.editorWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Q人民"));
    type(line, QStringLiteral("zzz"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(m.TextMatrix(2, 1), QStringLiteral("Q人民"));
    EXPECT_EQ(edited.size(), 1u);

    // A click elsewhere keeps the edit.
    QTest::keyClick(&view, Qt::Key_F2);
    line = qobject_cast<QLineEdit *>(view.editorWidget());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("12.5"));
    click(4, 3);
    EXPECT_EQ(m.TextMatrix(2, 1), QStringLiteral("12.5"));
    EXPECT_EQ(edited.back(), std::make_pair(2, 1));
    EXPECT_EQ(m.Row(), 4);
}

// Opening the editor on a cell and pressing Enter gives the cell back its
// own text, whatever it holds.
TEST_F(GridViewTest, EditingACellKeepsLongTextsTabsAndLineBreaks)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    QString name;
    for (int i = 0; i < 12500; ++i)
        name += QStringLiteral("长名称商品");  // 62,500 characters
    // The texts are one with a tab and a line break, one of 32,768 digits, and one of 100,000
    // characters mixing Chinese and ASCII; each must come back unchanged after F2 and Return.
    const QString texts[] = {
        QStringLiteral("a\tb\nc"),
        QString(32768, QLatin1Char('9')),
        name + QString(37500, QLatin1Char('x')),  // 100,000 characters
    };
    for (const QString &t : texts) {
        m.setTextMatrix(2, 2, t);
        m.Select(2, 2);
        QTest::keyClick(&view, Qt::Key_F2);
        auto *line = qobject_cast<QLineEdit *>(view.editorWidget());
        ASSERT_NE(line, nullptr);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_FALSE(view.isEditing());
        // Lengths are compared first, so a failure prints two numbers. The equality check uses
        // EXPECT_TRUE so that gtest never prints strings of this size.
        EXPECT_EQ(m.TextMatrix(2, 2).size(), t.size());
        EXPECT_TRUE(m.TextMatrix(2, 2) == t);
    }
    // A list cell that takes typing keeps a long text too.
    m.setColComboList(3, QStringLiteral("|甲|乙"));
    m.setTextMatrix(2, 3, name);
    m.Select(2, 3);
    QTest::keyClick(&view, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(view.editorWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    combo->lineEdit()->setText(name);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(m.TextMatrix(2, 3).size(), name.size());
}

// Items read "#value;text": the cell stores the value and shows the text. A stored 4 therefore
// reads as its item's text, and picking the third item stores 9.
TEST_F(GridViewTest, AListCellStoresTheValueAndShowsTheText)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    m.setColComboList(2, QStringLiteral("#5;中 下|#4;中 中|#9;默认"));
    m.setTextMatrix(1, 2, QStringLiteral("4"));
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("中 中"));
    int edits = 0;
    QObject::connect(&view, &GridView::AfterEdit, [&](int, int) { ++edits; });

    click(1, 2);
    QTest::keyClick(&view, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(view.editorWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("中 中"));
    // Down moves to the next item without closing the editor; Return then commits that item.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(view.isEditing());
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(m.TextMatrix(1, 2), QStringLiteral("9"));
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("默认"));
    EXPECT_EQ(edits, 1);

    // A click on the current list cell opens the list; picking an item stores it.
    click(1, 2);
    combo = qobject_cast<QComboBox *>(view.editorWidget());
    ASSERT_NE(combo, nullptr);
    // Emitting activated acts as the user picking the first item in the open list, which stores 5
    // and closes the editor at once.
    emit combo->activated(0);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(m.TextMatrix(1, 2), QStringLiteral("5"));
    EXPECT_EQ(edits, 2);

    // The current cell's own list, set while the cell becomes current, wins
    // over the column's; its plain items are stored as they read.
    QObject::connect(&view, &GridView::AfterRowColChange, [&](int, int, int r, int c) {
        if (r == 3 && c == 2)
            m.setComboList(QStringLiteral("True|False"));
    });
    click(3, 2);
    QTest::keyClick(&view, Qt::Key_F2);
    combo = qobject_cast<QComboBox *>(view.editorWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(m.TextMatrix(3, 2), QStringLiteral("False"));
    // Typing on a list cell opens the list at the first item starting so.
    type(&view, QStringLiteral("T"));
    combo = qobject_cast<QComboBox *>(view.editorWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("True"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(m.TextMatrix(3, 2), QStringLiteral("True"));

    // A list that starts with "|" takes typing: an item's text stands for its
    // value, any other text is stored as typed.
    m.setColComboList(4, QStringLiteral("|#1;甲|#2;乙"));
    struct Typed {
        const char *text, *stored;
    } typed[] = {{"乙", "2"}, {"丙", "丙"}};
    for (const Typed &k : typed) {
        click(5, 4);
        QTest::keyClick(&view, Qt::Key_F2);
        combo = qobject_cast<QComboBox *>(view.editorWidget());
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
        // Cleared first, so only the typed text is judged.
        combo->lineEdit()->clear();
        type(combo->lineEdit(), QString::fromUtf8(k.text));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(view.isEditing());
        EXPECT_EQ(m.TextMatrix(5, 4), QString::fromUtf8(k.stored));
    }
}

// Column 3 is a check-box column, and one click toggles a cell. Numeric texts stay numeric: "0"
// becomes -1, and both "1" and "-1" become 0. Word texts stay words, and an empty cell becomes
// True. Each case uses its own row, 1 to 6.
TEST_F(GridViewTest, ACheckBoxCellTogglesAndKeepsItsKindOfText)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    m.setColDataType(3, grid::DTBoolean);
    struct Case {
        const char *before, *after;
    } cases[] = {{"0", "-1"}, {"1", "0"}, {"-1", "0"}, {"True", "False"}, {"False", "True"}, {"", "True"}};
    int row = 1;
    for (const Case &k : cases) {
        m.setTextMatrix(row, 3, QString::fromUtf8(k.before));
        click(row, 3);
        EXPECT_EQ(m.TextMatrix(row, 3), QString::fromUtf8(k.after)) << k.before;
        ++row;
    }
    // Space toggles the current check cell; a cancelled BeforeEdit keeps it.
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(m.TextMatrix(6, 3), QStringLiteral("False"));
    // From here every BeforeEdit is refused, so the click leaves (1, 3) at its -1.
    QObject::connect(&view, &GridView::BeforeEdit, [](int, int, bool &cancel) { cancel = true; });
    click(1, 3);
    EXPECT_EQ(m.TextMatrix(1, 3), QStringLiteral("-1"));
    // The refusing handler stays connected, and with EditNone too the cell (2, 3) keeps its 0.
    m.setEditable(grid::EditNone);
    click(2, 3);
    EXPECT_EQ(m.TextMatrix(2, 3), QStringLiteral("0"));
}

// With ExMove, a header dragged from column 1 to column 3 takes its texts, width and key along.
// Columns 2 and 3 close up to the left, so H2 now heads column 1.
TEST_F(GridViewTest, DraggingAHeaderMovesTheColumnWithItsSettings)
{
    GridModel &m = view.model();
    m.setExplorerBar(grid::ExMove);
    m.setColWidth(1, 1200);
    m.setColKey(1, QStringLiteral("first"));
    std::vector<std::pair<int, int>> moved;
    QObject::connect(&view, &GridView::AfterMoveColumn, [&](int c, int p) { moved.push_back({c, p}); });
    int sorts = 0;
    QObject::connect(&view, &GridView::AfterSort, [&](int, int) { ++sorts; });

    std::vector<int> moveButtons, upButtons;
    QObject::connect(&view, &GridView::MouseMove, [&](int16_t b, int16_t, float, float) { moveButtons.push_back(b); });
    QObject::connect(&view, &GridView::MouseUp, [&](int16_t b, int16_t, float, float) { upButtons.push_back(b); });
    drag(centre(0, 1), centre(0, 3));
    // The four moves of drag each raise MouseMove with button 1 held, and the release raises
    // MouseUp once.
    EXPECT_EQ(moveButtons, std::vector<int>(4, 1));  // moves report the button held
    EXPECT_EQ(upButtons, std::vector<int>{1});
    EXPECT_EQ(m.TextMatrix(0, 3), QStringLiteral("H1"));
    EXPECT_EQ(m.TextMatrix(5, 3), QStringLiteral("R5C1"));
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("H2"));
    EXPECT_EQ(m.ColWidth(3), 1200);
    EXPECT_EQ(m.ColKey(3), QStringLiteral("first"));
    // AfterMoveColumn gives the column moved and the position it went to.
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 3}}));

    // A click without a drag does not sort unless the explorer bar says so.
    click(0, 2);
    EXPECT_EQ(sorts, 0);
    // Without the explorer bar a header drag moves nothing.
    m.setExplorerBar(grid::ExNone);
    // With ExNone the same drag leaves H2 at column 1 and raises no AfterMoveColumn.
    drag(centre(0, 1), centre(0, 4));
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("H2"));
    EXPECT_EQ(moved.size(), 1u);
}

TEST_F(GridViewTest, AHeaderClickSortsWhereTheExplorerBarAsks)
{
    GridModel &m = view.model();
    m.setExplorerBar(grid::ExSortAndMove);
    // Seven values mixing numbers, Latin letters and Chinese go into rows 1 to 7 of column 2.
    const QStringList values = {"10", "9", "b", "A", "100", "张三", "2"};
    for (int r = 1; r < m.Rows(); ++r)
        m.setTextMatrix(r, 2, values.at(r - 1));
    std::vector<std::pair<int, int>> sorted;
    QObject::connect(&view, &GridView::AfterSort, [&](int c, int o) { sorted.push_back({c, o}); });
    int rowColChanges = 0;
    QObject::connect(&view, &GridView::AfterRowColChange, [&](int, int, int, int) { ++rowColChanges; });
    auto column = [&] {
        QStringList out;
        for (int r = 1; r < m.Rows(); ++r)
            out << m.TextMatrix(r, 2);
        return out;
    };
    click(0, 2);
    ASSERT_EQ(sorted.size(), 1u);
    // AfterSort passes the column and the order used; the first click sorts ascending.
    EXPECT_EQ(sorted.back(), std::make_pair(2, int(grid::SortGenericAscending)));
    // Numbers by value before texts; the rows move as a whole.
    EXPECT_EQ(column().mid(0, 4), QStringList({"2", "9", "10", "100"}));
    for (int r = 1; r < m.Rows(); ++r)
        EXPECT_EQ(m.TextMatrix(r, 1).mid(0, 1), QStringLiteral("R"));
    click(0, 2);
    EXPECT_EQ(sorted.back(), std::make_pair(2, int(grid::SortGenericDescending)));
    // Descending puts the three texts first, so the numbers fill positions 3 to 6 of the seven:
    // 100, 10, 9, 2.
    EXPECT_EQ(column().mid(3, 4), QStringList({"100", "10", "9", "2"}));
    // The current cell stays where it was.
    EXPECT_EQ(rowColChanges, 0);
    EXPECT_EQ(m.Row(), 1);
    EXPECT_EQ(m.Col(), 1);

    // Without the sort flag a header click no longer sorts, and the count stays at the two sorts
    // already made.
    m.setExplorerBar(grid::ExMove);
    click(0, 2);
    EXPECT_EQ(sorted.size(), 2u);
}

TEST_F(GridViewTest, DraggingAHeaderLineResizesTheColumn)
{
    GridModel &m = view.model();
    m.setAllowUserResizing(grid::ResizeColumns);
    std::vector<std::pair<int, int>> resized;
    QObject::connect(&view, &GridView::AfterUserResize, [&](int r, int c) { resized.push_back({r, c}); });
    const QRect header = view.cellRect(0, 2);
    // The right border of header cell 2 is dragged 30 pixels. At 15 twips per pixel the width
    // grows from 960 to 960 + 450 = 1410 twips.
    drag(QPoint(header.right(), header.center().y()), QPoint(header.right() + 30, header.center().y()));
    EXPECT_EQ(m.ColWidth(2), 960 + 30 * 15);
    // AfterUserResize passes -1 as the row for a column resize, and -1 as the column for a row
    // resize.
    EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{-1, 2}}));

    // Rows resize at their lines in the fixed column where the setting allows.
    m.setAllowUserResizing(grid::ResizeBoth);
    const QRect side = view.cellRect(2, 0);
    // A drag of 10 pixels down from row 2's bottom line, in fixed column 0, adds 150 twips to the
    // 300 the row had, giving 450.
    drag(QPoint(side.center().x(), side.bottom()), QPoint(side.center().x(), side.bottom() + 10));
    EXPECT_EQ(m.RowHeight(2), 300 + 10 * 15);
    EXPECT_EQ(resized.back(), std::make_pair(2, -1));

    m.setAllowUserResizing(grid::ResizeNone);
    const QRect h3 = view.cellRect(0, 3);
    drag(QPoint(h3.right(), h3.center().y()), QPoint(h3.right() + 30, h3.center().y()));
    // With ResizeNone the same drag on column 3 leaves it at 960 twips.
    EXPECT_EQ(m.ColWidth(3), 960);
}

TEST_F(GridViewTest, KeysMoveTheCurrentCellOverHiddenRowsAndColumns)
{
    GridModel &m = view.model();
    // Row 3 and column 2 are hidden, so an arrow key that would land on them goes one further.
    // Page down from row 2 stops on row 7 because the whole grid fits in one page.
    m.setRowHidden(3, true);
    m.setColHidden(2, true);
    struct Case {
        const char *name;
        int fromRow, fromCol;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row, col;
    } cases[] = {
        {"down skips a hidden row", 2, 1, Qt::Key_Down, {}, 4, 1},
        {"up skips it too", 4, 1, Qt::Key_Up, {}, 2, 1},
        {"right skips a hidden column", 1, 1, Qt::Key_Right, {}, 1, 3},
        {"left stops at the first scrollable column", 1, 1, Qt::Key_Left, {}, 1, 1},
        {"up stops below the fixed rows", 1, 3, Qt::Key_Up, {}, 1, 3},
        {"down stops at the last row", 7, 1, Qt::Key_Down, {}, 7, 1},
        {"home goes to the first column", 5, 4, Qt::Key_Home, {}, 5, 1},
        {"end goes to the last column", 5, 1, Qt::Key_End, {}, 5, 4},
        {"ctrl+home goes to the first cell", 6, 4, Qt::Key_Home, Qt::ControlModifier, 1, 1},
        {"ctrl+end goes to the last cell", 1, 1, Qt::Key_End, Qt::ControlModifier, 7, 4},
        {"page down stops at the last row", 2, 1, Qt::Key_PageDown, {}, 7, 1},
    };
    for (const Case &k : cases) {
        m.Select(k.fromRow, k.fromCol);
        QTest::keyClick(&view, k.key, k.mods);
        EXPECT_EQ(m.Row(), k.row) << k.name;
        EXPECT_EQ(m.Col(), k.col) << k.name;
        // RowSel is checked too, since a plain key collapses the selection onto the new cell.
        EXPECT_EQ(m.RowSel(), k.row) << k.name;
    }
    // Shift extends the selection from the current cell.
    m.Select(2, 1);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(std::vector<int>({m.Row(), m.Col(), m.RowSel(), m.ColSel()}), std::vector<int>({2, 1, 4, 3}));
}

// Page and Home/End keys never make a hidden or zero-sized cell current, and
// where every row or column is hidden they leave the current cell alone.
TEST_F(GridViewTest, PageAndHomeEndKeysStopOnShownCellsOnly)
{
    GridModel &m = view.model();
    struct Case {
        const char *name;
        std::vector<int> hiddenRows, zeroRows, hiddenCols, zeroCols;
        int fromRow, fromCol;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row, col;
    } cases[] = {
        {"page down past a hidden last row", {7}, {6}, {}, {}, 2, 1, Qt::Key_PageDown, {}, 5, 1},
        {"page up onto hidden first rows", {1}, {2}, {}, {}, 6, 1, Qt::Key_PageUp, {}, 3, 1},
        {"ctrl+end with hidden last rows", {7}, {6}, {}, {}, 1, 1, Qt::Key_End, Qt::ControlModifier, 5, 4},
        {"end with zero-wide last columns", {}, {}, {4}, {3}, 1, 1, Qt::Key_End, {}, 1, 2},
        {"home with a zero-wide first column", {}, {}, {}, {1}, 1, 4, Qt::Key_Home, {}, 1, 2},
        {"end with every column hidden", {}, {}, {1, 2}, {3, 4}, 3, 2, Qt::Key_End, {}, 3, 2},
        {"home with every column hidden", {}, {}, {1, 2}, {3, 4}, 3, 2, Qt::Key_Home, {}, 3, 2},
        {"ctrl+end with every row hidden", {1, 2, 3, 4}, {5, 6, 7}, {}, {}, 3, 2, Qt::Key_End, Qt::ControlModifier, 3, 4},
        {"ctrl+home with every row hidden", {1, 2, 3, 4}, {5, 6, 7}, {}, {}, 3, 2, Qt::Key_Home, Qt::ControlModifier, 3, 1},
        {"page down with every row hidden", {1, 2, 3, 4}, {5, 6, 7}, {}, {}, 3, 2, Qt::Key_PageDown, {}, 3, 2},
    };
    for (const Case &k : cases) {
        // Each case first resets every scrollable row and column, so hidden flags and zero sizes
        // from the case before never carry over. A size of 0 empties a row or column without
        // hiding it.
        for (int r = 1; r < m.Rows(); ++r) {
            m.setRowHidden(r, std::count(k.hiddenRows.begin(), k.hiddenRows.end(), r) > 0);
            m.setRowHeight(r, std::count(k.zeroRows.begin(), k.zeroRows.end(), r) ? 0 : -1);
        }
        for (int c = 1; c < m.Cols(); ++c) {
            m.setColHidden(c, std::count(k.hiddenCols.begin(), k.hiddenCols.end(), c) > 0);
            m.setColWidth(c, std::count(k.zeroCols.begin(), k.zeroCols.end(), c) ? 0 : -1);
        }
        // A case may start on a hidden cell, as (3, 2) is where every row or column is hidden. The
        // key must then leave that axis alone: Ctrl+End still moves the column to 4, but not the
        // row.
        m.Select(k.fromRow, k.fromCol);
        QTest::keyClick(&view, k.key, k.mods);
        EXPECT_EQ(std::make_pair(m.Row(), m.Col()), std::make_pair(k.row, k.col)) << k.name;
        EXPECT_EQ(std::make_pair(m.RowSel(), m.ColSel()), std::make_pair(k.row, k.col)) << k.name;
    }
}

// With RowMoving off, dragging row 2's fixed-column cell to row 5 moves nothing.
TEST_F(GridViewTest, RowsMoveByDraggingWhenRowMovingIsOn)
{
    GridModel &m = view.model();
    m.setRowData(2, QStringLiteral("key2"));
    drag(centre(2, 0), centre(5, 0));
    EXPECT_EQ(m.TextMatrix(2, 1), QStringLiteral("R2C1"));  // off: nothing moves

    // Once RowMoving is on, row 2 goes to 5 with its row data, rows 3 to 5 move up one, and the
    // moved row becomes current.
    view.setRowMoving(true);
    drag(centre(2, 0), centre(5, 0));
    EXPECT_EQ(m.TextMatrix(5, 1), QStringLiteral("R2C1"));
    EXPECT_EQ(m.TextMatrix(2, 1), QStringLiteral("R3C1"));
    EXPECT_EQ(m.RowData(5).asString(), QStringLiteral("key2"));
    EXPECT_EQ(m.Row(), 5);  // the host finds the moved row as the current one
    // A click without a drag on the fixed-column cell of row 3 still makes row 3 current.
    click(3, 0);
    EXPECT_EQ(m.Row(), 3);
    // Fixed rows do not move.
    drag(centre(0, 0), centre(4, 0));
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("H1"));
}

// RowMoving stays off here; the BeforeMouseDown handler starts a row drag itself by calling
// DragRow for any scrollable row pressed. DragRow returns true at once, and AfterRowMove(from, to)
// arrives with the release.
TEST_F(GridViewTest, DragRowLetsAHandlerDragARowFromAnyCellAndAfterRowMoveTellsWhereItWent)
{
    GridModel &m = view.model();
    m.setRowData(2, QStringLiteral("key2"));
    std::vector<std::pair<int, int>> moves;
    std::vector<bool> started;
    QObject::connect(&view, &GridView::BeforeMouseDown, [&](int16_t button, int16_t, float, float, bool &) {
        if (button == 1 && view.MouseRow() >= m.FixedRows())
            started.push_back(view.DragRow(view.MouseRow(), QCursor(Qt::ClosedHandCursor)));
    });
    QObject::connect(&view, &GridView::AfterRowMove, [&](int from, int to) { moves.emplace_back(from, to); });
    // The user presses in a scrollable cell (RowMoving is off), drags and
    // lets go; DragRow returned at once, the drop comes with the release.
    drag(centre(2, 2), centre(5, 2));
    ASSERT_EQ(started, std::vector<bool>{true});
    ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_EQ(m.TextMatrix(5, 1), QStringLiteral("R2C1"));
    EXPECT_EQ(m.RowData(5).asString(), QStringLiteral("key2"));
    EXPECT_EQ(m.Row(), 5);
    // Released where it was pressed, on a fixed row, or outside the rows:
    // nothing moves, and the host still hears of the end.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(3, 2));
    drag(centre(3, 2), centre(0, 2));
    drag(centre(3, 2), QPoint(centre(3, 2).x(), view.viewport()->height() - 2));
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 5}, {3, 3}, {3, 3}, {3, 3}}));
    // After the first move row 3 holds what was row 4, and the three drags left it there.
    EXPECT_EQ(m.TextMatrix(3, 1), QStringLiteral("R4C1"));
    // The grid is hidden while the button is held (its window closes): the
    // drag ends where it began.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(4, 2));
    view.hide();
    EXPECT_EQ(moves.back(), (std::pair<int, int>{4, 4}));
    view.show();
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(4, 2));
    EXPECT_EQ(moves.size(), 5u);
    // With no button down nothing starts.
    EXPECT_FALSE(view.DragRow(4));
    EXPECT_THROW(view.DragRow(99), vb::Error);
}

// Each handler appends its name. The four move events give four "move" entries, which std::unique
// collapses into one. Because MouseDown calls DragRow, the release also brings AfterRowMove,
// before MouseUp and Click.
TEST_F(GridViewTest, EventsComeInTheUsersOrderAndMouseRowIsSetForMouseDown)
{
    std::vector<std::string> seen;
    int rowInMouseDown = -1, colInMouseDown = -1;
    QObject::connect(&view, &GridView::BeforeMouseDown, [&](int16_t, int16_t, float, float, bool &) { seen.push_back("before"); });
    QObject::connect(&view, &GridView::MouseDown, [&](int16_t, int16_t, float, float) {
        seen.push_back("down");
        rowInMouseDown = view.MouseRow();
        colInMouseDown = view.MouseCol();
        view.DragRow(view.MouseRow());
    });
    QObject::connect(&view, &GridView::MouseMove, [&](int16_t b, int16_t, float, float) {
        // Moves with no button held are left out.
        if (b) seen.push_back("move");
    });
    QObject::connect(&view, &GridView::AfterRowMove, [&](int, int) { seen.push_back("rowmove"); });
    QObject::connect(&view, &GridView::MouseUp, [&](int16_t, int16_t, float, float) { seen.push_back("up"); });
    QObject::connect(&view, &GridView::Click, [&] { seen.push_back("click"); });
    drag(centre(3, 1), centre(3, 2));
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "down", "move", "rowmove", "up", "click"}));
    // MouseRow and MouseCol already name the pressed cell (3, 1) while MouseDown runs.
    EXPECT_EQ(rowInMouseDown, 3);
    EXPECT_EQ(colInMouseDown, 1);
}

TEST_F(GridViewTest, AHandlerThatDeletesTheViewEndsTheHandlingSafely)
{
    // Run under the address sanitizer, a use of the freed view shows here.
    for (int when = 0; when < 4; ++when) {
        SCOPED_TRACE(when);
        auto *v = new GridView;
        v->resize(300, 200);
        v->model().setRows(6);
        v->model().setCols(3);
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        // The QPointer turns null once the view is deleted, so the loop and the release below stop
        // sending to it. kill deletes through it, so a second call deletes a null pointer, which
        // does nothing.
        QPointer<GridView> alive(v);
        auto kill = [&] { delete alive.data(); };
        switch (when) {
        case 0: QObject::connect(v, &GridView::MouseDown, kill); break;
        case 1: QObject::connect(v, &GridView::BeforeMouseDown, kill); break;
        case 2:  // during a drag: on its first move
            // These lambdas are connected to v itself, so Qt drops the connections when v is
            // destroyed.
            QObject::connect(v, &GridView::MouseDown, [v] { v->DragRow(2); });
            QObject::connect(v, &GridView::MouseMove, [&](int16_t b, int16_t, float, float) {
                if (b) kill();
            });
            break;
        default:  // at the drop
            QObject::connect(v, &GridView::MouseDown, [v] { v->DragRow(2); });
            QObject::connect(v, &GridView::AfterRowMove, kill);
            break;
        }
        const QPoint from = v->cellRect(2, 1).center(), to = v->cellRect(4, 1).center();
        QWidget *vp = v->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // Up to three moves, each a third of the way from row 2 to row 4 in column 1; the loop
        // stops as soon as the view is gone.
        for (int i = 1; alive && i <= 3; ++i) {
            const QPoint p = from + (to - from) * i / 3;
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        // Released only if the view survived the moves; in case 3 this release brings the drop
        // that deletes it.
        if (alive) QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        EXPECT_FALSE(alive);
        // Deletes the view if a case left it alive; otherwise this deletes null.
        delete alive.data();
    }
}

// A form going while a cell is being edited: its window's destruction takes
// the focus from the editor, which then commits nothing (the host's handlers
// may use what went before the window); leaving the editor commits.
TEST(GridViewTeardown, AFormGoingWithAnEditOpenTellsTheHostNothing)
{
    // The view and a second line edit are children of one top-level window. Moving focus to the
    // line edit takes it from the editor, and destroying the window destroys both.
    auto window = std::make_unique<QWidget>();
    window->resize(460, 300);
    auto *view = new GridView(window.get());
    view->setGeometry(0, 0, 420, 260);
    auto *other = new QLineEdit(window.get());
    other->setGeometry(425, 270, 30, 24);
    GridModel &m = view->model();
    m.setRows(6);
    m.setCols(3);
    m.setEditable(grid::EditKbdMouse);
    std::vector<std::pair<int, int>> edited;
    QObject::connect(view, &GridView::AfterEdit, [&edited](int r, int c) { edited.push_back({r, c}); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Clicks column 1 of row r, opens the editor with F2, and types x into whatever has focus,
    // which is the open editor.
    auto edit = [&](int r) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(r, 1).center());
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(view->isEditing());
        QTest::keyClicks(QApplication::focusWidget(), "x");
    };
    edit(2);
    // Moving focus to the other line edit commits the edit, raising AfterEdit for (2, 1).
    other->setFocus();
    EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{2, 1}}));
    edited.clear();
    edit(3);
    // The window is destroyed here, while edited still exists and before the check; the open edit
    // on row 3 must raise no AfterEdit.
    window.reset();
    EXPECT_TRUE(edited.empty());
}

// With (2, 2) current, a right click on its list cell opens no editor. A right press at (3, 3) and
// release at (5, 4) leave the current cell and the selection on row 2; only MouseRow follows the
// pointer.
TEST_F(GridViewTest, ARightButtonPressStartsNoEditAndNoSelection)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    m.setColComboList(2, QStringLiteral("a|b"));
    click(2, 2);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centre(2, 2));
    EXPECT_FALSE(view.isEditing());
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, centre(3, 3));
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, centre(5, 4));
    EXPECT_EQ(m.Row(), 2);
    EXPECT_EQ(m.RowSel(), 2);
    EXPECT_EQ(view.MouseRow(), 5);
}

TEST_F(GridViewTest, BeforeScrollComesForTheWheelTheKeysAndTheScrollBar)
{
    GridModel &m = view.model();
    // With 200 rows there is room to scroll. A wheel notch down (angle delta -120), PageDown after
    // a click on the top shown row, and a scroll bar moved by three from code each raise
    // BeforeScroll once.
    m.setRows(200);
    int scrolls = 0;
    QObject::connect(&view, &GridView::BeforeScroll, [&](int, int, int, int, bool &) { ++scrolls; });
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(scrolls, 1);
    click(view.TopRow(), 1);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(scrolls, 2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 3);
    EXPECT_EQ(scrolls, 3);
}

// The grid's fore colour is blue. Cell (2, 2) gets its own fore colour 0 and must paint black,
// while (3, 2), with no colour of its own, keeps the grid's blue. Both cells hold solid block
// characters, so much of each cell's inside is ink.
TEST_F(GridViewTest, ColourZeroOnABlueGridPaintsBlack)
{
    GridModel &m = view.model();
    m.setForeColor(automation::RGB(0, 0, 255));
    m.setTextMatrix(2, 2, QStringLiteral("██████"));
    m.setTextMatrix(3, 2, QStringLiteral("██████"));
    m.setCell(grid::CpForeColor, 2, 2, 0);
    // HighLight 0 keeps the selection colour off the cells checked.
    m.setHighLight(0);
    QApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    auto inks = [&](int r) {
        std::set<QRgb> colours;
        // The rectangle is inset 4 pixels at the sides and 2 at top and bottom, to keep the grid
        // lines out of the colours gathered.
        const QRect rect = view.cellRect(r, 2).adjusted(4, 2, -4, -2);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) colours.insert(shot.pixel(x, y) & 0xFFFFFF);
        return colours;
    };
    EXPECT_TRUE(inks(2).count(0x000000));   // black text of its own
    EXPECT_FALSE(inks(2).count(0x0000FF));
    EXPECT_TRUE(inks(3).count(0x0000FF));   // the grid's blue
}

TEST_F(GridViewTest, AHundredThousandRowsScrollAndBeforeScrollCanStopIt)
{
    GridModel &m = view.model();
    // The header row plus rows 1 to 100000 are filled with their own numbers while redraw is off.
    // Redraw goes back on before the checks.
    m.setRedraw(0);
    m.setRows(100001);
    for (int r = 1; r < m.Rows(); ++r)
        m.setTextMatrix(r, 1, QString::number(r));
    m.setRedraw(1);
    std::vector<std::vector<int>> scrolls;
    bool refuse = false;
    QObject::connect(&view, &GridView::BeforeScroll, [&](int t0, int l0, int t1, int l1, bool &cancel) {
        scrolls.push_back({t0, l0, t1, l1});
        cancel = refuse;
    });

    // The user drags the scroll bar to the middle.
    view.verticalScrollBar()->setValue(50000);
    EXPECT_EQ(view.TopRow(), 50000);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0], (std::vector<int>{1, 1, 50000, 1}));
    // Two rows below the top is row 50002, whose text is its own number.
    click(view.TopRow() + 2, 1);
    EXPECT_EQ(m.Row(), 50002);
    EXPECT_EQ(m.Text(), QStringLiteral("50002"));

    // Ctrl+End goes to the last row and brings it into sight.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(m.Row(), 100000);
    EXPECT_LE(view.TopRow(), 100000);
    EXPECT_GE(view.BottomRow(), 100000);
    EXPECT_FALSE(view.cellRect(100000, 1).isEmpty());
    QImage shot = view.grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // Selecting past the bottom edge scrolls on.
    view.setTopRow(1000);
    click(1001, 1);
    QWidget *vp = view.viewport();
    const QPoint start = centre(1001, 1);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // Three moves held below the viewport's bottom edge each scroll one row, taking TopRow from
    // 1000 to 1003. The release lands on the last shown row, so RowSel ends on BottomRow while Row
    // stays 1001.
    for (int i = 0; i < 3; ++i) {
        const QPoint below(start.x(), vp->height() + 5);
        QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(start.x(), vp->height() - 1));
    EXPECT_EQ(view.TopRow(), 1003);
    EXPECT_EQ(m.Row(), 1001);
    EXPECT_EQ(m.RowSel(), view.BottomRow());

    // With the handler refusing, moving the scroll bar to 10 changes nothing, and the scroll bar
    // is set back to the top row's value.
    refuse = true;
    const int top = view.TopRow();
    view.verticalScrollBar()->setValue(10);
    EXPECT_EQ(view.TopRow(), top);
    EXPECT_EQ(view.verticalScrollBar()->value(), top);

    // Scrolling from code asks too.
    refuse = false;
    // setTopRow asks BeforeScroll just as the scroll bar does, passing the old top and the new top
    // 400.
    view.setTopRow(400);
    EXPECT_EQ(view.TopRow(), 400);
    EXPECT_EQ(scrolls.back(), (std::vector<int>{top, 1, 400, 1}));
}

TEST_F(GridViewTest, AnOutlineButtonCollapsesItsRows)
{
    GridModel &m = view.model();
    // The outline buttons sit in fixed column 0, and row 2 is a subtotal at level 1 with row 3
    // under it. A press 6 pixels in from the cell's left edge hits the button: the first press
    // collapses row 2 and hides row 3, and the second opens it again.
    m.setOutlineBar(1);
    m.setOutlineCol(0);  // a fixed column, as an outline tree often sits
    m.setIsSubtotal(2, true);
    m.setRowOutlineLevel(2, 1);
    std::vector<std::pair<int, int>> collapses;
    QObject::connect(&view, &GridView::AfterCollapse, [&](int r, int s) { collapses.push_back({r, s}); });
    const QRect cell = view.cellRect(2, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 6, cell.center().y()));
    EXPECT_TRUE(m.IsCollapsed(2));
    EXPECT_TRUE(m.RowHidden(3));
    // AfterCollapse gives the row and its new state: 2 after collapsing, 0 after opening.
    EXPECT_EQ(collapses, (std::vector<std::pair<int, int>>{{2, 2}}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 6, cell.center().y()));
    EXPECT_FALSE(m.RowHidden(3));
    EXPECT_EQ(collapses.back(), std::make_pair(2, 0));
}

TEST_F(GridViewTest, BeforeMouseDownCanKeepTheGridFromHandlingAPress)
{
    GridModel &m = view.model();
    // As the column design grid does: a press on a row paints it red, and a
    // press on column 3 is the host's alone.
    QObject::connect(&view, &GridView::BeforeMouseDown, [&](int16_t button, int16_t, float, float, bool &cancel) {
        // Any left press on a scrollable row paints that row's scrollable cells red, and a press
        // in column 3 sets cancel.
        if (button == 1 && view.MouseRow() >= m.FixedRows())
            m.setCell(grid::CpBackColor, view.MouseRow(), m.FixedCols(), view.MouseRow(), m.Cols() - 1,
                      int32_t(automation::RGB(255, 0, 0)));
        cancel = view.MouseCol() == 3;
    });
    int downs = 0;
    QObject::connect(&view, &GridView::MouseDown, [&](int16_t, int16_t, float, float) { ++downs; });
    click(2, 3);
    // The cancelled press on (2, 3) leaves the current row at 1, yet MouseDown is still raised
    // once and row 2 is still painted.
    EXPECT_EQ(m.Row(), 1);
    EXPECT_EQ(downs, 1);
    click(4, 2);
    EXPECT_EQ(m.Row(), 4);
    QApplication::processEvents();
    const QImage cells = view.viewport()->grab().toImage();
    // Row 2 was painted by the cancelled press; the pixel 4 below the centre of (2, 1) shows it.
    EXPECT_EQ(cells.pixelColor(view.cellRect(2, 1).center() + QPoint(0, 4)), QColor(255, 0, 0));
}

TEST_F(GridViewTest, TheSelectionShowsAsHighLightAsks)
{
    GridModel &m = view.model();
    const QColor sel = automation::toQColor(m.BackColorSel());
    const QColor plain = automation::toQColor(m.BackColor());
    auto colourOf = [&](int r, int c) {
        // Lets the pending repaint run before the viewport is grabbed.
        QApplication::processEvents();
        return view.viewport()->grab().toImage().pixelColor(view.cellRect(r, c).topLeft() + QPoint(3, 3));
    };
    struct Case {
        const char *name;
        int highLight, mode;
        QColor current, inside, outside;
    } cases[] = {
        {"always: the selection but the current cell", 1, grid::SelFree, plain, sel, plain},
        {"never", 0, grid::SelFree, plain, plain, plain},
        {"by row: whole rows, the current cell too", 1, grid::SelByRow, sel, sel, sel},
    };
    for (const Case &k : cases) {
        m.setHighLight(k.highLight);
        m.setSelectionMode(k.mode);
        // (1, 1) becomes current, and the selection covers rows 1 and 2 in columns 1 to 3. (2, 4)
        // lies outside those columns but within the rows, so only the by-row case colours it; (4,
        // 2) lies outside in every case.
        m.Select(1, 1, 2, 3);
        EXPECT_EQ(colourOf(1, 1), k.current) << k.name;
        EXPECT_EQ(colourOf(2, 2), k.inside) << k.name;
        EXPECT_EQ(colourOf(2, 4), k.outside) << k.name;
        EXPECT_EQ(colourOf(4, 2), plain) << k.name;
    }
}

TEST_F(GridViewTest, WithRedrawOffChangesWaitForRedrawOn)
{
    GridModel &m = view.model();
    // Paints still pending from showing the window are handled before counting starts.
    QApplication::processEvents();
    struct Counter : QObject {
        int paints = 0;
        // Counts paint events reaching the viewport and returns false, so each paint still
        // happens.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    view.viewport()->installEventFilter(&counter);
    m.setRedraw(0);
    for (int r = 1; r < m.Rows(); ++r)
        m.setTextMatrix(r, 1, QStringLiteral("x"));
    m.setColWidth(2, 2000);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    m.setRedraw(1);
    QApplication::processEvents();
    // Turning redraw on brings exactly one paint for all the changes. 2000 twips at 15 twips per
    // pixel is 133 pixels by integer division.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(view.cellRect(1, 2).width(), 2000 / 15);
}

TEST_F(GridViewTest, GridsWithoutScrollableCellsPaintAndTakeInputQuietly)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    m.setExplorerBar(grid::ExSortAndMove);
    struct Case {
        int rows, cols, fixedRows, fixedCols;
    } cases[] = {{1, 5, 1, 1}, {8, 1, 1, 1}, {0, 5, 0, 0}, {8, 0, 0, 0}, {0, 0, 0, 0}};
    // No case has a scrollable cell: a single row that is fixed, a single column that is fixed, no
    // rows, no columns, or neither. Clicks, Down, F2 and a typed a must open no editor, and
    // TearDown fails the test if anything was reported.
    for (const Case &k : cases) {
        // Fixed counts go to 0 before the sizes change and are set again afterwards, so no row or
        // column count is ever set below a fixed count left from the case before.
        m.setFixedRows(0);
        m.setFixedCols(0);
        m.setRows(k.rows);
        m.setCols(k.cols);
        m.setFixedRows(k.fixedRows);
        m.setFixedCols(k.fixedCols);
        EXPECT_FALSE(view.viewport()->grab().isNull());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 30));
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_F2);
        type(&view, QStringLiteral("a"));
        EXPECT_FALSE(view.isEditing()) << k.rows << "x" << k.cols;
    }
}

TEST_F(GridViewTest, AnErrorInAHostHandlerStaysInTheGrid)
{
    // The MouseDown handler throws vb::Error. The grid still makes (2, 2) current and hands the
    // error to the forms error reporter, whose single description is checked.
    QObject::connect(&view, &GridView::MouseDown,
                     [](int16_t, int16_t, float, float) { throw vb::Error(5, QStringLiteral("宿主出错")); });
    click(2, 2);
    EXPECT_EQ(view.model().Row(), 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("宿主出错"));
    // Cleared so that TearDown, which fails on any reported error, passes.
    errors.clear();
}

TEST_F(GridViewTest, AStyledGridLooksRight)
{
    // A priced list is painted with merged labels, wrapped text, a currency format, a check-box
    // column, a pale yellow total row, a framed block and one red italic cell. It is saved as
    // grid_view.png to be looked at and checked at a few pixels.
    GridModel &m = view.model();
    view.resize(520, 230);
    m.setRows(6);
    m.setCols(5);
    m.setFixedCols(0);
    const QStringList heads = {"商品", "数量", "单价", "金额", "已审"};
    for (int c = 0; c < 5; ++c)
        m.setTextMatrix(0, c, heads.at(c));
    m.setColWidth(0, 1800);
    m.setColFormat(3, QStringLiteral("￥###,0.00"));
    m.setColDataType(4, grid::DTBoolean);
    const char *rows[][5] = {{"螺丝 M6", "120", "0.35", "42", "True"},
                             {"螺丝 M6", "80", "0.35", "28", "False"},
                             {"垫圈（大号，镀锌处理，长名称换行）", "1000", "0.05", "50", "-1"},
                             {"合计", "合计", "合计", "120", "0"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            m.setTextMatrix(r + 1, c, QString::fromUtf8(rows[r][c]));
    m.setMergeCells(grid::MergeFree);
    // Column 0 joins equal texts, so the two "螺丝 M6" cells in rows 1 and 2 become one, and the
    // flagged row 4 joins its three "合计" cells.
    m.setMergeCol(0, true);
    m.setMergeRow(4, true);
    m.setWordWrap(true);
    // With word wrap and row-height autosizing over columns 0 to 4, the long name in row 3 needs a
    // taller row.
    m.setAutoSizeMode(grid::AutoSizeRowHeight);
    m.AutoSize(0, 4);
    EXPECT_GT(m.RowHeight(3), m.RowHeight(2));  // the long name wraps onto more lines
    m.Select(4, 0, 4, 4);
    // The cell settings that follow reach the whole selection, row 4, as the pale yellow found in
    // (4, 3) confirms.
    m.setFillStyle(1);
    m.setCellFontBold(true);
    m.setCellBackColor(automation::RGB(255, 255, 200));
    m.Select(1, 1, 4, 3);
    // The frame goes round the selection of rows 1 to 4 and columns 1 to 3, in dark blue.
    m.CellBorder(automation::RGB(0, 0, 192), 2, 2, 2, 2, 1, 1);
    m.Select(2, 3);
    m.setCellForeColor(automation::RGB(200, 0, 0));
    m.setCellFontItalic(true);
    m.Select(1, 1);
    QApplication::processEvents();

    const QImage shot = view.grab().toImage();
    const QImage cells = view.viewport()->grab().toImage();
    // The image goes to the directory named by QEB_TEST_HOME, or to the current directory when
    // that is unset, and its path is printed.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("grid_view.png");
    ASSERT_TRUE(shot.save(out));
    std::cout << "grab: " << out.toStdString() << "\n";

    // Spot checks: the merged label's background spans both rows; the
    // subtotal row is pale yellow; the frame colour lies on the selection's rim.
    const QRect merged = view.cellRect(1, 0);
    EXPECT_EQ(merged, view.cellRect(2, 0));
    // The merged label is exactly as tall as rows 1 and 2 together.
    EXPECT_EQ(merged.height(), view.cellRect(1, 1).height() + view.cellRect(2, 1).height());
    const QRect total = view.cellRect(4, 1);
    EXPECT_EQ(total, view.cellRect(4, 0));  // "合计" merges across the flagged row
    const QPoint inTotal = view.cellRect(4, 3).topLeft() + QPoint(3, 3);
    EXPECT_EQ(cells.pixelColor(inTotal), QColor(255, 255, 200));
    const QRect framed = view.cellRect(1, 2);
    EXPECT_EQ(cells.pixelColor(QPoint(framed.center().x(), framed.top())), QColor(0, 0, 192));
    // An inner line of width 1 is one pixel: the cell beside it keeps its own colour.
    EXPECT_EQ(cells.pixelColor(QPoint(framed.left() - 1, framed.center().y())), QColor(0, 0, 192));
    EXPECT_EQ(cells.pixelColor(QPoint(framed.left(), framed.center().y())), QColor(255, 255, 255));
}

namespace {
TEST_F(GridViewTest, ANumberedListWithAStarShowsThatColumnInALinedUpDropDown)
{
    GridModel &m = view.model();
    m.setEditable(grid::EditKbdMouse);
    // Fields within an item are split by a tab. The "*1" in the first item makes field 1, the
    // text, what the cell shows for any stored value, so a stored 1 shows 日期格式.
    m.setColComboList(2, QStringLiteral("#0*1;0\t无格式|#1;1\t日期格式|#100;100\t其他"));
    m.setTextMatrix(2, 2, QStringLiteral("1"));
    EXPECT_EQ(m.displayText(2, 2), QStringLiteral("日期格式"));  // column 1 for every item, not only the first
    click(2, 2);
    click(2, 2);  // a second click on the current list cell opens it
    auto *combo = qobject_cast<QComboBox *>(view.editorWidget());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("日期格式"));
    // The open list is a QTreeView whose model has one column per field. Row 2, column 0 holds the
    // third item's first field, 100.
    auto *popup = qobject_cast<QTreeView *>(combo->view());
    ASSERT_TRUE(popup);
    EXPECT_EQ(combo->model()->columnCount(), 2);  // one column per field: they line up
    EXPECT_EQ(combo->model()->index(2, 0).data().toString(), QStringLiteral("100"));
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("grid_list.png");
    // The popup's window is saved as grid_list.png, in the same directory as grid_view.png.
    popup->window()->grab().save(out);
    // Closes the open list before the test ends.
    view.FinishEditing(true);
}
}  // namespace
