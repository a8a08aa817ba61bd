// The XML of the streamed parts as a standard parser reads it: references in
// linear time, UTF-16 parts, names by namespace, ill-formed parts refused with
// their place, every token read whole wherever the chunks cut it, and the
// bounds of what a sheet makes, each at the bound and one past.
#include "ZipParts.h"
#include "platform/testing/Sanitizer.h"
#include "platform/vb/Error.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsxReader.h"
#include "platform/workbook/XmlPull.h"
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

using namespace workbook;
using wbtest::Parts;

namespace {

const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// "321 <description>" of a refused workbook, "" for one that reads.
QString refusalOf(const QByteArray &bytes, const XlsxReader::Limits &limits = {})
{
    try {
        XlsxReader::read(bytes, QStringLiteral("t.xlsx"), limits);
    } catch (const vb::Error &e) {
        return QString::number(e.number()) + u' ' + e.description();
    }
    return QString();
}

// Stored, not packed: the large parts here repeat a byte or two, which
// packed would pass the reader's bound on the compression ratio.
QByteArray xmlBook(const QByteArray &sheetData, const QByteArray &strings = QByteArray())
{
    return wbtest::zipOf(wbtest::workbookParts(sheetData, QByteArray(), strings), true);
}

// A workbook whose sheet part is exactly these bytes.
QByteArray bookWithSheetPart(const QByteArray &sheetPart, const QByteArray &strings = QByteArray())
{
    Parts parts = wbtest::workbookParts("", QByteArray(), strings);
    wbtest::setPart(parts, kSheetPart, sheetPart);
    return wbtest::zipOf(parts, true);
}

Worksheet readSheet(const QByteArray &bytes, const XlsxReader::Limits &limits = {})
{
    return XlsxReader::read(bytes, QStringLiteral("t.xlsx"), limits).firstWorksheet();
}

QByteArray utf16Of(const QString &text, bool bigEndian, bool mark)
{
    QByteArray out;
    if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

long slack(long ms) { return qebtest::kAddressSanitizer ? ms * 5 : ms; }

}  // namespace

// A text or an attribute full of '&' once cost time quadratic in its length
// (each '&' looked for its ';' up to the end): 5.8 s for a megabyte, minutes
// for four in an attribute. Both are refused as not well-formed at once, and
// a text of references reads in time linear in their count.
TEST(WorkbookXml, AmpersandsAndReferencesCostLinearTime)
{
    const QByteArray text = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(1000000, '&') +
                            "</t></is></c></row></sheetData>";
    const QByteArray attribute = "<sheetData><row r=\"1\"><c r=\"A1\" x=\"" + QByteArray(4190000, '&') + "\"/></row></sheetData>";
    for (const QByteArray &sheet : {text, attribute}) {
        QElapsedTimer t;
        t.start();
        const QString why = refusalOf(xmlBook(sheet));
        EXPECT_TRUE(why.startsWith(QStringLiteral("321 "))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("部件 xl/worksheets/sheet1.xml 第 1 行第 "))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("不是有效的 XML"))) << why.toStdString();
        EXPECT_LT(t.elapsed(), slack(1000)) << why.toStdString();
    }
    for (const int count : {1 << 20, 4 << 20}) {
        const QByteArray strings = "<si><t>" + QByteArray("&amp;").repeated(count) + "</t></si>";
        const QByteArray book = xmlBook("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>", strings);
        QElapsedTimer t;
        t.start();
        const Worksheet s = readSheet(book);
        std::printf("a text of %d references read in %lld ms\n", count, (long long)t.elapsed());
        EXPECT_EQ(s.value(1, 1), QString(count, u'&'));
    }
}

// The package format allows parts in UTF-8 and UTF-16; a UTF-16 part is known
// by its byte order mark or by its declaration alone, either byte order.
TEST(WorkbookXml, Utf16PartsRead)
{
    const QString sheet = QStringLiteral("<worksheet ") + QString::fromLatin1(kNs) +
                          QStringLiteral("><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                         "<c r=\"B1\"><v>42</v></c></row></sheetData></worksheet>");
    const QString strings = QStringLiteral("<sst ") + QString::fromLatin1(kNs) + QStringLiteral("><si><t>中文</t></si></sst>");
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    for (const bool bigEndian : {false, true})
        for (const bool mark : {true, false}) {
            Parts parts = wbtest::workbookParts("", QByteArray(), "");
            wbtest::setPart(parts, kSheetPart, utf16Of(declaration + sheet, bigEndian, mark));
            wbtest::setPart(parts, QStringLiteral("xl/sharedStrings.xml"), utf16Of(declaration + strings, bigEndian, mark));
            const Worksheet s = readSheet(wbtest::zipOf(parts));
            EXPECT_EQ(s.value(1, 1), QStringLiteral("中文")) << bigEndian << mark;
            EXPECT_EQ(s.value(1, 2), QStringLiteral("42")) << bigEndian << mark;
        }
}

