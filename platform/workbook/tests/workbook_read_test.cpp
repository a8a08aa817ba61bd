// The reader on workbooks made here part by part: what other writers put in a
// file (value kinds, styles through the cell, its row or its column, fonts by
// the format's rules, another default font), and damaged or hostile files,
// each refused with its reason in bounded time and memory; then the fuzz run.
#include "WorkbookFixture.h"
#include "ZipParts.h"
#include "platform/testing/ChildRun.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Error.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsxReader.h"
#include "platform/workbook/XmlPull.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include "SheetCompare.h"
#include "TestDir.h"
#include <gtest/gtest.h>

using namespace workbook;
using wbtest::Parts;

namespace {

QString refusal(const QByteArray &bytes)
{
    try {
        Workbook::fromBytes(bytes, QStringLiteral("t.xlsx"));
    } catch (const vb::Error &e) {
        return QString::number(e.number()) + u' ' + e.description();
    }
    return QString();
}

// Styles: fonts 0 Calibri 11, 1 bold and underlined by bare elements, 2 with
// flags set to 0; borders 0 none, 1 dashed/double/thick/hair; xfs 0 plain,
// 1 date (built-in 14), 2 custom date-time, 3 custom number with a quoted d,
// 4 font 1 with border 1 and no vertical alignment, 5 font 2 centred top,
// 6 the elapsed-time format, 7 a colour in brackets only.
const QByteArray kStyles =
    "<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d h:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"167\" formatCode=\"[Red]0.0\"/></numFmts>"
    "<fonts count=\"3\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><u/><sz val=\"12\"/><name val=\"宋体\"/></font>"
    "<font><b val=\"0\"/><i val=\"false\"/><u val=\"none\"/><sz val=\"9\"/><name val=\"Arial\"/></font></fonts>"
    "<borders count=\"2\"><border><left/><right/><top/><bottom/></border>"
    "<border><left style=\"dashed\"/><right style=\"double\"/><top style=\"thick\"/><bottom style=\"hair\"/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"8\"><xf/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
    "<xf fontId=\"1\" borderId=\"1\"/><xf fontId=\"2\"><alignment horizontal=\"center\" vertical=\"top\"/></xf>"
    "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs>";

}  // namespace

TEST(WorkbookRead, ValuesOfEveryKind)
{
    const QByteArray sheet =
        "<sheetData><row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c>"                                       // rich text runs, phonetic guide left out
        "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 内联 </t></is></c>"
        "<c r=\"C1\"><v>1.5</v></c><c r=\"D1\"><v>1E-05</v></c><c r=\"E1\"><v>-0</v></c>"
        "<c r=\"F1\"><v>123456789012345678</v></c>"
        "<c r=\"G1\" t=\"b\"><v>1</v></c><c r=\"H1\" t=\"b\"><v>0</v></c>"
        "<c r=\"I1\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"J1\" t=\"str\"><f>A1&amp;\"x\"</f><v>结果</v></c>"   // a formula by its stored result
        "<c r=\"K1\"><f>1+1</f><v>2</v></c>"
        "<c r=\"L1\" t=\"d\"><v>2024-02-29T13:05:09</v></c>"
        "<c r=\"M1\" t=\"s\"><v>1</v></c><c r=\"N1\" t=\"s\"><v>2</v></c><c r=\"O1\" t=\"s\"><v>3</v></c>"
        "</row><row r=\"2\">"
        "<c r=\"A2\" s=\"1\"><v>45366</v></c>"          // built-in date
        "<c r=\"B2\" s=\"2\"><v>45366.75</v></c>"       // custom date and time
        "<c r=\"C2\" s=\"3\"><v>45366</v></c>"          // a quoted d is no date part
        "<c r=\"D2\" s=\"6\"><v>1.5</v></c>"            // [h]:mm still has its minutes
        "<c r=\"E2\" s=\"7\"><v>45366</v></c>"          // [Red] alone is no date
        "<c r=\"F2\" s=\"1\"><v>59</v></c><c r=\"G2\" s=\"1\"><v>61</v></c>"
        "<c r=\"H2\" s=\"1\"><v>-3</v></c>"
        "<c r=\"I2\" s=\"1\"/>"
        "</row><row r=\"3\">"
        // Formulas never calculated keep an empty result, whatever their type.
        "<c r=\"A3\"><f>1+1</f><v></v></c><c r=\"B3\" t=\"str\"><f>\"a\"&amp;\"\"</f><v></v></c>"
        "<c r=\"C3\" t=\"n\"><v></v></c><c r=\"D3\" t=\"b\"><f>1&gt;0</f><v/></c><c r=\"E3\" t=\"e\"><f>1/0</f><v></v></c>"
        // A shared formula by its stored results.
        "<c r=\"F3\"><f t=\"shared\" ref=\"F3:G3\" si=\"0\">C1*2</f><v>3</v></c><c r=\"G3\"><f t=\"shared\" si=\"0\"/><v>4</v></c>"
        "<c r=\"H3\" t=\"inlineStr\"><is><r><t>内</t></r><r><rPr><i/></rPr><t>联</t></r><rPh sb=\"0\" eb=\"1\"><t>ナイ</t></rPh></is></c>"
        "<c t=\"str\"><f>\"A\"&amp;\"B\"</f><v>_x0041__x0042_</v></c>"  // no position: the next column
        "</row></sheetData>";
    const QByteArray strings =
        "<si><r><t>富</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">文本 </t></r><rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></si>"
        "<si><t>回车_x000D_换行</t></si>"
        "<si><t>_x005F_x0041_</t></si>"   // the underscore's escape: what follows is text
        "<si><t>_x005F_x005F_x005F_x0041_ _x004g_ __x0043_</t></si>";
    const Worksheet s = Workbook::fromBytes(wbtest::zipOf(wbtest::workbookParts(sheet, kStyles, strings))).firstWorksheet();
    const wbtest::ValueCase cases[] = {
        {"A1", 1, 1, "富文本 ", ValueKind::Text},
        {"B1", 1, 2, " 内联 ", ValueKind::Text},
        {"C1", 1, 3, "1.5", ValueKind::Number},
        {"D1", 1, 4, "1E-05", ValueKind::Number},
        {"E1", 1, 5, "0", ValueKind::Number},
        {"F1", 1, 6, "1.23456789012346E+17", ValueKind::Number},
        {"G1", 1, 7, "True", ValueKind::Boolean},
        {"H1", 1, 8, "False", ValueKind::Boolean},
        {"I1", 1, 9, "#DIV/0!", ValueKind::Error},
        {"J1", 1, 10, "结果", ValueKind::Text},
        {"K1", 1, 11, "2", ValueKind::Number},
        {"L1", 1, 12, "2024-02-29 13:05:09", ValueKind::Date},
        {"M1", 1, 13, "回车\r换行", ValueKind::Text},
        {"N1", 1, 14, "_x0041_", ValueKind::Text},
        {"O1", 1, 15, "_x005F_x0041_ _x004g_ _C", ValueKind::Text},
        {"A2", 2, 1, "2024-03-15", ValueKind::Date},
        {"B2", 2, 2, "2024-03-15 18:00:00", ValueKind::Date},
        {"C2", 2, 3, "45366", ValueKind::Number},
        {"D2", 2, 4, "1900-01-01 12:00:00", ValueKind::Date},  // day 1 of the 1900 system
        {"E2", 2, 5, "45366", ValueKind::Number},
        // The 1900 system counts a 29 February 1900: day 59 is the 28th, day 61 1 March.
        {"F2", 2, 6, "1900-02-28", ValueKind::Date},
        {"G2", 2, 7, "1900-03-01", ValueKind::Date},
        {"H2", 2, 8, "-3", ValueKind::Number},
        {"I2", 2, 9, "", ValueKind::Empty},
        {"A3", 3, 1, "", ValueKind::Empty},
        {"B3", 3, 2, "", ValueKind::Empty},
        {"C3", 3, 3, "", ValueKind::Empty},
        {"D3", 3, 4, "", ValueKind::Empty},
        {"E3", 3, 5, "", ValueKind::Empty},
        {"F3", 3, 6, "3", ValueKind::Number},
        {"G3", 3, 7, "4", ValueKind::Number},
        {"H3", 3, 8, "内联", ValueKind::Text},
        {"I3", 3, 9, "AB", ValueKind::Text},  // one escape directly after another
    };
    wbtest::expectValues(s, cases);
}

