// The family's rules on every kind of editor, through the members: caption
// and required mark, colours and lock look, on-grid style, caption width and
// layout, the identifier table, and the property bag.
#include "EditorTestSupport.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/QEBXmlTextDate.h"
#include "field_editors/editors/QEBXmlTextList.h"
#include "field_editors/editors/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Error.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using Maker = std::function<FieldEditor *()>;

// One row for each editor kind: its class name, a factory, the ShowStyle it must report, its
// default key name and its program identifier.
struct Kind {
    const char *name;
    Maker make;
    QEBShowStyle kind;
    const char *keyName;
    const char *progId;
};

// A factory that builds a new T with no parent. The fixture takes ownership of it.
template <class T>
Maker maker()
{
    return [] { return new T; };
}

// Each row runs every parameterized Family test once; the test name comes from the first field.
std::vector<Kind> kinds()
{
    return {
        {"QEBXmlTextBox", maker<QEBXmlTextBox>(), QEBtextbox, "T_TextBox", qebxtext::kTextBoxProgId},
        {"QEBXmlTextBoolBox", maker<QEBXmlTextBoolBox>(), QEBBoolBox, "T_BoolBox", qebxtext::kTextBoolBoxProgId},
        {"QEBXmlTextBoolSlt", maker<QEBXmlTextBoolSlt>(), QEBBoolSelect, "T_BoolSlt", qebxtext::kTextBoolSltProgId},
        {"QEBXmlTextDate", maker<QEBXmlTextDate>(), QEBDateSelect, "T_Date", qebxtext::kTextDateProgId},
        {"QEBXmlTextList", maker<QEBXmlTextList>(), QEBList, "T_List", qebxtext::kTextListProgId},
        {"QEBXmlTextCmd", maker<QEBXmlTextCmd>(), QEBCmdButton, "T_Cmd", qebxtext::kTextCmdProgId},
    };
}

// Gives each editor a recording site and a 4000 by 360 twips size, so the layout numbers in the
// tests come out exact.
class Family : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        editor.reset(GetParam().make());
        editor->setSite(&site);
        forms::setTwipsGeometry(editor.get(), 0, 0, 4000, 360);
    }
    // The site is detached before the editor goes, since the site is destroyed after the fixture's
    // editor pointer.
    void TearDown() override
    {
        editor->setSite(nullptr);
        editor.reset();
    }
    std::unique_ptr<FieldEditor> editor;
    edtest::Site site;
};

}  // namespace

TEST_P(Family, CreationValues)
{
    const Kind &k = GetParam();
    EXPECT_EQ(editor->KeyName(), QString::fromLatin1(k.keyName));
    EXPECT_EQ(editor->TitleCaption(), QString::fromLatin1(k.keyName));
    EXPECT_EQ(editor->ShowStyle(), k.kind);
    EXPECT_EQ(editor->CaptionWidth(), 1000);
    EXPECT_EQ(editor->CaptionGap(), 60);
    EXPECT_EQ(editor->LockStyle(), QEB3D);
    EXPECT_FALSE(editor->OnGridStyle());
    EXPECT_EQ(editor->BackColor(), int32_t(0x8000000F));
    EXPECT_EQ(editor->ForeColor(), int32_t(0x80000012));
    EXPECT_EQ(editor->LockColor(), 0xF7FFFF);
    // Construction sends no property-change notice.
    EXPECT_TRUE(site.notices.isEmpty());
}

