#include "grid_report/bill/BillSettingsReader.h"
#include "grid_report/report_core/BillPaging.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/MessageService.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"

namespace greport {

namespace {
using settings::Context;
using settings::Key;
}  // namespace

BillSettingsReader::BillSettingsReader(PrinterSettings *printer, QWidget *owner) : printer_(printer), owner_(owner) {}

bool BillSettingsReader::LoadPrintSettings()
{
    auto &rs = RS();
    lxdom::IniFile &ini = *rs.ReportIni();
    ini.setFileName(rs.ReportSetFile);
    if (ini.FileName().isEmpty()) {
        if (!noFileWarned_) {
            noFileWarned_ = true;
            forms::MsgBox(QStringLiteral("请指定系统参数保存文件!"), forms::vbExclamation, libraryMessageTitle(), owner_);
        }
        return false;
    }
    Context ctx{rs, printer_};
    // Each key by the rule and default the bill gives it, the page as one set.
    settings::SettingsPass pass(ctx, ini, rs.ReportName, true);

    // The sheet's lines and placements (the keys of the zero rule) come
    // first, so that the sheet count follows them.
    const std::vector<const Key *> order = settings::keysInOrder(settings::Order::BillRead);
    auto k = order.begin();
    for (; k != order.end() && (*k)->billRule == settings::Rule::Zero; ++k)
        pass.read(**k);
    if (rs.PageRowCount > kMaxRowsPerSheet)
        rs.PageRowCount = kMaxRowsPerSheet;

    vb::step([&] { CalcPages(rs.PageNo); });

    bool noPrinter = false;
    vb::step([&] { noPrinter = printer_ && printer_->Device().isEmpty(); });
    if (noPrinter)
        WarnNoPrinter(owner_);
    // Then the printer first, so the paper and margins are those of the
    // printer finally chosen, and the rest.
    for (; k != order.end(); ++k) {
        if ((*k)->printer && !printer_)
            continue;
        pass.read(**k);
        if ((*k)->keyName() == QStringLiteral("标题字体大小")) {
            // The whole points of the title, halves to the even neighbour.
            vb::step([&] { rs.TitleFontSize = vb::CLng(double(rs.TitleFont()->Size())); });
        }
    }
    return true;
}

}  // namespace greport
