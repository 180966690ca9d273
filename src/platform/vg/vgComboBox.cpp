/*
 * Implements a drop-down list of strings. The box keeps the items and the chosen index, and shows
 * the chosen item through the "comboboxstyle" template. A self-drawing TvgComboListView reads the
 * items through its Combo pointer and keeps only a highlighted row and a top row; it is made on
 * the first drop-down, inside a popup owned by the box. UpdateBar keeps a child scroll bar in step
 * with that top row. Keys reach the box, which moves its own index while closed and the list's
 * highlight while open, and a left release on a row calls ChooseFromList.
 */
#include "platform/vg/vgComboBox.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgKeys.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace vg {

namespace {

// Width of the list's scroll bar; Paint narrows the row area by it while the bar shows, so text
// never runs under it.
constexpr float kBarWidth = 16;
constexpr TvgColor kListFill = 0xFFFFFFFF;
constexpr TvgColor kListFrame = 0xFF8A8A8A;
constexpr TvgColor kHotFill = 0xFFCDE4F7;
constexpr TvgColor kListTextColor = 0xFF000000;

// The first code point of a UTF-8 text (0 for an empty one; a malformed lead byte as itself).
char32_t FirstCodePoint(const std::string& AText) {
  if (AText.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(AText[i]); };
  const unsigned char lead = b(0);
  // Continuation bytes implied by the lead byte: 0xC3 gives 1, 0xE2 gives 2, a byte below 0xC0
  // gives 0.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A lead byte that promises more bytes than the text holds comes back as itself, so a one-byte
  // text 0xE2 returns 0xE2.
  if (static_cast<size_t>(extra) >= AText.size()) return lead;
  // Keeps the lead's payload bits: mask 0x1F for two-byte, 0x0F for three-byte, 0x07 for four-byte
  // sequences.
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (b(static_cast<size_t>(i)) & 0x3F);
  return cp;
}

// Folds only ASCII A to Z, so any other capital matches only itself.
char32_t FoldCase(char32_t C) { return C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C; }
}  // namespace

