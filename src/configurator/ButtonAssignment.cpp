/*
 * Holds the function menu's catalogue and the button page's editing rules for one profile copy.
 * Choose and RestoreDefault first build a candidate record on a local copy. They then apply the
 * Click rule through ClickRetained, falling back to MakePlainClick, and only then store the record
 * into the profile and call WriteThrough. Captions are built from the menu catalogue and from the
 * key names held in the record. StoreAndTell persists the store and then notifies the monitor.
 */
#include "configurator/ButtonAssignment.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/os/Registry.h"
#include "platform/os/Text.h"
#include "platform/vcl/Forms.h"
#include "shared/kxKeyCode.h"

namespace kovra {

namespace {

// Each sub-item's ID is 100 x its group's number plus its position in its table, so "Paste", third
// in group 8, is 803.
constexpr TFunctionMenuItem CBasicItems[] = {
    {801, "Cut"}, {802, "Copy"}, {803, "Paste"}, {804, "Select All"},
    {805, "Find"}, {806, "New"}, {807, "Print"}, {808, "Save"},
};
constexpr TFunctionMenuItem CAdvancedItems[] = {
    {901, "Switch Window"}, {902, "Close Window"}, {903, "Open Explorer"},
    {904, "Run"},           {905, "Show Desktop"}, {906, "Lock PC"},
};
constexpr TFunctionMenuItem CMediaItems[] = {
    {1001, "Play/Pause"},  {1002, "Stop"},        {1003, "Previous"}, {1004, "Next"},
    {1005, "Volume Up"},   {1006, "Volume Down"}, {1007, "Mute"},
};

}  // namespace

// The array order fixes the top-level IDs: the n-th entry here is item n, so "Disable" is 13.
const TFunctionMenuItem FunctionMenuItems[13] = {
    {1, "Click"},
    {2, "Right Click"},
    {3, "Middle Click"},
    {4, "Backward"},
    {5, "Forward"},
    {6, "Single Key"},
    {7, "Combo Key"},
    {8, "Basic", CBasicItems, std::size(CBasicItems)},
    {9, "Advanced", CAdvancedItems, std::size(CAdvancedItems)},
    {10, "Media", CMediaItems, std::size(CMediaItems)},
    {11, "Wheel Up"},
    {12, "Wheel Down"},
    {13, "Disable"},
};

std::string FunctionMenuCaption(int AFunctionIndex) {
  const int f = AFunctionIndex;
  const int count = static_cast<int>(std::size(FunctionMenuItems));
  // Worked example: 905 gives parent 9 and n 5, which is "Show Desktop". 1008 gives parent 10 and
  // n 8, past Media's seven items, so it returns "". 100 falls into neither range and also returns
  // "".
  if (f >= 1 && f <= 99) {
    if (f > count) return {};
    const TFunctionMenuItem& item = FunctionMenuItems[f - 1];
    // A group opens a sub-menu; it is no function and names none.
    return item.SubItems ? std::string() : item.Caption;
  }
  if (f >= 101) {
    const int parent = f / 100, n = f % 100;
    // Both the parent and n are bounded before any indexing. A top-level item without sub-items,
    // such as 13, has a SubItemCount of 0, so 1301 returns "".
    if (parent > count || n < 1) return {};
    const TFunctionMenuItem& group = FunctionMenuItems[parent - 1];
    if (n > static_cast<int>(group.SubItemCount)) return {};
    return group.SubItems[n - 1].Caption;
  }
  return {};
}

bool DeviceFunctionOf(int AFunctionIndex, int32_t& ACode) {
  // The search is linear, and the first entry with this function index decides the result, even
  // when its position is out of range.
  for (const TFunctionIndexEntry& entry : FunctionIndexTable) {
    if (entry.FunctionIndex != AFunctionIndex) continue;
    // The catalogue has one position more than the device table has rows.
    if (entry.Position < 0 || entry.Position >= static_cast<int32_t>(std::size(DeviceFunctionTable))) return false;
    ACode = DeviceFunctionTable[entry.Position].DeviceFunction;
    return true;
  }
  return false;
}

namespace {

bool IsPlainClick(const TBUTTONFUNCINFO& ARecord) {
  return ARecord.nFunctionType == FunctionType::MouseAction && ARecord.nFunctionIndex == MouseAction::LeftClick;
}
}  // namespace

TButtonAssignment::TButtonAssignment(TButtonAssignmentEnv AEnv) : FEnv(std::move(AEnv)) {}

const TBUTTONFUNCINFO& TButtonAssignment::Record(int AButton) const {
  return FEnv.Slot.Profile->ConfigInfo.ButtonFuncInfo[AButton];
}

TBUTTONFUNCINFO& TButtonAssignment::MutableRecord(int AButton) {
  return FEnv.Slot.Profile->ConfigInfo.ButtonFuncInfo[AButton];
}

void TButtonAssignment::WriteThrough() {
  FEnv.Slot.Store->Write(FEnv.Slot.Profile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
}

bool TButtonAssignment::BuildRecord(TBUTTONFUNCINFO& ARecord, int AMenuID) const {
  TBUTTONFUNCINFO& r = ARecord;
  int f = AMenuID;
  bool confirmed = true;
  const int m = AMenuID;
  // Mouse actions keep their menu ID as their function index: 1 to 5 for the clicks and buttons,
  // 11 and 12 for the wheel.
  if ((m >= 1 && m <= 5) || m == 11 || m == 12) {
    r.nFunctionType = FunctionType::MouseAction;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m == FunctionID::SingleKey) {
    // The dialog edits a copy, so a cancelled dialog leaves the record's key untouched. In that
    // case f falls back to the record's current index, and the device code is looked up for the
    // function the record keeps.
    TSINGLEKEYINFO key = r.SingleKey;
    const int result = FEnv.RunSingleKeyDialog ? FEnv.RunSingleKeyDialog(key) : vcl::mrCancel;
    if (result == vcl::mrOk) {
      r.nFunctionType = FunctionType::SingleKey;
      r.nFunctionIndex = FunctionID::SingleKey;
      r.SingleKey = key;
    } else {
      confirmed = false;
      f = r.nFunctionIndex;
    }
  } else if (m == FunctionID::ComboKey) {
    TCOMBOKEYINFO combo = r.ComboKey;
    const int result = FEnv.RunComboKeyDialog ? FEnv.RunComboKeyDialog(combo) : vcl::mrCancel;
    if (result == vcl::mrOk) {
      r.nFunctionType = FunctionType::ComboKey;
      r.nFunctionIndex = FunctionID::ComboKey;
      r.ComboKey = combo;
    } else {
      confirmed = false;
      f = r.nFunctionIndex;
    }
  } else if (m >= BasicFunctionFirst && m <= 808) {
    GetBasicComboKey(m - BasicFunctionFirst, r.ComboKey);
    r.nFunctionType = FunctionType::ComboKey;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m >= AdvancedFunctionFirst && m <= 906) {
    GetAdvancedComboKey(m - AdvancedFunctionFirst, r.ComboKey);
    r.nFunctionType = FunctionType::ComboKey;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m >= MediaFunctionFirst && m <= 1007) {
    // h is zeroed first, so any field that GetMediaHIDKey leaves unset reads 0. The modifier is
    // always cleared for media keys.
    THID_CODE_INFO h{};
    GetMediaHIDKey(m - MediaFunctionFirst, h);
    r.HIDKey.nKeyValue1 = h.nKeyValue1;
    r.HIDKey.nKeyValue2 = h.nKeyValue2;
    r.HIDKey.nModifier = 0;
    r.nFunctionType = FunctionType::HIDKey;
    r.nFunctionIndex = static_cast<uint16_t>(m);
  } else if (m == FunctionID::Disable) {
    r.HIDKey = THID_CODE_INFO{};
    r.nFunctionType = FunctionType::HIDKey;
    r.nFunctionIndex = FunctionID::Disable;
  }
  // An index without a device function code (none reaches here from the menu) keeps the one
  // the record holds.
  int32_t code = 0;
  if (DeviceFunctionOf(f, code)) r.nDeviceFunction = code;
  return confirmed;
}

void TButtonAssignment::MakePlainClick(TBUTTONFUNCINFO& ARecord) {
  std::memset(&ARecord, 0, ButtonFunctionDataSize);
  ARecord.nFunctionType = FunctionType::MouseAction;
  ARecord.nFunctionIndex = MouseAction::LeftClick;
}

TButtonChange TButtonAssignment::Choose(int AButton, int AMenuID) {
  TButtonChange change;
  // An out-of-range button returns an all-false change, and nothing is written.
  if (AButton < 0 || AButton >= ButtonRecordCount) return change;
  const TBUTTONFUNCINFO before = Record(AButton);
  TBUTTONFUNCINFO r = before;
  // The result of BuildRecord is not used here; a cancelled dialog still reaches the write below
  // with the record's old function.
  BuildRecord(r, AMenuID);
  // The dialog's message loop may have carried out the monitor's request to close: the choice
  // ends there, and nothing is asked of the user any more.
  if (FEnv.Ending && FEnv.Ending()) {
    // On shutdown the built record is stored as it stands, without the Click rule.
    MutableRecord(AButton) = r;
    WriteThrough();
    change.Ended = true;
    return change;
  }
  // Example: if this button holds the profile's only "Click" and "Copy" is chosen, no Click
  // remains. The record is reset to "Click", and Edited is false because type and index match the
  // record from before.
  if (!ClickRetained(AButton, r)) {
    MakePlainClick(r);
    change.ClickKept = true;
    // Only a function that differs from the one before is an edit; the cleared data of a
    // function no longer chosen is not.
    change.Edited = r.nFunctionType != before.nFunctionType || r.nFunctionIndex != before.nFunctionIndex;
  } else {
    // A cancelled key dialog counts as an edit too.
    change.Edited = true;
  }
  MutableRecord(AButton) = r;
  WriteThrough();
  return change;
}

TButtonChange TButtonAssignment::RestoreDefault(int AButton) {
  TButtonChange change;
  if (AButton < 0 || AButton >= ButtonRecordCount) return change;
  // Defaults holds one record per button, indexed like the profile's records.
  TBUTTONFUNCINFO r = FEnv.Slot.Defaults[AButton];
  if (!ClickRetained(AButton, r)) {
    MakePlainClick(r);
    change.ClickKept = true;
  }
  // Restoring counts as an edit even when the default equals the current record.
  change.Edited = true;
  MutableRecord(AButton) = r;
  WriteThrough();
  return change;
}

void TButtonAssignment::RestoreAll() {
  // The whole profile is replaced from the store's defaults without the Click rule or a change
  // report, so the caller must refresh every row itself.
  FEnv.Slot.Store->RestoreToDefault();
  FEnv.Slot.Store->Read(FEnv.Slot.Profile, static_cast<int>(sizeof(TMouseProfileInfoEx)));
}

bool TButtonAssignment::ClickRetained(int AButton, const TBUTTONFUNCINFO& ARecord) const {
  // However many buttons the stored profile claims, it has no more records than these.
  const int count = std::min<int>(FEnv.Slot.Profile->ConfigInfo.ButtonCount, ButtonRecordCount);
  // ARecord stands in for AButton's own record; a button at or beyond count is not checked at all,
  // not even through ARecord.
  for (int i = 0; i < count; ++i)
    if (IsPlainClick(i == AButton ? ARecord : Record(i))) return true;
  return false;
}

std::string TButtonAssignment::SingleKeyText(int AButton) const {
  const TBUTTONFUNCINFO& r = Record(AButton);
  // Only the function index is checked, not the function type.
  if (r.nFunctionIndex != FunctionID::SingleKey) return {};
  return GetKeyDescription(r.SingleKey.nKeyValue1, r.SingleKey.nKey1Extended);
}

std::string TButtonAssignment::ComboKeyText(int AButton) const {
  const TBUTTONFUNCINFO& r = Record(AButton);
  if (r.nFunctionIndex != FunctionID::ComboKey) return {};
  const std::string modifiers = GetModifierString(r.ComboKey.nModifier);
  const std::string key1 = GetKeyDescription(r.ComboKey.nKeyValue1, r.ComboKey.nKey1Extended);
  const std::string key2 = GetKeyDescription(r.ComboKey.nKeyValue2, r.ComboKey.nKey2Extended);
  std::string text;
  // The modifiers prefix only the first key; a second key is appended after "+".
  if (!key1.empty()) text = modifiers + key1;
  if (!key2.empty()) text += "+" + key2;
  return text;
}

TButtonCaption TButtonAssignment::CaptionOf(int AButton, int AFunctionIndex) const {
  // Function names stay translatable. For key functions, the key names replace the name
  // untranslated, and if the record names no keys the caption falls back to "Single Key" or "Combo
  // Key".
  TButtonCaption caption{FunctionMenuCaption(AFunctionIndex), true};
  if (AFunctionIndex == FunctionID::SingleKey || AFunctionIndex == FunctionID::ComboKey) {
    std::string keys = AFunctionIndex == FunctionID::SingleKey ? SingleKeyText(AButton) : ComboKeyText(AButton);
    if (!keys.empty()) caption = {std::move(keys), false};
  }
  return caption;
}

TButtonCaption TButtonAssignment::Caption(int AButton) const {
  return CaptionOf(AButton, Record(AButton).nFunctionIndex);
}

std::string TButtonAssignment::DefaultCaption(int AButton) const {
  return FunctionMenuCaption(FEnv.Slot.Defaults[AButton].nFunctionIndex);
}

// Length is counted in UTF-16 code units: "Switch Window" has 13 and gets a hint, "Volume Down"
// has 11 and does not.
bool TButtonAssignment::NeedsHint(const std::string& AShown) { return os::Utf8ToUtf16(AShown).size() > 12; }

bool TButtonAssignment::StoreAndTell() {
  bool stored = false;
  try {
    // A registry error is handled like a false result. The monitor is told only after the profile
    // was stored.
    stored = FEnv.Slot.Store->SaveStreamToRegistry();
  } catch (const os::ERegistryError&) {
    stored = false;
  }
  if (!stored) return false;
  if (FEnv.TellMonitor) FEnv.TellMonitor();
  return true;
}

}  // namespace kovra
