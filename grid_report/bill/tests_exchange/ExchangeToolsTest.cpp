// The designer's workbook tools driven as the user does: the real buttons,
// scripted dialogs and message boxes, a test opener in place of the
// desktop's application.
#include "DesignerFixture.h"
#include "ExchangeSupport.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ListBox.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/testing/TestFiles.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/win32/Shell.h"
#include "platform/workbook/Workbook.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <new>

using namespace designertest;
using namespace workbook;
using exchangetest::markerBook;

namespace {

const QString kMissing =
    QStringLiteral("在你所选定的Excel文件第一页中系统没有发现标志正确的[开始]与[结束]标志，请打开文件仔细检查一下！");
const QString kEmptyBar = QString(21, QChar(0x3000));

// "[开始]" in B2, "[数据]" in B3 (the data row is template row 2),
// "[结束]" in F12, a merged block with a medium left edge at C5:E6.
Workbook templateBook()
{
    Workbook b;
    Worksheet &ws = b.firstWorksheet();
    ws.setValue(2, 2, QStringLiteral("[开始]"));
    ws.setValue(3, 2, QStringLiteral("[数据]"));
    ws.setValue(12, 6, QStringLiteral("[结束]"));
    ws.setValue(5, 3, QStringLiteral("合计"));
    ws.merge(Area{5, 3, 2, 3});
    CellFormat f;
    f.setEdge(Edge::Left, BorderStyle::Medium);
    ws.setFormat(5, 3, f);
    ws.setFormat(6, 3, f);
    return b;
}

QString barText(F_ShtModel *w) { return w->AB2->Bands(QStringLiteral("BandBott")).Tools(QStringLiteral("ToolLineBar")).Caption(); }

}  // namespace

class ExchangeToolsTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        // The opener notes what it was asked to open.
        opened = dir + QStringLiteral("/opened.txt");
        const QString opener = dir + QStringLiteral("/opener.sh");
        ASSERT_TRUE(qebtest::writeArgumentRecorder(opener, opened));
        win32::setOpenProgram(opener);
    }
    void TearDown() override
    {
        win32::setOpenProgram(QStringLiteral("xdg-open"));
        DesignerTest::TearDown();
    }
    // What the opener was asked to open, read once every opener started
    // has ended (an opener starts before the tool returns): none noted late.
    QString openedFiles()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return win32::openersRunning() == 0; }, 10000)) << "an opener never ended";
        return QString::fromUtf8(fileBytes(opened)).trimmed();
    }
    QString book(const QString &name, const Workbook &b)
    {
        const QString path = dir + QLatin1Char('/') + name;
        b.save(path);
        return path;
    }
    QString opened;
};

