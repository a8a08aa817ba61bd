// The field grid as a control: its layout strings, loading and replacing
// editors, field access by index and key name, its property bag and late
// binding, and, in a shown window, focus, keys, events, scrolling and the
// design mode.
#include "GridTestSupport.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/automation/FormData.h"
#include "platform/forms/Form.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TextBox.h"
#include <QPushButton>

using namespace gridtest;

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_unique<forms::ScriptedMessageService>();
        scope = std::make_unique<forms::ScopedMessageService>(service.get());
        grid = std::make_unique<QEBXmlGridtext>();
        grid->setSite(&site);
        forms::setTwipsGeometry(grid.get(), 0, 0, 6000, 3000);
    }
    void TearDown() override
    {
        grid->setSite(nullptr);
        grid.reset();
        scope.reset();
    }
    // A grid of n fields of the given kinds.
    void fields(int n, const QString &kinds = QString())
    {
        grid->setQEBTextCount(int16_t(n));
        grid->setTextStyleString(kinds);
    }
    std::unique_ptr<forms::ScriptedMessageService> service;
    std::unique_ptr<forms::ScopedMessageService> scope;
    std::unique_ptr<QEBXmlGridtext> grid;
    edtest::Site site;
};

// A value as "Type:text", so kinds and texts compare at once.
QString form(const vb::Variant &v) { return automation::TypeName(v) + QLatin1Char(':') + vb::CStr(v); }

QStringList keysOf(const QEBXmlGridtext &g)
{
    QStringList keys;
    for (auto it = g.editorKeys().begin(); it != g.editorKeys().end(); ++it)
        keys << it.key() + QLatin1Char('=') + QString::number(it.value());
    keys.sort();
    return keys;
}

}  // namespace

// ---- layout strings -------------------------------------------------------------------

