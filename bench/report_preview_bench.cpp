// The report preview with a large main table: 100,000 rows by 20 columns
// under a full column design (columns in another order, widths, captions,
// number formats, alignments, two sort keys, fit to the page width), built by
// the preview's Reload to the last page and written to PDF. The floor is
// measured in the same run on the same grid without the design: the grid's
// own sort on the same two keys, the print layer composing the grid (its
// widths already fitting the page) and the same PDF writer.
//
// Steps, each beside its floor:
//   design  - the main table's design alone (order, formats, sort, fit,
//             colours, row heights)                    vs the grid's sort
//   reload  - Reload whole (document, design, composition of every page,
//             the two pauses of 0.05 s the row-height fit makes)
//                                                      vs sort + composition
//   pdf     - the composed pages written to PDF        vs the same for the floor
//   total   - reload + pdf                             vs sort + composition + pdf
// Each size (10,000, 30,000, 100,000 and 300,000 rows: ten times the rows
// from 30,000 to 300,000 show whether time grows in proportion) runs several
// times, each run in processes of its own, ours and the floor in turns;
// figures are medians, the spread is the lowest and highest ratio of the runs.
//
//   report_preview_bench --run reload <rows> <folder>   (one Reload alone:
//                                       "seconds 0 0 pages peakKb")
//   report_preview_bench [folder [runs]]   (files go to the folder, default
//                                           /tmp; 3 runs a size)
#include "bench/BenchSupport.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/MainGridDesign.h"
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/printdoc/PrintService.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using greport::RS;

using namespace bench;

