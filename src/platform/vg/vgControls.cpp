/*
 * Gives controls their look by cloning a named style template into themselves and finding its
 * parts by element name, then builds text, button and popup-list controls on that. StyleLookup
 * runs only in a scene, when the style is stale or forced. It calls FreeStyle before dropping an
 * old copy and ApplyStyle after inserting the new one, so subclasses hold part pointers only while
 * the copy lives. Every text setting passes through UpdateTextObject, which does nothing until a
 * style with a "text" element is applied, and ApplyStyle replays it then. The bitmap button
 * repeats clicks from a widget-set timer while held, and the popup box rebuilds one row control
 * per item at each opening.
 */
#include "platform/vg/vgControls.h"

#include <algorithm>

#include "platform/vcl/WidgetSet.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// TvgControl

TvgControl::TvgControl(const TvgControl& AOther) : TvgVisualObject(AOther), FResource(AOther.FResource) {}

// Only marks the style stale and asks the scene for a lookup; nothing is restyled here.
void TvgControl::SetResource(const std::string& AResource) {
  if (FResource == AResource) return;
  FResource = AResource;
  FNeedStyle = true;
  if (TvgScene* scene = Scene()) scene->NeedStyleLookup();
}

TvgObject* TvgControl::FindStyleResource(const std::string& AStyleName) const {
  return FResourceLink ? FResourceLink->FindStyleName(AStyleName) : nullptr;
}

// Skipped unless forced or stale; with no scene the flag stays set, so a later call still does the
// lookup.
void TvgControl::StyleLookup(bool AForce) {
  if (!AForce && !FNeedStyle) return;
  TvgScene* scene = Scene();
  if (!scene) return;
  FNeedStyle = false;
  if (FResourceLink) {
    // FreeStyle runs first, so subclasses drop their pointers into the old copy before it is
    // removed.
    FreeStyle();
    auto old = RemoveObject(FResourceLink);
    FResourceLink = nullptr;
  }
  // The scene's own resources first, then the kit's; a name that neither knows falls back to
  // the class's default look rather than to nothing.
  TvgObject* style = nullptr;
  // With a Resource that neither the scene's style nor the default resources know, the loop goes
  // on to the class default, "controlstyle" for a plain TvgControl.
  for (const std::string& name : {FResource, DefaultStyleName()}) {
    if (name.empty()) continue;
    if (scene->Style()) style = scene->Style()->FindStyle(name);
    if (!style) style = TvgResources::Default().FindStyle(name);
    if (style) break;
  }
  // With no template found the control is left without a style, and FNeedStyle stays cleared.
  if (!style) return;
  // The template is cloned, not moved, so it stays in the resources for the next control.
  auto copy = style->Clone();
  TvgVisualObject* link = copy->AsVisual();
  if (!link) return;
  copy->MarkStyleElements(true);
  // The copy fills the control without padding and takes no hits, so the pointer reaches the
  // control.
  link->SetAlign(vaClient);
  link->SetPadding({});
  link->HitTest = false;
  // Inserted as the first child, ahead of the control's own children.
  InsertObject(0, std::move(copy));
  FResourceLink = link;
  // Only after FResourceLink is set can ApplyStyle find parts through FindStyleResource.
  ApplyStyle();
  Repaint();
}

void TvgControl::MouseEnter() {
  TvgVisualObject::MouseEnter();
  Repaint();
}

void TvgControl::MouseLeave() {
  TvgVisualObject::MouseLeave();
  Repaint();
}

void TvgControl::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (AButton == mbLeft) {
    // Pressed is set before the base handler runs, so anything it calls already sees IsPressing.
    FPressing = true;
    Repaint();
  }
  TvgVisualObject::MouseDown(AButton, AShift, AX, AY);
}

void TvgControl::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  // Cleared before the base handler, which may click, so the click sees the control released.
  if (AButton == mbLeft && FPressing) {
    FPressing = false;
    Repaint();
  }
  // The click, when it is one, comes from here.
  TvgVisualObject::MouseUp(AButton, AShift, AX, AY);
}

// A cancelled press clears the pressed look without any click.
void TvgControl::CancelMode() {
  TvgVisualObject::CancelMode();
  if (!FPressing) return;
  FPressing = false;
  Repaint();
}

// ---------------------------------------------------------------------------------------------
// TvgTextControl

