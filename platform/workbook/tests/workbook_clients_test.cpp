// Programs not ours open what the layer writes, and the layer reads what they
// write: openpyxl reads our bill template workbook and our workbook of hostile
// texts, and writes one of its own; LibreOffice (headless, a private profile,
// one run per output format for all files, under a time limit) converts ours
// and openpyxl's to .xlsx and .csv.
#include "SheetCompare.h"
#include "TestDir.h"
#include "WorkbookFixture.h"
#include "platform/vb/Error.h"
#include "platform/workbook/ColumnWidth.h"
#include "platform/workbook/FileText.h"
#include "platform/workbook/Workbook.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

using namespace workbook;

namespace {

const QString kPython = QStringLiteral(QEB_PYTHON);
const QString kSoffice = QStringLiteral(QEB_SOFFICE);
const QString kScripts = QStringLiteral(QEB_WORKBOOK_SCRIPTS);

bool found(const QString &program) { return !program.isEmpty() && !program.endsWith(QLatin1String("NOTFOUND")); }

// Runs a program to its end within the time limit; the output goes to the log.
bool run(const QString &program, const QStringList &args, int seconds, std::string &log)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        log = "timed out: " + program.toStdString();
        return false;
    }
    log = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject jsonOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The rows of a comma-separated file with double-quoted fields.
std::vector<QStringList> csvRows(const QString &path)
{
    QFile f(path);
    std::vector<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly)) return rows;
    const QString text = QString::fromUtf8(f.readAll());
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            row << field;
            field.clear();
        } else if (ch == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) rows.push_back(row << field);
    return rows;
}

}  // namespace

