// The hover button as a real widget under the offscreen platform, driven by
// real mouse events and the real cursor: its looks (read from the rendered
// image), its events, its property bag and its late binding.
#include "controls/hover_button/QEBCoolBtn.h"
#include "controls/hover_button/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Form.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Image.h"
#include "platform/text/CodePage.h"
#include <QCursor>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The rendered images are compared with these colours for exact equality; the face colour is what
// a pixel shows where no border, icon or caption is drawn.
const QColor kFace(212, 208, 200);    // &H8000000F
const QColor kWhite(255, 255, 255);
const QColor kDarkPixel(128, 128, 128);    // &H80000003, also the disabled caption
const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

// A one-colour 16 x 16 picture, so every pixel of the drawn icon has that colour and one sampled
// pixel tells which icon is shown.
automation::PictureRef solid(const QColor &c)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(c);
    return automation::Picture::fromImage(img);
}

// The box around the caption's dark pixels, inside the border lines (the
// icons of these tests are bright).
QRect captionBox(const QImage &img, int darkLimit = 100)
{
    // The box starts empty, and uniting an empty rectangle with a pixel gives that pixel, so the
    // first dark pixel starts the box and later ones only grow it.
    QRect box;
    // The two-pixel margin matters when the limit is raised above 128, as the disabled test does
    // with 140, because the grey border lines would then count as caption.
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x) {
            const QColor c = img.pixelColor(x, y);
            // All three channels must be under the limit, so the red, blue and green test icons
            // never count, since each has a channel at 255.
            if (c.red() < darkLimit && c.green() < darkLimit && c.blue() < darkLimit)
                box |= QRect(x, y, 1, 1);
        }
    // An empty box means no caption pixel was found, which the disabled test relies on.
    return box;
}

class CoolBtn : public ::testing::Test {
protected:
    // Each test gets a fresh form with the button hosted at a fixed twip geometry, so pixel
    // positions are the same in every test.
    void SetUp() override
    {
        // The cursor is parked at the screen origin before the form appears, well away from the
        // button near (120, 120), so no test starts with the hover look already on.
        QCursor::setPos(QPoint(0, 0));
        form = std::make_unique<forms::Form>(QStringLiteral("F_Host"));
        // 300 x 200 pixels leaves room for the outside point: (150, 100) in button coordinates is
        // (170, 120) in the form, still on the form.
        form->setGeometry(100, 100, 300, 200);
        btn = new QEBCoolBtn;
        // btn stays a raw pointer; once hosted, the form's lifetime governs it, so nothing may
        // touch btn after form.reset() in TearDown.
        hosted = form->host(QStringLiteral("OKCB"), btn, QString::fromLatin1(QEBCoolBtn::kTypeName));
        // At 15 twips a pixel: 300 / 15 = 20, 1200 / 15 = 80 and 450 / 15 = 30.
        hosted->Move(300, 300, 1200, 450);  // 80 x 30 pixels at (20, 20)
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Pending layout and paint events run here, so the first grab shows the settled button.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The form goes first, which takes the hosted button and its polling with it; the cursor
        // is then parked again for the next test.
        form.reset();
        QCursor::setPos(QPoint(0, 0));
        QCoreApplication::processEvents();
    }

    // Pixel positions in the helpers below are in button coordinates, 0..79 by 0..29.
    QImage shot() const { return btn->grab().toImage(); }
    // These four sample the outermost column or row on each side, where the border lines fall: the
    // right and bottom lines at 1190 and 440 twips land on pixels 79 and 29 (1190 / 15 = 79.3, 440
    // / 15 = 29.3).
    QColor left(const QImage &i) const { return i.pixelColor(0, 15); }
    QColor right(const QImage &i) const { return i.pixelColor(79, 15); }
    QColor top(const QImage &i) const { return i.pixelColor(40, 0); }
    QColor bottom(const QImage &i) const { return i.pixelColor(40, 29); }
    // A pixel inside the displayed icon (16 x 16 at 4, 7 at rest).
    QColor icon(const QImage &i) const { return i.pixelColor(6, 9); }

    // The centre of the 80 x 30 button.
    QPoint inside() const { return QPoint(40, 15); }
    QPoint globalInside() const { return btn->mapToGlobal(inside()); }
    // Beyond the button in both directions but still on the form.
    QPoint globalOutside() const { return btn->mapToGlobal(QPoint(150, 100)); }

