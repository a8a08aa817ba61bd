/*
 * Implements the hover button on top of child elements: one displayed icon element, three hidden
 * elements that only hold the normal, hover and disabled pictures, four border lines and a polling
 * timer. Setters store a value and then call Redraw, which picks the caption colour, recomputes
 * the caption position, recentres the icon and, in design mode, shows the raised border.
 * paintEvent fills the background, draws the Picture property and draws whatever caption
 * DrawCaption last stored. The mouse handlers and Timer1_Timer move between the rest, hover and
 * pressed looks through hover_ and pressed_, copying pictures into the displayed element as they
 * go.
 */
#include "controls/hover_button/QEBCoolBtn.h"
#include "controls/hover_button/CoolBtnLayout.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Line.h"
#include "platform/forms/Mouse.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Timer.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {

using automation::coerce::from;
using automation::coerce::toObjectOf;
using automation::OleColor;
using automation::PictureRef;

// Caption colour while disabled, chosen in Redraw's first step.
constexpr OleColor kButtonShadow = OleColor(0x80000010);
// Both values are in twips: the displayed icon's square side, set by the constructor, and its
// fixed left edge, set by Redraw.
constexpr int32_t kIconSize = 240;  // twips
constexpr int32_t kIconLeft = 60;

// A picture counts only when an object is present and its handle is nonzero; the two overloads
// apply this to an element's picture and to a bare reference.
bool hasPicture(const forms::Image *img) { return img->Picture() && img->Picture()->Handle() != 0; }
bool hasPicture(const PictureRef &p) { return p && p->Handle() != 0; }

// Pictures are stored only when there is one; an empty picture counts as none.
vb::Variant pictureValue(const PictureRef &p) { return hasPicture(p) ? from(p) : vb::Variant(vb::ObjectRef()); }
// An empty object reference, used as the default for each picture property written and matching
// what pictureValue returns when there is no picture.
const vb::Variant kNothing{vb::ObjectRef()};

// An image element of the surface, made without a parent so that it joins
// no form's control order: it belongs to the button, not to the host form.
forms::Image *element(const QString &name, QWidget *surface, bool takesMouse, bool visible)
{
    auto *img = new forms::Image(name);
    img->setParent(surface);
    // Elements that do not take the mouse let moves and clicks fall through to the button, so the
    // cursor over the icon still counts as over the button.
    img->setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
    img->setVisible(visible);
    return img;
}

}  // namespace

// The font starts as a fresh object, so surfaceFont and CalcTextPosition have one before
// InitProperties or ReadProperties run.
QEBCoolBtn::QEBCoolBtn(QWidget *parent) : QWidget(parent), font_(std::make_shared<automation::Font>())
{
    // Mouse moves arrive without a button held, so the hover look can begin.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Only this element is visible; IMAGERESTORE keeps the normal icon, IMAGEMOUSEOVER the hover
    // icon and ImageEnable the disabled icon, and the code copies one of them in here as the state
    // changes.
    IMAGE_INITIAL = element(QStringLiteral("IMAGE_INITIAL"), this, false, true);
    forms::setTwipsGeometry(IMAGE_INITIAL, 0, 0, kIconSize, kIconSize);
    IMAGE_INITIAL->setStretch(true);
    IMAGERESTORE = element(QStringLiteral("IMAGERESTORE"), this, false, false);
    IMAGEMOUSEOVER = element(QStringLiteral("IMAGEMOUSEOVER"), this, false, false);
    ImageEnable = element(QStringLiteral("ImageEnable"), this, true, false);
    // Index i pairs with borderLines' line i and with raisedColors[i] and sunkenColors[i]; the
    // lines stay hidden until DRAWUP.
    for (int16_t i = 0; i < 4; ++i) {
        Line1[size_t(i)] = new forms::Line(QStringLiteral("Line1"), nullptr, i);
        Line1[size_t(i)]->setParent(this);
        Line1[size_t(i)]->setVisible(false);
    }
    // Created disabled; mouseMoveEvent starts it on entering and Timer1_Timer stops it once the
    // cursor has left.
    Timer1 = new forms::Timer(QStringLiteral("Timer1"), nullptr, 1, false);
    Timer1->setParent(this);
    connect(Timer1, &forms::Timer::timer, this, forms::guarded([this] { Timer1_Timer(); }));
    // No mouse icon exists yet, so this sets the arrow cursor.
    applyMousePointer();
}

