/*
 * Hosts two panes split by a draggable separator, with click-to-collapse arrows and a ghost line
 * while dragging. The splitter widget insets a client widget by its border; the client holds seven
 * constituent parts, the ghost line and the host's controls. Surface adapts the parts and the
 * hosted controls to resize::SplitterSurface, so the geometry engine geo_ can lay them out,
 * animate them and track a drag. Property setters write geo_.s or local fields, then call layout()
 * or placeClient() and raise a notice. Separator mouse events drive press, ghost line and release,
 * which raises Controlresize. Label and arrow clicks enable Timer1, and each tick calls geo_.tick
 * until it returns false.
 */
#include "controls/splitter/Resizer.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Timer.h"
#include "platform/vb/Error.h"
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <functional>
#include <map>

using automation::OleColor;
using resize::Part;

namespace {

// Pixels to twips, used to inset the client by the border.
constexpr int32_t kTwipsPerPixel = 15;
// Border colour of the ghost line drawn during a drag.
constexpr OleColor kGhostColor = OleColor(0x8000000C);

// Raised by the style setters and HostedItem::Move for values they refuse; it never returns.
[[noreturn]] void invalidValue() { throw vb::Error(forms::kInvalidPropertyValue, QStringLiteral("无效的属性值")); }

// One of the splitter's own constituents.
class WidgetItem : public resize::SplitterItem {
public:
    // Wraps a constituent widget without owning it; positions are read and set in twips, and
    // typeName reports the given type, "Label" or "Image".
    WidgetItem(QWidget *w, QString type) : w_(w), type_(std::move(type)) {}
    QString typeName() const override { return type_; }
    int32_t Left() const override { return forms::twipsLeft(w_); }
    int32_t Top() const override { return forms::twipsTop(w_); }
    int32_t Width() const override { return forms::twipsWidth(w_); }
    int32_t Height() const override { return forms::twipsHeight(w_); }
    // isHidden looks only at the widget's own hidden flag, so a part counts as visible even while
    // the splitter itself is not shown.
    bool Visible() const override { return !w_->isHidden(); }
    void setVisible(bool v) override { w_->setVisible(v); }
    void Move(int32_t l, int32_t t, int32_t w, int32_t h) override { forms::moveTwips(w_, l, t, w, h); }

private:
    QWidget *w_;
    QString type_;
};

// A control the host placed in the splitter, reached through its container
// members like any hosted control.
class HostedItem : public resize::SplitterItem {
public:
    // Held through QPointer, so the wrapper goes empty once the hosted control is destroyed.
    explicit HostedItem(forms::HostedControl *h) : h_(h) {}
    QString typeName() const override { return h().TypeName(); }
    int32_t Left() const override { return h().Left(); }
    int32_t Top() const override { return h().Top(); }
    int32_t Width() const override { return h().Width(); }
    int32_t Height() const override { return h().Height(); }
    bool Visible() const override { return h().Visible(); }
    void setVisible(bool v) override { h().setVisible(v); }
    QString Name() const override { return h().Name(); }
    void setName(const QString &v) override { h().setName(v); }
    void Move(int32_t l, int32_t t, int32_t w, int32_t ht) override
    {
        // Negative sizes are refused before the hosted control is moved.
        if (w < 0 || ht < 0)
            invalidValue();
        h().Move(l, t, w, ht);
    }

private:
    // Every member goes through here: an empty wrapper, or a host with no control, raises
    // ObjectRequired instead of being dereferenced.
    forms::HostedControl &h() const
    {
        if (!h_ || !h_->control())
            throw vb::Error(vb::err::ObjectRequired);
        return *h_;
    }
    QPointer<forms::HostedControl> h_;
};

// A small grey outlined triangle pointing the given way.
automation::PictureRef triangle(Qt::ArrowType dir)
{
    // A 12 × 12 transparent image; each direction gets three points, and the default branch draws
    // the up arrow.
    QImage img(12, 12, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPolygon poly;
    switch (dir) {
    case Qt::RightArrow: poly << QPoint(3, 1) << QPoint(9, 6) << QPoint(3, 11); break;
    case Qt::LeftArrow: poly << QPoint(8, 1) << QPoint(2, 6) << QPoint(8, 11); break;
    case Qt::DownArrow: poly << QPoint(1, 3) << QPoint(11, 3) << QPoint(6, 9); break;
    default: poly << QPoint(1, 8) << QPoint(11, 8) << QPoint(6, 2); break;
    }
    // Grey outline with a lighter grey fill; the painter is ended before the image is handed to
    // Picture.
    QPainter p(&img);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QColor(192, 192, 192));
    p.drawPolygon(poly);
    p.end();
    return automation::Picture::fromImage(img);
}

// Flag properties travel as the language's Booleans.
std::function<vb::Variant(Resizer &)> flag(bool (Resizer::*get)() const)
{
    // Adapts a bool getter so the type info can return it as a Variant.
    return [get](Resizer &r) { return vb::Variant((r.*get)()); };
}
std::function<void(Resizer &, const vb::Variant &)> setFlag(void (Resizer::*set)(bool))
{
    // Adapts a bool setter; the incoming Variant is coerced with toBoolean first.
    return [set](Resizer &r, const vb::Variant &v) { (r.*set)(automation::coerce::toBoolean(v)); };
}

}  // namespace

