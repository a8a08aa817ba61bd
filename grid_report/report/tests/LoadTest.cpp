// Loading report parts through every route and chart kind, with doubles
// registered under the type names the route tables compare.
#include "FieldGridDouble.h"
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/Image.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/PictureObject.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/HostGridAdapters.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Collection.h"
#include "platform/testing/TestHome.h"
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using greport::RS;

namespace {
// A host part of any type name with members given as functions.
class PartDouble : public automation::Dispatchable {
public:
    using Fn = std::function<vb::Variant(automation::Args &)>;
    // The type name is given by the test, so one class can pass as any host part that a route
    // table compares by name. Every entry in the map becomes a callable method under its key.
    PartDouble(const QString &typeName, std::map<QString, Fn> members) : members_(std::move(members))
    {
        automation::TypeInfoBuilder<PartDouble> b(typeName);
        for (const auto &m : members_) {
            const QString name = m.first;
            // A DISPID is not assigned, so these members can only be reached by name. The lambda
            // looks the function up again on each call, which means it needs the map owned by the
            // instance.
            b.method(name, automation::DISPID_UNKNOWN,
                     [name](PartDouble &d, automation::Args &a) { return d.members_.at(name)(a); });
        }
        info_ = b.build();
    }
    const automation::TypeInfo &typeInfo() const override { return info_; }
    std::vector<QString> calls;

private:
    std::map<QString, Fn> members_;
    automation::TypeInfo info_;
};

// var() wraps an object in a Variant to pass as a report part. none() gives the missing value that
// leaves a part out.
vb::Variant var(vb::ObjectRef o) { return vb::Variant(std::move(o)); }
vb::Variant none() { return vb::Variant::missing(); }

// A small grid: a header row and data rows, columns keyed as given.
void fill(grid::GridModel &g, int rows, const QStringList &keys)
{
    // Column c of row r holds "r<r>c<c>", so a test can tell exactly which cell was copied. Row 0
    // is the fixed header, and a column given an empty key stays unkeyed.
    g.setCols(int(keys.size()));
    g.setRows(rows);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int c = 0; c < g.Cols(); ++c) {
        g.setColKey(c, keys[c]);
        for (int r = 0; r < rows; ++r)
            g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
}

// Each test gets a report with its own empty folder and a fixed caption. ErrorText is cleared
// before the test because it is shared report state that outlives one report.
class Load : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the current test so that the scratch files of different tests
        // never mix.
        folder = qebtest::testHome() + QStringLiteral("/load/") +
                 QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftover files from an earlier run are removed first, because several tests check which
        // files exist.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        rpt = std::make_unique<QEBGridRpt>();
        rpt->setReportPath(folder);
        rpt->setReportCaption(QStringLiteral("销售日报"));
        RS().ErrorText.clear();
    }
    void TearDown() override { rpt.reset(); }
    QString file(const char *name) const { return folder + QLatin1Char('/') + QString::fromLatin1(name); }
    bool exists(const char *name) const { return QFile::exists(file(name)); }
    // The Variants are copied back after the call because QEBReportload can change what the host
    // passed. Tests then read lastHead and lastFoot to see whether the host's variable was
    // emptied.
    void load(vb::Variant head, vb::Variant chart, vb::Variant main, vb::Variant foot)
    {
        rpt->QEBReportload(head, chart, main, foot);
        lastHead = head;
        lastMain = main;
        lastFoot = foot;
    }
    // A data sheet that writes its grid as its hand-over file.
    std::shared_ptr<PartDouble> dataSheet(grid::GridModel &g)
    {
        // QEBSaveFile writes the given grid to the path in its first argument. The grid is
        // captured by reference, so it must outlive every load that uses this sheet.
        auto d = std::make_shared<PartDouble>(
            QStringLiteral("QEbDataSheet"),
            std::map<QString, PartDouble::Fn>{
                {QStringLiteral("QEBUpdate"), [](automation::Args &) { return vb::Variant(); }},
                {QStringLiteral("QEBSaveFile"), [&g](automation::Args &a) {
                     g.SaveGrid(a.at(0).asString(), 0);
                     return vb::Variant();
                 }}});
        return d;
    }

    QString folder;
    std::unique_ptr<QEBGridRpt> rpt;
    vb::Variant lastHead, lastMain, lastFoot;
    // Message boxes are recorded in a transcript and never shown, for as long as the scope member
    // lives. The scope must be declared after the service it points to.
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope{&messages};
};
}  // namespace

