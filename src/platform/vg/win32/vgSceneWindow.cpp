#include "platform/vg/win32/vgSceneWindow.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/os/Text.h"
#include "platform/vg/vgTextBox.h"

namespace vg {

namespace {

// Posted to itself so that a burst of changes (a hover, a layout) paints once.
constexpr UINT kPaintMessage = WM_APP + 0x7C1;
// The window property that leads from a handle to its scene window (the user data slot may
// belong to a form).
const wchar_t kSelfProperty[] = L"TvgSceneWindow";

// For the start-up benchmark (bench/win/startup.sh): when KOVRA_FIRST_PAINT_FILE names a file,
// the moment the process first puts a scene on the screen goes into it, once, as microseconds
// of wall-clock time since 1970, so that it can be set against when the process was started.
void NoteFirstPaint() {
  static bool noted = false;
  if (noted) return;
  noted = true;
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

bool RegisterSceneClass(const std::wstring& AName, WNDPROC AProc) {
  static std::set<std::wstring> registered;
  if (registered.count(AName)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = AProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = AName.c_str();
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered.insert(AName);
  return true;
}

TvgShiftState ShiftOf(WPARAM AKeys) {
  TvgShiftState s = 0;
  if (AKeys & MK_SHIFT) s |= ssShift;
  if (AKeys & MK_CONTROL) s |= ssCtrl;
  if (AKeys & MK_LBUTTON) s |= ssLeft;
  if (AKeys & MK_RBUTTON) s |= ssRight;
  if (AKeys & MK_MBUTTON) s |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// The last button press in any scene window of the thread, for a press in a popup that ends a
// double-click begun in the window it was opened from: the system sees two windows and reports
// two single presses.
struct TLastPress {
  HWND Window = nullptr;
  UINT Message = 0;
  LONG Time = 0;
  POINT Screen{};
};
thread_local TLastPress LastPress;

// WM_xBUTTONDBLCLK as its WM_xBUTTONDOWN.
UINT PressOf(UINT AMessage) {
  switch (AMessage) {
    case WM_LBUTTONDBLCLK: return WM_LBUTTONDOWN;
    case WM_RBUTTONDBLCLK: return WM_RBUTTONDOWN;
    case WM_MBUTTONDBLCLK: return WM_MBUTTONDOWN;
    default: return AMessage;
  }
}

TvgShiftState KeyShift() {
  TvgShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

}  // namespace

TvgSceneWindow::TvgSceneWindow(TvgScene& AScene, const TvgWindowOptions& AOptions)
    : FScene(AScene), FCanvas(std::max(AOptions.Width, 1), std::max(AOptions.Height, 1)), FPopup(AOptions.Popup) {
  std::wstring className = os::Widen(AOptions.ClassName.empty() ? std::string("TvgSceneWindow") : AOptions.ClassName);
  if (!RegisterSceneClass(className, WindowProc)) return;
  int x = AOptions.X, y = AOptions.Y;
  if (AOptions.Center) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    x = work.left + (work.right - work.left - AOptions.Width) / 2;
    y = work.top + (work.bottom - work.top - AOptions.Height) / 2;
  }
  DWORD exStyle = WS_EX_LAYERED;
  if (AOptions.Popup) exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  DWORD style = WS_POPUP | (AOptions.Popup ? 0 : AOptions.ExtraStyle);
  std::wstring caption = os::Widen(AOptions.Caption);
  FHandle = CreateWindowExW(exStyle, className.c_str(), caption.c_str(), style, x, y, AOptions.Width,
                            AOptions.Height, AOptions.Owner, nullptr, GetModuleHandleW(nullptr), this);
  FPosition = {x, y};
  FScene.SetHost(this);
  FScene.SetSize(static_cast<float>(AOptions.Width), static_cast<float>(AOptions.Height));
}

TvgSceneWindow::TvgSceneWindow(TvgScene& AScene, vcl::TForm& AForm, TvgAttachMode AMode)
    : FScene(AScene), FCanvas(1, 1), FClientPaint(AMode == TvgAttachMode::Client), FForm(&AForm) {
  Attach(reinterpret_cast<HWND>(AForm.Handle()), AMode);
}

TvgSceneWindow::TvgSceneWindow(TvgScene& AScene, HWND AExisting, TvgAttachMode AMode)
    : FScene(AScene), FCanvas(1, 1), FClientPaint(AMode == TvgAttachMode::Client) {
  for (vcl::TForm* f : vcl::Application.Forms())
    if (f->HandleAllocated() && reinterpret_cast<HWND>(f->Handle()) == AExisting) FForm = f;
  Attach(AExisting, AMode);
}

void TvgSceneWindow::Attach(HWND AExisting, TvgAttachMode AMode) {
  if (!AExisting || !IsWindow(AExisting)) return;
  RECT client{};
  GetClientRect(AExisting, &client);
  RECT window{};
  GetWindowRect(AExisting, &window);
  FPosition = {window.left, window.top};
  int w = std::max<int>(client.right - client.left, 1), h = std::max<int>(client.bottom - client.top, 1);
  FCanvas.Resize(w, h);
  FHandle = AExisting;
  if (AMode == TvgAttachMode::Layered)
    SetWindowLongPtrW(FHandle, GWL_EXSTYLE, GetWindowLongPtrW(FHandle, GWL_EXSTYLE) | WS_EX_LAYERED);
  if (FForm) {
    // The form owns its window procedure; the scene sees its messages first through the hook.
    FFormHook = FForm->AddMessageHook([this](vcl::TMessage& AMessage) {
      LRESULT result = 0;
      if (!SceneMessage(AMessage.Msg, AMessage.WParam, AMessage.LParam, result)) return false;
      AMessage.Result = result;
      return true;
    });
    FScene.SetForm(FForm);
  } else {
    SetPropW(FHandle, kSelfProperty, this);
    FOriginalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TvgSceneWindow::WindowProc)));
  }
  FScene.SetHost(this);
  FScene.SetSize(static_cast<float>(w), static_cast<float>(h));
}

void TvgSceneWindow::Detach() {
  if (!FHandle) return;
  // No more messages to this object from here on.
  if (FForm) {
    // A form destroyed first took its hooks along.
    const auto& forms = vcl::Application.Forms();
    if (FFormHook && std::find(forms.begin(), forms.end(), FForm) != forms.end()) {
      FForm->RemoveMessageHook(FFormHook);
      if (FScene.Form() == FForm) FScene.SetForm(nullptr);
    }
    FFormHook = 0;
    return;
  }
  RemovePropW(FHandle, kSelfProperty);
  if (FOriginalProc) SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOriginalProc));
}

