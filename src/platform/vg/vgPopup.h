#pragma once
// Popups: a subtree of a scene that, when open, is shown in a top-level window of its own
// (a scene of its own, hosted by the parent scene's host) placed against a target object.
// The modal message popup is built on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgObject.h"

namespace vg {

class TvgScene;
class TvgSceneHost;
class TvgResources;

enum TvgPlacement {
  vgPlacementBottom,
  vgPlacementTop,
  vgPlacementLeft,
  vgPlacementRight,
  vgPlacementCenter,
  vgPlacementBottomCenter,
  vgPlacementTopCenter,
  vgPlacementAbsolute,
  vgPlacementMouse,
  vgPlacementMouseCenter,
};

class TvgPopup : public TvgVisualObject {
  VG_CLASS(TvgPopup, TvgVisualObject)
  TvgPopup();
  ~TvgPopup() override;

  TvgPlacement Placement = vgPlacementBottom;
  // The object the popup opens against; without one, the popup's parent.
  TvgVisualObject* PlacementTarget = nullptr;
  float HorizontalOffset = 0;
  float VerticalOffset = 0;
  // A popup that does not stay open closes when its parent scene is clicked elsewhere.
  bool StaysOpen = false;
  // While open (and not staying open), the keys typed into the window it was opened over go to
  // its own scene, as a menu's do: the window keeps the keyboard, since a popup window that
  // took it would have to be activated, and an activated window is one the window system
  // manages (under Wine it then waits for a window manager each time it is hidden).
  bool TakesKeys = false;
  int ModalResult = mrNone;
  TvgNotifyEvent OnClosePopup;

  void Popup();
  bool IsOpen() const { return FPopupScene != nullptr; }
  void SetIsOpen(bool AOpen);
  // Opens, serves the message loop until a button sets ModalResult or the popup closes,
  // closes and returns the result (mrCancel when no modal loop can run).
  int ShowModal();

  // The popup's own scene and window while open.
  TvgScene* PopupScene() const { return FPopupScene.get(); }
  // Where the popup is, in screen coordinates (the parent scene's when it has no host).
  TvgRect ScreenRect() const { return FScreenRect; }
  // Moves and resizes the popup; an open one takes its window along.
  void SetScreenRect(const TvgRect& AScreenRect);
  // Where a popup of this size goes for a target box and a pointer position (screen).
  static TvgRect PlacementRect(TvgPlacement APlacement, const TvgRect& ATarget, TvgPoint ACursor, float AWidth,
                               float AHeight, float AHorizontalOffset, float AVerticalOffset);
  // ARect moved into the screen's work area where it would stick out (screen coordinates).
  static TvgRect FitWorkArea(const TvgRect& ARect);

  bool ShownInParentScene() const override { return false; }
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;

 protected:
  TvgPopup(const TvgPopup& AOther);
  // The popup's window is up: a popup that takes keys picks its focused control here.
  virtual void Opened() {}

 private:
  friend class TvgMessagePopup;
  void Retire();
  TvgScene* FParentScene = nullptr;
  TvgResources* FStyle = nullptr;
  std::unique_ptr<TvgScene> FPopupScene;
  std::unique_ptr<TvgSceneHost> FPopupHost;
  // The scene and window of the last close: a popup often closes from inside its own
  // window's input handling, so they are destroyed at the next open or with the popup.
  std::unique_ptr<TvgScene> FRetiredScene;
  std::unique_ptr<TvgSceneHost> FRetiredHost;
  TvgRect FScreenRect;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

enum TvgMsgDlgType { vgMsgWarning, vgMsgError, vgMsgInformation, vgMsgConfirmation, vgMsgCustom };
enum TvgMsgDlgBtn { vgMbYes, vgMbNo, vgMbOK, vgMbCancel, vgMbAbort, vgMbRetry, vgMbIgnore, vgMbAll, vgMbNoToAll, vgMbYesToAll };

// The modal message box of the skinned windows: caption, icon, text and a row of buttons
// in a popup placed below a target object; the given scene takes no input while it is open.
// The box is as wide as its widest part (caption, button row, text up to a wrapping width)
// and as tall as its wrapped text. Its look comes from named styles a skin may give:
// "messagepopupstyle" (the box: its "background" element, whose padding leaves room for a
// shadow), "messagecaptionstyle", "messagetextstyle", "messagedefaultbuttonstyle" (the first
// button, which has the keyboard) and "messagebuttonstyle"; the kit's own set reads well
// together, so a skin that gives the box gives the rest too.
class TvgMessagePopup : public TvgPopup {
  VG_CLASS(TvgMessagePopup, TvgPopup)
  TvgMessagePopup() = default;

  // Builds the content. Caption and text are shown as given (callers translate them);
  // button captions are translated.
  void Build(const std::string& ACaption, const std::string& AText, TvgMsgDlgType AType,
             const std::vector<TvgMsgDlgBtn>& AButtons, TvgResources* AStyle);
  TvgButton* Button(TvgMsgDlgBtn AButton) const;

  // Shows a message popup and returns the modal result of the button pressed (mrCancel when
  // Escape closes it or it cannot be shown).
  static int Show(const std::string& ACaption, const std::string& AText, TvgMsgDlgType AType,
                  const std::vector<TvgMsgDlgBtn>& AButtons, TvgResources* AStyle, TvgVisualObject* ATarget,
                  TvgScene* ADisableScene);

  static int ModalResultOf(TvgMsgDlgBtn AButton);
  static const char* CaptionOf(TvgMsgDlgBtn AButton);

 protected:
  // The first button has the keyboard: Return presses it, Escape cancels.
  void Opened() override;

 private:
  // A style of the set, where the popup's scene will find it.
  TvgObject* StyleTemplate(const std::string& AName) const;
  std::vector<std::pair<TvgMsgDlgBtn, TvgButton*>> FButtons;
};

// The warning, error, information or question sign of a message popup.
class TvgMessageIcon : public TvgVisualObject {
  VG_CLASS(TvgMessageIcon, TvgVisualObject)
  TvgMessageIcon() { HitTest = false; }
  TvgMsgDlgType Kind = vgMsgWarning;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
};

}  // namespace vg
