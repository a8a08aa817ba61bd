// The four stages on fixture files without a window: the progress protocol
// they follow, the step text their failures name, the report, and a source
// that was left in the middle of a change.
#include "RepairTestSupport.h"
#include "platform/forms/MessageService.h"
#include "platform/jet/Database.h"
#include "repair_tool/RepairStages.h"
#include "repair_tool/SourceDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace repairtest;

namespace {

// Keeps every progress line, caption and wait in the order the stages set them.
class RecordingView : public repair::SilentStageView {
public:
    void setNote(int line, const QString &text) override
    {
        SilentStageView::setNote(line, text);
        if (line == 1) currentLines << text;
    }
    void setStageCaption(int index, const QString &caption) override
    {
        SilentStageView::setStageCaption(index, caption);
        ticks << index;
    }
    int32_t showMessage(const QString &prompt, int32_t style, const QString &title) override
    {
        styles << style;
        titles << title;
        return SilentStageView::showMessage(prompt, style, title);
    }
    QStringList currentLines;
    QList<int> ticks;
    QList<int32_t> styles;
    QStringList titles;
};

struct StageRun {
    repair::RepairState state;
    repair::SourceDatabase source;
    RecordingView view;
    bool passed = false;
};

// Opens the source as the file check does and runs the four stages.
void runOn(const Installation &inst, const QString &sourcePath, StageRun &run)
{
    run.state = inst.state();
    run.state.SourceFileName = sourcePath;
    run.state.RepairedFileName = Installation::outputOf(sourcePath);
    run.source.open(run.state.ConnectionPrefix + sourcePath);
    repair::RepairStages stages(run.state, run.source, run.view);
    run.passed = stages.runAll();
}

}  // namespace

