// The stock level bar: its layout and reload arithmetic as tables, then the
// real widget under the offscreen platform at the lower limit, the upper
// limit, above it and below zero, its property bag and its late binding.
#include "controls/value_bar/QEBVBar.h"
#include "controls/value_bar/Registration.h"
#include "controls/value_bar/VBarRules.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

using valuebar::kHigh;
using valuebar::kLow;
using valuebar::kNormal;

// The layout at the design size, shared by the tests of the rules: a 515 by 3795 frame, limit
// lines at 379.5 and 3415.5.
const valuebar::Layout kDesign = valuebar::layout(2145, 4005);

// Records each notified property name in order, so tests can check which lets reported and in what
// sequence.
struct Site : automation::ControlSite {
    automation::AmbientProperties ambient() const override { return {}; }
    void propertyChanged(const QString &name) override { notices << name; }
    QStringList notices;
};

}  // namespace

TEST(VBarRules, LayoutOfTheNewControl)
{
    EXPECT_EQ(kDesign.controlWidth, 2145);
    // 2145 − 930 − 700 = 515.
    EXPECT_EQ(kDesign.frameWidth, 515);
    // 4005 − 2 × 105 = 3795.
    EXPECT_EQ(kDesign.frameHeight, 3795);
    EXPECT_DOUBLE_EQ(kDesign.maxY, 379.5);
    EXPECT_DOUBLE_EQ(kDesign.minY, 3415.5);
    // 379.5 + 105 − 60 = 424.5.
    EXPECT_DOUBLE_EQ(kDesign.upperCaptionTop, 424.5);
    EXPECT_DOUBLE_EQ(kDesign.lowerCaptionTop, 3460.5);
    EXPECT_DOUBLE_EQ(kDesign.valueLabelsLeft, 1545);
    EXPECT_DOUBLE_EQ(kDesign.realLabelTop, 2002.5);

    // A width of 800 is raised to 1000. Then 1000 − 930 − 700 is negative, so the frame takes its
    // floor of 150, and a height of 100 leaves 100 − 210, which gives the floor of 200.
    const valuebar::Layout narrow = valuebar::layout(800, 100);
    EXPECT_EQ(narrow.controlWidth, 1000);
    EXPECT_EQ(narrow.frameWidth, 150);
    EXPECT_EQ(narrow.frameHeight, 200);
}

