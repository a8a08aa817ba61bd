// The bar and button model: keyed containers, their reported errors, the
// buttons built from key and caption lists, and late binding by dispatch id.
#include "platform/testing/Growth.h"
#include "platform/vb/testing/TestSupport.h"
#include "controls/bar_model/CBars.h"
#include "controls/bar_model/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/vb/Error.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <malloc.h>

using namespace qebBarlib;

namespace {

QStringList captionsOf(const CButtons &g)
{
    QStringList out;
    for (int32_t i = 1; i <= g.FieldCount(); ++i)
        out << g.Item(vb::Variant(i))->Caption();
    return out;
}

class BarModel : public ::testing::Test {
protected:
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope{&messages};

    // Every box of the library: OK only, no icon, the library's title.
    void expectPlainBoxes()
    {
        for (const auto &m : messages.transcript()) {
            EXPECT_EQ(m.buttons, forms::vbOKOnly) << m.prompt.toStdString();
            EXPECT_EQ(m.title, QStringLiteral("QEBBarlib"));
        }
    }
};

}  // namespace

TEST_F(BarModel, BarAddTwiceReportsTheKeyAddsOnceAndStillNamesTheGroup)
{
    CBar bar;
    auto first = std::make_shared<CButtons>();
    auto second = std::make_shared<CButtons>();
    bar.Add(first, QStringLiteral("k"));
    bar.Add(second, QStringLiteral("K"));  // keys compare without case
    EXPECT_EQ(bar.ButtonsCount(), 1);
    EXPECT_EQ(messages.prompts(), QStringList{QStringLiteral("CBar类的关键字[K]错误！")});
    EXPECT_EQ(second->KeyName(), QStringLiteral("K"));
    EXPECT_EQ(bar.Item(vb::Variant(QStringLiteral("k"))), first);

    // No group or no key name: nothing added, nothing said.
    bar.Add(nullptr, QStringLiteral("x"));
    auto unnamed = std::make_shared<CButtons>();
    bar.Add(unnamed, QString());
    EXPECT_EQ(bar.ButtonsCount(), 1);
    EXPECT_TRUE(unnamed->KeyName().isEmpty());
    EXPECT_EQ(messages.transcript().size(), 1u);
    expectPlainBoxes();
}

TEST_F(BarModel, ItemLookupByIntegerPositionOrByKeyWithActionString)
{
    CBar bar;
    auto a = std::make_shared<CButtons>();
    auto b = std::make_shared<CButtons>();
    auto c = std::make_shared<CButtons>();
    bar.Add(a, QStringLiteral("A"));
    bar.Add(b, QStringLiteral("B"));
    bar.Add(c, QStringLiteral("2"), QStringLiteral("B"));  // key 2|B
    EXPECT_EQ(c->KeyName(), QStringLiteral("2"));

    EXPECT_EQ(bar.Item(vb::Variant(int16_t(2)), QStringLiteral("B")), b) << "a 16-bit integer is a position";
    EXPECT_EQ(bar.Item(vb::Variant(int32_t(2)), QStringLiteral("B")), c) << "a 32-bit integer joins the action";
    EXPECT_EQ(bar.Item(vb::Variant(int32_t(2))), b) << "without action a number is a position";
    EXPECT_EQ(bar.Item(vb::Variant(QStringLiteral("2|b"))), c);
    EXPECT_TRUE(messages.transcript().empty());

    EXPECT_EQ(bar.Item(vb::Variant(QStringLiteral("A")), QStringLiteral("x")), nullptr);
    EXPECT_EQ(bar.Item(vb::Variant(int16_t(9))), nullptr);
    EXPECT_EQ(messages.prompts(),
              (QStringList{QStringLiteral("CBar类的关键字[A]错误！"), QStringLiteral("CBar类的关键字[9]错误！")}));
    expectPlainBoxes();

    EXPECT_EQ(errorOf([&] { bar.Remove(vb::Variant(QStringLiteral("nope"))); }), vb::err::InvalidCall);
    bar.Remove(vb::Variant(QStringLiteral("a")));
    EXPECT_EQ(bar.ButtonsCount(), 2);
}