TEST(Stages, FollowTheProgressProtocolOnAHealthySource)
{
    Installation inst;
    StageRun run;
    runOn(inst, inst.write(healthySource()), run);
    ASSERT_TRUE(run.passed) << run.view.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.view.messages.isEmpty());

    const QStringList expected = {
        "系统初始化",          "系统准备导入数据",     "导入数据 T_IKH_S ",   "导入数据 T_PCP_S ",
        "导入数据 T_IGXRY_S ", "导入数据 T_PKM_S ",    "导入数据 T_SCK_S ",   "导入数据 T_SFLPH_S ",
        "导入数据 T_SKX_S ",   "导入数据 T_SysBASE ",  "导入数据 T_SWXXM_S ", "导入数据 T_ZZB_Z ",
        "导入数据 T_ZMX_C ",   "导入数据 T_ZZJ_Z ",    "标志 T_PCP_S 数据库", "标志 T_IKH_S 数据库",
        "检查 T_IKH_S ",       "检查 T_SCK_S ",        "检查分类表 T_SFLPH_S ", "检查主表 T_ZZB_Z ",
        "检查子表 T_ZMX_C ",
    };
    EXPECT_EQ(run.view.currentLines, expected);
    // Each advance moves the current line up: the last two lines stand on the panel.
    EXPECT_EQ(run.view.notes[0], QStringLiteral("检查主表 T_ZZB_Z "));
    EXPECT_EQ(run.view.ticks, (QList<int>{0, 1, 2, 3}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(run.view.captions[k], QStringLiteral("√") + repair::stepNames()[k]);
    // 0.5 s after the template copy, 0.1 s after "系统初始化", 0.1 s between the
    // twelve deletions, 0.2 s for each of the 20 advances.
    EXPECT_NEAR(run.view.waited, 0.5 + 0.1 + 1.1 + 20 * 0.2, 1e-9);
    EXPECT_EQ(run.state.DroppedRows, (std::array<int32_t, 5>{0, 0, 0, 0, 0}));
}

TEST(Stages, FailuresNameTheStepInTheirMessage)
{
    Installation inst;
    struct Case {
        const char *name;
        std::function<data::AccountsFixture()> source;
        std::function<void()> before;  // changes to the installation
        QString step;                  // the step text, after the output path where it has one
        bool outputPrefix;
        QString detail;  // what the error's description names
    };
    const QString tmpl = inst.accounts + repair::templateName();
    const std::vector<Case> cases = {
        {"base table with a column the template lacks",
         [] { return healthySource().addColumn(QStringLiteral("T_SCK_S"), QStringLiteral("T_EXTRA"), data::Kind::Text); },
         [] {}, QStringLiteral("T_SCK_S 导入数据错误！"), true, QStringLiteral("T_EXTRA")},
        {"template missing: the copy fails under the last step of stage 1", [] { return healthySource(); },
         [&] { QFile::rename(tmpl, tmpl + QStringLiteral(".away")); }, QStringLiteral("T_ZZJ_Z 的帐目表错误！"), false, repair::templateName()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        StageRun run;
        const QString path = inst.write(c.source(), QString::fromUtf8(c.name) + QStringLiteral(".kvb"));
        runOn(inst, path, run);
        EXPECT_FALSE(run.passed);
        ASSERT_EQ(run.view.messages.size(), 1);
        const QString step = (c.outputPrefix ? Installation::outputOf(path) : QString()) + c.step;
        EXPECT_TRUE(run.view.messages[0].startsWith(QStringLiteral("错误过程：") + step + QStringLiteral("   ")))
            << run.view.messages[0].toStdString();
        EXPECT_TRUE(run.view.messages[0].contains(c.detail)) << run.view.messages[0].toStdString();
        EXPECT_EQ(run.view.titles[0], QStringLiteral("错误提示"));
        EXPECT_EQ(run.view.styles[0], forms::vbCritical);
        QFile::rename(tmpl + QStringLiteral(".away"), tmpl);
    }
}

TEST(Stages, AClosedSourceFailsTheFirstStepOfStageOne)
{
    Installation inst;
    repair::RepairState state = inst.state();
    state.SourceFileName = inst.write(healthySource());
    state.RepairedFileName = Installation::outputOf(state.SourceFileName);
    repair::SourceDatabase closed;
    RecordingView view;
    repair::RepairStages stages(state, closed, view);
    EXPECT_FALSE(stages.runAll());
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_TRUE(view.messages[0].startsWith(QStringLiteral("错误过程：T_IZM_S 的帐目表错误！   ")));
    EXPECT_FALSE(QFileInfo::exists(state.RepairedFileName));
}

TEST(Stages, ASourceLeftInTheMiddleOfAChangeIsReadFromAPrivateCopy)
{
    Installation inst;
    const QString healthy = inst.write(healthySource(), QStringLiteral("healthy.kvb"));
    const QByteArray before = fileBytes(healthy);
    const QString crashed = inst.accounts + QStringLiteral("crashed.kvb");
    {
        // A change under way whose pages have already reached the file: a copy
        // of the file and its journal taken now is what a crash leaves.
        auto db = jet::Database::open(healthy, jet::Database::Mode::ReadWrite);
        db->executeScript(QStringLiteral("PRAGMA cache_size=1; BEGIN; DELETE FROM T_IKH_S; DELETE FROM T_PCP_S; "
                                         "DELETE FROM T_ZZB_Z; DELETE FROM T_ZMX_C; DELETE FROM T_ZZJ_Z; "
                                         "DELETE FROM T_SFLPH_S; DELETE FROM T_SCK_S;"));
        ASSERT_TRUE(QFile::copy(healthy, crashed));
        ASSERT_TRUE(QFile::copy(healthy + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
        db->executeScript(QStringLiteral("ROLLBACK;"));
    }
    const QByteArray crashedBytes = fileBytes(crashed);
    const QByteArray journalBytes = fileBytes(crashed + QStringLiteral("-journal"));
    ASSERT_NE(crashedBytes, before);  // the file itself holds half a change
    EXPECT_TRUE(repair::SourceDatabase::needsPrivateCopy(crashed));
    EXPECT_FALSE(repair::SourceDatabase::needsPrivateCopy(healthy));

    StageRun run;
    runOn(inst, crashed, run);
    EXPECT_TRUE(run.source.readsPrivateCopy());
    ASSERT_TRUE(run.passed) << run.view.messages.join(QLatin1Char('\n')).toStdString();
    // The output holds the rows as they were before the change began.
    const QString out = Installation::outputOf(crashed);
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_KHBH FROM T_IKH_S ORDER BY 1")),
              (QStringList{"10000", "10001", "10002", "10003"}));
    EXPECT_EQ(number(out, QStringLiteral("SELECT count(*) FROM T_ZMX_C")), 3);
    // The source and its journal are untouched, and the private copy is gone with the source.
    const QString copy = run.source.readPath();
    run.source.close();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(fileBytes(crashed), crashedBytes);
    EXPECT_EQ(fileBytes(crashed + QStringLiteral("-journal")), journalBytes);
}

TEST(Stages, ReportListsTheTablesThatLostRows)
{
    const QString end = QStringLiteral("\r\n    由于帐目损坏的因素很复杂,，澄屿公司不保证修改后的帐目一定准确，"
                                       "请在确保修复后的帐目可正确使用前，不要将旧的坏帐目删除！");
    struct Case {
        std::array<int32_t, 5> dropped;
        QString body;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0}, QStringLiteral("    系统已将所有记录修复！")},
        {{2, 0, 0, 5, 0},
         QStringLiteral("   发现[2]条非法的客户信息记录，并已删除！\r\n   发现[5]条非法的帐目明细信息记录，并已删除！\r\n")},
        {{0, 1, 3, 0, 4},
         QStringLiteral("   发现[1]条非法的商品信息记录，并已删除！\r\n   发现[3]条非法的帐目主信息记录，并已删除！\r\n"
                        "   发现[4]条非法的收付款信息记录，并已删除！\r\n")},
    };
    for (const Case &c : cases) EXPECT_EQ(repair::repairReport(c.dropped), QStringLiteral("修复报告：\r\n") + c.body + end);
}

// ---------------------------------------------------------------------------
// The rebuild's statements and the checks around them: the line import that
// joins the lines to the headers already imported, the one transaction of the
// rebuild, the category prefix of a voucher number, and schema objects of the
// wrong kind under a table's name.

namespace {

const QStringList kHeaderColumns = {"ID_ZD", "I_KHBH", "I_ZL", "I_FLBH", "I_PH", "S_SL", "T_CKBH"};

vb::Variant voucherNumber(long long n) { return vb::Variant(int64_t(n)); }

// Headers 1 and 2 pass; header 3 (warehouse 5) is left behind. The lines are
// stored out of header order; the last two are left behind.
data::AccountsFixture interleavedLines(data::AccountsFixture fixture)
{
    return fixture
        .addRows(QStringLiteral("T_ZZB_Z"), kHeaderColumns, {{3, 10001, 1, 101, voucherNumber(101000003), 17.0, 5}})
        .rows(QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL"},
              {{2, 10001, 1.0}, {1, 10002, 2.0}, {2, 10003, 3.0}, {3, 10001, 4.0}, {1, 9999, 5.0}});
}

// The lines the import picks, in the order the engine gives for the join as
// the rule states it (lines joined to their source headers), read from the source.
QStringList linesByTheRule(const QString &source)
{
    return column(source, QStringLiteral("SELECT L.ID_ZD, L.I_CPBH FROM T_ZMX_C AS L INNER JOIN T_ZZB_Z AS H "
                                         "ON L.ID_ZD = H.ID_ZD WHERE %1 AND L.I_CPBH BETWEEN 10000 AND 99999 "
                                         "AND L.I_SL IS NOT NULL AND L.S_ZK BETWEEN 0 AND 200")
                              .arg(repair::headerConditions(QStringLiteral("H"))));
}

}  // namespace

TEST(RebuildStatements, LinesReachTheOutputInTheOrderOfTheImportRule)
{
    const QStringList stored = {"2|10001", "1|10002", "2|10003"};
    struct Case {
        const char *name;
        data::AccountsFixture fixture;
        bool ruleReadsStoredOrder;  // the rule's plan reads the lines as stored
    };
    const std::vector<Case> cases = {
        {"keys: the lines are read as stored, each header found by its key", interleavedLines(healthySource()), true},
        {"no keys: the rule reads the headers first", interleavedLines(healthySource().withoutKeys()), false},
        // Statistics in the file that make the few headers the outer loop.
        {"statistics: the rule reads the headers first",
         interleavedLines(healthySource())
             .sql(QStringLiteral("ANALYZE; DELETE FROM sqlite_stat1; INSERT INTO sqlite_stat1 VALUES "
                                 "('T_ZMX_C', 'IX_T_ZMX_C_ID_ZD', '1000000 1'), ('T_ZZB_Z', NULL, '2');")),
         false},
    };
    Installation inst;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StageRun run;
        const QString path = inst.write(c.fixture, QString::fromUtf8(c.name).left(2) + QStringLiteral(".kvb"));
        const QStringList rule = linesByTheRule(path);
        // Each case tests what it means to: the same lines, in stored order or not.
        ASSERT_EQ(rule == stored, c.ruleReadsStoredOrder) << rule.join(QLatin1Char(' ')).toStdString();
        runOn(inst, path, run);
        ASSERT_TRUE(run.passed) << run.view.messages.join(QLatin1Char('\n')).toStdString();
        const QString out = Installation::outputOf(path);
        EXPECT_EQ(column(out, QStringLiteral("SELECT ID_ZD, I_CPBH FROM T_ZMX_C ORDER BY ID_MX")), rule);
        EXPECT_EQ(run.state.DroppedRows[repair::VoucherLines], 2);
    }
}

