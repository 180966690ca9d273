#pragma once
// Styled controls. A control takes its look from a style template (its Resource, or the
// default of its class) cloned into itself, finds its parts in the copy by element name and
// keeps its own state (text, pressed, hot, index). New controls (track bar, expander, scroll
// and list boxes, text box, menu box) derive from TvgControl or TvgTextControl the same way.
#include <string>
#include <vector>

#include "platform/vg/vgObject.h"
#include "platform/vg/vgShapes.h"

namespace vg {

class TvgPopup;

class TvgControl : public TvgVisualObject {
  VG_CLASS(TvgControl, TvgVisualObject)
  TvgControl() { CanFocus = true; }

  // The style template's name; empty for the class's default.
  const std::string& Resource() const { return FResource; }
  void SetResource(const std::string& AResource);
  // A part of the applied style by element name (null before the style is applied).
  TvgObject* FindStyleResource(const std::string& AStyleName) const;
  // The root of the applied style.
  TvgVisualObject* ResourceLink() const override { return FResourceLink; }

  // The left button went down on the control and has not come up yet.
  bool IsPressing() const { return FPressing; }

  void StyleLookup(bool AForce) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void CancelMode() override;

 protected:
  TvgControl(const TvgControl& AOther);
  virtual std::string DefaultStyleName() const { return "controlstyle"; }
  // The style was cloned in: find its parts. FreeStyle forgets them before it goes.
  virtual void ApplyStyle() {}
  virtual void FreeStyle() {}

 private:
  std::string FResource;
  TvgVisualObject* FResourceLink = nullptr;
  bool FNeedStyle = true;
  bool FPressing = false;
};

class TvgTextControl : public TvgControl {
  VG_CLASS(TvgTextControl, TvgControl)
  TvgTextControl() = default;

  const std::string& Text() const { return FText; }
  virtual void SetText(const std::string& AText);
  const TvgFont& Font() const { return FFont; }
  void SetFont(const TvgFont& AFont);
  TvgTextAlign TextAlign() const { return FTextAlign; }
  void SetTextAlign(TvgTextAlign AAlign);
  TvgTextAlign VertTextAlign() const { return FVertTextAlign; }
  void SetVertTextAlign(TvgTextAlign AAlign);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool AWordWrap);
  // Shown in the active language (the default), or as it stands.
  bool AutoTranslate() const { return FAutoTranslate; }
  void SetAutoTranslate(bool AAutoTranslate);
  // The colour of the text; without it the style's colour stays.
  void SetFontFill(const TvgBrush& ABrush);

  // The style's "text" element, when the style has one.
  TvgText* TextObject() const { return FTextObject; }

 protected:
  TvgTextControl(const TvgTextControl& AOther);
  std::string DefaultStyleName() const override { return "textcontrolstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;
  // Copies the text and its settings into the style's text element.
  virtual void UpdateTextObject();
  // The text the element shows (a popup box shows its item instead of Text).
  virtual std::string ShownText() const { return FText; }

  TvgText* FTextObject = nullptr;

 private:
  std::string FText;
  TvgFont FFont;
  TvgTextAlign FTextAlign = vgTextAlignCenter;
  TvgTextAlign FVertTextAlign = vgTextAlignCenter;
  bool FWordWrap = false;
  bool FAutoTranslate = true;
  bool FUseFontFill = false;
  TvgBrush FFontFill;
};

// A text that takes no input, so the window can be dragged by it.
class TvgLabel : public TvgTextControl {
  VG_CLASS(TvgLabel, TvgTextControl)
  TvgLabel() {
    HitTest = false;
    CanFocus = false;
    SetTextAlign(vgTextAlignNear);
  }

 protected:
  std::string DefaultStyleName() const override { return "labelstyle"; }
};

class TvgButton : public TvgTextControl {
  VG_CLASS(TvgButton, TvgTextControl)
  TvgButton() = default;

