/*
 * Builds the stock level gauge as a widget: a frame holding three shaded bar images and two limit
 * lines, with five labels beside it. The lets only clamp and store a value and notify the site.
 * Reloadbar first clears the parts, then hands the stored numbers and the current layout_ to
 * valuebar::reload and shows the one image the Reading names. Every resize runs Layout, which
 * rebuilds layout_ from valuebar::layout and moves the parts. The property bag methods restore and
 * save the same fields that the lets set.
 */
#include "controls/value_bar/QEBVBar.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/PictureBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QFrame>
#include <QPainter>
#include <cmath>

namespace {

using automation::OleColor;

// Also the bag default for BackColor, so a frame colour that was never changed is not stored.
constexpr OleColor kFrameBack = 0x00F7FFFF;
constexpr OleColor kLimitLine = 0x000000C0;

// A part of the bar, made without a parent so that it joins no form's control
// order: it belongs to the bar, not to the host form.
template <class C>
C *part(const QString &name, QWidget *owner, int16_t index = -1)
{
    // With no parent at construction, the part is not put into any form's control order.
    auto *c = new C(name, nullptr, index);
    // Setting a QObject parent means the owner deletes the part along with itself.
    c->setParent(owner);
    return c;
}

// A 24 by 80 pixel bar shaded across its width: light at the left edge,
// the full colour in the middle, darker at the right.
automation::PictureRef shadedBar(const QColor &c)
{
    // The image is stretched to fill its part, so this size only sets how finely the shading is
    // drawn.
    QImage img(24, 80, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 24, 0);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(0.45, c);
    g.setColorAt(1, c.darker(150));
    p.fillRect(img.rect(), g);
    p.end();
    return automation::Picture::fromImage(img);
}

// An auto-sized label with its caption, placed at left/top in twips and owned by `owner`.
forms::Label *label(const QString &name, QWidget *owner, const QString &caption, int32_t left, int32_t top)
{
    auto *l = part<forms::Label>(name, owner);
    l->setAutoSize(true);
    l->setCaption(caption);
    forms::moveTwips(l, left, top);
    return l;
}

// Rounds with vb::CLng, halves to even: a limit line at 379.5 is drawn at 380.
int32_t whole(double v) { return vb::CLng(v); }

// Values that are no number, or negative, are kept as 0. An infinity (a
// host's 1 / 0) counts as no number: no caption or bar could show it.
float kept(float v) { return !std::isfinite(v) || v < 0 ? 0.0f : v; }
// A variant that is not numeric, such as the text "abc", becomes 0; a numeric one is made a Single
// and then clamped by kept.
float keptVariant(const vb::Variant &v) { return vb::IsNumeric(v) ? kept(vb::CSng(v)) : 0.0f; }

}  // namespace

