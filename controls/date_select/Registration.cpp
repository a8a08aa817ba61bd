/*
 * Registers the selector in the class registry under its program and class identifiers during
 * static initialization, with a factory that creates H7DateSel.
 */
#include "controls/date_select/Registration.h"
#include "controls/date_select/H7DateSel.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace h7datesel {

namespace {

const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId),
                                                 forms::createControl<H7DateSel>);

}  // namespace

}  // namespace h7datesel