TEST(RebuildStatements, AFailedImportLeavesTheOutputAsTheTemplateMadeIt)
{
    Installation inst;
    StageRun run;
    // The customers and products are imported, then the warehouses fail.
    const QString path = inst.write(
        healthySource().addColumn(QStringLiteral("T_SCK_S"), QStringLiteral("T_EXTRA"), data::Kind::Text));
    runOn(inst, path, run);
    ASSERT_FALSE(run.passed);
    ASSERT_EQ(run.view.messages.size(), 1);
    EXPECT_TRUE(run.view.messages[0].contains(QStringLiteral("T_SCK_S 导入数据错误！")));
    const QString out = Installation::outputOf(path);
    const QString tmpl = inst.accounts + repair::templateName();
    for (const char *sql : {"SELECT I_KHBH, T_KHMC, B_YY FROM T_IKH_S ORDER BY 1", "SELECT I_CPBH FROM T_PCP_S",
                            "SELECT I_CKBH, T_CK FROM T_SCK_S", "SELECT I_FLBH FROM T_SFLPH_S ORDER BY 1"})
        EXPECT_EQ(column(out, QString::fromLatin1(sql)), column(tmpl, QString::fromLatin1(sql))) << sql;
}

TEST(RelationCheck, TheCategoryIsTheNumberOfTheVoucherNumbersFirstThreeCharacters)
{
    struct Case {
        long long number;
        bool agrees;  // with category 101
    };
    const std::vector<Case> cases = {
        {101999999, true},   {1010000000, true}, {1019999999, true},
        {1000000000, false},  // ten digits beginning with 100
        {1020000001, false},
        {-10100001, false},  // nine characters; "-10" reads as -10
    };
    Installation inst;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        StageRun run;
        const auto fixture = healthySource().addRows(QStringLiteral("T_ZZB_Z"), kHeaderColumns,
                                                     {{3, 10001, 1, 101, voucherNumber(c.number), 17.0, 10}});
        const QString path = inst.write(fixture, QString::number(c.number) + QStringLiteral(".kvb"));
        runOn(inst, path, run);
        if (c.agrees) {
            EXPECT_TRUE(run.passed) << run.view.messages.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_FALSE(run.passed);
        ASSERT_FALSE(run.view.messages.isEmpty());
        EXPECT_EQ(run.view.messages[0], QStringLiteral("修复失败, 主表 T_ZZB_Z 中至少[%1]的票号与[101]的分类编号不一致！")
                                            .arg(c.number));
    }
}

