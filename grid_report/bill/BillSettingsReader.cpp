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
void readBillKey(Context &ctx, lxdom::IniFile &ini, const QString &reportName, const char16_t *name)
{
    const Key &k = settings::key(QString::fromUtf16(name));
    settings::readByRule(ctx, ini, reportName, k, k.billRule, k.billDefault());
}

// The sheet's lines and placements, in the order they are read.
const char16_t *const kZeroKeys[] = {
    u"票据行数", u"空行填充", u"显示标题", u"单页打印", u"用户页眉", u"条码字体名称", u"条码键值",
    u"注释1键值", u"注释2键值", u"注释3键值", u"条码字体尺寸", u"条码角度", u"条码X位置", u"条码Y位置",
    u"条码显示", u"注释字体名称", u"注释字体尺寸", u"注释角度", u"注释X1位置", u"注释Y1位置", u"注释X2位置",
    u"注释X3位置", u"注释Y2位置", u"注释Y3位置", u"注释显示", u"分隔显示", u"分隔垂直", u"分隔位置",
};
// The printer first, so the paper and margins are those of the printer
// finally chosen.
const char16_t *const kPrinterKeys[] = {
    u"打印机", u"纸张大小", u"纸张方向", u"下边距", u"页脚", u"页眉", u"左边距", u"右边距", u"上边距",
};
const char16_t *const kTableKeys[] = {u"表格样式", u"自动换行", u"满页显示", u"表宽比例"};
const char16_t *const kNoteKeys[] = {u"票据注释", u"注释文件"};
const char16_t *const kTitleKeysAfterSize[] = {u"标题字体粗体", u"标题字体斜体", u"标题字体下划线",
                                               u"标题字体删除线"};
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

    for (const char16_t *k : kZeroKeys)
        readBillKey(ctx, ini, name, k);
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
    if (printer_)
        for (const char16_t *k : kPrinterKeys)
            readBillKey(ctx, ini, name, k);

    for (const char16_t *k : kTableKeys)
        readBillKey(ctx, ini, name, k);
    for (const char16_t *k : kNoteKeys)
        readBillKey(ctx, ini, name, k);
    readBillKey(ctx, ini, name, u"页码位置");

    readBillKey(ctx, ini, name, u"标题字体名称");
    readBillKey(ctx, ini, name, u"标题字体大小");
    // The whole points of the title, halves to the even neighbour.
    vb::step([&] { rs.TitleFontSize = vb::CLng(double(rs.TitleFont()->Size())); });
    for (const char16_t *k : kTitleKeysAfterSize)
        readBillKey(ctx, ini, name, k);
    readBillKey(ctx, ini, name, u"显示图标");
    return true;
}

}  // namespace greport
