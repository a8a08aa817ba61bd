// A small host of the report library: loads a one-page report (a main table
// of 20 rows by 5 columns) and opens the report preview on it, to the
// preview's first paint. A file printer stands in for the system's printer,
// so no box about a missing printer comes up.
//
//   startup_report_host <work folder>
#include "bench/FirstPaint.h"
#include "grid_report/report/QEBGridRpt.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PrintService.h"
#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bench::QuitAfterFirstPaint quit(app);
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scopedMessages(&messages);
    printdoc::FilePrintService printers({QStringLiteral("bench")}, folder, QStringLiteral("bench"));
    printdoc::ScopedPrintService scopedPrinters(&printers);

    const QString ini = folder + QStringLiteral("/startup_report.ini");
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        f.write("\xEF\xBB\xBF[\xE9\x94\x80\xE5\x94\xAE\xE6\x98\x8E\xE7\xBB\x86]\r\n");  // [销售明细]
    }
    grid::GridModel g;
    g.setCols(5);
    g.setRows(21);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int c = 0; c < 5; ++c)
        g.setTextMatrix(0, c, QStringLiteral("栏目%1").arg(c + 1));
    for (int r = 1; r <= 20; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, c % 2 ? QString::number(r * 37 + c) : QStringLiteral("商品%1").arg(r));

    QEBGridRpt rpt;
    rpt.setReportPath(folder);
    rpt.setReportCaption(QStringLiteral("销售明细"));
    rpt.setReportName(QStringLiteral("销售明细"));
    rpt.setReportSetFile(ini);
    vb::Variant m(vb::ObjectRef(grid::GridObject::of(g))), none = vb::Variant::missing();
    rpt.QEBReportload(none, none, m, none);
    rpt.QEBPreView(0);
    app.exec();
    for (const auto &box : messages.transcript())
        std::fprintf(stderr, "a box came up: %s\n", box.prompt.toLocal8Bit().constData());
    return bench::reportPainted(quit);
}
