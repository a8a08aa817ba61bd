// The print document of the report preview: Reload and the pieces it is
// composed of, in the order of the page.
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/MainGridDesign.h"
#include "grid_report/report/PreviewBusy.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"

using greport::RS;
using greport::modelOf;

namespace {

// White as an OLE colour, used for fixed and cell backgrounds when original colours are off.
constexpr automation::OleColor kWhite = 0xFFFFFF;
// Carriage return, the line break inside one header or footer section.
const QChar CR(13);

// Sets only the table font's name and size, leaving alignment, colour and style as they were.
void tableFontNameAndSize(printdoc::PrintControl &vp)
{
    auto f = RS().TableFont();
    vp.setFontName(f->Name());
    vp.setFontSize(vb::Variant(f->Size()));
}

// An empty 3-point "宋体" line.
void thinLine(printdoc::PrintControl &vp)
{
    vp.setFontName(QStringLiteral("宋体"));
    vp.setFontSize(vb::Variant(3.0));
    vp.Paragraph(QString());
}

}  // namespace

// Rebuilds the preview document from the shared report state. It returns false with no rebuild
// when the page is too small, the column count or paper lookup fails, or the window closes during
// a wait; it returns true after a finished document.
bool F_RptPrev::Reload()
{
    auto &rs = RS();
    greport::PreviewBusy busy;
    try {
        int32_t width = 0, height = 0;
        try {
            // For example, a page 12000 wide with left and right margins of 1000 gives 12000 -
            // 2000 - 500 = 9500; the height loses a further 4200 besides its header and footer
            // margins.
            width = VP->PageWidth() - VP->MarginLeft() - VP->MarginRight() - 500;
            height = VP->PageHeight() - VP->MarginHeader() - VP->MarginFooter() - 4200;
            if (width <= 100 || height <= 100)
                return false;
            // A column count the document cannot take ends here, before the
            // old document is dropped.
            if (rs.ReportCols == 0)
                throw vb::Error(vb::err::DivisionByZero);
            // Zero is raised as a division by zero and any count outside 1 to 4 as error 380; the
            // handlers below catch both and return false.
            if (rs.ReportCols < 1 || rs.ReportCols > 4)
                throw vb::Error(380, QStringLiteral("报表分栏数无效"));
            VP->Clear();
            VP->setColumns(vb::Variant(int16_t(rs.ReportCols)));
            // Each document column gets an equal share rounded by CLng, so 9500 over 3 columns
            // gives 3167.
            width = vb::CLng(double(width) / rs.ReportCols);
            // Kept for the pieces: the side grids scale their columns to usableWidth_, and the
            // main grid design receives both values.
            usableWidth_ = width;
            usableHeight_ = height;
            toolbar::Band &bott = AB2->Bands(QStringLiteral("BandBott"));
            bott.Tools(QStringLiteral("ToolPrinter")).setCaption(VP->Device());
            const int paper = VP->PaperSize();
            // A paper number above 68 shows as a special size. For any other number, at throws
            // out_of_range when it is beyond the names (a negative one cast to size_t included),
            // which ends the document and returns false.
            bott.Tools(QStringLiteral("ToolPaper"))
                .setCaption(paper > 68 ? QStringLiteral("特殊定义......") : rs.PaperNames.at(size_t(paper)));
        } catch (const std::out_of_range &) {
            VP->EndDoc();
            return false;
        } catch (const vb::Error &) {
            VP->EndDoc();
            return false;
        }

        // From here an error goes to the caller, the document ended first.
        try {
            // One record for the whole rebuild: a piece that fails leaves its
            // record for the pieces after it to keep.
            rs.ErrorText.clear();
            VP->setDocName(rs.ReportCaption);
            VP->StartDoc();
            built_ = true;
            // The pieces follow in page order: date, title, condition, head grid, chart, note,
            // main grid, foot grid and result.
            SetPageHeaderFooter();

            tableFontNameAndSize(*VP);
            VP->setTextAlign(vb::Variant(2));
            VP->Paragraph(rs.DateString);
            VP->Paragraph(QStringLiteral(" "));

            // The title is drawn in the title font and colour, and setCaption also makes it the
            // window's caption.
            if (rs.IsShowTitle) {
                VP->setFont(*rs.TitleFont());
                VP->setTextAlign(vb::Variant(1));
                VP->setTextColor(rs.TitleColor);
                setCaption(rs.ReportCaption);
                VP->Paragraph(rs.ReportCaption);
                tableFontNameAndSize(*VP);
                VP->Paragraph(QString());
            }
            if (!rs.ConditionString.isEmpty()) {
                tableFontNameAndSize(*VP);
                VP->Paragraph(QString());
                tableFontNameAndSize(*VP);
                VP->setTextAlign(vb::Variant(1));
                VP->setTextColor(0);
                VP->Paragraph(rs.ConditionString);
                thinLine(*VP);
            }
            ShowHeadGrid();
            // With OnGridPic set, the chart is drawn over the main grid after it rather than here.
            if (!rs.OnGridPic)
                ShowChartPic();
            // HeadMainDes serves as the font size of a blank spacer, so a larger value gives a
            // taller gap; 0 or less gives none.
            if (rs.HeadMainDes > 0) {
                VP->setFontSize(vb::Variant(rs.HeadMainDes));
                VP->Spacer(QStringLiteral(" "));
            }
            if (!rs.NoteString.isEmpty()) {
                tableFontNameAndSize(*VP);
                VP->setTextAlign(vb::Variant(1));
                VP->setTextColor(0);
                VP->Paragraph(rs.NoteString);
                thinLine(*VP);
            }
            // The positions before and after the main grid are noted: the on-grid picture is
            // placed from the start, and the cursor then returns to the end so the foot grid
            // follows the grid.
            const double x0 = VP->CurrentX(), y0 = VP->CurrentY();
            ShowMainGrid();
            const double x1 = VP->CurrentX(), y1 = VP->CurrentY();
            if (rs.OnGridPic) {
                ShowGridPic(x0, y0);
                VP->setCurrentX(x1);
                VP->setCurrentY(y1);
            }
            if (rs.MainFootDes > 0) {
                VP->setFontSize(vb::Variant(rs.MainFootDes));
                VP->Spacer(QStringLiteral(" "));
            }
            ShowFootGrid();
            if (!rs.ResultString.isEmpty()) {
                thinLine(*VP);
                tableFontNameAndSize(*VP);
                VP->setTextAlign(vb::Variant(1));
                VP->setTextColor(0);
                VP->Paragraph(rs.ResultString);
                thinLine(*VP);
            }
            VP->EndDoc();
            VP->setZoomMode(4);
        } catch (const greport::PreviewAbandoned &) {
            throw;
        } catch (...) {
            // PreviewAbandoned passes on without EndDoc because the window is gone; any other
            // error ends the document unless the form is unloaded, then reaches the caller.
            if (!unloaded_)
                VP->EndDoc();
            throw;
        }
        // Only a finished document updates the toolbar.
        CheckTool(*VP, *AB2);
        return true;
    } catch (const greport::PreviewAbandoned &) {
        // The window was closed while the rebuild waited: nothing of it is
        // touched any more.
        return false;
    }
}

