/*
 * Lays out and runs a tab strip: each TvgTabItem child of the control owns one TvgTabButton, found
 * by its name, and its other children are page content. The control keeps the selected item and
 * its position in FSelected and FSelectedIndex. SetSelected hides the old item's content, shows
 * the new one's, repaints both buttons and fires OnChange. A button press and the arrow keys both
 * reach SetSelected, and ChildrenChanged calls EnsureSelection to repair the selection after tabs
 * come or go. Realign makes every item cover the control and lines up the buttons of visible items
 * left to right.
 */
#include "platform/vg/vgTabControl.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgKeys.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace vg {

namespace {
constexpr char kTabButton[] = "TabButton";
constexpr TvgColor kTabFrame = 0xFFA0A7B1;
constexpr TvgColor kPageFill = 0xFFFFFFFF;
}  // namespace

// The FindStyle check makes the later calls, from every button and control constructor, do
// nothing.
void RegisterTabControlStyles() {
  TvgResources& resources = TvgResources::Default();
  if (resources.FindStyle("tabbuttonstyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "tabbuttonstyle";
  auto* text = root->Add<TvgText>();
  text->StyleName = "text";
  text->SetAlign(vaClient);
  text->SetPadding({4, 1, 4, 0});
  resources.AddStyle(std::move(root));
}

// ---------------------------------------------------------------------------------------------
// TvgTabButton

TvgTabButton::TvgTabButton() {
  RegisterTabControlStyles();
  // Pressing a tab leaves the keyboard where it was (an edit in a page keeps it).
  CanFocus = false;
}

bool TvgTabButton::Selected() const {
  // The state is read from the parent item, so a button outside a TvgTabItem reports false.
  auto* item = dynamic_cast<TvgTabItem*>(Parent());
  return item && item->IsSelected();
}

void TvgTabButton::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgTextControl::MouseDown(AButton, AShift, AX, AY);
  // The base handler runs for every button; only the left one selects.
  if (AButton != mbLeft) return;
  auto* item = dynamic_cast<TvgTabItem*>(Parent());
  TvgTabControl* control = item ? item->TabControl() : nullptr;
  if (!control) return;
  // The keyboard comes to the tabs, so an edit in the page being left ends as leaving it ends.
  if (control->CanFocus) control->SetFocus();
  // SetSelected returns at once for the tab already selected, so clicking it again fires no
  // OnChange.
  control->SetSelected(item);
}

void TvgTabButton::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  // Under the style's text: the selected tab is joined to the page, the others sit lower.
  if (Selected()) {
    // The selected tab is filled in the page colour and framed on top, left and right only; with
    // no bottom line it runs into the page.
    ACanvas.FillRect(ARect, 0, 0, TvgBrush::Solid(kPageFill), AOpacity);
    ACanvas.FillRect({ARect.Left, ARect.Top, ARect.Right, ARect.Top + 1}, 0, 0, TvgBrush::Solid(kTabFrame), AOpacity);
    ACanvas.FillRect({ARect.Left, ARect.Top, ARect.Left + 1, ARect.Bottom}, 0, 0, TvgBrush::Solid(kTabFrame), AOpacity);
    ACanvas.FillRect({ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom}, 0, 0, TvgBrush::Solid(kTabFrame),
                     AOpacity);
    return;
  }
  // Unselected tabs start 2 pixels lower with a gradient whose top is lighter under the mouse; the
  // frame is inset half a pixel so the 1-wide stroke stays inside r.
  const TvgRect r{ARect.Left, ARect.Top + 2, ARect.Right, ARect.Bottom};
  const TvgColor top = IsMouseOver() ? 0xFFF4F8FD : 0xFFF2F2F2;
  ACanvas.FillRect(r, 0, 0, TvgBrush::LinearGradient(top, 0xFFE0E3E8), AOpacity);
  ACanvas.DrawRect(r.Inflate(-0.5f), 0, 0, TvgBrush::Solid(kTabFrame), 1, AOpacity);
}

// ---------------------------------------------------------------------------------------------
// TvgTabItem

TvgTabItem::TvgTabItem() {
  // The item itself takes no clicks; its button and content do.
  HitTest = false;
  // Tab() finds this button later by the name kTabButton.
  auto* tab = Add<TvgTabButton>();
  tab->Name = kTabButton;
  tab->SetTextAlign(vgTextAlignCenter);
}

