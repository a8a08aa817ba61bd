// The workbook layer through its own front: the edge table, column widths,
// the round trip of a bill template through a saved file, find, the limits
// checked before writing, the texts no plain writer gets through, and the
// file handling of save and open.
#include "SheetCompare.h"
#include "WorkbookFixture.h"
#include "ZipParts.h"
#include "platform/testing/TestFiles.h"
#include "platform/testing/XmlLint.h"
#include "platform/vb/Error.h"
#include "platform/vb/testing/TestSupport.h"
#include "platform/workbook/ColumnWidth.h"
#include "platform/workbook/FileText.h"
#include "platform/workbook/Workbook.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include "TestDir.h"
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace workbook;

namespace {

// The template grid's twips, rounded half to even as the import rounds them.
long twipsOfPoints(double points) { return std::lrint(points * 18.75); }
// Both helpers round through std::lrint, which uses the default round-to-nearest mode, so a half
// lands on the even neighbour. For example, 8.43 characters give 1185.47, which becomes 1185, and
// 15 points give 281.25, which becomes 281.
long twipsOfCharacters(double characters) { return std::lrint(characters * 140.625); }

}  // namespace

// For each style name, the test checks that it parses, that it names back to itself, that it maps
// to its line and weight, and that the line maps back to the same style.
TEST(WorkbookFormat, EdgeTableCoversEveryStyleName)
{
    struct Case {
        const char *name;
        int lineStyle;
        int weight;
        int templateValue;  // the bill template's border value: 0 none, 1 thin, 2 medium
    };
    // The rows follow the style names as the file format spells them, with "none" first.
    const Case cases[] = {
        {"none", xl::LineStyleNone, xl::Thin, 0},
        {"thin", xl::Continuous, xl::Thin, 1},
        {"medium", xl::Continuous, xl::Medium, 2},
        {"dashed", xl::Dash, xl::Thin, 0},
        {"dotted", xl::Dot, xl::Thin, 0},
        {"thick", xl::Continuous, xl::Thick, 1},
        {"double", xl::DoubleLine, xl::Thick, 0},
        {"hair", xl::Continuous, xl::Hairline, 1},
        {"mediumDashed", xl::Dash, xl::Medium, 0},
        {"dashDot", xl::DashDot, xl::Thin, 0},
        {"mediumDashDot", xl::DashDot, xl::Medium, 0},
        {"dashDotDot", xl::DashDotDot, xl::Thin, 0},
        {"mediumDashDotDot", xl::DashDotDot, xl::Medium, 0},
        {"slantDashDot", xl::SlantDashDot, xl::Medium, 0},
    };
    // Tying the row count to kBorderStyleCount makes a style added to the enum without a row here
    // fail the test.
    ASSERT_EQ(std::size(cases), size_t(kBorderStyleCount));
    for (const Case &c : cases) {
        BorderStyle s{};
        // parseBorderStyle reports success by its return value and fills s only on success.
        ASSERT_TRUE(parseBorderStyle(QString::fromLatin1(c.name), s)) << c.name;
        EXPECT_EQ(borderStyleName(s), QString::fromLatin1(c.name));
        const EdgeLine line = edgeLine(s);
        EXPECT_EQ(line, (EdgeLine{c.lineStyle, c.weight})) << c.name;
        // The import's rule: a continuous line is 1, a medium continuous one 2.
        const int value = line.lineStyle == xl::Continuous ? (line.weight == xl::Medium ? 2 : 1) : 0;
        // Only continuous lines count for the template. Thick and hair are continuous, so they
        // give 1; double and the dashed kinds give 0, whatever their weight.
        EXPECT_EQ(value, c.templateValue) << c.name;
        // The reverse mapping must return the same style for all fourteen, so no two names may
        // share a line-and-weight pair.
        EXPECT_EQ(borderStyleOf(line), s) << c.name;
    }
    BorderStyle s{};
    // Names are matched by case: "thin" is accepted and "Thin" is not.
    EXPECT_FALSE(parseBorderStyle(QStringLiteral("Thin"), s));
}