// Names are the namespace's: a declaration is no attribute, a prefix of
// another namespace is another name, and a reference may have any number of
// leading zeros.
TEST(WorkbookXml, NamesByNamespaceAndReferencesAsXmlWritesThem)
{
    const QByteArray sheet =
        "<sheetData>"
        "<row xmlns:r=\"urn:x\" r=\"1\">"
        "<c r=\"&#00000000065;1\" t=\"inlineStr\"><is><t>&#00000000065;&#x00000042;</t></is></c>"
        "<foo:c xmlns:foo=\"urn:foo\" r=\"C1\" t=\"inlineStr\"><foo:is><foo:t>no cell</foo:t></foo:is></foo:c>"
        // Another namespace's r and t are not the cell's.
        "<c xmlns:foo=\"urn:foo\" r=\"D1\" foo:r=\"E1\" foo:t=\"s\"><v>7</v></c>"
        "</row></sheetData>";
    const Worksheet s = readSheet(xmlBook(sheet));
    EXPECT_EQ(s.value(1, 1), QStringLiteral("AB"));
    EXPECT_EQ(s.kind(1, 3), ValueKind::Empty);
    EXPECT_EQ(s.value(1, 4), QStringLiteral("7"));
    EXPECT_EQ(s.kind(1, 4), ValueKind::Number);
    EXPECT_EQ(s.usedRange(), (Area{1, 1, 1, 4}));
}

// What no reader a user has takes is refused, naming the part and where in it.
TEST(WorkbookXml, IllFormedPartsAreRefusedWithThePlace)
{
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData><row r=\"1\">";
    const QByteArray tail = "</row></sheetData></worksheet>";
    auto cell = [&](const QByteArray &inner) { return head + "<c r=\"A1\" t=\"inlineStr\"><is><t>" + inner + "</t></is></c>" + tail; };
    struct Case {
        const char *what;
        QByteArray part;
        const char *reason;
    } cases[] = {
        {"invalid UTF-8", cell("a\xFF" "b"), "不是有效的 XML"},
        {"a NUL", cell(QByteArray("a\0b", 3)), "不是有效的 XML"},
        {"a bare &", cell("a & b"), "不是有效的 XML"},
        {"an undeclared entity", cell("&unknown;"), "不是有效的 XML"},
        {"< in an attribute", head + "<c r=\"A<1\"/>" + tail, "不是有效的 XML"},
        {"a duplicate attribute", head + "<c r=\"A1\" r=\"A1\"/>" + tail, "不是有效的 XML"},
        {"the same attribute by two prefixes", head + "<c xmlns:a=\"urn:a\" xmlns:b=\"urn:a\" a:x=\"1\" b:x=\"2\"/>" + tail,
         "不是有效的 XML"},
        {"an unbound prefix", head + "<x:c/>" + tail, "不是有效的 XML"},
        {"a document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet " + kNs + "/>",
         "含有文档类型声明"},
        {"the end inside an open element", head + "<c r=\"A1\"><v>1</v>", "不是有效的 XML"},
        {"an undeclared prefix", head + "<c xmlns:a=\"\"/>" + tail, "不是有效的 XML"},
        {"a name with two colons", head + "<c xmlns:a=\"urn:a\" a:b:c=\"1\"/>" + tail, "不是有效的 XML"},
        {"a namespace name past its bound", head + "<c xmlns:a=\"" + QByteArray(1025, 'u') + "\"/>" + tail,
         "命名空间的名称长于 1024 字节"},
        {"mismatched tags", head + "</sheetData>" + tail, "不是有效的 XML"},
    };
    for (const Case &c : cases) {
        const QString why = refusalOf(bookWithSheetPart(c.part));
        EXPECT_TRUE(why.startsWith(QStringLiteral("321 "))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("部件 xl/worksheets/sheet1.xml 第 1 行第 "))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
    }
}