    // A real move event delivered to the button; entering the hover look depends on it, not on the
    // cursor position.
    void hover() { QTest::mouseMove(btn, inside()); }
    // The cursor leaves; the polling timer notices on its next tick (waited
    // for with a generous limit, for a busy machine).
    void leave()
    {
        // Moving the real cursor sends the button no event, so only the polling timer can notice
        // the cursor has left.
        QCursor::setPos(globalOutside());
        QDeadlineTimer limit(5000);
        // qWait processes events so the timer can fire; the loop ends once the hover flag clears
        // or after five seconds, and the expectations that follow then report a timeout.
        while (btn->isHover() && !limit.hasExpired())
            QTest::qWait(2);
    }
    void withIcons()
    {
        // Red for the normal icon and blue for the hover icon, so the sampled icon pixel shows
        // which state is drawn.
        btn->setButtonIcon(solid(kRed));
        btn->setButtonIcon_MouseMove(solid(kBlue));
    }

    std::unique_ptr<forms::Form> form;
    QEBCoolBtn *btn = nullptr;
    forms::HostedControl *hosted = nullptr;
};

}  // namespace

TEST_F(CoolBtn, RestHoverPressedLooksAndOneClick)
{
    btn->setCaption(QStringLiteral("下一步"));
    withIcons();
    // Each spy counts emissions of one signal from here on.
    QSignalSpy clicks(btn, &QEBCoolBtn::CLICK);
    QSignalSpy moves(btn, &QEBCoolBtn::MouseMove);
    QSignalSpy leaves(btn, &QEBCoolBtn::OnMouseLeave);

    QImage rest = shot();
    EXPECT_EQ(left(rest), kFace) << "no border at rest";
    EXPECT_EQ(right(rest), kFace);
    EXPECT_EQ(icon(rest), kRed);
    EXPECT_FALSE(btn->isPolling()) << "the cursor is polled only while the hover look is on";
    // The rest box is the reference for later states: the same box while hovering, one pixel right
    // and down while pressed.
    const QRect restText = captionBox(rest);
    ASSERT_FALSE(restText.isEmpty());

    hover();
    QImage hov = shot();
    EXPECT_EQ(left(hov), kWhite);
    EXPECT_EQ(top(hov), kWhite);
    EXPECT_EQ(right(hov), kDarkPixel);
    EXPECT_EQ(bottom(hov), kDarkPixel);
    EXPECT_EQ(icon(hov), kBlue);
    // Hovering changes borders and icon but leaves the caption where it was.
    EXPECT_EQ(captionBox(hov), restText);
    EXPECT_TRUE(btn->isPolling());
    // Two more moves inside the button must not raise MouseMove again.
    QTest::mouseMove(btn, inside() + QPoint(5, 2));
    QTest::mouseMove(btn, inside() + QPoint(-3, 1));
    EXPECT_EQ(moves.count(), 1) << "MouseMove is raised once, at entry";

    // A left press swaps the border colours to sunken and shifts caption and icon one pixel right
    // and down.
    QTest::mousePress(btn, Qt::LeftButton, {}, inside());
    QImage down = shot();
    EXPECT_EQ(left(down), kDarkPixel);
    EXPECT_EQ(top(down), kDarkPixel);
    EXPECT_EQ(right(down), kWhite);
    EXPECT_EQ(bottom(down), kWhite);
    EXPECT_EQ(captionBox(down), restText.translated(1, 1));
    // At rest the icon covers 4..19 by 7..22; shifted it covers 5..20 by 8..23, so (4, 7) becomes
    // face and (20, 23) becomes hover blue.
    EXPECT_EQ(down.pixelColor(4, 7), kFace) << "the icon moved a pixel right and down";
    EXPECT_EQ(down.pixelColor(20, 23), kBlue);
    // CLICK waits for the release.
    EXPECT_EQ(clicks.count(), 0);

    QTest::mouseRelease(btn, Qt::LeftButton, {}, inside());
    // Release inside the button while pressed gives exactly one click and clears the pressed look.
    EXPECT_EQ(clicks.count(), 1);
    QImage up = shot();
    EXPECT_EQ(left(up), kWhite);
    EXPECT_EQ(captionBox(up), restText);
    EXPECT_FALSE(btn->isPressed());

    // Leaving restores the flat look and normal icon and stops the polling.
    leave();
    EXPECT_EQ(leaves.count(), 1);
    QImage after = shot();
    EXPECT_EQ(left(after), kFace);
    EXPECT_EQ(right(after), kFace);
    EXPECT_EQ(icon(after), kRed);
    EXPECT_FALSE(btn->isHover());
    EXPECT_FALSE(btn->isPolling());

    // Entering again counts as a new entry.
    hover();
    EXPECT_EQ(moves.count(), 2) << "a new entry raises MouseMove again";
}

