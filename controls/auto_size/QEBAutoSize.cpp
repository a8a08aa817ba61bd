/*
 * Hosts controls and scales them across width changes. Each resize with a known old size wraps the
 * contained hosted controls in adapters and hands them to the scaler, which holds the two switches
 * and the last width. The constructor gives the container its new-control size and seeds the
 * scaler with that width; the first resize without an old size reseeds it. The switches reach late
 * binding through the type info and are saved in a property bag, where both default to True.
 */
#include "controls/auto_size/QEBAutoSize.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/HostedControl.h"
#include <QPointer>
#include <QResizeEvent>
#include <memory>

namespace {

// Adapts a hosted control to the scaler's item interface by forwarding its twips geometry.
class ScaledHostItem : public resize::ScaledItem {
public:
    explicit ScaledHostItem(forms::HostedControl *h) : h_(h) {}
    QString typeName() const override { return h_->TypeName(); }
    // Lines and timers have no Left and Width to scale.
    bool hasHorizontal() const override
    {
        // Only a hosted control that has a control, and whose type is not exactly Line or Timer,
        // takes part.
        const QString t = h_->TypeName();
        return h_->control() && t != QLatin1String("Line") && t != QLatin1String("Timer");
    }
    int32_t Left() const override { return h_->Left(); }
    int32_t Width() const override { return h_->Width(); }
    void setLeft(int32_t v) override { h_->setLeft(v); }
    void setWidth(int32_t v) override { h_->setWidth(v); }

private:
    QPointer<forms::HostedControl> h_;
};

}  // namespace

QEBAutoSize::QEBAutoSize(QWidget *parent) : QWidget(parent)
{
    forms::setTwipsGeometry(this, 0, 0, kNewWidth, kNewHeight);
    // Initialize.
    scaler_.initialize(forms::twipsWidth(this));
}

QEBAutoSize::~QEBAutoSize() = default;

const automation::TypeInfo &QEBAutoSize::typeInfo() const
{
    // Built once on the first call and shared by every instance; both setters coerce the Variant
    // to Boolean.
    static const automation::TypeInfo info = [] {
        using T = QEBAutoSize;
        using automation::coerce::toBoolean;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        b.property(
             QStringLiteral("CmdButtonSize"), kCmdButtonSize, [](T &t) { return vb::Variant(t.CmdButtonSize()); },
             [](T &t, const vb::Variant &v) { t.setCmdButtonSize(toBoolean(v)); })
            .property(
                QStringLiteral("ReSizeAble"), kReSizeAble, [](T &t) { return vb::Variant(t.ReSizeAble()); },
                [](T &t, const vb::Variant &v) { t.setReSizeAble(toBoolean(v)); });
        return b.build();
    }();
    return info;
}

void QEBAutoSize::ReadProperties(automation::PropertyBag &bag)
{
    scaler_.CmdButtonSize = bag.readBoolean(QStringLiteral("CmdButtonSize"), true);
    // The bag key is ResizeAble while the late-bound property is ReSizeAble; an absent key reads
    // as True.
    scaler_.ReSizeAble = bag.readBoolean(QStringLiteral("ResizeAble"), true);
}

void QEBAutoSize::WriteProperties(automation::PropertyBag &bag)
{
    bag.WriteProperty(QStringLiteral("CmdButtonSize"), vb::Variant(scaler_.CmdButtonSize), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("ResizeAble"), vb::Variant(scaler_.ReSizeAble), vb::Variant(true));
}

void QEBAutoSize::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Sizes given while the form was not yet shown arrive as one resize
    // without an old size when it shows: the host placed the contained
    // controls for that size, so it is where scaling starts.
    if (!e->oldSize().isValid()) {
        scaler_.initialize(forms::twipsWidth(this));
        return;
    }
    forms::guard([this] {
        // The adapters live in owned until the scaler returns; items passes them as plain
        // pointers, in the order containedControls gives.
        std::vector<std::unique_ptr<ScaledHostItem>> owned;
        std::vector<resize::ScaledItem *> items;
        for (forms::HostedControl *h : forms::containedControls(this)) {
            owned.push_back(std::make_unique<ScaledHostItem>(h));
            items.push_back(owned.back().get());
        }
        scaler_.resize(forms::twipsWidth(this), items);
    });
}