// Leftover scratch files, a chart picture and a grid object are planted first. A load with no
// parts must remove or reset all of them, take the report name from the caption and fill the paper
// name table.
TEST_F(Load, NoPartsClearsEverything)
{
    for (const char *f : {"TmpHeadRpt.vfg", "TmpMainRpt.vfg", "TmpFootRpt.vfg", "Tmprpt.jpg", "Tmprpt.wmf"})
        QFile(file(f)).open(QIODevice::WriteOnly);
    rpt->ChartImg().setPicture(automation::Picture::fromImage(QImage(2, 2, QImage::Format_RGB32)));
    RS().MainGridObj = grid::GridObject::of(rpt->MainGrid());
    rpt->setReportName(QString());
    rpt->QEBReportload();
    for (const char *f : {"TmpHeadRpt.vfg", "TmpMainRpt.vfg", "TmpFootRpt.vfg", "Tmprpt.jpg", "Tmprpt.wmf"})
        EXPECT_FALSE(exists(f)) << f;
    EXPECT_TRUE(rpt->ChartImg().Picture()->isNone());
    EXPECT_FALSE(RS().HeadGridObj || RS().MainGridObj || RS().FootGridObj || RS().ChartPicObj);
    EXPECT_EQ(RS().ReportName, QStringLiteral("销售日报"));
    EXPECT_EQ(RS().PaperNames[9], QStringLiteral("A4 210 x 297 mm"));
}

// A caption of only spaces counts as blank. The sizes and the paper table are already reset when
// the warning appears, but the grid objects are kept, so the check stops the load right after
// those first steps.
TEST_F(Load, BlankCaptionStopsTheLoad)
{
    RS().MainSourceWidth = 99;
    RS().MainGridObj = grid::GridObject::of(rpt->MainGrid());
    rpt->setReportCaption(QStringLiteral("   "));
    rpt->QEBReportload();
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("系统无法继续下去，你给定的报表标题不可为空字符串！"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbExclamation);
    EXPECT_EQ(RS().MainSourceWidth, 0);
    EXPECT_EQ(RS().PaperNames[1], QStringLiteral("Letter 8 1/2 x 11 in"));
    EXPECT_TRUE(RS().MainGridObj);  // nothing else happened
}

