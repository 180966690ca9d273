/*
 * Implements the widget set on Win32. Each form becomes a top-level window whose messages go to
 * the IWindowSink passed at creation. A hidden utility window receives timer ticks, tray callbacks
 * and the shell's restart notice. A lazily created application window carries the task bar button
 * and owns forms made with OwnedByApplication; minimising and restoring it hides and shows those
 * forms together. Timers and tray icons draw ids from one counter and sit in maps that are looked
 * up when their messages arrive; the single instance lives until process exit, and
 * Win32PlatformServices adds it to the OS services.
 */
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/WidgetSet.h"
#include "platform/vcl/win32/Win32Platform.h"

namespace vcl {
namespace {

// The tray callback message sent to the utility window; it lies in the WM_APP range, so it cannot
// collide with system messages.
constexpr UINT WM_TRAYCALLBACK = WM_APP + 0x100;
constexpr wchar_t kUtilityClass[] = L"KovraUtilityWindow";
constexpr wchar_t kApplicationClass[] = L"TApplication";

// A THandle carries the HWND unchanged, so casting in either direction is lossless.
HWND H(THandle AHandle) { return reinterpret_cast<HWND>(AHandle); }

// Copies AText into a fixed buffer, cut to fit, always terminated.
template <size_t N>
void CopyText(wchar_t (&ABuffer)[N], const std::string& AText) {
  const std::wstring w = os::Widen(AText);
  // The length is capped at N - 1 so the terminator always fits: a 200-character hint in a
  // 128-element szTip keeps 127 characters.
  const size_t n = w.size() < N - 1 ? w.size() : N - 1;
  wmemcpy(ABuffer, w.data(), n);
  ABuffer[n] = L'\0';
}

// A small square icon of one colour with a darker frame, for programs without an icon resource.
HICON MakeIcon(uint32_t AColor) {
  // Falls back to 16 pixels when the system metric reports 0 or less.
  const int cx = GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16;
  const int cy = GetSystemMetrics(SM_CYSMICON) > 0 ? GetSystemMetrics(SM_CYSMICON) : 16;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateCompatibleBitmap(screen, cx, cy);
  // A monochrome mask with one plane at one bit per pixel.
  HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Only the low 24 bits are used, as 0xRRGGBB: 0x3080C0 gives a fill of (48,128,192) and a frame
  // of half each, (24,64,96).
  const COLORREF fill = RGB((AColor >> 16) & 0xFF, (AColor >> 8) & 0xFF, AColor & 0xFF);
  const COLORREF frame = RGB(((AColor >> 16) & 0xFF) / 2, ((AColor >> 8) & 0xFF) / 2, (AColor & 0xFF) / 2);
  HGDIOBJ old = SelectObject(dc, color);
  RECT r{0, 0, cx, cy};
  HBRUSH frameBrush = CreateSolidBrush(frame);
  FillRect(dc, &r, frameBrush);
  DeleteObject(frameBrush);
  // The frame is two pixels wide: on a 16x16 icon the fill covers the inner 12x12.
  InflateRect(&r, -2, -2);
  HBRUSH fillBrush = CreateSolidBrush(fill);
  FillRect(dc, &r, fillBrush);
  DeleteObject(fillBrush);
  SelectObject(dc, mask);
  RECT all{0, 0, cx, cy};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));  // black: fully opaque
  // The original bitmap is put back before DeleteDC, so neither bitmap is still selected when
  // CreateIconIndirect reads it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  // CreateIconIndirect works from its own copies, so both bitmaps are deleted straight after. The
  // caller owns the HICON and frees it with DestroyIcon, as TrayUpdate and TrayDestroy do.
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

class TWin32WidgetSet final : public IWidgetSet {
 public:
  // Registers the class on first use, maps the border style to window styles, turns the client
  // size into a window size and optionally centres it. The sink is passed as the creation
  // parameter, and FormWindowProc stores it at WM_NCCREATE.
  THandle CreateWnd(const TWindowParams& AParams, IWindowSink* ASink) override {
    const std::wstring cls = os::Widen(AParams.ClassName);
    RegisterFormClass(cls);
    DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (AParams.BorderStyle) {
      case TBorderStyle::None:
        style |= WS_POPUP;
        break;
      case TBorderStyle::Single:
        style |= WS_CAPTION | WS_BORDER;
        break;
      case TBorderStyle::Sizeable:
        style |= WS_CAPTION | WS_THICKFRAME;
        if (AParams.MaximizeBox) style |= WS_MAXIMIZEBOX;
        break;
      case TBorderStyle::Dialog:
        style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
      case TBorderStyle::ToolWindow:
        style |= WS_CAPTION;
        exStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // Kept on borderless windows too: the system then knows how to minimise and close them.
    if (AParams.SystemMenu) style |= WS_SYSMENU;
    if (AParams.MinimizeBox) style |= WS_MINIMIZEBOX;
    if (AParams.TopMost) exStyle |= WS_EX_TOPMOST;
    if (AParams.Layered) exStyle |= WS_EX_LAYERED;
    // An unowned form gets its own task bar button; an owned one shares the application window's.
    if (!AParams.OwnedByApplication) exStyle |= WS_EX_APPWINDOW;

    RECT r{0, 0, AParams.Bounds.Width, AParams.Bounds.Height};
    // Bounds.Width and Height are the client size; this grows the rectangle by the frame and
    // caption the styles imply, giving the outer size.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    int x = AParams.Bounds.Left;
    int y = AParams.Bounds.Top;
    if (AParams.CenterOnScreen) {
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      // Centres the outer size in the work area: a work area 1920 wide and a window 800 wide give
      // x = 560.
      x = work.left + ((work.right - work.left) - w) / 2;
      y = work.top + ((work.bottom - work.top) - h) / 2;
    }
    HWND owner = AParams.OwnedByApplication ? ApplicationWindow() : nullptr;
    // Messages sent during creation already reach FormWindowProc, which picks the sink up from
    // this last argument.
    HWND hwnd = CreateWindowExW(exStyle, cls.c_str(), os::Widen(AParams.Caption).c_str(), style, x, y, w, h, owner,
                                nullptr, GetModuleHandleW(nullptr), ASink);
    return reinterpret_cast<THandle>(hwnd);
  }

  void DestroyWnd(THandle AHandle) override {
    HWND hwnd = H(AHandle);
    if (!IsWindow(hwnd)) return;
    // The form is going away: nothing of the window's last messages may reach it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }

  void SetWndText(THandle AHandle, const std::string& AText) override {
    SetWindowTextW(H(AHandle), os::Widen(AText).c_str());
  }

  void SetWndBounds(THandle AHandle, const TBounds& ABounds) override {
    HWND hwnd = H(AHandle);
    RECT r{0, 0, ABounds.Width, ABounds.Height};
    // The inverse of GetWndBounds: Left and Top place the outer window, while the client size is
    // expanded using the window's current styles.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, ABounds.Left, ABounds.Top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  bool GetWndBounds(THandle AHandle, TBounds& ABounds) override {
    HWND hwnd = H(AHandle);
    RECT window{}, client{};
    if (!hwnd || !GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return false;
    // Mixes the outer window's top-left corner with the client area's size, the same shape
    // SetWndBounds accepts.
    ABounds = {window.left, window.top, client.right - client.left, client.bottom - client.top};
    return true;
  }

  void ShowWnd(THandle AHandle, TShowCommand ACommand) override {
    // Any value not listed falls back to a plain show.
    int cmd = SW_SHOW;
    switch (ACommand) {
      case TShowCommand::Hide: cmd = SW_HIDE; break;
      case TShowCommand::Show: cmd = SW_SHOW; break;
      case TShowCommand::ShowNoActivate: cmd = SW_SHOWNA; break;
      case TShowCommand::Minimize: cmd = SW_MINIMIZE; break;
      case TShowCommand::Restore: cmd = SW_RESTORE; break;
    }
    ShowWindow(H(AHandle), cmd);
  }

  void EnableWnd(THandle AHandle, bool AEnabled) override { EnableWindow(H(AHandle), AEnabled ? TRUE : FALSE); }
  bool SetForeground(THandle AHandle) override { return ::SetForegroundWindow(H(AHandle)) != FALSE; }
  void BringToFront(THandle AHandle) override {
    SetWindowPos(H(AHandle), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }

  void DefaultHandler(THandle AHandle, TMessage& AMessage) override {
    HWND hwnd = H(AHandle);
    // The low four bits of a system command are used by the system itself, so they are masked off
    // before comparing.
    if (AMessage.Msg == WM_SYSCOMMAND && (AMessage.WParam & 0xFFF0) == SC_RESTORE) {
      // A restore asked of a form (by the other program, by a second start): while its
      // application window is minimised the form is hidden with it, and restoring that brings
      // both back, as the task bar button does.
      HWND owner = GetWindow(hwnd, GW_OWNER);
      if (owner && IsIconic(owner)) {
        // The owner's restore also shows the hidden forms again; its answer becomes this message's
        // result.
        AMessage.Result = SendMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
      }
      // Neither minimised nor maximised: nothing to restore. The system would show the window,
      // and a hidden one (the monitor's) stays hidden.
      if (!IsIconic(hwnd) && !IsZoomed(hwnd)) {
        AMessage.Result = 0;
        return;
      }
    }
    AMessage.Result = DefWindowProcW(hwnd, AMessage.Msg, AMessage.WParam, AMessage.LParam);
  }

  THandle FindWndByClass(const std::string& AClassName) override {
    return reinterpret_cast<THandle>(FindWindowW(os::Widen(AClassName).c_str(), nullptr));
  }

  bool Post(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) override {
    return PostMessageW(H(AHandle), AMsg, AWParam, ALParam) != FALSE;
  }

  intptr_t Send(THandle AHandle, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) override {
    return SendMessageW(H(AHandle), AMsg, AWParam, ALParam);
  }

  void SetApplicationTitle(const std::string& ATitle) override {
    FTitle = ATitle;
    // The title is kept so an application window created later starts with it.
    if (FApplicationWindow) SetWindowTextW(FApplicationWindow, os::Widen(ATitle).c_str());
  }

  void ShowApplicationWindow(bool AVisible) override {
    // SW_SHOWNA shows without activating; the call creates the application window if it does not
    // exist yet.
    ShowWindow(ApplicationWindow(), AVisible ? SW_SHOWNA : SW_HIDE);
  }

  void MinimizeApplication() override { MinimizeOwner(ApplicationWindow()); }

  TPeekResult ProcessOneMessage() override {
    MSG msg;
    // Does not block: an empty queue returns None, so the caller's loop can then call
    // WaitForMessage.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return TPeekResult::None;
    // WM_QUIT is not dispatched, and its exit code in wParam is not passed on from here.
    if (msg.message == WM_QUIT) return TPeekResult::Quit;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return TPeekResult::Dispatched;
  }

  void WaitForMessage() override { WaitMessage(); }
  void PostQuit(int AExitCode) override { PostQuitMessage(AExitCode); }
  void Wait(uint32_t AMilliseconds) override { os::Win32Pump().Wait(AMilliseconds); }

  uintptr_t StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) override {
    // Ids start at 1 and are never reused, so 0 can mean failure. Timers share the counter with
    // tray icons, and each id is also the SetTimer event id on the utility window.
    const uintptr_t id = FNextId++;
    FTimers[id] = std::move(AOnTimer);
    // If the timer cannot be made, the stored callback is dropped again and 0 is returned.
    if (!SetTimer(UtilityWindow(), id, AInterval, nullptr)) {
      FTimers.erase(id);
      return 0;
    }
    return id;
  }

  void StopTimer(uintptr_t ATimer) override {
    // KillTimer runs only for an id still in the map, so stopping an unknown or already stopped
    // timer does nothing.
    if (FTimers.erase(ATimer)) KillTimer(UtilityWindow(), ATimer);
  }

  uintptr_t TrayCreate(ITraySink* ASink) override {
    const uintptr_t id = FNextId++;
    // The new entry has no icon and is not shown; nothing reaches the shell until a visible
    // TrayUpdate.
    FTrays[id].Sink = ASink;
    return id;
  }

  bool TrayUpdate(uintptr_t AIcon, bool AVisible, const std::string& AHint, const TIconSource& AIconSource) override {
    auto it = FTrays.find(AIcon);
    if (it == FTrays.end()) return false;
    TTray& t = it->second;
    const bool hintChanged = t.Hint != AHint;
    t.Hint = AHint;
    bool iconChanged = false;
    // The icon is loaded on the first update, or again only when the resource id or colour
    // differs; the old HICON is destroyed first.
    if (!t.Icon || !(t.Source.ResourceId == AIconSource.ResourceId && t.Source.Color == AIconSource.Color)) {
      if (t.Icon) DestroyIcon(t.Icon);
      t.Source = AIconSource;
      t.Icon = LoadIconFor(AIconSource);
      iconChanged = true;
    }
    if (!AVisible) {
      // Hiding an icon that is not shown succeeds without a call to the shell.
      if (!t.Shown) return true;
      NOTIFYICONDATAW nid = Base(AIcon);
      t.Shown = false;
      return Shell_NotifyIconW(NIM_DELETE, &nid) != FALSE;
    }
    // A shown icon whose tip alone changed (the profile in force, at every switch) sends the
    // tip alone: sending the picture again costs the tray ten times as much.
    if (t.Shown && !hintChanged && !iconChanged) return true;
    NOTIFYICONDATAW nid = Base(AIcon);
    // The first visible update has Shown false, so it sends NIM_ADD with message, icon and tip.
    // Later updates with an unchanged icon send NIM_MODIFY with the tip only.
    nid.uFlags = t.Shown && !iconChanged ? NIF_TIP : NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_TRAYCALLBACK;
    nid.hIcon = t.Icon;
    CopyText(nid.szTip, AHint);
    const bool ok = Shell_NotifyIconW(t.Shown ? NIM_MODIFY : NIM_ADD, &nid) != FALSE;
    // Shown is set only on success, so a failed add is tried again as an add on the next update.
    if (ok) t.Shown = true;
    return ok;
  }

  bool TrayBalloon(uintptr_t AIcon, const std::string& ATitle, const std::string& AText, TBalloonFlags AFlags,
                   uint32_t ATimeout) override {
    auto it = FTrays.find(AIcon);
    // A balloon goes only to an icon the shell currently has.
    if (it == FTrays.end() || !it->second.Shown) return false;
    NOTIFYICONDATAW nid = Base(AIcon);
    nid.uFlags = NIF_INFO;
    CopyText(nid.szInfo, AText);
    CopyText(nid.szInfoTitle, ATitle);
    nid.uTimeout = ATimeout;
    switch (AFlags) {
      case TBalloonFlags::None: nid.dwInfoFlags = NIIF_NONE; break;
      case TBalloonFlags::Info: nid.dwInfoFlags = NIIF_INFO; break;
      case TBalloonFlags::Warning: nid.dwInfoFlags = NIIF_WARNING; break;
      case TBalloonFlags::Error: nid.dwInfoFlags = NIIF_ERROR; break;
    }
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
  }

  void TrayDestroy(uintptr_t AIcon) override {
    auto it = FTrays.find(AIcon);
    if (it == FTrays.end()) return;
    if (it->second.Shown) {
      NOTIFYICONDATAW nid = Base(AIcon);
      // The delete's result is ignored; the entry and its icon go either way.
      Shell_NotifyIconW(NIM_DELETE, &nid);
    }
    if (it->second.Icon) DestroyIcon(it->second.Icon);
    FTrays.erase(it);
  }

  uint32_t TrackPopup(const std::vector<TMenuEntry>& AEntries, os::TPoint APoint) override {
    // Submenus are attached to this menu, so the single DestroyMenu below frees them too.
    HMENU menu = BuildMenu(AEntries);
    HWND owner = UtilityWindow();
    // Without this a tray menu stays open after a click elsewhere.
    ::SetForegroundWindow(owner);
    // TPM_RETURNCMD makes the chosen entry's Command the return value, 0 when the menu is
    // dismissed. TPM_NONOTIFY keeps notification messages from being sent to the utility window.
    const UINT cmd = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, APoint.X,
                                                      APoint.Y, 0, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return cmd;
  }

  os::TPoint CursorPos() override {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
  }

 private:
  // The per-icon state: Source is what Icon was loaded from, Hint is kept so the icon can be added
  // again after a shell restart, and Shown tells whether the shell currently holds it.
  struct TTray {
    ITraySink* Sink = nullptr;
    HICON Icon = nullptr;
    TIconSource Source;
    std::string Hint;
    bool Shown = false;
  };

  // Messages that arrive before WM_NCCREATE find no sink and get default handling. The sink must
  // set TMessage.Result, usually through DefaultHandler, because that value is what the window
  // procedure returns.
  static LRESULT CALLBACK FormWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (AMsg == WM_NCCREATE) {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
      SetWindowLongPtrW(AWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* sink = reinterpret_cast<IWindowSink*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    // WM_NCCREATE always goes to DefWindowProcW because a zero result would abort the window's
    // creation.
    if (!sink || AMsg == WM_NCCREATE || AMsg == WM_NCDESTROY) return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    TMessage m{AMsg, AWParam, ALParam, 0};
    sink->WindowMessageFor(reinterpret_cast<THandle>(AWnd), m);
    return m.Result;
  }

  static LRESULT CALLBACK UtilityWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    // The pointer is null until UtilityWindow stores it after CreateWindowExW, so messages during
    // creation get default handling.
    auto* self = reinterpret_cast<TWin32WidgetSet*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    if (self) {
      if (AMsg == WM_TIMER) {
        auto it = self->FTimers.find(static_cast<uintptr_t>(AWParam));
        if (it != self->FTimers.end()) {
          // The handler may stop its own timer.
          std::function<void()> onTimer = it->second;
          if (onTimer) onTimer();
        }
        return 0;
      }
      if (AMsg == WM_TRAYCALLBACK) {
        // With no notify-icon version set, wParam carries the icon's uID, which is the tray id,
        // and lParam carries the mouse message.
        self->TrayMessage(static_cast<uintptr_t>(AWParam), static_cast<UINT>(ALParam));
        return 0;
      }
      // The zero check matters because a failed RegisterWindowMessageW returns 0, which equals
      // WM_NULL; without it, the WM_NULL that TrackPopup posts would re-add every icon.
      if (AMsg == self->FTaskbarCreated && self->FTaskbarCreated != 0) {
        // The shell restarted and forgot our icons.
        for (auto& [id, t] : self->FTrays)
          if (t.Shown) {
            // Clearing Shown makes TrayUpdate send a full NIM_ADD rather than a tip-only modify.
            t.Shown = false;
            self->TrayUpdate(id, true, t.Hint, t.Source);
          }
        return 0;
      }
    }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
  }

  // The forms are owned by the application window and must leave the screen with it. Windows
  // hides owned windows whenever their owner is minimised; Wine does so only for a system
  // minimise of the active window, so they are hidden here, to be shown again on restore.
  static void MinimizeOwner(HWND AOwner) {
    // Already minimised: the forms were hidden at that time, and nothing more is done.
    if (IsIconic(AOwner)) return;
    ShowOwnedPopups(AOwner, FALSE);
    ShowWindow(AOwner, SW_MINIMIZE);
  }

  static LRESULT CALLBACK ApplicationWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    switch (AMsg) {
      case WM_CLOSE: {
        // Close from the task bar: the window the user last worked in decides.
        HWND target = GetLastActivePopup(AWnd);
        if (target && target != AWnd) PostMessageW(target, WM_CLOSE, 0, 0);
        return 0;
      }
      case WM_SYSCOMMAND:
        // From the task bar button: the forms go and come back with it.
        if ((AWParam & 0xFFF0) == SC_MINIMIZE) {
          MinimizeOwner(AWnd);
          return 0;
        }
        // Restoring a window that is not minimised falls through to default handling.
        if ((AWParam & 0xFFF0) == SC_RESTORE && IsIconic(AWnd)) {
          ShowWindow(AWnd, SW_RESTORE);
          ShowOwnedPopups(AWnd, TRUE);
          return 0;
        }
        break;
      case WM_ACTIVATE:
        // On activation, such as a click on the task bar button, focus passes to the last active
        // form if it can take it. Returning 0 skips the default, which would keep focus on this
        // window.
        if (LOWORD(AWParam) != WA_INACTIVE) {
          HWND target = GetLastActivePopup(AWnd);
          if (target && target != AWnd && IsWindowVisible(target) && IsWindowEnabled(target)) SetFocus(target);
          return 0;
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
  }

  void TrayMessage(uintptr_t AIcon, UINT AEvent) {
    auto it = FTrays.find(AIcon);
    if (it == FTrays.end() || !it->second.Sink) return;
    ITraySink* sink = it->second.Sink;
    switch (AEvent) {
      case WM_LBUTTONUP:
        sink->TrayClick();
        break;
      case WM_LBUTTONDBLCLK:
        sink->TrayDblClick();
        break;
      // WM_CONTEXTMENU arrives instead of WM_RBUTTONUP under newer tray behaviour; both hand the
      // sink the current cursor position.
      case WM_RBUTTONUP:
      case WM_CONTEXTMENU:
        sink->TrayContextMenu(CursorPos());
        break;
      default:
        break;
    }
  }

  void RegisterFormClass(const std::wstring& AClass) {
    // Each class name is registered once per instance; the result of RegisterClassExW is not
    // checked.
    if (FRegistered.count(AClass)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Without CS_DBLCLKS, forms would receive two clicks instead of a double-click message.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FormWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = AClass.c_str();
    // Uses icon resource 1 of the executable; if the module has none, the class has no icon.
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
    FRegistered.insert(AClass);
  }

  HWND UtilityWindow() {
    if (!FUtilityWindow) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = UtilityWindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kUtilityClass;
      RegisterClassExW(&wc);
      // A hidden top-level window rather than a message-only one: only top-level windows hear
      // that the shell restarted and the tray icons must come back.
      FUtilityWindow =
          CreateWindowExW(WS_EX_TOOLWINDOW, kUtilityClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
      // The pointer is stored only after creation, which is why UtilityWindowProc checks it for
      // null.
      SetWindowLongPtrW(FUtilityWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      // FTaskbarCreated stays 0 until the utility window first exists.
      FTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    }
    return FUtilityWindow;
  }

  // Created on first need: by the first owned form, by a show, or by a minimise.
  HWND ApplicationWindow() {
    if (!FApplicationWindow) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = ApplicationWindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kApplicationClass;
      wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
      RegisterClassExW(&wc);
      // No size: it only carries the task bar button and owns the forms.
      const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
      const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
      FApplicationWindow = CreateWindowExW(0, kApplicationClass, os::Widen(FTitle).c_str(),
                                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0,
                                           0, nullptr, nullptr, wc.hInstance, nullptr);
    }
    return FApplicationWindow;
  }

  // The shell identifies an icon by the utility window and the id, which is truncated to UINT
  // here.
  NOTIFYICONDATAW Base(uintptr_t AIcon) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = UtilityWindow();
    nid.uID = static_cast<UINT>(AIcon);
    return nid;
  }

  static HICON LoadIconFor(const TIconSource& ASource) {
    // Resource id 0 means a coloured square; a resource that fails to load falls back to one too.
    if (ASource.ResourceId) {
      HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ASource.ResourceId),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
      if (icon) return icon;
    }
    return MakeIcon(ASource.Color);
  }

  static HMENU BuildMenu(const std::vector<TMenuEntry>& AEntries) {
    HMENU menu = CreatePopupMenu();
    for (const TMenuEntry& e : AEntries) {
      // A caption of exactly "-" becomes a separator; its other fields are ignored.
      if (e.Caption == "-") {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      UINT flags = MF_STRING;
      if (!e.Enabled) flags |= MF_GRAYED;
      if (e.Checked) flags |= MF_CHECKED;
      UINT_PTR id = e.Command;
      if (!e.Items.empty()) {
        flags |= MF_POPUP;
        // With MF_POPUP the id slot carries the submenu handle, so Command is ignored for entries
        // that have Items.
        id = reinterpret_cast<UINT_PTR>(BuildMenu(e.Items));
      }
      AppendMenuW(menu, flags, id, os::Widen(e.Caption).c_str());
    }
    return menu;
  }

  // Window class names already registered by RegisterFormClass.
  std::set<std::wstring> FRegistered;
  // Timer callbacks by id; an id's presence here is what StopTimer and WM_TIMER check.
  std::map<uintptr_t, std::function<void()>> FTimers;
  std::map<uintptr_t, TTray> FTrays;
  HWND FUtilityWindow = nullptr;
  HWND FApplicationWindow = nullptr;
  UINT FTaskbarCreated = 0;
  std::string FTitle;
  // The next id for a timer or tray icon, shared by both maps.
  uintptr_t FNextId = 1;
};

}  // namespace

IWidgetSet& Win32WidgetSet() {
  // Never destroyed: forms held by globals may still let go of their windows at exit.
  static TWin32WidgetSet* instance = new TWin32WidgetSet;
  return *instance;
}

os::TPlatformServices Win32PlatformServices() {
  // Starts from the OS services and fills in only the widget set.
  os::TPlatformServices services = os::Win32OsServices();
  services.WidgetSet = &Win32WidgetSet();
  return services;
}

}  // namespace vcl