// Values other readers take: an index or a number with blanks around it, a
// number too small for a double (0), markup characters inside attribute
// values. A number too large for one is no number.
TEST(WorkbookXml, ValuesAsOtherReadersTakeThem)
{
    const QByteArray sheet = "<sheetData><row r=\"1\" x=\"a>b/c\">"
                             "<c r=\"A1\" t=\"s\"><v> 1 </v></c>"
                             "<c r=\"B1\" t=\"s\">\n  <v>\n    0\n  </v>\n</c>"
                             "<c r=\"C1\"><v>1e-400</v></c><c r=\"D1\"><v>-0.0000000001e-330</v></c>"
                             "<c r=\"E1\" t=\"inlineStr\" y=\"/>\" z='\"&gt;'><is><t>x</t></is></c>"
                             "<c r=\"F1\" s=\" 0 \"><v>2.5</v></c>"
                             "</row></sheetData>";
    const Worksheet s = readSheet(xmlBook(sheet, "<si><t>甲</t></si><si><t>乙</t></si>"));
    const QStringList values = {s.value(1, 1), s.value(1, 2), s.value(1, 3), s.value(1, 4), s.value(1, 5), s.value(1, 6)};
    EXPECT_EQ(values, (QStringList{"乙", "甲", "0", "0", "x", "2.5"}));
    const QString why = refusalOf(xmlBook("<sheetData><row r=\"1\"><c r=\"A1\"><v>1e400</v></c></row></sheetData>"));
    EXPECT_TRUE(why.contains(QStringLiteral("单元格 A1 的数值 1e400 无效"))) << why.toStdString();
}

// Every token reads whole wherever a chunk of the inflated part ends inside
// it: each kind placed so that the chunk's end falls at each of its bytes.
TEST(WorkbookXml, TokensCutByTheChunksReadWhole)
{
    struct Kind {
        const char *what;
        QByteArray cell;  // A1's element, the token to cut at its start
        QString value;
    } kinds[] = {
        {"a start tag and its attributes", "<c r=\"A1\" t=\"inlineStr\" x=\"中文&amp;\"><is><t>v</t></is></c>", "v"},
        {"an empty element", "<c r=\"A1\" s=\"0\"  /><c r=\"B1\" t=\"inlineStr\"><is><t>v</t></is></c>", "v"},
        {"an end tag", "<c r=\"A1\" t=\"inlineStr\"><is><t>v</t       ></is></c>", "v"},
        {"a character reference", "<c r=\"A1\" t=\"inlineStr\"><is><t>&#x4E2D;&#25991;</t></is></c>", "中文"},
        {"an entity", "<c r=\"A1\" t=\"inlineStr\"><is><t>&amp;&lt;&quot;</t></is></c>", "&<\""},
        {"characters of four bytes", "<c r=\"A1\" t=\"inlineStr\"><is><t>\xF0\xA0\x80\x80\xF0\xA0\x80\x81</t></is></c>",
         QStringLiteral("\U00020000\U00020001")},
        {"CDATA", "<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<a&b>]]></t></is></c>", "<a&b>"},
        {"a comment", "<!-- 注释 --><c r=\"A1\" t=\"inlineStr\"><is><t>a<!--x-->b</t></is></c>", "ab"},
        {"a processing instruction", "<?pi 指令?><c r=\"A1\" t=\"inlineStr\"><is><t>v</t></is></c>", "v"},
    };
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData><row r=\"1\">";
    const QByteArray tail = "</row></sheetData></worksheet>";
    const int chunk = int(XmlPull::kChunk);
    for (const Kind &k : kinds) {
        for (int cut = 0; cut <= k.cell.size(); ++cut) {
            // Blanks between the elements put the chunk's end `cut` bytes
            // into the cell.
            const QByteArray part = head + QByteArray(chunk - int(head.size()) - cut, ' ') + k.cell + tail;
            ASSERT_EQ(part.indexOf(k.cell), chunk - cut);
            const Worksheet s = readSheet(bookWithSheetPart(part));
            const int column = k.cell.contains("B1") ? 2 : 1;
            EXPECT_EQ(s.value(1, column), k.value) << k.what << ", cut after " << cut << " bytes";
        }
    }
    // A UTF-16 part whose surrogate pairs and tags the chunks cut.
    const QString text = QStringLiteral("\U00020000\U00020001");
    const QString sheet = QStringLiteral("<worksheet ") + QString::fromLatin1(kNs) + QStringLiteral("><sheetData><row r=\"1\">");
    const QString open = QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>");
    for (int cut = 0; cut < 8; cut += 2) {
        // After the mark, two bytes a unit: the chunk ends `cut` bytes into
        // the two pairs.
        const int pad = (chunk - cut - 2) / 2 - int(sheet.size() + open.size());
        const QString part = sheet + QString(pad, u' ') + open + text + QStringLiteral("</t></is></c></row></sheetData></worksheet>");
        ASSERT_EQ(2 + 2 * part.indexOf(text), chunk - cut);
        const Worksheet s = readSheet(bookWithSheetPart(utf16Of(part, false, true)));
        EXPECT_EQ(s.value(1, 1), text) << "UTF-16, cut " << cut;
    }
}

