// The per-thread report state: what creating and ending each control kind
// does to the shared fields, objects made on first use, one record a thread.
#include "grid_report/report_core/ReportState.h"
#include "xml_model/ini_file/IniFile.h"
#include <gtest/gtest.h>
#include <thread>

using namespace greport;

namespace {
// A record as a fresh thread has it.
void resetAll()
{
    // Ending both control kinds clears what earlier tests on this thread left behind. Tests that
    // need an untouched record run on a new std::thread instead.
    auto &rs = RS();
    rs.reportControlEnded();
    rs.billControlEnded();
}

// A minimal Dispatchable that only has a type name. The tests compare these objects only by
// pointer identity.
struct Dummy : automation::Dispatchable {
    const automation::TypeInfo &typeInfo() const override
    {
        // A function-local static, built once and shared by every Dummy.
        static const automation::TypeInfo info(QStringLiteral("Dummy"));
        return info;
    }
};
}  // namespace

TEST(ReportState, ReportFirstLeavesBillFieldsEmpty)
{
    // A new thread's RS() has never been touched. Creating a report control fills the report
    // defaults, while bill fields such as SplitPos and BarFontName stay zero or empty.
    std::thread([] {
        RS().reportControlCreated();
        const auto &rs = RS();
        EXPECT_EQ(rs.SplitPos, 0.0f);
        EXPECT_TRUE(rs.BarFontName.isEmpty());
        EXPECT_EQ(rs.CaptionWidthRate, 1.0f);
        EXPECT_EQ(rs.MinGridColWith, 250);
        EXPECT_EQ(rs.ReportCols, 1);
        EXPECT_EQ(rs.PageCount, 4);
        EXPECT_EQ(rs.TableWidthRate, 100);
        EXPECT_EQ(rs.MainFootDes, 4);
        EXPECT_EQ(rs.HeadMainDes, 4);
        EXPECT_TRUE(rs.IsShowClientInfo);
        EXPECT_FALSE(rs.IsShowLogo);
        // Creating a report control does not fill PaperNames; InitPaperNames does that.
        for (const QString &n : rs.PaperNames)
            EXPECT_TRUE(n.isEmpty());
    }).join();
}

TEST(ReportState, BillFirstLeavesReportFieldsEmpty)
{
    std::thread([] {
        // Mirror case: the bill defaults appear, report fields such as ReportCols and
        // CaptionWidthRate stay zero, and IsShowClientInfo is true for both kinds.
        RS().billControlCreated();
        const auto &rs = RS();
        EXPECT_EQ(rs.ReportCols, 0);
        EXPECT_EQ(rs.CaptionWidthRate, 0.0f);
        EXPECT_EQ(rs.BarFontName, QStringLiteral("宋体"));
        EXPECT_EQ(rs.BarFontSize, 24.0f);
        EXPECT_EQ(rs.BarX, 10.0f);
        EXPECT_EQ(rs.BarY, 90.0f);
        EXPECT_EQ(rs.SplitPos, 40.0f);
        EXPECT_TRUE(rs.IsShowClientInfo);
    }).join();
}

TEST(ReportState, BillAfterReportKeepsReportParts)
{
    resetAll();
    auto &rs = RS();
    rs.reportControlCreated();
    auto head = std::make_shared<Dummy>(), main = std::make_shared<Dummy>(), foot = std::make_shared<Dummy>();
    rs.HeadGridObj = head;
    rs.MainGridObj = main;
    rs.FootGridObj = foot;
    rs.ReportLogo = std::make_shared<automation::Picture>();
    rs.ClientName = QStringLiteral("客户");
    rs.ReportSetFile = QStringLiteral("a.ini");
    rs.MainColOrder = QStringLiteral("A,B");
    rs.ReportCols = 3;
    // Creating a bill over a report drops the main grid, logo, client name and settings file, but
    // keeps the head and foot grids, column order and column count. The equality checks below
    // compare pointers, so the same objects must survive.
    rs.billControlCreated();
    EXPECT_FALSE(rs.MainGridObj);
    EXPECT_FALSE(rs.ReportLogo);
    EXPECT_TRUE(rs.ClientName.isEmpty());
    EXPECT_TRUE(rs.ReportSetFile.isEmpty());
    EXPECT_EQ(rs.HeadGridObj, head);
    EXPECT_EQ(rs.FootGridObj, foot);
    EXPECT_EQ(rs.MainColOrder, QStringLiteral("A,B"));
    EXPECT_EQ(rs.ReportCols, 3);
}

