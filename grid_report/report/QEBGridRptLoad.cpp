// Loading the report parts into the report control's own grids.
#include "grid_report/report/PanelConversion.h"
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report_core/GridCopy.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/Coerce.h"
#include "platform/files/Files.h"
#include "platform/forms/Image.h"
#include "platform/forms/MessageService.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

using greport::holdsObject;
using greport::partObject;
using greport::RS;

namespace {
// Passed to greport::WaitTime twice: after an old chart image file is deleted, and after the part
// writes the new one, before it is read back.
constexpr float kHandOverWait = 0.05f;

// Prefix of every part failure that recordFailure writes; for example, a failing head part is
// recorded as "QEBReportload:head".
const QString kProc = QStringLiteral("QEBReportload");

// Calls a host part's member by name through automation; the argument list is empty by default,
// for members such as QEBUpdate and EditCopy.
void callPart(automation::Dispatchable &d, const QString &member, automation::Args args = {})
{
    d.callMethod(member, args);
}

// A scratch file left by no earlier load is simply skipped, so its absence is not a failure.
void deleteIfThere(const QString &path)
{
    if (QFile::exists(path))
        files::deleteFile(path, true);
}

// A grid as a part of no earlier report: no rows, columns, keys, formats or
// merges; only the width the host gave it stays.
void emptyGrid(grid::GridModel &g)
{
    // The width is read first and written back last, so it survives both the swap and the zeroing
    // of the row and column counts.
    const int width = g.Width();
    grid::GridModel fresh;
    // Swapping with a default model drops keys, formats and merges along with the cells; the zero
    // counts below then make the empty shape explicit.
    g.swapContent(fresh);
    g.setRows(0);
    g.setCols(0);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setWidth(width);
}

// The error of the part just tried, recorded the way the windows record theirs.
void recordFailure(const QString &what)
{
    // Every part failure passes the text "0" and an empty third argument, as the windows do for
    // their own records.
    greport::SetErrText(kProc + QLatin1Char(':') + what, QStringLiteral("0"), QString());
}

bool captionMissing()
{
    // Returns true, after telling the user, when the caption is empty or only blanks; both load
    // members then stop before any file or grid is touched.
    if (!vb::Trim(RS().ReportCaption).isEmpty())
        return false;
    forms::MsgBox(QStringLiteral("系统无法继续下去，你给定的报表标题不可为空字符串！"), forms::vbExclamation,
                  greport::libraryMessageTitle());
    return true;
}
}  // namespace

void QEBGridRpt::noteLoadFailure(const vb::Error &e)
{
    // Only the first failure is kept, so a chart failing after a head failure leaves the head's
    // error for the output members to raise.
    if (!loadFailure_)
        loadFailure_ = e;
}

// Clears what a previous load left: its failure, the scratch files, the chart image and the four
// part references in the shared state. A part the host leaves out this time therefore shows
// nothing of the last report.
void QEBGridRpt::resetLoad(const QStringList &files)
{
    loadFailure_.reset();
    for (const QString &f : files)
        deleteIfThere(f);
    // The chart is given a fresh empty picture rather than null, so the chart image always holds a
    // picture object.
    chartImg_->setPicture(std::make_shared<automation::Picture>());
    auto &rs = RS();
    rs.ChartPicObj.reset();
    rs.HeadGridObj.reset();
    rs.MainGridObj.reset();
    rs.FootGridObj.reset();
}

void QEBGridRpt::fileRoute(const QString &file, grid::GridModel &target, const std::function<void()> &writer)
{
    // The writer returns once the file is written, and the target reads it
    // at once: nothing waits on a pause here, so none is made (a pause only
    // held the report back and let host handlers run in the middle of a
    // load). The file is a scratch file, never synced to the disk.
    if (QFile::exists(file))
        files::deleteFile(file, true);
    // The writer is the part's own save call, and LoadGrid reads back the file just written.
    writer();
    target.LoadGrid(file, 0);
}

