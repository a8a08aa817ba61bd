// The designer window on the shipped factory template: its load, its lists,
// its tools through the real bar (drop-down bands included) and the files
// they write.
#include "DesignerFixture.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ListBox.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/testing/QtPrinters.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTest>
#include <QToolButton>

using greport::RS;
using namespace designertest;

namespace {

// Copies a list box's entries in order, so a whole list can be compared in one expectation.
QStringList items(const forms::ListBox *l)
{
    QStringList out;
    for (int i = 0; i < l->ListCount(); ++i)
        out << l->List(i);
    return out;
}

}  // namespace

TEST_F(DesignerTest, LoadWithoutTheTemplateLeavesTheWindowEmpty)
{
    // This name does not exist in the test folder, so the load fails at its first step.
    RS().SheetModelFile = dir + QStringLiteral("/没有.vfg");
    open();
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, "系统没有找到所需的[" + dir + "/没有.vfg]模版文件！");
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    EXPECT_EQ(messages.transcript()[0].title, greport::libraryMessageTitle());
    EXPECT_EQ(w->HeadDownList->ListCount(), 0);
    EXPECT_EQ(w->SumList->ListCount(), 0);
    // When the template is missing, the picker band is never created.
    EXPECT_EQ(w->AB2->bands().find(QStringLiteral("FmPFile")), nullptr);
    EXPECT_EQ(w->AB2->Bands("BandTop").Tools("ToolNowModel").Caption(), "当前模版名称");
    // The picker is not docked: its tool does nothing; restoring still works.
    click("BandTop", "ToolSetModel");
    EXPECT_EQ(messages.transcript().size(), 1u);
    // The queued Yes answers the restore question, which loads the default: 10 rows with grid
    // lines on.
    messages.answer(forms::vbYes);
    click("BandTop", "ToolGetModel");
    EXPECT_EQ(grid().Rows(), 10);
    EXPECT_EQ(grid().GridLines(), 1);
}

TEST_F(DesignerTest, LoadFillsTheListsAndDocksTheHiddenChooser)
{
    open();
    EXPECT_TRUE(messages.transcript().empty());
    EXPECT_EQ(w->Caption(), "票据模板设置");
    EXPECT_EQ(grid().Rows(), 10);
    EXPECT_EQ(grid().Cols(), 9);
    // Row 6 of the shipped default holds the data marker.
    EXPECT_EQ(sheet::dataRow(grid()), 6);
    EXPECT_EQ(grid().GridLines(), 1);
    EXPECT_FALSE(w->IsExcelBusy);
    EXPECT_TRUE(w->NowModelName().isEmpty());
    EXPECT_EQ(w->AB2->Bands("BandTop").Tools("ToolNowModel").Caption(), sheetFile);
    EXPECT_EQ(items(w->HeadDownList), QStringList({sheet::kBlankItem, "<客户>", "<单号>", "<票据页码>", "<相关说明>",
                                                   "<相关票号>", "<相关人员>", "<打印日期>", "<打印时间>"}));
    // The height follows the two head fields in the collection, not the nine list entries.
    EXPECT_EQ(w->HeadDownList->Height(), 225 + 2 * 225);
    EXPECT_EQ(items(w->GridDownList),
              QStringList({sheet::kBlankItem, "<编号>", "<名称>", "<数量>", "<单价>", "<金额>", "<单页序号>", "<多页序号>"}));
    // Here the height follows the five data columns.
    EXPECT_EQ(w->GridDownList->Height(), 225 + 5 * 225);
    EXPECT_EQ(w->SumList->ListCount(), 10);
    EXPECT_EQ(w->SumList->Height(), 1830);
    EXPECT_EQ(w->HeadDownList->Width(), 2295);
    EXPECT_EQ(w->GridDownList->Width(), 2115);
    EXPECT_EQ(w->SumList->Width(), 1335);
    EXPECT_FALSE(w->HeadDownList->isVisible());
    toolbar::Band &picker = w->AB2->Bands("FmPFile");
    EXPECT_FALSE(picker.Visible());
    EXPECT_EQ(picker.DockingArea(), 4);
    EXPECT_EQ(picker.GrabHandleStyle(), 7);
    // Checks only that this one bit is set; other flag bits may vary.
    EXPECT_EQ(picker.Flags() & 2048, 2048);
    EXPECT_EQ(picker.Caption(), "选择系统模版");
    // DockedPicker is set only when the load succeeds, unlike in the missing-template test.
    EXPECT_NE(w->DockedPicker, nullptr);
    EXPECT_EQ(w->AB2->Bands("BandBott").Caption(), "Band2");
    EXPECT_EQ(w->AB2->Bands("BandGrid").Caption(), "格线工具");
    EXPECT_EQ(w->AB2->Bands("BandAgn").Caption(), "对齐工具");
}