QEBVBar::QEBVBar(QWidget *parent) : QWidget(parent)
{
    // The surface in the button face colour, as the labels on it.
    forms::applyColors(this, automation::systemColorRef(automation::syscolor::ButtonFace),
                       automation::systemColorRef(automation::syscolor::ButtonText), true);
    // The frame and every later part must exist before the final size is set, because a resize
    // runs Layout and Layout reaches all of them.
    barPic = part<forms::PictureBox>(QStringLiteral("barPic"), this);
    barPic->setBackColor(kFrameBack);
    barPic->setForeColor(OleColor(0x80000008));
    // The design place and size, until Layout gives the frame its width and height.
    forms::setTwipsGeometry(barPic, valuebar::kFrameLeft, valuebar::kFrameTop, 240, 3615);
    // Needs barPic, so it comes after the frame is made; appearance_ starts at 1, a sunken panel.
    applyAppearance();

    // The bars stand behind the limit lines.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 128, 0)};
    // Left, top, width and height in twips for each image. Reloadbar later replaces the top and
    // height, and Layout replaces the width.
    const int32_t places[3][4] = {{-15, 525, 225, 660}, {0, 1185, 210, 795}, {0, 2070, 210, 795}};
    // Index k matches valuebar's states: 0 red (kLow), 1 blue (kHigh), 2 orange (kNormal), so
    // r.image selects the matching image.
    for (int16_t k = 0; k < 3; ++k) {
        // All three images share one name and differ only by index.
        ColPic[size_t(k)] = part<forms::Image>(QStringLiteral("ColPic"), barPic, k);
        ColPic[size_t(k)]->setStretch(true);
        ColPic[size_t(k)]->setPicture(shadedBar(colours[k]));
        const auto &g = places[k];
        forms::setTwipsGeometry(ColPic[size_t(k)], g[0], g[1], g[2], g[3]);
    }
    // The limit lines start at design heights; Layout moves them to 10 % and 90 % of the frame's
    // height.
    maxLine = part<forms::Line>(QStringLiteral("maxLine"), barPic);
    maxLine->setBorderColor(kLimitLine);
    maxLine->setPoints(0, 480, 1500, 480);
    minLine = part<forms::Line>(QStringLiteral("minLine"), barPic);
    minLine->setBorderColor(kLimitLine);
    minLine->setPoints(0, 3180, 1500, 3180);

    LabS = label(QStringLiteral("LabS"), this, QStringLiteral("上限"), 450, 465);
    LabX = label(QStringLiteral("LabX"), this, QStringLiteral("下限"), 450, 3240);
    // "#" marks a value that no Reloadbar has filled in yet; the tests check for it.
    MaxLab = label(QStringLiteral("MaxLab"), this, QStringLiteral("#"), 1170, 480);
    MinLab = label(QStringLiteral("MinLab"), this, QStringLiteral("#"), 1170, 3240);
    barLab = label(QStringLiteral("barLab"), this, QStringLiteral("#"), 705, 1920);
    barLab->setAlignment(forms::vbRightJustify);
    barLab->setBackStyle(0);
    barLab->setForeColor(OleColor(0x80000007));

    // The design size. For 2145 by 4005 twips, valuebar::layout makes the frame 515 by 3795.
    forms::setTwipsGeometry(this, 0, 0, 2145, 4005);
}

QEBVBar::~QEBVBar() = default;

const automation::TypeInfo &QEBVBar::typeInfo() const
{
    // Built once and shared by every instance; a function-local static is initialised only on
    // first use.
    static const automation::TypeInfo info = [] {
        using T = QEBVBar;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        // Wraps a Single getter and setter as Variant get and let. The let passes keptVariant's
        // result to the setter, which clamps it again with the same result.
        const auto single = [](float (T::*get)() const, void (T::*let)(float)) {
            return std::make_pair(std::function<vb::Variant(T &)>([get](T &t) { return vb::Variant((t.*get)()); }),
                                  std::function<void(T &, const vb::Variant &)>(
                                      [let](T &t, const vb::Variant &v) { (t.*let)(keptVariant(v)); }));
        };
        const auto mx = single(&T::MaxValue, &T::setMaxValue);
        const auto mn = single(&T::MinValue, &T::setMinValue);
        const auto real = single(&T::RealValue, &T::setRealValue);
        // The dispatch ids come from the header. The test finds Reloadbar under the name
        // "reloadbar", so lookup here ignores case.
        b.property(QStringLiteral("MaxValue"), kMaxValue, mx.first, mx.second)
            .property(QStringLiteral("MinValue"), kMinValue, mn.first, mn.second)
            .property(QStringLiteral("RealValue"), kRealValue, real.first, real.second)
            .property(QStringLiteral("Appearance"), kAppearance, &T::Appearance, &T::setAppearance)
            .method(QStringLiteral("Reloadbar"), kReloadbar, &T::Reloadbar)
            .property(QStringLiteral("BackColor"), kBackColor, &T::BackColor, &T::setBackColor)
            .property(QStringLiteral("FormatValue"), kFormatValue, &T::FormatValue, &T::setFormatValue);
        return b.build();
    }();
    return info;
}

// ---- properties -----------------------------------------------------------

void QEBVBar::setMaxValue(float v)
{
    // For example, -5, NaN or an infinity are all stored as 0.
    maxValue_ = kept(v);
    // Only notifies the site; nothing is redrawn until Reloadbar.
    PropertyChanged(QStringLiteral("MaxValue"));
}

