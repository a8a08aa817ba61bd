// The property dialog's window, opened as hosts open it (Tproperty.ShowSet,
// or the dialog's own ShowSet for a lock list) under the offscreen platform;
// message boxes and the colour dialog are answered by the scripted services.
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/forms/TabStrip.h"
#include "platform/grid/GridView.h"
#include "platform/toolbar/ImageToolbar.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "xml_model/PropSetDialog.h"
#include "xml_model/Tproperty.h"
#include "xml_model/property_dialog/F_PropSet.h"
#include "xml_model/property_dialog/PropSetGrids.h"
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace L = lxdom;
using lxdom::F_PropSet;

namespace {

// QEB_TEST_HOME overrides the output folder for the grabbed screenshots and the saved XML; the
// folder is created if missing.
QString testHome()
{
    const QString home = qEnvironmentVariable("QEB_TEST_HOME", QDir::tempPath() + "/F_PropSet_tests");
    QDir().mkpath(home);
    return home + '/';
}

class Dialog : public ::testing::Test {
protected:
    L::Tproperty p;
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService useMessages{&messages};
    forms::ScriptedDialogService dialogs;
    forms::ScopedDialogService useDialogs{&dialogs};

    // Two layers, Head (Code, Title) and Detail (Item, Qty, Price), with the form, control and
    // parameter names the caption test checks.
    void SetUp() override
    {
        ASSERT_TRUE(p.Initialize());
        ASSERT_TRUE(p.Creat("Head/Code,Title|Detail/Item,Qty,Price", "Form1", "Grid1", "Show"));
    }
    // Finds the dialog among top-level widgets, including one that is hidden or unloaded.
    static F_PropSet *window()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<F_PropSet *>(w)) return f;
        return nullptr;
    }
    // Runs `act` while the dialog shows; a window act leaves open is
    // unloaded after it, so no test waits on a modal window and each starts
    // from a freshly loaded one.
    void whileShown(const std::function<void(F_PropSet &)> &act, const std::function<void()> &open)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            F_PropSet *w = window();
            ASSERT_NE(w, nullptr);
            ran = true;
            act(*w);
            if (w->isVisible() || w->isLoaded()) w->Unload();
        });
        open();
        EXPECT_TRUE(ran) << "the dialog did not show";
    }
    void show(const std::function<void(F_PropSet &)> &act, bool canEdit = false)
    {
        // Opens as an admin user, so the field-lock button is available.
        whileShown(act, [&] { p.ShowSet(L::isAdminUser, canEdit); });
    }
    static void click(F_PropSet &w, const char *key)
    {
        QToolButton *b = w.TbHead->buttonWidget(QString::fromLatin1(key));
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static bool enabled(F_PropSet &w, const char *key) { return w.TbHead->buttonEnabled(QString::fromLatin1(key)); }
    // Each step takes the first nested "L" element: depth 0 is the first layer under Property, and
    // depth 1 is the "L" inside it.
    msxml::Node layerNode(int depth) const
    {
        msxml::Node n = p.Dom().documentElement().selectSingleNode("Property");
        for (int i = 0; i <= depth; ++i) n = n.selectSingleNode("L");
        return n;
    }
    // A move of the pointer over a grid, with the left button held or not.
    static void moveOver(grid::GridView *g, QPoint at, bool held = false)
    {
        // The global position is derived from the viewport, so the event matches a real pointer at
        // `at`.
        QMouseEvent move(QEvent::MouseMove, at, g->viewport()->mapToGlobal(at), Qt::NoButton,
                         held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &move);
    }
};

}  // namespace

