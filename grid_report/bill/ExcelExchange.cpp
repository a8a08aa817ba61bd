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
#include <QScopeGuard>
#include <QStandardPaths>
#include <exception>
#include <new>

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

// Runs one exchange step so that whatever fails reaches the caller as a
// run-time error: a failed allocation is "out of memory", any other
// exception an invalid call with its text.
template <class F>
auto asRunTimeError(F &&body) -> decltype(body())
{
    try {
        return body();
    } catch (const vb::Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw vb::Error(vb::err::OutOfMemory);
    } catch (const std::exception &e) {
        throw vb::Error(vb::err::InvalidCall, QString::fromUtf8(e.what()));
    } catch (...) {
        throw vb::Error(vb::err::InvalidCall);
    }
}

// Why the workbook's template area cannot be imported; empty when it can.
QString refusal(const sheet::AreaSearch &s)
{
    using Outcome = sheet::AreaSearch::Outcome;
    switch (s.outcome) {
    case Outcome::Found:
        return QString();
    case Outcome::Missing:
        break;
    case Outcome::Reversed:
        return QStringLiteral("在你所选定的Excel文件第一页中[结束]标志（%1）位于[开始]标志（%2）的上方或左方，"
                              "[结束]应在表格右下角，请打开文件仔细检查一下！")
            .arg(workbook::cellName(s.end.row, s.end.column), workbook::cellName(s.start.row, s.start.column));
    case Outcome::TooLarge:
        return QStringLiteral("在你所选定的Excel文件第一页中[开始]与[结束]之间的区域有%1行%2列，超出了票据模版所能容纳的范围"
                              "（最多%3行、%4列、共%5个单元格），请打开文件仔细检查一下！")
            .arg(s.area.rows)
            .arg(s.area.columns)
            .arg(sheet::kMaxTemplateRows)
            .arg(sheet::kMaxTemplateColumns)
            .arg(sheet::kMaxTemplateCells);
    }
    return QStringLiteral("在你所选定的Excel文件第一页中系统没有发现标志正确的[开始]与[结束]标志，请打开文件仔细检查一下！");
}

}  // namespace

bool F_ShtModel::ExcelLoad(const QString &vExcelFile)
{
    return asRunTimeError([&] {
        excel_ = std::make_shared<sheet::ExchangeBook>(sheet::ExchangeBook{workbook::Workbook::open(vExcelFile), {}});
        // The area is checked before anything is built from it: markers far
        // apart would ask for more than a bill template holds.
        const sheet::AreaSearch found = sheet::searchTemplateArea(excel_->book.firstWorksheet());
        const QString refused = refusal(found);
        if (!refused.isEmpty()) {
            forms::MsgBox(refused, forms::vbExclamation, greport::libraryMessageTitle(), this);
            return false;
        }
        excel_->area = found.area;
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

bool F_ShtModel::ExcelSaveOld(const QString &vExcelFile)
{
    return asRunTimeError([&] { return exportWorkbook(vExcelFile, false); });
}

bool F_ShtModel::ExcelSaveNew(const QString &vExcelFile)
{
    return asRunTimeError([&] { return exportWorkbook(vExcelFile, true); });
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
            // Down again however the import ends, or the designer would
            // refuse to close for good.
            const auto idle = qScopeGuard([self] {
                if (self)
                    self->IsExcelBusy = false;
            });
            try {
                asRunTimeError([&] {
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
