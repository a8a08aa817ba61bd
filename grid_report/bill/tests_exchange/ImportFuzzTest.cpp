// The template import's fuzz entry point over a fixed set of seeds: the
// shipped templates as the designer exports them, a workbook whose end marker
// sits in the sheet's last row, one with the markers swapped, and damaged
// variants of each made the same way every run (cut short, bytes flipped,
// and the sheet's XML damaged and resealed so the parsers see it). Each run
// ends by itself, reading or refusing; a hostile area costs no memory.
#include "ExchangeSupport.h"
#include "grid_report/bill/ExcelExchange.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/testing/ChildRun.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsxReader.h"
#include "platform/workbook/XmlPull.h"
#include "platform/workbook/tests/ZipParts.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace workbook;
using exchangetest::markerBook;
using exchangetest::testDir;

namespace {

// Runs the fuzz entry point on one file in a child process, its output
// beside the file; a run that does not end within the time given is killed
// and reported unfinished.
qebtest::ChildRun fuzz(const QString &file, int seconds = 30)
{
    return qebtest::runChild(qEnvironmentVariable("QEB_PROGRAM_DIR") + QStringLiteral("/qeb_template_import_fuzz"),
                             {file}, file + QStringLiteral(".out"), seconds);
}

QString saved(const QString &dir, const QString &name, const Workbook &b)
{
    const QString path = dir + QLatin1Char('/') + name;
    b.save(path);
    return path;
}

// A small process, the address sanitizer's own memory allowed for; a grid of
// a million rows would be far above either bound.
constexpr long kSmallProcessKiB = (qebtest::kAddressSanitizer ? 400 : 100) * 1024;

}  // namespace

// The end marker in the sheet's very last row: a tiny file that once asked
// for a grid of a million rows. Refused at once, within a small process.
TEST(TemplateImportFuzz, FarEndMarkerCostsNothing)
{
    const QString dir = testDir();
    const QString far = saved(dir, QStringLiteral("far.xlsx"), markerBook({1, 1}, {kMaxRows, 18}));
    EXPECT_LT(QFileInfo(far).size(), 16 * 1024);
    const qebtest::ChildRun r = fuzz(far);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_TRUE(r.normalExit) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("area beyond the template limits (1048576 x 18)"), std::string::npos) << r.output;
    ASSERT_GT(r.peakKiB, 0) << r.output;
    EXPECT_LT(r.peakKiB, kSmallProcessKiB) << r.output;
    std::printf("far end marker: refused in %lld ms, peak %ld KiB\n", (long long)r.millis, r.peakKiB);

    // Just inside the limits the same program imports.
    const int side = 256;
    const qebtest::ChildRun in = fuzz(saved(dir, QStringLiteral("inside.xlsx"), markerBook({2, 2}, {1 + side, 1 + side})));
    EXPECT_EQ(in.exitCode, 0) << in.output;
    EXPECT_NE(in.output.find("imported: 257 x 257"), std::string::npos) << in.output;
    EXPECT_LT(in.peakKiB, kSmallProcessKiB) << in.output;
}

