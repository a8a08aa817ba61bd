// The title banner docked on a real form: its layouts for each height and
// shadow kind, alignment, the caption stored twice in its property bag, the
// button of the bar library as its text source, and host binding.
#include "platform/vb/testing/TestSupport.h"
#include "controls/bar_model/CButtons.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "controls/title_banner/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Form.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/vb/Error.h"
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a square picture of one colour, size pixels on a side; later tests read pixel (0, 0) to
// tell which picture came back.
automation::PictureRef solid(const QColor &c, int size = 16)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(c);
    return automation::Picture::fromImage(img);
}

// Keeps the bag's keys in write order with duplicates, so a test can see that Caption appears
// twice and where each copy sits.
QStringList keysOf(const automation::PropertyBag &bag)
{
    QStringList keys;
    for (const auto &e : bag.entries())
        keys << e.key;
    return keys;
}

// Hosts one banner on a shown form and docks it along the top, so the banner's width follows the
// form; every expected offset below assumes a width of 6000 twips.
class Banner : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<forms::Form>(QStringLiteral("F_Host"));
        form->Move(0, 0, 6000, 3000);
        // The banner gets no parent here: once host places it, the form owns it, so the fixture
        // never deletes it and destroying the form frees it.
        banner = new QEBMenuInfo;
        hosted = form->host(QStringLiteral("HeadMenuInfo"), banner, QString::fromLatin1(QEBMenuInfo::kTypeName));
        // Docked at the top, full width, as the hosts do it.
        hosted->propertyLet(automation::extender::Align, vb::Variant(int16_t(1)));
        form->show();
        // Layout, grabbing and mouse clicks need a mapped window, so the test stops here if the
        // form is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    int32_t W() const { return forms::twipsWidth(banner); }

    std::unique_ptr<forms::Form> form;
    QEBMenuInfo *banner = nullptr;
    forms::HostedControl *hosted = nullptr;
};

}  // namespace

// A case gives the expected sizes and positions in twips for one height type; an iconSize of -1
// means the left picture has height 0 and its width is not checked. For example, Height300 gives a
// 400-twip banner with a 240-twip picture at top 70, the text at top 60 in 12 points, and a
// 400-twip background.
TEST_F(Banner, LayoutForEachHeightType)
{
    ASSERT_EQ(W(), 6000);
    struct Case {
        int32_t type;
        int32_t iconSize, iconTop, textTop;
        double points;
        int32_t backHeight, bannerHeight;
        bool shown;
    };
    const Case cases[] = {
        {QEBMenuInfo::Height300, 240, 70, 60, 12, 400, 400, true},
        {QEBMenuInfo::Height600, 480, 75, 120, 18, 615, 615, true},
        {QEBMenuInfo::Height0, -1, 0, 0, 18, 0, 15, false},
        {2, -1, 0, 0, 18, 0, 15, false},  // undeclared: as Height0
    };
    for (const Case &c : cases) {
        // The cast lets the undeclared value 2 through; it lays out like Height0, as a 15-twip
        // strip with all three elements hidden.
        banner->setHeightType(QEBMenuInfo::HeightT(c.type));
        SCOPED_TRACE(c.type);
        EXPECT_EQ(forms::twipsHeight(banner), c.bannerHeight);
        // Hidden heights give the picture height 0, so a negative iconSize stands for 0 here.
        EXPECT_EQ(banner->Img_left->Height(), c.iconSize < 0 ? 0 : c.iconSize);
        if (c.iconSize >= 0) {
            EXPECT_EQ(banner->Img_left->Width(), c.iconSize);
        }
        EXPECT_EQ(banner->Img_left->Top(), c.iconTop);
        EXPECT_EQ(banner->Lb_right->Top(), c.textTop);
        EXPECT_DOUBLE_EQ(banner->Font()->Size(), c.points);
        EXPECT_EQ(banner->Lb_back->Height(), c.backHeight);
        EXPECT_EQ(banner->Lb_back->Width(), 6000);
        EXPECT_EQ(banner->Img_left->Visible(), c.shown);
        EXPECT_EQ(banner->Lb_right->Visible(), c.shown);
        EXPECT_EQ(banner->Lb_back->Visible(), c.shown);
    }
    // Resizing by the container lays out again: the background follows.
    form->setWidth(4500);
    // A container resize reaches resizeEvent, which lays the banner out again, so the background
    // stretches to the new width of 4500.
    EXPECT_EQ(W(), 4500);
    EXPECT_EQ(banner->Lb_back->Width(), 4500);
}