// The digit width depends on the default font's face and size, and column widths convert through
// it.
TEST(WorkbookFormat, ColumnWidthsFollowTheDefaultFontsDigit)
{
    struct Case {
        const char *font;
        double size;
        int digit;
    };
    // Calibri 11 and Arial 10 are the common defaults with a 7-pixel digit.
    const Case fonts[] = {{"Calibri", 11, 7}, {"Arial", 10, 7}, {"Arial", 11, 8},   {"宋体", 12, 8},
                          {"宋体", 11, 7},    {"Calibri", 20, 14}, {"Unknown Face", 11, 8}};
    // A face with no known metrics still gets a width, 8 pixels at size 11.
    for (const Case &c : fonts)
        EXPECT_EQ(maxDigitWidth(Font{QString::fromUtf8(c.font), c.size}), c.digit) << c.font << " " << c.size;

    // At a 7-pixel digit, 8.43 characters are stored as 9.140625, and the next line reads that
    // back as exactly 8.43.
    EXPECT_DOUBLE_EQ(storedFromCharacters(8.43, 7), 9.140625);
    EXPECT_DOUBLE_EQ(charactersFromStored(9.140625, 7), 8.43);
    // The default width of 8 digits reads as 8.43 characters at a 7-pixel digit but 8.38 at an
    // 8-pixel one.
    EXPECT_DOUBLE_EQ(charactersFromBase(8, 7), 8.43);
    EXPECT_DOUBLE_EQ(charactersFromBase(8, 8), 8.38);
    // Whole pixels: a width in between comes back at the nearest pixel.
    for (double chars : {0.5, 1.0, 8.0, 8.43, 10.71, 20.0, 100.0, 255.0})
        EXPECT_NEAR(charactersFromStored(storedFromCharacters(chars, 7), 7), chars, 1.0 / 7 / 2 + 0.005) << chars;
    // A zero width stays zero, so a hidden column is not widened by the padding.
    EXPECT_EQ(charactersFromStored(0, 7), 0);
}

// The template is written to disk and read back; every size, value, merge and edge must match what
// was written.
TEST(WorkbookRoundTrip, TemplateComesBackAsWritten)
{
    const wbtest::TestDir dir;
    // The Chinese file name also exercises a non-ASCII path on save and open.
    const QString path = dir.filePath(QStringLiteral("模版.xlsx"));
    const Workbook written = wbtest::templateWorkbook();
    written.save(path);
    const Workbook read = Workbook::open(path);
    const Worksheet &s = read.firstWorksheet();

    // Widths round to whole pixels on writing; every other size is exact.
    wbtest::expectSameSheet(written.firstWorksheet(), s, {1e-9, 0.075});

    // A text that looks like a formula must stay text and not be evaluated.
    EXPECT_EQ(s.kind(2, 5), ValueKind::Text);
    EXPECT_EQ(s.value(2, 5), QStringLiteral("=1+1"));
    // The same holds for a text that looks like a number.
    EXPECT_EQ(s.value(3, 3), QStringLiteral("100"));
    EXPECT_EQ(s.kind(3, 3), ValueKind::Text);
    // Sizes as the template grid counts them.
    EXPECT_EQ(twipsOfPoints(s.rowHeight(1)), 300);
    EXPECT_DOUBLE_EQ(s.rowHeight(1), 16);
    EXPECT_EQ(twipsOfPoints(s.rowHeight(2)), 281);
    EXPECT_EQ(twipsOfPoints(s.rowHeight(3)), 281);
    // 8.43 characters give 1185.47 twips, which rounds to 1185.
    EXPECT_EQ(twipsOfCharacters(s.columnWidth(2)), 1185);
    EXPECT_DOUBLE_EQ(s.columnWidth(2), 8.43);
    // 1125 twips is 8 characters exactly.
    EXPECT_EQ(twipsOfCharacters(s.columnWidth(3)), 1125);
    // Column 4's width went through whole-pixel rounding, so it is allowed 20 twips either way.
    EXPECT_NEAR(twipsOfCharacters(s.columnWidth(4)), 2000, 20);
    // A row or column never set reports the defaults of 15 points and 8.43 characters.
    EXPECT_DOUBLE_EQ(s.rowHeight(20), 15);
    EXPECT_DOUBLE_EQ(s.columnWidth(20), 8.43);
    // The merged block: every cell reports the area; the value sits in the first.
    for (int r = 5; r <= 6; ++r)
        for (int c = 4; c <= 6; ++c) EXPECT_EQ(s.mergeArea(r, c), (Area{5, 4, 2, 3})) << r << "," << c;
    // The cell just left of the block belongs to no area.
    EXPECT_FALSE(s.mergeArea(5, 3));
    // Only the top-left cell of a merged block holds its value.
    EXPECT_EQ(s.value(6, 6), QString());
    // Edges stay per cell inside a merged block: neighbours in it can differ.
    EXPECT_EQ(s.format(6, 5).edge(Edge::Left), BorderStyle::Thin);
    EXPECT_EQ(s.format(6, 6).edge(Edge::Left), BorderStyle::Medium);
    EXPECT_EQ(s.format(5, 4).edge(Edge::Left), BorderStyle::None);
}