// A full template area under 400,000 merged cell pairs: the import looks up
// the merges over its area once, not by a scan of every merge above each of
// its cells (seconds for each thousand cells), and still joins the one merge
// inside the area.
TEST(TemplateImportFuzz, ManyMergesAboveTheAreaCostLittle)
{
    constexpr int kMerges = 400000, kTop = kMerges - 255, kLeft = 3;
    QByteArray sheet = "<sheetData><row r=\"" + QByteArray::number(kTop) + "\">" +
                       "<c r=\"C" + QByteArray::number(kTop) + "\" t=\"inlineStr\"><is><t>[开始]</t></is></c>" +
                       "<c r=\"D" + QByteArray::number(kTop) + "\" t=\"inlineStr\"><is><t>合并</t></is></c></row>" +
                       "<row r=\"" + QByteArray::number(kMerges) + "\"><c r=\"" + cellName(kMerges, 130).toLatin1() +
                       "\" t=\"inlineStr\"><is><t>[结束]</t></is></c></row></sheetData><mergeCells>";
    for (int r = 1; r <= kMerges; ++r)
        sheet += "<mergeCell ref=\"A" + QByteArray::number(r) + ":B" + QByteArray::number(r) + "\"/>";
    sheet += "<mergeCell ref=\"D" + QByteArray::number(kTop) + ":E" + QByteArray::number(kTop + 1) + "\"/></mergeCells>";
    const Workbook book = Workbook::fromBytes(wbtest::zipOf(wbtest::workbookParts(sheet)));
    const std::optional<Area> area = sheet::templateArea(book.firstWorksheet());
    ASSERT_EQ(area, (Area{kTop, kLeft, 256, 128}));

    grid::GridModel g;
    QElapsedTimer t;
    t.start();
    sheet::readTemplate(book.firstWorksheet(), *area, g);
    EXPECT_LT(t.elapsed(), qebtest::kAddressSanitizer ? 8000 : 2000);
    for (int r : {2, 3})
        for (int c : {2, 3})
            EXPECT_EQ(g.TextMatrix(r - 1, c), QStringLiteral("合并")) << r << ',' << c;
    EXPECT_EQ(sheet::dataText(g, 2, 3).left(15), QStringLiteral("R1C2|1|0|=|0|$|"));
    EXPECT_TRUE(g.MergeRow(1) && g.MergeCol(2));
    EXPECT_NE(g.TextMatrix(1, 4), QStringLiteral("合并"));
}

// The empty-cell workbook of 1.5 MB: a sheet part of 256 MiB listing 4,082
// rows of 16,384 empty cells, under the reader's compression bound. The
// import's program refuses it by the reader's bound on cells, in a small
// process, where it once took 7 GB and a minute and a half.
TEST(TemplateImportFuzz, EmptyCellBombIsRefusedWithinASmallProcess)
{
    const QString dir = testDir();
    const QString bomb = dir + QStringLiteral("/empty-cells.xlsx");
    const qint64 part = wbtest::writeEmptyCellWorkbook(bomb, 4082, kMaxColumns, 86);
    ASSERT_GT(part, 255ll << 20);
    const qebtest::ChildRun r = fuzz(bomb, 120);
    std::printf("empty-cell workbook (%lld bytes): qeb_template_import_fuzz exit %d in %lld ms, peak %ld KiB\n",
                (long long)QFileInfo(bomb).size(), r.exitCode, r.millis, r.peakKiB);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("单元格多于"), std::string::npos) << r.output;
    EXPECT_LT(r.peakKiB, kSmallProcessKiB / 2) << r.output;
}

namespace {

// Runs the fuzz entry point on a workbook without a template area: it must
// end answering that the markers are missing. What the run cost is printed.
qebtest::ChildRun markersMissing(const QString &file, int seconds = 30)
{
    const qebtest::ChildRun r = fuzz(file, seconds);
    std::printf("%s (%lld bytes): qeb_template_import_fuzz exit %d in %lld ms, peak %ld KiB\n",
                qPrintable(QFileInfo(file).fileName()), (long long)QFileInfo(file).size(), r.exitCode, r.millis,
                r.peakKiB);
    EXPECT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("refused: markers missing"), std::string::npos) << r.output;
    return r;
}

}  // namespace

