/*
 * Builds the built-in combo key and media HID key tables on first use and hands out their rows by
 * index. BuildComboKeyTables fills the basic rows with Ctrl plus a letter and the advanced rows
 * with Alt or Win combinations. BuildHIDKeyTables turns media virtual keys into HID codes through
 * GetHIDCodeByVKCode. Each getter builds its table when it is empty, then copies one row into the
 * caller's record.
 */
#include "shared/pubunit_kovra.h"

#include <iterator>

#include "shared/kxKeyCode.h"

namespace kovra {

std::vector<TCOMBOKEYINFO> BasicComboKeys;
std::vector<TCOMBOKEYINFO> AdvancedComboKeys;
std::vector<THID_CODE_INFO> MediaHIDKeys;

namespace {

constexpr int32_t VK_TAB = 9;
constexpr int32_t VK_F4 = 115;
constexpr int32_t VK_VOLUME_MUTE = 173;
constexpr int32_t VK_VOLUME_DOWN = 174;
constexpr int32_t VK_VOLUME_UP = 175;
constexpr int32_t VK_MEDIA_NEXT_TRACK = 176;
constexpr int32_t VK_MEDIA_PREV_TRACK = 177;
constexpr int32_t VK_MEDIA_STOP = 178;
constexpr int32_t VK_MEDIA_PLAY_PAUSE = 179;
constexpr int32_t VK_LAUNCH_MEDIA_SELECT = 181;

// The key goes in nKeyValue1 truncated to 16 bits; every other field stays zero.
TCOMBOKEYINFO Combo(uint16_t AModifier, int32_t AKey) {
  TCOMBOKEYINFO info{};
  info.nKeyValue1 = static_cast<uint16_t>(AKey);
  info.nModifier = AModifier;
  return info;
}

template <class T>
void CopyRow(const std::vector<T>& ATable, int32_t AIndex, T& AInfo) {
  // Rows past the table keep the caller's record as it was.
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= ATable.size()) return;
  AInfo = ATable[static_cast<size_t>(AIndex)];
}

}  // namespace

void BuildComboKeyTables() {
  // Returns only when both tables are filled; if either is empty, both are reassigned and
  // refilled.
  if (!BasicComboKeys.empty() && !AdvancedComboKeys.empty()) return;
  // Every row starts value-initialised, so rows past the filled ones stay empty, for example basic
  // rows 8 onward.
  BasicComboKeys.assign(BuiltInTableRows, TCOMBOKEYINFO{});
  AdvancedComboKeys.assign(BuiltInTableRows, TCOMBOKEYINFO{});

  const int32_t basic[] = {'X', 'C', 'V', 'A', 'F', 'N', 'P', 'S'};  // Cut .. Save
  for (size_t i = 0; i < std::size(basic); ++i) BasicComboKeys[i] = Combo(Modifier::Ctrl, basic[i]);

  AdvancedComboKeys[0] = Combo(Modifier::Alt, VK_TAB);  // Switch Window
  AdvancedComboKeys[1] = Combo(Modifier::Alt, VK_F4);   // Close Window
  AdvancedComboKeys[2] = Combo(Modifier::Win, 'E');     // Open Explorer
  AdvancedComboKeys[3] = Combo(Modifier::Win, 'R');     // Run
  AdvancedComboKeys[4] = Combo(Modifier::Win, 'D');     // Show Desktop
  AdvancedComboKeys[5] = Combo(Modifier::Win, 'L');     // Lock PC
}

void BuildHIDKeyTables() {
  if (!MediaHIDKeys.empty()) return;
  // BuiltInTableRows rows, of which only the first eight are filled below, in the order of keys.
  MediaHIDKeys.assign(BuiltInTableRows, THID_CODE_INFO{});
  // Media keys exist only as extended keys, so their codes come from the consumer page.
  const int32_t keys[] = {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_STOP,   VK_MEDIA_PREV_TRACK,
                          VK_MEDIA_NEXT_TRACK, VK_VOLUME_UP,    VK_VOLUME_DOWN,
                          VK_VOLUME_MUTE,      VK_LAUNCH_MEDIA_SELECT};
  for (size_t i = 0; i < std::size(keys); ++i) {
    THID_CODE_INFO& row = MediaHIDKeys[i];
    row.nKeyValue1 = static_cast<uint16_t>(GetHIDCodeByVKCode(keys[i], 1));
    row.nKeyValue2 = static_cast<uint16_t>(GetHIDCodeByVKCode(0, 0));
    row.nModifier = 0;
  }
}

void GetBasicComboKey(int32_t Index, TCOMBOKEYINFO& Info) {
  if (BasicComboKeys.empty()) BuildComboKeyTables();
  // An index below 0 or past the table leaves Info unchanged, so callers should preset it.
  CopyRow(BasicComboKeys, Index, Info);
}

void GetAdvancedComboKey(int32_t Index, TCOMBOKEYINFO& Info) {
  if (AdvancedComboKeys.empty()) BuildComboKeyTables();
  CopyRow(AdvancedComboKeys, Index, Info);
}

void GetMediaHIDKey(int32_t Index, THID_CODE_INFO& Info) {
  if (MediaHIDKeys.empty()) BuildHIDKeyTables();
  CopyRow(MediaHIDKeys, Index, Info);
}

}  // namespace kovra