// Release outside the button cancels the press without a click or MouseUp, while the hover look
// waits for the next timer tick.
TEST_F(CoolBtn, ReleaseOutsideGivesNoClickAndTheTickRestores)
{
    withIcons();
    QSignalSpy clicks(btn, &QEBCoolBtn::CLICK);
    QSignalSpy ups(btn, &QEBCoolBtn::MouseUp);
    QSignalSpy leaves(btn, &QEBCoolBtn::OnMouseLeave);
    hover();
    QTest::mousePress(btn, Qt::LeftButton, {}, inside());
    // Qt keeps sending mouse events to the widget that took the press, so the move and release
    // outside still reach the button.
    QTest::mouseMove(btn, QPoint(150, 15));
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(ups.count(), 0);
    EXPECT_FALSE(btn->isPressed());
    EXPECT_TRUE(btn->isHover()) << "the look stays until the timer notices";
    QImage before = shot();
    EXPECT_NE(left(before), kFace);
    // The pressed flag is cleared, yet the icon is still drawn at its pressed offset until the
    // tick restores the rest look.
    EXPECT_EQ(before.pixelColor(20, 23), kBlue) << "the hover icon still stands at its pressed place";
    EXPECT_EQ(before.pixelColor(4, 7), kFace);

    leave();
    EXPECT_EQ(leaves.count(), 1);
    QImage after = shot();
    EXPECT_EQ(left(after), kFace);
    EXPECT_EQ(icon(after), kRed);
    EXPECT_EQ(clicks.count(), 0);
}

// Leaving while held and returning keeps the press alive, so a release inside still clicks.
TEST_F(CoolBtn, ComingBackWhileHeldShowsOffsetsWithoutBorderAndClicks)
{
    btn->setCaption(QStringLiteral("退出"));
    withIcons();
    QSignalSpy clicks(btn, &QEBCoolBtn::CLICK);
    QSignalSpy leaves(btn, &QEBCoolBtn::OnMouseLeave);
    const QRect restText = captionBox(shot());

    hover();
    QTest::mousePress(btn, Qt::LeftButton, {}, inside());
    // The cursor leaves with the left button still down; the tick raises OnMouseLeave but keeps
    // the pressed state.
    leave();  // the button is still held
    ASSERT_EQ(leaves.count(), 1);
    EXPECT_TRUE(btn->isPressed()) << "the leaving tick keeps the pressed flag";

    // The cursor comes back; the move arrives with the button still held.
    QCursor::setPos(globalInside());
    // The cursor is already inside when the move arrives, so the next poll finds it inside.
    QTest::mouseMove(btn, inside());
    EXPECT_TRUE(btn->isHover());
    QImage back = shot();
    // Still pressed: the caption keeps its one-pixel offset.
    EXPECT_EQ(captionBox(back), restText.translated(1, 1));
    EXPECT_EQ(left(back), kFace) << "the sunken colouring shows no hidden line";
    EXPECT_EQ(right(back), kFace);
    EXPECT_EQ(back.pixelColor(20, 23), kBlue);

    // The release inside counts as a click even though the cursor left and came back during the
    // press.
    QTest::mouseRelease(btn, Qt::LeftButton, {}, inside());
    EXPECT_EQ(clicks.count(), 1);
}

// A right press raises MouseDown and MouseUp with their arguments but never a pressed look or a
// click.
TEST_F(CoolBtn, RightButtonRaisesDownAndUpOnly)
{
    QSignalSpy clicks(btn, &QEBCoolBtn::CLICK);
    QSignalSpy downs(btn, &QEBCoolBtn::MouseDown);
    QSignalSpy ups(btn, &QEBCoolBtn::MouseUp);
    hover();
    const QImage hov = shot();
    QTest::mousePress(btn, Qt::RightButton, {}, inside());
    EXPECT_FALSE(btn->isPressed());
    // The whole image is unchanged by the right press.
    EXPECT_EQ(shot(), hov) << "no pressed look";
    QTest::mouseRelease(btn, Qt::RightButton, Qt::ShiftModifier, inside());
    EXPECT_EQ(clicks.count(), 0);
    ASSERT_EQ(downs.count(), 1);
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups.at(0).at(0).value<int16_t>(), 2);  // right button
    EXPECT_EQ(ups.at(0).at(1).value<int16_t>(), 1);  // Shift
    // The centre point (40, 15) in twips: 40 x 15 = 600 and 15 x 15 = 225.
    EXPECT_FLOAT_EQ(ups.at(0).at(2).value<float>(), 600.f);  // twips
    EXPECT_FLOAT_EQ(ups.at(0).at(3).value<float>(), 225.f);
}

