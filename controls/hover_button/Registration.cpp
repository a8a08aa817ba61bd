#include "controls/hover_button/Registration.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "platform/automation/ClassRegistry.h"
#include <QPointer>

namespace coolbtn {

namespace {

vb::ObjectRef create()
{
    auto *button = new QEBCoolBtn;
    QPointer<QEBCoolBtn> alive(button);
    // A button that a form has taken over is deleted with the form.
    return std::shared_ptr<QEBCoolBtn>(button, [alive](QEBCoolBtn *) {
        if (alive && !alive->parent())
            delete alive.data();
    });
}

const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId), create);

}  // namespace

}  // namespace coolbtn
