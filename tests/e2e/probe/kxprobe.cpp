// The end-to-end probe: a full-screen, topmost window that writes down every input message it
// receives (what reached an application) and, through its own low-level hooks, every input event
// the system delivers with its injected flag and point (what was synthesised, and by whom).
//
//   kxprobe.exe LOGFILE [X Y W H [CLASS]]
//
// The window covers the screen, or the rectangle X Y W H of it when one is given (two probes of
// different programs side by side, to see what follows the program in front); CLASS names its
// window class instead of "KovraInputProbe", so that a second probe can be told from the first.
// Each line starts with a monotonic time in milliseconds and the wall-clock time in Unix
// milliseconds (so a script can relate its own actions to what the probe saw), then a kind:
//   MSG  a window message of the probe's window
//   LLM  a WH_MOUSE_LL event, LLK a WH_KEYBOARD_LL event
//   HELD  what is down now, written when the window gets WM_APP + 1 (see LogHeld)
//   LETGO what it released, when the window gets WM_APP + 2 (see LetGo)
//   REHOOKED  its hooks installed afresh, when the window gets WM_APP + 3: this Wine stops
//         calling every program's low-level hooks when another program that had one ends
//   FRONT  its window brought to the front, when it gets WM_APP + 4: under X a click cannot
//         change the window in front while another mouse button is held (the button's window
//         keeps the pointer until every button is up), a program that comes forward can
// The lines "SCREEN" (the screen's size) and "WINDOW" (the window's place) come first; the line
// "READY" is written once the window is shown and both hooks are in place.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

FILE* GLog = nullptr;
LARGE_INTEGER GFreq;
HHOOK GMouseHook = nullptr;
HHOOK GKeyHook = nullptr;

// What the hooks saw go down and not yet come up, whoever sent it: a key by its virtual-key
// code, a mouse button by its virtual-key code as well (1 left, 2 right, 4 middle, 5 and 6 the
// X buttons), so that both eyes report a stuck input in the same terms.
bool GSeenDown[256] = {};
const UINT CReportHeld = WM_APP + 1;
const UINT CLetGo = WM_APP + 2;
const UINT CRehook = WM_APP + 3;
const UINT CComeToFront = WM_APP + 4;

bool IsMouseKey(int AVirtualKey) {
  return AVirtualKey == VK_LBUTTON || AVirtualKey == VK_RBUTTON || AVirtualKey == VK_MBUTTON ||
         AVirtualKey == VK_XBUTTON1 || AVirtualKey == VK_XBUTTON2;
}

bool IsGenericModifier(int AVirtualKey) {
  return AVirtualKey == VK_SHIFT || AVirtualKey == VK_CONTROL || AVirtualKey == VK_MENU;
}

bool SystemHolds(int AVirtualKey) { return (GetAsyncKeyState(AVirtualKey) & 0x8000) != 0; }

void Line(const char* AFormat, ...) {
  if (!GLog) return;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER wall;
  wall.LowPart = ft.dwLowDateTime;
  wall.HighPart = ft.dwHighDateTime;
  // 100 ns ticks since 1601 to milliseconds since 1970.
  const double unixMs = (double)(wall.QuadPart - 116444736000000000ULL) / 10000.0;
  const double monoMs = (double)now.QuadPart * 1000.0 / (double)GFreq.QuadPart;
  std::fprintf(GLog, "%.3f %.3f ", monoMs, unixMs);
  va_list args;
  va_start(args, AFormat);
  std::vfprintf(GLog, AFormat, args);
  va_end(args);
  std::fputc('\n', GLog);
  std::fflush(GLog);
}

const char* MouseMsgName(WPARAM AMsg) {
  switch (AMsg) {
    case WM_MOUSEMOVE: return "MOVE";
    case WM_LBUTTONDOWN: return "LDOWN";
    case WM_LBUTTONUP: return "LUP";
    case WM_RBUTTONDOWN: return "RDOWN";
    case WM_RBUTTONUP: return "RUP";
    case WM_MBUTTONDOWN: return "MDOWN";
    case WM_MBUTTONUP: return "MUP";
    case WM_XBUTTONDOWN: return "XDOWN";
    case WM_XBUTTONUP: return "XUP";
    case WM_MOUSEWHEEL: return "WHEEL";
    case WM_MOUSEHWHEEL: return "HWHEEL";
    default: return "OTHER";
  }
}