TEST_F(ExchangeToolsTest, ImportCancelledRefusedAndConfirmed)
{
    open();
    const QByteArray before = grid().saveGridData();
    // Cancelled dialog: the dialog as given, nothing asked, nothing changed.
    dialogs.cancel();
    click("BandTop", "ToolExcIN");
    ASSERT_EQ(dialogs.transcript().size(), 1u);
    const auto &d = dialogs.transcript()[0];
    EXPECT_EQ(d.kind, forms::DialogKind::Open);
    EXPECT_EQ(d.title, QStringLiteral("导入票据模版..."));
    EXPECT_EQ(d.filter, QStringLiteral("模版文件(*.xlsx)|*.xlsx"));
    EXPECT_EQ(d.defaultExt, QStringLiteral(".xlsx"));
    EXPECT_TRUE(messages.transcript().empty());
    EXPECT_EQ(grid().saveGridData(), before);

    // No.
    const QString file = book(QStringLiteral("模版.xlsx"), templateBook());
    dialogs.chooseFile(file);
    messages.answer(forms::vbNo);
    click("BandTop", "ToolExcIN");
    EXPECT_EQ(messages.prompts().last(), QStringLiteral("系统将导入[") + file + QStringLiteral("]文件替换当前的模版文件是否继续?"));
    EXPECT_EQ(grid().saveGridData(), before);

    // Missing marker, a huge area, a damaged file: a message each, the grid as it was.
    Workbook noEnd;
    noEnd.firstWorksheet().setValue(2, 2, QStringLiteral("[开始]"));
    Workbook huge;
    huge.firstWorksheet().setValue(1, 1, QStringLiteral("[开始]"));
    huge.firstWorksheet().setValue(kMaxRows, kMaxColumns, QStringLiteral("[结束]"));
    const QString damaged = dir + QStringLiteral("/坏.xlsx");
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not really a workbook");
    bad.close();
    const struct {
        QString path;
        QString expected;
        QString title;
    } refused[] = {{book(QStringLiteral("无结束.xlsx"), noEnd), kMissing, QStringLiteral("QEBGReport")},
                   {book(QStringLiteral("超大.xlsx"), huge), QStringLiteral("超出了票据模版所能容纳的范围"), QStringLiteral("QEBGReport")},
                   {damaged, damaged, QStringLiteral("系统提示")}};
    for (const auto &k : refused) {
        dialogs.chooseFile(k.path);
        messages.answer(forms::vbYes);
        click("BandTop", "ToolExcIN");
        ASSERT_FALSE(messages.transcript().empty());
        EXPECT_TRUE(messages.transcript().back().prompt.contains(k.expected)) << messages.transcript().back().prompt.toStdString();
        EXPECT_EQ(messages.transcript().back().title, k.title);
        EXPECT_EQ(grid().saveGridData(), before) << k.path.toStdString();
        EXPECT_FALSE(w->IsExcelBusy);
    }

    // Yes: the workbook's template, grid lines on, the bar empty again.
    dialogs.chooseFile(file);
    messages.answer(forms::vbYes);
    const size_t shown = messages.transcript().size();
    click("BandTop", "ToolExcIN");
    EXPECT_EQ(messages.transcript().size(), shown + 1);
    EXPECT_EQ(grid().Rows(), 12);
    EXPECT_EQ(grid().Cols(), 6);
    EXPECT_EQ(vb::CStr(grid().cellData(1, 1)), QStringLiteral("[开始]"));
    EXPECT_EQ(grid().GridLines(), 1);
    EXPECT_FALSE(w->IsExcelBusy);
    EXPECT_EQ(barText(w), kEmptyBar);
    grab(w, QStringLiteral("imported.png"));
}

