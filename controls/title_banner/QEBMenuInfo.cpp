/*
 * Draws a title banner from four child elements: a stretched background image, a picture, a title
 * label and a shadow label behind it. Property setters forward to those elements or store a field,
 * rerun the matching Apply step, and then report the change through PropertyChanged. Each resize
 * runs ApplyHeightType, which sets the heights for the HeightType and then reapplies text
 * alignment, picture alignment and the shadow, in that order, because the shadow copies the
 * title's final position. ReadProperties sets values without running the layout, and
 * WriteProperties stores each value beside the default ReadProperties falls back to. Releasing a
 * button over the background raises QEBMouseUp, both as a Qt signal and as an automation event.
 */
#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/vb/Error.h"
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <vector>

namespace {

using automation::coerce::from;
using automation::OleColor;
using automation::PictureRef;

// An empty object reference. It is the value written for "no picture" and also the default given
// beside pictures.
const vb::Variant kNothing{vb::ObjectRef()};

// A picture counts only if it exists and has a non-zero handle; otherwise pictureValue gives
// kNothing.
bool hasPicture(const PictureRef &p) { return p && p->Handle() != 0; }
vb::Variant pictureValue(const PictureRef &p) { return hasPicture(p) ? from(p) : kNothing; }

// Halves round away from zero, so 2144.5 becomes 2145.
int32_t rounded(double twips) { return int32_t(std::lround(twips)); }

// The left picture of a new banner: a small icon in 16, 32 and 48 pixels.
PictureRef defaultIcon()
{
    std::vector<QImage> images;
    for (int size : {16, 32, 48}) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(10, 36, 106));
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        p.setBrush(QColor(255, 255, 255));
        // Shapes are laid out in eighths of the size. For 16 pixels, u is 2, so the three white
        // bars are 8 x 2 pixels at tops 4, 7 and 10 on a rounded dark square.
        const double u = size / 8.0;
        p.drawRect(QRectF(2 * u, 2 * u, 4 * u, u));
        p.drawRect(QRectF(2 * u, 3.5 * u, 4 * u, u));
        p.drawRect(QRectF(2 * u, 5 * u, 4 * u, u));
        p.end();
        images.push_back(img);
    }
    // A single Picture holds all three sizes.
    return std::make_shared<automation::Picture>(std::move(images));
}

// Elements are made without a parent so that they join no form's control
// order: they belong to the banner, not to the host form.
template <class T>
T *element(const QString &name, QWidget *banner)
{
    auto *e = new T(name);
    e->setParent(banner);
    return e;
}

}  // namespace

QEBMenuInfo::QEBMenuInfo(QWidget *parent) : QWidget(parent)
{
    // Auto-fill makes the Window colour set by applyBackColor paint the banner.
    setAutoFillBackground(true);
    applyBackColor();

    // Made back to front: a later child lies in front of an earlier one.
    Lb_back = element<forms::Image>(QStringLiteral("Lb_back"), this);
    Lb_back->setStretch(true);
    Lb_back->setBorderStyle(1);
    // 5775 x 615 twips starting 15 twips in, the same height the Height600 layout uses.
    forms::setTwipsGeometry(Lb_back, 15, 0, 5775, 615);

    Img_left = element<forms::Image>(QStringLiteral("Img_left"), this);
    Img_left->setStretch(true);
    // A 480-twip square at 120, 75, which is the Height600 layout.
    forms::setTwipsGeometry(Img_left, 120, 75, 480, 480);
    Img_left->setPicture(defaultIcon());

    // The title label is given this Font object itself, while the shadow gets a clone.
    auto titleFont = std::make_shared<automation::Font>(QStringLiteral("宋体"), 18, true);
    titleFont->setCharset(automation::kGb2312Charset);

    LB_Shadow = element<forms::Label>(QStringLiteral("LB_Shadow"), this);
    LB_Shadow->setBackStyle(0);
    LB_Shadow->setFont(titleFont->clone());
    LB_Shadow->setForeColor(OleColor(0x80000012));
    LB_Shadow->setAutoSize(true);
    LB_Shadow->setCaption(QStringLiteral("QEBMenuInfo"));
    // The shadow sits 45 twips right of and below the title's 3120, 120, the bottom-and-right
    // shadow offset.
    LB_Shadow->Move(3165, 165);
    // It stays hidden until ApplyShadow shows it for a shadow type.
    LB_Shadow->setVisible(false);

    Lb_right = element<forms::Label>(QStringLiteral("Lb_right"), this);
    Lb_right->setBackStyle(0);
    Lb_right->setFont(titleFont);
    Lb_right->setForeColor(OleColor(0x8000000E));
    Lb_right->setAutoSize(true);
    Lb_right->setCaption(QStringLiteral("QEBMenuInfo"));
    Lb_right->Move(3120, 120);

    // Only the background reports a released button; the text, the shadow
    // and the picture take their own mouse input.
    connect(Lb_back, &forms::Image::MouseUp, this,
            forms::guarded([this](int16_t button, int16_t shift, float x, float y) {
                // The Qt signal goes first, then the automation event with the same four values as
                // Variants.
                emit QEBMouseUp(button, shift, x, y);
                automation::Args args{vb::Variant(button), vb::Variant(shift), vb::Variant(x), vb::Variant(y)};
                raiseEvent(kEventQEBMouseUp, args);
            }));
}

