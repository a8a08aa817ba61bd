#include "controls/date_select/Registration.h"
#include "controls/date_select/H7DateSel.h"
#include "platform/automation/ClassRegistry.h"
#include <QPointer>

namespace h7datesel {

namespace {

vb::ObjectRef create()
{
    auto *selector = new H7DateSel;
    QPointer<H7DateSel> alive(selector);
    // A selector that a form has taken over is deleted with the form.
    return std::shared_ptr<H7DateSel>(selector, [alive](H7DateSel *) {
        if (alive && !alive->parent())
            delete alive.data();
    });
}

const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId), create);

}  // namespace

}  // namespace h7datesel
