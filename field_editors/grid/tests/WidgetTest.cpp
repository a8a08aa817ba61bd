// The field grid in a shown window with eight fields of all kinds: keys,
// focus events, caption colours, scrolling into view, caption clicks, the
// editors' events passed on, and the design mode with its drag and prompts.
#include "GridTestSupport.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/ManualDrag.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TextBox.h"
#include <QPushButton>

using namespace gridtest;

namespace {

class Shown : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope = std::make_unique<forms::ScopedMessageService>(&service);
        window = std::make_unique<QWidget>();
        window->resize(460, 160);
        other = new QLineEdit(window.get());
        other->setGeometry(420, 130, 30, 24);
        grid = new QEBXmlGridtext(window.get());
        forms::setTwipsGeometry(grid, 0, 0, 6000, 1800);
        grid->setQEBTextCount(8);
        grid->setTextStyleString(QStringLiteral("0/1/2/3/4/5/0/2"));
        grid->setTextKeyNameString(QStringLiteral("F0/F1/F2/F3/F4/F5/F6/F7"));
        grid->setTextCaptionString(QStringLiteral("文本/日期/复选/选项/列表/按钮/文本二/复选二"));
        for (const auto &e : grid->typeInfo().events()) {
            const QString name = e.name;
            grid->advise(e.dispId, [this, name](automation::Args &a) {
                QStringList parts{name};
                for (const auto &v : a)
                    parts << vb::CStr(v);
                log << parts.join(QLatin1Char(' '));
                if (answer)
                    answer(name, a);
            });
        }
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        other->setFocus();
        QCoreApplication::processEvents();
        log.clear();
    }
    void TearDown() override
    {
        window.reset();
        scope.reset();
    }
    void focus(int i)
    {
        grid->QEBTextSetFocusByIndex(QString::number(i));
        QCoreApplication::processEvents();
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    }
    QStringList take(const QString &only = QString())
    {
        QStringList l;
        for (const QString &s : log)
            if (only.isEmpty() || s.startsWith(only))
                l << s;
        log.clear();
        return l;
    }
    int32_t seenTop(int i) { return top(grid->fieldEditor(i)) + top(grid->Pic); }

    forms::ScriptedMessageService service;
    std::unique_ptr<forms::ScopedMessageService> scope;
    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
    QEBXmlGridtext *grid = nullptr;
    QStringList log;
    std::function<void(const QString &, automation::Args &)> answer;
};

}  // namespace

TEST_F(Shown, UpDownAndEnterWrapAndSkipHiddenFields)
{
    // Keys are pressed in the text fields 0 and 6.
    for (int i = 1; i < 6; ++i)
        grid->EditQEBTextVisible(false, QString::number(i));
    focus(0);
    EXPECT_EQ(grid->currentField(), 0);
    key(Qt::Key_Down);  // fields 1 to 5 are hidden
    EXPECT_EQ(grid->currentField(), 6);
    key(Qt::Key_Up);
    EXPECT_EQ(grid->currentField(), 0);
    key(Qt::Key_Up);  // wraps to the last tab position
    EXPECT_EQ(grid->currentField(), 7);
    focus(6);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->currentField(), 7);
    focus(0);
    key(Qt::Key_Left);  // any other key moves nothing
    EXPECT_EQ(grid->currentField(), 0);
    // With every other field hidden, Down comes back to the same field
    // without focus events.
    for (int i = 6; i < 8; ++i)
        grid->EditQEBTextVisible(false, QString::number(i));
    take();
    key(Qt::Key_Down);
    EXPECT_EQ(grid->currentField(), 0);
    EXPECT_EQ(take(QStringLiteral("AfterRowChange")), QStringList());
}

TEST_F(Shown, FocusEventsColoursAndAHostMovingTheTabPosition)
{
    focus(6);
    take();
    // The focus goes straight into field 0: field 6 commits and loses it,
    // the grid scrolls up, and only field 0 gets it.
    focus(0);
    EXPECT_EQ(take(), (QStringList{"QEBAfterDataEdited 6 6 F6", "BeforeRowChange 6 6 F6", "QEBScrollChange",
                                   "AfterRowChange 0 0 F0"}));
    EXPECT_EQ(grid->fieldEditor(0)->ForeColor(), QEBXmlGridtext::kCurrentCaptionColor);
    // The host moves the start of the next step to tab position 4.
    answer = [](const QString &name, automation::Args &a) {
        if (name == QLatin1String("AfterRowChange") && vb::CInt(a[1]) == 0)
            a[0] = vb::Variant(int16_t(4));
    };
    focus(6);
    focus(0);
    take();
    key(Qt::Key_Down);
    EXPECT_EQ(grid->currentField(), 5);
    QStringList events;  // the text field's commit on leaving comes too
    for (const QString &e : take())
        if (e.contains(QLatin1String("RowChange")))
            events << e;
    EXPECT_EQ(events, (QStringList{"BeforeRowChange 0 0 F0", "AfterRowChange 5 5 F5"}));
    EXPECT_EQ(grid->fieldEditor(0)->ForeColor(), QEBXmlGridtext::kCaptionColor);
    EXPECT_EQ(grid->fieldEditor(5)->ForeColor(), QEBXmlGridtext::kCurrentCaptionColor);
    // Leaving the grid raises only BeforeRowChange.
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(take(), QStringList{"BeforeRowChange 5 5 F5"});
    EXPECT_EQ(grid->fieldEditor(5)->ForeColor(), QEBXmlGridtext::kCaptionColor);
}

