// The start procedure: folders from the folder settings key, the template
// check, the file named on the command line, a second instance.
#include "WindowTestSupport.h"
#include "platform/forms/App.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/SingleInstance.h"
#include "platform/forms/TextBox.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"
#include "repair_tool/Startup.h"

#include <QFile>
#include <QTemporaryDir>

using namespace repairtest;

namespace {

// A registry of its own for each test, a lock folder of its own, and an
// installation folder of its own in place of the shipped default, so that an
// installed product on the machine changes nothing.
class StartupTest : public RepairWindowTest {
protected:
    // Points the registry folder variable at this test's own temporary folder and keeps the
    // earlier value, so every key that setFolders or the program writes lands in that folder and
    // is gone with it.
    void SetUp() override
    {
        previousRegistry_ = qgetenv("QEB_REGISTRY_DIR");
        qputenv("QEB_REGISTRY_DIR", registry_.path().toUtf8());
    }
    // The variable is put back before the base class tears down, so nothing the base does
    // afterwards reads this test's registry folder.
    void TearDown() override
    {
        qputenv("QEB_REGISTRY_DIR", previousRegistry_);
        RepairWindowTest::TearDown();
    }

    // Writes the three folder values under the settings key, each as REG_SZ text converted with
    // toGbk. A failing ASSERT inside this helper returns only from the helper, not from the test
    // that called it.
    void setFolders()
    {
        registry::Key key;
        ASSERT_TRUE(registry::Key::create(registry::CurrentUser, repair::settingsKey(), registry::Access::ReadWrite, key));
        for (const auto &[name, folder] : {std::pair{"frontway", inst.program}, std::pair{"backway", inst.accounts},
                                           std::pair{"backupway", inst.backup}})
            ASSERT_TRUE(key.setValue(QString::fromLatin1(name), registry::REG_SZ, text::toGbk(folder)));
    }

    // Each call builds a new single-instance guard named QebFixTool on this test's lock folder,
    // clears state and hands the default folder to repair::Main. A null result means the program
    // ended during startup. The wait scale is applied only when a window came back. The guard
    // lives only for the length of this call.
    std::unique_ptr<repair::W_Tool_S> start(const QString &commandLine)
    {
        forms::SingleInstance instance(QStringLiteral("QebFixTool"), locks_.path());
        state = repair::RepairState();
        auto w = repair::Main(state, commandLine, instance, defaults());
        if (w) w->setWaitScale(waitScale);
        return w;
    }

    // The trailing slash matters: tests compare folders with this value and append the template
    // name to it directly, as in defaults() + templateName().
    QString defaults() const { return defaults_.path() + QLatin1Char('/'); }

    QTemporaryDir registry_;
    QTemporaryDir locks_;
    QTemporaryDir defaults_;
    QByteArray previousRegistry_;
};

// Builds the exact prompt expected when Lxzm.new is absent. The folder is joined straight to the
// file name, so it must already end with a slash.
QString templateMissing(const QString &folder)
{
    return QStringLiteral("指定的后台路径上的系统文件不存在[") + folder +
           QStringLiteral("Lxzm.new]，请重新安装澄屿8800管理系统后再试一次！");
}

}  // namespace

TEST_F(StartupTest, TheShippedInstallationFolder)
{
    EXPECT_EQ(repair::defaultFolder(), QStringLiteral("/opt/澄屿8800/"));
}

TEST_F(StartupTest, WithoutTheSettingsKeyEveryFolderIsTheDefaultAndTheTemplateIsLookedForThere)
{
    // With no settings key, all three folders in state equal defaults(). The template is missing
    // there, so start returns null after exactly one critical message that names that folder.
    window = start(QStringLiteral("a.kvb"));
    EXPECT_EQ(window, nullptr);
    for (const QString &folder : {state.FrontWay, state.BackWay, state.backupway})
        EXPECT_EQ(folder, defaults());
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, templateMissing(defaults()));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbCritical);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("错误提示"));
}