class Resizer::Surface : public resize::SplitterSurface {
public:
    // part() indexes this array by the Part value, so the order here (separator label, left and
    // right labels, then the left, right, top and bottom images) is the order of Part's values.
    explicit Surface(Resizer &r)
        : r_(r),
          parts_{WidgetItem(r.lblResizer, QStringLiteral("Label")), WidgetItem(r.lab_left, QStringLiteral("Label")),
                 WidgetItem(r.Lab_right, QStringLiteral("Label")), WidgetItem(r.picleft, QStringLiteral("Image")),
                 WidgetItem(r.picright, QStringLiteral("Image")), WidgetItem(r.pictop, QStringLiteral("Image")),
                 WidgetItem(r.picbottom, QStringLiteral("Image"))}
    {
    }
    // Outer sizes are the splitter's own; the scale sizes are the client's, which are smaller by
    // the border on each side.
    double outerWidth() const override { return forms::twipsWidth(&r_); }
    double outerHeight() const override { return forms::twipsHeight(&r_); }
    int32_t scaleWidth() const override { return forms::twipsWidth(r_.client_); }
    int32_t scaleHeight() const override { return forms::twipsHeight(r_.client_); }
    // Wraps each hosted control in client_, reusing the wrapper across calls, so the same control
    // always gives geo_ the same item.
    std::vector<resize::SplitterItem *> contained() const override
    {
        std::vector<resize::SplitterItem *> out;
        for (forms::HostedControl *h : forms::containedControls(r_.client_)) {
            // operator[] adds an empty entry the first time a control is seen; it is filled just
            // below.
            auto &item = items_[h];
            if (!item)
                item = std::make_unique<HostedItem>(h);
            out.push_back(item.get());
        }
        return out;
    }
    resize::SplitterItem &part(Part p) override { return parts_[size_t(p)]; }
    // The pointer shown over the separator label, which is the drag handle.
    void setResizerPointer(int16_t pointer) override { forms::applyMousePointer(r_.lblResizer, pointer, nullptr); }

private:
    Resizer &r_;
    std::array<WidgetItem, 7> parts_;
    // Wrappers by hosted control; a removed control's wrapper stays empty.
    mutable std::map<const forms::HostedControl *, std::unique_ptr<HostedItem>> items_;
};

namespace {

// Constituents are made without a parent so that they join no form's
// control order: they belong to the splitter, not to the host form.
template <class C>
C *constituent(const QString &name, QWidget *parent)
{
    auto *c = new C(name);
    c->setParent(parent);
    return c;
}

}  // namespace