// Builds the combo box template once in the default resources: a background filling the box, an
// arrow at the right and a "text" element filling the rest, which TvgTextControl::ApplyStyle finds
// by that name.
void RegisterComboBoxStyles() {
  TvgResources& resources = TvgResources::Default();
  if (resources.FindStyle("comboboxstyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "comboboxstyle";
  auto* bg = root->Add<TvgRectangle>();
  bg->StyleName = "background";
  bg->SetAlign(vaClient);
  // The parts take no hits, so the pointer reaches the combo box itself.
  bg->HitTest = false;
  bg->Fill = TvgBrush::LinearGradient(0xFFFFFFFF, 0xFFEDEDED);
  bg->Stroke = TvgBrush::Solid(0xFF8A8A8A);
  bg->XRadius = bg->YRadius = 2;
  auto* arrow = root->Add<TvgPolygon>();
  arrow->StyleName = "arrow";
  arrow->SetAlign(vaRight);
  arrow->HitTest = false;
  arrow->Points = {{0, 0.4f}, {1, 0.4f}, {0.5f, 0.65f}};
  arrow->Fill = TvgBrush::Solid(0xFF404040);
  arrow->SetWidth(8);
  arrow->SetPadding({2, 2, 6, 2});
  auto* text = root->Add<TvgText>();
  text->StyleName = "text";
  text->SetAlign(vaClient);
  text->HorzTextAlign = vgTextAlignNear;
  text->SetPadding({4, 0, 0, 0});
  resources.AddStyle(std::move(root));
}

// ---------------------------------------------------------------------------------------------
// TvgComboListView

TvgComboListView::TvgComboListView() {
  // The view takes no focus: the combo box keeps it, and its KeyDown moves the highlight.
  CanFocus = false;
  ClipChildren = true;
  // ScrollBar finds this child again by its name; it stays hidden until UpdateBar sees more items
  // than rows.
  auto* bar = Add<TvgScrollBar>();
  bar->Name = "ComboScrollBar";
  bar->Orientation = vgVertical;
  bar->SetVisible(false);
}

// Copies the hot and top rows only: Combo stays null, so a copy paints just its frame until Combo
// is set.
TvgComboListView::TvgComboListView(const TvgComboListView& AOther)
    : TvgControl(AOther), FHotIndex(AOther.FHotIndex), FTopIndex(AOther.FTopIndex) {}

TvgScrollBar* TvgComboListView::ScrollBar() const {
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (Child(i)->Name == "ComboScrollBar") return dynamic_cast<TvgScrollBar*>(Child(i));
  return nullptr;
}

// Whole rows inside the one-pixel frame: height 154 with ItemHeight 19 gives (154 - 2) / 19 = 8;
// never less than 1, and an ItemHeight below 1 counts as 1.
int TvgComboListView::VisibleRows() const {
  const float h = Combo ? Combo->ItemHeight : 19;
  return std::max(static_cast<int>((Height() - 2) / std::max(h, 1.0f)), 1);
}

void TvgComboListView::SetHotIndex(int AIndex) {
  const int count = Combo ? Combo->Count() : 0;
  // An index out of range clears the highlight rather than being ignored.
  if (AIndex < -1 || AIndex >= count) AIndex = -1;
  if (AIndex == FHotIndex) return;
  FHotIndex = AIndex;
  Repaint();
}

void TvgComboListView::SetTopIndex(int AIndex) {
  const int count = Combo ? Combo->Count() : 0;
  // Keeps the last page full: 20 items with 8 rows keep the top in 0..12; with fewer items than
  // rows it is 0.
  AIndex = std::clamp(AIndex, 0, std::max(count - VisibleRows(), 0));
  if (AIndex == FTopIndex) return;
  FTopIndex = AIndex;
  UpdateBar();
  Repaint();
}

// Negative rows are ignored. With top 0 and 8 rows, row 10 sets top 3 and becomes the last row
// shown; a row above the top becomes the top.
void TvgComboListView::ScrollToRow(int AIndex) {
  if (AIndex < 0) return;
  if (AIndex < FTopIndex)
    SetTopIndex(AIndex);
  else if (AIndex >= FTopIndex + VisibleRows())
    SetTopIndex(AIndex - VisibleRows() + 1);
}

int TvgComboListView::RowAt(float AX, float AY) const {
  if (!Combo || AX < 0 || AY < 1 || AX >= Width() || AY >= Height() - 1) return -1;
  if (TvgScrollBar* bar = ScrollBar(); bar && bar->Visible() && AX >= bar->X()) return -1;
  // With top 2 and ItemHeight 19, AY 40 gives 2 + (39 / 19) = 4.
  const int row = FTopIndex + static_cast<int>((AY - 1) / Combo->ItemHeight);
  // One row past those that fit still counts, for the partly shown row at the bottom.
  return row < Combo->Count() && row < FTopIndex + VisibleRows() + 1 ? row : -1;
}

void TvgComboListView::Realign() {
  TvgControl::Realign();
  UpdateBar();
}

void TvgComboListView::UpdateBar() {
  TvgScrollBar* bar = ScrollBar();
  if (!bar || !Combo) return;
  const int count = Combo->Count();
  const int rows = VisibleRows();
  // The items or the height may have changed since the last SetTopIndex, so the top is clamped
  // again here.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(count - rows, 0));
  // The handler is detached while range and value are set, so any change event they raise cannot
  // re-enter SetTopIndex and this method.
  bar->OnChange = nullptr;
  bar->SetVisible(count > rows);
  bar->SetBounds(Width() - kBarWidth - 1, 1, kBarWidth, std::max(Height() - 2, 0.0f));
  bar->SetRange(static_cast<float>(count), static_cast<float>(rows));
  bar->SetValue(static_cast<float>(FTopIndex));
  // Dragging the bar rounds its value to a whole row; SetTopIndex clamps it.
  bar->OnChange = [this](TvgObject* ABar) {
    SetTopIndex(static_cast<int>(std::lround(static_cast<TvgScrollBar*>(ABar)->Value())));
  };
}

void TvgComboListView::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  ACanvas.FillRect(ARect, 0, 0, TvgBrush::Solid(kListFill), AOpacity);
  // Shrunk by half a pixel so the one-pixel frame line falls inside ARect.
  ACanvas.DrawRect(ARect.Inflate(-0.5f), 0, 0, TvgBrush::Solid(kListFrame), 1, AOpacity);
  if (!Combo) return;
  const float h = Combo->ItemHeight;
  TvgScrollBar* bar = ScrollBar();
  const float right = ARect.Right - 1 - (bar && bar->Visible() ? kBarWidth : 0);
  const TvgRect rows{ARect.Left + 1, ARect.Top + 1, right, ARect.Bottom - 1};
  ACanvas.PushClip(rows);
  const TvgBrush textBrush = TvgBrush::Solid(kListTextColor);
  const auto& items = Combo->Items();
  // Only the rows in view: the rest cost nothing however many there are.
  const int last = std::min(FTopIndex + VisibleRows() + 1, static_cast<int>(items.size()));
  // One row past those that fit is drawn for the partly shown bottom row; the clip cuts it.
  for (int i = FTopIndex; i < last; ++i) {
    const float top = rows.Top + static_cast<float>(i - FTopIndex) * h;
    const TvgRect r{rows.Left, top, rows.Right, top + h};
    if (i == FHotIndex) ACanvas.FillRect(r, 0, 0, TvgBrush::Solid(kHotFill), AOpacity);
    ACanvas.FillText({r.Left + 4, r.Top, r.Right - 2, r.Bottom}, items[static_cast<size_t>(i)], Combo->Font(),
                     textBrush, vgTextAlignNear, vgTextAlignCenter, false, AOpacity);
  }
  ACanvas.PopClip();
}

void TvgComboListView::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton == mbLeft) FPressedInside = true;
}

