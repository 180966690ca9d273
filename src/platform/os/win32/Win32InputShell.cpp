#include <windows.h>
#include <shellapi.h>

#include "platform/os/Text.h"

#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

class TWin32Input final : public IInput {
 public:
  void MouseEvent(uint32_t AFlags, int32_t ADx, int32_t ADy, int32_t AData, uintptr_t AExtraInfo) override {
    mouse_event(AFlags, static_cast<DWORD>(ADx), static_cast<DWORD>(ADy), static_cast<DWORD>(AData),
                static_cast<ULONG_PTR>(AExtraInfo));
  }
  void KeybdEvent(uint8_t AVirtualKey, uint8_t AScanCode, uint32_t AFlags, uintptr_t AExtraInfo) override {
    keybd_event(AVirtualKey, AScanCode, AFlags, static_cast<ULONG_PTR>(AExtraInfo));
  }
  TPoint GetCursorPos() override {
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
  }
  TSize GetPrimaryScreenSize() override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
};

class TWin32Shell final : public IShell {
 public:
  bool ShellOpen(const std::string& AFile, const std::string& ADirectory) override {
    const std::wstring file = Widen(AFile);
    const std::wstring dir = Widen(ADirectory);
    const auto result = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, dir.empty() ? nullptr : dir.c_str(), SW_SHOWNORMAL));
    return result > 32;
  }
};

}  // namespace

IInput& Win32Input() {
  static TWin32Input instance;
  return instance;
}

IShell& Win32Shell() {
  static TWin32Shell instance;
  return instance;
}

}  // namespace os
