// The bar on screen (offscreen platform): the demo preview window with its
// command and status bands, the analysis panel docked under the preview,
// the designer's drop-down bands, the context menu and the customise dialog.
#include "DemoWindows.h"
#include "LocalizeTable.h"
#include "platform/forms/PopupMenu.h"
#include "platform/forms/Screen.h"
#include "platform/toolbar/CustomizeDialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFrame>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace toolbar;

namespace {

// Builds the path where a test saves a grab: the directory named by QEB_TEST_HOME, or the
// process's current directory when that variable is unset.
QString outPath(const QString &file)
{
    return QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath(file);
}

// The name of each tool a toolbar shows, "-" for a separator.
QStringList shownTools(QToolBar *tb)
{
    QStringList out;
    for (QAction *a : tb->actions()) {
        if (a->isSeparator()) {
            out << "-";
            continue;
        }
        QWidget *w = tb->widgetForAction(a);
        // A tool with a named widget goes by that widget's object name. An unnamed widget, or no
        // widget at all, falls back to the action's object name, so button tools and widget tools
        // both appear by their tool names.
        out << (w && !w->objectName().isEmpty() ? w->objectName() : a->objectName());
    }
    return out;
}

// The names of the tools a ToolClick spy saw.
QStringList clicked(const QSignalSpy &spy)
{
    QStringList out;
    // Reads the spy's recorded emissions in the order they arrived. The first argument holds a
    // Tool pointer, and value<Tool *>() only gets it back once Tool * is a registered metatype, as
    // SetUp and the standalone tests arrange.
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<Tool *>()->Name();
    return out;
}

// Gives the bar every row of the shared text table in order. Id 19 appears twice, so the later
// text is the one the bar keeps.
void localize(Bar &bar)
{
    for (const auto &[id, text] : demo::kLocalizeTable)
        bar.Localize(id, text);
}

// Each test gets a fresh preview window that is shown and exposed before the body runs. The window
// is destroyed with the fixture when the test ends, so no test sees another test's changes to the
// bands.
class ToolbarWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<Tool *>();
        win.show();
        // The body clicks at widget coordinates and reads geometry, so it needs a mapped window;
        // the ASSERT stops the test here if the window never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    }

    // These helpers look the band up by name on every call instead of keeping a reference.
    // widget() maps a tool of BandTop to the widget the bar built for it.
    Band &top() { return win.AB2->Bands("BandTop"); }
    Band &bott() { return win.AB2->Bands("BandBott"); }
    QWidget *widget(const QString &tool) { return win.AB2->widgetOf(top().Tools(tool)); }

    demo::PreviewWindow win;
};

}  // namespace