TEST_F(ExchangeToolsTest, ImportHoldsRightClickToolsAndClose)
{
    open();
    const QString file = book(QStringLiteral("模版.xlsx"), templateBook());
    dialogs.chooseFile(file);
    messages.answer(forms::vbYes);
    bool busy = false, listShown = true, stillLoaded = false, exited = true;
    QString bar;
    // Halfway through the rows' waits: a right click, the exit tool and the close box.
    QTimer::singleShot(150, w, [&] {
        busy = w->IsExcelBusy;
        bar = barText(w);
        press(2, 2, Qt::RightButton);
        listShown = w->HeadDownList->isVisible() || w->GridDownList->isVisible() || w->SumList->isVisible();
        click("BandTop", "ToolExit");
        w->close();
        stillLoaded = w->isLoaded() && w->isVisible();
        exited = !w->isVisible();
    });
    click("BandTop", "ToolExcIN");
    EXPECT_TRUE(busy);
    EXPECT_NE(bar, kEmptyBar);  // the bar was filling
    EXPECT_FALSE(listShown);
    EXPECT_TRUE(stillLoaded);
    EXPECT_FALSE(exited);
    EXPECT_EQ(grid().Rows(), 12);
    EXPECT_FALSE(w->IsExcelBusy);
    // Once it ended the tools work again.
    click("BandTop", "ToolExit");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ExchangeToolsTest, ExportNewReplacedAndKept)
{
    open();
    // The designer's own template goes out in the designed form; a new file is opened.
    const QString fresh = dir + QStringLiteral("/导出.xlsx");
    dialogs.chooseFile(fresh);
    click("BandTop", "ToolExcOut");
    const auto &d = dialogs.transcript().back();
    EXPECT_EQ(d.kind, forms::DialogKind::Save);
    EXPECT_EQ(d.title, QStringLiteral("票据模版导出为..."));
    EXPECT_EQ(d.filter, QStringLiteral("模版导出文件(*.xlsx)|*.xlsx"));
    EXPECT_EQ(d.defaultExt, QStringLiteral(".xlsx"));
    EXPECT_TRUE(messages.transcript().empty());
    EXPECT_EQ(openedFiles(), fresh);
    const Worksheet ws = Workbook::open(fresh).firstWorksheet();
    EXPECT_EQ(ws.value(2, 2), grid().TextMatrix(1, 1));
    EXPECT_EQ(barText(w), kEmptyBar);

    // The imported template over the same file: asked, replaced, not opened.
    QFile::remove(opened);
    const QString source = book(QStringLiteral("模版.xlsx"), templateBook());
    dialogs.chooseFile(source);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolExcIN");
    dialogs.chooseFile(fresh);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolExcOut");
    EXPECT_EQ(messages.prompts().last(), QStringLiteral("模版导出文件将替换原有的[") + fresh + QStringLiteral("]文件是否继续?"));
    EXPECT_EQ(openedFiles(), QString());
    const Worksheet back = Workbook::open(fresh).firstWorksheet();
    // The data row is template row 2, yet the workbook form is written: the
    // block keeps its medium left edge and its value stands once.
    EXPECT_EQ(back.value(5, 3), QStringLiteral("合计"));
    EXPECT_EQ(back.value(5, 4), QString());
    EXPECT_EQ(back.format(5, 3).edge(Edge::Left), BorderStyle::Medium);
    EXPECT_EQ(back.format(6, 3).edge(Edge::Left), BorderStyle::Medium);
    EXPECT_EQ(back.comment(3, 2), QStringLiteral("表格打印内容标志，请不要更改此格内容！"));

    // No: the file stays as it is.
    const QByteArray kept = fileBytes(fresh);
    dialogs.chooseFile(fresh);
    messages.answer(forms::vbNo);
    click("BandTop", "ToolExcOut");
    EXPECT_EQ(fileBytes(fresh), kept);

    // A read-only folder: the reason in a message, the old workbook byte for byte.
    const QString locked = dir + QStringLiteral("/只读");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString inLocked = locked + QStringLiteral("/旧.xlsx");
    ASSERT_TRUE(QFile::copy(fresh, inLocked));
    if (!lockFolder(locked))
        GTEST_SKIP() << "no read-only folder here";
    dialogs.chooseFile(inLocked);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolExcOut");
    unlockFolder(locked);
    EXPECT_TRUE(messages.transcript().back().prompt.contains(inLocked));
    EXPECT_EQ(messages.transcript().back().title, QStringLiteral("系统提示"));
    EXPECT_EQ(fileBytes(inLocked), kept);
    EXPECT_FALSE(w->IsExcelBusy);
    EXPECT_EQ(openedFiles(), QString());
}

