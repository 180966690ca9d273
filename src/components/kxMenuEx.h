#pragma once
// The skinned multi-level popup menu. A menu holds a tree of items; every collection of the
// tree that has been shown owns one popup (a top-level window of its own) with a menu box in it
// and one row per item. Hovering a row with sub-items opens them to the right of it; releasing
// the button on the row it went down on closes every popup of the menu and reports the item,
// through the item's OnClick or else the menu's OnItemsClick, with the buffer of one function
// of a linked function manager.
//
// The look comes from a parameter set (TMenuParams) and from the skin's "menuboxstyle" and
// "menuboxitemstyle" templates, whose elements the box and its rows find by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/kxFunctionManager.h"
#include "components/kxNamedCollection.h"
#include "platform/vcl/Component.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScrollBox.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTypes.h"

namespace kovra {

class TkxMenuEx;
class TkxMenuItemsEx;
class TkxMenuItemEx;
class TkxMenuBox;
class TkxMenuBoxItem;

// Pictures for the rows' icon column, by index.
class TvgImageList {
 public:
  int Count() const { return static_cast<int>(FImages.size()); }
  int Add(const vg::TvgBitmap& ABitmap) {
    FImages.push_back(ABitmap);
    return Count() - 1;
  }
  // Null outside 0..Count-1.
  const vg::TvgBitmap* Image(int AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? &FImages[static_cast<size_t>(AIndex)] : nullptr;
  }
  void Clear() { FImages.clear(); }

 private:
  std::vector<vg::TvgBitmap> FImages;
};

// A menu's or a collection's look. Plain values: assigning a brush, font or picture copies it,
// and assigning a whole set (Assign or =) copies every field, so each owner keeps exactly one.
class TMenuParams {
 public:
  vg::TvgBrush BGFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgBrush ItemNormalFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgBrush ItemOverFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgBrush ItemDownFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgBrush ItemCheckFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgBrush ItemExtenderFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgBitmap ItemCheckImage;
  vg::TvgBrush ItemFontFill = vg::TvgBrush::Solid(vg::vgColorBlack);
  vg::TvgFont ItemFont;
  int32_t ItemHeight = 30;
  int32_t ItemWidth = 0;
  bool ItemShowCheck = true;
  bool ItemAutoSize = true;
  bool MenuShowCheckbox = false;
  bool MenuShowSelectedState = true;
  bool MenuShowSelectedCheckMark = true;
  vg::TvgBitmap BGImage;
  vg::TvgBounds BGMargins;
  std::string BGResource;
  int32_t CustomHeight = 0;
  int32_t CustomWidth = 0;
  int16_t ItemCursor = 0;  // crDefault

  void Assign(const TMenuParams& ASource) { *this = ASource; }
};

// OnClick of an item: the clicked item and the buffer of the menu's chosen function.
using TkxMenuItemExEvent = std::function<void(TkxMenuItemEx* Sender, void* ABufferPointer, int32_t ASize)>;
// OnItemsClick of the menu: the clicked item, its name and ID, and the same buffer.
using TkxMenuItemsExEvent = std::function<void(TkxMenuItemEx* Sender, const std::string& AMenuItemName,
                                               uint32_t AMenuItemID, void* ABufferPointer, int32_t ASize)>;

class TkxMenuItemEx {
 public:
  explicit TkxMenuItemEx(TkxMenuItemsEx& ACollection);
  ~TkxMenuItemEx();
  TkxMenuItemEx(const TkxMenuItemEx&) = delete;
  TkxMenuItemEx& operator=(const TkxMenuItemEx&) = delete;

  std::string Name;
  std::string Caption;
  std::string Hint;
  std::string Data;
  std::string ShortDescription;
  std::string Description;
  TkxMenuItemExEvent OnClick;
  bool Checked = false;
  int ImageIndex = -1;
  // 0: the collection's row height applies.
  double ItemHeight = 0;
  vg::TvgBitmap Bitmap;
  vg::TvgBitmap BitmapOver;
  vg::TvgBitmap BitmapDown;
  bool Enabled = true;
  bool Visible = true;
  bool RadioItem = false;
  bool Default = false;
  uint16_t ShortCut = 0;
  TvgImageList* SubItemImages = nullptr;
  bool IsSelected = false;

  TkxMenuItemsEx& SubItems() { return *FSubItems; }
  const TkxMenuItemsEx& SubItems() const { return *FSubItems; }
  bool HasSubItems() const;
  // n for the n-th top-level item, parent's ID * 100 + n below; fixed when the item was added.
  uint32_t ItemID() const { return FItemID; }
  TkxMenuItemsEx& Collection() const { return *FCollection; }
  int Index() const;
  TkxMenuEx* GetRootMenu() const;