// Parts the reader keeps little of, filled with empty elements to just under
// the bound on such parts: the styles; the workbook and the styles; the
// workbook and a comments part beside a sheet at the bounds on cells and on
// shared strings, every cell its own string. Held whole as documents they
// once took the import from 450 MB to 1.2 GB; read as they inflate, each
// costs what the sheet keeps, and the import answers that the markers are
// missing.
TEST(TemplateImportFuzz, FilledSmallPartsAreReadWithinABoundedProcess)
{
    constexpr qsizetype kWhole = qsizetype(XlsxReader::kMaxWholePartBytes);
    const struct {
        const char *name;
        wbtest::BulkyParts parts;
    } cases[] = {
        {"styles", {.partBytes = kWhole, .styles = true}},
        {"workbook-styles", {.partBytes = kWhole, .workbook = true, .styles = true}},
        {"workbook-comments-cells",
         {.partBytes = kWhole, .workbook = true, .comments = true, .rows = 128, .cellsPerRow = kMaxColumns}},
    };
    static_assert(128 * kMaxColumns == XlsxReader::kMaxCellElements &&
                  XlsxReader::kMaxCellElements == XlsxReader::kMaxSharedStrings);
    const QString dir = testDir();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(k.name) + QStringLiteral(".xlsx");
        {
            const QByteArray zip = wbtest::zipOf(wbtest::bulkyPartsWorkbook(k.parts));
            ASSERT_LT(wbtest::highestRatio(zip, quint64(1) << 20), XlsxReader::kMaxRatio)
                << "the bytes alone must not refuse it";
            ASSERT_TRUE(qebtest::writeFileBytes(file, zip));
        }
        const qebtest::ChildRun r = markersMissing(file, 120);
        // Read alone it takes a few seconds; the bound leaves room for a
        // machine busy with other tests, far below the minutes of a reader
        // that held the parts whole. The address sanitizer's debug build
        // reads some ten times slower, its shadow memory and quarantine hold
        // some hundreds of megabytes.
        EXPECT_LT(r.millis, qebtest::kAddressSanitizer ? 90000 : 30000) << r.output;
        EXPECT_LT(r.peakKiB, (qebtest::kAddressSanitizer ? 1024 : 400) * 1024) << r.output;
    }
}

namespace {

// A workbook of `rows` x `columns` cells naming in turn two shared strings of
// `length` characters, one of "x", one of "y"; stored, as deflate would pack
// such texts past the reader's bound on ratio.
QByteArray twoLongTextsBook(int rows, int columns, int length)
{
    QByteArray sheetXml = "<sheetData>";
    for (int r = 0; r < rows; ++r) {
        sheetXml += "<row>";
        for (int c = 0; c < columns; ++c)
            sheetXml += (r * columns + c) % 2 ? "<c t=\"s\"><v>1</v></c>" : "<c t=\"s\"><v>0</v></c>";
        sheetXml += "</row>";
    }
    sheetXml += "</sheetData>";
    const QByteArray strings =
        "<si><t>" + QByteArray(length, 'x') + "</t></si><si><t>" + QByteArray(length, 'y') + "</t></si>";
    return wbtest::zipOf(wbtest::workbookParts(sheetXml, QByteArray(), strings), true);
}

}  // namespace

// A namespace declared on the sheet's root and named by every row, by
// thousands of skipped tags or by one tag's thousands of attributes costs its
// bytes once: past the reader's bound on its name it is refused where it is
// declared, at the bound the workbook reads (and has no template area), each
// in a small process and in moments.
TEST(TemplateImportFuzz, PrefixedNamesCostTheirNamespaceOnce)
{
    const QString dir = testDir();
    for (const wbtest::PrefixedNames &k : wbtest::prefixedNamesCases(qsizetype(XmlPull::kMaxNamespaceUri))) {
        SCOPED_TRACE(k.name);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(k.name) + QStringLiteral(".xlsx");
        const QByteArray zip = wbtest::prefixedNamesWorkbook(k);
        ASSERT_TRUE(qebtest::writeFileBytes(file, zip));
        const qebtest::ChildRun r = fuzz(file, 60);
        std::printf("%s (%lld bytes): qeb_template_import_fuzz exit %d in %lld ms, peak %ld KiB\n", k.name,
                    (long long)zip.size(), r.exitCode, r.millis, r.peakKiB);
        ASSERT_TRUE(r.finished) << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const char *why = k.uriBytes > qsizetype(XmlPull::kMaxNamespaceUri) ? "命名空间的名称长于 1024 字节" : "markers missing";
        EXPECT_NE(r.output.find(why), std::string::npos) << r.output;
        EXPECT_LT(r.millis, qebtest::kAddressSanitizer ? 10000 : 2000) << r.output;
        EXPECT_LT(r.peakKiB, (qebtest::kAddressSanitizer ? 600 : 200) * 1024) << r.output;
    }
}

