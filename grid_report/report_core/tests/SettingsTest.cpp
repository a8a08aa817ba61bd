// The report settings file: the key table, the three rules on their cases,
// the report reader, the template list, the writers byte for byte in GBK and
// the escaped lists.
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <QHash>
#include <algorithm>
#include <set>

using namespace greport;
using namespace greport::settings;

namespace {
// A printer that keeps what it is given and refuses one device name.
class FakePrinter : public PrinterSettings {
public:
    // The tests read and set these public fields directly to see what the reader applied.
    QString device = QStringLiteral("默认打印机");
    int32_t paper = 9, orientation = 0;
    // Indexed by PrinterSettings::Margin. The first four start at 1440 twips, the value the tests
    // expect to hold wherever a file gives no margin, and the other two start at 0.
    double margins[6] = {1440, 1440, 1440, 1440, 0, 0};
    QString Device() const override { return device; }
    void setDevice(const QString &name) override
    {
        // Error 380 here is the refusal the reader must survive by keeping the device it had.
        if (name == QStringLiteral("坏打印机"))
            throw vb::Error(380, QStringLiteral("打印机不可用"));
        device = name;
    }
    int32_t PaperSize() const override { return paper; }
    // A4 and A3 take their sheets; any other number keeps the sheet, as a
    // custom size does.
    void setPaperSize(int32_t v) override
    {
        // A standard number resets the sheet in twips: 11906 x 16838 for 9 and 16838 x 23811 for
        // 8.
        paper = v;
        if (v == 9)
            width = 11906, height = 16838;
        else if (v == 8)
            width = 16838, height = 23811;
    }
    void setCustomSheet(double w, double h) override
    {
        // Sizes given beside paper 8 or 9 are ignored, so a file with 纸张大小=9 keeps the 9 sheet
        // whatever width and height it lists.
        if (paper != 8 && paper != 9)
            width = w, height = h;
    }
    int32_t Orientation() const override { return orientation; }
    void setOrientation(int32_t v) override { orientation = v; }
    double margin(Margin m) const override { return margins[m]; }
    void setMargin(Margin m, const vb::Variant &v) override { margins[m] = vb::CDbl(v); }
    double PaperWidth() const override { return width; }
    double PaperHeight() const override { return height; }
    // Starts at the sheet of paper 9, to agree with the paper field's start value.
    double width = 11906, height = 16838;
};

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own directory, named after the test, which is wiped and recreated so
        // no file from an earlier run is read.
        dir = qebtest::testHome() + QStringLiteral("/settings/") +
              QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        file = dir + QStringLiteral("/报表.ini");
        // Ending and recreating the report control gives report defaults and a new ReportIni
        // object, which is then pointed at this test's file.
        RS().reportControlEnded();
        RS().reportControlCreated();
        ini = RS().ReportIni();
        ini->setFileName(file);
    }
    // Files are written as GBK bytes, the encoding the writers' output is compared against.
    void write(const QString &text) { ASSERT_TRUE(qebtest::writeFileBytes(file, text::toGbk(text))); }
    void read() { readReportSettings(ctx, *ini, QStringLiteral("日报")); }

    QString dir, file;
    std::shared_ptr<lxdom::IniFile> ini;
    FakePrinter printer;
    // printer is declared before ctx, so it is already constructed when ctx takes its address;
    // members are initialised in declaration order.
    Context ctx{RS(), &printer};
};
}  // namespace

TEST(SettingsTable, SeventyTwoKeysAndTheirWriters)
{
    // 72 distinct names. The writer bits give 41 (RO), 39 (RD), 55 (BO) and 50 (BD) keys. These
    // counts match the line counts the writer tests below find: 41 and 39 for the report, 55 and
    // 50 for the bill.
    const auto &k = keys();
    std::set<QString> names;
    int ro = 0, rd = 0, bo = 0, bd = 0, chooser = 0;
    for (const Key &key : k) {
        names.insert(key.keyName());
        ro += (key.writers & RO) ? 1 : 0;
        rd += (key.writers & RD) ? 1 : 0;
        bo += (key.writers & BO) ? 1 : 0;
        bd += (key.writers & BD) ? 1 : 0;
        chooser += key.chooser ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 72u);
    EXPECT_EQ(ro, 41);
    EXPECT_EQ(rd, 39);
    EXPECT_EQ(bo, 55);
    EXPECT_EQ(bd, 50);
    EXPECT_EQ(chooser, 2);
}

