/*
 * Implements a scroll bar, a scroll box built on two of them, and a list box built on the scroll
 * box. A scroll bar keeps a value in 0..Max-PageSize, places its style's thumb from that value,
 * and reports changes through OnChange. A scroll box owns a content object and two bars, all found
 * by name among its children. Its offset moves the content, and each realign recomputes the
 * content size, the viewport and the bars. UpdateBars wires each bar's OnChange back to SetOffset,
 * and SetOffset calls UpdateBars in turn. A list box lays one TvgListBoxItem row per string into
 * the content, and a clicked row hands its index back to the list.
 */
#include "platform/vg/vgScrollBox.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgScene.h"

namespace vg {

namespace {
// Names of the box's own parts; Part looks them up, so a copied box finds its parts among its
// copied children.
constexpr char kScrollContent[] = "ScrollContent";
constexpr char kVScroll[] = "VScrollBar";
constexpr char kHScroll[] = "HScrollBar";
// Floor on the thumb's length, so a long content still leaves a thumb that can be grabbed.
constexpr float kMinThumb = 12;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TvgScrollBar

TvgScrollBar::TvgScrollBar(const TvgScrollBar& AOther)
    : TvgControl(AOther),
      Orientation(AOther.Orientation),
      OnChange(AOther.OnChange),
      FMax(AOther.FMax),
      FPageSize(AOther.FPageSize),
      FValue(AOther.FValue) {}

// Negative maxima become 0 and the page is kept within 0..Max. The current value is then clamped
// again, which may fire OnChange. Example: Max 100 and PageSize 40 allow values 0..60, so a value
// of 80 becomes 60.
void TvgScrollBar::SetRange(float AMax, float APageSize) {
  FMax = std::max(AMax, 0.0f);
  FPageSize = std::clamp(APageSize, 0.0f, FMax);
  // SetValue only moves the thumb when the value changes, so the thumb is placed again below for
  // the new range.
  SetValue(FValue);
  PlaceThumb();
  Repaint();
}

void TvgScrollBar::SetValue(float AValue) {
  // The upper bound is never negative, so a page larger than Max pins the value at 0.
  AValue = std::clamp(AValue, 0.0f, std::max(FMax - FPageSize, 0.0f));
  // An unchanged value neither repaints nor fires OnChange; UpdateBars and SetOffset rely on this
  // to stop their round trip.
  if (AValue == FValue) return;
  FValue = AValue;
  PlaceThumb();
  Repaint();
  if (OnChange) OnChange(this);
}

void TvgScrollBar::ApplyStyle() {
  TvgControl::ApplyStyle();
  // The style's thumb parts are looked up only after the base class has applied the style, then
  // placed for the current value.
  FThumb = dynamic_cast<TvgVisualObject*>(FindStyleResource("thumb"));
  FThumbPressed = dynamic_cast<TvgVisualObject*>(FindStyleResource("thumbpressed"));
  PlaceThumb();
}

void TvgScrollBar::FreeStyle() {
  // Cleared first, so a later PlaceThumb finds no thumb rather than one from a style that is gone.
  FThumb = FThumbPressed = nullptr;
  TvgControl::FreeStyle();
}

void TvgScrollBar::Realign() {
  TvgControl::Realign();
  PlaceThumb();
}

void TvgScrollBar::PlaceThumb() {
  // The style's root covers the bar, so its coordinates are the bar's.
  const TvgRect thumb = ThumbRect();
  // Each thumb part is shrunk by its own padding, and its size never goes below zero.
  for (TvgVisualObject* part : {FThumb, FThumbPressed}) {
    if (!part) continue;
    const TvgBounds& p = part->Padding();
    part->SetBounds(thumb.Left + p.Left, thumb.Top + p.Top, std::max(thumb.Width() - p.Left - p.Right, 0.0f),
                    std::max(thumb.Height() - p.Top - p.Bottom, 0.0f));
  }
  // Without a pressed thumb in the style, the plain thumb stays visible while dragging.
  if (FThumbPressed) {
    FThumbPressed->SetVisible(FDragging);
    if (FThumb) FThumb->SetVisible(!FDragging);
  }
}

void TvgScrollBar::SetDragging(bool ADragging) {
  if (FDragging == ADragging) return;
  FDragging = ADragging;
  PlaceThumb();
  Repaint();
}

// The thumb's length is proportional to PageSize/Max, at least kMinThumb and at most the track.
// Its start maps 0..Max-PageSize onto the free track. Example: track 200, Max 1000, PageSize 200
// gives length 40; value 400 of 800 gives start 160*0.5 = 80, so the thumb spans 80..120.
TvgRect TvgScrollBar::ThumbRect() const {
  const float track = TrackLength();
  // Nothing to scroll (no length, or the page shows it all), so the thumb fills the track.
  if (FMax <= 0 || FPageSize >= FMax) return Orientation == vgVertical ? TvgRect{0, 0, Width(), track} : TvgRect{0, 0, track, Height()};
  const float length = std::min(track, std::max(track * FPageSize / FMax, kMinThumb));
  const float start = (track - length) * FValue / (FMax - FPageSize);
  return Orientation == vgVertical ? TvgRect{0, start, Width(), start + length} : TvgRect{start, 0, start + length, Height()};
}

void TvgScrollBar::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  // Only the coordinate along the bar matters.
  const float at = Orientation == vgVertical ? AY : AX;
  const TvgRect thumb = ThumbRect();
  const float thumbStart = Orientation == vgVertical ? thumb.Top : thumb.Left;
  const float thumbEnd = Orientation == vgVertical ? thumb.Bottom : thumb.Right;
  // The test is half-open, so a press exactly at the thumb's end pages instead of dragging.
  if (at >= thumbStart && at < thumbEnd) {
    // The drag works from the press point and the value at the press, not from step to step, so
    // rounding does not build up.
    FDragStart = at;
    FDragValue = FValue;
    SetDragging(true);
  } else {
    // A press on the track pages toward it.
    SetValue(at < thumbStart ? FValue - FPageSize : FValue + FPageSize);
  }
}

// One pixel of drag is worth (Max-PageSize)/room units. Example: room 160 and a range of 800 give
// 5 units a pixel. A thumb that fills the track has no room, and the guard avoids dividing by
// zero.
void TvgScrollBar::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseMove(AShift, AX, AY);
  if (!FDragging) return;
  const TvgRect thumb = ThumbRect();
  const float length = Orientation == vgVertical ? thumb.Height() : thumb.Width();
  const float room = TrackLength() - length;
  if (room <= 0) return;
  const float at = Orientation == vgVertical ? AY : AX;
  SetValue(FDragValue + (at - FDragStart) * (FMax - FPageSize) / room);
}