TEST_F(Dialog, OpensOnTheFirstLayerWithItsCaptionBannerTabsAndToolbar)
{
    const msxml::Document doc = p.Dom();
    show([&](F_PropSet &w) {
        EXPECT_EQ(w.Caption(), QStringLiteral("属性设置——窗体为：Form1，控件为：Grid1，参数为：Show"));
        EXPECT_EQ(w.Width(), 10680);
        EXPECT_EQ(w.Height(), 6600);
        EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
        auto *banner = w.MIHead->as<QEBMenuInfo>();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->Caption(), QStringLiteral("属性设置"));
        EXPECT_EQ(banner->Picture(), w.Icon()) << "the window's icon object itself";
        EXPECT_EQ(banner->ForeColor(), automation::OleColor(0x8000000E));
        EXPECT_TRUE(banner->Font()->Bold());
        EXPECT_EQ(banner->Font()->Size(), 12);
        // 16, 32 and 48 pixel images, as built by propSetWindowIcon.
        EXPECT_EQ(w.Icon()->images().size(), 3u);

        EXPECT_EQ(w.TopComb->ListCount(), 2);
        EXPECT_EQ(w.TopComb->Text(), QStringLiteral("Head"));
        EXPECT_EQ(w.GridSub->model().TextMatrix(1, 0), QStringLiteral("Code"));
        EXPECT_EQ(w.MainTab->SelectedKey(), QStringLiteral("keyFieldpropertyset"));
        EXPECT_EQ(w.MainTab->tabCaption("keyLayerpropertyset"), QStringLiteral("表属性详细设置"));

        QStringList bar;
        for (int i = 1; i <= w.TbHead->ButtonCount(); ++i)
            bar << (w.TbHead->isSeparator(i) ? QStringLiteral("|")
                                             : w.TbHead->buttonToolTip(w.TbHead->buttonKey(i)));
        EXPECT_EQ(bar.join(' '), QStringLiteral("重新读入 | 编辑 保存 取消 | 排序 顺序 | 设置字段锁定信息 | 退出"));
        // Eight button images plus the drag cursor under key "Cur"; the disabled list has only the
        // eight.
        EXPECT_EQ(w.ImgLstEnb.Count(), 9);
        EXPECT_EQ(w.ImgLstEnb.key(9), QStringLiteral("Cur"));
        EXPECT_EQ(w.ImgLstDsb.Count(), 8);
        for (const char *key : {"keyReread", "keyEdit", "keySave", "keyUndo", "keyFieldlocked", "keyExit"})
            EXPECT_TRUE(enabled(w, key)) << key;

        // Grabs of both tabs.
        w.GridSub->model().Select(1, 3);
        EXPECT_TRUE(w.grab().save(testHome() + "F_PropSet_fields.png"));
        w.MainTab->setSelectedKey("keyLayerpropertyset");
        EXPECT_TRUE(w.grab().save(testHome() + "F_PropSet_layer.png"));
        // Layer row 6 is the field count: Head has Code and Title.
        EXPECT_EQ(w.GridMain->model().TextMatrix(6, 1), QStringLiteral("2"));
        click(w, "keyExit");  // keySave is enabled as designed: the question comes
        EXPECT_FALSE(w.isVisible());
    });
    // Exit with keySave enabled asks the save question even though nothing changed.
    EXPECT_EQ(messages.prompts(), QStringList{"是否保存当前表的属性设置信息？"});
    EXPECT_EQ(messages.transcript().at(0).buttons, forms::vbYesNoCancel + forms::vbInformation);
    EXPECT_EQ(messages.transcript().at(0).title, QStringLiteral("系统提示"));
    EXPECT_EQ(p.Dom(), doc) << "PropDom hands back the same document";
}

TEST_F(Dialog, CountsLayersUpToTheFirstMissingNumber)
{
    ASSERT_TRUE(p.Initialize());
    ASSERT_TRUE(p.Creat("A/a|B/b|C/c|D/d", "F", "O", "X"));
    // Renumbering the third layer to "3" leaves no layer "2", so counting stops after A and B.
    layerNode(2).setAttribute("L", QString("3"));
    show([&](F_PropSet &w) {
        EXPECT_EQ(w.TopComb->ListCount(), 2);
        EXPECT_EQ(w.TopComb->List(1), QStringLiteral("B"));
    });

    // No layer "0": a message, and the window does not show.
    ASSERT_TRUE(p.Initialize());
    ASSERT_TRUE(p.Creat("A/a", "F", "O", "X"));
    // With the first layer renumbered to "1", no layer "0" exists.
    layerNode(0).setAttribute("L", QString("1"));
    messages.answer(forms::vbOK);
    p.ShowSet(L::isAdminUser, false);
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("文件中不存在任何表的属性设置！\r\n请重新读入文件。"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbInformation);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(window()->isLoaded());
}