TEST_F(ToolbarWidget, ToolsShowInOrderWithTheirSeparators)
{
    // The expected order is the order of the window's tools, with "-" wherever a separator stands.
    EXPECT_EQ(shownTools(win.AB2->toolbarOf(top())),
              QStringList({"ToolPrint", "-", "ToolSet", "-", "ToolOne", "ToolMult", "-", "ToolZoomIn", "ToolZoomOut",
                           "ToolZoom", "-", "ToolFirst", "ToolPrev", "ToolPage", "ToolNext", "ToolLast", "-", "ToolPro",
                           "-", "ToolEXP", "ToolExpMain", "ToolSend"}));
    // Picture tools show their picture alone; the others their caption beside it.
    EXPECT_EQ(qobject_cast<QToolButton *>(widget("ToolOne"))->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // ToolOne shows its picture alone, while ToolPrint, a captioned tool, keeps its text beside
    // the icon.
    EXPECT_EQ(qobject_cast<QToolButton *>(widget("ToolPrint"))->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(widget("ToolZoomIn")->toolTip(), "缩小");
    EXPECT_EQ(qobject_cast<QComboBox *>(widget("ToolZoom"))->count(), 8);

    QToolBar *status = win.AB2->toolbarOf(bott());
    // The status band is docked along the bottom edge of the main window, below the client.
    EXPECT_EQ(win.AB2->toolBarArea(status), Qt::BottomToolBarArea);
    QStringList labels;
    // Every action of the status band is expected to be a label; another widget kind would make
    // the cast null and end the test. The empty strings are uncaptioned labels that sit between
    // the named fields.
    for (QAction *a : status->actions())
        labels << qobject_cast<QLabel *>(status->widgetForAction(a))->text();
    EXPECT_EQ(labels, QStringList({"打印机", "", "纸张", "", "页码", "", "日期", "2006-07-27",
                                   "如果视觉效果不理想,请尝试调整预览比例"}));
    // Setting the caption on the model updates the existing label at once; no RecalcLayout is
    // called before the check.
    bott().Tools("ToolPaper").setCaption("A4 210 x 297 mm");
    EXPECT_EQ(qobject_cast<QLabel *>(win.AB2->widgetOf(bott().Tools("ToolPaper")))->text(), "A4 210 x 297 mm");
}

TEST_F(ToolbarWidget, ClickingTheButtonsReportsTheirTools)
{
    QSignalSpy spy(win.AB2, &Bar::ToolClick);
    for (const char *name : {"ToolPrint", "ToolOne", "ToolZoomIn", "ToolNext", "ToolSend"})
        QTest::mouseClick(widget(name), Qt::LeftButton);
    // Each click gives exactly one ToolClick, in the order of the clicks, and each carries the
    // Tool the button belongs to.
    EXPECT_EQ(clicked(spy), QStringList({"ToolPrint", "ToolOne", "ToolZoomIn", "ToolNext", "ToolSend"}));
}

TEST_F(ToolbarWidget, ZoomComboReportsThePickAndConfirmedTypedText)
{
    // A pick from the list and a confirmed typed text both come through ComboSelChange. TextChange
    // must stay silent for a combo, as the last check of this test shows.
    QSignalSpy sel(win.AB2, &Bar::ComboSelChange);
    QSignalSpy text(win.AB2, &Bar::TextChange);
    auto *combo = qobject_cast<QComboBox *>(widget("ToolZoom"));
    Tool &zoom = top().Tools("ToolZoom");

    // The popup is opened and the test waits until its window is exposed, so visualRect gives a
    // point that is actually on screen.
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Row 6 is the seventh entry; the checks on Text and ListIndex that follow expect it to be 页宽.
    const QModelIndex pageWidth = list->model()->index(6, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(pageWidth).center());
    ASSERT_EQ(sel.count(), 1);
    EXPECT_EQ(sel.at(0).at(0).value<Tool *>(), &zoom);
    EXPECT_EQ(zoom.Text(), "页宽");
    EXPECT_EQ(zoom.ListIndex(), 6);

    // Typing sends nothing until the user confirms with Enter.
    QLineEdit *edit = combo->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "83%");
    EXPECT_EQ(sel.count(), 1);
    // Only Enter confirms the typed text: the count goes from one to two here and not while the
    // keys were typed.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(sel.count(), 2);
    EXPECT_EQ(zoom.Text(), "83%");
    // 83% is not an entry of the tool's list, so the model reports no list position.
    EXPECT_EQ(zoom.ListIndex(), -1);
    EXPECT_EQ(text.count(), 0);
}

TEST_F(ToolbarWidget, PageBoxReportsWhenTheUserConfirms)
{
    QSignalSpy spy(win.AB2, &Bar::TextChange);
    auto *page = qobject_cast<QLineEdit *>(widget("ToolPage"));
    // The text set by code here sends no notice, as a later test shows. It gives selectAll
    // something to replace.
    top().Tools("ToolPage").setText("1/5");
    page->setFocus();
    page->selectAll();
    QTest::keyClicks(page, "1");
    QTest::keyClicks(page, "2");  // "12" can be typed: no notice per keystroke
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    // The notice carries the tool itself, and its Text already holds the confirmed value.
    EXPECT_EQ(spy.at(0).at(0).value<Tool *>()->Text(), "12");

    // The window rewrites the box; leaving the box after typing confirms too.
    top().Tools("ToolPage").setText("5/5");
    // The window rewrote the box to 5/5; selectAll followed by one key leaves just "3", and moving
    // focus to the combo confirms it.
    page->selectAll();
    QTest::keyClicks(page, "3");
    widget("ToolZoom")->setFocus();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(top().Tools("ToolPage").Text(), "3");
    // Enter on an unchanged text is no change.
    QTest::keyClick(page, Qt::Key_Return);
    // The Enter sent after the focus-out finds the text still equal to the value last confirmed,
    // so no second notice comes.
    EXPECT_EQ(spy.count(), 2);
}

// A text typed and left in a box when its window is destroyed is not
// confirmed: the host's handler may belong to what went before the window.
TEST(ToolbarTeardown, ATextLeftInABoxOfAWindowGoingTellsTheHostNothing)
{
    // This test has no fixture, so it registers the type itself.
    qRegisterMetaType<Tool *>();
    for (const char *tool : {"ToolPage", "ToolZoom"}) {
        int heard = 0;
        // The window is created on the heap so it can be deleted while the box still holds focus
        // and an unconfirmed text.
        auto *win = new demo::PreviewWindow;
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
        // The window is activated so that setFocus really moves focus into the box; the hasFocus
        // ASSERT depends on this.
        win->activateWindow();
        QObject::connect(win->AB2, &Bar::TextChange, [&heard] { ++heard; });
        QObject::connect(win->AB2, &Bar::ComboSelChange, [&heard] { ++heard; });
        QWidget *box = win->AB2->widgetOf(win->AB2->Bands("BandTop").Tools(tool));
        // In a combo the keys go to its line edit, the widget that takes focus and holds the typed
        // text.
        QWidget *input = qobject_cast<QComboBox *>(box) ? qobject_cast<QComboBox *>(box)->lineEdit() : box;
        input->setFocus();
        QTest::keyClicks(input, "7");
        ASSERT_TRUE(input->hasFocus()) << tool;
        // Counting only from here leaves out what the combo says while typing, so only a notice
        // raised by the deletion would change the count.
        const int typing = heard;  // what a combo says as it is typed in is not the point
        delete win;
        EXPECT_EQ(heard, typing) << tool;
    }
    // The same text confirmed by the focus moving within a live window is heard.
    int heard = 0;
    // This part is the counterpart: the same keystroke in a live window, confirmed by the focus
    // moving to the zoom combo, gives exactly one TextChange.
    demo::PreviewWindow win;
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QObject::connect(win.AB2, &Bar::TextChange, [&heard] { ++heard; });
    QWidget *page = win.AB2->widgetOf(win.AB2->Bands("BandTop").Tools("ToolPage"));
    page->setFocus();
    QTest::keyClicks(page, "7");
    win.AB2->widgetOf(win.AB2->Bands("BandTop").Tools("ToolZoom"))->setFocus();
    EXPECT_EQ(heard, 1);
}

TEST_F(ToolbarWidget, ValuesSetByCodeSendNothingAndDisabledButtonsGreyOut)
{
    QSignalSpy clicks(win.AB2, &Bar::ToolClick);
    QSignalSpy sel(win.AB2, &Bar::ComboSelChange);
    QSignalSpy text(win.AB2, &Bar::TextChange);
    // This grab of the enabled button is the reference against which the disabled look is
    // compared.
    const QImage before = widget("ToolNext")->grab().toImage();

    // An off-list text and then a list entry are set, followed by the page box text; none of these
    // may send a notice.
    top().Tools("ToolZoom").setText("83%");
    top().Tools("ToolZoom").setText("页宽");
    top().Tools("ToolPage").setText("2/5");
    top().Tools("ToolNext").setEnabled(false);
    top().Tools("ToolLast").setEnabled(false);
    QTest::mouseClick(widget("ToolNext"), Qt::LeftButton);

    // The three spies are summed, so a click, a list pick or a text notice would each fail this
    // check.
    EXPECT_EQ(clicks.count() + sel.count() + text.count(), 0);
    EXPECT_EQ(qobject_cast<QComboBox *>(widget("ToolZoom"))->currentText(), "页宽");
    EXPECT_EQ(qobject_cast<QLineEdit *>(widget("ToolPage"))->text(), "2/5");
    EXPECT_FALSE(widget("ToolNext")->isEnabled());
    // Any difference in pixels counts; the test asserts only that the disabled button looks
    // different, not how it looks.
    EXPECT_NE(widget("ToolNext")->grab().toImage(), before);  // drawn greyed

    // Once re-enabled, the button clicks again. The spy holds only this click, which shows the
    // earlier click on the disabled button was swallowed.
    top().Tools("ToolNext").setEnabled(true);
    QTest::mouseClick(widget("ToolNext"), Qt::LeftButton);
    EXPECT_EQ(clicked(clicks), QStringList({"ToolNext"}));
}

TEST_F(ToolbarWidget, ATextLongerThanItsBoxShowsItsBeginning)
{
    // A box given its text by the program shows it from the first character,
    // so a long figure is never seen by its last digits alone.
    top().Tools("ToolZoom").setText("84.0364583333333%");
    // Both texts are wider than their boxes.
    top().Tools("ToolPage").setText("1234567/89012345");
    auto *zoom = qobject_cast<QComboBox *>(widget("ToolZoom"))->lineEdit();
    auto *page = qobject_cast<QLineEdit *>(widget("ToolPage"));
    EXPECT_EQ(zoom->text(), "84.0364583333333%");
    EXPECT_EQ(page->text(), "1234567/89012345");
    // A cursor at position 0 means each line edit is scrolled to its first character, not left at
    // the end of the text it was given.
    EXPECT_EQ(zoom->cursorPosition(), 0);
    EXPECT_EQ(page->cursorPosition(), 0);
    // The grab is saved so the clipped texts can be looked at; the ASSERT fails if the file cannot
    // be written.
    ASSERT_TRUE(win.grab().save(outPath("toolbar_long_texts.png")));
}

TEST_F(ToolbarWidget, PanelDocksUnderTheClientHiddenThenShown)
{
    // The panel lives on the stack. The QPointer becomes null if anything deletes it, and the last
    // check reads it after the band is hidden.
    demo::ProjectPanel panel;
    QPointer<QWidget> alive(&panel);
    // Called with false, the band starts hidden, as the checks below show.
    demo::dockForm(*win.AB2, panel, false, area::Bottom, 7, 0);
    win.AB2->RecalcLayout();
    Band &band = win.AB2->Bands("FmProject");
    QDockWidget *dock = win.AB2->dockOf(band);
    ASSERT_NE(dock, nullptr);
    // The docking step leaves the band with flag 2048 set and no other flag.
    EXPECT_EQ(band.Flags(), 2048);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(panel.isVisible());

    // Showing the panel needs the band to be visible and in an area, and then a RecalcLayout.
    band.setVisible(true);
    band.setDockingArea(area::Bottom);
    win.AB2->RecalcLayout();
    // The event loop turns once so the dock's layout settles before its geometry is read.
    QApplication::processEvents();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(win.AB2->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    const QRect client = win.VP->geometry();
    const QRect docked = dock->geometry();
    // The dock must lie between the preview's bottom edge and the status band, and be tall enough
    // to be useful.
    EXPECT_GE(docked.top(), client.bottom());  // under the preview
    EXPECT_LT(docked.bottom(), win.AB2->toolbarOf(bott())->geometry().top());  // above the status band
    EXPECT_GT(docked.height(), 100);

    // The panel's bar reports its client area and the grid fills it exactly.
    panel.ActiveBar->RecalcLayout();
    // The grid's rectangle is read through the same twips helpers as the client area, so the two
    // compare in one unit.
    const QRect grid(forms::twipsLeft(panel.VSFlexGrid1), forms::twipsTop(panel.VSFlexGrid1),
                     forms::twipsWidth(panel.VSFlexGrid1), forms::twipsHeight(panel.VSFlexGrid1));
    EXPECT_EQ(panel.lastClientArea, grid);
    // The client area covers the whole panel, because the panel's bar takes no room of its own.
    EXPECT_EQ(panel.lastClientArea, QRect(0, 0, forms::twipsWidth(&panel), forms::twipsHeight(&panel)));

    const QString shot = outPath("toolbar_preview.png");
    // The status captions and box texts are filled in so that the saved grab shows a full window.
    bott().Tools("ToolPrinter").setCaption("Print to PDF");
    bott().Tools("ToolPaper").setCaption("A4 210 x 297 mm");
    bott().Tools("ToolPCount").setCaption("第2页/共5页");
    top().Tools("ToolPage").setText("2/5");
    top().Tools("ToolZoom").setText("页宽");
    QApplication::processEvents();  // the status labels take their new widths
    ASSERT_TRUE(win.grab().save(shot));

    // Hiding the band hides the dock but keeps the panel: alive stays set.
    band.setVisible(false);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(alive);
}

TEST_F(ToolbarWidget, FormBandInAreaFourFloats)
{
    demo::ProjectPanel panel;
    panel.setCaption("选择系统模版");
    panel.setObjectName("FmPFile");
    // The panel is docked hidden into the floating area.
    demo::dockForm(*win.AB2, panel, false, area::Floating, 7, 0);
    win.AB2->RecalcLayout();
    Band &band = win.AB2->Bands("FmPFile");
    QDockWidget *dock = win.AB2->dockOf(band);
    // The dock stays hidden until the band is made visible.
    EXPECT_FALSE(dock->isVisible());
    band.setVisible(true);
    win.AB2->RecalcLayout();
    EXPECT_TRUE(dock->isFloating());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(band.DockingArea(), area::Floating);
    // A floating dock at least as wide as the panel does not clip it.
    EXPECT_GE(dock->width(), panel.width());
}

TEST(ToolbarLifetime, DestroyingTheBarLeavesTheHostedFormAliveAndHidden)
{
    // Both are unique_ptrs, so the window can be destroyed on its own while the panel lives on.
    auto win = std::make_unique<demo::PreviewWindow>();
    auto panel = std::make_unique<demo::ProjectPanel>();
    QPointer<QWidget> alive(panel.get());
    win->show();
    // Called with true, the panel is shown at once.
    demo::dockForm(*win->AB2, *panel, true, area::Bottom, 7, 0);
    win->AB2->RecalcLayout();
    EXPECT_TRUE(panel->isVisible());

    // Destroying the window destroys its bar. The bar must release the panel first, unparented and
    // hidden; otherwise deleting the parent would delete the panel too, and alive would be null.
    win.reset();
    ASSERT_TRUE(alive);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), nullptr);
    // Its owner can dock it into the next window.
    demo::PreviewWindow again;
    // Because the panel survived, it can be docked again; its window() then being the new window
    // shows it was reparented.
    again.show();
    demo::dockForm(*again.AB2, *panel, true, area::Bottom, 7, 0);
    again.AB2->RecalcLayout();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->window(), &again);
}