void TvgScrollBar::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  // The drag ends before the base class sees the release.
  if (AButton == mbLeft) SetDragging(false);
  TvgControl::MouseUp(AButton, AShift, AX, AY);
}

// Ends a drag that was interrupted without a button release.
void TvgScrollBar::CancelMode() {
  SetDragging(false);
  TvgControl::CancelMode();
}

// ---------------------------------------------------------------------------------------------
// TvgScrollBox

TvgScrollBox::TvgScrollBox() {
  // Content outside the viewport is clipped. The content object does not take hits itself, and the
  // bars stay hidden until UpdateBars finds overflow.
  ClipChildren = true;
  auto* content = Add<TvgVisualObject>();
  content->Name = kScrollContent;
  content->HitTest = false;
  for (auto [name, orientation] : {std::pair{kVScroll, vgVertical}, std::pair{kHScroll, vgHorizontal}}) {
    auto* bar = Add<TvgScrollBar>();
    bar->Name = name;
    bar->Orientation = orientation;
    bar->SetVisible(false);
  }
}

TvgScrollBox::TvgScrollBox(const TvgScrollBox& AOther)
    : TvgControl(AOther),
      ScrollBarSize(AOther.ScrollBarSize),
      LineSize(AOther.LineSize),
      OnScroll(AOther.OnScroll),
      FOffset(AOther.FOffset),
      FFixedContent(AOther.FFixedContent) {}

// Style elements are skipped, so a style part with the same name is never taken for one of the
// box's own parts. The result is null when no part matches, and every caller checks for that.
TvgVisualObject* TvgScrollBox::Part(const char* AName) const {
  // Found by name: a copy gets its parts from the clone of the children, not from us.
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (Child(i)->Name == AName && !Child(i)->IsStyleElement()) return Child(i)->AsVisual();
  return nullptr;
}

