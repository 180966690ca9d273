/*
 * Opens a popup as a second scene whose root is the popup object itself, and builds and runs a
 * modal message box on top of that. Popup turns the target's box, or the cursor, into a screen
 * rect with PlacementRect, fits it to the monitor's work area when a host exists, creates the
 * scene, asks the parent host for a popup window and then calls Opened. Closing tells the parent
 * scene, retires the scene and window, and fires OnClosePopup. ShowModal runs the host's modal
 * loop, and a shared alive flag lets that loop end safely if the popup is destroyed while it runs.
 * TvgMessagePopup::Build lays out the caption, icon, text and buttons and sizes the popup to fit
 * them; Show adds the popup to the target's scene, runs it modally and then deletes it.
 */
#include "platform/vg/vgPopup.h"

#include <algorithm>
#include <cmath>

#include "platform/os/Screen.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgLang.h"
#include "platform/vg/vgScene.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// TvgPopup

TvgPopup::TvgPopup() {
  SetVisible(true);
  // The popup itself never takes focus; Opened is where a subclass hands focus to a child, as the
  // message popup does with its first button.
  CanFocus = false;
}

// The copy starts with no PlacementTarget rather than pointing at the original's target, and no
// scene or host is copied.
TvgPopup::TvgPopup(const TvgPopup& AOther)
    : TvgVisualObject(AOther),
      Placement(AOther.Placement),
      PlacementTarget(nullptr),
      HorizontalOffset(AOther.HorizontalOffset),
      VerticalOffset(AOther.VerticalOffset),
      StaysOpen(AOther.StaysOpen),
      OnClosePopup(AOther.OnClosePopup) {}

// Clearing the flag first lets a ShowModal loop that is still running see that the popup is gone
// and return without touching it. OnClosePopup is dropped so no handler runs while the object is
// being destroyed.
TvgPopup::~TvgPopup() {
  *FAlive = false;
  if (IsOpen()) {
    OnClosePopup = nullptr;
    SetIsOpen(false);
  }
}

// The position is rounded and the size is not. Example: target {100,50,200,80}, 120x60, offsets
// 5,0. Bottom gives p=(100,80) and a rect from (105,80). BottomCenter gives p.X = 100+(100-120)/2
// = 90. Absolute ignores the target, so only the offsets place it.
TvgRect TvgPopup::PlacementRect(TvgPlacement APlacement, const TvgRect& ATarget, TvgPoint ACursor, float AWidth,
                                float AHeight, float AHorizontalOffset, float AVerticalOffset) {
  TvgPoint p;
  switch (APlacement) {
    case vgPlacementBottom: p = {ATarget.Left, ATarget.Bottom}; break;
    case vgPlacementTop: p = {ATarget.Left, ATarget.Top - AHeight}; break;
    case vgPlacementLeft: p = {ATarget.Left - AWidth, ATarget.Top}; break;
    case vgPlacementRight: p = {ATarget.Right, ATarget.Top}; break;
    case vgPlacementCenter:
      p = {ATarget.Left + (ATarget.Width() - AWidth) / 2, ATarget.Top + (ATarget.Height() - AHeight) / 2};
      break;
    case vgPlacementBottomCenter: p = {ATarget.Left + (ATarget.Width() - AWidth) / 2, ATarget.Bottom}; break;
    case vgPlacementTopCenter: p = {ATarget.Left + (ATarget.Width() - AWidth) / 2, ATarget.Top - AHeight}; break;
    case vgPlacementAbsolute: p = {0, 0}; break;
    case vgPlacementMouse: p = ACursor; break;
    case vgPlacementMouseCenter: p = {ACursor.X - AWidth / 2, ACursor.Y}; break;
  }
  return TvgRect::FromSize(std::round(p.X + AHorizontalOffset), std::round(p.Y + AVerticalOffset), AWidth, AHeight);
}

