// The bar without a window: lookups and their errors (and their answers
// against a plain search, and their cost as the keys grow), band settings,
// the text table, combo values, shortcuts and the reset of customisations,
// and the shared image list.
#include "platform/toolbar/BarModel.h"
#include "platform/toolbar/ButtonFace.h"
#include "platform/toolbar/ImageList.h"
#include "platform/vb/Error.h"
#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/Growth.h"
#include "LocalizeTable.h"
#include <gtest/gtest.h>
#include <functional>
#include <random>

using namespace toolbar;

namespace {

// Feeds the table row by row; a refused row ends it, as the window's load
// step does. Returns the number of rows taken.
int localize(BarModel &bar, const std::vector<std::pair<int, QString>> &table)
{
    int taken = 0;
    try {
        for (const auto &[id, text] : table) {
            bar.Localize(id, text);
            ++taken;
        }
    } catch (const vb::Error &) {
    }
    return taken;
}

}  // namespace

TEST(ToolbarModel, LookupsAndTheirErrors)
{
    BarModel bar;
    Band &top = bar.bands().Add("BandTop");
    top.tools().Add(1, "ToolPrint");
    top.tools().Add(2, "");
    top.tools().Add(3, "");  // unnamed tools (separators, fixed labels) may repeat
    bar.bands().Add("BandBott");

    EXPECT_EQ(&bar.Bands("bandtop"), &top);  // names compare without case
    EXPECT_EQ(bar.Bands("BandTop").Tools("TOOLPRINT").Id(), 1);
    EXPECT_EQ(top.tools().Count(), 3);

    struct Case {
        const char *what;
        std::function<void()> call;
        int error;
    };
    const Case cases[] = {
        {"missing band", [&] { bar.Bands("BandGrid"); }, vb::err::InvalidCall},
        {"missing tool", [&] { top.Tools("ToolZoom"); }, vb::err::InvalidCall},
        {"unnamed tool by name", [&] { top.Tools(""); }, vb::err::InvalidCall},
        {"band twice", [&] { bar.bands().Add("BANDTOP"); }, vb::err::KeyAlreadyExists},
        {"tool twice", [&] { top.tools().Add(9, "toolprint"); }, vb::err::KeyAlreadyExists},
        {"band without name", [&] { bar.bands().Add(""); }, vb::err::InvalidCall},
        {"docking area 6", [&] { top.setDockingArea(6); }, kInvalidPropertyValue},
        {"docking area -1", [&] { top.setDockingArea(-1); }, kInvalidPropertyValue},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.call), c.error) << c.what;
    // Failed calls changed nothing.
    EXPECT_EQ(bar.bands().Count(), 2);
    EXPECT_EQ(top.tools().Count(), 3);
    EXPECT_EQ(top.DockingArea(), area::Top);
}

