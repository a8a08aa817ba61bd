#pragma once
// interface: ready
//
// PrintControl: the print and preview control the report and bill windows
// place (`VP`). It keeps the printer and page settings, composes one print
// document at a time (Composer: flow, newspaper columns, headers and footers,
// free texts and lines, pictures, grids in bands drawn by the grid layer's
// painter), shows it (PreviewWidget), prints it and writes it as PDF.
//
// Members carry the names the windows use. Units are twips from the sheet's
// top-left corner; font sizes are points; angles tenths of a degree. A value
// the control refuses raises vb::Error (380; 13 for text that is no number;
// 6 for a number out of range) and the setting keeps its value.
//
// Documents: StartDoc opens one (dropping any other), EndDoc finishes it and
// the preview shows it. Output with no open document opens one. Clear drops
// the document (an unended one too) and puts the position back at the start;
// KillDoc does the same and also stops a print run under way after the page
// it is on. Settings, the text state (font, alignment, colour, angle), the
// header, footer, header font and page frame outlive both and every
// document.
//
// Notifications: BeforeHeader(page) and BeforeFooter(page) while a page is
// composed, just before its header or its footer is laid out (drawing and
// HdrFont then act on that page); never while printing or previewing, which
// replay the composed pages. AfterZoom after every change of the zoom;
// AfterUserAction after every user action in the preview (scrolling, a
// double click), with PreviewPage already following the page in view.
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"
#include "platform/printdoc/Composer.h"
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"
#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

class QPrinter;

namespace printdoc {

class PreviewWidget;

class PrintControl : public QWidget {
    Q_OBJECT
public:
    explicit PrintControl(QWidget *parent = nullptr);
    ~PrintControl() override;

    // ---- Printer and page ----
    // The printer; it starts as the system's current printer, "" when there
    // is none. Only a printer of the print service is taken.
    QString Device() const { return device_; }
    void setDevice(const QString &name);
    int PaperSize() const { return c_.setup().PaperSize(); }
    void setPaperSize(const vb::Variant &v) { c_.setup().setPaperSize(v); }
    int Orientation() const { return c_.setup().Orientation(); }
    void setOrientation(const vb::Variant &v) { c_.setup().setOrientation(v); }
    // The size of a custom paper number (PageSetup::setCustomSheet).
    void setCustomSheet(const vb::Variant &width, const vb::Variant &height)
    {
        c_.setup().setCustomSheet(width, height);
    }
    int PaperWidth() const { return c_.setup().PaperWidth(); }
    int PaperHeight() const { return c_.setup().PaperHeight(); }
    int PageWidth() const { return c_.setup().PageWidth(); }
    int PageHeight() const { return c_.setup().PageHeight(); }
    int MarginLeft() const { return c_.setup().margin(Margin::Left); }
    void setMarginLeft(const vb::Variant &v) { c_.setup().setMargin(Margin::Left, v); }
    int MarginRight() const { return c_.setup().margin(Margin::Right); }
    void setMarginRight(const vb::Variant &v) { c_.setup().setMargin(Margin::Right, v); }
    int MarginTop() const { return c_.setup().margin(Margin::Top); }
    void setMarginTop(const vb::Variant &v) { c_.setup().setMargin(Margin::Top, v); }
    int MarginBottom() const { return c_.setup().margin(Margin::Bottom); }
    void setMarginBottom(const vb::Variant &v) { c_.setup().setMargin(Margin::Bottom, v); }
    int MarginHeader() const { return c_.setup().margin(Margin::Header); }
    void setMarginHeader(const vb::Variant &v) { c_.setup().setMargin(Margin::Header, v); }
    int MarginFooter() const { return c_.setup().margin(Margin::Footer); }
    void setMarginFooter(const vb::Variant &v) { c_.setup().setMargin(Margin::Footer, v); }
    // 0: the printer dialog (the printer); 1: the page setup dialog (paper,
    // orientation, margins). Both go through the forms layer's dialog
    // service. OK keeps the choice here; cancel changes nothing. Returns
    // whether the user confirmed.
    bool PrintDialog(int kind);

    // ---- Document ----
    void Clear();
    void KillDoc();
    QString DocName() const { return c_.docName; }
    void setDocName(const QString &v) { c_.docName = v; }
    void StartDoc();
    void EndDoc();
    int PageCount() const { return c_.pageCount(); }
    int Columns() const { return c_.columns(); }
    void setColumns(const vb::Variant &v);

    // ---- Flow ----
    QString FontName() const { return c_.font.name; }
    void setFontName(const QString &v);
    double FontSize() const { return c_.font.size; }
    void setFontSize(const vb::Variant &v);
    // A copy of the text font; assigning takes the font's values.
    automation::FontRef Font() const;
    void setFont(const automation::Font &f);
    int TextAlign() const { return c_.align; }
    void setTextAlign(const vb::Variant &v);
    automation::OleColor TextColor() const { return c_.color; }
    void setTextColor(automation::OleColor v) { c_.color = v; }
    // A paragraph at the current position: wrapped to the column, ending its
    // line; "" or " " leaves the height of a line of the font.
    void Paragraph(const QString &text) { c_.paragraph(text); }
    // The spacer paragraph: the same as a paragraph.
    void Spacer(const QString &text) { c_.paragraph(text); }
    // The grid as it is now, planned into bands down the columns and pages.
    void RenderControl(grid::GridModel &grid) { c_.renderGrid(grid); }
    // Free placement at sheet coordinates on the page being composed, at the
    // picture's natural size unless width and height are given.
    void DrawPicture(const automation::PictureRef &picture, double x, double y, std::optional<double> width = {},
                     std::optional<double> height = {})
    {
        c_.drawPicture(picture, x, y, width, height);
    }
    double CurrentX() const { return c_.currentX(); }
    void setCurrentX(double v) { c_.setCurrentX(v); }
    double CurrentY() const { return c_.currentY(); }
    void setCurrentY(double v) { c_.setCurrentY(v); }

