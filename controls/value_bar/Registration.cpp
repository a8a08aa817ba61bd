/*
 * Puts the control into the class registry under kProgId and kClsId, with
 * forms::createControl<QEBVBar> as its factory, so CreateObject of the prog id yields a QEBVBar.
 */
#include "controls/value_bar/Registration.h"
#include "controls/value_bar/QEBVBar.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace valuebar {

namespace {
const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId),
                                                 forms::createControl<QEBVBar>);
}  // namespace

}  // namespace valuebar
