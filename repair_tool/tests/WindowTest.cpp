// The repair window end to end: pick a file, click "下一步", answer and read
// the message boxes, read the report, then open the output and compare its
// tables with the source. Every source must be byte for byte unchanged.
#include "WindowTestSupport.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/testing/FileLimits.h"
#include "repair_tool/RepairStages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace repairtest;
using vb::Variant;

namespace {

// Voucher numbers are wrapped as 64-bit variants because some test values exceed the int range.
// For example, 10100000015 is larger than 2147483647.
Variant ph(long long n) { return Variant(int64_t(n)); }
// This shared null variant stands for an empty cell in fixture rows.
const Variant null = Variant::null();

// Builds a failure prompt as the step, three blanks, then the description. Tests pass an empty
// description and match with startsWith wherever the description is engine text that is not fixed.
QString failure(const QString &step, const QString &description)
{
    return QStringLiteral("错误过程：") + step + QStringLiteral("   ") + description;
}

// This is the description the window places after a failed step when a required table has no row
// to read.
QString noCurrentRecord() { return jet::error(jet::err::NoCurrentRecord).description(); }

// Calls a function each time a widget is shown.
class ShowWatcher : public QObject {
public:
    // Installs the watcher as an event filter on the widget. eventFilter returns false, so the
    // Show event still reaches the widget, and f runs on every show, not only the first.
    ShowWatcher(QWidget *w, std::function<void()> f) : f_(std::move(f)) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show) f_();
        return false;
    }

private:
    std::function<void()> f_;
};

// Prefixes SELECT, so each sql argument starts at its column list.
QStringList rows(const QString &path, const QString &sql) { return column(path, QStringLiteral("SELECT ") + sql); }

}  // namespace

TEST_F(RepairWindowTest, AHealthySourceIsRepairedWhole)
{
    // The source carries its own account name, so Label2 must show it after the pick.
    const QString path = source(healthySource().rows(QStringLiteral("T_IZM_S"), {"T_ZMMC"}, {{text("测试帐目")}}));
    const QString out = Installation::outputOf(path);
    open();
    pick(path);
    EXPECT_EQ(window->TDBPathName->text(), path);
    EXPECT_EQ(window->Label2->Caption(), QStringLiteral("测试帐目"));
    EXPECT_EQ(window->Label3->Caption(), out);
    ASSERT_TRUE(window->OKCB->Visible());
    EXPECT_TRUE(newPrompts().isEmpty());

    // While the success message shows, the panel carries four ticks.
    QStringList captionsAtSuccess;
    bool panelShown = false;
    // This callback runs while the success message is up. It records the four stage captions and
    // whether the panel is visible at that moment, then answers OK.
    messages.answerWith([&](const forms::MessageRequest &) {
        for (auto *l : window->Lab) captionsAtSuccess << l->Caption();
        panelShown = window->Pic->Visible();
        return forms::vbOK;
    });
    next();
    // Exactly one message means the whole run asked nothing and reported nothing besides success.
    ASSERT_EQ(messages.transcript().size(), 1u);
    const auto &success = messages.transcript()[0];
    EXPECT_EQ(success.prompt, QStringLiteral("修复成功！请确保将此文件复制到澄屿软件帐目的后台路径中，在启动澄屿8800系统时可能提示帐目重整，"
                                             "请帐目重整后完毕后继续使用。"));
    EXPECT_EQ(success.buttons, forms::vbInformation);
    EXPECT_EQ(success.title, QStringLiteral("系统提示"));
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(captionsAtSuccess, (QStringList{"√  检查帐目表结构的完整性", "√  进行帐目数据导出重建",
                                              "√  帐目表数据的合法性检测", "√  表间数据关系的合法性检测"}));
    // Once the message is answered, the report replaces the panel, the OK button is hidden and the
    // run is over.
    EXPECT_TRUE(window->LabSm->Visible());
    EXPECT_EQ(window->LabSm->Caption(),
              QStringLiteral("修复报告：\r\n    系统已将所有记录修复！\r\n    由于帐目损坏的因素很复杂,，澄屿公司不保证修改后的帐目一定准确，"
                             "请在确保修复后的帐目可正确使用前，不要将旧的坏帐目删除！"));
    EXPECT_FALSE(window->Pic->Visible());
    EXPECT_FALSE(window->OKCB->Visible());
    EXPECT_FALSE(window->isRunning());

    // The output: the template's account record, the source's rows.
    EXPECT_EQ(column(out, QStringLiteral("SELECT T_ZMMC FROM T_IZM_S")), QStringList{"新帐目"});
    // Each query runs against both the output and the source and must give the same rows.
    // Streaming sql into the expectation names the query that differed.
    for (const char *sql : {"* FROM T_SFLPH_S ORDER BY I_FLBH", "* FROM T_SKX_S ORDER BY I_KXBH",
                            "* FROM T_SCK_S ORDER BY I_CKBH", "* FROM T_PKM_S ORDER BY I_KM",
                            "* FROM T_SWXXM_S", "* FROM T_SysBASE", "* FROM T_IGXRY_S",
                            "I_KHBH, T_KHMC FROM T_IKH_S ORDER BY 1",
                            "I_CPBH, T_LB, T_CP, T_PP, T_XH, T_DW FROM T_PCP_S ORDER BY 1",
                            "I_PJLB, B_DD, B_GJ, ID_ZD, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, I_PH, T_BZ, B_HS, S_SL, "
                            "T_CKBH, B_PHQ, T_GXY, T_FPH, T_ZY, I_HCDH FROM T_ZZB_Z ORDER BY ID_ZD",
                            "ID_ZD, I_CPBH, I_SL, S_HSDJ, T_BZ, T_SY, S_QSJJ, S_HSJJ, S_HSXJ, S_FZDJ, S_FZXJ, S_ZK "
                            "FROM T_ZMX_C ORDER BY 1, 2",
                            "I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_FZR, S_JE, T_HPH, T_BZ, I_KXBH, T_ZPH FROM T_ZZJ_Z"})
        EXPECT_EQ(rows(out, QString::fromUtf8(sql)), rows(path, QString::fromUtf8(sql))) << sql;
    // In-use marks: only goods vouchers count; customer 10000 keeps its mark.
    EXPECT_EQ(rows(out, QStringLiteral("I_CPBH, B_YY FROM T_PCP_S ORDER BY 1")),
              (QStringList{"10001|True", "10002|False", "10003|False"}));
    EXPECT_EQ(rows(out, QStringLiteral("I_KHBH, B_YY FROM T_IKH_S ORDER BY 1")),
              (QStringList{"10000|True", "10001|True", "10002|False", "10003|False"}));

    // Opening the dialog again hides the report; a new check offers the old output for deletion.
    messages.answer(forms::vbNo);
    pick(path);
    EXPECT_FALSE(window->LabSm->Visible());
    EXPECT_EQ(newPrompts().last(), overwriteQuestion());
}