void QEBVBar::setMinValue(float v)
{
    minValue_ = kept(v);
    PropertyChanged(QStringLiteral("MinValue"));
}

void QEBVBar::setRealValue(float v)
{
    // Widening a float to a double is exact, so 12.5f reads back as 12.5f.
    realValue_ = double(kept(v));
    PropertyChanged(QStringLiteral("RealValue"));
}

void QEBVBar::applyAppearance()
{
    // 1 gives a sunken panel two pixels wide; 0 gives a plain box one pixel wide.
    barPic->setFrameStyle(appearance_ == 1 ? (QFrame::Panel | QFrame::Sunken) : (QFrame::Box | QFrame::Plain));
    barPic->setLineWidth(appearance_ == 1 ? 2 : 1);
}

void QEBVBar::setAppearance(int16_t v)
{
    // The throw comes before any assignment, so the field and the frame keep their old look.
    if (v != 0 && v != 1)
        throw vb::Error(forms::kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    appearance_ = v;
    applyAppearance();
    PropertyChanged(QStringLiteral("Appearance"));
}

// No field holds this colour; it lives on the frame, so the getter and the bag both read it from
// barPic.
OleColor QEBVBar::BackColor() const { return barPic->BackColor(); }

void QEBVBar::setBackColor(OleColor c)
{
    barPic->setBackColor(c);
    PropertyChanged(QStringLiteral("BackColor"));
}

// Any value is taken. valuebar::reload treats a negative decimal count as leaving the quantity at
// 0.
void QEBVBar::setFormatValue(int16_t v)
{
    formatValue_ = v;
    PropertyChanged(QStringLiteral("FormatValue"));
}

// ---- drawing --------------------------------------------------------------

void QEBVBar::ClearBar()
{
    // Clearing everything first means a reload that shows nothing leaves no stale captions or bar.
    MaxLab->setCaption(QString());
    MinLab->setCaption(QString());
    barLab->setCaption(QString());
    for (forms::Image *img : ColPic)
        img->setVisible(false);
}

void QEBVBar::Reloadbar()
{
    ClearBar();
    // The Singles are widened to double here. layout_ is whatever the last Layout computed.
    const valuebar::Reading r = valuebar::reload(maxValue_, minValue_, realValue_, formatValue_, layout_);
    // Crossed limits, or limits closer than 0.1, return here with the labels empty and every image
    // hidden.
    if (!r.shown)
        return;
    MaxLab->setCaption(r.maxCaption);
    barLab->setCaption(r.realCaption);
    MinLab->setCaption(r.minCaption);
    barLab->setForeColor(r.color);
    // With limits 10 and 110 and a quantity of 60, this is the orange image, with top 1898 and
    // height 1897.
    forms::Image *img = ColPic[size_t(r.image)];
    // A height the image refuses (below zero) leaves it as it was.
    vb::step([&] { forms::setTwipsTop(img, r.top); });
    vb::step([&] { forms::setTwipsHeight(img, r.height); });
    // Shown even if one of the steps above was refused, at the top and height it was left with.
    img->setVisible(true);
}

void QEBVBar::Layout()
{
    // A resize raised while Layout is running returns here instead of recursing.
    if (inLayout_)
        return;
    inLayout_ = true;
    const int32_t W = forms::twipsWidth(this);
    // At 2145 by 4005 this gives a 515 by 3795 frame with its lines at 379.5 and 3415.5. At a
    // width of 800 it gives controlWidth 1000.
    layout_ = valuebar::layout(W, forms::twipsHeight(this));
    // Widened once this resize is over: a size set while the resize that
    // caused it is still being applied would be overwritten by it.
    if (W <= 1000)
        QMetaObject::invokeMethod(
            this, [this] { vb::step([&] { forms::setTwipsWidth(this, layout_.controlWidth); }); },
            Qt::QueuedConnection);
    // Each assignment is its own step, so one that a part refuses is skipped and the rest still
    // run.
    vb::step([&] { forms::setTwipsWidth(barPic, layout_.frameWidth); });
    vb::step([&] { forms::setTwipsHeight(barPic, layout_.frameHeight); });
    // Only the width changes here; the images keep their left from the design places.
    for (forms::Image *img : ColPic)
        vb::step([&] { forms::setTwipsWidth(img, layout_.frameWidth); });
    // Both lines span the whole frame width, at whole twips: 379.5 becomes 380 and 3415.5 becomes
    // 3416.
    vb::step([&] { maxLine->setPoints(0, whole(layout_.maxY), layout_.frameWidth, whole(layout_.maxY)); });
    vb::step([&] { minLine->setPoints(0, whole(layout_.minY), layout_.frameWidth, whole(layout_.minY)); });
    // The caption tops 424.5 and 3460.5 round to 424 and 3460.
    vb::step([&] { forms::setTwipsTop(LabS, whole(layout_.upperCaptionTop)); });
    vb::step([&] { forms::setTwipsTop(LabX, whole(layout_.lowerCaptionTop)); });
    // The values sit 100 twips to the right of the frame: 515 + 930 + 100 = 1545.
    vb::step([&] { forms::moveTwips(MaxLab, whole(layout_.valueLabelsLeft), whole(layout_.upperCaptionTop)); });
    vb::step([&] { forms::moveTwips(MinLab, whole(layout_.valueLabelsLeft), whole(layout_.lowerCaptionTop)); });
    // Centred on the frame: 3795 / 2 + 105 = 2002.5, placed at 2002.
    vb::step([&] { forms::setTwipsTop(barLab, whole(layout_.realLabelTop)); });
    inLayout_ = false;
}

void QEBVBar::resizeEvent(QResizeEvent *e)
{
    // The base handler runs first, so Layout reads the new size.
    QWidget::resizeEvent(e);
    forms::guard([&] { Layout(); });
}

// ---- property bag ---------------------------------------------------------

void QEBVBar::InitProperties()
{
    realValue_ = 0;
    maxValue_ = 0;
    minValue_ = 0;
    // 3 is also WriteProperties' default for FormatValue, so a new bar stores nothing for it.
    formatValue_ = 3;
    Layout();
}

void QEBVBar::ReadProperties(automation::PropertyBag &bag)
{
    // Stored values are taken as they are, without the lets' range rule.
    maxValue_ = bag.readSingle(QStringLiteral("MaxValue"), 0);
    minValue_ = bag.readSingle(QStringLiteral("MinValue"), 0);
    // Read as a double and not clamped, so a stored negative quantity gives reload a negative bar
    // height.
    realValue_ = bag.readDouble(QStringLiteral("RealValue"), 0);
    formatValue_ = bag.readInteger(QStringLiteral("FormatValue"), 3);
    const int16_t appearance = bag.readInteger(QStringLiteral("Appearance"), 0);
    // Checked like setAppearance, but the values read above are already assigned when this throws.
    if (appearance != 0 && appearance != 1)
        throw vb::Error(forms::kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    appearance_ = appearance;
    applyAppearance();
    // A bag without BackColor gives the frame its default colour.
    barPic->setBackColor(bag.readLong(QStringLiteral("BackColor"), kFrameBack));
    Layout();
}

void QEBVBar::WriteProperties(automation::PropertyBag &bag)
{
    // The third argument is the default. The test shows that a value equal to it is not written,
    // so a bar left at its defaults writes an empty bag.
    bag.WriteProperty(QStringLiteral("MaxValue"), vb::Variant(maxValue_), vb::Variant(0.0f));
    bag.WriteProperty(QStringLiteral("MinValue"), vb::Variant(minValue_), vb::Variant(0.0f));
    bag.WriteProperty(QStringLiteral("RealValue"), vb::Variant(realValue_), vb::Variant(0.0));
    bag.WriteProperty(QStringLiteral("FormatValue"), vb::Variant(formatValue_), vb::Variant(int16_t(3)));
    bag.WriteProperty(QStringLiteral("Appearance"), vb::Variant(appearance_), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("BackColor"), vb::Variant(int32_t(BackColor())), vb::Variant(int32_t(kFrameBack)));
}
