// The bill template exchange: a workbook template of N rows x 40 columns with
// merged blocks (a caption across four columns every tenth row, a 2 x 2 block
// every fifth row) read into a template grid, and the grid written back in the
// workbook form and in the designer's form, each saved; beside it, the floor:
// the workbook layer alone reading every cell's value, format and merged area,
// and writing the same values, formats and merges. Processor seconds; the
// designer's per-row waits are not part of the work and are left out.
//
// Then the largest template the import's limits allow (256 x 256 cells,
// every cell framed and holding its own text, the area's text at its bound)
// is imported in a child process, its peak memory and time printed beside
// the file's size and beside the floor: a child in which the workbook layer
// alone reads every cell of the area.
#include "BenchSupport.h"
#include "platform/testing/ChildRun.h"
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

using namespace workbook;

namespace {

constexpr int kColumns = 40;

Workbook makeTemplate(int rows)
{
    Workbook b;
    Worksheet &ws = b.firstWorksheet();
    CellFormat framed;
    framed.edges = {BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Medium, BorderStyle::Thin};
    framed.horizontal = HAlign::Center;
    framed.vertical = VAlign::Center;
    for (int r = 2; r <= rows + 1; ++r) {
        for (int c = 2; c <= kColumns + 1; ++c) {
            ws.setValue(r, c, QStringLiteral("格%1-%2").arg(r).arg(c));
            ws.setFormat(r, c, framed);
        }
        if (r % 10 == 0)
            ws.merge(Area{r, 3, 1, 4});
        else if (r % 5 == 0 && r < rows)
            ws.merge(Area{r, 8, 2, 2});
    }
    ws.setValue(2, 2, QStringLiteral("[开始]"));
    ws.setValue(rows + 1, kColumns + 1, QStringLiteral("[结束]"));
    return b;
}

template <class F>
double cpu(F &&f)
{
    const double t = bench::processorSeconds(RUSAGE_SELF);
    f();
    return bench::processorSeconds(RUSAGE_SELF) - t;
}

// The largest template the limits allow: the most cells, each with a text of
// its own, all texts together at the area's bound.
Workbook largestTemplate()
{
    Workbook b;
    Worksheet &ws = b.firstWorksheet();
    CellFormat framed;
    framed.edges = {BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Thin};
    const int side = 256;
    const int each = int(sheet::kMaxTemplateText / sheet::kMaxTemplateCells);  // characters a cell
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) {
            ws.setValue(r, c, QStringLiteral("格%1").arg(r * 1000 + c, each - 1, 10, QLatin1Char('0')));
            ws.setFormat(r, c, framed);
        }
    ws.setValue(1, 1, QStringLiteral("[开始]"));
    ws.setValue(side, side, QStringLiteral("[结束]"));
    return b;
}

// Child mode: "import" builds the template grid of the file's area, "read"
// has the layer alone read every cell of it.
int child(const QString &what, const QString &file)
{
    const Workbook b = Workbook::open(file);
    const Worksheet &ws = b.firstWorksheet();
    const sheet::AreaSearch found = sheet::searchTemplateArea(ws);
    if (found.outcome != sheet::AreaSearch::Outcome::Found)
        return 2;
    size_t sink = 0;
    if (what == QLatin1String("import")) {
        grid::GridModel g;
        sheet::readTemplate(ws, found.area, g);
        sink = size_t(g.Rows());
    } else {
        const Area &a = found.area;
        for (int r = a.row; r <= a.lastRow(); ++r)
            for (int c = a.column; c <= a.lastColumn(); ++c) {
                sink += size_t(ws.value(r, c).size());
                sink += size_t(ws.format(r, c).edges[0]);
                sink += ws.mergeArea(r, c) ? 1 : 0;
            }
    }
    qebtest::printOwnPeak();
    return sink > 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString dir = QDir::tempPath() + QStringLiteral("/qeb_bill_exchange_bench");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    std::printf("%-7s %10s %10s %10s %10s | %12s %12s\n", "rows", "import", "floor rd", "export new", "export old",
                "floor write", "cells");
    // Up to the tallest template area the import takes.
    for (int rows : {100, 250, sheet::kMaxTemplateRows}) {
        const QString src = dir + QStringLiteral("/template.xlsx");
        makeTemplate(rows).save(src);

        // Floor: the layer alone reads every cell of the area.
        size_t sink = 0;
        const double floorRead = cpu([&] {
            const Workbook b = Workbook::open(src);
            const Worksheet &ws = b.firstWorksheet();
            const auto s = ws.find(QStringLiteral("[开始]"));
            const auto e = ws.find(QStringLiteral("[结束]"));
            const Area a = Area::spanning(*s, *e);
            for (int r = a.row; r <= a.lastRow(); ++r) {
                sink += size_t(ws.rowHeight(r));
                for (int c = a.column; c <= a.lastColumn(); ++c) {
                    sink += size_t(ws.value(r, c).size());
                    sink += size_t(ws.format(r, c).edges[0]);
                    sink += ws.mergeArea(r, c) ? 1 : 0;
                }
            }
        });

        grid::GridModel g;
        const double import = cpu([&] {
            const Workbook b = Workbook::open(src);
            const auto a = sheet::templateArea(b.firstWorksheet());
            sheet::readTemplate(b.firstWorksheet(), *a, g);
        });
        const double exportNew = cpu([&] {
            Workbook out;
            sheet::writeImportedTemplate(g, out.firstWorksheet());
            out.save(dir + QStringLiteral("/new.xlsx"));
        });
        const double exportOld = cpu([&] {
            Workbook out;
            sheet::writeDesignedTemplate(g, out.firstWorksheet());
            out.save(dir + QStringLiteral("/old.xlsx"));
        });
        // Floor: the layer alone writes the same cells, formats and merges.
        const double floorWrite = cpu([&] { makeTemplate(rows).save(dir + QStringLiteral("/floor.xlsx")); });
        std::printf("%-7d %10.3f %10.3f %10.3f %10.3f | %12.3f %12d\n", rows, import, floorRead, exportNew, exportOld,
                    floorWrite, rows * kColumns);
        if (sink == 0)
            std::printf("(nothing read)\n");
    }

    const QString largest = dir + QStringLiteral("/largest.xlsx");
    largestTemplate().save(largest);
    std::printf("\nthe largest template the limits allow: %d cells, %lld characters of text; file %lld bytes\n",
                int(sheet::kMaxTemplateCells), (long long)sheet::kMaxTemplateText, (long long)QFileInfo(largest).size());
    std::printf("%-34s %10s %12s\n", "", "seconds", "peak MiB");
    for (const auto &[what, label] : {std::pair{"import", "import (template grid built)"},
                                      std::pair{"read", "floor (the layer reads the area)"}}) {
        const qebtest::ChildRun r = qebtest::runChild(QCoreApplication::applicationFilePath(),
                                                      {QStringLiteral("--child"), QString::fromLatin1(what), largest},
                                                      dir + QStringLiteral("/child.out"), 600);
        if (!r.finished || r.exitCode != 0)
            std::printf("%-34s FAILED (exit %d) %s\n", label, r.exitCode, r.output.c_str());
        else
            std::printf("%-34s %10.3f %12.1f\n", label, double(r.millis) / 1000, double(r.peakKiB) / 1024);
    }
    QDir(dir).removeRecursively();
    return 0;
}
