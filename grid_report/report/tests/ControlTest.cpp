// The report control's members: views of the report state, its size, its
// registration and the output members that wait for the preview.
#include "grid_report/report/QEBGridRpt.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using greport::RS;

// Each text property is set by name through propertyLet and read back by propertyGet under the
// same name; the ClientZip check that follows shows the value lands in the shared report state
// RS().
TEST(ReportControl, PropertiesRoundTripThroughTheState)
{
    QEBGridRpt r;
    struct Text {
        const char *name;
    } texts[] = {{"ConditionString"}, {"NoteString"}, {"ResultString"}, {"DateString"}, {"ReportName"},
                 {"ReportCaption"}, {"ReportSetFile"}, {"ClientName"}, {"ClientAdd"}, {"ClientTel"},
                 {"ClientEmail"}, {"ClientWeb"}, {"ClientZip"}, {"ReportPath"}};
    for (const auto &t : texts) {
        const QString name = QString::fromLatin1(t.name);
        // Each value is the property's own name behind a prefix, so two properties that wrote the
        // same field would show up as a mismatch.
        r.propertyLet(name, vb::Variant(QStringLiteral("值") + name));
        EXPECT_EQ(r.propertyGet(name).asString(), QStringLiteral("值") + name) << t.name;
    }
    EXPECT_EQ(RS().ClientZip, QStringLiteral("值ClientZip"));
    const char *longs[] = {"BackColor", "HeadMainDes", "MainFootDes", "PageCount", "MinGridColWith",
                           "OnGridX", "OnGridY", "OnGridH", "OnGridW"};
    // The nine long properties take 11, 12 and so on in turn, so the last one, OnGridW, holds 11 +
    // 8 = 19, which is what RS() must show afterwards.
    int32_t v = 11;
    for (const char *n : longs) {
        r.propertyLet(QString::fromLatin1(n), vb::Variant(v));
        EXPECT_EQ(vb::CLng(r.propertyGet(QString::fromLatin1(n))), v) << n;
        ++v;
    }
    EXPECT_EQ(RS().OnGridW, 19);
    // Each flag is set true and then false, so a property that ignored its value or could only
    // latch one way would fail one of the two checks.
    for (const char *n : {"IsShowClientInfo", "IsShowLogo", "IsAdmin", "NotSaveChange", "OnGridPic"}) {
        r.propertyLet(QString::fromLatin1(n), vb::Variant(true));
        EXPECT_TRUE(r.propertyGet(QString::fromLatin1(n)).asBoolean()) << n;
        r.propertyLet(QString::fromLatin1(n), vb::Variant(false));
        EXPECT_FALSE(r.propertyGet(QString::fromLatin1(n)).asBoolean()) << n;
    }
}

// CaptionWidthRate is kept in RS() as a float but read as a whole number: 2.5 reads 2, 3.5 reads 4
// and 0.5 reads 0, so halves go to the even neighbour, while 1.4 simply drops to 1.
TEST(ReportControl, SpecialProperties)
{
    QEBGridRpt r;
    // A freshly created control starts with a rate of 1.
    EXPECT_EQ(r.CaptionWidthRate(), 1);
    struct {
        float field;
        int32_t read;
    } rates[] = {{2.5f, 2}, {3.5f, 4}, {1.4f, 1}, {0.5f, 0}};
    for (const auto &c : rates) {
        RS().CaptionWidthRate = c.field;
        EXPECT_EQ(r.CaptionWidthRate(), c.read) << c.field;
    }
    // Setting the whole number 3 stores 3.0 in the float field.
    r.setCaptionWidthRate(3);
    EXPECT_EQ(RS().CaptionWidthRate, 3.0f);

    for (int32_t p : {2, 3, 6, 99}) {
        r.setPageCount(p);
        EXPECT_EQ(r.PageCount(), p);
    }

    // ReportLogo is assigned as an object through propertySet, and the check compares shared
    // pointers, so the state must hold the host's picture itself and not a copy of it.
    auto logo = std::make_shared<automation::Picture>(QImage(4, 4, QImage::Format_RGB32));
    r.propertySet(QStringLiteral("ReportLogo"), vb::Variant(vb::ObjectRef(logo)));
    EXPECT_EQ(RS().ReportLogo, logo);  // the host's object itself
}

// An empty ReportPath is filled in on first read with a directory under XDG_RUNTIME_DIR, written
// back to RS() so the next read returns the same path.
TEST(ReportControl, EmptyReportPathReadsAsAPrivateFolderAndKeepsIt)
{
    QEBGridRpt r;
    RS().ReportPath.clear();
    const QString path = r.ReportPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    EXPECT_EQ(RS().ReportPath, path);
    EXPECT_EQ(r.ReportPath(), path);
    const QFileInfo info(path);
    EXPECT_TRUE(info.isDir());
    // None of the group or other read and write bits may be set on the created directory.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // The path is cleared again so tests that run later start from an empty ReportPath.
    RS().ReportPath.clear();
}

// Whatever width and height are set, the control keeps itself at 520 twips square; the test then
// follows the shared state through a second control's creation and destruction.
TEST(ReportControl, KeepsItsSquareAndTheStateLifecycle)
{
    auto r = std::make_unique<QEBGridRpt>();
    r->show();
    forms::setTwipsWidth(r.get(), 3000);
    forms::setTwipsHeight(r.get(), 1500);
    EXPECT_EQ(forms::twipsWidth(r.get()), 520);
    EXPECT_EQ(forms::twipsHeight(r.get()), 520);

    r->setReportCaption(QStringLiteral("日报"));
    r->setIsShowClientInfo(false);
    RS().ChartPicObj = std::make_shared<automation::Picture>();
    // Creating a second control resets the shared fields, so the first control's caption and
    // client-info flag go back to their defaults.
    auto second = std::make_unique<QEBGridRpt>();
    EXPECT_TRUE(r->ReportCaption().isEmpty());  // the new control reset the shared fields
    EXPECT_TRUE(r->IsShowClientInfo());
    // Destroying the second control drops the chart picture from RS() and leaves IsShowClientInfo
    // false, which the first control also sees.
    second.reset();
    EXPECT_FALSE(RS().ChartPicObj);
    EXPECT_FALSE(r->IsShowClientInfo());
}

TEST(ReportControl, RegisteredAndTypeNamed)
{
    // The control is created by its registered name, and TypeName reports the bare class name, the
    // same way it does for a plain Collection.
    vb::ObjectRef o = automation::CreateObject(QStringLiteral("QEBGReport.QEBGridRpt"));
    EXPECT_EQ(automation::TypeName(vb::Variant(o)), QStringLiteral("QEBGridRpt"));
    EXPECT_EQ(automation::TypeName(vb::Variant(vb::ObjectRef(std::make_shared<vb::Collection>()))),
              QStringLiteral("Collection"));
    auto *r = dynamic_cast<QEBGridRpt *>(o.get());
    ASSERT_TRUE(r);
    // The type info must declare the SelectChange event, or hosts could not connect to it.
    EXPECT_TRUE(r->typeInfo().findEvent(QStringLiteral("SelectChange")));
}

TEST(ReportControl, EmptyExportNameIsRefused)
{
    // The scripted service records each message box in its transcript instead of showing it, and
    // the scope installs it for the length of the test.
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope(&messages);
    QEBGridRpt r;
    // A name made only of spaces is refused before any export is attempted, with exactly one
    // critical message.
    r.QEBPrintFile(QStringLiteral("   "), QEBGridRpt::byHtml);
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("文件名称错误"));
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(messages.transcript()[0].buttons, forms::vbCritical);
}