TEST(RelationCheck, LineFindingsAreTheSameWithTheRebuildsNotesAndWithoutThem)
{
    // Lines of a product without a product row, of impossible amounts, of
    // both, and of two of the three amounts only (no finding).
    const QStringList lineCols = {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_SY", "S_QSJJ"};
    struct Case {
        const char *name;
        QList<data::Row> lines;
        QString finding;  // empty: the check passes
    };
    const QString unknown = QStringLiteral("修复失败, 票号[101000001]的子表 T_ZMX_C 中[12345]的编号与产品表不一致！");
    const QString broken = QStringLiteral("修复失败, 票号[201000001]的子表 T_ZMX_C 中[10002]的产品的金额或剩余量严重错误！");
    const std::vector<Case> cases = {
        {"unknown product", {{1, 12345, 1.0, 5.0, 1.0, 4.0}}, unknown},
        {"impossible amounts", {{2, 10002, 1.0, -1.0, -5.0, 100000000.0}}, broken},
        {"both: the product is named first",
         {{2, 10002, 1.0, -1.0, -5.0, 100000000.0}, {1, 12345, 1.0, 5.0, 1.0, 4.0}},
         unknown},
        {"two of three amounts", {{2, 10002, 1.0, 200000000.0, 5.0, 100000000.0}}, QString()},
    };
    Installation inst;
    int file = 0;
    for (const Case &c : cases)
        for (const bool sameRun : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (sameRun ? ", after the rebuild" : ", on its own"));
            StageRun run;
            const QString path = inst.write(healthySource().addRows(QStringLiteral("T_ZMX_C"), lineCols, c.lines),
                                            QStringLiteral("lines%1.kvb").arg(++file));
            run.state = inst.state();
            run.state.SourceFileName = path;
            run.state.RepairedFileName = Installation::outputOf(path);
            run.source.open(run.state.ConnectionPrefix + path);
            repair::RepairStages stages(run.state, run.source, run.view);
            ASSERT_FALSE(stages.CheckStructure() || stages.RebuildData() || stages.CheckData());
            // A check of its own knows nothing of the rebuild and reads the lines.
            repair::RepairStages alone(run.state, run.source, run.view);
            const bool failed = (sameRun ? stages : alone).CheckRelations();
            EXPECT_EQ(failed, !c.finding.isEmpty());
            if (!c.finding.isEmpty()) {
                ASSERT_EQ(run.view.messages.size(), 2);
                EXPECT_EQ(run.view.messages[0], c.finding);
            } else {
                EXPECT_TRUE(run.view.messages.isEmpty()) << run.view.messages.join(QLatin1Char('\n')).toStdString();
            }
            run.source.close();
        }
}

