// The page as files: golden files byte for byte in the code page, read back
// by Python's HTML parser and by LibreOffice as a sheet; failures and the
// opener.
#include "HtmlFixtures.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/testing/WideGrids.h"
#include "platform/testing/Growth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace greport;
using namespace htmltest;

namespace {

// Both values live in the shared report state RS(), so each test sets them before exporting. The
// fixed default date keeps pages byte-stable for the golden comparisons.
void setCaption(const QString &caption, const QString &date = QStringLiteral("2024-05-06"))
{
    RS().ReportCaption = caption;
    RS().DateString = date;
}

// The page with all three grids and the title block.
QString writeFullPage(const QString &name, const QString &caption)
{
    // EXPECT_TRUE is used because ASSERT_* cannot be used in a function that returns a value.
    setCaption(caption);
    auto head = mergeGrid();
    auto main = formatGrid();
    auto foot = outlineGrid();
    const QString path = testFile(name);
    // The same call is used by tests that require the opener to stay unused, so this export must
    // not hand the file to the opener.
    EXPECT_TRUE(ExportRptHtml(path, head.get(), main.get(), foot.get(), false, true));
    return path;
}

TEST(HtmlPage, GoldenWithTitleAndThreeGrids)
{
    TestPlatform platform;
    expectGolden(writeFullPage(QStringLiteral("full.htm"), QStringLiteral("销售月报")), QStringLiteral("full.htm"));
    // With the fifth argument false, the export asks the opener for nothing.
    EXPECT_TRUE(platform.opened.isEmpty());
}

TEST(HtmlPage, GoldenWithoutTitle)
{
    TestPlatform platform;
    setCaption(QStringLiteral("无标题"));
    auto main = outlineGrid();
    const QString path = testFile(QStringLiteral("notitle.htm"));
    // The last argument is false here, and this is the test for a page without a title block.
    ASSERT_TRUE(ExportRptHtml(path, nullptr, main.get(), nullptr, false, false));
    expectGolden(path, QStringLiteral("notitle.htm"));
    // The page ends with CRLF after </HTML> and two more empty CRLF lines, which pins down the
    // exact trailer.
    EXPECT_TRUE(qebtest::fileBytes(path).endsWith("</TABLE></BODY>\r\n</HTML>\r\n\r\n\r\n"));
}

TEST(HtmlPage, GoldenOfOneGridOpened)
{
    TestPlatform platform;
    setCaption(QStringLiteral("主体数据"));
    auto object = std::make_shared<grid::GridObject>();
    // swapContent moves formatGrid's cells into the object's model. The temporary grid is
    // destroyed at the end of the statement, holding whatever the swap left in it.
    object->model().swapContent(*formatGrid());
    const QString path = testFile(QStringLiteral("grid.xls"));
    ASSERT_TRUE(ExportGridHtml(GridRef(object), path, true));
    expectGolden(path, QStringLiteral("grid.xls"));
    // Passing true to ExportGridHtml hands exactly the written path to the opener, once.
    EXPECT_EQ(platform.opened, QStringList{path});
}

TEST(HtmlPage, NoGridsGiveHeadTitleAndEnd)
{
    TestPlatform platform;
    setCaption(QStringLiteral("空"));
    const QString path = testFile(QStringLiteral("empty.htm"));
    // Default GridRefs stand for no grid at all; the page still gets its head, the title table and
    // the closing tags.
    ASSERT_TRUE(ExportRptHtml(path, GridRef(), GridRef(), GridRef(), false, true));
    const QByteArray bytes = qebtest::fileBytes(path);
    EXPECT_TRUE(bytes.startsWith("<HTML>\r\n<HEAD>\r\n"));
    EXPECT_TRUE(bytes.contains("<BODY>\r\n\r\n\r\n<TABLE  width='100%' border=0 > <TR>"));
    EXPECT_TRUE(bytes.contains("</font></p></TD></TR>\r\n\r\n</TABLE></BODY>\r\n"));
}

// The parser's view of the page: {"title", "tables": [[[{attrs, text}]]]}.
QJsonObject parsed(const QString &path)
{
    int code = -1;
    const QByteArray out = runPython(QStringLiteral("read_page.py"), {path}, &code);
    EXPECT_EQ(code, 0);
    return QJsonDocument::fromJson(out).object();
}

QJsonArray rowsOf(const QJsonObject &page, int table) { return page[QStringLiteral("tables")].toArray()[table].toArray(); }

TEST(HtmlPage, PythonParserReadsTablesSpansAndTexts)
{
    TestPlatform platform;
    // Markup and an ampersand in the caption check that the title and body escape it yet read back
    // as the same text.
    const QString caption = QStringLiteral("<b>& 朱镕基");
    const QString path = writeFullPage(QStringLiteral("parsed.htm"), caption);
    const QJsonObject page = parsed(path);
    EXPECT_EQ(page[QStringLiteral("title")].toString(), caption);
    EXPECT_TRUE(page[QStringLiteral("body_text")].toString().contains(caption));
    EXPECT_TRUE(page[QStringLiteral("body_text")].toString().contains(QStringLiteral("2024-05-06")));
    // Table 0 is the title block, and tables 1 to 3 are the head, main and foot grids in that
    // order.
    ASSERT_EQ(page[QStringLiteral("tables")].toArray().size(), 4);  // the title block and three grids

    // Head grid: row 1 has the merged cell over three columns; the block.
    const QJsonArray head = rowsOf(page, 1);
    ASSERT_EQ(head.size(), 4);
    const QJsonArray row1 = head[1].toArray();
    // Row 1 reads as three cells: column 0, the range over 1 to 3, and column 4.
    ASSERT_EQ(row1.size(), 3);
    EXPECT_EQ(row1[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("合并"));
    EXPECT_EQ(row1[1].toObject()[QStringLiteral("colspan")].toString(), QStringLiteral("3"));
    EXPECT_EQ(row1[1].toObject()[QStringLiteral("width")].toString(), QStringLiteral("60%"));
    const QJsonArray row2 = head[2].toArray(), row3 = head[3].toArray();
    // Row 2 reads as four cells: column 0, the block that starts here, column 3 and the empty
    // column 4. Row 3 loses the block's two cells.
    ASSERT_EQ(row2.size(), 4);
    EXPECT_EQ(row2[1].toObject()[QStringLiteral("colspan")].toString(), QStringLiteral("2"));
    EXPECT_EQ(row2[1].toObject()[QStringLiteral("rowspan")].toString(), QStringLiteral("2"));
    ASSERT_EQ(row3.size(), 3);  // column 0, column 3, column 4
    EXPECT_EQ(row3[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("2"));

    // Main grid: escaping, the empty cell, the Boolean column, fonts.
    const QJsonArray main = rowsOf(page, 2);
    ASSERT_EQ(main.size(), 4);
    const QJsonArray m1 = main[1].toArray();
    // formatGrid has no merging, so every one of its 12 columns is a cell of its own.
    ASSERT_EQ(m1.size(), 12);
    EXPECT_EQ(m1[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("a<b&c"));
    EXPECT_EQ(m1[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("\u00a0"));
    EXPECT_EQ(m1[2].toObject()[QStringLiteral("face")].toString(), QStringLiteral("Courier New"));
    EXPECT_EQ(m1[2].toObject()[QStringLiteral("color")].toString(), QStringLiteral("#FF0000"));
    EXPECT_EQ(m1[4].toObject()[QStringLiteral("text")].toString(), QStringLiteral("12,345.60"));
    EXPECT_EQ(m1[9].toObject()[QStringLiteral("text")].toString(), QStringLiteral("Y"));
    EXPECT_EQ(main[0].toArray()[9].toObject()[QStringLiteral("text")].toString(), QStringLiteral("列9"));

    // Foot grid: the hidden row and column are gone; the outline indents.
    const QJsonArray foot = rowsOf(page, 3);
    // Eight grid rows minus hidden row 5 give 7 rows, and four columns minus hidden column 3 give
    // 3 cells.
    ASSERT_EQ(foot.size(), 7);
    EXPECT_EQ(foot[0].toArray().size(), 3);
    EXPECT_EQ(foot[3].toArray()[0].toObject()[QStringLiteral("text")].toString(),
              QString(8, QChar(0xA0)) + QStringLiteral("江苏合计"));
    EXPECT_EQ(foot[4].toArray()[0].toObject()[QStringLiteral("text")].toString(),
              QString(8, QChar(0xA0)) + QStringLiteral("南京"));
    EXPECT_EQ(foot[0].toArray()[2].toObject()[QStringLiteral("width")].toString(), QStringLiteral("%"));
    // Foot row 6 is grid row 7, because hidden row 5 is gone. Its range covers columns 1 to 3, but
    // hidden column 3 is not counted, so it spans 2.
    EXPECT_EQ(foot[6].toArray()[1].toObject()[QStringLiteral("colspan")].toString(), QStringLiteral("2"));
}

TEST(HtmlPage, LibreOfficeOpensTheSpreadsheetExport)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The test is skipped rather than failed when soffice is not on the PATH.
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    TestPlatform platform;
    setCaption(QStringLiteral("表格导出"));
    auto main = formatGrid();
    const QString folder = testFolder() + QStringLiteral("/lo");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/sheet.xls");
    ASSERT_TRUE(ExportRptHtml(path, nullptr, main.get(), nullptr, false, true));

    QProcess lo;
    // A profile folder under the test folder keeps LibreOffice away from the user's own profile
    // and lets it run alongside a desktop instance.
    lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + testFolder() + QStringLiteral("/lo-profile"),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), folder,
                       path});
    // A stuck conversion is killed and reaped before the failure is reported, so no soffice
    // process outlives the test.
    if (!lo.waitForFinished(180000)) {
        lo.kill();
        lo.waitForFinished();
        FAIL() << "LibreOffice did not finish in time";
    }
    // The CSV is decoded as UTF-8 and checked for texts from the caption, the headers, an escaped
    // cell and a styled cell. Its layout is not checked.
    const QString csv = QString::fromUtf8(qebtest::fileBytes(folder + QStringLiteral("/sheet.csv")));
    ASSERT_FALSE(csv.isEmpty()) << lo.readAllStandardError().toStdString();
    for (const QString &text : {QStringLiteral("表格导出"), QStringLiteral("a<b&c"), QStringLiteral("粗斜下"),
                                QStringLiteral("列11"), QStringLiteral("abc"), QStringLiteral("Courier")})
        EXPECT_TRUE(csv.contains(text)) << text.toStdString() << "\n" << csv.toStdString();
}

TEST(HtmlPage, AFailedExportLeavesTheOldFileAndOpensNothing)
{
    TestPlatform platform;
    setCaption(QStringLiteral("失败"));
    auto main = formatGrid();
    // A folder that does not exist.
    const QString missing = testFile(QStringLiteral("no-such-folder/page.htm"));
    try {
        // The fifth argument is true here, so the checks below also show that a failed export
        // opens nothing.
        ExportRptHtml(missing, nullptr, main.get(), nullptr, true, true);
        FAIL() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::PathNotFound);
        EXPECT_TRUE(e.description().contains(missing)) << e.description().toStdString();
    }
    // The disk fills up while the page is written: the old page stays.
    const QString folder = testFolder() + QStringLiteral("/full");
    QDir().mkpath(folder);
    const QString page = folder + QStringLiteral("/page.htm");
    ASSERT_TRUE(qebtest::writeFileBytes(page, "old"));
    {
        // The 200-byte limit is smaller than this page, so the write fails partway through while
        // the limit is in effect.
        FileSizeLimit limit(200);
        try {
            ExportRptHtml(page, nullptr, main.get(), nullptr, true, true);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_TRUE(e.description().contains(page)) << e.description().toStdString();
            // The error names the target path and never a temporary file name ending in .tmp.
            EXPECT_FALSE(e.description().contains(QStringLiteral(".tmp"))) << e.description().toStdString();
        }
    }
    EXPECT_EQ(qebtest::fileBytes(page), QByteArray("old"));
    EXPECT_TRUE(platform.opened.isEmpty());
    // Hidden files are listed too, so any leftover temporary file would show up here next to the
    // untouched page.htm.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.htm")});
}

