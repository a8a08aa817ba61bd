// The print document with a large grid: 10,000 rows by 8 columns (a heading
// row, borders, two fonts) composed into pages (layout) and written to a PDF
// file, next to the floor measured in the same run: QPdfWriter drawing the
// same cell texts at the same places, in the same fonts, with nothing else.
// Each size runs in a process of its own, so each peak of memory is its own.
// Sizes of 10%, 30% and 100% show whether the cost grows in proportion.
// Opening the preview at the last page is timed too, and checked to lay
// nothing out again (the pages it shows are the pages composed).
// The machine is shared, so each size runs several times, ours and the floor
// in turns; the figures are medians, the spread is the lowest and highest
// ratio of the runs. Processor time is printed beside the clock's.
//
//   printdoc_bench [folder [runs]]   (files go to the folder, default /tmp;
//                                     5 runs a size)
#include "BenchSupport.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPainter.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PreviewWidget.h"
#include "platform/printdoc/PrintControl.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace bench;

namespace {

constexpr int kCols = 8;

// Processor seconds of this process so far.
void fill(grid::GridModel &g, int rows)
{
    g.setRedraw(0);
    g.setRows(rows + 1);
    g.setCols(kCols);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int c = 0; c < kCols; ++c) {
        g.setColWidth(c, 1150);
        g.setTextMatrix(0, c, QStringLiteral("栏目%1").arg(c + 1));
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < kCols; ++c)
            g.setTextMatrix(r, c, c == 0 ? QStringLiteral("商品%1").arg(r) : QString::number((r * 31 + c * 7) % 9973));
    g.setCellFont(0, 0, 0, kCols - 1, {QStringLiteral("黑体"), 10, true});
    g.Select(0, 0, rows, kCols - 1);
    g.CellBorder(0, 1, 1, 1, 1, 1, 1);
    g.setRedraw(1);
}