TEST(WorkbookRead, Dates1904)
{
    Parts parts = wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c>"
                                        "<c r=\"B1\" s=\"1\"><v>43904</v></c></row></sheetData>",
                                        kStyles);
    QByteArray wb = parts[2].second;
    wb.replace("<sheets>", "<workbookPr date1904=\"1\"/><sheets>");
    wbtest::setPart(parts, QStringLiteral("xl/workbook.xml"), wb);
    const Worksheet s = Workbook::fromBytes(wbtest::zipOf(parts)).firstWorksheet();
    EXPECT_EQ(s.value(1, 1), QStringLiteral("1904-01-01"));
    EXPECT_EQ(s.value(1, 2), QStringLiteral("2024-03-15"));
}

TEST(WorkbookRead, FormatsThroughCellRowAndColumn)
{
    const QByteArray sheet =
        "<sheetFormatPr defaultRowHeight=\"14.25\"/>"
        "<cols><col min=\"3\" max=\"4\" width=\"20.7109375\" customWidth=\"1\" style=\"5\"/>"
        "<col min=\"5\" max=\"5\" width=\"9\" hidden=\"1\"/></cols>"
        "<sheetData><row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"4\"/><c r=\"B1\" s=\"5\"/></row>"
        "<row r=\"2\" s=\"4\" customFormat=\"1\"/>"
        "<row r=\"3\" ht=\"20\" hidden=\"1\"/></sheetData>";
    const Worksheet s = Workbook::fromBytes(wbtest::zipOf(wbtest::workbookParts(sheet, kStyles))).firstWorksheet();

    const CellFormat a1 = s.format(1, 1);
    EXPECT_EQ(a1.font.name, QStringLiteral("宋体"));
    EXPECT_TRUE(a1.font.bold);  // <b/> without a value
    EXPECT_EQ(a1.font.underline, Underline::Single);  // <u/> without a value
    EXPECT_EQ(a1.vertical, VAlign::Bottom);  // none given: shown at the bottom
    EXPECT_EQ(a1.horizontal, HAlign::General);
    EXPECT_EQ(a1.edge(Edge::Left), BorderStyle::Dashed);
    EXPECT_EQ(a1.edge(Edge::Right), BorderStyle::Double);
    EXPECT_EQ(a1.edge(Edge::Top), BorderStyle::Thick);
    EXPECT_EQ(a1.edge(Edge::Bottom), BorderStyle::Hair);

    const CellFormat b1 = s.format(1, 2);
    EXPECT_FALSE(b1.font.bold);  // val="0"
    EXPECT_FALSE(b1.font.italic);  // val="false"
    EXPECT_EQ(b1.font.underline, Underline::None);
    EXPECT_EQ(b1.horizontal, HAlign::Center);
    EXPECT_EQ(b1.vertical, VAlign::Top);

    EXPECT_EQ(s.format(2, 7), a1);   // an empty cell in a styled row
    EXPECT_EQ(s.format(5, 3), b1);   // an empty cell in a styled column
    EXPECT_EQ(s.format(5, 1), s.defaultFormat());
    EXPECT_EQ(s.format(5, 1).font.name, QStringLiteral("Calibri"));

    EXPECT_EQ(s.rowHeight(1), 30);
    EXPECT_EQ(s.rowHeight(2), 14.25);
    EXPECT_EQ(s.rowHeight(3), 0);  // hidden
    EXPECT_EQ(s.columnWidth(3), 20);
    EXPECT_EQ(s.columnWidth(4), 20);
    EXPECT_EQ(s.columnWidth(5), 0);  // hidden
    EXPECT_EQ(s.columnWidth(6), 8.43);
}

