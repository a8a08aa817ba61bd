// The grid file: an exact round trip of every setting, and damaged or hostile
// files refused with an error while the grid stays as it was.
#include "platform/grid/GridFile.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/testing/TestSupport.h"
#include <QDir>
#include <QProcess>
#include <sys/resource.h>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace grid;

namespace {

// A grid that sets every setting the file carries to something not default.
void buildEverything(GridModel &m)
{
    m.setRows(6);
    m.setCols(5);
    m.setFixedRows(2);
    m.setFixedCols(1);
    m.setMergeCells(MergeFree);
    m.setRowHeightMin(100);
    m.setRowHeightMax(2000);
    m.setBackColor(0x010203);
    m.setForeColor(0x040506);
    m.setBackColorFixed(0x070809);
    m.setForeColorFixed(0x0A0B0C);
    m.setBackColorSel(0x0D0E0F);
    m.setForeColorSel(0x101112);
    m.setBackColorBkg(0x131415);
    m.setGridColor(0x161718);
    m.setGridColorFixed(0x191A1B);
    m.setSheetBorder(0x1C1D1E);
    m.setGridLines(GridNone);
    m.setGridLinesFixed(GridRaised);
    m.setBorderStyle(0);
    m.setWordWrap(true);
    m.setAutoResize(false);
    m.setAutoSizeMode(AutoSizeRowHeight);
    m.setExplorerBar(ExSortAndMove);
    m.setSelectionMode(SelByRow);
    m.setAllowUserResizing(ResizeBoth);
    m.setOutlineBar(1);
    m.setOutlineCol(2);
    m.setEditable(EditKbdMouse);
    m.setHighLight(2);
    m.setScrollBars(2);
    m.setWidth(9000);
    m.setFont(CellFont{QStringLiteral("黑体"), 10.5, true, true, true, true});
    m.setFillStyle(1);

    m.setColWidth(1, 1500);
    m.setColHidden(3, true);
    m.setMergeCol(1, true);
    m.setColKey(1, QStringLiteral("T_CK"));
    m.setColData(1, vb::Variant(int32_t(42)));
    m.setColData(2, vb::Variant(vb::Currency::fromRaw(123456)));
    m.setColData(3, vb::Variant::fromDate(45000.25));
    m.setColData(4, vb::Variant(QByteArray("\x00\x01\xFF", 3)));
    m.setColFormat(2, QStringLiteral("￥###,0.00"));
    m.setColAlignment(2, RightBottom);
    m.setFixedAlignment(2, CenterCenter);
    m.setColSort(2, SortNumericDescending);
    m.setColSort(3, SortCustom);
    m.setColDataType(4, DTBoolean);
    m.setColComboList(1, QStringLiteral("#0*1;0\t无格式|#1;日期"));

    m.setRowHeight(2, 555);
    m.setRowHidden(5, true);
    m.setMergeRow(2, true);
    m.setIsSubtotal(3, true);
    m.setRowOutlineLevel(3, 2);
    m.setIsCollapsed(3, true);
    m.setRowData(2, vb::Variant(2.5));
    m.setRowData(3, vb::Variant::null());
    m.setRowData(4, vb::Variant(true));

    m.setTextMatrix(0, 1, QStringLiteral("仓库"));
    m.setTextMatrix(2, 1, QStringLiteral("<票据页码>"));
    m.setTextMatrix(2, 2, QStringLiteral("1234.5"));
    m.setTextMatrix(3, 4, QStringLiteral("True"));
    m.setTextMatrix(4, 1, QStringLiteral("多行\r\n文字\t和制表符"));
    m.setCellData(2, 1, QStringLiteral("R2C1|1|0|=|0|$|1,1,0,2"));
    m.setCellData(4, 4, vb::Variant(int16_t(-7)));
    m.setCellData(5, 0, vb::Variant(float(1.5f)));
    m.setCellData(5, 1, vb::Variant(int64_t(1) << 40));
    m.setCellData(5, 2, vb::Variant(uint8_t(200)));
    m.setCellData(5, 3, vb::Variant::errorValue(2042));
    m.setCell(CpBackColor, 2, 2, 0x00FF00);
    m.setCell(CpForeColor, 2, 3, 0x0000FF);
    m.setCell(CpAlignment, 1, 1, LeftBottom);
    m.setCell(CpFontName, 3, 1, 4, 2, QStringLiteral("楷体"));
    m.setCell(CpFontSize, 3, 1, 12);
    m.setCell(CpFontUnderline, 4, 2, true);
    m.Select(2, 1, 3, 3);
    m.CellBorder(0x808080, 2, 1, 2, 1, 1, 0);
    m.Select(3, 2, 4, 3);
    m.setComboList(QStringLiteral("甲|乙"));
}

QString dump(const GridModel &m) { return QString::fromLatin1(m.saveGridData().toHex()); }

// CRC-32 as the file's trailer holds it, to re-seal a mutated body.
uint32_t crc32(const QByteArray &b)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : b) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray reseal(QByteArray b)
{
    if (b.size() < 4) return b;
    b.chop(4);
    const uint32_t c = crc32(b);
    for (int i = 0; i < 4; ++i) b.append(char(uint8_t(c >> (8 * i))));
    return b;
}

