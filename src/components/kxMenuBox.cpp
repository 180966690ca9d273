// The rows of a menu popup and the box that lays them out and takes the pointer and the keys;
// the menu, its items and their popups are in kxMenuEx.cpp.
#include <algorithm>
#include <cwctype>

#include "components/kxMenuEx.h"
#include "platform/os/Text.h"
#include "platform/vg/vgScene.h"

namespace kovra {

using namespace vg;

namespace {

// The first character of a UTF-8 text.
char32_t FirstChar(const std::string& AText) {
  if (AText.empty()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(AText.data());
  const size_t n = AText.size();
  if (s[0] < 0x80) return s[0];
  // Length from the lead byte: 0xF0 and above means four bytes, 0xE0 and above three, anything
  // else two. Continuation bytes are not checked, and a text cut short gives the bits read so far.
  // For "é" (C3 A9): extra is 1, c = C3 & 1F = 3, then (3 << 6) | 29 = E9.
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : 1;
  char32_t c = s[0] & (0x3F >> extra);
  for (int i = 1; i <= extra && static_cast<size_t>(i) < n; ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

// Both the typed key and the row's first letter go through this, so typing 'O' matches a row
// starting with 'o'.
char32_t FoldCase(char32_t C) { return static_cast<char32_t>(std::towlower(static_cast<wint_t>(C))); }

bool BitmapShowable(const TvgBitmap& ABitmap) {
  // Needs more than one pixel, so 0x0 and 1x1 pictures count as nothing to show; the product is
  // taken in 64 bits so large sides cannot overflow an int.
  return static_cast<int64_t>(ABitmap.Width()) * ABitmap.Height() > 1;
}

void SetShapeFill(TvgVisualObject* AObject, const TvgBrush& ABrush) {
  // Only shapes take a fill; null or any other object is ignored, since dynamic_cast of either
  // gives null.
  if (auto* shape = dynamic_cast<TvgShape*>(AObject)) {
    shape->Fill = ABrush;
    shape->Repaint();
  }
}

// Lays a style's tree out before the scene gets to it, so that positions read from it now are
// the ones it will be painted at.
void RealignSubtree(TvgVisualObject* AObject) {
  if (!AObject) return;
  AObject->Realign();
  // Only visual children are walked; other objects in the tree are skipped along with anything
  // below them.
  for (size_t i = 0; i < AObject->ChildrenCount(); ++i)
    if (TvgVisualObject* v = AObject->Child(i)->AsVisual()) RealignSubtree(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TkxMenuBoxItem

TkxMenuBoxItem::TkxMenuBoxItem() {
  SetBounds(5000, 5000, 19, 19);
  SetTextAlign(vgTextAlignNear);
  SetAutoTranslate(true);
  // The box finds its rows by position itself.
  HitTest = false;
  // The box takes the focus (its constructor sets CanFocus) and handles the keys for every row.
  CanFocus = false;
}

// The style parts found by ApplyStyle are not copied; a copy gets its own when its style is
// applied.
TkxMenuBoxItem::TkxMenuBoxItem(const TkxMenuBoxItem& AOther)
    : TvgTextControl(AOther),
      Cursor(AOther.Cursor),
      FIsChecked(AOther.FIsChecked),
      FIsSelected(AOther.FIsSelected),
      FIsExtender(AOther.FIsExtender),
      FItemID(AOther.FItemID) {}

TkxMenuBox* TkxMenuBoxItem::MenuBox() const {
  // Rows sit on the box's content object, so the box is the row's grandparent; null when the row
  // has no parent or the grandparent is not a menu box.
  TvgObject* content = Parent();
  return content ? dynamic_cast<TkxMenuBox*>(content->Parent()) : nullptr;
}

void TkxMenuBoxItem::SetIsChecked(bool AValue) {
  if (FIsChecked == AValue) return;
  FIsChecked = AValue;
  UpdateCheckMark();
}

void TkxMenuBoxItem::SetIsExtender(bool AValue) {
  if (FIsExtender == AValue) return;
  FIsExtender = AValue;
  if (FExtender) FExtender->SetVisible(AValue);
}

// Returning on an unchanged value ends the round trip through the box: selecting calls
// SetItemIndex, which calls back here with true and stops at this check.
void TkxMenuBoxItem::SetIsSelected(bool AValue) {
  if (FIsSelected == AValue) return;
  FIsSelected = AValue;
  UpdateCheckMark();
  TkxMenuBox* box = MenuBox();
  if (!box) return;
  const int index = box->IndexOfRow(this);
  if (AValue) {
    box->SetItemIndex(index);
    return;
  }
  // Deselecting the box's current row clears its index to -1; deselecting any other row only
  // redraws the highlights.
  if (index == box->ItemIndex()) {
    box->SetItemIndex(-1);
    return;
  }
  box->UpdateSelection();
}

void TkxMenuBoxItem::DoEnter() {
  TvgTextControl::DoEnter();
  // A row that gets the focus becomes the box's current row.
  if (TkxMenuBox* box = MenuBox()) box->SetItemIndex(box->IndexOfRow(this));
}

float TkxMenuBoxItem::TextWidth(const std::string& AText) {
  TvgScene* scene = Scene();
  // Out of any scene there is nothing to measure with; an estimate keeps the popup usable.
  if (!scene) return Font().Size * 0.6f * static_cast<float>(os::CodePointCount(AText));
  return scene->MeasureCanvas().MeasureText(AText, Font(), 10000 - X(), false).Width;
}

void TkxMenuBoxItem::UpdateCheckMark() {
  // Needs both the drawn mark and the image part of the style; before ApplyStyle finds them, or
  // when the style lacks either, nothing changes.
  if (!FCheckMark || !FCheckMarkImage) return;
  bool showSelected = true;
  if (TkxMenuBox* box = MenuBox())
    if (TkxMenuItemsEx* items = box->MenuItems()) showSelected = items->RootMenu()->Parameters().MenuShowSelectedCheckMark;
  // A checked row always shows its mark; a selected one does too unless the root menu's parameters
  // turn MenuShowSelectedCheckMark off. With no box or no menu items, selected rows show it.
  const bool on = FIsChecked || (FIsSelected && showSelected);
  auto* image = dynamic_cast<TvgImage*>(FCheckMarkImage);
  // An image part holding a picture is shown instead of the drawn mark; otherwise the drawn mark
  // is used and the image stays hidden.
  if (image && !image->Bitmap.IsEmpty()) {
    FCheckMarkImage->SetVisible(on);
    FCheckMark->SetVisible(false);
  } else {
    FCheckMarkImage->SetVisible(false);
    FCheckMark->SetVisible(on);
  }
}

void TkxMenuBoxItem::ApplyStyle() {
  TvgTextControl::ApplyStyle();
  // Each part is looked up by name in the newly applied style and may be absent (null); every
  // later use checks for null.
  auto find = [this](const char* AName) { return dynamic_cast<TvgVisualObject*>(FindStyleResource(AName)); };
  FCheck = find("check");
  FExtender = find("extender");
  FExtenderMark = find("extendermark");
  FCheckMark = find("checkmark");
  FCheckMarkImage = find("checkmarkimage");
  FIconBox = find("iconbox");
  FIcon = find("icon");

  TkxMenuBox* box = MenuBox();
  TkxMenuItemsEx* items = box ? box->MenuItems() : nullptr;
  const bool hasImages = items && items->Images;
  if (FIconBox) FIconBox->SetVisible(hasImages);
  if (FIcon) {
    FIcon->SetVisible(hasImages);
    // The icon comes from the menu item at this row's index, through its ImageIndex; a missing
    // item or picture leaves an empty bitmap, not the previous one.
    if (auto* icon = dynamic_cast<TvgImage*>(FIcon); icon && hasImages) {
      const TkxMenuItemEx* item = box ? items->Items(box->IndexOfRow(this)) : nullptr;
      const TvgBitmap* picture = item ? items->Images->Image(item->ImageIndex) : nullptr;
      icon->Bitmap = picture ? *picture : TvgBitmap();
    }
  }
  if (FExtender) FExtender->SetVisible(FIsExtender);
  // The check column shows only while the row is inside a menu box.
  if (FCheck) FCheck->SetVisible(box != nullptr);
  if (FCheckMark) FCheckMark->SetVisible(FIsSelected || FIsChecked);
  if (FCheckMarkImage) FCheckMarkImage->SetVisible(false);
  SetWordWrap(false);

  TkxMenuEx* menu = items ? items->RootMenu() : nullptr;
  // Without custom parameters the row takes the menu items' default font and turns off every
  // effect on its text, then returns before UpdateCheckMark: the drawn mark keeps the visibility
  // set above and the image stays hidden.
  if (!menu || !menu->UseCustomMenuParams) {
    if (items) {
      SetFont(items->ItemDefaultFont());
      SetFontFill(items->ItemDefaultFontFill());
    }
    if (TvgText* text = TextObject())
      for (size_t i = 0; i < text->ChildrenCount(); ++i)
        if (auto* effect = dynamic_cast<TvgEffect*>(text->Child(i))) effect->Enabled = false;
    return;
  }
  const TMenuParams& p = menu->Parameters();
  SetFont(p.ItemFont);
  SetFontFill(p.ItemFontFill);
  SetShapeFill(FExtenderMark, p.ItemExtenderFill);
  SetShapeFill(FCheckMark, p.ItemCheckFill);
  // A custom check picture replaces the style's only when it has more than one pixel;
  // UpdateCheckMark then picks between it and the drawn mark.
  if (BitmapShowable(p.ItemCheckImage))
    if (auto* image = dynamic_cast<TvgImage*>(FCheckMarkImage)) image->Bitmap = p.ItemCheckImage;
  UpdateCheckMark();
}

void TkxMenuBoxItem::FreeStyle() {
  TvgTextControl::FreeStyle();
  // These pointed into the style just freed; nulling them makes the null checks in the setters and
  // UpdateCheckMark skip the parts until a style is applied again.
  FCheck = FExtender = FExtenderMark = FCheckMark = FCheckMarkImage = FIconBox = FIcon = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TkxMenuBox

TkxMenuBox::TkxMenuBox() {
  SetSize(100, 100);
  CanFocus = true;
}

TkxMenuBox::TkxMenuBox(const TkxMenuBox& AOther)
    : TvgScrollBox(AOther),
      ShowCheckBox(AOther.ShowCheckBox),
      ShowSelectedState(AOther.ShowSelectedState),
      FColumns(AOther.FColumns),
      FItemWidth(AOther.FItemWidth),
      FItemHeight(AOther.FItemHeight) {}

int TkxMenuBox::Count() const {
  TvgVisualObject* content = Content();
  // The rows are the content object's children; before the content exists the box counts none.
  return content ? static_cast<int>(content->ChildrenCount()) : 0;
}

TkxMenuBoxItem* TkxMenuBox::ItemByIndex(int AIndex) const {
  TvgVisualObject* content = Content();
  if (!content || AIndex < 0 || AIndex >= Count()) return nullptr;
  // Null for an index out of range and for a child that is not a row.
  return dynamic_cast<TkxMenuBoxItem*>(content->Child(static_cast<size_t>(AIndex)));
}

int TkxMenuBox::IndexOfRow(const TkxMenuBoxItem* ARow) const {
  TvgVisualObject* content = Content();
  if (!content || !ARow) return -1;
  const size_t i = content->IndexOf(ARow);
  // The content's IndexOf returns size_t(-1) for a row it does not hold; that is turned into -1.
  return i == static_cast<size_t>(-1) ? -1 : static_cast<int>(i);
}

TkxMenuBoxItem* TkxMenuBox::ItemByPoint(float AX, float AY) const {
  const TvgPoint origin = AbsolutePosition();
  // AX and AY are relative to the box; they are made absolute and tested against each visible
  // row's absolute rectangle, and the lowest index that contains the point wins.
  const TvgPoint p{origin.X + AX, origin.Y + AY};
  for (int i = 0; i < Count(); ++i) {
    TkxMenuBoxItem* row = ItemByIndex(i);
    if (row && row->Visible() && row->AbsoluteRect().Contains(p)) return row;
  }
  return nullptr;
}

TkxMenuBoxItem* TkxMenuBox::AddRow() {
  TkxMenuBoxItem* row = Content()->Add<TkxMenuBoxItem>();
  // While updating, layout waits for the outermost EndUpdate.
  if (!FUpdating) LayoutRows();
  return row;
}

void TkxMenuBox::ForgetRow(TkxMenuBoxItem* ARow) {
  // Pointers held for hover and press are dropped before the row goes, so later pointer events and
  // highlight updates never reach a removed row.
  if (FMoveOverItem == ARow) FMoveOverItem = nullptr;
  if (FMouseDownItem == ARow) FMouseDownItem = nullptr;
}

void TkxMenuBox::RemoveRow(TkxMenuBoxItem* ARow) {
  const int index = IndexOfRow(ARow);
  if (index < 0) return;
  // Removing a row above the current one keeps the same row current: with the index at 3, removing
  // row 1 makes it 2.
  if (index < FItemIndex) {
    --FItemIndex;
    UpdateSelection();
  }
  // Deselected while still on the content, because SetIsSelected finds the box through the row's
  // parents; if it is the current row, the box's index becomes -1.
  if (ARow->IsSelected()) ARow->SetIsSelected(false);
  ForgetRow(ARow);
  Content()->RemoveObject(ARow);
  if (!FUpdating) LayoutRows();
  UpdateSelection();
}

void TkxMenuBox::Clear() {
  BeginUpdate();
  while (Count() > 0) RemoveRow(ItemByIndex(Count() - 1));
  EndUpdate();
}

void TkxMenuBox::EndUpdate() {
  // Only the outermost EndUpdate lays the rows out; one more EndUpdate than BeginUpdate is ignored
  // at 0.
  if (FUpdating > 0 && --FUpdating == 0) {
    LayoutRows();
    NeedRealign();
  }
}

void TkxMenuBox::ForgetPointer() {
  const bool had = FMoveOverItem || FMouseDownItem;
  FMoveOverItem = nullptr;
  FMouseDownItem = nullptr;
  FIgnoringPress = false;
  // Highlights are redrawn only when a hovered or pressed row was actually dropped.
  if (had) UpdateSelection();
}

void TkxMenuBox::SelectRange(TkxMenuBoxItem* AItem1, TkxMenuBoxItem* AItem2) {
  const int a = IndexOfRow(AItem1), b = IndexOfRow(AItem2);
  if (a < 0 || b < 0) return;
  const int lo = std::min(a, b), hi = std::max(a, b);
  for (int i = 0; i < Count(); ++i)
    if (TkxMenuBoxItem* row = ItemByIndex(i)) row->SetIsSelected(i >= lo && i <= hi);
}

void TkxMenuBox::ClearSelection() {
  for (int i = 0; i < Count(); ++i)
    if (TkxMenuBoxItem* row = ItemByIndex(i)) row->SetIsSelected(false);
}

void TkxMenuBox::SelectAll() {
  for (int i = 0; i < Count(); ++i)
    if (TkxMenuBoxItem* row = ItemByIndex(i)) row->SetIsSelected(true);
}

std::string TkxMenuBox::Data() const {
  TkxMenuBoxItem* row = Selected();
  return row ? row->Text() : std::string();
}

void TkxMenuBox::SetData(const std::string& AValue) {
  if (TkxMenuBoxItem* row = Selected()) row->SetText(AValue);
}

void TkxMenuBox::SetItemWidth(float AValue) {
  // Setting an unchanged value skips the layout.
  if (FItemWidth == AValue) return;
  FItemWidth = AValue;
  LayoutRows();
}

void TkxMenuBox::SetItemHeight(float AValue) {
  if (FItemHeight == AValue) return;
  FItemHeight = AValue;
  LayoutRows();
}

void TkxMenuBox::SetItemIndex(int AValue) {
  if (AValue == FItemIndex) return;
  const int old = FItemIndex;
  // Stored first: the rows ask the box which of them it holds as selected.
  FItemIndex = AValue;
  // By now FItemIndex no longer points at the old row, so its deselection only redraws highlights
  // instead of clearing the index again.
  TkxMenuBoxItem* oldRow = ItemByIndex(old);
  if (oldRow) oldRow->SetIsSelected(false);

  TkxMenuBoxItem* row = ItemByIndex(AValue);
  TvgVisualObject* content = Content();
  // Checked again because the old row's deselection calls back into the box and can change the
  // index.
  if (row && content && FItemIndex == AValue) {
    // Into view: the rows sit on the content, which the box moves by its offset.
    const TvgBounds& pad = row->Padding();
    const TvgSize view = ViewportSize();
    const float top = content->Y() + row->Y();
    const float bottom = top + pad.Top + pad.Bottom + row->Height();
    TvgPoint offset = Offset();
    // For example, a view 100 high and a row from 90 to 109 with no padding: bottom is 109, so
    // offset.Y grows by 9. A row above the view (top < 0) adds its negative top instead; the
    // horizontal case works the same.
    if (bottom > view.Height) offset.Y += bottom - view.Height;
    if (top < 0) offset.Y += top;
    const float left = content->X() + row->X();
    const float right = left + pad.Left + pad.Right + row->Width();
    if (right > view.Width) offset.X += right - view.Width;
    if (left < 0) offset.X += left;
    if (!(offset == Offset())) SetOffset(offset);
  }
  // The row's setter calls SetItemIndex(AValue) again, which returns at once because the index
  // already matches.
  if (row && FItemIndex == AValue) row->SetIsSelected(true);
  if (FItemIndex != AValue) return;  // a nested change already finished the job
  // The handler receives the new row, or the box itself when the index has no row (for example
  // -1); it is not called while updating.
  if (!FUpdating && OnChange) OnChange(row ? static_cast<TvgObject*>(row) : this);
  // Rows that open sub-menus are never left selected.
  TkxMenuBoxItem* changed = row ? row : oldRow;
  // Deselecting the current extender row goes back through SetItemIndex(-1), so OnChange fires a
  // second time, with the box.
  if (changed && changed->IsExtender() && changed->IsSelected()) changed->SetIsSelected(false);
  if (row && row->IsExtender() && FItemIndex == AValue) FItemIndex = -1;
  // The menu items receive the index as it ends up, -1 after an extender row.
  if (FkxMenuItemsEx) FkxMenuItemsEx->SetItemIndex(FItemIndex);
  UpdateSelection();
}

void TkxMenuBox::LayoutRows() {
  if (FUpdating) return;
  const TvgBounds& m = Margins();
  const TvgRect R{m.Left, m.Top, Width() - m.Right, Height() - m.Bottom};
  if (TkxMenuBoxItem* selected = Selected(); selected && selected->IsSelected()) selected->SetIsSelected(true);
  const int count = Count();
  if (FItemWidth != 0) {
    // For example, a 250-wide area and rows 100 wide give 2 columns; never fewer than 1. With no
    // fixed width, FColumns keeps its previous value.
    FColumns = std::max(1, static_cast<int>(R.Width() / FItemWidth));
    for (int i = 0; i < count; ++i)
      if (TkxMenuBoxItem* row = ItemByIndex(i))
        row->SetSize(FItemWidth, FItemHeight != 0 ? FItemHeight : row->Height());
  } else if (FItemHeight != 0) {
    for (int i = 0; i < count; ++i)
      if (TkxMenuBoxItem* row = ItemByIndex(i)) row->SetHeight(FItemHeight);
  }
  // A fixed row width is used as is; otherwise the area is split evenly between the columns.
  const float columnWidth = FItemWidth != 0 ? FItemWidth : R.Width() / static_cast<float>(FColumns);
  float y = 0;
  // Rows are placed in groups of FColumns. Each group is as tall as its tallest row plus that
  // row's padding, and every row in it is stretched to that height: rows 19 and 25 high with no
  // padding both become 25, and y advances by 25.
  for (int first = 0; first < count; first += FColumns) {
    const int last = std::min(first + FColumns, count);
    float group = 0;
    for (int i = first; i < last; ++i)
      if (TkxMenuBoxItem* row = ItemByIndex(i))
        group = std::max(group, row->Height() + row->Padding().Top + row->Padding().Bottom);
    for (int i = first; i < last; ++i) {
      TkxMenuBoxItem* row = ItemByIndex(i);
      if (!row) continue;
      const TvgBounds& pad = row->Padding();
      row->SetBounds(R.Left + pad.Left + columnWidth * static_cast<float>(i - first), R.Top + y + pad.Top,
                     columnWidth - pad.Left - pad.Right, group - pad.Top - pad.Bottom);
    }
    y += group;
  }
  // Width is given only when rows have a fixed width (left margin plus columns times width),
  // height only when there are rows; -1 is passed otherwise.
  SetContentSize(FItemWidth != 0 ? R.Left + FItemWidth * static_cast<float>(FColumns) : -1, y > 0 ? R.Top + y : -1);
}

void TkxMenuBox::Realign() {
  // Rows are placed first, so the scroll box realigns with the content size they produce.
  LayoutRows();
  TvgScrollBox::Realign();
  // The menu shows no scroll bars; rows beyond the popup are reached by the keys.
  if (ScrollBarSize == 0) {
    if (TvgScrollBar* bar = VScrollBar()) bar->SetVisible(false);
    if (TvgScrollBar* bar = HScrollBar()) bar->SetVisible(false);
  }
  // The style tree is laid out now so that UpdateSelection reads highlight and row positions as
  // they will be painted.
  RealignSubtree(ResourceLink());
  UpdateSelection();
}

void TkxMenuBox::UpdateSelection() {
  // Every highlight lives in the layer holding the normal highlight; without that object or layer,
  // no highlight is placed, not even hover or press.
  if (!FNormalShowObject) return;
  TvgVisualObject* layer = FNormalShowObject->Parent() ? FNormalShowObject->Parent()->AsVisual() : nullptr;
  if (!layer) return;
  const TvgPoint layerAt = layer->AbsolutePosition();
  const TvgRect view = AbsoluteRect();
  auto place = [&](TvgVisualObject* AObject, TkxMenuBoxItem* ARow) {
    const TvgPoint p = ARow->AbsolutePosition();
    AObject->SetBounds(p.X - layerAt.X, p.Y - layerAt.Y, ARow->Width(), ARow->Height());
    AObject->SetVisible(true);
  };
  std::vector<TkxMenuBoxItem*> shown;
  TkxMenuBoxItem* hover = nullptr;
  TkxMenuBoxItem* down = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TkxMenuBoxItem* row = ItemByIndex(i);
    if (!row || !row->Visible() || !row->AbsoluteRect().Intersects(view)) continue;
    shown.push_back(row);
    // A hovered row that is also pressed gets the press highlight; a selected row gets it only
    // with ShowSelectedState. Where several rows qualify, the last one in index order gets the
    // highlight.
    if (row == FMoveOverItem && row != FMouseDownItem)
      hover = row;
    else if (row == FMouseDownItem || (row->IsSelected() && ShowSelectedState))
      down = row;
  }
  size_t plain = 0;
  for (TkxMenuBoxItem* row : shown) {
    if (row == hover || row == down) continue;
    // Each other visible row gets its own copy of the normal highlight, made the first time it is
    // needed and reused on later calls.
    if (plain == FNormalShows.size()) {
      auto copy = FNormalShowObject->Clone();
      copy->StyleName.clear();
      copy->MarkStyleElements(true);
      FNormalShows.push_back(layer->AddObject(std::move(copy))->AsVisual());
    }
    place(FNormalShows[plain++], row);
  }
  // Copies left over from rows now hidden or scrolled out are hidden, not removed.
  for (size_t i = plain; i < FNormalShows.size(); ++i) FNormalShows[i]->SetVisible(false);
  if (FOverShowObject) {
    FOverShowObject->SetVisible(false);
    if (hover) place(FOverShowObject, hover);
  }
  if (FDownShowObject) {
    FDownShowObject->SetVisible(false);
    if (down) place(FDownShowObject, down);
  }
}

void TkxMenuBox::ApplyStyle() {
  TvgScrollBox::ApplyStyle();
  auto find = [this](const char* AName) { return dynamic_cast<TvgVisualObject*>(FindStyleResource(AName)); };
  FbackgroundObject = find("background");
  FAlternatingBackgroundObject = find("AlternatingBackground");
  if (FAlternatingBackgroundObject) FAlternatingBackgroundObject->SetVisible(false);
  FSelection = find("selection");
  if (FSelection) FSelection->SetVisible(false);
  // The copies belonged to the previous style; new ones are cloned from the new normal highlight
  // when next needed.
  FNormalShows.clear();

  TkxMenuEx* menu = FkxMenuItemsEx ? FkxMenuItemsEx->RootMenu() : nullptr;
  // Without custom parameters the style's "blur" highlights are used with no background picture.
  // Otherwise the plain highlights are used and filled from the parameters: the root menu's when
  // UseParentParameter is set, otherwise the menu items' own.
  if (!menu || !menu->UseCustomMenuParams) {
    FOverShowObject = find("blurovershow");
    FDownShowObject = find("blurdownshow");
    FNormalShowObject = find("blurnormalshow");
    FBackgroundImage = nullptr;
  } else {
    FOverShowObject = find("overshow");
    FDownShowObject = find("downshow");
    FNormalShowObject = find("normalshow");
    FBackgroundImage = find("backgroundimage");
    const TMenuParams& p = FkxMenuItemsEx->UseParentParameter ? menu->Parameters() : FkxMenuItemsEx->Parameters();
    SetShapeFill(FNormalShowObject, p.ItemNormalFill);
    SetShapeFill(FOverShowObject, p.ItemOverFill);
    SetShapeFill(FDownShowObject, p.ItemDownFill);
    SetShapeFill(FbackgroundObject, p.BGFill);
    if (FBackgroundImage) {
      FBackgroundImage->SetVisible(false);
      if (auto* image = dynamic_cast<TvgImage*>(FBackgroundImage); image && BitmapShowable(p.BGImage)) {
        image->Bitmap = p.BGImage;
        image->SetVisible(true);
      }
    }
    if (!p.BGResource.empty())
      if (auto* alternating = dynamic_cast<TvgControl*>(FAlternatingBackgroundObject)) {
        alternating->SetResource(p.BGResource);
        alternating->SetVisible(true);
      }
    SetMargins(p.BGMargins);
  }
  // All highlights start hidden; UpdateSelection shows and places those the rows need.
  for (TvgVisualObject* o : {FOverShowObject, FDownShowObject, FNormalShowObject})
    if (o) o->SetVisible(false);
  UpdateSelection();
}

void TkxMenuBox::FreeStyle() {
  TvgScrollBox::FreeStyle();
  FSelection = FbackgroundObject = FAlternatingBackgroundObject = nullptr;
  FNormalShowObject = FOverShowObject = FDownShowObject = FBackgroundImage = nullptr;
  FNormalShows.clear();
}

void TkxMenuBox::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseDown(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  // The second press of a double-click whose first click opened the menu lands on whatever row
  // came up under the pointer: the user has not seen the menu yet. It and its release choose
  // nothing.
  FIgnoringPress = (AShift & ssDouble) != 0;
  if (FIgnoringPress) return;
  // The pressed row is remembered for MouseUp, highlighted, and selected, which also makes it the
  // box's current row.
  TkxMenuBoxItem* row = ItemByPoint(AX, AY);
  FMouseDownItem = row;
  UpdateSelection();
  if (row && !row->IsSelected()) row->SetIsSelected(true);
}

void TkxMenuBox::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseMove(AShift, AX, AY);
  TkxMenuBoxItem* row = ItemByPoint(AX, AY);
  // Only moving onto a different row acts; leaving every row keeps the last hover until
  // MouseLeave.
  if (!row || row == FMoveOverItem) return;
  FMoveOverItem = row;
  UpdateSelection();
  // The menu items are told the hovered row's index.
  if (FkxMenuItemsEx) FkxMenuItemsEx->RowHovered(IndexOfRow(row));
}

void TkxMenuBox::MouseLeave() {
  TvgScrollBox::MouseLeave();
  FMoveOverItem = nullptr;
  UpdateSelection();
}

void TkxMenuBox::CancelMode() {
  TvgScrollBox::CancelMode();
  FIgnoringPress = false;
  // The highlights are redrawn only when a row was pressed.
  if (!FMouseDownItem) return;
  FMouseDownItem = nullptr;
  UpdateSelection();
}

void TkxMenuBox::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseUp(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  if (FIgnoringPress) {
    FIgnoringPress = false;
    return;
  }
  // Press and hover are cleared before the click is reported, since the click closes the popup.
  TkxMenuBoxItem* pressed = FMouseDownItem;
  FMouseDownItem = nullptr;
  FMoveOverItem = nullptr;
  if (pressed) UpdateSelection();
  TkxMenuBoxItem* row = ItemByPoint(AX, AY);
  // The click goes to the row under the pointer at release; the second argument is true only when
  // it is the row the press landed on. Extender rows and a box without menu items choose nothing.
  if (!row || row->IsExtender() || !FkxMenuItemsEx) return;
  // Nothing of this box is touched after this: the click closes the popup it sits in.
  FkxMenuItemsEx->RowClicked(IndexOfRow(row), row == pressed);
}

void TkxMenuBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgScrollBox::KeyDown(AKey, AKeyChar, AShift);
  const int count = Count();
  if (count == 0) return;
  // A typed character selects the first row whose translated text starts with the same letter,
  // ignoring case: typing 'o' finds "Open". The key is consumed even when no row matches.
  if (AKeyChar != 0) {
    const char32_t typed = FoldCase(AKeyChar);
    for (int i = 0; i < count; ++i) {
      TkxMenuBoxItem* row = ItemByIndex(i);
      if (row && !row->Text().empty() && FoldCase(FirstChar(SceneTranslate(row->Text()))) == typed) {
        SetItemIndex(i);
        break;
      }
    }
    AKey = 0;
    AKeyChar = 0;
    return;
  }
  const int last = count - 1;
  int index = FItemIndex;
  switch (AKey) {
    // End goes to count minus the columns: with 7 rows in 2 columns it gives 5; with one column,
    // the last row.
    case vgKeyEnd: index = count - FColumns; break;
    case vgKeyHome: index = 0; break;
    case vgKeyLeft:
      if (index > 0) --index;
      break;
    case vgKeyUp:
      // Up moves back a whole group and stops at 0: index 5 in 2 columns gives 3. With no current
      // row (-1) it does nothing.
      if (index >= 1) index = std::max(index - FColumns, 0);
      break;
    case vgKeyRight:
      if (index < last) ++index;
      break;
    case vgKeyDown:
      // Down moves forward a whole group and stops at the last row: index 4 in 2 columns with 6
      // rows gives 5. From -1 with 2 columns it gives 1.
      if (index < last) index = std::min(index + FColumns, last);
      break;
    case vgKeyReturn: {
      // Return chooses the selected row, as a click on it would.
      TkxMenuBoxItem* row = Selected();
      AKey = 0;
      if (row && !row->IsExtender() && FkxMenuItemsEx) FkxMenuItemsEx->RowClicked(FItemIndex, true);
      return;
    }
    // Other keys are left unconsumed for the rest of the form.
    default: return;
  }
  AKey = 0;
  SetItemIndex(index);
}

}  // namespace kovra