TEST(WorkbookRead, WidthsByTheWorkbooksOwnDefaultFont)
{
    // Default font Arial 20: a 15-pixel digit and 9 pixels of padding.
    const QByteArray styles = "<fonts count=\"1\"><font><sz val=\"20\"/><name val=\"Arial\"/></font></fonts>"
                              "<cellStyleXfs count=\"1\"><xf fontId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf/></cellXfs>";
    // 10 characters: 150 + 9 pixels = 159, stored as 159 / 15.
    const QByteArray sheet = "<cols><col min=\"1\" max=\"1\" width=\"10.6\" customWidth=\"1\"/></cols><sheetData/>";
    const Worksheet s = Workbook::fromBytes(wbtest::zipOf(wbtest::workbookParts(sheet, styles))).firstWorksheet();
    EXPECT_EQ(s.columnWidth(1), 10);
    EXPECT_EQ(s.defaultColumnWidth(), 8.47);  // 8 digits + padding = 129 pixels, up to 136
    EXPECT_EQ(s.defaultFormat().font.size, 20);
}

TEST(WorkbookRead, FirstWorksheetAndPrefixedNames)
{
    // A chart sheet comes first in the list and is skipped; the worksheet is
    // hidden and still counts; its elements carry a prefix.
    Parts parts = wbtest::workbookParts("");
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    wbtest::setPart(parts, QStringLiteral("xl/workbook.xml"),
                    "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><x:sheets>"
                    "<x:sheet name=\"图\" sheetId=\"2\" rel:id=\"rId9\"/>"
                    "<x:sheet name=\"隐藏\" sheetId=\"3\" state=\"hidden\" rel:id=\"rId2\"/>"
                    "<x:sheet name=\"第三\" sheetId=\"1\" rel:id=\"rId1\"/></x:sheets></x:workbook>");
    wbtest::setPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"),
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId9\" Type=\"" + rel + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                    "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                    "<Relationship Id=\"rId2\" Type=\"" + rel + "worksheet\" Target=\"/xl/worksheets/../worksheets/hidden.xml\"/>"
                    "</Relationships>");
    wbtest::setPart(parts, QStringLiteral("xl/worksheets/hidden.xml"),
                    "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                    "<x:row><x:c t=\"inlineStr\"><x:is><x:t>[开始]</x:t></x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t>B</x:t></x:is></x:c></x:row>"
                    "<x:row r=\"3\"><x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t>[结束]</x:t></x:is></x:c></x:row>"
                    "</x:sheetData><x:mergeCells><x:mergeCell ref=\"A5:B6\"/></x:mergeCells></x:worksheet>");
    const Workbook book = Workbook::fromBytes(wbtest::zipOf(parts));
    EXPECT_EQ(book.sheetName(), QStringLiteral("隐藏"));
    const Worksheet &s = book.firstWorksheet();
    EXPECT_EQ(s.find(QStringLiteral("[开始]")), (CellRef{1, 1}));  // positions implied by order
    EXPECT_EQ(s.value(1, 2), QStringLiteral("B"));
    EXPECT_EQ(s.find(QStringLiteral("[结束]")), (CellRef{3, 3}));
    EXPECT_EQ(s.mergeArea(6, 2), (Area{5, 1, 2, 2}));
}

// Cells reach their places whatever order the file gives them in: a row
// element given twice, cells out of column order within a row, and a
// shared-string count that claims far more than the part holds.
TEST(WorkbookRead, CellsOutOfOrderAndRowsGivenTwice)
{
    const QByteArray sheet = "<sheetData>"
                             "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>0</v></c><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
                             "<row r=\"1\"><c r=\"B1\"><v>7</v></c></row>"
                             "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"D2\"><v>4</v></c></row>"
                             "</sheetData>";
    Parts parts = wbtest::workbookParts(sheet, QByteArray(), "<si><t>-</t></si>");
    wbtest::setPart(parts, QStringLiteral("xl/sharedStrings.xml"),
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2000000000\" "
                    "uniqueCount=\"2000000000\"><si><t>丙</t></si><si><t>甲</t></si><si><t>乙</t></si></sst>");
    const Worksheet s = Workbook::fromBytes(wbtest::zipOf(parts)).firstWorksheet();
    EXPECT_EQ(s.value(1, 2), QStringLiteral("7"));
    const QStringList row2 = {s.value(2, 1), s.value(2, 2), s.value(2, 3), s.value(2, 4)};
    EXPECT_EQ(row2, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("4")}));
    ASSERT_EQ(s.rows().at(2).cells.size(), 4u);
    EXPECT_EQ(s.usedRange(), (Area{1, 1, 2, 4}));
}

