#include "field_editors/editors/Registration.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace qebxtext {

namespace {
QString l1(const char *s) { return QString::fromLatin1(s); }

const automation::ClassRegistration textBox(l1(kTextBoxProgId), l1(kTextBoxClsId), forms::createControl<QEBXmlTextBox>);
const automation::ClassRegistration boolBox(l1(kTextBoolBoxProgId), l1(kTextBoolBoxClsId),
                                            forms::createControl<QEBXmlTextBoolBox>);
const automation::ClassRegistration boolSlt(l1(kTextBoolSltProgId), l1(kTextBoolSltClsId),
                                            forms::createControl<QEBXmlTextBoolSlt>);
}  // namespace

}  // namespace qebxtext
