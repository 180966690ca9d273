#include "platform/os/win32/Win32SystemWatch.h"

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "platform/os/Debug.h"

namespace os {
namespace {

constexpr wchar_t WindowClass[] = L"KovraSystemWatch";
// Posted by the foreground event hook's callback, which must not do more than that.
constexpr UINT WM_FOREGROUNDCHANGED = WM_APP + 0x31;
constexpr UINT WM_SESSIONCHANGE = 0x02B1;  // WM_WTSSESSION_CHANGE
constexpr WPARAM SessionConsoleConnect = 0x1;
constexpr WPARAM SessionRemoteConnect = 0x3;
constexpr WPARAM SessionLock = 0x7;
constexpr WPARAM SessionUnlock = 0x8;
constexpr WPARAM PowerResumeAutomatic = 0x12;  // sent on every resume, whoever woke the machine
constexpr USHORT UsagePageGeneric = 0x01;
constexpr USHORT UsageMouse = 0x02;
constexpr USHORT UsageKeyboard = 0x06;

using TRegisterSession = BOOL(WINAPI*)(HWND, DWORD);
using TUnregisterSession = BOOL(WINAPI*)(HWND);

class TWin32SystemWatch;
TWin32SystemWatch* GActive = nullptr;

class TWin32SystemWatch final : public ISystemWatch {
 public:

