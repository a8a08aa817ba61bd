/*
 * Registers the hover button in the class registry under its program and class identifiers, with a
 * factory that creates it, during static initialisation.
 */
#include "controls/hover_button/Registration.h"
#include "controls/hover_button/QEBCoolBtn.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace coolbtn {

namespace {

const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId),
                                                 forms::createControl<QEBCoolBtn>);

}  // namespace

}  // namespace coolbtn