void TvgComboListView::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseMove(AShift, AX, AY);
  const int row = RowAt(AX, AY);
  if (row >= 0) SetHotIndex(row);
}

void TvgComboListView::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  // Read before the flag is cleared; a release with no press in the view chooses nothing.
  const bool pressed = FPressedInside && AButton == mbLeft;
  if (AButton == mbLeft) FPressedInside = false;
  TvgControl::MouseUp(AButton, AShift, AX, AY);
  const int row = pressed ? RowAt(AX, AY) : -1;
  // Choosing closes the popup this view lives in: nothing of the view is used after it.
  if (row >= 0 && Combo) Combo->ChooseFromList(row);
}

void TvgComboListView::MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) {
  TvgControl::MouseWheel(AShift, AWheelDelta, AHandled);
  if (AHandled) return;
  // 120 is one wheel notch, worth 3 rows: a delta of -240 moves the top down 6 rows, and 60 moves
  // nothing, since the division truncates.
  SetTopIndex(FTopIndex - AWheelDelta / 120 * 3);
  // The list is a window of its own: the wheel goes nowhere else.
  AHandled = true;
}

// ---------------------------------------------------------------------------------------------
// TvgStringComboBox

TvgStringComboBox::TvgStringComboBox() {
  RegisterComboBoxStyles();
  SetTextAlign(vgTextAlignNear);
  // The items are data (the system's language names, for one): shown as they stand.
  SetAutoTranslate(false);
}

// The popup and list are not copied: the copy builds its own at its first drop-down.
TvgStringComboBox::TvgStringComboBox(const TvgStringComboBox& AOther)
    : TvgTextControl(AOther),
      OnChange(AOther.OnChange),
      ItemHeight(AOther.ItemHeight),
      DropDownCount(AOther.DropDownCount),
      FItems(AOther.FItems),
      FItemIndex(AOther.FItemIndex) {}

TvgStringComboBox::~TvgStringComboBox() {
  // The list reads the items while it is open: it closes before they go.
  if (FPopup) FPopup->SetIsOpen(false);
}

void TvgStringComboBox::SetItems(std::vector<std::string> AItems) {
  // Closed first, because the open list reads FItems while it shows.
  CloseUp();
  FItems = std::move(AItems);
  // An index still in range stays, otherwise it becomes -1; no OnChange fires either way.
  if (FItemIndex >= Count()) FItemIndex = -1;
  UpdateTextObject();
}

void TvgStringComboBox::AddItem(const std::string& AItem) {
  FItems.push_back(AItem);
  // The list may stay open; realigning it lets UpdateBar count the new item.
  if (FList) {
    FList->NeedRealign();
    FList->Repaint();
  }
}

void TvgStringComboBox::Clear() {
  CloseUp();
  FItems.clear();
  FItemIndex = -1;
  UpdateTextObject();
}

void TvgStringComboBox::SetItemIndex(int AIndex) {
  if (AIndex < -1 || AIndex >= Count() || AIndex == FItemIndex) return;
  FItemIndex = AIndex;
  UpdateTextObject();
  if (OnChange) OnChange(this);
}

std::string TvgStringComboBox::ShownText() const {
  return FItemIndex >= 0 && FItemIndex < Count() ? FItems[static_cast<size_t>(FItemIndex)] : std::string();
}

bool TvgStringComboBox::IsDroppedDown() const { return FPopup && FPopup->IsOpen(); }

