#pragma once
// The bill control. A host prints bills with it - invoices, delivery notes:
// a template sheet whose head fields and data block are filled from the
// host's head items and data grid, a fixed number of lines per sheet. The
// host sets the properties, hands over the head fields and the data grid
// with QEBSheetload and then previews, prints or exports. Like the report
// control it keeps nothing of its own: every property is a view of a field
// of the thread's report state; creating one resets, ending one clears the
// shared fields as the bill's tables say.
//
// The data grid is recognised by its type name (automation::TypeName),
// exactly as the route table names it: a host's own "VSFlexGrid" is used by
// reference (rows the host adds later appear on the sheets); a "DataGrid" or
// an "MSHFlexGrid" is copied once, at load, into the control's own grid
// VSFlexGridDB.
#include "grid_report/report/QEBGridRpt.h"
#include "platform/automation/Picture.h"
#include "platform/automation/UserControl.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include <QMetaObject>
#include <QWidget>
#include <memory>

class QEBGridSht : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static const QString kTypeName;  // "QEBGridSht"
    static const QString kProgId;    // "QEBGReport.QEBGridSht"
    static const QString kClassId;

    // The same enumerations as the report control's.
    using QEBFileType = QEBGridRpt::QEBFileType;
    using PageCountPosition = QEBGridRpt::PageCountPosition;

    // The control's size, whatever the host asks for.
    static constexpr int32_t kSideTwips = 520;

    explicit QEBGridSht(QWidget *parent = nullptr);
    ~QEBGridSht() override;

    const automation::TypeInfo &typeInfo() const override;

    // ---- properties (views of the report state) ----
    int32_t BackColor() const;            void setBackColor(int32_t v);
    int32_t HeadMainDes() const;          void setHeadMainDes(int32_t v);
    int32_t MainFootDes() const;          void setMainFootDes(int32_t v);
    QString ConditionString() const;      void setConditionString(const QString &v);
    QString BarString() const;            void setBarString(const QString &v);
    QString ResultString() const;         void setResultString(const QString &v);
    QString DateString() const;           void setDateString(const QString &v);
    // Stored unchanged.
    int32_t PageCount() const;            void setPageCount(int32_t v);
    // By reference: the host's picture object itself.
    automation::PictureRef ReportLogo() const;  void setReportLogo(automation::PictureRef v);
    QString ReportName() const;           void setReportName(const QString &v);
    QString ReportCaption() const;        void setReportCaption(const QString &v);
    QString ReportSetFile() const;        void setReportSetFile(const QString &v);
    QString SheetModelFile() const;       void setSheetModelFile(const QString &v);
    QString DefaultModelFile() const;     void setDefaultModelFile(const QString &v);
    QString ClientName() const;           void setClientName(const QString &v);
    QString ClientAdd() const;            void setClientAdd(const QString &v);
    QString ClientTel() const;            void setClientTel(const QString &v);
    QString ClientEmail() const;          void setClientEmail(const QString &v);
    QString ClientWeb() const;            void setClientWeb(const QString &v);
    QString ClientZip() const;            void setClientZip(const QString &v);
    bool IsShowClientInfo() const;        void setIsShowClientInfo(bool v);
    bool IsAllInOnePage() const;          void setIsAllInOnePage(bool v);
    bool IsShowCaption() const;           void setIsShowCaption(bool v);
    bool IsShowLogo() const;              void setIsShowLogo(bool v);
    // An empty field is first filled with the library's private work folder
    // of this process (kept for later reads).
    QString ReportPath() const;           void setReportPath(const QString &v);
    bool IsAdmin() const;                 void setIsAdmin(bool v);
    QString NoStr2() const;               void setNoStr2(const QString &v);
    QString NoStr1() const;               void setNoStr1(const QString &v);
    QString NoStr3() const;               void setNoStr3(const QString &v);
    QString ResultFile() const;           void setResultFile(const QString &v);

    // ---- output, through the thread's bill preview F_ShtPrev ----
    // QEBPrint and QEBPrintFile build the sheet in the window loaded hidden;
    // a build that fails (a missing template included) is raised to the host
    // with its reason and nothing is printed or written. A cancelled printer
    // dialog prints nothing and returns normally.
    void QEBPreView(int32_t vIsShowModal = 1, int32_t vWindowsState = 2, int32_t vPage = 1);
    void QEBPrint(bool vIsSet = false);
    void QEBPrintFile(const QString &vFile, int32_t vfileType, int32_t vPage);

    // ---- loading ----
    // Head fields: a collection of "name^value" texts, or Nothing/missing;
    // the data grid: an object or Nothing/missing.
    void QEBSheetload(const vb::Variant &vHeadCollection = vb::Variant::missing(),
                      const vb::Variant &vMainGridObj = vb::Variant::missing(), int32_t vPageRowCount = 8,
                      bool vIsRowFillNull = true);

    // ---- constituent control ----
    grid::GridModel &VSFlexGridDB() { return *dbGrid_; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void useHostGrid(const std::shared_ptr<automation::Dispatchable> &grid);

    grid::GridModel *dbGrid_;
    std::shared_ptr<grid::GridObject> dbFace_;
    QMetaObject::Connection hostGridGone_;
    bool sizing_ = false;
};