TvgTextControl::TvgTextControl(const TvgTextControl& AOther)
    : TvgControl(AOther),
      FText(AOther.FText),
      FFont(AOther.FFont),
      FTextAlign(AOther.FTextAlign),
      FVertTextAlign(AOther.FVertTextAlign),
      FWordWrap(AOther.FWordWrap),
      FAutoTranslate(AOther.FAutoTranslate),
      FUseFontFill(AOther.FUseFontFill),
      FFontFill(AOther.FFontFill) {}

void TvgTextControl::SetText(const std::string& AText) {
  // An equal text leaves the element untouched.
  if (FText == AText) return;
  FText = AText;
  UpdateTextObject();
}

void TvgTextControl::SetFont(const TvgFont& AFont) {
  FFont = AFont;
  UpdateTextObject();
}

void TvgTextControl::SetTextAlign(TvgTextAlign AAlign) {
  FTextAlign = AAlign;
  UpdateTextObject();
}

void TvgTextControl::SetVertTextAlign(TvgTextAlign AAlign) {
  FVertTextAlign = AAlign;
  UpdateTextObject();
}

void TvgTextControl::SetWordWrap(bool AWordWrap) {
  FWordWrap = AWordWrap;
  UpdateTextObject();
}

void TvgTextControl::SetAutoTranslate(bool AAutoTranslate) {
  FAutoTranslate = AAutoTranslate;
  UpdateTextObject();
}

void TvgTextControl::SetFontFill(const TvgBrush& ABrush) {
  // Once set, the brush overrides the style's colour at every update; nothing here turns it off
  // again.
  FUseFontFill = true;
  FFontFill = ABrush;
  UpdateTextObject();
}

void TvgTextControl::ApplyStyle() {
  // Null when the style has no element named "text" or that element is not a TvgText.
  FTextObject = dynamic_cast<TvgText*>(FindStyleResource("text"));
  UpdateTextObject();
}

void TvgTextControl::FreeStyle() { FTextObject = nullptr; }

void TvgTextControl::UpdateTextObject() {
  // Until a style is applied this does nothing; ApplyStyle calls it again, so settings made
  // earlier still reach the element.
  if (!FTextObject) return;
  // ShownText is virtual: popup and combo boxes put their chosen item here instead of Text.
  FTextObject->SetText(ShownText());
  FTextObject->Font = FFont;
  FTextObject->HorzTextAlign = FTextAlign;
  FTextObject->VertTextAlign = FVertTextAlign;
  FTextObject->WordWrap = FWordWrap;
  FTextObject->AutoTranslate = FAutoTranslate;
  if (FUseFontFill) FTextObject->Fill = FFontFill;
  FTextObject->Repaint();
}

// ---------------------------------------------------------------------------------------------
// TvgButton

void TvgButton::SetIsPressed(bool APressed) {
  if (FIsPressed == APressed) return;
  FIsPressed = APressed;
  Repaint();
}

void TvgButton::Click() {
  if (StaysPressed) SetIsPressed(!FIsPressed);
  // The result goes to the nearest enclosing popup, else to the scene; the base Click runs only
  // after both the toggle and the result are set.
  if (ModalResult != mrNone) {
    TvgObject* o = Parent();
    while (o && !dynamic_cast<TvgPopup*>(o)) o = o->Parent();
    if (auto* popup = dynamic_cast<TvgPopup*>(o)) {
      popup->ModalResult = ModalResult;
    } else if (TvgScene* scene = Scene()) {
      scene->SetModalResult(ModalResult);
    }
  }
  TvgTextControl::Click();
}

void TvgButton::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgTextControl::KeyDown(AKey, AKeyChar, AShift);
  // The base handler sees the key first; Return and Space are then consumed and click the button.
  if (AKey == vgKeyReturn || AKey == vgKeySpace) {
    AKey = 0;
    AKeyChar = 0;
    Click();
  }
}

// ---------------------------------------------------------------------------------------------
// TvgBitmapStateButton

TvgButtonState TvgBitmapStateButton::State() const {
  // Held but dragged off the button, it shows normal: pressing shows down only while the pointer
  // is over it.
  if (IsPressed() || (IsPressing() && IsMouseOver())) return vgStateDown;
  if (IsMouseOver()) return vgStateHot;
  return vgStateNormal;
}

const TvgBitmap& TvgBitmapStateButton::CurrentBitmap() const {
  switch (State()) {
    case vgStateDown:
      if (!BitmapDown.IsEmpty()) return BitmapDown;
      break;
    case vgStateHot:
      if (!BitmapHot.IsEmpty()) return BitmapHot;
      break;
    case vgStateNormal: break;
  }
  return Bitmap;
}