QEBMenuInfo::~QEBMenuInfo() = default;

const automation::TypeInfo &QEBMenuInfo::typeInfo() const
{
    // Built on the first call and shared by every banner. Each entry ties a name and id to a
    // getter and a setter.
    static const automation::TypeInfo info = [] {
        using T = QEBMenuInfo;
        using automation::coerce::toLong;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        b.property(QStringLiteral("BackColor"), kBackColor, &T::BackColor, &T::setBackColor)
            .property(QStringLiteral("BorderStyle"), kBorderStyle, &T::BorderStyle, &T::setBorderStyle)
            .objectProperty(QStringLiteral("Font"), kFont, &T::Font, &T::setFont)
            .property(QStringLiteral("ForeColor"), kForeColor, &T::ForeColor, &T::setForeColor)
            .objectProperty(QStringLiteral("Button"), kButton, &T::Button, &T::setButton)
            .method(QStringLiteral("QEBReload"), kQEBReload, &T::QEBReload)
            .property(
                QStringLiteral("Caption"), kCaption, [](T &t) { return vb::Variant(t.Caption()); },
                [](T &t, const vb::Variant &v) { t.setCaption(automation::coerce::toString(v)); })
            .objectProperty(QStringLiteral("Picture"), kPicture, &T::Picture, &T::setPicture)
            .method(QStringLiteral("Refresh"), kRefresh, &T::Refresh)
            .property(
                QStringLiteral("HeightType"), kHeightType, [](T &t) { return vb::Variant(int32_t(t.HeightType())); },
                [](T &t, const vb::Variant &v) { t.setHeightType(HeightT(toLong(v))); })
            .objectProperty(QStringLiteral("BackPicture"), kBackPicture, &T::BackPicture, &T::setBackPicture)
            .property(
                QStringLiteral("ShadowType"), kShadowType, [](T &t) { return vb::Variant(int32_t(t.ShadowType())); },
                [](T &t, const vb::Variant &v) { t.setShadowType(QEBShadowType(toLong(v))); })
            .property(QStringLiteral("ShadowColor"), kShadowColor, &T::ShadowColor, &T::setShadowColor)
            .property(QStringLiteral("TextAlign"), kTextAlign, &T::TextAlign, &T::setTextAlign)
            .property(QStringLiteral("PictureAlign"), kPictureAlign, &T::PictureAlign, &T::setPictureAlign)
            .event(QStringLiteral("QEBMouseUp"), kEventQEBMouseUp);
        return b.build();
    }();
    return info;
}

// ---- properties -----------------------------------------------------------