// The bounds of what a sheet makes, set small: each reads at the bound and is
// refused one past it, naming the bound. Cells and rows count as given, kept
// or not; the text counts every run of shared and inline strings.
TEST(WorkbookXml, BoundsHoldAtTheBoundAndOnePast)
{
    auto cells = [](int n) {
        QByteArray s = "<sheetData><row r=\"1\">";
        for (int i = 0; i < n; ++i) s += "<c/>";
        return s + "</row></sheetData>";
    };
    auto rows = [](int n) { return "<sheetData>" + QByteArray("<row/>").repeated(n) + "</sheetData>"; };
    auto strings = [](int n) {
        return xmlBook("<sheetData/>", "<si><t>x</t></si>" + QByteArray("<si><r><t>y</t></r></si>").repeated(n - 1));
    };
    auto merges = [](int n) {
        QByteArray s = "<sheetData/><mergeCells>";
        for (int i = 1; i <= n; ++i) s += "<mergeCell ref=\"A" + QByteArray::number(2 * i) + ":B" + QByteArray::number(2 * i) + "\"/>";
        return s + "</mergeCells>";
    };
    // Ten characters at the bound: five in a shared string of two runs, five
    // inline (中 counts one, 𠀀 two, then "xy"), the shared ones counted once
    // however many cells show them.
    auto text = [](const QByteArray &last) {
        return xmlBook("<sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c>"
                      "<c t=\"inlineStr\"><is><t>中\xF0\xA0\x80\x80" + last + "</t></is></c></row></sheetData>",
                      "<si><r><t>ab</t></r><r><t>cde</t></r><rPh><t>not counted</t></rPh></si>");
    };
    XlsxReader::Limits limits;
    limits.cellElements = 4;
    limits.rowElements = 3;
    limits.sharedStrings = 2;
    limits.mergedAreas = 2;
    limits.textUnits = 10;
    struct Case {
        const char *what;
        QByteArray atTheBound, onePast;
        const char *reason;
    } cases[] = {
        {"cells", xmlBook(cells(4)), xmlBook(cells(5)), "工作表的单元格多于 4 个，超出了读取上限"},
        {"rows", xmlBook(rows(3)), xmlBook(rows(4)), "工作表的行多于 3 个，超出了读取上限"},
        {"shared strings", strings(2), strings(3), "共享字符串多于 2 个，超出了读取上限"},
        {"merged areas", xmlBook(merges(2)), xmlBook(merges(3)), "合并区域多于 2 个，超出了读取上限"},
        {"text", text("xy"), text("xyz"), "工作簿的文字合计多于 10 个字符，超出了读取上限"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(refusalOf(c.atTheBound, limits), QString()) << c.what;
        const QString why = refusalOf(c.onePast, limits);
        EXPECT_TRUE(why.startsWith(QStringLiteral("321 "))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
    }
}

// A tag, a comment or an element's text of more than 4 MiB is refused by that
// bound, exactly and wherever the chunks cut it; one at the bound reads.
TEST(WorkbookXml, TheTokenBoundIsExact)
{
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData><row r=\"1\">";
    const QByteArray tail = "</row></sheetData></worksheet>";
    const int bound = int(XmlPull::kMaxToken), chunk = int(XmlPull::kChunk);
    auto tag = [&](int size, int start) {
        // <c r="A1" t="inlineStr" x="..."> of `size` bytes, starting at `start`.
        const QByteArray open = "<c r=\"A1\" t=\"inlineStr\" x=\"";
        return head + QByteArray(start - int(head.size()), ' ') + open + QByteArray(size - int(open.size()) - 2, 'a') + "\">" +
               "<is><t>v</t></is></c>" + tail;
    };
    auto comment = [&](int size) { return head + "<!--" + QByteArray(size - 7, 'a') + "-->" + tail; };
    auto text = [&](int size) {
        return head + "<c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(size, 'a') + "</t></is></c>" + tail;
    };
    struct Case {
        const char *what;
        QByteArray atTheBound, onePast;
    } cases[] = {
        // Placed so that the bound is passed in the chunk that ends the tag,
        // and so that it is passed chunks before the end.
        {"a tag ending in the chunk that passes the bound", tag(bound, chunk), tag(bound + 1, chunk)},
        {"a tag passing the bound chunks before its end", tag(bound, chunk + 100), tag(bound + 1, chunk - 1)},
        {"a comment", comment(bound), comment(bound + 1)},
        {"an element's text", text(bound), text(bound + 1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(refusalOf(bookWithSheetPart(c.atTheBound)), QString()) << c.what;
        const QString why = refusalOf(bookWithSheetPart(c.onePast));
        EXPECT_TRUE(why.contains(QStringLiteral("单个标记或文字长于 4194304 字节，超出了读取上限"))) << c.what << ": " << why.toStdString();
    }
}

// The package's own relationships name its main part, whatever its name, and
// are read like every other part: ill-formed, or with a document type
// declaration, they are refused by name.
TEST(WorkbookXml, ThePackagesOwnRelationshipsAreRead)
{
    const QString rels = QStringLiteral("_rels/.rels");
    const QByteArray head = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const QByteArray toBook = "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                              "officeDocument\" Target=\"xl/book.xml\"/></Relationships>";
    auto renamed = [&](const QByteArray &relsPart) {
        Parts parts = wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData>");
        for (auto &[name, bytes] : parts) {
            if (name == QLatin1String("xl/workbook.xml")) name = QStringLiteral("xl/book.xml");
            if (name == QLatin1String("xl/_rels/workbook.xml.rels")) name = QStringLiteral("xl/_rels/book.xml.rels");
        }
        wbtest::setPart(parts, rels, relsPart);
        return wbtest::zipOf(parts);
    };
    EXPECT_EQ(readSheet(renamed(head + toBook)).value(1, 1), QStringLiteral("42"));
    // An absolute target names the same part.
    QByteArray absolute = head + toBook;
    absolute.replace("Target=\"xl/book.xml\"", "Target=\"/xl/book.xml\"");
    EXPECT_EQ(readSheet(renamed(absolute)).value(1, 1), QStringLiteral("42"));

    struct Case {
        const char *what;
        QByteArray part;
        const char *reason;
    } cases[] = {
        {"ill-formed", head + toBook.left(40), "部件 _rels/.rels 第 1 行第 "},
        {"a document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE Relationships>" + head.mid(21) + toBook,
         "含有文档类型声明"},
        {"the strict variant's relationship",
         head + "<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\" "
                "Target=\"xl/book.xml\"/></Relationships>",
         "严格"},
    };
    for (const Case &c : cases) {
        const QString why = refusalOf(renamed(c.part));
        EXPECT_TRUE(why.startsWith(QStringLiteral("321 "))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("_rels/.rels")) || why.contains(QStringLiteral("严格"))) << c.what;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
    }
}

// A refusal raised for an element names the byte where that element starts,
// also when it is raised after the element's children are read.
TEST(WorkbookXml, RefusalsNameWhereTheirElementStarts)
{
    const QByteArray filler = [] {
        QByteArray rows;
        for (int r = 1; r < 50; ++r) rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        return rows;
    }();
    struct Case {
        const char *what;
        QByteArray row50;      // the 50th row
        QByteArray element;    // where the refused element starts in it
        const char *reason;
    } cases[] = {
        {"a bad number", "<row r=\"50\"><c r=\"A50\">\n <v>1,5</v>\n</c></row>", "<c r=\"A50\"", "单元格 A50 的数值 1,5 无效"},
        {"a bad Boolean", "<row r=\"50\"><c r=\"B50\" t=\"b\"><v>2</v></c></row>", "<c r=\"B50\"", "逻辑值 2 无效"},
        {"an unknown type", "<row r=\"50\"><c r=\"A50\" t=\"x\"><v>2</v></c></row>", "<c r=\"A50\"", "类型 x 未知"},
        {"a cell in another row", "<row r=\"50\"><c r=\"Z1\"/></row>", "<c r=\"Z1\"", "不在它所在的第 50 行"},
        {"a bad row number", "<row r=\"x\"><c/></row>", "<row r=\"x\"", "行号 x"},
        {"a bad merge", "<row r=\"50\"/></sheetData><mergeCells><mergeCell ref=\"A0\"/></mergeCells><sheetData>",
         "<mergeCell ", "合并区域 A0 无效"},
    };
    for (const Case &c : cases) {
        const QByteArray part = "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData>" + filler + c.row50 +
                                "</sheetData></worksheet>";
        const qsizetype at = part.indexOf(c.element);
        ASSERT_GT(at, 0) << c.what;
        const QString why = refusalOf(bookWithSheetPart(part));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("（部件 xl/worksheets/sheet1.xml 第 %1 字节处）").arg(at))) << c.what << ": " << why.toStdString();
    }
}

// A number is an optional sign, digits, an optional fraction and exponent,
// blanks around it allowed; one sign only.
TEST(WorkbookXml, NumbersHaveOneSign)
{
    struct Case {
        const char *text;
        const char *value;  // nullptr: refused
    } cases[] = {
        {"+1", "1"}, {"-1", "-1"}, {" -2.5e1 ", "-25"}, {"+.5", "0.5"},
        {"+-1", nullptr}, {"-+1", nullptr}, {"++1", nullptr}, {"--1", nullptr}, {"+-0", nullptr},
        {"+", nullptr}, {"1,5", nullptr}, {"1e400", nullptr}, {"1 2", nullptr}, {"inf", nullptr}, {"nan", nullptr},
    };
    for (const Case &c : cases) {
        const QByteArray book = xmlBook("<sheetData><row r=\"1\"><c r=\"A1\"><v>" + QByteArray(c.text) + "</v></c></row></sheetData>");
        const QString why = refusalOf(book);
        if (c.value) {
            EXPECT_EQ(why, QString()) << c.text;
            if (why.isEmpty()) {
                EXPECT_EQ(readSheet(book).value(1, 1), QString::fromLatin1(c.value)) << c.text;
            }
        } else {
            EXPECT_TRUE(why.contains(QStringLiteral("单元格 A1 的数值 %1 无效").arg(QString::fromLatin1(c.text)))) << c.text << ": " << why.toStdString();
        }
    }
}

// The workbook's relationship id is the relationships namespace's own: an id
// of another namespace on the same sheet is not it, in either order.
TEST(WorkbookXml, TheSheetsIdIsTheRelationshipsNamespaces)
{
    for (const QByteArray &sheet : {QByteArray("<sheet name=\"S\" o:id=\"rId9\" r:id=\"rId1\" sheetId=\"1\"/>"),
                                    QByteArray("<sheet name=\"S\" r:id=\"rId1\" o:id=\"rId9\" sheetId=\"1\"/>")}) {
        Parts parts = wbtest::workbookParts("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>");
        wbtest::setPart(parts, QStringLiteral("xl/workbook.xml"),
                        "<?xml version=\"1.0\"?><workbook " + kNs + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships\" xmlns:o=\"urn:other\"><sheets>" + sheet + "</sheets></workbook>");
        EXPECT_EQ(readSheet(wbtest::zipOf(parts)).value(1, 1), QStringLiteral("7")) << sheet.constData();
    }
}

// The shared strings are read on a thread of their own beside the sheet,
// each through a handle of its own on the package (one handle keeps one read
// position, and a handle read from another thread than its own is refused
// as a fault of the reader): both parts many chunks long and packed, read
// again and again, read the same.
TEST(WorkbookXml, SheetAndSharedStringsReadSideBySide)
{
    constexpr int kCells = 2000;
    // Comments of letters that pack badly, which the parser passes over in
    // moments: the package is read in many small pieces by both threads at
    // once.
    auto letters = [](quint32 seed) {
        QByteArray s;
        for (int i = 0; i < (2 << 20); ++i) {
            if (i % (1 << 20) == 0) s += i == 0 ? "<!--" : "--><!--";
            seed = seed * 1103515245u + 12345u;
            s += char('a' + (seed >> 16) % 26);
        }
        return s + "-->";
    };
    QByteArray sheet = "<sheetData>" + letters(1), strings = letters(2);
    for (int i = 0; i < kCells; ++i) {
        sheet += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) + "\" t=\"s\"><v>" +
                 QByteArray::number(kCells - 1 - i) + "</v></c></row>";
        strings += "<si><t>文字 " + QByteArray::number(i) + "</t></si>";
    }
    sheet += letters(3) + "</sheetData>";
    strings += letters(4);
    const QByteArray book = wbtest::zipOf(wbtest::workbookParts(sheet, QByteArray(), strings));
    for (int run = 0; run < 4; ++run) {
        const Worksheet s = readSheet(book);
        bool same = true;
        for (int i = 0; i < kCells && same; ++i)
            same = s.value(i + 1, 1) == QStringLiteral("文字 %1").arg(kCells - 1 - i);
        ASSERT_TRUE(same) << "run " << run;
    }
}

