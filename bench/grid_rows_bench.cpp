// Times two passes of the grid that must grow in proportion to the rows:
// a sweep of the print geometry (cellRender) over a grid whose second column
// is one merged range from top to bottom, and a bill's data lines inserted
// in one step below a pattern line and filled. Each runs at 10,000 and
// 100,000 rows (or the count given and a tenth of it) next to its floor,
// measured in the same run: a sweep reading every cell's text, and the grid
// grown by the same rows without a pattern. Best of three runs each.
//
//   grid_rows_bench [rows]
#include "platform/grid/GridModel.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kCols = 6;

void mergedGrid(grid::GridModel &m, int rows)
{
    m.setRedraw(0);
    m.setCols(kCols);
    m.setRows(rows + 1);
    m.setMergeCells(grid::MergeFree);
    m.setMergeCol(1, true);
    for (int r = 1; r <= rows; ++r) {
        m.setTextMatrix(r, 1, QStringLiteral("同一仓库"));
        m.setTextMatrix(r, 2, QString::number(r));
    }
}

template <class F> double best(F &&f)
{
    double ms = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        f();
        ms = std::min(ms, t.nsecsElapsed() / 1e6);
    }
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int large = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    std::printf("grid_rows_bench: %d columns\n", kCols);
    std::printf("%9s %12s %12s %8s %12s %12s %8s\n", "rows", "sweep ms", "floor ms", "ratio", "bulk ms", "floor ms",
                "ratio");
    double first[2] = {0, 0};
    for (int rows : {large / 10, large}) {
        grid::GridModel m;
        mergedGrid(m, rows);
        long long sink = 0;
        // Every cell's render record, as a printout of the whole grid reads them.
        const double sweep = best([&] {
            m.setMergeCol(1, true);  // forget what an earlier run found
            for (int r = 0; r < m.Rows(); ++r)
                for (int c = 0; c < kCols; ++c) sink += m.cellRender(r, c).row2;
        });
        const double sweepFloor = best([&] {
            for (int r = 0; r < m.Rows(); ++r)
                for (int c = 0; c < kCols; ++c) sink += m.TextMatrix(r, c).size();
        });
        // A bill's data lines: inserted below the pattern line in one step,
        // then one text per line written.
        const double bulk = best([&] {
            grid::GridModel b;
            b.setRedraw(0);
            b.setCols(kCols);
            b.setRows(3);
            b.setRowHeight(1, 400);
            b.setCell(grid::CpFontBold, 1, 0, 1, kCols - 1, true);
            b.setCellData(1, 2, QStringLiteral("[数量]"));
            b.insertRowsBelow(1, rows - 1);
            for (int r = 1; r <= rows; ++r) b.setTextMatrix(r, 2, QStringLiteral("1"));
            sink += b.Rows();
        });
        const double bulkFloor = best([&] {
            grid::GridModel b;
            b.setRedraw(0);
            b.setCols(kCols);
            b.setRows(3);
            b.setRows(rows + 2);
            for (int r = 1; r <= rows; ++r) b.setTextMatrix(r, 2, QStringLiteral("1"));
            sink += b.Rows();
        });
        std::printf("%9d %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", rows, sweep, sweepFloor, sweep / sweepFloor, bulk,
                    bulkFloor, bulk / bulkFloor);
        if (rows == large / 10) {
            first[0] = sweep;
            first[1] = bulk;
        } else {
            std::printf("growth for 10x the rows: sweep %.1fx, bulk rows %.1fx (linear is 10x)\n", sweep / first[0],
                        bulk / first[1]);
        }
        if (sink == 42) std::printf(" ");
    }
    return 0;
}