// The readers' and the bill dialog's orders, as the files and readers have
// always had them, come from the places in the one key table.
const char16_t *const kReportRead[] = {
    u"报表分栏", u"打印机", u"纸张大小", u"纸张方向", u"下边距", u"页脚", u"页眉", u"左边距", u"右边距", u"上边距", u"表格颜色", u"表格样式", u"自动换行",
    u"满页显示", u"表宽比例", u"主体顺序", u"主体隐藏", u"表列宽度", u"表列名称", u"页码位置", u"标题字体名称", u"标题字体大小", u"表格字体名称", u"表格字体大小",
    u"用户页眉", u"用户标题", u"标题字体粗体", u"标题字体斜体", u"标题字体下划线", u"标题字体删除线", u"标题前景色", u"表格字体粗体", u"表格字体斜体", u"表格字体下划线",
    u"表格字体删除线", u"显示图标", u"对齐方式", u"表栏排序", u"格式字符",
};
// These name lists are the exact order keysInOrder must return for each Order. kReportRead above
// is the report reader's.
const char16_t *const kBillRead[] = {
    u"票据行数", u"空行填充", u"显示标题", u"单页打印", u"用户页眉", u"条码字体名称", u"条码键值", u"注释1键值", u"注释2键值", u"注释3键值", u"条码字体尺寸",
    u"条码角度", u"条码X位置", u"条码Y位置", u"条码显示", u"注释字体名称", u"注释字体尺寸", u"注释角度", u"注释X1位置", u"注释Y1位置", u"注释X2位置",
    u"注释X3位置", u"注释Y2位置", u"注释Y3位置", u"注释显示", u"分隔显示", u"分隔垂直", u"分隔位置", u"打印机", u"纸张大小", u"纸张方向", u"下边距",
    u"页脚", u"页眉", u"左边距", u"右边距", u"上边距", u"表格样式", u"自动换行", u"满页显示", u"表宽比例", u"票据注释", u"注释文件", u"页码位置",
    u"标题字体名称", u"标题字体大小", u"标题字体粗体", u"标题字体斜体", u"标题字体下划线", u"标题字体删除线", u"显示图标",
};
const char16_t *const kBillWrite[] = {
    u"票据行数", u"空行填充", u"显示标题", u"单页打印", u"用户页眉", u"条码字体名称", u"条码键值", u"条码字体尺寸", u"条码角度", u"条码X位置", u"条码Y位置",
    u"条码显示", u"注释字体名称", u"注释1键值", u"注释2键值", u"注释3键值", u"注释字体尺寸", u"注释角度", u"注释X1位置", u"注释Y1位置", u"注释X2位置",
    u"注释Y2位置", u"注释X3位置", u"注释Y3位置", u"注释显示", u"分隔显示", u"分隔垂直", u"分隔位置", u"满页显示", u"表宽比例", u"表格颜色", u"表格样式",
    u"标题字体名称", u"标题字体大小", u"标题字体粗体", u"标题字体斜体", u"标题字体下划线", u"标题字体删除线", u"标题前景色", u"页码位置", u"票据注释", u"注释文件",
    u"打印机", u"纸张大小", u"纸张方向", u"上边距", u"下边距", u"左边距", u"右边距", u"页眉", u"页脚", u"显示图标", u"自动换行", u"纸张宽度", u"纸张高度",
};
const char16_t *const kBillDefaults[] = {
    u"票据行数", u"空行填充", u"显示标题", u"单页打印", u"用户页眉", u"条码字体名称", u"条码键值", u"条码字体尺寸", u"条码角度", u"条码X位置", u"条码Y位置",
    u"条码显示", u"分隔显示", u"分隔垂直", u"分隔位置", u"注释字体名称", u"注释字体尺寸", u"注释1键值", u"注释2键值", u"注释3键值", u"注释角度", u"注释X1位置",
    u"注释Y1位置", u"注释X2位置", u"注释Y2位置", u"注释X3位置", u"注释Y3位置", u"注释显示", u"打印机", u"纸张大小", u"纸张方向", u"上边距", u"下边距",
    u"左边距", u"右边距", u"页眉", u"页脚", u"满页显示", u"表宽比例", u"表格样式", u"自动换行", u"标题字体名称", u"标题字体大小", u"标题字体粗体",
    u"标题字体斜体", u"标题字体下划线", u"标题字体删除线", u"标题前景色", u"页码位置", u"显示图标",
};

