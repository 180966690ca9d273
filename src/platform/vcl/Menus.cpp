/*
 * Keeps menu items in parent and child lists, and turns a popup menu's visible items into native
 * menu entries; the widget set's answer is mapped back to the item whose OnClick runs. The lists
 * only refer to items: adding an item moves it out of its earlier parent, and destroying an item
 * detaches it on both sides without deleting anything.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

namespace vcl {

TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  Clear();
}

void TMenuItem::Add(TMenuItem* AItem) {
  if (!AItem || AItem == this) return;
  if (AItem->FParent) AItem->FParent->Remove(AItem);
  FItems.push_back(AItem);
  AItem->FParent = this;
}

void TMenuItem::Remove(TMenuItem* AItem) {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  if (it == FItems.end()) return;
  (*it)->FParent = nullptr;
  FItems.erase(it);
}

void TMenuItem::Clear() {
  for (TMenuItem* item : FItems) item->FParent = nullptr;
  FItems.clear();
}

TMenuItem* TMenuItem::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FItems[static_cast<size_t>(AIndex)];
}

void TMenuItem::Click() {
  if (Enabled && OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) { FItems = Own<TMenuItem>(); }

namespace {

// Commands are positions in a flat list of the visible items, counted from 1.
void BuildEntries(const TMenuItem& AParent, std::vector<TMenuEntry>& AEntries, std::vector<TMenuItem*>& ACommands) {
  // For example, top-level items A, then B with sub-items C and D, then a separator, then E give
  // the commands A=1, C=2, D=3 and E=4; B and the separator get none.
  for (int i = 0; i < AParent.Count(); ++i) {
    TMenuItem* item = AParent.Items(i);
    if (!item->Visible) continue;
    TMenuEntry entry;
    entry.Caption = item->Caption;
    entry.Enabled = item->Enabled;
    entry.Checked = item->Checked;
    if (item->Count() > 0) {
      BuildEntries(*item, entry.Items, ACommands);
    } else if (item->Caption != "-") {
      ACommands.push_back(item);
      entry.Command = static_cast<uint32_t>(ACommands.size());
    }
    AEntries.push_back(std::move(entry));
  }
}

}  // namespace

void TPopupMenu::Popup(int32_t AX, int32_t AY) {
  // OnPopup runs before the entries are built, so any changes it makes to the items show in this
  // menu.
  if (OnPopup) OnPopup(this);
  std::vector<TMenuEntry> entries;
  std::vector<TMenuItem*> commands;
  BuildEntries(*FItems, entries, commands);
  if (entries.empty()) return;
  const uint32_t chosen = WidgetSet().TrackPopup(entries, {AX, AY});
  // The menu is gone by now; an answer that names no item (a stale or forged one) does nothing.
  if (chosen == 0 || chosen > commands.size()) return;
  commands[chosen - 1]->Click();
}

}  // namespace vcl