// Zero sizes must come back as zero, not as the defaults.
TEST(WorkbookRoundTrip, EmptyAndHiddenSizes)
{
    const wbtest::TestDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    Workbook book;
    book.firstWorksheet().setRowHeight(3, 0);
    book.firstWorksheet().setColumnWidth(2, 0);
    book.save(path);
    const Worksheet s = Workbook::open(path).firstWorksheet();
    EXPECT_EQ(s.rowHeight(3), 0);
    EXPECT_EQ(s.columnWidth(2), 0);
    EXPECT_EQ(s.rowHeight(4), 15);
    // A sheet with no values reports A1 as its used range, and the set sizes do not extend it.
    EXPECT_EQ(s.usedRange(), (Area{1, 1, 1, 1}));
}

namespace {

// Unpacks the workbook's parts into the folder and checks each with xmllint.
void expectWellFormedParts(const QString &path, const QString &folder)
{
    // Splits the saved file into its named parts, each written under the folder by its own path.
    const wbtest::Parts parts = wbtest::partsOf(qebtest::fileBytes(path));
    // A saved workbook is expected to have at least eight parts.
    ASSERT_GE(parts.size(), size_t(8));
    for (const auto &[name, bytes] : parts) {
        const QString file = folder + u'/' + name;
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(qebtest::writeFileBytes(file, bytes));
        QString said;
        const int lint = qebtest::xmllintNoout(file, &said);
        // A result of -1 means xmllint could not be run at all, which differs from a part it
        // rejects.
        ASSERT_NE(lint, -1) << "xmllint is missing (libxml2-utils)";
        EXPECT_EQ(lint, 0) << name.toStdString() << ": " << said.toStdString();
    }
}

}  // namespace

TEST(WorkbookRoundTrip, HostileTextsComeBackInWellFormedParts)
{
    const wbtest::TestDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    // Saving must escape the hostile texts so that every part still passes xmllint.
    wbtest::hostileWorkbook().save(path);
    expectWellFormedParts(path, dir.filePath(QStringLiteral("parts")));

    const Worksheet s = Workbook::open(path).firstWorksheet();
    const QStringList texts = wbtest::hostileTexts();
    // Text i sits in row i + 1 of column A, both as the cell's value and as its comment.
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(s.value(i + 1, 1), texts[i]) << i;
        EXPECT_EQ(s.comment(i + 1, 1), texts[i]) << i;
    }
    // A font name has no escapes: what XML cannot carry becomes U+FFFD.
    EXPECT_EQ(s.format(1, 2).font.name, QStringLiteral("Arial\uFFFD\uFFFD"));

    // Nor has a sheet name; one that names a character XML does not allow is
    // no well-formed part, so no reading brings it.
    wbtest::Parts parts = wbtest::workbookParts("<sheetData/>");
    // The sheet name in the third part is changed to include the character reference &#x1;.
    parts[2].second.replace("name=\"S\"", "name=\"表&#x1;\"");
    try {
        (void)Workbook::fromBytes(wbtest::zipOf(parts));
        ADD_FAILURE() << "a character reference XML does not allow was read";
    } catch (const vb::Error &e) {
        // The refusal is error 321, and its description names the part and the line where parsing
        // failed.
        EXPECT_EQ(e.number(), 321);
        EXPECT_TRUE(e.description().contains(QStringLiteral("部件 xl/workbook.xml 第 1 行"))) << e.description().toStdString();
    }
}

