#pragma once
// Program and class identifiers of the date range selector; the control
// registers itself in the class registry when its library loads. A selector
// created through the registry belongs to whoever holds it until a host form
// places it, after which the form owns it.
namespace h7datesel {

inline constexpr const char *kProgId = "QEBH7DateSel.H7DateSel";
inline constexpr const char *kClsId = "{E9ED5850-8D14-4243-AC03-60CFD365FDF7}";

}  // namespace h7datesel