Resizer::Resizer(QWidget *parent) : QWidget(parent)
{
    // The client widget is inset by the border and holds all the parts and the hosted controls.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    forms::applyColors(client_, backColor_, automation::systemColorRef(automation::syscolor::ButtonText), true);

    lblResizer = constituent<forms::Label>(QStringLiteral("lblResizer"), client_);
    lblResizer->setBackStyle(0);
    lab_left = constituent<forms::Label>(QStringLiteral("lab_left"), client_);
    Lab_right = constituent<forms::Label>(QStringLiteral("Lab_right"), client_);
    // Each arrow image is stretched to its size and shows a triangle pointing the given way.
    auto arrowImage = [this](const char *name, Qt::ArrowType dir) {
        auto *img = constituent<forms::Image>(QString::fromLatin1(name), client_);
        img->setStretch(true);
        img->setPicture(triangle(dir));
        return img;
    };
    picleft = arrowImage("picleft", Qt::RightArrow);
    picright = arrowImage("picright", Qt::LeftArrow);
    pictop = arrowImage("pictop", Qt::DownArrow);
    picbottom = arrowImage("picbottom", Qt::UpArrow);
    // The ghost line lets mouse events through, so the separator label under it keeps receiving
    // the drag's moves and its release.
    LineSplit = constituent<forms::Line>(QStringLiteral("LineSplit"), client_);
    LineSplit->setBorderColor(kGhostColor);
    LineSplit->setBorderWidth(3);
    LineSplit->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The timer is created without a parent, then given the splitter as parent, so it is destroyed
    // with it; it is not started here.
    Timer1 = new forms::Timer(QStringLiteral("Timer1"), nullptr, 10, false);
    Timer1->setParent(this);

    // Built after every part exists, since Surface's constructor wraps them.
    surface_ = std::make_unique<Surface>(*this);

    connect(Timer1, &forms::Timer::timer, this, forms::guarded([this] { Timer1_Timer(); }));
    // The left label and the left and top arrows start the animation with collapseFirst false; the
    // right label and the right and bottom arrows start it with true.
    connect(lab_left, &forms::Label::Click, this, forms::guarded([this] { startAnimation(false); }));
    connect(picleft, &forms::Image::Click, this, forms::guarded([this] { startAnimation(false); }));
    connect(pictop, &forms::Image::Click, this, forms::guarded([this] { startAnimation(false); }));
    connect(Lab_right, &forms::Label::Click, this, forms::guarded([this] { startAnimation(true); }));
    connect(picright, &forms::Image::Click, this, forms::guarded([this] { startAnimation(true); }));
    connect(picbottom, &forms::Image::Click, this, forms::guarded([this] { startAnimation(true); }));
    // The separator's mouse events pass on the button and position and drop the shift state.
    connect(lblResizer, &forms::Label::MouseDown, this,
            forms::guarded([this](int16_t b, int16_t, float x, float y) { lblResizer_MouseDown(b, x, y); }));
    connect(lblResizer, &forms::Label::MouseMove, this,
            forms::guarded([this](int16_t b, int16_t, float x, float y) { lblResizer_MouseMove(b, x, y); }));
    connect(lblResizer, &forms::Label::MouseUp, this,
            forms::guarded([this](int16_t b, int16_t, float x, float y) { lblResizer_MouseUp(b, x, y); }));

    // Initialize: the ghost line shows only while dragging.
    LineSplit->setVisible(false);
    // Sizes client_ inside the border now; the first layout comes with the show and resize events.
    placeClient();
}

Resizer::~Resizer() = default;