TEST_F(RepairWindowTest, FiltersKeepRowsOnTheirBoundsAndDropTheRest)
{
    // Customers, products and base tables: values just inside and just outside each bound.
    auto fixture =
        data::AccountsFixture()
            .withoutKeys()
            .rows(QStringLiteral("T_IKH_S"), {"I_KHBH"}, {{9999}, {10000}, {99999}, {100000}, {null}})
            .rows(QStringLiteral("T_PCP_S"), {"I_CPBH", "B_YY"}, {{9999, -1}, {10000, -1}, {99999, -1}, {100000, -1}, {null, -1}})
            .rows(QStringLiteral("T_PKM_S"), {"I_KM"}, {{-100}, {-99}, {99}, {100}})
            .rows(QStringLiteral("T_SCK_S"), {"I_CKBH"}, {{9}, {10}, {99}, {100}})
            .rows(QStringLiteral("T_SFLPH_S"), {"I_FLBH", "I_ZL"},
                  {{99, 0}, {100, 0}, {999, 0}, {1000, 0}, {101, -9}, {201, 9}, {302, 1}, {301, -10}, {401, 10}})
            .rows(QStringLiteral("T_SKX_S"), {"I_KXBH"}, {{49}, {50}, {199}, {200}})
            // Headers: 1 to 5 pass (9 and 10 digits, S_SL 0 and 98.5, warehouses 10 and 99);
            // every other one breaks one condition.
            .rows(QStringLiteral("T_ZZB_Z"), {"ID_ZD", "I_KHBH", "I_ZL", "I_FLBH", "I_PH", "S_SL", "T_CKBH"},
                  {{1, 10000, 1, 101, ph(101000001), 0.0, 10},
                   {2, 99999, -1, 201, ph(2010000002), 98.5, 99},
                   {3, 10000, 1, 101, ph(101000003), 17.0, 10},
                   {4, 10000, 1, 101, ph(101000004), 17.0, 99},
                   {5, 10000, -1, 201, ph(201000005), 17.0, 10},
                   {null, 10000, 1, 101, ph(101000006), 17.0, 10},   // no key
                   {7, 9999, 1, 101, ph(101000007), 17.0, 10},       // customer 9999
                   {8, 100000, 1, 101, ph(101000008), 17.0, 10},     // customer 100000
                   {9, 10000, 0, 101, ph(101000009), 17.0, 10},      // direction 0
                   {10, 10000, 2, 101, ph(101000010), 17.0, 10},     // direction 2
                   {11, 10000, 1, 10, ph(101000011), 17.0, 10},      // category of 2 digits
                   {12, 10000, 1, 1010, ph(101000012), 17.0, 10},    // category of 4 digits
                   {13, 10000, 1, 101, null, 17.0, 10},              // no number
                   {14, 10000, 1, 101, ph(10100014), 17.0, 10},      // 8 digits
                   {15, 10000, 1, 101, ph(10100000015), 17.0, 10},   // 11 digits
                   {16, 10000, 1, 101, ph(101000016), -0.5, 10},     // tax below 0
                   {17, 10000, 1, 101, ph(101000017), 99.0, 10},     // tax 99
                   {18, 10000, 1, 101, ph(101000018), 17.0, 9},      // warehouse 9
                   {19, 10000, 1, 101, ph(101000019), 17.0, 100}})   // warehouse 100
            // Lines of the passing header 1: bounds of product, quantity and discount.
            .rows(QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL", "S_ZK"},
                  {{1, 10000, 1.0, 0.0},  {1, 99999, 1.0, 200.0}, {1, 10000, 2.0, 100.0},
                   {1, 9999, 1.0, 100.0}, {1, 100000, 1.0, 100.0}, {1, 10000, null, 100.0},
                   {1, 10000, 1.0, -1.0}, {1, 10000, 1.0, 201.0}, {1, 10000, 1.0, null},
                   {99, 10000, 1.0, 100.0},  // no such header
                   {2, 10000, 1.0, 100.0},  {17, 10000, 1.0, 100.0}, {18, 10000, 1.0, 100.0}})
            .rows(QStringLiteral("T_ZZJ_Z"), {"I_PH", "I_ZL", "I_KHBH", "I_FLBH", "S_JE"},
                  {{ph(302000001), 2, 10000, 302, 1.0},  {ph(302000002), -2, 99999, 302, 1.0},
                   {ph(302000003), 1, 10000, 302, 1.0},  {ph(30200004), 2, 10000, 302, 1.0},
                   {ph(3020000005), 2, 10000, 302, 1.0}, {ph(302000006), 2, 9999, 302, 1.0},
                   {ph(302000007), 2, 10000, 30, 1.0},   {ph(302000008), 2, 10000, 302, null}});
    // The expected survivors follow from the bounds in the rows above. Customers and products keep
    // 10000 to 99999, account codes keep -99 to 99, warehouses keep 10 to 99, money kinds keep 50
    // to 199, and categories keep 100 to 999 with I_ZL from -9 to 9. For example, 401 with I_ZL 10
    // is dropped.
    const QString path = source(fixture);
    const QString out = Installation::outputOf(path);
    open();
    ASSERT_TRUE(repair(path));
    // The single prompt is the success message; the dropped rows are counted only in the report.
    ASSERT_EQ(newPrompts().size(), 1) << messages.prompts().join('\n').toStdString();

    EXPECT_EQ(column(out, QStringLiteral("SELECT I_KHBH FROM T_IKH_S ORDER BY 1")), (QStringList{"10000", "99999"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_CPBH FROM T_PCP_S ORDER BY 1")), (QStringList{"10000", "99999"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_KM FROM T_PKM_S ORDER BY 1")), (QStringList{"-99", "99"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_CKBH FROM T_SCK_S ORDER BY 1")), (QStringList{"10", "99"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_FLBH FROM T_SFLPH_S ORDER BY 1")),
              (QStringList{"100", "101", "201", "302", "999"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_KXBH FROM T_SKX_S ORDER BY 1")), (QStringList{"50", "199"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT ID_ZD FROM T_ZZB_Z ORDER BY 1")), (QStringList{"1", "2", "3", "4", "5"}));
    // Four lines survive: three belong to header 1 and one to header 2. Sorting by I_SL and then
    // S_ZK fixes their order. The nine dropped lines are products 9999 and 100000, a null
    // quantity, discounts -1, 201 and null, header 99, and headers 17 and 18, which were
    // themselves dropped.
    EXPECT_EQ(column(out, QStringLiteral("SELECT ID_ZD, I_CPBH, I_SL, S_ZK FROM T_ZMX_C ORDER BY I_SL, S_ZK")),
              (QStringList{"1|10000|1|0", "2|10000|1|100", "1|99999|1|200", "1|10000|2|100"}));
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_PH FROM T_ZZJ_Z ORDER BY 1")), (QStringList{"302000001", "302000002"}));
    // Products without a line lose their mark; 10000 and 99999 both have lines.
    EXPECT_EQ(number(out, QStringLiteral("SELECT count(*) FROM T_PCP_S WHERE B_YY = -1")), 2);

    // The counts trace to the fixture: 3 customers, 3 products, 14 headers (ids null and 7 to 19),
    // 9 lines and 6 money vouchers. The base tables that lost rows add no line to the report.
    EXPECT_EQ(window->LabSm->Caption(),
              QStringLiteral("修复报告：\r\n"
                             "   发现[3]条非法的客户信息记录，并已删除！\r\n"
                             "   发现[3]条非法的商品信息记录，并已删除！\r\n"
                             "   发现[14]条非法的帐目主信息记录，并已删除！\r\n"
                             "   发现[9]条非法的帐目明细信息记录，并已删除！\r\n"
                             "   发现[6]条非法的收付款信息记录，并已删除！\r\n"
                             "\r\n    由于帐目损坏的因素很复杂,，澄屿公司不保证修改后的帐目一定准确，"
                             "请在确保修复后的帐目可正确使用前，不要将旧的坏帐目删除！"));
}

