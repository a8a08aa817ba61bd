// Each kind's own rules, on real editors in a shown window: keys and clicks
// under the offscreen platform, events in order, message boxes answered by
// the message service; and a grab of every editor to look at.
#include "EditorTestSupport.h"
#include "field_editors/composite/QEBXmlText.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/QEBXmlTextDate.h"
#include "field_editors/editors/QEBXmlTextList.h"
#include "field_editors/editors/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ControlFocus.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Form.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Places one editor of kind E in a shown window. Its events go to a sink and its property notices
// to a site, and message boxes are answered by a scripted service for the length of each test.
template <class E>
class Hosted : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = new E(host.window.get());
        editor->setSite(&site);
        forms::setTwipsGeometry(editor, 150, 150, 4500, 360);
        // ShowStyle 0 is asked for; each kind keeps its own style, as the family tests show.
        editor->setShowStyle(0);
        host.show();
        sink = std::make_unique<edtest::Sink>(*editor);
        // Notices sent while the editor is set up are cleared, so each test sees only its own.
        site.notices.clear();
    }
    void TearDown() override { editor->setSite(nullptr); }
    // Clicks land 5 pixels in from the widget's top-left corner.
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

    edtest::Window host;
    E *editor = nullptr;
    edtest::Site site;
    std::unique_ptr<edtest::Sink> sink;
    // The scoped service routes every message box of the test to the scripted one, whose
    // transcript the tests read.
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService useMessages{&messages};
};

using TextEditor = Hosted<QEBXmlTextBox>;
using CheckEditor = Hosted<QEBXmlTextBoolBox>;
using OptionEditor = Hosted<QEBXmlTextBoolSlt>;
using DateEditor = Hosted<QEBXmlTextDate>;
using ListEditor = Hosted<QEBXmlTextList>;
using CmdEditor = Hosted<QEBXmlTextCmd>;

}  // namespace

// ---- text ------------------------------------------------------------------------

TEST_F(TextEditor, DataValueSetsBothBoxesWithoutAnEvent)
{
    // Setting the value from code sends the "DataValue" notice but raises no automation event.
    editor->setDataValue(QStringLiteral("12"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("12"));
    EXPECT_EQ(site.notices, QStringList{"DataValue"});
    EXPECT_TRUE(sink->take().isEmpty());
}

TEST_F(TextEditor, EnterUpDownAndFocusLossInOrder)
{
    // The value mixes Chinese and Latin letters, so selecting all of it depends on its length
    // being counted in code-page bytes.
    editor->setDataValue(QStringLiteral("中文ab"));
    click(editor->TextMask);
    ASSERT_TRUE(editor->TextValue->hasFocus());
    EXPECT_TRUE(editor->TextMask->isHidden());
    // A click selects the whole text (its length counted in code-page bytes).
    EXPECT_EQ(editor->TextValue->selectedText(), QStringLiteral("中文ab"));
    QTest::keyClicks(editor->TextValue, QStringLiteral("1,234.50"));
    QTest::keyClick(editor->TextValue, Qt::Key_Return);
    // Enter raises the key first, then the edit event, and the commit puts the display box back in
    // front.
    EXPECT_EQ(sink->take(), (QStringList{"QEBKeyDown 13", "QEBAfterDataEdited"}));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("1,234.50"));
    EXPECT_EQ(editor->QEBToolTipText(), QStringLiteral("1,234.50"));
    EXPECT_EQ(editor->maskAlignment(), 1);
    EXPECT_FALSE(editor->TextMask->isHidden());
    EXPECT_TRUE(editor->TextValue->isHidden());

    // A letter starts an edit without selecting (the commit left the cursor
    // at the start); Up raises only the key.
    QTest::keyClick(editor->TextMask, Qt::Key_X);
    EXPECT_TRUE(editor->TextValue->hasFocus());
    EXPECT_EQ(editor->TextValue->text(), QStringLiteral("x1,234.50"));
    QTest::keyClick(editor->TextValue, Qt::Key_Up);
    EXPECT_EQ(sink->take(), QStringList{"QEBKeyDown 38"});
    // Leaving the field after the typed "x" commits once more, and the display alignment returns
    // to 0.
    host.leave();
    EXPECT_EQ(sink->take(), QStringList{"QEBAfterDataEdited"});
    EXPECT_EQ(editor->maskAlignment(), 0);
}

