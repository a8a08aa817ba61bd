// The template import's fuzz entry point over a fixed set of seeds: the
// shipped templates as the designer exports them, a workbook whose end marker
// sits in the sheet's last row, one with the markers swapped, and damaged
// variants of each made the same way every run (cut short, bytes flipped,
// and the sheet's XML damaged and resealed so the parsers see it). Each run
// ends by itself, reading or refusing; a hostile area costs no memory.
#include "ExchangeSupport.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/tests/ZipParts.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace workbook;
using exchangetest::markerBook;
using exchangetest::testDir;

namespace {

struct FuzzRun {
    bool finished = false;
    bool normalExit = false;
    int exitCode = -1;
    qint64 millis = 0;
    long peakKiB = -1;
    std::string output;
};

// Runs the fuzz entry point on one file; a run that does not end within the
// time given is killed and reported unfinished.
FuzzRun fuzz(const QString &file, int seconds = 30)
{
    FuzzRun r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(qEnvironmentVariable("QEB_PROGRAM_DIR") + QStringLiteral("/qeb_template_import_fuzz"), {file});
    r.finished = p.waitForFinished(seconds * 1000);
    r.millis = t.elapsed();
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    const QString out = QString::fromUtf8(p.readAll());
    r.output = out.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("peak: (\\d+) KiB")).match(out);
    if (m.hasMatch())
        r.peakKiB = m.captured(1).toLong();
    return r;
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
    const FuzzRun r = fuzz(far);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_TRUE(r.normalExit) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("area beyond the template limits (1048576 x 18)"), std::string::npos) << r.output;
    ASSERT_GT(r.peakKiB, 0) << r.output;
    EXPECT_LT(r.peakKiB, kSmallProcessKiB) << r.output;
    std::printf("far end marker: refused in %lld ms, peak %ld KiB\n", (long long)r.millis, r.peakKiB);

    // Just inside the limits the same program imports.
    const int side = 256;
    const FuzzRun in = fuzz(saved(dir, QStringLiteral("inside.xlsx"), markerBook({2, 2}, {1 + side, 1 + side})));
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
        const FuzzRun r = fuzz(file);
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
        const FuzzRun r = fuzz(file);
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