namespace {

constexpr int kCols = 20;
constexpr int kFullRows = 100000;
// The two sort keys: a text column with repeats (ascending), then a number
// column (descending).
constexpr int kKeyText = 3, kKeyNumber = 7;

QString key(int c) { return QStringLiteral("k%1").arg(c); }

// Texts in even columns, numbers in odd ones; the key columns repeat often.
void fill(grid::GridModel &g, int rows, int width)
{
    g.setRedraw(0);
    g.setCols(kCols);
    g.setRows(rows + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int c = 0; c < kCols; ++c) {
        g.setColKey(c, key(c));
        g.setColData(c, vb::Variant(key(c)));
        g.setColWidth(c, width);
        g.setTextMatrix(0, c, QStringLiteral("栏目") + key(c));
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < kCols; ++c) {
            QString t;
            if (c == kKeyText)
                t = QStringLiteral("客户%1").arg((r * 7919) % 97);
            else if (c == kKeyNumber)
                t = QString::number((r * 104729) % 1000);
            else if (c % 2)
                t = QString::number(double((r * 31 + c * 7) % 99991) / 100, 'f', 2);
            else
                t = QStringLiteral("商品%1").arg((r * 13 + c) % 5003);
            g.setTextMatrix(r, c, t);
        }
    g.setRedraw(1);
}

// The design as a settings file stores it: the columns reversed, number
// formats and right alignment on the number columns, the two sort keys.
void setDesign(greport::ReportState &rs)
{
    QStringList order, widths, names, formats, aligns, visible, sorts;
    for (int i = 0; i < kCols; ++i) {
        const int c = kCols - 1 - i;
        order << key(c);
        widths << QString::number(900 + 40 * (c % 5));
        names << QStringLiteral("列") + key(c);
        formats << (c % 2 && c != kKeyNumber ? QStringLiteral("#,##0.00") : QString());
        aligns << (c % 2 ? QStringLiteral("7") : QStringLiteral("1"));
        visible << QStringLiteral("True");
        sorts << (c == kKeyText ? QStringLiteral("1") : c == kKeyNumber ? QStringLiteral("4") : QStringLiteral("0"));
    }
    rs.MainColOrder = order.join(QLatin1Char(','));
    rs.MainColWidths = widths.join(QLatin1Char(','));
    rs.MainColNames = names.join(QLatin1Char(','));
    rs.MainColFormats = formats.join(QLatin1Char('/'));
    rs.MainColAligns = aligns.join(QLatin1Char(','));
    rs.MainColVisible = visible.join(QLatin1Char(','));
    rs.MainColSorts = sorts.join(QLatin1Char(','));
    rs.NotSaveChange = false;
    rs.IsFitWidth = true;
    rs.TableWidthRate = 100;
    rs.MainIsDataSheet = false;
    rs.IsWordWrap = false;
    rs.IsOriginalColor = false;
    rs.GridLineStyle = 2;
}

double seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// One run of ours, the design step alone, or the floor. Prints
// "step1 step2 pdf pages peakKb".
int runOne(const QString &mode, int rows, const QString &folder)
{
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scopedMessages(&messages);
    printdoc::FilePrintService printers({QStringLiteral("bench")}, folder, QStringLiteral("bench"));
    printdoc::ScopedPrintService scopedPrinters(&printers);

    if (mode == QLatin1String("floor")) {
        printdoc::PrintControl vp;
        const int usable = vp.PageWidth() - vp.MarginLeft() - vp.MarginRight() - 500;
        grid::GridModel g;
        fill(g, rows, usable / kCols);
        QElapsedTimer t;
        t.start();
        for (int c = 0; c < kCols; ++c)
            g.setColSort(c, c == kKeyText ? 1 : c == kKeyNumber ? 4 : 0);
        g.Select(1, 0, 1, kCols - 1);
        g.setSort(10);
        const double sort = seconds(t);
        t.restart();
        vp.setDocName(QStringLiteral("floor"));
        vp.StartDoc();
        vp.RenderControl(g);
        vp.EndDoc();
        const double compose = seconds(t);
        t.restart();
        printdoc::PageRenderer::writePdf(folder + QStringLiteral("/report_preview_floor.pdf"), vp.DocName(),
                                         vp.composer().snapshot());
        std::printf("%.4f %.4f %.4f %d %ld\n", sort, compose, seconds(t), vp.PageCount(), peakKb());
        return 0;
    }

    auto &rs = RS();
    grid::GridModel g;
    fill(g, rows, 1000);
    if (mode == QLatin1String("design")) {
        greport::InitPaperNames();
        setDesign(rs);
        QElapsedTimer t;
        t.start();
        greport::designMainGrid(g, rs, 9000, 12000, [] {});
        std::printf("%.4f 0 0 0 %ld\n", seconds(t), peakKb());
        return 0;
    }

    // The report loaded with a small main table and no design, the window
    // loaded from a settings file; then the large table and its design.
    QEBGridRpt rpt;
    rpt.setReportPath(folder);
    rpt.setReportCaption(QStringLiteral("销售明细"));
    rpt.setReportName(QStringLiteral("销售明细"));
    const QString ini = folder + QStringLiteral("/report_preview_bench.ini");
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        f.write("\xEF\xBB\xBF[\xE9\x94\x80\xE5\x94\xAE\xE6\x98\x8E\xE7\xBB\x86]\r\n");
    }
    rpt.setReportSetFile(ini);
    grid::GridModel small;
    fill(small, 3, 1000);
    vb::Variant m(vb::ObjectRef(grid::GridObject::of(small))), none = vb::Variant::missing();
    rpt.QEBReportload(none, none, m, none);
    F_RptPrev *w = F_RptPrev::instance();
    w->Load();
    if (!w->documentBuilt())
        return 1;
    rs.MainGridObj = grid::GridObject::of(g);
    setDesign(rs);
    QElapsedTimer t;
    t.start();
    if (!w->Reload())
        return 1;
    const double reload = seconds(t);
    t.restart();
    // "reload" times the Reload alone, without the PDF.
    if (mode != QLatin1String("reload"))
        printdoc::PageRenderer::writePdf(folder + QStringLiteral("/report_preview_bench.pdf"), w->VP->DocName(),
                                         w->VP->composer().snapshot());
    const double pdf = seconds(t);
    const int pages = w->VP->PageCount();
    w->Unload();
    std::printf("%.4f 0 %.4f %d %ld\n", reload, pdf, pages, peakKb());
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
        return runOne(args[2], args[3].toInt(), args[4]);
    const QString folder = args.size() > 1 ? args[1] : QDir::tempPath();
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    std::printf("%d runs a size, %d columns; times are medians in seconds; ratios: median [lowest highest]\n", runs,
                kCols);
    std::printf("rows    pages | design  sort   ratio             | reload  sort+compose ratio        "
                "| pdf    floor  ratio             | total  floor  ratio             | peak MB ours floor ratio\n");
    for (int rows : {kFullRows / 10, kFullRows * 3 / 10, kFullRows, kFullRows * 3}) {
        std::vector<double> design, sort, reload, compose, pdf, floorPdf, rDesign, rReload, rPdf, rTotal, total,
            floorTotal, peak, floorPeak, rPeak;
        int pages = 0;
        for (int run = 0; run < runs; ++run) {
            QStringList out[3];
            const char *modes[3] = {"ours", "design", "floor"};
            for (int i = 0; i < 3; ++i) {
                QProcess child;
                child.start(args[0], {QStringLiteral("--run"), QString::fromLatin1(modes[i]), QString::number(rows),
                                      folder});
                child.waitForFinished(-1);
                out[i] = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
                if (out[i].size() < 5) {
                    std::fprintf(stderr, "the %s run failed at %d rows: %s\n", modes[i], rows,
                                 child.readAllStandardError().constData());
                    return 1;
                }
            }
            reload.push_back(out[0][0].toDouble());
            pdf.push_back(out[0][2].toDouble());
            pages = out[0][3].toInt();
            peak.push_back(out[0][4].toDouble() / 1024);
            design.push_back(out[1][0].toDouble());
            sort.push_back(out[2][0].toDouble());
            compose.push_back(out[2][0].toDouble() + out[2][1].toDouble());
            floorPdf.push_back(out[2][2].toDouble());
            floorPeak.push_back(out[2][4].toDouble() / 1024);
            rPeak.push_back(peak.back() / floorPeak.back());
            total.push_back(reload.back() + pdf.back());
            floorTotal.push_back(compose.back() + floorPdf.back());
            rDesign.push_back(design.back() / sort.back());
            rReload.push_back(reload.back() / compose.back());
            rPdf.push_back(pdf.back() / floorPdf.back());
            rTotal.push_back(total.back() / floorTotal.back());
        }
        const Spread a = spread(rDesign), b = spread(rReload), c = spread(rPdf), d = spread(rTotal), e = spread(rPeak);
        std::printf("%-7d %5d | %6.3f %6.3f %5.2f [%5.2f %5.2f] | %6.3f %6.3f       %5.2f [%5.2f %5.2f] "
                    "| %6.3f %6.3f %5.2f [%5.2f %5.2f] | %6.3f %6.3f %5.2f [%5.2f %5.2f] | %7.1f %7.1f %5.2f [%5.2f %5.2f]\n",
                    rows, pages, median(design), median(sort), a.median, a.low, a.high, median(reload),
                    median(compose), b.median, b.low, b.high, median(pdf), median(floorPdf), c.median, c.low, c.high,
                    median(total), median(floorTotal), d.median, d.low, d.high, median(peak), median(floorPeak), e.median,
                    e.low, e.high);
        std::fflush(stdout);
    }
    return 0;
}
