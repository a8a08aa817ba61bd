// Fuzz entry point of the bill template import: reads one workbook (the path
// given, else standard input), looks for its template area as the designer
// does and builds the template grid from it. Exit code 0 for an imported
// template, 1 for a refused workbook (unreadable, markers missing, the end
// marker above or left of the start, an area beyond the template limits);
// anything else (a crash, a hang, an exception other than the run time's
// error) is a fault of the import. The last line gives the process's peak
// memory, so a caller can check what a hostile file cost.
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/grid/GridModel.h"
#include "platform/testing/ChildRun.h"
#include "platform/vb/Error.h"
#include "platform/workbook/Workbook.h"
#include <QByteArray>
#include <QFile>
#include <cstdio>

namespace {

int finish(int code)
{
    qebtest::printOwnPeak();
    return code;
}

const char *why(sheet::AreaSearch::Outcome o)
{
    switch (o) {
    case sheet::AreaSearch::Outcome::Found: return "found";
    case sheet::AreaSearch::Outcome::Missing: return "markers missing";
    case sheet::AreaSearch::Outcome::Reversed: return "end marker above or left of the start";
    case sheet::AreaSearch::Outcome::TooLarge: return "area beyond the template limits";
    }
    return "";
}

}  // namespace

int main(int argc, char **argv)
{
    QFile f;
    const bool fromFile = argc > 1;
    if (fromFile)
        f.setFileName(QString::fromLocal8Bit(argv[1]));
    if (fromFile ? !f.open(QIODevice::ReadOnly) : !f.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read input\n");
        return 2;
    }
    const QByteArray bytes = f.readAll();
    try {
        const workbook::Workbook book = workbook::Workbook::fromBytes(bytes, fromFile ? f.fileName() : QString());
        const workbook::Worksheet &ws = book.firstWorksheet();
        const sheet::AreaSearch found = sheet::searchTemplateArea(ws);
        if (found.outcome != sheet::AreaSearch::Outcome::Found) {
            std::printf("refused: %s (%d x %d)\n", why(found.outcome), found.area.rows, found.area.columns);
            return finish(1);
        }
        grid::GridModel g;
        sheet::readTemplate(ws, found.area, g);
        std::printf("imported: %d x %d\n", g.Rows(), g.Cols());
        return finish(0);
    } catch (const vb::Error &e) {
        std::printf("refused: %s\n", e.what());
        return finish(1);
    }
}