// The text bound is the workbook's, counted by both reading threads: its
// refusal is the same whichever part passes it first.
TEST(WorkbookXml, TheTextBoundNamesNoPart)
{
    QByteArray sheet = "<sheetData>", strings;
    for (int i = 0; i < 2000; ++i) {
        sheet += "<row><c t=\"inlineStr\"><is><t>" + QByteArray(100, 'a') + "</t></is></c></row>";
        strings += "<si><t>" + QByteArray(100, 'b') + "</t></si>";
    }
    sheet += "</sheetData>";
    const QByteArray book = xmlBook(sheet, strings);
    XlsxReader::Limits limits;
    limits.textUnits = 250000;
    QStringList seen;
    for (int run = 0; run < 10; ++run) seen << refusalOf(book, limits);
    seen.removeDuplicates();
    ASSERT_EQ(seen.size(), 1) << seen.join(u'\n').toStdString();
    EXPECT_EQ(seen.front(), QStringLiteral("321 无法读取工作簿 t.xlsx：工作簿的文字合计多于 250000 个字符，超出了读取上限"));
}

// Names and relationships as the package and namespace rules read them, in
// one table: which binding of a prefix holds where, which names no
// namespace-aware reader takes, and which relationship names the workbook.
// Each row's value is A1's, or a part of the refusal.
TEST(WorkbookXml, NamespacesAndRelationshipsAsTheRulesSay)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // A sheet whose first row is `row`; A1 an inline string "v" unless the
    // row says otherwise.
    auto sheet = [](const QByteArray &row) { return wbtest::zipOf(wbtest::workbookParts("<sheetData>" + row + "</sheetData>")); };
    const QByteArray a1 = "<c r=\"A1\" t=\"inlineStr\"><is><t>v</t></is></c>";
    auto cellWith = [&](const QByteArray &attributes) {
        return sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" " + attributes + "><is><t>v</t></is></c></row>");
    };
    // A sheet naming `name` (an element or an attribute of one) before A1,
    // with the prefix p bound to another namespace.
    auto named = [&](const QByteArray &tag) { return sheet("<row r=\"1\" xmlns:p=\"urn:p\">" + tag + a1 + "</row>"); };
    // The package's own relationships as given, the workbook at xl/book.xml.
    const QByteArray officeDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
    auto packageRels = [&](const QByteArray &relationships, bool withRels = true) {
        Parts parts = wbtest::workbookParts("<sheetData><row r=\"1\">" + a1 + "</row></sheetData>");
        Parts renamed;
        for (auto &[name, bytes] : parts) {
            if (name == QLatin1String("_rels/.rels")) {
                if (withRels)
                    renamed.push_back({name, "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                             "package/2006/relationships\">" + relationships + "</Relationships>"});
                continue;
            }
            if (!relationships.isEmpty() && name == QLatin1String("xl/workbook.xml")) name = QStringLiteral("xl/book.xml");
            if (!relationships.isEmpty() && name == QLatin1String("xl/_rels/workbook.xml.rels"))
                name = QStringLiteral("xl/_rels/book.xml.rels");
            renamed.push_back({name, bytes});
        }
        return wbtest::zipOf(renamed);
    };
    auto relationship = [&](const QByteArray &id, const QByteArray &target, const QByteArray &mode = QByteArray()) {
        return "<Relationship Id=\"" + id + "\" Type=\"" + officeDocument + "\" Target=\"" + target + "\"" +
               (mode.isEmpty() ? QByteArray() : " TargetMode=\"" + mode + "\"") + "/>";
    };
    const QByteArray prefixAtTheBound(qsizetype(XmlPull::kMaxNamespaceUri), 'p');
    const char *invalid = "部件 xl/worksheets/sheet1.xml 第 1 行";

    struct Case {
        const char *what;
        QByteArray book;
        const char *expected;  // "=" and A1's value, or a part of the refusal
    } cases[] = {
        // Prefixes: the innermost binding holds, until its element ends.
        {"a prefix bound again inside takes its inner binding",
         sheet("<row r=\"1\" xmlns:p=\"urn:p\"><p:c r=\"A1\" t=\"inlineStr\" xmlns:p=\"" + main +
               "\"><p:is><p:t>inner</p:t></p:is></p:c></row>"),
         "=inner"},
        {"a prefix bound to ours outside and another's inside",
         sheet("<row r=\"1\" xmlns:p=\"" + main + "\"><p:c r=\"A1\" t=\"inlineStr\" xmlns:p=\"urn:p\"><is><t>x</t></is></p:c></row>"),
         "="},
        {"a default namespace ends with its element",
         sheet("<row r=\"1\"><x xmlns=\"urn:o\"><c r=\"A1\"><v>1</v></c></x>" + a1 + "</row>"), "=v"},
        {"a default namespace declared once ends with its element",
         bookWithSheetPart("<x:worksheet xmlns:x=\"" + main + "\"><x:sheetData><row r=\"2\" xmlns=\"" + main +
                           "\"/><row r=\"1\">" + a1 + "</row></x:sheetData></x:worksheet>"),
         "="},
        {"one local name in two other namespaces", cellWith("xmlns:a=\"urn:1\" xmlns:b=\"urn:2\" a:x=\"1\" b:x=\"2\""), "=v"},
        {"one local name in one namespace under two prefixes",
         cellWith("xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\""), "duplicate attribute"},
        {"xmlnsQ is an attribute, no declaration", cellWith("xmlnsQ=\"1\" xmlnsQQ=\"urn:q\""), "=v"},
        {"a prefix at the bound", cellWith("xmlns:" + prefixAtTheBound + "=\"urn:q\" " + prefixAtTheBound + ":x=\"1\""), "=v"},
        {"a prefix one past it", cellWith("xmlns:" + prefixAtTheBound + "q=\"urn:q\""), "命名空间的前缀长于 1024 字节"},
        // Names: each part of a prefixed name starts as a name must, and a
        // processing instruction's target has no colon.
        {"an element's local part starting with a digit", named("<p:1b/>"), invalid},
        {"an element's local part starting with '-'", named("<p:-b/>"), invalid},
        {"an element's local part starting with '.'", named("<p:.b/>"), invalid},
        {"an element's local part starting with U+00B7", named("<p:\u00B7z/>"), invalid},
        {"an element's local part starting with U+0300", named("<p:\u0300z/>"), invalid},
        {"an element's local part starting with U+203F", named("<p:\u203Fz/>"), invalid},
        {"an attribute's local part starting with a digit", named("<p:b p:1x=\"1\"/>"), invalid},
        {"a declared prefix starting with a digit", named("<b xmlns:1p=\"urn:q\"/>"), invalid},
        {"a processing instruction's target with a colon", named("<?a:b x?>"), invalid},
        {"an xml-prefixed processing instruction target", named("<?xml:foo x?>"), invalid},
        {"local parts that may start a name", named("<p:_b p:\u4E2D=\"1\"/><p:b\u00B7-.1\u0300/><?ab x?>"), "=v"},
        // The package's own relationships.
        {"the first of two main documents", packageRels(relationship("rId1", "xl/book.xml") + relationship("rId2", "xl/missing.xml")), "=v"},
        {"an external main document is no part",
         packageRels(relationship("rId1", "xl/missing.xml", "External") + relationship("rId2", "xl/book.xml")), "=v"},
        {"no package relationships: xl/workbook.xml", packageRels(QByteArray(), false), "=v"},
        {"relationships naming no main document: xl/workbook.xml", packageRels(QByteArray()), "=v"},
    };
    for (const Case &c : cases) {
        const QString why = refusalOf(c.book);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(u'=')) {
            EXPECT_EQ(why, QString()) << c.what;
            if (why.isEmpty()) {
                EXPECT_EQ(readSheet(c.book).value(1, 1), expected.mid(1)) << c.what;
            }
        } else {
            EXPECT_TRUE(why.contains(expected)) << c.what << ": " << why.toStdString();
        }
    }
}
