#pragma once
// The scene: a tree of objects shown in one window, with its style resources, its input
// routing (hover, press, capture, focus, keys, wheel, window drag on empty areas) and the
// region that needs painting. The window itself is a TvgSceneHost: on Windows a layered
// window (vg/win32), in tests a fake.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"

namespace vcl {
class TForm;
}
#include "platform/vg/vgCanvas.h"
#include "platform/vg/vgObject.h"

namespace vg {

class TvgScene;

// What a scene needs from the window that shows it.
class TvgSceneHost {
 public:
  virtual ~TvgSceneHost() = default;
  // The scene has something to paint; the host paints it soon (coalescing requests).
  virtual void InvalidateScene() = 0;
  // The left button went down on an empty area: move the window with the pointer.
  virtual void BeginWindowDrag() = 0;
  virtual void SetMouseCapture(bool ACapture) = 0;
  // Measures texts as the host's canvas draws them; null to use the scene's own measure.
  virtual TvgCanvas* MeasureCanvas() = 0;
  virtual TvgPoint ClientToScreen(TvgPoint APoint) = 0;
  virtual TvgPoint CursorPos() = 0;
  // A top-level window at the screen rectangle that shows AScene (a popup).
  virtual std::unique_ptr<TvgSceneHost> CreatePopupHost(TvgScene& AScene, const TvgRect& AScreenRect) = 0;
  // Serves the application's modal loop until ADone returns true (or the application quits);
  // the program's forms take no input meanwhile and this window takes the keyboard. It must
  // not rely on the host itself after ADone: the popup (and this host) may be gone by then.
  virtual void RunModal(const std::function<bool()>& ADone);
  // Hides the window at once; the host object itself is destroyed a little later.
  virtual void Hide() {}
  // Moves and resizes the window (screen coordinates); the scene takes the new size.
  virtual void SetScreenBounds(const TvgRect& AScreenRect) { (void)AScreenRect; }
  // Makes the window the one that gets the keyboard (a modal popup answers Return and Escape).
  virtual void TakeFocus() {}
};

// An object that takes typed text and shows a caret where it goes: the window puts the input
// method's composition window there.
class TvgTextInput {
 public:
  virtual ~TvgTextInput() = default;
  // The caret's bar, in the object's local coordinates.
  virtual TvgRect CaretRect() const = 0;
};

// Named style templates. A control clones the template named by its Resource (or its
// class's default) and finds its parts in the copy by element name.
class TvgResources : public vcl::TComponent {
 public:
  explicit TvgResources(vcl::TComponent* AOwner = nullptr);
  ~TvgResources() override;
  std::string ClassName() const override { return "TvgResources"; }

  // Adds a template under its StyleName, replacing one of the same name.
  TvgObject* AddStyle(std::unique_ptr<TvgObject> AStyle);
  TvgObject* FindStyle(const std::string& AStyleName) const;
  size_t Count() const { return FRoot.ChildrenCount(); }

  // The kit's built-in look: every control class finds a default style here.
  static TvgResources& Default();

 private:
  TvgObject FRoot;
};

class TvgScene : public vcl::TComponent {
 public:
  explicit TvgScene(vcl::TComponent* AOwner = nullptr);
  ~TvgScene() override;
  std::string ClassName() const override { return "TvgScene"; }

  // The root fills the scene. A scene owns its root, or shows one owned elsewhere (a popup).
  TvgVisualObject* Root() const { return FRoot; }
  template <class T>
  T* CreateRoot() {
    auto root = std::make_unique<T>();
    T* raw = root.get();
    SetRoot(std::move(root));
    return raw;
  }
  void SetRoot(std::unique_ptr<TvgVisualObject> ARoot);
  void SetExternalRoot(TvgVisualObject* ARoot);

  TvgResources* Style() const { return FStyle; }
  void SetStyle(TvgResources* AStyle);
  // Per-pixel transparency: areas nothing covers stay transparent (and show the desktop).
  bool Transparency = false;
  // Drawn under everything when Transparency is off.
  TvgBrush Fill = TvgBrush::Solid(0xFFF0F0F0);
  // Pressing the left button where no hit-testable object lies moves the window.
  bool AllowDrag = true;

  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetSize(float AWidth, float AHeight);

  // A disabled scene takes no input (a modal popup is open over it).
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AEnabled);

  TvgSceneHost* Host() const { return FHost; }
  void SetHost(TvgSceneHost* AHost) { FHost = AHost; }
  TvgCanvas& MeasureCanvas();

  // Applies pending styles and lays the tree out when something changed.
  void Layout();
  bool NeedsLayout() const { return FNeedsLayout; }
  void NeedLayout();
  void NeedStyleLookup();