TvgVisualObject* TvgScrollBox::Content() const { return Part(kScrollContent); }
// Null as well when the named child is not a scroll bar.
TvgScrollBar* TvgScrollBox::VScrollBar() const { return dynamic_cast<TvgScrollBar*>(Part(kVScroll)); }
TvgScrollBar* TvgScrollBox::HScrollBar() const { return dynamic_cast<TvgScrollBar*>(Part(kHScroll)); }

// A negative size on either axis goes back to measuring that axis. Example: SetContentSize(-1,
// 500) measures the width and fixes the height at 500.
void TvgScrollBox::SetContentSize(float AWidth, float AHeight) {
  FFixedContent = {AWidth, AHeight};
  NeedRealign();
}

// Only visible children count, measured from the content's origin, so anything left of or above it
// adds no size.
TvgSize TvgScrollBox::ContentSize() const {
  TvgSize size{0, 0};
  if (TvgVisualObject* content = Content())
    for (size_t i = 0; i < content->ChildrenCount(); ++i)
      if (TvgVisualObject* v = content->Child(i)->AsVisual(); v && v->Visible()) {
        size.Width = std::max(size.Width, v->BoundsRect().Right);
        size.Height = std::max(size.Height, v->BoundsRect().Bottom);
      }
  if (FFixedContent.Width >= 0) size.Width = FFixedContent.Width;
  if (FFixedContent.Height >= 0) size.Height = FFixedContent.Height;
  return size;
}

// Whether each bar shows is decided in two steps, because the horizontal bar can make the vertical
// one needed. Example: a 100x100 box with 16-wide bars and content 120x90 needs no vertical bar at
// first. The horizontal bar is needed (120 > 100), and then 90 > 84 needs the vertical one, so the
// view is 84x84.
TvgSize TvgScrollBox::ViewportSize() const {
  const TvgSize c = ContentSize();
  bool vertical = c.Height > Height();
  const bool horizontal = c.Width > Width() - (vertical ? ScrollBarSize : 0);
  // The horizontal bar takes height the content may then miss.
  if (horizontal && !vertical) vertical = c.Height > Height() - ScrollBarSize;
  return {std::max(Width() - (vertical ? ScrollBarSize : 0), 0.0f),
          std::max(Height() - (horizontal ? ScrollBarSize : 0), 0.0f)};
}

void TvgScrollBox::Realign() {
  TvgControl::Realign();
  // Aligned content (pages stacked at the top) takes its places first: the range follows
  // them, not where they stood before.
  if (TvgVisualObject* content = Content()) content->Realign();
  UpdateBars();
}

// Does nothing until all three parts exist.
void TvgScrollBox::UpdateBars() {
  TvgVisualObject* content = Content();
  TvgScrollBar* vbar = VScrollBar();
  TvgScrollBar* hbar = HScrollBar();
  if (!content || !vbar || !hbar) return;
  const TvgSize c = ContentSize();
  const TvgSize view = ViewportSize();
  // A bar shows exactly where ViewportSize took room for it.
  const bool vertical = view.Width < Width();
  const bool horizontal = view.Height < Height();
  // The offset is clamped again, since the content may have shrunk since it was set.
  FOffset.X = std::clamp(FOffset.X, 0.0f, std::max(c.Width - view.Width, 0.0f));
  FOffset.Y = std::clamp(FOffset.Y, 0.0f, std::max(c.Height - view.Height, 0.0f));
  // The content is never smaller than the viewport, so it always covers the visible area.
  content->SetBounds(-FOffset.X, -FOffset.Y, std::max(c.Width, view.Width), std::max(c.Height, view.Height));
  // The bars report their own moves through OnChange; the range set here is not one.
  vbar->OnChange = nullptr;
  hbar->OnChange = nullptr;
  vbar->SetVisible(vertical);
  // Each bar runs only along the viewport, so when both show they leave the corner free.
  vbar->SetBounds(Width() - ScrollBarSize, 0, ScrollBarSize, view.Height);
  vbar->SetRange(c.Height, view.Height);
  // The range is set before the value, so the value is clamped to the new range.
  vbar->SetValue(FOffset.Y);
  hbar->SetVisible(horizontal);
  hbar->SetBounds(0, Height() - ScrollBarSize, view.Width, ScrollBarSize);
  hbar->SetRange(c.Width, view.Width);
  hbar->SetValue(FOffset.X);
  // The handlers capture this box, so each bar's change calls SetOffset, which runs UpdateBars
  // again with the handlers detached.
  vbar->OnChange = [this](TvgObject* ABar) { SetOffset({FOffset.X, static_cast<TvgScrollBar*>(ABar)->Value()}); };
  hbar->OnChange = [this](TvgObject* ABar) { SetOffset({static_cast<TvgScrollBar*>(ABar)->Value(), FOffset.Y}); };
}