  // Given to the popup (or scene) the button sits in when it is clicked.
  int ModalResult = mrNone;
  // A click toggles IsPressed, and the button shows pressed while it is.
  bool StaysPressed = false;
  bool IsPressed() const { return FIsPressed; }
  void SetIsPressed(bool APressed);

  void Click() override;
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;

 protected:
  std::string DefaultStyleName() const override { return "buttonstyle"; }

 private:
  bool FIsPressed = false;
};

enum TvgButtonState { vgStateNormal, vgStateHot, vgStateDown };

// A button drawn from three pictures: normal, hot (hovered) and pressed.
class TvgBitmapStateButton : public TvgButton {
  VG_CLASS(TvgBitmapStateButton, TvgButton)
  TvgBitmapStateButton() = default;
  ~TvgBitmapStateButton() override;

  // The click comes on the press and repeats while the button is held: first after
  // RepeatDelay, then every RepeatInterval milliseconds, as long as the pointer stays on the
  // button (it pauses while the pointer is off it). The release adds no click of its own.
  bool RepeatClick = false;
  uint32_t RepeatDelay = 500;
  uint32_t RepeatInterval = 100;

  TvgBitmap Bitmap;
  TvgBitmap BitmapHot;
  TvgBitmap BitmapDown;
  // The state shown now. A missing picture falls back to the normal one when drawn.
  TvgButtonState State() const;
  const TvgBitmap& CurrentBitmap() const;

  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void CancelMode() override;

 protected:
  TvgBitmapStateButton(const TvgBitmapStateButton& AOther);
  std::string DefaultStyleName() const override { return "bitmapstatebuttonstyle"; }

 private:
  void StartRepeat(uint32_t AInterval);
  void StopRepeat();
  void RepeatTick();
  uintptr_t FRepeatTimer = 0;
  // The press already clicked: the release that ends it does not click again.
  bool FClickedOnPress = false;
};

class TvgPopupBox : public TvgTextControl {
  VG_CLASS(TvgPopupBox, TvgTextControl)
  TvgPopupBox();
  ~TvgPopupBox() override;

  const std::vector<std::string>& Items() const { return FItems; }
  void SetItems(std::vector<std::string> AItems);
  void AddItem(const std::string& AItem);
  // Empties the list; the index becomes -1 without a change event.
  void Clear();
  int ItemIndex() const { return FItemIndex; }
  // -1..Count-1; anything else is ignored. A new index fires OnChange.
  void SetItemIndex(int AIndex);
  TvgNotifyEvent OnChange;

  // Opens the list below the box.
  void DoPopup();
  bool IsOpen() const;
  TvgPopup* Popup() const { return FPopup; }
  float ItemHeight = 19;

  void Click() override;
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;

 protected:
  TvgPopupBox(const TvgPopupBox& AOther);
  std::string DefaultStyleName() const override { return "popupboxstyle"; }
  std::string ShownText() const override;

 private:
  std::vector<std::string> FItems;
  int FItemIndex = -1;
  TvgPopup* FPopup = nullptr;
};

// One row of a popup box's list.
class TvgPopupBoxItem : public TvgTextControl {
  VG_CLASS(TvgPopupBoxItem, TvgTextControl)
  TvgPopupBoxItem() {
    CanFocus = false;
    SetTextAlign(vgTextAlignNear);
    SetAutoTranslate(false);
  }
  bool Selected = false;
  void Click() override;
  void MouseEnter() override;
  void MouseLeave() override;

 protected:
  std::string DefaultStyleName() const override { return "popupboxitemstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  void UpdateSelection();
  TvgVisualObject* FSelection = nullptr;
};

// A frame with a caption; empty parts of it drag the window like the background.
class TvgGroupBox : public TvgTextControl {
  VG_CLASS(TvgGroupBox, TvgTextControl)
  TvgGroupBox() {
    HitTest = false;
    CanFocus = false;
    SetTextAlign(vgTextAlignNear);
  }

 protected:
  std::string DefaultStyleName() const override { return "groupboxstyle"; }
};

}  // namespace vg
