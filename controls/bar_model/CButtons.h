#pragma once
// A group of buttons: an ordered keyed collection of CButton (keys are the
// buttons' KeyName, compared without case), built one by one with Add or
// from a key list and a caption list with CreateButtons.
#include "controls/bar_model/CButton.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Picture.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace qebBarlib {

class CButtons : public automation::Dispatchable {
public:
    static constexpr int32_t kInitialize = int32_t(0x6003000C);
    static constexpr int32_t kClear = int32_t(0x6003000D);
    static constexpr int32_t kCreateButtons = int32_t(0x6003000E);
    static constexpr int32_t kAdd = int32_t(0x6003000F);
    static constexpr int32_t kItem = int32_t(0x6803000B);
    static constexpr int32_t kFieldCount = int32_t(0x6803000A);
    static constexpr int32_t kButsPicture = int32_t(0x68030009);
    static constexpr int32_t kAction = int32_t(0x68030008);
    static constexpr int32_t kParamet = int32_t(0x68030007);
    static constexpr int32_t kCaption = int32_t(0x68030006);
    static constexpr int32_t kRemove = int32_t(0x60030010);
    static constexpr int32_t kButtonMark = int32_t(0x68030005);
    static constexpr int32_t kIndexOrderstring = int32_t(0x68030004);
    static constexpr int32_t kLocked = int32_t(0x68030003);
    static constexpr int32_t kVisible = int32_t(0x68030002);
    static constexpr int32_t kKeyName = int32_t(0x68030001);
    static constexpr int32_t kEnabled = int32_t(0x68030000);

    CButtons();
    const automation::TypeInfo &typeInfo() const override;

    // A new empty collection; also resets Caption, ButsPicture, Action,
    // Paramet, ButtonMark and Enabled (Visible, Locked, KeyName and the
    // caption array stay).
    void Initialize();
    // A new empty collection only.
    void Clear();
    // Buttons from the comma-separated key list; captions from the caption
    // list (see ParseCaptionList). Errors are shown and passed over.
    void CreateButtons(const QString &keyList, const QString &captionList = QString());
    // A new button under `keyName`; none for an empty key name. A key used
    // before raises the collection's error and adds nothing. An omitted
    // action or parameter stores the missing-argument marker.
    CButtonRef Add(const QString &keyName, const QString &caption = QString(),
                   const vb::Variant &action = vb::Variant::missing(),
                   const vb::Variant &paramet = vb::Variant::missing());
    // The button by key or position (from 1); an unknown one is reported in a
    // message box and gives none.
    CButtonRef Item(const vb::Variant &keyOrPosition) const;
    // Raises the collection's error for an unknown key or position.
    void Remove(const vb::Variant &keyOrPosition);
    int32_t FieldCount() const { return buttons_->Count(); }

    automation::PictureRef ButsPicture() const { return butsPicture_; }
    void setButsPicture(automation::PictureRef p) { butsPicture_ = std::move(p); }
    vb::Variant Action() const { return action_; }
    void setAction(const vb::Variant &v) { action_ = v; }
    vb::Variant Paramet() const { return paramet_; }
    void setParamet(const vb::Variant &v) { paramet_ = v; }
    // The caption list of the last CreateButtons.
    QString Caption() const { return caption_; }
    void setCaption(const QString &v) { caption_ = v; }
    int16_t ButtonMark() const { return buttonMark_; }
    void setButtonMark(int16_t v) { buttonMark_ = v; }
    // The buttons' IndexOrder values joined with ",".
    QString IndexOrderstring() const;
    // Sets IndexOrder by position from a comma list (empty: 1, 2, 3 ...).
    // A value outside the 16-bit range raises 6.
    void setIndexOrderstring(const QString &v);
    bool Locked() const { return locked_; }
    void setLocked(bool v) { locked_ = v; }
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    QString KeyName() const { return keyName_; }
    void setKeyName(const QString &v) { keyName_ = v; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }

    // The captions that the last ParseCaptionList made (index from 0).
    const QStringList &captionArray() const { return captionArray_; }

private:
    // Fills the caption array from Caption.
    void ParseCaptionList();
    CButtonRef at(int32_t position) const;

    std::shared_ptr<vb::Collection> buttons_;
    automation::PictureRef butsPicture_;
    vb::Variant action_ = vb::Variant(int16_t(0));
    vb::Variant paramet_ = vb::Variant(int16_t(0));
    QString caption_;
    int16_t buttonMark_ = 0;
    mutable QString indexOrderstring_;
    bool locked_ = false;
    bool visible_ = false;
    QString keyName_;
    bool enabled_ = true;
    QStringList captionArray_;
};

using CButtonsRef = std::shared_ptr<CButtons>;

}  // namespace qebBarlib
