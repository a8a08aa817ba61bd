/*
 * Each member is a field behind a getter and setter pair, with no logic of its own. typeInfo in
 * CButton.cpp exposes each pair under the matching k id. CButtons creates the buttons, sets their
 * KeyName, Caption, Action, Paramet and IndexOrder, and holds them as CButtonRef.
 */
#pragma once
// One button of a navigation bar: plain stored values that a bar renderer of
// the host shows. The title banner reads its Caption.
#include "platform/automation/Dispatch.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>
#include <memory>

namespace qebBarlib {

// Read through dispatch as a 32-bit integer; the class checks nothing, so any value can end up in
// buttontype_.
enum QEBButtontype : int32_t { QEBNormal = 0, QEBKeypress = 1 };

class CButton : public automation::Dispatchable {
public:
    // Dispatch identifiers of the button interface, in slot order.
    static constexpr int32_t kIconIndex = int32_t(0x68030010);
    static constexpr int32_t kTooltiptext = int32_t(0x6803000F);
    static constexpr int32_t kAction = int32_t(0x6803000E);
    static constexpr int32_t kButtontype = int32_t(0x6803000D);
    static constexpr int32_t kNotestring = int32_t(0x6803000C);
    static constexpr int32_t kParamet = int32_t(0x6803000B);
    static constexpr int32_t kEnabled = int32_t(0x6803000A);
    static constexpr int32_t kVisible = int32_t(0x68030009);
    static constexpr int32_t kCaption = int32_t(0x68030008);
    static constexpr int32_t kIndexOrder = int32_t(0x68030007);
    static constexpr int32_t kKeyName = int32_t(0x68030006);
    static constexpr int32_t kButPicture = int32_t(0x68030005);
    static constexpr int32_t kButPictureDown = int32_t(0x68030004);
    static constexpr int32_t kButPictureOver = int32_t(0x68030003);
    static constexpr int32_t kUseMaskColor = int32_t(0x68030002);
    static constexpr int32_t kMaskColor = int32_t(0x68030001);
    static constexpr int32_t kParentIndex = int32_t(0x68030000);

    // Returns the table shared by all buttons; calls such as propertyGet and propertyLet find
    // members through it by these k ids.
    const automation::TypeInfo &typeInfo() const override;

    int32_t IconIndex() const { return iconIndex_; }
    void setIconIndex(int32_t v) { iconIndex_ = v; }
    QString Tooltiptext() const { return tooltiptext_; }
    void setTooltiptext(const QString &v) { tooltiptext_ = v; }
    vb::Variant Action() const { return action_; }
    void setAction(const vb::Variant &v) { action_ = v; }
    QEBButtontype Buttontype() const { return buttontype_; }
    void setButtontype(QEBButtontype v) { buttontype_ = v; }
    QString Notestring() const { return notestring_; }
    void setNotestring(const QString &v) { notestring_ = v; }
    vb::Variant Paramet() const { return paramet_; }
    void setParamet(const vb::Variant &v) { paramet_ = v; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    QString Caption() const { return caption_; }
    void setCaption(const QString &v) { caption_ = v; }
    // IndexOrder is 16-bit; a dispatch let of a 32-bit 5 stores 5. CButtons computes it with
    // vb::CInt, which raises the overflow error outside the 16-bit range.
    int16_t IndexOrder() const { return indexOrder_; }
    void setIndexOrder(int16_t v) { indexOrder_ = v; }
    QString KeyName() const { return keyName_; }
    void setKeyName(const QString &v) { keyName_ = v; }
    automation::PictureRef ButPicture() const { return butPicture_; }
    void setButPicture(automation::PictureRef p) { butPicture_ = std::move(p); }
    automation::PictureRef ButPictureDown() const { return butPictureDown_; }
    void setButPictureDown(automation::PictureRef p) { butPictureDown_ = std::move(p); }
    automation::PictureRef ButPictureOver() const { return butPictureOver_; }
    void setButPictureOver(automation::PictureRef p) { butPictureOver_ = std::move(p); }
    bool UseMaskColor() const { return useMaskColor_; }
    void setUseMaskColor(bool v) { useMaskColor_ = v; }
    automation::OleColor MaskColor() const { return maskColor_; }
    void setMaskColor(automation::OleColor v) { maskColor_ = v; }
    int32_t ParentIndex() const { return parentIndex_; }
    void setParentIndex(int32_t v) { parentIndex_ = v; }

private:
    int32_t iconIndex_ = 0;
    QString tooltiptext_;
    // Action and Paramet start as a default-constructed Variant; CButtons::Add stores the
    // missing-argument marker here when the caller leaves them out.
    vb::Variant action_;
    // Stays QEBNormal for buttons made by CButtons::Add and CreateButtons; only a setter call
    // changes it.
    QEBButtontype buttontype_ = QEBNormal;
    QString notestring_;
    vb::Variant paramet_;
    // Enabled and Visible both start true, unlike a new CButtons group, whose Visible starts
    // false.
    bool enabled_ = true;
    bool visible_ = true;
    QString caption_;
    // Starts at 1, but CButtons overwrites it with the button's place: Add uses the collection
    // count after adding, and CreateButtons uses the part's position in the key list, empty parts
    // included.
    int16_t indexOrder_ = 1;
    QString keyName_;
    automation::PictureRef butPicture_;
    automation::PictureRef butPictureDown_;
    automation::PictureRef butPictureOver_;
    // UseMaskColor starts true and MaskColor starts at 0; the class keeps them independent and
    // checks neither.
    bool useMaskColor_ = true;
    automation::OleColor maskColor_ = 0;
    int32_t parentIndex_ = 0;
};

using CButtonRef = std::shared_ptr<CButton>;

}  // namespace qebBarlib