TEST_F(Dialog, TheLockListLocksLayersByTrimmedCaseSensitiveName)
{
    struct Case {
        QString lock;
        bool detailLocked;
    } cases[] = {{"", false}, {" Detail |Other", true}, {"detail", false}, {"|  |Detail", true}, {"Head", false}};
    for (const Case &c : cases) {
        msxml::Document doc = p.Dom();
        whileShown(
            [&](F_PropSet &w) {
                EXPECT_EQ(w.LayerLockString(), c.lock);
                w.TopComb->setListIndex(1);
                EXPECT_EQ(enabled(w, "keyEdit"), !c.detailLocked) << c.lock.toStdString();
                // A locked layer is still shown, sorted and reread, but not written.
                EXPECT_EQ(w.GridSub->model().Rows(), 4);
                // Nothing to save on a locked layer; the first layer's lock
                // left keySave disabled.
                EXPECT_EQ(enabled(w, "keySave"), !c.detailLocked && c.lock != "Head") << c.lock.toStdString();
                click(w, "keySort");
                click(w, "keyReread");
                w.Unload();
            },
            [&] { L::propSetDialog().ShowSet(doc, c.lock, L::isNormalUser, "saved/here"); });
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->SavePath(), QStringLiteral("saved/here"));
        EXPECT_FALSE(window()->TbHead->buttonEnabled("keyFieldlocked")) << "normal users";
    }
}