const automation::TypeInfo &Resizer::typeInfo() const
{
    // Built once on first use and shared by every instance; the Boolean properties go through flag
    // and setFlag, and Controlresize is the one event.
    static const automation::TypeInfo info = [] {
        using T = Resizer;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        b.property(QStringLiteral("SeparatorSize"), kSeparatorSize, &T::SeparatorSize, &T::setSeparatorSize)
            .property(QStringLiteral("Orientation"), kOrientation, &T::Orientation, &T::setOrientation)
            .property(QStringLiteral("BorderStyle"), kBorderStyle, &T::BorderStyle, &T::setBorderStyle)
            .property(QStringLiteral("InvertControls"), kInvertControls, flag(&T::InvertControls), setFlag(&T::setInvertControls))
            .property(QStringLiteral("BackColor"), kBackColor, &T::BackColor, &T::setBackColor)
            .property(QStringLiteral("Appearance"), kAppearance, &T::Appearance, &T::setAppearance)
            .property(QStringLiteral("Enabled"), kEnabled, flag(&T::Enabled), setFlag(&T::setEnabled))
            .property(QStringLiteral("ControlName1"), kControlName1, &T::ControlName1, &T::setControlName1)
            .property(QStringLiteral("ControlName2"), kControlName2, &T::ControlName2, &T::setControlName2)
            .property(QStringLiteral("MinControlSize1"), kMinControlSize1, &T::MinControlSize1, &T::setMinControlSize1)
            .property(QStringLiteral("MinControlSize2"), kMinControlSize2, &T::MinControlSize2, &T::setMinControlSize2)
            .property(QStringLiteral("Control1Visible"), kControl1Visible, flag(&T::Control1Visible), setFlag(&T::setControl1Visible))
            .property(QStringLiteral("Control2Visible"), kControl2Visible, flag(&T::Control2Visible), setFlag(&T::setControl2Visible))
            .property(QStringLiteral("Control1Size"), kControl1Size, &T::Control1Size, &T::setControl1Size)
            .property(QStringLiteral("Control2Size"), kControl2Size, &T::Control2Size, &T::setControl2Size)
            .property(QStringLiteral("ChangeStage"), kChangeStage, &T::ChangeStage, &T::setChangeStage)
            .property(QStringLiteral("Islocked"), kIslocked, flag(&T::Islocked), setFlag(&T::setIslocked))
            .property(QStringLiteral("AutoChange"), kAutoChange, flag(&T::AutoChange), setFlag(&T::setAutoChange))
            .event(QStringLiteral("Controlresize"), kEventControlresize);
        return b.build();
    }();
    return info;
}

// ---- properties -------------------------------------------------------------

void Resizer::setSeparatorSize(int32_t v)
{
    // A value below 15 changes nothing, but the notice is still raised.
    if (v >= 15) {
        geo_.s.mSeparatorSize = v;
        layout();
    }
    PropertyChanged(QStringLiteral("SeparatorSize"));
}

void Resizer::setOrientation(int32_t v)
{
    geo_.s.mOrientation = v;
    PropertyChanged(QStringLiteral("Orientation"));
    layout();
}

void Resizer::setBorderStyle(int16_t v)
{
    // Only two border styles pass; anything else throws before any state changes.
    if (v != ccFixedSingle && v != ccNone)
        invalidValue();
    borderStyle_ = v;
    PropertyChanged(QStringLiteral("BorderStyle"));
    placeClient();
}

void Resizer::setInvertControls(bool v)
{
    geo_.s.mInvertControls = v;
    PropertyChanged(QStringLiteral("InvertControls"));
    layout();
}

void Resizer::setBackColor(OleColor c)
{
    backColor_ = c;
    // The text colour is always the system button-text colour; only the back colour follows the
    // property.
    forms::applyColors(client_, c, automation::systemColorRef(automation::syscolor::ButtonText), true);
    PropertyChanged(QStringLiteral("BackColor"));
}

void Resizer::setAppearance(int16_t v)
{
    if (v != ccFlat && v != cc3D)
        invalidValue();
    appearance_ = v;
    PropertyChanged(QStringLiteral("Appearance"));
    placeClient();
}

