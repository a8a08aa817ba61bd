// The designer's workbook tools: "Excel导入..." and "导出Excel...", the
// import of a workbook's template area and the two exports. The exchange
// itself (ExcelExchange) needs no window; here it meets the window: dialogs,
// questions, the progress bar, the busy flag and the waits.
#include "grid_report/bill/ExcelExchange.h"
#include "grid_report/bill/F_ShtModel.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/MousePointer.h"
#include "platform/grid/GridView.h"
#include "platform/vb/Error.h"
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

using greport::RS;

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
    return vb::asRunTimeError([&] {
        QString refused;
        excel_ = sheet::openExchangeBook(vExcelFile, refused);
        if (!refused.isEmpty()) {
            forms::MsgBox(refused, forms::vbExclamation, greport::libraryMessageTitle(), this);
            return false;
        }
        return true;
    });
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
        sheet::importTemplate(*book, fresh, [&](int32_t total, int32_t done) {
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

bool F_ShtModel::ExcelSaveOld(const QString &vExcelFile)
{
    return vb::asRunTimeError([&] { return exportWorkbook(vExcelFile, false); });
}

bool F_ShtModel::ExcelSaveNew(const QString &vExcelFile)
{
    return vb::asRunTimeError([&] { return exportWorkbook(vExcelFile, true); });
}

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
        sheet::exportTemplate(copy, *book, file, imported, rowDone);
        if (self)
            g.setRedraw(1);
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

// The file dialog both workbook tools open: a workbook beside the last one.
void F_ShtModel::prepareWorkbookDialog(const QString &filter, const QString &title)
{
    CdgSave.setCancelError(false);
    CdgSave.setDefaultExt(QStringLiteral(".xlsx"));
    CdgSave.setFileName(startName());
    CdgSave.setFilter(filter);
    CdgSave.setFilterIndex(1);
    CdgSave.setDialogTitle(title);
}

void F_ShtModel::ToolExcIN()
{
    int32_t total = 10, done = 0;
    ShowProgress(total, done);
    QPointer<F_ShtModel> self(this);
    prepareWorkbookDialog(QStringLiteral("模版文件(*.xlsx)|*.xlsx"), QStringLiteral("导入票据模版..."));
    if (CdgSave.ShowOpen(this) && !CdgSave.FileName().isEmpty()) {
        const QString file = CdgSave.FileName();
        if (forms::MsgBox(QStringLiteral("系统将导入[") + file + QStringLiteral("]文件替换当前的模版文件是否继续?"),
                          forms::vbYesNo + forms::vbDefaultButton2, forms::defaultMessageTitle(), this) == forms::vbYes) {
            IsExcelBusy = true;
            // Down again however the import ends, or the designer would
            // refuse to close for good.
            const auto idle = qScopeGuard([self] {
                if (self)
                    self->IsExcelBusy = false;
            });
            try {
                vb::asRunTimeError([&] {
                    if (ExcelLoad(file))
                        ExcelToGrid();
                });
            } catch (const vb::Error &e) {
                if (self)
                    exchangeFailed(file, e.description());
            }
            if (!self)
                return;
            excel_.reset();
            VFgrid->model().setGridLines(1);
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
    prepareWorkbookDialog(QStringLiteral("模版导出文件(*.xlsx)|*.xlsx"), QStringLiteral("票据模版导出为..."));
    if (CdgSave.ShowSave(this) && !CdgSave.FileName().isEmpty()) {
        const QString file = CdgSave.FileName();
        // Any cell descriptor marks a template that came from a workbook.
        const bool imported = sheet::holdsDescriptors(VFgrid->model());
        const bool replacing = QFileInfo::exists(file);
        if (!replacing ||
            forms::MsgBox(QStringLiteral("模版导出文件将替换原有的[") + file + QStringLiteral("]文件是否继续?"),
                          forms::vbYesNo + forms::vbDefaultButton2, forms::defaultMessageTitle(), this) == forms::vbYes) {
            bool written = false;
            {
                IsExcelBusy = true;
                const auto idle = qScopeGuard([self] {
                    if (self)
                        self->IsExcelBusy = false;
                });
                try {
                    written = imported ? ExcelSaveNew(file) : ExcelSaveOld(file);
                } catch (const vb::Error &e) {
                    if (self)
                        exchangeFailed(file, e.description());
                }
            }
            if (!self)
                return;
            // Only a workbook newly and completely written is opened; an
            // opener that finds no program for it is told as the report's
            // exports tell it.
            if (written && !replacing) {
                greport::WaitTime(0.2f);
                greport::OpenExportedFile(file, this);
            }
        }
    }
    if (!self)
        return;
    total = 10;
    done = 0;
    ShowProgress(total, done);
}