TEST_P(Family, RequiredMarkOnTheCaption)
{
    editor->setTitleCaption(QStringLiteral("数量"));
    editor->setIsNotNull(true);
    // Setting the flag to a value it already has still notifies: four calls give four "IsNotNull"
    // notices.
    editor->setIsNotNull(true);
    EXPECT_EQ(editor->LabelCaption->Caption(), QStringLiteral("数量*"));
    EXPECT_EQ(editor->TitleCaption(), QStringLiteral("数量"));
    editor->setIsNotNull(false);
    EXPECT_EQ(editor->LabelCaption->Caption(), QStringLiteral("数量"));
    // A title ending in "*" reads back, and is saved, without it; clearing
    // the flag removes one "*" even from the title itself.
    editor->setTitleCaption(QStringLiteral("备注*"));
    // The trailing "*" is taken off the title when it is read back.
    EXPECT_EQ(editor->TitleCaption(), QStringLiteral("备注"));
    automation::PropertyBag bag;
    editor->WriteProperties(bag);
    // The bag key is spelled "TilteCaption", and the title is saved without its "*".
    EXPECT_EQ(bag.readString(QStringLiteral("TilteCaption"), {}), QStringLiteral("备注"));
    editor->setIsNotNull(false);
    EXPECT_EQ(editor->LabelCaption->Caption(), QStringLiteral("备注"));
    EXPECT_EQ(site.notices, (QStringList{"IsNotNull", "IsNotNull", "IsNotNull", "IsNotNull"}));
}

TEST_P(Family, LockLookReplacesTheLockColour)
{
    editor->setLockColor(0xFF);
    EXPECT_EQ(editor->LockColor(), 0xFF);
    // With no lock style, LockColor reads back its default whatever was set just before.
    editor->setLockStyle(QEBNone);
    // Not locked: single border and the light yellow, whatever was set.
    EXPECT_EQ(editor->LockColor(), 0xF7FFFF);
    EXPECT_EQ(editor->maskBorderStyle(), 1);
    site.notices.clear();
    // Locking drops the border to 0 and reports the lock colour shown in the expectation.
    editor->setLocked(true);
    EXPECT_TRUE(editor->Locked());
    EXPECT_EQ(editor->maskBorderStyle(), 0);
    EXPECT_EQ(editor->LockColor(), int32_t(0x8000000F));
    // The date editor's Locked tells the host nothing.
    EXPECT_EQ(site.notices, GetParam().kind == QEBDateSelect ? QStringList() : (QStringList{"Locked", "LockStyle"}));
    editor->setLockStyle(QEB3D);
    EXPECT_EQ(editor->maskBorderStyle(), 1);
}

TEST_P(Family, OnGridStyleEmptiesTheCaption)
{
    editor->setOnGridStyle(false);
    // The button editor keeps its caption width.
    const int keptWidth = GetParam().kind == QEBCmdButton ? 1000 : 0;
    // With the caption hidden, only the button editor keeps its 1000 twips of caption width.
    EXPECT_EQ(editor->CaptionWidth(), keptWidth);
    EXPECT_EQ(editor->LabelCaption->Caption(), QString());
    EXPECT_EQ(editor->CaptionGap(), 60);
    EXPECT_FALSE(editor->transparentBackground());
    editor->setOnGridStyle(true);
    EXPECT_EQ(editor->CaptionGap(), 0);
    EXPECT_TRUE(editor->transparentBackground());
    // On a grid the value fills the control, starting 30 twips left of the caption's edge.
    EXPECT_EQ(editor->ValueWidth(), 4030 - keptWidth);
    // The value width is 4000 + 30 with no caption, or 4030 - 1000 = 3030 for the button editor.
    EXPECT_EQ(site.notices, (QStringList{"OnGridStyle", "OnGridStyle"}));
}

TEST_P(Family, LayoutAndCaptionWidth)
{
    editor->setCaptionWidth(1200);
    EXPECT_EQ(forms::twipsWidth(editor->LabelCaption), 1200);
    // The caption takes 1200 and the gap 60, and the value starts 30 twips back: 4000 - 1200 - 60
    // + 30 = 2770. The display box starts at 1200 + 60 - 30 = 1230.
    EXPECT_EQ(editor->ValueWidth(), 4000 - 1200 - 60 + 30);
    EXPECT_EQ(forms::twipsLeft(editor->TextMask), 1230);
    EXPECT_EQ(forms::twipsTop(editor->TextMask), 30);
    EXPECT_EQ(forms::twipsHeight(editor->TextMask), 300);
    EXPECT_EQ(forms::twipsTop(editor->LabelCaption), 100);
    // A caption wider than the control leaves the value its 300 twips.
    editor->setCaptionWidth(5000);
    // With a caption of 5000 the sum would be negative, so the value area takes its 300 twips
    // minimum.
    EXPECT_EQ(editor->ValueWidth(), 300);
    EXPECT_EQ(forms::twipsWidth(editor->TextMask), 300);
    EXPECT_EQ(site.notices, (QStringList{"Captionwidth", "Captionwidth"}));
}

