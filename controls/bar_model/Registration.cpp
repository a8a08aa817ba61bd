/*
 * Registers the library's five creatable classes: each namespace-scope ClassRegistration, built
 * when the library loads, ties a program id and a class id to a factory, so CreateObject makes the
 * class from either id.
 */
#include "controls/bar_model/Registration.h"
#include "controls/bar_model/CBars.h"
#include "controls/bar_model/IniFile.h"
#include "platform/automation/ClassRegistry.h"

namespace qebBarlib {

namespace {
using automation::ClassRegistration;

// Each call returns a new default-constructed T as an ObjectRef.
template <class T>
vb::ObjectRef make() { return std::make_shared<T>(); }

const ClassRegistration regCBars(QString::fromLatin1(kProgId_CBars), QString::fromLatin1(kClsId_CBars), make<CBars>);
const ClassRegistration regCBar(QString::fromLatin1(kProgId_CBar), QString::fromLatin1(kClsId_CBar), make<CBar>);
const ClassRegistration regCButtons(QString::fromLatin1(kProgId_CButtons), QString::fromLatin1(kClsId_CButtons),
                                    make<CButtons>);
const ClassRegistration regCButton(QString::fromLatin1(kProgId_CButton), QString::fromLatin1(kClsId_CButton),
                                   make<CButton>);
const ClassRegistration regIniFile(QString::fromLatin1(kProgId_IniFile), QString::fromLatin1(kClsId_IniFile),
                                   make<IniFile>);
}  // namespace

}  // namespace qebBarlib