QEBCoolBtn::~QEBCoolBtn() = default;

const automation::TypeInfo &QEBCoolBtn::typeInfo() const
{
    // Built on the first call and shared by every instance; it ties each exposed name to its
    // dispatch identifier and accessor.
    static const automation::TypeInfo info = [] {
        using T = QEBCoolBtn;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        // Enabled and PicStrectch are bound through lambdas that turn the incoming variant into a
        // Boolean with toBoolean.
        b.method(QStringLiteral("SUANKI_IMAGE_POZISYONU"), kSUANKI_IMAGE_POZISYONU, &T::SUANKI_IMAGE_POZISYONU)
            .property(QStringLiteral("Caption"), kCaption, &T::Caption, &T::setCaption)
            .objectProperty(QStringLiteral("MouseIcon"), kMouseIcon, &T::MouseIcon, &T::setMouseIcon)
            .objectProperty(QStringLiteral("Picture"), kPicture, &T::Picture, &T::setPicture)
            .property(QStringLiteral("ButtonBackColor"), kButtonBackColor, &T::ButtonBackColor,
                      &T::setButtonBackColor)
            .objectProperty(QStringLiteral("ButtonIcon"), kButtonIcon, &T::ButtonIcon, &T::setButtonIcon)
            .objectProperty(QStringLiteral("ButtonIcon_MouseMove"), kButtonIcon_MouseMove, &T::ButtonIcon_MouseMove,
                            &T::setButtonIcon_MouseMove)
            .property(QStringLiteral("UseBorders"), kUseBorders, &T::UseBorders, &T::setUseBorders)
            .method(QStringLiteral("DRAWUP"), kDRAWUP, &T::DRAWUP)
            .method(QStringLiteral("DRAWDOWN"), kDRAWDOWN, &T::DRAWDOWN)
            .objectProperty(QStringLiteral("FONT"), kFONT, &T::FONT, &T::setFONT)
            .property(
                QStringLiteral("Enabled"), kEnabled, [](T &t) { return vb::Variant(t.Enabled()); },
                [](T &t, const vb::Variant &v) { t.setEnabled(automation::coerce::toBoolean(v)); })
            .property(QStringLiteral("ButtonTextColor"), kButtonTextColor, &T::ButtonTextColor,
                      &T::setButtonTextColor)
            .property(
                QStringLiteral("PicStrectch"), kPicStrectch, [](T &t) { return vb::Variant(t.PicStrectch()); },
                [](T &t, const vb::Variant &v) { t.setPicStrectch(automation::coerce::toBoolean(v)); })
            .objectProperty(QStringLiteral("EnabledIcon"), kEnabledIcon, &T::EnabledIcon, &T::setEnabledIcon)
            .event(QStringLiteral("CLICK"), kEventCLICK)
            .event(QStringLiteral("OnMouseLeave"), kEventOnMouseLeave)
            .event(QStringLiteral("MouseMove"), kEventMouseMove)
            .event(QStringLiteral("MouseDown"), kEventMouseDown)
            .event(QStringLiteral("MouseUp"), kEventMouseUp);
        return b.build();
    }();
    return info;
}

// ---- properties -----------------------------------------------------------

void QEBCoolBtn::SUANKI_IMAGE_POZISYONU()
{
    // Stored in twips as the base that DrawPressed offsets; Redraw calls this after recentring,
    // and mousePressEvent calls it before pressing.
    rememberedLeft_ = float(forms::twipsLeft(IMAGE_INITIAL));
    rememberedTop_ = double(forms::twipsTop(IMAGE_INITIAL));
}

void QEBCoolBtn::setCaption(const QString &v)
{
    caption_ = v;
    PropertyChanged(QStringLiteral("Caption"));
    Redraw();
}

void QEBCoolBtn::setMouseIcon(PictureRef p)
{
    mouseIcon_ = std::move(p);
    applyMousePointer();
    Redraw();
    PropertyChanged(QStringLiteral("MouseIcon"));
}

void QEBCoolBtn::setPicture(PictureRef p)
{
    picture_ = std::move(p);
    Redraw();
    PropertyChanged(QStringLiteral("Picture"));
}

void QEBCoolBtn::setButtonBackColor(OleColor c)
{
    backColor_ = c;
    PropertyChanged(QStringLiteral("ButtonBackColor"));
    Redraw();
}

