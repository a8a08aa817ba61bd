// The composite field through its members: the shown kind, values kept and
// passed on by dispatch identifier, values read back from the shown editor,
// the editors' events passed on, and its own property bag.
#include "../../editors/tests/EditorTestSupport.h"
#include "field_editors/composite/QEBXmlText.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/QEBXmlTextDate.h"
#include "field_editors/editors/QEBXmlTextList.h"
#include "field_editors/editors/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh composite on an edtest::Site, whose notices list collects the composite's
// property notices, sized 4200 by 400 twips.
class Composite : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = std::make_unique<QEBXmlText>();
        field->setSite(&site);
        forms::setTwipsGeometry(field.get(), 0, 0, 4200, 400);
    }
    // The site is detached before the composite is destroyed.
    void TearDown() override
    {
        field->setSite(nullptr);
        field.reset();
    }
    std::unique_ptr<QEBXmlText> field;
    edtest::Site site;
};

// This lists the object names of editors not explicitly hidden, in editorsInOrder order; only
// setShowStyle hides them.
QStringList visibleEditors(const QEBXmlText &f)
{
    QStringList names;
    for (FieldEditor *e : f.editorsInOrder())
        if (!e->isHidden())
            names << e->objectName();
    return names;
}

}  // namespace

// This checks the constructor's toAll calls and the two values it sets on single editors directly.
TEST_F(Composite, CreationPassesKeyNameAndCaptionWidthToAllSix)
{
    EXPECT_EQ(field->KeyName(), QStringLiteral("T_Text"));
    for (FieldEditor *e : field->editorsInOrder()) {
        EXPECT_EQ(e->KeyName(), QStringLiteral("T_Text"));
        EXPECT_EQ(e->CaptionWidth(), 1000);
    }
    EXPECT_EQ(field->QEBXmlTextBoolBox1->BackColor(), int32_t(0x80000013));
    EXPECT_EQ(field->QEBXmlTextBoolSlt1->DataValue(), QStringLiteral("True"));
}

TEST_F(Composite, ShowStyleShowsOneEditorFillingTheControl)
{
    // Layout makes the list editor fill the 4200 by 400 control, and only the composite's own
    // ShowStyle notice reaches the site.
    field->setShowStyle(QEBList);
    EXPECT_EQ(visibleEditors(*field), QStringList{"QEBXmlTextList1"});
    EXPECT_EQ(forms::twipsWidth(field->QEBXmlTextList1), 4200);
    EXPECT_EQ(forms::twipsHeight(field->QEBXmlTextList1), 400);
    EXPECT_EQ(site.notices, QStringList{"ShowStyle"});
    // A kind outside 0 to 5 shows none, and DataValue reads the kept value.
    field->setDataValue(QStringLiteral("kept"));
    // 7 is outside the six kinds, so nothing is shown, ShowStyle still reports 7, and DataValue
    // falls back on the stored "kept".
    field->setShowStyle(7);
    EXPECT_TRUE(visibleEditors(*field).isEmpty());
    EXPECT_EQ(field->ShowStyle(), 7);
    EXPECT_EQ(field->DataValue(), QStringLiteral("kept"));
}

// Values do not carry across kinds. The text box still holds "12" after the date editor is shown,
// and the test expects the date editor to report "2004-05-01" as both DataValue and MaskValue.
TEST_F(Composite, ValuesAreReadBackFromTheShownEditor)
{
    field->setShowStyle(QEBtextbox);
    field->setDataValue(QStringLiteral("12"));
    EXPECT_EQ(field->QEBXmlTextBox1->DataValue(), QStringLiteral("12"));
    field->setShowStyle(QEBDateSelect);
    field->setDataValue(QStringLiteral("2004-5-1"));
    EXPECT_EQ(field->DataValue(), QStringLiteral("2004-05-01"));
    EXPECT_EQ(field->MaskValue(), QStringLiteral("2004-05-01"));
    EXPECT_EQ(field->QEBXmlTextBox1->DataValue(), QStringLiteral("12"));
}

// This test uses QEBXmlTextBoolSlt1 for the shifted numbering. LockColor landing on LockColor,
// with ForeColor unchanged, shows that let looks the number up in that editor's own table.
TEST_F(Composite, ForwardingReachesTheShiftedIdentifiers)
{
    field->setShowStyle(QEBBoolSelect);
    field->setLocked(true);
    EXPECT_TRUE(field->QEBXmlTextBoolSlt1->Locked());
    EXPECT_FALSE(field->QEBXmlTextBoolSlt1->OptTrue->isEnabled());
    // Locked went only to the shown editor.
    EXPECT_FALSE(field->QEBXmlTextBox1->Locked());
    field->setIsNotNull(true);
    // IsNotNull was already sent to all six, so each editor appends the star to the title it
    // receives.
    field->setTitleCaption(QStringLiteral("审核"));
    for (FieldEditor *e : field->editorsInOrder())
        EXPECT_EQ(e->LabelCaption->Caption(), QStringLiteral("审核*"));
    field->setLockColor(0xFF);
    EXPECT_EQ(field->QEBXmlTextBoolSlt1->LockColor(), 0xFF);
    EXPECT_EQ(field->QEBXmlTextBoolSlt1->ForeColor(), int32_t(0x80000012));
    // 5 is clamped to 1 and -3 to 0; Appearance reads back from the command editor.
    field->setAppearance(5);
    for (FieldEditor *e : field->editorsInOrder())
        EXPECT_EQ(e->Appearance(), 1);
    field->setAppearance(-3);
    EXPECT_EQ(field->Appearance(), 0);
    // Only the composite's own notices reach the site, and LockStyle follows Locked because
    // setLocked re-sends the lock style.
    EXPECT_EQ(site.notices, (QStringList{"ShowStyle", "Locked", "LockStyle", "IsNotNull", "TitleCaption", "LockColor",
                                         "Appearance", "Appearance"}));
}

