#pragma once
// Program and class identifiers of the field editors, the composite field
// and the field grid; each registers itself in the class registry when
// QEBXtext loads.
namespace qebxtext {

inline constexpr const char *kTextBoxProgId = "QEBXtext.QEBXmlTextBox";
inline constexpr const char *kTextBoxClsId = "{6BCA4A3D-79E0-11D6-8B70-00001C028274}";
inline constexpr const char *kTextDateProgId = "QEBXtext.QEBXmlTextDate";
inline constexpr const char *kTextDateClsId = "{6BCA4A40-79E0-11D6-8B70-00001C028274}";
inline constexpr const char *kTextBoolBoxProgId = "QEBXtext.QEBXmlTextBoolBox";
inline constexpr const char *kTextBoolBoxClsId = "{6BCA4A34-79E0-11D6-8B70-00001C028274}";
inline constexpr const char *kTextBoolSltProgId = "QEBXtext.QEBXmlTextBoolSlt";
inline constexpr const char *kTextBoolSltClsId = "{6BCA4A3A-79E0-11D6-8B70-00001C028274}";
inline constexpr const char *kTextListProgId = "QEBXtext.QEBXmlTextList";
inline constexpr const char *kTextListClsId = "{6BCA4A43-79E0-11D6-8B70-00001C028274}";
inline constexpr const char *kTextCmdProgId = "QEBXtext.QEBXmlTextCmd";
inline constexpr const char *kTextCmdClsId = "{6BCA4A37-79E0-11D6-8B70-00001C028274}";
inline constexpr const char *kTextProgId = "QEBXtext.QEBXmlText";
inline constexpr const char *kTextClsId = "{591CA9FE-03DC-11D6-8B31-00001C028274}";
inline constexpr const char *kGridtextProgId = "QEBXtext.QEBXmlGridtext";
inline constexpr const char *kGridtextClsId = "{591CAA03-03DC-11D6-8B31-00001C028274}";

}  // namespace qebxtext
