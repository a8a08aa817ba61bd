#pragma once
// Program and class identifiers of the hover button; the control registers
// itself in the class registry when its library loads. A button created
// through the registry belongs to whoever holds it until a host form places
// it, after which the form owns it.
namespace coolbtn {

inline constexpr const char *kProgId = "QEBCoolButton.QEBCoolBtn";
inline constexpr const char *kClsId = "{D1F1E7B5-53AF-4374-843E-35A23A827B21}";

}  // namespace coolbtn