TEST_F(DesignerTest, HostGridWithoutFixedRowAndTwentyHeadItems)
{
    auto data = std::make_shared<grid::GridObject>();
    data->model().setRows(3);
    data->model().setCols(2);
    data->model().setFixedRows(0);
    // With no fixed row the grid has no titles, so the grid list stays empty and the warning below
    // is shown.
    RS().MainGridObj = data;
    auto heads = std::make_shared<vb::Collection>();
    for (int i = 0; i < 20; ++i)
        heads->Add(vb::Variant(QStringLiteral("项%1^%1").arg(i)));
    RS().setHeadCollection(heads);
    open();
    EXPECT_EQ(messages.prompts(), QStringList({"要打印的表格缺少固定列头，请修改后再进行报表打印设置！"}));
    EXPECT_EQ(w->GridDownList->ListCount(), 0);
    // One blank entry, 20 head names and 6 built-ins give 27 entries, yet the height stops at 18
    // rows.
    EXPECT_EQ(w->HeadDownList->ListCount(), 1 + 20 + 6);
    EXPECT_EQ(w->HeadDownList->Height(), 225 + 18 * 225);
    // An empty collection leaves the head list empty, without the built-ins.
    w->FillHeadList(std::make_shared<vb::Collection>().get());
    EXPECT_EQ(w->HeadDownList->ListCount(), 0);
}

TEST_F(DesignerTest, ShowProgressWritesTheStatusBand)
{
    open();
    int32_t total = 4, done = 1;
    // With 1 done of 4, the bar gets 20×1/4 = 5 blocks, then 16 blanks to make 21 characters.
    w->ShowProgress(total, done);
    EXPECT_EQ(w->AB2->Bands("BandBott").Tools("ToolLineBar").Caption(), QString(5, QChar(0x2589)) + QString(16, QChar(0x3000)));
    total = 0, done = 0;
    // A total of 0 gives an all-blank bar of 21 characters, without dividing.
    w->ShowProgress(total, done);
    EXPECT_EQ(w->AB2->Bands("BandBott").Tools("ToolLineBar").Caption(), QString(21, QChar(0x3000)));
}

TEST_F(DesignerTest, RestoreDefaultAsksFirst)
{
    open();
    grid().setTextMatrix(2, 2, QStringLiteral("改过"));
    // Answering No leaves the edited cell untouched.
    messages.answer(forms::vbNo);
    click("BandTop", "ToolGetModel");
    EXPECT_EQ(grid().TextMatrix(2, 2), "改过");
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, "系统默认的模版文件将替换当前的模版文件是否继续?");
    EXPECT_EQ(messages.transcript()[0].title, "系统提示");
    EXPECT_EQ(forms::buttonSet(messages.transcript()[0].buttons), forms::vbYesNo);
    // Grid lines are switched off first, to show that restoring turns them back on.
    grid().setGridLines(0);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolGetModel");
    EXPECT_EQ(grid().TextMatrix(2, 2), "送货单");
    EXPECT_EQ(grid().GridLines(), 1);
    // A damaged default: its reason with the file; the grid keeps what it held.
    QFile bad(RS().DefaultModelFile);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a grid");
    bad.close();
    grid().setTextMatrix(2, 2, QStringLiteral("留着"));
    messages.answer(forms::vbYes);
    click("BandTop", "ToolGetModel");
    EXPECT_EQ(grid().TextMatrix(2, 2), "留着");
    // Four messages: the No question, the Yes question, the third question and then the failure
    // report.
    ASSERT_EQ(messages.transcript().size(), 4u);
    EXPECT_TRUE(messages.transcript()[3].prompt.contains(RS().DefaultModelFile));
    EXPECT_EQ(messages.transcript()[3].title, "系统提示");
    EXPECT_FALSE(w->IsExcelBusy);
}

TEST_F(DesignerTest, SaveWritesTheCurrentTemplate)
{
    open();
    grid().setTextMatrix(2, 2, QStringLiteral("新标题"));
    // Save writes to sheetFile without asking. The file is read back into a separate model, and
    // (2,7) shows that untouched cells survive.
    click("BandTop", "ToolSave");
    EXPECT_TRUE(messages.transcript().empty());
    grid::GridModel back;
    back.LoadGrid(sheetFile, 0);
    EXPECT_EQ(back.TextMatrix(2, 2), "新标题");
    EXPECT_EQ(back.TextMatrix(2, 7), "送货单");

    // A folder that cannot be written: the message, the old file unchanged.
    const QByteArray before = fileBytes(sheetFile);
    if (!lockFolder(dir))
        GTEST_SKIP() << "no folder can be made read-only here";
    grid().setTextMatrix(2, 2, QStringLiteral("再改"));
    click("BandTop", "ToolSave");
    // Unlocks before any assertion, so that a failure cannot leave the folder locked for the next
    // run's removeRecursively.
    unlockFolder(dir);
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_TRUE(messages.transcript()[0].prompt.contains(sheetFile));
    EXPECT_EQ(fileBytes(sheetFile), before);
}