TEST_F(RepairWindowTest, LinesOfTheOlderLayoutTakeTheTemplatesDefaults)
{
    const QString path = source(healthySource().oldLineLayout().rows(
        QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_SY", "S_QSJJ", "S_HSJJ", "S_HSXJ"},
        {{1, 10001, 100.0, 1.17, 60.0, 1.0, 0.17, 1.17}, {2, 10001, 40.0, 3.0, 0.0, 1.0, 0.17, 3.0}}));
    ASSERT_EQ(number(path, QStringLiteral("SELECT count(*) FROM pragma_table_info('T_ZMX_C')")), 14);
    const QString out = Installation::outputOf(path);
    open();
    ASSERT_TRUE(repair(path));
    EXPECT_EQ(newPrompts().size(), 1);
    EXPECT_EQ(window->LabSm->Caption(), allRepairedReport());
    EXPECT_EQ(number(out, QStringLiteral("SELECT count(*) FROM pragma_table_info('T_ZMX_C')")), 17);
    // The three columns the older layout lacks take the template's values, 0, 0 and 100, in both
    // rows. Quantities such as 100.0 come back written as "100".
    EXPECT_EQ(column(out, QStringLiteral("SELECT ID_ZD, I_SL, S_HSXJ, S_FZDJ, S_FZXJ, S_ZK FROM T_ZMX_C ORDER BY 1")),
              (QStringList{"1|100|1.17|0|0|100", "2|40|3|0|0|100"}));
}

