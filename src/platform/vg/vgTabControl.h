#pragma once
// A tab control: a strip of tabs along the top and one page per tab item below it.
//
// A tab item covers the whole tab control; its tab is a child the control places in the strip,
// and every other child of the item is its page content, placed in the tab control's
// coordinates (a layout at (0, TabHeight) fills the page). The content shows, and takes
// input, only while its item is selected: the control sets the content's Visible. A hidden
// tab item (Visible false) leaves the strip and the next tabs move up.
#include <string>

#include "platform/vg/vgControls.h"

namespace vg {

class TvgTabControl;

// The tab of a tab item in the strip: shows the item's text, selects it when pressed.
class TvgTabButton : public TvgTextControl {
  VG_CLASS(TvgTabButton, TvgTextControl)
  TvgTabButton();
  bool Selected() const;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;

 protected:
  std::string DefaultStyleName() const override { return "tabbuttonstyle"; }
};

class TvgTabItem : public TvgVisualObject {
  VG_CLASS(TvgTabItem, TvgVisualObject)
  TvgTabItem();

  // The tab's text, shown in the active language unless AutoTranslate is turned off on the tab.
  const std::string& Text() const;
  void SetText(const std::string& AText);
  // The tab's width in the strip; 0 sizes it to its text.
  float TabWidth() const { return FTabWidth; }
  void SetTabWidth(float AWidth);
  bool IsSelected() const;
  TvgTabControl* TabControl() const;
  // The tab in the strip.
  TvgTabButton* Tab() const;

 protected:
  TvgTabItem(const TvgTabItem& AOther);
  void ChildrenChanged() override;

 private:
  friend class TvgTabControl;
  // Shows or hides the page content (every child but the tab).
  void ShowContent(bool AShow);
  float FTabWidth = 0;
};

class TvgTabControl : public TvgControl {
  VG_CLASS(TvgTabControl, TvgControl)
  TvgTabControl();

  // Height of the strip; page content starts below it.
  float TabHeight = 20;
  // Room on each side of a text in a tab sized to it.
  float TabTextPadding = 10;

  // Tab items in child order (hidden ones included).
  int TabCount() const;
  TvgTabItem* Tab(int AIndex) const;
  int IndexOfTab(const TvgTabItem* AItem) const;
  // A new tab item at the end (not selected).
  TvgTabItem* AddTab(const std::string& AText, float ATabWidth = 0);

  // -1 with no tab items. Setting one out of range is ignored; a new index fires OnChange.
  int TabIndex() const;
  void SetTabIndex(int AIndex);
  TvgTabItem* Selected() const { return FSelected; }
  void SetSelected(TvgTabItem* AItem);
  TvgNotifyEvent OnChange;

  void Realign() override;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  // Left and Right (with Ctrl: Tab) move to the neighbouring shown tab.
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;

 protected:
  TvgTabControl(const TvgTabControl& AOther);
  std::string DefaultStyleName() const override { return "tabcontrolstyle"; }
  void ChildrenChanged() override;

 private:
  friend class TvgTabItem;
  // Picks a tab when the selected one left: the one now at its place, else the last.
  void EnsureSelection();
  TvgTabItem* FSelected = nullptr;
  int FSelectedIndex = -1;
};

void RegisterTabControlStyles();

}  // namespace vg