TEST_F(BarModel, BarsKeepTheBarsOwnKeyNameAndReportTheirKeysAsCBar)
{
    CBars bars;
    auto bar = std::make_shared<CBar>();
    bar->setKeyName(QStringLiteral("own"));
    bars.Add(bar, QStringLiteral("main"), QStringLiteral("act"));
    EXPECT_EQ(bar->KeyName(), QStringLiteral("own"));
    EXPECT_EQ(bars.Item(vb::Variant(QStringLiteral("main")), QStringLiteral("act")), bar);
    EXPECT_EQ(bars.Item(vb::Variant(QStringLiteral("MAIN|ACT"))), bar);
    bars.Add(std::make_shared<CBar>(), QStringLiteral("main"), QStringLiteral("act"));
    EXPECT_EQ(bars.BarCount(), 1);
    EXPECT_EQ(messages.prompts(), QStringList{QStringLiteral("CBar类的关键字[main]错误！")});
    bars.Initialize();
    EXPECT_EQ(bars.BarCount(), 0);
}

TEST_F(BarModel, CreateButtonsCountsEmptyKeysAndTakesCaptionsInCollectionOrder)
{
    CButtons g;
    g.CreateButtons(QStringLiteral("a,,b"), QStringLiteral("x,y,z"));
    ASSERT_EQ(g.FieldCount(), 2);
    EXPECT_EQ(g.Item(vb::Variant(QStringLiteral("a")))->IndexOrder(), 1);
    EXPECT_EQ(g.Item(vb::Variant(QStringLiteral("b")))->IndexOrder(), 3);
    EXPECT_EQ(captionsOf(g), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(g.Caption(), QStringLiteral("x,y,z"));
    EXPECT_EQ(g.IndexOrderstring(), QStringLiteral("1,3"));

    // No caption list: the group's caption is emptied, the keys stay captions.
    CButtons h;
    h.setCaption(QStringLiteral("old"));
    h.CreateButtons(QStringLiteral("a,b"));
    EXPECT_TRUE(h.Caption().isEmpty());
    EXPECT_EQ(captionsOf(h), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Buttons already there keep their places and take the first captions;
    // a key used twice is reported with the collection's description and the
    // rest still happens.
    h.CreateButtons(QStringLiteral("c,a"), QStringLiteral("1,2,3"));
    EXPECT_EQ(h.FieldCount(), 3);
    EXPECT_EQ(captionsOf(h), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.prompts().front(), vb::Error(vb::err::KeyAlreadyExists).description());
    expectPlainBoxes();
}

TEST_F(BarModel, GroupedCaptionListsHaveOneEntryPerCommaPart)
{
    struct Case {
        const char *name;
        const char *keys;
        const char *captions;
        QStringList expected;
        int reports;  // index-out-of-range boxes
    };
    const Case cases[] = {
        // three comma parts, so three entries; d has no head and no room
        {"head then plain", "k1,k2,k3,k4", "M/a,b|c,d", {"M/a", "M/b", "c/c", "k4"}, 1},
        // a headed item without room is dropped without a word
        {"two heads", "k1,k2,k3", "H/a,b|K/c", {"H/a", "H/b", "k3"}, 0},
        {"empty groups skipped", "k1,k2", "|x,y|", {"x/x", "y/y"}, 0},
        {"plain list keeps empty parts", "k1,k2,k3", "p,,q", {"p", "", "q"}, 0},
    };
    for (const Case &c : cases) {
        messages.clear();
        CButtons g;
        g.CreateButtons(QString::fromUtf8(c.keys), QString::fromUtf8(c.captions));
        EXPECT_EQ(captionsOf(g), c.expected) << c.name;
        EXPECT_EQ(int(messages.transcript().size()), c.reports) << c.name;
        if (c.reports) {
            EXPECT_EQ(messages.prompts().front(), vb::Error(vb::err::SubscriptOutOfRange).description()) << c.name;
        }
    }
}

TEST_F(BarModel, IndexOrderStringSetsByPositionAndChecksTheRange)
{
    CButtons g;
    g.CreateButtons(QStringLiteral("a,b,c"));
    g.setIndexOrderstring(QStringLiteral("3,1"));
    EXPECT_EQ(g.IndexOrderstring(), QStringLiteral("3,1,3"));
    g.setIndexOrderstring(QString());
    EXPECT_EQ(g.IndexOrderstring(), QStringLiteral("1,2,3"));
    // Leading number read, blanks skipped, halves to even; extra parts ignored.
    g.setIndexOrderstring(QStringLiteral(" 2.5x,3.5,x,9"));
    EXPECT_EQ(g.IndexOrderstring(), QStringLiteral("2,4,0"));
    EXPECT_EQ(errorOf([&] { g.setIndexOrderstring(QStringLiteral("40000")); }), vb::err::Overflow);
    EXPECT_EQ(CButtons().IndexOrderstring(), QString());
}

TEST_F(BarModel, ButtonsAddAndItem)
{
    CButtons g;
    EXPECT_EQ(g.Add(QString()), nullptr);
    EXPECT_EQ(g.FieldCount(), 0);
    g.Add(QStringLiteral("first"));
    CButtonRef k = g.Add(QStringLiteral("k"));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Caption(), QStringLiteral("k"));
    EXPECT_EQ(k->IndexOrder(), 2);
    EXPECT_TRUE(k->Action().isMissing());
    EXPECT_TRUE(k->Paramet().isMissing());
    CButtonRef full = g.Add(QStringLiteral("f"), QStringLiteral("全"), vb::Variant(int32_t(7)), vb::Variant());
    EXPECT_EQ(full->Action().asLong(), 7);
    EXPECT_TRUE(full->Paramet().isEmpty()) << "an Empty passed is not the missing marker";

    // A key used before fails to the caller and adds nothing.
    EXPECT_EQ(errorOf([&] { g.Add(QStringLiteral("K")); }), vb::err::KeyAlreadyExists);
    EXPECT_EQ(g.FieldCount(), 3);
    EXPECT_TRUE(messages.transcript().empty());

    EXPECT_EQ(g.Item(vb::Variant(QStringLiteral("zz"))), nullptr);
    EXPECT_EQ(messages.prompts(), QStringList{QStringLiteral("CButtons类的关键字[zz]错误！")});
    expectPlainBoxes();
}

TEST_F(BarModel, NewObjectsAndInitialize)
{
    CButton b;
    EXPECT_TRUE(b.Visible());
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.UseMaskColor());
    EXPECT_EQ(b.IndexOrder(), 1);
    EXPECT_EQ(b.Buttontype(), QEBNormal);

    CButtons g;
    EXPECT_FALSE(g.Visible()) << "a new group starts hidden, unlike a button";
    EXPECT_EQ(g.Action().type(), vb::VarType::Integer);

    g.CreateButtons(QStringLiteral("a"), QStringLiteral("x"));
    g.setVisible(true);
    g.setLocked(true);
    g.setKeyName(QStringLiteral("grp"));
    g.setEnabled(false);
    g.setButtonMark(3);
    g.setAction(vb::Variant(QStringLiteral("act")));
    g.setButsPicture(std::make_shared<automation::Picture>());
    g.Initialize();
    EXPECT_EQ(g.FieldCount(), 0);
    EXPECT_TRUE(g.Caption().isEmpty());
    EXPECT_EQ(g.ButsPicture(), nullptr);
    EXPECT_EQ(g.Action().type(), vb::VarType::Integer);
    EXPECT_EQ(g.ButtonMark(), 0);
    EXPECT_TRUE(g.Enabled());
    EXPECT_TRUE(g.Visible());
    EXPECT_TRUE(g.Locked());
    EXPECT_EQ(g.KeyName(), QStringLiteral("grp"));
    EXPECT_EQ(g.captionArray(), QStringList{QStringLiteral("x")});
}

