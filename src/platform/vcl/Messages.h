#pragma once
// Window messages as the forms see them. The numbers are Win32's, so a message that comes from
// (or goes to) another program means the same on every build. Names live in namespaces instead
// of WM_ macros so this header can sit beside <windows.h>.
#include <cstdint>

namespace vcl {

// A window handle: the HWND on Windows, a small counter in the headless build; 0 is none.
using THandle = uintptr_t;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

namespace wm {
inline constexpr uint32_t Null = 0x0000;
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t Quit = 0x0012;
inline constexpr uint32_t Timer = 0x0113;
inline constexpr uint32_t SysCommand = 0x0112;
inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t App = 0x8000;
}  // namespace wm

// WM_SYSCOMMAND's wParam; the low four bits are the system's own and are ignored when comparing.
namespace sc {
inline constexpr uintptr_t Minimize = 0xF020;
inline constexpr uintptr_t Maximize = 0xF030;
inline constexpr uintptr_t Close = 0xF060;
inline constexpr uintptr_t Restore = 0xF120;
inline constexpr uintptr_t Mask = 0xFFF0;
}  // namespace sc

}  // namespace vcl