// Loads bad bytes into a grid that holds something; the grid must refuse with
// error 321 for the given reason and keep its content.
void expectRefused(GridModel &m, const QByteArray &bytes, const char *what, const char *reason)
{
    SCOPED_TRACE(what);
    const QByteArray before = m.saveGridData();
    try {
        m.loadGridData(bytes);
        ADD_FAILURE() << "loaded";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 321);
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(reason)))
            << e.description().toStdString() << " does not say " << reason;
    }
    EXPECT_EQ(m.saveGridData(), before);
}

QString testData(const char *name)
{
    return QString::fromLocal8Bit(qgetenv("QEB_TEST_DATA")) + QStringLiteral("/data/") + QLatin1String(name);
}

}  // namespace

TEST(GridFile, RoundTripOfEverySetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("模板.vfg"));
    GridModel a;
    buildEverything(a);
    a.SaveGrid(path);

    GridModel b;
    int resets = 0;
    QObject::connect(&b, &GridModel::modelReset, [&] { ++resets; });
    b.LoadGrid(path);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(dump(b), dump(a));
    // Spot checks through the interface.
    EXPECT_EQ(b.FixedRows(), 2);
    EXPECT_EQ(b.Font(), (CellFont{QStringLiteral("黑体"), 10.5, true, true, true, true}));
    EXPECT_EQ(b.ColKey(1), QStringLiteral("T_CK"));
    EXPECT_EQ(b.ColData(2).asCurrency().raw(), 123456);
    EXPECT_EQ(b.ColData(3).type(), vb::VarType::Date);
    EXPECT_EQ(b.ColData(4).asBytes(), QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(b.TextMatrix(4, 1), QStringLiteral("多行\r\n文字\t和制表符"));
    EXPECT_EQ(b.cellData(2, 1).asString(), QStringLiteral("R2C1|1|0|=|0|$|1,1,0,2"));
    EXPECT_EQ(b.cellData(4, 4).type(), vb::VarType::Integer);
    EXPECT_EQ(b.RowData(3).type(), vb::VarType::Null);
    EXPECT_TRUE(b.RowHidden(4));  // under the collapsed node
    EXPECT_EQ(b.cellBorders(2, 1).left, (BorderEdge{2, 0x808080}));
    EXPECT_EQ(b.cellFont(3, 1).size, 12);
    EXPECT_EQ(b.displayText(2, 2), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(b.ComboList(), QStringLiteral("甲|乙"));
    EXPECT_EQ(b.RowSel(), 4);
    // Saving the loaded grid gives the same bytes again.
    const QString again = dir.filePath(QStringLiteral("again.vfg"));
    b.SaveGrid(again);
    EXPECT_EQ(qebtest::fileBytes(again), qebtest::fileBytes(path));
}

TEST(GridFile, CopiedContentIsWhatTheFileCarries)
{
    GridModel src;
    buildEverything(src);
    GridModel host;
    src.setColData(0, vb::Variant(vb::ObjectRef(GridObject::of(host))));  // not kept, as in a file
    GridModel loaded;
    loaded.loadGridData(src.saveGridData());

    GridModel copy;
    auto measurer = defaultTextMeasurer();
    copy.setTextMeasurer(measurer);
    copy.setRedraw(0);
    int resets = 0;
    QObject::connect(&copy, &GridModel::modelReset, [&] { ++resets; });
    copy.copyContentFrom(src);
    EXPECT_EQ(dump(copy), dump(loaded));
    EXPECT_EQ(copy.ColData(0).type(), vb::VarType::Empty);
    EXPECT_EQ(copy.textMeasurer(), measurer);
    EXPECT_EQ(resets, 0);
    copy.setRedraw(1);
    EXPECT_EQ(resets, 1);

    // The copy stands alone.
    src.setTextMatrix(2, 2, QStringLiteral("9"));
    src.setCell(CpBackColor, 2, 2, 0x0000FF);
    EXPECT_EQ(copy.TextMatrix(2, 2), QStringLiteral("1234.5"));
    EXPECT_EQ(dump(copy), dump(loaded));
}

TEST(GridFile, EmptyGridRoundTrips)
{
    GridModel a;
    a.setRows(0);
    a.setCols(0);
    GridModel b;
    b.loadGridData(a.saveGridData());
    EXPECT_EQ(b.Rows(), 0);
    EXPECT_EQ(b.Cols(), 0);
    EXPECT_EQ(dump(b), dump(a));
}

TEST(GridFile, DamagedFilesAreRefusedAndTheGridStays)
{
    GridModel src;
    buildEverything(src);
    const QByteArray good = src.saveGridData();
    GridModel m;
    m.setTextMatrix(1, 1, QStringLiteral("keep"));

    expectRefused(m, QByteArray(), "empty", "不是网格文件");
    expectRefused(m, QByteArray("not a grid file at all, just text"), "other file", "不是网格文件");
    expectRefused(m, good.left(good.size() / 2), "cut in half", "校验和不符");
    expectRefused(m, good.left(good.size() - 1), "last byte missing", "校验和不符");
    QByteArray flipped = good;
    flipped[100] = char(flipped[100] ^ 0x40);
    expectRefused(m, flipped, "one bit changed (checksum)", "校验和不符");

    // Well-sealed but hostile content: each must fail on its own check.
    auto patched = [&](qsizetype at, std::initializer_list<uint8_t> bytes) {
        QByteArray b = good;
        qsizetype i = at;
        for (uint8_t v : bytes) b[i++] = char(v);
        return reseal(b);
    };
    // Offsets after the 8-byte magic: version at 8, Rows at 12, Cols at 16,
    // FixedRows at 20, ..., MergeCells at 48.
    expectRefused(m, patched(8, {2, 0, 0, 0}), "unknown version", "不支持的版本 2");
    expectRefused(m, patched(8, {0, 0, 0, 0}), "version 0", "不支持的版本 0");
    expectRefused(m, patched(12, {0xFF, 0xFF, 0xFF, 0x7F}), "huge row count", "行列数与文件长度不符");
    expectRefused(m, patched(12, {0x00, 0x10, 0x00, 0x00}), "rows beyond the file", "行列数与文件长度不符");
    // Cols 2147483647: the size check itself must not overflow.
    expectRefused(m, patched(16, {0xFF, 0xFF, 0xFF, 0x7F}), "largest column count", "行列数与文件长度不符");
    expectRefused(m, patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), "negative column count", "Cols 的值 -1 超出范围");
    expectRefused(m, patched(20, {9, 0, 0, 0}), "fixed rows beyond rows", "FixedRows 的值 9 超出范围");
    expectRefused(m, patched(48, {7, 0, 0, 0}), "bad merge setting", "MergeCells 的值 7 超出范围");
    QByteArray tail = good;
    tail.insert(tail.size() - 8, "x");
    expectRefused(m, reseal(tail), "bytes after the last row", "结束标志前有多余的数据");
    QByteArray noEnd = good;
    noEnd[noEnd.size() - 8] = 'X';
    expectRefused(m, reseal(noEnd), "end mark", "缺少结束标志");
    EXPECT_EQ(m.TextMatrix(1, 1), QStringLiteral("keep"));

    // Missing file: error 53, grid unchanged.
    QTemporaryDir dir;
    try {
        m.LoadGrid(dir.filePath(QStringLiteral("none.vfg")));
        ADD_FAILURE() << "loaded a missing file";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::FileNotFound);
    }
    EXPECT_EQ(m.TextMatrix(1, 1), QStringLiteral("keep"));
}