 private:
  friend class TkxMenuItemsEx;
  TkxMenuItemsEx* FCollection;
  uint32_t FItemID = 0;
  std::unique_ptr<TkxMenuItemsEx> FSubItems;
};

class TkxMenuPopup;

class TkxMenuItemsEx : public TkxNamedCollection<TkxMenuItemsEx, TkxMenuItemEx, void> {
 public:
  // The top-level items of a menu, or the sub-items of an item.
  explicit TkxMenuItemsEx(TkxMenuEx* AMenu);
  explicit TkxMenuItemsEx(TkxMenuItemEx* AParentItem);
  ~TkxMenuItemsEx() override;

  TkxMenuEx* RootMenu() const { return FRootMenu; }
  // The item these are the sub-items of; null at the top level.
  TkxMenuItemEx* ParentItem() const { return FParentItem; }

  TvgImageList* Images = nullptr;
  bool UseParentParameter = true;
  TMenuParams& Parameters() { return FParams; }
  const TMenuParams& Parameters() const { return FParams; }
  // The row font and text colour when the menu does not use its own parameters.
  vg::TvgFont& ItemDefaultFont() { return FItemDefaultFont; }
  vg::TvgBrush& ItemDefaultFontFill() { return FItemDefaultFontFill; }

  // The selected row of this collection, -1 for none.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AIndex) { FItemIndex = AIndex; }
  long double ItemMaxWidth() const { return FItemMaxWidth; }
  void ItemSetMaxSize(long double AWidth);
  // Out-of-range indexes are ignored; the row follows at the next show.
  void SetItemCheckedState(int AItemIndex, bool AState);
  void UpdateMenuState() {}

  // Fills this collection's popup and opens it against the target.
  void ShowPopup(vg::TvgVisualObject* ATarget, vg::TvgPlacement APlacement);
  // Closes the popups of the sub-collections (deepest first), then this one's.
  void ClosePopups();
  // ItemIndex := -1 here and below, except in AKeep.
  void ResetItemIndexes(const TkxMenuItemsEx* AKeep);

  // The popup, its box and its rows, once the collection has been shown.
  vg::TvgPopup* Popup() const;
  TkxMenuBox* MenuBox() const { return FkxMenuBox; }
  int RowCount() const { return static_cast<int>(FkxMenuBoxItemList.size()); }
  TkxMenuBoxItem* Row(int AIndex) const;
  bool IsOpen() const;

  // The box reports a finished click on row AIndex (called from the box's input handling).
  void RowClicked(int AIndex, bool ASameRow);
  // The box's pointer moved onto row AIndex: sub-menus follow.
  void RowHovered(int AIndex);

 protected:
  void OnNamed(TkxMenuItemEx& AItem, int AN) override;

 private:
  friend class TkxMenuPopup;
  friend class TkxMenuEx;
  void BuildPopup();
  void SetupRow(TkxMenuBoxItem& ARow, const TkxMenuItemEx& AItem, bool ANew, float ADefaultHeight);
  void PopupDestroyed();
  // The set the box's fills come from, and the one CustomWidth/CustomHeight come from.
  const TMenuParams& EffectiveParams() const;

  TkxMenuEx* FRootMenu;
  TkxMenuItemEx* FParentItem = nullptr;
  TkxMenuPopup* FkxPopup = nullptr;
  TkxMenuBox* FkxMenuBox = nullptr;
  std::vector<TkxMenuBoxItem*> FkxMenuBoxItemList;
  int FItemIndex = -1;
  long double FItemMaxWidth = 0;
  vg::TvgFont FItemDefaultFont;
  vg::TvgBrush FItemDefaultFontFill;
  TMenuParams FParams;
};

class TkxMenuEx : public vcl::TComponent {
 public:
  explicit TkxMenuEx(vcl::TComponent* AOwner = nullptr);
  ~TkxMenuEx() override;
  std::string ClassName() const override { return "TkxMenuEx"; }

  TkxMenuItemsEx& Items() { return *FItems; }
  const TkxMenuItemsEx& Items() const { return *FItems; }
  TMenuParams& Parameters() { return FParams; }
  const TMenuParams& Parameters() const { return FParams; }

  // Kept for the caller; the menu never reads it.
  uint32_t SelectionID = 0;
  // Not owned. The buffer of its item FunctionItemIndex goes with every click.
  TkxFunctionManager* FunctionManager = nullptr;
  int32_t FunctionItemIndex = 0;
  TkxMenuItemsExEvent OnItemsClick;
  bool UseCustomMenuParams = false;