void Resizer::setEnabled(bool v)
{
    // Applies to the splitter and to every hosted control in client_.
    QWidget::setEnabled(v);
    for (forms::HostedControl *h : forms::containedControls(client_))
        h->setEnabled(v);
    PropertyChanged(QStringLiteral("Enabled"));
}

QString Resizer::paneName(int pane) const
{
    // lookup gives the item in each pane; an empty pane gives an empty name.
    const resize::Panes p = geo_.lookup(*surface_);
    return p[size_t(pane)] ? p[size_t(pane)]->Name() : QString();
}

void Resizer::setPaneName(int pane, const QString &v, const QString &property)
{
    const resize::Panes p = geo_.lookup(*surface_);
    // With no control in the pane, nothing is renamed, but the notice still goes out.
    if (p[size_t(pane)])
        p[size_t(pane)]->setName(v);
    PropertyChanged(property);
}

void Resizer::setMinSize(int index, int32_t v, const QString &property)
{
    // Clamped from below: 100 becomes 320, while 500 is kept.
    geo_.s.mMinSize[size_t(index)] = v < 320 ? 320 : v;
    PropertyChanged(property);
}

void Resizer::setPaneVisible(int pane, bool v)
{
    // Pane 0 holds storage index j; the other pane the other index.
    const int own = pane == 0 ? geo_.j() : 1 - geo_.j();
    const QString ownName = pane == 0 ? QStringLiteral("Control1Visible") : QStringLiteral("Control2Visible");
    const QString otherName = pane == 0 ? QStringLiteral("Control2Visible") : QStringLiteral("Control1Visible");
    geo_.s.mPaneVisible[size_t(own)] = v;
    // The two panes are never both hidden.
    if (!v && !geo_.s.mPaneVisible[size_t(1 - own)]) {
        geo_.s.mPaneVisible[size_t(1 - own)] = true;
        PropertyChanged(otherName);
    }
    layout();
    PropertyChanged(ownName);
}

int32_t Resizer::paneSize(int pane) const
{
    const resize::Panes p = geo_.lookup(*surface_);
    if (!p[size_t(pane)])
        return 0;
    // Orientation 0 stacks the panes, so the size is a height; otherwise it is a width.
    return geo_.s.mOrientation == 0 ? p[size_t(pane)]->Height() : p[size_t(pane)]->Width();
}

namespace {

// Sets a pane's size along the split: its height when stacked, else its width.
void setAlong(bool stacked, resize::SplitterItem *item, int32_t size)
{
    // A pane with no control in it raises ObjectVariableNotSet.
    if (!item)
        throw vb::Error(vb::err::ObjectVariableNotSet);
    if (stacked)
        item->Move(item->Left(), item->Top(), item->Width(), size);
    else
        item->Move(item->Left(), item->Top(), size, item->Height());
}

}  // namespace

void Resizer::setControl1Size(int32_t v)
{
    const resize::Panes p = geo_.lookup(*surface_);
    if (p[0]) {
        const bool stacked = geo_.s.mOrientation == 0;
        const double outer = stacked ? surface_->outerHeight() : surface_->outerWidth();
        const int32_t min = geo_.s.mMinSize[0];
        // Clamped to between the minimum and outer − minimum: with outer 3000 and minimum 320, 100
        // becomes 320 and 2900 becomes 2680; pane 2 then gets outer − v, so 1000 leaves 2000.
        if (v < min)
            v = min;
        else if (outer - min < v)
            v = resize::nearest(outer - min);
        setAlong(stacked, p[0], v);
        setAlong(stacked, p[1], resize::nearest(outer - v));
    }
    layout();
    PropertyChanged(QStringLiteral("Control1Size"));
}

