// The bill control: its members in slot order as views of the report state,
// its size and lifecycle, the load's checks, rows and template copy, the data
// grid by type name (a host grid deleted after the load included) and the
// blank export name.
#include "grid_report/bill/QEBGridSht.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/HostGridAdapters.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using greport::RS;

namespace {
// Checks the bill control QEBGridSht against the shared report state RS(): that its properties are
// views of the state, and that constructing and destroying it resets that state. It also covers
// its fixed square size, its refusal of a blank export name, and what QEBSheetload stores. For
// QEBSheetload that means the rows per sheet, the checks that stop it, the template copy and the
// data grid chosen by the object's type. The SheetLoad fixture gives each load test its own
// folder, a default template file and a scripted message service, so every message box shown is
// recorded rather than displayed.
vb::Variant var(vb::ObjectRef o) { return vb::Variant(std::move(o)); }

// Columns are set before rows and row 0 is the fixed row. Every cell, fixed row included, holds
// "r<row>c<col>", so cell (2, 1) reads "r2c1" and a copy can be checked against it.
void fill(grid::GridModel &g, int rows, int cols)
{
    g.setCols(cols);
    g.setRows(rows);
    g.setFixedRows(1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
}

// Each item is a "caption^value" string. Every call builds a new collection, so the tests compare
// pointers to tell which load's collection the state holds.
std::shared_ptr<vb::Collection> headItems(std::initializer_list<const char *> items)
{
    auto c = std::make_shared<vb::Collection>();
    for (const char *i : items)
        c->Add(vb::Variant(QString::fromUtf8(i)));
    return c;
}

// Each test works in a folder named after itself under the test home. The default template is
// written with known bytes so a copy made from it can be recognised.
class SheetLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qebtest::testHome() + QStringLiteral("/bill_control/") +
                 QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run are removed, or a sheet template already present would not
        // be copied again.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        sht = std::make_unique<QEBGridSht>();
        sht->setReportCaption(QStringLiteral("销售单"));
        sht->setSheetModelFile(folder + QStringLiteral("/票据.vfg"));
        sht->setDefaultModelFile(folder + QStringLiteral("/缺省票据.vfg"));
        ASSERT_TRUE(qebtest::writeFileBytes(sht->DefaultModelFile(), "default template"));
    }
    void TearDown() override { sht.reset(); }

    forms::ScriptedMessageService messages;
    // Declared after the service, so the scope ends before the service it points at is destroyed.
    forms::ScopedMessageService scope{&messages};
    QString folder;
    std::unique_ptr<QEBGridSht> sht;
};
}  // namespace

TEST(BillControl, MembersInSlotOrderAsViewsOfTheState)
{
    QEBGridSht sht;
    const QStringList expected = {
        "BackColor",   "HeadMainDes",   "MainFootDes", "ConditionString", "BarString",        "ResultString",
        "DateString",  "PageCount",     "ReportLogo",  "ReportName",      "ReportCaption",    "ReportSetFile",
        "SheetModelFile", "DefaultModelFile", "ClientName", "ClientAdd",  "ClientTel",        "ClientEmail",
        "ClientWeb",   "ClientZip",     "IsShowClientInfo", "IsAllInOnePage", "IsShowCaption", "IsShowLogo",
        "ReportPath",  "IsAdmin",       "QEBPreView",  "QEBPrint",        "QEBPrintFile",     "QEBSheetload",
        "NoStr2",      "NoStr1",        "NoStr3",      "ResultFile"};
    QStringList names;
    for (const auto &m : sht.typeInfo().members())
        names << m.name;
    // The list holds 34 names, and their order is the slot order the late-bound face exposes.
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(sht.typeInfo().events().empty());
    EXPECT_EQ(sht.typeInfo().typeName(), QStringLiteral("QEBGridSht"));

    // Each text property is its state field, through the late-bound face too.
    for (const char *name : {"ConditionString", "BarString", "ResultString", "DateString", "ReportName",
                             "ReportCaption", "ReportSetFile", "SheetModelFile", "DefaultModelFile", "ClientName",
                             "ClientAdd", "ClientTel", "ClientEmail", "ClientWeb", "ClientZip", "NoStr1", "NoStr2",
                             "NoStr3", "ResultFile", "ReportPath"}) {
        const QString n = QString::fromLatin1(name);
        // Each property is written and read through propertyLet and propertyGet, and the RS()
        // checks below show the value lands in the state itself.
        sht.propertyLet(n, vb::Variant(QStringLiteral("值-") + n));
        EXPECT_EQ(vb::CStr(sht.propertyGet(n)), QStringLiteral("值-") + n);
    }
    EXPECT_EQ(RS().BarString, QStringLiteral("值-BarString"));
    EXPECT_EQ(RS().NoStr2, QStringLiteral("值-NoStr2"));
    EXPECT_EQ(RS().SheetModelFile, QStringLiteral("值-SheetModelFile"));
    sht.setPageCount(5);  // stored unchanged
    EXPECT_EQ(RS().PageCount, 5);
    sht.setIsAllInOnePage(true);
    sht.setIsShowCaption(true);
    EXPECT_TRUE(RS().IsAllInOnePage && RS().IsShowCaption);
    auto logo = std::make_shared<automation::Picture>();
    sht.setReportLogo(logo);
    EXPECT_EQ(RS().ReportLogo, logo);
    // With no path in the state, the getter supplies a non-empty path and stores it in the state
    // as well.
    RS().ReportPath.clear();
    const QString path = sht.ReportPath();
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(RS().ReportPath, path);
}