TEST_F(TextEditor, ACellPastedFromASpreadsheetIsStoredWithoutItsLineBreak)
{
    editor->setDataValue(QStringLiteral("old"));
    click(editor->TextMask);
    // The clipboard holds a cell with a trailing CR LF, as a spreadsheet copies it.
    QGuiApplication::clipboard()->setText(QStringLiteral("ABC公司\r\n"));
    QTest::keyClick(editor->TextValue, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor->TextValue, Qt::Key_Return);
    EXPECT_EQ(editor->DataValue(), QStringLiteral("ABC公司"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("ABC公司"));
}

TEST_F(TextEditor, AHostMovingOnAtEnterKeepsTheFocus)
{
    // The host moves the focus away while handling the Enter key. The edit must still commit, and
    // the focus stays where the host put it.
    sink->answer = [this](const QString &name, automation::Args &) {
        if (name == QLatin1String("QEBKeyDown"))
            host.other->setFocus();
    };
    editor->TextMask->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->TextValue->hasFocus());
    QTest::keyClick(editor->TextValue, Qt::Key_Return);
    EXPECT_TRUE(host.other->hasFocus());
    EXPECT_EQ(sink->take(), (QStringList{"QEBKeyDown 13", "QEBAfterDataEdited"}));
}

TEST_F(TextEditor, LockedFieldIsNeverEditedButPassesKeys)
{
    // A locked field never opens its edit box, yet Down and Enter still reach the host as 40 and
    // 13.
    editor->setLocked(true);
    click(editor->TextMask);
    EXPECT_FALSE(editor->TextMask->isHidden());
    QTest::keyClick(editor->TextMask, Qt::Key_Down);
    QTest::keyClick(editor->TextMask, Qt::Key_Return);
    EXPECT_EQ(sink->take(), (QStringList{"QEBKeyDown 40", "QEBKeyDown 13"}));
}

// ---- check box and options -----------------------------------------------------------

TEST_F(CheckEditor, DataValueTable)
{
    struct Row {
        const char *value;
        const char *stored;
        bool checked;
        int events;
    };
    // Each row gives the value set, the value stored, the check state and how many events it
    // raises. "5" raises none because "-1" had already stored "True".
    const Row rows[] = {{"true", "True", true, 1}, {"0", "False", false, 1}, {"-1", "True", true, 1},
                        {"5", "True", true, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.value);
        editor->setDataValue(QString::fromLatin1(r.value));
        EXPECT_EQ(editor->DataValue(), QString::fromLatin1(r.stored));
        EXPECT_EQ(editor->ChkBool->isChecked(), r.checked);
        EXPECT_EQ(sink->take().count(QStringLiteral("QEBAfterDataEdited")), r.events);
    }
    // An empty value throws error 13 and leaves "True" stored.
    try {
        editor->setDataValue(QString());
        FAIL();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 13);
    }
    EXPECT_EQ(editor->DataValue(), QStringLiteral("True"));
    EXPECT_TRUE(site.notices.isEmpty());
}

TEST_F(CheckEditor, ClicksAndTexts)
{
    // The first part of BoolLmtString labels the check box. "无斜杠" has no "/", so the label goes
    // back to "是".
    editor->setBoolLmtString(QStringLiteral("T/F/X"));
    EXPECT_EQ(editor->ChkBool->text(), QStringLiteral("T"));
    editor->ChkBool->click();
    EXPECT_EQ(editor->DataValue(), QStringLiteral("True"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("T"));
    editor->ChkBool->click();
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("F"));
    editor->setBoolLmtString(QStringLiteral("无斜杠"));
    EXPECT_EQ(editor->ChkBool->text(), QStringLiteral("是"));
    EXPECT_EQ(sink->take(), (QStringList{"QEBAfterDataEdited", "QEBAfterDataEdited"}));
    editor->ChkBool->setFocus();
    // Up raises no key event on the check box; Enter does.
    QTest::keyClick(editor->ChkBool, Qt::Key_Up);
    editor->ChkBool->setFocus();
    QTest::keyClick(editor->ChkBool, Qt::Key_Return);
    EXPECT_EQ(sink->take(), QStringList{"QEBKeyDown 13"});
    editor->setLocked(true);
    EXPECT_FALSE(editor->ChkBool->isEnabled());
    // An Appearance of 2 is clamped to 1.
    editor->setAppearance(2);
    EXPECT_EQ(editor->Appearance(), 1);
}

