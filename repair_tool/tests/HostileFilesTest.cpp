// Accounts files from outside, built to do harm, driven through the real
// repair window: a stored view that never ends or returns a huge name, a
// name of megabytes, a name too long for its journal, and installations
// whose folder or password holds the connection string's separator. Each
// ends in a clear message or a bounded label, never in a hang or a crash.
#include "WindowTestSupport.h"
#include "account_services/services/ModPub.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Values.h"
#include "platform/jet/Workgroup.h"
#include "repair_tool/RepairStages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace repairtest;

namespace {

QString failure(const QString &step, const QString &description)
{
    return QStringLiteral("错误过程：") + step + QStringLiteral("   ") + description;
}

QString missingTable(const char *table)
{
    return jet::error(jet::err::TableNotFound, QLatin1String(table)).description();
}

// A query whose rows never end; its count never returns.
const char *const kEndless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)";

}  // namespace

TEST_F(RepairWindowTest, StoredViewsUnderTableNamesNeverRunBeforeOrAfterTheStart)
{
    struct Case {
        const char *name;
        QString view;
        QStringList prompts;  // after picking the file (and clicking "下一步" when offered)
    };
    const QString checkStep = QStringLiteral("数据库内帐目名称表错误！");
    const Case cases[] = {
        {"account record counting for ever",
         QStringLiteral("CREATE VIEW T_IZM_S AS %1 SELECT max(n) AS T_ZMMC FROM r").arg(QLatin1String(kEndless)),
         {adviceMessage(), failure(checkStep, missingTable("T_IZM_S"))}},
        {"account name of 900 MB",
         QStringLiteral("CREATE VIEW T_IZM_S AS SELECT printf('%.*c', 900000000, 'x') AS T_ZMMC"),
         {adviceMessage(), failure(checkStep, missingTable("T_IZM_S"))}},
        // Its first row comes at once, so the check passes; the structure
        // check's count would never end.
        {"voucher lines without end",
         QStringLiteral("CREATE VIEW T_ZMX_C AS %1 SELECT n AS ID_ZD, 10001 AS I_CPBH FROM r").arg(QLatin1String(kEndless)),
         {failure(QStringLiteral("T_ZMX_C 的帐目表错误！"), missingTable("T_ZMX_C"))}},
    };
    open();
    for (const Case &c : cases) {
        const QString table = c.view.section(QLatin1Char(' '), 2, 2);
        const QString path = source(healthySource().drop(table).sql(c.view),
                                    QStringLiteral("%1.kvb").arg(QString::fromLatin1(c.name).replace(u' ', u'_')));
        repair(path);
        EXPECT_FALSE(window->isRunning());
        EXPECT_EQ(newPrompts(), c.prompts) << c.name;
        EXPECT_FALSE(window->OKCB->Visible()) << c.name;
    }
}

TEST_F(RepairWindowTest, AHugeComputedNameIsRefusedAndALongStoredNameIsShownBounded)
{
    // A column the file computes as 900 MB whenever it is read.
    const QString computed = source(
        healthySource()
            .drop(QStringLiteral("T_IZM_S"))
            .sql(QStringLiteral("CREATE TABLE T_IZM_S (T_DWMC TEXT); INSERT INTO T_IZM_S VALUES ('x'); "
                                "ALTER TABLE T_IZM_S ADD COLUMN T_ZMMC TEXT GENERATED ALWAYS AS (zeroblob(900000000)) VIRTUAL;")),
        QStringLiteral("computed.kvb"));
    open();
    pick(computed);
    const QStringList prompts = newPrompts();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0], adviceMessage());
    EXPECT_EQ(prompts[1], failure(QStringLiteral("数据库内帐目名称表错误！"),
                                  jet::error(jet::err::ValueTooLarge, computed, QStringLiteral("64 MB")).description()));
    EXPECT_FALSE(window->OKCB->Visible());

    // A name of 200,000 characters, stored as it is: the label shows its start.
    const QString longName = QString(200000, u'帐');
    const QString stored = source(healthySource().rows(QStringLiteral("T_IZM_S"), {"T_ZMMC"}, {{vb::Variant(longName)}}),
                                  QStringLiteral("stored.kvb"));
    pick(stored);
    EXPECT_TRUE(newPrompts().isEmpty());
    const QString shown = window->Label2->Caption();
    EXPECT_EQ(shown.size(), jet::kDisplayLength);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
    EXPECT_TRUE(window->OKCB->Visible());
    window->grab();  // paints
}

TEST_F(RepairWindowTest, ASourceNameTooLongForItsJournalIsNamedAsTheCause)
{
    // 248 bytes: the file fits, "-journal" beside it would pass 255.
    const QString shortPath = inst.write(healthySource(), QStringLiteral("short.kvb"));
    const QString longPath = inst.accounts + QString(244, u'a') + QStringLiteral(".kvb");
    ASSERT_TRUE(QFile::rename(shortPath, longPath));
    keep(longPath);
    open();
    pick(longPath);
    const QStringList prompts = newPrompts();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], failure(QStringLiteral("数据库打开错误！"),
                                  jet::error(jet::err::NameTooLong, longPath,
                                             QStringLiteral("数据库写入时要在旁边建立的日志文件[%1]的名称超过了文件系统允许的 255 字节，"
                                                            "请改用较短的文件名")
                                                 .arg(QFileInfo(longPath).fileName() + QStringLiteral("-journal")))
                                      .description()));
    EXPECT_FALSE(window->OKCB->Visible());
}

TEST_F(RepairWindowTest, AProgramFolderAndPasswordHoldingSemicolonsStillLogIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("a;b \"c\"")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(program));
    const QString password = QStringLiteral("p;w=\"x");
    {
        QFile ini(program + QStringLiteral("varnoke.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Workgroup]\r\nPassword=" + password.toLatin1() + "\r\n");
    }
    jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"), password);
    state.FrontWay = program;
    state.ConnectionPrefix = ModPub::BuildConnString(program, QString());

    const QString path = source(healthySource());
    open();
    ASSERT_TRUE(repair(path));
    EXPECT_EQ(newPrompts(), QStringList{repair::successMessage()});
    EXPECT_EQ(window->LabSm->Caption(), allRepairedReport());
}
