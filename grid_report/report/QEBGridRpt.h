#pragma once
// The tabular report control. A host sets its properties, hands it the parts
// of a report with QEBReportload or QEBWebloadFile and then previews, prints
// or exports. The control keeps nothing of its own: every property is a view
// of a field of the thread's report state, shared with every other report
// and bill control of the thread; creating one resets, ending one clears the
// shared fields. Its own grids receive the head, main and foot parts.
//
// Parts are recognised by their type name (automation::TypeName), exactly
// as the route tables name them; host parts are reached by name only.
#include "platform/automation/Picture.h"
#include "platform/automation/UserControl.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/vb/Error.h"
#include <QWidget>
#include <memory>
#include <optional>

namespace forms {
class Image;
}

class QEBGridRpt : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static const QString kTypeName;  // "QEBGridRpt"
    static const QString kProgId;    // "QEBGReport.QEBGridRpt"
    static const QString kClassId;

    enum QEBFileType : int32_t { byHtml = 0, byExcel = 1 };
    enum PageCountPosition : int32_t { BotLeft = 3, BotMid = 4, BotRight = 5, None = 6 };

    // The control's size, whatever the host asks for.
    static constexpr int32_t kSideTwips = 520;

    explicit QEBGridRpt(QWidget *parent = nullptr);
    ~QEBGridRpt() override;

    const automation::TypeInfo &typeInfo() const override;

    // ---- properties (views of the report state) ----
    int32_t BackColor() const;            void setBackColor(int32_t v);
    int32_t HeadMainDes() const;          void setHeadMainDes(int32_t v);
    int32_t MainFootDes() const;          void setMainFootDes(int32_t v);
    QString ConditionString() const;      void setConditionString(const QString &v);
    QString NoteString() const;           void setNoteString(const QString &v);
    QString ResultString() const;         void setResultString(const QString &v);
    QString DateString() const;           void setDateString(const QString &v);
    // Stored unchanged (the footer and settings number positions 0..3).
    int32_t PageCount() const;            void setPageCount(int32_t v);
    // By reference: the host's picture object itself.
    automation::PictureRef ReportLogo() const;  void setReportLogo(automation::PictureRef v);
    QString ReportName() const;           void setReportName(const QString &v);
    QString ReportCaption() const;        void setReportCaption(const QString &v);
    QString ReportSetFile() const;        void setReportSetFile(const QString &v);
    QString ClientName() const;           void setClientName(const QString &v);
    QString ClientAdd() const;            void setClientAdd(const QString &v);
    QString ClientTel() const;            void setClientTel(const QString &v);
    QString ClientEmail() const;          void setClientEmail(const QString &v);
    QString ClientWeb() const;            void setClientWeb(const QString &v);
    int32_t MinGridColWith() const;       void setMinGridColWith(int32_t v);
    // A whole number over a float field: read rounded half to even.
    int32_t CaptionWidthRate() const;     void setCaptionWidthRate(int32_t v);
    QString ClientZip() const;            void setClientZip(const QString &v);
    bool IsShowClientInfo() const;        void setIsShowClientInfo(bool v);
    bool IsShowLogo() const;              void setIsShowLogo(bool v);
    // An empty field is first filled with the library's private work folder
    // of this process (kept for later reads).
    QString ReportPath() const;           void setReportPath(const QString &v);
    bool IsAdmin() const;                 void setIsAdmin(bool v);
    bool NotSaveChange() const;           void setNotSaveChange(bool v);
    bool OnGridPic() const;               void setOnGridPic(bool v);
    int32_t OnGridX() const;              void setOnGridX(int32_t v);
    int32_t OnGridY() const;              void setOnGridY(int32_t v);
    int32_t OnGridH() const;              void setOnGridH(int32_t v);
    int32_t OnGridW() const;              void setOnGridW(int32_t v);

    // ---- output ----
    // A report whose last load could not take a part the host gave raises
    // that failure's error here and shows, prints or writes nothing.
    void QEBPreView(int32_t vIsShowModal = 1, int32_t vWindowsState = 2);
    void QEBPrint(bool vIsSet = true);
    void QEBPrintFile(const QString &vFile, int32_t vfileType);

    // ---- loading ----
    // Each argument is a part or Nothing/Empty/missing; a field-grid or
    // collection part that was converted is set to Nothing afterwards.
    void QEBReportload(vb::Variant &vHeadGridObj, vb::Variant &vChartPicObj, vb::Variant &vMainGridObj,
                       vb::Variant &vFootGridObj);
    void QEBReportload();
    void QEBWebloadFile(QString &vMainFile);
    void MarkMainGrid();

    // ---- constituent controls ----
    grid::GridModel &HeadGrid() { return *headGrid_; }
    grid::GridModel &MainGrid() { return *mainGrid_; }
    grid::GridModel &FootGrid() { return *footGrid_; }
    grid::GridModel &VSFlexGridDB() { return *dbGrid_; }
    forms::Image &ChartImg() { return *chartImg_; }

signals:
    // Declared for hosts; nothing raises it.
    void SelectChange(QString &vNewKey);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    enum class Part { Head, Main, Foot };
    void loadGridPart(Part part, vb::Variant &source, const QString &handOver);
    void loadChartPart(vb::Variant &source, const QString &jpegFile, const QString &flowFile);
    void fileRoute(const QString &file, grid::GridModel &target, const std::function<void()> &writer);
    void resetLoad(const QStringList &files);
    // The first failure of the last load, kept for the output members.
    void noteLoadFailure(const vb::Error &e);
    void refuseFailedLoad() const;

    grid::GridModel *headGrid_;
    grid::GridModel *mainGrid_;
    grid::GridModel *footGrid_;
    grid::GridModel *dbGrid_;
    forms::Image *chartImg_;
    std::shared_ptr<grid::GridObject> headFace_, mainFace_, footFace_, dbFace_;
    bool sizing_ = false;
    std::optional<vb::Error> loadFailure_;
};