TEST(GridFile, FuzzedFilesNeverCrashAndLoadOnlyWhole)
{
    GridModel src;
    buildEverything(src);
    const QByteArray good = src.saveGridData();
    std::mt19937 rng(20261214);
    auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(rng)); };
    GridModel m;
    m.setTextMatrix(1, 1, QStringLiteral("keep"));
    const QByteArray before = m.saveGridData();
    int loaded = 0;
    for (int i = 0; i < 600; ++i) {
        QByteArray b = good;
        switch (i % 4) {
        case 0: b.truncate(pick(b.size())); break;              // cut anywhere
        case 1: b[pick(b.size())] = char(rng()); break;          // one byte, checksum left stale
        case 2:                                                  // a few bytes, resealed
            for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) b[pick(b.size() - 8)] = char(rng());
            b = reseal(b);
            break;
        default:                                                 // a cut body, resealed
            b = reseal(b.left(12 + pick(b.size() - 12)) + QByteArray("END!1234"));
            break;
        }
        try {
            GridModel probe;
            probe.loadGridData(b);
            // Whatever loads must be a whole, consistent grid.
            for (int r = 0; r < probe.Rows(); ++r)
                for (int c = 0; c < probe.Cols(); ++c) (void)probe.cellRender(r, c);
            ++loaded;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 321);
        }
        try {
            m.loadGridData(b);
            m.loadGridData(before);  // back to the marker grid
        } catch (const vb::Error &) {
        }
        ASSERT_EQ(m.saveGridData(), before) << "case " << i;
    }
    // Some resealed mutations hit only texts or colours and load.
    EXPECT_GT(loaded, 0);
}

