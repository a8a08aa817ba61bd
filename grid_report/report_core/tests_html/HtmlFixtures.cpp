/*
 * Builds the small grids that the HTML export tests share, puts a test export platform in place
 * for as long as a TestPlatform object lives, and supplies the paths, golden-file check and Python
 * runner that those tests use. Written files go under qebtest::testHome()/out, while golden files
 * and scripts are read from the folder named by QEB_TEST_DATA. Each grid builder returns a fresh
 * model, so a test may change it freely. The platform is set with setExportPlatform when a
 * TestPlatform is constructed and set back to a default-constructed one when it is destroyed, so
 * its recording opener only serves exports made in between.
 */
#include "HtmlFixtures.h"
#include "platform/automation/OleColor.h"
#include "platform/testing/TestFiles.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace htmltest {

using automation::RGB;

// Every column is 1000 wide, 5000 in all, so a cell over columns 1 to 3 covers 3000 of 5000; the
// parser test expects its width as 60%.
std::unique_ptr<grid::GridModel> mergeGrid()
{
    auto g = std::make_unique<grid::GridModel>();
    g->setRows(4);
    g->setCols(5);
    g->setFixedRows(1);
    g->setFixedCols(1);
    for (int c = 0; c < 5; ++c) g->setColWidth(c, 1000);
    const QStringList head = {QStringLiteral("项目"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                              QStringLiteral("丁")};
    for (int c = 0; c < 5; ++c) g->setTextMatrix(0, c, head[c]);
    g->setMergeCells(1);
    // Row 1: one text over columns 1 to 3.
    g->setTextMatrix(1, 0, QStringLiteral("行一"));
    // Equal texts in neighbouring cells of a row marked by setMergeRow are what form the range;
    // column 4 holds "x", so the range stops at column 3.
    for (int c = 1; c <= 3; ++c) g->setTextMatrix(1, c, QStringLiteral("合并"));
    g->setTextMatrix(1, 4, QStringLiteral("x"));
    // Rows 2 and 3, columns 1 and 2: one block.
    g->setTextMatrix(2, 0, QStringLiteral("行二"));
    g->setTextMatrix(3, 0, QStringLiteral("行三"));
    // The block needs both marks: rows 2 and 3 are marked for merging across, and columns 1 and 2
    // for merging down. Column 3 holds "1" and "2", so it stays two cells, and grid row 3 is read
    // back as three cells.
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) g->setTextMatrix(r, c, QStringLiteral("块"));
    g->setTextMatrix(2, 3, QStringLiteral("1"));
    g->setTextMatrix(3, 3, QStringLiteral("2"));
    // Row 0 is not marked, so its distinct header texts stay separate cells.
    for (int r = 1; r <= 3; ++r) g->setMergeRow(r, true);
    g->setMergeCol(1, true);
    g->setMergeCol(2, true);
    return g;
}

// Columns 0 to 8 take alignment codes 0 to 8, one each, and columns 9 to 11 all take code 9. The
// header comment calls this the general alignment, which is chosen by data type.
std::unique_ptr<grid::GridModel> formatGrid()
{
    auto g = std::make_unique<grid::GridModel>();
    g->setRows(4);
    g->setCols(12);
    g->setFixedRows(1);
    g->setFixedCols(0);
    for (int c = 0; c < 12; ++c) {
        g->setColWidth(c, 600);
        g->setColAlignment(c, c <= 8 ? c : 9);
        g->setTextMatrix(0, c, QStringLiteral("列%1").arg(c));
    }
    // Columns 9 and 10 get data types of their own, while column 11 keeps the default; together
    // they give the three data-type cases for code 9.
    g->setColDataType(9, 11);
    g->setColDataType(10, 7);
    // Row 1: escaping, an empty text, a font of its own with a fore colour,
    // bold + italic + underline, numbers.
    g->setTextMatrix(1, 0, QStringLiteral("a<b&c"));
    // Column 1 of row 1 is never given text; the parser test reads that cell back as one no-break
    // space.
    g->setTextMatrix(1, 2, QStringLiteral("Courier"));
    // The grid's font is copied and only its name is changed, so every other attribute of the cell
    // font matches the grid's. The range 1,2 to 1,2 is the single cell.
    grid::CellFont courier = g->Font();
    courier.name = QStringLiteral("Courier New");
    g->setCellFont(1, 2, 1, 2, courier);
    // The parser test reads this fore colour back as color "#FF0000".
    g->setCell(grid::CpForeColor, 1, 2, vb::Variant(int32_t(RGB(255, 0, 0))));
    g->setTextMatrix(1, 3, QStringLiteral("粗斜下"));
    grid::CellFont styled = g->Font();
    styled.bold = styled.italic = styled.underline = true;
    g->setCellFont(1, 3, 1, 3, styled);
    g->setTextMatrix(1, 4, QStringLiteral("12,345.60"));
    // Column 9 holds "1", "0" and "True"; the parser test expects the "1" of row 1 to come out as
    // "Y".
    g->setTextMatrix(1, 9, QStringLiteral("1"));
    g->setTextMatrix(2, 9, QStringLiteral("0"));
    g->setTextMatrix(3, 9, QStringLiteral("True"));
    for (int r = 1; r <= 3; ++r) g->setTextMatrix(r, 10, QStringLiteral("2024-01-0%1").arg(r));
    g->setTextMatrix(1, 11, QStringLiteral("-12,345.60"));
    g->setTextMatrix(2, 11, QStringLiteral("abc"));
    // Column 11 holds a negative number, a plain word and an empty text, all under the same
    // alignment code.
    g->setTextMatrix(3, 11, QString());
    // A grey cell and a header cell with colours of its own.
    g->setTextMatrix(2, 0, QStringLiteral("灰"));
    g->setCell(grid::CpBackColor, 2, 0, vb::Variant(int32_t(RGB(128, 128, 128))));
    g->setCell(grid::CpBackColor, 0, 1, vb::Variant(int32_t(RGB(0, 0, 255))));
    return g;
}