TEST(SettingsTable, OrdersComeFromTheTablesPlaces)
{
    const struct {
        Order order;
        std::vector<const char16_t *> names;
        unsigned writer;  // the writer the order belongs to, 0 for a reader
    } orders[] = {
        {Order::ReportRead, {std::begin(kReportRead), std::end(kReportRead)}, 0},
        {Order::BillRead, {std::begin(kBillRead), std::end(kBillRead)}, 0},
        {Order::BillWrite, {std::begin(kBillWrite), std::end(kBillWrite)}, BO},
        {Order::BillDefaults, {std::begin(kBillDefaults), std::end(kBillDefaults)}, BD},
    };
    // Each order is checked three ways: its names match the list, its places form 1..n (as many
    // distinct places as names, the largest being n, so there are no gaps or twins), and a key has
    // a place exactly when its writer bit is set or its rule for that reader is not NotRead.
    for (const auto &o : orders) {
        SCOPED_TRACE(int(o.order));
        QStringList want, got;
        for (const char16_t *n : o.names)
            want << QString::fromUtf16(n);
        for (const Key *k : keysInOrder(o.order))
            got << k->keyName();
        EXPECT_EQ(got, want);
        // Places run from 1 without a gap or a twin.
        std::set<int> places;
        for (const Key &k : keys())
            if (k.place(o.order) > 0)
                places.insert(k.place(o.order));
        EXPECT_EQ(places.size(), size_t(want.size()));
        EXPECT_EQ(*places.rbegin(), int(want.size()));
        for (const Key &k : keys()) {
            SCOPED_TRACE(k.keyName().toStdString());
            if (o.writer)
                EXPECT_EQ(k.place(o.order) > 0, (k.writers & o.writer) != 0);
            else if (o.order == Order::ReportRead)
                EXPECT_EQ(k.place(o.order) > 0, k.reportRule != Rule::NotRead);
            else
                EXPECT_EQ(k.place(o.order) > 0, k.billRule != Rule::NotRead);
        }
    }
    // The bill reads the zero rule's keys first: the sheet count follows them.
    const auto billRead = keysInOrder(Order::BillRead);
    // After the first key whose bill rule is not Zero, no Zero key may follow.
    const auto firstOther = std::find_if(billRead.begin(), billRead.end(),
                                         [](const Key *k) { return k->billRule != Rule::Zero; });
    EXPECT_TRUE(std::none_of(firstOther, billRead.end(), [](const Key *k) { return k->billRule == Rule::Zero; }));
    // Eleven keys are printer keys: device, paper, orientation, the six margin keys, and paper
    // width and height.
    int printerKeys = 0;
    for (const Key &k : keys())
        printerKeys += k.printer ? 1 : 0;
    EXPECT_EQ(printerKeys, 11);
}

TEST_F(Settings, DefaultsSectionOnly)
{
    // Only a defaults section exists. Its values are applied, and keys missing from it keep
    // built-in values: left margin 1440, full width, page number position 1 and table font 宋体.
    write(QStringLiteral("[日报Default]\r\n纸张大小=8\r\n上边距=720\r\n用户页眉=False\r\n用户标题=True\r\n"
                         "标题字体名称=楷体\r\n标题字体大小=16.5\r\n表格颜色=False\r\n主体顺序=A,B\r\n"));
    read();
    EXPECT_EQ(printer.paper, 8);
    EXPECT_EQ(printer.margins[PrinterSettings::Top], 720);
    EXPECT_EQ(printer.margins[PrinterSettings::Left], 1440);  // built-in
    EXPECT_FALSE(RS().IsShowClientInfo);
    EXPECT_TRUE(RS().IsShowTitle);
    EXPECT_EQ(RS().TitleFont()->Name(), QStringLiteral("楷体"));
    EXPECT_EQ(RS().TitleFont()->Size(), 16.5);
    EXPECT_FALSE(RS().IsOriginalColor);
    EXPECT_EQ(RS().MainColOrder, QStringLiteral("A,B"));
    EXPECT_TRUE(RS().IsFitWidth);   // built-in True for reports
    EXPECT_EQ(RS().PageCount, 1);   // built-in middle
    EXPECT_EQ(RS().TableFont()->Name(), QStringLiteral("宋体"));
}

// A settings file that an editor saved in UTF-8 without a mark is read with
// its Chinese keys, and the dialogs' writers keep it in UTF-8.
TEST_F(Settings, Utf8FileWithoutAMarkIsReadAndKept)
{
    // The file is UTF-8 with "\n" line ends. The defaults section comes out byte for byte as it
    // was, and the rewritten current section keeps the line ends and puts its margin value first.
    ASSERT_TRUE(qebtest::writeFileBytes(
        file, QStringLiteral("[日报Default]\n纸张大小=8\n标题字体名称=楷体\n[日报]\n上边距=720\n").toUtf8()));
    read();
    EXPECT_EQ(printer.paper, 8);
    EXPECT_EQ(printer.margins[PrinterSettings::Top], 720);
    EXPECT_EQ(RS().TitleFont()->Name(), QStringLiteral("楷体"));

    writeReportSettings(ctx, *ini, QStringLiteral("日报"), false, QStringLiteral("95"));
    const QByteArray after = qebtest::fileBytes(file);
    ASSERT_TRUE(text::isValidUtf8(after));
    const QString saved = QString::fromUtf8(after);
    ASSERT_TRUE(saved.startsWith(QStringLiteral("[日报Default]\n纸张大小=8\n标题字体名称=楷体\n[日报]\n")));
    const QString current = saved.section(QStringLiteral("[日报]\n"), 1);
    EXPECT_TRUE(current.startsWith(QStringLiteral("上边距=720\n"))) << current.toStdString();
    EXPECT_TRUE(current.contains(QStringLiteral("\n标题字体名称=楷体\n"))) << current.toStdString();
}