// Keeps GSeenDown in step with one mouse event of the observer.
void TrackMouse(WPARAM AMsg, short AData) {
  switch (AMsg) {
    case WM_LBUTTONDOWN: GSeenDown[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: GSeenDown[VK_LBUTTON] = false; break;
    case WM_RBUTTONDOWN: GSeenDown[VK_RBUTTON] = true; break;
    case WM_RBUTTONUP: GSeenDown[VK_RBUTTON] = false; break;
    case WM_MBUTTONDOWN: GSeenDown[VK_MBUTTON] = true; break;
    case WM_MBUTTONUP: GSeenDown[VK_MBUTTON] = false; break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      if (AData == XBUTTON1 || AData == XBUTTON2)
        GSeenDown[AData == XBUTTON1 ? VK_XBUTTON1 : VK_XBUTTON2] = AMsg == WM_XBUTTONDOWN;
      break;
    default: break;
  }
}

// One line: "HELD seen=LIST async=LIST", each LIST the virtual-key codes that are down, comma
// separated, "-" for none. "seen" is what the observer saw go down and not come up; "async" is
// what the system itself holds down (GetAsyncKeyState), which is what any program asking for
// the state of a key gets. The generic Shift, Ctrl and Alt codes (16..18) follow their left and
// right keys there and are left out, so a stuck left Shift reads "160" in both lists.
void LogHeld() {
  char seen[1024] = "", async[1024] = "";
  size_t ns = 0, na = 0;
  for (int vk = 1; vk < 256; ++vk) {
    if (GSeenDown[vk] && ns < sizeof(seen) - 8)
      ns += (size_t)std::snprintf(seen + ns, sizeof(seen) - ns, "%s%d", ns ? "," : "", vk);
    if (IsGenericModifier(vk)) continue;
    if (SystemHolds(vk) && na < sizeof(async) - 8)
      na += (size_t)std::snprintf(async + na, sizeof(async) - na, "%s%d", na ? "," : "", vk);
  }
  Line("HELD seen=%s async=%s", ns ? seen : "-", na ? async : "-");
}

// Sends an up for everything the observer or the system holds down, so that a scenario that
// failed half way leaves the next one, which shares the Wine session, nothing stuck. A monitor
// that is still running lets injected mouse input through; its keyboard hook swallows F13..F15
// only when they are not extended, so those go up as extended keys. The generic modifiers go
// last, and only when their left and right keys did not take them up already.
void LetGo() {
  char done[1024] = "";
  size_t n = 0;
  auto release = [&](int AVirtualKey) {
    if (IsMouseKey(AVirtualKey)) {
      const DWORD up = AVirtualKey == VK_LBUTTON   ? MOUSEEVENTF_LEFTUP
                       : AVirtualKey == VK_RBUTTON ? MOUSEEVENTF_RIGHTUP
                       : AVirtualKey == VK_MBUTTON ? MOUSEEVENTF_MIDDLEUP
                                                   : MOUSEEVENTF_XUP;
      const DWORD data = AVirtualKey == VK_XBUTTON1 ? XBUTTON1 : AVirtualKey == VK_XBUTTON2 ? XBUTTON2 : 0;
      mouse_event(up, 0, 0, data, 0);
    } else {
      const DWORD extended = AVirtualKey >= VK_F13 && AVirtualKey <= VK_F15 ? KEYEVENTF_EXTENDEDKEY : 0;
      keybd_event((BYTE)AVirtualKey, 0, KEYEVENTF_KEYUP | extended, 0);
    }
    if (n < sizeof(done) - 8) n += (size_t)std::snprintf(done + n, sizeof(done) - n, "%s%d", n ? "," : "", AVirtualKey);
  };
  for (int vk = 1; vk < 256; ++vk)
    if (!IsGenericModifier(vk) && (GSeenDown[vk] || SystemHolds(vk))) release(vk);
  for (int vk = VK_SHIFT; vk <= VK_MENU; ++vk)
    if (SystemHolds(vk)) release(vk);
  Line("LETGO %s", n ? done : "-");
}

LRESULT CALLBACK MouseLL(int ACode, WPARAM AParam, LPARAM ALParam) {
  if (ACode == HC_ACTION) {
    const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(ALParam);
    const bool injected = (m->flags & LLMHF_INJECTED) != 0;
    const short data = (short)HIWORD(m->mouseData);
    TrackMouse(AParam, data);
    Line("LLM %s x=%ld y=%ld data=%d inj=%d", MouseMsgName(AParam), m->pt.x, m->pt.y, (int)data,
         injected ? 1 : 0);
  }
  return CallNextHookEx(GMouseHook, ACode, AParam, ALParam);
}

LRESULT CALLBACK KeyLL(int ACode, WPARAM AParam, LPARAM ALParam) {
  if (ACode == HC_ACTION) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(ALParam);
    const bool up = AParam == WM_KEYUP || AParam == WM_SYSKEYUP;
    if (k->vkCode < 256) GSeenDown[k->vkCode] = !up;
    Line("LLK %s vk=%lu ext=%d inj=%d", up ? "UP" : "DOWN", k->vkCode,
         (k->flags & LLKHF_EXTENDED) ? 1 : 0, (k->flags & LLKHF_INJECTED) ? 1 : 0);
  }
  return CallNextHookEx(GKeyHook, ACode, AParam, ALParam);
}

void LogMouseMsg(const char* AName, LPARAM ALParam, int AData) {
  Line("MSG %s x=%d y=%d data=%d", AName, (int)(short)LOWORD(ALParam), (int)(short)HIWORD(ALParam),
       AData);
}