  // Opens the top-level popup against the target (a scene object; without one nothing opens).
  void ShowMainMenu(vg::TvgVisualObject* APlacementTarget, vg::TvgPlacement APlacement);
  // The same, after setting the process-wide selected-ID mark: the row with that ID shows
  // selected.
  void ShowMainMenu(int64_t ASelectedMenuID, vg::TvgVisualObject* APlacementTarget, vg::TvgPlacement APlacement);
  // Closes every popup of the menu.
  void CloseMenu();
  // Some popup of the menu is open.
  bool IsOpen() const;
  // The root object of the scene of the last placement target: the parent of the popups.
  vg::TvgObject* PopupParent() const { return FPopupParent; }

  // The item with an ID anywhere in the tree, or null.
  TkxMenuItemEx* FindItemByID(uint32_t AItemID) const;
  // The buffer every click carries: the chosen function's, or null and 0 when there is no
  // manager, the index names no function or its size does not fit a signed 32-bit count.
  void GetClickBuffer(void*& ABuffer, int32_t& ASize) const;
  // Runs the item's OnClick, or else OnItemsClick, with the click buffer.
  void DoItemClick(TkxMenuItemEx& AItem);
  // A click waits for the message loop (so the popup's own input handling is over before any
  // handler runs): true while one is waiting.
  bool ClickPending() const { return FClickPending; }
  // What must not overtake a choice the user made before it (Apply) carries it out first, from
  // its own handler; what makes it moot (Discard, closing) drops it. Either way the message
  // still on its way finds nothing to do. Nothing happens when no click is waiting.
  void CarryOutPendingClick();
  void DropPendingClick();

  // The process-wide selected-ID mark, shared by all menus; 0 after any menu is created.
  static int64_t SelectedIDMark();
  static void SetSelectedIDMark(int64_t AValue);

 private:
  friend class TkxMenuItemsEx;
  void QueueClick(TkxMenuItemsEx& ACollection, int AIndex);
  // ASerial: the click the message was posted for.
  void RunQueuedClick(uint32_t ASerial);
  vg::TvgObject* FPopupParent = nullptr;
  std::unique_ptr<TkxMenuItemsEx> FItems;
  TMenuParams FParams;
  friend class TkxMenuClickPoster;
  // A hidden window of the menu's own that the click is posted to.
  std::unique_ptr<class TkxMenuClickPoster> FPoster;
  bool FClickPending = false;
  uint32_t FClickSerial = 0;
  TkxMenuItemsEx* FClickCollection = nullptr;
  uint32_t FClickItemID = 0;
  int FClickIndex = -1;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The size argument of the click events for a buffer of ASize bytes: sizes a signed 32-bit
// count cannot hold give -1 (the click then goes without the buffer).
int32_t ClickBufferSize(uint32_t ASize);

// One row of a menu box.
class TkxMenuBoxItem : public vg::TvgTextControl {
  VG_CLASS(TkxMenuBoxItem, vg::TvgTextControl)
  TkxMenuBoxItem();

  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool AValue);
  bool IsExtender() const { return FIsExtender; }
  void SetIsExtender(bool AValue);
  bool IsSelected() const { return FIsSelected; }
  void SetIsSelected(bool AValue);
  uint32_t ItemID() const { return FItemID; }
  void SetItemID(uint32_t AValue) { FItemID = AValue; }
  int16_t Cursor = 0;

  // Width of AText in the row's font, on one line.
  float TextWidth(const std::string& AText);
  // The box the row sits in, if any.
  TkxMenuBox* MenuBox() const;
  void UpdateCheckMark();

  // Style elements, between style application and release.
  vg::TvgVisualObject* CheckElement() const { return FCheck; }
  vg::TvgVisualObject* ExtenderElement() const { return FExtender; }
  vg::TvgVisualObject* ExtenderMark() const { return FExtenderMark; }
  vg::TvgVisualObject* CheckMark() const { return FCheckMark; }
  vg::TvgVisualObject* CheckMarkImage() const { return FCheckMarkImage; }