// Random adds and lookups of keys that differ in case (in and beyond the
// basic plane, and in letters whose folding is no plain lower case) answer
// as a search of the tools or bands in their order compares them.
TEST(ToolbarModel, KeyedLookupsAnswerAsASearchInOrder)
{
    const QStringList bases = {QStringLiteral("ToolPrint"), QStringLiteral("toolprint"), QStringLiteral("Ärger"),
                               QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("σοφιας"), QStringLiteral("ΣΟΦΙΑΣ"),
                               QStringLiteral("ǅemal"), QStringLiteral("Straße"), QStringLiteral("STRASSE"),
                               QStringLiteral("工具1"), QString::fromUtf8("\xF0\x90\x90\x80x"), QStringLiteral("K"),
                               QStringLiteral("\u212A"), QStringLiteral("ﬁ"), QStringLiteral("FI"), QString()};
    std::mt19937 random(79);
    // A base key in a random case: each character upper, lower or kept.
    const auto variant = [&] {
        const QString base = bases[int(random() % unsigned(bases.size()))];
        QString out;
        for (qsizetype i = 0; i < base.size(); ++i) {
            const qsizetype width = base[i].isHighSurrogate() && i + 1 < base.size() ? 2 : 1;
            const QString c = base.mid(i, width);
            i += width - 1;
            const unsigned pick = random() % 3;
            out += pick == 0 ? c.toUpper() : pick == 1 ? c.toLower() : c;
        }
        return out;
    };
    // The answer a plain search gives: the first of `names` equal to `key`
    // without regard to case, -1 when none (an empty key is never found).
    const auto search = [](const QStringList &names, const QString &key) {
        if (key.isEmpty()) return -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(key, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        BarModel bar;
        Band &band = bar.bands().Add(QStringLiteral("Band"));
        QStringList toolNames{}, bandNames{QStringLiteral("Band")};
        for (int step = 0; step < 400; ++step) {
            const QString key = variant();
            SCOPED_TRACE(key.toStdString());
            switch (random() % 6) {
            case 0: {
                const bool taken = search(toolNames, key) >= 0;
                EXPECT_EQ(errorOf([&] { band.tools().Add(step, key); }), taken ? vb::err::KeyAlreadyExists : 0);
                if (!taken) toolNames << key;
                break;
            }
            case 1: {
                const bool taken = key.isEmpty() || search(bandNames, key) >= 0;
                EXPECT_EQ(errorOf([&] { bar.bands().Add(key); }),
                          key.isEmpty() ? vb::err::InvalidCall : taken ? vb::err::KeyAlreadyExists : 0);
                if (!taken) bandNames << key;
                break;
            }
            case 2:
            case 3: {
                const int at = search(toolNames, key);
                EXPECT_EQ(band.tools().find(key), at < 0 ? nullptr : &band.tools().at(at));
                EXPECT_EQ(errorOf([&] { band.Tools(key); }), at < 0 ? vb::err::InvalidCall : 0);
                break;
            }
            default: {
                const int at = search(bandNames, key);
                EXPECT_EQ(bar.bands().find(key), at < 0 ? nullptr : &bar.bands().at(at));
                EXPECT_EQ(errorOf([&] { bar.Bands(key); }), at < 0 ? vb::err::InvalidCall : 0);
                break;
            }
            }
        }
        // Every tool and band in its place, by position and by its key.
        ASSERT_EQ(band.tools().Count(), toolNames.size());
        for (int i = 0; i < toolNames.size(); ++i) {
            EXPECT_EQ(band.tools().at(i).Name(), toolNames[i]);
            const int at = search(toolNames, toolNames[i].toLower());
            EXPECT_EQ(band.tools().find(toolNames[i].toLower()), at < 0 ? nullptr : &band.tools().at(at));
        }
        ASSERT_EQ(bar.bands().Count(), bandNames.size());
        for (int i = 0; i < bandNames.size(); ++i) {
            EXPECT_EQ(bar.bands().at(i).Name(), bandNames[i]);
            EXPECT_EQ(&bar.Bands(bandNames[i].toLower()), &bar.bands().at(search(bandNames, bandNames[i].toLower())));
        }
    }
}

// Adding n keyed tools to a band, or n bands to a bar, and asking each by
// its key in another case costs what n does: each key was looked for among
// all the band's tools (10,000 tools took 2.2 s, 20,000 9.0 s).
TEST(ToolbarModel, KeyedWorkGrowsWithTheKeysOnly)
{
    struct Keys {
        QStringList keys, asked;
    };
    const auto keys = [](long long n) {
        Keys k;
        for (long long i = 0; i < n; ++i) {
            k.keys << QStringLiteral("Tool%1").arg(i);
            k.asked << QStringLiteral("TOOL%1").arg(i);
        }
        return k;
    };
    // Each bar is built a few times in its child, so that the work at n is
    // long enough to measure while the keys stay near the processor's caches.
    constexpr int kBars = 512;
    struct Shape {
        const char *name;
        std::function<void(const Keys &)> work;
    };
    const Shape shapes[] = {
        {"toolbar: n keyed tools added to a band and each found by its key",
         [](const Keys &k) {
             for (int b = 0; b < kBars; ++b) {
                 BarModel bar;
                 Band &band = bar.bands().Add(QStringLiteral("Band"));
                 for (int i = 0; i < k.keys.size(); ++i) band.tools().Add(i, k.keys[i]);
                 for (int i = 0; i < k.asked.size(); ++i)
                     if (band.Tools(k.asked[i]).Id() != i) ::_exit(1);
             }
         }},
        {"toolbar: n bands added to a bar and each found by its name",
         [](const Keys &k) {
             for (int b = 0; b < kBars; ++b) {
                 BarModel bar;
                 for (const QString &name : k.keys) bar.bands().Add(name);
                 for (int i = 0; i < k.asked.size(); ++i)
                     if (&bar.Bands(k.asked[i]) != &bar.bands().at(i)) ::_exit(1);
             }
         }},
    };
    for (const Shape &s : shapes) {
        const qebtest::Growth g = qebtest::measureGrowth(s.name, qebtest::forkedGrowth<Keys>(keys, s.work), 250,
                                                         qebtest::GrowthOptions{.maxN = 250, .runs = 5});
        EXPECT_TRUE(g.ok) << g.report;
    }
}

TEST(ToolbarModel, DockedBandSettingsAreKept)
{
    BarModel bar;
    Band &b = bar.bands().Add("FmPFile");
    b.setCaption("选择系统模版");
    b.setDockingArea(4);
    b.setDockingOffset(0);
    b.setGrabHandleStyle(7);
    // The docking code ors 2048 into the flags; doing it twice changes nothing.
    b.setFlags(b.Flags() | 2048);
    b.setFlags(b.Flags() | 2048);
    b.setVisible(false);
    Tool &t = b.tools().Add(12345, "FmPFileIWillDockToActiveBarTool_");
    EXPECT_EQ(b.kind(), BandType::Toolbar);
    t.setControlType(ToolType::Form);

    EXPECT_EQ(b.Flags(), 2048);
    EXPECT_EQ(b.GrabHandleStyle(), 7);
    EXPECT_EQ(b.DockingArea(), 4);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.kind(), BandType::DockedForm);  // a band holding a form docks it
    EXPECT_EQ(b.formTool(), &t);

    Band &grid = bar.bands().Add("BandGrid");
    grid.setDockingArea(area::DropDown);
    EXPECT_EQ(grid.kind(), BandType::DropDown);
    // Bands the user shows and hides: not drop-downs, not docked forms.
    Band &top = bar.bands().Add("BandTop");
    Band &bott = bar.bands().Add("BandBott");
    bott.setType(BandType::Status);
    EXPECT_EQ(bar.userBands(), (std::vector<Band *>{&top, &bott}));
}