void QEBMenuInfo::applyBackColor()
{
    QPalette p = palette();
    const QColor c = automation::toQColor(backColor_);
    // An invalid colour leaves the Window entry unchanged; the palette is set again either way.
    if (c.isValid())
        p.setColor(QPalette::Window, c);
    setPalette(p);
}

void QEBMenuInfo::setBackColor(OleColor c)
{
    backColor_ = c;
    applyBackColor();
    PropertyChanged(QStringLiteral("BackColor"));
}

int16_t QEBMenuInfo::BorderStyle() const { return Lb_back->BorderStyle(); }

void QEBMenuInfo::setBorderStyle(int16_t v)
{
    Lb_back->setBorderStyle(v);
    PropertyChanged(QStringLiteral("BorderStyle"));
}

automation::FontRef QEBMenuInfo::Font() const { return Lb_right->Font(); }

void QEBMenuInfo::setFont(automation::FontRef f)
{
    // A null font keeps the title's current font, but the notice is still sent. A given font is
    // cloned before use.
    if (f)
        Lb_right->setFont(f->clone());
    PropertyChanged(QStringLiteral("Font"));
}

OleColor QEBMenuInfo::ForeColor() const { return Lb_right->ForeColor(); }

void QEBMenuInfo::setForeColor(OleColor c)
{
    Lb_right->setForeColor(c);
    PropertyChanged(QStringLiteral("ForeColor"));
}

void QEBMenuInfo::setButton(qebBarlib::CButtonRef b)
{
    button_ = std::move(b);
    PropertyChanged(QStringLiteral("Button"));
}

void QEBMenuInfo::QEBReload()
{
    // With no button set, reload raises the object-not-set error before touching the title.
    if (!button_)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    // The new caption changes the autosized title's width, so alignment runs before the shadow
    // copies the title.
    Lb_right->setCaption(button_->Caption());
    ApplyTextAlign();
    ApplyPictureAlign();
    ApplyShadow();
}

QString QEBMenuInfo::Caption()
{
    // Reading the caption also reapplies the shadow from the current title.
    const QString text = Lb_right->Caption();
    ApplyShadow();
    return text;
}

void QEBMenuInfo::setCaption(const QString &v)
{
    Lb_right->setCaption(v);
    ApplyTextAlign();
    ApplyShadow();
    PropertyChanged(QStringLiteral("Caption"));
}

PictureRef QEBMenuInfo::Picture() const { return Img_left->Picture(); }

void QEBMenuInfo::setPicture(PictureRef p)
{
    Img_left->setPicture(std::move(p));
    PropertyChanged(QStringLiteral("Picture"));
}

void QEBMenuInfo::setHeightType(HeightT v)
{
    heightType_ = v;
    // Unlike ReadProperties, this setter lays the whole banner out at once.
    ApplyHeightType();
    PropertyChanged(QStringLiteral("HeightType"));
}

PictureRef QEBMenuInfo::BackPicture() const { return Lb_back->Picture(); }

void QEBMenuInfo::setBackPicture(PictureRef p)
{
    Lb_back->setPicture(std::move(p));
    PropertyChanged(QStringLiteral("BackPicture"));
}

void QEBMenuInfo::setShadowType(QEBShadowType v)
{
    shadowType_ = v;
    ApplyShadow();
    PropertyChanged(QStringLiteral("ShadowType"));
}

OleColor QEBMenuInfo::ShadowColor() const { return LB_Shadow->ForeColor(); }

void QEBMenuInfo::setShadowColor(OleColor c)
{
    LB_Shadow->setForeColor(c);
    PropertyChanged(QStringLiteral("ShadowColor"));
}

void QEBMenuInfo::setTextAlign(int32_t v)
{
    textAlign_ = v;
    ApplyTextAlign();
    PropertyChanged(QStringLiteral("TextAlign"));
}

void QEBMenuInfo::setPictureAlign(int32_t v)
{
    pictureAlign_ = v;
    ApplyPictureAlign();
    PropertyChanged(QStringLiteral("PictureAlign"));
}

// ---- property bag ---------------------------------------------------------

void QEBMenuInfo::InitProperties() { textAlign_ = kAlignRight; }