TEST_F(OptionEditor, DataValueClicksLockAndLayout)
{
    const struct {
        const char *value, *stored;
    } rows[] = {{"True", "True"}, {"0", "False"}, {"5", "True"}, {"-1", "True"}};
    for (const auto &r : rows) {
        editor->setDataValue(QString::fromLatin1(r.value));
        EXPECT_EQ(editor->DataValue(), QString::fromLatin1(r.stored));
        EXPECT_EQ(editor->OptTrue->isChecked(), !editor->OptFalse->isChecked());
    }
    // Unlike the check box, the option editor raises no event when its value is set from code, and
    // an empty value still throws.
    EXPECT_THROW(editor->setDataValue(QString()), vb::Error);
    EXPECT_TRUE(sink->take().isEmpty());
    EXPECT_TRUE(site.notices.isEmpty());

    // "/否定" leaves the true label empty and names only the false one.
    editor->setBoolLmtString(QStringLiteral("/否定"));
    EXPECT_EQ(editor->LabTrue->Caption(), QString());
    EXPECT_EQ(editor->LabFalse->Caption(), QStringLiteral("否定"));
    QTest::mouseClick(editor->OptFalse, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(editor->DataValue(), QStringLiteral("False"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("否定"));
    EXPECT_TRUE(editor->OptFalse->isChecked());
    EXPECT_FALSE(editor->OptTrue->isChecked());
    EXPECT_EQ(sink->take(), QStringList{"QEBAfterDataEdited"});
    // A click on the chosen option keeps it chosen and commits again.
    QTest::mouseClick(editor->OptFalse, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_TRUE(editor->OptFalse->isChecked());
    EXPECT_EQ(sink->take(), QStringList{"QEBAfterDataEdited"});
    // Enter on a chosen option passes only the key.
    QTest::keyClick(editor->OptFalse, Qt::Key_Return);
    EXPECT_EQ(sink->take(), QStringList{"QEBKeyDown 13"});

    editor->setLocked(true);
    EXPECT_FALSE(editor->OptTrue->isEnabled());
    EXPECT_EQ(editor->LockColor(), int32_t(0x8000000F));
    EXPECT_EQ(editor->selectBorderStyle(), 0 + editor->LockStyle());

    // The width is sized so the value area is exactly 2000 twips: caption 1000 plus gap 60, less
    // the 30 twips overlap.
    forms::setTwipsGeometry(editor, 0, 0, 1000 + 60 - 30 + 2000, 360);
    EXPECT_EQ(editor->ValueWidth(), 2000);
    EXPECT_EQ(forms::twipsWidth(editor->LabFalse), 600);
    EXPECT_EQ(forms::twipsLeft(editor->OptFalse), 1120);
    EXPECT_EQ(forms::twipsLeft(editor->LabFalse), 1400);
    // At 800 twips of value there is no room left for the true label.
    forms::setTwipsGeometry(editor, 0, 0, 1000 + 60 - 30 + 800, 360);
    EXPECT_EQ(forms::twipsWidth(editor->LabTrue), 0);
}

TEST(OptionEditorBag, LoadingFollowsTheSavedValue)
{
    automation::PropertyBag bag;
    // The bag now holds one DataValue entry, "False", which the option editor reads back.
    bag.WriteProperty(QStringLiteral("DataValue"), vb::Variant(QStringLiteral("False")));
    QEBXmlTextBoolSlt slt;
    slt.ReadProperties(bag);
    EXPECT_TRUE(slt.OptFalse->isChecked());
    EXPECT_FALSE(slt.OptTrue->isChecked());
    QEBXmlTextBoolBox box;
    bag.WriteProperty(QStringLiteral("DataValue"), vb::Variant(QStringLiteral("True")));
    box.ReadProperties(bag);
    // The second WriteProperty leaves the first "False" entry as the one that is read, as the
    // expectation shows.
    EXPECT_FALSE(box.ChkBool->isChecked());  // the first DataValue entry is "False"
}

// A new check box or option pair, with no saved settings and no ShowStyle
// set, made by its constructor or placed on a host form through the class
// registry (which gives it InitProperties), clicked first thing on a shown
// window: its edit box is not there to take the first focus and commit an
// empty value, so the click commits and no message box is asked for.
TEST(NewEditor, TheFirstClickOnAShownFormAsksNoMessage)
{
    // Each kind is made both by its constructor and through the registry, which hosts it on the
    // form.
    struct Case {
        const char *progId;
        bool throughTheRegistry;
    };
    const Case cases[] = {{qebxtext::kTextBoolBoxProgId, false},
                          {qebxtext::kTextBoolBoxProgId, true},
                          {qebxtext::kTextBoolSltProgId, false},
                          {qebxtext::kTextBoolSltProgId, true}};
    for (const Case &c : cases) {
        const bool box = QByteArray(c.progId) == qebxtext::kTextBoolBoxProgId;
        SCOPED_TRACE(std::string(c.progId) + (c.throughTheRegistry ? " registry" : " constructor"));
        forms::ScriptedMessageService messages;
        forms::ScopedMessageService useMessages(&messages);
        forms::Form form(QStringLiteral("F_Host"));
        form.resize(420, 80);
        FieldEditor *editor = nullptr;
        vb::ObjectRef made;
        if (c.throughTheRegistry) {
            made = automation::CreateObject(QString::fromLatin1(c.progId));
            editor = dynamic_cast<FieldEditor *>(made.get());
            ASSERT_NE(editor, nullptr);
            form.host(QStringLiteral("Field1"), editor, editor->typeInfo().typeName());
        } else if (box) {
            editor = new QEBXmlTextBoolBox(&form);
        } else {
            editor = new QEBXmlTextBoolSlt(&form);
        }
        forms::setTwipsGeometry(editor, 150, 150, 4500, 360);
        edtest::Sink sink(*editor);
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // For these kinds, neither the edit box nor the display box is shown on a new editor.
        EXPECT_TRUE(editor->TextValue->isHidden());
        EXPECT_TRUE(editor->TextMask->isHidden());

        if (box) {
            auto *e = static_cast<QEBXmlTextBoolBox *>(editor);
            EXPECT_EQ(e->ChkBool->text(), QStringLiteral("是"));
            QTest::mouseClick(e->ChkBool, Qt::LeftButton, {}, QPoint(6, 10));
            EXPECT_EQ(e->DataValue(), QStringLiteral("True"));
            EXPECT_EQ(e->MaskValue(), QStringLiteral("是"));
        } else {
            auto *e = static_cast<QEBXmlTextBoolSlt *>(editor);
            QTest::mouseClick(e->OptFalse, Qt::LeftButton, {}, QPoint(4, 8));
            EXPECT_EQ(e->DataValue(), QStringLiteral("False"));
            EXPECT_EQ(e->MaskValue(), QStringLiteral("否"));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(sink.take(), QStringList{"QEBAfterDataEdited"});
        // Any prompt asked for is printed when the check fails.
        EXPECT_TRUE(messages.transcript().empty()) << messages.prompts().join(u"; ").toStdString();
    }
}

// A locked check box and option pair beside unlocked ones: the locked parts
// are drawn greyed, and unlocking brings back exactly the look they had.
TEST(EditorLook, ALockedCheckBoxAndOptionsLookLocked)
{
    // Two columns of one check box and one option pair each; the right column is the one locked.
    edtest::Window host;
    host.window->resize(640, 120);
    QEBXmlTextBoolBox *boxes[2];
    QEBXmlTextBoolSlt *options[2];
    for (int col = 0; col < 2; ++col) {
        boxes[col] = new QEBXmlTextBoolBox(host.window.get());
        forms::setTwipsGeometry(boxes[col], 150 + col * 4650, 100, 4500, 360);
        boxes[col]->setTitleCaption(col ? QStringLiteral("已审核(锁定)") : QStringLiteral("已审核"));
        boxes[col]->setBoolLmtString(QStringLiteral("已审核/未审核"));
        options[col] = new QEBXmlTextBoolSlt(host.window.get());
        forms::setTwipsGeometry(options[col], 150 + col * 4650, 560, 4500, 360);
        options[col]->setTitleCaption(col ? QStringLiteral("含税(锁定)") : QStringLiteral("含税"));
        // An unlock comes first in both columns, so each starts from the look a lock change
        // leaves.
        options[col]->setDataValue(QStringLiteral("False"));
        // The unlocked look as a lock change leaves it.
        boxes[col]->setLocked(false);
        options[col]->setLocked(false);
    }
    boxes[0]->setDataValue(QStringLiteral("True"));
    boxes[1]->setDataValue(QStringLiteral("True"));
    host.show();
    // The unlocked look is grabbed before locking, to compare with after the unlock.
    const QImage unlockedBox = boxes[1]->ChkBool->grab().toImage();
    const QImage unlockedOptions = options[1]->PicBlSelect->grab().toImage();
    const QColor caption = boxes[1]->ChkBool->palette().color(QPalette::Active, QPalette::WindowText);

    boxes[1]->setLocked(true);
    options[1]->setLocked(true);
    QCoreApplication::processEvents();
    edtest::saveGrab(host.window.get(), QStringLiteral("locked_check_and_options"));
    EXPECT_NE(boxes[1]->ChkBool->grab().toImage(), unlockedBox);
    EXPECT_EQ(options[1]->LabFalse->ForeColor(), automation::systemColorRef(automation::syscolor::GrayText));
    // The locked check box looks different, yet its palette text colour stays the same as when it
    // was unlocked.
    EXPECT_EQ(boxes[1]->ChkBool->palette().color(QPalette::Active, QPalette::WindowText), caption);

    // The look of the unlocked state is the one given, untouched by a lock.
    boxes[1]->setLocked(false);
    // After unlocking, the pictures must match the first grabs pixel for pixel, and the false
    // label returns to the button text colour.
    options[1]->setLocked(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes[1]->ChkBool->grab().toImage(), unlockedBox);
    EXPECT_EQ(options[1]->PicBlSelect->grab().toImage(), unlockedOptions);
    EXPECT_EQ(options[1]->LabFalse->ForeColor(), FieldEditor::kButtonText);
}

// ---- date ------------------------------------------------------------------------------

TEST_F(DateEditor, RangesInOrder)
{
    struct Row {
        const char *range;
        const char *min, *max;
        bool message;
    };
    // A reversed range, or one with a missing end, asks one message and leaves both bounds at
    // 2004-06-01. An empty range or a single date does the same without a message. "2004-9-1"
    // reads back zero-padded.
    const Row rows[] = {
        {"2004-01-01/2004-12-31", "2004-01-01", "2004-12-31", false},
        {"2004-9-1/2004-10-1", "2004-09-01", "2004-10-01", false},
        {"2004-06-01/2004-06-01", "2004-06-01", "2004-06-01", false},
        {"2004-12-31/2004-01-01", "2004-06-01", "2004-06-01", true},
        {"2004-01-01/", "2004-06-01", "2004-06-01", true},
        {"", "2004-06-01", "2004-06-01", false},
        {"2004-01-01", "2004-06-01", "2004-06-01", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.range);
        messages.clear();
        editor->setBoolLmtString(QString::fromLatin1(r.range));
        editor->setShowStyle(3);
        EXPECT_EQ(editor->ShowStyle(), QEBDateSelect);
        EXPECT_EQ(vb::dateText(editor->DateSelect->MinDate()), QString::fromLatin1(r.min));
        EXPECT_EQ(vb::dateText(editor->DateSelect->MaxDate()), QString::fromLatin1(r.max));
        EXPECT_EQ(messages.transcript().size(), r.message ? 1u : 0u);
        if (r.message) {
            EXPECT_EQ(messages.transcript()[0].prompt, QEBXmlTextDate::kRangeMessage);
            EXPECT_EQ(messages.transcript()[0].buttons, forms::vbOKOnly);
            EXPECT_EQ(messages.transcript()[0].title, QString());
        }
    }
    // A range end that is no date throws error 13 when the style is applied.
    editor->setBoolLmtString(QStringLiteral("/x"));
    try {
        editor->setShowStyle(1);
        FAIL();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST_F(DateEditor, OneEventAcrossCloseUpAndFocusLoss)
{
    // The value is stored zero-padded and set without an event; an empty value throws.
    editor->setDataValue(QStringLiteral("2004-5-1"));
    EXPECT_EQ(editor->DataValue(), QStringLiteral("2004-05-01"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("2004-05-01"));
    EXPECT_EQ(editor->maskAlignment(), 0);
    EXPECT_TRUE(sink->take().isEmpty());
    EXPECT_THROW(editor->setDataValue(QString()), vb::Error);

    click(editor->TextMask);
    ASSERT_TRUE(editor->TextMask->isHidden());
    editor->DateSelect->setValue(vb::DateSerial(2004, 5, 9));
    // Closing the picker shows the new date and hands the focus back to the display box without an
    // event. The only event comes when the field is left.
    emit editor->DateSelect->CloseUp();
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("2004-05-09"));
    EXPECT_TRUE(editor->TextMask->hasFocus());
    host.leave();
    EXPECT_EQ(sink->take(), QStringList{"QEBAfterDataEdited"});
    // Enter released in the picker commits first, then passes the key on.
    click(editor->TextMask);
    // Releasing Enter in the picker commits first, then passes the key.
    editor->DateSelect->setValue(vb::DateSerial(2004, 5, 10));
    QTest::keyRelease(editor->DateSelect, Qt::Key_Return);
    EXPECT_EQ(sink->take(), (QStringList{"QEBAfterDataEdited", "QEBKeyDown 13"}));
}

TEST_F(DateEditor, AValueOutsideTheRangeIsKept)
{
    // The value is kept as given even outside the range; only the picker is held at the range's
    // end, 2004-12-31.
    editor->setBoolLmtString(QStringLiteral("2004-01-01/2004-12-31"));
    editor->setShowStyle(1);
    editor->setDataValue(QStringLiteral("2010-01-01"));
    EXPECT_EQ(editor->DataValue(), QStringLiteral("2010-01-01"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("2010-01-01"));
    EXPECT_EQ(vb::dateText(editor->DateSelect->Value()), QStringLiteral("2004-12-31"));
    // Loading never fails on a stored range that is no date.
    automation::PropertyBag bag;
    // The same "/x" that throws in setShowStyle must not throw while loading.
    bag.WriteProperty(QStringLiteral("BoolLmtString"), vb::Variant(QStringLiteral("/x")));
    QEBXmlTextDate loaded;
    EXPECT_NO_THROW(loaded.ReadProperties(bag));
}

// ---- code list ----------------------------------------------------------------------------

TEST_F(ListEditor, RowsArePaddedByCodePageBytes)
{
    // "A:x:y" has three pieces, the empty part and ":no" have no code, so only three rows are
    // made. "现金" and "1234" set the width to 4, which pads "b" with three blanks.
    editor->setDownString(QStringLiteral("现金:Cash/1234:Bank/A:x:y//:no/b:bee"));
    EXPECT_EQ(editor->CodeWidth(), 4);
    EXPECT_FALSE(editor->OneColumn());
    QStringList rows;
    for (int i = 0; i < editor->Comblist->ListCount(); ++i)
        rows << editor->Comblist->List(i);
    EXPECT_EQ(rows, (QStringList{"现金|Cash", "1234|Bank", "b   |bee"}));
    // A list build takes the first code, with no event and no change of display.
    EXPECT_EQ(editor->DataValue(), QStringLiteral("现金"));
    EXPECT_EQ(editor->MaskValue(), QString());
    EXPECT_EQ(site.notices, QStringList{"DownString"});
    EXPECT_TRUE(sink->take().isEmpty());

    // Matching ignores case and stores the list's own "b". Setting it again raises no event
    // because the code is unchanged.
    editor->setDataValue(QStringLiteral("B"));  // other case
    EXPECT_EQ(editor->DataValue(), QStringLiteral("b"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("bee"));
    EXPECT_EQ(sink->take(), QStringList{"QEBAfterDataEdited"});
    editor->setDataValue(QStringLiteral("b"));
    EXPECT_TRUE(sink->take().isEmpty());
    // A code not in the list stays the value and shows as given.
    editor->setDataValue(QStringLiteral("zz"));
    // "zz" is not in the list: it stays the value and the display, the list text is emptied, and
    // no event is raised.
    EXPECT_EQ(editor->DataValue(), QStringLiteral("zz"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("zz"));
    EXPECT_EQ(editor->ListValue(), QString());
    EXPECT_TRUE(sink->take().isEmpty());
}

TEST_F(ListEditor, OneColumnAndFreeEntry)
{
    // The first item "10" has no ":", so the whole list is one column even though "1:one" has one,
    // and row 1 shows just "1".
    editor->setDownString(QStringLiteral("10/1:one/2"));
    EXPECT_TRUE(editor->OneColumn());
    EXPECT_EQ(editor->Comblist->List(1), QStringLiteral("1"));
    editor->setDataValue(QStringLiteral("1"));  // a whole code, not the start of "10"
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("1"));
    // "@" alone turns on free entry. An empty DownString afterwards keeps it on.
    editor->setDownString(QStringLiteral("@"));
    EXPECT_TRUE(editor->FreeEntry());
    editor->setDownString(QString());
    EXPECT_TRUE(editor->FreeEntry());
    editor->setDownString(QStringLiteral("@a:x/b:y"));
    sink->take();
    // In free entry a value that is no code fills both boxes without an event.
    editor->setDataValue(QStringLiteral("自由"));
    EXPECT_EQ(editor->ListValue(), QStringLiteral("自由"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("自由"));
    EXPECT_TRUE(sink->take().isEmpty());
    click(editor->TextMask);
    ASSERT_TRUE(editor->Textlist->hasFocus());
    EXPECT_EQ(editor->ListValue(), QStringLiteral("自由"));
    // The cursor is moved to the end first so the typed "z" is appended, and Enter commits "自由z".
    editor->Textlist->end(false);
    QTest::keyClicks(editor->Textlist, QStringLiteral("z"));
    QTest::keyClick(editor->Textlist, Qt::Key_Return);
    EXPECT_EQ(editor->DataValue(), QStringLiteral("自由z"));
    EXPECT_EQ(sink->take(), QStringList{"QEBAfterDataEdited"});
}

TEST_F(ListEditor, KeyboardPickTakesARowOnEnterOnly)
{
    editor->setDownString(QStringLiteral("a:apple/bb:pear/c:cherry"));
    editor->setDataValue(QStringLiteral("a"));
    sink->take();
    editor->TextMask->setFocus();
    // Space on the display box starts the edit and moves the focus to the list text box.
    QTest::keyClick(editor->TextMask, Qt::Key_Space);  // starts the choice
    ASSERT_TRUE(editor->Textlist->hasFocus());
    // Down is swallowed by the list text box, marks a keyboard pick and drops the combo's list
    // down.
    QTest::keyClick(editor->Textlist, Qt::Key_Down);  // drops the list down
    EXPECT_TRUE(editor->KeyboardPick());
    EXPECT_TRUE(editor->Comblist->view()->isVisible());  // the list is down
    QAbstractItemView *view = editor->Comblist->view();
    // Highlighting row 1 with the keyboard pick set commits nothing. Enter in the popup takes the
    // row.
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(editor->DataValue(), QStringLiteral("bb"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("pear"));
    // The edit event comes before the key, as ComblistEnter orders them.
    EXPECT_EQ(sink->take(), (QStringList{"QEBAfterDataEdited", "QEBKeyDown 13"}));
    // Locked, the combo box is disabled and a click leaves the display box shown.
    editor->setLocked(true);
    EXPECT_FALSE(editor->Comblist->isEnabled());
    click(editor->TextMask);
    EXPECT_FALSE(editor->TextMask->isHidden());
}

// ---- text with button -------------------------------------------------------------------

TEST_F(CmdEditor, TypingRaisesKeySelectAndEnterCmdSelect)
{
    // A code and a display text are set separately. Enter on the display with nothing changed
    // passes only the key.
    editor->setShowStyle(5);
    editor->setDataValue(QStringLiteral("C01"));
    editor->setMaskValue(QStringLiteral("客户一"));
    editor->TextMask->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(editor->TextMask, Qt::Key_Return);  // no change: only the key
    EXPECT_EQ(sink->take(), QStringList{"QEBKeyDown 13"});
    click(editor->TextMask);
    ASSERT_TRUE(editor->Textlist->hasFocus());
    // The host changes the code, drops a character, or swaps the text.
    sink->answer = [this](const QString &name, automation::Args &a) {
        if (name != QLatin1String("DoKeySelect"))
            return;
        // The host rewrites each typed character: "a" becomes "A", "x" becomes 0 and is dropped,
        // and "q" replaces the list text.
        const int16_t c = automation::coerce::toInteger(a[0]);
        if (c == 'a')
            a[0] = vb::Variant(int16_t('A'));
        else if (c == 'x')
            a[0] = vb::Variant(int16_t(0));
        else if (c == 'q')
            editor->setListValue(QStringLiteral("查"));
    };
    // "a", "x" and "b" then Backspace leave "A".
    QTest::keyClicks(editor->Textlist, QStringLiteral("axb"));
    QTest::keyClick(editor->Textlist, Qt::Key_Backspace);
    EXPECT_EQ(editor->ListValue(), QStringLiteral("A"));
    // After the host swaps in "查", typing has changed neither the stored code nor the display
    // text.
    QTest::keyClicks(editor->Textlist, QStringLiteral("q"));
    EXPECT_EQ(editor->ListValue(), QStringLiteral("查"));
    EXPECT_EQ(editor->DataValue(), QStringLiteral("C01"));
    EXPECT_EQ(editor->MaskValue(), QStringLiteral("客户一"));
    sink->take();
    // Enter in the list text box raises DoCmdSelect, then the key.
    QTest::keyClick(editor->Textlist, Qt::Key_Return);
    EXPECT_EQ(sink->take(), (QStringList{"DoCmdSelect", "QEBKeyDown 13"}));
    EXPECT_EQ(editor->ListValue(), QStringLiteral("查"));
    // Releasing Alt here and clicking the button together leave two DoCmdSelect events.
    QTest::keyRelease(editor->Textlist, Qt::Key_Alt);
    editor->CmdBut->click();
    EXPECT_EQ(sink->take(), (QStringList{"DoCmdSelect", "DoCmdSelect"}));
    editor->setLocked(true);
    EXPECT_FALSE(editor->CmdBut->isEnabled());
    // Even while locked and after the field is left, an Alt release on the display box raises
    // DoCmdSelect.
    host.leave();
    QTest::keyRelease(editor->TextMask, Qt::Key_Alt);
    EXPECT_EQ(sink->take(), QStringList{"DoCmdSelect"});
}

// ---- the focus on entering a field --------------------------------------------------------

// An edit started from the display box hands the focus straight to the part
// that edits: the focus never passes through a control outside the field on
// its way, and the host sees the field get the focus once. The editor sits
// between two line edits, as a field of a form or grid sits between others.
TEST(EditorFocus, AnEditTakesTheFocusStraightToTheEditingPart)
{
    // Each row names the part that must hold the focus after an edit starts by code, by a click or
    // by a key.
    enum How { FromCode, Click, Key };
    const struct {
        const char *kind;
        std::function<FieldEditor *()> make;
        How how;
        const char *focused;  // the part holding the focus afterwards
    } rows[] = {
        {"text", [] { return new QEBXmlTextBox; }, FromCode, "TextValue"},
        {"text", [] { return new QEBXmlTextBox; }, Click, "TextValue"},
        {"date", [] { return new QEBXmlTextDate; }, Click, "DateSelect"},
        {"date", [] { return new QEBXmlTextDate; }, Key, "DateSelect"},
        {"list", [] { return new QEBXmlTextList; }, Click, "Textlist"},
        {"list", [] { return new QEBXmlTextList; }, Key, "Textlist"},
        {"cmd", [] { return new QEBXmlTextCmd; }, Click, "Textlist"},
        {"cmd", [] { return new QEBXmlTextCmd; }, Key, "Textlist"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(int(row.how)));
        edtest::Window host;
        FieldEditor *editor = row.make();
        editor->setParent(host.window.get());
        forms::setTwipsGeometry(editor, 150, 150, 4500, 360);
        editor->setShowStyle(0);
        editor->setDownString(QStringLiteral("a:apple/b:pear"));
        auto *next = new QLineEdit(host.window.get());
        next->setObjectName(QStringLiteral("next"));
        next->setGeometry(200, 80, 100, 24);
        // The got and lost counts must each end at one: one focus gain on entering, one loss on
        // leaving.
        int got = 0, lost = 0;
        auto *focus = new forms::ControlFocus(editor);
        focus->GotFocus = [&] { ++got; };
        focus->LostFocus = [&] { ++lost; };
        host.show();
        host.leave();
        QStringList trail;
        // Every focus change is recorded. A widget outside the editor is marked "outside", and no
        // widget at all is recorded as "(none)".
        const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
            if (!now)
                trail << QStringLiteral("(none)");
            else
                trail << (editor->isAncestorOf(now) ? QString() : QStringLiteral("outside ")) + now->objectName();
        });
        // The key row gives the field the focus first, then types "a" into the display box.
        if (row.how == FromCode) {
            editor->SetFocus();
        } else if (row.how == Click) {
            QTest::mouseClick(editor->TextMask, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            editor->SetFocus();
            QTest::keyClick(editor->TextMask, Qt::Key_A);
        }
        QCoreApplication::processEvents();
        QObject::disconnect(watch);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(row.focused));
        // The focus must never pass through a widget outside the field, nor through no widget at
        // all, on its way in.
        for (const QString &w : trail)
            EXPECT_TRUE(!w.startsWith(QLatin1String("outside")) && w != QLatin1String("(none)"))
                << trail.join(u", ").toStdString();
        EXPECT_TRUE(editor->TextMask->isHidden());
        EXPECT_EQ(got, 1);
        EXPECT_EQ(lost, 0);
        // Leaving counts exactly one loss and no further gain.
        host.leave();
        EXPECT_EQ(got, 1);
        EXPECT_EQ(lost, 1);
    }
}

// ---- how they look ------------------------------------------------------------------------

TEST(EditorLook, GrabOfEveryKind)
{
    // Puts every kind in two columns, the right one locked, and saves a picture for a person to
    // look at.
    edtest::Window host;
    host.window->resize(900, 330);
    auto *column = new QWidget(host.window.get());
    column->setGeometry(0, 0, 900, 330);
    const auto place = [&](FieldEditor *e, int row, int col, const QString &title) {
        e->setParent(column);
        forms::setTwipsGeometry(e, 150 + col * 4500, 100 + row * 420, 4200, 360);
        e->setShowStyle(0);
        e->setTitleCaption(title);
        e->show();
        return e;
    };
    const QString titles[] = {QStringLiteral("摘要"), QStringLiteral("日期"), QStringLiteral("已审核"),
                              QStringLiteral("含税"), QStringLiteral("仓库"), QStringLiteral("客户")};
    for (int col = 0; col < 2; ++col) {
        FieldEditor *es[] = {new QEBXmlTextBox, new QEBXmlTextDate, new QEBXmlTextBoolBox,
                             new QEBXmlTextBoolSlt, new QEBXmlTextList, new QEBXmlTextCmd};
        for (int i = 0; i < 6; ++i) {
            place(es[i], i, col, titles[i]);
            if (i == 4)
                es[i]->setDownString(QStringLiteral("01:原料仓/02:成品仓"));
            if (i == 1)
                es[i]->setDataValue(QStringLiteral("2004-05-01"));
            if (i == 0)
                es[i]->setDataValue(QStringLiteral("1,234.50"));
            if (i == 5)
                es[i]->setMaskValue(QStringLiteral("华东贸易公司"));
            es[i]->setIsNotNull(i % 2 == 0);
            // The right-hand list gets "02" after it is locked, to show a locked list with a
            // chosen row.
            if (col == 1) {
                es[i]->setLocked(true);
                if (i == 4)
                    es[i]->setDataValue(QStringLiteral("02"));
            }
        }
    }
    // Two composite fields follow: a list on grid style, and a date with a caption.
    auto *grid = new QEBXmlText(column);
    forms::setTwipsGeometry(grid, 150, 100 + 6 * 420, 4200, 360);
    grid->setShowStyle(QEBList);
    grid->setDownString(QStringLiteral("1:是/2:否"));
    grid->setOnGridStyle(true);
    grid->show();
    auto *composite = new QEBXmlText(column);
    forms::setTwipsGeometry(composite, 4650, 100 + 6 * 420, 4200, 360);
    composite->setShowStyle(QEBDateSelect);
    composite->setTitleCaption(QStringLiteral("复合字段"));
    composite->setDataValue(QStringLiteral("2004-12-31"));
    composite->show();
    host.show();
    edtest::saveGrab(host.window.get(), QStringLiteral("field_editors"));
    // The grab is only for looking at, so nothing is checked.
    SUCCEED();
}