TEST_F(StartupTest, WithoutTheSettingsKeyATemplateInTheDefaultFolderStartsTheWindowThere)
{
    // Copying the template from the installation's accounts folder into the default folder is
    // enough for startup to succeed. With an empty command line, the path box then shows the
    // folder itself.
    ASSERT_TRUE(QFile::copy(inst.accounts + repair::templateName(), defaults() + repair::templateName()));
    window = start(QString());
    ASSERT_NE(window, nullptr);
    for (const QString &folder : {state.FrontWay, state.BackWay, state.backupway})
        EXPECT_EQ(folder, defaults());
    EXPECT_EQ(window->TDBPathName->text(), defaults());
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(StartupTest, ATemplateMissingFromTheAccountsFolderEndsTheProgramWhateverTheCommandLine)
{
    setFolders();
    // The template is removed after the folders are written. Even with a valid source and a file
    // name on the command line, startup ends with a message naming the accounts folder.
    QFile::remove(inst.accounts + QStringLiteral("Lxzm.new"));
    source(healthySource());
    window = start(QStringLiteral("a.kvb"));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(messages.prompts(), QStringList{templateMissing(inst.accounts)});
}

TEST_F(StartupTest, TheCommandLineNamesAFileInTheAccountsFolderThatTheWindowChecksAtOnce)
{
    setFolders();
    // The template's name is found without regard to case.
    QFile::rename(inst.accounts + QStringLiteral("Lxzm.new"), inst.accounts + QStringLiteral("LXZM.NEW"));
    // The command line carries a bare name containing a blank. The window resolves it inside the
    // accounts folder and checks it at once. The account name written into T_IZM_S is what Label2
    // must show.
    const QString path = source(healthySource().rows(QStringLiteral("T_IZM_S"), {"T_ZMMC"}, {{repairtest::text("命令行帐目")}}),
                                QStringLiteral("帐目 甲.kvb"));
    window = start(QStringLiteral("帐目 甲.kvb"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(state.SourceFileName, path);
    // right(12) takes the last twelve characters, which is exactly the length of "Data Source=",
    // so the connection prefix must end with that key.
    EXPECT_EQ(state.ConnectionPrefix.right(12), QStringLiteral("Data Source="));
    EXPECT_EQ(window->TDBPathName->text(), path);
    EXPECT_EQ(window->Label2->Caption(), QStringLiteral("命令行帐目"));
    EXPECT_TRUE(window->OKCB->Visible());
    EXPECT_TRUE(messages.transcript().empty());

    EXPECT_EQ(window->Caption(), QStringLiteral("澄屿8800LX 帐目修复工具"));
    EXPECT_EQ(window->LFWay->Caption(), QStringLiteral("软件前台路径：") + inst.program);
    EXPECT_EQ(window->LBWay->Caption(), QStringLiteral("帐目后台路径：") + inst.accounts);
    EXPECT_EQ(window->LUWay->Caption(), QStringLiteral("帐目备份路径：") + inst.backup);
    EXPECT_EQ(window->LVer->Caption(),
              QStringLiteral("Ver %1.%2").arg(forms::App::Major()).arg(forms::App::Minor()));
    EXPECT_EQ(window->Lab[0]->Caption(), QStringLiteral("    检查帐目表结构的完整性"));
    EXPECT_EQ(window->Lab[3]->Caption(), QStringLiteral("    表间数据关系的合法性检测"));
    EXPECT_FALSE(window->Pic->Visible());
    EXPECT_FALSE(window->LabSm->Visible());

    // The run works on the checked file.
    next();
    EXPECT_EQ(window->LabSm->Caption(), allRepairedReport());
}

TEST_F(StartupTest, AnEmptyCommandLineStartsWithoutACheck)
{
    setFolders();
    // With an empty command line nothing is checked: the box shows the accounts folder and the OK
    // button stays hidden.
    window = start(QString());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->TDBPathName->text(), inst.accounts);
    EXPECT_FALSE(window->OKCB->Visible());
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(StartupTest, ASecondInstanceEndsSilently)
{
    setFolders();
    // The first guard is taken before start runs. PrevInstance being false shows this guard came
    // first, so the guard built inside start finds an earlier instance, and Main returns null
    // without any message.
    forms::SingleInstance first(QStringLiteral("QebFixTool"), locks_.path());
    ASSERT_FALSE(first.PrevInstance());
    window = start(QString());
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(messages.transcript().empty());
}