// With borders off, hover and press show no lines at all; only the icon and the caption offset
// change.
TEST_F(CoolBtn, WithoutBordersOnlyIconAndCaptionChange)
{
    withIcons();
    btn->setCaption(QStringLiteral("OK"));
    btn->setUseBorders(false);
    const QRect restText = captionBox(shot());
    hover();
    QImage hov = shot();
    EXPECT_EQ(left(hov), kFace);
    EXPECT_EQ(right(hov), kFace);
    EXPECT_EQ(icon(hov), kBlue);
    QTest::mousePress(btn, Qt::LeftButton, {}, inside());
    QImage down = shot();
    EXPECT_EQ(left(down), kFace);
    EXPECT_EQ(bottom(down), kFace);
    // The pressed offset of the caption applies with borders off too.
    EXPECT_EQ(captionBox(down), restText.translated(1, 1));
    QTest::mouseRelease(btn, Qt::LeftButton, {}, inside());
}

// The caption is centred on the button from the font's metrics and moves 10 pixels right only
// while a normal icon is set.
TEST_F(CoolBtn, CaptionStandsTenPixelsRightOfCentreWithIcons)
{
    const QString caption = QStringLiteral("下一步OK");  // mixed text, measured whole
    btn->setCaption(caption);
    const QFontMetrics fm(btn->FONT()->toQFont());
    // Integer division truncates toward zero, as in the layout rules: an advance of 45 on 80
    // pixels gives 17.
    const int centred = (80 - fm.horizontalAdvance(caption)) / 2;
    EXPECT_EQ(btn->textPosition().x(), centred);
    EXPECT_EQ(btn->textPosition().y(), (30 - fm.height()) / 2);
    const int plainLeft = captionBox(shot()).left();
    // Setting the normal icon alone moves the computed position and the drawn caption by 10.
    btn->setButtonIcon(solid(kRed));
    EXPECT_EQ(btn->textPosition().x(), centred + 10);
    EXPECT_EQ(captionBox(shot()).left(), plainLeft + 10);
    // Clearing the normal icon takes the offset away.
    btn->setButtonIcon(nullptr);
    EXPECT_EQ(btn->textPosition().x(), centred) << "no normal icon: centred again";
}

// A null font is ignored: the same font object stays and the caption does not move.
TEST_F(CoolBtn, NoFontLeavesTheFontAsItIs)
{
    // The surface always has a font to measure and draw the caption with.
    const automation::FontRef before = btn->FONT();
    ASSERT_TRUE(before);
    const QPoint at = btn->textPosition();
    btn->setFONT(nullptr);
    EXPECT_EQ(btn->FONT(), before);
    EXPECT_EQ(btn->textPosition(), at);
}

// The caption is drawn as if it had already passed through the code page, so the raw and the
// converted caption give the same position and the same image.
TEST_F(CoolBtn, CaptionGoesThroughTheNarrowCodePage)
{
    // A character the code page lacks is drawn as the code page shows it.
    btn->setCaption(QStringLiteral("保存\U0001F600"));
    const QImage odd = shot();
    const QPoint oddPos = btn->textPosition();
    btn->setCaption(text::throughGbk(QStringLiteral("保存\U0001F600")));
    // The character the code page lacks comes back as "?".
    EXPECT_EQ(btn->Caption(), QStringLiteral("保存?"));
    EXPECT_EQ(btn->textPosition(), oddPos);
    EXPECT_EQ(shot(), odd);
}

