/*
 * Publishes CButton's members for late binding: typeInfo builds one table, shared by every button,
 * that ties each member name and dispatch id to a getter and a setter. Most members bind the
 * class's accessor pairs directly. Buttontype goes through lambdas that turn the enum into a
 * 32-bit Variant and back. The three picture members go through pictureMember, which converts with
 * from and pictureArg.
 */
#include "controls/bar_model/CButton.h"
#include "controls/bar_model/BarLibrary.h"

namespace qebBarlib {

namespace {
using automation::coerce::from;
using automation::coerce::toLong;

// A picture member: get, and let with a picture object.
void pictureMember(automation::TypeInfoBuilder<CButton> &b, const QString &name, int32_t dispId,
                   automation::PictureRef (CButton::*getter)() const,
                   void (CButton::*setter)(automation::PictureRef))
{
    // Both lambdas capture the member-function pointers by value, so one helper serves ButPicture,
    // ButPictureDown and ButPictureOver: the getter wraps the PictureRef with from, and the setter
    // passes the Variant through pictureArg before calling the member.
    b.property(
        name, dispId, [getter](CButton &c) { return from((c.*getter)()); },
        [setter](CButton &c, const vb::Variant &v) { (c.*setter)(pictureArg(v)); });
}
}  // namespace

const automation::TypeInfo &CButton::typeInfo() const
{
    // A function-local static, so the table is built once, on the first call from any button, and
    // the reference returned stays valid for the rest of the run.
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<CButton> b(QStringLiteral("CButton"));
        // In this chain the Buttontype let casts whatever number toLong gives straight into
        // QEBButtontype, so a value other than 0 or 1 is stored as given.
        b.property(QStringLiteral("IconIndex"), kIconIndex, &CButton::IconIndex, &CButton::setIconIndex)
            .property(QStringLiteral("Tooltiptext"), kTooltiptext, &CButton::Tooltiptext, &CButton::setTooltiptext)
            .property(QStringLiteral("Action"), kAction, &CButton::Action, &CButton::setAction)
            .property(
                QStringLiteral("Buttontype"), kButtontype,
                [](CButton &c) { return vb::Variant(int32_t(c.Buttontype())); },
                [](CButton &c, const vb::Variant &v) { c.setButtontype(QEBButtontype(toLong(v))); })
            .property(QStringLiteral("Notestring"), kNotestring, &CButton::Notestring, &CButton::setNotestring)
            .property(QStringLiteral("Paramet"), kParamet, &CButton::Paramet, &CButton::setParamet)
            .property(QStringLiteral("Enabled"), kEnabled, &CButton::Enabled, &CButton::setEnabled)
            .property(QStringLiteral("Visible"), kVisible, &CButton::Visible, &CButton::setVisible)
            .property(QStringLiteral("Caption"), kCaption, &CButton::Caption, &CButton::setCaption)
            .property(QStringLiteral("IndexOrder"), kIndexOrder, &CButton::IndexOrder, &CButton::setIndexOrder)
            .property(QStringLiteral("KeyName"), kKeyName, &CButton::KeyName, &CButton::setKeyName);
        // The picture members are added after the first chain and before the mask and parent
        // members; each call returns nothing, so the chain restarts on b below.
        pictureMember(b, QStringLiteral("ButPicture"), kButPicture, &CButton::ButPicture, &CButton::setButPicture);
        pictureMember(b, QStringLiteral("ButPictureDown"), kButPictureDown, &CButton::ButPictureDown,
                      &CButton::setButPictureDown);
        pictureMember(b, QStringLiteral("ButPictureOver"), kButPictureOver, &CButton::ButPictureOver,
                      &CButton::setButPictureOver);
        b.property(QStringLiteral("UseMaskColor"), kUseMaskColor, &CButton::UseMaskColor, &CButton::setUseMaskColor)
            .property(QStringLiteral("MaskColor"), kMaskColor, &CButton::MaskColor, &CButton::setMaskColor)
            .property(QStringLiteral("ParentIndex"), kParentIndex, &CButton::ParentIndex, &CButton::setParentIndex);
        return b.build();
    }();
    return info;
}

}  // namespace qebBarlib
