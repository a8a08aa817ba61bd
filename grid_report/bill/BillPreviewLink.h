#pragma once
// What the bill print settings dialog needs of the bill preview: its print
// control (printer, paper and margins, which the dialog's printer buttons
// change and its writers store) and the rebuild of the current sheet, which
// reads the settings file again. The bill preview implements it.
namespace printdoc {
class PrintControl;
}

namespace greport {

class BillPreviewLink {
public:
    virtual ~BillPreviewLink() = default;
    virtual printdoc::PrintControl &printControl() = 0;
    // Rebuilds the sheet ReportState.PageNo from the settings file.
    virtual void Reload() = 0;
};

}  // namespace greport