TEST(StructureCheck, AnObjectOfAnotherKindUnderATablesNameIsAMissingTable)
{
    struct Case {
        const char *table;
        const char *object;  // created after the table is left out
    };
    const std::vector<Case> cases = {
        {"T_IZM_S", "CREATE VIEW T_IZM_S AS SELECT '帐目' AS T_ZMMC, '单位' AS T_DWMC"},
        {"T_ZZB_Z", "CREATE VIEW T_ZZB_Z AS SELECT 1 AS ID_ZD, 101000001 AS I_PH"},
        {"T_SKX_S", "CREATE TRIGGER T_SKX_S AFTER INSERT ON T_SCK_S BEGIN SELECT 1; END"},
        // A virtual table reads rows as a table does, but through a module.
        {"T_SCK_S",
         "CREATE VIRTUAL TABLE T_SCK_S USING fts5(I_CKBH, T_CK); INSERT INTO T_SCK_S VALUES (10, '主仓库')"},
    };
    Installation inst;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        StageRun missing, wrongKind;
        runOn(inst, inst.write(healthySource().drop(table), table + QStringLiteral("-missing.kvb")), missing);
        const QString path = inst.write(healthySource().drop(table).sql(QString::fromUtf8(c.object)),
                                        table + QStringLiteral("-object.kvb"));
        runOn(inst, path, wrongKind);
        EXPECT_FALSE(wrongKind.passed);
        ASSERT_EQ(missing.view.messages.size(), 1);
        EXPECT_TRUE(missing.view.messages[0].startsWith(QStringLiteral("错误过程：") + table +
                                                        QStringLiteral(" 的帐目表错误！   ")));
        EXPECT_EQ(wrongKind.view.messages, missing.view.messages);
        EXPECT_EQ(wrongKind.view.ticks, QList<int>{});
        EXPECT_FALSE(QFileInfo::exists(Installation::outputOf(path)));
    }
}
