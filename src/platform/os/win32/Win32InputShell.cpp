#include <windows.h>
#include <objbase.h>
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

// Runs on the shell's worker thread: the shell may use COM objects (file associations, shell
// extensions), which want the thread initialised as a single-threaded apartment.
void Win32ShellOpen(const std::string& AFile, const std::string& ADirectory) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring file = Widen(AFile);
  const std::wstring dir = Widen(ADirectory);
  ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, dir.empty() ? nullptr : dir.c_str(), SW_SHOWNORMAL);
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace

IInput& Win32Input() {
  static TWin32Input instance;
  return instance;
}

IShell& Win32Shell() {
  static TWorkerShell instance(Win32ShellOpen);
  return instance;
}

}  // namespace os