  // Painting: the invalid region is a short list of rectangles in scene coordinates.
  void InvalidateRect(const TvgRect& ARect);
  void InvalidateAll() { InvalidateRect({0, 0, FWidth, FHeight}); }
  const std::vector<TvgRect>& InvalidRects() const { return FInvalid; }
  TvgRect InvalidBounds() const;
  // Area of the invalid region in square units (overlaps counted once per rectangle).
  float InvalidArea() const;
  // Lays out, paints what is invalid and forgets it; returns the bounds painted.
  TvgRect Paint(TvgCanvas& ACanvas);
  void PaintRect(TvgCanvas& ACanvas, const TvgRect& ARect);

  // Input from the host, in scene coordinates.
  void MouseMove(TvgShiftState AShift, float AX, float AY);
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY);
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY);
  // The pointer left the window.
  void MouseLeave();
  bool MouseWheel(TvgShiftState AShift, int AWheelDelta, float AX, float AY);
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift);
  void KeyUp(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift);
  // The host lost the mouse capture: a press in progress ends without a click.
  void CancelMode();

  TvgVisualObject* ObjectAtPoint(TvgPoint APoint);
  TvgVisualObject* Hovered() const { return FHovered; }
  TvgVisualObject* Captured() const { return FCaptured; }
  TvgVisualObject* Focused() const { return FFocused; }
  void SetFocused(TvgVisualObject* AObject);
  // The focused object's caret in scene coordinates, when it is a text input that is enabled
  // and shown; false otherwise.
  bool FocusedCaret(TvgRect& ARect);
  void Capture(TvgVisualObject* AObject);
  void ReleaseCapture();

  // Set by buttons with a modal result outside a popup; the scene's form (when it has one)
  // takes it as its own, so a modal form closes on it.
  int ModalResult = mrNone;
  void SetModalResult(int AModalResult);
  vcl::TForm* Form() const { return FForm; }
  void SetForm(vcl::TForm* AForm) { FForm = AForm; }
  std::function<void(TvgScene* Sender, int AModalResult)> OnModalResult;

  // Hints: the hint of the object the pointer rests on shows after HintPause milliseconds
  // (on the application's timer) below the pointer, and goes when the pointer leaves or a
  // button or key is pressed.
  uint32_t HintPause = 500;
  // The hint on screen now, or null.
  class TvgPopup* HintPopup() const { return FHintPopup; }
  const std::string& HintText() const { return FHintText; }
  void CancelHint();

  // Open popups that close when this scene is clicked.
  void PopupOpened(class TvgPopup* APopup);
  void PopupClosed(class TvgPopup* APopup);
  // The user turned from the window (another program was activated, or the window moved or
  // was minimised): the popups that close on a click elsewhere close, as the system's own
  // menus and lists do. Popups that stay open (message popups, hints) are left alone.
  void DismissPopups() { CloseAutoPopups(nullptr); }

  // Repaints and lays out in the active language. Called once per change of language (the
  // scene listens for it); while texts are being collected it offers every text of its tree.
  void Retranslate();
  // Every object below AObject (and AObject) is going away: forget references to it.
  void ForgetObjects(TvgObject* AObject);

 private:
  void SetHovered(TvgVisualObject* AObject);
  void ApplyStyles(TvgObject* AObject);
  void PaintObject(TvgCanvas& ACanvas, TvgVisualObject* AObject, TvgPoint AOrigin, float AOpacity,
                   const TvgRect& AClip, bool AIsRoot);
  void CloseAutoPopups(TvgVisualObject* AClicked);
  void StartHint();
  void ShowHintNow();

  std::unique_ptr<TvgVisualObject> FOwnedRoot;
  TvgVisualObject* FRoot = nullptr;
  TvgResources* FStyle = nullptr;
  TvgSceneHost* FHost = nullptr;
  vcl::TForm* FForm = nullptr;
  std::unique_ptr<TvgNullCanvas> FOwnMeasure;
  float FWidth = 0;
  float FHeight = 0;
  bool FEnabled = true;
  bool FNeedsLayout = true;
  bool FNeedsStyle = true;
  bool FDestroying = false;
  std::vector<TvgRect> FInvalid;
  TvgVisualObject* FHovered = nullptr;
  TvgVisualObject* FCaptured = nullptr;
  TvgVisualObject* FFocused = nullptr;
  TvgVisualObject* FPressed = nullptr;
  std::vector<class TvgPopup*> FPopups;
  class TvgPopup* FHintPopup = nullptr;
  TvgVisualObject* FHintObject = nullptr;
  std::string FHintText;
  uintptr_t FHintTimer = 0;
  int FLangListener = 0;
};

}  // namespace vg
