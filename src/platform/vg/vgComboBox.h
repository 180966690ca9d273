#pragma once
// A combo box of strings: the closed box shows the chosen item's text with an arrow; a click
// drops a list down below it in a popup. The list draws only the rows in view, so a few
// hundred items open as fast as ten.
#include <string>
#include <vector>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgScrollBox.h"

namespace vg {

class TvgPopup;
class TvgStringComboBox;

// The rows of an open combo box: one highlighted (under the pointer, or moved by the keys),
// a scroll bar when there are more than fit. A click on a row chooses it.
class TvgComboListView : public TvgControl {
  VG_CLASS(TvgComboListView, TvgControl)
  TvgComboListView();

  TvgStringComboBox* Combo = nullptr;
  // The row under the pointer or moved to by the keys; -1 none.
  int HotIndex() const { return FHotIndex; }
  void SetHotIndex(int AIndex);
  // The first row shown (whole rows: the list scrolls by rows).
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int AIndex);
  int VisibleRows() const;
  // Scrolls as little as needed to show the row.
  void ScrollToRow(int AIndex);
  // The row at a local point, or -1.
  int RowAt(float AX, float AY) const;
  TvgScrollBar* ScrollBar() const;

  void Realign() override;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseMove(TvgShiftState AShift, float AX, float AY) override;
  void MouseUp(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) override;

 protected:
  TvgComboListView(const TvgComboListView& AOther);
  // Draws itself: no style.
  std::string DefaultStyleName() const override { return ""; }

 private:
  friend class TvgStringComboBox;
  void UpdateBar();
  int FHotIndex = -1;
  int FTopIndex = 0;
  bool FPressedInside = false;
};

class TvgStringComboBox : public TvgTextControl {
  VG_CLASS(TvgStringComboBox, TvgTextControl)
  TvgStringComboBox();
  ~TvgStringComboBox() override;

  const std::vector<std::string>& Items() const { return FItems; }
  void SetItems(std::vector<std::string> AItems);
  void AddItem(const std::string& AItem);
  // Empties the list (closing it); the index becomes -1 without a change event.
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  int ItemIndex() const { return FItemIndex; }
  // -1..Count-1; anything else is ignored. A new index fires OnChange.
  void SetItemIndex(int AIndex);
  // The chosen item's text, or empty.
  std::string SelectedText() const { return ShownText(); }
  TvgNotifyEvent OnChange;

  float ItemHeight = 19;
  // Rows shown at once when dropped down; more scroll.
  int DropDownCount = 8;

  void DropDown();
  void CloseUp();
  bool IsDroppedDown() const;
  // The list's popup and view (null until first dropped down).
  TvgPopup* Popup() const { return FPopup; }
  TvgComboListView* ListView() const { return FList; }

  void Click() override;
  // Closed: arrows, Home/End and page keys move the choice, a letter chooses the next item
  // starting with it, Return/Space/F4/Alt+Down drop down. Open: the same keys move the
  // highlight, Return chooses it, Escape closes.
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;
  void DoExit() override;

 protected:
  TvgStringComboBox(const TvgStringComboBox& AOther);
  std::string DefaultStyleName() const override { return "comboboxstyle"; }
  std::string ShownText() const override;

 private:
  friend class TvgComboListView;
  // The next item after AFrom (wrapping) whose text starts with the letter, or -1.
  int FindByLetter(char32_t ALetter, int AFrom) const;
  // Chooses from the open list: closes it, then sets the index.
  void ChooseFromList(int AIndex);
  std::vector<std::string> FItems;
  int FItemIndex = -1;
  TvgPopup* FPopup = nullptr;
  TvgComboListView* FList = nullptr;
};

void RegisterComboBoxStyles();

}  // namespace vg