  bool Start(TOnInput AOnInput, TOnSession AOnSession) override {
    Stop();
    FOnInput = std::move(AOnInput);
    FOnSession = std::move(AOnSession);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    if (!GetClassInfoW(instance, WindowClass, &wc)) {
      wc.lpfnWndProc = &WindowProc;
      wc.hInstance = instance;
      wc.lpszClassName = WindowClass;
      if (!RegisterClassW(&wc)) return false;
    }
    // A hidden top-level window rather than a message-only one: the resume broadcast reaches
    // top-level windows only. It is never shown and owns no task bar button.
    FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, WindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                              nullptr);
    if (!FWindow) return false;
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    GActive = this;
    // Out of context: the callback runs in this thread's message retrieval, not in the window's
    // owner, and only posts.
    FForegroundHook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &ForegroundProc, 0, 0,
                                      WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!FForegroundHook) DebugOutput("system watch: no foreground event hook");
    // The session library is bound only here: the monitor needs nothing else of it.
    FSessionLibrary = LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!FSessionLibrary) FSessionLibrary = LoadLibraryW(L"wtsapi32.dll");
    if (FSessionLibrary) {
      auto registerSession = reinterpret_cast<TRegisterSession>(
          reinterpret_cast<void*>(GetProcAddress(FSessionLibrary, "WTSRegisterSessionNotification")));
      FSessionRegistered = registerSession && registerSession(FWindow, 0 /* this session */);
    }
    if (!FSessionRegistered) DebugOutput("system watch: no session notifications");
    return true;
  }

  void Stop() override {
    if (FWatchKeyboard || FWatchMouse) WatchInput(false, false);
    if (FForegroundHook) UnhookWinEvent(FForegroundHook);
    FForegroundHook = nullptr;
    if (FSessionLibrary) {
      auto unregisterSession = reinterpret_cast<TUnregisterSession>(
          reinterpret_cast<void*>(GetProcAddress(FSessionLibrary, "WTSUnRegisterSessionNotification")));
      if (FSessionRegistered && unregisterSession) unregisterSession(FWindow);
      FreeLibrary(FSessionLibrary);
    }
    FSessionLibrary = nullptr;
    FSessionRegistered = false;
    if (FWindow) DestroyWindow(FWindow);
    FWindow = nullptr;
    if (GActive == this) GActive = nullptr;
    FOnInput = nullptr;
    FOnSession = nullptr;
  }

  bool WatchInput(bool AKeyboard, bool AMouse) override {
    if (!FWindow) return !AKeyboard && !AMouse;
    bool ok = true;
    ok &= Register(UsageKeyboard, AKeyboard, FWatchKeyboard);
    ok &= Register(UsageMouse, AMouse, FWatchMouse);
    return ok;
  }

  uint32_t Now() override { return GetTickCount(); }

 private:
  bool Register(USHORT AUsage, bool AWanted, bool& AWatching) {
    if (AWanted == AWatching) return true;
    RAWINPUTDEVICE device{};
    device.usUsagePage = UsagePageGeneric;
    device.usUsage = AUsage;
    device.dwFlags = AWanted ? RIDEV_INPUTSINK : RIDEV_REMOVE;
    device.hwndTarget = AWanted ? FWindow : nullptr;
    if (!RegisterRawInputDevices(&device, 1, sizeof device)) {
      DebugOutput("system watch: raw input registration failed (" + std::to_string(GetLastError()) + ")");
      if (!AWanted) AWatching = false;
      return !AWanted;
    }
    AWatching = AWanted;
    return true;
  }

  void RawInput(LPARAM ALParam, DWORD ATime) {
    RAWINPUT raw{};
    UINT size = sizeof raw;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(ALParam), RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) ==
        static_cast<UINT>(-1))
      return;
    TRawInput input;
    input.Time = ATime;
    if (raw.header.dwType == RIM_TYPEMOUSE) {
      input.Kind = TInputKind::Mouse;
      input.ButtonFlags = raw.data.mouse.usButtonFlags;
    } else if (raw.header.dwType == RIM_TYPEKEYBOARD) {
      input.Kind = TInputKind::Keyboard;
      input.VirtualKey = raw.data.keyboard.VKey;
      input.KeyUp = (raw.data.keyboard.Flags & RI_KEY_BREAK) != 0;
    } else {
      return;
    }
    if (FOnInput) FOnInput(input);
  }

  void Session(TSessionEvent AEvent) {
    if (FOnSession) FOnSession(AEvent);
  }

  // Nothing a handler raises may travel into the system's dispatch.
  template <class F>
  static void Guarded(F&& AWork) {
    try {
      AWork();
    } catch (const std::exception& e) {
      DebugOutput(std::string("system watch: a handler raised an exception: ") + e.what());
    } catch (...) {
      DebugOutput("system watch: a handler raised an exception");
    }
  }

  static LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    auto* self = reinterpret_cast<TWin32SystemWatch*>(GetWindowLongPtrW(AWindow, GWLP_USERDATA));
    if (self) {
      switch (AMsg) {
        case WM_INPUT:
          Guarded([&] { self->RawInput(ALParam, static_cast<DWORD>(GetMessageTime())); });
          break;  // the system's handling frees the report
        case WM_FOREGROUNDCHANGED:
          Guarded([&] { self->Session(TSessionEvent::Foreground); });
          return 0;
        case WM_SESSIONCHANGE:
          Guarded([&] {
            if (AWParam == SessionLock) self->Session(TSessionEvent::Locked);
            else if (AWParam == SessionUnlock) self->Session(TSessionEvent::Unlocked);
            else if (AWParam == SessionConsoleConnect || AWParam == SessionRemoteConnect)
              self->Session(TSessionEvent::Reconnected);
          });
          return 0;
        case WM_POWERBROADCAST:
          if (AWParam == PowerResumeAutomatic) Guarded([&] { self->Session(TSessionEvent::Resumed); });
          return TRUE;
        default:
          break;
      }
    }
    return DefWindowProcW(AWindow, AMsg, AWParam, ALParam);
  }

  static void CALLBACK ForegroundProc(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    if (GActive && GActive->FWindow) PostMessageW(GActive->FWindow, WM_FOREGROUNDCHANGED, 0, 0);
  }

  TOnInput FOnInput;
  TOnSession FOnSession;
  HWND FWindow = nullptr;
  HWINEVENTHOOK FForegroundHook = nullptr;
  HMODULE FSessionLibrary = nullptr;
  bool FSessionRegistered = false;
  bool FWatchKeyboard = false;
  bool FWatchMouse = false;
};

}  // namespace

ISystemWatch& Win32SystemWatch() {
  static TWin32SystemWatch* const watch = new TWin32SystemWatch;
  return *watch;
}

}  // namespace os