TEST_F(RepairWindowTest, RepeatedVoucherNumbersAreNamedThenTheRebuildStops)
{
    const QString path = source(
        healthySource()
            .withoutKeys()
            .rows(QStringLiteral("T_ZZB_Z"), {"ID_ZD", "I_KHBH", "I_ZL", "I_FLBH", "I_PH", "S_SL", "T_CKBH"},
                  {{1, 10001, 1, 101, ph(101000001), 17.0, 10}, {2, 10001, 1, 101, ph(101000001), 17.0, 10},
                   {3, 10001, 1, 101, ph(101000002), 17.0, 10}, {4, 10001, 1, 101, ph(101000002), 17.0, 10},
                   {5, 10001, 1, 101, ph(101000003), 17.0, 10}, {6, 10001, 1, 101, ph(101000003), 17.0, 10},
                   {7, 10001, 1, 101, null, 17.0, 10},          {8, 10001, 1, 101, null, 17.0, 10}})
            .addRows(QStringLiteral("T_ZZJ_Z"), {"I_PH", "I_ZL", "I_KHBH", "I_FLBH", "S_JE"},
                     {{ph(302000001), 2, 10003, 302, 5.0}, {null, 2, 10003, 302, 5.0}, {null, 2, 10003, 302, 5.0}}));
    const QString out = Installation::outputOf(path);
    open();
    ASSERT_TRUE(repair(path));
    const auto &t = messages.transcript();
    // Three messages are expected: one for the repeated header numbers, one for the repeated
    // money-voucher numbers, and the import failure that ends the rebuild.
    ASSERT_EQ(t.size(), 3u) << messages.prompts().join('\n').toStdString();
    const QString first = t[0].prompt;
    // Three numbers repeat once each, so the count is [3]. Headers 7 and 8, whose numbers are both
    // null, are not counted. Any of the three numbers may be given as the example, so all three
    // prompts are accepted.
    EXPECT_TRUE(first == QStringLiteral("T_ZZB_Z 的往来帐目表中有[3]记录，例如[101000001]票号重复！系统可能不能完成帐目修复工作。") ||
                first == QStringLiteral("T_ZZB_Z 的往来帐目表中有[3]记录，例如[101000002]票号重复！系统可能不能完成帐目修复工作。") ||
                first == QStringLiteral("T_ZZB_Z 的往来帐目表中有[3]记录，例如[101000003]票号重复！系统可能不能完成帐目修复工作。"))
        << first.toStdString();
    EXPECT_EQ(t[0].title, QStringLiteral("系统错误"));
    EXPECT_EQ(t[0].buttons, forms::vbCritical);
    // The two added money vouchers with a null number are not counted as repeats.
    EXPECT_EQ(t[1].prompt, QStringLiteral("T_ZZJ_Z 的收付款帐目表中有[1]记录，例如[302000001]票号重复！系统可能不能完成帐目修复工作。"));
    // The failed step is named by the output path followed by the table, and what follows it is
    // engine text, so only the start is compared.
    EXPECT_TRUE(t[2].prompt.startsWith(failure(out + QStringLiteral("T_ZZB_Z 导入数据错误！"), QString())))
        << t[2].prompt.toStdString();
    EXPECT_EQ(t[2].title, QStringLiteral("错误提示"));
    // Stage one is ticked and stage two is not, so the run stopped inside the rebuild.
    EXPECT_EQ(window->Lab[0]->Caption(), QStringLiteral("√  检查帐目表结构的完整性"));
    EXPECT_EQ(window->Lab[1]->Caption(), QStringLiteral("    进行帐目数据导出重建"));
    EXPECT_FALSE(window->LabSm->Visible());
    EXPECT_FALSE(window->Pic->Visible());
    EXPECT_FALSE(window->OKCB->Visible());
    // The failed stage leaves its output as far as it got.
    EXPECT_TRUE(QFileInfo::exists(out));
}