TEST(GridFile, FuzzEntryPointReportsLoadedAndRefused)
{
    const QByteArray programDir = qgetenv("QEB_PROGRAM_DIR");
    if (programDir.isEmpty()) GTEST_SKIP() << "QEB_PROGRAM_DIR not set";
    QTemporaryDir dir;
    GridModel src;
    buildEverything(src);
    const QString good = dir.filePath(QStringLiteral("good.vfg"));
    const QString bad = dir.filePath(QStringLiteral("bad.vfg"));
    src.SaveGrid(good);
    ASSERT_TRUE(qebtest::writeFileBytes(bad, src.saveGridData().left(40)));
    const QString program = QString::fromLocal8Bit(programDir) + QStringLiteral("/qeb_grid_fuzz");
    EXPECT_EQ(QProcess::execute(program, {good}), 0);
    EXPECT_EQ(QProcess::execute(program, {bad}), 1);
}

// A small file that claims a huge grid within the cell limit is refused by
// its length before anything is allocated: the reader, run with its
// address space capped far below what such a grid would take, says
// "refused", not "out of memory".
TEST(GridFile, ATinyFileClaimingAHugeGridIsRefusedByItsLength)
{
    GridModel one;
    one.setRows(1);
    one.setCols(1);
    QByteArray b = one.saveGridData();
    // 4,000 × 5,000 = 20,000,000 cells: at the limit, yet the file has 241 bytes.
    for (auto [at, v] : {std::pair<int, uint32_t>{12, 4000}, {16, 5000}})
        for (int i = 0; i < 4; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
    b = reseal(b);
    GridModel m;
    expectRefused(m, b, "tiny file, huge grid", "行列数与文件长度不符");

    const QByteArray programDir = qgetenv("QEB_PROGRAM_DIR");
    if (programDir.isEmpty()) GTEST_SKIP() << "QEB_PROGRAM_DIR not set";
    if (qebtest::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the cap";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.vfg"));
    ASSERT_TRUE(qebtest::writeFileBytes(path, b));
    QProcess run;
    run.setChildProcessModifier([] {
        const rlimit cap{512L << 20, 512L << 20};  // 20 million cells would need several times this
        setrlimit(RLIMIT_AS, &cap);
    });
    run.start(QString::fromLocal8Bit(programDir) + QStringLiteral("/qeb_grid_fuzz"), {path});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 1);  // refused
}

