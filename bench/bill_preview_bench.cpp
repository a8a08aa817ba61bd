// The bill preview's two large cases, each next to its floor measured in the
// same run, at 10%, 30% and 100% of the size to show growth in proportion
// (the long sheet also at 300%: ten times the lines from 30,000 to 300,000):
//
// 1. A print run of 500 sheets (10,000 host rows, 20 a sheet) to PDF files
//    through the bill control's QEBPrint: every sheet reads the settings,
//    loads the template, fills it and is composed and printed. Floor: the
//    print layer composing and printing the same filled grids, built before
//    the clock starts.
// 2. One sheet of 100,000 lines (all on one sheet): the template loaded and
//    filled (BillSheet::ShowVFgrid). Floor: a grid of the same size filled
//    with the same texts directly.
//
// The waits the bill window makes between its steps sleep in the event loop,
// so the figures are processor seconds of this process: the work, not the
// waits (the clock's seconds are printed too, waits included).
//
//   bill_preview_bench [folder [keep]]   (files go to the folder, default
//                                        /tmp; with "keep" the PDFs of the
//                                        print runs and each long sheet's
//                                        grid file stay there)
#include "bench/BillRun.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace bench;

namespace {

void writeSettings(const QString &file, int perSheet, bool allOnOne)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray out("\xEF\xBB\xBF[销售单]\r\n");
    out += "票据行数=" + QByteArray::number(perSheet) + "\r\n";
    out += QByteArray("单页打印=") + (allOnOne ? "True" : "False") + "\r\n";
    out += "空行填充=False\r\n";
    f.write(out);
}

bool keepFiles = false;

void printRun(const QString &dir, int sheets)
{
    const int perSheet = 20, rows = sheets * perSheet;
    const QString out = dir + QStringLiteral("/run%1").arg(sheets);
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    printdoc::FilePrintService printers({QStringLiteral("bench")}, out, QStringLiteral("bench"));
    printdoc::ScopedPrintService usePrinters(&printers);
    grid::GridModel host;
    fillBillHost(host, rows);
    QEBGridSht sht;
    prepareBill(sht, dir, dir + QStringLiteral("/report.ini"));
    writeSettings(sht.ReportSetFile(), perSheet, false);

    loadBill(sht, host, perSheet);
    const Figure ours = timed([&] { sht.QEBPrint(false); });
    const qsizetype files = printers.files().size();

    // Floor: the same filled grids, built before the clock starts, composed
    // and printed by the print layer alone.
    const Figure floor = composeFilledSheets(sht, host, sheets, perSheet, out);
    std::printf("print run %4d sheets (%6d rows, %lld PDFs): ours %7.2f s cpu (%7.2f s clock)  floor %7.2f s cpu  "
                "ratio %5.2f\n",
                sheets, rows, static_cast<long long>(files), ours.cpu, ours.clock, floor.cpu,
                floor.cpu > 0 ? ours.cpu / floor.cpu : 0.0);
    if (!keepFiles)
        QDir(out).removeRecursively();
}

void oneLongSheet(const QString &dir, int lines)
{
    grid::GridModel host;
    fillBillHost(host, lines);
    QEBGridSht sht;
    prepareBill(sht, dir, dir + QStringLiteral("/report.ini"));
    loadBill(sht, host, lines);
    auto &rs = greport::RS();
    rs.PageNo = 1;
    rs.PageTotal = 1;
    rs.PageRowCount = lines;
    rs.IsRowFillNull = false;
    grid::GridModel vf;
    greport::BillSheet b(vf);
    b.wait = [](float) {};
    b.UsableWidth = 9000;
    const Figure ours = timed([&] { b.ShowVFgrid(); });

    grid::GridModel direct;
    const Figure floor = timed([&] {
        direct.setRedraw(0);
        direct.setCols(7);
        direct.setRows(lines + 5);
        for (int k = 0; k < lines; ++k) {
            const int r = 3 + k, h = 1 + k;
            direct.setTextMatrix(r, 2, host.TextMatrix(h, 0));
            direct.setTextMatrix(r, 3, host.TextMatrix(h, 1));
            direct.setTextMatrix(r, 4, host.TextMatrix(h, 2));
            direct.setTextMatrix(r, 5, QString::number(k + 1));
        }
        direct.setRedraw(1);
    });
    std::printf("one sheet %7d lines (%d rows): ours %7.3f s cpu  floor %7.3f s cpu  ratio %5.2f\n", lines, vf.Rows(),
                ours.cpu, floor.cpu, floor.cpu > 0 ? ours.cpu / floor.cpu : 0.0);
    if (keepFiles)
        vf.SaveGrid(dir + QStringLiteral("/sheet%1.vfg").arg(lines));
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp")) +
                        QStringLiteral("/bill_preview_bench");
    keepFiles = argc > 2 && QByteArray(argv[2]) == "keep";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    SilentMessages silent;
    forms::ScopedMessageService useSilent(&silent);
    writeBillTemplate(dir + QStringLiteral("/销售单.vfg"));

    for (int sheets : {50, 150, 500})
        printRun(dir, sheets);
    for (int lines : {10000, 30000, 100000, 300000})
        oneLongSheet(dir, lines);
    if (!keepFiles)
        QDir(dir).removeRecursively();
    return 0;
}
