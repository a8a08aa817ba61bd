#pragma once
// What the report's and the bill's preview windows share: the toolbar over
// the print control, the tool clicks held while work is under way, the zoom
// box and the page captions, the save dialog of the exports, the pause of
// long work and the window's end once it is unloaded and idle.
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/toolbar/Tool.h"
#include <QPointer>
#include <QString>
#include <cstdint>

namespace printdoc {
class PrintControl;
}
namespace toolbar {
class Band;
class Bar;
}  // namespace toolbar

namespace greport {

class PreviewWindow : public forms::Form {
public:
    // ---- controls ----
    printdoc::PrintControl *VP = nullptr;
    toolbar::Bar *AB2 = nullptr;
    forms::CommonDialog CdgSave{QStringLiteral("CdgSave")};

    // A tool clicked by the user (what the bar's click reaches).
    virtual void clickTool(const QString &name) = 0;
    // The user picked a zoom item: "n%", "页宽" or "整页".
    void zoomComboChanged(const QString &text);
    // Brings the tools up to date with the print control; run after each of
    // the user's own moves in the print control while the window is loaded.
    virtual void CheckTool(printdoc::PrintControl &vp, toolbar::Bar &ab) = 0;

protected:
    // `slot` is where the thread's report state keeps this window; it is
    // cleared when the window goes.
    PreviewWindow(const QString &name, QPointer<QWidget> ReportState::*slot, QWidget *parent);
    ~PreviewWindow() override;

    void resizeEvent(QResizeEvent *e) override;
    // Runs the tool now, or once the work under way is done.
    void toolClick(toolbar::Tool *tool);
    void afterZoom();
    // The pause of long work: messages flow; gives up (PreviewAbandoned) when
    // the window was unloaded meanwhile.
    void pause(float seconds);
    // The same without a time to wait: the messages pending now are handled
    // (a click, a close), for long work that waits on nothing.
    void letMessagesThrough();
    // The export's save dialog on the documents folder, `name` made a file
    // name. False when cancelled.
    bool askSaveName(const QString &title, const QString &name, QString &file);
    // The zoom box, the page box ("page/count") and the status page caption.
    void showPosition(printdoc::PrintControl &vp, toolbar::Bar &ab, int page, int count);

    // Building the bars: tools numbered in the order they are added.
    toolbar::Tool &addTool(toolbar::Band &band, const QString &key, const QString &caption, const QString &tip,
                           toolbar::ToolType type = toolbar::ToolType::Button);
    void addSeparator(toolbar::Band &band);
    // The zoom combo "ToolZoom" with its items.
    void addZoomBox(toolbar::Band &band);
    // The status band "BandBott": printer, paper, page and date, then `hint`.
    void addStatusBand(const QString &hint);

    bool unloaded_ = false;
    bool settingText_ = false;  // the window itself writes a tool's text

private:
    QPointer<QWidget> ReportState::*slot_;
    int32_t nextToolId_ = 1;
};

}  // namespace greport