TEST(ReportState, EndingReportControlClearsSharedTexts)
{
    resetAll();
    auto &rs = RS();
    rs.billControlCreated();
    rs.reportControlCreated();
    rs.ReportSetFile = QStringLiteral("a.ini");
    rs.ReportCaption = QStringLiteral("日报");
    rs.ReportName = QStringLiteral("日报");
    rs.MainColFormats = QStringLiteral("0.00");
    rs.ChartPicObj = std::make_shared<automation::Picture>();
    rs.TableFont()->setName(QStringLiteral("黑体"));
    rs.BarFontName = QStringLiteral("Code39");
    // Ending the report clears the shared texts, flags, chart picture and the lazily made table
    // font, even though a bill control was created first.
    rs.reportControlEnded();
    EXPECT_TRUE(rs.ReportSetFile.isEmpty());
    EXPECT_TRUE(rs.ReportCaption.isEmpty());
    EXPECT_TRUE(rs.ReportName.isEmpty());
    EXPECT_FALSE(rs.IsShowClientInfo);
    EXPECT_TRUE(rs.MainColFormats.isEmpty());
    EXPECT_FALSE(rs.ChartPicObj);
    // hasTableFont tells whether the font exists without making it, whereas calling TableFont()
    // would create one.
    EXPECT_FALSE(rs.hasTableFont());
    EXPECT_EQ(rs.BarFontName, QStringLiteral("Code39"));  // the bill's own field stays
}

TEST(ReportState, ObjectsMadeOnFirstUseAlsoAfterBeingDropped)
{
    resetAll();
    auto &rs = RS();
    // Each lazily made object has a has...() check that does not create it. The accessor makes an
    // empty object on first use and again after the object has been dropped.
    EXPECT_FALSE(rs.hasHeadCollection());
    EXPECT_EQ(rs.HeadCollection()->Count(), 0);
    rs.HeadCollection()->Add(vb::Variant("A^a"));
    rs.billControlEnded();
    EXPECT_FALSE(rs.hasHeadCollection());
    EXPECT_EQ(rs.HeadCollection()->Count(), 0);

    EXPECT_EQ(rs.TitleFont()->Name(), QStringLiteral("宋体"));
    // A new title font starts as 宋体 at size 9.
    EXPECT_EQ(rs.TitleFont()->Size(), 9.0);
    rs.TitleFont()->setSize(20);
    rs.reportControlCreated();
    // Creating a report control again brings back size 9, so the 20 set above does not survive.
    EXPECT_EQ(rs.TitleFont()->Size(), 9.0);

    // Holding the shared_ptr keeps the old object alive, so the comparison after the next
    // reportControlCreated proves a new object was made rather than the old one being reused.
    auto ini = rs.ReportIni();
    EXPECT_TRUE(ini->FileName().isEmpty());
    EXPECT_EQ(rs.ReportIni(), ini);
    rs.reportControlCreated();
    EXPECT_NE(rs.ReportIni(), ini);
}

TEST(ReportState, OneRecordPerThread)
{
    // The other thread starts with an empty caption, and its write does not reach this thread's
    // record.
    RS().ReportCaption = QStringLiteral("此线程");
    std::thread([] { EXPECT_TRUE(RS().ReportCaption.isEmpty()); RS().ReportCaption = QStringLiteral("彼"); }).join();
    EXPECT_EQ(RS().ReportCaption, QStringLiteral("此线程"));
}