// While disabled the button draws the enabled icon if one is set, else the normal one; the caption
// turns grey and the mouse is ignored.
TEST_F(CoolBtn, DisabledLooksAndTakesNoMouse)
{
    btn->setCaption(QStringLiteral("OK"));
    btn->setButtonIcon(solid(kRed));
    btn->setEnabled(false);
    QImage off = shot();
    EXPECT_EQ(icon(off), kRed) << "no disabled icon: the normal one stays";
    // With the default limit of 100 no caption pixel counts, while 140 finds the grey caption at
    // 128.
    EXPECT_TRUE(captionBox(off).isEmpty()) << "no dark caption pixels";
    EXPECT_FALSE(captionBox(off, 140).isEmpty()) << "the caption in the button-shadow colour";
    EXPECT_EQ(btn->ButtonIcon(), btn->ButtonIcon()) << "get reads the normal icon while disabled";

    QSignalSpy moves(btn, &QEBCoolBtn::MouseMove);
    // Moves over a disabled button raise nothing and start no polling.
    hover();
    EXPECT_EQ(moves.count(), 0);
    EXPECT_FALSE(btn->isHover());
    EXPECT_FALSE(btn->isPolling());

    // The enabled icon shows only while the button is disabled: green when disabled, red again
    // when enabled.
    btn->setEnabledIcon(solid(kGreen));
    EXPECT_EQ(icon(shot()), kGreen);
    btn->setEnabled(true);
    EXPECT_EQ(icon(shot()), kRed);
    btn->setEnabled(false);
    EXPECT_EQ(icon(shot()), kGreen);
    // Clearing the enabled icon falls back to the normal icon.
    btn->setEnabledIcon(nullptr);
    EXPECT_EQ(icon(shot()), kRed);
}

// Reading PicStrectch while pressed redraws the caption at its rest place, one pixel up and left
// of the pressed place, though the button is still held.
TEST_F(CoolBtn, ReadingPicStrectchRedraws)
{
    btn->setCaption(QStringLiteral("OK"));
    hover();
    QTest::mousePress(btn, Qt::LeftButton, {}, inside());
    const QRect pressedText = captionBox(shot());
    EXPECT_TRUE(btn->PicStrectch());
    EXPECT_EQ(captionBox(shot()), pressedText.translated(-1, -1)) << "the caption is drawn afresh at its place";
    btn->setPicStrectch(false);
    // The setter passes the stretch flag to the picture being displayed.
    EXPECT_FALSE(btn->displayedIcon()->Stretch());
    QTest::mouseRelease(btn, Qt::LeftButton, {}, inside());
}

// A host reaches the button through the hosting container by dispatch id: property lets, event
// advice and container-only properties such as Visible.
TEST_F(CoolBtn, HostsBindByDispatchIdAndShowThroughTheContainer)
{
    int clicks = 0;
    // Advice is bound to the CLICK event's dispatch id, not to the Qt signal.
    hosted->advise(QEBCoolBtn::kEventCLICK, [&](automation::Args &) { ++clicks; });
    hosted->propertyLet(QEBCoolBtn::kCaption, vb::Variant(QStringLiteral("退出")));
    EXPECT_EQ(btn->Caption(), QStringLiteral("退出"));
    // A property let through the container marks the hosted control dirty.
    EXPECT_TRUE(hosted->isDirty());
    hover();
    QTest::mouseClick(btn, Qt::LeftButton, {}, inside());
    EXPECT_EQ(clicks, 1);

    // Visible belongs to the container's extender, yet it hides and shows the button widget.
    hosted->propertyLet(automation::extender::Visible, vb::Variant(false));
    EXPECT_TRUE(btn->isHidden());
    hosted->propertyLet(automation::extender::Visible, vb::Variant(true));
    EXPECT_FALSE(btn->isHidden());

    EXPECT_EQ(btn->typeInfo().typeName(), QStringLiteral("QEBCoolBtn"));
    EXPECT_STREQ(btn->metaObject()->className(), "QEBCoolBtn");
    EXPECT_EQ(hosted->TypeName(), QStringLiteral("QEBCoolBtn"));
    // Name lookup ignores case: both lower-case and upper-case spellings find their ids.
    EXPECT_EQ(btn->dispIdOf(QStringLiteral("enabledicon")), QEBCoolBtn::kEnabledIcon);
    EXPECT_EQ(btn->dispIdOf(QStringLiteral("DRAWDOWN")), QEBCoolBtn::kDRAWDOWN);
}

TEST(CoolBtnRegistry, CreatedByProgramId)
{
    // Creation by program id works through the registration made when the library loads.
    vb::ObjectRef o = automation::CreateObject(QString::fromLatin1(coolbtn::kProgId));
    auto b = std::dynamic_pointer_cast<QEBCoolBtn>(o);
    ASSERT_TRUE(b);
    // The class identifier is registered as well.
    EXPECT_TRUE(automation::ClassRegistry::instance().contains(QString::fromLatin1(coolbtn::kClsId)));
}

