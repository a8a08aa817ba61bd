/*
 * Registers the library's six creatable classes under the program and class identifiers from
 * Registration.h. Each registration pairs them with a factory that makes a fresh shared instance.
 * The registrations are namespace-scope constants, so they are built during static initialisation
 * when the library loads, and nothing calls them by name.
 */
#include "xml_model/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/Tproperty.h"
#include "xml_model/TXmlRecords.h"
#include "xml_model/TXmlUnit.h"
#include "xml_model/ini_file/IniFile.h"

namespace lxdom {

namespace {
using automation::ClassRegistration;

// Shared by every registration: each call default-constructs a new T and hands it back as an
// object reference.
template <class T>
vb::ObjectRef make() { return std::make_shared<T>(); }

// The identifiers are plain ASCII, so converting them from Latin-1 keeps them unchanged.
const ClassRegistration regIniFile(QString::fromLatin1(kProgId_IniFile), QString::fromLatin1(kClsId_IniFile),
                                   make<IniFile>);
const ClassRegistration regTFilters(QString::fromLatin1(kProgId_TFilters), QString::fromLatin1(kClsId_TFilters),
                                    make<TFilters>);
const ClassRegistration regTFormatCols(QString::fromLatin1(kProgId_TFormatCols),
                                       QString::fromLatin1(kClsId_TFormatCols), make<TFormatCols>);
const ClassRegistration regTproperty(QString::fromLatin1(kProgId_Tproperty), QString::fromLatin1(kClsId_Tproperty),
                                     make<Tproperty>);
const ClassRegistration regTXmlRecords(QString::fromLatin1(kProgId_TXmlRecords),
                                       QString::fromLatin1(kClsId_TXmlRecords), make<TXmlRecords>);
const ClassRegistration regTXmlUnit(QString::fromLatin1(kProgId_TXmlUnit), QString::fromLatin1(kClsId_TXmlUnit),
                                    make<TXmlUnit>);
}  // namespace

}  // namespace lxdom
