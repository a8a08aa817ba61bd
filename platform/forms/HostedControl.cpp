/*
 * Wraps a placed control with members that belong to its container: name, visibility, enabled
 * state, docking and twips geometry. Late binding reaches these members before the control's own.
 * The constructor reparents the control, registers its name, tags the widget with a back-link to
 * this object and filters events on both the control and the container. Those filters drive
 * relayoutContainer, which docks aligned controls along the container's edges. Property loading
 * and saving pass through to the control's automation side, and event handlers run through
 * guard().
 */
#include "platform/forms/HostedControl.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/vb/Error.h"
#include <QEvent>
#include <QVariant>
#include <algorithm>

namespace forms {

namespace {

constexpr const char *kHosted = "_qeb_hosted";

const automation::TypeInfo &extenderInfo()
{
    // Built once on first use and shared by every instance; a Binding pairs a member with one
    // particular HostedControl.
    static const automation::TypeInfo info = [] {
        using automation::Args;
        automation::TypeInfoBuilder<HostedControl> b(QStringLiteral("Extender"));
        b.property(QStringLiteral("Name"), automation::DISPID_UNKNOWN, &HostedControl::Name)
            .property(QStringLiteral("Visible"), automation::extender::Visible, &HostedControl::Visible,
                      &HostedControl::setVisible)
            .property(QStringLiteral("Enabled"), automation::DISPID_UNKNOWN, &HostedControl::Enabled,
                      &HostedControl::setEnabled)
            .property(QStringLiteral("Align"), automation::extender::Align, &HostedControl::Align,
                      &HostedControl::setAlign)
            .property(QStringLiteral("Left"), automation::DISPID_UNKNOWN, &HostedControl::Left, &HostedControl::setLeft)
            .property(QStringLiteral("Top"), automation::DISPID_UNKNOWN, &HostedControl::Top, &HostedControl::setTop)
            .property(QStringLiteral("Width"), automation::DISPID_UNKNOWN, &HostedControl::Width,
                      &HostedControl::setWidth)
            .property(QStringLiteral("Height"), automation::DISPID_UNKNOWN, &HostedControl::Height,
                      &HostedControl::setHeight)
            .method(QStringLiteral("Move"), automation::extender::Move, [](HostedControl &h, Args &a) {
                // Move needs at least Left; Top, Width and Height may be absent or passed as
                // missing, and then keep their current values.
                if (a.empty())
                    throw vb::Error(vb::err::InvalidCall);
                auto opt = [&a](size_t i) -> std::optional<int32_t> {
                    if (i >= a.size() || a[i].isMissing())
                        return std::nullopt;
                    return automation::coerce::toLong(a[i]);
                };
                h.Move(automation::coerce::toLong(a[0]), opt(1), opt(2), opt(3));
                return vb::Variant();
            });
        return b.build();
    }();
    return info;
}

}  // namespace

HostedControl *hostedControlOf(const QWidget *control)
{
    if (!control)
        return nullptr;
    // Reads the back-link the constructor sets; a widget that was never hosted, or whose property
    // holds another kind of object, yields null.
    return qobject_cast<HostedControl *>(control->property(kHosted).value<QObject *>());
}

QList<HostedControl *> containedControls(const QWidget *container)
{
    if (!container)
        return {};
    // Direct children only, so controls of nested containers are left out; the order is the order
    // of the container's QObject children.
    return container->findChildren<HostedControl *>(Qt::FindDirectChildrenOnly);
}

void HostedControl::setName(const QString &v)
{
    // An empty name raises 380 before anything changes; the name is registered again only while
    // the widget still exists.
    if (v.isEmpty())
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    name_ = v;
    if (control_)
        registerControl(control_, v);
}

HostedControl::HostedControl(QWidget *container, const QString &name, QWidget *control, const QString &typeName)
    : QObject(container), control_(control), container_(container), name_(name), typeName_(typeName)
{
    if (control->parentWidget() != container) {
        // Reparenting hides a widget; a placed control shows with its form
        // unless it had been hidden on purpose.
        const bool hiddenOnPurpose =
            control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->testAttribute(Qt::WA_WState_Hidden);
        control->setParent(container);
        if (!hiddenOnPurpose)
            control->show();
    }
    registerControl(control, name);
    control->setProperty(kHosted, QVariant::fromValue<QObject *>(this));
    // A user control gets this object as its site, which gives it ambient properties and takes its
    // property-change reports.
    if (automation::UserControl *uc = userControl())
        uc->setSite(this);
    // Both filters feed eventFilter: the control's resize, show and hide and the container's
    // resize can all change the docked layout.
    control->installEventFilter(this);
    container->installEventFilter(this);
}

HostedControl::~HostedControl()
{
    // Clears the site only while it still points here, so a site set later by another
    // HostedControl is kept.
    if (automation::UserControl *uc = userControl())
        if (uc->site() == this)
            uc->setSite(nullptr);
}

automation::UserControl *HostedControl::userControl() const
{
    return dynamic_cast<automation::UserControl *>(control_.data());
}

// isHidden reflects the control's own hidden state, so a control on a form that is itself hidden
// still reads as Visible.
bool HostedControl::Visible() const { return control_ && !control_->isHidden(); }

void HostedControl::setVisible(bool v)
{
    if (control_)
        control_->setVisible(v);
}

bool HostedControl::Enabled() const { return control_ && !control_->testAttribute(Qt::WA_Disabled); }

void HostedControl::setEnabled(bool v)
{
    if (control_)
        control_->setEnabled(v);
}

void HostedControl::setAlign(int16_t v)
{
    // A value outside none to right raises 380 and keeps the current alignment; a valid one lays
    // out the whole container again at once.
    if (v < automation::vbAlignNone || v > automation::vbAlignRight)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    align_ = v;
    relayoutContainer(container_);
}

int32_t HostedControl::Left() const { return control_ ? twipsLeft(control_) : 0; }
int32_t HostedControl::Top() const { return control_ ? twipsTop(control_) : 0; }
int32_t HostedControl::Width() const { return control_ ? twipsWidth(control_) : 0; }
int32_t HostedControl::Height() const { return control_ ? twipsHeight(control_) : 0; }

// An undocked control owns both sizes; a docked one owns only its depth across its edge, because
// the other size is the room it spans.
bool HostedControl::ownsWidth() const
{
    return align_ == automation::vbAlignNone || align_ == automation::vbAlignLeft || align_ == automation::vbAlignRight;
}

bool HostedControl::ownsHeight() const
{
    return align_ == automation::vbAlignNone || align_ == automation::vbAlignTop || align_ == automation::vbAlignBottom;
}

// A docked control keeps its place; of its size only the depth across its
// edge is its own (the height of a control docked at the top or bottom, the
// width of one docked at the left or right).
void HostedControl::setLeft(int32_t v)
{
    if (control_ && align_ == automation::vbAlignNone)
        setTwipsLeft(control_, v);
}

void HostedControl::setTop(int32_t v)
{
    if (control_ && align_ == automation::vbAlignNone)
        setTwipsTop(control_, v);
}

void HostedControl::setWidth(int32_t v)
{
    if (!control_ || !ownsWidth())
        return;
    setTwipsWidth(control_, v);
    relayoutContainer(container_);
}

void HostedControl::setHeight(int32_t v)
{
    if (!control_ || !ownsHeight())
        return;
    setTwipsHeight(control_, v);
    relayoutContainer(container_);
}

void HostedControl::Move(int32_t left, std::optional<int32_t> top, std::optional<int32_t> width,
                         std::optional<int32_t> height)
{
    if (!control_)
        return;
    if (align_ == automation::vbAlignNone) {
        moveTwips(control_, left, top, width, height);
        return;
    }
    // Docked: Left and Top are ignored, and only the depth the control owns is applied, each size
    // with its own relayout.
    if (width && ownsWidth())
        setWidth(*width);
    if (height && ownsHeight())
        setHeight(*height);
}

void HostedControl::loadProperties(const automation::PropertyBag *bag)
{
    automation::UserControl *uc = userControl();
    if (!uc)
        return;
    if (bag) {
        // Reads from a copy, so whatever ReadProperties does to the bag never reaches the caller's
        // bag.
        automation::PropertyBag copy = *bag;
        uc->ReadProperties(copy);
    } else {
        uc->InitProperties();
    }
    // Cleared after the load, so changes reported while reading or initialising do not leave the
    // control marked dirty.
    dirty_ = false;
}

automation::PropertyBag HostedControl::saveProperties() const
{
    automation::PropertyBag bag;
    if (automation::UserControl *uc = userControl())
        uc->WriteProperties(bag);
    return bag;
}

const automation::TypeInfo &HostedControl::typeInfo() const { return extenderInfo(); }

automation::Dispatchable::Binding HostedControl::bind(int32_t dispId)
{
    // Container members come first: an id or name in the extender table never reaches the control,
    // and a control without a dispatch side binds to nothing else.
    if (const automation::Member *m = extenderInfo().find(dispId))
        return Binding{m, this};
    if (auto *d = dynamic_cast<automation::Dispatchable *>(control_.data()))
        return d->bind(dispId);
    return Binding{};
}

automation::Dispatchable::Binding HostedControl::bind(const QString &name)
{
    if (const automation::Member *m = extenderInfo().find(name))
        return Binding{m, this};
    if (auto *d = dynamic_cast<automation::Dispatchable *>(control_.data()))
        return d->bind(name);
    return Binding{};
}

namespace {
// Events are the control's; the host's handler runs guarded.
automation::Dispatchable::EventHandler guardedHandler(automation::Dispatchable::EventHandler handler)
{
    return [handler = std::move(handler)](automation::Args &args) { guard([&] { handler(args); }); };
}
}  // namespace

int HostedControl::advise(int32_t eventDispId, EventHandler handler)
{
    auto *d = dynamic_cast<automation::Dispatchable *>(control_.data());
    // A control with no dispatch side, or one already destroyed, has no events to connect and
    // raises NoSuchMember.
    if (!d)
        throw vb::Error(vb::err::NoSuchMember);
    return d->advise(eventDispId, guardedHandler(std::move(handler)));
}

int HostedControl::advise(const QString &eventName, EventHandler handler)
{
    auto *d = dynamic_cast<automation::Dispatchable *>(control_.data());
    if (!d)
        throw vb::Error(vb::err::NoSuchMember);
    return d->advise(eventName, guardedHandler(std::move(handler)));
}

void HostedControl::unadvise(int cookie)
{
    if (auto *d = dynamic_cast<automation::Dispatchable *>(control_.data()))
        d->unadvise(cookie);
}

automation::AmbientProperties HostedControl::ambient() const
{
    automation::AmbientProperties a;
    a.displayName = name_;
    // On a form, the ambient font is a clone of the form's font, or a new default Font when the
    // form has none, and the colours are the form's. Elsewhere only the container's Qt font is
    // used.
    if (Form *f = formOf(container_)) {
        a.font = f->Font() ? f->Font()->clone() : std::make_shared<automation::Font>();
        a.backColor = f->BackColor();
        a.foreColor = f->ForeColor();
    } else {
        a.font = automation::Font::fromQFont(container_ ? container_->font() : QFont());
    }
    return a;
}

void HostedControl::propertyChanged(const QString &name)
{
    dirty_ = true;
    emit changed(name);
}

bool HostedControl::eventFilter(QObject *watched, QEvent *event)
{
    if (align_ != automation::vbAlignNone) {
        const QEvent::Type t = event->type();
        // Each docked control filters the container, so one container resize can run the layout
        // once per docked control; the change check in relayoutContainer makes the repeats set
        // nothing.
        const bool containerResized = watched == container_ && t == QEvent::Resize;
        const bool controlChanged =
            watched == control_ && (t == QEvent::Resize || t == QEvent::ShowToParent || t == QEvent::HideToParent);
        if (containerResized || controlChanged)
            relayoutContainer(container_);
    }
    return QObject::eventFilter(watched, event);
}

void HostedControl::relayoutContainer(QWidget *container)
{
    if (!container)
        return;
    // Docked controls take their edges of the container in the order they
    // were placed, each from the room the ones before it left: a control at
    // the top or bottom spans the room's width, one at the left or right its
    // height. A hidden one takes no room.
    static bool busy = false;
    // Guards against re-entry, because setTwipsGeometry below can deliver Resize events that
    // eventFilter turns into another relayout. The flag is static, so one running relayout blocks
    // every other container until it ends.
    if (busy)
        return;
    busy = true;
    int32_t left = 0, top = 0;
    // Example: in a 6000x4000 container, a top-docked control of height 500 gets (0,0,6000,500)
    // and top becomes 500. A left-docked control of width 1200 placed after it gets
    // (0,500,1200,3500).
    int32_t right = twipsWidth(container), bottom = twipsHeight(container);
    for (HostedControl *h : container->findChildren<HostedControl *>(Qt::FindDirectChildrenOnly)) {
        if (h->align_ == automation::vbAlignNone || !h->control_ || h->control_->isHidden())
            continue;
        QWidget *c = h->control_;
        // Clamped at zero so that overfilled edges never pass a negative width or height, which
        // setTwipsGeometry rejects with an error.
        const int32_t roomWidth = std::max(0, right - left), roomHeight = std::max(0, bottom - top);
        int32_t x = left, y = top, w = roomWidth, ht = roomHeight;
        switch (h->align_) {
        case automation::vbAlignTop:
            ht = twipsHeight(c);
            top += ht;
            break;
        case automation::vbAlignBottom:
            ht = twipsHeight(c);
            y = bottom - ht;
            bottom -= ht;
            break;
        case automation::vbAlignLeft:
            w = twipsWidth(c);
            left += w;
            break;
        case automation::vbAlignRight:
            w = twipsWidth(c);
            x = right - w;
            right -= w;
            break;
        default: break;
        }
        // Writes only when something differs, so a settled layout raises no further resize events.
        if (twipsLeft(c) != x || twipsTop(c) != y || twipsWidth(c) != w || twipsHeight(c) != ht)
            setTwipsGeometry(c, x, y, w, ht);
    }
    busy = false;
}

}  // namespace forms
