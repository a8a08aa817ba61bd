#pragma once
// One bar: an ordered keyed collection of button groups (CButtons), each
// under its BarItemKey.
#include "controls/bar_model/CButtons.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Picture.h"
#include "platform/vb/Collection.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace qebBarlib {

class CBar : public automation::Dispatchable {
public:
    static constexpr int32_t kInitialize = int32_t(0x60030005);
    static constexpr int32_t kClear = int32_t(0x60030006);
    static constexpr int32_t kAdd = int32_t(0x60030007);
    static constexpr int32_t kItem = int32_t(0x68030004);
    static constexpr int32_t kButtonsCount = int32_t(0x68030003);
    static constexpr int32_t kRemove = int32_t(0x60030008);
    static constexpr int32_t kCaption = int32_t(0x68030002);
    static constexpr int32_t kBarPicture = int32_t(0x68030001);
    static constexpr int32_t kItemMark = int32_t(0x68030000);
    static constexpr int32_t kKeyName = int32_t(0x68030009);

    CBar();
    const automation::TypeInfo &typeInfo() const override;

    void Initialize();
    void Clear();
    // Adds the group under BarItemKey(keyName, actionString) and sets its
    // KeyName, even when the key was used before (that is reported in a
    // message box and the group is not added again). No group or an empty
    // key name adds nothing.
    void Add(const CButtonsRef &group, const QString &keyName, const QString &actionString = QString());
    // See barItem(): a failed lookup is reported and gives none.
    CButtonsRef Item(const vb::Variant &keyOrPosition, const QString &actionString = QString()) const;
    int32_t ButtonsCount() const { return groups_->Count(); }
    // Raises the collection's error for an unknown key or position.
    void Remove(const vb::Variant &keyOrPosition);

    QString Caption() const { return caption_; }
    void setCaption(const QString &v) { caption_ = v; }
    automation::PictureRef BarPicture() const { return barPicture_; }
    void setBarPicture(automation::PictureRef p) { barPicture_ = std::move(p); }
    int16_t ItemMark() const { return itemMark_; }
    void setItemMark(int16_t v) { itemMark_ = v; }
    QString KeyName() const { return keyName_; }
    void setKeyName(const QString &v) { keyName_ = v; }

private:
    std::shared_ptr<vb::Collection> groups_;
    QString caption_;
    automation::PictureRef barPicture_;
    int16_t itemMark_ = 0;
    QString keyName_;
};

using CBarRef = std::shared_ptr<CBar>;

}  // namespace qebBarlib
