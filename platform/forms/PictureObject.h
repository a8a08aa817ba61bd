#pragma once
// The late-bound face of a picture box or an image a host hands to another
// library: it answers `Picture` by name under the type name "PictureBox" or
// "Image", as those controls did. The face does not own the control; once
// the control is gone every member raises 91.
#include "platform/automation/Dispatch.h"
#include "platform/automation/Picture.h"
#include <QPointer>
#include <QWidget>
#include <memory>

namespace forms {

class PictureBox;
class Image;

class PictureObject : public automation::Dispatchable {
public:
    static std::shared_ptr<PictureObject> of(PictureBox &box);
    static std::shared_ptr<PictureObject> of(Image &image);

    const automation::TypeInfo &typeInfo() const override;

    automation::PictureRef Picture() const;
    void setPicture(automation::PictureRef p);

private:
    PictureObject(QWidget *control, bool isImage);
    QPointer<QWidget> control_;
    bool isImage_;
};

}  // namespace forms