TEST_F(Settings, CurrentSectionOverDefaultsAndTheZeroRule)
{
    // The same keys appear in both sections, to show how a current 0 or False is treated under
    // each key's rule.
    write(QStringLiteral("[日报Default]\r\n纸张大小=8\r\n用户页眉=True\r\n用户标题=True\r\n表格样式=1\r\n"
                         "[日报]\r\n纸张大小=9\r\n用户页眉=0\r\n用户标题=False\r\n表格样式=0\r\n"));
    read();
    EXPECT_EQ(printer.paper, 9);
    EXPECT_EQ(RS().GridLineStyle, 0);  // a chain key takes the current 0
    EXPECT_TRUE(RS().IsShowClientInfo);  // 0 defers to the defaults section
    EXPECT_FALSE(RS().IsShowTitle);      // "False" stored by OK takes effect
}

TEST_F(Settings, ZeroRuleCases)
{
    struct Case {
        const char *name;
        const char *file;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"defaults only", "[日报Default]\r\n注释2键值=2\r\n", 0, 2},
        {"both, current wins", "[日报Default]\r\n注释2键值=2\r\n[日报]\r\n注释2键值=3\r\n", 0, 3},
        {"current 0 defers", "[日报Default]\r\n注释2键值=2\r\n[日报]\r\n注释2键值=0\r\n", 0, 2},
        {"current empty defers", "[日报Default]\r\n注释2键值=2\r\n[日报]\r\n注释2键值=\r\n", 0, 2},
        {"nowhere keeps the target", "[日报]\r\n", 5, 5},
        {"letters leave the target", "[日报]\r\n注释2键值=abc\r\n", 5, 5},
    };
    const Key &k = key(QStringLiteral("注释2键值"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(QString::fromUtf8(c.file));
        RS().Note2Key = c.before;
        // Reads one key on its own, with the bill rule and bill default the full reader would
        // pass.
        readByRule(ctx, *ini, QStringLiteral("日报"), k, k.billRule, k.billDefault());
        EXPECT_EQ(RS().Note2Key, c.after);
    }
    // A name stored by OK in the current section is taken.
    write(QStringLiteral("[日报Default]\r\n条码字体名称=Code39\r\n[日报]\r\n条码字体名称=Code128\r\n"));
    const Key &bar = key(QStringLiteral("条码字体名称"));
    readByRule(ctx, *ini, QStringLiteral("日报"), bar, bar.billRule, bar.billDefault());
    EXPECT_EQ(RS().BarFontName, QStringLiteral("Code128"));
}

TEST_F(Settings, RefusedDeviceKeepsTheDefaultsDeviceAndTheRestApplies)
{
    // The refused current device leaves the device set from the defaults section, and the keys
    // after it are still applied.
    write(QStringLiteral("[日报Default]\r\n打印机=PDF\r\n[日报]\r\n打印机=坏打印机\r\n纸张方向=1\r\n右边距=500\r\n"));
    read();
    EXPECT_EQ(printer.device, QStringLiteral("PDF"));
    EXPECT_EQ(printer.orientation, 1);
    EXPECT_EQ(printer.margins[PrinterSettings::Right], 500);

    // With no defaults section, a refused device leaves whatever the printer already had.
    write(QStringLiteral("[日报]\r\n打印机=坏打印机\r\n"));
    printer.device = QStringLiteral("当前打印机");
    read();
    EXPECT_EQ(printer.device, QStringLiteral("当前打印机"));
}

TEST_F(Settings, ReadingTwiceGivesTheSameState)
{
    // Column count 3 comes from the current section over the default 2, size 10.5 from the
    // defaults section, and bold from the current section. A second read must reproduce all of
    // them.
    write(QStringLiteral("[日报Default]\r\n报表分栏=2\r\n表格字体大小=10.5\r\n用户页眉=True\r\n"
                         "[日报]\r\n报表分栏=3\r\n表格字体粗体=True\r\n表列宽度=100,200\r\n"));
    read();
    const int32_t cols = RS().ReportCols;
    const double size = RS().TableFont()->Size();
    const bool bold = RS().TableFont()->Bold();
    read();
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(RS().ReportCols, cols);
    EXPECT_EQ(RS().TableFont()->Size(), size);
    EXPECT_EQ(size, 10.5);
    EXPECT_EQ(RS().TableFont()->Bold(), bold);
    EXPECT_TRUE(bold);
    EXPECT_EQ(RS().MainColWidths, QStringLiteral("100,200"));
}

