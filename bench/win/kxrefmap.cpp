// The latency baseline for the monitor: the shortest remapper of the same shape. Its low-level
// mouse hook swallows the physical back button (X button 1) and posts the press or release to
// its own window; the window procedure sends 'A' down or up. No profile, no executor, no settle
// delay: what the monitor takes above this is its own.
//
//   kxrefmap.exe
#include <windows.h>

namespace {

constexpr UINT WM_REMAP = WM_APP + 1;
constexpr BYTE ReplacementKey = 'A';

HHOOK GHook = nullptr;
HWND GWindow = nullptr;

LRESULT CALLBACK MouseLL(int ACode, WPARAM AParam, LPARAM ALParam) {
  if (ACode == HC_ACTION && (AParam == WM_XBUTTONDOWN || AParam == WM_XBUTTONUP)) {
    const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(ALParam);
    if (!(m->flags & LLMHF_INJECTED) && HIWORD(m->mouseData) == XBUTTON1) {
      PostMessageW(GWindow, WM_REMAP, AParam == WM_XBUTTONDOWN, 0);
      return 1;
    }
  }
  return CallNextHookEx(GHook, ACode, AParam, ALParam);
}

LRESULT CALLBACK WndProc(HWND AWnd, UINT AMsg, WPARAM AParam, LPARAM ALParam) {
  if (AMsg == WM_REMAP) {
    keybd_event(ReplacementKey, 0, AParam ? 0 : KEYEVENTF_KEYUP, 0);
    return 0;
  }
  return DefWindowProcW(AWnd, AMsg, AParam, ALParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE AInstance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = AInstance;
  wc.lpszClassName = L"KxRefMap";
  if (!RegisterClassW(&wc)) return 1;
  GWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, AInstance, nullptr);
  if (!GWindow) return 1;
  GHook = SetWindowsHookExW(WH_MOUSE_LL, MouseLL, AInstance, 0);
  if (!GHook) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  UnhookWindowsHookEx(GHook);
  return 0;
}