void TvgStringComboBox::DropDown() {
  // Nothing drops down with no items, when already open, or outside a scene.
  if (FItems.empty() || IsDroppedDown() || !Scene()) return;
  if (!FPopup) {
    FPopup = Add<TvgPopup>();
    FPopup->Placement = vgPlacementBottom;
    FPopup->PlacementTarget = this;
    FList = FPopup->Add<TvgComboListView>();
    FList->Combo = this;
    FList->SetAlign(vaClient);
  }
  // Rows shown are the item count capped by DropDownCount: 3 items give 3 rows, 20 give 8.
  const int rows = std::clamp(Count(), 1, std::max(DropDownCount, 1));
  // Two pixels for the frame: 8 rows at 19 make 154, which VisibleRows turns back into 8.
  FPopup->SetSize(Width(), ItemHeight * static_cast<float>(rows) + 2);
  FList->SetBounds(0, 0, FPopup->Width(), FPopup->Height());
  // Set directly, without repaints, before UpdateBar lays out the bar; the highlight starts on the
  // chosen item.
  FList->FTopIndex = 0;
  FList->FHotIndex = FItemIndex;
  FList->UpdateBar();
  // The chosen item shows in the middle of the list when it can.
  if (FItemIndex >= 0) FList->SetTopIndex(FItemIndex - rows / 2);
  FPopup->Popup();
}

void TvgStringComboBox::CloseUp() {
  if (IsDroppedDown()) FPopup->SetIsOpen(false);
}

// Closes before setting the index, so OnChange handlers find the list already shut.
void TvgStringComboBox::ChooseFromList(int AIndex) {
  CloseUp();
  SetItemIndex(AIndex);
}

void TvgStringComboBox::Click() {
  TvgTextControl::Click();
  if (IsDroppedDown())
    CloseUp();
  else
    DropDown();
}

void TvgStringComboBox::DoExit() {
  TvgTextControl::DoExit();
  CloseUp();
}

// Starts after AFrom and wraps: with 5 items and AFrom 3 it checks 4, 0, 1, 2, 3; AFrom -1 starts
// at 0, and no items means no loop and -1.
int TvgStringComboBox::FindByLetter(char32_t ALetter, int AFrom) const {
  const int count = Count();
  const char32_t wanted = FoldCase(ALetter);
  for (int step = 1; step <= count; ++step) {
    const int i = ((AFrom < 0 ? -1 : AFrom) + step) % count;
    if (FoldCase(FirstCodePoint(FItems[static_cast<size_t>(i)])) == wanted) return i;
  }
  return -1;
}

void TvgStringComboBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  // The handler sees the key first and can swallow it by zeroing it.
  TvgTextControl::KeyDown(AKey, AKeyChar, AShift);
  const bool open = IsDroppedDown();
  const int count = Count();
  if (AKey == 0 && AKeyChar > 0x20) {
    // Typing a letter: the next item that starts with it.
    const int found = FindByLetter(AKeyChar, open ? FList->HotIndex() : FItemIndex);
    if (found >= 0) {
      if (open) {
        FList->SetHotIndex(found);
        FList->ScrollToRow(found);
      } else {
        SetItemIndex(found);
      }
    }
    // The character is consumed even when no item matches.
    AKeyChar = 0;
    return;
  }
  if ((AKey == kKeyDown && (AShift & ssAlt)) || AKey == kKeyF4) {
    if (open)
      CloseUp();
    else
      DropDown();
    AKey = 0;
    return;
  }
  const int current = open ? FList->HotIndex() : FItemIndex;
  // A page is one less than the rows in view, at least 1: 8 rows page by 7.
  const int page = open ? std::max(FList->VisibleRows() - 1, 1) : std::max(DropDownCount - 1, 1);
  int target = current;
  switch (AKey) {
    case kKeyUp: target = std::max(current - 1, 0); break;
    case kKeyDown: target = std::min(current + 1, count - 1); break;
    case kKeyPageUp: target = std::max(current - page, 0); break;
    // From -1, PageDown lands on row page, not page - 1.
    case kKeyPageDown: target = std::min(std::max(current, 0) + page, count - 1); break;
    case kKeyHome: target = 0; break;
    case kKeyEnd: target = count - 1; break;
    case kKeyReturn:
    case kKeySpace:
      if (open) {
        if (current >= 0) ChooseFromList(current);
        else CloseUp();
      } else if (AKey == kKeySpace) {
        DropDown();
      } else {
        return;  // Return on a closed box is the window's (a default button)
      }
      AKey = 0;
      return;
    case kKeyEscape:
      // Escape on a closed box stays unhandled, for the window.
      if (!open) return;
      CloseUp();
      AKey = 0;
      return;
    default: return;
  }
  AKey = 0;
  if (count == 0) return;
  // Open, the highlight moves and scrolls into view; closed, the choice itself moves and fires
  // OnChange.
  if (open) {
    FList->SetHotIndex(target);
    FList->ScrollToRow(target);
  } else {
    SetItemIndex(target);
  }
}

}  // namespace vg