// Two long texts in alternating cells defeat a search that skips only the
// text it searched last: the marker search once read every cell's text anew
// (20,000 cells of a million characters took 24 s, 16,384 of just under
// 4 MiB over a minute). Each shared text is searched once, however many cells
// show it, and the import answers within a second.
TEST(TemplateImportFuzz, MarkerSearchReadsEachSharedTextOnce)
{
    const struct {
        const char *name;
        int rows, columns, length;
    } cases[] = {
        {"million", 20, 1000, 1000000},
        {"just-under-4-MiB", 16, 1024, (4 << 20) - 16},  // the reader refuses a text over 4 MiB
    };
    const QString dir = testDir();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(k.name) + QStringLiteral(".xlsx");
        ASSERT_TRUE(qebtest::writeFileBytes(file, twoLongTextsBook(k.rows, k.columns, k.length)));
        const qebtest::ChildRun r = markersMissing(file);
        // Some hundred milliseconds alone; room for a busy machine, far below
        // the tens of seconds of a search of every cell.
        EXPECT_LT(r.millis, qebtest::kAddressSanitizer ? 8000 : 3000) << r.output;
    }
}

namespace {

// A template workbook of `rows` x `columns` cells between its markers, every
// other cell the shared string `text`.
QByteArray oneTextTemplate(int rows, int columns, const QString &text)
{
    QByteArray sheetXml = "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        sheetXml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 1; c <= columns; ++c) {
            const int index = r == 1 && c == 1 ? 0 : r == rows && c == columns ? 1 : 2;
            sheetXml += "<c r=\"" + cellName(r, c).toLatin1() + "\" t=\"s\"><v>" + QByteArray::number(index) + "</v></c>";
        }
        sheetXml += "</row>";
    }
    sheetXml += "</sheetData>";
    const QByteArray strings = "<si><t>[开始]</t></si><si><t>[结束]</t></si><si><t>" + text.toUtf8() + "</t></si>";
    return wbtest::zipOf(wbtest::workbookParts(sheetXml, QByteArray(), strings));
}

}  // namespace

