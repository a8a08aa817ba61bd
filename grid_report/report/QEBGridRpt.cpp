/*
 * Implements the automation-visible report control: a fixed-size widget that owns four grid models
 * and a hidden chart image, registered under its ProgID and class ID so it can be created by name.
 * Its properties are kept in the thread's report state reached through RS(), not in the control.
 * The preview, print and print-to-file calls first rethrow any stored load failure, then drive the
 * thread's F_RptPrev, either shown or loaded hidden for the call. typeInfo maps automation names
 * and argument lists onto these members, supplying defaults for missing arguments.
 */
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Image.h"
#include "platform/forms/MessageService.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QPointer>
#include <functional>

using greport::RS;

// kTypeName names the type information built in typeInfo; the ProgID and class ID register the
// creator below.
const QString QEBGridRpt::kTypeName = QStringLiteral("QEBGridRpt");
const QString QEBGridRpt::kProgId = QStringLiteral("QEBGReport.QEBGridRpt");
const QString QEBGridRpt::kClassId = QStringLiteral("{3F1B6A20-5C44-4E1A-9B0D-6A1E2C7D8B01}");

namespace {
// A namespace-scope object, so the registration is made when the program's static objects are
// initialized.
const automation::ClassRegistration registration(QEBGridRpt::kProgId, QEBGridRpt::kClassId,
                                                 forms::createControl<QEBGridRpt>);

// Loads the thread's preview hidden for printing or export, runs `use` and
// unloads it, also when `use` fails. A window built only to write a file
// does not ask the user about printers.
void withHiddenPreview(const std::function<void(F_RptPrev &)> &use, bool forExport = false)
{
    // Uses the thread's preview instance, the same window QEBPreView shows.
    F_RptPrev *w = F_RptPrev::instance();
    // use may unload or delete the window itself, so the QPointer decides whether Unload is still
    // due.
    QPointer<F_RptPrev> keep(w);
    // Set before Load, so the flag is already in place while the window loads.
    w->setForExport(forExport);
    w->Load();
    w->Hide();
    try {
        use(*w);
    } catch (...) {
        if (keep)
            keep->Unload();
        throw;
    }
    if (keep)
        keep->Unload();
}
}  // namespace

// The grids and the chart image are children of the control, so they are deleted with it. Each
// grid is named, and its GridObject face is taken once the model exists.
QEBGridRpt::QEBGridRpt(QWidget *parent)
    : QWidget(parent), headGrid_(new grid::GridModel(this)), mainGrid_(new grid::GridModel(this)),
      footGrid_(new grid::GridModel(this)), dbGrid_(new grid::GridModel(this)),
      chartImg_(new forms::Image(QStringLiteral("ChartImg"), this))
{
    headGrid_->setObjectName(QStringLiteral("HeadGrid"));
    mainGrid_->setObjectName(QStringLiteral("MainGrid"));
    footGrid_->setObjectName(QStringLiteral("FootGrid"));
    dbGrid_->setObjectName(QStringLiteral("VSFlexGridDB"));
    chartImg_->hide();
    headFace_ = grid::GridObject::of(*headGrid_);
    mainFace_ = grid::GridObject::of(*mainGrid_);
    footFace_ = grid::GridObject::of(*footGrid_);
    dbFace_ = grid::GridObject::of(*dbGrid_);
    // The control is a fixed square of kSideTwips each way; resizeEvent restores that size after
    // any resize.
    forms::setTwipsWidth(this, kSideTwips);
    forms::setTwipsHeight(this, kSideTwips);
    // Paired with reportControlEnded in the destructor, once per control.
    RS().reportControlCreated();
}

QEBGridRpt::~QEBGridRpt() { RS().reportControlEnded(); }

void QEBGridRpt::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Setting the size raises another resize event; sizing_ makes that nested call return at once
    // instead of recursing.
    if (sizing_)
        return;
    sizing_ = true;
    // Each side is reset only when it differs, so a host stretching the control wider gets it back
    // to kSideTwips, while a matching size does nothing.
    if (forms::twipsWidth(this) != kSideTwips)
        forms::setTwipsWidth(this, kSideTwips);
    if (forms::twipsHeight(this) != kSideTwips)
        forms::setTwipsHeight(this, kSideTwips);
    sizing_ = false;
}

