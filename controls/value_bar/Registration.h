#pragma once
// Program and class identifiers of the stock level bar; the control registers
// itself in the class registry when its library loads.
namespace valuebar {

inline constexpr const char *kProgId = "QEBValueBar.QEBVBar";
inline constexpr const char *kClsId = "{3E9D71C2-5A48-4F0B-B6D3-8C2E14A7F905}";

}  // namespace valuebar
