// What reading costs as the file grows: one table of workbooks, each made at
// n and 4n with every count in it growing with n, read in a child process and
// held to the growth of linear work (a fact about an entry worked out once, a
// reference resolved through an index, a part read once); and the hostile
// workbooks of that kind at their full size, each read or refused within a
// second of processor time.
#include "ZipParts.h"
#include "platform/testing/Growth.h"
#include "platform/vb/Error.h"
#include "platform/workbook/Workbook.h"
#include <QByteArray>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace workbook;
using wbtest::Parts;

namespace {

const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const QByteArray kRelsHead = "<?xml version=\"1.0\"?><Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const QString kSheetRels = QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels");

QByteArray num(long long v) { return QByteArray::number(v); }

// Reads a workbook, read or refused alike; anything else fails the child.
void readOrRefuse(const QByteArray &bytes)
{
    try {
        (void)Workbook::fromBytes(bytes, QStringLiteral("t.xlsx"));
    } catch (const vb::Error &) {
    }
}

// Reads a workbook as a growth row measures it: a refusal is no reading.
qebtest::WorkEnd readWorkbook(const QByteArray &bytes)
{
    return qebtest::refusalOf<vb::Error>([&] { (void)Workbook::fromBytes(bytes, QStringLiteral("t.xlsx")); });
}

// Reads a workbook the reader refuses for `why` once it has read it all:
// that refusal is the work measured, any other one no reading.
std::function<qebtest::WorkEnd(const QByteArray &)> refusedFor(const QString &why)
{
    return [why](const QByteArray &bytes) {
        try {
            (void)Workbook::fromBytes(bytes, QStringLiteral("t.xlsx"));
        } catch (const vb::Error &e) {
            return e.description().contains(why) ? qebtest::WorkEnd::Completed : qebtest::WorkEnd::Refused;
        }
        return qebtest::WorkEnd::Failed;
    };
}

// The shape's part filled in: stored, as a few of them repeat a byte.
QByteArray book(const QByteArray &sheet, const QByteArray &styles, const std::function<void(Parts &)> &more = {})
{
    Parts parts = wbtest::workbookParts(sheet, styles);
    if (more) more(parts);
    return wbtest::zipOf(parts, true);
}

// One number format whose code of `codeLength` characters has no date part
// (so it is read to its end), named by `formats` cell formats.
QByteArray numberFormatBook(long long codeLength, long long formats)
{
    QByteArray styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + QByteArray(codeLength, '0')
                        + "\"/></numFmts><cellXfs>";
    for (long long i = 0; i < formats; ++i) styles += "<xf numFmtId=\"164\"/>";
    styles += "</cellXfs>";
    return book("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>", styles);
}

// `relationships` worksheet relationships and `sheets` sheets naming none
// of them: refused as a workbook without a worksheet, once all are compared.
// The ids are of one length and differ at their end, so that no comparison
// ends early.
QByteArray sheetsBook(long long relationships, long long sheets)
{
    const QByteArray prefix(32, 'i');
    return book("", QByteArray(), [&](Parts &parts) {
        QByteArray rels = kRelsHead;
        for (long long i = 0; i < relationships; ++i)
            rels += "<Relationship Id=\"" + prefix + "r" + num(i) + "\" Type=\"" + kRelType + "worksheet\" Target=\"worksheets/s" + num(i)
                    + ".xml\"/>";
        wbtest::setPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
        QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
        for (long long i = 0; i < sheets; ++i) workbook += "<sheet name=\"S" + num(i) + "\" r:id=\"" + prefix + "s" + num(i) + "\"/>";
        wbtest::setPart(parts, QStringLiteral("xl/workbook.xml"), workbook + "</sheets></workbook>");
    });
}

// The sheet's comments: `comments` of them in one part that `relationships`
// relationships name, in a package of `entries` entries in all (the rest
// small parts no relationship names). `missing`: each relationship names a
// part of its own that the package lacks instead.
QByteArray commentsBook(long long comments, long long relationships, long long entries, bool missing = false)
{
    return book("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>", QByteArray(),
                [&](Parts &parts) {
                    QByteArray part = "<?xml version=\"1.0\"?><comments "
                                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><commentList>";
                    for (long long i = 0; i < comments; ++i)
                        part += "<comment ref=\"B" + num(i % 1000000 + 1) + "\"><text><t>c" + num(i) + "</t></text></comment>";
                    parts.push_back({QStringLiteral("xl/comments1.xml"), part + "</commentList></comments>"});
                    // The reader's relationship test is the type's last step.
                    QByteArray rels = kRelsHead;
                    for (long long i = 0; i < relationships; ++i)
                        rels += missing ? "<Relationship Type=\"/comments\" Target=\"../gone" + num(i) + ".xml\"/>"
                                        : QByteArray("<Relationship Type=\"/comments\" Target=\"../comments1.xml\"/>");
                    parts.push_back({kSheetRels, rels + "</Relationships>"});
                    for (long long i = qsizetype(parts.size()); i < entries; ++i)
                        parts.push_back({QStringLiteral("pad/%1").arg(i), QByteArray("-")});
                });
}