TEST(ToolbarModel, TextTableStartsEnglishAndTakesTheWindowsTexts)
{
    BarModel bar;
    EXPECT_EQ(bar.texts().text(textid::Customize), "Customize");
    EXPECT_EQ(bar.texts().text(20), "Slide");

    EXPECT_EQ(localize(bar, demo::kLocalizeTable), int(demo::kLocalizeTable.size()));
    EXPECT_EQ(bar.texts().text(19), "展开");  // the second text given for 19 replaces the first
    EXPECT_EQ(bar.texts().text(20), "Slide");  // given no text, 20 keeps its own
    EXPECT_EQ(bar.texts().text(33), "自定义...");
    EXPECT_EQ(bar.texts().text(24), "取消");
    EXPECT_EQ(bar.texts().text(6), "Rename Toolbar");  // ids the table skips keep theirs

    // A second pass leaves the same texts.
    EXPECT_EQ(localize(bar, demo::kLocalizeTable), int(demo::kLocalizeTable.size()));
    EXPECT_EQ(bar.texts().text(19), "展开");
    EXPECT_EQ(bar.texts().text(1), "工具栏(&B)");
}

TEST(ToolbarModel, RefusedIdEndsTheTableAtThatRow)
{
    for (int refused : {-1, 50, 1000}) {
        BarModel bar;
        auto table = demo::kLocalizeTable;
        table.insert(table.begin() + 3, {refused, "x"});  // before 11 "命令(&C)"
        EXPECT_EQ(localize(bar, table), 3) << refused;
        EXPECT_EQ(bar.texts().text(1), "工具栏(&B)");
        EXPECT_EQ(bar.texts().text(11), "&Commands");  // later rows were not given
        EXPECT_EQ(errorOf([&] { (void)bar.texts().text(refused); }), vb::err::InvalidCall);
    }
}