TEST(BillControl, KeepsItsSquareAndTheStateLifecycle)
{
    // These values are set before construction so the asserts inside the block show the
    // constructor resetting the state to its defaults.
    RS().BarX = 55;
    RS().ClientName = QStringLiteral("旧客户");
    RS().setHeadCollection(headItems({"a^1"}));
    {
        QEBGridSht sht;
        EXPECT_EQ(RS().BarX, 10);
        EXPECT_EQ(RS().BarFontName, QStringLiteral("宋体"));
        EXPECT_TRUE(RS().ClientName.isEmpty());
        EXPECT_FALSE(RS().hasHeadCollection());
        sht.show();
        // The requested sizes of 4500 by 1350 twips both come back as kSideTwips, so the control
        // keeps its square whatever size it is given.
        forms::setTwipsWidth(&sht, 4500);
        forms::setTwipsHeight(&sht, 1350);
        EXPECT_EQ(forms::twipsWidth(&sht), QEBGridSht::kSideTwips);
        EXPECT_EQ(forms::twipsHeight(&sht), QEBGridSht::kSideTwips);
        EXPECT_EQ(sht.VSFlexGridDB().objectName(), QStringLiteral("VSFlexGridDB"));
        sht.setClientName(QStringLiteral("新客户"));
    }
    // The client name set inside the block is gone again, so destroying the control resets the
    // state too.
    EXPECT_TRUE(RS().ClientName.isEmpty());
    auto made = automation::CreateObject(QStringLiteral("QEBGReport.QEBGridSht"));
    EXPECT_EQ(automation::TypeName(vb::Variant(made)), QStringLiteral("QEBGridSht"));
}

TEST(BillControl, ExportWithABlankFileNameIsRefused)
{
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope(&messages);
    QEBGridSht sht;
    // A name of spaces alone counts as blank, and the refusal is exactly one critical message.
    sht.QEBPrintFile(QStringLiteral("  "), QEBGridSht::QEBFileType::byHtml, 1);
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("文件名称错误"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbCritical);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
}