void TvgScrollBox::SetOffset(TvgPoint AOffset) {
  const TvgSize c = ContentSize();
  const TvgSize view = ViewportSize();
  // Clamped here as well, so an unchanged clamped offset returns early and fires no OnScroll.
  AOffset.X = std::clamp(AOffset.X, 0.0f, std::max(c.Width - view.Width, 0.0f));
  AOffset.Y = std::clamp(AOffset.Y, 0.0f, std::max(c.Height - view.Height, 0.0f));
  if (AOffset == FOffset) return;
  FOffset = AOffset;
  UpdateBars();
  Repaint();
  if (OnScroll) OnScroll(this);
}

void TvgScrollBox::ScrollInView(const TvgRect& AContentRect) {
  const TvgSize view = ViewportSize();
  TvgPoint p = FOffset;
  // The far edges are checked before the near ones, so a rect larger than the view shows from its
  // top left. Example: with a view 100 wide, rect 50..250 first sets X to 150, then Left 50 < 150
  // sets it back to 50.
  if (AContentRect.Right > p.X + view.Width) p.X = AContentRect.Right - view.Width;
  if (AContentRect.Left < p.X) p.X = AContentRect.Left;
  if (AContentRect.Bottom > p.Y + view.Height) p.Y = AContentRect.Bottom - view.Height;
  if (AContentRect.Top < p.Y) p.Y = AContentRect.Top;
  SetOffset(p);
}

void TvgScrollBox::ScrollInView(TvgVisualObject* AObject) {
  TvgVisualObject* content = Content();
  if (!AObject || !content) return;
  // Layout runs first so absolute rects are current. The content's absolute origin already
  // includes the offset, so subtracting it gives content coordinates.
  if (TvgScene* scene = Scene()) scene->Layout();
  const TvgPoint origin = content->AbsolutePosition();
  ScrollInView(AObject->AbsoluteRect().Offset(-origin.X, -origin.Y));
}

void TvgScrollBox::MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) {
  TvgControl::MouseWheel(AShift, AWheelDelta, AHandled);
  if (AHandled) return;
  // A wheel notch of 120 with LineSize 19 gives a step of -57, so a positive delta scrolls toward
  // the start, three lines a notch.
  const float step = -static_cast<float>(AWheelDelta) / 120.0f * 3 * LineSize;
  const TvgSize c = ContentSize();
  const TvgSize view = ViewportSize();
  // Shift scrolls sideways, and so does a wheel over content that only overflows sideways.
  const bool sideways = (AShift & ssShift) || (c.Height <= view.Height && c.Width > view.Width);
  const TvgPoint before = FOffset;
  SetOffset(sideways ? TvgPoint{FOffset.X + step, FOffset.Y} : TvgPoint{FOffset.X, FOffset.Y + step});
  // At the end already: the wheel goes on to whatever scrolls around us.
  AHandled = !(FOffset == before);
}

// ---------------------------------------------------------------------------------------------
// TvgListBox

TvgListBox::TvgListBox(const TvgListBox& AOther)
    : TvgScrollBox(AOther), OnChange(AOther.OnChange), ItemHeight(AOther.ItemHeight), FItems(AOther.FItems),
      FItemIndex(AOther.FItemIndex) {}

// The selection is kept when it is still in range and cleared otherwise; OnChange is not fired
// either way.
void TvgListBox::SetItems(std::vector<std::string> AItems) {
  FItems = std::move(AItems);
  if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
  Rebuild();
}

void TvgListBox::AddItem(const std::string& AItem) {
  FItems.push_back(AItem);
  Rebuild();
}

void TvgListBox::Clear() {
  FItems.clear();
  FItemIndex = -1;
  Rebuild();
}

// All rows are rebuilt each time. Every row is as wide as the box less a bar, whether or not a bar
// shows, and never narrower than 1. Row i sits at i*ItemHeight, and NeedRealign then lets the box
// measure the new content.
void TvgListBox::Rebuild() {
  TvgVisualObject* content = Content();
  if (!content) return;
  content->DeleteChildren();
  const float width = std::max(Width() - ScrollBarSize, 1.0f);
  for (size_t i = 0; i < FItems.size(); ++i) {
    auto* item = content->Add<TvgListBoxItem>();
    item->SetText(FItems[i]);
    item->SetBounds(0, static_cast<float>(i) * ItemHeight, width, ItemHeight);
    item->SetSelected(static_cast<int>(i) == FItemIndex);
  }
  NeedRealign();
}

