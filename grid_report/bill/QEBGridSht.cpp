/*
 * Implements the bill control that automation hosts create by its ProgId or class id. Its
 * properties read and write the thread's report state directly, so every bill control on a thread
 * shares them. QEBSheetload stores the rows per sheet and the head fields, checks the caption and
 * the two template paths, and copies the default template where the sheet template is missing. It
 * then makes the state's main grid either the host's grid or the control's own grid filled from
 * it. QEBPreView shows the thread's bill preview; QEBPrint and QEBPrintFile load the preview
 * hidden, build a sheet, print through it and unload it. typeInfo() gives hosts the names and the
 * defaults for arguments they leave out.
 */
#include "grid_report/bill/QEBGridSht.h"
#include "grid_report/bill/BillSettingsReader.h"
#include "grid_report/bill/F_ShtPrev.h"
#include "grid_report/report/PreviewBusy.h"
#include "grid_report/report_core/GridCopy.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/files/Files.h"
#include "platform/forms/ControlFactory.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/MessageService.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QPointer>
#include <functional>

using greport::holdsObject;
using greport::partObject;
using greport::RS;

const QString QEBGridSht::kTypeName = QStringLiteral("QEBGridSht");
const QString QEBGridSht::kProgId = QStringLiteral("QEBGReport.QEBGridSht");
const QString QEBGridSht::kClassId = QStringLiteral("{3F1B6A20-5C44-4E1A-9B0D-6A1E2C7D8B02}");

namespace {
// A static object, so the registration is made during static initialisation, before any host call
// reaches the control.
const automation::ClassRegistration registration(QEBGridSht::kProgId, QEBGridSht::kClassId,
                                                 forms::createControl<QEBGridSht>);

// A template copied over is read back by the grid only after this wait.
constexpr float kCopyWait = 0.2f;

// The check messages of the load: a warning under the library's title.
bool stopWith(const QString &text)
{
    // Always true, so a check written as "failed && stopWith(...)" shows the warning and returns
    // from the caller in one condition.
    forms::MsgBox(text, forms::vbExclamation, greport::libraryMessageTitle());
    return true;
}

// Loads the thread's bill preview hidden, builds sheet PageNo (errors reach
// the host), runs `use` and unloads the window whatever happens.
void withHiddenPreview(const std::function<void(F_ShtPrev &)> &use)
{
    F_ShtPrev *w = F_ShtPrev::instance();
    // The window can be deleted while the rebuild waits, so each later step goes through this
    // guarded pointer and does nothing once it is null.
    QPointer<F_ShtPrev> keep(w);
    w->Load();
    w->Hide();
    try {
        // Builds the sheet numbered by the state's PageNo, which each caller sets first.
        w->ReloadSheet();
        if (keep)
            keep->Hide();
        if (keep)
            use(*keep);
    } catch (const greport::PreviewAbandoned &) {
        // The window was closed during a wait: the work ended there.
        if (keep)
            keep->Unload();
        return;
    } catch (...) {
        // Any other error unloads the window and goes on to the host unchanged.
        if (keep)
            keep->Unload();
        throw;
    }
    if (keep)
        keep->Unload();
}
}  // namespace

// The control's own grid is used when the host hands over a DataGrid or an MSHFlexGrid; it is a Qt
// child of the control, and its face is what the state then holds.
QEBGridSht::QEBGridSht(QWidget *parent) : QWidget(parent), dbGrid_(new grid::GridModel(this))
{
    dbGrid_->setObjectName(QStringLiteral("VSFlexGridDB"));
    dbFace_ = grid::GridObject::of(*dbGrid_);
    forms::setTwipsWidth(this, kSideTwips);
    forms::setTwipsHeight(this, kSideTwips);
    // Paired with billControlEnded() in the destructor.
    RS().billControlCreated();
}

QEBGridSht::~QEBGridSht()
{
    // Ends the host-grid watch before the state hears that the control is gone.
    QObject::disconnect(hostGridGone_);
    RS().billControlEnded();
}

void QEBGridSht::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Holds the control at kSideTwips square; setting the size from inside the event can raise the
    // event again, and sizing_ stops that second pass from resizing once more.
    if (sizing_)
        return;
    sizing_ = true;
    if (forms::twipsWidth(this) != kSideTwips)
        forms::setTwipsWidth(this, kSideTwips);
    if (forms::twipsHeight(this) != kSideTwips)
        forms::setTwipsHeight(this, kSideTwips);
    sizing_ = false;
}

