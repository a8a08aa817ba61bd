#pragma once
// Program and class identifiers of the title banner; the control registers
// itself in the class registry when its library loads. A banner created
// through the registry belongs to whoever holds it until a host form places
// it, after which the form owns it.
namespace menuinfo {

inline constexpr const char *kProgId = "MQEBMenuInfo.QEBMenuInfo";
inline constexpr const char *kClsId = "{6F41554B-F8EF-4B43-AD9C-DE5D99A7104C}";

}  // namespace menuinfo