TvgTabItem::TvgTabItem(const TvgTabItem& AOther) : TvgVisualObject(AOther), FTabWidth(AOther.FTabWidth) {}

TvgTabButton* TvgTabItem::Tab() const {
  // Both name and type must match; nullptr comes back when the button is gone.
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (Child(i)->Name == kTabButton)
      if (auto* tab = dynamic_cast<TvgTabButton*>(Child(i))) return tab;
  return nullptr;
}

const std::string& TvgTabItem::Text() const {
  // The static empty string gives a reference that stays valid when there is no button.
  static const std::string empty;
  TvgTabButton* tab = Tab();
  return tab ? tab->Text() : empty;
}

void TvgTabItem::SetText(const std::string& AText) {
  if (TvgTabButton* tab = Tab()) tab->SetText(AText);
  NeedRealign();  // a tab sized to its text changes width
}

void TvgTabItem::SetTabWidth(float AWidth) {
  // A negative width becomes 0, which Realign treats as sizing to the text.
  FTabWidth = std::max(AWidth, 0.0f);
  NeedRealign();
}

TvgTabControl* TvgTabItem::TabControl() const { return dynamic_cast<TvgTabControl*>(Parent()); }

bool TvgTabItem::IsSelected() const {
  TvgTabControl* control = TabControl();
  return control && control->Selected() == this;
}

void TvgTabItem::ShowContent(bool AShow) {
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (TvgVisualObject* v = Child(i)->AsVisual(); v && !dynamic_cast<TvgTabButton*>(v)) v->SetVisible(AShow);
}

void TvgTabItem::ChildrenChanged() {
  TvgVisualObject::ChildrenChanged();
  // Content added to a page that is not shown stays hidden until its tab is selected.
  ShowContent(IsSelected());
}

// ---------------------------------------------------------------------------------------------
// TvgTabControl

TvgTabControl::TvgTabControl() { RegisterTabControlStyles(); }

TvgTabControl::TvgTabControl(const TvgTabControl& AOther)
    : TvgControl(AOther), TabHeight(AOther.TabHeight), TabTextPadding(AOther.TabTextPadding),
      OnChange(AOther.OnChange) {}

// Only TvgTabItem children count, and Tab and IndexOfTab skip the others the same way: with
// children [A, label, B], TabCount is 2, Tab(1) is B and IndexOfTab(B) is 1.
int TvgTabControl::TabCount() const {
  int n = 0;
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (dynamic_cast<TvgTabItem*>(Child(i))) ++n;
  return n;
}

TvgTabItem* TvgTabControl::Tab(int AIndex) const {
  if (AIndex < 0) return nullptr;
  int n = 0;
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (auto* item = dynamic_cast<TvgTabItem*>(Child(i)))
      if (n++ == AIndex) return item;
  return nullptr;
}

int TvgTabControl::IndexOfTab(const TvgTabItem* AItem) const {
  if (!AItem) return -1;
  int n = 0;
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (auto* item = dynamic_cast<TvgTabItem*>(Child(i))) {
      if (item == AItem) return n;
      ++n;
    }
  return -1;
}

TvgTabItem* TvgTabControl::AddTab(const std::string& AText, float ATabWidth) {
  auto* item = Add<TvgTabItem>();
  item->SetText(AText);
  item->SetTabWidth(ATabWidth);
  return item;
}

// Derived from FSelected on each call, so it follows tabs being moved; -1 with nothing selected.
int TvgTabControl::TabIndex() const { return IndexOfTab(FSelected); }

void TvgTabControl::SetTabIndex(int AIndex) {
  // An index out of range gives nullptr from Tab, and nothing changes.
  if (TvgTabItem* item = Tab(AIndex)) SetSelected(item);
}

