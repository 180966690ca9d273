#pragma once
// Scrolling: a scroll bar, a scroll box that shows a part of a larger content under an
// offset with bars for what does not fit, and a list box of text rows on it.
#include <string>
#include <vector>

#include "platform/vg/vgControls.h"

namespace vg {

enum TvgOrientation { vgHorizontal, vgVertical };

// A track with a thumb: the thumb drags the value, a press on the track pages toward it.
// Both are drawn by the style: its "track" covers the bar, its "thumb" is moved to the
// thumb's place (less the element's padding), and a "thumbpressed", when the style has one,
// shows there instead while the thumb is dragged.
class TvgScrollBar : public TvgControl {
  VG_CLASS(TvgScrollBar, TvgControl)
  TvgScrollBar() { CanFocus = false; }

  TvgOrientation Orientation = vgVertical;
  // Max is the length of the whole, PageSize of the part shown; Value runs 0..Max-PageSize.
  float Max() const { return FMax; }
  float PageSize() const { return FPageSize; }
  void SetRange(float AMax, float APageSize);
  float Value() const { return FValue; }
  void SetValue(float AValue);
  TvgNotifyEvent OnChange;

  // The thumb, in local coordinates.
  TvgRect ThumbRect() const;

  void Realign() override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseMove(TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void CancelMode() override;

 protected:
  TvgScrollBar(const TvgScrollBar& AOther);
  std::string DefaultStyleName() const override { return "scrollbarstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  float TrackLength() const { return Orientation == vgVertical ? Height() : Width(); }
  // Puts the style's thumb where the thumb is now and shows the pressed one while dragging.
  void PlaceThumb();
  void SetDragging(bool ADragging);
  TvgVisualObject* FThumb = nullptr;
  TvgVisualObject* FThumbPressed = nullptr;
  float FMax = 0;
  float FPageSize = 0;
  float FValue = 0;
  bool FDragging = false;
  float FDragStart = 0;
  float FDragValue = 0;
};

// Children added to Content() scroll; the box shows them from Offset on, clipped, with a bar
// on each side whose extent does not fit.
class TvgScrollBox : public TvgControl {
  VG_CLASS(TvgScrollBox, TvgControl)
  TvgScrollBox();

  // Holds what scrolls. Its size is the content's: the furthest right and bottom edges of its
  // children, unless SetContentSize fixed one.
  TvgVisualObject* Content() const;
  TvgSize ContentSize() const;
  void SetContentSize(float AWidth, float AHeight);
  // The part of the box that shows content (the box less the bars shown).
  TvgSize ViewportSize() const;

  TvgPoint Offset() const { return FOffset; }
  // Clamped to what the content allows.
  void SetOffset(TvgPoint AOffset);
  // Scrolls as little as needed to show ARect (content coordinates), its top left first.
  void ScrollInView(const TvgRect& AContentRect);
  void ScrollInView(TvgVisualObject* AObject);
  TvgScrollBar* VScrollBar() const;
  TvgScrollBar* HScrollBar() const;
  float ScrollBarSize = 16;
  // Distance of one wheel line.
  float LineSize = 19;
  TvgNotifyEvent OnScroll;

  void Realign() override;
  void MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) override;

 protected:
  TvgScrollBox(const TvgScrollBox& AOther);
  std::string DefaultStyleName() const override { return "scrollboxstyle"; }

 private:
  TvgVisualObject* Part(const char* AName) const;
  void UpdateBars();
  TvgPoint FOffset;
  TvgSize FFixedContent{-1, -1};
};

// Rows of text, one selected at a time; the keyboard moves the selection and keeps it shown.
class TvgListBox : public TvgScrollBox {
  VG_CLASS(TvgListBox, TvgScrollBox)
  TvgListBox() = default;

  const std::vector<std::string>& Items() const { return FItems; }
  void SetItems(std::vector<std::string> AItems);
  void AddItem(const std::string& AItem);
  void Clear();
  size_t Count() const { return FItems.size(); }
  int ItemIndex() const { return FItemIndex; }
  // -1..Count-1, anything else is ignored; a new index fires OnChange and is scrolled into view.
  void SetItemIndex(int AIndex);
  TvgNotifyEvent OnChange;
  float ItemHeight = 19;
  // The row of an item (null out of range).
  class TvgListBoxItem* Item(int AIndex) const;

  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;

 protected:
  TvgListBox(const TvgListBox& AOther);
  std::string DefaultStyleName() const override { return "listboxstyle"; }

 private:
  friend class TvgListBoxItem;
  void Rebuild();
  std::vector<std::string> FItems;
  int FItemIndex = -1;
};

class TvgListBoxItem : public TvgTextControl {
  VG_CLASS(TvgListBoxItem, TvgTextControl)
  TvgListBoxItem() {
    CanFocus = false;
    SetTextAlign(vgTextAlignNear);
    SetAutoTranslate(false);
  }
  bool Selected() const { return FSelected; }
  void SetSelected(bool ASelected);
  void Click() override;
  void DblClick() override;

 protected:
  std::string DefaultStyleName() const override { return "listboxitemstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  TvgListBox* ListBox() const;
  TvgVisualObject* FSelection = nullptr;
  bool FSelected = false;
};

// Virtual-key codes a list box answers besides the arrows.
inline constexpr uint16_t vgKeyPageUp = 0x21;
inline constexpr uint16_t vgKeyPageDown = 0x22;
inline constexpr uint16_t vgKeyEnd = 0x23;
inline constexpr uint16_t vgKeyHome = 0x24;

}  // namespace vg