// The area limits bound cells, not text: 500 x 131 cells of one shared
// string of 32,767 characters (Latin, and its Chinese twin) once took 2.3 GB
// and half a minute, as every second cell got its own copy, kept apart from
// its equal neighbour. Each is now refused with the size message before
// anything is built, in a small process; a template of long texts within
// the text limits imports with equal texts shared, not copied per cell.
TEST(TemplateImportFuzz, LongTextsAreBoundByCellAndByArea)
{
    const QString dir = testDir();
    const QString latin(workbook::kMaxTextLength, QLatin1Char('x'));
    const QString chinese(workbook::kMaxTextLength, QChar(0x4E2D));  // 中
    for (const auto &[name, text] : {std::pair{"long-latin", latin}, std::pair{"long-chinese", chinese}}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = oneTextTemplate(500, 131, text);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".xlsx");
        ASSERT_TRUE(qebtest::writeFileBytes(file, bytes));
        const qebtest::ChildRun r = fuzz(file, 120);
        std::printf("%s (%lld bytes): qeb_template_import_fuzz exit %d in %lld ms, peak %ld KiB\n", name,
                    (long long)bytes.size(), r.exitCode, r.millis, r.peakKiB);
        ASSERT_TRUE(r.finished) << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("area beyond the template limits (500 x 131)"), std::string::npos) << r.output;
        EXPECT_LT(r.peakKiB, kSmallProcessKiB) << r.output;

        // The designer's message is the size message with the text limits.
        const Workbook book = Workbook::fromBytes(bytes);
        const sheet::AreaSearch found = sheet::searchTemplateArea(book.firstWorksheet());
        EXPECT_EQ(found.outcome, sheet::AreaSearch::Outcome::TooLarge);
        EXPECT_EQ(sheet::importRefusal(found),
                  QStringLiteral("在你所选定的Excel文件第一页中[开始]与[结束]之间的区域有500行131列，超出了票据模版所能容纳的范围"
                                 "（最多500行、256列、共65536个单元格，每格文字最多4096个字符、全部文字最多524288个字符），"
                                 "请打开文件仔细检查一下！"));
        grid::GridModel g;
        EXPECT_THROW(sheet::readTemplate(book.firstWorksheet(), found.area, g), vb::Error);
    }

    // At the limits: a cell of 4,096 characters imports, one more is refused;
    // 128 cells of 4,096 are the area's whole text and import, one more cell
    // of it is refused.
    const struct {
        int rows, columns, length;
        bool imported;
    } cases[] = {
        {2, 2, int(sheet::kMaxTemplateCellText), true},
        {2, 2, int(sheet::kMaxTemplateCellText) + 1, false},
        {8, 16, int(sheet::kMaxTemplateCellText), true},   // 126 texts and the markers
        {8, 17, int(sheet::kMaxTemplateCellText), false},  // 134 texts
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << " x " << k.columns << " of " << k.length);
        const QString text(k.length, QChar(0x4E2D));
        const Workbook book = Workbook::fromBytes(oneTextTemplate(k.rows, k.columns, text));
        const sheet::AreaSearch found = sheet::searchTemplateArea(book.firstWorksheet());
        EXPECT_EQ(found.outcome, k.imported ? sheet::AreaSearch::Outcome::Found : sheet::AreaSearch::Outcome::TooLarge);
        if (!k.imported)
            continue;
        grid::GridModel g;
        sheet::readTemplate(book.firstWorksheet(), found.area, g);
        // Equal neighbours are kept apart, and the texts made so are one
        // string, not a copy in each cell.
        EXPECT_EQ(g.TextMatrix(1, 2), text);
        EXPECT_EQ(g.TextMatrix(2, 1), text);
        if (k.columns > 3) {
            EXPECT_EQ(g.TextMatrix(1, 3), text + QLatin1Char(' '));
            EXPECT_EQ(g.TextMatrix(1, 3).constData(), g.TextMatrix(2, 2).constData());
            EXPECT_EQ(g.TextMatrix(1, 3).constData(), g.TextMatrix(3, 5).constData());
        }
    }
}

// A template at the area limits with short texts imports as before: every
// cell its own text, equal neighbours kept apart by the separation rule (a
// blank after a word, before a number).
TEST(TemplateImportFuzz, AreaAtTheLimitsWithShortTextsImports)
{
    Workbook b;
    Worksheet &ws = b.firstWorksheet();
    const int side = 256;
    auto expected = [&](int r, int c) -> QString {
        if (r == 1 && c == 1)
            return QStringLiteral("[开始]");
        if (r == side && c == side)
            return QStringLiteral("[结束]");
        if (r == 100 && c >= 10 && c <= 13)
            return c % 2 ? QStringLiteral("同 ") : QStringLiteral("同");
        if (r == 200 && (c == 20 || c == 21))
            return c == 20 ? QStringLiteral("7") : QStringLiteral(" 7");
        return QString::number(r * 1000 + c);
    };
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c)
            ws.setValue(r, c, vb::Trim(expected(r, c)));
    const sheet::AreaSearch found = sheet::searchTemplateArea(ws);
    ASSERT_EQ(found.outcome, sheet::AreaSearch::Outcome::Found);
    grid::GridModel g;
    sheet::readTemplate(ws, found.area, g);
    ASSERT_EQ(g.Rows(), side + 1);
    ASSERT_EQ(g.Cols(), side + 1);
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) {
            ASSERT_EQ(g.TextMatrix(r, c), expected(r, c)) << r << ',' << c;
            if ((r > 1 || c > 1) && (r < side || c < side)) {
                ASSERT_EQ(sheet::dataText(g, r, c), QStringLiteral("R%1C%2|1|0|=|0|$|0,0,0,0").arg(r).arg(c)) << r << ',' << c;
            }
        }
}