TEST_F(Grid, IndexStringPlacesAndNormalises)
{
    struct Case {
        int n;
        const char *set, *get;
    } cases[] = {
        {2, "0//1", "0/1"},
        {2, "1,0", "1,0"},
        {3, "0,7/1,2", "0/1,2"},  // an index not below the count is ignored
        {3, "2,0,1", "2,0,1"},
        {3, "", "0/1/2"},  // one per row as loaded
        {3, "1", "1,0/2"},  // field 0 keeps its band; on equal Left the higher index first
    };
    for (const Case &c : cases) {
        fields(c.n);
        grid->setTextIndexString(QString::fromLatin1(c.set));
        EXPECT_EQ(grid->TextIndexString(), QString::fromLatin1(c.get)) << c.set;
    }
    // 1,0: field 1 stands left of field 0 and has the first tab position.
    fields(2);
    grid->setTextIndexString(QStringLiteral("1,0"));
    EXPECT_LT(left(grid->fieldEditor(1)), left(grid->fieldEditor(0)));
    EXPECT_EQ(grid->QEBTextTabIndex(QStringLiteral("1")), QStringLiteral("0"));
    EXPECT_EQ(grid->tabOrder(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(site.notices.contains(QStringLiteral("TextIndexString")));
}

TEST_F(Grid, ABadIndexStringKeepsTheLayout)
{
    fields(3);
    grid->setTextIndexString(QStringLiteral("0,1/2"));
    const int32_t before = left(grid->fieldEditor(1));
    for (const char *bad : {"0,,1", "a", "2/-1", "1,"}) {
        EXPECT_NE(errorOf([&] { grid->setTextIndexString(QString::fromLatin1(bad)); }), 0) << bad;
        EXPECT_EQ(grid->TextIndexString(), QStringLiteral("0,1/2")) << bad;
        EXPECT_EQ(left(grid->fieldEditor(1)), before) << bad;
    }
    // What the bag keeps loads again.
    automation::PropertyBag bag;
    grid->WriteProperties(bag);
    QEBXmlGridtext other;
    forms::setTwipsGeometry(&other, 0, 0, 6000, 3000);
    other.ReadProperties(bag);
    EXPECT_EQ(other.TextIndexString(), QStringLiteral("0,1/2"));
}

TEST_F(Grid, CaptionKeyNameAndStyleStrings)
{
    fields(3);
    grid->setTextCaptionString(QStringLiteral("Name"));
    EXPECT_EQ(grid->TextCaptionString(), QStringLiteral("Name/标题1/标题2"));
    grid->setTextCaptionString(QStringLiteral("A//C/D"));
    EXPECT_EQ(grid->TextCaptionString(), QStringLiteral("A//C"));
    grid->setTextKeyNameString(QStringLiteral("Code*/Name"));
    EXPECT_EQ(grid->TextKeyNameString(), QStringLiteral("Code*/Name/KeyName2"));
    EXPECT_EQ(grid->QEBTextKeyname(0), QStringLiteral("Code"));
    EXPECT_TRUE(grid->QEBTextIsNotNull(QStringLiteral("0")));
    EXPECT_FALSE(grid->QEBTextIsNotNull(QStringLiteral("1")));
    grid->setTextStyleString(QStringLiteral("5/3"));
    EXPECT_EQ(grid->TextStyleString(), QStringLiteral("5/3/"));
    EXPECT_EQ(grid->ShowStyle(QStringLiteral("0")), QEBCmdButton);
    EXPECT_EQ(grid->ShowStyle(QStringLiteral("2")), QEBtextbox);
    grid->setTextStyleString(QString());
    EXPECT_EQ(grid->TextStyleString(), QStringLiteral("0/0/0/"));
    grid->setTextStyleString(QStringLiteral("x/9/2"));  // never fails
    EXPECT_EQ(grid->TextStyleString(), QStringLiteral("0/9/2/"));
    EXPECT_EQ(grid->ShowStyle(QStringLiteral("1")), QEBtextbox);  // 9 is shown as text
    for (const char *n : {"CaptionString", "KeyNameString", "TextStyle"})
        EXPECT_TRUE(site.notices.contains(QString::fromLatin1(n))) << n;
}

// The closing "/" that the get writes names no further field: a text naming
// fewer kinds than fields reads back as it was saved, every time it is set
// again (as loading the host form sets it).
TEST_F(Grid, TheStyleStringStaysAsSaved)
{
    fields(3);
    const struct {
        const char *set, *got;
    } rows[] = {{"5/3", "5/3/"}, {"5/3/", "5/3/"}, {"0/", "0/"},   {"", "0/0/0/"},
                {"1/2/3/4/", "1/2/3/"}, {"/", "0/"},   {"2//", "2/0/"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.set);
        grid->setTextStyleString(QString::fromLatin1(r.set));
        EXPECT_EQ(grid->TextStyleString(), QString::fromLatin1(r.got));
        for (int load = 0; load < 2; ++load) {
            grid->setTextStyleString(grid->TextStyleString());
            EXPECT_EQ(grid->TextStyleString(), QString::fromLatin1(r.got));
        }
    }
}

// A field without an editor (after UnloadCtl) is no match for a key name:
// the search goes on and, finding none, gives the message and error 9.
TEST_F(Grid, AKeyNameSearchSkipsFieldsWithoutAnEditor)
{
    fields(3);
    grid->setTextKeyNameString(QStringLiteral("a/b/c"));
    EXPECT_EQ(grid->QEBTextIndexByKeyName(QStringLiteral("b")), 1);
    grid->UnloadCtl();
    EXPECT_EQ(errorOf([&] { grid->QEBTextCaption(QStringLiteral("b")); }), 9);
    ASSERT_EQ(service->transcript().size(), 1u);
    EXPECT_EQ(service->transcript()[0].prompt, QStringLiteral("您输入的[b]为非法字段名称！"));
}

// An index string the grid cannot read, in a bag an older grid saved: the
// host form still loads, the fields one per row.
TEST_F(Grid, ABagWithAnUnreadableIndexStringStillLoads)
{
    automation::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("QEBTextCount"), vb::Variant(int16_t(3)));
    bag.WriteProperty(QStringLiteral("TextIndexString"), vb::Variant(QStringLiteral("0,,1/2")));
    EXPECT_NO_THROW(grid->ReadProperties(bag));
    EXPECT_EQ(grid->QEBTextCount(), 3);
    EXPECT_EQ(grid->TextIndexString(), QStringLiteral("0/1/2"));
}

// A host form with a field grid, saved, loaded into a new form and saved
// again, twice over: the same bags each time.
TEST(GridOnAHostForm, SavedLoadedAndSavedAgainGivesTheSameBags)
{
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService useMessages(&messages);
    const auto place = [](forms::Form &form) {
        vb::ObjectRef made = automation::CreateObject(QString::fromLatin1(qebxtext::kGridtextProgId));
        auto *g = dynamic_cast<QEBXmlGridtext *>(made.get());
        EXPECT_NE(g, nullptr);
        form.host(QStringLiteral("QEBXmlGridtext1"), g, QString::fromLatin1(QEBXmlGridtext::kTypeName))
            ->Move(0, 0, 6000, 3000);
        return g;
    };
    forms::Form first(QStringLiteral("F_Host"));
    QEBXmlGridtext *g = place(first);
    g->setQEBTextCount(5);
    g->setTextStyleString(QStringLiteral("2/3"));  // fewer kinds than fields
    g->setTextCaptionString(QStringLiteral("已审核/含税/编号/名称/备注"));
    g->setTextKeyNameString(QStringLiteral("Checked/Tax/No*/Name/Note"));
    g->setTextIndexString(QStringLiteral("0,1/2,3/4"));
    g->setTextWidthString(QStringLiteral("1,2/1,1/1"));
    g->setViewType(2);
    g->setBackColor(automation::OleColor(0xEEFFEE));
    const QByteArray saved = first.saveFormData().toJson();

    QByteArray again = saved;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        forms::Form next(QStringLiteral("F_Host"));
        next.setFormData(automation::FormData::fromJson(again));
        QEBXmlGridtext *n = place(next);
        EXPECT_EQ(n->TextStyleString(), QStringLiteral("2/3/"));
        EXPECT_EQ(n->TextKeyNameString(), QStringLiteral("Checked/Tax/No*/Name/Note"));
        again = next.saveFormData().toJson();
        EXPECT_EQ(QString::fromUtf8(again), QString::fromUtf8(saved));
    }
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(Grid, RedrawOffOnlyStores)
{
    fields(2);
    grid->setQEBRedraw(false);
    const int32_t t1 = top(grid->fieldEditor(1));
    grid->setTextIndexString(QStringLiteral("1,0"));
    EXPECT_EQ(grid->TextIndexString(), QStringLiteral("1,0"));
    EXPECT_EQ(top(grid->fieldEditor(1)), t1);
    grid->setTextCaptionString(QStringLiteral("X/Y"));
    EXPECT_EQ(grid->QEBTextCaption(QStringLiteral("0")), QStringLiteral("标题0"));
    grid->setQEBRedraw(true);
    EXPECT_EQ(grid->TextIndexString(), QStringLiteral("1,0"));
    EXPECT_EQ(grid->QEBTextCaption(QStringLiteral("1")), QStringLiteral("Y"));
}

TEST_F(Grid, WidthStringAndGridProperties)
{
    fields(2);
    grid->setTextIndexString(QStringLiteral("0,1"));
    grid->setTextWidthString(QStringLiteral("1,3"));
    EXPECT_EQ(grid->TextWidthString(), QStringLiteral("0.25,0.75"));
    grid->setTextAppearance(5);
    EXPECT_EQ(grid->TextAppearance(), 1);
    grid->setTextAppearance(-3);
    EXPECT_EQ(grid->TextAppearance(), 0);
    EXPECT_EQ(grid->fieldEditor(1)->Appearance(), 0);
    grid->setCaptionWidth(-10);
    EXPECT_EQ(grid->CaptionWidth(), 0);
    EXPECT_EQ(grid->fieldEditor(1)->CaptionWidth(), 0);
}

// The view types are 0, 2 and 3; any other value would enter the layout as
// a height and a margin of 360 - 30 * V (at -6 an overflow at every layout
// pass, at 13 or 1000 empty layout strings) and is refused with 380, the
// layout and the strings staying as they were; a saved bag that holds one
// loads with the default.
TEST_F(Grid, ViewTypeTakesOnlyItsThreeValues)
{
    for (int n : {5, 65}) {
        SCOPED_TRACE(n);
        fields(n);
        QStringList rows;
        for (int i = 0; i < n; i += 3) {
            QStringList row;
            for (int k = i; k < std::min(n, i + 3); ++k)
                row << QString::number(k);
            rows << row.join(u',');
        }
        grid->setTextIndexString(rows.join(u'/'));
        grid->setTextWidthString(QStringLiteral("1,2,1"));
        grid->setViewType(2);
        grid->SetPosition();
        const QString index = grid->TextIndexString(), widths = grid->TextWidthString();
        const int32_t lastTop = top(grid->fieldEditor(n - 1));
        ASSERT_EQ(index, rows.join(u'/'));
        for (int32_t v : {-6, 1, 4, 13, 1000}) {
            SCOPED_TRACE(v);
            EXPECT_EQ(errorOf([&] { grid->setViewType(v); }), 380);
            EXPECT_EQ(errorOf([&] { grid->propertyLet(QStringLiteral("ViewType"), vb::Variant(v)); }), 380);
            EXPECT_EQ(grid->ViewType(), 2);
            EXPECT_EQ(errorOf([&] { grid->SetPosition(); }), 0);
            EXPECT_EQ(grid->TextIndexString(), index);
            EXPECT_EQ(grid->TextWidthString(), widths);
            EXPECT_EQ(top(grid->fieldEditor(n - 1)), lastTop);
            // Three rounds through the bag; the last one's bag carries the
            // refused value as an older or hand-made form could.
            automation::PropertyBag bag;
            grid->WriteProperties(bag);
            for (int round = 0; round < 3; ++round) {
                if (round == 2) {
                    automation::PropertyBag planted;
                    for (const auto &e : bag.entries())
                        if (e.key != QStringLiteral("ViewType"))
                            planted.WriteProperty(e.key, e.value);
                    planted.WriteProperty(QStringLiteral("ViewType"), vb::Variant(v));
                    bag = planted;
                }
                QEBXmlGridtext other;
                forms::setTwipsGeometry(&other, 0, 0, 6000, 3000);
                EXPECT_EQ(errorOf([&] { other.ReadProperties(bag); }), 0) << round;
                EXPECT_EQ(other.ViewType(), round == 2 ? 0 : 2) << round;
                EXPECT_EQ(other.TextIndexString(), index) << round;
                EXPECT_EQ(other.TextWidthString(), widths) << round;
                bag = automation::PropertyBag();
                other.WriteProperties(bag);
            }
        }
        // The three values of the enumeration, with their geometry at the
        // next placing.
        for (int32_t v : {0, 3, 2}) {
            grid->setViewType(v);
            EXPECT_EQ(grid->ViewType(), v);
            grid->setTextIndexString(index);
            EXPECT_EQ(forms::twipsHeight(grid->fieldEditor(0)), 360 - 30 * v) << v;
            EXPECT_EQ(top(grid->fieldEditor(3)), 80 + 390 - 40 * v) << v;
            EXPECT_EQ(grid->TextIndexString(), index) << v;
        }
    }
}

// ---- loading and replacing -------------------------------------------------------------

TEST_F(Grid, KeysOfMixedKinds)
{
    fields(5, QStringLiteral("0/5/0/2/0"));
    EXPECT_EQ(keysOf(*grid), (QStringList{"T00=0", "T01=2", "T02=4", "T20=3", "T50=1"}));
    EXPECT_EQ(grid->pool(0).size(), 3u);
    // A kind outside 0 to 5 is a text editor filed under the text kind.
    fields(2, QStringLiteral("7/0"));
    EXPECT_EQ(keysOf(*grid), (QStringList{"T00=0", "T01=1"}));
    EXPECT_EQ(grid->TextStyleString(), QStringLiteral("7/0/"));
}

TEST_F(Grid, ReplacingTakesTheLowestFreeElement)
{
    fields(4, QStringLiteral("0/0/0/5"));
    // Field 1 (element 1) becomes a date editor: element 1 of the text pool
    // is destroyed; then field 3 becomes text and takes element 1 again, not
    // the pool's count (which element 2 still holds).
    grid->EditQEBTextState(QEBDateSelect, QString(), QStringLiteral("日期"), 1);
    EXPECT_EQ(grid->fieldKind(1), QEBDateSelect);
    EXPECT_EQ(grid->editorSlot(1), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->pool(0).size(), 2u);
    grid->EditQEBTextState(QEBtextbox, QString(), QStringLiteral("文本"), 3);
    EXPECT_EQ(grid->editorSlot(3), 1);
    EXPECT_EQ(keysOf(*grid), (QStringList{"T00=0", "T01=3", "T02=2", "T10=1"}));
    EXPECT_EQ(grid->TextStyleString(), QStringLiteral("0/1/0/0/"));
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(grid->fieldEditor(i), grid->fieldEditor(j));
}

TEST_F(Grid, AHiddenFieldKeepsItsElementZero)
{
    fields(2, QStringLiteral("5/0"));
    grid->EditQEBTextVisible(false, QStringLiteral("0"));
    // Field 1 becomes a text-with-button field: element 0 of that pool is
    // hidden but field 0 holds it, so field 1 gets element 1.
    grid->EditQEBTextState(QEBCmdButton, QStringLiteral("K1"), QStringLiteral("C1"), 1);
    EXPECT_EQ(grid->editorSlot(0), 0);
    EXPECT_EQ(grid->editorSlot(1), 1);
    EXPECT_NE(grid->fieldEditor(0), grid->fieldEditor(1));
    EXPECT_EQ(grid->QEBTextVisible(QStringLiteral("0")), QStringLiteral("False"));
    EXPECT_EQ(grid->QEBTextVisible(QStringLiteral("1")), QStringLiteral("True"));
    // A kind the grid has no editor for is refused before anything changes.
    EXPECT_EQ(errorOf([&] { grid->EditQEBTextState(9, QString(), QString(), 1); }), 380);
    EXPECT_EQ(grid->fieldKind(1), QEBCmdButton);
}

TEST_F(Grid, EditStateCarriesThePlaceAndClearsTheLists)
{
    fields(2, QStringLiteral("4/0"));
    grid->fieldEditor(0)->setDownString(QStringLiteral("1:a/2:b"));
    grid->EditQEBTextState(QEBList, QString(), QStringLiteral("新"), 0);
    EXPECT_EQ(grid->QEBTextDownstring(QStringLiteral("0")), QString());
    EXPECT_EQ(grid->QEBTextKeyname(0), QStringLiteral("字段0"));  // as loading named it
    EXPECT_EQ(grid->QEBTextCaption(QStringLiteral("0")), QStringLiteral("新"));
    // LocationY and the Top EditQEBTextState sets are inverse for every view.
    for (int32_t V : {0, 2, 3}) {
        grid->setViewType(V);
        grid->SetPosition();
        const int32_t y = grid->LocationY(QStringLiteral("1"));
        EXPECT_EQ(y, top(grid->fieldEditor(1)) + 360 - 30 * V) << V;
        EXPECT_EQ(grid->LocationY(QStringLiteral("字段1")), y) << V;
        grid->EditQEBTextState(QEBtextbox, QString(), QStringLiteral("x"), 1, QString(), QString(), 0, y);
        EXPECT_EQ(grid->LocationY(QStringLiteral("1")), y) << V;
    }
}

TEST_F(Grid, CountChanges)
{
    fields(3);
    grid->setTextIndexString(QStringLiteral("2,0/1"));
    grid->setTextWidthString(QStringLiteral("1,3/1"));
    grid->setQEBTextCount(4);  // the layout survives; field 3 gets its own row
    EXPECT_EQ(grid->TextIndexString(), QStringLiteral("2,0/1/3"));
    EXPECT_EQ(grid->TextWidthString(), QStringLiteral("0.25,0.75/1/1"));
    grid->setQEBTextCount(100);
    EXPECT_EQ(grid->QEBTextCount(), 72);
    // Fields 4 and above keep their rows; the empty band 3 closes up.
    EXPECT_EQ(top(grid->fieldEditor(71)), 80 + 390 * 70);
    EXPECT_EQ(forms::twipsHeight(grid->Pic), 80 + 390 * 70 + 390 + 80);
    EXPECT_EQ(errorOf([&] { grid->setQEBTextCount(-1); }), 9);
    EXPECT_EQ(grid->QEBTextCount(), 72);
    // No fields: the panel hides and the pass ends without a layout.
    grid->setQEBTextCount(0);
    EXPECT_FALSE(grid->QEBGridVisible());
    EXPECT_EQ(grid->TextIndexString(), QString());
}

TEST_F(Grid, AFieldBelowTheLastBandIsNotPlaced)
{
    fields(2);
    const auto order = grid->tabOrder();
    const int32_t height = forms::twipsHeight(grid->Pic);
    grid->EditQEBTextState(QEBtextbox, QString(), QStringLiteral("x"), 1, QString(), QString(), 0, 80 + 390 * 80);
    grid->SetPosition();
    EXPECT_EQ(grid->TextIndexString(), QStringLiteral("0/"));
    EXPECT_EQ(grid->tabOrder(), order);
    EXPECT_EQ(forms::twipsHeight(grid->Pic), height);
}

// ---- field access -------------------------------------------------------------------------

TEST_F(Grid, IndexFormsAndKeyNames)
{
    fields(13);
    grid->setTextKeyNameString(QStringLiteral("a/b/c"));
    struct Case {
        const char *arg;
        const char *caption;
    } cases[] = {{"2.5", "标题2"}, {" 2 ", "标题2"}, {"1.5", "标题2"}, {"12", "标题12"}, {"b", "标题1"}, {"KeyName12", "标题12"}};
    for (const Case &c : cases)
        EXPECT_EQ(grid->QEBTextCaption(QString::fromLatin1(c.arg)), QString::fromUtf8(c.caption)) << c.arg;
    EXPECT_TRUE(service->transcript().empty());
    // An empty text is a key name; a miss shows the message and the member
    // fails, changing nothing.
    EXPECT_EQ(errorOf([&] { grid->EditQEBTextCaption(QStringLiteral("new"), QString()); }), 9);
    EXPECT_EQ(grid->QEBTextCaption(QStringLiteral("0")), QStringLiteral("标题0"));
    ASSERT_EQ(service->transcript().size(), 1u);
    EXPECT_EQ(service->transcript()[0].prompt, QStringLiteral("您输入的[]为非法字段名称！"));
    EXPECT_EQ(service->transcript()[0].title, QStringLiteral("系统提示 "));
    EXPECT_EQ(grid->QEBTextIndexByKeyName(QStringLiteral("zz")), 0);
    EXPECT_EQ(errorOf([&] { grid->QEBTextWidth(QStringLiteral("13")); }), 9);
    EXPECT_EQ(errorOf([&] { grid->QEBTextIndex(13); }), 9);
    EXPECT_EQ(grid->QEBTextIndex(12), QStringLiteral("12"));
    EXPECT_TRUE(grid->EditQEBTextDataValue(QStringLiteral("v"), QStringLiteral("c")));
    EXPECT_EQ(grid->QEBTextDataValue(QStringLiteral("2")), QStringLiteral("v"));
    EXPECT_EQ(grid->EditQEBTextLockStyle(0, QStringLiteral("1")), 0);
    grid->UnloadCtl();
    EXPECT_EQ(errorOf([&] { grid->QEBTextCaption(QStringLiteral("0")); }), 91);
}

TEST_F(Grid, BagReadBackGivesTheSameFields)
{
    fields(4, QStringLiteral("0/1/4/5"));
    grid->setTextCaptionString(QStringLiteral("编号/日期/类别/客户"));
    grid->setTextKeyNameString(QStringLiteral("No*/Day/Kind/Cust"));
    grid->setTextIndexString(QStringLiteral("0,1/3,2"));
    grid->setTextWidthString(QStringLiteral("1,2/1,1"));
    grid->setViewType(2);
    grid->SetPosition();
    grid->setBackColor(automation::OleColor(0xEEFFEE));
    automation::PropertyBag bag;
    grid->WriteProperties(bag);

    EXPECT_EQ(bag.count(QStringLiteral("CaptionWidth")), 0);  // both equal the default
    QEBXmlGridtext other;
    forms::setTwipsGeometry(&other, 0, 0, 6000, 3000);
    other.ReadProperties(bag);
    EXPECT_EQ(other.QEBTextCount(), 4);
    EXPECT_EQ(other.TextStyleString(), QStringLiteral("0/1/4/5/"));
    EXPECT_EQ(other.TextCaptionString(), QStringLiteral("编号/日期/类别/客户"));
    EXPECT_EQ(other.TextKeyNameString(), QStringLiteral("No*/Day/Kind/Cust"));
    EXPECT_EQ(other.TextIndexString(), grid->TextIndexString());
    EXPECT_EQ(other.TextWidthString(), grid->TextWidthString());
    EXPECT_EQ(other.ViewType(), 2);
    EXPECT_EQ(other.BackColor(), automation::OleColor(0xEEFFEE));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left(other.fieldEditor(i)), left(grid->fieldEditor(i))) << i;
        EXPECT_EQ(width(other.fieldEditor(i)), width(grid->fieldEditor(i))) << i;
        EXPECT_EQ(other.fieldEditor(i)->ownKind(), grid->fieldEditor(i)->ownKind()) << i;
    }
}