// Full rows of 16,384 cells placed against the usual order: each cell before
// the ones already read, or each in a row element of its own. Each such cell
// used to cost a move of the whole row; now they read in about the time the
// same cells take in order, every cell at its place, a cell given twice by its
// later value.
TEST(WorkbookRead, FullRowsAgainstTheUsualOrderReadInBoundedTime)
{
    enum class Order { Ascending, Descending, RowPerCell };
    constexpr int kRows = 24;
    auto sheetOf = [](Order order) {
        QByteArray sheet = "<sheetData>";
        for (int r = 1; r <= kRows; ++r) {
            const QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
            if (order != Order::RowPerCell) sheet += row;
            for (int i = 0; i < kMaxColumns; ++i) {
                const int c = order == Order::Descending ? kMaxColumns - i : i + 1;
                if (order == Order::RowPerCell) sheet += row;
                sheet += "<c r=\"" + cellName(r, c).toLatin1() + "\"><v>" + QByteArray::number(c) + "</v></c>";
                if (order == Order::RowPerCell) sheet += "</row>";
            }
            // Given again: the row's first cell read, and one placed before it.
            if (order == Order::RowPerCell) sheet += row;
            sheet += "<c r=\"" + cellName(r, order == Order::Descending ? kMaxColumns : 1).toLatin1() + "\"><v>-1</v></c>";
            sheet += "<c r=\"" + cellName(r, 2).toLatin1() + "\"><v>-2</v></c></row>";
        }
        return wbtest::zipOf(wbtest::workbookParts(sheet + "</sheetData>"), true);
    };
    auto timedRead = [](const QByteArray &bytes, qint64 &ms) {
        QElapsedTimer t;
        t.start();
        Worksheet s = Workbook::fromBytes(bytes).firstWorksheet();
        ms = t.elapsed();
        return s;
    };
    qint64 inOrder = 0;
    (void)timedRead(sheetOf(Order::Ascending), inOrder);
    for (const Order order : {Order::Descending, Order::RowPerCell}) {
        const char *what = order == Order::Descending ? "descending columns" : "a row element for each cell";
        qint64 ms = 0;
        const Worksheet s = timedRead(sheetOf(order), ms);
        EXPECT_LT(ms, 2 * inOrder + 1000) << what << " (in order: " << inOrder << " ms)";
        EXPECT_EQ(s.usedRange(), (Area{1, 1, kRows, kMaxColumns})) << what;
        for (int r : {1, kRows}) {
            const std::vector<Worksheet::Cell> &cells = s.rows().at(r).cells;
            ASSERT_EQ(cells.size(), size_t(kMaxColumns)) << what;
            EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.column <= b.column; }))
                << what;
            const bool descending = order == Order::Descending;
            const QStringList some = {s.value(r, 1), s.value(r, 2), s.value(r, 3), s.value(r, 1000), s.value(r, kMaxColumns)};
            const QStringList want = {descending ? "1" : "-1", "-2", "3", "1000", descending ? "-1" : "16384"};
            EXPECT_EQ(some, want) << what << " row " << r;
        }
    }
}