TEST(TemplateImportFuzz, SeedsAndDamagedVariants)
{
    const QString dir = testDir();
    QByteArrayList seeds;
    // The shipped templates as the designer exports them.
    for (const char *name : {"Default", "jh", "xh"}) {
        grid::GridModel g;
        g.LoadGrid(qEnvironmentVariable("QEB_PROGRAM_DIR") + QStringLiteral("/BillModel/") + QString::fromLatin1(name) +
                   QStringLiteral(".vfg"));
        Workbook b;
        sheet::writeDesignedTemplate(g, b.firstWorksheet());
        seeds << qebtest::fileBytes(saved(dir, QString::fromLatin1(name) + QStringLiteral(".xlsx"), b));
    }
    seeds << qebtest::fileBytes(saved(dir, QStringLiteral("far.xlsx"), markerBook({1, 1}, {kMaxRows, 18})));
    seeds << qebtest::fileBytes(saved(dir, QStringLiteral("swapped.xlsx"), markerBook({9, 6}, {2, 2})));
    const int expected[] = {0, 0, 0, 1, 1};

    // Every seed as it is: the exported templates import, the others are refused.
    for (int i = 0; i < seeds.size(); ++i) {
        const QString file = dir + QStringLiteral("/seed%1.xlsx").arg(i);
        ASSERT_TRUE(qebtest::writeFileBytes(file, seeds[i]));
        const qebtest::ChildRun r = fuzz(file);
        ASSERT_TRUE(r.finished) << "seed " << i;
        EXPECT_TRUE(r.normalExit) << "seed " << i << r.output;
        EXPECT_EQ(r.exitCode, expected[i]) << "seed " << i << r.output;
    }

    // Damaged variants, the same every run.
    QRandomGenerator rng(20241215);
    int imported = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        const QByteArray &seed = seeds[i % seeds.size()];
        QByteArray bytes = seed;
        switch (i / seeds.size() % 3) {
        case 0:
            bytes.truncate(rng.bounded(qsizetype(bytes.size())));
            break;
        case 1:
            for (int k = 0; k < 1 + i % 4; ++k)
                bytes[rng.bounded(qsizetype(bytes.size()))] ^= char(1 << rng.bounded(8));
            break;
        default: {
            // Inside the worksheet's XML: cells moved, sizes and styles
            // changed, text cut, then resealed.
            wbtest::Parts parts = wbtest::partsOf(seed);
            for (auto &[name, xml] : parts) {
                if (!name.startsWith(QLatin1String("xl/worksheets/")) || xml.isEmpty())
                    continue;
                for (int k = 0; k < 1 + i % 4; ++k) {
                    const qsizetype at = rng.bounded(xml.size());
                    switch (rng.bounded(4)) {
                    case 0: xml[at] = "<>\"=/0123456789-"[rng.bounded(16)]; break;
                    case 1: xml.remove(at, 1 + rng.bounded(8)); break;
                    case 2: xml.insert(at, "99999"); break;
                    default: xml.insert(at, xml.mid(rng.bounded(xml.size()), 40)); break;
                    }
                }
            }
            bytes = wbtest::zipOf(parts);
            break;
        }
        }
        const QString file = dir + QStringLiteral("/m%1.xlsx").arg(i);
        ASSERT_TRUE(qebtest::writeFileBytes(file, bytes));
        const qebtest::ChildRun r = fuzz(file);
        ASSERT_TRUE(r.finished) << "case " << i << " did not end";
        ASSERT_TRUE(r.normalExit) << "case " << i << " crashed: " << r.output;
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << "case " << i << ": " << r.output;
        (r.exitCode == 0 ? imported : refused)++;
    }
    EXPECT_GT(imported, 0);
    EXPECT_GT(refused, 0);

    // Standard input as well.
    QProcess p;
    p.setStandardInputFile(dir + QStringLiteral("/seed0.xlsx"));
    p.start(qEnvironmentVariable("QEB_PROGRAM_DIR") + QStringLiteral("/qeb_template_import_fuzz"), {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}