void TvgPopup::Popup() {
  // Does nothing when the popup has no parent in a scene, so it stays closed; ShowModal checks for
  // exactly that.
  if (IsOpen()) return;
  TvgObject* parent = Parent();
  FParentScene = parent ? parent->Scene() : nullptr;
  if (!FParentScene) return;
  // The window before its scene: a host may still talk to the scene it shows.
  FRetiredHost.reset();
  FRetiredScene.reset();
  // Layout runs first so that the target's AbsoluteRect reflects the current alignment, not a
  // stale one.
  FParentScene->Layout();
  // A null target falls back to the parent; a parent that isn't visual leaves an empty rect at the
  // origin.
  TvgVisualObject* target = PlacementTarget ? PlacementTarget : parent->AsVisual();
  TvgRect t = target ? target->AbsoluteRect() : TvgRect{};
  TvgSceneHost* parentHost = FParentScene->Host();
  TvgPoint cursor{};
  if (parentHost) {
    // The target rect is in scene coordinates; shifting it by the host's client origin turns it
    // into screen coordinates, which matches the cursor position.
    TvgPoint origin = parentHost->ClientToScreen({0, 0});
    t = t.Offset(origin.X, origin.Y);
    cursor = parentHost->CursorPos();
  }
  FScreenRect = PlacementRect(Placement, t, cursor, Width(), Height(), HorizontalOffset, VerticalOffset);
  // Only a host puts the popup on the real screen; without one it stays in scene terms.
  if (parentHost) FScreenRect = FitWorkArea(FScreenRect);
  // Reset here so that a result left over from an earlier showing can't end the new modal loop at
  // once.
  ModalResult = mrNone;

  // A new scene is made on each opening, styled by the popup's own style if it has one, else the
  // parent scene's.
  FPopupScene = std::make_unique<TvgScene>();
  FPopupScene->SetStyle(FStyle ? FStyle : FParentScene->Style());
  FPopupScene->Transparency = true;
  // Empty parts of a popup are part of it, not a handle to move the window by.
  FPopupScene->AllowDrag = false;
  FPopupScene->SetSize(Width(), Height());
  FPopupScene->SetExternalRoot(this);
  if (parentHost) {
    // Without a parent host no window is made, and the popup scene exists only in scene terms.
    FPopupHost = parentHost->CreatePopupHost(*FPopupScene, FScreenRect);
    FPopupScene->SetHost(FPopupHost.get());
  }
  FParentScene->PopupOpened(this);
  // Opened runs last, once the scene and any host exist, so a subclass can focus its children
  // there.
  Opened();
}

// Uses the work area of the monitor under the rect's centre. Example: area 0..1920, rect
// 1850..1970 is moved to 1800..1920. When the rect is wider than the area, the left edge wins:
// area 0..100, rect 50..250 ends at 0..200.
TvgRect TvgPopup::FitWorkArea(const TvgRect& ARect) {
  const TvgPoint c = ARect.Center();
  const os::TRect area =
      vcl::WorkAreaAt({static_cast<int32_t>(std::lround(c.X)), static_cast<int32_t>(std::lround(c.Y))});
  TvgRect r = ARect;
  auto shift = [](float& ALow, float& AHigh, float AMin, float AMax) {
    const float size = AHigh - ALow;
    if (AHigh > AMax) ALow = AMax - size;
    if (ALow < AMin) ALow = AMin;
    AHigh = ALow + size;
  };
  shift(r.Left, r.Right, static_cast<float>(area.Left), static_cast<float>(area.Right));
  shift(r.Top, r.Bottom, static_cast<float>(area.Top), static_cast<float>(area.Bottom));
  return r;
}

// Resizes the popup even when closed, so the next Popup uses the new size; while open, the scene
// and window follow.
void TvgPopup::SetScreenRect(const TvgRect& AScreenRect) {
  FScreenRect = AScreenRect;
  SetSize(AScreenRect.Width(), AScreenRect.Height());
  if (!IsOpen()) return;
  FPopupScene->SetSize(AScreenRect.Width(), AScreenRect.Height());
  if (FPopupHost) FPopupHost->SetScreenBounds(AScreenRect);
}

// The previous retired pair goes first, host before scene, as in Popup. The current pair is kept
// rather than freed, so a close that starts inside the popup scene's own input handling (Escape in
// KeyDown) doesn't destroy a scene that is still on the call stack.
void TvgPopup::Retire() {
  FRetiredHost.reset();
  FRetiredScene.reset();
  FRetiredScene = std::move(FPopupScene);
  FRetiredHost = std::move(FPopupHost);
  if (FRetiredHost) FRetiredHost->Hide();
  FRetiredScene->SetExternalRoot(nullptr);
}

