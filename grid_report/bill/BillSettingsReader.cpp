#include "grid_report/bill/BillSettingsReader.h"
#include "grid_report/report_core/BillPaging.h"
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

// One key by the rule and default the bill gives it.
void readBillKey(Context &ctx, lxdom::IniFile &ini, const QString &reportName, const Key &k)
{
    settings::readByRule(ctx, ini, reportName, k, k.billRule, k.billDefault());
}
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
    const QString name = rs.ReportName;

    // The sheet's lines and placements (the keys of the zero rule) come
    // first, so that the sheet count follows them.
    const std::vector<const Key *> order = settings::keysInOrder(settings::Order::BillRead);
    auto k = order.begin();
    for (; k != order.end() && (*k)->billRule == settings::Rule::Zero; ++k)
        readBillKey(ctx, ini, name, **k);
    if (rs.PageRowCount > kMaxRowsPerSheet)
        rs.PageRowCount = kMaxRowsPerSheet;

    vb::step([&] { CalcPages(rs.PageNo); });

    bool noPrinter = false;
    vb::step([&] { noPrinter = printer_ && printer_->Device().isEmpty(); });
    if (noPrinter && !noPrinterWarned_) {
        noPrinterWarned_ = true;
        forms::MsgBox(QStringLiteral("系统发现您还没有对系统打印机进行配置或当前打印机不可用，请在Windows[控制面板]中添加您的打印机！"),
                      forms::vbExclamation, QStringLiteral("系统提示"), owner_);
    }
    // Then the printer first, so the paper and margins are those of the
    // printer finally chosen, and the rest.
    for (; k != order.end(); ++k) {
        if ((*k)->printer && !printer_)
            continue;
        readBillKey(ctx, ini, name, **k);
        if ((*k)->keyName() == QStringLiteral("标题字体大小")) {
            // The whole points of the title, halves to the even neighbour.
            vb::step([&] { rs.TitleFontSize = vb::CLng(double(rs.TitleFont()->Size())); });
        }
    }
    return true;
}

}  // namespace greport
