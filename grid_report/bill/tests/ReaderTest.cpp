// The bill's settings read: keys in neither, one or both sections, the zero
// rule against switches, names and 0, the printer chain in its order, the
// name-only notes, the title size, the old width key, the two warnings and a
// second read changing nothing.
#include "grid_report/bill/BillSettingsReader.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace greport;

namespace {
// A printer that records every setting it is given and refuses one device.
class RecordingPrinter : public PrinterSettings {
public:
    // Start values that each test checks against; log records every setter call in order, refused
    // ones included.
    QString device = QStringLiteral("默认打印机");
    int32_t paper = 5, orientation = 1;
    double margins[6] = {100, 200, 300, 400, 500, 600};
    QStringList log;

    QString Device() const override { return device; }
    void setDevice(const QString &name) override
    {
        // The name is logged before the refusal, so a refused device still appears in the log.
        log << QStringLiteral("打印机=") + name;
        // Refusing with error 380 leaves device as it was.
        if (name == QStringLiteral("坏打印机"))
            throw vb::Error(380, QStringLiteral("打印机不可用"));
        device = name;
    }
    int32_t PaperSize() const override { return paper; }
    void setPaperSize(int32_t v) override
    {
        log << QStringLiteral("纸张大小=%1").arg(v);
        paper = v;
    }
    int32_t Orientation() const override { return orientation; }
    void setOrientation(int32_t v) override
    {
        log << QStringLiteral("纸张方向=%1").arg(v);
        orientation = v;
    }
    double margin(Margin m) const override { return margins[m]; }
    void setMargin(Margin m, const vb::Variant &v) override
    {
        // The names are indexed the same way as margins, so each log line names the margin that
        // was set.
        static const char16_t *names[] = {u"上", u"下", u"左", u"右", u"页眉", u"页脚"};
        log << QString::fromUtf16(names[m]) + QLatin1Char('=') + vb::CStr(v);
        // The value is converted with CDbl, whatever form the reader passes.
        margins[m] = vb::CDbl(v);
    }
    void setCustomSheet(double w, double h) override
    {
        log << QStringLiteral("纸张=%1x%2").arg(w).arg(h);
        width = w;
        height = h;
    }
    double PaperWidth() const override { return width; }
    double PaperHeight() const override { return height; }
    double width = 11906, height = 16838;
};

class BillReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qebtest::testHome() + QStringLiteral("/bill_reader/") +
              QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        auto &rs = RS();
        // Restarting the bill control resets the state that the control lifecycle owns.
        rs.billControlEnded();
        rs.billControlCreated();
        rs.ReportName = QStringLiteral("销售单");
        rs.ReportSetFile = dir + QStringLiteral("/票据.ini");
        rs.PageNo = 1;
        // The line count before each read; the reader recomputes it from the file and the grid.
        rs.PageRowCount = 8;
        // Each test is a session of its own for the once-a-process warning.
        ForgetNoPrinterWarning();
    }
    void TearDown() override { RS().MainGridObj.reset(); }

    // An ASSERT failing inside this helper returns only from the helper; the test goes on and its
    // later checks fail instead.
    void write(const QString &text)
    {
        ASSERT_TRUE(qebtest::writeFileBytes(RS().ReportSetFile, text::toGbk(text)));
    }
    // True when a file name is set, whether or not the file exists; false when none is named.
    bool read() { return reader.LoadPrintSettings(); }

    QString dir;
    RecordingPrinter printer;
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope{&messages};
    // Declared after printer, so the pointer it is given refers to a built object.
    BillSettingsReader reader{&printer};
};
}  // namespace