TEST(VBarRules, ReloadAtTheDesignSize)
{
    struct Row {
        const char *name;
        double mx, mn, real;
        int16_t format;
        bool shown;
        int16_t image;
        int32_t top, height;
        const char *captions;  // max / real / min
    };
    // Worked case, between the limits: the top percent is Int(3415.5 / 3036 × 100) = 112 and the
    // bottom percent is Int(−12.5) = −13. p = 50, d = CLng(3415.5 − 1518) = CLng(1897.5) = 1898, e
    // = 3795 − 1898 = 1897.
    const Row rows[] = {
        {"between the limits", 110, 10, 60, 3, true, kNormal, 1898, 1897, "110/60/10"},
        {"at the upper limit", 110, 10, 110, 3, true, kHigh, 380, 3415, "110/110/10"},
        // Held at the top percentage (112): just under the frame's top edge.
        {"far above the upper limit", 110, 10, 1000, 3, true, kHigh, 15, 3780, "110/1000/10"},
        // A percentage beyond 16 bits cannot be worked out and stays 0.
        {"beyond the percentage range", 110, 10, 100000, 3, true, kHigh, 3416, 379, "110/100000/10"},
        {"at the lower limit", 110, 10, 10, 3, true, kLow, 3415, 380, "110/10/10"},
        {"below the lower limit", 110, 10, 5, 3, true, kLow, 3605, 190, "110/5/10"},
        // Dividing by a lower limit of 0 leaves the bar empty.
        {"zero against zero", 100, 0, 0, 3, true, kLow, 3795, 0, "100/0/0"},
        {"negative lower limit taken as 0", 100, -10, 0, 3, true, kLow, 3795, 0, "100/0/0"},
        // Loaded as stored: the height comes out negative.
        {"below zero", 110, 10, -5, 3, true, kLow, 3985, -190, "110/-5/10"},
        // p = Int(2.2 / 110 * 100) = 2: d = round(3415.5 - 3036 * 2 / 100).
        {"halves to even", 110, 0, 2.25, 1, true, kNormal, 3355, 440, "110/2.2/0"},
        {"three decimals", 110, 0, 2.25, 3, true, kNormal, 3355, 440, "110/2.25/0"},
        {"a negative decimal count reads 0", 110, 10, 60, -1, true, kLow, 3795, 0, "110/0/10"},
        {"crossed limits", 10, 110, 60, 3, false, kLow, 0, 0, "//"},
        {"limits closer than 0.1", 10.05, 10, 10, 3, false, kLow, 0, 0, "//"},
        // Limits that a Single holds only nearly read as they were set.
        {"limits of a Single", double(10.3f), double(0.1f), 5.7, 3, true, kNormal, 1776, 2019, "10.3/5.7/0.1"},
    };
    // At the lower limit, v ≤ mn: e = CLng(379.5 / 10 × 10) = 380 and d = 3415. For a negative
    // decimal count v stays 0, so e = 0 and d = 3795.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const valuebar::Reading r = valuebar::reload(row.mx, row.mn, row.real, row.format, kDesign);
        EXPECT_EQ(r.shown, row.shown);
        // Captions are compared for every row; a row that shows nothing must give "//".
        EXPECT_EQ(r.maxCaption + "/" + r.realCaption + "/" + r.minCaption, QString::fromUtf8(row.captions));
        // Only rows that show something have an image, colour and geometry to check.
        if (!row.shown)
            continue;
        EXPECT_EQ(r.image, row.image);
        // Each image index has exactly one label colour, so the expected colour follows from the
        // image.
        EXPECT_EQ(r.color, row.image == kLow ? valuebar::kLowColor
                           : row.image == kHigh ? valuebar::kHighColor
                                                : valuebar::kNormalColor);
        EXPECT_EQ(r.top, row.top);
        EXPECT_EQ(r.height, row.height);
    }
}

class VBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The site is attached before InitProperties, and notices are cleared afterwards, so only
        // the test's own lets are counted.
        bar.setSite(&site);
        bar.InitProperties();
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        site.notices.clear();
    }
    // Members are destroyed in reverse order, so site goes before bar; detaching it first keeps
    // the bar from holding a site that no longer exists.
    void TearDown() override { bar.setSite(nullptr); }

    // The order of the lets does not matter, because nothing draws until Reloadbar.
    void load(float mn, float mx, float real)
    {
        bar.setMinValue(mn);
        bar.setMaxValue(mx);
        bar.setRealValue(real);
        bar.Reloadbar();
    }
    // The one image shown.
    int16_t shown() const
    {
        // Stays −1 when no image is visible, as after crossed limits.
        int16_t k = -1;
        for (int16_t i = 0; i < 3; ++i)
            if (bar.barImage(i)->isVisibleTo(&bar)) {
                EXPECT_EQ(k, -1) << "only one image shows";
                k = i;
            }
        return k;
    }

    QEBVBar bar;
    Site site;
};

// InitProperties lays the bar out but does not reload it, so the "#" captions and all three design
// images are still showing.
TEST_F(VBar, ANewBarShowsHashesAndItsDesignImages)
{
    EXPECT_EQ(forms::twipsWidth(&bar), 2145);
    EXPECT_EQ(forms::twipsHeight(&bar), 4005);
    EXPECT_EQ(bar.maxLabel()->Caption(), QStringLiteral("#"));
    EXPECT_EQ(bar.valueLabel()->Caption(), QStringLiteral("#"));
    for (int16_t i = 0; i < 3; ++i)
        EXPECT_TRUE(bar.barImage(i)->isVisibleTo(&bar));
    EXPECT_EQ(forms::twipsWidth(bar.frame()), 515);
    EXPECT_EQ(forms::twipsHeight(bar.frame()), 3795);
    EXPECT_EQ(bar.FormatValue(), 3);
}

