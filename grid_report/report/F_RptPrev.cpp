/*
 * Implements the report preview window, one per thread. The constructor builds the top toolbar and
 * status band. It also wires the bar's text and combo events and the print control's header and
 * footer notifications to handlers. Form_Load reads fonts and print settings into the report state
 * and the print control, then rebuilds the document and docks the analysis panel. Form_Unload
 * detaches that panel, clears the document and drops the report's grids and chart from the state.
 * Each tool click goes through clickTool, which acts by tool name and then refreshes the tools
 * through CheckTool, unless the window was unloaded meanwhile.
 */
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/F_RptSet.h"
#include "grid_report/report/FmProject.h"
#include "grid_report/report/PreviewBusy.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <QPainter>
#include <cmath>

using greport::RS;
using greport::modelOf;

namespace {

// Our own pictures of the picture-only tools, drawn at 16 × 16.
automation::PictureRef toolPicture(int kind)
{
    // Starts from a fully transparent 16 × 16 image, so only the drawn strokes show on the bar.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 40));
    // Draws a white page w × h wide with grey text lines every 2 pixels, starting 3 below its top,
    // then restores the dark pen for later shapes. For example, sheet(3, 1, 10, 14) draws lines at
    // y = 4, 6, 8, 10 and 12, because the loop stops before y + h - 1 = 14.
    auto sheet = [&](int x, int y, int w, int h) {
        p.setBrush(Qt::white);
        p.drawRect(x, y, w, h);
        p.setPen(QColor(120, 120, 120));
        for (int ly = y + 3; ly < y + h - 1; ly += 2)
            p.drawLine(x + 2, ly, x + w - 2, ly);
        p.setPen(QColor(40, 40, 40));
    };
    // Kinds 0 and 1 are the one-page and several-page tools; any other kind, 2 as given for
    // ToolZoomIn, gets the magnifier.
    switch (kind) {
    case 0:  // one page
        sheet(3, 1, 10, 14);
        break;
    case 1:  // several pages
        sheet(1, 2, 7, 11);
        sheet(8, 2, 7, 11);
        break;
    default:  // a magnifier with a minus
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(1, 1, 10, 10);
        p.drawLine(4, 6, 8, 6);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(10, 10, 14, 14);
        break;
    }
    // The painter is ended before the image becomes a picture, so the picture holds the finished
    // drawing.
    p.end();
    return automation::Picture::fromImage(img);
}

// Key of the band that hosts the analysis panel. Form_Unload, toolSet and toolPro each look it up
// and do nothing with it when the band is absent.
const QString kPanelBand = QStringLiteral("FmProject");

}  // namespace

// Both accessors go through the ReportState::F_RptPrev slot of the thread's report state; current
// does not create a window, instance does.
F_RptPrev *F_RptPrev::current() { return greport::threadWindow<F_RptPrev>(&greport::ReportState::F_RptPrev); }

F_RptPrev *F_RptPrev::instance() { return greport::threadWindowCreated<F_RptPrev>(&greport::ReportState::F_RptPrev); }

F_RptPrev::F_RptPrev(QWidget *parent)
    : greport::PreviewWindow(QStringLiteral("F_RptPrev"), &greport::ReportState::F_RptPrev, parent)
{
    setCaption(QStringLiteral("报表打印"));
    resize(960, 680);
    VP->setToolTip(QStringLiteral("双击左键为放大比例,双击右键为缩小比例"));
    buildBars();

    // Page-box edits arrive as TextChange; only the ToolPage box is acted on.
    connect(AB2, &toolbar::Bar::TextChange, this, forms::guarded([this](toolbar::Tool *t) {
                if (t->Name() == QLatin1String("ToolPage"))
                    pageBoxChanged(t->Text());
            }));
    // A zoom-box selection is passed on only while settingText_ is clear.
    connect(AB2, &toolbar::Bar::ComboSelChange, this, forms::guarded([this](toolbar::Tool *t) {
                if (t->Name() == QLatin1String("ToolZoom") && !settingText_)
                    zoomComboChanged(t->Text());
            }));
    // Before each page header and footer the print control asks for the fonts and, for the header,
    // the logo.
    connect(VP, &printdoc::PrintControl::BeforeHeader, this, forms::guarded([this] { beforeHeader(); }));
    connect(VP, &printdoc::PrintControl::BeforeFooter, this, forms::guarded([this] { beforeFooter(); }));
}

