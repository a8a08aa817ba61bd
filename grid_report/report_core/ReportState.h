#pragma once
// The report state: the one record per thread that both report controls, the
// previews, the settings dialogs and the designer share. Every property of
// the controls is a view of a field here; the windows read and write the
// fields directly. A second thread that uses the library has its own record.
//
// Fields marked "created on first use" are read through their accessor,
// which makes a new default object when the field is empty (also after a
// reset dropped it); the setter may drop it again (nullptr).
#include "platform/automation/Dispatch.h"
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"
#include "platform/vb/Collection.h"
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

namespace lxdom {
class IniFile;
}
namespace grid {
class GridModel;
}

namespace greport {

// A grid part as the library holds it: any grid that answers by name
// ("VSFlexGrid" of the grid layer, or a host's grid of that type).
using GridRef = std::shared_ptr<automation::Dispatchable>;

// The grid layer's model behind a grid part (nullptr for none, or for a
// host's grid of another kind).
grid::GridModel *modelOf(const GridRef &ref);

// A part handed to a load: whether it holds an object, and that object's
// face (438, no such member, when it holds none that answers by name).
bool holdsObject(const vb::Variant &part);
automation::Dispatchable &partObject(const vb::Variant &part);

struct ReportState {
    ReportState();
    ~ReportState();
    ReportState(const ReportState &) = delete;
    ReportState &operator=(const ReportState &) = delete;

    // ---- fonts, created on first use (宋体 9 points) ----
    automation::FontRef HeaderFont();
    void setHeaderFont(automation::FontRef f) { headerFont_ = std::move(f); }
    automation::FontRef FooterFont();
    void setFooterFont(automation::FontRef f) { footerFont_ = std::move(f); }
    automation::FontRef TitleFont();
    void setTitleFont(automation::FontRef f) { titleFont_ = std::move(f); }
    automation::FontRef TableFont();
    void setTableFont(automation::FontRef f) { tableFont_ = std::move(f); }
    // Whether the field holds an object now (without creating one).
    bool hasHeaderFont() const { return bool(headerFont_); }
    bool hasFooterFont() const { return bool(footerFont_); }
    bool hasTitleFont() const { return bool(titleFont_); }
    bool hasTableFont() const { return bool(tableFont_); }

    // ---- the settings file object, created on first use ----
    std::shared_ptr<lxdom::IniFile> ReportIni();
    void setReportIni(std::shared_ptr<lxdom::IniFile> f);
    bool hasReportIni() const { return bool(reportIni_); }

    // ---- the bill's head fields, created on first use (empty collection) ----
    std::shared_ptr<vb::Collection> HeadCollection();
    void setHeadCollection(std::shared_ptr<vb::Collection> c) { headCollection_ = std::move(c); }
    bool hasHeadCollection() const { return bool(headCollection_); }

