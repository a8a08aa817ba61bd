/*
 * Keeps a bar's button groups in a shared keyed collection and exposes them, with caption,
 * picture, mark and key name, to late binding through a type info built once. The late-bound
 * lambdas read arguments with argAt and textAt, so an omitted text argument becomes empty. Add and
 * Item go through addBarItem and barItem, which report failures in a message box; Remove lets the
 * collection's error through.
 */
#include "controls/bar_model/CBar.h"
#include "controls/bar_model/BarLibrary.h"

namespace qebBarlib {

namespace {
using automation::Args;
using automation::coerce::from;

}  // namespace

CBar::CBar() : groups_(std::make_shared<vb::Collection>()) {}

const automation::TypeInfo &CBar::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<CBar> b(QStringLiteral("CBar"));
        b.method(QStringLiteral("Initialize"), kInitialize, &CBar::Initialize)
            .method(QStringLiteral("Clear"), kClear, &CBar::Clear)
            .method(QStringLiteral("Add"), kAdd,
                    [](CBar &bar, Args &a) {
                        bar.Add(automation::coerce::toObjectOf<CButtons>(argAt(a, 0)), textAt(a, 1), textAt(a, 2));
                        return vb::Variant();
                    })
            .method(QStringLiteral("Item"), kItem,
                    [](CBar &bar, Args &a) { return from(bar.Item(argAt(a, 0), textAt(a, 1))); })
            .property(QStringLiteral("ButtonsCount"), kButtonsCount, &CBar::ButtonsCount)
            .method(QStringLiteral("Remove"), kRemove,
                    [](CBar &bar, Args &a) {
                        bar.Remove(argAt(a, 0));
                        return vb::Variant();
                    })
            .property(QStringLiteral("Caption"), kCaption, &CBar::Caption, &CBar::setCaption)
            .property(
                QStringLiteral("BarPicture"), kBarPicture, [](CBar &bar) { return from(bar.BarPicture()); },
                [](CBar &bar, const vb::Variant &v) { bar.setBarPicture(pictureArg(v)); })
            .property(QStringLiteral("ItemMark"), kItemMark, &CBar::ItemMark, &CBar::setItemMark)
            .property(QStringLiteral("KeyName"), kKeyName, &CBar::KeyName, &CBar::setKeyName);
        return b.build();
    }();
    return info;
}

// Initialize and Clear both replace the collection with a new empty one instead of emptying the
// shared one.
void CBar::Initialize() { groups_ = std::make_shared<vb::Collection>(); }

void CBar::Clear() { groups_ = std::make_shared<vb::Collection>(); }

void CBar::Add(const CButtonsRef &group, const QString &keyName, const QString &actionString)
{
    if (!group || keyName.isEmpty())
        return;
    addBarItem(*groups_, group, keyName, actionString);
    // Runs after addBarItem even when it reported a duplicate key, so the group's KeyName changes
    // although the group was not added.
    group->setKeyName(keyName);
}

CButtonsRef CBar::Item(const vb::Variant &keyOrPosition, const QString &actionString) const
{
    // The cast gives none both for a failed lookup and for a stored object that is not a CButtons.
    return std::dynamic_pointer_cast<CButtons>(barItem(*groups_, keyOrPosition, actionString));
}

void CBar::Remove(const vb::Variant &keyOrPosition) { groups_->Remove(keyOrPosition); }

}  // namespace qebBarlib
