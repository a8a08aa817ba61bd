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
#include "bench/BenchSupport.h"
#include "grid_report/bill/BillSheet.h"
#include "grid_report/bill/F_ShtPrev.h"
#include "grid_report/bill/QEBGridSht.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/printdoc/PrintService.h"
#include "platform/vb/Collection.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace bench;

namespace {

struct Figure {
    double cpu = 0, clock = 0;
};

template <typename F>
Figure timed(F &&work)
{
    QElapsedTimer t;
    t.start();
    const double c0 = cpuSeconds();
    work();
    return {cpuSeconds() - c0, t.nsecsElapsed() / 1e9};
}

// Answers every box with its default, so nothing waits for a user.
class SilentMessages : public forms::MessageService {
public:
    int32_t showMessage(const forms::MessageRequest &) override { return forms::vbOK; }
    std::optional<QString> showInput(const forms::InputRequest &) override { return QString(); }
};

void writeTemplate(const QString &path)
{
    grid::GridModel t;
    t.setCols(7);
    t.setRows(6);
    t.setFixedRows(1);
    t.setFixedCols(1);
    sheet::setMarker(t, 1, 1, sheet::kStartMarker);
    t.setTextMatrix(2, 2, QStringLiteral("客户"));
    t.setTextMatrix(2, 3, QStringLiteral("<客户>"));
    t.setTextMatrix(2, 5, QStringLiteral("<票据页码>"));
    sheet::setMarker(t, 3, 1, sheet::kDataMarker);
    t.setTextMatrix(3, 2, QStringLiteral("<品名>"));
    t.setTextMatrix(3, 3, QStringLiteral("<数量>"));
    t.setTextMatrix(3, 4, QStringLiteral("<金额>"));
    t.setTextMatrix(3, 5, QStringLiteral("<单页序号>"));
    sheet::setMarker(t, 4, 1, sheet::kSumMarker);
    t.setTextMatrix(4, 2, QStringLiteral("合计"));
    t.setTextMatrix(4, 4, QStringLiteral("3/#0.00"));
    sheet::setMarker(t, 5, 6, sheet::kEndMarker);
    for (int c = 2; c <= 5; ++c)
        t.setColWidth(c, 1600);
    t.SaveGrid(path);
}

void fillHost(grid::GridModel &h, int rows)
{
    h.setRedraw(0);
    h.setCols(3);
    h.setRows(rows + 1);
    h.setFixedRows(1);
    h.setFixedCols(0);
    h.setTextMatrix(0, 0, QStringLiteral("品名"));
    h.setTextMatrix(0, 1, QStringLiteral("数量"));
    h.setTextMatrix(0, 2, QStringLiteral("金额"));
    for (int r = 1; r <= rows; ++r) {
        h.setTextMatrix(r, 0, QStringLiteral("货品%1").arg(r));
        h.setTextMatrix(r, 1, QString::number(r % 97));
        h.setTextMatrix(r, 2, QString::number((r * 37) % 1000) + QStringLiteral(".50"));
    }
    h.setRedraw(1);
}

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

void prepare(QEBGridSht &sht, const QString &dir)
{
    sht.setReportPath(dir);
    sht.setReportCaption(QStringLiteral("销售单"));
    sht.setReportName(QStringLiteral("销售单"));
    sht.setReportSetFile(dir + QStringLiteral("/report.ini"));
    sht.setSheetModelFile(dir + QStringLiteral("/销售单.vfg"));
    sht.setDefaultModelFile(dir + QStringLiteral("/销售单.vfg"));
}

void load(QEBGridSht &sht, grid::GridModel &host, int perSheet)
{
    auto heads = std::make_shared<vb::Collection>();
    heads->Add(vb::Variant(QStringLiteral("客户^华东公司")));
    sht.QEBSheetload(vb::Variant(vb::ObjectRef(heads)), vb::Variant(vb::ObjectRef(grid::GridObject::of(host))),
                     perSheet, false);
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
    fillHost(host, rows);
    QEBGridSht sht;
    prepare(sht, dir);
    writeSettings(sht.ReportSetFile(), perSheet, false);

    load(sht, host, perSheet);
    const Figure ours = timed([&] { sht.QEBPrint(false); });
    const qsizetype files = printers.files().size();

    // Floor: the same filled grids, built before the clock starts, composed
    // and printed by the print layer alone.
    load(sht, host, perSheet);
    auto &rs = greport::RS();
    std::vector<std::unique_ptr<grid::GridModel>> grids;
    for (int n = 1; n <= sheets; ++n) {
        auto g = std::make_unique<grid::GridModel>();
        greport::BillSheet b(*g);
        b.wait = [](float) {};
        b.UsableWidth = 9000;
        rs.PageNo = n;
        rs.PageTotal = sheets;
        rs.PageRowCount = perSheet;
        b.ShowVFgrid();
        grids.push_back(std::move(g));
    }
    printdoc::FilePrintService floorPrinters({QStringLiteral("floor")}, out, QStringLiteral("floor"));
    printdoc::ScopedPrintService useFloor(&floorPrinters);
    printdoc::PrintControl vp;
    const Figure floor = timed([&] {
        for (auto &g : grids) {
            vp.StartDoc();
            vp.RenderControl(*g);
            vp.EndDoc();
            vp.PrintDoc(false);
        }
    });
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
    fillHost(host, lines);
    QEBGridSht sht;
    prepare(sht, dir);
    load(sht, host, lines);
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
    writeTemplate(dir + QStringLiteral("/销售单.vfg"));

    for (int sheets : {50, 150, 500})
        printRun(dir, sheets);
    for (int lines : {10000, 30000, 100000, 300000})
        oneLongSheet(dir, lines);
    if (!keepFiles)
        QDir(dir).removeRecursively();
    return 0;
}