void Rehook() {
  if (GMouseHook) UnhookWindowsHookEx(GMouseHook);
  if (GKeyHook) UnhookWindowsHookEx(GKeyHook);
  GMouseHook = SetWindowsHookExW(WH_MOUSE_LL, MouseLL, GetModuleHandleW(nullptr), 0);
  GKeyHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyLL, GetModuleHandleW(nullptr), 0);
  Line("REHOOKED mouse=%d key=%d", GMouseHook ? 1 : 0, GKeyHook ? 1 : 0);
}

LRESULT CALLBACK ProbeWndProc(HWND AWnd, UINT AMsg, WPARAM AParam, LPARAM ALParam) {
  switch (AMsg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool up = AMsg == WM_KEYUP || AMsg == WM_SYSKEYUP;
      Line("MSG KEY%s vk=%u ext=%d", up ? "UP" : "DOWN", (unsigned)AParam,
           (ALParam & (1 << 24)) ? 1 : 0);
      if (AMsg == WM_SYSKEYDOWN || AMsg == WM_SYSKEYUP) return 0;  // no menu loop on Alt/F10
      break;
    }
    case WM_MOUSEMOVE: LogMouseMsg("MOVE", ALParam, 0); break;
    case WM_LBUTTONDOWN: LogMouseMsg("LDOWN", ALParam, 0); break;
    case WM_LBUTTONUP: LogMouseMsg("LUP", ALParam, 0); break;
    case WM_RBUTTONDOWN: LogMouseMsg("RDOWN", ALParam, 0); break;
    case WM_RBUTTONUP: LogMouseMsg("RUP", ALParam, 0); break;
    case WM_MBUTTONDOWN: LogMouseMsg("MDOWN", ALParam, 0); break;
    case WM_MBUTTONUP: LogMouseMsg("MUP", ALParam, 0); break;
    case WM_LBUTTONDBLCLK: LogMouseMsg("LDBL", ALParam, 0); break;
    case WM_RBUTTONDBLCLK: LogMouseMsg("RDBL", ALParam, 0); break;
    case WM_MBUTTONDBLCLK: LogMouseMsg("MDBL", ALParam, 0); break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
      LogMouseMsg(AMsg == WM_XBUTTONUP ? "XUP" : AMsg == WM_XBUTTONDOWN ? "XDOWN" : "XDBL", ALParam,
                  HIWORD(AParam));
      return TRUE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Wheel messages carry screen coordinates; the others client ones, which are the same here.
      LogMouseMsg(AMsg == WM_MOUSEWHEEL ? "WHEEL" : "HWHEEL", ALParam, (short)HIWORD(AParam));
      return 0;
    case CReportHeld:
      LogHeld();
      return 0;
    case CLetGo:
      LetGo();
      return 0;
    case CRehook:
      Rehook();
      return 0;
    case CComeToFront: {
      const BOOL ok = SetForegroundWindow(AWnd);
      Line("FRONT ok=%d front=%d", ok ? 1 : 0, GetForegroundWindow() == AWnd ? 1 : 0);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(AWnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(AWnd, &ps);
      FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
      EndPaint(AWnd, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(AWnd, AMsg, AParam, ALParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE AInstance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || (argc != 2 && argc != 6 && argc != 7)) return 2;
  GLog = _wfopen(argv[1], L"wb");
  int x = 0, y = 0;
  int w = GetSystemMetrics(SM_CXSCREEN);
  int h = GetSystemMetrics(SM_CYSCREEN);
  if (argc >= 6) {
    x = (int)std::wcstol(argv[2], nullptr, 10);
    y = (int)std::wcstol(argv[3], nullptr, 10);
    w = (int)std::wcstol(argv[4], nullptr, 10);
    h = (int)std::wcstol(argv[5], nullptr, 10);
  }
  wchar_t className[128] = L"KovraInputProbe";
  if (argc == 7) std::wcsncpy(className, argv[6], 127);
  LocalFree(argv);
  if (!GLog) return 3;
  if (w <= 0 || h <= 0) return 2;
  QueryPerformanceFrequency(&GFreq);

  WNDCLASSW wc{};
  wc.lpfnWndProc = ProbeWndProc;
  wc.hInstance = AInstance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  wc.style = CS_DBLCLKS;
  if (!RegisterClassW(&wc)) return 4;

  HWND wnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Kovra input probe", WS_POPUP, x, y,
                             w, h, nullptr, nullptr, AInstance, nullptr);
  if (!wnd) return 5;
  ShowWindow(wnd, SW_SHOW);
  UpdateWindow(wnd);
  SetForegroundWindow(wnd);

  GMouseHook = SetWindowsHookExW(WH_MOUSE_LL, MouseLL, AInstance, 0);
  GKeyHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyLL, AInstance, 0);
  Line("SCREEN w=%d h=%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  Line("WINDOW x=%d y=%d w=%d h=%d", x, y, w, h);
  Line("READY mouse=%d key=%d", GMouseHook ? 1 : 0, GKeyHook ? 1 : 0);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (GMouseHook) UnhookWindowsHookEx(GMouseHook);
  if (GKeyHook) UnhookWindowsHookEx(GKeyHook);
  Line("END");
  std::fclose(GLog);
  return 0;
}