TEST_F(BarModel, LateBindingByDispatchIdAndCreationByProgramId)
{
    vb::ObjectRef o = automation::CreateObject(QString::fromLatin1(kProgId_CButtons));
    auto group = std::dynamic_pointer_cast<CButtons>(o);
    ASSERT_TRUE(group);
    EXPECT_TRUE(std::dynamic_pointer_cast<CBars>(automation::CreateObject(QString::fromLatin1(kClsId_CBars))));

    automation::Args add{vb::Variant(QStringLiteral("k")), vb::Variant(QStringLiteral("标题"))};
    vb::Variant added = group->callMethod(CButtons::kAdd, add);
    auto button = std::dynamic_pointer_cast<CButton>(added.asObject());
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->Action().isMissing()) << "an argument left out stores the marker";

    automation::Args item{vb::Variant(int16_t(1))};
    auto &d = static_cast<automation::Dispatchable &>(*group);
    vb::Variant got = d.invoke(CButtons::kItem, automation::InvokeKind::PropertyGet, item);
    EXPECT_EQ(got.asObject(), button);
    EXPECT_EQ(button->propertyGet(CButton::kCaption).asString(), QStringLiteral("标题"));
    button->propertyLet(CButton::kIndexOrder, vb::Variant(int32_t(5)));
    EXPECT_EQ(button->IndexOrder(), 5);
    EXPECT_EQ(group->propertyGet(CButtons::kFieldCount).asLong(), 1);
}