void Resizer::setControl2Size(int32_t v)
{
    const resize::Panes p = geo_.lookup(*surface_);
    if (p[1]) {
        const bool stacked = geo_.s.mOrientation == 0;
        const double outer = stacked ? surface_->outerHeight() : surface_->outerWidth();
        const int32_t min = geo_.s.mMinSize[1], S = geo_.s.mSeparatorSize;
        // Side by side the upper bound leaves the separator out, as hosts'
        // stored forms expect.
        const double bound = stacked ? outer - min - S : outer - min;
        if (v < min)
            v = min;
        else if (bound < v)
            v = resize::nearest(bound);
        setAlong(stacked, p[1], v);
        setAlong(stacked, p[0], resize::nearest(outer - v - S));
    }
    layout();
    PropertyChanged(QStringLiteral("Control2Size"));
}

void Resizer::setChangeStage(int32_t v)
{
    // Anything below 2 becomes 1; for example, 0 becomes 1.
    geo_.s.mChangeStage = v > 1 ? v : 1;
    PropertyChanged(QStringLiteral("ChangeStage"));
}

void Resizer::setAutoChange(bool v)
{
    geo_.s.mAutoChange = v;
    // Turning it on only restores the strip width for the next layout; turning it off removes the
    // strip and lays out at once.
    if (v) {
        // The strip comes back with the next layout run.
        geo_.s.mArrowStrip = resize::kArrowStrip;
    } else {
        geo_.s.mArrowStrip = 0;
        layout();
    }
    PropertyChanged(QStringLiteral("AutoChange"));
}

// ---- property bag -------------------------------------------------------------

void Resizer::InitProperties()
{
    // Only geo_.s is reset; border style, appearance and back colour keep the values set in the
    // constructor.
    auto &s = geo_.s;
    s.mSeparatorSize = 45;
    s.mOrientation = ccOrientationVertical;
    s.mInvertControls = false;
    s.mStoredName = {QString(), QString()};
    s.mMinSize = {320, 320};
    s.mPaneVisible = {true, true};
    s.mStoredSize = {0, 0};
    s.mChangeStage = 10;
    s.mArrowStrip = resize::kArrowStrip;
    s.mAutoChange = true;
    s.mIsLocked = false;
}

void Resizer::ReadProperties(automation::PropertyBag &bag)
{
    // Stored values are taken as they are; the animation guards its own
    // divisor against a stage below 1.
    auto &s = geo_.s;
    // Each read falls back to a default when its key is missing, and WriteProperties passes the
    // same value as the default for that key.
    s.mSeparatorSize = bag.readLong(QStringLiteral("SeparatorSize"), 45);
    s.mOrientation = bag.readLong(QStringLiteral("Orientation"), 1);
    // The quiet setters validate and re-place the client without raising notices; an invalid
    // stored value throws.
    setBorderStyleQuietly(bag.readInteger(QStringLiteral("BorderStyle"), 1));
    s.mInvertControls = bag.readBoolean(QStringLiteral("InvertControls"), false);
    backColor_ = OleColor(bag.readLong(QStringLiteral("BackColor"), OleColor(0x8000000F)));
    forms::applyColors(client_, backColor_, automation::systemColorRef(automation::syscolor::ButtonText), true);
    setAppearanceQuietly(bag.readInteger(QStringLiteral("Appearance"), 1));
    // QWidget::setEnabled is called directly, so the hosted controls are not touched and no notice
    // is raised.
    QWidget::setEnabled(bag.readBoolean(QStringLiteral("Enabled"), true));
    s.mStoredName[0] = bag.readString(QStringLiteral("ControlName1"), QString());
    s.mStoredName[1] = bag.readString(QStringLiteral("ControlName2"), QString());
    s.mMinSize[0] = bag.readLong(QStringLiteral("MinControlSize1"), 320);
    s.mMinSize[1] = bag.readLong(QStringLiteral("MinControlSize2"), 320);
    s.mPaneVisible[0] = bag.readBoolean(QStringLiteral("Control1Visible"), true);
    s.mPaneVisible[1] = bag.readBoolean(QStringLiteral("Control2Visible"), true);
    s.mStoredSize[0] = bag.readLong(QStringLiteral("Control1Size"), 0);
    s.mStoredSize[1] = bag.readLong(QStringLiteral("Control2Size"), 0);
    s.mChangeStage = bag.readLong(QStringLiteral("ChangeStage"), 10);
    s.mAutoChange = bag.readBoolean(QStringLiteral("AutoChange"), true);
    // The strip width is derived from AutoChange, as setAutoChange does.
    s.mArrowStrip = s.mAutoChange ? resize::kArrowStrip : 0;
}