TEST(WorkbookRead, HostileAndDamagedFilesAreRefusedWithTheirReason)
{
    const QByteArray good = wbtest::zipOf(wbtest::workbookParts(
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>", QByteArray(), "<si><t>x</t></si>"));
    ASSERT_TRUE(refusal(good).isEmpty()) << refusal(good).toStdString();

    auto withSheet = [](const QByteArray &sheet) { return wbtest::zipOf(wbtest::workbookParts(sheet)); };
    auto without = [&](const QString &name) {
        Parts p = wbtest::partsOf(good);
        std::erase_if(p, [&](const auto &part) { return part.first == name; });
        return wbtest::zipOf(p);
    };
    // A compression bomb: 300 MiB of one repeated byte inside a small zip.
    QByteArray bombSheet(300 << 20, ' ');
    Parts bombParts = wbtest::workbookParts("<sheetData/>");
    wbtest::setPart(bombParts, QStringLiteral("xl/worksheets/sheet1.xml"), bombSheet);
    const QByteArray bomb = wbtest::zipOf(bombParts);
    bombSheet.clear();
    // A denser bomb under the size bound: 8 MiB that packs at far over 200:1.
    Parts ratioParts = wbtest::workbookParts("<sheetData/>");
    wbtest::setPart(ratioParts, QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray(8 << 20, 'a'));
    // A styles part read whole: 17 MiB, of which a document would make
    // millions of nodes.
    Parts bigStyles = wbtest::workbookParts("<sheetData/>", "<cellXfs/>");
    wbtest::setPart(bigStyles, QStringLiteral("xl/styles.xml"), QByteArray(17 << 20, ' '));
    // An entity expansion attack: a part with a document type declaration is
    // refused before anything is declared.
    const QByteArray laughs = "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>";
    Parts laughParts = wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t></is></c></row></sheetData>");
    laughParts[4].second.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>" + laughs);
    QByteArray legacy("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    legacy += QByteArray(504, '\0') + QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    QByteArray encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    encrypted += QByteArray(504, '\0') + QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    Parts strict = wbtest::partsOf(good);
    strict[2].second.replace("http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                             "http://purl.oclc.org/ooxml/spreadsheetml/main");
    QByteArray corrupt = good;
    corrupt[corrupt.indexOf("xl/worksheets/sheet1.xml") + 40] ^= 0x55;  // inside the sheet's compressed data

    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "空"},
        {"not a zip", QByteArray("<html><body>报表</body></html>"), "不是 .xlsx"},
        {"truncated zip", good.left(good.size() / 2), "zip 压缩包已损坏"},
        {"legacy binary workbook", legacy, "另存为 Excel 工作簿（.xlsx）"},
        {"encrypted workbook", encrypted, "密码"},
        {"strict variant", wbtest::zipOf(strict), "严格"},
        {"missing sheet", without(QStringLiteral("xl/worksheets/sheet1.xml")), "缺少部件 xl/worksheets/sheet1.xml"},
        {"missing workbook", without(QStringLiteral("xl/workbook.xml")), "缺少部件 xl/workbook.xml"},
        {"bad shared-string index",
         wbtest::zipOf(wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row></sheetData>",
                                             QByteArray(), "<si><t>x</t></si>")),
         "共享字符串 7 不存在"},
        // One past the end of each table.
        {"shared-string index at the count",
         wbtest::zipOf(wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>",
                                             QByteArray(), "<si><t>x</t></si>")),
         "共享字符串 1 不存在（共 1 个）"},
        {"style index at the count",
         wbtest::zipOf(wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" s=\"8\"/></row></sheetData>", kStyles)),
         "单元格样式编号 8 超出范围（共 8 个）"},
        {"row style at the count",
         wbtest::zipOf(wbtest::workbookParts("<sheetData><row r=\"1\" s=\"8\" customFormat=\"1\"/></sheetData>", kStyles)),
         "单元格样式编号 8 超出范围（共 8 个）"},
        {"font index at the count",
         wbtest::zipOf(wbtest::workbookParts("<sheetData/>", "<fonts count=\"1\"><font/></fonts><cellXfs><xf fontId=\"1\"/></cellXfs>")),
         "字体（编号 1）"},
        {"border index at the count",
         wbtest::zipOf(wbtest::workbookParts("<sheetData/>", "<borders count=\"1\"><border/></borders><cellXfs><xf borderId=\"1\"/></cellXfs>")),
         "边框（编号 1）"},
        {"unknown cell type", withSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"x\"/></row></sheetData>"), "类型 x 未知"},
        {"style index out of range",
         wbtest::zipOf(wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" s=\"99\"/></row></sheetData>", kStyles)),
         "样式编号 99"},
        {"font index out of range",
         wbtest::zipOf(wbtest::workbookParts("<sheetData/>", "<fonts count=\"1\"><font/></fonts><cellXfs><xf fontId=\"3\"/></cellXfs>")),
         "字体"},
        {"huge dimension claim", withSheet("<dimension ref=\"A1:XFE1048577\"/><sheetData/>"), "超出"},
        {"row past the grid", withSheet("<sheetData><row r=\"1048577\"/></sheetData>"), "行号"},
        {"column past the grid", withSheet("<sheetData><row r=\"1\"><c r=\"XFE1\"/></row></sheetData>"), "XFE1"},
        {"cell in another row", withSheet("<sheetData><row r=\"1\"><c r=\"A2\"/></row></sheetData>"), "A2"},
        {"overlapping merges", withSheet("<sheetData/><mergeCells><mergeCell ref=\"A1:B3\"/><mergeCell ref=\"B2:C4\"/></mergeCells>"), "重叠"},
        {"inverted merge", withSheet("<sheetData/><mergeCells><mergeCell ref=\"C3:A1\"/></mergeCells>"), "颠倒"},
        {"overlapping columns", withSheet("<cols><col min=\"1\" max=\"5\"/><col min=\"3\" max=\"3\"/></cols><sheetData/>"), "不止一次"},
        {"bad number", withSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row></sheetData>"), "数值"},
        {"bad XML", withSheet("<sheetData><row></sheetData>"), "不是有效的 XML"},
        // Each open element is kept until its end: nesting is bounded, so a
        // part of nothing but start tags cannot grow the reader with its size.
        {"elements nested too deep", withSheet("<sheetData><row r=\"1\">" + QByteArray("<x>").repeated(300)),
         "元素嵌套多于 256 层，超出了读取上限"},
        {"entity expansion", wbtest::zipOf(laughParts), "含有文档类型声明"},
        {"damaged data", corrupt, "损坏"},
        {"compression bomb", bomb, "超过上限"},
        {"compression ratio", wbtest::zipOf(ratioParts), "压缩比"},
        {"styles past the bound of a part read whole", wbtest::zipOf(bigStyles), "超过整体读取的部件的上限 16777216"},
    };
    for (const Case &c : cases) {
        QElapsedTimer t;
        t.start();
        const QString why = refusal(c.bytes);
        EXPECT_TRUE(why.startsWith(QStringLiteral("321 "))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
        EXPECT_LT(t.elapsed(), 5000) << c.what;
    }
}