TEST_F(Shown, FieldsScrollIntoView)
{
    ASSERT_TRUE(grid->ScrollBar->Visible());
    EXPECT_EQ(grid->ScrollBar->Max(), 80 + 390 * 7 + 390 + 80 - 1800);
    EXPECT_EQ(grid->ScrollBar->SmallChange(), 390);
    focus(4);  // its top 1640 lies within 200 of the bottom edge
    EXPECT_EQ(seenTop(4), 1800 - 400);
    EXPECT_TRUE(take().contains(QStringLiteral("QEBScrollChange")));
    focus(7);
    EXPECT_EQ(seenTop(7), 1800 - 400);
    focus(0);  // above the top edge: its top at 79
    EXPECT_EQ(seenTop(0), 79);
    edtest::saveGrab(window.get(), QStringLiteral("grid-view0-scrolled"));
}

TEST_F(Shown, ACaptionClickRaisesRowChangeThenMouseDownWithTheAnchorBeforeScrolling)
{
    const int32_t vx = grid->LocationX(QStringLiteral("4")), vy = grid->LocationY(QStringLiteral("4"));
    QTest::mouseClick(grid->fieldEditor(4)->LabelCaption, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    // The click moved the focus into the field as well: once for the focus,
    // once for the click.
    EXPECT_EQ(take(QStringLiteral("AfterRowChange")), (QStringList{"AfterRowChange 4 4 F4", "AfterRowChange 4 4 F4"}));
    focus(4);
    take();
    QTest::mouseClick(grid->fieldEditor(4)->LabelCaption, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(take(), (QStringList{"AfterRowChange 4 4 F4", QStringLiteral("QEBMouseDown %1 %2 1 4 4 F4").arg(vx).arg(vy - grid->ScrollBar->Value() + 0)}));
}

TEST_F(Shown, EditedCommandAndKeyEventsComeFromTheirKinds)
{
    auto *text = grid->fieldEditor(0);
    QTest::mouseClick(text->TextMask, Qt::LeftButton);
    QTest::keyClicks(text->TextValue, QStringLiteral("12"));
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(take(QStringLiteral("QEB")), QStringList{"QEBAfterDataEdited 0 0 F0"});
    auto *cmd = static_cast<QEBXmlTextCmd *>(grid->fieldEditor(5));
    focus(5);
    const int32_t vx = grid->LocationX(QStringLiteral("5")), vy = grid->LocationY(QStringLiteral("5"));
    take();
    cmd->CmdBut->click();
    EXPECT_EQ(take(), QStringList{QStringLiteral("QEBDoCmdSelect %1 %2 5 5 F5").arg(vx).arg(vy)});
    QTest::mouseClick(cmd->TextMask, Qt::LeftButton);
    QTest::keyClicks(cmd->Textlist, QStringLiteral("a"));
    EXPECT_EQ(take(QStringLiteral("QEBDo")), QStringList{QStringLiteral("QEBDoKeySelect %1 %2 5 5 F5 97").arg(vx).arg(vy)});
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(take(QStringLiteral("QEBAfterDataEdited")).isEmpty());
}

TEST_F(Shown, DesignModeDragsFieldsAndPromptsForTexts)
{
    grid->setIsSet(true);
    // Field 0 is dragged into the row of field 2, right of it.
    auto *caption = grid->fieldEditor(0)->LabelCaption;
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(grid->Pic->BackColor(), QEBXmlGridtext::kDragColor);
    EXPECT_EQ(forms::draggedControl(), grid->fieldEditor(0));
    ASSERT_EQ(top(grid->Pic), 0);
    // Between the end of field 2 and the scroll bar: the bare panel.
    QTest::mouseRelease(grid->Pic, Qt::LeftButton, {}, QPoint(377, (80 + 390 * 2 + 100) / 15));
    EXPECT_EQ(grid->TextIndexString(), QStringLiteral("1/2,0/3/4/5/6/7"));
    EXPECT_EQ(grid->Pic->BackColor(), grid->savedBackColor());
    // The right button also asks for the caption; an empty answer keeps it.
    service.answerInput(QString());
    QTest::mousePress(grid->fieldEditor(3)->LabelCaption, Qt::RightButton, {}, QPoint(4, 4));
    QTest::mouseRelease(grid->fieldEditor(3)->LabelCaption, Qt::RightButton, {}, QPoint(4, 4));
    ASSERT_EQ(service.inputTranscript().size(), 1u);
    EXPECT_EQ(service.inputTranscript()[0].prompt, QStringLiteral("请输入字段[F3]的标题:"));
    EXPECT_EQ(grid->QEBTextCaption(QStringLiteral("3")), QStringLiteral("选项"));
    // The bare panel's three prompts: the preset, a bad index string, Cancel.
    service.clear();
    const QString index = grid->TextIndexString();
    service.answerInput(index).answerInput(std::nullopt).answerInput(QStringLiteral("1,1/1"));
    QTest::mouseClick(grid->Pic, Qt::RightButton, {}, QPoint(380, 100));
    ASSERT_EQ(service.inputTranscript().size(), 3u);
    EXPECT_EQ(service.inputTranscript()[1].prompt, QStringLiteral("请输入文本框标题字符串:"));
    EXPECT_EQ(service.inputTranscript()[2].prompt, QStringLiteral("请输入文本框宽度字符串:"));
    EXPECT_EQ(grid->TextIndexString(), index);
    EXPECT_EQ(grid->TextWidthString().left(9), QStringLiteral("1/0.5,0.5"));
    service.clear();
    service.answerInput(QStringLiteral("0,,1")).answerInput(std::nullopt).answerInput(std::nullopt);
    QTest::mouseClick(grid->Pic, Qt::RightButton, {}, QPoint(380, 100));
    EXPECT_EQ(service.inputTranscript().size(), 3u);
    EXPECT_EQ(service.transcript().size(), 1u);
    EXPECT_EQ(grid->TextIndexString(), index);
    grid->setIsSet(false);
}

TEST_F(Shown, GrabsOfBothViewTypes)
{
    focus(2);
    edtest::saveGrab(window.get(), QStringLiteral("grid-view0"));
    grid->setViewType(3);
    grid->SetPosition();
    EXPECT_EQ(forms::twipsHeight(grid->fieldEditor(0)), 270);
    EXPECT_EQ(top(grid->fieldEditor(1)), 350);
    focus(6);
    QCoreApplication::processEvents();
    edtest::saveGrab(window.get(), QStringLiteral("grid-view3"));
}

// A new grid whose first fields are a check box and an option pair, in a
// window shown for the first time: each field shows its own kind's parts (the
// check box its true text, no edit box under it), and the first click on a
// check box commits without a message box.
TEST(GridFirstSight, CheckBoxFieldsShowTheirTrueTextAndTakeTheFirstClick)
{
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService useMessages(&messages);
    QWidget window;
    window.resize(460, 110);
    auto *grid = new QEBXmlGridtext(&window);
    forms::setTwipsGeometry(grid, 0, 0, 6600, 1500);
    grid->setQEBTextCount(3);
    grid->setTextStyleString(QStringLiteral("2/3/2"));
    grid->setTextCaptionString(QStringLiteral("已审核/含税/停用"));
    grid->setTextIndexString(QStringLiteral("0,1/2"));
    QStringList edited;
    QObject::connect(grid, &QEBXmlGridtext::QEBAfterDataEdited,
                     [&](int16_t &, int16_t &index, QString &) { edited << QString::number(index); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edtest::saveGrab(&window, QStringLiteral("grid-check-box-fields"));

    for (int i : {0, 2}) {
        auto *check = qobject_cast<QEBXmlTextBoolBox *>(grid->fieldEditor(i));
        ASSERT_NE(check, nullptr) << i;
        EXPECT_EQ(check->ChkBool->text(), QStringLiteral("是")) << i;
        EXPECT_TRUE(check->TextValue->isHidden()) << i;
        EXPECT_TRUE(check->TextMask->isHidden()) << i;
    }
    auto *options = qobject_cast<QEBXmlTextBoolSlt *>(grid->fieldEditor(1));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->TextValue->isHidden());
    EXPECT_FALSE(options->PicBlSelect->isHidden());

    auto *second = qobject_cast<QEBXmlTextBoolBox *>(grid->fieldEditor(2));
    QTest::mouseClick(second->ChkBool, Qt::LeftButton, {}, QPoint(6, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->QEBTextDataValue(QStringLiteral("2")), QStringLiteral("True"));
    EXPECT_EQ(grid->QEBTextMaskValue(QStringLiteral("2")), QStringLiteral("是"));
    EXPECT_EQ(edited, QStringList{"2"});
    EXPECT_TRUE(messages.transcript().empty()) << messages.prompts().join(u"; ").toStdString();
}
