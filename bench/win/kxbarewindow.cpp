// The start-up baseline for the configurator: a Windows program that opens one window and paints
// it, nothing else. When KOVRA_FIRST_PAINT_FILE names a file, the moment of its first WM_PAINT
// goes into it as microseconds of wall-clock time since 1970 (as the scene window notes its
// first picture), and the program ends.
//
//   kxbarewindow.exe
#include <windows.h>

#include <cstdint>

namespace {

void NoteFirstPaint() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"KOVRA_FIRST_PAINT_FILE", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  char text[32];
  const int length = wsprintfA(text, "%I64u\n", (ticks - 116444736000000000ull) / 10);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(AWindow, &ps);
      FillRect(dc, &ps.rcPaint, reinterpret_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
      EndPaint(AWindow, &ps);
      NoteFirstPaint();
      PostQuitMessage(0);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(AWindow, AMessage, AParam, ALParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE AInstance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = AInstance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"KxBareWindow";
  if (!RegisterClassW(&wc)) return 1;
  HWND window = CreateWindowExW(0, L"KxBareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                695, 534, nullptr, nullptr, AInstance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