TEST(WorkbookRead, MutatedWorkbooksAreReadOrRefusedNeverWorse)
{
    const wbtest::TestDir dir;
    // Two seeds: the bill template and the workbook of hostile texts, whose
    // escapes the damage cuts and splices.
    struct Seed {
        QByteArray bytes;
        Parts parts;
    };
    std::vector<Seed> seeds;
    for (const auto &[name, book] : {std::pair{"good.xlsx", wbtest::templateWorkbook()}, std::pair{"hostile.xlsx", wbtest::hostileWorkbook()}}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        book.save(path);
        seeds.push_back({qebtest::fileBytes(path), wbtest::partsOf(qebtest::fileBytes(path))});
        ASSERT_FALSE(seeds.back().parts.empty());
    }
    const QString program = QString::fromLocal8Bit(qgetenv("QEB_PROGRAM_DIR")) + QStringLiteral("/qeb_workbook_fuzz");
    QRandomGenerator rng(20240530);
    int read = 0, refused = 0;
    for (int i = 0; i < 400; ++i) {
        const QByteArray &good = seeds[size_t(i / 2) % seeds.size()].bytes;
        const Parts &parts = seeds[size_t(i / 2) % seeds.size()].parts;
        QByteArray bytes;
        if (i % 2 == 0) {
            // Raw damage to the zip: flipped bytes or a cut.
            bytes = good;
            if (i % 8 == 0) {
                bytes.truncate(rng.bounded(qsizetype(bytes.size())));
            } else {
                for (int k = 0; k < 1 + i % 5; ++k) bytes[rng.bounded(qsizetype(bytes.size()))] ^= char(1 + rng.bounded(255));
            }
        } else {
            // Damage inside one part's XML, resealed so the parsers see it.
            Parts p = parts;
            auto &target = p[size_t(rng.bounded(qsizetype(p.size())))].second;
            if (target.isEmpty()) continue;
            for (int k = 0; k < 1 + i % 4; ++k) {
                const qsizetype at = rng.bounded(target.size());
                switch (rng.bounded(4)) {
                case 0: target[at] = "<>\"=/0123456789-"[rng.bounded(16)]; break;
                case 1: target.remove(at, 1 + rng.bounded(8)); break;
                case 2: target.insert(at, "99999999"); break;
                default: target.insert(at, target.mid(rng.bounded(target.size()), 40)); break;
                }
            }
            bytes = wbtest::zipOf(p);
        }
        int outcome = 0;
        try {
            const Workbook book = Workbook::fromBytes(bytes);
            const Worksheet &s = book.firstWorksheet();
            const Area used = s.usedRange();
            for (int r = used.row; r <= std::min(used.lastRow(), used.row + 100); ++r)
                for (int c = used.column; c <= std::min(used.lastColumn(), used.column + 30); ++c) {
                    (void)s.format(r, c);
                    (void)s.mergeArea(r, c);
                }
            ++read;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 321) << "case " << i;
            ++refused;
            outcome = 1;
        }
        // Every tenth case also goes through the fuzz entry point, which must
        // come to the same verdict.
        if (i % 10 == 1 && !qgetenv("QEB_PROGRAM_DIR").isEmpty()) {
            const QString file = dir.filePath(QStringLiteral("m%1.xlsx").arg(i));
            ASSERT_TRUE(qebtest::writeFileBytes(file, bytes));
            QProcess fuzz;
            fuzz.start(program, {file});
            ASSERT_TRUE(fuzz.waitForFinished(60000)) << "case " << i;
            EXPECT_EQ(fuzz.exitStatus(), QProcess::NormalExit) << "case " << i;
            EXPECT_EQ(fuzz.exitCode(), outcome) << "case " << i << fuzz.readAllStandardOutput().toStdString();
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(WorkbookRead, FuzzEntryPointReportsReadAndRefused)
{
    const QByteArray programDir = qgetenv("QEB_PROGRAM_DIR");
    if (programDir.isEmpty()) GTEST_SKIP() << "QEB_PROGRAM_DIR not set";
    const wbtest::TestDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
    wbtest::templateWorkbook().save(good);
    ASSERT_TRUE(qebtest::writeFileBytes(bad, qebtest::fileBytes(good).left(300)));
    const QString program = QString::fromLocal8Bit(programDir) + QStringLiteral("/qeb_workbook_fuzz");
    EXPECT_EQ(QProcess::execute(program, {good}), 0);
    EXPECT_EQ(QProcess::execute(program, {bad}), 1);
    // Standard input as well.
    QProcess p;
    p.setStandardInputFile(good);
    p.start(program, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

// A workbook of 1.5 MB whose sheet part is 256 MiB of empty cells, 4,082
// rows of 16,384, packed under the reader's compression bound: the reader
// once held the whole part as a document and a cell for each <c/> (7 GB).
// Read in a child process, it is refused by the bound on cells within a
// small, fixed memory and in moments, and a sheet of empty cells under that
// bound reads as the empty sheet it is, its rows and cells not kept.
TEST(WorkbookRead, EmptyCellBombIsRefusedWithinASmallProcess)
{
    const wbtest::TestDir dir;
    const QString bomb = dir.filePath(QStringLiteral("empty-cells.xlsx"));
    const qint64 part = wbtest::writeEmptyCellWorkbook(bomb, 4082, kMaxColumns, 86);
    ASSERT_GT(part, 255ll << 20);
    ASSERT_LE(quint64(part), workbook::XlsxReader::kMaxPartBytes);
    const qint64 packed = QFileInfo(bomb).size();
    const double ratio = double(part) / double(packed);
    std::printf("empty-cell workbook: %lld bytes, sheet part %lld bytes, %.0f : 1\n", (long long)packed,
                (long long)part, ratio);
    ASSERT_LT(ratio, workbook::XlsxReader::kMaxRatio) << "the bytes alone must not refuse it";

    const qebtest::ChildRun r = qebtest::runChild(
        QString::fromLocal8Bit(qgetenv("QEB_PROGRAM_DIR")) + QStringLiteral("/qeb_workbook_fuzz"), {bomb},
        dir.filePath(QStringLiteral("fuzz.out")), 120);
    std::printf("qeb_workbook_fuzz: exit %d in %lld ms, peak %ld KiB (the child's rusage %ld KiB, this test at the "
                "fork: %ld KiB)\n",
                r.exitCode, r.millis, r.peakKiB, r.rusageKiB, r.parentKiB);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("单元格多于 2097152 个，超出了读取上限"), std::string::npos) << r.output;
    EXPECT_LT(r.peakKiB, (qebtest::kAddressSanitizer ? 400 : 64) * 1024) << r.output;

    // Under the bound: 120 rows of 16,384 empty cells read as an empty sheet.
    const QString small = dir.filePath(QStringLiteral("fewer.xlsx"));
    ASSERT_GT(wbtest::writeEmptyCellWorkbook(small, 120, kMaxColumns, 16), 0);
    const Workbook book = Workbook::open(small);
    EXPECT_TRUE(book.firstWorksheet().rows().empty());
    EXPECT_EQ(book.firstWorksheet().usedRange(), (Area{}));
}

// Parts the reader keeps little of, each filled with empty elements to just
// under the bound on such parts: the styles; the workbook and the styles; the
// workbook and a comments part beside a sheet at the bounds on cells and on
// shared strings, every cell its own string. Held whole as documents, each
// until the end of the read, they cost 448 MB, 885 MB and 1.1 GB; read as
// they inflate, what the sheet keeps is all they cost. Each is read in a
// child process.
TEST(WorkbookRead, FilledSmallPartsAreReadWithinABoundedProcess)
{
    constexpr qsizetype kWhole = qsizetype(XlsxReader::kMaxWholePartBytes);
    const struct {
        const char *name;
        wbtest::BulkyParts parts;
        int filled;        // parts filled to the bound
        const char *read;  // what the entry point reports
    } cases[] = {
        {"styles", {.partBytes = kWhole, .styles = true}, 1, "read: 1 x 1"},
        {"workbook-styles", {.partBytes = kWhole, .workbook = true, .styles = true}, 2, "read: 1 x 1"},
        {"workbook-comments-cells",
         {.partBytes = kWhole, .workbook = true, .comments = true, .rows = 128, .cellsPerRow = kMaxColumns},
         2, "read: 128 x 16384"},
    };
    static_assert(128 * kMaxColumns == XlsxReader::kMaxCellElements &&
                  XlsxReader::kMaxCellElements == XlsxReader::kMaxSharedStrings);
    const wbtest::TestDir dir;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".xlsx"));
        {
            const Parts parts = wbtest::bulkyPartsWorkbook(k.parts);
            EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                                    [&](const auto &p) { return p.second.size() > kWhole - 5 && p.second.size() <= kWhole; }),
                      k.filled);
            const QByteArray zip = wbtest::zipOf(parts);
            const double ratio = wbtest::highestRatio(zip, quint64(1) << 20);
            std::printf("%s: %lld bytes, highest ratio %.0f : 1\n", k.name, (long long)zip.size(), ratio);
            ASSERT_LT(ratio, XlsxReader::kMaxRatio) << "the bytes alone must not refuse it";
            ASSERT_TRUE(qebtest::writeFileBytes(file, zip));
        }
        const qebtest::ChildRun r = qebtest::runChild(
            QString::fromLocal8Bit(qgetenv("QEB_PROGRAM_DIR")) + QStringLiteral("/qeb_workbook_fuzz"), {file},
            file + QStringLiteral(".out"), 120);
        std::printf("%s: qeb_workbook_fuzz exit %d in %lld ms, peak %ld KiB\n", k.name, r.exitCode, r.millis,
                    r.peakKiB);
        ASSERT_TRUE(r.finished) << r.output;
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(k.read), std::string::npos) << r.output;
        // The address sanitizer's debug build reads some ten times slower,
        // its shadow memory and quarantine hold some hundreds of megabytes.
        // Read alone it takes a few seconds; the bound leaves room for a
        // machine busy with other tests, far below the minutes of a reader
        // that held the parts whole.
        EXPECT_LT(r.millis, qebtest::kAddressSanitizer ? 90000 : 30000) << r.output;
        EXPECT_LT(r.peakKiB, (qebtest::kAddressSanitizer ? 1024 : 400) * 1024) << r.output;
    }
}