// encodeFileText must yield only characters XML allows, and decodeFileText must restore the exact
// input.
TEST(WorkbookText, EscapesTakeAnyTextThereAndBack)
{
    // Random texts over the characters the escapes turn on: underscores,
    // "x", hexadecimal digits, controls, U+FFFE/U+FFFF and both surrogate halves.
    const char16_t alphabet[] = {u'_', u'_', u'x', u'x', u'0', u'0', u'5', u'F', u'f', u'A', u'D', u'g',
                                 0x01, u'\t', u'\n', u'\r', 0x1F, 0xFFFE, 0xFFFF, 0xD800, 0xDC00, u'中'};
    // A fixed seed makes any failing text reproducible.
    QRandomGenerator rng(20240611);
    // Checks what XML 1.0 can carry: no control below 0x20 except tab and newline (so a carriage
    // return must be escaped too), no U+FFFE or U+FFFF, and no surrogate without its partner.
    auto carried = [](const QString &stored) {
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const char16_t u = stored[i].unicode();
            if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF) return false;
            if (QChar::isHighSurrogate(u) && !(i + 1 < stored.size() && stored[i + 1].isLowSurrogate())) return false;
            if (QChar::isLowSurrogate(u) && !(i > 0 && stored[i - 1].isHighSurrogate())) return false;
        }
        return true;
    };
    // This runs 20,000 texts of 0 to 15 characters each, since bounded(16) never returns 16.
    for (int n = 0; n < 20000; ++n) {
        QString text;
        // The repeated underscores and x's make sequences that look like escapes come up often.
        for (int k = int(rng.bounded(16)); k > 0; --k) text += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
        const QString stored = encodeFileText(text);
        ASSERT_TRUE(carried(stored)) << "text " << text.toStdString();
        ASSERT_EQ(decodeFileText(stored), text) << "stored " << stored.toStdString();
    }
}