// Each shadow kind puts the shadow 45 twips off the text along both axes, below or above and right
// or left, and always with the same caption as the text.
TEST_F(Banner, ShadowForEachKindAndAgainstTheHiddenText)
{
    banner->setCaption(QStringLiteral("负库存商品一览表"));
    banner->setHeightType(QEBMenuInfo::Height600);
    // T and L are read after the Height600 layout, so every shadow offset is measured from the
    // text as placed there.
    const int32_t T = banner->Lb_right->Top();
    const int32_t L = banner->Lb_right->Left();
    struct Case {
        int32_t type;
        int32_t dy, dx;
    };
    const Case cases[] = {{1, 45, 45}, {2, 45, -45}, {3, -45, 45}, {4, -45, -45}};
    for (const Case &c : cases) {
        banner->setShadowType(QEBMenuInfo::QEBShadowType(c.type));
        EXPECT_TRUE(banner->LB_Shadow->Visible()) << c.type;
        EXPECT_EQ(banner->LB_Shadow->Top(), T + c.dy) << c.type;
        EXPECT_EQ(banner->LB_Shadow->Left(), L + c.dx) << c.type;
        EXPECT_EQ(banner->LB_Shadow->Caption(), banner->Lb_right->Caption());
    }
    // Another value leaves the shadow where and as it was.
    banner->setShadowType(QEBMenuInfo::QEBShadowType(-1));
    EXPECT_TRUE(banner->LB_Shadow->Visible());
    EXPECT_EQ(banner->LB_Shadow->Top(), T - 45);
    banner->setShadowType(QEBMenuInfo::TNoneShadow);
    EXPECT_FALSE(banner->LB_Shadow->Visible());

    // A 15-twip strip: the text is hidden at top 0, the shadow still shows.
    banner->setShadowType(QEBMenuInfo::TBottAndRight);
    // At Height0 the text sits hidden at top 0, yet the shadow stays visible and is placed from
    // that top: 0 + 45 = 45, or 0 - 45 = -45 for TTopAndLeft.
    banner->setHeightType(QEBMenuInfo::Height0);
    EXPECT_FALSE(banner->Lb_right->Visible());
    EXPECT_TRUE(banner->LB_Shadow->Visible());
    EXPECT_EQ(banner->LB_Shadow->Top(), 45);
    banner->setShadowType(QEBMenuInfo::TTopAndLeft);
    EXPECT_EQ(banner->LB_Shadow->Top(), -45);
}

// Alignment keeps a 300-twip margin on the aligned side. With a 6000-twip banner and a text w
// wide, right alignment puts the text at 6000 - w - 300 and centring puts it at 3000 - w / 2,
// within half a twip for rounding.
TEST_F(Banner, TextAndPictureAlignment)
{
    banner->setHeightType(QEBMenuInfo::Height300);
    banner->setCaption(QStringLiteral("属性设置"));
    // The width is read after the caption is set, because the label takes the width of its text.
    const int32_t w = banner->Lb_right->Width();
    banner->setTextAlign(QEBMenuInfo::kAlignLeft);
    EXPECT_EQ(banner->Lb_right->Left(), 300);
    banner->setTextAlign(QEBMenuInfo::kAlignRight);
    EXPECT_EQ(banner->Lb_right->Left(), 6000 - w - 300);
    banner->setTextAlign(QEBMenuInfo::kAlignCenter);
    EXPECT_NEAR(banner->Lb_right->Left(), 3000 - w / 2.0, 0.5);
    // 9 matches none of the three alignments, so the text stays where centring put it.
    banner->setTextAlign(9);
    EXPECT_NEAR(banner->Lb_right->Left(), 3000 - w / 2.0, 0.5) << "another value: unchanged";

    banner->setPictureAlign(QEBMenuInfo::kAlignRight);
    // At Height300 the picture is 240 twips wide: right gives 6000 - 240 - 300 = 5460 and centre
    // gives 3000 - 120 = 2880.
    EXPECT_EQ(banner->Img_left->Left(), 6000 - 240 - 300);
    banner->setPictureAlign(QEBMenuInfo::kAlignCenter);
    EXPECT_EQ(banner->Img_left->Left(), 3000 - 120);
    banner->setPictureAlign(QEBMenuInfo::kAlignLeft);
    EXPECT_EQ(banner->Img_left->Left(), 300);

    // A text wider than the banner, aligned right, starts left of its edge.
    banner->setTextAlign(QEBMenuInfo::kAlignRight);
    // Forty wide characters are wider than the banner; right alignment is not clamped, so the left
    // edge goes below 0.
    banner->setCaption(QString(40, QChar(0x5BBD)));
    EXPECT_LT(banner->Lb_right->Left(), 0);
}