 protected:
  TkxMenuBoxItem(const TkxMenuBoxItem& AOther);
  std::string DefaultStyleName() const override { return "menuboxitemstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;
  void DoEnter() override;

 private:
  bool FIsChecked = false;
  vg::TvgVisualObject* FCheck = nullptr;
  vg::TvgVisualObject* FExtender = nullptr;
  vg::TvgVisualObject* FExtenderMark = nullptr;
  vg::TvgVisualObject* FCheckMark = nullptr;
  vg::TvgVisualObject* FCheckMarkImage = nullptr;
  vg::TvgVisualObject* FIconBox = nullptr;
  vg::TvgVisualObject* FIcon = nullptr;
  bool FIsSelected = false;
  bool FIsExtender = false;
  uint32_t FItemID = 0;
};

// The list of rows inside a menu popup: lays them out, moves the highlights over them, follows
// the pointer and the keys, and hands finished clicks to its collection.
class TkxMenuBox : public vg::TvgScrollBox {
  VG_CLASS(TkxMenuBox, vg::TvgScrollBox)
  TkxMenuBox();

  void SetMenuItems(TkxMenuItemsEx* AkxMenuItemsEx) { FkxMenuItemsEx = AkxMenuItemsEx; }
  TkxMenuItemsEx* MenuItems() const { return FkxMenuItemsEx; }

  int Count() const;
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  TkxMenuBoxItem* ItemByIndex(int AIndex) const;
  TkxMenuBoxItem* ItemByPoint(float AX, float AY) const;
  TkxMenuBoxItem* Selected() const { return ItemByIndex(FItemIndex); }
  int IndexOfRow(const TkxMenuBoxItem* ARow) const;
  TkxMenuBoxItem* AddRow();
  void RemoveRow(TkxMenuBoxItem* ARow);
  void Clear();
  void SelectRange(TkxMenuBoxItem* AItem1, TkxMenuBoxItem* AItem2);
  void ClearSelection();
  void SelectAll();
  std::string ItemClass() const { return "TkxMenuBoxItem"; }
  // The selected row's text; writing with no row selected does nothing.
  std::string Data() const;
  void SetData(const std::string& AValue);
  float ItemWidth() const { return FItemWidth; }
  void SetItemWidth(float AValue);
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float AValue);
  bool ShowCheckBox = true;
  bool ShowSelectedState = true;
  vg::TvgNotifyEvent OnChange;

  // Lays the rows out now (the scene does it at its next layout as well).
  void LayoutRows();
  // Moves the highlight elements over the rows.
  void UpdateSelection();
  // Holds off layout while rows are added in bulk.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();

  // Forgets the hovered and pressed rows (the popup closed under the pointer).
  void ForgetPointer();
  TkxMenuBoxItem* HoveredRow() const { return FMoveOverItem; }
  TkxMenuBoxItem* PressedRow() const { return FMouseDownItem; }
  // The highlight elements of the applied style, and the copies on plain rows.
  vg::TvgVisualObject* NormalShow() const { return FNormalShowObject; }
  vg::TvgVisualObject* OverShow() const { return FOverShowObject; }
  vg::TvgVisualObject* DownShow() const { return FDownShowObject; }
  const std::vector<vg::TvgVisualObject*>& NormalShows() const { return FNormalShows; }

  void Realign() override;
  void MouseDown(vg::TvgMouseButton AButton, vg::TvgShiftState AShift, float AX, float AY) override;
  void MouseMove(vg::TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(vg::TvgMouseButton AButton, vg::TvgShiftState AShift, float AX, float AY) override;
  void MouseLeave() override;
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, vg::TvgShiftState AShift) override;
  void CancelMode() override;

 protected:
  TkxMenuBox(const TkxMenuBox& AOther);
  std::string DefaultStyleName() const override { return "menuboxstyle"; }
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  friend class TkxMenuBoxItem;
  void ForgetRow(TkxMenuBoxItem* ARow);
  int FColumns = 1;
  float FItemWidth = 0;
  float FItemHeight = 0;
  int FUpdating = 0;
  vg::TvgVisualObject* FSelection = nullptr;
  vg::TvgVisualObject* FbackgroundObject = nullptr;
  vg::TvgVisualObject* FAlternatingBackgroundObject = nullptr;
  vg::TvgVisualObject* FNormalShowObject = nullptr;
  vg::TvgVisualObject* FOverShowObject = nullptr;
  vg::TvgVisualObject* FDownShowObject = nullptr;
  vg::TvgVisualObject* FBackgroundImage = nullptr;
  std::vector<vg::TvgVisualObject*> FNormalShows;
  TkxMenuBoxItem* FMoveOverItem = nullptr;
  TkxMenuBoxItem* FMouseDownItem = nullptr;
  // The left button went down as the second press of a double-click: its release is ignored.
  bool FIgnoringPress = false;
  int FItemIndex = -1;
  TkxMenuItemsEx* FkxMenuItemsEx = nullptr;
};

}  // namespace kovra
