#pragma once
// The virtual-key codes the kit's controls handle, by their names on every platform.
#include <cstdint>

namespace vg {

inline constexpr uint16_t kKeyTab = 0x09;
inline constexpr uint16_t kKeyReturn = 0x0D;
inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kKeySpace = 0x20;
inline constexpr uint16_t kKeyPageUp = 0x21;
inline constexpr uint16_t kKeyPageDown = 0x22;
inline constexpr uint16_t kKeyEnd = 0x23;
inline constexpr uint16_t kKeyHome = 0x24;
inline constexpr uint16_t kKeyLeft = 0x25;
inline constexpr uint16_t kKeyUp = 0x26;
inline constexpr uint16_t kKeyRight = 0x27;
inline constexpr uint16_t kKeyDown = 0x28;
inline constexpr uint16_t kKeyF2 = 0x71;
inline constexpr uint16_t kKeyF4 = 0x73;

}  // namespace vg