TEST_F(DesignerTest, OpenAsksAndRemembersTheName)
{
    open();
    // Cancelled: nothing asked, nothing changed.
    dialogs.cancel();
    click("BandTop", "ToolOpen");
    ASSERT_EQ(dialogs.transcript().size(), 1u);
    EXPECT_EQ(dialogs.transcript()[0].kind, forms::DialogKind::Open);
    EXPECT_EQ(dialogs.transcript()[0].title, "打开票据模版...");
    EXPECT_EQ(dialogs.transcript()[0].filter, "模版文件(*.vfg)|*.vfg");
    // The open dialog starts at the current template's path.
    EXPECT_EQ(dialogs.transcript()[0].fileName, sheetFile);
    EXPECT_EQ(dialogs.transcript()[0].defaultExt, ".vfg");
    EXPECT_TRUE(messages.transcript().empty());
    // No: nothing loaded, no name kept.
    const QString jh = modelDir + QStringLiteral("jh.vfg");
    // chooseFile queues the path for the next dialog, and answer queues the reply to the replace
    // question.
    dialogs.chooseFile(jh);
    messages.answer(forms::vbNo);
    click("BandTop", "ToolOpen");
    EXPECT_EQ(messages.prompts().last(), "模版文件[" + jh + "]将替换当前的模版文件是否继续?");
    EXPECT_EQ(grid().TextMatrix(2, 2), "送货单");
    EXPECT_TRUE(w->NowModelName().isEmpty());
    // Yes: loaded and kept as the starting name of save-as.
    dialogs.chooseFile(jh);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolOpen");
    EXPECT_EQ(grid().TextMatrix(2, 2), "进货单");
    EXPECT_EQ(w->NowModelName(), jh);
    // The remembered name changes, but the caption still shows the bill's template.
    EXPECT_EQ(w->AB2->Bands("BandTop").Tools("ToolNowModel").Caption(), sheetFile);
    dialogs.cancel();
    click("BandTop", "ToolSaveAs");
    EXPECT_EQ(dialogs.transcript().back().fileName, jh);
    EXPECT_EQ(dialogs.transcript().back().title, "票据模版另存为...");
    EXPECT_EQ(dialogs.transcript().back().kind, forms::DialogKind::Save);
}

TEST_F(DesignerTest, SaveAsNewAndOverAnExistingFile)
{
    open();
    // Right after the load the starting name is the current template.
    dialogs.cancel();
    // Right after the load the remembered name is empty, yet save-as starts at the current
    // template.
    click("BandTop", "ToolSaveAs");
    EXPECT_EQ(dialogs.transcript().back().fileName, sheetFile);
    // A new file is written without a question.
    grid().setTextMatrix(2, 2, QStringLiteral("另存"));
    const QString fresh = dir + QStringLiteral("/另存.vfg");
    dialogs.chooseFile(fresh);
    click("BandTop", "ToolSaveAs");
    EXPECT_TRUE(messages.transcript().empty());
    grid::GridModel back;
    back.LoadGrid(fresh, 0);
    EXPECT_EQ(back.TextMatrix(2, 2), "另存");
    // An existing one: No keeps it; Yes replaces it.
    const QString jh = modelDir + QStringLiteral("jh.vfg");
    const QByteArray old = fileBytes(jh);
    dialogs.chooseFile(jh);
    messages.answer(forms::vbNo);
    // No keeps the existing file byte for byte.
    click("BandTop", "ToolSaveAs");
    EXPECT_EQ(messages.prompts().last(), "模版文件将替换原有的[" + jh + "]模版文件是否继续?");
    EXPECT_EQ(fileBytes(jh), old);
    dialogs.chooseFile(jh);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolSaveAs");
    // Yes writes the same grid that went into the new file, so the two files match exactly.
    EXPECT_EQ(fileBytes(jh), fileBytes(fresh));
    // Save-as does not set the remembered name that open sets.
    EXPECT_TRUE(w->NowModelName().isEmpty());
}

TEST_F(DesignerTest, SaveAsIntoAReadOnlyFolderKeepsTheOldFile)
{
    open();
    const QString jh = modelDir + QStringLiteral("jh.vfg");
    const QByteArray old = fileBytes(jh);
    // Locks the folder that holds jh.vfg, so replacing it must fail after the Yes.
    if (!lockFolder(modelDir))
        GTEST_SKIP() << "no folder can be made read-only here";
    grid().setTextMatrix(2, 2, QStringLiteral("写不进"));
    dialogs.chooseFile(jh);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolSaveAs");
    unlockFolder(modelDir);
    // The replace question, then the failure report naming the file.
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_TRUE(messages.transcript()[1].prompt.startsWith("模版文件[" + jh + "]"));
    EXPECT_EQ(messages.transcript()[1].title, "系统提示");
    EXPECT_EQ(fileBytes(jh), old);
    // Still the three copied templates: the failed save leaves no extra file behind.
    EXPECT_EQ(QDir(modelDir).entryList(QDir::Files).size(), 3);
}

