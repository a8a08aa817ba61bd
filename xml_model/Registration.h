#pragma once
// Program and class identifiers of the XML data model library's creatable
// classes. The classes register themselves in the class registry when the
// library loads.

namespace lxdom {

inline constexpr const char *kProgId_IniFile = "QEBLXDom.IniFile";
inline constexpr const char *kProgId_TFilters = "QEBLXDom.TFilters";
inline constexpr const char *kProgId_TFormatCols = "QEBLXDom.TFormatCols";
inline constexpr const char *kProgId_Tproperty = "QEBLXDom.Tproperty";
inline constexpr const char *kProgId_TXmlRecords = "QEBLXDom.TXmlRecords";
inline constexpr const char *kProgId_TXmlUnit = "QEBLXDom.TXmlUnit";

inline constexpr const char *kClsId_IniFile = "{7AD7D916-DD5F-4D82-9BE0-8ACE48396F04}";
inline constexpr const char *kClsId_TFilters = "{F470D83F-7D26-4D09-AD3C-5D4EA656A0F9}";
inline constexpr const char *kClsId_TFormatCols = "{9CB949E1-EDE6-4524-8E06-51A94434A061}";
inline constexpr const char *kClsId_Tproperty = "{6F7B7E38-3594-4339-AC15-9D1F9BF8A110}";
inline constexpr const char *kClsId_TXmlRecords = "{9B2E6ED0-512F-4388-AD69-F67796A687F5}";
inline constexpr const char *kClsId_TXmlUnit = "{0DBA496E-A092-4F99-83DB-1FE28A052153}";

}  // namespace lxdom