// Appearance is clamped to 0 or 1, and no kind lets setShowStyle change what it is.
TEST_P(Family, AppearanceClampsAndShowStyleKeepsTheKind)
{
    editor->setAppearance(5);
    EXPECT_EQ(editor->Appearance(), 1);
    editor->setAppearance(-3);
    EXPECT_EQ(editor->Appearance(), 0);
    // 4 is asked for but each kind reports its own style.
    editor->setShowStyle(4);
    EXPECT_EQ(editor->ShowStyle(), GetParam().kind);
}

TEST_P(Family, BagReadsBackIntoANewEditor)
{
    editor->setTitleCaption(QStringLiteral("客户"));
    editor->setIsNotNull(true);
    editor->setKeyName(QStringLiteral("Cust"));
    editor->setCaptionWidth(1500);
    editor->setLocationRow(3);
    editor->setLocationCol(4);
    editor->setDownString(QStringLiteral("a:b"));
    editor->setBackColor(0x123456);
    editor->setForeColor(0xFF);
    automation::PropertyBag bag;
    editor->WriteProperties(bag);

    QStringList keys;
    for (const auto &e : bag.entries())
        keys << e.key;
    // Values equal to their defaults are left out of the bag; the rest keep the order.
    EXPECT_EQ(keys.first(), QStringLiteral("TilteCaption"));
    EXPECT_TRUE(keys.contains(QStringLiteral("Keyname")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Captionwidth")));
    // The caption width is stored as a Long, not an Integer.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Captionwidth")).type(), vb::VarType::Long);

    std::unique_ptr<FieldEditor> copy(GetParam().make());
    // A second editor of the same kind reads the bag and must come back to every value, the
    // required mark included.
    copy->ReadProperties(bag);
    EXPECT_EQ(copy->TitleCaption(), QStringLiteral("客户"));
    EXPECT_EQ(copy->LabelCaption->Caption(), QStringLiteral("客户*"));
    EXPECT_TRUE(copy->IsNotNull());
    EXPECT_EQ(copy->KeyName(), QStringLiteral("Cust"));
    EXPECT_EQ(copy->CaptionWidth(), 1500);
    EXPECT_EQ(copy->LocationRow(), 3);
    EXPECT_EQ(copy->LocationCol(), 4);
    EXPECT_EQ(copy->DownString(), QStringLiteral("a:b"));
    EXPECT_EQ(copy->BackColor(), 0x123456);
    EXPECT_EQ(copy->ForeColor(), 0xFF);
    EXPECT_EQ(copy->ShowStyle(), GetParam().kind);
}

TEST_P(Family, AnEmptyBagGivesTheDefaults)
{
    automation::PropertyBag empty;
    editor->ReadProperties(empty);
    // An empty bag leaves DataValue as an empty string, not the digit 0.
    EXPECT_EQ(editor->DataValue(), QString());  // not the digit 0
    EXPECT_EQ(editor->LockStyle(), QEB3D);
    EXPECT_EQ(editor->KeyName(), QString::fromLatin1(GetParam().keyName));
    EXPECT_EQ(editor->CaptionWidth(), 1000);
    // Reading properties sends no change notice.
    EXPECT_TRUE(site.notices.isEmpty());
}

TEST_P(Family, CreatedThroughTheClassRegistry)
{
    // Creation by program identifier only works because the registrations in Registration.cpp have
    // run.
    vb::ObjectRef o = automation::CreateObject(QString::fromLatin1(GetParam().progId));
    auto *e = dynamic_cast<FieldEditor *>(o.get());
    ASSERT_NE(e, nullptr);
    // The registered type name is the C++ class name for every kind.
    EXPECT_EQ(e->typeInfo().typeName(), QString::fromLatin1(GetParam().name));
    EXPECT_EQ(e->KeyName(), QString::fromLatin1(GetParam().keyName));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Family, ::testing::ValuesIn(kinds()),
                         [](const auto &info) { return std::string(info.param.name); });

// A caption width beyond 16 bits, read from a bag, lays out whole and reads
// back saturated instead of wrapped to a negative width.
TEST(FieldEditorSizes, AWideCaptionReadsBackSaturated)
{
    // 40000 does not fit a 16-bit Integer, whose largest value is 32767.
    automation::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Captionwidth"), vb::Variant(int32_t(40000)));
    QEBXmlTextBox box;
    box.ReadProperties(bag);
    // The layout keeps the whole width while CaptionWidth reads 32767, and the value falls back to
    // its 300 twips.
    EXPECT_EQ(box.captionWidthTwips(), 40000);
    EXPECT_EQ(box.CaptionWidth(), 32767);
    EXPECT_EQ(box.ValueWidth(), 300);
}

// The identifier table: the yes/no option editor numbers its members apart.
TEST(FieldEditorIds, FamilyAndShiftedNumbers)
{
    // The option editor numbers its members apart from the rest of the family. Every member from
    // IsNotNull to CaptionWidth is one lower, and ForeColor takes the freed 0x68030010.
    QEBXmlTextBox box;
    QEBXmlTextBoolSlt slt;
    struct Row {
        const char *member;
        int32_t family, shifted;
    };
    const Row rows[] = {
        {"BackColor", 0x68030012, 0x68030012}, {"LockColor", 0x68030011, 0x68030011},
        {"IsNotNull", 0x68030010, 0x6803000F}, {"LockStyle", 0x6803000F, 0x6803000E},
        {"Locked", 0x6803000E, 0x6803000D},    {"DataValue", 0x6803000D, 0x6803000C},
        {"QEBToolTipText", 0x6803000C, 0x6803000B}, {"ListValue", 0x6803000B, 0x6803000A},
        {"KeyName", 0x6803000A, 0x68030009},   {"MaskValue", 0x68030009, 0x68030008},
        {"ShowStyle", 0x68030008, 0x68030007}, {"LocationRow", 0x68030007, 0x68030006},
        {"LocationCol", 0x68030006, 0x68030005}, {"DownString", 0x68030005, 0x68030004},
        {"BoolLmtString", 0x68030004, 0x68030003}, {"OnGridStyle", 0x68030003, 0x68030002},
        {"TitleCaption", 0x68030002, 0x68030001}, {"CaptionWidth", 0x68030001, 0x68030000},
        {"ForeColor", 0x68030000, 0x68030010}, {"Appearance", 0x68030013, 0x68030013},
    };
    // For each member the text box must report the family number and the option editor the shifted
    // one.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(box.dispIdOf(QString::fromLatin1(r.member)), r.family);
        EXPECT_EQ(slt.dispIdOf(QString::fromLatin1(r.member)), r.shifted);
    }
    // The text box exposes exactly twenty members.
    EXPECT_EQ(box.typeInfo().members().size(), 20u);
    // ForeColor is the third member of the yes/no editor.
    EXPECT_EQ(slt.typeInfo().members().at(2).name, QStringLiteral("ForeColor"));
    // Late binding reaches the same members.
    slt.propertyLet(int32_t(0x6803000C), vb::Variant(QStringLiteral("0")));
    // 0x6803000C is the option editor's DataValue, and the "0" set through it is stored as
    // "False".
    EXPECT_EQ(slt.DataValue(), QStringLiteral("False"));
}