    QString ErrorText;
    bool MainIsDataSheet = false;
    float CaptionWidthRate = 0;
    int32_t MinGridColWith = 0;
    QString ReportPath;
    GridRef HeadGridObj;
    GridRef MainGridObj;
    GridRef FootGridObj;
    automation::PictureRef ReportLogo;
    automation::PictureRef ChartPicObj;
    QString ClientName;
    QString ClientAdd;
    QString ClientTel;
    QString ClientEmail;
    QString ClientWeb;
    bool IsShowClientInfo = false;
    bool IsShowTitle = false;
    bool IsShowLogo = false;
    QString ClientZip;
    int32_t PageCount = 0;
    QString ReportSetFile;
    QString ReportCaption;
    QString ReportName;
    int32_t MainFootDes = 0;
    int32_t HeadMainDes = 0;
    QString DateString;
    QString ConditionString;
    QString NoteString;
    QString ResultString;
    QString ResultFile;
    bool IsOriginalColor = false;
    int32_t GridLineStyle = 0;
    bool IsWordWrap = false;
    bool IsFitWidth = false;
    int32_t TableWidthRate = 0;
    QString MainColOrder;
    bool NotSaveChange = false;
    QString MainColVisible;
    QString MainColWidths;
    QString MainColNames;
    QString MainColFormats;
    QString MainColAligns;
    QString MainColSorts;
    int32_t TitleColor = 0;
    int32_t TitleFontSize = 0;
    bool IsAdmin = false;
    int32_t BackColor = 0;
    std::array<QString, 69> PaperNames;
    int32_t ReportCols = 0;
    QString SheetModelFile;
    QString DefaultModelFile;
    int32_t PageRowCount = 0;
    bool IsRowFillNull = false;
    bool IsShowCaption = false;
    int32_t PageNo = 0;
    int32_t PageTotal = 0;
    bool IsAllInOnePage = false;
    QString BarFontName;
    float BarFontSize = 0;
    QString NoteFontName;
    float NoteFontSize = 0;
    int32_t BarAngle = 0;
    int32_t NoteAngle = 0;
    float BarX = 0, BarY = 0;
    float Note1X = 0, Note2X = 0, Note3X = 0;
    float Note1Y = 0, Note2Y = 0, Note3Y = 0;
    bool IsShowBar = false;
    bool IsShowNote = false;
    bool IsShowSplit = false;
    bool IsSplitVertical = false;
    float SplitPos = 0;
    QString BarString;
    QString NoStr1, NoStr2, NoStr3;
    int32_t Note1Key = 0, Note2Key = 0, Note3Key = 0, BarKey = 0;
    bool OnGridPic = false;
    int32_t OnGridX = 0, OnGridY = 0, OnGridW = 0, OnGridH = 0;
    int32_t MainPrintWidth = 0, MainPrintHeight = 0;
    int32_t MainSourceWidth = 0, MainSourceHeight = 0;

    // ---- the library's windows, one of each per thread (GUI thread only);
    // a window that closed and was destroyed reads as none ----
    QPointer<QWidget> F_RptPrev;
    QPointer<QWidget> F_RptSet;
    QPointer<QWidget> FmProject;
    QPointer<QWidget> F_ShtPrev;
    QPointer<QWidget> F_SptSet;
    QPointer<QWidget> F_ShtModel;
    QPointer<QWidget> FmPFile;

    // The folder of the settings files: the private work folder until a
    // host sets one (read by both controls' ReportPath).
    QString reportPathOrWorkFolder();

    // ---- what creating and ending a control does to the shared fields ----
    void reportControlCreated();
    void billControlCreated();
    void reportControlEnded();
    void billControlEnded();

private:
    // What both kinds of control drop: the grid, the logo, the client lines,
    // the settings file and its names, the title font.
    void clearDocument();
    // Creating either control: the above plus the page and layout defaults.
    void openingReset();
    // Ending either control: the above plus the header and footer fonts.
    void closingReset();

    automation::FontRef headerFont_;
    automation::FontRef footerFont_;
    automation::FontRef titleFont_;
    automation::FontRef tableFont_;
    std::shared_ptr<lxdom::IniFile> reportIni_;
    std::shared_ptr<vb::Collection> headCollection_;
};

// The record of the calling thread.
ReportState &RS();

// The calling thread's window of type W held in `slot` of its record; null
// when there is none (or it was destroyed).
template <class W>
W *threadWindow(QPointer<QWidget> ReportState::*slot)
{
    return qobject_cast<W *>((RS().*slot).data());
}

// The same window, created and kept in `slot` on first use.
template <class W>
W *threadWindowCreated(QPointer<QWidget> ReportState::*slot)
{
    if (W *w = threadWindow<W>(slot)) return w;
    auto *w = new W;
    RS().*slot = w;
    return w;
}

// The title of this library's messages that name no title of their own.
QString libraryMessageTitle();  // "QEBGReport"

}  // namespace greport