// One run: compose (and write the PDF) or draw the floor; prints
// "layout pdf preview peakKb pages cpu relaid": cpu is the processor time of
// layout and PDF (the floor: of its PDF), relaid 1 when opening the preview
// composed the pages anew.
int runOne(bool floor, int rows, const QString &folder)
{
    grid::GridModel g;
    fill(g, rows);
    printdoc::PrintControl vp;
    vp.setDocName(QStringLiteral("bench"));
    QElapsedTimer t;
    double cpu = cpuSeconds();
    t.start();
    vp.StartDoc();
    vp.RenderControl(g);
    vp.EndDoc();
    const double layout = t.nsecsElapsed() / 1e9;
    const double layoutCpu = cpuSeconds() - cpu;
    const std::vector<printdoc::PageRef> pages = vp.composer().snapshot();
    if (!floor) {
        cpu = cpuSeconds();
        t.restart();
        printdoc::PageRenderer::writePdf(folder + QStringLiteral("/printdoc_bench.pdf"), vp.DocName(), pages);
        const double pdf = t.nsecsElapsed() / 1e9;
        const double pdfCpu = cpuSeconds() - cpu;
        vp.resize(900, 700);
        t.restart();
        vp.show();
        vp.setPreviewPage(vp.PageCount());
        vp.preview()->viewport()->grab();  // paints the pages in view
        const double preview = t.nsecsElapsed() / 1e9;
        const bool relaid = vp.composer().snapshot() != pages;
        std::printf("%.4f %.4f %.4f %ld %d %.4f %d\n", layout, pdf, preview, peakKb(), vp.PageCount(),
                    layoutCpu + pdfCpu, relaid ? 1 : 0);
        return 0;
    }
    // The floor: the same texts at the same places (taken from the composed
    // pages, outside the timing), straight onto a QPdfWriter.
    struct Cell {
        int page;
        QPointF at;
        int row, col;
    };
    std::vector<Cell> cells;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const printdoc::PageItem &it : pages[p]->items)
            for (const printdoc::BandRows &b : it.blocks)
                for (int r = b.row1; r <= b.row2; ++r)
                    for (int c = 0; c < kCols; ++c)
                        cells.push_back({int(p), QPointF(it.rect.left() + g.colLeft(c) + 60,
                                                         b.top + g.rowTop(r) - g.rowTop(b.row1) + 180),
                                         r, c});
    cpu = cpuSeconds();
    t.restart();
    QPdfWriter writer(folder + QStringLiteral("/printdoc_floor.pdf"));
    writer.setResolution(1440);
    printdoc::PageRenderer::applyPageSize(writer, *pages.front());
    QPainter p(&writer);
    grid::GridPainter::scaleToTwips(p);
    QFont body = automation::Font(QStringLiteral("宋体"), 9).toQFont();
    QFont head = automation::Font(QStringLiteral("黑体"), 10, true).toQFont();
    body.setPointSizeF(9 * 20 * 72.0 / writer.logicalDpiY());
    head.setPointSizeF(10 * 20 * 72.0 / writer.logicalDpiY());
    int page = 0;
    for (const Cell &c : cells) {
        if (c.page != page) {
            writer.newPage();
            page = c.page;
        }
        p.setFont(c.row == 0 ? head : body);
        p.drawText(c.at, g.TextMatrix(c.row, c.col));
    }
    p.end();
    const double pdf = t.nsecsElapsed() / 1e9;
    std::printf("%.4f %.4f %.4f %ld %zu %.4f 0\n", 0.0, pdf, 0.0, peakKb(), cells.size(), cpuSeconds() - cpu);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--run"))
        return runOne(args[2] == QLatin1String("floor"), args[3].toInt(), args[4]);
    const QString folder = args.size() > 1 ? args[1] : QDir::tempPath();
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    std::printf("%d runs a size; times and memory are medians; ratios: median [lowest highest]\n", runs);
    std::printf("rows   | ours: layout  pdf      preview  peak MB pages | floor: pdf  peak MB "
                "| (layout+pdf)/floor       processor        peak/floor\n");
    for (int rows : {1000, 3000, 10000}) {
        // Each run's figures: [0] ours, [1] the floor.
        std::vector<double> layout, pdf, preview, peak[2], floorPdf, ratio, cpuRatio, peakRatio;
        int pages = 0;
        bool relaid = false;
        for (int run = 0; run < runs; ++run) {
            QStringList out[2];
            for (int floor = 0; floor < 2; ++floor) {
                QProcess child;
                child.start(args[0], {QStringLiteral("--run"), floor ? QStringLiteral("floor") : QStringLiteral("ours"),
                                      QString::number(rows), folder});
                child.waitForFinished(-1);
                out[floor] = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
            }
            if (out[0].size() < 7 || out[1].size() < 7) {
                std::fprintf(stderr, "a run failed at %d rows\n", rows);
                return 1;
            }
            layout.push_back(out[0][0].toDouble());
            pdf.push_back(out[0][1].toDouble());
            preview.push_back(out[0][2].toDouble());
            peak[0].push_back(out[0][3].toDouble() / 1024);
            pages = out[0][4].toInt();
            relaid = relaid || out[0][6].toInt() != 0;
            floorPdf.push_back(out[1][1].toDouble());
            peak[1].push_back(out[1][3].toDouble() / 1024);
            ratio.push_back((layout.back() + pdf.back()) / floorPdf.back());
            cpuRatio.push_back(out[0][5].toDouble() / out[1][5].toDouble());
            peakRatio.push_back(peak[0].back() / peak[1].back());
        }
        const Spread r = spread(ratio), c = spread(cpuRatio), m = spread(peakRatio);
        std::printf("%-6d | %9.3f s %7.3f s %7.3f s %7.1f %5d | %7.3f s %7.1f | %4.2f [%4.2f %4.2f]  %4.2f [%4.2f %4.2f]  "
                    "%4.2f [%4.2f %4.2f]\n",
                    rows, median(layout), median(pdf), median(preview), median(peak[0]), pages, median(floorPdf),
                    median(peak[1]), r.median, r.low, r.high, c.median, c.low, c.high, m.median, m.low, m.high);
        if (relaid) std::printf("       opening the preview laid the pages out again\n");
    }
    return 0;
}