TEST_F(Dialog, EditSaveAndUndo)
{
    show([&](F_PropSet &w) {
        click(w, "keyEdit");
        EXPECT_FALSE(enabled(w, "keyEdit"));
        EXPECT_TRUE(enabled(w, "keySave") && enabled(w, "keyUndo"));
        EXPECT_FALSE(w.TopComb->isEnabled());
        EXPECT_EQ(w.GridSub->model().Editable(), 2);
        EXPECT_EQ(w.GridMain->model().Editable(), 2);
        // Column 3 is the caption attribute of the first field (Code).
        w.GridSub->model().setTextMatrix(1, 3, "编号");
        click(w, "keySave");
        EXPECT_EQ(layerNode(0).selectSingleNode("F").getAttribute("Caption").asString(), QStringLiteral("编号"));
        EXPECT_TRUE(enabled(w, "keyEdit"));
        EXPECT_FALSE(enabled(w, "keySave") || enabled(w, "keyUndo"));
        EXPECT_TRUE(w.TopComb->isEnabled());
        EXPECT_EQ(w.GridSub->model().Editable(), 0);

        click(w, "keyEdit");
        w.GridSub->model().setTextMatrix(1, 3, "dropped");
        // Undo reloads from the document, so the last saved caption returns.
        click(w, "keyUndo");
        EXPECT_EQ(w.GridSub->model().TextMatrix(1, 3), QStringLiteral("编号"));
        EXPECT_EQ(w.GridMain->model().Editable(), 0);
        click(w, "keyExit");  // keySave disabled now: no question
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(messages.transcript().empty());
    EXPECT_EQ(layerNode(0).selectSingleNode("F").getAttribute("Caption").asString(), QStringLiteral("编号"));
}

TEST_F(Dialog, ExitAsksYesNoOrCancelAndTheCloseBoxSaves)
{
    struct Case {
        int32_t answer;  // 0: the close box instead of keyExit
        bool staysOpen;
        QString caption;
    } cases[] = {
        {forms::vbCancel, true, "Code"},
        {forms::vbNo, false, "Code"},
        {forms::vbYes, false, "yes"},
        {0, false, "closed"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(p.Initialize());
        ASSERT_TRUE(p.Creat("Head/Code,Title", "F", "O", "X"));
        messages.clear();
        show([&](F_PropSet &w) {
            click(w, "keyEdit");
            // vbYes types "yes", other answers "no", and 0 (the close box) "closed"; only "yes"
            // and "closed" should reach the document.
            w.GridSub->model().setTextMatrix(1, 3, c.answer == forms::vbYes ? "yes" : c.answer ? "no" : "closed");
            if (c.answer == 0) {
                w.close();
            } else {
                messages.answer(c.answer);
                click(w, "keyExit");
            }
            EXPECT_EQ(w.isVisible(), c.staysOpen) << c.answer;
            if (c.staysOpen) {
                EXPECT_EQ(layerNode(0).selectSingleNode("F").getAttribute("Caption").asString(),
                          QStringLiteral("Code"));
                messages.answer(forms::vbNo);
                click(w, "keyExit");
            }
        });
        EXPECT_EQ(layerNode(0).selectSingleNode("F").getAttribute("Caption").asString(), c.caption) << c.answer;
        // Cancel asks twice (the cancelled exit, then the exit answered No), other answers ask
        // once, and the close box never asks.
        EXPECT_EQ(messages.transcript().size(), c.answer == 0 ? 0u : c.staysOpen ? 2u : 1u);
    }
}

// 保存, 退出 answered 是 and the close box each save the fields and leave
// every layer list the save rebuilds as the fields give it.
TEST_F(Dialog, EachWayOfSavingLeavesTheListsAsTheFieldsGiveThem)
{
    QStringList names;
    // 300 fields make the rebuilt lists long enough to catch truncation or ordering errors.
    for (int i = 0; i < 300; ++i) names << QStringLiteral("f%1").arg(i);
    for (int way = 0; way < 3; ++way) {
        ASSERT_TRUE(p.Initialize());
        ASSERT_TRUE(p.Creat("Head/" + names.join(','), "F", "O", "X"));
        messages.clear();
        show([&](F_PropSet &w) {
            click(w, "keyEdit");
            grid::GridModel &g = w.GridSub->model();
            // Column 13 is width; each way writes distinct values (way 1 gives 1001, 1002, ...) so
            // a leftover from another way would show.
            for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 13, QString::number(way * 1000 + r));
            if (way == 0) {
                click(w, "keySave");
                click(w, "keyExit");
            } else if (way == 1) {
                messages.answer(forms::vbYes);
                click(w, "keyExit");
            } else {
                w.close();
            }
        });
        const msxml::Node layer = layerNode(0);
        QStringList expected;
        for (int i = 1; i <= 300; ++i) expected << QString::number(way * 1000 + i);
        EXPECT_EQ(layer.getAttribute("WidthString").asString(), expected.join(',')) << way;
        // The lists the save writes last from the fields ("Width" of
        // "WidthString" ...).
        for (const QString list : {"WidthString", "Aligntypestring", "IsCommonString", "UnUseString", "UnBindString"}) {
            QStringList fromFields;
            for (const msxml::Node &f : layer.selectNodes("F").toVector())
                fromFields << f.getAttribute(list.chopped(6)).asString();
            EXPECT_EQ(layer.getAttribute(list).asString(), fromFields.join(',')) << way << list.toStdString();
        }
    }
}

TEST_F(Dialog, LayerGridRowsInEditMode)
{
    // An empty background colour makes the colour dialog start from white below.
    layerNode(0).setAttribute("BackColor", QString());
    show([&](F_PropSet &w) {
        grid::GridView *g = w.GridMain;
        grid::GridModel &m = g->model();
        w.MainTab->setSelectedKey("keyLayerpropertyset");
        click(w, "keyEdit");
        // Row 1 is derived: no typing while it is current.
        m.Select(1, 1);
        g->EditCell();
        EXPECT_FALSE(g->isEditing());
        // Row 3 offers True and False.
        m.Select(3, 1);
        EXPECT_EQ(m.ComboList(), QStringLiteral("True|False"));
        g->EditCell();
        EXPECT_TRUE(g->isEditing());
        g->setEditText("False");
        g->FinishEditing();
        EXPECT_EQ(m.TextMatrix(3, 1), QStringLiteral("False"));
        // Row 7: the "..." button over the right end of the value cell.
        m.Select(7, 1);
        ASSERT_TRUE(w.Command1->Visible());
        // The button starts 3200 twips into the value cell and covers the rest of its width.
        EXPECT_EQ(w.Command1->Left(), forms::twipsLeft(g) + g->CellLeft() + 3200);
        EXPECT_EQ(w.Command1->Top(), forms::twipsTop(g) + g->CellTop());
        EXPECT_EQ(w.Command1->Width(), g->CellWidth() - 3200);
        EXPECT_TRUE(w.grab().save(testHome() + "F_PropSet_colour_button.png"));
        // Cancel on the empty cell: it starts from white and changes nothing.
        automation::OleColor shownWith = 1;
        dialogs.respond([&](forms::DialogKind, forms::CommonDialog &d) {
            shownWith = d.Color();
            return false;
        });
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        EXPECT_EQ(shownWith, automation::OleColor(0xFFFFFF));
        EXPECT_EQ(m.TextMatrix(7, 1), QString());
        // OLE colours are 0x00BBGGRR, so 0x0000FF is stored as the decimal "255".
        dialogs.chooseColor(automation::OleColor(0x0000FF));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        EXPECT_EQ(m.TextMatrix(7, 1), QStringLiteral("255"));
        EXPECT_EQ(dialogs.transcript().back().flags, 256);
        // Row 8 hides it and offers no list.
        m.Select(8, 1);
        EXPECT_FALSE(w.Command1->Visible());
        EXPECT_EQ(m.ComboList(), QString());
        m.Select(13, 1);
        EXPECT_EQ(m.ComboList(), L::GridViewNames());
        m.Select(14, 1);
        EXPECT_EQ(m.ComboList(), L::GridStyleNames());
        click(w, "keySave");
    });
    EXPECT_EQ(layerNode(0).getAttribute("BackColor").asString(), QStringLiteral("255"));
    EXPECT_EQ(layerNode(0).getAttribute("ShowFixCount").asString(), QStringLiteral("False"));
}

TEST_F(Dialog, RowsDraggedInTheFieldGridAndTooltips)
{
    show(
        [&](F_PropSet &w) {
            grid::GridView *g = w.GridSub;
            // Switches to the Detail layer.
            w.TopComb->setListIndex(1);  // Item, Qty, Price
            // The field grid was put into edit mode before the window showed.
            EXPECT_EQ(g->model().Editable(), 2);
            EXPECT_EQ(w.GridMain->model().Editable(), 0);
            auto centre = [&](int r, int c) { return g->cellRect(r, c).center(); };
            auto drag = [&](QPoint from, QPoint to) {
                QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
                for (int i = 1; i <= 4; ++i) moveOver(g, from + (to - from) * i / 4, true);
                QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
            };
            // Moves Item from row 1 down to row 3, with intermediate moves while the button is
            // held.
            drag(centre(1, 3), centre(3, 3));
            EXPECT_EQ(g->model().TextMatrix(3, 0), QStringLiteral("Item"));
            EXPECT_EQ(g->model().Row(), 3);
            EXPECT_EQ(g->model().HighLight(), 2);
            // Dropping on the header row leaves the order unchanged.
            drag(centre(1, 3), centre(0, 3));  // onto the header: nothing moves
            EXPECT_EQ(g->model().TextMatrix(1, 0), QStringLiteral("Qty"));
            w.MainTab->setSelectedKey("keyLayerpropertyset");
            // Layer row 18 (IndexOrderstring) was rebuilt from the new row order.
            EXPECT_EQ(w.GridMain->model().TextMatrix(18, 1), QStringLiteral("1,2,0"));

            // Tool tips: the header names the attribute; a field row clears it.
            w.MainTab->setSelectedKey("keyFieldpropertyset");
            moveOver(g, centre(0, 6));
            EXPECT_EQ(g->ToolTipText(), QStringLiteral("Formatype"));
            // Column 2 has no tool tip, so the previous text stays.
            moveOver(g, centre(0, 2));
            EXPECT_EQ(g->ToolTipText(), QStringLiteral("Formatype"));
            moveOver(g, centre(2, 6));
            EXPECT_EQ(g->ToolTipText(), QString());
            w.MainTab->setSelectedKey("keyLayerpropertyset");
            moveOver(w.GridMain, w.GridMain->cellRect(6, 0).center());
            EXPECT_EQ(w.GridMain->ToolTipText(), QStringLiteral("Fieldcount"));
            moveOver(w.GridMain, w.GridMain->cellRect(6, 1).center());
            EXPECT_EQ(w.GridMain->ToolTipText(), QString());
            // Out of edit mode the field grid shows no tool tip.
            click(w, "keySave");
            w.MainTab->setSelectedKey("keyFieldpropertyset");
            moveOver(g, centre(0, 6));
            EXPECT_EQ(g->ToolTipText(), QString());
            messages.answer(forms::vbNo);
            click(w, "keyExit");
        },
        true);
    // The keySave click wrote the new order before the exit answered No.
    EXPECT_EQ(layerNode(1).getAttribute("IndexOrderstring").asString(), QStringLiteral("1,2,0"));
}

TEST_F(Dialog, ShrinksNoFurtherThanItsMinimumAndGrowsPast32767Twips)
{
    show([&](F_PropSet &w) {
        w.setWidth(600);
        w.setHeight(1000);
        // Sizes below the minimum clamp to 1080 by 2880 twips.
        EXPECT_EQ(w.Width(), 1080);
        EXPECT_EQ(w.Height(), 2880);
        EXPECT_EQ(w.TopComb->Width(), 1080);
        // The tab and grid shrink by exactly as much as the window did from its 6600-twip height.
        EXPECT_EQ(w.MainTab->Height(), 5175 - (6600 - 2880));
        EXPECT_EQ(forms::twipsHeight(w.GridSub), 4710 - (6600 - 2880));
        // Widths past 32767 twips are kept, and the width-following controls grow with them.
        w.setWidth(40000);
        EXPECT_EQ(w.Width(), 40000);
        EXPECT_EQ(w.TopComb->Width(), 40000);
        EXPECT_EQ(forms::twipsWidth(w.GridMain), 40000);
        EXPECT_EQ(forms::twipsWidth(w.TbHead), 40000);
        EXPECT_EQ(w.MIHead->Width(), 40000);
    });
}

TEST_F(Dialog, ABadDisplayOrderOffersNoEditingAndALockedLayerNoSaving)
{
    // With Detail's three fields, position 7 does not exist, so loading that layer fails.
    layerNode(1).setAttribute("IndexOrderstring", QString("0,7,1"));
    show(
        [&](F_PropSet &w) {
            EXPECT_TRUE(enabled(w, "keyEdit"));
            w.TopComb->setListIndex(1);
            EXPECT_EQ(w.GridSub->model().Rows(), 1);
            EXPECT_EQ(w.GridMain->model().Rows(), 1);
            EXPECT_FALSE(enabled(w, "keyEdit") || enabled(w, "keySave") || enabled(w, "keyUndo"));
            EXPECT_EQ(w.GridSub->model().Editable(), 0) << "the preset edit mode ends too";
            // Going back to Head loads it successfully and edit becomes available again.
            w.TopComb->setListIndex(0);
            EXPECT_TRUE(enabled(w, "keyEdit"));
            click(w, "keyExit");
        },
        true);
    EXPECT_TRUE(messages.transcript().empty());

    msxml::Document doc = p.Dom();
    whileShown(
        [&](F_PropSet &w) {
            EXPECT_EQ(w.GridSub->model().Editable(), 0);
            EXPECT_FALSE(enabled(w, "keyEdit") || enabled(w, "keySave") || enabled(w, "keyUndo"));
            w.close();
        },
        [&] {
            // A preset edit mode combined with a locked first layer must still leave editing off.
            L::propSetDialog().setGridSubEditable(L::PropSetDialog::kEditKbdMouse);
            L::propSetDialog().ShowSet(doc, "Head", L::isAdminUser, QString());
        });
}

TEST_F(Dialog, ASavedDocumentIsWellFormed)
{
    show([&](F_PropSet &w) {
        click(w, "keyEdit");
        // Quote, apostrophe, angle brackets and ampersand must be escaped for the saved file to
        // parse.
        w.GridSub->model().setTextMatrix(1, 3, "名称 <&\"'>");
        click(w, "keySave");
        click(w, "keyExit");
    });
    const QString path = testHome() + "property.xml";
    QFile::remove(path);
    p.setSaveFileName(path);
    ASSERT_TRUE(p.Save2File("Form1", "Grid1", "Show"));
    // QEB_XMLLINT is a build-time string; empty means no xmllint was found, and the check is
    // skipped.
    const QString xmllint = QStringLiteral(QEB_XMLLINT);
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    QProcess lint;
    lint.start(xmllint, {"--noout", path});
    // Waits up to 30 000 ms for xmllint to finish.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}
