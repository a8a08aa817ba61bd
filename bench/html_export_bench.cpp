// Times the report's web page export on a large grid: 10 columns of texts
// (names, amounts with thousands separators, dates) written through
// ExportRptHtml, next to the floor measured in the same run: the text
// layer's writer writing the same cell texts, one line per cell, to a file
// in the same folder. The sizes are 10,000, 30,000, 100,000 and 300,000 rows,
// so the growth shows: the last line gives how much longer 300,000 rows take
// than 30,000 (ten times the rows). Each size runs several rounds, ours and
// the floor in turns, the first of the two changing from round to round;
// figures are medians, the ratio's spread its lowest and highest round.
//
//   html_export_bench [rounds [folder]]   (5 rounds; with a folder, each
//                                          size's page stays there as
//                                          page-<rows>.htm to compare builds)
#include "bench/BenchSupport.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridModel.h"
#include "platform/text/TextFileWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace bench;

namespace {

constexpr int kColumns = 10;

QString cellText(int row, int column)
{
    switch (column % 3) {
    case 0: return QStringLiteral("商品%1-%2").arg(row).arg(column);
    case 1: return QStringLiteral("%1,%2.50").arg(row % 1000).arg(100 + column, 3, 10, QLatin1Char('0'));
    default: return QStringLiteral("2024-05-%1").arg(1 + row % 28, 2, 10, QLatin1Char('0'));
    }
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    if (!keep.isEmpty()) QDir().mkpath(keep);
    greport::ExportPlatform platform;
    platform.twipsPerPixelX = [] { return 15.0; };
    greport::setExportPlatform(platform);
    greport::RS().ReportCaption = QStringLiteral("销售明细");
    greport::RS().DateString = QStringLiteral("2024-05-06");

    std::printf("%d rounds a size; medians, ratio [lowest highest] of the rounds\n", rounds);
    std::printf("rows      export ms   floor ms   ratio [low   high]   page MB\n");
    std::map<int, double> exportAt;
    for (int rows : {10000, 30000, 100000, 300000}) {
        grid::GridModel g;
        g.setRedraw(0);
        g.setCols(kColumns);
        g.setRows(rows + 1);
        g.setFixedRows(1);
        g.setFixedCols(0);
        QStringList texts;
        texts.reserve((rows + 1) * kColumns);
        for (int c = 0; c < kColumns; ++c) {
            g.setTextMatrix(0, c, QStringLiteral("栏目%1").arg(c));
            texts << QStringLiteral("栏目%1").arg(c);
        }
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const QString t = cellText(r, c);
                g.setTextMatrix(r, c, t);
                texts << t;
            }

        std::vector<double> ours, floor, ratio;
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        for (int round = 0; round < rounds; ++round) {
            double o = 0, f = 0;
            for (int turn = 0; turn < 2; ++turn) {
                QElapsedTimer t;
                t.start();
                if ((turn + round) % 2 == 0) {
                    greport::ExportRptHtml(page, nullptr, &g, nullptr, false, true);
                    o = ms(t);
                } else {
                    text::TextFileWriter w(plain);
                    for (const QString &s : texts) w.writeLine(s);
                    w.close();
                    f = ms(t);
                }
            }
            ours.push_back(o);
            floor.push_back(f);
            ratio.push_back(o / f);
        }
        const Spread r = spread(ratio);
        exportAt[rows] = median(ours);
        std::printf("%-9d %9.1f %10.1f %7.2f [%5.2f %5.2f] %9.2f\n", rows, median(ours), median(floor), r.median,
                    r.low, r.high, double(QFileInfo(page).size()) / 1e6);
        std::fflush(stdout);
        if (!keep.isEmpty()) {
            const QString kept = QDir(keep).filePath(QStringLiteral("page-%1.htm").arg(rows));
            QFile::remove(kept);
            QFile::copy(page, kept);
        }
    }
    std::printf("growth from 30,000 to 300,000 rows (x10 rows): x%.2f time\n", exportAt[300000] / exportAt[30000]);
    return 0;
}
