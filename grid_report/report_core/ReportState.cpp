/*
 * Holds the per-thread report record that the controls share. RS returns a thread_local
 * ReportState whose fonts, settings file and head collection are made by their accessors when
 * empty. The control hooks build on layered resets: clearDocument drops the document fields,
 * openingReset adds the page defaults, closingReset adds the header and footer fonts, and each
 * hook then resets its own extras. Free helpers turn a grid reference into its model and a loaded
 * part into its dispatch face.
 */
#include "grid_report/report_core/ReportState.h"
#include "grid_report/report_core/WorkFolder.h"
#include "xml_model/ini_file/IniFile.h"
#include "platform/grid/GridObject.h"
#include "platform/vb/Error.h"

namespace greport {

grid::GridModel *modelOf(const GridRef &ref)
{
    // The cast yields null for a host's grid that is not a GridObject, so such a grid has no model
    // and nullptr comes back.
    auto face = std::dynamic_pointer_cast<grid::GridObject>(ref);
    return face ? &face->model() : nullptr;
}

bool holdsObject(const vb::Variant &part) { return part.isObject() && part.asObject() != nullptr; }

automation::Dispatchable &partObject(const vb::Variant &part)
{
    // A variant holding no object, or one that is not Dispatchable, raises NoSuchMember instead of
    // returning a bad reference.
    auto *d = dynamic_cast<automation::Dispatchable *>(part.asObject().get());
    if (!d)
        throw vb::Error(vb::err::NoSuchMember);
    return *d;
}

ReportState::ReportState() = default;
ReportState::~ReportState() = default;

namespace {
// Fills an empty slot in place with a default Font, so later calls share that object until a reset
// or setter drops it.
automation::FontRef made(automation::FontRef &f)
{
    if (!f)
        f = std::make_shared<automation::Font>();
    return f;
}
}  // namespace

automation::FontRef ReportState::HeaderFont() { return made(headerFont_); }
automation::FontRef ReportState::FooterFont() { return made(footerFont_); }
automation::FontRef ReportState::TitleFont() { return made(titleFont_); }
automation::FontRef ReportState::TableFont() { return made(tableFont_); }

std::shared_ptr<lxdom::IniFile> ReportState::ReportIni()
{
    // The settings file is read whole: wide column designs make values far
    // longer than a profile buffer would hold.
    if (!reportIni_)
        reportIni_ = std::make_shared<lxdom::IniFile>(libraryMessageTitle(), lxdom::IniFile::kWholeValues);
    return reportIni_;
}

void ReportState::setReportIni(std::shared_ptr<lxdom::IniFile> f) { reportIni_ = std::move(f); }

std::shared_ptr<vb::Collection> ReportState::HeadCollection()
{
    if (!headCollection_)
        headCollection_ = std::make_shared<vb::Collection>();
    return headCollection_;
}

void ReportState::clearDocument()
{
    MainGridObj.reset();
    ReportLogo.reset();
    ClientName.clear(); ClientAdd.clear(); ClientTel.clear();
    ClientEmail.clear(); ClientWeb.clear(); ClientZip.clear();
    IsShowLogo = false;
    reportIni_.reset();
    ReportSetFile.clear(); ReportCaption.clear(); ReportName.clear(); DateString.clear();
    titleFont_.reset();
}

void ReportState::openingReset()
{
    clearDocument();
    IsShowClientInfo = true;
    PageCount = 4;
    MainFootDes = 4;
    HeadMainDes = 4;
    IsOriginalColor = false; IsWordWrap = false; IsFitWidth = false;
    TableWidthRate = 100;
    TitleColor = 0;
    TitleFontSize = 0;
    IsAdmin = false;
}

void ReportState::closingReset()
{
    clearDocument();
    IsShowClientInfo = false;
    headerFont_.reset();
    footerFont_.reset();
}

void ReportState::reportControlCreated()
{
    CaptionWidthRate = 1.0f;
    MinGridColWith = 250;
    HeadGridObj.reset();
    FootGridObj.reset();
    // Only these four column strings are cleared here; MainColFormats, MainColAligns and
    // MainColSorts are cleared only by reportControlEnded.
    MainColOrder.clear(); MainColVisible.clear(); MainColWidths.clear(); MainColNames.clear();
    openingReset();
    ReportCols = 1;
    OnGridPic = false;
    OnGridX = OnGridY = OnGridW = OnGridH = 0;
    MainPrintWidth = MainPrintHeight = 0;
}

QString ReportState::reportPathOrWorkFolder()
{
    // The work folder is asked for only while no path is set, and it is stored, so later calls
    // skip the sweep; privateWorkFolder may throw vb::Error.
    if (ReportPath.isEmpty()) ReportPath = privateWorkFolder();
    return ReportPath;
}

void ReportState::billControlCreated()
{
    openingReset();
    // Dropping the collection makes the next HeadCollection() call start from an empty one.
    headCollection_.reset();
    BarFontName = QStringLiteral("宋体");
    BarFontSize = 24;
    BarX = 10;
    BarY = 90;
    SplitPos = 40;
}

void ReportState::reportControlEnded()
{
    closingReset();
    HeadGridObj.reset();
    FootGridObj.reset();
    ChartPicObj.reset();
    MainColOrder.clear(); MainColVisible.clear(); MainColWidths.clear(); MainColNames.clear();
    MainColFormats.clear(); MainColAligns.clear(); MainColSorts.clear();
    // The table font is dropped only by the report control's end; the bill hooks leave it.
    tableFont_.reset();
}

void ReportState::billControlEnded()
{
    closingReset();
    headCollection_.reset();
}

ReportState &RS()
{
    // Each thread gets its own record, built on its first call there and destroyed when that
    // thread exits.
    thread_local ReportState state;
    return state;
}

QString libraryMessageTitle() { return QStringLiteral("QEBGReport"); }

}  // namespace greport