// The opener of a new workbook starts and only its exit tells whether a
// program took the file (xdg-open ends with 3 when none is there): a failure
// names the workbook with its full path once the opener ended.
TEST_F(ExchangeToolsTest, AnOpenerThatEndsWithAFailureIsTold)
{
    open();
    for (const int exitCode : {3, 0}) {
        SCOPED_TRACE(exitCode);
        const QString opener = dir + QStringLiteral("/opener-%1.sh").arg(exitCode);
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit " + QByteArray::number(exitCode) + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        win32::setOpenProgram(opener);
        const QString file = dir + QStringLiteral("/打开%1.xlsx").arg(exitCode);
        messages.clear();
        dialogs.chooseFile(file);
        click("BandTop", "ToolExcOut");
        ASSERT_TRUE(QTest::qWaitFor([] { return win32::openersRunning() == 0; }, 10000));
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.transcript().size(), exitCode != 0 ? 1u : 0u);
        if (exitCode != 0) {
            EXPECT_EQ(messages.prompts().front(), QStringLiteral("系统没有找到可以打开文件[") + QFileInfo(file).absoluteFilePath() +
                                                      QStringLiteral("]的程序，文件已经保存，请用其他程序打开它。"));
            EXPECT_EQ(messages.transcript().front().title, QStringLiteral("QEBGReport"));
            EXPECT_EQ(forms::iconOf(messages.transcript().front().buttons), forms::vbExclamation);
        }
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

// A template area a bill template never needs, or markers the wrong way
// round: a message naming what was found, at once, the grid as it was.
TEST_F(ExchangeToolsTest, ImportRefusesFarSwappedAndOversizedAreas)
{
    open();
    const QByteArray before = grid().saveGridData();
    const QString tail = QStringLiteral("超出了票据模版所能容纳的范围（最多500行、256列、共65536个单元格，每格文字最多4096个字符、全部文字最多524288个字符），请打开文件仔细检查一下！");
    const QString head = QStringLiteral("在你所选定的Excel文件第一页中");
    const struct {
        const char *file;
        CellRef start, end;
        QString expected;
    } refused[] = {
        {"far.xlsx", {1, 1}, {kMaxRows, 18}, head + QStringLiteral("[开始]与[结束]之间的区域有1048576行18列，") + tail},
        {"rows.xlsx", {2, 2}, {502, 3}, head + QStringLiteral("[开始]与[结束]之间的区域有501行2列，") + tail},
        {"columns.xlsx", {2, 2}, {3, 258}, head + QStringLiteral("[开始]与[结束]之间的区域有2行257列，") + tail},
        {"cells.xlsx", {2, 2}, {258, 257}, head + QStringLiteral("[开始]与[结束]之间的区域有257行256列，") + tail},
        {"swapped.xlsx", {9, 6}, {2, 2},
         head + QStringLiteral("[结束]标志（B2）位于[开始]标志（F9）的上方或左方，[结束]应在表格右下角，请打开文件仔细检查一下！")},
        {"left.xlsx", {3, 6}, {9, 2},
         head + QStringLiteral("[结束]标志（B9）位于[开始]标志（F3）的上方或左方，[结束]应在表格右下角，请打开文件仔细检查一下！")},
    };
    for (const auto &k : refused) {
        SCOPED_TRACE(k.file);
        dialogs.chooseFile(book(QString::fromLatin1(k.file), markerBook(k.start, k.end)));
        messages.answer(forms::vbYes);
        QElapsedTimer t;
        t.start();
        click("BandTop", "ToolExcIN");
        std::printf("%s refused in %lld ms\n", k.file, (long long)t.elapsed());
        ASSERT_FALSE(messages.transcript().empty());
        EXPECT_EQ(messages.transcript().back().prompt, k.expected);
        EXPECT_EQ(messages.transcript().back().title, QStringLiteral("QEBGReport"));
        EXPECT_EQ(grid().saveGridData(), before);
        EXPECT_FALSE(w->IsExcelBusy);
        EXPECT_EQ(barText(w), kEmptyBar);
    }
    // Just inside every limit the workbook is taken.
    for (const auto &[start, end] : {std::pair<CellRef, CellRef>{{2, 2}, {501, 3}}, {{2, 2}, {3, 257}}, {{2, 2}, {257, 257}}}) {
        const size_t shown = messages.transcript().size();
        EXPECT_TRUE(w->ExcelLoad(book(QStringLiteral("inside.xlsx"), markerBook(start, end))));
        EXPECT_EQ(messages.transcript().size(), shown);
    }
}

namespace {

// A designer whose progress display fails with an exception that is no
// run-time error once armed, as a failed allocation would midway through an
// exchange.
class FailingDesigner : public F_ShtModel {
public:
    void ShowProgress(int32_t &Total, int32_t &Done) override
    {
        if (armed && Done > 0)
            throw std::bad_alloc();
        F_ShtModel::ShowProgress(Total, Done);
    }
    bool armed = false;
};

}  // namespace

TEST_F(ExchangeToolsTest, BusyFlagClearsAfterAnyFailure)
{
    auto *failing = new FailingDesigner;
    greport::RS().F_ShtModel = failing;
    ASSERT_EQ(open(), failing);
    const QByteArray before = grid().saveGridData();
    const QString source = book(QStringLiteral("模版.xlsx"), templateBook());
    failing->armed = true;

    // The import fails midway: told, the grid as it was, the flag down.
    dialogs.chooseFile(source);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolExcIN");
    ASSERT_FALSE(messages.transcript().empty());
    EXPECT_EQ(messages.transcript().back().prompt,
              QStringLiteral("Excel文件[") + source + QStringLiteral("]。\n内存不足"));
    EXPECT_FALSE(w->IsExcelBusy);
    EXPECT_EQ(grid().saveGridData(), before);

    // An export over an existing workbook fails the same way; the workbook stays.
    const QByteArray kept = fileBytes(source);
    dialogs.chooseFile(source);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolExcOut");
    EXPECT_EQ(messages.transcript().back().prompt,
              QStringLiteral("Excel文件[") + source + QStringLiteral("]。\n内存不足"));
    EXPECT_FALSE(w->IsExcelBusy);
    EXPECT_EQ(fileBytes(source), kept);

    // The public members give the failure as a run-time error.
    try {
        w->ExcelSaveOld(dir + QStringLiteral("/公开.xlsx"));
        ADD_FAILURE() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::OutOfMemory);
    }

    // And the designer closes.
    click("BandTop", "ToolExit");
    EXPECT_FALSE(w->isVisible());
}