// The parent scene hears of the close before the scene is retired, and OnClosePopup fires last,
// once the popup is fully closed.
void TvgPopup::SetIsOpen(bool AOpen) {
  if (AOpen) {
    Popup();
    return;
  }
  if (!IsOpen()) return;
  if (FParentScene) FParentScene->PopupClosed(this);
  Retire();
  if (OnClosePopup) OnClosePopup(this);
}

int TvgPopup::ShowModal() {
  Popup();
  if (!IsOpen()) return mrCancel;
  // Uses the popup's own window if there is one, else the parent scene's host; with neither, the
  // popup is closed again and the result is mrCancel.
  TvgSceneHost* host = FPopupHost ? FPopupHost.get() : FParentScene->Host();
  if (!host) {
    SetIsOpen(false);
    return mrCancel;
  }
  // The loop holds its own copy of the flag, so the check stays valid after the popup is freed.
  // The loop ends on destruction, on any close, or once ModalResult is set.
  std::shared_ptr<bool> alive = FAlive;
  host->RunModal([this, alive] { return !*alive || !IsOpen() || ModalResult != mrNone; });
  // The popup is gone, so no member may be read; the result is mrCancel.
  if (!*alive) return mrCancel;
  int result = ModalResult == mrNone ? mrCancel : ModalResult;
  SetIsOpen(false);
  return result;
}

void TvgPopup::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  // The base fires OnKeyDown first; a handler that zeroes AKey keeps Escape from closing the
  // popup. Escape itself is zeroed so no other code handles it.
  TvgVisualObject::KeyDown(AKey, AKeyChar, AShift);
  if (AKey == vgKeyEscape) {
    AKey = 0;
    ModalResult = mrCancel;
    SetIsOpen(false);
  }
}

// ---------------------------------------------------------------------------------------------
// TvgMessagePopup

int TvgMessagePopup::ModalResultOf(TvgMsgDlgBtn AButton) {
  // Gives the result each button kind carries; a value outside the enumeration gives mrNone.
  switch (AButton) {
    case vgMbYes: return mrYes;
    case vgMbNo: return mrNo;
    case vgMbOK: return mrOk;
    case vgMbCancel: return mrCancel;
    case vgMbAbort: return mrAbort;
    case vgMbRetry: return mrRetry;
    case vgMbIgnore: return mrIgnore;
    case vgMbAll: return mrAll;
    case vgMbNoToAll: return mrNoToAll;
    case vgMbYesToAll: return mrYesToAll;
  }
  return mrNone;
}

const char* TvgMessagePopup::CaptionOf(TvgMsgDlgBtn AButton) {
  // Original captions; Build measures them through Translate, so button widths fit the active
  // language.
  switch (AButton) {
    case vgMbYes: return "Yes";
    case vgMbNo: return "No";
    case vgMbOK: return "OK";
    case vgMbCancel: return "Cancel";
    case vgMbAbort: return "Abort";
    case vgMbRetry: return "Retry";
    case vgMbIgnore: return "Ignore";
    case vgMbAll: return "All";
    case vgMbNoToAll: return "No to All";
    case vgMbYesToAll: return "Yes to All";
  }
  return "";
}

namespace {
// A button of the message popup. Its style may carry a "hot" face, shown while the pointer is
// over it, and a "pressed" one, shown while it is held down there.
class TvgMessageButton : public TvgButton {
  VG_CLASS(TvgMessageButton, TvgButton)
  TvgMessageButton() = default;

  void MouseEnter() override {
    // Each override calls the base first, so IsPressing and IsMouseOver are already updated when
    // the faces are recomputed.
    TvgButton::MouseEnter();
    UpdateFace();
  }
  void MouseLeave() override {
    TvgButton::MouseLeave();
    UpdateFace();
  }
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override {
    TvgButton::MouseDown(AButton, AShift, AX, AY);
    UpdateFace();
  }
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override {
    TvgButton::MouseUp(AButton, AShift, AX, AY);
    UpdateFace();
  }
  void CancelMode() override {
    TvgButton::CancelMode();
    UpdateFace();
  }

 protected:
  TvgMessageButton(const TvgMessageButton& AOther) : TvgButton(AOther) {}
  void ApplyStyle() override {
    TvgButton::ApplyStyle();
    // The faces are looked up again each time a style is applied; FreeStyle clears them before the
    // base frees the style, so they never point into a freed style.
    FHot = dynamic_cast<TvgVisualObject*>(FindStyleResource("hot"));
    FPressed = dynamic_cast<TvgVisualObject*>(FindStyleResource("pressed"));
    UpdateFace();
  }
  void FreeStyle() override {
    FHot = FPressed = nullptr;
    TvgButton::FreeStyle();
  }

