#pragma once
// The button page's logic without its window, as the engine is for the monitor: one profile's
// button records, what a menu choice, "Default" and "Restore Defaults" make of them, the Click
// rule, the captions the window shows for them, and Apply's store-and-tell. Every change writes
// the whole profile copy into the profile's store at once, so the two never differ. The form
// drives it and shows what it reports; tests drive it without a scene.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "shared/kxProfile.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

// The function menu: every item's caption by its ID, as the menu numbers them (n for the n-th
// top-level item, 100 x parent + n for the n-th sub-item). "Basic", "Advanced" and "Media" open
// sub-menus and are never chosen.
struct TFunctionMenuItem {
  uint32_t ID;
  const char* Caption;
  const TFunctionMenuItem* SubItems = nullptr;
  size_t SubItemCount = 0;
};
extern const TFunctionMenuItem FunctionMenuItems[13];
// Function index -> ID of the menu items.
namespace FunctionID {
inline constexpr int Click = 1;
inline constexpr int SingleKey = 6;
inline constexpr int ComboKey = 7;
inline constexpr int Disable = 13;
}  // namespace FunctionID
// The untranslated caption of the item with ID AFunctionIndex: for 1..99 the top-level item of
// that number, from 101 on sub-item (ID mod 100) of top-level item (ID div 100). Indices that
// name no function (0, the sub-menu groups 8..10, 14..100, 1008 and the like) have none: "".
std::string FunctionMenuCaption(int AFunctionIndex);
// The device function code of a function index (its position in FunctionIndexTable, then that
// row of DeviceFunctionTable); false when the index has no position or the position no row.
bool DeviceFunctionOf(int AFunctionIndex, int32_t& ACode);

// One profile as the window edits it: the copy, the store it is written through, and the
// default records of its buttons (ButtonRecordCount of them). The owner keeps all three.
struct TProfileSlot {
  TMouseProfileInfoEx* Profile = nullptr;
  TkxProfile* Store = nullptr;
  const TBUTTONFUNCINFO* Defaults = nullptr;
};

struct TButtonAssignmentEnv {
  TProfileSlot Slot;
  // The key capture dialogs: modal result (vcl::mrOk = confirmed) and the key written back.
  // Unset: cancelled.
  std::function<int(TSINGLEKEYINFO& AKey)> RunSingleKeyDialog;
  std::function<int(TCOMBOKEYINFO& ACombo)> RunComboKeyDialog;
  // Whether the program is ending: a key dialog's message loop may have carried out the
  // monitor's request to close. Unset: never.
  std::function<bool()> Ending;
  // Tells the monitor that the stored profile changed. Unset: nobody is told.
  std::function<void()> TellMonitor;
};

// What a change did, for the window to show.
struct TButtonChange {
  // The change would have left no "Click": the record was made a plain "Click" instead, and the
  // user is to be warned.
  bool ClickKept = false;
  // It counts as an edit: Apply has something to store.
  bool Edited = false;
  // The program is ending: nothing was changed and nothing is to be shown.
  bool Ended = false;
};

// A row's caption: the text, and whether it is a function's name (shown in the active
// language) rather than key names (shown as they are).
struct TButtonCaption {
  std::string Text;
  bool Translate = true;
};

class TButtonAssignment {
 public:
  explicit TButtonAssignment(TButtonAssignmentEnv AEnv);

  // The profile the page edits from now on (another of the five).
  void SetSlot(const TProfileSlot& ASlot) { FEnv.Slot = ASlot; }
  const TProfileSlot& Slot() const { return FEnv.Slot; }

  // The record of button AButton (0..ButtonRecordCount - 1).
  const TBUTTONFUNCINFO& Record(int AButton) const;

  // The user chose menu item AMenuID for the button: the record takes that function (asking
  // for the key of a single key or combination), unless no "Click" would remain.
  TButtonChange Choose(int AButton, int AMenuID);
  // "Default": the button's default record, under the same Click rule as a choice.
  TButtonChange RestoreDefault(int AButton);
  // "Restore Defaults": the store's default profile, read back into the copy.
  void RestoreAll();
  // Whether a plain "Click" remains among the profile's buttons with ARecord in place of
  // AButton's. As many buttons count as the profile claims, but no more than it has records.
  bool ClickRetained(int AButton, const TBUTTONFUNCINFO& ARecord) const;

  // The caption of the button's row for what its record holds, and for function AFunctionIndex
  // with the keys the record holds.
  TButtonCaption Caption(int AButton) const;
  TButtonCaption CaptionOf(int AButton, int AFunctionIndex) const;
  // The untranslated name of the button's default function.
  std::string DefaultCaption(int AButton) const;
  // The names of the button's single key, or of its combination; "" unless that is its function.
  std::string SingleKeyText(int AButton) const;
  std::string ComboKeyText(int AButton) const;
  // Whether a row showing AShown needs a hint: a long caption does not fit the row.
  static bool NeedsHint(const std::string& AShown);

  // Writes the whole copy into the store; every change of the copy ends with it.
  void WriteThrough();
  // Apply: stores the profile as the store holds it and, once stored, tells the monitor.
  // False when it could not be stored: nobody is told and the store keeps the edits.
  bool StoreAndTell();

 private:
  TBUTTONFUNCINFO& MutableRecord(int AButton);
  // Builds the record of menu item AMenuID from ARecord; false when a key dialog was cancelled.
  bool BuildRecord(TBUTTONFUNCINFO& ARecord, int AMenuID) const;
  // ARecord becomes a plain "Click": its data cleared, its button and device code kept.
  static void MakePlainClick(TBUTTONFUNCINFO& ARecord);

  TButtonAssignmentEnv FEnv;
};

}  // namespace kovra