TEST_F(RepairWindowTest, StageOneFailsOnAnEmptyRequiredTableOrAMissingTable)
{
    struct Case {
        QString table;
        bool drop;  // missing table (else empty)
    };
    const std::vector<Case> cases = {
        {"T_SFLPH_S", false}, {"T_SKX_S", false}, {"T_SCK_S", false},   {"T_PKM_S", false},
        {"T_SWXXM_S", false}, {"T_IKH_S", false}, {"T_SysBASE", true},  {"T_PCP_S", true},
        {"T_IGXRY_S", true},  {"T_ZZB_Z", true},  {"T_ZMX_C", true},    {"T_ZZJ_Z", true},
    };
    // The first six cases empty a table and the last six drop one. Each case gets a source file
    // named after its table, so the cases do not share a file.
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        auto fixture = healthySource();
        if (c.drop)
            fixture.drop(c.table);
        else
            fixture.clear(c.table);
        const QString path = source(fixture, c.table + QStringLiteral(".kvb"));
        // This call discards earlier prompts, so the call after repair returns only this case's
        // prompts.
        newPrompts();
        ASSERT_TRUE(repair(path));
        const QStringList prompts = newPrompts();
        ASSERT_EQ(prompts.size(), 1);
        const QString step = c.table + QStringLiteral(" 的帐目表错误！");
        // A dropped table fails with engine text that must name the table. An emptied one fails on
        // having no current record.
        if (c.drop)
            EXPECT_TRUE(prompts[0].startsWith(failure(step, QString())) && prompts[0].contains(c.table))
                << prompts[0].toStdString();
        else
            EXPECT_EQ(prompts[0], failure(step, noCurrentRecord()));
        // Stage one stays unticked and no output file is created, so a stage-one failure writes
        // nothing.
        EXPECT_EQ(window->Lab[0]->Caption(), QStringLiteral("    检查帐目表结构的完整性"));
        EXPECT_FALSE(QFileInfo::exists(Installation::outputOf(path)));
        EXPECT_FALSE(window->LabSm->Visible());
    }

    // Products, vouchers and money vouchers may all be empty.
    const QString sparse = source(healthySource()
                                      .clear(QStringLiteral("T_PCP_S"))
                                      .clear(QStringLiteral("T_ZZB_Z"))
                                      .clear(QStringLiteral("T_ZMX_C"))
                                      .clear(QStringLiteral("T_ZZJ_Z")),
                                  QStringLiteral("sparse.kvb"));
    newPrompts();
    ASSERT_TRUE(repair(sparse));
    EXPECT_EQ(newPrompts().size(), 1);
    EXPECT_EQ(window->LabSm->Caption(), allRepairedReport());
}

TEST_F(RepairWindowTest, AFolderThatRefusesTheOutputIsNamedAsTheCause)
{
    const QString path = source(healthySource(), QStringLiteral("只读 文件夹/a.kvb"));
    const QString folder = QFileInfo(path).absolutePath();
    // Read-only for everyone; the superuser is held back by the immutable flag.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    std::optional<qebtest::ImmutableFile> immutable;
    if (::geteuid() == 0) {
        immutable.emplace(folder);
        if (!immutable->ok()) GTEST_SKIP() << "cannot make the folder immutable";
    }

    open();
    ASSERT_TRUE(repair(path));
    // The copy of the template fails: the folder refused it, no file is missing.
    const QStringList prompts = newPrompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(failure(QStringLiteral("T_ZZJ_Z 的帐目表错误！"), QString())) &&
                prompts[0].endsWith(QStringLiteral("时出错：没有访问权限")))
        << prompts[0].toStdString();
    EXPECT_FALSE(prompts[0].contains(QStringLiteral("找不到"))) << prompts[0].toStdString();
    // The folder still holds only the source; the listing includes hidden files, so no partial
    // output or leftover may remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.kvb")});
    EXPECT_FALSE(window->LabSm->Visible());
    EXPECT_FALSE(window->OKCB->Visible());
    // Write permission is given back so the temporary folder can be removed afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(RepairWindowTest, StageThreeNeedsCustomer10000AndAWarehouse)
{
    struct Case {
        const char *name;
        data::AccountsFixture fixture;
        QString step;
    };
    // Stage three needs customer 10000 and a warehouse inside 10 to 99. Warehouses 5 and 100 both
    // lie outside that range.
    const std::vector<Case> cases = {
        {"no customer 10000",
         healthySource().rows(QStringLiteral("T_IKH_S"), {"I_KHBH"}, {{10001}, {10002}, {10003}}),
         QStringLiteral("T_IKH_S 的帐目表错误！")},
        {"no warehouse in range", healthySource().rows(QStringLiteral("T_SCK_S"), {"I_CKBH"}, {{5}, {100}}),
         QStringLiteral("T_SCK_S 的帐目表错误！")},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = source(c.fixture, QString::fromUtf8(c.name) + QStringLiteral(".kvb"));
        newPrompts();
        ASSERT_TRUE(repair(path));
        // Both cases fail on having no current record in the named table. Stage two is ticked and
        // stage three is not.
        EXPECT_EQ(newPrompts(), QStringList{failure(c.step, noCurrentRecord())});
        EXPECT_EQ(window->Lab[1]->Caption(), QStringLiteral("√  进行帐目数据导出重建"));
        EXPECT_EQ(window->Lab[2]->Caption(), QStringLiteral("    帐目表数据的合法性检测"));
        EXPECT_FALSE(window->LabSm->Visible());
    }
}