TvgSceneWindow::~TvgSceneWindow() {
  if (FScene.Host() == this) FScene.SetHost(nullptr);
  if (FHandle) {
    // A window made elsewhere stays; our own goes with us.
    const bool own = !FOriginalProc && !FForm;
    Detach();
    if (own) {
      SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
      DestroyWindow(FHandle);
    }
    FHandle = nullptr;
  }
}

LRESULT CALLBACK TvgSceneWindow::WindowProc(HWND AWnd, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_NCCREATE) {
    // Messages arrive before CreateWindowExW returns: bind the object to the handle now.
    auto* created = reinterpret_cast<TvgSceneWindow*>(reinterpret_cast<CREATESTRUCTW*>(ALParam)->lpCreateParams);
    created->FHandle = AWnd;
    SetPropW(AWnd, kSelfProperty, created);
  }
  auto* self = static_cast<TvgSceneWindow*>(GetPropW(AWnd, kSelfProperty));
  if (!self) return DefWindowProcW(AWnd, AMessage, AWParam, ALParam);
  return self->HandleMessage(AMessage, AWParam, ALParam);
}

void TvgSceneWindow::Show() {
  if (!FHandle) return;
  FScene.InvalidateAll();
  PaintNow();
  ShowWindow(FHandle, FPopup ? SW_SHOWNA : SW_SHOW);
}