// The designer's own table goes out with its lines, is changed in another
// program (openpyxl changes one caption) and comes back: the saved bill
// keeps its frame cell by cell.
TEST_F(ExchangeToolsTest, LinesSurviveAnEditInAnotherProgram)
{
    open();
    grid::GridModel original;
    original.LoadGrid(sheetFile);
    const QString exported = dir + QStringLiteral("/导出.xlsx");
    dialogs.chooseFile(exported);
    click("BandTop", "ToolExcOut");
    EXPECT_EQ(openedFiles(), exported);
    // Grid (5, 3), the caption 商品编号, is sheet cell D6.
    ASSERT_EQ(original.TextMatrix(5, 3), QStringLiteral("商品编号"));
    const Worksheet ws = Workbook::open(exported).firstWorksheet();
    EXPECT_EQ(ws.format(6, 4).edges, (std::array<BorderStyle, 4>{BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Thin}));

    const QString edited = dir + QStringLiteral("/改过.xlsx");
    QProcess py;
    py.setProcessChannelMode(QProcess::MergedChannels);
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QEB_EXCHANGE_SCRIPTS) + QStringLiteral("/openpyxl_caption.py"), exported,
                                                  edited, QStringLiteral("D6"), QStringLiteral("货品编号")});
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAll().toStdString();

    dialogs.chooseFile(edited);
    messages.answer(forms::vbYes);
    click("BandTop", "ToolExcIN");
    click("BandTop", "ToolSave");
    grab(w, QStringLiteral("edited.png"));
    grid::GridModel back;
    back.LoadGrid(sheetFile);
    ASSERT_EQ(back.Rows(), original.Rows());
    ASSERT_EQ(back.Cols(), original.Cols());
    for (int r = 0; r < original.Rows(); ++r)
        for (int c = 0; c < original.Cols(); ++c)
            EXPECT_EQ(back.cellBorders(r, c), original.cellBorders(r, c)) << r << "," << c;
    EXPECT_EQ(back.TextMatrix(5, 3), QStringLiteral("货品编号"));
}