 private:
  void UpdateFace() {
    // The pressed face shows only while the button is held and the pointer is over it. The hot
    // face hides then, unless the style has no pressed face, in which case it stays as the only
    // feedback.
    const bool down = IsPressing() && IsMouseOver();
    if (FPressed) FPressed->SetVisible(down);
    if (FHot) FHot->SetVisible(IsMouseOver() && !(down && FPressed));
  }
  TvgVisualObject* FHot = nullptr;
  TvgVisualObject* FPressed = nullptr;
};

// Room around the content inside the box, and between its rows and columns.
constexpr float kMsgSpacing = 12;
constexpr float kMsgGap = 8;
constexpr float kMsgMinCaptionHeight = 20;
constexpr float kMsgIconSize = 32;
constexpr float kMsgMinButtonWidth = 80;
// A minimum; Build raises it to the tallest button caption plus 8.
constexpr float kMsgButtonHeight = 24;
constexpr float kMsgButtonTextSpace = 12;
// A text longer than a line of this width wraps; the box is never narrower than the minimum.
constexpr float kMsgMaxTextWidth = 340;
constexpr float kMsgMinContentWidth = 220;
}  // namespace

// Resolves a template the way the popup's scene will. A style given to Build comes first, then the
// parent scene's style, then TvgResources::Default.
TvgObject* TvgMessagePopup::StyleTemplate(const std::string& AName) const {
  // As the popup's scene will find it: the style given, else the parent scene's, else the kit's.
  TvgResources* own = FStyle;
  if (!own)
    if (TvgScene* scene = Parent() ? Parent()->Scene() : nullptr) own = scene->Style();
  TvgObject* style = own ? own->FindStyle(AName) : nullptr;
  return style ? style : TvgResources::Default().FindStyle(AName);
}