// While enabled this reads the displayed element, which during hover holds the hover picture;
// while disabled it reads the stored normal icon.
PictureRef QEBCoolBtn::ButtonIcon() const { return Enabled() ? IMAGE_INITIAL->Picture() : IMAGERESTORE->Picture(); }

void QEBCoolBtn::setButtonIcon(PictureRef p)
{
    // IMAGERESTORE always receives the picture; the displayed element does so only while enabled,
    // so a disabled button keeps what it shows.
    if (Enabled())
        IMAGE_INITIAL->setPicture(p);
    IMAGERESTORE->setPicture(p);
    Redraw();
    PropertyChanged(QStringLiteral("ButtonIcon"));
}

PictureRef QEBCoolBtn::ButtonIcon_MouseMove() const { return IMAGEMOUSEOVER->Picture(); }

void QEBCoolBtn::setButtonIcon_MouseMove(PictureRef p)
{
    IMAGEMOUSEOVER->setPicture(std::move(p));
    Redraw();
    PropertyChanged(QStringLiteral("ButtonIcon_MouseMove"));
}

void QEBCoolBtn::setUseBorders(bool v)
{
    useBorders_ = v;
    PropertyChanged(QStringLiteral("UseBorders"));
    Redraw();
}

void QEBCoolBtn::setFONT(automation::FontRef f)
{
    if (f)
        font_ = std::move(f);
    Redraw();
    PropertyChanged(QStringLiteral("FONT"));
}

void QEBCoolBtn::setEnabled(bool v)
{
    // The widget state changes first, so the Enabled() checks in Redraw and elsewhere see the new
    // value when choosing the caption colour.
    QWidget::setEnabled(v);
    if (v)
        IMAGE_INITIAL->setPicture(IMAGERESTORE->Picture());
    else if (hasPicture(ImageEnable))
        IMAGE_INITIAL->setPicture(ImageEnable->Picture());
    else if (hasPicture(IMAGERESTORE))
        IMAGE_INITIAL->setPicture(IMAGERESTORE->Picture());
    PropertyChanged(QStringLiteral("Enabled"));
    Redraw();
}

void QEBCoolBtn::setButtonTextColor(OleColor c)
{
    textColor_ = c;
    // Both colours take the value, but Redraw's first step then sets foreColor_ to the shadow
    // colour while disabled.
    foreColor_ = c;
    Redraw();
    PropertyChanged(QStringLiteral("ButtonTextColor"));
}

bool QEBCoolBtn::PicStrectch()
{
    const bool v = IMAGE_INITIAL->Stretch();
    Redraw();
    return v;
}

void QEBCoolBtn::setPicStrectch(bool v)
{
    // Changing the stretch does not redraw by itself.
    IMAGE_INITIAL->setStretch(v);
    PropertyChanged(QStringLiteral("PicStrectch"));
}

PictureRef QEBCoolBtn::EnabledIcon() const { return ImageEnable->Picture(); }

void QEBCoolBtn::setEnabledIcon(PictureRef p)
{
    // Clearing the disabled icon shows the normal icon whether or not the button is enabled; a new
    // disabled icon is shown at once only while disabled.
    if (!p) {
        ImageEnable->setPicture(nullptr);
        IMAGE_INITIAL->setPicture(IMAGERESTORE->Picture());
    } else {
        ImageEnable->setPicture(p);
        if (!Enabled())
            IMAGE_INITIAL->setPicture(p);
    }
    Redraw();
    PropertyChanged(QStringLiteral("EnabledIcon"));
}

// ---- property bag ---------------------------------------------------------

void QEBCoolBtn::InitProperties()
{
    // setFONT's redraw sees the caption and borders set above, but not textColor_, which is
    // assigned after it.
    caption_ = QStringLiteral("按钮");
    useBorders_ = true;
    setFONT(Ambient().font);
    textColor_ = 0;
}