void Resizer::WriteProperties(automation::PropertyBag &bag)
{
    const auto &s = geo_.s;
    bag.WriteProperty(QStringLiteral("SeparatorSize"), vb::Variant(s.mSeparatorSize), vb::Variant(int32_t(45)));
    bag.WriteProperty(QStringLiteral("Orientation"), vb::Variant(s.mOrientation), vb::Variant(int32_t(1)));
    bag.WriteProperty(QStringLiteral("BorderStyle"), vb::Variant(borderStyle_), vb::Variant(int16_t(1)));
    bag.WriteProperty(QStringLiteral("InvertControls"), vb::Variant(s.mInvertControls), vb::Variant(false));
    // The colour is written as a 32-bit integer, matching readLong in ReadProperties.
    bag.WriteProperty(QStringLiteral("BackColor"), vb::Variant(int32_t(backColor_)),
                      vb::Variant(int32_t(OleColor(0x8000000F))));
    bag.WriteProperty(QStringLiteral("Appearance"), vb::Variant(appearance_), vb::Variant(int16_t(1)));
    // Enabled comes from the widget, not from geo_.s.
    bag.WriteProperty(QStringLiteral("Enabled"), vb::Variant(Enabled()), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("ControlName1"), vb::Variant(s.mStoredName[0]), vb::Variant(QString()));
    bag.WriteProperty(QStringLiteral("ControlName2"), vb::Variant(s.mStoredName[1]), vb::Variant(QString()));
    bag.WriteProperty(QStringLiteral("MinControlSize1"), vb::Variant(s.mMinSize[0]), vb::Variant(int32_t(320)));
    bag.WriteProperty(QStringLiteral("MinControlSize2"), vb::Variant(s.mMinSize[1]), vb::Variant(int32_t(320)));
    bag.WriteProperty(QStringLiteral("Control1Visible"), vb::Variant(s.mPaneVisible[0]), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("Control2Visible"), vb::Variant(s.mPaneVisible[1]), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("Control1Size"), vb::Variant(s.mStoredSize[0]), vb::Variant(int32_t(0)));
    bag.WriteProperty(QStringLiteral("Control2Size"), vb::Variant(s.mStoredSize[1]), vb::Variant(int32_t(0)));
    bag.WriteProperty(QStringLiteral("ChangeStage"), vb::Variant(s.mChangeStage), vb::Variant(int32_t(10)));
    bag.WriteProperty(QStringLiteral("AutoChange"), vb::Variant(s.mAutoChange), vb::Variant(true));
}

void Resizer::setBorderStyleQuietly(int16_t v)
{
    if (v != ccFixedSingle && v != ccNone)
        invalidValue();
    borderStyle_ = v;
    placeClient();
}

void Resizer::setAppearanceQuietly(int16_t v)
{
    if (v != ccFlat && v != cc3D)
        invalidValue();
    appearance_ = v;
    placeClient();
}

// ---- layout -------------------------------------------------------------------

void Resizer::layout() { geo_.layout(*surface_); }

// Border thickness in pixels: 0 unless borderStyle_ is ccNone, then 2 with cc3D and 1 otherwise.
// placeClient and paintEvent both use it.
int Resizer::borderPixels() const
{
    if (borderStyle_ != ccNone)
        return 0;
    return appearance_ == cc3D ? 2 : 1;
}

