/*
 * Keeps the bars of a navigation bar in a shared keyed collection and exposes them, with a
 * caption, to late binding through a type info built once. Add and Item report key errors in a
 * message box through addBarItem and barItem; Remove lets the collection's error through.
 */
#include "controls/bar_model/CBars.h"
#include "controls/bar_model/BarLibrary.h"

namespace qebBarlib {

namespace {
using automation::Args;
using automation::coerce::from;

}  // namespace

CBars::CBars() : bars_(std::make_shared<vb::Collection>()) {}

const automation::TypeInfo &CBars::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<CBars> b(QStringLiteral("CBars"));
        b.method(QStringLiteral("Initialize"), kInitialize, &CBars::Initialize)
            .method(QStringLiteral("Clear"), kClear, &CBars::Clear)
            .method(QStringLiteral("Add"), kAdd,
                    [](CBars &bars, Args &a) {
                        // An omitted key name arrives as empty text, so Add then adds nothing.
                        bars.Add(automation::coerce::toObjectOf<CBar>(argAt(a, 0)), textAt(a, 1), textAt(a, 2));
                        return vb::Variant();
                    })
            .method(QStringLiteral("Item"), kItem,
                    [](CBars &bars, Args &a) { return from(bars.Item(argAt(a, 0), textAt(a, 1))); })
            .property(QStringLiteral("BarCount"), kBarCount, &CBars::BarCount)
            .property(QStringLiteral("Caption"), kCaption, &CBars::Caption, &CBars::setCaption)
            .method(QStringLiteral("Remove"), kRemove, [](CBars &bars, Args &a) {
                bars.Remove(argAt(a, 0));
                return vb::Variant();
            });
        return b.build();
    }();
    return info;
}

void CBars::Initialize() { bars_ = std::make_shared<vb::Collection>(); }

// Replaces the collection with a new one rather than emptying it, as Initialize does.
void CBars::Clear() { bars_ = std::make_shared<vb::Collection>(); }

void CBars::Add(const CBarRef &bar, const QString &keyName, const QString &actionString)
{
    if (!bar || keyName.isEmpty())
        return;
    addBarItem(*bars_, bar, keyName, actionString);
}

CBarRef CBars::Item(const vb::Variant &keyOrPosition, const QString &actionString) const
{
    // Gives none when the lookup failed or when the stored object is not a CBar.
    return std::dynamic_pointer_cast<CBar>(barItem(*bars_, keyOrPosition, actionString));
}

void CBars::Remove(const vb::Variant &keyOrPosition) { bars_->Remove(keyOrPosition); }

}  // namespace qebBarlib