// The sheet and the shared strings are read as they inflate: what an XML
// writer may put around the cells reads as the document reader read it (a
// byte order mark, declarations, comments, CDATA, character references,
// prefixed names), and a token cut across the
// reader's chunks reads whole.
TEST(WorkbookRead, StreamedPartsReadWhatXmlAllows)
{
    const QByteArray filler(300 * 1024, ' ');  // the next cell starts past the first chunk
    const QByteArray sheet =
        "<!-- written by hand --><sheetData><?pi here?><row r=\"1\">"
        "<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<a&b>]]></t></is></c><!-- between -->"
        "<c r=\"B1\" t='inlineStr'><is><t>&#x4E2D;&#25991;&lt;&amp;</t></is></c>" +
        filler +
        "<c r=\"C1\" t=\"s\"><v>1</v></c>"
        "<x:c r=\"D1\" t=\"s\" xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:v>0</x:v></x:c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><t>a\r\nb</t></is></c>"
        "</row></sheetData>";
    Parts parts = wbtest::workbookParts(sheet, QByteArray(), "<si><t>甲</t></si><si><r><t>乙</t></r><rPh><t>yi</t></rPh></si>");
    for (auto &[name, bytes] : parts)
        if (name == QLatin1String("xl/worksheets/sheet1.xml") || name == QLatin1String("xl/sharedStrings.xml"))
            bytes.prepend("\xEF\xBB\xBF");
    const Worksheet s = Workbook::fromBytes(wbtest::zipOf(parts)).firstWorksheet();
    EXPECT_EQ(s.value(1, 1), QStringLiteral("<a&b>"));
    EXPECT_EQ(s.value(1, 2), QStringLiteral("中文<&"));
    EXPECT_EQ(s.value(1, 3), QStringLiteral("乙"));
    EXPECT_EQ(s.value(1, 4), QStringLiteral("甲"));
    EXPECT_EQ(s.value(1, 5), QStringLiteral("a\nb"));

    // Broken nesting and text after the root are no XML.
    for (const QByteArray &bad : {QByteArray("<sheetData><row></sheetData>"), QByteArray("<sheetData/></worksheet>x<worksheet>")})
        EXPECT_TRUE(refusal(wbtest::zipOf(wbtest::workbookParts(bad))).contains(QStringLiteral("不是有效的 XML")));
}