// Row index and child index are the same, since Rebuild fills the content with rows only, in
// order.
TvgListBoxItem* TvgListBox::Item(int AIndex) const {
  TvgVisualObject* content = Content();
  if (!content || AIndex < 0) return nullptr;
  return dynamic_cast<TvgListBoxItem*>(content->Child(static_cast<size_t>(AIndex)));
}

void TvgListBox::SetItemIndex(int AIndex) {
  // Out-of-range and unchanged indices are ignored. An index of -1 clears the selection and still
  // fires OnChange.
  if (AIndex < -1 || AIndex >= static_cast<int>(FItems.size()) || AIndex == FItemIndex) return;
  if (TvgListBoxItem* old = Item(FItemIndex)) old->SetSelected(false);
  FItemIndex = AIndex;
  if (TvgListBoxItem* now = Item(FItemIndex)) {
    now->SetSelected(true);
    // Rows are as wide as the view: only the vertical place matters.
    const float top = static_cast<float>(FItemIndex) * ItemHeight;
    // A zero-width rect at the current X, so only the vertical offset can change.
    ScrollInView(TvgRect{Offset().X, top, Offset().X, top + ItemHeight});
  }
  if (OnChange) OnChange(this);
}

void TvgListBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgScrollBox::KeyDown(AKey, AKeyChar, AShift);
  if (FItems.empty()) return;
  const int last = static_cast<int>(FItems.size()) - 1;
  // A page is the number of whole rows in view less one, and at least 1. Example: a view 190 high
  // with rows of 19 holds 10 rows, so a page is 9.
  const int page = std::max(static_cast<int>(ViewportSize().Height / ItemHeight) - 1, 1);
  int index = FItemIndex;
  // With no selection (-1), Up and Down both land on row 0, and PageDown counts from row 0.
  switch (AKey) {
    case vgKeyUp: index = std::max(FItemIndex - 1, 0); break;
    case vgKeyDown: index = std::min(FItemIndex + 1, last); break;
    case vgKeyHome: index = 0; break;
    case vgKeyEnd: index = last; break;
    case vgKeyPageUp: index = std::max(FItemIndex - page, 0); break;
    case vgKeyPageDown: index = std::min(std::max(FItemIndex, 0) + page, last); break;
    default: return;
  }
  // The key is zeroed to mark it as used; keys not handled return above with AKey untouched.
  AKey = 0;
  SetItemIndex(index);
}

// ---------------------------------------------------------------------------------------------
// TvgListBoxItem

TvgListBox* TvgListBoxItem::ListBox() const {
  // A row's parent is the content, and the content's parent is the list.
  TvgObject* content = Parent();
  return content ? dynamic_cast<TvgListBox*>(content->Parent()) : nullptr;
}

// The style's selection element follows the flag when it exists; without one, only a repaint
// happens.
void TvgListBoxItem::SetSelected(bool ASelected) {
  if (FSelected == ASelected) return;
  FSelected = ASelected;
  if (FSelection) FSelection->SetVisible(FSelected);
  Repaint();
}

void TvgListBoxItem::ApplyStyle() {
  TvgTextControl::ApplyStyle();
  // The style may be applied after SetSelected, so the selection element is brought in line here.
  FSelection = dynamic_cast<TvgVisualObject*>(FindStyleResource("selection"));
  if (FSelection) FSelection->SetVisible(FSelected);
}

void TvgListBoxItem::FreeStyle() {
  FSelection = nullptr;
  TvgTextControl::FreeStyle();
}

void TvgListBoxItem::Click() {
  TvgTextControl::Click();
  if (TvgListBox* list = ListBox()) {
    // The list answers the keys from here on.
    if (list->CanFocus) list->SetFocus();
    // The row's index in the content is its index in the list.
    list->SetItemIndex(static_cast<int>(Parent()->IndexOf(this)));
  }
}

void TvgListBoxItem::DblClick() {
  TvgTextControl::DblClick();
  // A double-click on a row is passed on as a double-click on the list.
  if (TvgListBox* list = ListBox()) list->DblClick();
}

}  // namespace vg