void QEBCoolBtn::ReadProperties(automation::PropertyBag &bag)
{
    // Pictures go through the setters, so each read redraws; setButtonIcon checks Enabled() before
    // the stored Enabled value is applied further down.
    setButtonIcon(bag.readPicture(QStringLiteral("ButtonIcon")));
    setButtonIcon_MouseMove(bag.readPicture(QStringLiteral("ButtonIcon_MouseMove")));
    setCaption(bag.readString(QStringLiteral("Caption"), QStringLiteral("按钮")));
    setMouseIcon(bag.readPicture(QStringLiteral("MouseIcon")));
    setPicture(bag.readPicture(QStringLiteral("Picture")));
    // Assigned directly, so no redraw follows; the stored colour shows at the next Redraw.
    backColor_ = bag.readLong(QStringLiteral("ButtonBackColor"), OleColor(0x8000000F));
    // The stored 16-bit 1 of the default reads as True.
    useBorders_ = automation::coerce::toBoolean(bag.ReadProperty(QStringLiteral("UseBorders"), vb::Variant(int16_t(1))));
    // "Font" and "FONT" are one key to the bag: both read its first entry.
    if (automation::FontRef f = bag.readFont(QStringLiteral("Font"), Ambient().font))
        font_ = f;
    // readFont without a default may give no font, which setFONT ignores, keeping the one read
    // just above.
    setFONT(bag.readFont(QStringLiteral("FONT")));
    // Applied through QWidget, so the displayed icon is not swapped as setEnabled would swap it.
    QWidget::setEnabled(bag.readBoolean(QStringLiteral("Enabled"), true));
    textColor_ = bag.readLong(QStringLiteral("ButtonTextColor"), int16_t(0));
    // foreColor_ mirrors the text colour, as in setButtonTextColor.
    foreColor_ = textColor_;
    IMAGE_INITIAL->setStretch(bag.readBoolean(QStringLiteral("PicStrectch"), IMAGE_INITIAL->Stretch()));
    // Stored only: the displayed element is not changed here.
    ImageEnable->setPicture(bag.readPicture(QStringLiteral("EnabledIcon")));
}

void QEBCoolBtn::WriteProperties(automation::PropertyBag &bag)
{
    // Each value is written with a default; pictureValue turns a missing or handle-less picture
    // into the empty reference that equals kNothing.
    bag.WriteProperty(QStringLiteral("ButtonIcon"), pictureValue(ButtonIcon()), kNothing);
    bag.WriteProperty(QStringLiteral("ButtonIcon_MouseMove"), pictureValue(ButtonIcon_MouseMove()), kNothing);
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(caption_), vb::Variant(QStringLiteral("按钮")));
    bag.WriteProperty(QStringLiteral("MouseIcon"), pictureValue(mouseIcon_), kNothing);
    bag.WriteProperty(QStringLiteral("Picture"), pictureValue(picture_), kNothing);
    bag.WriteProperty(QStringLiteral("ButtonBackColor"), vb::Variant(int32_t(backColor_)),
                      vb::Variant(int32_t(0x8000000F)));
    // The default is the integer 1, which no Boolean equals: always stored.
    bag.WriteProperty(QStringLiteral("UseBorders"), vb::Variant(useBorders_), vb::Variant(int16_t(1)));
    // The font goes out under both spellings, against the ambient font under one and against
    // nothing under the other.
    bag.WriteProperty(QStringLiteral("Font"), from(font_), from(Ambient().font));
    bag.WriteProperty(QStringLiteral("FONT"), from(font_), kNothing);
    bag.WriteProperty(QStringLiteral("Enabled"), vb::Variant(Enabled()), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("ButtonTextColor"), vb::Variant(int32_t(textColor_)), vb::Variant(int32_t(0)));
    // Reads the element directly, because the PicStrectch getter would redraw; the default true
    // matches the constructor's setting.
    bag.WriteProperty(QStringLiteral("PicStrectch"), vb::Variant(IMAGE_INITIAL->Stretch()), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("EnabledIcon"), pictureValue(EnabledIcon()), kNothing);
}

// ---- drawing --------------------------------------------------------------

QFont QEBCoolBtn::surfaceFont() const { return font_ ? font_->toQFont() : QFont(); }

void QEBCoolBtn::applyMousePointer()
{
    // A mouse icon with a usable handle becomes the cursor through its image; otherwise the cursor
    // is the arrow.
    if (hasPicture(mouseIcon_))
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_->image())));
    else
        setCursor(Qt::ArrowCursor);
}

void QEBCoolBtn::Cls()
{
    // After this, paintEvent draws only the background and Picture until DrawCaption stores a
    // caption.
    drawn_.reset();
    update();
}

void QEBCoolBtn::DrawCaption(QPoint at)
{
    // The caption goes through the narrow code page, as the platform's
    // narrow text calls drew it.
    drawn_ = DrawnCaption{at, text::throughGbk(caption_), foreColor_};
    update();
}