TEST_F(VBar, AtTheLowerLimitTheUpperLimitAboveItAndBelowZero)
{
    load(10, 110, 10);
    EXPECT_EQ(shown(), kLow);
    EXPECT_EQ(forms::twipsTop(bar.barImage(kLow)), 3415);
    EXPECT_EQ(forms::twipsHeight(bar.barImage(kLow)), 380);
    EXPECT_EQ(bar.valueLabel()->ForeColor(), valuebar::kLowColor);
    EXPECT_EQ(bar.minLabel()->Caption(), QStringLiteral("10"));

    load(10, 110, 110);
    EXPECT_EQ(shown(), kHigh);
    EXPECT_EQ(forms::twipsTop(bar.barImage(kHigh)), 380);
    EXPECT_EQ(bar.valueLabel()->ForeColor(), valuebar::kHighColor);

    load(10, 110, 5000);
    EXPECT_EQ(shown(), kHigh);
    EXPECT_EQ(forms::twipsTop(bar.barImage(kHigh)), 15);
    EXPECT_EQ(bar.valueLabel()->Caption(), QStringLiteral("5000"));

    load(10, 110, 60);
    EXPECT_EQ(shown(), kNormal);
    EXPECT_EQ(forms::twipsTop(bar.barImage(kNormal)), 1898);
    EXPECT_EQ(forms::twipsHeight(bar.barImage(kNormal)), 1897);
    EXPECT_EQ(bar.valueLabel()->ForeColor(), valuebar::kNormalColor);

    // Below zero: the let keeps 0, an empty red bar at the bottom.
    load(0, 100, -5);
    // kept turned −5 into 0, so the bar is empty at the frame's bottom: 3795, with height 0.
    EXPECT_FLOAT_EQ(bar.RealValue(), 0);
    EXPECT_EQ(shown(), kLow);
    EXPECT_EQ(forms::twipsTop(bar.barImage(kLow)), 3795);
    EXPECT_EQ(forms::twipsHeight(bar.barImage(kLow)), 0);
    // The captions "100", "0" and "0" joined together.
    EXPECT_EQ(bar.maxLabel()->Caption() + bar.valueLabel()->Caption() + bar.minLabel()->Caption(),
              QStringLiteral("10000"));

    // Saved under QEB_TEST_HOME, or under the current folder when that is unset, for looking at by
    // eye.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("QEBVBar.png");
    load(10, 110, 60);
    EXPECT_TRUE(bar.grab().toImage().save(out));

    // Limits a Single holds only nearly show as set.
    load(0.1f, 10.3f, 5.7f);
    EXPECT_EQ(bar.maxLabel()->Caption() + "/" + bar.minLabel()->Caption(), QStringLiteral("10.3/0.1"));
    EXPECT_TRUE(bar.grab().toImage().save(QString(out).replace(".png", "-single-limits.png")));

    // Crossed limits: no labels, no bar.
    load(110, 10, 60);
    EXPECT_EQ(shown(), -1);
    EXPECT_EQ(bar.maxLabel()->Caption(), QString());
}

TEST_F(VBar, LetsKeepValuesAtZeroOrAboveAndDoNotRedraw)
{
    bar.setMaxValue(-5);
    EXPECT_FLOAT_EQ(bar.MaxValue(), 0);
    // A string let through the dispatch id goes through keptVariant and leaves 0.
    bar.propertyLet(QEBVBar::kMinValue, vb::Variant(QStringLiteral("abc")));
    EXPECT_FLOAT_EQ(bar.MinValue(), 0);
    bar.propertyLet(QEBVBar::kRealValue, vb::Variant(12.5));
    EXPECT_FLOAT_EQ(bar.RealValue(), 12.5f);
    // One notice per let, in the order the lets ran.
    EXPECT_EQ(site.notices, (QStringList{"MaxValue", "MinValue", "RealValue"}));
    EXPECT_EQ(bar.valueLabel()->Caption(), QStringLiteral("#")) << "only Reloadbar redraws";
    bar.callMethod(QEBVBar::kReloadbar);
    // |0 − 0| < 0.1, so the reload shows nothing and the labels end up empty.
    EXPECT_EQ(bar.valueLabel()->Caption(), QString()) << "limits 0 and 0: an empty gauge";
}