void TvgSceneWindow::Hide() {
  if (!FHandle) return;
  const bool active = FTakesFocus && GetActiveWindow() == FHandle;
  ShowWindow(FHandle, SW_HIDE);
  // The keyboard goes back to the window the popup was opened over.
  if (HWND owner = GetWindow(FHandle, GW_OWNER); active && owner && IsWindowEnabled(owner)) {
    ::SetForegroundWindow(owner);
    SetActiveWindow(owner);
  }
}

void TvgSceneWindow::SetBounds(int AX, int AY, int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 1);
  AHeight = std::max(AHeight, 1);
  if (FClientPaint) {
    // The frame takes its share; the scene gets what WM_SIZE says is left.
    if (FHandle) SetWindowPos(FHandle, nullptr, AX, AY, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    PaintNow();
    return;
  }
  if (AWidth != FCanvas.Width() || AHeight != FCanvas.Height()) FCanvas.Resize(AWidth, AHeight);
  FScene.SetSize(static_cast<float>(AWidth), static_cast<float>(AHeight));
  if (FHandle) SetWindowPos(FHandle, nullptr, AX, AY, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  FScene.InvalidateAll();
  PaintNow();
}

void TvgSceneWindow::PaintNow() {
  FPaintPosted = false;
  if (!FCanvas.IsValid()) return;
  TvgRect painted = FScene.Paint(FCanvas);
  if (painted.IsEmpty()) return;
  if (FClientPaint) {
    InvalidateClient(painted);
    // A hidden window has nothing to update; it gets its WM_PAINT when it shows.
    if (FHandle) UpdateWindow(FHandle);
  } else {
    UpdateWindowImage();
  }
}

void TvgSceneWindow::InvalidateClient(const TvgRect& ARect) {
  if (!FHandle) return;
  // Outwards to whole pixels: an antialiased edge touches the pixel it starts in.
  RECT r{static_cast<LONG>(std::floor(ARect.Left)), static_cast<LONG>(std::floor(ARect.Top)),
         static_cast<LONG>(std::ceil(ARect.Right)), static_cast<LONG>(std::ceil(ARect.Bottom))};
  InvalidateRect(FHandle, &r, FALSE);
}

void TvgSceneWindow::PaintClient() {
  // What the scene still owes goes into the canvas first (the system may ask before the
  // posted repaint comes), and onto the screen with the rest.
  FPaintPosted = false;
  if (FCanvas.IsValid()) {
    TvgRect painted = FScene.Paint(FCanvas);
    if (!painted.IsEmpty()) InvalidateClient(painted);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  if (dc && FCanvas.IsValid()) {
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, FCanvas.DC(), r.left, r.top, SRCCOPY);
  }
  EndPaint(FHandle, &ps);
  NoteFirstPaint();
}

void TvgSceneWindow::ClientResized(int AWidth, int AHeight) {
  // Minimised: the client area is empty for a while; the scene keeps its size.
  if (AWidth <= 0 || AHeight <= 0) return;
  if (AWidth == FCanvas.Width() && AHeight == FCanvas.Height()) return;
  FCanvas.Resize(AWidth, AHeight);
  FScene.SetSize(static_cast<float>(AWidth), static_cast<float>(AHeight));
  FScene.InvalidateAll();
}

void TvgSceneWindow::UpdateWindowImage() {
  if (!FHandle) return;
  SIZE size{FCanvas.Width(), FCanvas.Height()};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (UpdateLayeredWindow(FHandle, nullptr, nullptr, &size, FCanvas.DC(), &source, 0, &blend, ULW_ALPHA))
    NoteFirstPaint();
}

void TvgSceneWindow::InvalidateScene() {
  if (FPaintPosted || !FHandle) return;
  FPaintPosted = PostMessageW(FHandle, kPaintMessage, 0, 0) != 0;
}

void TvgSceneWindow::BeginWindowDrag() {
  if (!FHandle) return;
  // The system's own move loop, as if the caption had been pressed.
  ::ReleaseCapture();
  POINT p{};
  GetCursorPos(&p);
  SendMessageW(FHandle, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
}

void TvgSceneWindow::SetMouseCapture(bool ACapture) {
  if (!FHandle) return;
  if (ACapture) {
    SetCapture(FHandle);
  } else if (GetCapture() == FHandle) {
    FReleasingCapture = true;
    ::ReleaseCapture();
    FReleasingCapture = false;
  }
}

TvgPoint TvgSceneWindow::ClientToScreen(TvgPoint APoint) {
  POINT p{static_cast<LONG>(APoint.X), static_cast<LONG>(APoint.Y)};
  if (FHandle) ::ClientToScreen(FHandle, &p);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

TvgPoint TvgSceneWindow::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

std::unique_ptr<TvgSceneHost> TvgSceneWindow::CreatePopupHost(TvgScene& AScene, const TvgRect& AScreenRect) {
  TvgWindowOptions options;
  options.ClassName = "TvgPopupWindow";
  options.X = static_cast<int>(std::lround(AScreenRect.Left));
  options.Y = static_cast<int>(std::lround(AScreenRect.Top));
  options.Width = std::max(static_cast<int>(std::lround(AScreenRect.Width())), 1);
  options.Height = std::max(static_cast<int>(std::lround(AScreenRect.Height())), 1);
  options.Owner = FHandle;
  options.Popup = true;
  auto window = std::make_unique<TvgSceneWindow>(AScene, options);
  window->Show();
  return window;
}

void TvgSceneWindow::SetScreenBounds(const TvgRect& AScreenRect) {
  SetBounds(static_cast<int>(std::lround(AScreenRect.Left)), static_cast<int>(std::lround(AScreenRect.Top)),
            static_cast<int>(std::lround(AScreenRect.Width())), static_cast<int>(std::lround(AScreenRect.Height())));
}

void TvgSceneWindow::TakeFocus() {
  if (!FHandle) return;
  // A popup that takes the keyboard is activated like any window, by the program or a click.
  // The window is brought up again as an activating one: a window system that left a popup
  // shown without activation to itself hands such a window the keyboard only then.
  FTakesFocus = true;
  SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetForegroundWindow(FHandle);
  SetActiveWindow(FHandle);
  SetFocus(FHandle);
}

bool TvgSceneWindow::ContinuesClickOfOwner(UINT AMessage, LPARAM ALParam) {
  const UINT press = PressOf(AMessage);
  POINT at{GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)};
  ::ClientToScreen(FHandle, &at);
  const TLastPress last = LastPress;
  LastPress = {FHandle, press, GetMessageTime(), at};
  // Only a popup's first press can end a double-click its owner began; the system reports a
  // double-click within one window itself.
  if (!FPopup || last.Window == FHandle || press != AMessage || press != last.Message) return false;
  bool owner = false;
  for (HWND w = GetWindow(FHandle, GW_OWNER); w && !owner; w = GetWindow(w, GW_OWNER)) owner = w == last.Window;
  const ULONG elapsed = static_cast<ULONG>(LastPress.Time - last.Time);
  const bool nearby = std::abs(at.x - last.Screen.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                    std::abs(at.y - last.Screen.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (!owner || elapsed > GetDoubleClickTime() || !nearby) return false;
  // A third press starts afresh, as after any double-click.
  LastPress = {};
  return true;
}

void TvgSceneWindow::TypeCodePoint(char32_t ACodePoint) {
  uint16_t key = 0;
  char32_t ch = ACodePoint;
  FScene.KeyDown(key, ch, KeyShift());
}

void TvgSceneWindow::PlaceComposition() {
  TvgRect caret;
  if (!FHandle || !FScene.FocusedCaret(caret)) return;
  HIMC context = ImmGetContext(FHandle);
  if (!context) return;
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = {static_cast<LONG>(std::lround(caret.Left)), static_cast<LONG>(std::lround(caret.Top))};
  ImmSetCompositionWindow(context, &composition);
  // The candidate list opens below the caret rather than over the line typed in.
  CANDIDATEFORM candidate{};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_CANDIDATEPOS;
  candidate.ptCurrentPos = {composition.ptCurrentPos.x, static_cast<LONG>(std::lround(caret.Bottom))};
  ImmSetCandidateWindow(context, &candidate);
  ImmReleaseContext(FHandle, context);
}

bool TvgSceneWindow::CompositionResult(LPARAM AFlags) {
  if (!(AFlags & GCS_RESULTSTR) || !FHandle) return false;
  HIMC context = ImmGetContext(FHandle);
  if (!context) return false;
  std::wstring text;
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes > 0) {
    text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(FHandle, context);
  // Taken as typed, one whole character at a time.
  const std::u16string utf16(text.begin(), text.end());
  const std::string utf8 = os::Utf16ToUtf8(utf16);
  for (size_t i = 0, n = Utf8Length(utf8); i < n; ++i) TypeCodePoint(Utf8At(utf8, i));
  return true;
}

LRESULT TvgSceneWindow::HandleMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  // What passing on needs is read first: the scene's part may detach this object, or end it.
  const HWND handle = FHandle;
  const WNDPROC original = FOriginalProc;
  LRESULT result = 0;
  if (SceneMessage(AMessage, AWParam, ALParam, result)) return result;
  if (original) return CallWindowProcW(original, handle, AMessage, AWParam, ALParam);
  return DefWindowProcW(handle, AMessage, AWParam, ALParam);
}

bool TvgSceneWindow::SceneMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult) {
  AResult = 0;
  if (OnMessage && OnMessage(AMessage, AWParam, ALParam, AResult)) return true;
  auto x = [&] { return static_cast<float>(GET_X_LPARAM(ALParam)); };
  auto y = [&] { return static_cast<float>(GET_Y_LPARAM(ALParam)); };
  auto Double = [&](UINT ADoubleMessage) -> TvgShiftState {
    const bool continued = ContinuesClickOfOwner(AMessage, ALParam);
    return AMessage == ADoubleMessage || continued ? ssDouble : 0u;
  };
  switch (AMessage) {
    case kPaintMessage:
      PaintNow();
      return true;
    case WM_PAINT: {
      if (FClientPaint) {
        PaintClient();
        return true;
      }
      // A layered window shows what UpdateLayeredWindow gave it; nothing to draw here.
      PAINTSTRUCT ps;
      BeginPaint(FHandle, &ps);
      EndPaint(FHandle, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      // The scene covers every pixel of the client area; erasing first would only flicker.
      if (FClientPaint) {
        AResult = 1;
        return true;
      }
      break;
    case WM_SIZE:
      if (FClientPaint) ClientResized(LOWORD(ALParam), HIWORD(ALParam));
      break;
    case WM_SHOWWINDOW:
      // A box hidden by one of its own buttons kept that button hovered; shown again, it waits
      // for the pointer to say what it is over.
      if (FClientPaint && AWParam) {
        FTrackingLeave = false;
        FScene.MouseLeave();
      }
      // Hidden (the application minimised hides its forms): its menus and lists go with it.
      if (!AWParam) FScene.DismissPopups();
      break;
    case WM_ACTIVATEAPP:
      // Another program has the user now.
      if (!AWParam) FScene.DismissPopups();
      break;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(ALParam);
      const bool moved = !(pos->flags & SWP_NOMOVE) && (pos->x != FPosition.x || pos->y != FPosition.y);
      if (!(pos->flags & SWP_NOMOVE)) FPosition = {pos->x, pos->y};
      // What was opened against the window would be left behind where it was.
      if (moved || IsIconic(FHandle)) FScene.DismissPopups();
      break;
    }
    case WM_MOUSEMOVE:
      if (!FTrackingLeave) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, FHandle, 0};
        FTrackingLeave = TrackMouseEvent(&tme) != 0;
      }
      FScene.MouseMove(ShiftOf(AWParam), x(), y());
      return true;
    case WM_MOUSELEAVE:
      FTrackingLeave = false;
      FScene.MouseLeave();
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      FScene.MouseDown(mbLeft, ShiftOf(AWParam) | Double(WM_LBUTTONDBLCLK), x(), y());
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      FScene.MouseDown(mbRight, ShiftOf(AWParam) | Double(WM_RBUTTONDBLCLK), x(), y());
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      FScene.MouseDown(mbMiddle, ShiftOf(AWParam) | Double(WM_MBUTTONDBLCLK), x(), y());
      return true;
    case WM_LBUTTONUP: FScene.MouseUp(mbLeft, ShiftOf(AWParam), x(), y()); return true;
    case WM_RBUTTONUP: FScene.MouseUp(mbRight, ShiftOf(AWParam), x(), y()); return true;
    case WM_MBUTTONUP: FScene.MouseUp(mbMiddle, ShiftOf(AWParam), x(), y()); return true;
    case WM_MOUSEWHEEL: {
      POINT p{GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)};  // screen coordinates
      ScreenToClient(FHandle, &p);
      FScene.MouseWheel(ShiftOf(GET_KEYSTATE_WPARAM(AWParam)), GET_WHEEL_DELTA_WPARAM(AWParam),
                        static_cast<float>(p.x), static_cast<float>(p.y));
      return true;
    }
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: a press in progress ends without a click.
      if (!FReleasingCapture && reinterpret_cast<HWND>(ALParam) != FHandle) FScene.CancelMode();
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      uint16_t key = static_cast<uint16_t>(AWParam);
      char32_t ch = 0;
      FScene.KeyDown(key, ch, KeyShift());
      if (key == 0 || AMessage == WM_KEYDOWN) return true;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      uint16_t key = static_cast<uint16_t>(AWParam);
      char32_t ch = 0;
      FScene.KeyUp(key, ch, KeyShift());
      if (key == 0 || AMessage == WM_KEYUP) return true;
      break;
    }
    case WM_CHAR: {
      // UTF-16 units: a character beyond the basic plane comes in two messages.
      const auto unit = static_cast<wchar_t>(AWParam);
      if (unit >= 0xD800 && unit < 0xDC00) {
        FHighSurrogate = unit;
        return true;
      }
      if (unit >= 0xDC00 && unit < 0xE000) {
        const wchar_t high = FHighSurrogate;
        FHighSurrogate = 0;
        // A second half without its first is no character.
        if (high) TypeCodePoint(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
        return true;
      }
      FHighSurrogate = 0;
      TypeCodePoint(unit);
      return true;
    }
    case WM_IME_STARTCOMPOSITION:
      PlaceComposition();
      break;
    case WM_IME_COMPOSITION:
      PlaceComposition();
      if (CompositionResult(ALParam)) {
        // The rest of the message (the composition still going on) is the system's to show.
        const LPARAM rest = ALParam & ~static_cast<LPARAM>(GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR |
                                                          GCS_RESULTREADCLAUSE);
        if (rest) DefWindowProcW(FHandle, AMessage, AWParam, rest);
        return true;
      }
      break;
    case WM_MOUSEACTIVATE:
      // A popup leaves the keyboard where it was, unless it is one that takes it.
      if (FPopup && !FTakesFocus) {
        AResult = MA_NOACTIVATE;
        return true;
      }
      break;
    case WM_CLOSE:
      if (OnClose) {
        OnClose();
        return true;
      }
      if (FOriginalProc || FForm) break;
      DestroyWindow(FHandle);
      return true;
    case WM_DESTROY:
      Detach();
      FHandle = nullptr;
      if (OnDestroy) OnDestroy();
      // The window's own procedure (a form's, an original one) sees its end too.
      return false;
    default: break;
  }
  return false;
}

}  // namespace vg