// One font whose name is `nameLength` characters, named by `formats` cell
// formats that differ in their edges and alignment, each shown by a cell.
QByteArray fontNameBook(long long nameLength, long long formats)
{
    static const char *const kEdges[] = {nullptr, "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                         "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot",
                                         "slantDashDot"};
    static const char *const kHorizontal[] = {"left", "center", "right", "fill", "justify"};
    constexpr long long kStyles = 14;
    QByteArray styles = "<fonts count=\"1\"><font><name val=\"" + QByteArray(nameLength, 'F') + "\"/></font></fonts><borders>";
    for (long long i = 0; i < formats; ++i) {
        styles += "<border>";
        long long k = i;
        for (const char *edge : {"left", "right", "top", "bottom"}) {
            if (const char *style = kEdges[k % kStyles]) styles += "<" + QByteArray(edge) + " style=\"" + style + "\"/>";
            k /= kStyles;
        }
        styles += "</border>";
    }
    styles += "</borders><cellXfs>";
    const long long combinations = kStyles * kStyles * kStyles * kStyles;
    for (long long i = 0; i < formats; ++i)
        styles += "<xf fontId=\"0\" borderId=\"" + num(i) + "\"><alignment horizontal=\"" + kHorizontal[i / combinations % 5]
                  + "\"/></xf>";
    styles += "</cellXfs>";
    QByteArray sheet = "<sheetData>";
    for (long long i = 0; i < formats; ++i) sheet += "<row r=\"" + num(i + 1) + "\"><c r=\"A" + num(i + 1) + "\" s=\"" + num(i) + "\"/></row>";
    return book(sheet + "</sheetData>", styles);
}

// `areas` merged areas of two cells each, one a row.
QByteArray mergesBook(long long areas)
{
    QByteArray sheet = "<mergeCells>";
    for (long long i = 1; i <= areas; ++i) sheet += "<mergeCell ref=\"A" + num(i) + ":B" + num(i) + "\"/>";
    return book(sheet + "</mergeCells>", QByteArray());
}

}  // namespace

// Every count a file sets grows with n, so work on a pair of them grows 16
// times from n to 4n and linear work 4 times.
TEST(WorkbookGrowth, ReadingIsLinearInEveryCountAFileSets)
{
    struct Shape {
        const char *name;
        long long n, maxN;  // maxN: 4 maxN still within the reader's bounds
        std::function<QByteArray(long long)> make;
        std::function<qebtest::WorkEnd(const QByteArray &)> work = readWorkbook;
    } shapes[] = {
        {"a number format's code of 16n characters named by n cell formats", 1000, 60000,
         [](long long n) { return numberFormatBook(16 * n, n); }},
        {"n sheets against n worksheet relationships, none named", 4000, 20000, [](long long n) { return sheetsBook(n, n); },
         refusedFor(QStringLiteral("工作簿中没有工作表"))},
        {"n comments relationships to one part of n comments", 1000, 30000,
         [](long long n) { return commentsBook(n, n, 0); }},
        {"n comments relationships to parts the package lacks, n/20 entries", 2000, 49000,
         [](long long n) { return commentsBook(1, n, n / 20, true); }},
        {"a font's name of 64n characters named by n cell formats", 400, 12000,
         [](long long n) { return fontNameBook(64 * n, n); }},
        {"n merged areas each looked up", 2000, 250000, [](long long n) { return mergesBook(n); },
         [](const QByteArray &bytes) {
             return qebtest::refusalOf<vb::Error>([&] {
                 const Workbook b = Workbook::fromBytes(bytes, QStringLiteral("t.xlsx"));
                 const Worksheet &s = b.firstWorksheet();
                 long long found = 0;
                 for (const Area &a : s.mergedAreas()) found += s.mergeArea(a.row, a.lastColumn()).has_value();
                 if (found != qsizetype(s.mergedAreas().size())) std::abort();
             });
         }},
    };
    for (const Shape &s : shapes) {
        // Each size is measured long enough, and often enough, that a busy
        // machine's noise stays well within the bound.
        qebtest::GrowthOptions options;
        options.maxN = s.maxN;
        options.maxSize = 4 * s.maxN;
        options.minMillis = 80;
        options.runs = 5;
        const qebtest::Growth g = qebtest::measureGrowth(s.name, qebtest::forkedGrowth<QByteArray>(s.make, s.work), s.n, options);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// The hostile workbooks of this kind at the size that once cost minutes,
// each read or refused within a second of processor time.
TEST(WorkbookGrowth, HostileCountsAtFullSizeCostUnderASecond)
{
    struct Case {
        const char *name;
        std::function<QByteArray()> make;
    } cases[] = {
        {"a number format's code of 1,000,000 characters named by 10,000 cell formats",
         [] { return numberFormatBook(1000000, 10000); }},
        {"90,000 sheets against 20,000 worksheet relationships, none named", [] { return sheetsBook(20000, 90000); }},
        {"270,000 comments relationships to one part in a package of 10,000 entries",
         [] { return commentsBook(1, 270000, 10000); }},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = c.make();
        // Killed past ten seconds: a reader that worked on the pairs took 1 to 55.
        const long long micros = qebtest::forkedCpuMicros([&] { readOrRefuse(bytes); }, 10);
        std::printf("%s (%lld bytes): %.1f ms of processor time\n", c.name, (long long)bytes.size(),
                    micros < 0 ? -1.0 : double(micros) / 1000.0);
        EXPECT_GE(micros, 0) << c.name;
        EXPECT_LT(micros, 1000000) << c.name;
    }
}