TEST(ToolbarDropDown, SplitButtonClicksItselfAndItsArrowOpensTheBand)
{
    // This test has no fixture, so it registers the type and shows the designer window itself.
    qRegisterMetaType<Tool *>();
    demo::DesignerWindow win;
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QSignalSpy spy(win.AB2, &Bar::ToolClick);
    Band &top = win.AB2->Bands("BandTop");
    auto *split = qobject_cast<QToolButton *>(win.AB2->widgetOf(top.Tools("ToolGridLine")));
    ASSERT_NE(split, nullptr);
    // dropDownOf gives the popup frame that holds the drop-down band; it must exist before the
    // arrow is pressed.
    QFrame *popup = win.AB2->dropDownOf(win.AB2->Bands("BandGrid"));
    ASSERT_NE(popup, nullptr);

    // A click at x 6 lands on the button part of the split button: it reports its own tool and
    // leaves the popup closed.
    QTest::mouseClick(split, Qt::LeftButton, {}, QPoint(6, split->height() / 2));
    EXPECT_EQ(clicked(spy), QStringList({"ToolGridLine"}));
    EXPECT_FALSE(popup->isVisible());

    // A press four pixels from the right edge lands on the arrow. The arrow acts on the press, so
    // a press alone opens the popup.
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(split->width() - 4, split->height() / 2));
    ASSERT_TRUE(popup->isVisible());
    // The grid band shows its twelve tools inside the popup.
    EXPECT_EQ(shownTools(win.AB2->toolbarOf(win.AB2->Bands("BandGrid"))).size(), 12);
    QWidget *tg5 = win.AB2->widgetOf(win.AB2->Bands("BandGrid").Tools("TG5"));
    // Clicking a tool inside the popup reports that tool after the split button's own click and
    // closes the popup.
    QTest::mouseClick(tg5, Qt::LeftButton);
    EXPECT_EQ(clicked(spy), QStringList({"ToolGridLine", "TG5"}));
    EXPECT_FALSE(popup->isVisible());

    // The alignment band opens from its own tool, in its own order.
    QWidget *agn = win.AB2->widgetOf(top.Tools("ToolAgn"));
    // The alignment tool's arrow is pressed the same way, near its right edge.
    QTest::mousePress(agn, Qt::LeftButton, {}, QPoint(agn->width() - 4, agn->height() / 2));
    EXPECT_EQ(shownTools(win.AB2->toolbarOf(win.AB2->Bands("BandAgn"))),
              QStringList({"TA1", "TA4", "TA7", "TA2", "TA5", "TA8", "TA3", "TA6", "TA9"}));
    EXPECT_TRUE(win.AB2->dropDownOf(win.AB2->Bands("BandAgn"))->isVisible());
}