void F_RptPrev::SetPageHeaderFooter()
{
    auto &rs = RS();
    // Runs only when client info is shown; each setter is its own step, so a missing logo or a
    // failing setter leaves the later ones to run.
    if (!rs.IsShowClientInfo)
        return;
    if (rs.IsShowLogo)
        vb::step([&] {
            if (!rs.ReportLogo)
                throw vb::Error(vb::err::ObjectVariableNotSet);
            // The logo's bottom sits 100 below the top margin; for example, a logo 600 high at a
            // top margin of 1440 is drawn from y = 940.
            VP->DrawPicture(rs.ReportLogo, VP->MarginLeft(), VP->MarginTop() - rs.ReportLogo->Height() + 100);
        });
    vb::step([&] { VP->setPageBorder(vb::Variant(3)); });
    vb::step([&] { VP->setFont(*VP->HdrFont()); });
    // The trailing bars leave the centre and right header sections empty.
    vb::step([&] { VP->setHeader(rs.ClientName + QStringLiteral("||")); });
    vb::step([&] {
        const QString add = QStringLiteral("地址：") + rs.ClientAdd + CR + QStringLiteral("邮编：") + rs.ClientZip;
        const QString web = CR + QStringLiteral("网址：") + rs.ClientWeb;
        const QString tel = QStringLiteral("电话：") + rs.ClientTel + CR + QStringLiteral("电子邮件：") + rs.ClientEmail;
        const QString page = QString(CR) + CR + QStringLiteral("第%d页");
        QString left, centre, right;
        // PageCount chooses which section carries the page text: 0 left, 1 centre, 2 right, 3
        // none; any other value returns from the step without a new footer.
        switch (rs.PageCount) {
        case 0:
            left = add + page;
            centre = web;
            right = tel;
            break;
        case 1:
            left = add + CR;
            centre = web + page;
            right = tel;
            break;
        case 2:
            left = add + CR;
            centre = web;
            right = tel + page;
            break;
        case 3:
            left = add + CR;
            centre = web;
            right = tel;
            break;
        default:
            return;  // the footer keeps the text it had
        }
        // The sections are joined with bars as left|centre|right.
        VP->setFooter(left + QLatin1Char('|') + centre + QLatin1Char('|') + right);
    });
}

void F_RptPrev::ShowHeadGrid() { showSideGrid(true); }
void F_RptPrev::ShowFootGrid() { showSideGrid(false); }

