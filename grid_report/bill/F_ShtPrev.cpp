/*
 * Builds one bill page from the report state into the print document VP, shows it, and runs
 * paging, zoom, printing, export and mail from the toolbar AB2. Form_Load sets the header and
 * footer fonts and enables the timer; tick then runs the first Reload through PreviewBusy.
 * ReloadSheet lays out the page for rs.PageNo: date, caption, condition, the grid that BillSheet
 * fills, notes, free texts and split lines. Tool clicks pass through clickTool to runTool, and
 * CheckTool then updates the page tools. Handlers that PreviewBusy::runOrHold may defer check a
 * QPointer and unloaded_, because the window can be gone by the time they run.
 */
#include "grid_report/bill/F_ShtPrev.h"
#include "grid_report/bill/F_ShtModel.h"
#include "grid_report/bill/F_SptSet.h"
#include "grid_report/report/PreviewBusy.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/BillPaging.h"
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/MailFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/Timer.h"
#include "platform/grid/GridModel.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

using greport::RS;

namespace {

// Breaks lines inside the footer texts that SetPageHeaderFooter builds.
const QChar CR(13);

// Sets the 宋体 face at the given size. ReloadSheet uses size 3 for thin spacer paragraphs and 9 for
// date and note text.
void songTi(printdoc::PrintControl &vp, double size)
{
    vp.setFontName(QStringLiteral("宋体"));
    vp.setFontSize(vb::Variant(size));
}

}  // namespace

// Gives the preview kept in the thread's report state; instance below also creates one when none
// is kept.
F_ShtPrev *F_ShtPrev::current() { return greport::threadWindow<F_ShtPrev>(&greport::ReportState::F_ShtPrev); }

F_ShtPrev *F_ShtPrev::instance() { return greport::threadWindowCreated<F_ShtPrev>(&greport::ReportState::F_ShtPrev); }

F_ShtPrev::F_ShtPrev(QWidget *parent)
    : greport::PreviewWindow(QStringLiteral("F_ShtPrev"), &greport::ReportState::F_ShtPrev, parent)
{
    setCaption(QStringLiteral("票据打印"));
    // 9330 × 7140 twips at 15 twips a pixel.
    resize(622, 476);
    VFgrid = new grid::GridModel(this);
    VFgrid->setObjectName(QStringLiteral("VFgrid"));
    // BillSheet fills VFgrid; its waits go through this window's pause.
    sheet_ = std::make_unique<greport::BillSheet>(*VFgrid);
    sheet_->wait = [this](float s) { pause(s); };
    // The print settings wrap VP, and the reader loads into them; ReloadSheet calls
    // reader_.LoadPrintSettings on every build.
    printer_ = std::make_unique<greport::PrintControlSettings>(*VP);
    reader_ = greport::BillSettingsReader(printer_.get(), this);
    // The timer is enabled only by Form_Load, and tick switches it off again, so the first build
    // runs once after loading.
    tmr = new forms::Timer(QStringLiteral("tmr"), this, 30, false);
    buildBars();

    connect(tmr, &forms::Timer::timer, this, forms::guarded([this] { tick(); }));
    // The page box is ignored while settingText_ is set. Its text is taken now, because runOrHold
    // may run the change later, when the box may hold something else or the window may be gone.
    connect(AB2, &toolbar::Bar::TextChange, this, forms::guarded([this](toolbar::Tool *t) {
                if (t->Name() == QLatin1String("ToolPage") && !settingText_) {
                    const QString text = t->Text();
                    QPointer<F_ShtPrev> self(this);
                    greport::PreviewBusy::runOrHold(QStringLiteral("page"), [self, text] {
                        if (self && !self->unloaded_)
                            self->pageBoxChanged(text);
                    });
                }
            }));
    // The zoom combo follows the same rule as the page box: the text is captured, and the change
    // may be held.
    connect(AB2, &toolbar::Bar::ComboSelChange, this, forms::guarded([this](toolbar::Tool *t) {
                if (t->Name() == QLatin1String("ToolZoom") && !settingText_) {
                    const QString text = t->Text();
                    QPointer<F_ShtPrev> self(this);
                    greport::PreviewBusy::runOrHold(QStringLiteral("zoom"), [self, text] {
                        if (self && !self->unloaded_)
                            self->zoomComboChanged(text);
                    });
                }
            }));
    // beforeHeader draws the logo and sets the header font; the footer font is set just before
    // each footer.
    connect(VP, &printdoc::PrintControl::BeforeHeader, this, forms::guarded([this] { beforeHeader(); }));
    connect(VP, &printdoc::PrintControl::BeforeFooter, this,
            forms::guarded([this] { VP->setHdrFont(*RS().FooterFont()); }));
}

