#pragma once
// The report preview and print window "报表打印", one per thread (kept in the
// report state). Its load reads the report's print settings from the settings
// file into the report state and its printer control, builds the print
// document from the report state and docks the analysis panel. Its toolbar
// prints, opens the settings, pages and zooms the preview, exports the report
// and writes the e-mail file.
//
// The report control shows it for a preview and loads it hidden to print or
// export; unloading drops the report's parts from the report state, and the
// window is deleted once no work of it is under way.
#include "grid_report/report/PreviewParts.h"
#include <QPointer>
#include <cstdint>

namespace printdoc {
class PrintControl;
}
namespace toolbar {
class Bar;
class Tool;
}  // namespace toolbar
namespace grid {
class GridModel;
}

namespace greport {
class IWillDockToActiveBar;
}

class F_RptPrev : public greport::PreviewWindow {
    Q_OBJECT
public:
    // The thread's window: the one in the report state, or a new one (not
    // loaded yet) kept there.
    static F_RptPrev *instance();
    // The thread's window when there is one.
    static F_RptPrev *current();

    explicit F_RptPrev(QWidget *parent = nullptr);

    // ---- public methods ----
    // Rebuilds the print document from the report state. False when the
    // printable area is too small or the first steps failed (the old
    // document is then kept).
    bool Reload();
    // Prints the document, with the printer dialog first when vIsSet. False
    // when nothing was printed (no document, the dialog cancelled).
    bool Reprint(bool vIsSet);
    // Writes the report as a page: vFile & ".xls" for type 1, else ".htm".
    void PrintFile(const QString &vFile, int32_t vfileType);
    void CheckTool(printdoc::PrintControl &vp, toolbar::Bar &ab) override;

    // The column width and page height the last Reload laid out for.
    int32_t UsableWidth() const { return usableWidth_; }
    int32_t UsableHeight() const { return usableHeight_; }
    // False after a load that found no settings file named.
    bool settingsRead() const { return settingsRead_; }
    // Set before the load when the window is built only to write a file:
    // such a load does not warn about a missing printer.
    void setForExport(bool v) { forExport_ = v; }
    // Whether a document was composed since the load.
    bool documentBuilt() const { return built_; }

    // A tool clicked by the user (what the bar's click reaches).
    void clickTool(const QString &name) override;
    // The user confirmed a text in the page box.
    void pageBoxChanged(const QString &text);

    // Copies the report's main grid into the analysis panel (report to panel).
    void FillProjectGrid();

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;

private:
    void buildBars();
    void beforeHeader();
    void beforeFooter();
    void toolSet();
    void toolPrint();
    void toolExport(bool wholeReport);
    void toolSend();
    void toolPro();

    // The document's pieces.
    void SetPageHeaderFooter();
    void ShowHeadGrid();
    void ShowFootGrid();
    void showSideGrid(bool head);
    void ShowChartPic();
    void ShowMainGrid();
    void ShowGridPic(double X, double Y);
    void DockProjectPanel();

    int32_t usableWidth_ = 0;
    int32_t usableHeight_ = 0;
    bool settingsRead_ = false;
    bool built_ = false;
    bool forExport_ = false;
    greport::IWillDockToActiveBar *panel_ = nullptr;
};