// Flex grid parts are copied through hand-over files. The main file keys each blank column as
// "Col" plus its index, for example "Col1" for column 1, and puts the same text in ColData. The
// head grid's keys stay blank, and a missing foot leaves no foot file.
TEST_F(Load, FlexGridPartsGoThroughHandOverFiles)
{
    grid::GridModel head, main;
    fill(head, 2, {QStringLiteral("H"), QString()});
    fill(main, 4, {QStringLiteral("A"), QString(), QStringLiteral("B")});
    load(var(grid::GridObject::of(head)), none(), var(grid::GridObject::of(main)), none());
    EXPECT_TRUE(exists("TmpHeadRpt.vfg"));
    ASSERT_TRUE(exists("TmpMainRpt.vfg"));
    EXPECT_FALSE(exists("TmpFootRpt.vfg"));
    EXPECT_EQ(rpt->MainGrid().TextMatrix(3, 2), QStringLiteral("r3c2"));
    EXPECT_EQ(rpt->HeadGrid().TextMatrix(1, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(rpt->HeadGrid().ColKey(1), QString());  // head columns are not keyed
    // The main hand-over file holds the keys.
    grid::GridModel reread;
    reread.LoadGrid(file("TmpMainRpt.vfg"), 0);
    EXPECT_EQ(reread.ColKey(0), QStringLiteral("A"));
    EXPECT_EQ(reread.ColKey(1), QStringLiteral("Col1"));
    EXPECT_EQ(reread.ColData(1).asString(), QStringLiteral("Col1"));
    EXPECT_EQ(&grid::GridObject::of(rpt->MainGrid())->model(), &rpt->MainGrid());
    EXPECT_EQ(automation::TypeName(vb::Variant(vb::ObjectRef(RS().MainGridObj))), QStringLiteral("VSFlexGrid"));
    EXPECT_TRUE(RS().HeadGridObj);
    EXPECT_FALSE(RS().FootGridObj);
    EXPECT_FALSE(RS().MainIsDataSheet);
    EXPECT_TRUE(RS().ErrorText.isEmpty());

    // The writer returns once the file is written and the grid reads it at
    // once: the route pauses for nothing, so no host handler runs in the
    // middle of a load; and the scratch files leave nothing beside them.
    bool ran = false;
    // A zero-delay timer runs only when events are processed. If it has not run after the load,
    // the load handled no events while it was running.
    QTimer::singleShot(0, [&] { ran = true; });
    load(var(grid::GridObject::of(head)), none(), var(grid::GridObject::of(main)), none());
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    // Only the two hand-over files that were written remain, which also includes hidden files in
    // the check.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("TmpHeadRpt.vfg"), QStringLiteral("TmpMainRpt.vfg")}));
}

// The head is a field grid double, the main part a hierarchical grid adapter and the foot a
// collection. These are converted in memory, so no hand-over file appears. The host's head and
// foot variables are emptied, the field-grid head takes 36 columns and the collection foot takes
// 30.
TEST_F(Load, ConvertedPartsLeaveNoFileAndEmptyTheHostsVariable)
{
    auto panel = std::make_shared<FieldGridDouble>();
    panel->fields = {{QStringLiteral("客户"), 3000, QStringLiteral("华东"), true}};
    panel->layout = QStringLiteral("0");
    auto items = std::make_shared<vb::Collection>();
    items->Add(vb::Variant("合计^100^2000"));
    grid::GridModel hier;
    fill(hier, 3, {QString(), QString()});
    grid::HierGridAdapter adapter(hier);
    // The adapter lives on the stack, so its shared pointer gets a deleter that does nothing.
    load(var(panel), none(), var(std::shared_ptr<grid::HierGridAdapter>(&adapter, [](auto *) {})), var(items));
    EXPECT_FALSE(exists("TmpHeadRpt.vfg"));
    EXPECT_FALSE(exists("TmpMainRpt.vfg"));
    EXPECT_FALSE(exists("TmpFootRpt.vfg"));
    EXPECT_FALSE(lastHead.asObject());
    EXPECT_FALSE(lastFoot.asObject());
    EXPECT_EQ(rpt->HeadGrid().Cols(), 36);
    EXPECT_EQ(rpt->FootGrid().Cols(), 30);
    EXPECT_EQ(rpt->FootGrid().cellBorders(0, 0).top.width, 1);  // a collection foot is framed
    EXPECT_EQ(rpt->HeadGrid().cellBorders(0, 0).top.width, 0);  // a field-grid head is not
    EXPECT_EQ(rpt->MainGrid().TextMatrix(2, 1), QStringLiteral("r2c1"));
    EXPECT_EQ(rpt->MainGrid().ColKey(1), QStringLiteral("Col1"));
}

// The data-sheet main part is measured only over what it shows. The width is 1000 + 500 = 1500,
// leaving out the hidden 2000 column, and the height is 300 + 300 = 600, leaving out hidden row 2.
// A data-sheet foot still writes its own hand-over file.
TEST_F(Load, DataSheetMainCountsItsShownSize)
{
    grid::GridModel sheet, headSheet;
    fill(sheet, 3, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    sheet.setColWidth(0, 1000);
    sheet.setColWidth(1, 2000);
    sheet.setColWidth(2, 500);
    sheet.setColHidden(1, true);
    for (int r = 0; r < 3; ++r)
        sheet.setRowHeight(r, 300);
    sheet.setRowHidden(2, true);
    fill(headSheet, 2, {QStringLiteral("X")});
    load(var(dataSheet(headSheet)), none(), var(dataSheet(sheet)), var(dataSheet(headSheet)));
    EXPECT_TRUE(RS().MainIsDataSheet);
    EXPECT_EQ(RS().MainSourceWidth, 1500);
    EXPECT_EQ(RS().MainSourceHeight, 600);
    EXPECT_TRUE(exists("TmpFootRpt.vfg"));

    // A load without a main part keeps the flag; the sizes start from 0.
    load(var(dataSheet(headSheet)), none(), none(), none());
    EXPECT_TRUE(RS().MainIsDataSheet);
    EXPECT_EQ(RS().MainSourceWidth, 0);
}

// The data grid shows only field B, captioned "乙", over a one-record table. The copy has that
// caption in row 0, the record's value "2" in row 1 and the field name in ColData. Column 1 is
// hidden.
TEST_F(Load, DataGridGoesThroughTheStagingGrid)
{
    grid::GridModel records;
    fill(records, 3, {QStringLiteral("A"), QStringLiteral("B")});
    // A data grid over a data source double: the staging grid's binding is
    // the grid layer's own, so a record set is needed.
    const QString db = folder + QStringLiteral("/d.kvb");
    auto database = jet::Database::open(db, jet::Database::Mode::CreateNew);
    database->executeScript(QStringLiteral("CREATE TABLE t (A TEXT, B TEXT); INSERT INTO t VALUES ('1','2');"));
    auto rs = std::make_shared<jet::Recordset>();
    rs->open(QStringLiteral("SELECT A, B FROM t"), database);
    auto dataGrid = std::make_shared<grid::DataGridAdapter>(
        std::make_shared<grid::DataSource>(rs),
        std::vector<grid::DataGridColumn>{{QStringLiteral("B"), 900, QStringLiteral("乙"), true, 0}});
    load(none(), none(), var(dataGrid), none());
    ASSERT_TRUE(exists("TmpMainRpt.vfg"));
    EXPECT_EQ(rpt->MainGrid().TextMatrix(0, 0), QStringLiteral("乙"));
    EXPECT_EQ(rpt->MainGrid().TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_TRUE(rpt->MainGrid().ColHidden(1));
    EXPECT_EQ(rpt->MainGrid().ColData(0).asString(), QStringLiteral("B"));
}

// A first load fills all three grids with five rows, and the head width is then changed.
TEST_F(Load, AGivenPartNeverKeepsAnEarlierReport)
{
    grid::GridModel old;
    fill(old, 5, {QStringLiteral("旧")});
    load(var(grid::GridObject::of(old)), none(), var(grid::GridObject::of(old)), var(grid::GridObject::of(old)));
    ASSERT_EQ(rpt->HeadGrid().Rows(), 5);
    rpt->HeadGrid().setWidth(7000);

    // Each part in the second load fails in its own way. "Frame" is no known type, the cross
    // grid's save throws error 70, and the panel layout "0,9" names a field the single-field panel
    // lacks, so field() throws.
    auto unknown = std::make_shared<PartDouble>(QStringLiteral("Frame"), std::map<QString, PartDouble::Fn>{});
    auto failing = std::make_shared<PartDouble>(
        QStringLiteral("QEBXSCroGrid"),
        std::map<QString, PartDouble::Fn>{{QStringLiteral("QEBGridSaveFile"), [](automation::Args &) -> vb::Variant {
                                               throw vb::Error(70, QStringLiteral("拒绝写入"));
                                           }}});
    auto badPanel = std::make_shared<FieldGridDouble>();
    badPanel->fields = {{QStringLiteral("甲"), 2000, QStringLiteral("a"), true}};
    badPanel->layout = QStringLiteral("0,9");
    load(var(unknown), none(), var(failing), var(badPanel));
    // Every grid is emptied and none keeps the earlier report. The head width set before is kept,
    // and the grid objects are still set.
    for (grid::GridModel *g : {&rpt->HeadGrid(), &rpt->MainGrid(), &rpt->FootGrid()}) {
        EXPECT_EQ(g->Rows(), 0);
        EXPECT_EQ(g->Cols(), 0);
    }
    EXPECT_EQ(rpt->HeadGrid().Width(), 7000);
    EXPECT_TRUE(RS().HeadGridObj && RS().MainGridObj && RS().FootGridObj);
    EXPECT_FALSE(exists("TmpMainRpt.vfg"));
    // The last failure is on record (the foot's converter).
    EXPECT_TRUE(RS().ErrorText.startsWith(QStringLiteral("错误过程:QEBReportload:foot\r"))) << RS().ErrorText.toStdString();
    EXPECT_TRUE(messages.transcript().empty());

    // Each failure is recorded as it happens.
    load(none(), none(), var(failing), none());
    EXPECT_TRUE(RS().ErrorText.contains(QStringLiteral("错误号:70\r错误提示:拒绝写入\r")));
    load(var(unknown), none(), none(), none());
    EXPECT_TRUE(RS().ErrorText.contains(QStringLiteral("Frame")));
}

// Each chart type name takes a different route to a picture. MSChart copies to the clipboard,
// Chart2D saves a JPEG at quality 100 with the path first, and AddFlow saves an image with the
// path as its third argument. The size of the picture that comes back shows which image was read.
TEST_F(Load, ChartKinds)
{
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto msChart = std::make_shared<PartDouble>(
        QStringLiteral("MSChart"), std::map<QString, PartDouble::Fn>{{QStringLiteral("EditCopy"), [&](automation::Args &) {
                                                                          QGuiApplication::clipboard()->setImage(red);
                                                                          return vb::Variant();
                                                                      }}});
    load(none(), var(msChart), none(), none());
    ASSERT_TRUE(RS().ChartPicObj);
    EXPECT_EQ(RS().ChartPicObj->pixelSize(), QSize(8, 6));
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());  // left on the clipboard

    auto chart2d = std::make_shared<PartDouble>(
        QStringLiteral("Chart2D"),
        std::map<QString, PartDouble::Fn>{{QStringLiteral("SaveImageAsJpeg"), [&](automation::Args &a) {
                                               EXPECT_EQ(a.at(1).asLong(), 100);
                                               red.save(a.at(0).asString(), "JPEG", 100);
                                               return vb::Variant();
                                           }}});
    load(none(), var(chart2d), none(), none());
    EXPECT_EQ(RS().ChartPicObj->pixelSize(), QSize(8, 6));
    // The scratch file a chart writes is removed after it is read.
    EXPECT_FALSE(exists("Tmprpt.jpg"));

    auto flow = std::make_shared<PartDouble>(
        QStringLiteral("AddFlow"), std::map<QString, PartDouble::Fn>{{QStringLiteral("SaveImage"), [&](automation::Args &a) {
                                                                           red.scaled(4, 3).save(a.at(2).asString(), "PNG");
                                                                           return vb::Variant();
                                                                       }}});
    load(none(), var(flow), none(), none());
    EXPECT_EQ(RS().ChartPicObj->pixelSize(), QSize(4, 3));
    EXPECT_FALSE(exists("Tmprpt.wmf"));

    forms::PictureBox box(QStringLiteral("Picture1"));
    box.setPicture(automation::Picture::fromImage(red.scaled(2, 2)));
    // For a picture box or an Image control, the report keeps the control's own picture object
    // rather than a copy of its pixels.
    load(none(), var(forms::PictureObject::of(box)), none(), none());
    EXPECT_EQ(RS().ChartPicObj, box.Picture());
    forms::Image image(QStringLiteral("Image1"));
    image.setPicture(automation::Picture::fromImage(red.scaled(3, 3)));
    EXPECT_EQ(automation::TypeName(var(forms::PictureObject::of(image))), QStringLiteral("Image"));
    load(none(), var(forms::PictureObject::of(image)), none(), none());
    EXPECT_EQ(RS().ChartPicObj, image.Picture());

    // An unknown chart type still leaves a picture object, but an empty one, so ChartPicObj is
    // never null after a load.
    auto other = std::make_shared<PartDouble>(QStringLiteral("Shape"), std::map<QString, PartDouble::Fn>{});
    load(none(), var(other), none(), none());
    ASSERT_TRUE(RS().ChartPicObj);
    EXPECT_TRUE(RS().ChartPicObj->isNone());
}

// QEBWebloadFile reads a saved grid file straight into the main grid with no hand-over file. It
// keys blank columns and leaves MainIsDataSheet unchanged.
TEST_F(Load, WebloadFile)
{
    grid::GridModel saved;
    fill(saved, 3, {QString(), QStringLiteral("K")});
    QString path = folder + QStringLiteral("/网页.vfg");
    saved.SaveGrid(path, 0);
    RS().MainIsDataSheet = true;
    rpt->QEBWebloadFile(path);
    EXPECT_EQ(rpt->MainGrid().TextMatrix(2, 1), QStringLiteral("r2c1"));
    EXPECT_EQ(rpt->MainGrid().ColKey(0), QStringLiteral("Col0"));
    EXPECT_TRUE(RS().MainGridObj);
    EXPECT_TRUE(RS().MainIsDataSheet);
    EXPECT_FALSE(exists("TmpMainRpt.vfg"));

    // An empty path and a path to a missing file both empty the main grid and record error 53. The
    // grid object is still set afterwards.
    for (QString missing : {QString(), folder + QStringLiteral("/无.vfg")}) {
        RS().MainGridObj.reset();
        rpt->QEBWebloadFile(missing);
        EXPECT_EQ(rpt->MainGrid().Rows(), 0);  // not the rows of the file before
        EXPECT_TRUE(RS().MainGridObj);
        EXPECT_TRUE(RS().ErrorText.startsWith(QStringLiteral("错误过程:QEBWebloadFile\r错误号:53\r")));
    }
}

// MarkMainGrid keys only the blank columns, as "Col" plus the index. It then copies every key into
// ColData. With zero columns it does nothing and does not throw.
TEST_F(Load, MarkMainGridKeysEveryColumn)
{
    grid::GridModel &g = rpt->MainGrid();
    g.setCols(3);
    g.setColKey(0, QStringLiteral("A"));
    g.setColKey(2, QStringLiteral("B"));
    rpt->MarkMainGrid();
    EXPECT_EQ(g.ColKey(0), QStringLiteral("A"));
    EXPECT_EQ(g.ColKey(1), QStringLiteral("Col1"));
    EXPECT_EQ(g.ColKey(2), QStringLiteral("B"));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.ColData(c).asString(), g.ColKey(c));
    g.setCols(0);
    EXPECT_NO_THROW(rpt->MarkMainGrid());
}
