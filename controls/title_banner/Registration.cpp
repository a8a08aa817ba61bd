/*
 * Registers the title banner under its program and class identifiers when the library loads, so
 * the class registry can create it through the form control factory.
 */
#include "controls/title_banner/Registration.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace menuinfo {

namespace {

const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId),
                                                 forms::createControl<QEBMenuInfo>);

}  // namespace

}  // namespace menuinfo