    // ---- Free placement ----
    // Tenths of a degree, anticlockwise; any 16-bit value (taken modulo 3600).
    int16_t TextAngle() const { return int16_t(c_.angle); }
    void setTextAngle(const vb::Variant &v);
    void Text(const QString &text) { c_.text(text); }
    void DrawLine(double x1, double y1, double x2, double y2) { c_.drawLine(x1, y1, x2, y2); }

    // ---- Header and footer ----
    QString Header() const { return c_.header; }
    void setHeader(const QString &v) { c_.header = v; }
    QString Footer() const { return c_.footer; }
    void setFooter(const QString &v) { c_.footer = v; }
    // A copy of the header font; assigning takes the font's values.
    automation::FontRef HdrFont() const;
    void setHdrFont(const automation::Font &f);
    int PageBorder() const { return c_.pageBorder; }
    void setPageBorder(const vb::Variant &v);  // 0 to 3; 3 draws the lines

    // ---- Preview ----
    double Zoom() const;
    void setZoom(double v);
    int ZoomMode() const;
    void setZoomMode(int v);  // 0, 1, 3, 4
    int PreviewPage() const;
    void setPreviewPage(int v);

    // ---- Printing ----
    // Prints the composed pages, with the printer dialog or on Device. False
    // when the dialog is cancelled, the progress box's 取消 is pressed, the
    // control goes while it prints or there is nothing to print; without a
    // printer (and no dialog) it raises vb::Error 482 with a clear text. A
    // print into a file that cannot be written raises vb::Error naming the
    // file (a full disk when the file is complete, at the run's end in a
    // run); the file of that name stays as it was, also on a cancel.
    bool PrintDoc(bool showDialog = false);

    // A print run prints several documents, composed one after another (the
    // sheets of a bill), as one job: the first PrintDoc of the run picks the
    // destination (the printer, copies or file chosen in the printer
    // dialog, else Device) and every later PrintDoc of the run prints there
    // without a dialog, so a run into a file gives one file with every
    // document's pages in order. One progress box serves the whole run. A
    // cancelled dialog, 取消 or KillDoc stops the run: its later PrintDocs
    // print nothing. EndPrintRun finishes the job (raising vb::Error when its
    // file cannot be written); a run that is not `complete` (an error left
    // it) does not put a file in place. Runs do not nest.
    void StartPrintRun();
    void EndPrintRun(bool complete = true);
    bool printRunOpen() const { return runOpen_; }

    // ---- For the layer's users and tests ----
    Composer &composer() { return c_; }
    const Composer &composer() const { return c_; }
    // Page n (from 1) of the document as composed so far.
    const Page &page(int n) const { return c_.page(n - 1); }
    PreviewWidget *preview() const { return preview_; }
    void setTextMeasurer(grid::TextMeasurerRef m) { c_.setMeasurer(std::move(m)); }

signals:
    void BeforeHeader(int page);
    void BeforeFooter(int page);
    void AfterZoom();
    void AfterUserAction();

private:
    void refreshPreview();
    void configurePrinter(QPrinter &printer) const;
    void takePrinterChoice(const QPrinter &printer, bool margins);
    struct PrintJob;
    // The destination of a print: the dialog's choice or Device, its
    // printer begun. Null when the dialog is cancelled; `from` and `to` take
    // the dialog's page range (from 0).
    std::shared_ptr<PrintJob> openJob(bool showDialog, int pageCount, int &from, int &to);

    Composer c_;
    QString device_;
    PreviewWidget *preview_;
    // The job being printed: while PrintDoc prints, and for a whole run.
    std::shared_ptr<PrintJob> job_;
    bool runOpen_ = false;
};

// Keeps a print run open for its scope; the run ends with the scope, also
// when an error leaves it (incomplete) or the control has gone meanwhile.
// The scope's end cannot raise: a caller that must know whether the run's
// file was written calls end() first.
class PrintRunScope {
public:
    explicit PrintRunScope(PrintControl &vp) : vp_(&vp), exceptions_(std::uncaught_exceptions()) { vp.StartPrintRun(); }
    void end()
    {
        if (vp_ && vp_->printRunOpen())
            vp_->EndPrintRun();
    }
    ~PrintRunScope()
    {
        if (!vp_ || !vp_->printRunOpen())
            return;
        try {
            vp_->EndPrintRun(std::uncaught_exceptions() == exceptions_);
        } catch (const vb::Error &) {
            // Nowhere to report it from here; end() reports it.
        }
    }
    PrintRunScope(const PrintRunScope &) = delete;
    PrintRunScope &operator=(const PrintRunScope &) = delete;

private:
    QPointer<PrintControl> vp_;
    int exceptions_;
};

// Font conversions between font objects and the document's text fonts.
grid::CellFont toCellFont(const automation::Font &f);
automation::FontRef toFont(const grid::CellFont &f);

}  // namespace printdoc
