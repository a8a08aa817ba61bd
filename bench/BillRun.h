#pragma once
// A bill print run as the bill benchmarks make it: a sheet template, a host
// grid of lines, the bill control set up over both, and the floor of a print
// run (the print layer composing and printing the same filled grids).
#include "bench/BenchSupport.h"
#include "grid_report/bill/BillSheet.h"
#include "grid_report/bill/QEBGridSht.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/printdoc/PrintService.h"
#include "platform/vb/Collection.h"
#include <QElapsedTimer>
#include <memory>
#include <vector>

namespace bench {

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

// The sheet template "销售单": a head field, a line of three fields, a sum.
inline void writeBillTemplate(const QString &path)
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

inline void fillBillHost(grid::GridModel &h, int rows)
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

// The bill "销售单" with its template in `dir` and its settings in `settingsFile`.
inline void prepareBill(QEBGridSht &sht, const QString &dir, const QString &settingsFile)
{
    sht.setReportPath(dir);
    sht.setReportCaption(QStringLiteral("销售单"));
    sht.setReportName(QStringLiteral("销售单"));
    sht.setReportSetFile(settingsFile);
    sht.setSheetModelFile(dir + QStringLiteral("/销售单.vfg"));
    sht.setDefaultModelFile(dir + QStringLiteral("/销售单.vfg"));
}

inline void loadBill(QEBGridSht &sht, grid::GridModel &host, int perSheet)
{
    auto heads = std::make_shared<vb::Collection>();
    heads->Add(vb::Variant(QStringLiteral("客户^华东公司")));
    sht.QEBSheetload(vb::Variant(vb::ObjectRef(heads)), vb::Variant(vb::ObjectRef(grid::GridObject::of(host))),
                     perSheet, false);
}

// The floor of a print run of `sheets` sheets: the same filled grids, built
// before the clock starts, composed and printed by the print layer alone
// (into PDF files named "floor" in `out`).
inline Figure composeFilledSheets(QEBGridSht &sht, grid::GridModel &host, int sheets, int perSheet,
                                  const QString &out)
{
    loadBill(sht, host, perSheet);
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
    return timed([&] {
        for (auto &g : grids) {
            vp.StartDoc();
            vp.RenderControl(*g);
            vp.EndDoc();
            vp.PrintDoc(false);
        }
    });
}

}  // namespace bench
