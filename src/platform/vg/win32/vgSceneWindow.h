#pragma once
// The window a scene is shown in on Windows: borderless and layered, painted with GDI+ into a
// premultiplied DIB and handed to UpdateLayeredWindow, so per-pixel alpha shows the desktop
// through the rounded frame. It lives in the thread's ordinary message loop; repaints are
// posted to itself and cover only what changed. Popups of the scene open as further windows
// of this kind, owned by this one. A window with a system frame shows its scene in the client
// area instead, through WM_PAINT.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"

namespace vg {

struct TvgWindowOptions {
  // The registered window class: other programs find the window by it.
  std::string ClassName = "TvgSceneWindow";
  std::string Caption;
  int X = 0;
  int Y = 0;
  int Width = 300;
  int Height = 200;
  // Centred on the work area of the primary monitor instead of at X, Y.
  bool Center = false;
  HWND Owner = nullptr;
  // A popup: a tool window kept above its owner, no taskbar button.
  bool Popup = false;
  // Window styles besides WS_POPUP (the configurator keeps its system menu and minimise box).
  DWORD ExtraStyle = WS_SYSMENU | WS_MINIMIZEBOX;
};

// How a scene takes over a window made elsewhere.
enum class TvgAttachMode {
  // The window becomes layered and the scene is all there is of it: for borderless windows
  // that draw their own frame. A layered window's frame and caption would not be drawn.
  Layered,
  // The system draws the frame and caption; the scene fills the client area, blitted from
  // the canvas on WM_PAINT, and follows the client size.
  Client,
};

class TvgSceneWindow : public TvgSceneHost {
 public:
  TvgSceneWindow(TvgScene& AScene, const TvgWindowOptions& AOptions);
  // Shows the scene on a form (in the layered mode the window is made layered): the scene
  // takes its input through the form's message hook, everything else goes on to the form's
  // own handling; the hook goes again with this object. The scene's modal result becomes the
  // form's.
  TvgSceneWindow(TvgScene& AScene, vcl::TForm& AForm, TvgAttachMode AMode = TvgAttachMode::Layered);
  // The same for a window handle: a form's window is taken as that form; a window of no form
  // is subclassed instead, and the subclass is removed again when this object goes.
  TvgSceneWindow(TvgScene& AScene, HWND AExisting, TvgAttachMode AMode = TvgAttachMode::Layered);
  ~TvgSceneWindow() override;
  TvgSceneWindow(const TvgSceneWindow&) = delete;
  TvgSceneWindow& operator=(const TvgSceneWindow&) = delete;

  HWND Handle() const { return FHandle; }
  TvgScene& Scene() const { return FScene; }
  TvgGdiPlusCanvas& Canvas() { return FCanvas; }

  void Show();
  // Paints what is invalid and puts it on the screen now.
  void PaintNow();
  // Moves and resizes the window; the scene takes the new size (in the client mode, the new
  // client size).
  void SetBounds(int AX, int AY, int AWidth, int AHeight);

  // Sees every message first; returning true means handled, with AResult as the answer.
  std::function<bool(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult)> OnMessage;
  // WM_CLOSE; without a handler the window is destroyed (an attached window's own procedure
  // decides).
  std::function<void()> OnClose;
  // The window was destroyed (by the system or by DestroyWindow).
  std::function<void()> OnDestroy;

  // TvgSceneHost
  void InvalidateScene() override;
  void BeginWindowDrag() override;
  void SetMouseCapture(bool ACapture) override;
  TvgCanvas* MeasureCanvas() override { return &FCanvas; }
  TvgPoint ClientToScreen(TvgPoint APoint) override;
  TvgPoint CursorPos() override;
  std::unique_ptr<TvgSceneHost> CreatePopupHost(TvgScene& AScene, const TvgRect& AScreenRect) override;
  void Hide() override;
  void SetScreenBounds(const TvgRect& AScreenRect) override;
  void TakeFocus() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND AWnd, UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  LRESULT HandleMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  // The scene's part of a message: false leaves it to the window's own handling.
  bool SceneMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult);
  void Attach(HWND AExisting, TvgAttachMode AMode);
  void UpdateWindowImage();
  void InvalidateClient(const TvgRect& ARect);
  void PaintClient();
  void ClientResized(int AWidth, int AHeight);
  void Detach();
  // A press in this popup that ends a double-click begun in the window the popup was opened
  // from (directly or through other popups). Notes every press.
  bool ContinuesClickOfOwner(UINT AMessage, LPARAM ALParam);
  // Typed text goes to the scene one code point at a time, as characters without a key.
  void TypeCodePoint(char32_t ACodePoint);
  // Puts the input method's composition and candidate windows at the focused caret.
  void PlaceComposition();
  bool CompositionResult(LPARAM AFlags);

  TvgScene& FScene;
  TvgGdiPlusCanvas FCanvas;
  HWND FHandle = nullptr;
  bool FPaintPosted = false;
  bool FTrackingLeave = false;
  bool FReleasingCapture = false;
  bool FPopup = false;
  bool FClientPaint = false;
  bool FTakesFocus = false;
  // Where the window last was, to tell a move from the other changes of its place.
  POINT FPosition{};
  // The first half of a character beyond the basic plane, waiting for its second WM_CHAR.
  wchar_t FHighSurrogate = 0;
  WNDPROC FOriginalProc = nullptr;
  vcl::TForm* FForm = nullptr;
  int FFormHook = 0;
};

}  // namespace vg
