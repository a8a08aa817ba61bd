// report_host <folder> <pdf>: loads a report of a heading and two rows into
// the report control and prints it through the printer dialog, where the
// "user" (a scripted dialog service, as no one sits at the test) chooses to
// print into the file <pdf>. Exit 0 when the file was written.
#include "grid_report/report/QEBGridRpt.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: report_host <folder> <pdf>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString pdf = QString::fromLocal8Bit(argv[2]);

    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scopedMessages(&messages);
    forms::ScriptedDialogService dialogs;
    forms::ScopedDialogService scopedDialogs(&dialogs);
    dialogs.choosePrinterSettings([&](QPrinter &p) { p.setOutputFileName(pdf); });

    // The report's settings file: one section named after the report.
    const QString settings = folder + QStringLiteral("/report.ini");
    QFile f(settings);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    f.write("\xEF\xBB\xBF[" + QStringLiteral("库存表").toUtf8() + "]\r\n");
    f.close();

    int result = 0;
    try {
        QEBGridRpt rpt;
        rpt.setReportPath(folder);
        rpt.setReportName(QStringLiteral("库存表"));
        rpt.setReportCaption(QStringLiteral("库存表"));
        rpt.setReportSetFile(settings);

        grid::GridModel main;
        main.setCols(2);
        main.setRows(3);
        main.setFixedRows(1);
        main.setFixedCols(0);
        const char16_t *cells[3][2] = {{u"品名", u"数量"}, {u"螺丝", u"120"}, {u"垫圈", u"45"}};
        for (int c = 0; c < 2; ++c) {
            main.setColWidth(c, 1500);
            for (int r = 0; r < 3; ++r)
                main.setTextMatrix(r, c, QString::fromUtf16(cells[r][c]));
        }
        vb::Variant none = vb::Variant::missing();
        vb::Variant grid(vb::ObjectRef(grid::GridObject::of(main)));
        rpt.QEBReportload(none, none, grid, none);
        rpt.QEBPrint(true);
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "report_host: error %d: %s\n", int(e.number()), qPrintable(e.description()));
        result = 1;
    }
    for (const auto &m : messages.transcript())
        std::fprintf(stderr, "report_host: message: %s\n", qPrintable(m.prompt));
    return result != 0 ? result : QFile::exists(pdf) ? 0 : 1;
}
