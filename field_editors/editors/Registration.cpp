/*
 * Registers each field editor, the composite field and the field grid by building a
 * ClassRegistration object for each at namespace scope. Each object pairs a program identifier and
 * a class identifier with the createControl factory for its class. The registrations happen when
 * this file's statics are initialized, and CreateObject with a program identifier later builds the
 * matching control. The objects sit in an unnamed namespace and nothing names them; only their
 * constructors matter.
 */
#include "field_editors/editors/Registration.h"
#include "field_editors/composite/QEBXmlText.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/QEBXmlTextDate.h"
#include "field_editors/editors/QEBXmlTextList.h"
#include "field_editors/grid/QEBXmlGridtext.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ControlFactory.h"

namespace qebxtext {

namespace {
// The identifiers are plain C strings read as Latin-1 into QString.
QString l1(const char *s) { return QString::fromLatin1(s); }

const automation::ClassRegistration textBox(l1(kTextBoxProgId), l1(kTextBoxClsId), forms::createControl<QEBXmlTextBox>);
const automation::ClassRegistration boolBox(l1(kTextBoolBoxProgId), l1(kTextBoolBoxClsId),
                                            forms::createControl<QEBXmlTextBoolBox>);
const automation::ClassRegistration boolSlt(l1(kTextBoolSltProgId), l1(kTextBoolSltClsId),
                                            forms::createControl<QEBXmlTextBoolSlt>);
const automation::ClassRegistration date(l1(kTextDateProgId), l1(kTextDateClsId), forms::createControl<QEBXmlTextDate>);
const automation::ClassRegistration list(l1(kTextListProgId), l1(kTextListClsId), forms::createControl<QEBXmlTextList>);
const automation::ClassRegistration cmd(l1(kTextCmdProgId), l1(kTextCmdClsId), forms::createControl<QEBXmlTextCmd>);
const automation::ClassRegistration text(l1(kTextProgId), l1(kTextClsId), forms::createControl<QEBXmlText>);
const automation::ClassRegistration gridtext(l1(kGridtextProgId), l1(kGridtextClsId),
                                             forms::createControl<QEBXmlGridtext>);
}  // namespace

}  // namespace qebxtext