TEST_F(Grid, TheReportReadsByNameFromARegisteredGrid)
{
    vb::ObjectRef obj = automation::CreateObject(QString::fromLatin1(qebxtext::kGridtextProgId));
    auto g = std::dynamic_pointer_cast<QEBXmlGridtext>(obj);
    ASSERT_TRUE(g);
    EXPECT_TRUE(automation::ClassRegistry::instance().contains(QString::fromLatin1(qebxtext::kGridtextClsId)));
    forms::setTwipsGeometry(g.get(), 0, 0, 6000, 3000);
    g->propertyLet(QStringLiteral("QEBTextCount"), vb::Variant(int16_t(3)));
    g->propertyLet(QStringLiteral("TextCaptionString"), vb::Variant(QStringLiteral("甲/乙/丙")));
    g->propertyLet(QStringLiteral("TextIndexString"), vb::Variant(QStringLiteral("0,1/2")));
    g->EditQEBTextMaskValue(QStringLiteral("显示"), QStringLiteral("1"));
    g->EditQEBTextVisible(false, QStringLiteral("2"));
    EXPECT_EQ(form(g->propertyGet(QStringLiteral("QEBTextCount"))), QStringLiteral("Integer:3"));
    EXPECT_EQ(form(g->propertyGet(QStringLiteral("TextIndexString"))), form(vb::Variant(QStringLiteral("0,1/2"))));
    EXPECT_EQ(form(g->propertyGet(QStringLiteral("ViewType"))), form(vb::Variant(int32_t(0))));
    EXPECT_EQ(form(g->propertyGet(QStringLiteral("CaptionWidth"))), form(vb::Variant(int16_t(1000))));
    const auto call = [&](const char *name, const char *arg) {
        automation::Args a{vb::Variant(QString::fromLatin1(arg))};
        return g->callMethod(QString::fromLatin1(name), a);
    };
    EXPECT_EQ(form(call("QEBTextVisible", "1")), form(vb::Variant(QStringLiteral("True"))));
    EXPECT_EQ(form(call("QEBTextVisible", "2")), form(vb::Variant(QStringLiteral("False"))));
    EXPECT_EQ(form(call("QEBTextWidth", "2")), form(vb::Variant(int32_t(5250))));
    EXPECT_EQ(form(call("QEBTextCaption", "1")), form(vb::Variant(QStringLiteral("乙"))));
    EXPECT_EQ(form(call("QEBTextMaskValue", "1")), form(vb::Variant(QStringLiteral("显示"))));
    EXPECT_EQ(g->dispIdOf(QStringLiteral("EditQEBTextState")), int32_t(0x6003002B));
    EXPECT_EQ(g->dispIdOf(QStringLiteral("QEBTextLocked")), int32_t(0x60030022));
    EXPECT_EQ(errorOf([&] { call("QEBTextCaption", "5"); }), 9);
}