void F_RptPrev::showSideGrid(bool head)
{
    auto &rs = RS();
    grid::GridModel *g = modelOf(head ? rs.HeadGridObj : rs.FootGridObj);
    // An absent grid, or one with no columns, draws nothing.
    if (!g || g->Cols() == 0)
        return;
    try {
        double total = 0;
        for (int c = 0; c < g->Cols(); ++c)
            if (!g->ColHidden(c))
                total += g->ColWidth(c);
        if (total == 0)
            throw vb::Error(vb::err::DivisionByZero);
        for (int c = 0; c < g->Cols(); ++c)
            if (!g->ColHidden(c))
                g->setColWidth(c, double(g->ColWidth(c)) * usableWidth_ / total);
        g->setGridLines(0);
        g->setGridLinesFixed(0);
        // Unless original colours are kept, the grid is set to black on white before it is drawn.
        if (!rs.IsOriginalColor) {
            g->setBackColorFixed(kWhite);
            g->setForeColorFixed(0);
            g->setForeColor(0);
            if (g->Rows() > 0) {
                g->setCell(grid::CpBackColor, 0, 0, g->Rows() - 1, g->Cols() - 1, vb::Variant(int32_t(kWhite)));
                g->setCell(grid::CpForeColor, 0, 0, g->Rows() - 1, g->Cols() - 1, vb::Variant(int32_t(0)));
            }
        }
        // Only the head grid wraps and auto-sizes its rows, and only when word wrap is on and
        // GetWinPlatform does not return 1.
        if (head && greport::GetWinPlatform() != 1 && rs.IsWordWrap) {
            g->setWordWrap(true);
            g->setAutoSizeMode(1);
            g->AutoSize(0, g->Cols() - 1);
        }
        VP->RenderControl(*g);
    } catch (const vb::Error &) {
        // A failing side grid is recorded and skipped, and the document goes on.
        greport::SetErrText(head ? QStringLiteral("ShowHeadGrid") : QStringLiteral("ShowFootGrid"), QStringLiteral("0"),
                            QString());
    }
}

// Draws the chart across a full column width, scaled to keep its proportion; for example, a
// picture 400 by 300 over a width of 8000 is drawn 6000 high.
void F_RptPrev::ShowChartPic()
{
    auto &rs = RS();
    const automation::PictureRef pic = rs.ChartPicObj;
    if (!pic || pic->isNone())
        return;
    vb::step([&] {
        // This spacer comes before the chart, in addition to the one Reload adds after it.
        if (rs.HeadMainDes > 0) {
            VP->setFontSize(vb::Variant(rs.HeadMainDes));
            VP->Spacer(QStringLiteral(" "));
        }
    });
    int32_t w = 0, h = 0;
    vb::step([&] { w = vb::CLng(double(VP->PageWidth() - VP->MarginLeft() - VP->MarginRight()) / rs.ReportCols); });
    vb::step([&] {
        if (pic->Width() == 0)
            throw vb::Error(vb::err::DivisionByZero);
        h = vb::CLng(double(w) / pic->Width() * pic->Height());
    });
    vb::step([&] { VP->DrawPicture(pic, VP->CurrentX(), VP->CurrentY(), double(w), double(h)); });
    // The cursor moves below the picture, so the next piece starts under it.
    vb::step([&] { VP->setCurrentY(VP->CurrentY() + h); });
}

void F_RptPrev::ShowMainGrid()
{
    auto &rs = RS();
    const greport::GridRef ref = rs.MainGridObj;  // kept while the waits let others run
    // A guarded pointer, so the wait callback can tell when the model has gone.
    QPointer<grid::GridModel> g;
    try {
        g = modelOf(ref);
        if (!g || g->Cols() == 0)
            return;
        // The row heights are fitted at once, with nothing to wait for: the
        // window handles what is pending around the fit, without a pause.
        greport::designMainGrid(*g, rs, usableWidth_, usableHeight_, [&] {
            // Pending messages run between fitting steps; if the model was destroyed meanwhile,
            // PreviewAbandoned unwinds to Reload, which returns false.
            letMessagesThrough();
            if (!g)
                throw greport::PreviewAbandoned{};
        });
    } catch (const vb::Error &) {
        greport::SetErrText(QStringLiteral("ShowMainGrid"), QStringLiteral("0"), QString());
        return;
    }
    // Rendering sits outside the try block, so a render error reaches Reload's handler rather than
    // this one.
    VP->RenderControl(*g);
}

void F_RptPrev::ShowGridPic(double X, double Y)
{
    auto &rs = RS();
    const automation::PictureRef pic = rs.ChartPicObj;
    // Nothing is drawn without a picture, a main grid, or a place that gridPicturePlace accepts.
    if (!pic || pic->isNone() || !rs.MainGridObj)
        return;
    greport::GridPicturePlace place;
    if (!greport::gridPicturePlace(rs, place))
        return;
    // The picture is drawn at its offset from the position where the main grid started.
    vb::step([&] { VP->DrawPicture(pic, X + place.dx, Y + place.dy, double(place.width), double(place.height)); });
}