// The version-1 file kept with the tests: every later reader reads it, and a
// change of the format shows up here first.
TEST(GridFile, AVersionOneFileIsRead)
{
    GridModel m;
    m.LoadGrid(testData("grid_v1.vfg"));
    EXPECT_EQ(m.Rows(), 5);
    EXPECT_EQ(m.Cols(), 4);
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("品名"));
    EXPECT_EQ(m.displayText(1, 3), QStringLiteral("￥42.00"));
    EXPECT_EQ(m.ColKey(1), QStringLiteral("T_Name"));
    EXPECT_EQ(m.ColWidth(1), 1800);
    EXPECT_EQ(m.ColAlignment(2), int(RightCenter));
    EXPECT_TRUE(m.RowHidden(3));
    EXPECT_EQ(m.RowHeight(3), 450);
    EXPECT_EQ(m.RowOutlineLevel(2), 1);
    EXPECT_EQ(m.cellData(1, 1).asString(), QStringLiteral("[品名]"));
    EXPECT_EQ(vb::CLng(m.Cell(CpForeColor, 1, 3)), 0);  // black of its own
    EXPECT_TRUE(m.hasCellFormat(1, 3));
    EXPECT_EQ(vb::CLng(m.Cell(CpBackColor, 4, 2)), 0xC8FFFF);
    EXPECT_EQ(m.cellFont(4, 3), (CellFont{QStringLiteral("黑体"), 9, true}));
    EXPECT_EQ(m.cellBorders(1, 1).left, (BorderEdge{2, 0xC00000}));
    EXPECT_EQ(m.cellBorders(1, 1).right, (BorderEdge{1, 0xC00000}));
    int r1, c1, r2, c2;
    m.GetMergedRange(1, 1, r1, c1, r2, c2);
    EXPECT_EQ(r2, 2);  // 螺丝 down the flagged column
    m.GetMergedRange(4, 1, r1, c1, r2, c2);
    EXPECT_EQ(c2, 2);  // 合计 across the flagged row
    EXPECT_EQ(m.GridLines(), 0);
    EXPECT_EQ(m.BorderStyle(), 0);
    EXPECT_TRUE(m.WordWrap());
    // While version 1 is the one written, it is written byte for byte again.
    if (GridFile::kVersion == 1) {
        EXPECT_EQ(m.saveGridData(), qebtest::fileBytes(testData("grid_v1.vfg")));
    }
}

// What the reader would refuse is never written: the save raises 380 and the
// old file stays as it was.
TEST(GridFile, AGridBeyondTheReadersLimitsIsNotWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("模板.vfg"));
    GridModel m;
    m.setTextMatrix(1, 1, QStringLiteral("原来的"));
    m.SaveGrid(path);
    const QByteArray old = qebtest::fileBytes(path);
    // A text of more than 16 MiB of UTF-8 (three bytes a character).
    m.setTextMatrix(2, 2, QString(int(limits::kMaxStringBytes / 3 + 1), QChar(0x4E2D)));
    try {
        m.SaveGrid(path);
        ADD_FAILURE() << "written";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_TRUE(e.description().contains(QStringLiteral("文本长度"))) << e.description().toStdString();
    }
    EXPECT_EQ(qebtest::fileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("模板.vfg")});  // no leftovers
    // One set of limits: the model itself refuses to grow past the cells the reader takes.
    GridModel big;
    big.setCols(2);
    try {
        big.setRows(int(limits::kMaxCells / 2 + 1));
        ADD_FAILURE() << "grew past the limit";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 380);
    }
}

