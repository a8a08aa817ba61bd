// The designer's exchange of bill templates with spreadsheet workbooks: the
// import of a workbook's template area, the two exports and their tools.
// The conversions themselves live in TemplateWorkbook; here they meet the
// window: dialogs, questions, the progress bar, the busy flag and the waits.
#include "grid_report/bill/F_ShtModel.h"
#include "grid_report/bill/TemplateWorkbook.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/MousePointer.h"
#include "platform/grid/GridView.h"
#include "platform/vb/Error.h"
#include "platform/win32/Shell.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using greport::RS;

namespace sheet {
// The workbook in work and, after a load, its template area.
struct ExchangeBook {
    workbook::Workbook book;
    std::optional<workbook::Area> area;
};
}  // namespace sheet

namespace {

constexpr int16_t kHourglass = 11;

// Hourglass over the designer until the exchange ends, however it ends.
class Hourglass {
public:
    explicit Hourglass(QWidget *w) : w_(w) { forms::applyMousePointer(w, kHourglass, {}); }
    ~Hourglass()
    {
        if (w_)
            forms::applyMousePointer(w_, forms::vbDefault, {});
    }

private:
    QPointer<QWidget> w_;
};

}  // namespace

bool F_ShtModel::ExcelLoad(const QString &vExcelFile)
{
    excel_ = std::make_shared<sheet::ExchangeBook>(sheet::ExchangeBook{workbook::Workbook::open(vExcelFile), {}});
    const auto area = sheet::templateArea(excel_->book.firstWorksheet());
    if (!area) {
        forms::MsgBox(QStringLiteral("在你所选定的Excel文件第一页中系统没有发现标志正确的[开始]与[结束]标志，请打开文件仔细检查一下！"),
                      forms::vbExclamation, greport::libraryMessageTitle(), this);
        return false;
    }
    // Markers far apart would ask for more cells than a grid holds.
    if (!sheet::fitsGrid(*area)) {
        forms::MsgBox(QStringLiteral("在你所选定的Excel文件第一页中[开始]与[结束]之间的区域有%1行%2列，"
                                     "超出了模版表格所能容纳的范围，请打开文件仔细检查一下！")
                          .arg(area->rows)
                          .arg(area->columns),
                      forms::vbExclamation, forms::defaultMessageTitle(), this);
        return false;
    }
    excel_->area = *area;
    return true;
}

void F_ShtModel::ExcelToGrid()
{
    const std::shared_ptr<sheet::ExchangeBook> book = excel_;
    if (!book || !book->area)
        return;
    QPointer<F_ShtModel> self(this);
    Hourglass pointer(this);
    grid::GridModel &g = VFgrid->model();
    g.setRedraw(0);
    // The template is built beside the grid and replaces it only when
    // complete, in the grid's own appearance.
    grid::GridModel fresh;
    fresh.loadGridData(g.saveGridData());
    fresh.setRedraw(0);
    try {
        sheet::readTemplate(book->book.firstWorksheet(), *book->area, fresh, [&](int32_t total, int32_t done) {
            if (self)
                ShowProgress(total, done);
            greport::WaitTime(0.05f);
        });
    } catch (...) {
        if (self)
            g.setRedraw(1);
        throw;
    }
    if (!self)
        return;
    g.swapContent(fresh);
    g.setRedraw(1);
    excel_.reset();
}

bool F_ShtModel::ExcelSaveOld(const QString &vExcelFile) { return exportWorkbook(vExcelFile, false); }

bool F_ShtModel::ExcelSaveNew(const QString &vExcelFile) { return exportWorkbook(vExcelFile, true); }

bool F_ShtModel::exportWorkbook(const QString &file, bool imported)
{
    const auto book = std::make_shared<sheet::ExchangeBook>();
    excel_ = book;
    QPointer<F_ShtModel> self(this);
    Hourglass pointer(this);
    grid::GridModel &g = VFgrid->model();
    // The export reads a copy: the waits let events run, and the template
    // written is the one the user asked to export.
    grid::GridModel copy;
    copy.loadGridData(g.saveGridData());
    g.setRedraw(0);
    const float wait = imported ? 0.01f : 0.2f;
    const sheet::RowDone rowDone = [&](int32_t total, int32_t done) {
        if (self)
            ShowProgress(total, done);
        greport::WaitTime(wait);
    };
    try {
        workbook::Worksheet &ws = book->book.firstWorksheet();
        if (imported)
            sheet::writeImportedTemplate(copy, ws, rowDone);
        else
            sheet::writeDesignedTemplate(copy, ws, rowDone);
        if (self)
            g.setRedraw(1);
        book->book.save(file);
    } catch (...) {
        if (self) {
            g.setRedraw(1);
            excel_.reset();
        }
        throw;
    }
    if (self)
        excel_.reset();
    return true;
}