void TvgMessagePopup::Build(const std::string& ACaption, const std::string& AText, TvgMsgDlgType AType,
                            const std::vector<TvgMsgDlgBtn>& AButtons, TvgResources* AStyle) {
  // Every call rebuilds the children from scratch, and StaysOpen is set true for the message
  // popup.
  FStyle = AStyle;
  DeleteChildren();
  FButtons.clear();
  StaysOpen = true;

  // The box the style draws may sit inside the popup (room for its shadow): the content keeps
  // to the box, whatever the style.
  TvgBounds inset{};
  if (TvgObject* style = StyleTemplate("messagepopupstyle"))
    if (auto* box = dynamic_cast<TvgVisualObject*>(style->FindStyleName("background"))) inset = box->Padding();

  auto* frame = Add<TvgControl>();
  frame->Name = "MessageFrame";
  frame->SetResource("messagepopupstyle");
  frame->SetAlign(vaClient);
  frame->HitTest = true;  // clicks on the box stay in the box
  frame->CanFocus = false;

  auto* content = frame->Add<TvgLayout>();
  content->Name = "MessageContent";
  content->HitTest = false;
  content->SetAlign(vaClient);
  content->SetPadding({inset.Left + kMsgSpacing, inset.Top + kMsgSpacing, inset.Right + kMsgSpacing,
                       inset.Bottom + kMsgSpacing});

  auto* caption = content->Add<TvgLabel>();
  caption->Name = "MessageCaption";
  caption->SetResource("messagecaptionstyle");
  caption->SetAutoTranslate(false);
  caption->SetText(ACaption);
  TvgFont bold;
  bold.Style = vgFontBold;
  caption->SetFont(bold);
  caption->SetAlign(vaTop);

  auto* buttons = content->Add<TvgLayout>();
  buttons->Name = "MessageButtons";
  buttons->HitTest = false;
  buttons->SetAlign(vaBottom);
  buttons->SetPadding({0, kMsgGap, 0, 0});

  auto* body = content->Add<TvgLayout>();
  body->Name = "MessageBody";
  body->HitTest = false;
  body->SetAlign(vaClient);
  body->SetPadding({0, kMsgGap, 0, 0});
  // Every type except vgMsgCustom gets an icon.
  const bool withIcon = AType != vgMsgCustom;
  if (withIcon) {
    auto* icon = body->Add<TvgMessageIcon>();
    icon->Kind = AType;
    icon->SetSize(kMsgIconSize, kMsgIconSize);
    icon->SetPadding({0, 0, kMsgGap, 0});
    icon->SetAlign(vaLeft);
  }
  auto* text = body->Add<TvgLabel>();
  text->Name = "MessageText";
  text->SetResource("messagetextstyle");
  text->SetAutoTranslate(false);
  text->SetWordWrap(true);
  text->SetVertTextAlign(vgTextAlignNear);
  text->SetText(AText);
  text->SetAlign(vaClient);

  // Measured as they will be drawn: the caption on one line, each button's caption (in the
  // active language) with room on both sides, the text wrapped to the width left beside the
  // icon. The box takes the widest of them, so nothing stands out of it or is cut.
  TvgScene* scene = Parent() ? Parent()->Scene() : nullptr;
  TvgNullCanvas fallback;
  // Before the popup is in a scene, sizes come from a null canvas.
  TvgCanvas& measure = scene ? scene->MeasureCanvas() : fallback;
  const TvgSize captionSize = measure.MeasureText(ACaption, caption->Font(), 0, false);
  float buttonsWidth = 0;
  std::vector<float> buttonWidths;
  for (TvgMsgDlgBtn b : AButtons) {
    // A button is at least 80 wide. A caption 30 wide gives 30+24=54, so 80; one 70 wide gives 94.
    const float w = std::max(
        kMsgMinButtonWidth,
        std::ceil(measure.MeasureText(Translate(CaptionOf(b)), TvgFont{}, 0, false).Width + 2 * kMsgButtonTextSpace));
    buttonWidths.push_back(w);
    // The gap comes only between buttons: three 80-wide buttons give 80+88+88=256.
    buttonsWidth += (buttonsWidth > 0 ? kMsgGap : 0) + w;
  }
  const float iconWidth = withIcon ? kMsgIconSize + kMsgGap : 0;
  const float naturalText = measure.MeasureText(AText, text->Font(), 0, false).Width;
  // Example: caption 150, buttons 256, icon 40, text 500 wide capped at 340. The widest is
  // 40+340=380, so the text wraps at 340.
  float contentWidth = std::ceil(std::max({kMsgMinContentWidth, captionSize.Width, buttonsWidth,
                                           iconWidth + std::min(naturalText, kMsgMaxTextWidth)}));
  float textWidth = contentWidth - iconWidth;
  const TvgSize wrapped = measure.MeasureText(AText, text->Font(), textWidth, true);
  if (wrapped.Width > textWidth) {
    // A word longer than the line: the box widens rather than cut it.
    contentWidth = std::ceil(iconWidth + wrapped.Width);
    textWidth = contentWidth - iconWidth;
  }
  const float captionHeight = std::max(kMsgMinCaptionHeight, std::ceil(captionSize.Height));
  caption->SetHeight(captionHeight);
  float buttonHeight = kMsgButtonHeight;
  for (TvgMsgDlgBtn b : AButtons)
    buttonHeight = std::max(buttonHeight, std::ceil(measure.MeasureText(Translate(CaptionOf(b)), TvgFont{}, 0, false).Height) + 8);
  buttons->SetHeight(buttonHeight);
  // Right-aligned siblings line up from the right by their place: give them rising places so
  // they read left to right in the order given. The first one has the keyboard and shows it.
  float x = 0;
  // x only orders the buttons; right alignment then moves them to the right edge.
  for (size_t i = 0; i < AButtons.size(); ++i) {
    auto* b = buttons->Add<TvgMessageButton>();
    b->SetResource(i == 0 ? "messagedefaultbuttonstyle" : "messagebuttonstyle");
    b->SetBounds(x, 0, buttonWidths[i], buttonHeight);
    x += buttonWidths[i] + kMsgGap;
    b->SetText(CaptionOf(AButtons[i]));
    b->ModalResult = ModalResultOf(AButtons[i]);
    // The left padding gives the gap to the previous button; the first one needs none.
    b->SetPadding({i == 0 ? 0 : kMsgGap, 0, 0, 0});
    b->SetAlign(vaRight);
    FButtons.push_back({AButtons[i], b});
  }

  // The body is at least as tall as the icon.
  const float bodyHeight = std::max(kMsgIconSize, std::ceil(wrapped.Height));
  // With no inset, contentWidth 380 gives a width of 404; a body of 32 and buttons of 24 give a
  // height of 24+20+8+32+8+24=116.
  SetSize(inset.Left + inset.Right + 2 * kMsgSpacing + contentWidth,
          inset.Top + inset.Bottom + 2 * kMsgSpacing + captionHeight + kMsgGap + bodyHeight + kMsgGap + buttonHeight);
}

