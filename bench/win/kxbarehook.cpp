// The memory baseline for the monitor: a Windows program that installs one low-level mouse hook
// and serves its message loop, nothing else. Whatever the monitor holds above this is its own.
//
//   kxbarehook.exe
#include <windows.h>

namespace {

HHOOK GHook = nullptr;

LRESULT CALLBACK MouseLL(int ACode, WPARAM AParam, LPARAM ALParam) {
  return CallNextHookEx(GHook, ACode, AParam, ALParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE AInstance, HINSTANCE, PWSTR, int) {
  GHook = SetWindowsHookExW(WH_MOUSE_LL, MouseLL, AInstance, 0);
  if (!GHook) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  UnhookWindowsHookEx(GHook);
  return 0;
}