TEST(HtmlPage, AnObjectThatIsNoGridIsRefused)
{
    // The object reports the type name PictureBox, so ExportGridHtml gets an automation object
    // that is not a grid and throws TypeMismatch before creating any file.
    struct NotAGrid : automation::Dispatchable {
        const automation::TypeInfo &typeInfo() const override
        {
            static const automation::TypeInfo info(QStringLiteral("PictureBox"));
            return info;
        }
    };
    TestPlatform platform;
    const QString path = testFile(QStringLiteral("refused.htm"));
    try {
        ExportGridHtml(GridRef(std::make_shared<NotAGrid>()), path, true);
        FAIL() << "no error";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::TypeMismatch);
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(HtmlPage, MergedRangeStartingOnAHiddenRow)
{
    TestPlatform platform;
    setCaption(QStringLiteral("隐藏合并"));
    grid::GridModel g;
    g.setRows(4);
    g.setCols(2);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setColWidth(0, 1000);
    g.setColWidth(1, 1000);
    // Two 1000-wide columns against a width of 2000 give each cell the WIDTH="50%" that the check
    // below expects.
    g.setWidth(2000);
    g.setMergeCells(1);
    g.setMergeCol(1, true);
    for (int r = 0; r < 4; ++r) {
        g.setTextMatrix(r, 0, QString::number(r));
        g.setTextMatrix(r, 1, r < 3 ? QStringLiteral("同") : QStringLiteral("异"));
    }
    // Rows 0 to 2 hold "同" in merged column 1, and row 3 holds "异". With row 0 hidden, the range
    // has to start on row 1 and span the two rows still shown.
    g.setRowHidden(0, true);
    const QString path = testFile(QStringLiteral("hiddenmerge.htm"));
    ASSERT_TRUE(ExportRptHtml(path, nullptr, &g, nullptr, false, false));
    // The page is written in the GBK code page, so it is decoded before its text is searched.
    const QString page = text::fromGbk(qebtest::fileBytes(path));
    // Rows 1 and 2 are written; the range is written once, on row 1, over two rows.
    EXPECT_EQ(page.count(QStringLiteral(">同</TD>")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("<TR>\r\n<TD WIDTH=\"50%\" ALIGN=RIGHT>1</TD>\r\n<TD WIDTH=\"50%\" ROWSPAN=2>同</TD>\r\n</TR>")))
        << page.toStdString();
}

// The page of a grid costs in proportion to the grid: a range is found once
// and written once, at its first shown cell, however many of its rows or
// columns are hidden.
TEST(HtmlPage, ThePageCostsInProportionToTheGrid)
{
    TestPlatform platform;
    setCaption(QStringLiteral("宽表"));
    const QString path = testFile(QStringLiteral("growth.htm"));
    struct Shape {
        const char *name;
        // shape.n is passed both as the size to measure at and as GrowthOptions::maxN.
        long long n;  // where the work takes some tens of milliseconds
        std::function<void(grid::GridModel &, int)> make;
    };
    const Shape shapes[] = {
        {"page: a wide grid of long runs over short ones", 16000, grid::testing::wideMergedGrid},
        {"page: a range over n columns, the first half hidden", 16000,
         [](grid::GridModel &g, int n) {
             grid::testing::plainGrid(g, 2, n, grid::MergeRestrictRows);
             g.setMergeRow(0, true);
             for (int c = 0; c < n; ++c) {
                 g.setTextMatrix(0, c, QString::fromUtf16(u"合计"));
                 g.setTextMatrix(1, c, QString::number(c));
                 // The first n/2 columns are hidden, so the range's first shown cell is column
                 // n/2; it still has to be found and written once.
                 if (c < n / 2) g.setColHidden(c, true);
             }
         }},
    };
    for (const Shape &shape : shapes) {
        const qebtest::Growth growth = qebtest::measureGrowth(
            shape.name,
            qebtest::forkedGrowth<std::shared_ptr<grid::GridModel>>(
                [&](long long n) {
                    auto g = std::make_shared<grid::GridModel>();
                    shape.make(*g, int(n));
                    return g;
                },
                [&](const std::shared_ptr<grid::GridModel> &g) {
                    // Inside the forked child, _exit ends the process at once with code 1 when the
                    // export fails.
                    if (!ExportGridHtml(g.get(), path, false)) _exit(1);
                }),
            shape.n, qebtest::GrowthOptions{.maxN = shape.n, .runs = 5});
        EXPECT_TRUE(growth.ok) << growth.report;
    }
}

// The wide grid of 3 x 24,000 cells written to a grid file and read back:
// its page in a fraction of a second of processor time.
TEST(HtmlPage, AWideGridFilesPageTakesAFractionOfASecond)
{
    TestPlatform platform;
    setCaption(QStringLiteral("宽表"));
    const QString file = testFile(QStringLiteral("wide.vfg"));
    {
        grid::GridModel g;
        grid::testing::wideMergedGrid(g, 24000);
        // SaveGrid and LoadGrid are in separate scopes, so the page is measured on a grid read
        // back from the file rather than on the one that was built.
        g.SaveGrid(file);
    }
    grid::GridModel g;
    g.LoadGrid(file);
    const QString path = testFile(QStringLiteral("wide.htm"));
    const long long micros = qebtest::forkedCpuMicros(
        [&] {
            if (!ExportGridHtml(&g, path, false)) _exit(1);
        },
        20);
    std::printf("page: the page of a 3 x 24,000 grid file (%lld bytes) in %.1f ms of processor time\n",
                (long long)QFileInfo(file).size(), double(micros) / 1000.0);
    ASSERT_GE(micros, 0);
    // Generous, for a loaded machine: the page takes some tens of milliseconds.
    EXPECT_LT(double(micros) / 1000.0, qebtest::kAddressSanitizer ? 5000.0 : 500.0);
    // Row 0 one cell over every column, row 1 a cell each, row 2 a pair and a single in turn.
    const QString page = text::fromGbk(qebtest::fileBytes(path));
    // The 24,000 columns in turns of three give 8000 pairs of COLSPAN=2 and 8000 single "小计" cells
    // in row 2, and row 0 gives one cell over all 24,000 columns.
    EXPECT_EQ(page.count(QStringLiteral(" COLSPAN=24000>合计金额</TD>")), 1);
    EXPECT_EQ(page.count(QStringLiteral(" COLSPAN=2>合计金额</TD>")), 8000);
    EXPECT_EQ(page.count(QStringLiteral(">小计</TD>")), 8000);
}

}  // namespace
