/*
 * Registers the capital-amount box under its program and class identifiers when the library loads,
 * with a factory that creates MoneyBig controls.
 */
#include "controls/money/Registration.h"
#include "controls/money/MoneyBig.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace moneybig {

namespace {
const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId),
                                                 forms::createControl<MoneyBig>);
}  // namespace

}  // namespace moneybig
