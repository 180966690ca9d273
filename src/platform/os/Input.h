#pragma once
// Input synthesis and the pointer/screen facts it needs. The flag values are Win32's, so the
// Win32 implementation hands them through unchanged.
#include <cstdint>

#include "platform/os/Types.h"

namespace os {

namespace mouseflags {
inline constexpr uint32_t Move = 0x0001;
inline constexpr uint32_t LeftDown = 0x0002;
inline constexpr uint32_t LeftUp = 0x0004;
inline constexpr uint32_t RightDown = 0x0008;
inline constexpr uint32_t RightUp = 0x0010;
inline constexpr uint32_t MiddleDown = 0x0020;
inline constexpr uint32_t MiddleUp = 0x0040;
inline constexpr uint32_t XDown = 0x0080;
inline constexpr uint32_t XUp = 0x0100;
inline constexpr uint32_t Wheel = 0x0800;
inline constexpr uint32_t Absolute = 0x8000;
}  // namespace mouseflags

namespace keyflags {
inline constexpr uint32_t ExtendedKey = 0x0001;
inline constexpr uint32_t KeyUp = 0x0002;
}  // namespace keyflags

inline constexpr int32_t XButton1 = 1;
inline constexpr int32_t XButton2 = 2;

class IInput {
 public:
  virtual ~IInput() = default;
  // mouse_event: AData is the wheel delta or the X button number.
  virtual void MouseEvent(uint32_t AFlags, int32_t ADx, int32_t ADy, int32_t AData, uintptr_t AExtraInfo) = 0;
  // keybd_event.
  virtual void KeybdEvent(uint8_t AVirtualKey, uint8_t AScanCode, uint32_t AFlags, uintptr_t AExtraInfo) = 0;
  virtual TPoint GetCursorPos() = 0;
  // Width and height of the primary screen in pixels.
  virtual TSize GetPrimaryScreenSize() = 0;
};

}  // namespace os