// A new font widens the label but moves neither the text nor the shadow, and the shadow keeps its
// 12-point font. Aligning again moves only the text. Reading Caption then puts the shadow back 45
// twips from the text and gives it the 24-point font.
TEST_F(Banner, FontWaitsForTheNextAlignmentAndCaptionReadMovesTheShadow)
{
    banner->setHeightType(QEBMenuInfo::Height300);
    banner->setCaption(QStringLiteral("标题"));
    banner->setShadowType(QEBMenuInfo::TBottAndRight);
    const int32_t left = banner->Lb_right->Left();
    const int32_t narrow = banner->Lb_right->Width();

    banner->setFont(std::make_shared<automation::Font>(QStringLiteral("宋体"), 24, true));
    EXPECT_GT(banner->Lb_right->Width(), narrow);
    EXPECT_EQ(banner->Lb_right->Left(), left) << "a new font does not re-place the text";
    EXPECT_DOUBLE_EQ(banner->LB_Shadow->Font()->Size(), 12) << "nor reach the shadow";

    banner->setTextAlign(QEBMenuInfo::kAlignRight);
    EXPECT_EQ(banner->Lb_right->Left(), 6000 - banner->Lb_right->Width() - 300);
    EXPECT_EQ(banner->LB_Shadow->Left(), left + 45) << "aligning the text leaves the shadow";

    EXPECT_EQ(banner->Caption(), QStringLiteral("标题"));
    EXPECT_EQ(banner->LB_Shadow->Left(), banner->Lb_right->Left() + 45);
    EXPECT_DOUBLE_EQ(banner->LB_Shadow->Font()->Size(), 24);

    // Refresh repaints nothing, so two grabs of the banner are equal pixel for pixel.
    const QImage before = banner->grab().toImage();
    banner->Refresh();
    EXPECT_EQ(banner->grab().toImage(), before);
}