// Each property from here on is a plain pass-through to the report state with no checks, so a
// value set through one bill control is read back through any other on the same thread.
int32_t QEBGridSht::BackColor() const { return RS().BackColor; }
void QEBGridSht::setBackColor(int32_t v) { RS().BackColor = v; }
int32_t QEBGridSht::HeadMainDes() const { return RS().HeadMainDes; }
void QEBGridSht::setHeadMainDes(int32_t v) { RS().HeadMainDes = v; }
int32_t QEBGridSht::MainFootDes() const { return RS().MainFootDes; }
void QEBGridSht::setMainFootDes(int32_t v) { RS().MainFootDes = v; }
QString QEBGridSht::ConditionString() const { return RS().ConditionString; }
void QEBGridSht::setConditionString(const QString &v) { RS().ConditionString = v; }
QString QEBGridSht::BarString() const { return RS().BarString; }
void QEBGridSht::setBarString(const QString &v) { RS().BarString = v; }
QString QEBGridSht::ResultString() const { return RS().ResultString; }
void QEBGridSht::setResultString(const QString &v) { RS().ResultString = v; }
QString QEBGridSht::DateString() const { return RS().DateString; }
void QEBGridSht::setDateString(const QString &v) { RS().DateString = v; }
int32_t QEBGridSht::PageCount() const { return RS().PageCount; }
void QEBGridSht::setPageCount(int32_t v) { RS().PageCount = v; }
automation::PictureRef QEBGridSht::ReportLogo() const { return RS().ReportLogo; }
void QEBGridSht::setReportLogo(automation::PictureRef v) { RS().ReportLogo = std::move(v); }
QString QEBGridSht::ReportName() const { return RS().ReportName; }
void QEBGridSht::setReportName(const QString &v) { RS().ReportName = v; }
QString QEBGridSht::ReportCaption() const { return RS().ReportCaption; }
void QEBGridSht::setReportCaption(const QString &v) { RS().ReportCaption = v; }
QString QEBGridSht::ReportSetFile() const { return RS().ReportSetFile; }
void QEBGridSht::setReportSetFile(const QString &v) { RS().ReportSetFile = v; }
QString QEBGridSht::SheetModelFile() const { return RS().SheetModelFile; }
void QEBGridSht::setSheetModelFile(const QString &v) { RS().SheetModelFile = v; }
QString QEBGridSht::DefaultModelFile() const { return RS().DefaultModelFile; }
void QEBGridSht::setDefaultModelFile(const QString &v) { RS().DefaultModelFile = v; }
QString QEBGridSht::ClientName() const { return RS().ClientName; }
void QEBGridSht::setClientName(const QString &v) { RS().ClientName = v; }
QString QEBGridSht::ClientAdd() const { return RS().ClientAdd; }
void QEBGridSht::setClientAdd(const QString &v) { RS().ClientAdd = v; }
QString QEBGridSht::ClientTel() const { return RS().ClientTel; }
void QEBGridSht::setClientTel(const QString &v) { RS().ClientTel = v; }
QString QEBGridSht::ClientEmail() const { return RS().ClientEmail; }
void QEBGridSht::setClientEmail(const QString &v) { RS().ClientEmail = v; }
QString QEBGridSht::ClientWeb() const { return RS().ClientWeb; }
void QEBGridSht::setClientWeb(const QString &v) { RS().ClientWeb = v; }
QString QEBGridSht::ClientZip() const { return RS().ClientZip; }
void QEBGridSht::setClientZip(const QString &v) { RS().ClientZip = v; }
bool QEBGridSht::IsShowClientInfo() const { return RS().IsShowClientInfo; }
void QEBGridSht::setIsShowClientInfo(bool v) { RS().IsShowClientInfo = v; }
bool QEBGridSht::IsAllInOnePage() const { return RS().IsAllInOnePage; }
void QEBGridSht::setIsAllInOnePage(bool v) { RS().IsAllInOnePage = v; }
bool QEBGridSht::IsShowCaption() const { return RS().IsShowCaption; }
void QEBGridSht::setIsShowCaption(bool v) { RS().IsShowCaption = v; }
bool QEBGridSht::IsShowLogo() const { return RS().IsShowLogo; }
void QEBGridSht::setIsShowLogo(bool v) { RS().IsShowLogo = v; }

// The getter reads reportPathOrWorkFolder() while the setter stores ReportPath as given, so the
// value read back can differ from the one set.
QString QEBGridSht::ReportPath() const { return RS().reportPathOrWorkFolder(); }

