// The menu: its items, their collections and the popup each shown collection opens, and the
// click that reaches the program; the rows and the box they sit in are in kxMenuBox.cpp.
#include "components/kxMenuEx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/os/Text.h"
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
  explicit TkxMenuPopup(TkxMenuItemsEx* AItems) : FItems(AItems) { TakesKeys = true; }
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
    // Escape closes this level only; the keys go on to the level below, the newest open then.
    AKey = 0;
    FItems->ClosePopups();
  }

 protected:
  TkxMenuPopup(const TkxMenuPopup& AOther) : TvgPopup(AOther) {}
  void Opened() override {
    // The open menu answers the keys the window it was opened over passes on (TakesKeys); its
    // box takes the typed characters, which only a focused object is given.
    if (PopupScene() && FItems && FItems->MenuBox()) PopupScene()->SetFocused(FItems->MenuBox());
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
  bool Post(uint32_t ASerial) { return FHandle && vcl::WidgetSet().Post(FHandle, kClickMessage, ASerial, 0); }
  void WindowMessage(vcl::TMessage& AMessage) override {
    if (AMessage.Msg == kClickMessage) {
      FMenu.RunQueuedClick(static_cast<uint32_t>(AMessage.WParam));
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
    const size_t n = os::CodePointCount(SceneTranslate(Row(i)->Text()));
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
  for (const auto& item : *this)
    if (item->HasSubItems()) item->SubItems().ClosePopups();
  TkxMenuItemEx* item = Items(AIndex);
  TkxMenuBoxItem* row = Row(AIndex);
  if (item && row && row->IsExtender() && item->HasSubItems()) item->SubItems().ShowPopup(row, vgPlacementRight);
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
  ++FClickSerial;
  FClickPending = FPoster->Post(FClickSerial);
  // Without a queue the report cannot wait; it goes now rather than never.
  if (!FClickPending) RunQueuedClick(FClickSerial);
}

void TkxMenuEx::CarryOutPendingClick() {
  if (FClickPending) RunQueuedClick(FClickSerial);
}

void TkxMenuEx::DropPendingClick() {
  FClickPending = false;
  FClickCollection = nullptr;
}

void TkxMenuEx::RunQueuedClick(uint32_t ASerial) {
  // A message for a click that was carried out or dropped meanwhile brings nothing.
  if (ASerial != FClickSerial) return;
  FClickPending = false;
  TkxMenuItemsEx* collection = FClickCollection;
  FClickCollection = nullptr;
  // The item may have gone meanwhile; only the one that was clicked is reported.
  if (!collection || !InTree(*FItems, collection)) return;
  TkxMenuItemEx* item = collection->Items(FClickIndex);
  if (item && item->ItemID() == FClickItemID) DoItemClick(*item);
}

}  // namespace kovra
