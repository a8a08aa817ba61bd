// The template chooser docked into the designer: its list from the settings
// file, the path it shows, its three buttons, and one chooser for every
// designer of the thread.
#include "DesignerFixture.h"
#include "grid_report/bill/FmPFile.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/grid/GridView.h"
#include "platform/testing/QtPrinters.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QTest>

using greport::RS;
using namespace designertest;

namespace {

// Each test rewrites the settings file with keys() before calling open(), so the chooser picks up
// the new keys when the designer opens.
class Chooser : public DesignerTest {
protected:
    // Replaces the whole settings file with one [票据演示] section holding the comma-separated names
    // and files keys, with CRLF line ends.
    void keys(const QString &names, const QString &files)
    {
        QFile f(iniFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The UTF-8 byte order mark goes first, and the text after it is UTF-8 encoded too.
        f.write("\xEF\xBB\xBF");
        f.write((QStringLiteral("[票据演示]\r\n系统模版=") + names + QStringLiteral("\r\n系统模版文件=") + files +
                 QStringLiteral("\r\n"))
                    .toUtf8());
    }
    // The chooser is one object for the thread, not part of the fixture's window, so every call
    // here asks FmPFile for the current one.
    FmPFile *picker() { return FmPFile::current(); }
    // Reads the drop-down entries in list order from 0 up to ListCount; with no entries it returns
    // an empty list.
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < picker()->CombFile->ListCount(); ++i)
            out << picker()->CombFile->List(i);
        return out;
    }
    void choose(int i)
    {
        // As the user picks from the drop-down list.
        picker()->CombFile->setCurrentIndex(i);
    }
    // Loads the chosen file into the designer's grid, and the tests read the result back through
    // grid().
    void apply() { QTest::mouseClick(picker()->CMDok, Qt::LeftButton); }
    // Copies the chosen file over RS().DefaultModelFile, and the tests compare the default's bytes
    // before and after.
    void saveAsDefault() { QTest::mouseClick(picker()->Command1, Qt::LeftButton); }
};

}  // namespace

// Without keys(), the fixture's own settings file gives two entries, and the first is selected
// when the chooser opens.
TEST_F(Chooser, ShippedDemoSection)
{
    open();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->Caption(), "选择系统模版");
    EXPECT_EQ(picker()->Width(), 5790);
    EXPECT_EQ(picker()->Label2->Caption(), "模版名称");
    EXPECT_EQ(picker()->Label3->Caption(), "文件路径");
    EXPECT_EQ(picker()->CMDok->Caption(), "应用于当前");
    EXPECT_EQ(picker()->Command1->Caption(), "保存为默认");
    EXPECT_EQ(picker()->Command2->Caption(), "退出");
    EXPECT_EQ(picker()->CMDok->Left(), 2160);
    EXPECT_EQ(picker()->CombFile->Width(), 4575);
    EXPECT_EQ(names(), QStringList({"进货单", "销货单"}));
    EXPECT_EQ(picker()->TemplateFolder, modelDir);
    EXPECT_EQ(picker()->Label1->Caption(), modelDir + "jh.vfg");
    // The chooser is hosted by a tool of the FmPFile band even before that band is shown.
    EXPECT_EQ(w->AB2->Bands("FmPFile").Tools("FmPFileIWillDockToActiveBarTool_").HostedForm(), picker());

    // Shown by the designer's tool: a band of its own holding the chooser.
    click("BandTop", "ToolSetModel");
    toolbar::Band &band = w->AB2->Bands("FmPFile");
    EXPECT_TRUE(band.Visible());
    EXPECT_EQ(band.DockingArea(), 4);
    QDockWidget *dock = w->AB2->dockOf(band);
    ASSERT_NE(dock, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(picker()->isVisible());
    grab(dock, QStringLiteral("chooser-docked.png"));
    // The same tool hides the band again on a second click.
    click("BandTop", "ToolSetModel");
    EXPECT_FALSE(band.Visible());
}