void QEBGridRpt::loadGridPart(Part part, vb::Variant &source, const QString &handOver)
{
    // Picks the target grid; any part other than Head or Main goes to the foot grid.
    grid::GridModel &target = part == Part::Head ? *headGrid_ : part == Part::Main ? *mainGrid_ : *footGrid_;
    const bool main = part == Part::Main;
    const QString type = automation::TypeName(source);
    const QString partName = part == Part::Head ? QStringLiteral("head") : main ? QStringLiteral("main") : QStringLiteral("foot");
    // The target is emptied before conversion, so a converter that adds to the grid starts from no
    // rows or columns.
    emptyGrid(target);
    // The hand-over file is read back at once and rewritten by the next
    // load: no sync to the disk, whoever writes it.
    const grid::ScratchGridFile scratch(handOver);
    try {
        // Type names are matched exactly, case included. Text panels, collections and MSHFlexGrids
        // are converted in memory; the other grid types hand over through the scratch file.
        if (type == QLatin1String("QEBXmlGridtext")) {
            greport::TextPanelToGrid(source, target, main, 36);
        } else if (type == QLatin1String("VSFlexGrid")) {
            automation::Dispatchable &grid = partObject(source);
            fileRoute(handOver, target, [&] {
                callPart(grid, QStringLiteral("SaveGrid"), {vb::Variant(handOver), vb::Variant(int32_t(0))});
            });
            // Only the main part gets default column keys, and only it is saved back to the
            // hand-over file.
            if (main) {
                MarkMainGrid();
                // The hand-over file keeps the keys the column design matches.
                target.SaveGrid(handOver, 0);
            }
        } else if (type == QLatin1String("Collection")) {
            // Unlike the other converters, this flag is true for both the main and the foot part,
            // and false only for the head.
            greport::CollectionToGrid(source, target, part != Part::Head, 30);
        } else if (type == QLatin1String("QEBXSCroGrid")) {
            automation::Dispatchable &cross = partObject(source);
            fileRoute(handOver, target, [&] { callPart(cross, QStringLiteral("QEBGridSaveFile"), {vb::Variant(handOver)}); });
            if (main)
                MarkMainGrid();
        } else if (type == QLatin1String("QEbDataSheet")) {
            automation::Dispatchable &sheet = partObject(source);
            // The flag is set before the save, so it stays on even if the sheet's save then fails.
            if (main)
                RS().MainIsDataSheet = true;
            fileRoute(handOver, target, [&] {
                // QEBUpdate runs before QEBSaveFile inside the writer, so the file holds the
                // sheet's state after its update.
                callPart(sheet, QStringLiteral("QEBUpdate"));
                callPart(sheet, QStringLiteral("QEBSaveFile"), {vb::Variant(handOver)});
            });
            if (main) {
                MarkMainGrid();
                // Only visible columns and rows count, added to the zeros QEBReportload wrote at
                // its start; for example, visible column widths of 1000 and 1500 give a
                // MainSourceWidth of 2500.
                auto &rs = RS();
                for (int c = 0; c < target.Cols(); ++c)
                    if (!target.ColHidden(c))
                        rs.MainSourceWidth += target.ColWidth(c);
                for (int r = 0; r < target.Rows(); ++r)
                    if (!target.RowHidden(r))
                        rs.MainSourceHeight += target.RowHeight(r);
            }
        } else if (type == QLatin1String("DataGrid")) {
            automation::Dispatchable &dataGrid = partObject(source);
            // A DataGrid is first copied into dbFace_; dbGrid_ then saves the hand-over file,
            // which feeds the target like any other hand-over.
            greport::DataGridToFlex(dataGrid, *dbFace_);
            fileRoute(handOver, target, [&] { dbGrid_->SaveGrid(handOver, 0); });
            if (main)
                MarkMainGrid();
        } else if (type == QLatin1String("MSHFlexGrid")) {
            // An MSHFlexGrid is converted straight into the target, with no hand-over file.
            greport::HFlexGridToFlex(partObject(source), target);
            if (main)
                MarkMainGrid();
        } else {
            // An unknown type is raised like any other failure, so the handler below empties the
            // grid and records the type.
            throw vb::Error(vb::err::TypeMismatch, QStringLiteral("报表部件的类型“%1”无法识别").arg(type));
        }
    } catch (const vb::Error &e) {
        // Never the rows or keys of an earlier report under this report's name.
        emptyGrid(target);
        // Recorded as, for example, "QEBReportload:foot"; noteLoadFailure keeps the error only if
        // it is the load's first.
        recordFailure(partName);
        noteLoadFailure(e);
    }
}

