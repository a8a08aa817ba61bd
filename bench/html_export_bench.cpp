// Times the report's web page export on a large grid: 10 columns of texts
// (names, amounts with thousands separators, dates) written through
// ExportRptHtml, next to the floor measured in the same run: the text
// layer's writer writing the same cell texts, one line per cell, to a file
// in the same folder. Every size runs at a quarter, a half and all of the
// rows, so the growth shows; each figure is the best of three runs, as the
// machine may be busy.
//
//   html_export_bench [rows]     (default 10,000 rows of 10 columns)
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridModel.h"
#include "platform/text/TextFileWriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    const int total = argc > 1 ? std::max(4, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    greport::ExportPlatform platform;
    platform.twipsPerPixelX = [] { return 15.0; };
    greport::setExportPlatform(platform);
    greport::RS().ReportCaption = QStringLiteral("销售明细");
    greport::RS().DateString = QStringLiteral("2024-05-06");

    std::printf("rows      export ms   floor ms   ratio   page MB\n");
    for (int rows : {total / 4, total / 2, total}) {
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

        double exportMs = 1e300, floorMs = 1e300;
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            greport::ExportRptHtml(page, nullptr, &g, nullptr, false, true);
            exportMs = std::min(exportMs, ms(t));

            t.restart();
            text::TextFileWriter w(plain);
            for (const QString &s : texts) w.writeLine(s);
            w.close();
            floorMs = std::min(floorMs, ms(t));
        }
        std::printf("%-9d %9.1f %10.1f %7.1f %9.2f\n", rows, exportMs, floorMs, exportMs / floorMs,
                    double(QFileInfo(page).size()) / 1e6);
    }
    return 0;
}