TEST_F(ToolbarWidget, ContextMenuListsTheBandsAndHidesOne)
{
    QStringList seen;
    forms::ScopedPopupResponder answer([&](forms::PopupMenu &menu) {
        for (forms::MenuItem *i : menu.items())
            seen << i->Caption() + (i->isChecked() ? "✓" : "");
        // The responder takes the place of showing the menu. It records each item's caption, with
        // a tick for checked items, and then chooses the status band's item, which toggles that
        // band off.
        return QString("band:BandBott");
    });
    QToolBar *tb = win.AB2->toolbarOf(top());
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(2, 2), tb->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(tb, &ev);
    // The menu lists the two user bands, both ticked while visible, then a separator, then
    // Customize in English because this window was not given the text table.
    EXPECT_EQ(seen, QStringList({"打印标题栏✓", "状态栏✓", "-", "&Customize..."}));
    EXPECT_FALSE(bott().Visible());
    EXPECT_FALSE(win.AB2->toolbarOf(bott())->isVisible());

    // The client's own right clicks are not the bar's.
    seen.clear();
    // A right click on the client goes to the client alone; the responder never runs, so seen
    // stays empty.
    QContextMenuEvent onClient(QContextMenuEvent::Mouse, QPoint(5, 5), win.VP->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(win.VP, &onClient);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(ToolbarWidget, CustomiseDialogSpeaksTheWindowsLanguageHidesBandsAndAssignsShortcuts)
{
    // The window's texts are given first, so the menu item and the dialog both show them.
    localize(*win.AB2);
    forms::ScopedPopupResponder answer([](forms::PopupMenu &menu) {
        EXPECT_EQ(menu.item("customize")->Caption(), "自定义...");
        return QString("customize");
    });
    QToolBar *statusBand = win.AB2->toolbarOf(bott());
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(2, 2), statusBand->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(statusBand, &ev);
    // The menu's customize item opened the dialog, and the bar keeps it for this lookup; null
    // means the menu did not open it.
    CustomizeDialog *dlg = win.AB2->customizeDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));

    EXPECT_EQ(dlg->windowTitle(), "自定义");
    QTabWidget *tabs = dlg->tabs();
    EXPECT_EQ(tabs->tabText(0), "工具栏(&B)");
    EXPECT_EQ(tabs->tabText(1), "命令(&C)");
    EXPECT_EQ(tabs->tabText(2), "选项(O)");
    EXPECT_EQ(tabs->tabText(3), "快捷键(&K)");
    auto text = [&](const char *name) {
        QWidget *w = dlg->findChild<QWidget *>(name);
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        // Buttons give their text, and anything else is taken to be a label; a widget of another
        // kind would make the cast null and end the test.
        return qobject_cast<QLabel *>(w)->text();
    };
    const std::pair<const char *, const char *> texts[] = {
        {"resetButton", "重置(&R)..."}, {"categoryLabel", "类别"}, {"commandLabel", "命令"},
        {"descriptionLabel", "所选说明"}, {"largeIcons", "大图标(&L)"}, {"showTips", "显示工具栏提示(&T)"},
        {"showShortcuts", "显示快捷键(&H)"}, {"keysTitle", "快捷键"}, {"keyEditLabel", "请键入快捷键(&N)"},
        {"currentKeysLabel", "当前快捷键(&U)"}, {"assignButton", "分配"}, {"removeButton", "移除"},
        {"resetAllButton", "全部重置"}, {"keyDescriptionLabel", "说明"}, {"closeButton", "关闭"}};
    for (const auto &[name, expected] : texts)
        EXPECT_EQ(text(name), QString::fromUtf8(expected)) << name;

    // The commands page: bands as categories, their tools, the tool tip as description.
    auto *categories = dlg->findChild<QListWidget *>("categoryList");
    // Bands are the categories and their tools are the commands. Row 3 is ToolMult, a picture
    // tool, so both its list text and its description come from its tool tip.
    auto *commands = dlg->findChild<QListWidget *>("commandList");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(categories->item(0)->text(), "打印标题栏");
    commands->setCurrentRow(3);  // ToolMult, a picture tool, goes by its tool tip
    EXPECT_EQ(commands->currentItem()->text(), "多页显示");
    EXPECT_EQ(text("descriptionText"), "多页显示");
    // Each page is grabbed after it is made current, so the saved images show the pages in turn.
    ASSERT_TRUE(dlg->grab().save(outPath("toolbar_customize_commands.png")));
    tabs->setCurrentIndex(3);
    ASSERT_TRUE(dlg->grab().save(outPath("toolbar_customize_keys.png")));
    tabs->setCurrentIndex(0);
    const QImage dialogShot = dlg->grab().toImage();
    ASSERT_TRUE(dialogShot.save(outPath("toolbar_customize.png")));

    // Hiding a band on the first page hides it at once.
    auto *bandsList = dlg->findChild<QListWidget *>("bandList");
    // Row 1 of the band list is the status band.
    QListWidgetItem *status = bandsList->item(1);
    ASSERT_EQ(status->text(), "状态栏");
    const QRect box = bandsList->visualItemRect(status);
    // The click ten pixels from the item's left edge is meant to hit the check box. Unticking it
    // hides the band at once, with no apply step.
    QTest::mouseClick(bandsList->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
    EXPECT_EQ(bandsList->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(bott().Visible());
    EXPECT_FALSE(win.AB2->toolbarOf(bott())->isVisible());
    // The dialog's reset brings the hidden band back.
    QTest::mouseClick(dlg->findChild<QPushButton *>("resetButton"), Qt::LeftButton);
    EXPECT_TRUE(bott().Visible());

    // A shortcut assigned on the last page fires the tool.
    tabs->setCurrentIndex(3);
    // Key commands read as "band caption | tool caption"; row 1 is the top band's settings tool.
    auto *keyCommands = dlg->findChild<QListWidget *>("keyCommandList");
    keyCommands->setCurrentRow(1);
    ASSERT_EQ(keyCommands->currentItem()->text(), "打印标题栏 | 设置");
    auto *keys = dlg->findChild<QKeySequenceEdit *>("keyEdit");
    keys->setFocus();
    // Ctrl+G is typed into the key field while it has focus, then assigned to the chosen command.
    QTest::keyClick(keys, Qt::Key_G, Qt::ControlModifier);
    QTest::mouseClick(dlg->findChild<QPushButton *>("assignButton"), Qt::LeftButton);
    EXPECT_EQ(top().Tools("ToolSet").Shortcut(), QKeySequence("Ctrl+G"));
    // The list of current keys shows the new shortcut at once.
    EXPECT_EQ(dlg->findChild<QListWidget *>("currentKeys")->item(0)->text(), "Ctrl+G");
    QTest::mouseClick(dlg->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());

    // The shortcut only fires in the active window, so the test waits for activation before
    // sending Ctrl+G.
    QSignalSpy spy(win.AB2, &Bar::ToolClick);
    win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
    QTest::keyClick(&win, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(clicked(spy), QStringList({"ToolSet"}));
}

TEST_F(ToolbarWidget, HandlersMayRebuildTheBandThatCalledThem)
{
    // A window may add tools or change lists while it handles a notice from
    // the very widget that is then rebuilt.
    int rebuilds = 0;
    // The handler adds an unnamed tool to the band of the button that is still handling its click,
    // which rebuilds that band. Unnamed tools may repeat, so each Add succeeds, and the ids 100
    // and 101 differ.
    QObject::connect(win.AB2, &Bar::ToolClick, win.AB2, [&](Tool *t) {
        t->band().tools().Add(100 + rebuilds++, QString());
    });
    // While the combo is the sender, the list handler adds an entry to the tool, which rebuilds
    // the combo.
    QObject::connect(win.AB2, &Bar::ComboSelChange, win.AB2, [&](Tool *t) { t->AddItem("150%"); });
    QTest::mouseClick(widget("ToolPrint"), Qt::LeftButton);
    // The event loop turns so the rebuild happens; widget() then returns the new button.
    QApplication::processEvents();
    QTest::mouseClick(widget("ToolPrint"), Qt::LeftButton);  // the new button of the rebuilt band
    // Two rebuilds show that the second click reached the button of the rebuilt band.
    EXPECT_EQ(rebuilds, 2);

    auto *combo = qobject_cast<QComboBox *>(widget("ToolZoom"));
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "90%");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    // Eight entries plus one 150% means the list handler ran exactly once for the confirmed text.
    EXPECT_EQ(qobject_cast<QComboBox *>(widget("ToolZoom"))->count(), 9);
    // The confirmed text is still shown after the combo was rebuilt.
    EXPECT_EQ(qobject_cast<QComboBox *>(widget("ToolZoom"))->currentText(), "90%");
}

TEST(ToolbarPanel, BandlessBarLeavesTheFormsControlsUsable)
{
    // A panel whose own bar has no bands: its buttons lie in the bar's client
    // area and take their clicks.
    forms::Form form(QStringLiteral("FmPFile"));
    // The button is made before the bar, and the bar, which has no bands, then covers the whole
    // form, as the geometry check shows.
    form.resize(420, 200);
    auto *apply = new QPushButton(QStringLiteral("应用于当前"), &form);
    apply->setGeometry(20, 150, 100, 25);
    auto *bar = new Bar(&form, QStringLiteral("ActiveBar"));
    bar->RecalcLayout();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(bar->geometry(), form.rect());
    QSignalSpy spy(apply, &QPushButton::clicked);
    // Through the window, as the user's click arrives.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(60, 160));
    // The click went through the window, so Qt's hit test picked the receiver. The button getting
    // it shows the bandless bar does not take clicks over the form's controls.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ToolbarWidget, OptionsPageSetsIconSizeAndToolTips)
{
    // Customize() opens the dialog directly, without going through the context menu.
    CustomizeDialog *dlg = win.AB2->Customize();
    dlg->tabs()->setCurrentIndex(2);
    QToolBar *tb = win.AB2->toolbarOf(top());
    // Small icons are 16 by 16 until the option is ticked.
    EXPECT_EQ(tb->iconSize(), QSize(16, 16));
    // A check box takes clicks on its box and its text.
    auto tick = [&](const char *name) {
        // A click at x 6 lands on the box of the check box, which ticks it.
        auto *box = dlg->findChild<QCheckBox *>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    tick("largeIcons");
    EXPECT_EQ(tb->iconSize(), QSize(32, 32));

    auto tipShown = [&](QWidget *w) {
        // Any earlier tip is hidden first, so a tip seen after the help event comes from this
        // widget.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(w, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipShown(widget("ToolSet")), "报表设置");
    tick("showShortcuts");
    top().Tools("ToolSet").setShortcut(QKeySequence("F9"));
    // With shortcuts shown, the tip gains the key in brackets. The key was set after ticking the
    // option, so the tip is put together when it is asked for.
    EXPECT_EQ(tipShown(widget("ToolSet")), "报表设置 (F9)");
    tick("showTips");
    // showTips starts ticked, so this click turns the bar's tips off and no tip is shown.
    EXPECT_EQ(tipShown(widget("ToolSet")), "");
    win.VP->setToolTip("双击左键为放大比例,双击右键为缩小比例");
    // Turning off the bar's tips leaves a tip the client set for itself.
    EXPECT_EQ(tipShown(win.VP), "双击左键为放大比例,双击右键为缩小比例");  // the client's own tip stays

    // Reset brings the icon size back to 16 and ticks the tips option again.
    QTest::mouseClick(dlg->findChild<QPushButton *>("resetButton"), Qt::LeftButton);
    EXPECT_EQ(tb->iconSize(), QSize(16, 16));
    EXPECT_TRUE(dlg->findChild<QCheckBox *>("showTips")->isChecked());
}

TEST_F(ToolbarWidget, BandsMovedByTheUserReadTheirNewEdge)
{
    demo::ProjectPanel panel;
    // The panel is docked and shown, so its dock can be moved below.
    demo::dockForm(*win.AB2, panel, true, area::Bottom, 7, 0);
    win.AB2->RecalcLayout();
    // Where a drag ends, the main window puts the band on the new edge.
    win.AB2->addToolBar(Qt::LeftToolBarArea, win.AB2->toolbarOf(top()));
    // The toolbar's new edge is read after the event loop turns. For the dock, the area is checked
    // right after the call that moves it.
    QApplication::processEvents();
    EXPECT_EQ(top().DockingArea(), area::Left);
    win.AB2->addDockWidget(Qt::RightDockWidgetArea, win.AB2->dockOf(win.AB2->Bands("FmProject")));
    EXPECT_EQ(win.AB2->Bands("FmProject").DockingArea(), area::Right);
    win.AB2->dockOf(win.AB2->Bands("FmProject"))->setFloating(true);
    EXPECT_EQ(win.AB2->Bands("FmProject").DockingArea(), area::Floating);

    // The window's own setting puts them back.
    top().setDockingArea(area::Top);
    // The model's docking areas are set back and RecalcLayout applies them; the docked panel also
    // stops floating.
    win.AB2->Bands("FmProject").setDockingArea(area::Bottom);
    win.AB2->RecalcLayout();
    EXPECT_EQ(win.AB2->toolBarArea(win.AB2->toolbarOf(top())), Qt::TopToolBarArea);
    EXPECT_FALSE(win.AB2->dockOf(win.AB2->Bands("FmProject"))->isFloating());
}

namespace {

// Counts the toolbars that bars take in: one for each build of a band.
class BandBuilds : public QObject {
public:
    // The filter is installed on the application, so it sees ChildAdded for every object while the
    // counter lives.
    BandBuilds() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Every QToolBar added as a child anywhere counts once, so a band rebuilt into a new
        // toolbar counts again.
        if (e->type() == QEvent::ChildAdded && qobject_cast<QToolBar *>(static_cast<QChildEvent *>(e)->child()))
            ++count;
        // The base filter is returned so that no event is stopped.
        return QObject::eventFilter(watched, e);
    }
};

// Every band and tool as the bar shows it: where it lies in its window, its
// size, and what its widget or action shows.
QStringList shownLayout(Bar &bar)
{
    QStringList out;
    auto place = [](const QWidget *w) {
        // Each position is taken relative to the widget's top-level window, so two windows with
        // the same layout give the same text.
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        return QStringLiteral("%1,%2 %3x%4 %5").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height()).arg(w->isVisible());
    };
    for (const auto &band : bar.bands()) {
        QToolBar *tb = bar.toolbarOf(*band);
        // A band the bar has no toolbar for shows as "-".
        out << band->Name() + ": " + (tb ? place(tb) + " " + shownTools(tb).join(' ') : QStringLiteral("-"));
        for (const auto &t : band->tools()) {
            QString line = QStringLiteral("  ") + t->Name() + ":";
            // A tool with a widget shows its place and tip. A tool with an action adds the
            // action's text, tip, enabled state and visibility, and labels and combos add what
            // they show.
            if (QWidget *w = bar.widgetOf(*t))
                line += QStringLiteral(" ") + place(w) + " " + w->toolTip();
            if (QAction *a = bar.actionOf(*t))
                line += QStringLiteral(" [%1|%2|%3|%4]").arg(a->text(), a->toolTip()).arg(a->isEnabled()).arg(a->isVisible());
            if (auto *l = qobject_cast<QLabel *>(bar.widgetOf(*t)))
                line += " " + l->text();
            if (auto *c = qobject_cast<QComboBox *>(bar.widgetOf(*t)))
                line += QStringLiteral(" %1 items, %2").arg(c->count()).arg(c->currentText());
            out << line;
        }
    }
    return out;
}

// One window's result: its layout text, a grab, and the number of toolbars built while it was
// constructed.
struct Shown {
    QStringList layout;
    QImage grab;
    int builds = 0;
};

// Shows a window, alone, and takes its bar's layout and a grab of it. With
// `eachTool` the bar is shown after every tool the window adds, as a bar
// that built its band at each tool did.
template <typename Window>
Shown showWindow(bool eachTool, const QString &grabFile)
{
    // The counter is created before the window, so it sees the toolbars built during construction.
    BandBuilds builds;
    // When set, the hook asks every bar on the band's model for the band's toolbar after each tool
    // is added, which forces a build each time.
    if (eachTool)
        demo::afterEachTool() = [](Band &band) {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *bar = qobject_cast<Bar *>(w); bar && &bar->model() == &band.model())
                    bar->toolbarOf(band);
        };
    Window win;
    // The hook is cleared once the window exists, so later windows build normally.
    demo::afterEachTool() = nullptr;
    // The count is taken before the window is shown, so it covers only the builds made during
    // construction.
    const int built = builds.count;
    win.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&win));
    // The event loop turns so that the layout has settled before it is recorded and grabbed.
    QApplication::processEvents();
    Shown s{shownLayout(*win.AB2), win.grab().toImage(), built};
    s.grab.save(outPath(grabFile));
    return s;
}

}  // namespace