TEST_F(Settings, ColumnsOutsideOneToFourKeepTheCurrentCount)
{
    // Anything outside 1..4, including letters, leaves the count at 2 as it was before the read.
    for (const char *v : {"0", "5", "-1", "abc"}) {
        write(QStringLiteral("[日报]\r\n报表分栏=") + QString::fromLatin1(v) + QStringLiteral("\r\n"));
        RS().ReportCols = 2;
        read();
        EXPECT_EQ(RS().ReportCols, 2) << v;
    }
}

// Values edited by hand that the print document or the grids cannot take
// are refused as the printer refuses a value: the defaults section, else the
// built-in default, holds.
TEST_F(Settings, ValuesThePrintCannotTakeFallBack)
{
    // Case 3 shows the limits. A table font size of 1639 falls back to the defaults' 12, a title
    // size of 1638 is taken, and a rate of 1001 falls back to 80; 1000 and 0.5 are taken in case
    // 4. Where there is no defaults value, the value held before the read (9, 20, 100) stays.
    struct Case {
        const char *file;
        double tableFont, titleFont;
        int32_t rate;
        double margins[4];  // top, bottom, left, right
    } cases[] = {
        {"[日报]\r\n表格字体大小=0\r\n标题字体大小=-3\r\n表宽比例=0\r\n", 9, 20, 100, {1440, 1440, 1440, 1440}},
        {"[日报]\r\n表格字体大小=99999\r\n标题字体大小=\r\n表宽比例=99999999\r\n", 9, 20, 100, {1440, 1440, 1440, 1440}},
        {"[日报Default]\r\n表格字体大小=12\r\n表宽比例=80\r\n[日报]\r\n表格字体大小=1639\r\n标题字体大小=1638\r\n"
         "表宽比例=1001\r\n",
         12, 1638, 80, {1440, 1440, 1440, 1440}},
        {"[日报]\r\n表宽比例=1000\r\n表格字体大小=0.5\r\n", 0.5, 20, 1000, {1440, 1440, 1440, 1440}},
        // Bottom is read before top, left before right: the second of each
        // pair leaves no page and keeps what the printer had.
        {"[日报]\r\n上边距=9000\r\n下边距=9000\r\n左边距=9000\r\n右边距=9000\r\n", 9, 20, 100, {1440, 9000, 9000, 1440}},
        {"[日报Default]\r\n上边距=2000\r\n[日报]\r\n上边距=15398\r\n右边距=10466\r\n", 9, 20, 100, {2000, 1440, 1440, 1440}},
        {"[日报]\r\n上边距=15397\r\n右边距=10465\r\n", 9, 20, 100, {15397, 1440, 1440, 10465}},
        // Landscape: the page is wider than high.
        {"[日报]\r\n纸张方向=1\r\n左边距=9000\r\n右边距=7000\r\n上边距=5000\r\n下边距=7000\r\n", 9, 20, 100,
         {1440, 7000, 9000, 7000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        RS().TableFont()->setSize(9);
        RS().TitleFont()->setSize(20);
        RS().TableWidthRate = 100;
        // A new printer for each case, so margins start at 1440 and no paper from an earlier case
        // carries over.
        printer = FakePrinter();
        write(QString::fromUtf8(c.file));
        read();
        EXPECT_EQ(RS().TableFont()->Size(), c.tableFont);
        EXPECT_EQ(RS().TitleFont()->Size(), c.titleFont);
        EXPECT_EQ(RS().TableWidthRate, c.rate);
        EXPECT_EQ(printer.margins[PrinterSettings::Top], c.margins[0]);
        EXPECT_EQ(printer.margins[PrinterSettings::Bottom], c.margins[1]);
        EXPECT_EQ(printer.margins[PrinterSettings::Left], c.margins[2]);
        EXPECT_EQ(printer.margins[PrinterSettings::Right], c.margins[3]);
    }
}

// The preview lives on from report to report, and so does its printer: a
// file's margins are weighed against that file's own paper and opposite
// margins (with its defaults section), never against what an earlier
// report left in the printer.
TEST_F(Settings, EachFileReadsItsMarginsAndPaperAsOneSet)
{
    // The printer is not reset between steps. In step 2, left 4000 is weighed against the file's
    // right 1000 and not step 1's 8000; 4000 + 8000 would exceed 11906. Margins a file does not
    // give return to 1440 instead of keeping the last step's values.
    struct Case {
        const char *file;
        int32_t paper;
        double width, height;
        double margins[4];  // top, bottom, left, right
    } steps[] = {
        {"[日报]\r\n右边距=8000\r\n", 9, 11906, 16838, {1440, 1440, 1440, 8000}},
        {"[日报]\r\n左边距=4000\r\n右边距=1000\r\n", 9, 11906, 16838, {1440, 1440, 4000, 1000}},
        {"[日报]\r\n上边距=14000\r\n", 9, 11906, 16838, {14000, 1440, 1440, 1440}},
        {"[日报]\r\n上边距=1000\r\n下边距=14000\r\n", 9, 11906, 16838, {1000, 14000, 1440, 1440}},
        // The file's own pair leaves a page, however little.
        {"[日报Default]\r\n左边距=11000\r\n[日报]\r\n右边距=100\r\n", 9, 11906, 16838, {1440, 1440, 11000, 100}},
        // A3 with wide margins, then paper of the file's own size.
        {"[日报]\r\n纸张大小=8\r\n左边距=8000\r\n右边距=8000\r\n", 8, 16838, 23811, {1440, 1440, 8000, 8000}},
        {"[日报]\r\n纸张大小=256\r\n纸张宽度=20000\r\n纸张高度=30000\r\n左边距=9000\r\n右边距=9000\r\n上边距=14000\r\n"
         "下边距=14000\r\n",
         256, 20000, 30000, {14000, 14000, 9000, 9000}},
        {"[日报Default]\r\n纸张大小=256\r\n纸张宽度=6000\r\n纸张高度=8000\r\n[日报]\r\n左边距=2000\r\n右边距=2000\r\n",
         256, 6000, 8000, {1440, 1440, 2000, 2000}},
        // A standard number takes its own sheet whatever sizes stand beside it.
        {"[日报]\r\n纸张大小=9\r\n纸张宽度=6000\r\n纸张高度=8000\r\n左边距=5000\r\n右边距=5000\r\n", 9, 11906, 16838,
         {1440, 1440, 5000, 5000}},
        // Paper too small for the built-in margins: no margin rather than no page.
        {"[日报]\r\n纸张大小=256\r\n纸张宽度=2000\r\n纸张高度=2000\r\n", 256, 2000, 2000, {0, 1440, 1440, 0}},
    };
    for (const Case &c : steps) {
        SCOPED_TRACE(c.file);
        write(QString::fromUtf8(c.file));
        read();
        EXPECT_EQ(printer.paper, c.paper);
        EXPECT_EQ(printer.width, c.width);
        EXPECT_EQ(printer.height, c.height);
        EXPECT_EQ(printer.margins[PrinterSettings::Top], c.margins[0]);
        EXPECT_EQ(printer.margins[PrinterSettings::Bottom], c.margins[1]);
        EXPECT_EQ(printer.margins[PrinterSettings::Left], c.margins[2]);
        EXPECT_EQ(printer.margins[PrinterSettings::Right], c.margins[3]);
    }
}

TEST_F(Settings, WidthKeyAndItsOlderName)
{
    // The older key 缩放比例 is read when 表宽比例 is absent. When the current section has 表宽比例, its 90
    // wins over both the older key's 70 and the default 80.
    write(QStringLiteral("[日报Default]\r\n缩放比例=80\r\n"));
    read();
    EXPECT_EQ(RS().TableWidthRate, 80);
    write(QStringLiteral("[日报Default]\r\n缩放比例=80\r\n[日报]\r\n缩放比例=70\r\n表宽比例=90\r\n"));
    read();
    EXPECT_EQ(RS().TableWidthRate, 90);
}

TEST_F(Settings, LongListsAreReadWhole)
{
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names << QStringLiteral("栏目%1").arg(i);
    const QString list = names.join(QLatin1Char(','));
    // The list is checked to be over 3000 GBK bytes, and the reader must return it whole.
    ASSERT_GT(text::toGbk(list).size(), 3000);
    write(QStringLiteral("[日报]\r\n表列名称=") + list + QStringLiteral("\r\n"));
    read();
    EXPECT_EQ(RS().MainColNames, list);
}

TEST_F(Settings, TemplateList)
{
    write(QStringLiteral("[票据]\r\n系统模版=销售单,进货单\r\n系统模版文件=xs.vfg,jh.vfg\r\n"));
    // Names and files come from two parallel comma lists. A missing section gives empty lists.
    const TemplateList t = readTemplateList(*ini, QStringLiteral("票据"));
    EXPECT_EQ(t.names, QStringList({QStringLiteral("销售单"), QStringLiteral("进货单")}));
    EXPECT_EQ(t.files, QStringList({QStringLiteral("xs.vfg"), QStringLiteral("jh.vfg")}));
    const TemplateList none = readTemplateList(*ini, QStringLiteral("无"));
    EXPECT_TRUE(none.names.isEmpty());
}

TEST(SettingsLists, EscapedListsRoundTrip)
{
    const QStringList entries = {QStringLiteral("金额,元"), QStringLiteral("50%"), QStringLiteral("a/b"),
                                 QStringLiteral("两\r\n行"), QString(), QStringLiteral("普通")};
    for (QChar sep : {QChar(','), QChar('/')}) {
        // Separators, '%' and line breaks inside entries are escaped. The text therefore has no
        // '\n', exactly entries - 1 separators, and decodes back to the same entries, empty ones
        // included.
        const QString text = encodeList(entries, sep);
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        EXPECT_EQ(text.count(sep), entries.size() - 1);
        EXPECT_EQ(decodeList(text, sep), entries);
    }
    // The escape is '%' plus the character's hex code, as "%25" here and "%2C" for the comma in
    // the writer test below.
    EXPECT_EQ(encodeList({QStringLiteral("50%")}, QLatin1Char(',')), QStringLiteral("50%25"));
    // Lists written before escaping read as they always did.
    EXPECT_EQ(decodeList(QStringLiteral("A,B,C"), QLatin1Char(',')),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // Older unescaped lists still split as before. With '/' as separator the commas stay inside
    // entries, and "0%x" comes back unchanged.
    EXPECT_EQ(decodeList(QStringLiteral("#,##0.00/0%x"), QLatin1Char('/')),
              QStringList({QStringLiteral("#,##0.00"), QStringLiteral("0%x")}));
    // An empty text gives no entries, not one empty entry.
    EXPECT_TRUE(decodeList(QString(), QLatin1Char(',')).isEmpty());
}

TEST_F(Settings, ReportWritersByteForByteInGbk)
{
    auto &rs = RS();
    rs.ReportCols = 2;
    rs.IsShowClientInfo = true;
    rs.IsShowTitle = false;
    rs.IsShowLogo = true;
    rs.GridLineStyle = 1;
    rs.IsWordWrap = false;
    rs.IsFitWidth = true;
    rs.TableWidthRate = 95;
    rs.PageCount = 2;
    rs.TitleFont()->setName(QStringLiteral("黑体"));
    rs.TitleFont()->setSize(12.5);
    rs.TitleColor = 255;
    rs.IsOriginalColor = true;
    rs.TableFont()->setName(QStringLiteral("宋体"));
    rs.TableFont()->setBold(true);
    rs.MainColOrder = encodeList({QStringLiteral("A"), QStringLiteral("B,C")}, QLatin1Char(','));
    rs.MainColVisible = QStringLiteral("True,False");
    rs.MainColWidths = QStringLiteral("1000,1200");
    rs.MainColNames = QStringLiteral("甲,乙");
    rs.MainColAligns = QStringLiteral("1,7");
    rs.MainColFormats = QStringLiteral("0.00/#,##0");
    rs.MainColSorts = QStringLiteral("0,1");
    printer.device = QStringLiteral("PDF");
    writeReportSettings(ctx, *ini, QStringLiteral("日报"), false, QStringLiteral("95"));
    // The current-section writer's exact text: 41 lines in a fixed order. Booleans are written as
    // True or False, 12.5 keeps its decimal and a size of 9 has none.
    const QString expected = QStringLiteral(
        "[日报]\r\n打印机=PDF\r\n纸张大小=9\r\n纸张方向=0\r\n上边距=1440\r\n下边距=1440\r\n左边距=1440\r\n"
        "右边距=1440\r\n页眉=0\r\n页脚=0\r\n纸张宽度=11906\r\n纸张高度=16838\r\n用户页眉=True\r\n显示图标=True\r\n"
        "表格样式=1\r\n自动换行=False\r\n满页显示=True\r\n表宽比例=95\r\n页码位置=2\r\n标题字体名称=黑体\r\n"
        "标题字体大小=12.5\r\n标题字体粗体=False\r\n标题字体斜体=False\r\n标题字体下划线=False\r\n"
        "标题字体删除线=False\r\n标题前景色=255\r\n表格颜色=True\r\n报表分栏=2\r\n用户标题=False\r\n"
        "表格字体名称=宋体\r\n表格字体大小=9\r\n表格字体粗体=True\r\n表格字体斜体=False\r\n表格字体下划线=False\r\n"
        "表格字体删除线=False\r\n主体顺序=A,B%2CC\r\n主体隐藏=True,False\r\n表列宽度=1000,1200\r\n表列名称=甲,乙\r\n"
        "对齐方式=1,7\r\n格式字符=0.00/#,##0\r\n表栏排序=0,1\r\n");
    EXPECT_EQ(qebtest::fileBytes(file), text::toGbk(expected));

    // The defaults writer leaves out the paper size in twips.
    writeReportSettings(ctx, *ini, QStringLiteral("日报"), true);
    // The defaults section has 39 lines, two fewer than the 41 above, and no paper width.
    QString defaults = text::fromGbk(qebtest::fileBytes(file)).section(QStringLiteral("[日报Default]\r\n"), 1);
    EXPECT_EQ(defaults.count(QStringLiteral("\r\n")), 39);
    EXPECT_FALSE(defaults.contains(QStringLiteral("纸张宽度")));

    // What was written reads back to the same state.
    RS().reportControlCreated();
    RS().ReportIni()->setFileName(file);
    printer.device = QStringLiteral("别的");
    readReportSettings(ctx, *RS().ReportIni(), QStringLiteral("日报"));
    EXPECT_EQ(RS().ReportCols, 2);
    EXPECT_EQ(RS().TitleFont()->Size(), 12.5);
    EXPECT_EQ(RS().TitleColor, 255);
    EXPECT_EQ(printer.device, QStringLiteral("PDF"));
    EXPECT_EQ(decodeList(RS().MainColOrder, QLatin1Char(',')), QStringList({QStringLiteral("A"), QStringLiteral("B,C")}));
}

TEST_F(Settings, BillDefaultsWriterByteForByteInGbk)
{
    auto &rs = RS();
    rs.IsAllInOnePage = false;
    rs.PageRowCount = 7;
    rs.BarFontName = QStringLiteral("条码体");
    rs.Note2Y = 12.5;
    rs.TitleFont()->setSize(14);
    printer.device = QStringLiteral("PDF");
    // The current section is written first, then the defaults section from it.
    writeBillSettings(ctx, *ini, QStringLiteral("票据"), false);
    writeBillSettings(ctx, *ini, QStringLiteral("票据"), true);
    // The defaults section holds the current section's values of its keys,
    // in the order that writer always had.
    const QString all = text::fromGbk(qebtest::fileBytes(file));
    QHash<QString, QString> current;
    // Parses the current section, up to the next '[', into name and value pairs.
    for (const QString &line : all.section(QStringLiteral("[票据]\r\n"), 1).section(QLatin1Char('['), 0, 0)
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        current.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    ASSERT_EQ(current.value(QStringLiteral("票据行数")), QStringLiteral("7"));
    QString expected = QStringLiteral("[票据Default]\r\n");
    for (const char16_t *n : kBillDefaults) {
        const QString name = QString::fromUtf16(n);
        ASSERT_TRUE(current.contains(name)) << name.toStdString();
        expected += name + QLatin1Char('=') + current.value(name) + QStringLiteral("\r\n");
    }
    // Compares from the defaults header to the end of the file, so the defaults section must be
    // written last and hold, in kBillDefaults order, exactly the current values of its keys.
    EXPECT_EQ(qebtest::fileBytes(file).mid(qebtest::fileBytes(file).indexOf(text::toGbk(QStringLiteral("[票据Default]")))),
              text::toGbk(expected));
}

TEST_F(Settings, BillWritersCountTheirKeys)
{
    auto count = [&](const QString &section) {
        const QString all = text::fromGbk(qebtest::fileBytes(file));
        // Counts the lines from a section header up to the next '['.
        QString part = all.section(QStringLiteral("[") + section + QStringLiteral("]\r\n"), 1);
        part = part.section(QLatin1Char('['), 0, 0);
        return part.count(QStringLiteral("\r\n"));
    };
    RS().IsAllInOnePage = false;
    writeBillSettings(ctx, *ini, QStringLiteral("票据"), false);
    // With paged sheets the bill writer writes 55 lines, and the defaults writer writes 50.
    EXPECT_EQ(count(QStringLiteral("票据")), 55);
    writeBillSettings(ctx, *ini, QStringLiteral("票据"), true);
    EXPECT_EQ(count(QStringLiteral("票据Default")), 50);
    // The file is removed so the next count sees only the new write.
    QFile::remove(file);
    RS().IsAllInOnePage = true;
    writeBillSettings(ctx, *ini, QStringLiteral("票据"), false);
    // In all-in-one mode the sheet row count is not written, which leaves 54 lines.
    EXPECT_EQ(count(QStringLiteral("票据")), 54);
    EXPECT_FALSE(text::fromGbk(qebtest::fileBytes(file)).contains(QStringLiteral("票据行数")));
}
