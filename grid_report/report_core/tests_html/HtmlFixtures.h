#pragma once
// Small grids that each show the page's rules once, the platform the exports
// see in tests (a set colour table, 15 twips a pixel, an opener that only
// records), and the outside programs that read what we write.
#include "grid_report/report_core/HtmlExport.h"
#include "platform/grid/GridModel.h"
#include "platform/testing/FileLimits.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace htmltest {

// A row merged over three columns and a 2 x 2 range, fixed row and column.
std::unique_ptr<grid::GridModel> mergeGrid();
// Alignment codes 0-8, the general one by data type (Boolean, date, other),
// a cell font other than the grid's with a fore colour, bold/italic/underline.
std::unique_ptr<grid::GridModel> formatGrid();
// An outline with subtotals, a hidden row, a hidden column and a column
// under half a percent of the table.
std::unique_ptr<grid::GridModel> outlineGrid();

// Installs the test platform; the opened files are recorded in `opened`.
// With `opens` false the opener fails, as when no program opens the file.
struct TestPlatform {
    TestPlatform();
    ~TestPlatform();
    QStringList opened;
    bool opens = true;
};

// While it lives, files this process writes cannot grow past `bytes`: a
// write beyond fails (as on a full disk), also for a test run as root.
using qebtest::FileSizeLimit;

// The test's own folder (made when missing) and a file in it.
QString testFolder();
QString testFile(const QString &name);
// The folder of the golden files.
QString goldenFile(const QString &name);
// Compares a written file with its golden file byte for byte; with
// QEB_UPDATE_GOLDEN set, writes the golden file instead.
void expectGolden(const QString &written, const QString &golden);

// Runs /usr/bin/python3 with a script of this folder; its standard output.
QByteArray runPython(const QString &script, const QStringList &args, int *exitCode = nullptr);

}  // namespace htmltest
