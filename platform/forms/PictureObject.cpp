/*
 * Gives a picture box or an image a late-bound face. of() wraps the control, and the Picture
 * members forward to it through a cast chosen by isImage_. typeInfo names one Picture property
 * under the control's type name. A QPointer holds the control, so once the control is deleted each
 * call raises instead of touching freed memory.
 */
#include "platform/forms/PictureObject.h"
#include "platform/forms/Image.h"
#include "platform/forms/PictureBox.h"
#include "platform/vb/Error.h"

namespace forms {

PictureObject::PictureObject(QWidget *control, bool isImage) : control_(control), isImage_(isImage) {}

std::shared_ptr<PictureObject> PictureObject::of(PictureBox &box)
{
    return std::shared_ptr<PictureObject>(new PictureObject(&box, false));
}

std::shared_ptr<PictureObject> PictureObject::of(Image &image)
{
    return std::shared_ptr<PictureObject>(new PictureObject(&image, true));
}

namespace {
[[noreturn]] void gone() { throw vb::Error(vb::err::ObjectVariableNotSet, QStringLiteral("控件已不存在")); }
}  // namespace

automation::PictureRef PictureObject::Picture() const
{
    // The QPointer turns null once the control is destroyed.
    if (!control_)
        gone();
    return isImage_ ? static_cast<Image *>(control_.data())->Picture()
                    : static_cast<PictureBox *>(control_.data())->Picture();
}

void PictureObject::setPicture(automation::PictureRef p)
{
    if (!control_)
        gone();
    if (isImage_)
        static_cast<Image *>(control_.data())->setPicture(std::move(p));
    else
        static_cast<PictureBox *>(control_.data())->setPicture(std::move(p));
}

const automation::TypeInfo &PictureObject::typeInfo() const
{
    auto build = [](const QString &name) {
        automation::TypeInfoBuilder<PictureObject> b(name);
        b.objectProperty<automation::Picture>(QStringLiteral("Picture"), automation::DISPID_UNKNOWN,
                                              &PictureObject::Picture, &PictureObject::setPicture);
        return b.build();
    };
    // These are function-local statics, each built once on first use; the two tables differ only
    // in their type name.
    static const automation::TypeInfo box = build(QStringLiteral("PictureBox"));
    static const automation::TypeInfo image = build(QStringLiteral("Image"));
    return isImage_ ? image : box;
}

}  // namespace forms