TEST_F(VBar, ALetThatIsNoNumberKeepsZero)
{
    // A host's 0 / 0 would otherwise fail every comparison of the reload, and
    // its 1 / 0 would make the reload fail on the caption.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        // Loaded first so that both values are non-zero, proving that the bad let resets them to
        // 0.
        load(0, 100, 50);
        bar.setMaxValue(bad);
        bar.setRealValue(bad);
        EXPECT_FLOAT_EQ(bar.MaxValue(), 0);
        EXPECT_FLOAT_EQ(bar.RealValue(), 0);
        // Puts the limits back so the reload shows, with the quantity still at 0.
        bar.setMaxValue(100);
        EXPECT_NO_THROW(bar.Reloadbar());
        EXPECT_EQ(bar.valueLabel()->Caption(), QStringLiteral("0"));
    }
}

TEST(VBarLayout, NeverNarrowerThan1000Twips)
{
    QWidget form;
    auto *placed = new QEBVBar(&form);
    placed->InitProperties();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Layout queues the widening to 1000; processEvents runs that queued call.
    forms::setTwipsWidth(placed, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms::twipsWidth(placed), 1000);
    // 1000 − 930 − 700 is below 150, so the frame takes the floor.
    EXPECT_EQ(forms::twipsWidth(placed->frame()), 150);
}

TEST(VBarBag, DefaultsAreNotStoredAndValuesComeBackAsStored)
{
    QEBVBar a;
    a.InitProperties();
    automation::PropertyBag plain;
    // The field starts at 1 but the bag default is 0, so the bar must be set to 0 for its bag to
    // stay empty.
    a.setAppearance(0);
    a.WriteProperties(plain);
    EXPECT_TRUE(plain.isEmpty());

    a.setBackColor(automation::OleColor(0x80000005));
    a.setMaxValue(110);
    a.setRealValue(2.25f);
    a.setFormatValue(1);
    automation::PropertyBag bag;
    a.WriteProperties(bag);
    QStringList keys;
    for (const auto &e : bag.entries())
        keys << e.key;
    // MinValue is still 0, its default, so it is left out; the keys follow WriteProperties' order.
    EXPECT_EQ(keys, (QStringList{"MaxValue", "RealValue", "FormatValue", "BackColor"}));

    // A negative lower limit read from the bag is kept as stored.
    bag.WriteProperty(QStringLiteral("MinValue"), vb::Variant(-10.0f));
    QEBVBar b;
    // A round trip through JSON, as a saved form would make.
    automation::PropertyBag stored = automation::PropertyBag::fromJson(bag.toJson());
    b.ReadProperties(stored);
    EXPECT_EQ(b.BackColor(), automation::OleColor(0x80000005));
    EXPECT_FLOAT_EQ(b.MaxValue(), 110);
    EXPECT_FLOAT_EQ(b.MinValue(), -10);
    EXPECT_EQ(b.FormatValue(), 1);
    b.Reloadbar();
    // 2.25 rounded to 1 decimal, halves to even, gives 2.2.
    EXPECT_EQ(b.valueLabel()->Caption(), QStringLiteral("2.2"));
    // MinValue keeps −10, but reload takes a negative lower limit as 0 for its caption.
    EXPECT_EQ(b.minLabel()->Caption(), QStringLiteral("0"));
}

TEST(VBarRegistry, CreatedByProgramId)
{
    auto b = std::dynamic_pointer_cast<QEBVBar>(automation::CreateObject(QString::fromLatin1(valuebar::kProgId)));
    ASSERT_TRUE(b);
    // A lowercase name still finds Reloadbar's id.
    EXPECT_EQ(b->dispIdOf(QStringLiteral("reloadbar")), QEBVBar::kReloadbar);
    EXPECT_EQ(b->dispIdOf(QStringLiteral("FormatValue")), QEBVBar::kFormatValue);
}