TEST(ToolbarBuild, ABandIsBuiltOnceWithTheSameResultAsToolByTool)
{
    struct Case {
        const char *window;
        Shown (*once)(bool, const QString &);
        int bands;
    };
    const Case cases[] = {
        {"preview", &showWindow<demo::PreviewWindow>, 2},
        {"designer", &showWindow<demo::DesignerWindow>, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        const QString name = QString::fromLatin1(c.window);
        // The same window is built twice, once plain and once with the per-tool hook.
        const Shown once = c.once(false, "bar-" + name + "-built-once.png");
        const Shown toolByTool = c.once(true, "bar-" + name + "-tool-by-tool.png");
        // Built plainly, each band is built exactly once.
        EXPECT_EQ(once.builds, c.bands);  // each band once, whatever the number of its tools
        // The hooked run must build far more often, or the comparison would prove nothing.
        EXPECT_GT(toolByTool.builds, 2 * c.bands);  // the comparison is with a bar built many times
        EXPECT_EQ(once.layout, toolByTool.layout);
        // Both runs must give the same layout text and the same pixels.
        EXPECT_TRUE(once.grab == toolByTool.grab);
    }
}

TEST(ToolbarBuild, BandsChangedOutsideALayoutShowAtTheFirstShowOrTheNextTurn)
{
    QWidget win;
    win.resize(600, 200);
    // The bar sits in a plain widget with no layout call of its own.
    auto *bar = new Bar(&win);
    Band &top = bar->bands().Add("BandTop");
    demo::addTool(top, "ToolA", ToolType::Button, "甲");
    demo::addTool(top, "ToolB", ToolType::Button, "乙");
    // Nothing asked for the bar's widgets: the show builds the band.
    win.show();
    // Nothing had asked for the bar's widgets before the show, so the show built the band.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    auto *tb = bar->findChild<QToolBar *>("BandTop");
    ASSERT_NE(tb, nullptr);
    EXPECT_TRUE(tb->isVisible());
    EXPECT_EQ(shownTools(tb), QStringList({"ToolA", "ToolB"}));

    // A tool added to the shown bar shows at the next turn of the event loop.
    demo::addTool(top, "ToolC", ToolType::Button, "丙");
    // The new tool shows after one turn of the event loop.
    QApplication::processEvents();
    tb = nullptr;
    // Several toolbars named BandTop may exist after a rebuild, so the one that is visible is
    // taken.
    for (QToolBar *t : bar->findChildren<QToolBar *>("BandTop"))
        if (t->isVisible())
            tb = t;
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(shownTools(tb), QStringList({"ToolA", "ToolB", "ToolC"}));
}