void QEBGridRpt::loadChartPart(vb::Variant &source, const QString &jpegFile, const QString &flowFile)
{
    const QString type = automation::TypeName(source);
    try {
        // The chart copies itself to the system clipboard and is read back as an image; a
        // clipboard that holds no image counts as a failure.
        if (type == QLatin1String("MSChart")) {
            callPart(partObject(source), QStringLiteral("EditCopy"));
            const QImage image = QGuiApplication::clipboard()->image();
            if (image.isNull())
                throw vb::Error(automation::kInvalidPicture, QStringLiteral("剪贴板上没有图表的图片"));
            chartImg_->setPicture(automation::Picture::fromImage(image));
        } else if (type == QLatin1String("Chart3D") || type == QLatin1String("Chart2D")) {
            // An old file is deleted and followed by a pause, so the part writes a new file; a
            // second pause follows before LoadPicture reads it.
            if (QFile::exists(jpegFile)) {
                files::deleteFile(jpegFile, true);
                greport::WaitTime(kHandOverWait);
            }
            callPart(partObject(source), QStringLiteral("SaveImageAsJpeg"),
                 {vb::Variant(jpegFile), vb::Variant(int32_t(100)), vb::Variant(false), vb::Variant(false),
                  vb::Variant(true)});
            greport::WaitTime(kHandOverWait);
            chartImg_->setPicture(automation::Picture::LoadPicture(jpegFile));
        } else if (type == QLatin1String("PictureBox") || type == QLatin1String("Image")) {
            // The host part's own Picture property becomes the chart picture.
            chartImg_->setPicture(automation::coerce::toObjectOf<automation::Picture>(
                partObject(source).propertyGet(QStringLiteral("Picture"))));
        } else if (type == QLatin1String("AddFlow")) {
            if (QFile::exists(flowFile)) {
                files::deleteFile(flowFile, true);
                greport::WaitTime(kHandOverWait);
            }
            callPart(partObject(source), QStringLiteral("SaveImage"),
                 {vb::Variant(int32_t(0)), vb::Variant(int32_t(0)), vb::Variant(flowFile)});
            greport::WaitTime(kHandOverWait);
            automation::PictureRef picture = automation::Picture::LoadPicture(flowFile);
            // A flow picture that loads as none leaves the empty picture resetLoad set, and no
            // failure is recorded.
            if (picture && !picture->isNone())
                chartImg_->setPicture(picture);
        } else {
            throw vb::Error(vb::err::TypeMismatch, QStringLiteral("报表图表的类型“%1”无法识别").arg(type));
        }
    } catch (const vb::Error &e) {
        // On any failure the chart shows an empty picture, not a half-loaded one.
        chartImg_->setPicture(std::make_shared<automation::Picture>());
        recordFailure(QStringLiteral("chart"));
        noteLoadFailure(e);
    }
}