TEST_F(RepairWindowTest, RelationFindingsStopTheRunWithTheHandOverMessage)
{
    const QStringList headerCols = {"ID_ZD", "I_KHBH", "I_ZL", "I_FLBH", "I_PH", "S_SL", "T_CKBH"};
    struct Case {
        const char *name;
        data::AccountsFixture fixture;
        QString finding;  // empty: the run passes
    };
    const std::vector<Case> cases = {
        {"A: category left behind by the rebuild",
         healthySource()
             .addRows(QStringLiteral("T_SFLPH_S"), {"I_FLBH", "I_ZL"}, {{103, 12}})
             .addRows(QStringLiteral("T_ZZB_Z"), headerCols, {{3, 10001, 1, 103, ph(103000001), 17.0, 10}}),
         QStringLiteral("修复失败, 帐目分类表 T_SFLPH_S 中至少[103]丢失,或 T_ZZB_Z 中分类非法！")},
        {"B: money voucher of an unknown category",
         healthySource().addRows(QStringLiteral("T_ZZJ_Z"), {"I_PH", "I_ZL", "I_KHBH", "I_FLBH", "S_JE"},
                                 {{ph(303000001), 2, 10001, 303, 5.0}}),
         QStringLiteral("修复失败, 帐目分类表 T_SFLPH_S 中至少[303]丢失,或 T_ZZJ_Z 中分类非法！")},
        {"C: number of another category",
         healthySource().addRows(QStringLiteral("T_ZZB_Z"), headerCols, {{3, 10001, 1, 101, ph(102000001), 17.0, 10}}),
         QStringLiteral("修复失败, 主表 T_ZZB_Z 中至少[102000001]的票号与[101]的分类编号不一致！")},
        {"D: line of an unknown product",
         healthySource().addRows(QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL"}, {{1, 12345, 1.0}}),
         QStringLiteral("修复失败, 票号[101000001]的子表 T_ZMX_C 中[12345]的编号与产品表不一致！")},
        {"E: price, remainder and cost all impossible",
         healthySource().addRows(QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_SY", "S_QSJJ"},
                                 {{2, 10002, 1.0, -1.0, -5.0, 100000000.0}}),
         QStringLiteral("修复失败, 票号[201000001]的子表 T_ZMX_C 中[10002]的产品的金额或剩余量严重错误！")},
        {"not E: only two of the three impossible",
         healthySource().addRows(QStringLiteral("T_ZMX_C"), {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_SY", "S_QSJJ"},
                                 {{2, 10002, 1.0, 200000000.0, 5.0, 100000000.0},
                                  {2, 10002, 1.0, -1.0, -5.0, 100000001.0}}),
         QString()},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named after the first letter of the case, so "not E" writes n.kvb, and each
        // case has its own source.
        const QString path = source(c.fixture, QString::fromUtf8(c.name).left(1) + QStringLiteral(".kvb"));
        newPrompts();
        ASSERT_TRUE(repair(path));
        // This is the message count after the run. The finding sits at before - 2 and the
        // hand-over message at before - 1.
        const size_t before = messages.transcript().size();
        const QStringList prompts = newPrompts();
        // A case with no finding must pass: only the success prompt appears and the report is
        // shown.
        if (c.finding.isEmpty()) {
            EXPECT_EQ(prompts.size(), 1);
            EXPECT_TRUE(window->LabSm->Visible());
            continue;
        }
        // A finding is followed by the hand-over message. The finding is critical, the hand-over
        // message is OK-only, and both share one title. Stage four stays unticked.
        ASSERT_EQ(prompts, (QStringList{c.finding, handOverMessage()}));
        const auto &t = messages.transcript();
        EXPECT_EQ(t[before - 2].buttons, forms::vbCritical);
        EXPECT_EQ(t[before - 2].title, QStringLiteral("系统提示"));
        EXPECT_EQ(t[before - 1].buttons, forms::vbOKOnly);
        EXPECT_EQ(t[before - 1].title, QStringLiteral("系统提示"));
        EXPECT_EQ(window->Lab[3]->Caption(), QStringLiteral("    表间数据关系的合法性检测"));
        EXPECT_FALSE(window->LabSm->Visible());
    }
}

TEST_F(RepairWindowTest, TheFileCheckRefusesWhatIsNoAccountsFile)
{
    data::writeNotADatabase(inst.accounts + QStringLiteral("junk.kvb"));
    keep(inst.accounts + QStringLiteral("junk.kvb"));
    // Clearing T_IZM_S leaves a valid database with no account record. The good file is copied
    // without an extension to test the extension check.
    const QString noName = source(data::AccountsFixture().clear(QStringLiteral("T_IZM_S")), QStringLiteral("noname.kvb"));
    const QString good = source(healthySource(), QStringLiteral("good.kvb"));
    QFile::copy(good, inst.accounts + QStringLiteral("noext"));
    keep(inst.accounts + QStringLiteral("noext"));
    open();
    EXPECT_EQ(window->TDBPathName->text(), inst.accounts);

    struct Case {
        const char *name;
        QString path;  // empty: the dialog is cancelled
        QStringList prompts;
    };
    // The expected description is taken by opening the junk file directly, so it matches the
    // engine's own text. It stays empty if the open succeeds.
    const QString junkDescription = [&] {
        try {
            jet::Database::open(inst.accounts + QStringLiteral("junk.kvb"), jet::Database::Mode::ReadOnly);
        } catch (const vb::Error &e) {
            return e.description();
        }
        return QString();
    }();
    const std::vector<Case> cases = {
        {"not a database", inst.accounts + QStringLiteral("junk.kvb"),
         {adviceMessage(), failure(QStringLiteral("数据库打开错误！"), junkDescription)}},
        {"empty account record", noName,
         {adviceMessage(), failure(QStringLiteral("数据库内帐目名称表错误！"), noCurrentRecord())}},
        {"no such file", inst.accounts + QStringLiteral("missing.kvb"), {notFoundMessage()}},
        {"dialog cancelled: the pattern stays in the box", QString(), {notFoundMessage()}},
        {"a folder", inst.accounts.left(inst.accounts.size() - 1), {notFoundMessage()}},
        {"a file without an accounts extension", inst.accounts + QStringLiteral("noext"), {notFoundMessage()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each check starts after a passed one: the old "下一步" must go.
        pick(good);
        ASSERT_TRUE(window->OKCB->Visible());
        newPrompts();
        if (c.path.isEmpty()) {
            dialogs.cancel();
            window->CmdOpen->click();
            // When the dialog is cancelled, the box shows the accounts folder followed by the
            // *.kvb pattern.
            EXPECT_EQ(window->TDBPathName->text(), inst.accounts + QStringLiteral("*.kvb"));
        } else {
            pick(c.path);
        }
        EXPECT_EQ(newPrompts(), c.prompts);
        // Only this case's messages are checked, counted back from the end of the transcript. Each
        // must be critical and carry the error title.
        for (size_t i = messages.transcript().size() - c.prompts.size(); i < messages.transcript().size(); ++i) {
            EXPECT_EQ(messages.transcript()[i].buttons, forms::vbCritical);
            EXPECT_EQ(messages.transcript()[i].title, QStringLiteral("错误提示"));
        }
        EXPECT_FALSE(window->OKCB->Visible());
    }

    // The open dialog's settings.
    const auto &d = dialogs.transcript().back();
    EXPECT_EQ(d.kind, forms::DialogKind::Open);
    EXPECT_EQ(d.title, QStringLiteral("打开澄屿8800帐目文件..."));
    EXPECT_EQ(d.fileName, inst.accounts + QStringLiteral("*.kvb"));
    EXPECT_EQ(d.filter, QStringLiteral("澄屿8800帐目文件(*.kvb)|*.kvb|损坏的澄屿8800帐目文件(*.Err)|*.Err"));
    EXPECT_EQ(d.defaultExt, QStringLiteral(".kvb"));

    // A file set aside as damaged (".Err") is checked like any other and names the same output.
    QFile::copy(good, inst.accounts + QStringLiteral("setaside.Err"));
    keep(inst.accounts + QStringLiteral("setaside.Err"));
    pick(inst.accounts + QStringLiteral("setaside.Err"));
    EXPECT_TRUE(window->OKCB->Visible());
    // The output name drops the .Err extension and appends 的修复.kvb, so setaside.Err gives
    // setaside的修复.kvb in the same folder.
    EXPECT_EQ(window->Label3->Caption(), inst.accounts + QStringLiteral("setaside的修复.kvb"));
}

TEST_F(RepairWindowTest, AnExistingOutputIsDeletedOnlyAfterYes)
{
    const QString path = source(healthySource());
    const QString out = Installation::outputOf(path);
    // An existing output with known bytes lets the test prove that answering No leaves it exactly
    // as it was.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older repair");
    old.close();
    open();

    messages.answer(forms::vbNo);
    pick(path);
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, overwriteQuestion());
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbYesNo);  // Yes is the default
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(fileBytes(out), QByteArray("an older repair"));
    EXPECT_EQ(window->Label3->Caption(), out);
    // After No, the account name is cleared, the OK button is hidden and the source is closed,
    // while Label3 still names the output.
    EXPECT_EQ(window->Label2->Caption(), QString());
    EXPECT_FALSE(window->OKCB->Visible());
    EXPECT_FALSE(window->source().isOpen());

    messages.answer(forms::vbYes);
    pick(path);
    // After Yes the old output is deleted at once, before any run. The repair then writes a new
    // output with three lines.
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_TRUE(window->OKCB->Visible());
    next();
    EXPECT_EQ(newPrompts().last(), QStringLiteral("修复成功！请确保将此文件复制到澄屿软件帐目的后台路径中，在启动澄屿8800系统时可能提示帐目重整，"
                                                  "请帐目重整后完毕后继续使用。"));
    EXPECT_EQ(number(out, QStringLiteral("SELECT count(*) FROM T_ZMX_C")), 3);
}

TEST_F(RepairWindowTest, AnOutputNameHeldByAFolderOrALinkHarmsNothingBehindIt)
{
    const QString path = source(healthySource());
    const QString out = Installation::outputOf(path);
    open();
    messages.answer(forms::vbYes);

    // A folder under the output's name is refused after the question; it and
    // what it holds stay.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/inner")));
    pick(path);
    EXPECT_EQ(newPrompts(), (QStringList{overwriteQuestion(), QStringLiteral("[%1]是一个文件夹，不能删除。").arg(out)}));
    EXPECT_EQ(messages.transcript().back().buttons, forms::vbCritical);
    EXPECT_EQ(messages.transcript().back().title, QStringLiteral("错误提示"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/inner")).isDir());
    EXPECT_FALSE(window->OKCB->Visible());
    ASSERT_TRUE(QDir(out).removeRecursively());

    // A link under the output's name goes, never the file it points to; the
    // repair then writes a file of its own there.
    const QString elsewhere = inst.write(healthySource(), QStringLiteral("elsewhere.kvb"));
    keep(elsewhere);
    // The output name is made a link to another file. After the repair, the name holds an ordinary
    // file with three lines and is no longer a link.
    ASSERT_TRUE(QFile::link(elsewhere, out));
    ASSERT_TRUE(repair(path));
    EXPECT_EQ(newPrompts(), (QStringList{overwriteQuestion(), repair::successMessage()}));
    EXPECT_FALSE(QFileInfo(out).isSymLink());
    EXPECT_EQ(number(out, QStringLiteral("SELECT count(*) FROM T_ZMX_C")), 3);
}

TEST_F(RepairWindowTest, ASourcePathWithQuotesBracketsSemicolonsBlanksAndChineseIsOnlyData)
{
    // The name mixes quotes, brackets, semicolons, blanks, SQL text and a slash, so the source
    // lies in a subfolder.
    const QString name = QStringLiteral("it's ]; [帐目] 'x'; DROP TABLE T_IKH_S; --/源 帐目 '[备份]'; a.kvb");
    const QString path = source(healthySource(), name);
    const QString out = Installation::outputOf(path);
    open();
    ASSERT_TRUE(repair(path));
    EXPECT_EQ(newPrompts().size(), 1);
    EXPECT_EQ(window->LabSm->Caption(), allRepairedReport());
    // The output lands next to the source. All four customers are still in T_IKH_S, so none of the
    // name was run as SQL.
    EXPECT_EQ(QFileInfo(out).absolutePath(), QFileInfo(path).absolutePath());
    EXPECT_EQ(column(out, QStringLiteral("SELECT I_KHBH FROM T_IKH_S ORDER BY 1")),
              (QStringList{"10000", "10001", "10002", "10003"}));
}

TEST_F(RepairWindowTest, ClicksDuringARunAreIgnored)
{
    // The small scale keeps the run's waits real but short, so queued events are handled inside
    // them.
    waitScale = 0.05;  // real, short waits: the window handles input inside them
    const QString path = source(healthySource());
    open();
    pick(path);
    ASSERT_TRUE(window->OKCB->Visible());
    const size_t dialogsBefore = dialogs.transcript().size();
    bool fired = false;
    bool runningThen = false;
    // When the progress panel shows, the run has begun: the clicks come in its first wait.
    ShowWatcher panelShown(window->Pic, [&] {
        QTimer::singleShot(0, window.get(), [&] {
            fired = true;
            runningThen = window->isRunning();
            // The clicks try to open a file, press exit, emit the OK click directly and close the
            // window. All of them must be ignored.
            window->CmdOpen->click();
            click(window->exitButton());
            emit window->okButton()->CLICK();
            window->close();
        });
    });
    next();
    EXPECT_TRUE(fired);
    EXPECT_TRUE(runningThen);
    // No new dialog, a window that is still visible and a single success message show that none of
    // the clicks took effect.
    EXPECT_EQ(dialogs.transcript().size(), dialogsBefore);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(newPrompts().size(), 1);  // one run, one success message
    EXPECT_EQ(window->LabSm->Caption(), allRepairedReport());
    EXPECT_TRUE(window->source().isOpen());

    // After the run the exit button closes the window and the source.
    click(window->exitButton());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->source().isOpen());
}