// There are more names than files, so the second name gets an empty file name and the path label
// shows only the folder.
TEST_F(Chooser, TwoNamesOneFile)
{
    keys("进货单,销货单", "jh.vfg");
    open();
    EXPECT_EQ(names(), QStringList({"进货单", "销货单"}));
    EXPECT_EQ(picker()->TemplateFileNames, QStringList({"jh.vfg", ""}));
    EXPECT_EQ(picker()->Label1->Caption(), modelDir + "jh.vfg");
    choose(1);
    EXPECT_EQ(picker()->Label1->Caption(), modelDir);
    const QByteArray def = fileBytes(RS().DefaultModelFile);
    grid().setTextMatrix(2, 2, QStringLiteral("未动"));
    // Both buttons are silent no-ops here: the grid edit survives, the default keeps its bytes,
    // and no message appears.
    apply();
    saveAsDefault();
    EXPECT_EQ(grid().TextMatrix(2, 2), "未动");
    EXPECT_EQ(fileBytes(RS().DefaultModelFile), def);
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(Chooser, EntriesAreTakenAsTheyStand)
{
    // A leading blank stays part of the name; an empty list gives no entries.
    ASSERT_TRUE(QFile::copy(modelDir + "xh.vfg", modelDir + " b.vfg"));
    keys(QStringLiteral("甲,乙"), QStringLiteral("a.vfg, b.vfg"));
    open();
    EXPECT_EQ(picker()->TemplateFileNames, QStringList({"a.vfg", " b.vfg"}));
    choose(1);
    EXPECT_EQ(picker()->Label1->Caption(), modelDir + " b.vfg");
    apply();
    EXPECT_EQ(grid().TextMatrix(2, 2), "销货单");
}

TEST_F(Chooser, EmptyKeysGiveAnEmptyList)
{
    // Empty keys give no entries and an empty path, and both buttons then do nothing and show
    // nothing.
    keys("", "");
    open();
    EXPECT_EQ(picker()->CombFile->ListCount(), 0);
    EXPECT_EQ(picker()->Label1->Caption(), "");
    apply();
    saveAsDefault();
    EXPECT_TRUE(messages.transcript().empty());
}

// Apply reloads the chosen file each time, so grid edits and the grid lines setting are reset.
TEST_F(Chooser, ApplyTwiceDiscardsEditsAndKeepsTheCurrentTemplate)
{
    open();
    choose(1);
    grid().setTextMatrix(2, 2, QStringLiteral("改了"));
    grid().setGridLines(0);
    apply();
    EXPECT_EQ(grid().TextMatrix(2, 2), "销货单");
    EXPECT_EQ(grid().GridLines(), 1);
    grid().setTextMatrix(2, 2, QStringLiteral("又改"));
    apply();
    EXPECT_EQ(grid().TextMatrix(2, 2), "销货单");
    EXPECT_TRUE(messages.transcript().empty());
    // Applying changes neither the template file being edited nor the toolbar caption that shows
    // it.
    EXPECT_EQ(RS().SheetModelFile, sheetFile);
    EXPECT_TRUE(w->NowModelName().isEmpty());
    EXPECT_EQ(w->AB2->Bands("BandTop").Tools("ToolNowModel").Caption(), sheetFile);
}

TEST_F(Chooser, SaveAsDefaultCopiesOnlyALoadableTemplate)
{
    open();
    choose(1);
    saveAsDefault();
    EXPECT_EQ(fileBytes(RS().DefaultModelFile), fileBytes(modelDir + "xh.vfg"));
    EXPECT_TRUE(messages.transcript().empty());
    // The restore tool now brings this one.
    messages.answer(forms::vbYes);
    click("BandTop", "ToolGetModel");
    EXPECT_EQ(grid().TextMatrix(2, 2), "销货单");

    // A damaged system template is refused with its reason; the default stays.
    QFile bad(modelDir + "jh.vfg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("damaged");
    bad.close();
    const QByteArray before = fileBytes(RS().DefaultModelFile);
    choose(0);
    saveAsDefault();
    // There are two messages: the restore tool's question and the refusal that names the damaged
    // file.
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_TRUE(messages.transcript()[1].prompt.contains(modelDir + "jh.vfg"));
    EXPECT_EQ(messages.transcript()[1].title, "系统提示");
    EXPECT_EQ(fileBytes(RS().DefaultModelFile), before);
    // Applying it leaves the grid as it was, also with a message.
    apply();
    EXPECT_EQ(grid().TextMatrix(2, 2), "销货单");
    EXPECT_EQ(messages.transcript().size(), 3u);
}

// The default path points at a file that does not exist yet, and nothing is chosen, so saving
// creates it from the first entry.
TEST_F(Chooser, ADefaultNotYetThereIsMadeFromTheChoice)
{
    RS().DefaultModelFile = modelDir + "新默认.vfg";
    open();
    EXPECT_EQ(picker()->TemplateFolder, modelDir);
    saveAsDefault();
    EXPECT_EQ(fileBytes(modelDir + "新默认.vfg"), fileBytes(modelDir + "jh.vfg"));
}

// The file names reach outside the template folder, and the path label joins them to it as
// written.
TEST_F(Chooser, NamesOutsideTheFolderDoNothing)
{
    ASSERT_TRUE(QFile::copy(modelDir + "xh.vfg", dir + "/x.vfg"));
    keys("外面,子目录", "../x.vfg,sub/x.vfg");
    open();
    EXPECT_EQ(picker()->Label1->Caption(), modelDir + "../x.vfg");
    const QByteArray def = fileBytes(RS().DefaultModelFile);
    // Neither entry loads or copies anything, so the grid keeps the fixture's own title and no
    // message appears.
    apply();
    saveAsDefault();
    choose(1);
    apply();
    saveAsDefault();
    EXPECT_EQ(grid().TextMatrix(2, 2), "送货单");
    EXPECT_EQ(fileBytes(RS().DefaultModelFile), def);
    EXPECT_TRUE(messages.transcript().empty());
}

// Exit only hides the band, so showing it again keeps the selected entry and its path.
TEST_F(Chooser, ExitHidesAndTheToolShowsItAgain)
{
    open();
    click("BandTop", "ToolSetModel");
    choose(1);
    QTest::mouseClick(picker()->Command2, Qt::LeftButton);
    EXPECT_FALSE(w->AB2->Bands("FmPFile").Visible());
    click("BandTop", "ToolSetModel");
    EXPECT_TRUE(w->AB2->Bands("FmPFile").Visible());
    EXPECT_EQ(picker()->CombFile->ListIndex(), 1);
    EXPECT_EQ(picker()->Label1->Caption(), modelDir + "xh.vfg");
}

TEST_F(Chooser, ASecondDesignerDocksTheSamePanelAndReadsTheKeysAgain)
{
    open();
    FmPFile *first = picker();
    click("BandTop", "ToolSetModel");
    click("BandTop", "ToolExit");
    // Processing deferred deletes destroys the closed designer now, so the checks below see it
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_ShtModel::current(), nullptr);
    // The chooser outlives the designer that docked it and stays hidden.
    ASSERT_EQ(picker(), first);
    EXPECT_FALSE(first->isVisible());

    // Another bill's section.
    keys("销货单", "xh.vfg");
    // The reopened designer docks the same chooser object, yet the list comes from the newly
    // written keys.
    open();
    EXPECT_EQ(picker(), first);
    EXPECT_EQ(w->DockedPicker, first);
    EXPECT_EQ(names(), QStringList({"销货单"}));
    EXPECT_EQ(w->AB2->Bands("FmPFile").Tools("FmPFileIWillDockToActiveBarTool_").HostedForm(), first);
    click("BandTop", "ToolSetModel");
    QApplication::processEvents();
    EXPECT_TRUE(first->isVisible());
    apply();
    EXPECT_EQ(grid().TextMatrix(2, 2), "销货单");
}