// A null font is ignored, so the title keeps its copy of the 15-point font.
TEST_F(Banner, NoFontLeavesTheFontAsItIs)
{
    banner->setFont(std::make_shared<automation::Font>(QStringLiteral("黑体"), 15));
    banner->setFont(nullptr);
    ASSERT_TRUE(banner->Font());
    EXPECT_EQ(banner->Font()->Name(), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(banner->Font()->Size(), 15);
}

TEST_F(Banner, TextFromABarLibraryButton)
{
    // Without a stored button QEBReload raises ObjectVariableNotSet, error 91.
    EXPECT_EQ(errorOf([&] { banner->QEBReload(); }), vb::err::ObjectVariableNotSet);
    qebBarlib::CButtons group;
    // Keys and captions are comma-separated lists matched by position, so the key money picks the
    // second caption.
    group.CreateButtons(QStringLiteral("stock,money"), QStringLiteral("库存,资金"));
    banner->setShadowType(QEBMenuInfo::TBottAndLeft);
    banner->setButton(group.Item(vb::Variant(QStringLiteral("money"))));
    banner->QEBReload();
    EXPECT_EQ(banner->Caption(), QStringLiteral("资金"));
    EXPECT_EQ(banner->LB_Shadow->Caption(), QStringLiteral("资金"));
    // After the reload the text is right-aligned, 300 twips from the right edge.
    EXPECT_EQ(banner->Lb_right->Left(), 6000 - banner->Lb_right->Width() - 300);

    // Late bound, as a host holding a button object would set it.
    auto other = group.Item(vb::Variant(int16_t(1)));
    hosted->propertySet(QEBMenuInfo::kButton, vb::Variant(vb::ObjectRef(other)));
    hosted->callMethod(QEBMenuInfo::kQEBReload);
    EXPECT_EQ(banner->Caption(), QStringLiteral("库存"));
    // Setting an object that is no bar-library button, here a font, through the dispatch
    // identifier raises TypeMismatch.
    EXPECT_EQ(errorOf([&] { hosted->propertySet(QEBMenuInfo::kButton, vb::Variant(vb::ObjectRef(banner->Font()))); }),
              vb::err::TypeMismatch);
}

TEST_F(Banner, HostSetsItLateBoundLikeTheNegativeStockWindow)
{
    // The host sets everything through dispatch identifiers. Height type 1 is Height300, so the
    // banner becomes 400 twips high; the picture is set by reference and comes back as the same
    // object, and each change marks the host dirty.
    hosted->propertyLet(QEBMenuInfo::kHeightType, vb::Variant(int32_t(1)));
    hosted->propertyLet(QEBMenuInfo::kCaption, vb::Variant(QStringLiteral("负库存商品")));
    hosted->propertyLet(QEBMenuInfo::kShadowType, vb::Variant(int32_t(1)));
    const auto icon = solid(Qt::red);
    hosted->propertySet(QEBMenuInfo::kPicture, vb::Variant(vb::ObjectRef(icon)));
    EXPECT_EQ(forms::twipsHeight(banner), 400);
    EXPECT_EQ(hosted->propertyGet(QEBMenuInfo::kCaption).asString(), QStringLiteral("负库存商品"));
    EXPECT_EQ(banner->Picture(), icon) << "the same picture object";
    EXPECT_TRUE(banner->LB_Shadow->Visible());
    EXPECT_TRUE(hosted->isDirty());
    EXPECT_EQ(banner->typeInfo().typeName(), QStringLiteral("QEBMenuInfo"));
    EXPECT_STREQ(banner->metaObject()->className(), "QEBMenuInfo");
    // The program identifier creates a QEBMenuInfo through the class registry.
    EXPECT_TRUE(std::dynamic_pointer_cast<QEBMenuInfo>(automation::CreateObject(QString::fromLatin1(menuinfo::kProgId))));
}

// QEBMouseUp fires once for a click on the background, both as a Qt signal and as the late-bound
// event the host advised; clicks on the text or on the left picture raise neither.
TEST_F(Banner, MouseUpOnlyOverTheBackground)
{
    banner->setHeightType(QEBMenuInfo::Height600);
    banner->setPictureAlign(QEBMenuInfo::kAlignLeft);
    QSignalSpy ups(banner, &QEBMenuInfo::QEBMouseUp);
    int late = 0;
    hosted->advise(QEBMenuInfo::kEventQEBMouseUp, [&](automation::Args &) { ++late; });
    // Between the left picture (ends at 780 twips, 52 px) and the text.
    QTest::mouseClick(banner->Lb_back, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(ups.count(), 1);
    EXPECT_EQ(late, 1);
    QTest::mouseClick(banner->Lb_right, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(banner->Img_left, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ups.count(), 1);
}

// Caption is written twice with different defaults: the first copy is left out when it equals
// "Label1", the second when it is empty. So "Label1" and "" each give one entry, any other text
// gives two, and every case reads back the same text. Button is never written.
TEST(BannerBag, CaptionIsStoredTwiceWithTwoDefaults)
{
    struct Case {
        const char *text;
        int entries;
    };
    const Case cases[] = {{"Label1", 1}, {"", 1}, {"帐目修复", 2}};
    for (const Case &c : cases) {
        QEBMenuInfo b;
        b.InitProperties();
        b.setCaption(QString::fromUtf8(c.text));
        automation::PropertyBag bag;
        b.WriteProperties(bag);
        EXPECT_EQ(bag.count(QStringLiteral("Caption")), c.entries) << c.text;
        EXPECT_FALSE(bag.contains(QStringLiteral("Button")));
        QEBMenuInfo back;
        back.ReadProperties(bag);
        EXPECT_EQ(back.Caption(), QString::fromUtf8(c.text)) << c.text;
    }
    // The first write leaves out "Label1", the second the empty text.
    QEBMenuInfo b;
    b.setCaption(QStringLiteral("Label1"));
    automation::PropertyBag bag;
    b.WriteProperties(bag);
    const QStringList keys = keysOf(bag);
    // With the first copy left out, the only Caption entry is the second one, written right after
    // ForeColor.
    EXPECT_EQ(keys.indexOf(QStringLiteral("Caption")), keys.indexOf(QStringLiteral("ForeColor")) + 1);

    // From an empty bag the title is empty, TextAlign is 1 (right) and BackColor keeps its
    // default.
    QEBMenuInfo none;
    automation::PropertyBag empty;
    none.ReadProperties(empty);
    EXPECT_EQ(none.Caption(), QString()) << "a bag without the key gives an empty title";
    EXPECT_EQ(none.TextAlign(), 1);
    EXPECT_EQ(none.BackColor(), automation::OleColor(0x8000000C));
}

// With only a few values changed from their defaults, the bag holds just seven entries in write
// order, HeightType among them as a Long. The second bag holds every property, goes through JSON
// and back, and is read into a fresh banner.
TEST(BannerBag, RoundTripOfTheRepairWindowsBanner)
{
    QEBMenuInfo b;
    b.InitProperties();
    b.setBorderStyle(1);
    b.setCaption(QStringLiteral("澄屿8800LX 帐目修复工具"));
    b.setForeColor(automation::OleColor(0x8000000E));
    b.setPicture(solid(Qt::blue));
    b.setHeightType(QEBMenuInfo::Height300);
    automation::PropertyBag bag;
    b.WriteProperties(bag);
    EXPECT_EQ(keysOf(bag), (QStringList{"BorderStyle", "Caption", "Font", "ForeColor", "Caption", "Picture",
                                        "HeightType"}));
    // Entry 6 is HeightType, written as a Long and not as a 16-bit integer.
    EXPECT_EQ(bag.entries().at(6).value.type(), vb::VarType::Long);

    b.setShadowType(QEBMenuInfo::TTopAndRight);
    b.setShadowColor(0x00FF00);
    b.setTextAlign(2);
    b.setPictureAlign(1);
    b.setBackColor(0x123456);
    b.setBackPicture(solid(Qt::green));
    automation::PropertyBag full;
    b.WriteProperties(full);
    EXPECT_EQ(full.ReadProperty(QStringLiteral("ShadowType")).type(), vb::VarType::Long);

    QEBMenuInfo c;
    automation::PropertyBag stored = automation::PropertyBag::fromJson(full.toJson());
    c.ReadProperties(stored);
    // ReadProperties stores values without laying out, so the shadow stays hidden until Caption is
    // read below.
    EXPECT_FALSE(c.LB_Shadow->Visible()) << "reading lays nothing out";
    EXPECT_EQ(c.BorderStyle(), 1);
    EXPECT_EQ(c.Caption(), QStringLiteral("澄屿8800LX 帐目修复工具"));
    EXPECT_EQ(c.ForeColor(), automation::OleColor(0x8000000E));
    EXPECT_EQ(c.HeightType(), QEBMenuInfo::Height300);
    EXPECT_EQ(c.ShadowType(), QEBMenuInfo::TTopAndRight);
    EXPECT_EQ(c.ShadowColor(), 0x00FF00);
    EXPECT_EQ(c.TextAlign(), 2);
    EXPECT_EQ(c.PictureAlign(), 1);
    EXPECT_EQ(c.BackColor(), 0x123456);
    // The font was never changed, so it keeps the 12-point default.
    EXPECT_DOUBLE_EQ(c.Font()->Size(), 12);
    ASSERT_TRUE(c.Picture());
    // Pixel colours show that both pictures survived the trip through JSON.
    EXPECT_EQ(c.Picture()->image().pixelColor(0, 0), QColor(Qt::blue));
    ASSERT_TRUE(c.BackPicture());
    EXPECT_EQ(c.BackPicture()->image().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(c.LB_Shadow->Visible()) << "reading the caption placed the shadow";
}
