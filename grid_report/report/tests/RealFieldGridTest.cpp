// The head part from the real field grid, read by name as a host hands it.
#include "field_editors/editors/Registration.h"
#include "field_editors/grid/QEBXmlGridtext.h"
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Geometry.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <gtest/gtest.h>

// A real field grid is created through the class registry and given three captions split by '/'.
// Its layout "0,1/2" puts fields 0 and 1 on row 0 and field 2 on row 1. Field 0 gets a value and
// field 1 is hidden.
TEST(RealFieldGrid, BecomesTheHeadPart)
{
    vb::ObjectRef obj = automation::CreateObject(QString::fromLatin1(qebxtext::kGridtextProgId));
    auto g = std::dynamic_pointer_cast<QEBXmlGridtext>(obj);
    ASSERT_TRUE(g);
    forms::setTwipsGeometry(g.get(), 0, 0, 6000, 3000);
    g->propertyLet(QStringLiteral("QEBTextCount"), vb::Variant(int16_t(3)));
    g->propertyLet(QStringLiteral("TextCaptionString"), vb::Variant(QStringLiteral("客户/日期/备注")));
    g->propertyLet(QStringLiteral("TextIndexString"), vb::Variant(QStringLiteral("0,1/2")));
    g->EditQEBTextMaskValue(QStringLiteral("华东"), QStringLiteral("0"));
    g->EditQEBTextVisible(false, QStringLiteral("1"));

    const QString folder = qebtest::testHome() + QStringLiteral("/realgrid");
    QDir().mkpath(folder);
    QEBGridRpt rpt;
    rpt.setReportPath(folder);
    rpt.setReportCaption(QStringLiteral("日报"));
    vb::Variant head(obj), none = vb::Variant::missing();
    vb::Variant chart = none, main = none, foot = none;
    // The local reference is dropped so that head is the only reference kept here when the report
    // empties it.
    obj.reset();
    rpt.QEBReportload(head, chart, main, foot);
    EXPECT_FALSE(head.asObject());  // the host's variable is emptied
    EXPECT_TRUE(greport::RS().ErrorText.isEmpty()) << greport::RS().ErrorText.toStdString();
    const grid::GridModel &h = rpt.HeadGrid();
    // The head takes two rows, one for each layout row, and 36 columns.
    ASSERT_EQ(h.Rows(), 2);
    EXPECT_EQ(h.Cols(), 36);
    EXPECT_EQ(h.RowHeight(0), 390);  // the low view
    EXPECT_EQ(h.TextMatrix(0, 0), QStringLiteral("客户"));
    QStringList row0;
    for (int c = 0; c < 36; ++c)
        row0 << h.TextMatrix(0, c);
    EXPECT_TRUE(row0.contains(QStringLiteral("华东")));
    // The hidden field's caption is left out, but its place is filled with two U+3000 characters,
    // so the layout of row 0 does not shift.
    EXPECT_TRUE(row0.contains(QString(2, QChar(0x3000))));  // the hidden date keeps its room
    EXPECT_FALSE(row0.contains(QStringLiteral("日期")));
    EXPECT_EQ(h.TextMatrix(1, 0), QStringLiteral("备注"));
}
