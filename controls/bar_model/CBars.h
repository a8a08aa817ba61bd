#pragma once
// The set of bars of a navigation bar: an ordered keyed collection of CBar,
// each under its BarItemKey.
#include "controls/bar_model/CBar.h"
#include "platform/automation/Dispatch.h"
#include "platform/vb/Collection.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace qebBarlib {

class CBars : public automation::Dispatchable {
public:
    static constexpr int32_t kInitialize = int32_t(0x60030003);
    static constexpr int32_t kClear = int32_t(0x60030004);
    static constexpr int32_t kAdd = int32_t(0x60030005);
    static constexpr int32_t kItem = int32_t(0x68030002);
    static constexpr int32_t kBarCount = int32_t(0x68030001);
    static constexpr int32_t kCaption = int32_t(0x68030000);
    static constexpr int32_t kRemove = int32_t(0x60030006);

    CBars();
    const automation::TypeInfo &typeInfo() const override;

    void Initialize();
    void Clear();
    // Adds the bar under BarItemKey(keyName, actionString); the bar's own
    // KeyName is left alone. A key used before is reported in a message box.
    void Add(const CBarRef &bar, const QString &keyName, const QString &actionString = QString());
    CBarRef Item(const vb::Variant &keyOrPosition, const QString &actionString = QString()) const;
    int32_t BarCount() const { return bars_->Count(); }
    void Remove(const vb::Variant &keyOrPosition);

    QString Caption() const { return caption_; }
    void setCaption(const QString &v) { caption_ = v; }

private:
    std::shared_ptr<vb::Collection> bars_;
    QString caption_;
};

using CBarsRef = std::shared_ptr<CBars>;

}  // namespace qebBarlib