void QEBMenuInfo::ReadProperties(automation::PropertyBag &bag)
{
    // Values only: the container's first resize lays the banner out.
    backColor_ = bag.readLong(QStringLiteral("BackColor"), OleColor(0x8000000C));
    applyBackColor();
    Lb_back->setBorderStyle(bag.readInteger(QStringLiteral("BorderStyle"), 0));
    Lb_right->setCaption(bag.readString(QStringLiteral("Caption"), QStringLiteral("Label1")));
    // Without a stored font, the ambient font is used. Either way the title gets a clone.
    if (automation::FontRef f = bag.readFont(QStringLiteral("Font"), Ambient().font))
        Lb_right->setFont(f->clone());
    Lb_right->setForeColor(bag.readLong(QStringLiteral("ForeColor"), OleColor(0x80000012)));
    // The text is stored twice; a bag without it leaves the title empty.
    Lb_right->setCaption(bag.readString(QStringLiteral("Caption"), QString()));
    // This goes through setPicture, so reading also sends a Picture notice, unlike the fields
    // around it.
    setPicture(bag.readPicture(QStringLiteral("Picture")));
    // The value is only stored here; the next resize's ApplyHeightType uses it.
    heightType_ = HeightT(bag.readLong(QStringLiteral("HeightType"), 0));
    shadowType_ = QEBShadowType(bag.readInteger(QStringLiteral("ShadowType"), 0));
    LB_Shadow->setForeColor(bag.readLong(QStringLiteral("ShadowColor"), OleColor(0x80000012)));
    Lb_back->setPicture(bag.readPicture(QStringLiteral("BackPicture")));
    textAlign_ = bag.readInteger(QStringLiteral("TextAlign"), 1);
    pictureAlign_ = bag.readInteger(QStringLiteral("PictureAlign"), 0);
}

void QEBMenuInfo::WriteProperties(automation::PropertyBag &bag)
{
    // The text is read once, so both Caption entries store the same value.
    const QString text = Lb_right->Caption();
    bag.WriteProperty(QStringLiteral("BackColor"), vb::Variant(int32_t(backColor_)), vb::Variant(int32_t(0x8000000C)));
    bag.WriteProperty(QStringLiteral("BorderStyle"), vb::Variant(BorderStyle()), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(text), vb::Variant(QStringLiteral("Label1")));
    bag.WriteProperty(QStringLiteral("Font"), from(Font()), from(Ambient().font));
    bag.WriteProperty(QStringLiteral("ForeColor"), vb::Variant(int32_t(ForeColor())), vb::Variant(int32_t(0x80000012)));
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(text), vb::Variant(QString()));
    // Pictures without a handle are written as Nothing, the same value as their default.
    bag.WriteProperty(QStringLiteral("Picture"), pictureValue(Picture()), kNothing);
    bag.WriteProperty(QStringLiteral("HeightType"), vb::Variant(int32_t(heightType_)), vb::Variant(int32_t(0)));
    bag.WriteProperty(QStringLiteral("ShadowType"), vb::Variant(int32_t(shadowType_)), vb::Variant(int32_t(0)));
    bag.WriteProperty(QStringLiteral("ShadowColor"), vb::Variant(int32_t(ShadowColor())),
                      vb::Variant(int32_t(0x80000012)));
    bag.WriteProperty(QStringLiteral("BackPicture"), pictureValue(BackPicture()), kNothing);
    bag.WriteProperty(QStringLiteral("TextAlign"), vb::Variant(textAlign_), vb::Variant(int32_t(1)));
    bag.WriteProperty(QStringLiteral("PictureAlign"), vb::Variant(pictureAlign_), vb::Variant(int32_t(0)));
}

// ---- layout ---------------------------------------------------------------

void QEBMenuInfo::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Every resize reruns the whole height-dependent layout.
    forms::guard([this] { ApplyHeightType(); });
}