TEST(ToolbarModel, ComboTextAndListIndex)
{
    BarModel bar;
    Tool &zoom = bar.bands().Add("BandTop").tools().Add(1, "ToolZoom");
    zoom.setControlType(ToolType::ComboBox);
    for (const char *item : {"25%", "50%", "75%", "100%", "200%", "400%", "页宽", "整页"})
        zoom.AddItem(item);

    EXPECT_EQ(zoom.ListIndex(), -1);
    zoom.setText("页宽");
    EXPECT_EQ(zoom.ListIndex(), 6);
    zoom.setText("83%");  // code may set a text that is not in the list
    EXPECT_EQ(zoom.Text(), "83%");
    EXPECT_EQ(zoom.ListIndex(), -1);
    zoom.setListIndex(1);
    EXPECT_EQ(zoom.Text(), "50%");
    EXPECT_EQ(errorOf([&] { zoom.setListIndex(8); }), kInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { (void)zoom.List(8); }), kInvalidPropertyArrayIndex);
    EXPECT_EQ(zoom.Text(), "50%");
}

TEST(ToolbarModel, ShortcutsAndResetsRestoreWhatTheWindowBuilt)
{
    BarModel bar;
    Band &top = bar.bands().Add("BandTop");
    Band &bott = bar.bands().Add("BandBott");
    bott.setType(BandType::Status);
    Tool &print = top.tools().Add(1, "ToolPrint");
    Tool &set = top.tools().Add(2, "ToolSet");
    print.setShortcut(QKeySequence("Ctrl+P"));

    bar.rememberBuiltLayout();
    bar.assignShortcut(set, QKeySequence("Ctrl+P"));  // a key fires one command: it moves
    EXPECT_TRUE(print.Shortcut().isEmpty());
    EXPECT_EQ(bar.shortcutOwner(QKeySequence("Ctrl+P")), &set);
    bar.assignShortcut(print, QKeySequence("F5"));
    bott.setVisible(false);
    bar.setLargeIcons(true);
    bar.setShowToolTips(false);
    bar.rememberBuiltLayout();  // only the first call counts

    bar.resetBands();
    EXPECT_TRUE(bott.Visible());
    EXPECT_FALSE(bar.LargeIcons());
    EXPECT_TRUE(bar.ShowToolTips());
    EXPECT_EQ(print.Shortcut(), QKeySequence("F5"));  // shortcuts wait for 全部重置
    bar.resetShortcuts();
    EXPECT_EQ(print.Shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_TRUE(set.Shortcut().isEmpty());
}

TEST(ToolbarModel, ImageListByPositionAndKey)
{
    ImageList list(32, 32);
    QImage red(32, 32, QImage::Format_ARGB32), blue(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    EXPECT_EQ(list.Add(automation::Picture::fromImage(red), "ref"), 1);
    EXPECT_EQ(list.Add(automation::Picture::fromImage(blue)), 2);  // without a key
    EXPECT_EQ(list.ListImages("REF")->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(list.ListImages(2)->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(list.indexOf("ref"), 1);
    EXPECT_EQ(list.indexOf("exit"), 0);

    EXPECT_EQ(errorOf([&] { list.ListImages("exit"); }), kElementNotFound);
    EXPECT_EQ(errorOf([&] { list.ListImages(3); }), kElementNotFound);
    EXPECT_EQ(errorOf([&] { list.ListImages(0); }), kElementNotFound);
    EXPECT_EQ(errorOf([&] { list.Add(automation::Picture::fromImage(red), "Ref"); }), vb::err::KeyAlreadyExists);
    EXPECT_EQ(errorOf([&] { list.Add(std::make_shared<automation::Picture>()); }), automation::kInvalidPicture);
    EXPECT_EQ(list.Count(), 2);
}

TEST(ToolbarModel, ButtonFaceStyleAndTip)
{
    EXPECT_EQ(buttonStyle(true, true), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(buttonStyle(false, true), Qt::ToolButtonIconOnly);
    EXPECT_EQ(buttonStyle(true, false), Qt::ToolButtonTextOnly);
    EXPECT_EQ(buttonStyle(false, false), Qt::ToolButtonTextOnly);  // nothing else to show

    ButtonFace face;
    face.toolTip = "打印";
    face.shortcut = QKeySequence("Ctrl+P");
    EXPECT_EQ(shownToolTip(face), "打印");
    face.shortcutInToolTip = true;
    EXPECT_EQ(shownToolTip(face), "打印 (Ctrl+P)");
}