void F_RptPrev::buildBars()
{
    // All tools go on one band docked at the top; CheckTool and clickTool find them again by the
    // keys given here.
    toolbar::Band &top = AB2->bands().Add(QStringLiteral("BandTop"));
    top.setCaption(QStringLiteral("打印标题栏"));
    top.setDockingArea(toolbar::area::Top);
    auto picture = [&](const QString &key, const QString &tip, int kind) {
        // The caption names the tool in lists; the bar shows the picture alone.
        toolbar::Tool &t = addTool(top, key, tip, tip, toolbar::ToolType::PictureButton);
        t.setPicture(toolPicture(kind));
    };

    addTool(top, QStringLiteral("ToolPrint"), QStringLiteral("打印"), QStringLiteral("打印"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolSet"), QStringLiteral("设置"), QStringLiteral("报表设置"));
    addSeparator(top);
    picture(QStringLiteral("ToolOne"), QStringLiteral("单页显示"), 0);
    picture(QStringLiteral("ToolMult"), QStringLiteral("多页显示"), 1);
    addSeparator(top);
    // ToolZoomIn carries the caption 缩小 and lowers the zoom in clickTool; ToolZoomOut raises it.
    picture(QStringLiteral("ToolZoomIn"), QStringLiteral("缩小"), 2);
    addTool(top, QStringLiteral("ToolZoomOut"), QStringLiteral("放大"), QStringLiteral("放大"));
    addZoomBox(top);
    addSeparator(top);
    addTool(top, QStringLiteral("ToolFirst"), QStringLiteral("第一页"), QStringLiteral("第一页"));
    addTool(top, QStringLiteral("ToolPrev"), QStringLiteral("上一页"), QStringLiteral("上一页"));
    addTool(top, QStringLiteral("ToolPage"), QStringLiteral("第N页"), QStringLiteral("第N页"), toolbar::ToolType::TextBox);
    addTool(top, QStringLiteral("ToolNext"), QStringLiteral("下一页"), QStringLiteral("下一页"));
    addTool(top, QStringLiteral("ToolLast"), QStringLiteral("最末页"), QStringLiteral("最末页"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolPro"), QStringLiteral("在线分析"), QStringLiteral("数据分析"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolEXP"), QStringLiteral("导出报表"), QStringLiteral("导出报表"));
    addTool(top, QStringLiteral("ToolExpMain"), QStringLiteral("导出数据"), QStringLiteral("导出数据"));
    addTool(top, QStringLiteral("ToolSend"), QStringLiteral("发送"), QStringLiteral("发送"));

    addStatusBand(QStringLiteral("如果视觉效果不理想,请尝试调整预览比例"));
    // The layout is recalculated once every tool and the status band are in place.
    AB2->RecalcLayout();
}

// ---- load and unload

void F_RptPrev::Form_Load()
{
    auto &rs = RS();
    vb::step([&] { greport::LocalizeBar(*AB2); });
    vb::step([&] {
        // The header font is set to 黑体 12 before the settings file is read.
        auto f = rs.HeaderFont();
        f->setName(QStringLiteral("黑体"));
        f->setSize(12);
    });
    // The footer takes the table font's name and size.
    vb::step([&] {
        auto table = rs.TableFont();
        auto f = rs.FooterFont();
        f->setName(table->Name());
        f->setSize(table->Size());
    });
    vb::step([&] { rs.ReportIni()->setFileName(rs.ReportSetFile); });
    // Without a settings file name nothing is read: settingsRead_ stays false, and no document is
    // built and no panel docked.
    if (rs.ReportIni()->FileName().isEmpty()) {
        vb::step([&] {
            forms::MsgBox(QStringLiteral("请指定系统参数保存文件!"), forms::vbExclamation, greport::libraryMessageTitle(), this);
        });
        return;
    }
    settingsRead_ = true;
    vb::step([&] {
        // A window loaded only to write a file skips the warning given when the print control
        // names no device.
        if (!forExport_ && VP->Device().isEmpty())
            greport::WarnNoPrinter(this);
    });
    vb::step([&] {
        // The read goes through a wrapper around the print control, so the same call fills both
        // the report state and the control.
        greport::PrintControlSettings printer(*VP);
        greport::settings::Context ctx{rs, &printer};
        greport::settings::readReportSettings(ctx, *rs.ReportIni(), rs.ReportName);
    });
    // The document is rebuilt only after the settings are read, so it uses them; the panel is
    // docked last.
    vb::step([&] { Reload(); });
    vb::step([&] { DockProjectPanel(); });
}

void F_RptPrev::Form_Unload(int16_t &)
{
    // unloaded_ is set first, so clickTool skips CheckTool on a window unloaded by its own tool.
    // forExport_ is reset for the next load.
    unloaded_ = true;
    forExport_ = false;
    auto &rs = RS();
    rs.ErrorText.clear();
    try {
        // The panel belongs to the thread, not to this window: take it out.
        if (toolbar::Band *band = AB2->bands().find(kPanelBand))
            if (toolbar::Tool *t = band->formTool())
                t->setHostedForm(nullptr);
        VP->KillDoc();
        VP->Clear();
        // With MainGridObj null, a later ToolPro click in clickTool returns at once.
        rs.ChartPicObj = nullptr;
        rs.HeadGridObj = nullptr;
        rs.MainGridObj = nullptr;
        rs.FootGridObj = nullptr;
    } catch (...) {
        greport::SetErrText(QStringLiteral("Form_Unload"), QStringLiteral("0"), QString());
    }
}

// ---- output

bool F_RptPrev::Reprint(bool vIsSet)
{
    // Without a composed document that has at least one page, nothing reaches the printer and the
    // result is false.
    if (!built_ || VP->PageCount() == 0)
        return false;
    greport::PreviewBusy busy;
    return VP->PrintDoc(vIsSet);
}

void F_RptPrev::PrintFile(const QString &vFile, int32_t vfileType)
{
    auto &rs = RS();
    // For example, vFile "out/rep" with type 1 writes "out/rep.xls", and any other type writes
    // "out/rep.htm". The export call is the same either way; only the extension differs.
    const QString file = vFile + (vfileType == 1 ? QStringLiteral(".xls") : QStringLiteral(".htm"));
    greport::ExportRptHtml(file, rs.HeadGridObj, rs.MainGridObj, rs.FootGridObj, false, true);
}

// ---- the toolbar

void F_RptPrev::CheckTool(printdoc::PrintControl &vp, toolbar::Bar &ab)
{
    toolbar::Band &top = ab.Bands(QStringLiteral("BandTop"));
    const int page = vp.PreviewPage();
    const int count = vp.PageCount();
    auto enable = [&](const char *name, bool on) { top.Tools(QString::fromLatin1(name)).setEnabled(on); };
    // On or past the last page, Next and Last go off, and First and Prev are on only with more
    // than one page. On page 1 or below, First and Prev go off, and Next and Last are turned on
    // only when there are more pages; otherwise they are left as they were. In between, all four
    // are on. Page 1 of 1 falls in the first branch, since 1 >= 1, so all four end disabled.
    if (page >= count) {
        enable("ToolLast", false);
        enable("ToolNext", false);
        enable("ToolFirst", count > 1);
        enable("ToolPrev", count > 1);
    } else if (page <= 1) {
        enable("ToolFirst", false);
        enable("ToolPrev", false);
        if (count > 1) {
            enable("ToolLast", true);
            enable("ToolNext", true);
        }
    } else {
        for (const char *n : {"ToolFirst", "ToolPrev", "ToolNext", "ToolLast"})
            enable(n, true);
    }
    showPosition(vp, ab, page, count);
}

void F_RptPrev::clickTool(const QString &name)
{
    auto &rs = RS();
    // ErrorText is cleared first, so after the click it holds only errors from this tool.
    rs.ErrorText.clear();
    auto is = [&](const char *n) { return name == QLatin1String(n); };
    if (is("ToolPro")) {
        if (!rs.MainGridObj)
            return;  // no report: not even the tools change
        toolPro();
    } else if (is("ToolPrint")) {
        toolPrint();
    } else if (is("ToolSet")) {
        toolSet();
    } else if (is("ToolOne")) {
        VP->setZoomMode(4);
    } else if (is("ToolMult")) {
        // Going to page 1 first makes the several-page view start at the beginning.
        VP->setPreviewPage(1);
        VP->setZoomMode(1);
    } else if (is("ToolZoomIn")) {
        // Each click moves the zoom by 50.
        VP->setZoom(VP->Zoom() - 50);
    } else if (is("ToolZoomOut")) {
        VP->setZoom(VP->Zoom() + 50);
    } else if (is("ToolFirst")) {
        VP->setPreviewPage(1);
    } else if (is("ToolPrev")) {
        // Prev and Next stay within 1..PageCount; First and Last set the ends directly.
        if (VP->PreviewPage() > 1)
            VP->setPreviewPage(VP->PreviewPage() - 1);
    } else if (is("ToolNext")) {
        if (VP->PreviewPage() < VP->PageCount())
            VP->setPreviewPage(VP->PreviewPage() + 1);
    } else if (is("ToolLast")) {
        VP->setPreviewPage(VP->PageCount());
    } else if (is("ToolSend")) {
        toolSend();
    } else if (is("ToolEXP")) {
        toolExport(true);
    } else if (is("ToolExpMain")) {
        toolExport(false);
    }
    // Skipped when the tool's work unloaded the window, since Form_Unload has already cleared the
    // print control.
    if (!unloaded_)
        CheckTool(*VP, *AB2);
}

void F_RptPrev::toolPrint()
{
    // A modal preview stays shown: hiding it would end the host's preview
    // call while the window comes back.
    const bool hide = windowModality() == Qt::NonModal && isVisible();
    if (hide)
        Hide();
    bool printed = false;
    // If printing throws, a window hidden here is shown again, unless it was unloaded meanwhile,
    // and the error goes on to the caller.
    try {
        printed = Reprint(true);
    } catch (...) {
        if (hide && !unloaded_)
            Show();
        throw;
    }
    (void)printed;
    pause(0.2f);
    if (hide)
        Show();
}

void F_RptPrev::toolSet()
{
    // The analysis panel band is hidden before the settings dialog opens.
    if (toolbar::Band *band = AB2->bands().find(kPanelBand)) {
        band->setVisible(false);
        AB2->RecalcLayout();
    }
    // The callback holds a QPointer to this window. If the window is gone when the dialog
    // finishes, nothing is rebuilt; otherwise Reload composes the document with the new settings.
    F_RptSet::showFor(*VP, [self = QPointer<F_RptPrev>(this)] {
        if (self)
            self->Reload();
    });
}

void F_RptPrev::toolExport(bool wholeReport)
{
    auto &rs = RS();
    QString file;
    // Returns with nothing written when no save name is given. The whole report writes the head,
    // main and foot grids; otherwise only the main grid is written. Only vb::Error is caught and
    // shown.
    if (!askSaveName(wholeReport ? QStringLiteral("导出报表...") : QStringLiteral("导出报表主体数据..."), rs.ReportCaption,
                     file))
        return;
    try {
        if (wholeReport)
            greport::ExportRptHtml(file, rs.HeadGridObj, rs.MainGridObj, rs.FootGridObj, true, true);
        else
            greport::ExportGridHtml(rs.MainGridObj, file, true);
    } catch (const vb::Error &e) {
        forms::MsgBox(e.description(), forms::vbExclamation, forms::defaultMessageTitle(), this);
    }
}

void F_RptPrev::toolSend()
{
    auto &rs = RS();
    try {
        // The page file is written first and the mail sent after it; if the write throws, the send
        // is skipped and the message is shown.
        greport::ExportRptHtml(greport::MailPageFile(), rs.HeadGridObj, rs.MainGridObj, rs.FootGridObj, false, true);
        greport::SendRptMail();
    } catch (const vb::Error &e) {
        forms::MsgBox(e.description(), forms::vbExclamation, forms::defaultMessageTitle(), this);
    }
}

void F_RptPrev::toolPro()
{
    grid::GridModel *g = modelOf(RS().MainGridObj);
    // The panel takes only a main grid with at most one fixed row, at least one column and at
    // least two rows. For example, 1 fixed row, 3 columns and 2 rows pass, while a grid holding
    // only its header row (Rows 1) returns here.
    if (!g || g->FixedRows() > 1 || g->Cols() < 1 || g->Rows() <= 1)
        return;
    toolbar::Band *band = AB2->bands().find(kPanelBand);
    if (!band)
        return;
    // Toggles the panel. Only showing it refills it from the main grid, and a fill error leaves
    // the band shown with the message.
    if (band->Visible()) {
        band->setVisible(false);
    } else {
        band->setVisible(true);
        try {
            FillProjectGrid();
        } catch (const vb::Error &e) {
            forms::MsgBox(e.description(), forms::vbExclamation, forms::defaultMessageTitle(), this);
        }
    }
    band->setDockingArea(1);
    AB2->RecalcLayout();
}

void F_RptPrev::pageBoxChanged(const QString &text)
{
    // Non-numeric text is ignored. A number is rounded to the nearest whole page, ties to even
    // under the default rounding mode, so "2.5" gives page 2 and "3.6" page 4. A page outside
    // 1..PageCount changes neither the page nor the tools.
    if (!vb::IsNumeric(vb::Variant(text)))
        return;
    const double n = std::nearbyint(vb::CDbl(vb::Variant(text)));
    if (n > 0 && n <= VP->PageCount()) {
        VP->setPreviewPage(int(n));
        CheckTool(*VP, *AB2);
    }
}

// ---- printer notifications

void F_RptPrev::beforeHeader()
{
    auto &rs = RS();
    const auto &logo = rs.ReportLogo;
    // The logo is drawn only when it holds a picture and both the logo and the header
    // (IsShowClientInfo) are switched on.
    if (logo && !logo->isNone() && rs.IsShowLogo && rs.IsShowClientInfo) {
        // The logo's height in its own unit stands for twips, as it always has.
        const double x = VP->MarginLeft();
        // The logo sits above the top margin: a margin of 1440 and a logo height of 800 give y =
        // 1440 - 800 + 100 = 740. The current position is then moved to the logo's corner.
        const double y = VP->MarginTop() - logo->Height() + 100;
        VP->DrawPicture(logo, x, y);
        VP->setCurrentX(x);
        VP->setCurrentY(y);
    }
    VP->setHdrFont(*rs.HeaderFont());
}

// Footers use FooterFont, which Form_Load set to the table font's name and size.
void F_RptPrev::beforeFooter() { VP->setHdrFont(*RS().FooterFont()); }