TEST(WorksheetFind, MarkersAreFoundRowByRow)
{
    Worksheet s;
    // The area covers rows 3 to 4 and columns 2 to 3.
    s.merge(Area{3, 2, 2, 2});
    s.setValue(3, 2, QStringLiteral("[开始]"));  // inside a merged area
    s.setValue(5, 9, QStringLiteral("第二个[结束]"));
    s.setValue(6, 1, QStringLiteral("[结束]"));
    // Row 4 comes before rows 5 and 6, so this cell wins even though its column is further right
    // and the marker sits inside longer text.
    s.setValue(4, 7, QStringLiteral("销售单（[结束]）在此"));  // inside a longer text, the earlier row
    struct Case {
        const char *text;
        std::optional<CellRef> at;
    };
    const Case cases[] = {
        {"[开始]", CellRef{3, 2}},
        {"[结束]", CellRef{4, 7}},  // two rows hold it: the first row wins
        {"[数据]", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(s.find(QString::fromUtf8(c.text)), c.at) << c.text;
    // The range between two markers, whichever corner comes first.
    EXPECT_EQ(Area::spanning(CellRef{10, 8}, CellRef{2, 2}), (Area{2, 2, 9, 7}));
    EXPECT_EQ(Area::spanning(CellRef{2, 8}, CellRef{10, 2}), (Area{2, 2, 9, 7}));
}

// Each call past a limit fails with error 380, and the sheet must be left exactly as it was.
TEST(WorksheetLimits, RefusedBeforeAnythingIsStored)
{
    Worksheet s;
    CellFormat tiny;
    // 0.5 is below the smallest font size allowed and 410 above the largest.
    tiny.font.size = 0.5;
    CellFormat huge;
    huge.font.size = 410;
    struct Case {
        const char *what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"text over 32,767", [&] { s.setValue(1, 1, QString(32768, u'x')); }},
        {"comment over 32,767", [&] { s.setComment(1, 1, QString(32768, u'x')); }},
        {"row past the grid", [&] { s.setValue(kMaxRows + 1, 1, QStringLiteral("x")); }},
        {"column past the grid", [&] { s.setValue(1, kMaxColumns + 1, QStringLiteral("x")); }},
        {"row 0", [&] { s.setValue(0, 1, QStringLiteral("x")); }},
        {"row over 409 points", [&] { s.setRowHeight(1, 409.5); }},
        {"negative row", [&] { s.setRowHeight(1, -1); }},
        {"column over 255 characters", [&] { s.setColumnWidth(1, 255.5); }},
        {"font too small", [&] { s.setFormat(1, 1, tiny); }},
        {"font too large", [&] { s.setFormat(1, 1, huge); }},
        {"merge past the grid", [&] { s.merge(Area{kMaxRows, 1, 2, 1}); }},
        {"empty merge", [&] { s.merge(Area{1, 1, 0, 2}); }},
    };
    // errorOf runs the call and gives the number of the vb::Error it raised.
    for (const Case &c : cases) EXPECT_EQ(errorOf(c.call), 380) << c.what;
    // After all twelve refusals, no value, size, format or merge was stored.
    EXPECT_EQ(s.usedRange(), (Area{1, 1, 1, 1}));
    EXPECT_EQ(s.rowHeight(1), 15);
    EXPECT_EQ(s.columnWidth(1), 8.43);
    EXPECT_EQ(s.format(1, 1), CellFormat());

    // At the limits everything is taken.
    s.setValue(kMaxRows, kMaxColumns, QString(32767, u'y'));
    s.setRowHeight(2, 409);
    s.setColumnWidth(2, 255);
    s.merge(Area{1, 1, 2, 2});
    // An area that overlaps an existing merge is refused, and the first merge stays the only one.
    EXPECT_EQ(errorOf([&] { s.merge(Area{2, 2, 2, 2}); }), 380);  // overlaps
    EXPECT_EQ(s.mergedAreas().size(), 1u);
    const wbtest::TestDir dir;
    Workbook book;
    book.firstWorksheet() = s;
    const QString path = dir.filePath(QStringLiteral("limits.xlsx"));
    book.save(path);
    const Worksheet back = Workbook::open(path).firstWorksheet();
    EXPECT_EQ(back.value(kMaxRows, kMaxColumns).size(), 32767);
    EXPECT_EQ(back.rowHeight(2), 409);
    // The width went through whole-pixel rounding on saving, so it is compared within 0.01.
    EXPECT_NEAR(back.columnWidth(2), 255, 0.01);
}

TEST(WorkbookFiles, MissingFileAndFolder)
{
    const wbtest::TestDir dir;
    // Opening a missing file and opening a folder both give error 53.
    EXPECT_EQ(errorOf([&] { Workbook::open(dir.filePath(QStringLiteral("无.xlsx"))); }), 53);
    EXPECT_EQ(errorOf([&] { Workbook::open(dir.path()); }), 53);
    // Saving into a folder that does not exist gives 76; saving onto a folder path gives 75.
    EXPECT_EQ(errorOf([&] { Workbook().save(dir.filePath(QStringLiteral("无此目录/a.xlsx"))); }), 76);
    EXPECT_EQ(errorOf([&] { Workbook().save(dir.path()); }), 75);
}

TEST(WorkbookFiles, ReplacesOnlyOnceComplete)
{
    const wbtest::TestDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    Workbook first;
    first.firstWorksheet().setValue(1, 1, QStringLiteral("旧"));
    first.save(path);
    Workbook second;
    second.firstWorksheet().setValue(1, 1, QStringLiteral("新"));
    second.save(path);
    // The second save fully replaces the first file's content.
    EXPECT_EQ(Workbook::open(path).firstWorksheet().value(1, 1), QStringLiteral("新"));
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.xlsx")});
}

TEST(WorkbookFiles, ReadOnlyFolderKeepsTheOldWorkbook)
{
    const wbtest::TestDir dir;
    const QString folder = dir.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/t.xlsx");
    wbtest::templateWorkbook().save(path);
    // These bytes must be unchanged after the failed save.
    const QByteArray before = qebtest::fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    // Root writes into any folder its mode forbids; the immutable flag holds
    // for root too, so it stands in for a read-only folder there.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Clears the immutable flag and closes the descriptor when it leaves scope, so an early return
    // still leaves a folder that can be removed.
    struct Immutable {
        int fd = -1;
        void clear()
        {
            if (fd < 0) return;
            int flags = 0;
            // Reads the current flags and clears only the immutable bit, keeping the rest.
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            close(fd);
            fd = -1;
        }
        ~Immutable() { clear(); }
    } immutable;
    if (geteuid() == 0) {
        immutable.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // A file system without these flags cannot hold the folder read-only for root, so the test
        // is skipped.
        if (immutable.fd < 0 || ioctl(immutable.fd, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no file flags here";
        flags |= FS_IMMUTABLE_FL;
        if (ioctl(immutable.fd, FS_IOC_SETFLAGS, &flags) != 0) GTEST_SKIP() << "cannot make the folder immutable";
    }

    Workbook other;
    other.firstWorksheet().setValue(1, 1, QStringLiteral("新内容"));
    try {
        other.save(path);
        ADD_FAILURE() << "save into a read-only folder succeeded";
    } catch (const vb::Error &e) {
        // The failed save gives error 70, and its description names the target path.
        EXPECT_EQ(e.number(), 70);
        EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
    }
    EXPECT_EQ(qebtest::fileBytes(path), before);
    // No temporary file is left in the folder either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.xlsx")});
    // The flag must be cleared before the permissions are restored, or the folder cannot be
    // changed or removed.
    immutable.clear();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