TEST_F(DesignerTest, GridLineAndMergeToggle)
{
    open();
    EXPECT_EQ(grid().GridLines(), 1);
    click("BandTop", "ToolGridLine");
    EXPECT_EQ(grid().GridLines(), 0);
    click("BandTop", "ToolGridLine");
    EXPECT_EQ(grid().GridLines(), 1);
    EXPECT_EQ(grid().MergeCells(), 1);
    click("BandTop", "ToolMerge");
    EXPECT_EQ(grid().MergeCells(), 0);
    click("BandTop", "ToolMerge");
    EXPECT_EQ(grid().MergeCells(), 1);
    // Merge at 2 is still non-zero, so one click turns it off rather than stepping to another
    // value.
    grid().setMergeCells(2);
    click("BandTop", "ToolMerge");
    EXPECT_EQ(grid().MergeCells(), 0);
}

TEST_F(DesignerTest, BordersAndAlignmentsFromTheDropDownBands)
{
    open();
    // Presses 4 px from the split button's right edge, on the arrow, to open the band's popup. It
    // then clicks one tool there, after which the popup must close. Only TG8 is captured to a
    // picture, with the popup drawn in.
    auto choose = [&](const QString &dropTool, const QString &band, const QString &key) {
        auto *split = qobject_cast<QToolButton *>(w->AB2->widgetOf(w->AB2->Bands("BandTop").Tools(dropTool)));
        ASSERT_NE(split, nullptr);
        QTest::mousePress(split, Qt::LeftButton, {}, QPoint(split->width() - 4, split->height() / 2));
        QFrame *popup = w->AB2->dropDownOf(w->AB2->Bands(band));
        ASSERT_TRUE(popup && popup->isVisible());
        if (key == QLatin1String("TG8"))
            grab(w, QStringLiteral("designer-borders.png"));
        QTest::mouseClick(w->AB2->widgetOf(w->AB2->Bands(band).Tools(key)), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
    };
    // Selects rows 3–4 and columns 2–3, four cells in all.
    grid().Select(3, 2, 4, 3);
    choose("ToolGridLine", "BandGrid", "TG8");
    for (int r = 3; r <= 4; ++r)
        for (int c = 2; c <= 3; ++c) {
            const grid::CellBorders b = grid().cellBorders(r, c);
            EXPECT_EQ(b.left.width, 1);
            EXPECT_EQ(b.top.width, 1);
            EXPECT_EQ(b.right.width, 1);
            EXPECT_EQ(b.bottom.width, 1);
            EXPECT_EQ(b.left.color, 0);
        }
    choose("ToolGridLine", "BandGrid", "TG10");
    // TG10 widens only the outer edge of the selection to 2.
    EXPECT_EQ(grid().cellBorders(3, 2).left.width, 2);
    EXPECT_EQ(grid().cellBorders(3, 2).right.width, 1);  // the inner line stays
    EXPECT_EQ(grid().cellBorders(4, 3).bottom.width, 2);
    choose("ToolGridLine", "BandGrid", "TG12");
    // TG12 clears both outer and inner lines.
    EXPECT_EQ(grid().cellBorders(3, 2).left.width, 0);
    EXPECT_EQ(grid().cellBorders(3, 2).right.width, 0);
    // The middle of the alignment band is centre middle (4).
    choose("ToolAgn", "BandAgn", "TA5");
    EXPECT_EQ(grid().cellAlignment(3, 2), 4);
    EXPECT_EQ(grid().cellAlignment(4, 3), 4);
    choose("ToolAgn", "BandAgn", "TA9");
    // In the cases here, tool TAn sets alignment n−1: TA5 gives 4, TA9 gives 8, TA1 gives 0.
    EXPECT_EQ(grid().cellAlignment(4, 3), 8);
    choose("ToolAgn", "BandAgn", "TA1");
    EXPECT_EQ(grid().cellAlignment(3, 2), 0);
    EXPECT_EQ(grid().cellAlignment(5, 2), 4);  // outside the selection
}

TEST_F(DesignerTest, ExitUnloads)
{
    open();
    // QPointer becomes null once the window is really deleted.
    QPointer<F_ShtModel> gone(w);
    click("BandTop", "ToolExit");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(F_ShtModel::current(), nullptr);
    // Runs the pending deleteLater; otherwise the window would still exist here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // Clears w so nothing later uses the deleted window; TearDown finds current() null.
    w = nullptr;
}