void TvgBitmapStateButton::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  const TvgBitmap& b = CurrentBitmap();
  if (b.IsEmpty()) return;
  // The whole picture is scaled into ARect.
  ACanvas.DrawBitmap(b, {0, 0, static_cast<float>(b.Width()), static_cast<float>(b.Height())}, ARect, AOpacity);
}

// The timer and the press flag are not copied, so a copy starts with no repeat running.
TvgBitmapStateButton::TvgBitmapStateButton(const TvgBitmapStateButton& AOther)
    : TvgButton(AOther),
      RepeatClick(AOther.RepeatClick),
      RepeatDelay(AOther.RepeatDelay),
      RepeatInterval(AOther.RepeatInterval),
      Bitmap(AOther.Bitmap),
      BitmapHot(AOther.BitmapHot),
      BitmapDown(AOther.BitmapDown) {}

// The timer callback captures this, so the timer is stopped before the button goes.
TvgBitmapStateButton::~TvgBitmapStateButton() { StopRepeat(); }

void TvgBitmapStateButton::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgButton::MouseDown(AButton, AShift, AX, AY);
  // Without RepeatClick the click comes from the release, through the base handlers.
  if (AButton != mbLeft || !RepeatClick) return;
  FClickedOnPress = true;
  StartRepeat(RepeatDelay);
  // Last: the handler may take the button away.
  Click();
}

void TvgBitmapStateButton::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  if (AButton == mbLeft) {
    StopRepeat();
    // Forget the pending press, so the release shows the button up again without a click.
    if (FClickedOnPress) TvgVisualObject::CancelMode();
    FClickedOnPress = false;
  }
  TvgButton::MouseUp(AButton, AShift, AX, AY);
}

void TvgBitmapStateButton::CancelMode() {
  StopRepeat();
  FClickedOnPress = false;
  TvgButton::CancelMode();
}

void TvgBitmapStateButton::StartRepeat(uint32_t AInterval) {
  StopRepeat();
  // The interval is at least 1 ms. The first tick, after RepeatDelay, restarts the timer at
  // RepeatInterval and later ticks keep it: 500, then every 100 with the defaults; if the two are
  // equal it is never restarted.
  FRepeatTimer = vcl::WidgetSet().StartTimer(std::max<uint32_t>(AInterval, 1), [this, AInterval] {
    // After the first wait the repeats come faster.
    if (AInterval != RepeatInterval) StartRepeat(RepeatInterval);
    RepeatTick();
  });
}

void TvgBitmapStateButton::StopRepeat() {
  // Zero means no timer runs.
  if (FRepeatTimer) vcl::WidgetSet().StopTimer(FRepeatTimer);
  FRepeatTimer = 0;
}

void TvgBitmapStateButton::RepeatTick() {
  // Held means the scene still routes the pointer here: a release, a lost capture, the button
  // hidden or disabled all end the capture.
  TvgScene* scene = Scene();
  if (!scene || scene->Captured() != this || !IsPressing() || !AbsoluteEnabled() || !AbsoluteVisible()) {
    // The scene forgot the press without telling the button: it ends here.
    CancelMode();
    return;
  }
  // Off the button the tick skips the click but the timer keeps running, so clicks resume when the
  // pointer returns.
  if (IsMouseOver()) Click();
}

// ---------------------------------------------------------------------------------------------
// TvgPopupBox

TvgPopupBox::TvgPopupBox() { SetTextAlign(vgTextAlignNear); }

TvgPopupBox::TvgPopupBox(const TvgPopupBox& AOther)
    : TvgTextControl(AOther), OnChange(AOther.OnChange), ItemHeight(AOther.ItemHeight), FItems(AOther.FItems),
      FItemIndex(AOther.FItemIndex) {}

TvgPopupBox::~TvgPopupBox() = default;

// The index survives when still in range, without OnChange; an open list is not rebuilt until the
// next DoPopup.
void TvgPopupBox::SetItems(std::vector<std::string> AItems) {
  FItems = std::move(AItems);
  if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
  UpdateTextObject();
}

// An open list does not show the new item until DoPopup rebuilds it.
void TvgPopupBox::AddItem(const std::string& AItem) { FItems.push_back(AItem); }

void TvgPopupBox::Clear() {
  if (FPopup) FPopup->SetIsOpen(false);
  FItems.clear();
  FItemIndex = -1;
  UpdateTextObject();
}

