#pragma once
// Program and class identifiers of the bar library's creatable classes. The
// classes register themselves in the class registry when the library loads.
#include <QString>

namespace qebBarlib {

// The button interface that the title banner binds to.
inline constexpr const char *kIID_CButton = "{B60BDD97-7DD3-11D5-8694-5254ABDE1491}";

inline constexpr const char *kProgId_CBars = "QEBBarlib.CBars";
inline constexpr const char *kProgId_CBar = "QEBBarlib.CBar";
inline constexpr const char *kProgId_CButtons = "QEBBarlib.CButtons";
inline constexpr const char *kProgId_CButton = "QEBBarlib.CButton";
inline constexpr const char *kProgId_IniFile = "QEBBarlib.IniFile";

inline constexpr const char *kClsId_CBars = "{31E160E2-9804-4B6B-ABE0-D263FCB67919}";
inline constexpr const char *kClsId_CBar = "{F046A666-C858-4ED3-9062-44EE321485EE}";
inline constexpr const char *kClsId_CButtons = "{3498CEDE-FA91-42E8-827A-1F056AB1A5FF}";
inline constexpr const char *kClsId_CButton = "{AB3685DC-5403-4A66-A0D7-29531A5985FE}";
inline constexpr const char *kClsId_IniFile = "{E98624C6-160B-4EC8-8C76-1F737F5E9BF7}";

}  // namespace qebBarlib