void F_ShtModel::Form_Unload(int16_t &Cancel)
{
    if (IsExcelBusy)
        Cancel = 1;
}

void F_ShtModel::exchangeFailed(const QString &file, const QString &reason)
{
    forms::MsgBox(QStringLiteral("Excel文件[") + file + QStringLiteral("]") + QChar(0x3002) + QLatin1Char('\n') + reason,
                  forms::vbExclamation, forms::defaultMessageTitle(), this);
}

namespace {

// The dialogs start in the user's documents folder, named after the caption.
QString startName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder + QLatin1Char('/') + greport::MailPageName(RS().ReportCaption);
}

}  // namespace

void F_ShtModel::ToolExcIN()
{
    int32_t total = 10, done = 0;
    ShowProgress(total, done);
    QPointer<F_ShtModel> self(this);
    CdgSave.setCancelError(false);
    CdgSave.setDefaultExt(QStringLiteral(".xlsx"));
    CdgSave.setFileName(startName());
    CdgSave.setFilter(QStringLiteral("模版文件(*.xlsx)|*.xlsx"));
    CdgSave.setFilterIndex(1);
    CdgSave.setDialogTitle(QStringLiteral("导入票据模版..."));
    if (CdgSave.ShowOpen(this) && !CdgSave.FileName().isEmpty()) {
        const QString file = CdgSave.FileName();
        if (forms::MsgBox(QStringLiteral("系统将导入[") + file + QStringLiteral("]文件替换当前的模版文件是否继续?"),
                          forms::vbYesNo + forms::vbDefaultButton2, forms::defaultMessageTitle(), this) == forms::vbYes) {
            IsExcelBusy = true;
            try {
                if (ExcelLoad(file))
                    ExcelToGrid();
            } catch (const vb::Error &e) {
                if (self)
                    exchangeFailed(file, e.description());
            }
            if (!self)
                return;
            excel_.reset();
            VFgrid->model().setGridLines(1);
            IsExcelBusy = false;
        }
    }
    total = 10;
    done = 0;
    ShowProgress(total, done);
}

void F_ShtModel::ToolExcOut()
{
    int32_t total = 10, done = 0;
    ShowProgress(total, done);
    QPointer<F_ShtModel> self(this);
    CdgSave.setCancelError(false);
    CdgSave.setDefaultExt(QStringLiteral(".xlsx"));
    CdgSave.setFileName(startName());
    CdgSave.setFilter(QStringLiteral("模版导出文件(*.xlsx)|*.xlsx"));
    CdgSave.setFilterIndex(1);
    CdgSave.setDialogTitle(QStringLiteral("票据模版导出为..."));
    if (CdgSave.ShowSave(this) && !CdgSave.FileName().isEmpty()) {
        const QString file = CdgSave.FileName();
        // Any cell descriptor marks a template that came from a workbook.
        const bool imported = sheet::holdsDescriptors(VFgrid->model());
        const bool replacing = QFileInfo::exists(file);
        if (!replacing ||
            forms::MsgBox(QStringLiteral("模版导出文件将替换原有的[") + file + QStringLiteral("]文件是否继续?"),
                          forms::vbYesNo + forms::vbDefaultButton2, forms::defaultMessageTitle(), this) == forms::vbYes) {
            IsExcelBusy = true;
            bool written = false;
            try {
                written = imported ? ExcelSaveNew(file) : ExcelSaveOld(file);
            } catch (const vb::Error &e) {
                if (self)
                    exchangeFailed(file, e.description());
            }
            if (!self)
                return;
            IsExcelBusy = false;
            // Only a workbook newly and completely written is opened.
            if (written && !replacing) {
                greport::WaitTime(0.2f);
                win32::openWithApplication(file);
            }
        }
    }
    if (!self)
        return;
    total = 10;
    done = 0;
    ShowProgress(total, done);
}
