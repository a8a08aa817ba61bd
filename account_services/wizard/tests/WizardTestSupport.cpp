/*
 * Builds the shared rig for the new-account wizard tests. SetUp lays out program, accounts and
 * backup folders under a temporary directory. It writes the workgroup file and its password
 * setting, plus the template accounts file. It then points the global account context at those
 * folders and pins the clock, and TearDown undoes each step. Fixture builders describe a current
 * accounts set; current() writes one and names it in the context before open() shows the wizard.
 * The remaining helpers drive the wizard and read back the files it writes, ending with the repair
 * program's structure check.
 */
#include "WizardTestSupport.h"

#include "account_services/services/ContextFolders.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "platform/forms/CommandButton.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/forms/TextBox.h"
#include "repair_tool/RepairStages.h"
#include "repair_tool/RepairState.h"
#include "repair_tool/SourceDatabase.h"
#include "repair_tool/StageView.h"

#include <QDir>
#include <QTest>

namespace wizardtest {

// The wizard's prompt texts, for comparison with what the scripted message service records.
const QString kIllegalFile = QStringLiteral(
    "当前文件是非法的帐目文件，如您希望建立一个合法的新文件,系统将采用一个默认的文件来代替它!");
const QString kNoDefaultFile = QStringLiteral("系统默认文件不存在,系统无法继续下去！");
const QString kFailed = QStringLiteral("新建没有成功,如果您的帐目文件是V2.60以下版本下生成的,可能无法\n\r"
                                       "使用此功能,也有可能数据库正在被他人使用,请关机后再试一次，或及时与澄屿公司联系!");

namespace {

// Wraps a UTF-8 literal as a text variant so one row's initializer list can mix texts with numbers
// and booleans.
vb::Variant t(const char *s) { return vb::Variant(QString::fromUtf8(s)); }

}  // namespace

data::AccountsFixture currentSet()
{
    // Column lists for the voucher heads and voucher lines tables; each row below gives its values
    // in this column order.
    const QStringList headers = {QStringLiteral("ID_ZD"), QStringLiteral("I_PH"), QStringLiteral("B_HD"),
                                 QStringLiteral("D_RQ"),  QStringLiteral("I_KHBH"), QStringLiteral("I_ZL"),
                                 QStringLiteral("I_FLBH"), QStringLiteral("B_HS"), QStringLiteral("S_SL"),
                                 QStringLiteral("T_CKBH")};
    const QStringList lines = {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH"), QStringLiteral("I_SL"),
                               QStringLiteral("S_HSDJ"), QStringLiteral("T_SY"), QStringLiteral("S_QSJJ"),
                               QStringLiteral("S_HSJJ"), QStringLiteral("ID_MX"), QStringLiteral("I_HH")};
    // Each rows() call names a table, its columns and its rows, and the calls chain into one
    // fixture.
    return data::AccountsFixture()
        .rows(QStringLiteral("T_IZM_S"), {QStringLiteral("T_ZMMC"), QStringLiteral("T_DWMC")},
              {{t("当前帐目"), t("QEB8800LX")}})
        .rows(QStringLiteral("T_SWXXM_S"),
              {QStringLiteral("T_WXXM"), QStringLiteral("I_WXBH"), QStringLiteral("I_ZL"), QStringLiteral("B_YY")},
              {{t("1"), 2, 3, false}})
        .rows(QStringLiteral("T_SCK_S"), {QStringLiteral("I_CKBH"), QStringLiteral("T_CK")},
              {{10, t("总仓")}, {11, t("分仓")}})
        .rows(QStringLiteral("T_IKH_S"), {QStringLiteral("I_KHBH"), QStringLiteral("T_KHMC"), QStringLiteral("B_YY")},
              {{10000, t("零散客户"), true}, {10001, t("供应商甲"), true}})
        .rows(QStringLiteral("T_PCP_S"),
              {QStringLiteral("I_CPBH"), QStringLiteral("T_LB"), QStringLiteral("T_CP"), QStringLiteral("T_PP"),
               QStringLiteral("T_XH"), QStringLiteral("T_DW"), QStringLiteral("B_YY")},
              {{10001, t("电器"), t("电视"), t("澄屿"), t("TV-1"), t("台"), true},
               {10002, t("电器"), t("冰箱"), t("澄屿"), t("BX-2"), t("台"), true}})
        .rows(QStringLiteral("T_ZZB_Z"), headers,
              {{1, 102000001, true, t("2024-03-05"), 10001, 1, 102, true, 17.0, 10},
               {2, 201000001, true, t("2024-04-01"), 10001, -1, 201, true, 17.0, 10}})
        .rows(QStringLiteral("T_ZMX_C"), lines,
              {{1, 10001, 10.0, 5.85, 6.0, 5.0, 5.85, 1, 1}, {2, 10001, 4.0, 8.0, 0.0, 5.0, 5.85, 2, 1}})
        .rows(QStringLiteral("T_ZJPZ_C"), {QStringLiteral("I_CPBH"), QStringLiteral("I_ZJBH"), QStringLiteral("I_SL")},
              {{10001, 10002, 1.0}})
        .rows(QStringLiteral("T_ZJCK_F"), {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH"), QStringLiteral("I_SL")},
              {{2, 10002, 1.0}});
}

// The voucher number is derived from the key, e.g. id 5 gives 201000005; the line key ID_MX reuses
// id, the customer is 10000 and I_ZL is -1 like the other outgoing voucher.
data::AccountsFixture withOutgoing(data::AccountsFixture set, int id, const QString &date, int warehouse, int product,
                                   double quantity)
{
    return set
        .addRows(QStringLiteral("T_ZZB_Z"),
                 {QStringLiteral("ID_ZD"), QStringLiteral("I_PH"), QStringLiteral("B_HD"), QStringLiteral("D_RQ"),
                  QStringLiteral("I_KHBH"), QStringLiteral("I_ZL"), QStringLiteral("I_FLBH"), QStringLiteral("T_CKBH")},
                 {{id, 201000000 + id, true, vb::Variant(date), 10000, -1, 201, warehouse}})
        .addRows(QStringLiteral("T_ZMX_C"),
                 {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH"), QStringLiteral("I_SL"), QStringLiteral("ID_MX")},
                 {{id, product, quantity, id}});
}

void click(QEBCoolBtn *button)
{
    // The pointer first goes to the window's corner and then into the button, so the button sees
    // the pointer arrive before the press and release.
    const QPoint inside(button->width() / 2, button->height() / 2);
    QTest::mouseMove(button->window(), QPoint(1, 1));
    QTest::mouseMove(button, inside);
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
}

void grab(QWidget &w, const QString &name)
{
    // The folder comes from QEB_TEST_HOME, or the working directory when it is unset; a failed
    // save is a non-fatal expectation that reports the path.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath(name);
    EXPECT_TRUE(w.grab().toImage().save(out)) << out.toStdString();
}

void WizardTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Each folder path ends in a slash, so file names are appended to it directly elsewhere.
    program = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    accounts = dir.filePath(QStringLiteral("accounts")) + QLatin1Char('/');
    backup = dir.filePath(QStringLiteral("backup")) + QLatin1Char('/');
    for (const QString &d : {program, accounts, backup}) ASSERT_TRUE(QDir().mkpath(d));
    // The same password goes into the ini setting and into the workgroup file, so the two agree.
    const QByteArray password = "wizard-Pw3";
    ASSERT_TRUE(qebtest::writeFileBytes(program + QStringLiteral("varnoke.ini"),
                                        "[Workgroup]\r\nPassword=" + password + "\r\n"));
    jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"),
                            QString::fromLatin1(password));
    data::writeTemplate(accounts + QStringLiteral("Lxzm.new"));

    // The context is reset before the folders are set, so nothing from an earlier test remains.
    ModPub::Context() = ModPub::AccountContext();
    ModPub::setFrontWay(program);
    ModPub::setBackWay(accounts);
    ModPub::Context().backupway = backup;
    // A fixed clock keeps every date the wizard derives the same from run to run.
    vb::setClock([] { return QDateTime(QDate(2024, 6, 20), QTime(10, 30)); });
}

void WizardTest::TearDown()
{
    // The window goes first, then the clock and context are reset, in reverse of SetUp.
    if (window) {
        window->hide();
        window.reset();
    }
    vb::resetClock();
    ModPub::Context() = ModPub::AccountContext();
    ModPub::setFrontWay(QString());
    ModPub::setBackWay(QString());
}

QString WizardTest::current(const data::AccountsFixture &fixture, const QString &name, const QString &accountName)
{
    // name is relative to the accounts folder; the full path is returned.
    fixture.write(accounts + name);
    ModPub::Context().CurrentFileName = name;
    ModPub::Context().CurrentDBName = accountName;
    return accounts + name;
}

W_New_S &WizardTest::open(bool rebuild)
{
    window = std::make_unique<W_New_S>();
    window->setIsRebuild(rebuild);
    // Scales the wizard's timed waits down so page changes do not slow the tests.
    window->setWaitScale(0.001);
    window->Show();
    return *window;
}

void WizardTest::next()
{
    QTest::mouseClick(window->CmdNext, Qt::LeftButton);
}

void WizardTest::cancel()
{
    QTest::mouseClick(window->CmdConcel, Qt::LeftButton);
}

void WizardTest::page0(const QString &fileName, const QString &accountName)
{
    // txt[0] takes the account name and txt[1] the file name.
    window->txt[0]->setText(accountName);
    window->txt[1]->setText(fileName);
    next();
}

QStringList WizardTest::newPrompts()
{
    const QStringList all = messages.prompts();
    // seen_ counts prompts already handed out; with 3 recorded and seen_ at 1, the last two are
    // returned and seen_ becomes 3.
    const QStringList fresh = all.mid(qsizetype(seen_));
    seen_ = size_t(all.size());
    return fresh;
}

QStringList WizardTest::accountsFolder() const
{
    // Hidden and system files are listed too, sorted by name, so any extra file the wizard leaves
    // is visible.
    return QDir(accounts).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

vb::Variant WizardTest::scalar(const QString &file, const QString &sql) const
{
    // The file is opened read-only for each query.
    auto db = jet::Database::open(accounts + file, jet::Database::Mode::ReadOnly);
    return db->scalar(sql);
}

long long WizardTest::count(const QString &file, const QString &table, const QString &where) const
{
    // An empty where adds no clause; table T with "I_ZL=-1" gives "SELECT COUNT(*) FROM T WHERE
    // I_ZL=-1".
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table +
                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    // The count comes back as a variant and goes through CDbl before the cast.
    return static_cast<long long>(vb::CDbl(scalar(file, sql)));
}

void WizardTest::expectSound(const QString &file) const
{
    // The engine's own integrity check must answer exactly "ok".
    EXPECT_EQ(scalar(file, QStringLiteral("PRAGMA integrity_check")).asString(), QStringLiteral("ok"));
    repair::RepairState state;
    state.fillStepNames();
    state.FrontWay = program;
    state.BackWay = accounts;
    // The connection prefix is built from the program folder, and the source is opened with that
    // prefix followed by the file's full path.
    state.ConnectionPrefix = ModPub::BuildConnString(program, QString());
    state.SourceFileName = accounts + file;
    repair::SourceDatabase source;
    source.open(state.ConnectionPrefix + accounts + file);
    repair::SilentStageView view;
    repair::RepairStages stages(state, source, view);
    // CheckStructure returning false and an empty message list are both required; either failure
    // prints the collected messages.
    EXPECT_FALSE(stages.CheckStructure()) << view.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace wizardtest