// Every property from here is stored in the thread's report state rather than the control, so any
// control on the same thread reads the values another one set.
int32_t QEBGridRpt::BackColor() const { return RS().BackColor; }
void QEBGridRpt::setBackColor(int32_t v) { RS().BackColor = v; }
int32_t QEBGridRpt::HeadMainDes() const { return RS().HeadMainDes; }
void QEBGridRpt::setHeadMainDes(int32_t v) { RS().HeadMainDes = v; }
int32_t QEBGridRpt::MainFootDes() const { return RS().MainFootDes; }
void QEBGridRpt::setMainFootDes(int32_t v) { RS().MainFootDes = v; }
QString QEBGridRpt::ConditionString() const { return RS().ConditionString; }
void QEBGridRpt::setConditionString(const QString &v) { RS().ConditionString = v; }
QString QEBGridRpt::NoteString() const { return RS().NoteString; }
void QEBGridRpt::setNoteString(const QString &v) { RS().NoteString = v; }
QString QEBGridRpt::ResultString() const { return RS().ResultString; }
void QEBGridRpt::setResultString(const QString &v) { RS().ResultString = v; }
QString QEBGridRpt::DateString() const { return RS().DateString; }
void QEBGridRpt::setDateString(const QString &v) { RS().DateString = v; }
int32_t QEBGridRpt::PageCount() const { return RS().PageCount; }
void QEBGridRpt::setPageCount(int32_t v) { RS().PageCount = v; }
automation::PictureRef QEBGridRpt::ReportLogo() const { return RS().ReportLogo; }
void QEBGridRpt::setReportLogo(automation::PictureRef v) { RS().ReportLogo = std::move(v); }
QString QEBGridRpt::ReportName() const { return RS().ReportName; }
void QEBGridRpt::setReportName(const QString &v) { RS().ReportName = v; }
QString QEBGridRpt::ReportCaption() const { return RS().ReportCaption; }
void QEBGridRpt::setReportCaption(const QString &v) { RS().ReportCaption = v; }
QString QEBGridRpt::ReportSetFile() const { return RS().ReportSetFile; }
void QEBGridRpt::setReportSetFile(const QString &v) { RS().ReportSetFile = v; }
QString QEBGridRpt::ClientName() const { return RS().ClientName; }
void QEBGridRpt::setClientName(const QString &v) { RS().ClientName = v; }
QString QEBGridRpt::ClientAdd() const { return RS().ClientAdd; }
void QEBGridRpt::setClientAdd(const QString &v) { RS().ClientAdd = v; }
QString QEBGridRpt::ClientTel() const { return RS().ClientTel; }
void QEBGridRpt::setClientTel(const QString &v) { RS().ClientTel = v; }
QString QEBGridRpt::ClientEmail() const { return RS().ClientEmail; }
void QEBGridRpt::setClientEmail(const QString &v) { RS().ClientEmail = v; }
QString QEBGridRpt::ClientWeb() const { return RS().ClientWeb; }
void QEBGridRpt::setClientWeb(const QString &v) { RS().ClientWeb = v; }
int32_t QEBGridRpt::MinGridColWith() const { return RS().MinGridColWith; }
void QEBGridRpt::setMinGridColWith(int32_t v) { RS().MinGridColWith = v; }
int32_t QEBGridRpt::CaptionWidthRate() const { return vb::CLng(double(RS().CaptionWidthRate)); }
void QEBGridRpt::setCaptionWidthRate(int32_t v) { RS().CaptionWidthRate = float(v); }
QString QEBGridRpt::ClientZip() const { return RS().ClientZip; }
void QEBGridRpt::setClientZip(const QString &v) { RS().ClientZip = v; }
bool QEBGridRpt::IsShowClientInfo() const { return RS().IsShowClientInfo; }
void QEBGridRpt::setIsShowClientInfo(bool v) { RS().IsShowClientInfo = v; }
bool QEBGridRpt::IsShowLogo() const { return RS().IsShowLogo; }
void QEBGridRpt::setIsShowLogo(bool v) { RS().IsShowLogo = v; }

// The getter reads through reportPathOrWorkFolder instead of the ReportPath field the setter
// writes, so a read can return something other than the value last set.
QString QEBGridRpt::ReportPath() const { return RS().reportPathOrWorkFolder(); }

void QEBGridRpt::setReportPath(const QString &v) { RS().ReportPath = v; }
bool QEBGridRpt::IsAdmin() const { return RS().IsAdmin; }
void QEBGridRpt::setIsAdmin(bool v) { RS().IsAdmin = v; }
bool QEBGridRpt::NotSaveChange() const { return RS().NotSaveChange; }
void QEBGridRpt::setNotSaveChange(bool v) { RS().NotSaveChange = v; }
bool QEBGridRpt::OnGridPic() const { return RS().OnGridPic; }
void QEBGridRpt::setOnGridPic(bool v) { RS().OnGridPic = v; }
int32_t QEBGridRpt::OnGridX() const { return RS().OnGridX; }
void QEBGridRpt::setOnGridX(int32_t v) { RS().OnGridX = v; }
int32_t QEBGridRpt::OnGridY() const { return RS().OnGridY; }
void QEBGridRpt::setOnGridY(int32_t v) { RS().OnGridY = v; }
int32_t QEBGridRpt::OnGridH() const { return RS().OnGridH; }
void QEBGridRpt::setOnGridH(int32_t v) { RS().OnGridH = v; }
int32_t QEBGridRpt::OnGridW() const { return RS().OnGridW; }
void QEBGridRpt::setOnGridW(int32_t v) { RS().OnGridW = v; }