void QEBGridRpt::QEBReportload(vb::Variant &vHeadGridObj, vb::Variant &vChartPicObj, vb::Variant &vMainGridObj,
                               vb::Variant &vFootGridObj)
{
    auto &rs = RS();
    // The main part's visible size is summed afresh on each load; only a data-sheet main part adds
    // to it.
    rs.MainSourceWidth = 0;
    rs.MainSourceHeight = 0;
    greport::InitPaperNames();
    if (captionMissing())
        return;
    // A blank report name takes the caption, which captionMissing has just found to be non-blank.
    if (vb::Trim(rs.ReportName).isEmpty())
        rs.ReportName = rs.ReportCaption;
    // ReportPath fills an empty path with the library's work folder, so the five scratch names
    // below have a folder to sit in.
    const QString path = ReportPath();
    const QString head = path + QStringLiteral("/TmpHeadRpt.vfg");
    const QString main = path + QStringLiteral("/TmpMainRpt.vfg");
    const QString foot = path + QStringLiteral("/TmpFootRpt.vfg");
    const QString jpeg = path + QStringLiteral("/Tmprpt.jpg");
    const QString flow = path + QStringLiteral("/Tmprpt.wmf");
    // All five scratch files are deleted before any part is tried, so a part reads only what this
    // load writes.
    resetLoad({head, main, foot, jpeg, flow});

    // From here on a failing step is recorded and the load goes on.
    if (holdsObject(vHeadGridObj)) {
        // A part is tried only when its argument holds an object; Nothing, Empty or a missing
        // argument leaves that reference as resetLoad cleared it.
        loadGridPart(Part::Head, vHeadGridObj, head);
        // The reference is set even after a failed part, so it points at the grid the handler
        // emptied.
        rs.HeadGridObj = headFace_;
    }
    if (holdsObject(vChartPicObj)) {
        loadChartPart(vChartPicObj, jpeg, flow);
        // The shared chart reference is the image's current picture, which is empty if the part
        // failed.
        rs.ChartPicObj = chartImg_->Picture();
    }
    if (holdsObject(vMainGridObj)) {
        // The flag is reset here, so only a data-sheet main part of this load turns it on again.
        rs.MainIsDataSheet = false;
        loadGridPart(Part::Main, vMainGridObj, main);
        rs.MainGridObj = mainFace_;
    }
    if (holdsObject(vFootGridObj)) {
        loadGridPart(Part::Foot, vFootGridObj, foot);
        rs.FootGridObj = footFace_;
    }
    // Each scratch image is deleted in its own step, so a failing delete does not stop the next
    // one.
    vb::step([&] { deleteIfThere(jpeg); });
    vb::step([&] { deleteIfThere(flow); });
}

void QEBGridRpt::QEBWebloadFile(QString &vMainFile)
{
    greport::InitPaperNames();
    if (captionMissing())
        return;
    auto &rs = RS();
    if (vb::Trim(rs.ReportName).isEmpty())
        rs.ReportName = rs.ReportCaption;
    const QString path = ReportPath();
    const QString jpeg = path + QStringLiteral("/Tmprpt.jpg");
    const QString flow = path + QStringLiteral("/Tmprpt.wmf");
    resetLoad({path + QStringLiteral("/TmpHeadRpt.vfg"), path + QStringLiteral("/TmpMainRpt.vfg"),
               path + QStringLiteral("/TmpFootRpt.vfg"), jpeg, flow});
    emptyGrid(*mainGrid_);
    try {
        // An empty name, or one that is not an ordinary file, fails like a bad part: the grid is
        // emptied and the error is kept for the output members.
        if (vMainFile.isEmpty() || !files::ordinaryFileExists(vMainFile))
            throw vb::Error(vb::err::FileNotFound, QStringLiteral("报表文件不存在：") + vMainFile);
        mainGrid_->LoadGrid(vMainFile, 0);
        MarkMainGrid();
    } catch (const vb::Error &e) {
        emptyGrid(*mainGrid_);
        greport::SetErrText(QStringLiteral("QEBWebloadFile"), QStringLiteral("0"), QString());
        noteLoadFailure(e);
    }
    // The reference is set whether or not the file loaded, so output sees the emptied grid after a
    // failure.
    rs.MainGridObj = mainFace_;
    vb::step([&] { deleteIfThere(jpeg); });
    vb::step([&] { deleteIfThere(flow); });
}

void QEBGridRpt::MarkMainGrid()
{
    // Gives each unkeyed column the key "Col" plus its index (an unkeyed third column becomes
    // "Col2") and copies every key into that column's data.
    grid::GridModel &g = *mainGrid_;
    for (int i = 0; i < g.Cols(); ++i) {
        if (g.ColKey(i).isEmpty())
            g.setColKey(i, QStringLiteral("Col") + QString::number(i));
        g.setColData(i, vb::Variant(g.ColKey(i)));
    }
}