void QEBCoolBtn::CalcTextPosition()
{
    // The extent is measured on the same code-page round trip that DrawCaption paints, so centring
    // matches the drawn text. For example, 1200 by 375 twips at 15 twips per pixel gives 80 by 25
    // pixels; a 40 by 13 extent puts the caption at (20, 6), or at (30, 6) when both icons are
    // present.
    const QFontMetrics fm(surfaceFont());
    const QString t = text::throughGbk(caption_);
    const QSize extent(fm.horizontalAdvance(t), fm.height());
    textPos_ = coolbtn::textPosition(forms::twipsWidth(this), forms::twipsHeight(this), forms::Screen::TwipsPerPixelX(),
                                     forms::Screen::TwipsPerPixelY(), extent,
                                     hasPicture(IMAGE_INITIAL) && hasPicture(IMAGERESTORE));
}

void QEBCoolBtn::Redraw()
{
    // Every step runs even when one before it failed.
    vb::step([&] { foreColor_ = Enabled() ? textColor_ : kButtonShadow; });
    vb::step([&] { Cls(); });
    vb::step([&] { CalcTextPosition(); });
    vb::step([&] { DrawCaption(textPos_); });
    vb::step([&] {
        // Centres the icon vertically at a fixed left edge: a 375-twip button with a 240-twip icon
        // gives 67.5, which lround makes 68.
        const double top = forms::twipsHeight(this) / 2.0 - forms::twipsHeight(IMAGE_INITIAL) / 2.0;
        forms::setTwipsGeometry(IMAGE_INITIAL, kIconLeft, int32_t(std::lround(top)), forms::twipsWidth(IMAGE_INITIAL),
                                forms::twipsHeight(IMAGE_INITIAL));
    });
    // The recentred position becomes DrawPressed's base.
    vb::step([&] { SUANKI_IMAGE_POZISYONU(); });
    vb::step([&] {
        // Outside user mode the raised border is always shown; at run time borders appear only
        // through the mouse handlers.
        if (!Ambient().userMode)
            DRAWUP();
    });
}

void QEBCoolBtn::DRAWUP()
{
    if (!useBorders_)
        return;
    // The lines are recomputed from the current size on each call, so a resize takes effect at the
    // next DRAWUP.
    const auto lines = coolbtn::borderLines(forms::twipsWidth(this), forms::twipsHeight(this));
    for (size_t i = 0; i < 4; ++i) {
        Line1[i]->setBorderColor(coolbtn::raisedColors[i]);
        Line1[i]->setPoints(lines[i].x1(), lines[i].y1(), lines[i].x2(), lines[i].y2());
        Line1[i]->setVisible(true);
    }
    update();
}

void QEBCoolBtn::DRAWDOWN()
{
    if (!useBorders_)
        return;
    // Colours only: the lines stay where the last DRAWUP put them, shown or not.
    for (size_t i = 0; i < 4; ++i)
        Line1[i]->setBorderColor(coolbtn::sunkenColors[i]);
    update();
}

void QEBCoolBtn::DrawPressed()
{
    // The icon's offset is taken from the position last remembered, not from where the icon stands
    // now; the caption moves one pixel right and down from textPos_.
    Cls();
    DrawCaption(textPos_ + QPoint(1, 1));
    forms::setTwipsGeometry(IMAGE_INITIAL, int32_t(std::lround(rememberedLeft_ + 15)),
                            int32_t(std::lround(rememberedTop_ + 15)), forms::twipsWidth(IMAGE_INITIAL),
                            forms::twipsHeight(IMAGE_INITIAL));
}

void QEBCoolBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor back = automation::toQColor(backColor_);
    // Invalid colours fall back: the palette's window colour for the background, and black for the
    // caption below.
    p.fillRect(rect(), back.isValid() ? back : palette().color(QPalette::Window));
    if (hasPicture(picture_))
        p.drawImage(QPoint(0, 0), picture_->image());
    if (drawn_) {
        const QColor fore = automation::toQColor(drawn_->color);
        p.setPen(fore.isValid() ? fore : QColor(Qt::black));
        p.setFont(surfaceFont());
        const QFontMetrics fm(p.font());
        // drawText takes a baseline, so adding the ascent turns the stored top-left position into
        // one.
        p.drawText(QPoint(drawn_->pos.x(), drawn_->pos.y() + fm.ascent()), drawn_->text);
    }
}

void QEBCoolBtn::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A new size changes the centred caption and icon positions.
    Redraw();
}