// A namespace costs its bytes once: one declared on the sheet's root and then
// named by every row, by thousands of skipped tags or by one tag's thousands
// of attributes once took gigabytes and minutes, as each prefixed name wrote
// it out again. A name past the bound is refused where it is declared; one
// at the bound reads, in a small process and in moments.
TEST(WorkbookRead, PrefixedNamesCostTheirNamespaceOnce)
{
    const wbtest::TestDir dir;
    for (const wbtest::PrefixedNames &k : wbtest::prefixedNamesCases(qsizetype(XmlPull::kMaxNamespaceUri))) {
        SCOPED_TRACE(k.name);
        const QString file = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".xlsx"));
        const QByteArray zip = wbtest::prefixedNamesWorkbook(k);
        ASSERT_TRUE(qebtest::writeFileBytes(file, zip));
        const qebtest::ChildRun r = qebtest::runChild(
            QString::fromLocal8Bit(qgetenv("QEB_PROGRAM_DIR")) + QStringLiteral("/qeb_workbook_fuzz"), {file},
            file + QStringLiteral(".out"), 60);
        std::printf("%s (%lld bytes): qeb_workbook_fuzz exit %d in %lld ms, peak %ld KiB\n", k.name,
                    (long long)zip.size(), r.exitCode, r.millis, r.peakKiB);
        ASSERT_TRUE(r.finished) << r.output;
        if (k.uriBytes > qsizetype(XmlPull::kMaxNamespaceUri)) {
            EXPECT_EQ(r.exitCode, 1) << r.output;
            EXPECT_NE(r.output.find("部件 xl/worksheets/sheet1.xml 第 1 行第 22 列：命名空间的名称长于 1024 字节"),
                      std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.output;
        }
        EXPECT_LT(r.millis, qebtest::kAddressSanitizer ? 10000 : 2000) << r.output;
        EXPECT_LT(r.peakKiB, (qebtest::kAddressSanitizer ? 600 : 200) * 1024) << r.output;
    }
}

// What no bound of a single feature counts is held by the parser's memory
// budget: names never repeated (expat keeps each it meets) and prefixes of
// megabytes declared again and again once took gigabytes and many seconds.
// Each is refused with its part, in a small process and in moments.
TEST(WorkbookRead, NamesThatVaryAreHeldByOneBudget)
{
    const wbtest::TestDir dir;
    for (const wbtest::HostileNames &k : wbtest::hostileNamesCases()) {
        SCOPED_TRACE(k.name);
        const QString file = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".xlsx"));
        QElapsedTimer made;
        made.start();
        const qint64 part = wbtest::writeStreamedSheetWorkbook(file, k.piece, 1);
        ASSERT_GT(part, 0);
        const qebtest::ChildRun r = qebtest::runChild(
            QString::fromLocal8Bit(qgetenv("QEB_PROGRAM_DIR")) + QStringLiteral("/qeb_workbook_fuzz"), {file},
            file + QStringLiteral(".out"), 60);
        std::printf("%s (part %lld bytes, file %lld bytes, made in %lld ms): qeb_workbook_fuzz exit %d in %lld ms "
                    "(%lld ms of processor time), peak %ld KiB\n",
                    k.name, (long long)part, (long long)QFileInfo(file).size(), made.elapsed(), r.exitCode, r.millis,
                    r.cpuMillis, r.peakKiB);
        ASSERT_TRUE(r.finished) << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("部件 xl/worksheets/sheet1.xml 第 1 行"), std::string::npos) << r.output;
        // Processor time, as a machine busy with other tests stretches the
        // wall clock's; the budget's refusal takes under a second of it.
        EXPECT_LT(r.cpuMillis, qebtest::kAddressSanitizer ? 10000 : 2000) << r.output;
        EXPECT_LT(r.peakKiB, (qebtest::kAddressSanitizer ? 600 : 200) * 1024) << r.output;
    }
}

// Prefixes an input chooses so that a hashed table would put them all in one
// bucket cost what ordinary ones do: a sheet naming 1,020 of them over 16
// MiB took eight times the processor time of one naming ordinary prefixes
// when the reader kept them in such a table. bench/workbook_names_bench
// gives the figures at larger sizes.
TEST(WorkbookRead, PrefixesChosenToCollideCostWhatOthersDo)
{
    const wbtest::TestDir dir;
    const qint64 bytes = qint64(16) << 20;
    long long cpu[2] = {0, 0};
    for (int colliding = 0; colliding < 2; ++colliding) {
        const char *name = colliding ? "prefixes-of-one-bucket" : "ordinary-prefixes";
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".xlsx"));
        const std::vector<QByteArray> prefixes =
            colliding ? wbtest::prefixesOfOneBucket(1020) : wbtest::ordinaryPrefixes(1020);
        ASSERT_GT(wbtest::writeStreamedSheetWorkbook(file, wbtest::prefixedElements(prefixes, bytes), 1), bytes);
        const qebtest::ChildRun r = qebtest::runChild(
            QString::fromLocal8Bit(qgetenv("QEB_PROGRAM_DIR")) + QStringLiteral("/qeb_workbook_fuzz"), {file},
            file + QStringLiteral(".out"), 120);
        std::printf("%s: qeb_workbook_fuzz exit %d in %lld ms (%lld ms of processor time), peak %ld KiB\n", name,
                    r.exitCode, r.millis, r.cpuMillis, r.peakKiB);
        ASSERT_TRUE(r.finished) << r.output;
        EXPECT_EQ(r.exitCode, 0) << r.output;
        cpu[colliding] = r.cpuMillis;
    }
    EXPECT_LT(cpu[1], 2 * cpu[0] + 300);
}
