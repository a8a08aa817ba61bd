#pragma once
// F_ShtModel "票据模板设置": the bill template designer. An administrator
// edits the bill's current template (ReportState.SheetModelFile) here: head
// fields, data columns and subtotals placed into cells from pick lists that a
// right click opens, captions typed after a double click, borders, alignment,
// grid lines and merging from the toolbar, and templates loaded, restored,
// chosen from the system templates (the docked chooser FmPFile) and saved.
//
// One window per thread, kept in the report state; it goes when it unloads.
// The window's logic that needs no window lives in SheetTemplate.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/vb/Collection.h"
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

namespace toolbar {
class Bar;
class Tool;
}  // namespace toolbar
namespace grid {
class GridView;
class HostGrid;
}  // namespace grid
namespace forms {
class ListBox;
}
namespace greport {
class IWillDockToActiveBar;
}
namespace sheet {
struct ExchangeBook;
}

class F_ShtModel : public forms::Form {
    Q_OBJECT
public:
    // The thread's designer, created on first use (not yet loaded).
    static F_ShtModel *instance();
    static F_ShtModel *current();

    explicit F_ShtModel(QWidget *parent = nullptr);
    ~F_ShtModel() override;

    toolbar::Bar *AB2 = nullptr;
    grid::GridView *VFgrid = nullptr;
    forms::ListBox *HeadDownList = nullptr;
    forms::ListBox *GridDownList = nullptr;
    forms::ListBox *SumList = nullptr;
    forms::CommonDialog CdgSave{QStringLiteral("CdgSave")};

    // ---- window state ----
    // The file last opened with "打开模版"; the starting name of "另存模版".
    QString NowModelName() const { return nowModelName_; }
    // True while a workbook is imported or an export replaces a workbook;
    // the right-click lists stay closed meanwhile.
    bool IsExcelBusy = false;
    greport::IWillDockToActiveBar *DockedPicker = nullptr;

    // ---- public members ----
    void FillHeadList(const vb::Collection *vCollection);
    void FillGridList(const grid::HostGrid *vGrid);
    void FillSumList();

    // The progress bar of the status band (Done is brought into 0..Total).
    // The exchanges report every row here; virtual so that a designer made
    // for a test can fail an exchange midway.
    virtual void ShowProgress(int32_t &Total, int32_t &Done);

    // The toolbar's tool click.
    void AB2_ToolClick(toolbar::Tool *tool);

    // ---- cell editing ----
    void VFgrid_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void VFgrid_DblClick();
    void VFgrid_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void VFgrid_BeforeScroll();
    void HeadDownList_Click();
    void GridDownList_Click();
    void SumList_Click();
    // Writes Value into the merged range of the current cell after the
    // neighbour check; false when a neighbour holds the same text.
    bool SetCellField(const QString &Value, bool Ask);
    QString GetCellSource(int16_t Row, int16_t Col) const;
    void DockTemplatePicker();

    // ---- the workbook tools (WorkbookTools.cpp; the exchange in ExcelExchange) ----
    // Opens the workbook and finds the template area between its "[开始]"
    // and "[结束]" cells; false after telling the user when either is missing,
    // when the end lies above or left of the start, or when the area exceeds
    // the template limits (TemplateWorkbook.h). Any failure, a workbook that
    // cannot be read or memory running out, raises vb::Error with the reason.
    bool ExcelLoad(const QString &vExcelFile);
    // Writes the template made in the designer into a new workbook; raises
    // vb::Error naming the file when it cannot be written (an existing file
    // then stays as it was), and vb::Error for any other failure.
    bool ExcelSaveOld(const QString &vExcelFile);

    // Loads a template into the grid with grid lines on; a failure shows its
    // reason with the file and leaves the grid as it was. False on failure.
    bool loadTemplate(const QString &file);

protected:
    void Form_Load() override;
    // Kept while a workbook exchange runs.
    void Form_Unload(int16_t &Cancel) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildBars();
    void runTool(const QString &name);
    void hideLists();
    void pickField(forms::ListBox *list);
    void failed(const QString &file, const QString &reason);
    void setNowModelCaption(const QString &text);
    // The text of a grid cell, or nothing for a cell outside the grid.
    std::optional<QString> neighbour(int r, int c) const;

    // The workbook exchange: the import of the loaded workbook's area, the
    // export of a template that came from a workbook, and the two tools.
    void ExcelToGrid();
    bool ExcelSaveNew(const QString &vExcelFile);
    bool exportWorkbook(const QString &file, bool imported);
    void ToolExcIN();
    void ToolExcOut();
    void prepareWorkbookDialog(const QString &filter, const QString &title);
    void exchangeFailed(const QString &file, const QString &reason);

    QString nowModelName_;
    // The workbook in work, from the start of an exchange to its end.
    std::shared_ptr<sheet::ExchangeBook> excel_;
};