void QEBMenuInfo::ApplyHeightType()
{
    // Everything is shown first; only the default branch hides the three again.
    Img_left->setVisible(true);
    Lb_right->setVisible(true);
    Lb_back->setVisible(true);
    // The size is set on the title's font and the font set back on the title, so the text size
    // follows the banner height.
    automation::FontRef font = Lb_right->Font();
    switch (heightType_) {
    case Height300:
        forms::setTwipsGeometry(Img_left, forms::twipsLeft(Img_left), 70, 240, 240);
        Lb_right->setTop(60);
        font->setSize(12);
        Lb_right->setFont(font);
        Lb_back->setHeight(400);
        // The 400-twip layout: a 240 picture at top 70 and the title at 60 in 12 points.
        forms::setTwipsHeight(this, 400);
        break;
    case Height600:
        forms::setTwipsGeometry(Img_left, forms::twipsLeft(Img_left), 75, 480, 480);
        Lb_right->setTop(120);
        font->setSize(18);
        Lb_right->setFont(font);
        Lb_back->setHeight(615);
        // The 615-twip layout matches what the constructor builds.
        forms::setTwipsHeight(this, 615);
        break;
    default:  // Height0, and the undeclared 2 alike
        Img_left->setHeight(0);
        Img_left->setTop(0);
        Lb_right->setTop(0);
        Lb_back->setHeight(0);
        // The banner is 15 twips tall with its picture, title and background hidden.
        forms::setTwipsHeight(this, 15);
        Img_left->setVisible(false);
        Lb_right->setVisible(false);
        Lb_back->setVisible(false);
        break;
    }
    // The background spans the banner's current width in every case.
    Lb_back->setWidth(forms::twipsWidth(this));
    // Alignment comes after the font size, since the autosized title's width depends on it. The
    // shadow comes last because it copies the title's final left and top.
    ApplyTextAlign();
    ApplyPictureAlign();
    ApplyShadow();
}

void QEBMenuInfo::ApplyTextAlign()
{
    const double W = forms::twipsWidth(this);
    const double w = Lb_right->Width();
    switch (textAlign_) {
    case kAlignLeft: Lb_right->setLeft(300); break;
    // With W 5790 and a 1500-wide title, right alignment gives 5790 - 1500 - 300 = 3990 and centre
    // gives 2895 - 750 = 2145.
    case kAlignRight: Lb_right->setLeft(rounded(W - w - 300)); break;
    case kAlignCenter: Lb_right->setLeft(rounded(W / 2 - w / 2)); break;
    // Any other value keeps the current left.
    default: break;
    }
}

void QEBMenuInfo::ApplyPictureAlign()
{
    const double W = forms::twipsWidth(this);
    const double w = Img_left->Width();
    switch (pictureAlign_) {
    case kAlignLeft: Img_left->setLeft(300); break;
    case kAlignRight: Img_left->setLeft(rounded(W - w - 300)); break;
    case kAlignCenter: Img_left->setLeft(rounded(W / 2 - w / 2)); break;
    default: break;
    }
}

void QEBMenuInfo::ApplyShadow()
{
    // The caption and font are copied even when no shadow shows, so a later change of type shows
    // the current text.
    LB_Shadow->setCaption(Lb_right->Caption());
    if (automation::FontRef f = Lb_right->Font())
        LB_Shadow->setFont(f->clone());
    const int32_t T = Lb_right->Top();
    const int32_t L = Lb_right->Left();
    int32_t dy = 0, dx = 0;
    switch (shadowType_) {
    // With no shadow, the label is hidden and its position is left alone.
    case TNoneShadow: LB_Shadow->setVisible(false); return;
    case TBottAndRight: dy = 45, dx = 45; break;
    case TBottAndLeft: dy = 45, dx = -45; break;
    case TTopAndRight: dy = -45, dx = 45; break;
    case TTopAndLeft: dy = -45, dx = -45; break;
    default: return;  // position and visibility unchanged
    }
    // A title at 3120, 120 with TBottAndRight puts the shadow at 3165, 165.
    LB_Shadow->setTop(T + dy);
    LB_Shadow->setLeft(L + dx);
    LB_Shadow->setVisible(true);
}