namespace {

// How the model's work grows with the lists a host hands it: each shape at n
// and 4n in a child process. Keys are found through the containers' index, so
// building n items and asking each by its key costs what n does.
TEST_F(BarModel, KeyedWorkGrowsWithTheItemsOnly)
{
    struct Lists {
        QString keys, captions;
    };
    const auto lists = [](long long n) {
        QStringList keys, captions;
        for (long long i = 0; i < n; ++i) {
            keys << QStringLiteral("键%1").arg(i);
            captions << QStringLiteral("按钮%1").arg(i);
        }
        return Lists{keys.join(QLatin1Char(',')), captions.join(QLatin1Char(','))};
    };
    static volatile int sink = 0;
    struct Shape {
        const char *name;
        std::function<void(const Lists &)> work;
        long long n;  // never scaled: larger lists measure the memory's caches more than the work
    };
    // Each list is built a few times over in the memory the first build took,
    // which the child keeps (the allocator would give it back to the system
    // at each round's end and fault it in again at the next, a cost that
    // small lists never pay): page faults and caches are not what is measured.
    constexpr int kRounds = 40;
    const Shape shapes[] = {
        {"bar model: a group from a list of n keys and captions, each button then asked by its key",
         [](const Lists &l) {
             CButtons group;
             group.CreateButtons(l.keys, l.captions);
             int found = 0;
             for (const QString &k : l.keys.split(QLatin1Char(',')))
                 found += group.Item(vb::Variant(k)) != nullptr;
             sink = found;
         },
         1000},
        {"bar model: n bars with an action string each, added and asked by key and action",
         [](const Lists &l) {
             CBars bars;
             const QStringList keys = l.keys.split(QLatin1Char(','));
             const auto bar = std::make_shared<CBar>();  // the keys are what counts
             for (const QString &k : keys)
                 bars.Add(bar, k, QStringLiteral("打开"));
             int found = 0;
             for (const QString &k : keys)
                 found += bars.Item(vb::Variant(k), QStringLiteral("打开")) != nullptr;
             sink = found;
         },
         500},
    };
    for (const Shape &s : shapes) {
        const qebtest::Growth g = qebtest::measureGrowth(
            s.name,
            qebtest::forkedGrowth<Lists>(lists,
                                         [&s](const Lists &l) {
                                             ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
                                             ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
                                             for (int r = 0; r < kRounds; ++r) {
                                                 s.work(l);
                                                 if (sink != int(l.keys.count(QLatin1Char(',')) + 1)) ::_exit(1);
                                             }
                                         }),
            s.n, qebtest::GrowthOptions{.maxN = s.n});
        EXPECT_TRUE(g.ok) << g.report;
    }
    EXPECT_EQ(messages.transcript().size(), 0u);
}

}  // namespace