// ---- mouse and timer ------------------------------------------------------

bool QEBCoolBtn::isPolling() const { return Timer1->Enabled(); }

bool QEBCoolBtn::cursorInside(QPoint global) const
{
    // Maps the screen point into client pixels before applying the layout rule.
    return coolbtn::cursorInside(mapFromGlobal(global), forms::twipsWidth(this), forms::twipsHeight(this));
}

void QEBCoolBtn::fire(int32_t dispId, int16_t button, int16_t shift, float x, float y)
{
    // MouseMove, MouseDown and MouseUp go out both as Qt signals and as automation events with the
    // same four arguments; other identifiers reach only raiseEvent.
    switch (dispId) {
    case kEventMouseMove: emit MouseMove(button, shift, x, y); break;
    case kEventMouseDown: emit MouseDown(button, shift, x, y); break;
    case kEventMouseUp: emit MouseUp(button, shift, x, y); break;
    default: break;
    }
    automation::Args args{vb::Variant(button), vb::Variant(shift), vb::Variant(x), vb::Variant(y)};
    raiseEvent(dispId, args);
}

void QEBCoolBtn::mouseMoveEvent(QMouseEvent *e)
{
    forms::guard([&] {
        // Only the move that enters after the hover look ended does anything; while hover_ stays
        // true, later moves return here, so MouseMove is raised once per entry.
        if (!cursorInside(e->globalPosition().toPoint()) || hover_)
            return;
        hover_ = true;
        if (hasPicture(IMAGEMOUSEOVER)) {
            IMAGE_INITIAL->setPicture(IMAGEMOUSEOVER->Picture());
            // Redraw follows the swap so the icon is recentred; the border call below then sets
            // the look.
            Redraw();
        }
        // pressed_ outlives leaving, so re-entering with the left button still held shows the
        // pressed look again.
        if (pressed_) {
            DrawPressed();
            DRAWDOWN();
        } else {
            DRAWUP();
        }
        // Polling starts here and runs until Timer1_Timer sees the cursor outside.
        Timer1->setEnabled(true);
        const forms::MouseArgs a = forms::mouseArgs(e);
        fire(kEventMouseMove, a.Button, a.Shift, a.X, a.Y);
    });
}

void QEBCoolBtn::mousePressEvent(QMouseEvent *e)
{
    forms::guard([&] {
        // Only the left button gives the pressed look, and the icon's position is remembered first
        // so DrawPressed offsets from where it stands; other buttons only raise MouseDown.
        if (e->button() == Qt::LeftButton) {
            SUANKI_IMAGE_POZISYONU();
            DrawPressed();
            pressed_ = true;
            DRAWDOWN();
        }
        const forms::MouseArgs a = forms::mouseArgs(e);
        fire(kEventMouseDown, a.Button, a.Shift, a.X, a.Y);
    });
}

void QEBCoolBtn::mouseReleaseEvent(QMouseEvent *e)
{
    forms::guard([&] {
        const bool inside = cursorInside(e->globalPosition().toPoint());
        // Cleared before the check, so a release anywhere ends the press; a release outside, or
        // without hover, raises neither CLICK nor MouseUp.
        pressed_ = false;
        if (!inside || !hover_)
            return;
        if (e->button() == Qt::LeftButton) {
            // Redraw restores the caption and recentres the icon, and DRAWUP puts back the raised
            // border before CLICK goes out.
            Redraw();
            DRAWUP();
            emit CLICK();
            raiseEvent(kEventCLICK);
        }
        // MouseUp follows CLICK and is raised for any button released inside while hovering.
        const forms::MouseArgs a = forms::mouseArgs(e);
        fire(kEventMouseUp, a.Button, a.Shift, a.X, a.Y);
    });
}

void QEBCoolBtn::Timer1_Timer()
{
    // Ticks while the cursor stays inside do nothing.
    if (cursorInside(QCursor::pos()))
        return;
    // On leaving, the normal icon is shown again and OnMouseLeave is raised before the redraw; the
    // timer then stops and the border lines are hidden, which Redraw itself does not do.
    hover_ = false;
    IMAGE_INITIAL->setPicture(IMAGERESTORE->Picture());
    emit OnMouseLeave();
    raiseEvent(kEventOnMouseLeave);
    Redraw();
    Timer1->setEnabled(false);
    for (forms::Line *l : Line1)
        l->setVisible(false);
}