TEST_F(SheetLoad, RowsPerSheet)
{
    struct Case {
        int32_t given, stored;
    };
    // A count of zero or less is stored as 8, a count of 1 is kept, and 20000 is stored as 10000.
    // IsRowFillNull stays false because false was passed.
    for (const Case c : {Case{0, 8}, Case{-3, 8}, Case{1, 1}, Case{20000, 10000}}) {
        SCOPED_TRACE(c.given);
        sht->QEBSheetload(vb::Variant::missing(), vb::Variant::missing(), c.given, false);
        EXPECT_EQ(RS().PageRowCount, c.stored);
        EXPECT_FALSE(RS().IsRowFillNull);
    }
    // Through the late-bound face the two last arguments default to 8 and True.
    automation::Args args;
    // An empty argument list takes both defaults, so PageRowCount becomes 8 and IsRowFillNull
    // true.
    sht->callMethod(QStringLiteral("QEBSheetload"), args);
    EXPECT_EQ(RS().PageRowCount, 8);
    EXPECT_TRUE(RS().IsRowFillNull);
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(SheetLoad, EachCheckStopsWithRowsStored)
{
    const QString sheet = sht->SheetModelFile(), dflt = sht->DefaultModelFile();
    // A folder named like a template file, so the "default a folder" case finds a path that exists
    // but is not a file.
    QDir().mkpath(folder + QStringLiteral("/目录.vfg"));
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString message;
    };
    const Case cases[] = {
        {"blank caption", [&] { sht->setReportCaption(QStringLiteral("   ")); },
         QStringLiteral("系统无法继续下去，你给定的报表标题不可为空字符串！")},
        {"no template", [&] { sht->setSheetModelFile(QString()); },
         QStringLiteral("系统没有给出报表模版路径，系统不能继续下去！")},
        {"no default", [&] { sht->setDefaultModelFile(QString()); },
         QStringLiteral("系统没有给出默认的报表模版路径，系统不能继续下去！")},
        {"default missing", [&] { sht->setDefaultModelFile(folder + QStringLiteral("/没有.vfg")); },
         QStringLiteral("系统在指定的路径上没有找到默认的报表模版路径，系统不能继续下去！")},
        {"default a folder", [&] { sht->setDefaultModelFile(folder + QStringLiteral("/目录.vfg")); },
         QStringLiteral("系统在指定的路径上没有找到默认的报表模版路径，系统不能继续下去！")},
    };
    grid::GridModel host;
    fill(host, 3, 2);
    auto earlierHead = headItems({"客户^甲"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are restored before each case, because every arrange step breaks exactly
        // one of them.
        sht->setReportCaption(QStringLiteral("销售单"));
        sht->setSheetModelFile(sheet);
        sht->setDefaultModelFile(dflt);
        // This successful load sets the head collection and the grid that the failing load must
        // leave in place.
        sht->QEBSheetload(var(earlierHead), var(grid::GridObject::of(host)), 6, true);
        const auto earlierGrid = RS().MainGridObj;
        ASSERT_TRUE(earlierGrid);
        messages.clear();
        c.arrange();
        // One message follows, yet the 12 rows and the false fill flag are already stored. The
        // check fails only after the rows are stored, and the head and grid of the earlier load
        // stay.
        sht->QEBSheetload(var(headItems({"x^y"})), vb::Variant::missing(), 12, false);
        ASSERT_EQ(messages.transcript().size(), 1u);
        EXPECT_EQ(messages.transcript()[0].prompt, c.message);
        EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
        EXPECT_EQ(messages.transcript()[0].title, greport::libraryMessageTitle());
        EXPECT_EQ(RS().PageRowCount, 12);
        EXPECT_FALSE(RS().IsRowFillNull);
        EXPECT_EQ(RS().HeadCollection(), earlierHead);
        EXPECT_EQ(RS().MainGridObj, earlierGrid);
    }
}

TEST_F(SheetLoad, NameFromTheUntrimmedCaptionAndTheTemplateCopy)
{
    sht->setReportCaption(QStringLiteral("  销售单"));
    sht->setReportName(QStringLiteral(" "));
    sht->QEBSheetload();
    // A blank name takes the caption with its leading spaces kept, and the missing sheet template
    // is copied from the default, which stays in place.
    EXPECT_EQ(RS().ReportName, QStringLiteral("  销售单"));
    EXPECT_EQ(qebtest::fileBytes(sht->SheetModelFile()), QByteArray("default template"));
    EXPECT_TRUE(QFile::exists(sht->DefaultModelFile()));

    // A template that is there is never touched.
    ASSERT_TRUE(qebtest::writeFileBytes(sht->SheetModelFile(), "edited template"));
    sht->setReportName(QStringLiteral("已有名称"));
    sht->QEBSheetload();
    EXPECT_EQ(qebtest::fileBytes(sht->SheetModelFile()), QByteArray("edited template"));
    EXPECT_EQ(RS().ReportName, QStringLiteral("已有名称"));

    // A copy that fails reaches the host.
    QFile::remove(sht->SheetModelFile());
    sht->setSheetModelFile(folder + QStringLiteral("/没有的目录/票据.vfg"));
    EXPECT_THROW(sht->QEBSheetload(), vb::Error);
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(SheetLoad, DataGridByTypeName)
{
    auto head = headItems({"客户^甲公司", "单号^X-1"});
    grid::GridModel host;
    fill(host, 3, 2);

    // The host's own grid: by reference, rows it adds later count.
    sht->QEBSheetload(var(head), var(grid::GridObject::of(host)));
    EXPECT_EQ(RS().HeadCollection(), head);
    ASSERT_TRUE(RS().MainGridObj);
    // The state holds the host's grid itself rather than a copy, so the 10 rows set after the load
    // are seen through MainGridObj.
    host.setRows(10);
    EXPECT_EQ(vb::CLng(RS().MainGridObj->propertyGet(QStringLiteral("Rows"))), 10);

    // Any other kind of object keeps the grid of the last load.
    const auto kept = RS().MainGridObj;
    // A Collection is not a grid, so the grid of the previous load stays.
    sht->QEBSheetload(var(head), var(headItems({"a^b"})));
    EXPECT_EQ(RS().MainGridObj, kept);

    // A hierarchical grid is copied once into the control's own grid.
    grid::GridModel hier;
    fill(hier, 4, 3);
    // A missing head argument clears the head collection, and the hierarchical grid is copied into
    // VSFlexGridDB.
    sht->QEBSheetload(vb::Variant::missing(), var(std::make_shared<grid::HierGridAdapter>(hier)));
    EXPECT_FALSE(RS().hasHeadCollection());
    ASSERT_TRUE(RS().MainGridObj);
    EXPECT_EQ(sht->VSFlexGridDB().Rows(), 4);
    EXPECT_EQ(sht->VSFlexGridDB().TextMatrix(2, 1), QStringLiteral("r2c1"));
    // The change to the source after the load does not reach the copy.
    hier.setTextMatrix(2, 1, QStringLiteral("改了"));
    EXPECT_EQ(sht->VSFlexGridDB().TextMatrix(2, 1), QStringLiteral("r2c1"));
    EXPECT_EQ(vb::CLng(RS().MainGridObj->propertyGet(QStringLiteral("Rows"))), 4);

    // A data-bound table goes through the same grid.
    auto database = jet::Database::open(folder + QStringLiteral("/d.kvb"), jet::Database::Mode::CreateNew);
    database->executeScript(
        QStringLiteral("CREATE TABLE t (A TEXT, B TEXT); INSERT INTO t VALUES ('1','2'); INSERT INTO t VALUES ('3','4');"));
    auto records = std::make_shared<jet::Recordset>();
    records->open(QStringLiteral("SELECT A, B FROM t"), database);
    auto dataGrid = std::make_shared<grid::DataGridAdapter>(
        std::make_shared<grid::DataSource>(records),
        std::vector<grid::DataGridColumn>{{QStringLiteral("B"), 900, QStringLiteral("乙"), true, 0}});
    sht->QEBSheetload(vb::Variant::missing(), var(dataGrid));
    // Row 0 holds the column caption and the records follow it. Row 2 is the second record's B
    // value, and the 3 rows are the caption row plus the 2 records.
    EXPECT_EQ(sht->VSFlexGridDB().TextMatrix(0, 0), QStringLiteral("乙"));
    EXPECT_EQ(sht->VSFlexGridDB().TextMatrix(2, 0), QStringLiteral("4"));
    EXPECT_EQ(vb::CLng(RS().MainGridObj->propertyGet(QStringLiteral("Rows"))), 3);

    // None given: no grid.
    sht->QEBSheetload(var(head), vb::Variant(vb::ObjectRef()));
    EXPECT_FALSE(RS().MainGridObj);
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(SheetLoad, HostGridDeletedAfterTheLoadReadsAsNone)
{
    auto host = std::make_unique<grid::GridModel>();
    fill(*host, 5, 2);
    sht->QEBSheetload(vb::Variant::missing(), var(grid::GridObject::of(*host)));
    ASSERT_TRUE(RS().MainGridObj);
    // Once its model is destroyed, the host grid held by the state reads as no grid.
    host.reset();
    EXPECT_FALSE(RS().MainGridObj);

    // A later grid is not dropped when an earlier host grid goes.
    auto first = std::make_unique<grid::GridModel>();
    grid::GridModel second;
    fill(second, 3, 1);
    sht->QEBSheetload(vb::Variant::missing(), var(grid::GridObject::of(*first)));
    sht->QEBSheetload(vb::Variant::missing(), var(grid::GridObject::of(second)));
    // Destroying the first host does not clear the second grid, which was loaded after it.
    first.reset();
    ASSERT_TRUE(RS().MainGridObj);
    EXPECT_EQ(vb::CLng(RS().MainGridObj->propertyGet(QStringLiteral("Rows"))), 3);
}