void TvgTabControl::SetSelected(TvgTabItem* AItem) {
  // Reselecting does nothing, and an item of another parent is refused; nullptr passes and clears
  // the selection.
  if (AItem == FSelected || (AItem && AItem->Parent() != this)) return;
  TvgTabItem* old = FSelected;
  FSelected = AItem;
  // The stored position lets EnsureSelection pick the tab now in this place once this item leaves.
  FSelectedIndex = IndexOfTab(AItem);
  if (old) {
    old->ShowContent(false);
    // Both buttons repaint because their look depends on Selected().
    if (TvgTabButton* tab = old->Tab()) tab->Repaint();
  }
  if (AItem) {
    AItem->ShowContent(true);
    if (TvgTabButton* tab = AItem->Tab()) tab->Repaint();
  }
  if (OnChange) OnChange(this);
}

void TvgTabControl::EnsureSelection() {
  // Still a child: only the stored index is refreshed, since tabs before it may have come or gone.
  if (FSelected && FSelected->Parent() == this) {
    FSelectedIndex = IndexOfTab(FSelected);
    return;
  }
  // The selected item left (or none was selected yet): the one now at its place, else the
  // last; the first item added is selected.
  const int count = TabCount();
  // Example: three tabs, and the selected one at index 1 leaves; count is 2 and clamp(1, 0, 1)
  // selects the former third. If index 2 left, the result is again 1, the new last. A start value
  // of -1 clamps to 0, the first tab.
  TvgTabItem* next = count > 0 ? Tab(std::clamp(FSelectedIndex, 0, count - 1)) : nullptr;
  // Cleared first so SetSelected does not hide content of or repaint the item that left.
  FSelected = nullptr;
  if (next)
    SetSelected(next);
  else if (FSelectedIndex >= 0) {
    FSelectedIndex = -1;
    if (OnChange) OnChange(this);
  }
}

void TvgTabControl::ChildrenChanged() {
  TvgControl::ChildrenChanged();
  EnsureSelection();
}

void TvgTabControl::Realign() {
  TvgControl::Realign();
  TvgScene* scene = Scene();
  float x = 0;
  for (size_t i = 0; i < ChildrenCount(); ++i) {
    auto* item = dynamic_cast<TvgTabItem*>(Child(i));
    if (!item) continue;
    // The item covers the control, so its content is placed in the control's terms.
    item->SetBounds(0, 0, Width(), Height());
    // A hidden item still gets its bounds, but its button is skipped and x does not advance, so
    // later tabs close the gap.
    if (!item->Visible()) continue;
    TvgTabButton* tab = item->Tab();
    if (!tab) continue;
    float width = item->TabWidth();
    if (width <= 0) {
      const std::string text = tab->AutoTranslate() ? SceneTranslate(tab->Text()) : tab->Text();
      const float measured = scene ? scene->MeasureCanvas().MeasureText(text, tab->Font(), 0, false).Width : 0;
      // Example: a text measuring 37.2 gives ceil 38 plus 2 * 10 = 58. Without a scene the measure
      // is 0 and the width is the padding alone.
      width = std::ceil(measured) + 2 * TabTextPadding;
    }
    tab->SetBounds(x, 0, width, TabHeight);
    x += width;
  }
}

void TvgTabControl::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  // Only the page below the strip is painted here; when the control is no taller than TabHeight,
  // nothing is drawn.
  const TvgRect page{ARect.Left, ARect.Top + TabHeight, ARect.Right, ARect.Bottom};
  if (page.IsEmpty()) return;
  ACanvas.FillRect(page, 0, 0, TvgBrush::Solid(kPageFill), AOpacity);
  ACanvas.DrawRect(page.Inflate(-0.5f), 0, 0, TvgBrush::Solid(kTabFrame), 1, AOpacity);
}

void TvgTabControl::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgControl::KeyDown(AKey, AKeyChar, AShift);
  int step = 0;
  // Ctrl+Shift+Tab is tested first, since the Ctrl+Tab test below would match it too.
  if (AKey == kKeyLeft || (AKey == kKeyTab && (AShift & ssCtrl) && (AShift & ssShift))) step = -1;
  else if (AKey == kKeyRight || (AKey == kKeyTab && (AShift & ssCtrl))) step = 1;
  if (step == 0) return;
  // The key is consumed even when no neighbour is found.
  AKey = 0;
  const int count = TabCount();
  // The neighbour among the tabs shown in the strip.
  for (int i = TabIndex() + step; i >= 0 && i < count; i += step)
    if (TvgTabItem* item = Tab(i); item && item->Visible()) {
      SetSelected(item);
      return;
    }
}

}  // namespace vg