// The shown columns are 3000, 2000 and 10 wide, with column 3 hidden. The 10 is about 0.2% of the
// shown 5010, and the parser test expects that cell's width as a bare "%".
std::unique_ptr<grid::GridModel> outlineGrid()
{
    auto g = std::make_unique<grid::GridModel>();
    g->setRows(8);
    g->setCols(4);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setColWidth(0, 3000);
    g->setColWidth(1, 2000);
    g->setColWidth(2, 10);  // under half a percent
    g->setColWidth(3, 2000);
    g->setColHidden(3, true);
    // Column 0 holds the outline. Subtotal rows 1, 3 and 6 sit at levels 1, 2 and 1, and the
    // parser test expects the texts of rows 3 and 4 to start with eight no-break spaces.
    g->setOutlineBar(1);
    g->setOutlineCol(0);
    const QStringList names = {QStringLiteral("地区"), QStringLiteral("华东合计"), QStringLiteral("上海"),
                               QStringLiteral("江苏合计"), QStringLiteral("南京"), QStringLiteral("隐藏"),
                               QStringLiteral("华北合计"), QStringLiteral("北京")};
    for (int r = 0; r < 8; ++r) {
        g->setTextMatrix(r, 0, names[r]);
        g->setTextMatrix(r, 1, QString::number(r * 100));
        g->setTextMatrix(r, 2, QStringLiteral("s"));
        g->setTextMatrix(r, 3, QStringLiteral("h"));
    }
    g->setTextMatrix(0, 1, QStringLiteral("金额"));
    for (int r : {1, 3, 6}) g->setIsSubtotal(r, true);
    g->setRowOutlineLevel(1, 1);
    g->setRowOutlineLevel(3, 2);
    g->setRowOutlineLevel(6, 1);
    // Row 5 is dropped from the page, so the foot table has 7 rows of the grid's 8.
    g->setRowHidden(5, true);
    // Row 7: one text over columns 1 to 3, of which 3 is hidden.
    g->setMergeCells(2);
    g->setMergeRow(7, true);
    for (int c = 1; c <= 3; ++c) g->setTextMatrix(7, c, QStringLiteral("700"));
    return g;
}

// The lambdas are copied into the platform, and the opener captures this object's address. The
// object must therefore outlive every export that may open a file, and it must not be relied on
// after being copied.
TestPlatform::TestPlatform()
{
    greport::ExportPlatform p;
    p.systemColor = [](int index) {
        // All other colour indexes go to automation::systemColor, so only index 15 differs from
        // the real table.
        if (index == 15) return QColor(0x11, 0x22, 0x33);  // button face
        return automation::systemColor(index);
    };
    p.twipsPerPixelX = [] { return 15.0; };
    p.openFile = [this](const QString &path) {
        opened << path;
        // Each path is recorded before the result is returned, so a failing opener (opens false)
        // still lists the file it was asked to open.
        return opens;
    };
    greport::setExportPlatform(p);
}

// A default-constructed platform is installed, so no later export can reach the opener of a
// destroyed object.
TestPlatform::~TestPlatform() { greport::setExportPlatform({}); }

// The folder is created on every call, and the result of mkpath is not checked; a folder that
// cannot be made shows up later as a failed write.
QString testFolder()
{
    const QString folder = qebtest::testHome() + QStringLiteral("/out");
    QDir().mkpath(folder);
    return folder;
}

QString testFile(const QString &name) { return testFolder() + QLatin1Char('/') + name; }

QString goldenFile(const QString &name) { return qEnvironmentVariable("QEB_TEST_DATA") + QStringLiteral("/golden/") + name; }

// An empty written file fails at once in both modes. In update mode the golden file is overwritten
// and nothing is compared, so that run passes whatever the export wrote.
void expectGolden(const QString &written, const QString &golden)
{
    const QByteArray bytes = qebtest::fileBytes(written);
    ASSERT_FALSE(bytes.isEmpty()) << written.toStdString();
    if (qEnvironmentVariableIsSet("QEB_UPDATE_GOLDEN")) {
        QDir().mkpath(qEnvironmentVariable("QEB_TEST_DATA") + QStringLiteral("/golden"));
        ASSERT_TRUE(qebtest::writeFileBytes(goldenFile(golden), bytes));
        return;
    }
    const QByteArray expected = qebtest::fileBytes(goldenFile(golden));
    // fileBytes gives empty bytes for a missing golden file, which this line reports instead of
    // comparing the written file against nothing.
    ASSERT_FALSE(expected.isEmpty()) << "no golden file " << golden.toStdString();
    EXPECT_EQ(bytes, expected) << written.toStdString() << " differs from " << golden.toStdString();
}

// The script path is QEB_TEST_DATA/script, and args follow it. After 60 seconds the process is
// killed and reaped.
QByteArray runPython(const QString &script, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{qEnvironmentVariable("QEB_TEST_DATA") + QLatin1Char('/') + script} + args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    // A crash or a kill yields -1, so callers can tell that apart from any exit code the script
    // chose.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QByteArray err = p.readAllStandardError();
    // Any standard-error output fails the test even when the script exits with 0; standard output
    // is still returned so the caller can go on checking.
    if (!err.isEmpty()) ADD_FAILURE() << script.toStdString() << ": " << err.toStdString();
    return p.readAllStandardOutput();
}

}  // namespace htmltest
