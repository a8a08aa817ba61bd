#pragma once
// Program and class identifiers of the capital-amount box; the control
// registers itself in the class registry when its library loads.
namespace moneybig {

inline constexpr const char *kProgId = "money.MoneyBig";
inline constexpr const char *kClsId = "{6B0E2F4A-8C31-4D57-9A1E-3F5C7D2B9E64}";

}  // namespace moneybig