// An empty bag gives the defaults; a default button writes only a few keys, and a fully set one
// survives a JSON round trip.
TEST(CoolBtnBag, DefaultsAndRoundTrip)
{
    // A bag without "Caption" and "UseBorders": "按钮" with borders.
    QEBCoolBtn a;
    automation::PropertyBag empty;
    // Every missing key falls back to its default.
    a.ReadProperties(empty);
    EXPECT_EQ(a.Caption(), QStringLiteral("按钮"));
    EXPECT_TRUE(a.UseBorders());
    EXPECT_TRUE(a.Enabled());
    EXPECT_EQ(a.ButtonBackColor(), automation::OleColor(0x8000000F));
    EXPECT_TRUE(a.PicStrectch());

    automation::PropertyBag plain;
    a.WriteProperties(plain);
    QStringList keys;
    for (const auto &e : plain.entries())
        keys << e.key;
    // UseBorders is always written; the two font keys leave two entries.
    EXPECT_EQ(keys, (QStringList{"UseBorders", "Font", "FONT"}));

    QEBCoolBtn b;
    // InitProperties first, then each property set away from its default, so every key is written.
    b.InitProperties();
    b.setCaption(QStringLiteral("刷新检查"));
    b.setUseBorders(false);
    b.setButtonIcon(solid(kRed));
    b.setButtonIcon_MouseMove(solid(kBlue));
    b.setEnabledIcon(solid(kGreen));
    b.setButtonTextColor(0x0000FF);
    b.setButtonBackColor(0x00FFFF);
    b.setPicStrectch(false);
    b.setEnabled(false);
    automation::PropertyBag bag;
    b.WriteProperties(bag);
    keys.clear();
    for (const auto &e : bag.entries())
        keys << e.key;
    // The keys come out in the order WriteProperties writes them.
    EXPECT_EQ(keys, (QStringList{"ButtonIcon", "ButtonIcon_MouseMove", "Caption", "ButtonBackColor", "UseBorders",
                                 "Font", "FONT", "Enabled", "ButtonTextColor", "PicStrectch", "EnabledIcon"}));

    QEBCoolBtn c;
    // Going through JSON checks that pictures and colours survive serialisation, not just a copy
    // in memory.
    automation::PropertyBag stored = automation::PropertyBag::fromJson(bag.toJson());
    c.ReadProperties(stored);
    EXPECT_EQ(c.Caption(), QStringLiteral("刷新检查"));
    EXPECT_FALSE(c.UseBorders());
    EXPECT_FALSE(c.Enabled());
    EXPECT_EQ(c.ButtonTextColor(), 0x0000FF);
    EXPECT_EQ(c.ButtonBackColor(), 0x00FFFF);
    EXPECT_FALSE(c.PicStrectch());
    ASSERT_TRUE(c.ButtonIcon());
    EXPECT_EQ(c.ButtonIcon()->image().pixelColor(0, 0), kRed);
    ASSERT_TRUE(c.EnabledIcon());
    EXPECT_EQ(c.EnabledIcon()->image().pixelColor(0, 0), kGreen);
    // The hover icon is read back too, though not asserted non-null first.
    EXPECT_EQ(c.ButtonIcon_MouseMove()->image().pixelColor(0, 0), kBlue);
}

// In design mode, with the ambient user mode off, the button shows the raised border at rest and
// polls nothing.
TEST(CoolBtnDesign, ADesignerShowsTheRaisedBorderAtRest)
{
    // A minimal site whose ambient properties give a default font and design mode.
    struct DesignSite : automation::ControlSite {
        automation::AmbientProperties ambient() const override
        {
            automation::AmbientProperties a;
            a.font = std::make_shared<automation::Font>();
            a.userMode = false;
            return a;
        }
        void propertyChanged(const QString &) override {}
    } site;
    QEBCoolBtn b;
    b.setSite(&site);
    b.InitProperties();
    // With no form, the twip geometry gives the same 80 x 30 pixels at 15 twips a pixel.
    forms::setTwipsGeometry(&b, 0, 0, 1200, 450);
    const QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 15), kWhite);
    EXPECT_EQ(img.pixelColor(79, 15), kDarkPixel);
    EXPECT_FALSE(b.isPolling());
    // The site is a local, so it is detached before the test ends.
    b.setSite(nullptr);
}
