// Report loading and data-grid copying at 10,000, 30,000 and 100,000 rows,
// each beside its floor measured in the same run:
// - QEBReportload of a 20-column grid part (the file route: the host grid's
//   SaveGrid, the report grid's LoadGrid, the keys, the keyed re-save and
//   two 0.05 s waits) beside the grid's own SaveGrid and LoadGrid of it;
// - DataGridToFlex of as many records beside GridModel::bindRecordset.
// Usage: report_bench [work folder]
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report_core/GridCopy.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/HostGridAdapters.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Wall-clock time of one call in seconds; whatever the call builds (files, grids) stays for the
// caller to check afterwards.
double secondsOf(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

// Row 0 becomes the fixed heading row with captions, so the grid has rows+1 rows; a data cell
// holds r*31+c as text, e.g. row 2, column 3 holds "65". Redraw stays off while filling and is
// switched back on at the end.
void fillGrid(grid::GridModel &g, int rows, int cols)
{
    g.setRedraw(0);
    g.setCols(cols);
    g.setRows(rows + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, r == 0 ? QStringLiteral("栏%1").arg(c) : QString::number(r * 31 + c));
    g.setRedraw(1);
}
}  // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is chosen only when none is set, so the grids run without a display;
    // a platform set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    // Without an argument the files go to a temporary folder that is removed at exit; a given
    // folder is created if missing and keeps floor.vfg and the records files.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);

    std::printf("%-34s %8s %10s %10s %7s\n", "case", "rows", "ours s", "floor s", "ratio");
    for (int rows : {10000, 30000, 100000}) {
        grid::GridModel host;
        fillGrid(host, rows, 20);
        // The floor: the grid's own round trip through its file.
        grid::GridModel reread;
        const QString file = folder + QStringLiteral("/floor.vfg");
        // The floor times only the same grid's save and reload through one file, the part of the
        // report load's file route that the grid does by itself.
        const double floor = secondsOf([&] {
            host.SaveGrid(file, 0);
            reread.LoadGrid(file, 0);
        });
        QEBGridRpt rpt;
        rpt.setReportPath(folder);
        rpt.setReportCaption(QStringLiteral("基准"));
        // Head, chart and foot are passed as missing values, so only the main grid part reaches
        // the report load.
        vb::Variant none = vb::Variant::missing();
        vb::Variant head = none, chart = none, foot = none;
        vb::Variant main(vb::ObjectRef(grid::GridObject::of(host)));
        const double ours = secondsOf([&] { rpt.QEBReportload(head, chart, main, foot); });
        // The load counts only if the report's main grid has the host's row count, heading
        // included, and the report state holds no error text; otherwise the run exits with 1.
        if (rpt.MainGrid().Rows() != rows + 1 || !greport::RS().ErrorText.isEmpty()) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        std::printf("%-34s %8d %10.3f %10.3f %7.2f\n", "QEBReportload 20 columns", rows, ours, floor, ours / floor);
    }

    for (int rows : {10000, 30000, 100000}) {
        // The old file is removed so CreateNew starts empty; the recursive query makes rows 1 to
        // rows, e.g. row 3 gives '编号3', 4.5, 3, '客户3', '备注'.
        const QString dbFile = folder + QStringLiteral("/records%1.kvb").arg(rows);
        QFile::remove(dbFile);
        auto db = jet::Database::open(dbFile, jet::Database::Mode::CreateNew);
        QString script = QStringLiteral("CREATE TABLE t (A TEXT, B REAL, C INTEGER, D TEXT, E TEXT);"
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO t SELECT '编号' || i, i * 1.5, i, '客户' || (i % 97), '备注' FROM n;")
                             .arg(rows);
        db->executeScript(script);
        const QString sql = QStringLiteral("SELECT A, B, C, D, E FROM t");

        jet::Recordset floorRs;
        floorRs.open(sql, db);
        grid::GridModel bound;
        const double floor = secondsOf([&] { bound.bindRecordset(floorRs); });

        // A second recordset on the same query, so the floor's binding and the copy each start
        // from a recordset of their own.
        auto rs = std::make_shared<jet::Recordset>();
        rs->open(sql, db);
        // The adapter shows three of the five fields, D, A and B, with widths and captions, while
        // the check below still expects rows+1 rows.
        grid::DataGridAdapter dataGrid(std::make_shared<grid::DataSource>(rs),
                                       {{QStringLiteral("D"), 1500, QStringLiteral("客户"), true, 0},
                                        {QStringLiteral("A"), 1200, QStringLiteral("编号"), true, 0},
                                        {QStringLiteral("B"), 1000, QStringLiteral("金额"), true, 1}});
        grid::GridObject staging;
        const double ours = secondsOf([&] { greport::DataGridToFlex(dataGrid, staging); });
        if (staging.model().Rows() != rows + 1) {
            std::fprintf(stderr, "copy failed\n");
            return 1;
        }
        std::printf("%-34s %8d %10.3f %10.3f %7.2f\n", "DataGridToFlex 5 fields", rows, ours, floor, ours / floor);
    }
    return 0;
}
