#include "components/kxMenuEx.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

#include "platform/vcl/WidgetSet.h"
#include "platform/vg/vgScene.h"

namespace kovra {

using namespace vg;

namespace {

// Every menu shares one mark: the row whose ID equals it shows selected at the next show.
int64_t& SelectedMark() {
  static int64_t mark = 0;
  return mark;
}

// Rows with the platform's defaults, before a popup gives them their own.
constexpr float kDefaultRowHeight = 40;
constexpr float kMinParentRowHeight = 20;
// Room below the last row, and beside the longest caption.
constexpr float kHeightSlack = 5;
constexpr float kWidthSlack = 100;
// Where a sub-menu that would leave the screen on the right goes instead: left by the width of
// its row and this far down, so its first row does not hide the row that opened it.
constexpr float kFlipDown = 20;

size_t CodePoints(const std::string& AText) {
  size_t n = 0;
  for (unsigned char c : AText)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first character of a UTF-8 text.
char32_t FirstChar(const std::string& AText) {
  if (AText.empty()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(AText.data());
  const size_t n = AText.size();
  if (s[0] < 0x80) return s[0];
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : 1;
  char32_t c = s[0] & (0x3F >> extra);
  for (int i = 1; i <= extra && static_cast<size_t>(i) < n; ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

char32_t FoldCase(char32_t C) { return static_cast<char32_t>(std::towlower(static_cast<wint_t>(C))); }

bool BitmapShowable(const TvgBitmap& ABitmap) {
  return static_cast<int64_t>(ABitmap.Width()) * ABitmap.Height() > 1;
}

void SetShapeFill(TvgVisualObject* AObject, const TvgBrush& ABrush) {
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
  for (size_t i = 0; i < AObject->ChildrenCount(); ++i)
    if (TvgVisualObject* v = AObject->Child(i)->AsVisual()) RealignSubtree(v);
}

// The work area, as the popups themselves keep to it: a point far off each corner is moved onto
// the area's edge.
TvgRect WorkArea() {
  constexpr float kFar = 1e6f;
  const TvgRect low = TvgPopup::FitWorkArea({-kFar, -kFar, -kFar, -kFar});
  const TvgRect high = TvgPopup::FitWorkArea({kFar, kFar, kFar, kFar});
  return {low.Left, low.Top, high.Left, high.Top};
}
float ScreenHeight() { return WorkArea().Height(); }
float ScreenWidth() { return WorkArea().Width(); }

bool InTree(const TkxMenuItemsEx& ARoot, const TkxMenuItemsEx* ACollection) {
  if (&ARoot == ACollection) return true;
  for (const auto& item : ARoot)
    if (InTree(item->SubItems(), ACollection)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The popup of one collection. It tells its collection when the scene tree takes it away, so the
// collection never holds on to a popup that is gone; keys that no row took reach the box here.

class TkxMenuPopup : public TvgPopup {
  VG_CLASS(TkxMenuPopup, TvgPopup)
  explicit TkxMenuPopup(TkxMenuItemsEx* AItems) : FItems(AItems) {}
  ~TkxMenuPopup() override {
    if (FItems) FItems->PopupDestroyed();
  }
  void Disown() { FItems = nullptr; }

  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override {
    // The box has the keys first when it holds the focus; otherwise they come through here.
    if (TkxMenuBox* box = FItems ? FItems->MenuBox() : nullptr; box && !box->IsFocused())
      box->KeyDown(AKey, AKeyChar, AShift);
    if (AKey != vgKeyEscape || !FItems) {
      TvgPopup::KeyDown(AKey, AKeyChar, AShift);
      return;
    }
    // Escape closes this level only; the level below takes the keyboard back.
    AKey = 0;
    TkxMenuItemsEx* items = FItems;
    items->ClosePopups();
    if (TkxMenuItemEx* parent = items->ParentItem())
      if (TvgPopup* below = parent->Collection().Popup(); below && below->IsOpen() && below->PopupScene())
        if (TvgSceneHost* host = below->PopupScene()->Host()) host->TakeFocus();
  }

 protected:
  TkxMenuPopup(const TkxMenuPopup& AOther) : TvgPopup(AOther) {}
  void Opened() override {
    // The open menu answers the keys: its window takes the keyboard and its box the typed
    // characters, which only a focused object is given.
    if (!PopupScene()) return;
    if (FItems && FItems->MenuBox()) PopupScene()->SetFocused(FItems->MenuBox());
    if (TvgSceneHost* host = PopupScene()->Host()) host->TakeFocus();
  }

 private:
  TkxMenuItemsEx* FItems = nullptr;
};

// Posted messages arrive in order and at once; timers come only when the queue is idle and, on
// some systems, late.
class TkxMenuClickPoster : public vcl::IWindowSink {
 public:
  explicit TkxMenuClickPoster(TkxMenuEx& AMenu) : FMenu(AMenu) {
    vcl::TWindowParams params;
    params.ClassName = "TkxMenuExClick";
    params.BorderStyle = vcl::TBorderStyle::None;
    params.SystemMenu = false;
    params.MinimizeBox = false;
    params.Bounds = {0, 0, 0, 0};
    FHandle = vcl::WidgetSet().CreateWnd(params, this);
  }
  ~TkxMenuClickPoster() override {
    if (FHandle) vcl::WidgetSet().DestroyWnd(FHandle);
  }
  bool Post() { return FHandle && vcl::WidgetSet().Post(FHandle, kClickMessage, 0, 0); }
  void WindowMessage(vcl::TMessage& AMessage) override {
    if (AMessage.Msg == kClickMessage) {
      FMenu.RunQueuedClick();
      return;
    }
    if (FHandle) vcl::WidgetSet().DefaultHandler(FHandle, AMessage);
  }

 private:
  static constexpr uint32_t kClickMessage = 0x0400 + 0x4B4D;  // WM_USER range, private to this window
  TkxMenuEx& FMenu;
  vcl::THandle FHandle = 0;
};

// ---------------------------------------------------------------------------------------------
// TkxMenuItemEx

TkxMenuItemEx::TkxMenuItemEx(TkxMenuItemsEx& ACollection)
    : FCollection(&ACollection), FSubItems(std::make_unique<TkxMenuItemsEx>(this)) {}

TkxMenuItemEx::~TkxMenuItemEx() = default;

bool TkxMenuItemEx::HasSubItems() const { return FSubItems->Count() > 0; }
int TkxMenuItemEx::Index() const { return FCollection->IndexOf(this); }
TkxMenuEx* TkxMenuItemEx::GetRootMenu() const { return FCollection->RootMenu(); }

// ---------------------------------------------------------------------------------------------
// TkxMenuItemsEx

namespace {
TvgFont DefaultRowFont() {
  TvgFont f;
  f.Family = "\xE6\xA5\xB7\xE4\xBD\x93_GB2312";
  f.Size = 18;
  f.Style = vgFontBold;
  f.ClearType = false;
  return f;
}
}  // namespace

TkxMenuItemsEx::TkxMenuItemsEx(TkxMenuEx* AMenu)
    : TkxNamedCollection(AMenu, "Item"),
      FRootMenu(AMenu),
      FItemDefaultFont(DefaultRowFont()),
      FItemDefaultFontFill(TvgBrush::Solid(vgColorBlack)) {}

TkxMenuItemsEx::TkxMenuItemsEx(TkxMenuItemEx* AParentItem)
    : TkxNamedCollection(AParentItem, "Item"),
      FRootMenu(AParentItem->Collection().RootMenu()),
      FParentItem(AParentItem),
      FItemDefaultFont(DefaultRowFont()),
      FItemDefaultFontFill(TvgBrush::Solid(vgColorBlack)) {}

TkxMenuItemsEx::~TkxMenuItemsEx() {
  if (!FkxPopup) return;
  TkxMenuPopup* popup = FkxPopup;
  popup->Disown();
  PopupDestroyed();
  if (TvgObject* parent = popup->Parent()) parent->RemoveObject(popup);  // the unique_ptr goes here
}

void TkxMenuItemsEx::OnNamed(TkxMenuItemEx& AItem, int AN) {
  const uint32_t n = static_cast<uint32_t>(AN);
  AItem.FItemID = FParentItem ? FParentItem->ItemID() * 100 + n : n;
}

TvgPopup* TkxMenuItemsEx::Popup() const { return FkxPopup; }

TkxMenuBoxItem* TkxMenuItemsEx::Row(int AIndex) const {
  return AIndex >= 0 && AIndex < RowCount() ? FkxMenuBoxItemList[static_cast<size_t>(AIndex)] : nullptr;
}

bool TkxMenuItemsEx::IsOpen() const { return FkxPopup && FkxPopup->IsOpen(); }

void TkxMenuItemsEx::PopupDestroyed() {
  FkxPopup = nullptr;
  FkxMenuBox = nullptr;
  FkxMenuBoxItemList.clear();
}

void TkxMenuItemsEx::ItemSetMaxSize(long double AWidth) {
  if (AWidth <= FItemMaxWidth) return;
  FItemMaxWidth = AWidth;
  if (!FkxPopup) return;
  const float w = static_cast<float>(AWidth);
  if (FkxPopup->IsOpen()) {
    TvgRect r = FkxPopup->ScreenRect();
    FkxPopup->SetScreenRect(TvgRect::FromSize(r.Left, r.Top, w, r.Height()));
  } else {
    FkxPopup->SetWidth(w);
  }
}

void TkxMenuItemsEx::SetItemCheckedState(int AItemIndex, bool AState) {
  if (TkxMenuItemEx* item = Items(AItemIndex)) item->Checked = AState;
}

const TMenuParams& TkxMenuItemsEx::EffectiveParams() const {
  return UseParentParameter ? FRootMenu->Parameters() : FParams;
}

void TkxMenuItemsEx::SetupRow(TkxMenuBoxItem& ARow, const TkxMenuItemEx& AItem, bool ANew, float ADefaultHeight) {
  if (ANew) {
    ARow.SetHeight(AItem.ItemHeight != 0 ? static_cast<float>(AItem.ItemHeight) : ADefaultHeight);
    ARow.SetVisible(true);
  }
  // The row shows the caption in the active language and follows a language change by itself.
  ARow.SetText(AItem.Caption);
  ARow.SetItemID(AItem.ItemID());
  ARow.SetIsExtender(AItem.HasSubItems());
  ARow.SetVisible(true);
  ARow.SetIsChecked(AItem.Checked);
  ARow.SetIsSelected(AItem.IsSelected);
}

void TkxMenuItemsEx::BuildPopup() {
  TkxMenuEx& menu = *FRootMenu;
  // Refilling the rows unselects them, which the box reports back here; the index a click left
  // is what this show selects.
  const int keepIndex = FItemIndex;
  const bool custom = menu.UseCustomMenuParams;
  const bool parentMode = UseParentParameter;
  float h = kDefaultRowHeight;
  int16_t cursor = 0;
  if (custom) {
    h = parentMode ? std::max(static_cast<float>(menu.Parameters().ItemHeight), kMinParentRowHeight)
                   : static_cast<float>(FParams.ItemHeight);
    cursor = parentMode ? menu.Parameters().ItemCursor : FParams.ItemCursor;
  }

  if (!FkxPopup) {
    TvgObject* parent = menu.FPopupParent;
    if (!parent) return;
    auto popup = std::make_unique<TkxMenuPopup>(this);
    popup->HitTest = true;
    popup->SetSize(100, 0);
    popup->OnClosePopup = [this](TvgObject*) {
      // However the popup closed (a click, Escape, a click elsewhere), the levels above it go
      // with it, and the pointer starts afresh next time.
      for (const auto& item : *this) item->SubItems().ClosePopups();
      if (FkxMenuBox) FkxMenuBox->ForgetPointer();
    };
    FkxPopup = static_cast<TkxMenuPopup*>(parent->AddObject(std::move(popup)));
    FkxMenuBox = FkxPopup->Add<TkxMenuBox>();
    FkxMenuBox->SetAlign(vaClient);
    FkxMenuBox->ScrollBarSize = 0;
    FkxMenuBox->CanFocus = false;
    FkxMenuBox->SetMenuItems(this);
    FkxMenuBox->BeginUpdate();
    for (const auto& item : *this) {
      TkxMenuBoxItem* row = FkxMenuBox->AddRow();
      row->Cursor = cursor;
      SetupRow(*row, *item, true, h);
      FkxMenuBoxItemList.push_back(row);
    }
    FkxMenuBox->EndUpdate();
  } else {
    if (menu.FPopupParent && FkxPopup->Parent() != menu.FPopupParent && !FkxPopup->IsOpen()) {
      // Shown from another scene than last time: the popup moves there.
      auto owned = FkxPopup->Parent()->RemoveObject(FkxPopup);
      menu.FPopupParent->AddObject(std::move(owned));
    }
    FkxMenuBox->ForgetPointer();
    FkxMenuBox->BeginUpdate();
    while (RowCount() < Count()) {
      TkxMenuBoxItem* row = FkxMenuBox->AddRow();
      row->Cursor = cursor;
      SetupRow(*row, *Items(RowCount()), true, h);
      FkxMenuBoxItemList.push_back(row);
    }
    while (RowCount() > Count()) {
      TkxMenuBoxItem* row = FkxMenuBoxItemList.back();
      FkxMenuBoxItemList.pop_back();
      FkxMenuBox->RemoveRow(row);
    }
    for (int i = 0; i < RowCount(); ++i) SetupRow(*Row(i), *Items(i), false, h);
    FkxMenuBox->EndUpdate();
  }

  float total = 0;
  for (TkxMenuBoxItem* row : FkxMenuBoxItemList) total += row->Height();
  int marked = -1;
  const int64_t mark = TkxMenuEx::SelectedIDMark();
  if (mark >= 0 && mark <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
    for (int i = 0; i < RowCount(); ++i)
      if (Items(i)->ItemID() == static_cast<uint32_t>(mark)) marked = i;
  FkxMenuBox->SetItemIndex(marked >= 0 ? marked : keepIndex);

  // Height.
  const float screenHeight = ScreenHeight();
  if (parentMode) {
    float H = total + kHeightSlack;
    if (custom) H += menu.Parameters().BGMargins.Top + menu.Parameters().BGMargins.Bottom;
    FkxPopup->SetHeight(menu.Parameters().CustomHeight != 0 ? static_cast<float>(menu.Parameters().CustomHeight)
                                                            : std::min(H, screenHeight));
  } else {
    const float H = total + kHeightSlack + FParams.BGMargins.Top + FParams.BGMargins.Bottom;
    float height = std::max(FkxPopup->Height(), H);
    if (FParams.CustomHeight != 0) height = static_cast<float>(FParams.CustomHeight);
    FkxPopup->SetHeight(std::min(height, screenHeight));
  }

  // Width: from the caption with the most characters; the first of equals wins.
  int longest = -1;
  size_t longestLength = 1;
  for (int i = 0; i < RowCount(); ++i) {
    const size_t n = CodePoints(SceneTranslate(Row(i)->Text()));
    if (n > longestLength) {
      longest = i;
      longestLength = n;
    }
  }
  if (longest < 0) return;
  TkxMenuBoxItem* row = Row(longest);
  const std::string text = SceneTranslate(row->Text());
  float W = 0;
  int32_t customWidth = 0;
  if (parentMode) {
    const TMenuParams& p = menu.Parameters();
    row->SetFont(custom ? p.ItemFont : FItemDefaultFont);
    row->SetFontFill(custom ? p.ItemFontFill : FItemDefaultFontFill);
    W = row->TextWidth(text) + kWidthSlack;
    if (custom) W += p.BGMargins.Left + p.BGMargins.Right;
    customWidth = p.CustomWidth;
  } else {
    row->SetFont(FParams.ItemFont);
    row->SetFontFill(FParams.ItemFontFill);
    W = FParams.ItemAutoSize ? row->TextWidth(text) + kWidthSlack : static_cast<float>(FParams.ItemWidth);
    W += FParams.BGMargins.Left + FParams.BGMargins.Right;
    customWidth = FParams.CustomWidth;
  }
  if (!FkxPopup->IsOpen()) FkxPopup->SetWidth(customWidth != 0 ? static_cast<float>(customWidth) : W);
}

void TkxMenuItemsEx::ShowPopup(TvgVisualObject* ATarget, TvgPlacement APlacement) {
  BuildPopup();
  if (!FkxPopup || !ATarget) return;
  TvgScene* targetScene = ATarget->Scene();
  TvgScene* popupScene = FkxPopup->Parent() ? FkxPopup->Parent()->Scene() : nullptr;
  // Every popup of a menu lives in the scene the menu was shown from; a sub-menu's row lives in
  // the popup below it, so the sub-menu is placed on the screen by the row's own window.
  TvgRect targetScreen = ATarget->AbsoluteRect();
  if (targetScene) {
    if (targetScene->Host()) {
      const TvgPoint origin = targetScene->Host()->ClientToScreen({0, 0});
      targetScreen = targetScreen.Offset(origin.X, origin.Y);
    } else if (auto* below = dynamic_cast<TvgPopup*>(targetScene->Root())) {
      targetScreen = targetScreen.Offset(below->ScreenRect().Left, below->ScreenRect().Top);
    }
  }
  if (targetScene && targetScene != popupScene) {
    const TvgRect r =
        TvgPopup::PlacementRect(APlacement, targetScreen, {}, FkxPopup->Width(), FkxPopup->Height(), 0, 0);
    FkxPopup->Placement = vgPlacementAbsolute;
    FkxPopup->PlacementTarget = nullptr;
    FkxPopup->HorizontalOffset = r.Left;
    FkxPopup->VerticalOffset = r.Top;
  } else {
    FkxPopup->Placement = APlacement;
    FkxPopup->PlacementTarget = ATarget;
    FkxPopup->HorizontalOffset = 0;
    FkxPopup->VerticalOffset = 0;
  }
  const bool wasOpen = FkxPopup->IsOpen();
  FkxPopup->Popup();
  if (!FkxPopup || !FkxPopup->IsOpen()) return;
  if (wasOpen) {
    // Shown again while open: the window takes the new height.
    const TvgRect r = FkxPopup->ScreenRect();
    FkxPopup->SetScreenRect(TvgRect::FromSize(r.Left, r.Top, r.Width(), FkxPopup->Height()));
    return;
  }
  // A popup that would leave the screen on the right moves left by the target's width, and down.
  const float x = std::round(std::trunc(targetScreen.Left));
  if (x + ATarget->Width() + FkxPopup->Width() >= ScreenWidth()) {
    const TvgRect r = FkxPopup->ScreenRect();
    FkxPopup->SetScreenRect(r.Offset(-std::trunc(ATarget->Width()), kFlipDown));
  }
}

void TkxMenuItemsEx::ClosePopups() {
  for (const auto& item : *this)
    if (item->HasSubItems()) item->SubItems().ClosePopups();
  if (FkxPopup && FkxPopup->IsOpen()) FkxPopup->SetIsOpen(false);
  if (FkxMenuBox) FkxMenuBox->ForgetPointer();
}

void TkxMenuItemsEx::ResetItemIndexes(const TkxMenuItemsEx* AKeep) {
  for (const auto& item : *this)
    if (item->HasSubItems()) item->SubItems().ResetItemIndexes(AKeep);
  if (this != AKeep) FItemIndex = -1;
}

void TkxMenuItemsEx::RowHovered(int AIndex) {
  bool closed = false;
  for (const auto& item : *this)
    if (item->HasSubItems() && item->SubItems().IsOpen()) {
      item->SubItems().ClosePopups();
      closed = true;
    } else if (item->HasSubItems()) {
      item->SubItems().ClosePopups();
    }
  TkxMenuItemEx* item = Items(AIndex);
  TkxMenuBoxItem* row = Row(AIndex);
  if (item && row && row->IsExtender() && item->HasSubItems()) {
    item->SubItems().ShowPopup(row, vgPlacementRight);
    return;
  }
  // A sub-menu had the keyboard: it comes back to this level.
  if (closed && FkxPopup && FkxPopup->PopupScene())
    if (TvgSceneHost* host = FkxPopup->PopupScene()->Host()) host->TakeFocus();
}

void TkxMenuItemsEx::RowClicked(int AIndex, bool ASameRow) {
  TkxMenuEx& menu = *FRootMenu;
  // The popups close now, from inside this popup's own input handling, which the platform
  // allows; the report waits for the message loop, so that nothing a handler does (a modal
  // dialog, a message that ends the program, a language change) runs under this handler.
  menu.Items().ClosePopups();
  menu.Items().ResetItemIndexes(this);
  if (ASameRow && FkxMenuBox) menu.QueueClick(*this, FkxMenuBox->ItemIndex() >= 0 ? FkxMenuBox->ItemIndex() : AIndex);
}

// ---------------------------------------------------------------------------------------------
// TkxMenuEx

TkxMenuEx::TkxMenuEx(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner), FItems(std::make_unique<TkxMenuItemsEx>(this)) {
  SelectedMark() = 0;
}

TkxMenuEx::~TkxMenuEx() {
  *FAlive = false;
  // The window goes with its pending message; the popups go before the items they show.
  FPoster.reset();
  FItems.reset();
}

int64_t TkxMenuEx::SelectedIDMark() { return SelectedMark(); }
void TkxMenuEx::SetSelectedIDMark(int64_t AValue) { SelectedMark() = AValue; }

void TkxMenuEx::ShowMainMenu(TvgVisualObject* APlacementTarget, TvgPlacement APlacement) {
  TvgScene* scene = APlacementTarget ? APlacementTarget->Scene() : nullptr;
  if (!scene || !scene->Root()) return;
  FPopupParent = scene->Root();
  FItems->ShowPopup(APlacementTarget, APlacement);
}

void TkxMenuEx::ShowMainMenu(int64_t ASelectedMenuID, TvgVisualObject* APlacementTarget, TvgPlacement APlacement) {
  SetSelectedIDMark(ASelectedMenuID);
  ShowMainMenu(APlacementTarget, APlacement);
}

void TkxMenuEx::CloseMenu() { FItems->ClosePopups(); }

namespace {
bool AnyOpen(const TkxMenuItemsEx& AItems) {
  if (AItems.IsOpen()) return true;
  for (const auto& item : AItems)
    if (AnyOpen(item->SubItems())) return true;
  return false;
}

TkxMenuItemEx* FindID(const TkxMenuItemsEx& AItems, uint32_t AID) {
  for (const auto& item : AItems) {
    if (item->ItemID() == AID) return item.get();
    if (TkxMenuItemEx* found = FindID(item->SubItems(), AID)) return found;
  }
  return nullptr;
}
}  // namespace

bool TkxMenuEx::IsOpen() const { return AnyOpen(*FItems); }

TkxMenuItemEx* TkxMenuEx::FindItemByID(uint32_t AItemID) const { return FindID(*FItems, AItemID); }

int32_t ClickBufferSize(uint32_t ASize) {
  return ASize > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(ASize);
}

void TkxMenuEx::GetClickBuffer(void*& ABuffer, int32_t& ASize) const {
  ABuffer = nullptr;
  ASize = 0;
  if (!FunctionManager || FunctionItemIndex < 0) return;
  TkxFunctionItem* f = FunctionManager->Items().Items(FunctionItemIndex);
  if (!f) return;  // an index past the functions: the click goes without a buffer
  const int32_t size = ClickBufferSize(f->BufferSize());
  if (size < 0) return;
  ABuffer = f->BufferPointer();
  ASize = size;
}

void TkxMenuEx::DoItemClick(TkxMenuItemEx& AItem) {
  void* buffer = nullptr;
  int32_t size = 0;
  GetClickBuffer(buffer, size);
  // Copies: a handler may free the item or the menu whose handler it is.
  if (AItem.OnClick) {
    const TkxMenuItemExEvent handler = AItem.OnClick;
    handler(&AItem, buffer, size);
    return;
  }
  if (OnItemsClick) {
    const TkxMenuItemsExEvent handler = OnItemsClick;
    const std::string name = AItem.Name;
    handler(&AItem, name, AItem.ItemID(), buffer, size);
  }
}

void TkxMenuEx::QueueClick(TkxMenuItemsEx& ACollection, int AIndex) {
  TkxMenuItemEx* item = ACollection.Items(AIndex);
  if (!item) return;
  FClickCollection = &ACollection;
  FClickIndex = AIndex;
  FClickItemID = item->ItemID();
  if (FClickPending) return;  // the message on its way reports the latest click
  if (!FPoster) FPoster = std::make_unique<TkxMenuClickPoster>(*this);
  FClickPending = FPoster->Post();
  // Without a queue the report cannot wait; it goes now rather than never.
  if (!FClickPending) RunQueuedClick();
}

void TkxMenuEx::RunQueuedClick() {
  FClickPending = false;
  TkxMenuItemsEx* collection = FClickCollection;
  FClickCollection = nullptr;
  // The item may have gone meanwhile; only the one that was clicked is reported.
  if (!collection || !InTree(*FItems, collection)) return;
  TkxMenuItemEx* item = collection->Items(FClickIndex);
  if (item && item->ItemID() == FClickItemID) DoItemClick(*item);
}

// ---------------------------------------------------------------------------------------------
// TkxMenuBoxItem

TkxMenuBoxItem::TkxMenuBoxItem() {
  SetBounds(5000, 5000, 19, 19);
  SetTextAlign(vgTextAlignNear);
  SetAutoTranslate(true);
  // The box finds its rows by position itself.
  HitTest = false;
  CanFocus = false;
}

TkxMenuBoxItem::TkxMenuBoxItem(const TkxMenuBoxItem& AOther)
    : TvgTextControl(AOther),
      Cursor(AOther.Cursor),
      FIsChecked(AOther.FIsChecked),
      FIsSelected(AOther.FIsSelected),
      FIsExtender(AOther.FIsExtender),
      FItemID(AOther.FItemID) {}

TkxMenuBox* TkxMenuBoxItem::MenuBox() const {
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
  if (index == box->ItemIndex()) {
    box->SetItemIndex(-1);
    return;
  }
  box->UpdateSelection();
}

void TkxMenuBoxItem::DoEnter() {
  TvgTextControl::DoEnter();
  if (TkxMenuBox* box = MenuBox()) box->SetItemIndex(box->IndexOfRow(this));
}

float TkxMenuBoxItem::TextWidth(const std::string& AText) {
  TvgScene* scene = Scene();
  // Out of any scene there is nothing to measure with; an estimate keeps the popup usable.
  if (!scene) return Font().Size * 0.6f * static_cast<float>(CodePoints(AText));
  return scene->MeasureCanvas().MeasureText(AText, Font(), 10000 - X(), false).Width;
}

void TkxMenuBoxItem::UpdateCheckMark() {
  if (!FCheckMark || !FCheckMarkImage) return;
  bool showSelected = true;
  if (TkxMenuBox* box = MenuBox())
    if (TkxMenuItemsEx* items = box->MenuItems()) showSelected = items->RootMenu()->Parameters().MenuShowSelectedCheckMark;
  const bool on = FIsChecked || (FIsSelected && showSelected);
  auto* image = dynamic_cast<TvgImage*>(FCheckMarkImage);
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
    if (auto* icon = dynamic_cast<TvgImage*>(FIcon); icon && hasImages) {
      const TkxMenuItemEx* item = box ? items->Items(box->IndexOfRow(this)) : nullptr;
      const TvgBitmap* picture = item ? items->Images->Image(item->ImageIndex) : nullptr;
      icon->Bitmap = picture ? *picture : TvgBitmap();
    }
  }
  if (FExtender) FExtender->SetVisible(FIsExtender);
  if (FCheck) FCheck->SetVisible(box != nullptr);
  if (FCheckMark) FCheckMark->SetVisible(FIsSelected || FIsChecked);
  if (FCheckMarkImage) FCheckMarkImage->SetVisible(false);
  SetWordWrap(false);

  TkxMenuEx* menu = items ? items->RootMenu() : nullptr;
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
  if (BitmapShowable(p.ItemCheckImage))
    if (auto* image = dynamic_cast<TvgImage*>(FCheckMarkImage)) image->Bitmap = p.ItemCheckImage;
  UpdateCheckMark();
}

void TkxMenuBoxItem::FreeStyle() {
  TvgTextControl::FreeStyle();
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
  return content ? static_cast<int>(content->ChildrenCount()) : 0;
}

TkxMenuBoxItem* TkxMenuBox::ItemByIndex(int AIndex) const {
  TvgVisualObject* content = Content();
  if (!content || AIndex < 0 || AIndex >= Count()) return nullptr;
  return dynamic_cast<TkxMenuBoxItem*>(content->Child(static_cast<size_t>(AIndex)));
}

int TkxMenuBox::IndexOfRow(const TkxMenuBoxItem* ARow) const {
  TvgVisualObject* content = Content();
  if (!content || !ARow) return -1;
  const size_t i = content->IndexOf(ARow);
  return i == static_cast<size_t>(-1) ? -1 : static_cast<int>(i);
}

TkxMenuBoxItem* TkxMenuBox::ItemByPoint(float AX, float AY) const {
  const TvgPoint origin = AbsolutePosition();
  const TvgPoint p{origin.X + AX, origin.Y + AY};
  for (int i = 0; i < Count(); ++i) {
    TkxMenuBoxItem* row = ItemByIndex(i);
    if (row && row->Visible() && row->AbsoluteRect().Contains(p)) return row;
  }
  return nullptr;
}

TkxMenuBoxItem* TkxMenuBox::AddRow() {
  TkxMenuBoxItem* row = Content()->Add<TkxMenuBoxItem>();
  if (!FUpdating) LayoutRows();
  return row;
}

void TkxMenuBox::ForgetRow(TkxMenuBoxItem* ARow) {
  if (FMoveOverItem == ARow) FMoveOverItem = nullptr;
  if (FMouseDownItem == ARow) FMouseDownItem = nullptr;
}

void TkxMenuBox::RemoveRow(TkxMenuBoxItem* ARow) {
  const int index = IndexOfRow(ARow);
  if (index < 0) return;
  if (index < FItemIndex) {
    --FItemIndex;
    UpdateSelection();
  }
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
  if (FUpdating > 0 && --FUpdating == 0) {
    LayoutRows();
    NeedRealign();
  }
}

void TkxMenuBox::ForgetPointer() {
  const bool had = FMoveOverItem || FMouseDownItem;
  FMoveOverItem = nullptr;
  FMouseDownItem = nullptr;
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
  TkxMenuBoxItem* oldRow = ItemByIndex(old);
  if (oldRow) oldRow->SetIsSelected(false);

  TkxMenuBoxItem* row = ItemByIndex(AValue);
  TvgVisualObject* content = Content();
  if (row && content && FItemIndex == AValue) {
    // Into view: the rows sit on the content, which the box moves by its offset.
    const TvgBounds& pad = row->Padding();
    const TvgSize view = ViewportSize();
    const float top = content->Y() + row->Y();
    const float bottom = top + pad.Top + pad.Bottom + row->Height();
    TvgPoint offset = Offset();
    if (bottom > view.Height) offset.Y += bottom - view.Height;
    if (top < 0) offset.Y += top;
    const float left = content->X() + row->X();
    const float right = left + pad.Left + pad.Right + row->Width();
    if (right > view.Width) offset.X += right - view.Width;
    if (left < 0) offset.X += left;
    if (!(offset == Offset())) SetOffset(offset);
  }
  if (row && FItemIndex == AValue) row->SetIsSelected(true);
  if (FItemIndex != AValue) return;  // a nested change already finished the job
  if (!FUpdating && OnChange) OnChange(row ? static_cast<TvgObject*>(row) : this);
  // Rows that open sub-menus are never left selected.
  TkxMenuBoxItem* changed = row ? row : oldRow;
  if (changed && changed->IsExtender() && changed->IsSelected()) changed->SetIsSelected(false);
  if (row && row->IsExtender() && FItemIndex == AValue) FItemIndex = -1;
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
    FColumns = std::max(1, static_cast<int>(R.Width() / FItemWidth));
    for (int i = 0; i < count; ++i)
      if (TkxMenuBoxItem* row = ItemByIndex(i))
        row->SetSize(FItemWidth, FItemHeight != 0 ? FItemHeight : row->Height());
  } else if (FItemHeight != 0) {
    for (int i = 0; i < count; ++i)
      if (TkxMenuBoxItem* row = ItemByIndex(i)) row->SetHeight(FItemHeight);
  }
  const float columnWidth = FItemWidth != 0 ? FItemWidth : R.Width() / static_cast<float>(FColumns);
  float y = 0;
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
  SetContentSize(FItemWidth != 0 ? R.Left + FItemWidth * static_cast<float>(FColumns) : -1, y > 0 ? R.Top + y : -1);
}

void TkxMenuBox::Realign() {
  LayoutRows();
  TvgScrollBox::Realign();
  // The menu shows no scroll bars; rows beyond the popup are reached by the keys.
  if (ScrollBarSize == 0) {
    if (TvgScrollBar* bar = VScrollBar()) bar->SetVisible(false);
    if (TvgScrollBar* bar = HScrollBar()) bar->SetVisible(false);
  }
  RealignSubtree(ResourceLink());
  UpdateSelection();
}

void TkxMenuBox::UpdateSelection() {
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
    if (row == FMoveOverItem && row != FMouseDownItem)
      hover = row;
    else if (row == FMouseDownItem || (row->IsSelected() && ShowSelectedState))
      down = row;
  }
  size_t plain = 0;
  for (TkxMenuBoxItem* row : shown) {
    if (row == hover || row == down) continue;
    if (plain == FNormalShows.size()) {
      auto copy = FNormalShowObject->Clone();
      copy->StyleName.clear();
      copy->MarkStyleElements(true);
      FNormalShows.push_back(layer->AddObject(std::move(copy))->AsVisual());
    }
    place(FNormalShows[plain++], row);
  }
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
  FNormalShows.clear();

  TkxMenuEx* menu = FkxMenuItemsEx ? FkxMenuItemsEx->RootMenu() : nullptr;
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
  TkxMenuBoxItem* row = ItemByPoint(AX, AY);
  FMouseDownItem = row;
  UpdateSelection();
  if (row && !row->IsSelected()) row->SetIsSelected(true);
}

void TkxMenuBox::MouseMove(TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseMove(AShift, AX, AY);
  TkxMenuBoxItem* row = ItemByPoint(AX, AY);
  if (!row || row == FMoveOverItem) return;
  FMoveOverItem = row;
  UpdateSelection();
  if (FkxMenuItemsEx) FkxMenuItemsEx->RowHovered(IndexOfRow(row));
}

void TkxMenuBox::MouseLeave() {
  TvgScrollBox::MouseLeave();
  FMoveOverItem = nullptr;
  UpdateSelection();
}

void TkxMenuBox::CancelMode() {
  TvgScrollBox::CancelMode();
  if (!FMouseDownItem) return;
  FMouseDownItem = nullptr;
  UpdateSelection();
}

void TkxMenuBox::MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgScrollBox::MouseUp(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  TkxMenuBoxItem* pressed = FMouseDownItem;
  FMouseDownItem = nullptr;
  FMoveOverItem = nullptr;
  if (pressed) UpdateSelection();
  TkxMenuBoxItem* row = ItemByPoint(AX, AY);
  if (!row || row->IsExtender() || !FkxMenuItemsEx) return;
  // Nothing of this box is touched after this: the click closes the popup it sits in.
  FkxMenuItemsEx->RowClicked(IndexOfRow(row), row == pressed);
}

void TkxMenuBox::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgScrollBox::KeyDown(AKey, AKeyChar, AShift);
  const int count = Count();
  if (count == 0) return;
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
    case vgKeyEnd: index = count - FColumns; break;
    case vgKeyHome: index = 0; break;
    case vgKeyLeft:
      if (index > 0) --index;
      break;
    case vgKeyUp:
      if (index >= 1) index = std::max(index - FColumns, 0);
      break;
    case vgKeyRight:
      if (index < last) ++index;
      break;
    case vgKeyDown:
      if (index < last) index = std::min(index + FColumns, last);
      break;
    case vgKeyReturn: {
      // Return chooses the selected row, as a click on it would.
      TkxMenuBoxItem* row = Selected();
      AKey = 0;
      if (row && !row->IsExtender() && FkxMenuItemsEx) FkxMenuItemsEx->RowClicked(FItemIndex, true);
      return;
    }
    default: return;
  }
  AKey = 0;
  SetItemIndex(index);
}

}  // namespace kovra