F_ShtPrev::~F_ShtPrev() = default;

void F_ShtPrev::buildBars()
{
    toolbar::Band &top = AB2->bands().Add(QStringLiteral("BandTop"));
    top.setCaption(QStringLiteral("打印标题栏"));
    top.setDockingArea(toolbar::area::Top);

    addTool(top, QStringLiteral("ToolPrint"), QStringLiteral("打印"), QStringLiteral("打印"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolSet"), QStringLiteral("设置"), QStringLiteral("页面设置"));
    addTool(top, QStringLiteral("ToolMult"), QStringLiteral("模版"), QStringLiteral("以管理员身份登录后可对票据模版进行修改"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolOne"), QStringLiteral("单页"), QStringLiteral("单页"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolZoomIn"), QStringLiteral("缩小"), QStringLiteral("缩小"));
    addTool(top, QStringLiteral("ToolZoomOut"), QStringLiteral("放大"), QStringLiteral("放大"));
    addZoomBox(top);
    addSeparator(top);
    addTool(top, QStringLiteral("ToolFirst"), QStringLiteral("第一页"), QStringLiteral("第一页"));
    addTool(top, QStringLiteral("ToolPrev"), QStringLiteral("上一页"), QStringLiteral("上一页"));
    // A text box, not a button; the constructor reacts to its text changes to jump to a typed
    // page.
    addTool(top, QStringLiteral("ToolPage"), QStringLiteral("第N页"), QStringLiteral("第N页"), toolbar::ToolType::TextBox);
    addTool(top, QStringLiteral("ToolNext"), QStringLiteral("下一页"), QStringLiteral("下一页"));
    addTool(top, QStringLiteral("ToolLast"), QStringLiteral("最末页"), QStringLiteral("最末页"));
    addTool(top, QStringLiteral("ToolEXP"), QStringLiteral("导出票据"), QStringLiteral("导出"));
    addTool(top, QStringLiteral("ToolExpMain"), QStringLiteral("导出数据"), QStringLiteral("导出主表"));
    addSeparator(top);
    addTool(top, QStringLiteral("ToolSend"), QStringLiteral("发送"), QStringLiteral("发送"));

    // The status band holds the hint shown below the page.
    addStatusBand(QStringLiteral("如果票据与纸张不匹配请尝试每页的数据行数或改变纸张大小。"));
    AB2->RecalcLayout();
}

// ---- load, first build, unload

void F_ShtPrev::Form_Load()
{
    // Lets tick build the first sheet; an explicit ReloadSheet before then clears the flag and
    // makes that build needless.
    IsFirstReload = true;
    auto &rs = RS();
    // Each setting is its own step, as in freeText below, so one that fails leaves the others to
    // run.
    vb::step([&] { greport::LocalizeBar(*AB2); });
    vb::step([&] {
        auto f = rs.HeaderFont();
        f->setName(QStringLiteral("黑体"));
        f->setSize(12);
    });
    vb::step([&] {
        auto f = rs.FooterFont();
        f->setName(QStringLiteral("宋体"));
        f->setSize(9);
    });
    tmr->setEnabled(true);
}

void F_ShtPrev::tick()
{
    // Switched off first so that the timer yields exactly one first build.
    tmr->setEnabled(false);
    QPointer<F_ShtPrev> self(this);
    // The lambda may run after the window has unloaded, hence the QPointer and unloaded_ checks.
    greport::PreviewBusy::runOrHold(QStringLiteral("tick"), [self] {
        if (!self || self->unloaded_)
            return;
        if (self->IsFirstReload)
            self->Reload();
        // The wait can let the window be destroyed, so self is checked again before the flag is
        // written.
        greport::WaitTime(0.05f);
        if (self)
            self->IsFirstReload = false;
    });
}

void F_ShtPrev::Form_Unload(int16_t &)
{
    // Set first so that deferred page, zoom and tick work and error messages skip this window.
    unloaded_ = true;
    auto &rs = RS();
    rs.ErrorText.clear();
    tmr->setEnabled(false);
    // A failure while tearing down is recorded through SetErrText rather than raised, so the
    // unload still completes.
    try {
        VP->KillDoc();
        rs.setHeadCollection(nullptr);
        rs.MainGridObj = nullptr;
    } catch (...) {
        greport::SetErrText(QStringLiteral("Form_Unload"), QStringLiteral("0"), QString());
    }
}

void F_ShtPrev::showFailure(const QString &text)
{
    // The window is used as parent only while it is visible.
    forms::MsgBox(text, forms::vbExclamation, QStringLiteral("系统提示"), isVisible() ? this : nullptr);
}

// ---- the sheet document

vb::Variant F_ShtPrev::ReloadSheet()
{
    auto &rs = RS();
    // The busy guard spans the whole build, including the early returns.
    greport::PreviewBusy busy;
    // An explicit build makes the pending first one needless.
    IsFirstReload = false;
    try {
        // Reserves 500 beyond the margins. For example, a width of 12000 with margins of 1000 and
        // 1000 leaves 9500. A value of 100 or less returns an empty Variant and leaves the
        // document as it was.
        UsableWidth = VP->PageWidth() - VP->MarginLeft() - VP->MarginRight() - 500;
        if (UsableWidth <= 100)
            return vb::Variant();
        VP->Clear();
        toolbar::Band &bott = AB2->Bands(QStringLiteral("BandBott"));
        bott.Tools(QStringLiteral("ToolPrinter")).setCaption(VP->Device());
        // Paper numbers above 68 show the special caption. Others index PaperNames with at(),
        // whose out_of_range for a missing entry ends the document and returns false.
        const int paper = VP->PaperSize();
        bott.Tools(QStringLiteral("ToolPaper"))
            .setCaption(paper > 68 ? QStringLiteral("特殊定义......") : rs.PaperNames.at(size_t(paper)));
    } catch (const std::out_of_range &) {
        VP->EndDoc();
        return vb::Variant(false);
    } catch (const vb::Error &) {
        VP->EndDoc();
        return vb::Variant(false);
    }

    try {
        reader_.LoadPrintSettings();
        // Worked out again because the loaded settings can change the page and margins; the height
        // keeps a reserve of 4200.
        UsableWidth = VP->PageWidth() - VP->MarginLeft() - VP->MarginRight() - 500;
        UsableHeight = VP->PageHeight() - VP->MarginHeader() - VP->MarginFooter() - 4200;
        if (UsableWidth <= 100 || UsableHeight <= 100)
            return vb::Variant();
        // BillSheet gets the width and the measurer before ShowVFgrid builds the grid.
        sheet_->UsableWidth = UsableWidth;
        sheet_->measurer = VP->composer().measurer();
        sheet_->ShowVFgrid();
        pause(0.1f);

        VP->setDocName(rs.ReportCaption);
        VP->StartDoc();
        // Header and footer are set after StartDoc, in the started document.
        SetPageHeaderFooter();
        if (!rs.DateString.isEmpty()) {
            songTi(*VP, 9);
            VP->setTextAlign(vb::Variant(2));
            VP->Paragraph(rs.DateString);
            VP->Paragraph(QStringLiteral(" "));
        }
        setCaption(rs.ReportCaption);
        if (rs.IsShowCaption) {
            VP->setFont(*rs.TitleFont());
            VP->setTextAlign(vb::Variant(1));
            VP->setTextColor(rs.TitleColor);
            VP->Paragraph(rs.ReportCaption);
        }
        if (!rs.ConditionString.isEmpty()) {
            songTi(*VP, 3);
            VP->Paragraph(QString());
            songTi(*VP, 9);
            VP->Paragraph(QString());
            songTi(*VP, 9);
            VP->setTextAlign(vb::Variant(1));
            VP->setTextColor(0);
            VP->Paragraph(rs.ConditionString);
            songTi(*VP, 3);
            VP->Paragraph(QString());
        }
        if (rs.HeadMainDes > 0) {
            VP->setFontSize(vb::Variant(rs.HeadMainDes));
            VP->Spacer(QStringLiteral(" "));
        }
        // Set after the caption has printed, so the size applies from the next use of TitleFont; a
        // size of zero or less falls back to 9.
        rs.TitleFont()->setSize(rs.TitleFontSize > 0 ? double(rs.TitleFontSize) : 9.0);
        // The grid is placed between the optional spacers that HeadMainDes and MainFootDes size.
        VP->RenderControl(*VFgrid);
        if (rs.MainFootDes > 0) {
            VP->setFontSize(vb::Variant(rs.MainFootDes));
            VP->Spacer(QStringLiteral(" "));
        }
        auto noteLine = [&](const QString &text) {
            songTi(*VP, 9);
            VP->setTextAlign(vb::Variant(0));
            VP->setTextColor(0);
            VP->setTextAngle(vb::Variant(0));
            VP->Paragraph(text);
        };
        if (!rs.ResultString.isEmpty()) {
            songTi(*VP, 3);
            VP->Paragraph(QString());
            noteLine(rs.ResultString);
            songTi(*VP, 3);
            VP->Paragraph(QString());
        }
        // Lines from the note file print only when that path is an existing file; each goes
        // through the same 宋体 9 formatting as the result text.
        if (!rs.ResultFile.isEmpty() && QFileInfo(rs.ResultFile).isFile()) {
            for (const QString &line : sheet_->noteFileLines(rs.ResultFile))
                noteLine(line);
        }

        // Free texts: placed by per cent of the whole page, kept on it; an
        // angle counts modulo a full turn; what runs off the page is clipped.
        const double pageW = VP->PageWidth(), pageH = VP->PageHeight();
        // Looks up the head item for key. The sentinel text "不打印在票据上" suppresses the text, and
        // "程序内部设定值" takes the value the program set. An empty text or an item switched off prints
        // nothing.
        auto freeText = [&](int32_t key, const QString &programValue, bool shown, const QString &font, double size,
                            double xPercent, double yPercent, int32_t angle) {
            QString text = greport::HeadItemValue(rs.HeadCollection().get(), key);
            if (text == QStringLiteral("不打印在票据上"))
                text.clear();
            else if (text == QStringLiteral("程序内部设定值"))
                text = programValue;
            if (text.isEmpty() || !shown)
                return;
            // A font the document refuses (no name, no size) leaves the one
            // in use: the text still prints.
            vb::step([&] { VP->setFontName(font); });
            vb::step([&] { VP->setFontSize(vb::Variant(size)); });
            VP->setCurrentX(greport::placeOnPage(pageW, xPercent));
            VP->setCurrentY(greport::placeOnPage(pageH, yPercent));
            // Angles are in tenths of a degree after wrapping. For example, 450 becomes 90 and
            // then 900, while -30 stays -30 and becomes -300.
            VP->setTextAngle(vb::Variant(int16_t((angle % 360) * 10)));
            VP->Text(text);
        };
        // The bar text has its own font and angle; the three notes share the note font, the note
        // angle and IsShowNote.
        freeText(rs.BarKey, rs.BarString, rs.IsShowBar, rs.BarFontName, rs.BarFontSize, rs.BarX, rs.BarY, rs.BarAngle);
        freeText(rs.Note1Key, rs.NoStr1, rs.IsShowNote, rs.NoteFontName, rs.NoteFontSize, rs.Note1X, rs.Note1Y,
                 rs.NoteAngle);
        freeText(rs.Note2Key, rs.NoStr2, rs.IsShowNote, rs.NoteFontName, rs.NoteFontSize, rs.Note2X, rs.Note2Y,
                 rs.NoteAngle);
        freeText(rs.Note3Key, rs.NoStr3, rs.IsShowNote, rs.NoteFontName, rs.NoteFontSize, rs.Note3X, rs.Note3Y,
                 rs.NoteAngle);
        // With IsSplitVertical the pair of lines runs across the page at SplitPos per cent of its
        // height; otherwise it runs down the page at that per cent of its width. The second line
        // lies 20 above or to the left, forming a double line.
        if (rs.IsShowSplit) {
            if (rs.IsSplitVertical) {
                const double y = greport::placeOnPage(pageH, rs.SplitPos);
                VP->DrawLine(0, y, pageW, y);
                VP->DrawLine(0, y - 20, pageW, y - 20);
            } else {
                const double x = greport::placeOnPage(pageW, rs.SplitPos);
                VP->DrawLine(x, 0, x, pageH);
                VP->DrawLine(x - 20, 0, x - 20, pageH);
            }
        }
        VP->EndDoc();
    } catch (...) {
        // A sheet that could not be built leaves no document behind.
        VP->Clear();
        throw;
    }
    // Whole-page view, the same as ToolOne, after each successful build.
    VP->setZoomMode(4);
    CheckTool(*VP, *AB2);
    return vb::Variant(true);
}

void F_ShtPrev::Reload()
{
    // A vb::Error is shown only while the window stays loaded. PreviewAbandoned ends the build
    // silently, and other exceptions pass on.
    try {
        ReloadSheet();
    } catch (const vb::Error &e) {
        if (!unloaded_)
            showFailure(e.description());
    } catch (const greport::PreviewAbandoned &) {
    }
}

void F_ShtPrev::SetPageHeaderFooter()
{
    auto &rs = RS();
    // Without client information the page border, header and footer are all cleared.
    if (!rs.IsShowClientInfo) {
        vb::step([&] { VP->setPageBorder(vb::Variant(0)); });
        VP->setHeader(QString());
        VP->setFooter(QString());
        return;
    }
    vb::step([&] {
        const auto &logo = rs.ReportLogo;
        if (rs.IsShowLogo && logo && !logo->isNone())
            VP->DrawPicture(logo, VP->MarginLeft(), VP->MarginTop() + 100 - logo->Height());
    });
    vb::step([&] { VP->setPageBorder(vb::Variant(3)); });
    vb::step([&] { VP->setFont(*VP->HdrFont()); });
    // The trailing separators leave the client name in the first header part.
    VP->setHeader(rs.ClientName + QStringLiteral("||"));
    const QString addr = QStringLiteral("地址：") + rs.ClientAdd + CR + QStringLiteral("邮编：") + rs.ClientZip + CR;
    const QString web = QStringLiteral("网址：") + rs.ClientWeb;
    const QString tel = QStringLiteral("电话：") + rs.ClientTel + CR + QStringLiteral("电子邮件：") + rs.ClientEmail;
    const QString no = QStringLiteral("第%1页").arg(rs.PageNo);
    // PageCount chooses where the page number goes: 0 after the address, 1 under the web line, 2
    // after the phone and mail, 3 nowhere. Any other value keeps the footer from the previous
    // build.
    switch (rs.PageCount) {
    case 0:
        VP->setFooter(addr + CR + no + QStringLiteral("|") + CR + web + QStringLiteral("|") + tel);
        break;
    case 1:
        VP->setFooter(addr + QStringLiteral("|") + CR + web + CR + CR + no + QStringLiteral("|") + tel);
        break;
    case 2:
        VP->setFooter(addr + QStringLiteral("|") + CR + web + QStringLiteral("|") + tel + CR + CR + no);
        break;
    case 3:
        VP->setFooter(addr + QStringLiteral("|") + CR + web + QStringLiteral("|") + tel);
        break;
    default:
        break;
    }
}

// ---- output

bool F_ShtPrev::Reprint(bool vIsSet)
{
    auto &rs = RS();
    greport::PreviewBusy busy;
    // One print run: every sheet goes where the first went (the printer,
    // copies or file chosen in the dialog), as one job. A cancelled printer
    // dialog ends the run: no sheet after it.
    printdoc::PrintRunScope run(*VP);
    // The sheet now built is printed first, with the dialog when vIsSet is true, and the sheets
    // for pages 2 to PageTotal follow. With a total of 3 this prints the current sheet and then
    // rebuilds pages 2 and 3, leaving PageNo at 3.
    if (!VP->PrintDoc(vIsSet))
        return false;
    const int32_t total = rs.PageTotal;
    for (int32_t n = 2; n <= total; ++n) {
        rs.PageNo = n;
        ReloadSheet();
        pause(0.05f);
        // A later sheet that PrintDoc refuses stops the loop, but the run is still ended and true
        // is returned.
        if (!VP->PrintDoc(false))
            break;
    }
    // A run into a file is written here: a failure reaches the caller.
    run.end();
    return true;
}

void F_ShtPrev::PrintFile(const QString &vFile, int32_t vfileType)
{
    // Type 1 adds .xls and any other type .htm; both are written by ExportRptHtml.
    const QString file = vFile + (vfileType == 1 ? QStringLiteral(".xls") : QStringLiteral(".htm"));
    greport::ExportRptHtml(file, nullptr, VFgrid, nullptr, false, RS().IsShowCaption);
}

// ---- the toolbar

void F_ShtPrev::CheckTool(printdoc::PrintControl &vp, toolbar::Bar &ab)
{
    auto &rs = RS();
    toolbar::Band &top = ab.Bands(QStringLiteral("BandTop"));
    auto enable = [&](const char *name, bool on) { top.Tools(QString::fromLatin1(name)).setEnabled(on); };
    // All four are enabled first, then some are switched off. For example, page 1 of 3 disables
    // First and Prev, page 3 of 3 disables Next and Last, and page 1 of 1 disables all four.
    for (const char *n : {"ToolFirst", "ToolPrev", "ToolLast", "ToolNext"})
        enable(n, true);
    if (rs.PageNo < rs.PageTotal) {
        enable("ToolFirst", rs.PageNo > 1);
        enable("ToolPrev", rs.PageNo > 1);
    } else {
        enable("ToolLast", false);
        enable("ToolNext", false);
        enable("ToolFirst", rs.PageTotal > 1);
        enable("ToolPrev", rs.PageTotal > 1);
    }
    showPosition(vp, ab, rs.PageNo, rs.PageTotal);
}

void F_ShtPrev::clickTool(const QString &name)
{
    // A vb::Error from a command is swallowed and the tools are refreshed. PreviewAbandoned
    // returns with no refresh.
    RS().ErrorText.clear();
    try {
        runTool(name);
    } catch (const vb::Error &) {
        // A command that fails ends quietly; the tools are still brought up
        // to date.
    } catch (const greport::PreviewAbandoned &) {
        return;
    }
    if (!unloaded_)
        CheckTool(*VP, *AB2);
}

void F_ShtPrev::runTool(const QString &name)
{
    auto &rs = RS();
    auto is = [&](const char *n) { return name == QLatin1String(n); };
    if (is("ToolPrint")) {
        toolPrint();
    } else if (is("ToolSet")) {
        F_SptSet::showFor(*this);
    } else if (is("ToolMult")) {
        // The template designer is open only to administrators.
        if (!rs.IsAdmin) {
            forms::MsgBox(QStringLiteral("请用系统管理员身份登录后方可进行票据模版的修改！"), forms::vbOKOnly,
                          QStringLiteral("系统提示"), this);
            return;
        }
        // After the modal designer closes, the sheet is rebuilt so the edited template shows,
        // unless the preview unloaded meanwhile.
        F_ShtModel::instance()->ShowModal();
        if (!unloaded_)
            Reload();
    } else if (is("ToolOne")) {
        VP->setZoomMode(4);
    } else if (is("ToolZoomIn")) {
        // Zooms in steps of 50.
        VP->setZoom(VP->Zoom() - 50);
    } else if (is("ToolZoomOut")) {
        VP->setZoom(VP->Zoom() + 50);
    } else if (is("ToolFirst")) {
        rs.PageNo = 1;
        Reload();
    } else if (is("ToolPrev")) {
        // Prev stops at page 1 without a rebuild, while Next rebuilds even on the last page.
        if (rs.PageNo <= 1)
            return;
        rs.PageNo -= 1;
        Reload();
    } else if (is("ToolNext")) {
        if (rs.PageNo < rs.PageTotal)
            rs.PageNo += 1;
        Reload();
    } else if (is("ToolLast")) {
        rs.PageNo = rs.PageTotal;
        Reload();
    } else if (is("ToolSend")) {
        toolSend();
    } else if (is("ToolEXP")) {
        toolExport(true);
    } else if (is("ToolExpMain")) {
        toolExport(false);
    }
}

void F_ShtPrev::toolPrint()
{
    // The preview hides while printing and is shown again even when printing throws, unless it was
    // hidden before or has unloaded.
    const bool wasVisible = isVisible();
    Hide();
    try {
        // The sheet in view only; a cancelled dialog prints nothing.
        {
            greport::PreviewBusy busy;
            VP->PrintDoc(true);
        }
        pause(0.05f);
    } catch (...) {
        if (wasVisible && !unloaded_)
            Show();
        throw;
    }
    if (wasVisible && !unloaded_)
        Show();
}

void F_ShtPrev::toolExport(bool sheetOnly)
{
    auto &rs = RS();
    QString file;
    if (sheetOnly) {
        // Offers a default name made of the caption and the page: caption "Bill" on page 2 gives
        // "Bill第(2)页". A cancelled dialog exports nothing.
        if (!askSaveName(QStringLiteral("导出票据..."),
                         rs.ReportCaption + QStringLiteral("第(%1)页").arg(rs.PageNo), file))
            return;
        greport::ExportRptHtml(file, nullptr, VFgrid, nullptr, true, rs.IsShowCaption);
    } else {
        if (!askSaveName(QStringLiteral("导出票据主体数据..."), rs.ReportCaption, file))
            return;
        greport::ExportGridHtml(rs.MainGridObj, file, true);
    }
}

void F_ShtPrev::toolSend()
{
    // The page is written to the mail file first, and SendRptMail then sends it.
    greport::ExportRptHtml(greport::MailPageFile(), nullptr, VFgrid, nullptr, false, RS().IsShowCaption);
    greport::SendRptMail();
}

void F_ShtPrev::pageBoxChanged(const QString &text)
{
    auto &rs = RS();
    // A typed page is rounded to the nearest integer. With 5 pages, "2.6" goes to page 3, while
    // "9", "0" and text that is not a number are ignored.
    if (!vb::IsNumeric(vb::Variant(text)))
        return;
    const double n = std::nearbyint(vb::CDbl(vb::Variant(text)));
    if (n >= 1 && n <= rs.PageTotal) {
        rs.PageNo = int32_t(n);
        Reload();
    }
}

// ---- printer notifications

void F_ShtPrev::beforeHeader()
{
    auto &rs = RS();
    const auto &logo = rs.ReportLogo;
    // With a logo, the print position moves to its corner even when the logo is not drawn because
    // client information or the logo is switched off.
    if (logo && !logo->isNone()) {
        // The logo's height in its own unit stands for twips, as it always has.
        const double x = VP->MarginLeft();
        const double y = VP->MarginTop() + 100 - logo->Height();
        if (rs.IsShowClientInfo && rs.IsShowLogo)
            VP->DrawPicture(logo, x, y);
        VP->setCurrentX(x);
        VP->setCurrentY(y);
        VP->setTextAngle(vb::Variant(0));
    }
    VP->setHdrFont(*rs.HeaderFont());
}