TEST_F(Composite, EditorEventsReachTheHost)
{
    // The key goes to the date editor's box even though the command editor is shown, because the
    // composite listens to all six. seen is 40 because the Qt signal goes out before the host's
    // answer of 0 is applied, and the sink records the 40 it received.
    edtest::Sink sink(*field);
    field->setShowStyle(QEBCmdButton);
    field->QEBXmlTextCmd1->setListValue(QStringLiteral("ab"));
    // A host answer to the key goes back to the editor.
    sink.answer = [](const QString &name, automation::Args &a) {
        if (name == QLatin1String("QEBKeyDown"))
            a[0] = vb::Variant(int16_t(0));
    };
    int16_t seen = -1;
    QObject::connect(field.get(), &QEBXmlText::QEBKeyDown, [&](int16_t &code) { seen = code; });
    field->QEBXmlTextCmd1->CmdBut->click();
    QTest::keyClick(field->QEBXmlTextDate1->TextMask, Qt::Key_Down);
    EXPECT_EQ(seen, 40);
    EXPECT_EQ(sink.take(), (QStringList{"DoCmdSelect", "QEBKeyDown 40"}));
}

// The bag is written once, then read and rewritten twice, each output fed back in, to show the
// required star never doubles.
TEST_F(Composite, BagKeepsOneRequiredMarkAndLoadsLocked)
{
    field->setIsNotNull(true);
    field->setTitleCaption(QStringLiteral("T"));
    field->setLocked(true);
    field->setShowStyle(QEBList);
    field->setCaptionWidth(1500);
    automation::PropertyBag bag;
    field->WriteProperties(bag);
    EXPECT_EQ(bag.readString(QStringLiteral("TitleCaption"), {}), QStringLiteral("T"));
    // The composite writes neither ForeColor nor Text.
    EXPECT_FALSE(bag.contains(QStringLiteral("ForeColor")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Text")));

    for (int round = 0; round < 2; ++round) {
        QEBXmlText loaded;
        loaded.ReadProperties(bag);
        EXPECT_EQ(loaded.TitleCaption(), QStringLiteral("T*"));
        EXPECT_EQ(loaded.QEBXmlTextList1->LabelCaption->Caption(), QStringLiteral("T*"));
        EXPECT_EQ(visibleEditors(loaded), QStringList{"QEBXmlTextList1"});
        // Saved read-only, loaded read-only.
        EXPECT_TRUE(loaded.QEBXmlTextList1->Locked());
        EXPECT_EQ(loaded.CaptionWidth(), 1500);
        // ReadProperties keeps CaptionWidth in the composite only, so the list editor keeps its
        // constructor value.
        EXPECT_EQ(loaded.QEBXmlTextList1->CaptionWidth(), 1000);
        // LockColor is never read back, so it stays at its default of 0.
        EXPECT_EQ(loaded.LockColor(), 0);
        automation::PropertyBag again;
        loaded.WriteProperties(again);
        EXPECT_EQ(again.readString(QStringLiteral("TitleCaption"), {}), QStringLiteral("T"));
        bag = again;
    }
}

// 19 matches the properties typeInfo registers. ForeColor is not among them, so looking it up
// throws vb::Error.
TEST_F(Composite, IdentifiersAndRegistry)
{
    EXPECT_EQ(field->dispIdOf(QStringLiteral("BackColor")), 0x68030011);
    EXPECT_EQ(field->dispIdOf(QStringLiteral("CaptionWidth")), 0x68030000);
    EXPECT_EQ(field->dispIdOf(QStringLiteral("Appearance")), 0x68030012);
    EXPECT_EQ(field->typeInfo().members().size(), 19u);
    EXPECT_THROW(field->dispIdOf(QStringLiteral("ForeColor")), vb::Error);
    // The class identifier from the editor registration creates a QEBXmlText through the class
    // registry.
    vb::ObjectRef o = automation::CreateObject(QString::fromLatin1(qebxtext::kTextClsId));
    ASSERT_NE(dynamic_cast<QEBXmlText *>(o.get()), nullptr);
}