// A grid whose file would pass the file-size limit is not written: the save
// raises 380 before the new file replaces the old one, also when pieces of
// it already went to the disk; the reader refuses a file past the limit.
TEST(GridFile, ASaveBeyondTheFileSizeLimitKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("限度.vfg"));
    GridModel m;
    m.setTextMatrix(1, 1, QStringLiteral("原来的"));
    m.SaveGrid(path);
    const QByteArray old = qebtest::fileBytes(path);
    m.setRows(30001);
    m.setCols(4);
    for (int r = 1; r <= 30000; ++r)
        for (int c = 0; c < 4; ++c) m.setTextMatrix(r, c, QStringLiteral("货品%1-%2").arg(r).arg(c));
    const long long size = m.saveGridData().size();
    ASSERT_GT(size, 2 << 20);  // more than two pieces
    for (long long limit : {100LL, 1LL << 20, (1LL << 20) + 1, size - 1}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(errorOf([&] { m.SaveGrid(path, 0, limit); }), 380);
        EXPECT_EQ(qebtest::fileBytes(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("限度.vfg")});
    }
    m.SaveGrid(path, 0, size);
    EXPECT_EQ(qebtest::fileBytes(path).size(), size);
    GridModel back;
    EXPECT_EQ(errorOf([&] { back.LoadGrid(path, 0, size - 1); }), 321);
    EXPECT_EQ(back.Rows(), GridModel().Rows());
    back.LoadGrid(path, 0, size);
    EXPECT_EQ(back.TextMatrix(30000, 3), QStringLiteral("货品30000-3"));
}

// A scratch file (not synced) is the same file, written whole and renamed
// into place all the same: a grid the reader would refuse keeps the old
// file, and nothing is left beside it. The scope names one path only.
TEST(GridFile, AScratchFileIsWrittenWholeLikeAnyOther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("交接.vfg"));
    GridModel m;
    m.setTextMatrix(1, 1, QStringLiteral("交接"));
    {
        const ScratchGridFile scratch(path);
        m.SaveGrid(path);
        EXPECT_EQ(qebtest::fileBytes(path), m.saveGridData());
        m.setTextMatrix(2, 2, QString(int(limits::kMaxStringBytes / 3 + 1), QChar(0x4E2D)));
        EXPECT_THROW(m.SaveGrid(path), vb::Error);
        m.setTextMatrix(2, 2, QString());
        m.SaveGrid(dir.filePath(QStringLiteral("其他.vfg")));
    }
    GridModel back;
    back.LoadGrid(path);
    EXPECT_EQ(back.TextMatrix(1, 1), QStringLiteral("交接"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("交接.vfg"), QStringLiteral("其他.vfg")}));
}

// A file of several megabytes goes to the disk in pieces: the pieces make
// the same bytes as the whole, with one checksum over all of them, and the
// file reads back.
TEST(GridFile, AFileWrittenInPiecesIsTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("大.vfg"));
    GridModel m;
    m.setRows(30001);
    m.setCols(6);
    for (int r = 1; r <= 30000; ++r)
        for (int c = 0; c < 6; ++c) m.setTextMatrix(r, c, QStringLiteral("货品%1-%2").arg(r).arg(c));
    m.setCellFont(1, 1, 30000, 2, CellFont{QStringLiteral("黑体"), 10, true, false, false, false});
    m.SaveGrid(path);
    const QByteArray bytes = qebtest::fileBytes(path);
    ASSERT_GT(bytes.size(), 3 << 20);
    EXPECT_EQ(bytes, m.saveGridData());
    GridModel back;
    back.LoadGrid(path);
    EXPECT_EQ(back.saveGridData(), bytes);
    EXPECT_TRUE(back.Cell(CpFontBold, 30000, 2).asBoolean());
}