void TvgMessagePopup::Opened() {
  // The first button, drawn with the default style, gets the keyboard.
  if (!FButtons.empty()) FButtons.front().second->SetFocus();
}

// Gives the first button built with that kind, or nullptr if there is none.
TvgButton* TvgMessagePopup::Button(TvgMsgDlgBtn AButton) const {
  for (auto& [kind, button] : FButtons)
    if (kind == AButton) return button;
  return nullptr;
}

int TvgMessagePopup::Show(const std::string& ACaption, const std::string& AText, TvgMsgDlgType AType,
                          const std::vector<TvgMsgDlgBtn>& AButtons, TvgResources* AStyle, TvgVisualObject* ATarget,
                          TvgScene* ADisableScene) {
  TvgScene* scene = ATarget ? ATarget->Scene() : nullptr;
  // Returns mrCancel without showing anything when the target isn't in a scene with a root.
  if (!scene || !scene->Root()) return mrCancel;
  // The popup lives in the target's scene while it is open, so it opens against the target.
  auto* popup = scene->Root()->Add<TvgMessagePopup>();
  popup->PlacementTarget = ATarget;
  popup->Placement = vgPlacementBottomCenter;
  // An empty button list becomes a single OK button.
  popup->Build(ACaption, AText, AType, AButtons.empty() ? std::vector<TvgMsgDlgBtn>{vgMbOK} : AButtons, AStyle);
  std::shared_ptr<bool> alive = popup->FAlive;
  // The scene's earlier enabled state is restored afterwards, so a scene that was already disabled
  // stays disabled.
  bool wasEnabled = ADisableScene && ADisableScene->Enabled();
  if (ADisableScene) ADisableScene->SetEnabled(false);
  int result = popup->ShowModal();
  // When the window went away during the loop, so did the popup and its scene.
  if (!*alive) return result;
  if (ADisableScene) ADisableScene->SetEnabled(wasEnabled);
  // The returned owner is dropped at once, so the popup is destroyed here.
  scene->Root()->RemoveObject(popup);
  return result;
}

void TvgMessageIcon::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  // Draws in a square set by the smaller side, at the box's top left. The warning triangle's mark
  // is moved down 15% into the wider part of the triangle. A radius of half the side makes the
  // other shapes circles, and vgMsgCustom draws nothing.
  float s = std::min(ARect.Width(), ARect.Height());
  TvgRect r = TvgRect::FromSize(ARect.Left, ARect.Top, s, s);
  TvgFont font;
  font.Style = vgFontBold;
  font.Size = s * 0.6f;
  const char* mark = "!";
  TvgColor markColor = vgColorWhite;
  switch (Kind) {
    case vgMsgWarning:
      ACanvas.FillPolygon({{r.Left + s / 2, r.Top + 1}, {r.Right - 1, r.Bottom - 2}, {r.Left + 1, r.Bottom - 2}},
                          TvgBrush::Solid(0xFFF2B600), AOpacity);
      markColor = vgColorBlack;
      r.Top += s * 0.15f;
      break;
    case vgMsgError: ACanvas.FillRect(r, s / 2, s / 2, TvgBrush::Solid(0xFFD83B3B), AOpacity); break;
    case vgMsgInformation:
      ACanvas.FillRect(r, s / 2, s / 2, TvgBrush::Solid(0xFF2F7FD8), AOpacity);
      mark = "i";
      break;
    case vgMsgConfirmation:
      ACanvas.FillRect(r, s / 2, s / 2, TvgBrush::Solid(0xFF2F7FD8), AOpacity);
      mark = "?";
      break;
    case vgMsgCustom: return;
  }
  ACanvas.FillText(r, mark, font, TvgBrush::Solid(markColor), vgTextAlignCenter, vgTextAlignCenter, false, AOpacity);
}

}  // namespace vg