void TvgPopupBox::SetItemIndex(int AIndex) {
  if (AIndex < -1 || AIndex >= static_cast<int>(FItems.size()) || AIndex == FItemIndex) return;
  FItemIndex = AIndex;
  UpdateTextObject();
  if (OnChange) OnChange(this);
}

std::string TvgPopupBox::ShownText() const {
  return FItemIndex >= 0 && FItemIndex < static_cast<int>(FItems.size()) ? FItems[static_cast<size_t>(FItemIndex)]
                                                                          : std::string();
}

bool TvgPopupBox::IsOpen() const { return FPopup && FPopup->IsOpen(); }

// Rebuilds the list at each opening: one styled frame holding one row control per item, so the
// work grows with the item count.
void TvgPopupBox::DoPopup() {
  if (FItems.empty()) return;
  if (!FPopup) {
    FPopup = Add<TvgPopup>();
    FPopup->Placement = vgPlacementBottom;
    FPopup->PlacementTarget = this;
  }
  // Closed first, so the old rows are deleted only while the popup is not shown.
  FPopup->SetIsOpen(false);
  FPopup->DeleteChildren();
  auto* frame = FPopup->Add<TvgControl>();
  frame->SetResource("popupliststyle");
  frame->SetAlign(vaClient);
  frame->HitTest = false;
  frame->CanFocus = false;
  frame->SetMargins({1, 1, 1, 1});
  for (size_t i = 0; i < FItems.size(); ++i) {
    auto* row = frame->Add<TvgPopupBoxItem>();
    row->SetBounds(0, static_cast<float>(i) * ItemHeight, Width(), ItemHeight);
    row->SetAlign(vaTop);
    row->SetFont(Font());
    row->SetText(FItems[i]);
    // The row's Tag carries its index to TvgPopupBoxItem::Click.
    row->Tag = static_cast<int>(i);
    row->Selected = static_cast<int>(i) == FItemIndex;
  }
  // Two pixels for the frame's one-pixel margins: 4 items at 19 make a popup 78 tall.
  FPopup->SetSize(Width(), ItemHeight * static_cast<float>(FItems.size()) + 2);
  FPopup->Popup();
}

void TvgPopupBox::Click() {
  TvgTextControl::Click();
  if (IsOpen())
    FPopup->SetIsOpen(false);
  else
    DoPopup();
}

void TvgPopupBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  // The handler sees the key first and can swallow it by zeroing it.
  TvgTextControl::KeyDown(AKey, AKeyChar, AShift);
  int count = static_cast<int>(FItems.size());
  switch (AKey) {
    case vgKeyUp:
    case vgKeyLeft:
      // From -1, Up gives max(-2, 0) = 0; both arrow keys are consumed even with no items.
      if (count > 0) SetItemIndex(std::max(FItemIndex - 1, 0));
      AKey = 0;
      break;
    case vgKeyDown:
    case vgKeyRight:
      if (count > 0) SetItemIndex(std::min(FItemIndex + 1, count - 1));
      AKey = 0;
      break;
    case vgKeyReturn:
    case vgKeySpace:
      // Return and Space rebuild and reopen the list even when it is already open.
      DoPopup();
      AKey = 0;
      break;
    default: break;
  }
}

void TvgPopupBoxItem::Click() {
  TvgTextControl::Click();
  TvgObject* o = Parent();
  while (o && !dynamic_cast<TvgPopupBox*>(o)) o = o->Parent();
  auto* box = dynamic_cast<TvgPopupBox*>(o);
  if (!box) return;
  int index = Tag;
  // Closing destroys the popup's scene, not its rows; the box may rebuild them later, so
  // nothing of this row is touched after the index is set.
  if (box->Popup()) box->Popup()->SetIsOpen(false);
  box->SetItemIndex(index);
}

void TvgPopupBoxItem::MouseEnter() {
  TvgTextControl::MouseEnter();
  UpdateSelection();
}

void TvgPopupBoxItem::MouseLeave() {
  TvgTextControl::MouseLeave();
  UpdateSelection();
}

void TvgPopupBoxItem::ApplyStyle() {
  TvgTextControl::ApplyStyle();
  FSelection = dynamic_cast<TvgVisualObject*>(FindStyleResource("selection"));
  UpdateSelection();
}

void TvgPopupBoxItem::FreeStyle() {
  TvgTextControl::FreeStyle();
  FSelection = nullptr;
}

void TvgPopupBoxItem::UpdateSelection() {
  // The selection element shows for the hovered row and for the box's current item.
  if (FSelection) FSelection->SetVisible(IsMouseOver() || Selected);
}

}  // namespace vg
