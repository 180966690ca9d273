#pragma once
// Native popup menus (the tray menu). Items are components of their form, so a language pass
// finds their captions; a menu or an item only refers to the items it lists.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Forms.h"

namespace vcl {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TMenuItem() override;

  std::string ClassName() const override { return "TMenuItem"; }
  std::string* CaptionText() override { return &Caption; }

  // "-" makes a separator line.
  std::string Caption;
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;
  TNotifyEvent OnClick;

  // Sub-items, in menu order.
  void Add(TMenuItem* AItem);
  void Remove(TMenuItem* AItem);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  // nullptr when AIndex is out of range.
  TMenuItem* Items(int AIndex) const;
  TMenuItem* Parent() const { return FParent; }

  // Fires OnClick when assigned.
  void Click();

 private:
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TPopupMenu"; }

  // The menu's top level.
  TMenuItem& Items() { return *FItems; }
  // Shows the menu at a screen point and runs the OnClick of the item chosen, if any.
  void Popup(int32_t AX, int32_t AY);
  TNotifyEvent OnPopup;

 private:
  TMenuItem* FItems;
};

}  // namespace vcl