// Preview, print and print-to-file call this before their work, so a stored load failure is thrown
// again, as a copy, to each later caller.
void QEBGridRpt::refuseFailedLoad() const
{
    // An empty or half report must not go out as if it were the host's.
    if (loadFailure_)
        throw *loadFailure_;
}

void QEBGridRpt::QEBPreView(int32_t vIsShowModal, int32_t)
{
    refuseFailedLoad();
    F_RptPrev *w = F_RptPrev::instance();
    // Mode 1 shows the window modally; any other value shows it modelessly. A modal request while
    // the window is already up modeless fails with error 400 rather than switching modality.
    if (vIsShowModal == 1) {
        if (w->isLoaded() && w->isVisible() && w->windowModality() == Qt::NonModal)
            throw vb::Error(400, QStringLiteral("报表预览窗口已经以非模式方式显示，不能再以模式方式显示。"));
        w->ShowModal();
        return;
    }
    w->Show();
    // Raising and activating happen only when the window ended up visible.
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

void QEBGridRpt::QEBPrint(bool vIsSet)
{
    refuseFailedLoad();
    withHiddenPreview([&](F_RptPrev &w) {
        // Without a settings file no document was built: printing one would
        // print nothing, or an old report.
        if (!w.settingsRead())
            throw vb::Error(vb::err::InvalidCall, QStringLiteral("请指定系统参数保存文件!"));
        w.Reprint(vIsSet);
    });
}

void QEBGridRpt::QEBPrintFile(const QString &vFile, int32_t vfileType)
{
    // Trim makes a name of only spaces count as blank. The user then gets a message box, and the
    // call returns without error before the stored load failure is checked.
    if (vb::Trim(vFile).isEmpty()) {
        forms::MsgBox(QStringLiteral("文件名称错误"), forms::vbCritical, QStringLiteral("系统提示"));
        return;
    }
    refuseFailedLoad();
    // true marks the hidden window as built only for export.
    withHiddenPreview([&](F_RptPrev &w) { w.PrintFile(vFile, vfileType); }, true);
}

void QEBGridRpt::QEBReportload()
{
    // The no-argument form passes four missing variants, as an automation call with no arguments
    // does after padding.
    vb::Variant none[4] = {vb::Variant::missing(), vb::Variant::missing(), vb::Variant::missing(),
                           vb::Variant::missing()};
    QEBReportload(none[0], none[1], none[2], none[3]);
}

const automation::TypeInfo &QEBGridRpt::typeInfo() const
{
    // Built once on first use; the initializer of a function-local static runs only once, even
    // when several threads call at the same time.
    static const automation::TypeInfo info = [] {
        using automation::Args;
        using automation::DISPID_UNKNOWN;
        using R = QEBGridRpt;
        // arg yields a missing variant for any position the caller left out, which the method
        // lambdas turn into defaults.
        auto arg = [](Args &a, size_t i) { return i < a.size() ? a[i] : vb::Variant::missing(); };
        automation::TypeInfoBuilder<R> b(kTypeName);
        b.property(QStringLiteral("BackColor"), DISPID_UNKNOWN, &R::BackColor, &R::setBackColor)
            .property(QStringLiteral("HeadMainDes"), DISPID_UNKNOWN, &R::HeadMainDes, &R::setHeadMainDes)
            .property(QStringLiteral("MainFootDes"), DISPID_UNKNOWN, &R::MainFootDes, &R::setMainFootDes)
            .property(QStringLiteral("ConditionString"), DISPID_UNKNOWN, &R::ConditionString, &R::setConditionString)
            .property(QStringLiteral("NoteString"), DISPID_UNKNOWN, &R::NoteString, &R::setNoteString)
            .property(QStringLiteral("ResultString"), DISPID_UNKNOWN, &R::ResultString, &R::setResultString)
            .property(QStringLiteral("DateString"), DISPID_UNKNOWN, &R::DateString, &R::setDateString)
            .property(QStringLiteral("PageCount"), DISPID_UNKNOWN, &R::PageCount, &R::setPageCount)
            .objectProperty<automation::Picture>(QStringLiteral("ReportLogo"), DISPID_UNKNOWN, &R::ReportLogo,
                                                 &R::setReportLogo)
            .property(QStringLiteral("ReportName"), DISPID_UNKNOWN, &R::ReportName, &R::setReportName)
            .property(QStringLiteral("ReportCaption"), DISPID_UNKNOWN, &R::ReportCaption, &R::setReportCaption)
            .property(QStringLiteral("ReportSetFile"), DISPID_UNKNOWN, &R::ReportSetFile, &R::setReportSetFile)
            .property(QStringLiteral("ClientName"), DISPID_UNKNOWN, &R::ClientName, &R::setClientName)
            .property(QStringLiteral("ClientAdd"), DISPID_UNKNOWN, &R::ClientAdd, &R::setClientAdd)
            .property(QStringLiteral("ClientTel"), DISPID_UNKNOWN, &R::ClientTel, &R::setClientTel)
            .property(QStringLiteral("ClientEmail"), DISPID_UNKNOWN, &R::ClientEmail, &R::setClientEmail)
            .property(QStringLiteral("ClientWeb"), DISPID_UNKNOWN, &R::ClientWeb, &R::setClientWeb)
            .property(QStringLiteral("MinGridColWith"), DISPID_UNKNOWN, &R::MinGridColWith, &R::setMinGridColWith)
            .property(QStringLiteral("CaptionWidthRate"), DISPID_UNKNOWN, &R::CaptionWidthRate,
                      &R::setCaptionWidthRate)
            .property(QStringLiteral("ClientZip"), DISPID_UNKNOWN, &R::ClientZip, &R::setClientZip)
            .property(QStringLiteral("IsShowClientInfo"), DISPID_UNKNOWN, &R::IsShowClientInfo,
                      &R::setIsShowClientInfo)
            .property(QStringLiteral("IsShowLogo"), DISPID_UNKNOWN, &R::IsShowLogo, &R::setIsShowLogo)
            .property(QStringLiteral("ReportPath"), DISPID_UNKNOWN, &R::ReportPath, &R::setReportPath)
            .property(QStringLiteral("IsAdmin"), DISPID_UNKNOWN, &R::IsAdmin, &R::setIsAdmin)
            .method(QStringLiteral("QEBPreView"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        const vb::Variant m = arg(a, 0), s = arg(a, 1);
                        // Missing arguments default to 1 and 2, so QEBPreView() from automation
                        // shows the window modally.
                        r.QEBPreView(m.isMissing() ? 1 : vb::CLng(m), s.isMissing() ? 2 : vb::CLng(s));
                        return vb::Variant();
                    })
            .method(QStringLiteral("QEBPrint"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        const vb::Variant s = arg(a, 0);
                        // An omitted argument means true, and that value is passed to Reprint as
                        // vIsSet.
                        r.QEBPrint(s.isMissing() ? true : vb::CBool(s));
                        return vb::Variant();
                    })
            .method(QStringLiteral("QEBPrintFile"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        // No defaults here: both arguments are converted as given.
                        r.QEBPrintFile(vb::CStr(arg(a, 0)), vb::CLng(arg(a, 1)));
                        return vb::Variant();
                    })
            .method(QStringLiteral("QEBReportload"), DISPID_UNKNOWN,
                    [](R &r, Args &a) {
                        // Padding to four missing variants lets QEBReportload be called with a[0]
                        // to a[3] whatever count was passed; extra arguments are kept.
                        a.resize(std::max<size_t>(a.size(), 4), vb::Variant::missing());
                        r.QEBReportload(a[0], a[1], a[2], a[3]);
                        return vb::Variant();
                    })
            .method(QStringLiteral("MarkMainGrid"), DISPID_UNKNOWN, &R::MarkMainGrid)
            .method(QStringLiteral("QEBWebloadFile"), DISPID_UNKNOWN,
                    [arg](R &r, Args &a) {
                        // QEBWebloadFile works on a local copy of the name. Whatever it leaves
                        // there is written back into the first argument so the caller sees it, but
                        // only when an argument was passed.
                        QString file = vb::CStr(arg(a, 0));
                        r.QEBWebloadFile(file);
                        if (!a.empty())
                            a[0] = vb::Variant(file);
                        return vb::Variant();
                    })
            .property(QStringLiteral("NotSaveChange"), DISPID_UNKNOWN, &R::NotSaveChange, &R::setNotSaveChange)
            .property(QStringLiteral("OnGridPic"), DISPID_UNKNOWN, &R::OnGridPic, &R::setOnGridPic)
            .property(QStringLiteral("OnGridX"), DISPID_UNKNOWN, &R::OnGridX, &R::setOnGridX)
            .property(QStringLiteral("OnGridY"), DISPID_UNKNOWN, &R::OnGridY, &R::setOnGridY)
            .property(QStringLiteral("OnGridH"), DISPID_UNKNOWN, &R::OnGridH, &R::setOnGridH)
            .property(QStringLiteral("OnGridW"), DISPID_UNKNOWN, &R::OnGridW, &R::setOnGridW)
            .event(QStringLiteral("SelectChange"), 1);
        return b.build();
    }();
    return info;
}