void Resizer::placeClient()
{
    // A 2-pixel border is 30 twips: a splitter 3000 wide gets a client 2940 wide at (30,30), and
    // sizes never go below 0.
    const int32_t b = borderPixels() * kTwipsPerPixel;
    const int32_t w = std::max(0, forms::twipsWidth(this) - 2 * b);
    const int32_t h = std::max(0, forms::twipsHeight(this) - 2 * b);
    forms::setTwipsGeometry(client_, b, b, w, h);
    // Repaints the border to match the new inset.
    update();
}

void Resizer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The client is placed before the layout, so the scale sizes geo_ reads are already current.
    placeClient();
    forms::guard([this] { layout(); });
}

void Resizer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    forms::guard([this] { layout(); });
}

void Resizer::paintEvent(QPaintEvent *)
{
    const int b = borderPixels();
    if (b == 0)
        return;
    QPainter p(this);
    // The rectangle is shrunk by one so the right and bottom lines fall inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (b == 1) {
        p.setPen(Qt::black);
        p.drawRect(r);
        return;
    }
    // A sunken 3D edge: shadow above and left, light below and right.
    auto edge = [&p](QRect rc, QColor topLeft, QColor bottomRight) {
        p.setPen(topLeft);
        p.drawLine(rc.topLeft(), rc.topRight());
        p.drawLine(rc.topLeft(), rc.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(rc.bottomLeft(), rc.bottomRight());
        p.drawLine(rc.topRight(), rc.bottomRight());
    };
    // The outer ring is drawn first, then a darker ring one pixel further in.
    edge(r, QColor(128, 128, 128), QColor(255, 255, 255));
    edge(r.adjusted(1, 1, -1, -1), QColor(64, 64, 64), QColor(212, 208, 200));
}

// ---- drag and animation ----------------------------------------------------------

forms::Image *Resizer::arrow(Part p) const
{
    // Maps the arrow parts to their images; any other part gives null.
    switch (p) {
    case Part::picleft: return picleft;
    case Part::picright: return picright;
    case Part::pictop: return pictop;
    case Part::picbottom: return picbottom;
    default: return nullptr;
    }
}

// An animation is running exactly while Timer1 is enabled.
bool Resizer::isAnimating() const { return Timer1->Enabled(); }

void Resizer::startAnimation(bool collapseFirst)
{
    // A click during an animation only turns it round.
    geo_.s.mCollapseFirst = collapseFirst;
    Timer1->setEnabled(true);
}

void Resizer::Timer1_Timer()
{
    // A tick that fails leaves the clock off.
    Timer1->setEnabled(false);
    // The timer is enabled again only when tick reports that there is more to do.
    Timer1->setEnabled(geo_.tick(*surface_));
}

void Resizer::lblResizer_MouseDown(int16_t button, float x, float y) { geo_.press(button, x, y); }

void Resizer::lblResizer_MouseMove(int16_t button, float x, float y)
{
    // Only left-button moves draw the ghost line.
    if (button != forms::vbLeftButton)
        return;
    LineSplit->setVisible(true);
    // Raised so the line stays above the other parts while it shows.
    LineSplit->raise();
    // The four coordinates from ghostLine are each rounded before being handed to the line.
    const auto pts = geo_.ghostLine(*surface_, x, y);
    LineSplit->setPoints(resize::nearest(pts[0]), resize::nearest(pts[1]), resize::nearest(pts[2]),
                         resize::nearest(pts[3]));
}

void Resizer::lblResizer_MouseUp(int16_t button, float x, float y)
{
    // The ghost line is hidden on any release, before geo_ decides whether the drag resizes
    // anything.
    LineSplit->setVisible(false);
    // The callback gets the four pane sizes and raises them twice: as the Qt signal and through
    // raiseEvent for late-bound hosts.
    geo_.release(*surface_, button, x, y, [this](const resize::PaneSizes &sz) {
        emit Controlresize(sz[0], sz[1], sz[2], sz[3]);
        automation::Args args{vb::Variant(sz[0]), vb::Variant(sz[1]), vb::Variant(sz[2]), vb::Variant(sz[3])};
        raiseEvent(kEventControlresize, args);
    });
}