TEST_F(BillReader, KeyInNeitherOneOrBothSections)
{
    struct Case {
        const char *what;
        QString file;
        float barX;
        int32_t paper;
    };
    // BarX starts at 10 and the paper at 5: a missing barcode key keeps the state's 10, while a
    // missing paper key sets the built-in 9. The current section wins over the defaults section.
    const Case cases[] = {
        {"neither", QStringLiteral("[销售单]\r\n显示标题=True\r\n"), 10, 9},
        {"defaults", QStringLiteral("[销售单Default]\r\n条码X位置=20\r\n纸张大小=8\r\n"), 20, 8},
        {"current", QStringLiteral("[销售单]\r\n条码X位置=30\r\n纸张大小=11\r\n"), 30, 11},
        {"both", QStringLiteral("[销售单Default]\r\n条码X位置=20\r\n纸张大小=8\r\n[销售单]\r\n条码X位置=30\r\n纸张大小=11\r\n"),
         30, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RS().BarX = 10;
        printer.paper = 5;
        write(c.file);
        EXPECT_TRUE(read());
        EXPECT_EQ(RS().BarX, c.barX);
        EXPECT_EQ(printer.paper, c.paper);
    }
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(BillReader, SwitchesNamesAndZeroInTheCurrentSection)
{
    auto &rs = RS();
    rs.IsShowCaption = false;
    rs.IsRowFillNull = true;
    rs.IsShowBar = false;
    write(QStringLiteral("[销售单Default]\r\n条码角度=90\r\n注释角度=180\r\n"
                         "[销售单]\r\n显示标题=True\r\n空行填充=False\r\n条码显示=True\r\n条码字体名称=楷体\r\n"
                         "注释字体名称=隶书\r\n条码角度=0\r\n注释角度=270\r\n表格样式=0\r\n自动换行=True\r\n"));
    // Strings "True" and "False" in the current section override the state in both directions.
    read();
    EXPECT_TRUE(rs.IsShowCaption);
    EXPECT_FALSE(rs.IsRowFillNull);
    EXPECT_TRUE(rs.IsShowBar);
    EXPECT_EQ(rs.BarFontName, QStringLiteral("楷体"));
    EXPECT_EQ(rs.NoteFontName, QStringLiteral("隶书"));
    EXPECT_EQ(rs.BarAngle, 90);    // a 0 defers to the defaults section
    EXPECT_EQ(rs.NoteAngle, 270);  // any other number wins
    EXPECT_EQ(rs.GridLineStyle, 0);  // a chain key takes the current 0
    EXPECT_TRUE(rs.IsWordWrap);
}

TEST_F(BillReader, NotesOnlyFromTheCurrentSection)
{
    auto &rs = RS();
    rs.ResultString = QStringLiteral("主机的注释");
    rs.ResultFile = QStringLiteral("/主机/注释.txt");
    write(QStringLiteral("[销售单Default]\r\n票据注释=缺省注释\r\n[销售单]\r\n注释文件=/票据/说明.txt\r\n"));
    read();
    // Notes come only from the current section: a note in the defaults section is ignored, and a
    // missing note clears the host's.
    EXPECT_EQ(rs.ResultString, QString());
    EXPECT_EQ(rs.ResultFile, QStringLiteral("/票据/说明.txt"));
}

TEST_F(BillReader, TitleFontSizeRoundsHalvesToEven)
{
    // The font keeps the fractional size, and TitleFontSize rounds halves to even: 10.5 to 10,
    // 11.5 to 12.
    for (auto [text, size, whole] : {std::tuple{"10.5", 10.5, 10}, std::tuple{"11.5", 11.5, 12}}) {
        SCOPED_TRACE(text);
        write(QStringLiteral("[销售单]\r\n标题字体名称=楷体\r\n标题字体粗体=True\r\n标题字体大小=") +
              QString::fromLatin1(text) + QStringLiteral("\r\n"));
        read();
        EXPECT_EQ(RS().TitleFont()->Name(), QStringLiteral("楷体"));
        EXPECT_TRUE(RS().TitleFont()->Bold());
        EXPECT_DOUBLE_EQ(RS().TitleFont()->Size(), size);
        EXPECT_EQ(RS().TitleFontSize, whole);
    }
}

TEST_F(BillReader, PrintersInOrderThenPaperAndMargins)
{
    write(QStringLiteral("[销售单Default]\r\n打印机=甲打印机\r\n纸张大小=8\r\n上边距=700\r\n"
                         "[销售单]\r\n打印机=乙打印机\r\n下边距=900\r\n"));
    read();
    // The four page margins are weighed as one set and given once each.
    const QStringList expected = {
        QStringLiteral("打印机=甲打印机"), QStringLiteral("打印机=乙打印机"), QStringLiteral("纸张大小=8"),
        QStringLiteral("纸张大小=8"),     QStringLiteral("纸张方向=0"),     QStringLiteral("纸张方向=0"),
        QStringLiteral("下=900"),         QStringLiteral("页脚=0"),         QStringLiteral("页脚=0"),
        QStringLiteral("页眉=0"),         QStringLiteral("页眉=0"),         QStringLiteral("左=1440"),
        QStringLiteral("右=1440"),        QStringLiteral("上=700"),
    };
    EXPECT_EQ(printer.log, expected);
    // The current section's printer is the last one set.
    EXPECT_EQ(printer.device, QStringLiteral("乙打印机"));
}

// The bill preview's printer lives on from bill to bill: each file's margins
// are weighed against its own paper and opposite margins; paper of a size of
// its own (the number 256 the dialog stores) comes back with its sizes.
TEST_F(BillReader, EachBillReadsItsMarginsAndPaperAsOneSet)
{
    write(QStringLiteral("[销售单]\r\n右边距=8000\r\n"));
    // 8000 on the right is taken. The next file's left 4000 and right 1000 replace it, although
    // the same printer object keeps the first bill's values.
    read();
    EXPECT_EQ(printer.margins[PrinterSettings::Right], 8000);
    write(QStringLiteral("[销售单]\r\n左边距=4000\r\n右边距=1000\r\n"));
    read();
    EXPECT_EQ(printer.margins[PrinterSettings::Left], 4000);
    EXPECT_EQ(printer.margins[PrinterSettings::Right], 1000);
    // The sizes of the 256 paper are given back with it, and margins of 9000 are then taken
    // against that 20000 width.
    write(QStringLiteral("[销售单]\r\n纸张大小=256\r\n纸张宽度=20000\r\n纸张高度=30000\r\n左边距=9000\r\n右边距=9000\r\n"));
    read();
    EXPECT_EQ(printer.paper, 256);
    EXPECT_EQ(printer.width, 20000);
    EXPECT_EQ(printer.height, 30000);
    EXPECT_EQ(printer.margins[PrinterSettings::Left], 9000);
    EXPECT_EQ(printer.margins[PrinterSettings::Right], 9000);
}

TEST_F(BillReader, RefusedDeviceKeepsThePrinterAndGoesOn)
{
    write(QStringLiteral("[销售单]\r\n打印机=坏打印机\r\n纸张大小=11\r\n页码位置=2\r\n"));
    read();
    // The refused device leaves the printer as it was, and the keys after it are still read.
    EXPECT_EQ(printer.device, QStringLiteral("默认打印机"));
    EXPECT_EQ(printer.paper, 11);
    EXPECT_EQ(RS().PageCount, 2);
}

TEST_F(BillReader, MissingFileTakesTheBuiltInDefaults)
{
    auto &rs = RS();
    rs.ResultString = QStringLiteral("主机的注释");
    rs.ResultFile = QStringLiteral("注释.txt");
    rs.BarAngle = 180;
    rs.IsShowLogo = false;
    rs.TitleFont()->setName(QStringLiteral("楷体"));
    // A missing file is not an error: it reads true and shows nothing.
    EXPECT_TRUE(read());
    EXPECT_TRUE(messages.transcript().empty());
    EXPECT_EQ(printer.device, QStringLiteral("默认打印机"));
    EXPECT_EQ(printer.paper, 9);
    EXPECT_EQ(printer.orientation, 0);
    EXPECT_EQ(printer.margins[PrinterSettings::Top], 1440);
    EXPECT_EQ(printer.margins[PrinterSettings::Header], 0);
    // With no barcode angle key, the state's 180 stays, but the grid style, width rate, page
    // count, logo and title font all take built-in values.
    EXPECT_EQ(rs.BarAngle, 180);
    EXPECT_EQ(rs.GridLineStyle, 2);
    EXPECT_EQ(rs.TableWidthRate, 100);
    EXPECT_EQ(rs.PageCount, 1);
    EXPECT_TRUE(rs.IsShowLogo);
    EXPECT_EQ(rs.TitleFont()->Name(), QStringLiteral("黑体"));
    EXPECT_EQ(rs.TitleFont()->Size(), 20);
    EXPECT_EQ(rs.TitleFontSize, 20);
    // The notes set by the host are cleared, as with a section that has no notes.
    EXPECT_TRUE(rs.ResultString.isEmpty());
    EXPECT_TRUE(rs.ResultFile.isEmpty());
    EXPECT_FALSE(QFile::exists(rs.ReportSetFile));  // reading writes nothing
}

TEST_F(BillReader, NoFileNamedWarnsOnceAndChangesNothing)
{
    auto &rs = RS();
    rs.ReportSetFile.clear();
    rs.PageTotal = 7;
    rs.PageNo = 9;
    rs.BarX = 33;
    // Both reads fail, yet only one exclamation message is shown.
    EXPECT_FALSE(read());
    EXPECT_FALSE(read());
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("请指定系统参数保存文件!"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    EXPECT_EQ(messages.transcript()[0].title, libraryMessageTitle());
    // A failed read leaves the page numbers, the barcode position and the printer untouched.
    EXPECT_EQ(rs.PageTotal, 7);
    EXPECT_EQ(rs.PageNo, 9);
    EXPECT_EQ(rs.BarX, 33);
    EXPECT_TRUE(printer.log.isEmpty());
}

TEST_F(BillReader, NoPrinterWarnsOnceAndReadsOn)
{
    printer.device.clear();
    write(QStringLiteral("[销售单]\r\n纸张大小=11\r\n"));
    read();
    read();
    // A second reader on the same printer still shows no second warning: the warning is once per
    // process until ForgetNoPrinterWarning.
    BillSettingsReader another(&printer);  // the next preview's reader
    another.LoadPrintSettings();
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt,
              QStringLiteral("系统发现您还没有对系统打印机进行配置或当前打印机不可用，请在Windows[控制面板]中添加您的打印机！"));
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    // With no printer the rest is still read: the paper becomes 11.
    EXPECT_EQ(printer.paper, 11);
}

TEST_F(BillReader, OldWidthKeyAloneAndBesideTheNewOne)
{
    write(QStringLiteral("[销售单]\r\n缩放比例=80\r\n"));
    read();
    // The old key alone sets the width rate; beside the new key, the new one wins.
    EXPECT_EQ(RS().TableWidthRate, 80);
    write(QStringLiteral("[销售单]\r\n缩放比例=80\r\n表宽比例=120\r\n"));
    read();
    EXPECT_EQ(RS().TableWidthRate, 120);
}

TEST_F(BillReader, SheetCountAfterTheLineKeys)
{
    auto grid = std::make_shared<grid::GridObject>();
    // 21 rows less 1 fixed row gives 20 data rows; at 8 a sheet that is 3 sheets (8, 8, 4), and
    // PageNo 9 is pulled down to 3.
    grid->model().setRows(21);
    grid->model().setFixedRows(1);
    auto &rs = RS();
    rs.MainGridObj = grid;
    rs.PageNo = 9;
    write(QStringLiteral("[销售单]\r\n票据行数=8\r\n"));
    read();
    EXPECT_EQ(rs.PageTotal, 3);
    EXPECT_EQ(rs.PageNo, 3);
    // A hand-edited count above the limit counts as the limit.
    write(QStringLiteral("[销售单]\r\n票据行数=20000\r\n空行填充=True\r\n"));
    read();
    EXPECT_EQ(rs.PageRowCount, BillSettingsReader::kMaxRowsPerSheet);
    // At the limit all 20 data rows fit on one sheet.
    EXPECT_EQ(rs.PageTotal, 1);
}

TEST_F(BillReader, ReadingTwiceIsReadingOnce)
{
    write(QStringLiteral("[销售单Default]\r\n打印机=甲打印机\r\n条码角度=90\r\n分隔显示=True\r\n标题字体大小=14\r\n"
                         "[销售单]\r\n条码角度=0\r\n条码X位置=12.5\r\n显示标题=True\r\n票据注释=谢谢惠顾\r\n满页显示=True\r\n"));
    auto snapshot = [&] {
        const auto &rs = RS();
        return QStringList{QString::number(rs.BarAngle),     QString::number(rs.BarX),
                           QString::number(rs.IsShowSplit),  QString::number(rs.IsShowCaption),
                           rs.ResultString,                  QString::number(rs.IsFitWidth),
                           QString::number(RS().TitleFont()->Size()), printer.device,
                           QString::number(printer.paper),   QString::number(printer.margins[0])};
    };
    // The second read must leave every captured value as the first one left it; the angle is 90
    // because the current section's 0 defers to the defaults.
    read();
    const QStringList once = snapshot();
    read();
    EXPECT_EQ(snapshot(), once);
    EXPECT_EQ(once[0], QStringLiteral("90"));
    EXPECT_EQ(once[1], QStringLiteral("12.5"));
}

// One settings file holds every bill and report of a host side by side: the
// bill reads from such a file, in either encoding, what it reads from its
// own two sections alone.
TEST_F(BillReader, AHostsFileReadsAsTheBillsOwnSections)
{
    const QString own = QStringLiteral("[销售单Default]\r\n打印机=甲打印机\r\n纸张大小=8\r\n上边距=700\r\n条码角度=90\r\n"
                                       "[销售单]\r\n打印机=乙打印机\r\n下边距=900\r\n条码X位置=12.5\r\n显示标题=True\r\n"
                                       "票据注释=谢谢惠顾\r\n票据行数=6\r\n");
    QString before, after;
    for (int k = 1; k <= 12; ++k) {
        // Twelve other bills, named 票据1 to 票据12, with different printer names and with their 12.5
        // changed to k; odd ones go before the bill's own sections and even ones after.
        QString other = own;
        other.replace(QStringLiteral("销售单"), QStringLiteral("票据%1").arg(k))
            .replace(QStringLiteral("打印机="), QStringLiteral("打印机=丙"))
            .replace(QStringLiteral("=12.5"), QStringLiteral("=%1").arg(k));
        (k % 2 ? before : after) += other;
    }
    const auto reading = [&](const QByteArray &bytes) {
        EXPECT_TRUE(qebtest::writeFileBytes(RS().ReportSetFile, bytes));
        // A fresh printer for each reading, so the logs compare read for read.
        printer = RecordingPrinter();
        auto &rs = RS();
        rs.BarX = 0;
        rs.BarAngle = 0;
        rs.IsShowCaption = false;
        rs.ResultString.clear();
        rs.PageRowCount = 8;
        read();
        return QStringList{printer.log.join(QLatin1Char(',')), QString::number(rs.BarX), QString::number(rs.BarAngle),
                           QString::number(rs.IsShowCaption), rs.ResultString, QString::number(rs.PageRowCount)};
    };
    const QStringList alone = reading(text::toGbk(own));
    EXPECT_EQ(alone[1], QStringLiteral("12.5"));
    EXPECT_EQ(alone[4], QStringLiteral("谢谢惠顾"));
    const QString host = before + own + after;
    // The same bill read from the shared file as GBK, as UTF-8 and as UTF-8 with a byte-order mark
    // gives the same result as its own sections alone.
    EXPECT_EQ(reading(text::toGbk(host)), alone);
    EXPECT_EQ(reading(host.toUtf8()), alone);
    EXPECT_EQ(reading("\xEF\xBB\xBF" + host.toUtf8()), alone);
}

// The bill's keys are read before every sheet: a value another process
// changes in place, with bytes of the same size, is read at the next sheet,
// right after the file changed as well as once it has long settled.
TEST_F(BillReader, AValueAnotherProcessChangesInPlaceIsReadAtTheNextSheet)
{
    write(QStringLiteral("[销售单Default]\r\n条码角度=90\r\n[销售单]\r\n条码X位置=30\r\n票据行数=6\r\n"));
    const auto changeTo = [&](const char *from, const char *to) {
        QByteArray bytes = qebtest::fileBytes(RS().ReportSetFile);
        const QByteArray a = text::toGbk(QStringLiteral("条码X位置=") + QLatin1String(from));
        const QByteArray b = text::toGbk(QStringLiteral("条码X位置=") + QLatin1String(to));
        // Equal sizes keep the file length unchanged, so only the content differs; an ASSERT here
        // returns only from the lambda.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_TRUE(bytes.contains(a));
        ASSERT_TRUE(qebtest::overwriteFromAnotherProcess(RS().ReportSetFile, bytes.replace(a, b)));
    };
    read();
    EXPECT_EQ(RS().BarX, 30);
    changeTo("30", "45");
    read();
    EXPECT_EQ(RS().BarX, 45);
    // Once the file has settled, two reads in a row still give 45.
    qebtest::waitUntilSettled(RS().ReportSetFile);
    read();
    read();
    EXPECT_EQ(RS().BarX, 45);
    changeTo("45", "55");
    read();
    EXPECT_EQ(RS().BarX, 55);
    // The angle from the defaults section stays through the in-place changes.
    EXPECT_EQ(RS().BarAngle, 90);
}