void QEBGridSht::setReportPath(const QString &v) { RS().ReportPath = v; }
bool QEBGridSht::IsAdmin() const { return RS().IsAdmin; }
void QEBGridSht::setIsAdmin(bool v) { RS().IsAdmin = v; }
QString QEBGridSht::NoStr2() const { return RS().NoStr2; }
void QEBGridSht::setNoStr2(const QString &v) { RS().NoStr2 = v; }
QString QEBGridSht::NoStr1() const { return RS().NoStr1; }
void QEBGridSht::setNoStr1(const QString &v) { RS().NoStr1 = v; }
QString QEBGridSht::NoStr3() const { return RS().NoStr3; }
void QEBGridSht::setNoStr3(const QString &v) { RS().NoStr3 = v; }
QString QEBGridSht::ResultFile() const { return RS().ResultFile; }
void QEBGridSht::setResultFile(const QString &v) { RS().ResultFile = v; }

void QEBGridSht::QEBPreView(int32_t vIsShowModal, int32_t, int32_t vPage)
{
    // PageNo is set before any check, so even a refused modal show leaves the page changed; the
    // second argument is not used.
    RS().PageNo = vPage;
    F_ShtPrev *w = F_ShtPrev::instance();
    // Only 1 asks for a modal show; a window already shown non-modally refuses it with error 400.
    if (vIsShowModal == 1) {
        if (w->isLoaded() && w->isVisible() && w->windowModality() == Qt::NonModal)
            throw vb::Error(400, QStringLiteral("票据预览窗口已经以非模式方式显示，不能再以模式方式显示。"));
        w->ShowModal();
        return;
    }
    // Every other value, 0 or 2 alike, shows the window non-modally and brings it to the front
    // when it is visible.
    w->Show();
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

void QEBGridSht::QEBPrint(bool vIsSet)
{
    // Always starts at sheet 1; vIsSet goes to the preview's Reprint unchanged.
    RS().PageNo = 1;
    withHiddenPreview([&](F_ShtPrev &w) { w.Reprint(vIsSet); });
}

void QEBGridSht::QEBPrintFile(const QString &vFile, int32_t vfileType, int32_t vPage)
{
    // A blank name warns and returns before PageNo or the preview is touched.
    if (vb::Trim(vFile).isEmpty()) {
        forms::MsgBox(QStringLiteral("文件名称错误"), forms::vbCritical, QStringLiteral("系统提示"));
        return;
    }
    RS().PageNo = vPage;
    withHiddenPreview([&](F_ShtPrev &w) { w.PrintFile(vFile, vfileType); });
}

void QEBGridSht::useHostGrid(const std::shared_ptr<automation::Dispatchable> &grid)
{
    // The watch on the previous host grid ends here, whatever the new grid is.
    QObject::disconnect(hostGridGone_);
    RS().MainGridObj = grid;
    // A host grid the host deletes leaves the bill without a data grid,
    // never with a grid that is gone.
    auto *face = dynamic_cast<grid::GridObject *>(grid.get());
    // The control's own grid, and objects that are not grid faces, are stored unwatched; the own
    // grid lives as long as the control.
    if (!face || face == dbFace_.get())
        return;
    grid::GridModel *model = nullptr;
    vb::step([&] { model = &face->model(); });
    // A face whose model cannot be reached is stored but not watched.
    if (!model)
        return;
    // Held weakly, so the watch keeps no host grid alive. When the model is destroyed, the state's
    // grid is cleared only if it is still this one, so a grid set since then stays.
    std::weak_ptr<automation::Dispatchable> held = grid;
    hostGridGone_ = connect(model, &QObject::destroyed, this, [held] {
        auto &rs = RS();
        if (rs.MainGridObj && rs.MainGridObj == held.lock())
            rs.MainGridObj.reset();
    });
}

void QEBGridSht::QEBSheetload(const vb::Variant &vHeadCollection, const vb::Variant &vMainGridObj,
                              int32_t vPageRowCount, bool vIsRowFillNull)
{
    auto &rs = RS();
    greport::InitPaperNames();
    // Stored first, whatever the checks below decide.
    rs.PageRowCount = vPageRowCount <= 0 ? 8 : std::min(vPageRowCount, greport::BillSettingsReader::kMaxRowsPerSheet);
    rs.IsRowFillNull = vIsRowFillNull;

    // A blank caption stops the load before ReportName can copy it; otherwise a blank name takes
    // the caption.
    if (vb::Trim(rs.ReportCaption).isEmpty() &&
        stopWith(QStringLiteral("系统无法继续下去，你给定的报表标题不可为空字符串！")))
        return;
    if (vb::Trim(rs.ReportName).isEmpty())
        rs.ReportName = rs.ReportCaption;
    // The sheet template must be named but may be missing on disk; the default template must be
    // named and exist, since it is copied when the sheet template is missing.
    if (rs.SheetModelFile.isEmpty() && stopWith(QStringLiteral("系统没有给出报表模版路径，系统不能继续下去！")))
        return;
    if (rs.DefaultModelFile.isEmpty() &&
        stopWith(QStringLiteral("系统没有给出默认的报表模版路径，系统不能继续下去！")))
        return;
    if (!files::ordinaryFileExists(rs.DefaultModelFile) &&
        stopWith(QStringLiteral("系统在指定的路径上没有找到默认的报表模版路径，系统不能继续下去！")))
        return;
    if (!files::ordinaryFileExists(rs.SheetModelFile)) {
        // The copy runs only when no ordinary file is at the sheet path, and the wait follows
        // before anything reads it.
        files::copyFile(rs.DefaultModelFile, rs.SheetModelFile, true);
        greport::WaitTime(kCopyWait);
    }

    // An object must be a vb::Collection, else a type-mismatch error reaches the host; any
    // non-object clears the head fields.
    if (holdsObject(vHeadCollection)) {
        auto items = std::dynamic_pointer_cast<vb::Collection>(vHeadCollection.asObject());
        if (!items)
            throw vb::Error(vb::err::TypeMismatch, QStringLiteral("票据的表头字段必须是一个集合"));
        rs.setHeadCollection(std::move(items));
    } else {
        rs.setHeadCollection(nullptr);
    }

    // A non-object grid argument clears the main grid and its watch, after the head fields are
    // already stored.
    if (!holdsObject(vMainGridObj)) {
        QObject::disconnect(hostGridGone_);
        rs.MainGridObj.reset();
        return;
    }
    const QString type = automation::TypeName(vMainGridObj);
    // A VSFlexGrid is used as the host's own object. A DataGrid is copied through the own grid's
    // face and an MSHFlexGrid through its model, and either way the state then holds the own
    // grid's face.
    if (type == QLatin1String("VSFlexGrid")) {
        auto grid = std::dynamic_pointer_cast<automation::Dispatchable>(vMainGridObj.asObject());
        // An object that reports VSFlexGrid but is not dispatchable raises NoSuchMember.
        if (!grid)
            throw vb::Error(vb::err::NoSuchMember);
        useHostGrid(grid);
    } else if (type == QLatin1String("DataGrid")) {
        greport::DataGridToFlex(partObject(vMainGridObj), *dbFace_);
        useHostGrid(dbFace_);
    } else if (type == QLatin1String("MSHFlexGrid")) {
        greport::HFlexGridToFlex(partObject(vMainGridObj), *dbGrid_);
        useHostGrid(dbFace_);
    }
    // Any other kind of object leaves the data grid of the last load.
}

const automation::TypeInfo &QEBGridSht::typeInfo() const
{
    // Built once, on the first call, and shared by every control; the language makes that first
    // build run only once, even with several threads.
    static const automation::TypeInfo info = [] {
        using automation::Args;
        using automation::DISPID_UNKNOWN;
        using R = QEBGridSht;
        // An argument past the end reads as missing, so the defaults below apply to arguments a
        // host leaves off.
        auto arg = [](Args &a, size_t i) { return i < a.size() ? a[i] : vb::Variant::missing(); };
        automation::TypeInfoBuilder<R> b(kTypeName);
        b.property(QStringLiteral("BackColor"), DISPID_UNKNOWN, &R::BackColor, &R::setBackColor)
            .property(QStringLiteral("HeadMainDes"), DISPID_UNKNOWN, &R::HeadMainDes, &R::setHeadMainDes)
            .property(QStringLiteral("MainFootDes"), DISPID_UNKNOWN, &R::MainFootDes, &R::setMainFootDes)
            .property(QStringLiteral("ConditionString"), DISPID_UNKNOWN, &R::ConditionString, &R::setConditionString)
            .property(QStringLiteral("BarString"), DISPID_UNKNOWN, &R::BarString, &R::setBarString)
            .property(QStringLiteral("ResultString"), DISPID_UNKNOWN, &R::ResultString, &R::setResultString)
            .property(QStringLiteral("DateString"), DISPID_UNKNOWN, &R::DateString, &R::setDateString)
            .property(QStringLiteral("PageCount"), DISPID_UNKNOWN, &R::PageCount, &R::setPageCount)
            .objectProperty<automation::Picture>(QStringLiteral("ReportLogo"), DISPID_UNKNOWN, &R::ReportLogo,
                                                 &R::setReportLogo)
            .property(QStringLiteral("ReportName"), DISPID_UNKNOWN, &R::ReportName, &R::setReportName)
            .property(QStringLiteral("ReportCaption"), DISPID_UNKNOWN, &R::ReportCaption, &R::setReportCaption)
            .property(QStringLiteral("ReportSetFile"), DISPID_UNKNOWN, &R::ReportSetFile, &R::setReportSetFile)
            .property(QStringLiteral("SheetModelFile"), DISPID_UNKNOWN, &R::SheetModelFile, &R::setSheetModelFile)
            .property(QStringLiteral("DefaultModelFile"), DISPID_UNKNOWN, &R::DefaultModelFile,
                      &R::setDefaultModelFile)
            .property(QStringLiteral("ClientName"), DISPID_UNKNOWN, &R::ClientName, &R::setClientName)
            .property(QStringLiteral("ClientAdd"), DISPID_UNKNOWN, &R::ClientAdd, &R::setClientAdd)
            .property(QStringLiteral("ClientTel"), DISPID_UNKNOWN, &R::ClientTel, &R::setClientTel)
            .property(QStringLiteral("ClientEmail"), DISPID_UNKNOWN, &R::ClientEmail, &R::setClientEmail)
            .property(QStringLiteral("ClientWeb"), DISPID_UNKNOWN, &R::ClientWeb, &R::setClientWeb)
            .property(QStringLiteral("ClientZip"), DISPID_UNKNOWN, &R::ClientZip, &R::setClientZip)
            .property(QStringLiteral("IsShowClientInfo"), DISPID_UNKNOWN, &R::IsShowClientInfo,
                      &R::setIsShowClientInfo)
            .property(QStringLiteral("IsAllInOnePage"), DISPID_UNKNOWN, &R::IsAllInOnePage, &R::setIsAllInOnePage)
            .property(QStringLiteral("IsShowCaption"), DISPID_UNKNOWN, &R::IsShowCaption, &R::setIsShowCaption)
            .property(QStringLiteral("IsShowLogo"), DISPID_UNKNOWN, &R::IsShowLogo, &R::setIsShowLogo)
            .property(QStringLiteral("ReportPath"), DISPID_UNKNOWN, &R::ReportPath, &R::setReportPath)
            .property(QStringLiteral("IsAdmin"), DISPID_UNKNOWN, &R::IsAdmin, &R::setIsAdmin)
            .method(QStringLiteral("QEBPreView"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        // Missing arguments default to a modal show, 2 for the unused second
                        // argument, and sheet 1: QEBPreView() with no arguments shows sheet 1
                        // modally.
                        const vb::Variant m = arg(a, 0), s = arg(a, 1), p = arg(a, 2);
                        r.QEBPreView(m.isMissing() ? 1 : vb::CLng(m), s.isMissing() ? 2 : vb::CLng(s),
                                     p.isMissing() ? 1 : vb::CLng(p));
                        return vb::Variant();
                    })
            .method(QStringLiteral("QEBPrint"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        const vb::Variant s = arg(a, 0);
                        // When left off, vIsSet is false.
                        r.QEBPrint(s.isMissing() ? false : vb::CBool(s));
                        return vb::Variant();
                    })
            .method(QStringLiteral("QEBPrintFile"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        // No defaults here: all three arguments are converted as given.
                        r.QEBPrintFile(vb::CStr(arg(a, 0)), vb::CLng(arg(a, 1)), vb::CLng(arg(a, 2)));
                        return vb::Variant();
                    })
            .method(QStringLiteral("QEBSheetload"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        // Rows default to 8, the same count a zero or negative value turns into,
                        // and filling empty rows defaults to true.
                        const vb::Variant rows = arg(a, 2), fill = arg(a, 3);
                        r.QEBSheetload(arg(a, 0), arg(a, 1), rows.isMissing() ? 8 : vb::CLng(rows),
                                       fill.isMissing() ? true : vb::CBool(fill));
                        return vb::Variant();
                    })
            .property(QStringLiteral("NoStr2"), DISPID_UNKNOWN, &R::NoStr2, &R::setNoStr2)
            .property(QStringLiteral("NoStr1"), DISPID_UNKNOWN, &R::NoStr1, &R::setNoStr1)
            .property(QStringLiteral("NoStr3"), DISPID_UNKNOWN, &R::NoStr3, &R::setNoStr3)
            .property(QStringLiteral("ResultFile"), DISPID_UNKNOWN, &R::ResultFile, &R::setResultFile);
        return b.build();
    }();
    return info;
}
