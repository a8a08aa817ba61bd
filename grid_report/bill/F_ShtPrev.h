#pragma once
// The bill preview and print window "票据打印", one per thread (kept in the
// report state). It shows one bill sheet at a time: the template filled for
// the sheet in the hidden grid VFgrid (BillSheet), composed with the title,
// notes, barcode text, separator and the client header and footer into the
// print control VP. Its toolbar prints every sheet, opens the settings
// dialog and the template designer, pages, zooms, exports and writes the
// e-mail file.
//
// The bill control shows it for a preview and loads it hidden to print or
// export. Unloading drops the host's head items and data grid from the
// report state; the window is deleted once no work of it is under way.
//
// Builds, print runs and exports wait with the window's messages flowing;
// what the user starts meanwhile (a tool, a box change, the first-build
// tick) is held and run once afterwards (PreviewBusy). A build that fails is
// told to the user when the window started it, and raised to the host when
// the host did (ReloadSheet).
#include "grid_report/bill/BillPreviewLink.h"
#include "grid_report/bill/BillSettingsReader.h"
#include "grid_report/bill/BillSheet.h"
#include "grid_report/report/PreviewParts.h"
#include "platform/vb/Variant.h"
#include <QPointer>
#include <cstdint>
#include <memory>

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
namespace forms {
class Timer;
}
namespace greport {
class PrintControlSettings;
}

class F_ShtPrev : public greport::PreviewWindow, public greport::BillPreviewLink {
    Q_OBJECT
public:
    static F_ShtPrev *instance();
    static F_ShtPrev *current();

    explicit F_ShtPrev(QWidget *parent = nullptr);
    ~F_ShtPrev() override;

    // ---- public methods ----
    // Builds the document of sheet ReportState.PageNo. True when built;
    // False when the first steps failed; Empty when the usable page is too
    // small. Errors of the build are raised to the caller (vb::Error).
    vb::Variant ReloadSheet();
    // The rebuild the window's own commands and the settings dialog ask
    // for: a failure is shown to the user ("系统提示"), never an empty
    // preview without a word.
    void Reload() override;
    // Prints every sheet as one print job, the printer dialog before the
    // first when vIsSet: every sheet goes where the dialog chose (a file
    // gets them all, in order); a cancelled dialog prints nothing. False
    // when nothing was printed.
    bool Reprint(bool vIsSet);
    // Writes the sheet as it stands: vFile & ".xls" for type 1, else ".htm".
    void PrintFile(const QString &vFile, int32_t vfileType);
    void CheckTool(printdoc::PrintControl &vp, toolbar::Bar &ab) override;

    printdoc::PrintControl &printControl() override { return *VP; }

    // ---- controls ----
    grid::GridModel *VFgrid = nullptr;
    forms::Timer *tmr = nullptr;

    // ---- form variables ----
    bool IsFirstReload = false;
    int32_t UsableWidth = 0;
    int32_t UsableHeight = 0;

    // The sheet builder over VFgrid (its one-time message record too).
    greport::BillSheet &sheet() { return *sheet_; }
    greport::BillSettingsReader &reader() { return reader_; }

    // A tool clicked by the user (what the bar's click reaches).
    void clickTool(const QString &name) override;
    void pageBoxChanged(const QString &text);

protected:
    void Form_Load() override;
    void Form_Unload(int16_t &Cancel) override;

private:
    void buildBars();
    void runTool(const QString &name);
    void tick();
    void beforeHeader();
    void toolPrint();
    void toolExport(bool sheetOnly);
    void toolSend();
    void SetPageHeaderFooter();
    void showFailure(const QString &text);

    std::unique_ptr<greport::BillSheet> sheet_;
    std::unique_ptr<greport::PrintControlSettings> printer_;
    greport::BillSettingsReader reader_;
};