// Names the file system takes are written, up to the longest (255 bytes),
// and open in openpyxl; one byte more is refused as a bad name.
TEST(WorkbookClients, NamesUpToTheLongestAllowed)
{
    if (!found(kPython)) GTEST_SKIP() << "no python3 with openpyxl";
    const wbtest::TestDir dir;
    const struct {
        QString name;
        int error;  // 0: written
    } cases[] = {
        {QString(250, QLatin1Char('b')) + QStringLiteral(".xlsx"), 0},
        {QString(80, QChar(0x8D26)) + QStringLiteral("表.xlsx"), 0},  // 248 bytes
        {QStringLiteral("-开头 \"引号\" '单'.xlsx"), 0},
        {QStringLiteral("..无扩展名"), 0},
        {QString(251, QLatin1Char('c')) + QStringLiteral(".xlsx"), vb::err::BadFileNameOrNumber},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        Workbook book;
        book.firstWorksheet().setValue(1, 1, QStringLiteral("账"));
        int error = 0;
        try {
            book.save(path);
        } catch (const vb::Error &e) {
            error = e.number();
            EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
        }
        EXPECT_EQ(error, c.error);
        if (c.error != 0) continue;
        // openpyxl goes by the extension: it reads a copy named .xlsx.
        const QString copy = dir.filePath(QStringLiteral("names.xlsx")), json = dir.filePath(QStringLiteral("names.json"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        std::string log;
        ASSERT_TRUE(run(kPython, {kScripts + QStringLiteral("/openpyxl_dump.py"), copy, json}, 120, log)) << log;
        EXPECT_EQ(jsonOf(json).value(QStringLiteral("cells")).toObject().value(QStringLiteral("A1")).toObject().value(
                      QStringLiteral("value")),
                  QStringLiteral("账"));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".qeb-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(WorkbookClients, OpenpyxlReadsOurWorkbook)
{
    if (!found(kPython)) GTEST_SKIP() << "no python3 with openpyxl";
    const wbtest::TestDir dir;
    const Workbook book = wbtest::templateWorkbook();
    const QString path = dir.filePath(QStringLiteral("ours.xlsx"));
    book.save(path);
    std::string log;
    ASSERT_TRUE(run(kPython, {kScripts + QStringLiteral("/openpyxl_dump.py"), path, dir.filePath(QStringLiteral("ours.json"))}, 120, log)) << log;
    const QJsonObject dump = jsonOf(dir.filePath(QStringLiteral("ours.json")));
    const QJsonObject cells = dump.value(QStringLiteral("cells")).toObject();
    const Worksheet &s = book.firstWorksheet();

    QStringList merged;
    for (const Area &a : s.mergedAreas()) merged << cellName(a.row, a.column) + u':' + cellName(a.lastRow(), a.lastColumn());
    EXPECT_EQ(dump.value(QStringLiteral("merged")).toVariant().toStringList(), merged);

    const Area used = s.usedRange();
    int compared = 0;
    for (int r = 1; r <= used.lastRow(); ++r) {
        for (int c = 1; c <= used.lastColumn(); ++c) {
            const QString name = cellName(r, c);
            const std::string at = name.toStdString();
            if (const auto m = s.mergeArea(r, c); m && !(m->row == r && m->column == c)) continue;
            ASSERT_TRUE(cells.contains(name)) << at;
            const QJsonObject cell = cells.value(name).toObject();
            const CellFormat f = s.format(r, c);
            EXPECT_EQ(cell.value(QStringLiteral("value")).toString(), s.value(r, c)) << at;
            if (!s.value(r, c).isEmpty()) {
                EXPECT_EQ(cell.value(QStringLiteral("type")).toString(), QStringLiteral("str")) << at;
            }
            const QJsonArray font = cell.value(QStringLiteral("font")).toArray();
            EXPECT_EQ(font[0].toString(), f.font.name) << at;
            EXPECT_DOUBLE_EQ(font[1].toDouble(), f.font.size) << at;
            EXPECT_EQ(font[2].toBool(), f.font.bold) << at;
            EXPECT_EQ(font[3].toBool(), f.font.italic) << at;
            EXPECT_EQ(font[4].toString(), underlineName(f.font.underline)) << at;
            const QJsonArray align = cell.value(QStringLiteral("align")).toArray();
            EXPECT_EQ(align[0].toString(), horizontalName(f.horizontal)) << at;
            EXPECT_EQ(align[1].toString(), verticalName(f.vertical)) << at;
            const QJsonArray edges = cell.value(QStringLiteral("edges")).toArray();
            // openpyxl spreads a merged block's first-cell edges over the
            // block's outline as it loads, so only the other cells' edges are
            // its reading of the file.
            if (!s.mergeArea(r, c)) {
                for (int e = 0; e < 4; ++e)
                    EXPECT_EQ(edges[e].toString(), borderStyleName(f.edges[size_t(e)])) << at << " edge " << e;
            }
            EXPECT_EQ(cell.value(QStringLiteral("comment")).toString(), s.comment(r, c)) << at;
            ++compared;
        }
    }
    EXPECT_GT(compared, 50);

    const QJsonObject rows = dump.value(QStringLiteral("rows")).toObject();
    // A row of the default height is written without one.
    for (int r : {1, 2, 3}) EXPECT_NEAR(rows.value(QString::number(r)).toDouble(15), s.rowHeight(r), 1e-3) << r;
    const QJsonObject cols = dump.value(QStringLiteral("cols")).toObject();
    for (int c : {1, 2, 3, 4})
        EXPECT_NEAR(charactersFromStored(cols.value(columnName(c)).toDouble(), 7), s.columnWidth(c), 0.075) << c;
}

TEST(WorkbookClients, OurReaderReadsOpenpyxlsWorkbook)
{
    if (!found(kPython)) GTEST_SKIP() << "no python3 with openpyxl";
    const wbtest::TestDir dir;
    const QString path = dir.filePath(QStringLiteral("openpyxl.xlsx"));
    std::string log;
    ASSERT_TRUE(run(kPython, {kScripts + QStringLiteral("/openpyxl_write.py"), path}, 120, log)) << log;
    const Workbook book = Workbook::open(path);
    const Worksheet &s = book.firstWorksheet();

    const wbtest::ValueCase cases[] = {
        {"B2", 2, 2, "[开始]", ValueKind::Text},
        {"C2", 2, 3, "共享文本", ValueKind::Text},  // shared, in two runs, its phonetic guide left out
        {"D2", 2, 4, "INLINE", ValueKind::Text},
        {"B3", 3, 2, "1234.5", ValueKind::Number},
        {"C3", 3, 3, "42", ValueKind::Number},
        {"D3", 3, 4, "True", ValueKind::Boolean},
        {"E3", 3, 5, "2024-03-15", ValueKind::Date},
        {"F3", 3, 6, "2024-03-15 08:30:05", ValueKind::Date},
        // openpyxl stores formulas without their results.
        {"G3", 3, 7, "", ValueKind::Empty},
        {"H3", 3, 8, "", ValueKind::Empty},
        {"I3", 3, 9, "", ValueKind::Empty},
        {"J3", 3, 10, "", ValueKind::Empty},
        // openpyxl stores the text "_x0041_" as it is, which the format (and
        // so a spreadsheet program) reads as "A".
        {"E4", 4, 5, "A", ValueKind::Text},
        {"B4", 4, 2, "合并", ValueKind::Text},
        {"C6", 6, 3, "居中", ValueKind::Text},
    };
    wbtest::expectValues(s, cases);
    EXPECT_EQ(s.find(QStringLiteral("[开始]")), (CellRef{2, 2}));
    EXPECT_EQ(s.find(QStringLiteral("[结束]")), (CellRef{8, 6}));
    EXPECT_EQ(s.mergeArea(5, 3), (Area{4, 2, 2, 2}));
    EXPECT_FALSE(s.mergeArea(6, 2));

    const CellFormat b6 = s.format(6, 2);
    EXPECT_EQ(b6.edge(Edge::Left), BorderStyle::Dashed);
    EXPECT_EQ(b6.edge(Edge::Right), BorderStyle::Double);
    EXPECT_EQ(b6.edge(Edge::Top), BorderStyle::Thick);
    EXPECT_EQ(b6.edge(Edge::Bottom), BorderStyle::Hair);
    EXPECT_EQ(edgeLine(b6.edge(Edge::Top)), (EdgeLine{xl::Continuous, xl::Thick}));
    EXPECT_EQ(edgeLine(b6.edge(Edge::Left)).lineStyle, xl::Dash);
    // Unset alignments: general, shown at the bottom.
    EXPECT_EQ(s.format(3, 2).horizontal, HAlign::General);
    EXPECT_EQ(s.format(3, 2).vertical, VAlign::Bottom);
    EXPECT_EQ(s.format(6, 3).horizontal, HAlign::Center);
    EXPECT_EQ(s.format(6, 3).vertical, VAlign::Bottom);
    EXPECT_EQ(s.format(6, 4).font, (Font{QStringLiteral("宋体"), 12, true, false, Underline::Single}));
    EXPECT_EQ(s.format(2, 2).font, (Font{QStringLiteral("Calibri"), 11, false, false, Underline::None}));

    EXPECT_DOUBLE_EQ(s.rowHeight(2), 21.75);
    EXPECT_DOUBLE_EQ(s.rowHeight(3), 15);
    EXPECT_DOUBLE_EQ(s.columnWidth(3), 20);
    EXPECT_DOUBLE_EQ(s.columnWidth(2), 8.43);
}

TEST(WorkbookClients, OpenpyxlReadsHostileTexts)
{
    if (!found(kPython)) GTEST_SKIP() << "no python3 with openpyxl";
    const wbtest::TestDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    wbtest::hostileWorkbook().save(path);
    std::string log;
    ASSERT_TRUE(run(kPython, {kScripts + QStringLiteral("/openpyxl_dump.py"), path, dir.filePath(QStringLiteral("hostile.json"))}, 120, log)) << log;
    const QJsonObject cells = jsonOf(dir.filePath(QStringLiteral("hostile.json"))).value(QStringLiteral("cells")).toObject();

    // openpyxl decodes none of the format's escapes in a cell's text but for
    // dropping every "x005F_" (so an escaped underscore reads back, but an
    // escape-shaped text after one loses its own), and none in a comment. A
    // spreadsheet program and our reader decode them all.
    QString controls;
    for (char16_t u = 0; u < 0x20; ++u)
        controls += u == u'\t' || u == u'\n' ? QString(QChar(u))
                                             : QStringLiteral("_x%1_").arg(QString::number(u, 16).toUpper().rightJustified(4, u'0'));
    const QStringList openpyxlSees{
        controls,
        QStringLiteral("_xFFFE_中_xFFFF_"),
        QStringLiteral("_x0041_"),  // the text is "_x005F_x0041_"
        QStringLiteral("_x0041_"),
        QStringLiteral("_x0041__x0042_ 与 __x0043_ _x004g_"),
        QStringLiteral("a_xD800_b"),
        QStringLiteral("_xDC00__xD800_颠倒"),
        QStringLiteral("\U0001F600 成对"),
    };
    const QStringList texts = wbtest::hostileTexts();
    ASSERT_EQ(openpyxlSees.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const QJsonObject cell = cells.value(cellName(i + 1, 1)).toObject();
        EXPECT_EQ(cell.value(QStringLiteral("value")).toString(), openpyxlSees[i]) << i;
        EXPECT_EQ(decodeFileText(cell.value(QStringLiteral("comment")).toString()), texts[i]) << i;
    }
    const QJsonObject b1 = cells.value(QStringLiteral("B1")).toObject();
    EXPECT_EQ(b1.value(QStringLiteral("value")).toString(), QStringLiteral("字体"));
    EXPECT_EQ(b1.value(QStringLiteral("font")).toArray()[0].toString(), QStringLiteral("Arial\uFFFD\uFFFD"));
}

TEST(WorkbookClients, LibreOfficeConvertsOurWorkbook)
{
    if (!found(kSoffice)) GTEST_SKIP() << "no LibreOffice";
    const wbtest::TestDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    const Workbook book = wbtest::templateWorkbook();
    book.save(in + QStringLiteral("/ours.xlsx"));
    // A second workbook in the same runs: sizes and fonts other than the fixture's.
    Workbook other;
    other.firstWorksheet().setValue(1, 1, QStringLiteral("第二个工作簿"));
    other.firstWorksheet().setRowHeight(1, 30.75);
    other.firstWorksheet().setColumnWidth(1, 31.5);
    other.save(in + QStringLiteral("/other.xlsx"));
    wbtest::hostileWorkbook().save(in + QStringLiteral("/hostile.xlsx"));
    QStringList inputs{in + QStringLiteral("/ours.xlsx"), in + QStringLiteral("/other.xlsx"), in + QStringLiteral("/hostile.xlsx")};
    // openpyxl's workbook in the same runs: LibreOffice calculates its
    // formulas and writes them with their results.
    const bool withOpenpyxl = found(kPython);
    std::string log;
    if (withOpenpyxl) {
        inputs << in + QStringLiteral("/openpyxl.xlsx");
        ASSERT_TRUE(run(kPython, {kScripts + QStringLiteral("/openpyxl_write.py"), inputs.last()}, 120, log)) << log;
    }

    // A private profile inside the test's folder: no user settings are read or left.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("lo-profile"))).toString();
    const QStringList common{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                             QStringLiteral("-env:UserInstallation=") + profile};
    ASSERT_TRUE(run(kSoffice, common + QStringList{QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
                                                   dir.filePath(QStringLiteral("xlsx"))} + inputs, 180, log)) << log;
    ASSERT_TRUE(run(kSoffice, common + QStringList{QStringLiteral("--convert-to"),
                                                   QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                                   QStringLiteral("--outdir"), dir.filePath(QStringLiteral("csv"))} + inputs, 180, log)) << log;

    const Workbook converted = Workbook::open(dir.filePath(QStringLiteral("xlsx/ours.xlsx")));
    // LibreOffice keeps row heights in whole screen pixels (0.75 points at
    // 96 dpi, cut down), so a row between two pixels comes back up to one
    // pixel lower; column widths come back within 0.1 character.
    wbtest::expectSameSheet(book.firstWorksheet(), converted.firstWorksheet(), {0.75, 0.1, true, true});
    const Worksheet second = Workbook::open(dir.filePath(QStringLiteral("xlsx/other.xlsx"))).firstWorksheet();
    EXPECT_EQ(second.value(1, 1), QStringLiteral("第二个工作簿"));
    EXPECT_NEAR(second.rowHeight(1), 30.75, 0.1);
    EXPECT_NEAR(second.columnWidth(1), 31.5, 0.1);

    // The hostile texts come back through LibreOffice's reading and writing
    // of the format's escapes (lower-case digits in its own), as far as its
    // model goes: it keeps a carriage return as a line feed and no surrogate
    // without its pair, and its writer leaves an escape-shaped text directly
    // after an escaped underscore unescaped ("_x005F_x0041_" is written as
    // itself and so reads back as "_x0041_").
    const Worksheet hostile = Workbook::open(dir.filePath(QStringLiteral("xlsx/hostile.xlsx"))).firstWorksheet();
    const QStringList texts = wbtest::hostileTexts();
    for (int i : {0, 1, 3, 4, 7}) {
        const QString want = QString(texts[i]).replace(u'\r', u'\n');
        EXPECT_EQ(hostile.value(i + 1, 1), want) << i;
        EXPECT_EQ(hostile.comment(i + 1, 1), want) << i;
    }
    // LibreOffice shows the escape-shaped texts as they were written.
    const std::vector<QStringList> hostileRows = csvRows(dir.filePath(QStringLiteral("csv/hostile.csv")));
    ASSERT_EQ(hostileRows.size(), size_t(texts.size()));
    for (int i : {1, 2, 3, 4}) EXPECT_EQ(hostileRows[size_t(i)].value(0), texts[i]) << i;

    if (withOpenpyxl) {
        const Worksheet s = Workbook::open(dir.filePath(QStringLiteral("xlsx/openpyxl.xlsx"))).firstWorksheet();
        const wbtest::ValueCase cases[] = {
            {"B2", 2, 2, "[开始]", ValueKind::Text},  // in runs of rich text
            {"C2", 2, 3, "共享文本", ValueKind::Text},
            {"B3", 3, 2, "1234.5", ValueKind::Number},
            {"D3", 3, 4, "True", ValueKind::Boolean},
            {"E3", 3, 5, "2024-03-15", ValueKind::Date},
            {"F3", 3, 6, "2024-03-15 08:30:05", ValueKind::Date},
            {"G3", 3, 7, "2", ValueKind::Number},
            {"H3", 3, 8, "[开始]x", ValueKind::Text},
            {"I3", 3, 9, "#DIV/0!", ValueKind::Error},
            {"J3", 3, 10, "True", ValueKind::Boolean},
            {"F8", 8, 6, "[结束]", ValueKind::Text},
        };
        wbtest::expectValues(s, cases);
    }

    const std::vector<QStringList> rows = csvRows(dir.filePath(QStringLiteral("csv/ours.csv")));
    const Worksheet &s = book.firstWorksheet();
    const Area used = s.usedRange();
    ASSERT_GE(rows.size(), size_t(used.lastRow()));
    for (int r = 1; r <= used.lastRow(); ++r)
        for (int c = 1; c <= used.lastColumn(); ++c) {
            const QStringList &row = rows[size_t(r - 1)];
            EXPECT_EQ(c <= row.size() ? row[c - 1] : QString(), s.value(r, c)) << cellName(r, c).toStdString();
        }
}
