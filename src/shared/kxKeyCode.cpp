/*
 * Builds and queries two 255-row key tables indexed by virtual-key code: the first for events
 * without the extended flag, the second for extended ones. BuildKeyboardInfoTables fills every row
 * with a default "undefined" row and then overwrites fixed code ranges with the listed blocks.
 * Each lookup builds the tables on its first call if they are still empty, then picks a row
 * through ChooseRow. The reverse lookup scans both tables for a HID code. The two global vectors
 * are the only shared state, and a rebuild replaces them whole.
 */
#include "shared/kxKeyCode.h"

#include <cstdio>

namespace kovra {

// Both tables are empty until built, and EnsureBuilt takes an empty first table to mean "not built
// yet"; once built, the row at index i describes code i.
std::vector<TKeyboardInfoTable> KeyboardInfoTable;
std::vector<TKeyboardInfoTable> ExtendedKeyboardInfoTable;

namespace {

// Rows cover codes 0..254, so code 255 has no row and ChooseRow returns null for it.
constexpr int32_t TableRows = 255;
// Stored in rows without a HID code; GetHIDCodeByVKCode reports such rows as 0.
constexpr int32_t NoHID = -1;
constexpr int32_t N = ExtendedMarkerNormal;
constexpr int32_t E = ExtendedMarkerExtended;

// A null Name marks a Gap row; ListedRow then makes its name from the code.
struct TRow {
  const char* Name;
  int32_t HID;
  int32_t Ext;
  const char* Text;
};

// A placeholder inside a listed block: the code has no key, but the row is still "listed"
// (two-digit name, "Undefined" text) unlike the default rows outside the blocks.
constexpr TRow Gap = {nullptr, NoHID, N, "Undefined"};

// Codes 0..183 of the first table, indexed by virtual-key code.
const TRow BlockA[184] = {
    {"VK_NULL", NoHID, N, ""},
    {"VK_LBUTTON", NoHID, N, "Mouse Left Click"},
    {"VK_RBUTTON", NoHID, N, "Mouse Right Click"},
    {"VK_CANCEL", NoHID, N, "Control Break"},
    {"VK_MBUTTON", NoHID, N, "Mouse Middle Click"},
    Gap, Gap, Gap,  // 5..7
    {"VK_BACK", 42, N, "BACKSPACE"},
    {"VK_TAB", 43, N, "TAB"},
    Gap, Gap,  // 10, 11
    {"VK_CLEAR", 156, N, "CLEAR"},
    {"VK_RETURN", 40, N, "ENTER"},
    Gap, Gap,  // 14, 15
    {"VK_SHIFT", NoHID, N, "SHIFT"},
    {"VK_CONTROL", NoHID, N, "CTRL"},
    {"VK_MENU", NoHID, N, "ALT"},
    {"VK_PAUSE", 72, N, "PAUSE"},
    {"VK_CAPITAL", 57, N, "CAPS LOCK"},
    Gap, Gap, Gap, Gap, Gap, Gap,  // 21..26
    {"VK_ESCAPE", 41, N, "ESC"},
    Gap, Gap, Gap, Gap,  // 28..31
    {"VK_SPACE", 44, N, "SPACEBAR"},
    // The navigation codes as the keypad produces them with Num Lock off; the dedicated keys
    // arrive with the extended flag and live in the second table.
    {"VK_PRIOR", 97, N, "PAGE UP"},
    {"VK_NEXT", 91, N, "PAGE DOWN"},
    {"VK_END", 89, N, "END"},
    {"VK_HOME", 95, N, "HOME"},
    {"VK_LEFT", 92, N, "LEFT ARROW"},
    {"VK_UP", 96, N, "UP ARROW"},
    {"VK_RIGHT", 94, N, "RIGHT ARROW"},
    {"VK_DOWN", 90, N, "DOWN ARROW"},
    {"VK_SELECT", NoHID, N, "SELECT"},
    {"VK_PRINT", NoHID, N, "PRINT"},
    {"VK_EXECUTE", NoHID, N, "EXECUTE"},
    {"VK_SNAPSHOT", 70, E, "PRINT SCREEN"},
    {"VK_INSERT", 73, E, "INS"},
    {"VK_DELETE", 76, E, "DEL"},
    {"VK_HELP", NoHID, N, "HELP"},
    {"VK_0", 39, N, "0"},
    {"VK_1", 30, N, "1"},
    {"VK_2", 31, N, "2"},
    {"VK_3", 32, N, "3"},
    {"VK_4", 33, N, "4"},
    {"VK_5", 34, N, "5"},
    {"VK_6", 35, N, "6"},
    {"VK_7", 36, N, "7"},
    {"VK_8", 37, N, "8"},
    {"VK_9", 38, N, "9"},
    Gap, Gap, Gap, Gap, Gap, Gap, Gap,  // 58..64
    {"VK_A", 4, N, "A"},
    {"VK_B", 5, N, "B"},
    {"VK_C", 6, N, "C"},
    {"VK_D", 7, N, "D"},
    {"VK_E", 8, N, "E"},
    {"VK_F", 9, N, "F"},
    {"VK_G", 10, N, "G"},
    {"VK_H", 11, N, "H"},
    {"VK_I", 12, N, "I"},
    {"VK_J", 13, N, "J"},
    {"VK_K", 14, N, "K"},
    {"VK_L", 15, N, "L"},
    {"VK_M", 16, N, "M"},
    {"VK_N", 17, N, "N"},
    {"VK_O", 18, N, "O"},
    {"VK_P", 19, N, "P"},
    {"VK_Q", 20, N, "Q"},
    {"VK_R", 21, N, "R"},
    {"VK_S", 22, N, "S"},
    {"VK_T", 23, N, "T"},
    {"VK_U", 24, N, "U"},
    {"VK_V", 25, N, "V"},
    {"VK_W", 26, N, "W"},
    {"VK_X", 27, N, "X"},
    {"VK_Y", 28, N, "Y"},
    {"VK_Z", 29, N, "Z"},
    {"VK_LWIN", 227, E, "L WIN"},
    {"VK_RWIN", 231, E, "R WIN"},
    {"VK_APP", 101, E, "APP"},
    Gap, Gap,  // 94, 95
    {"VK_NUMPAD0", 98, N, "NUMPAD 0"},
    {"VK_NUMPAD1", 89, N, "NUMPAD 1"},
    {"VK_NUMPAD2", 90, N, "NUMPAD 2"},
    {"VK_NUMPAD3", 91, N, "NUMPAD 3"},
    {"VK_NUMPAD4", 92, N, "NUMPAD 4"},
    {"VK_NUMPAD5", 93, N, "NUMPAD 5"},
    {"VK_NUMPAD6", 94, N, "NUMPAD 6"},
    {"VK_NUMPAD7", 95, N, "NUMPAD 7"},
    {"VK_NUMPAD8", 96, N, "NUMPAD 8"},
    {"VK_NUMPAD9", 97, N, "NUMPAD 9"},
    {"VK_MULTIPLY", 85, N, "Multiply"},
    {"VK_ADD", 87, N, "Add"},
    {"VK_SEPARATOR", 151, N, "Separator"},
    {"VK_SUBTRACT", 86, N, "Subtract"},
    {"VK_DECIMAL", 99, N, "Decimal"},
    {"VK_DIVIDE", 84, E, "Divide"},
    {"VK_F1", 58, N, "F1"},
    {"VK_F2", 59, N, "F2"},
    {"VK_F3", 60, N, "F3"},
    {"VK_F4", 61, N, "F4"},
    {"VK_F5", 62, N, "F5"},
    {"VK_F6", 63, N, "F6"},
    {"VK_F7", 64, N, "F7"},
    {"VK_F8", 65, N, "F8"},
    {"VK_F9", 66, N, "F9"},
    {"VK_F10", 67, N, "F10"},
    {"VK_F11", 68, N, "F11"},
    {"VK_F12", 69, N, "F12"},
    {"VK_F13", 104, N, "F13"},
    {"VK_F14", 105, N, "F14"},
    {"VK_F15", 106, N, "F15"},
    {"VK_F16", 107, N, "F16"},
    {"VK_F17", 108, N, "F17"},
    {"VK_F18", 109, N, "F18"},
    {"VK_F19", 110, N, "F19"},
    {"VK_F20", 111, N, "F20"},
    {"VK_F21", 112, N, "F21"},
    {"VK_F22", 113, N, "F22"},
    {"VK_F23", 114, N, "F23"},
    {"VK_F24", 115, N, "F24"},
    Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap,  // 136..143
    {"VK_NUMLOCK", 83, E, "NUM LOCK"},
    {"VK_SCROLL", 71, N, "Scroll Lock"},
    Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap, Gap,  // 146..159
    {"VK_LSHIFT", 225, N, "L SHIFT"},
    {"VK_RSHIFT", 229, E, "R SHIFT"},
    {"VK_LCONTROL", 224, N, "L CTRL"},
    {"VK_RCONTROL", 228, E, "R CTRL"},
    {"VK_LMENU", 226, N, "L ALT"},
    {"VK_RMENU", 230, E, "R ALT"},
    // Consumer-page usage IDs, stored without their page; the marker 225 keeps them apart
    // from the keyboard-page keys with the same number.
    {"VK_BROWSER_BACK", 548, E, "BROWSER_BACK"},
    {"VK_BROWSER_FORWARD", 549, E, "BROWSER_FORWARD"},
    {"VK_BROWSER_REFRESH", 551, E, "BROWSER_REFRESH"},
    {"VK_BROWSER_STOP", 550, E, "BROWSER_STOP"},
    {"VK_BROWSER_SEARCH", 545, E, "BROWSER_SEARCH"},
    {"VK_BROWSER_FAVORITES", 554, E, "BROWSER_FAVORITES"},
    {"VK_BROWSER_HOME", 547, E, "BROWSER_HOME"},
    {"VK_VOLUME_MUTE", 226, E, "VOLUME_MUTE"},
    {"VK_VOLUME_DOWN", 234, E, "VOLUME_DOWN"},
    {"VK_VOLUME_UP", 233, E, "VOLUME_UP"},
    {"VK_MEDIA_NEXT_TRACK", 181, E, "MEDIA_NEXT_TRACK"},
    {"VK_MEDIA_PREV_TRACK", 182, E, "MEDIA_PREV_TRACK"},
    {"VK_MEDIA_STOP", 183, E, "MEDIA_STOP"},
    {"VK_MEDIA_PLAY_PAUSE", 205, E, "MEDIA_PLAY_PAUSE"},
    {"VK_LAUNCH_MAIL", 394, E, "LAUNCH_MAIL"},
    {"VK_LAUNCH_MEDIA_SELECT", 387, E, "LAUNCH_MEDIA_SELECT"},
    {"VK_LAUNCH_APP1", 404, E, "LAUNCH_APP1"},
    {"VK_LAUNCH_APP2", 402, E, "LAUNCH_APP2"},
};

// Codes 186..192 of the first table.
const TRow BlockB[7] = {
    {"VK_OEM_1", 51, N, ";:"},       {"VK_OEM_PLUS", 46, N, "+="},  {"VK_OEM_COMMA", 54, N, ",<"},
    {"VK_OEM_MINUS", 45, N, "-_"},   {"VK_OEM_PERIOD", 55, N, ".>"}, {"VK_OEM_2", 56, N, "/?"},
    {"VK_OEM_3", 53, N, "~`"},
};

// Codes 219..226 of the first table.
const TRow BlockC[8] = {
    {"VK_OEM_4", 47, N, "[{"},
    {"VK_OEM_5", 49, N, "\\|"},
    {"VK_OEM_6", 48, N, "]}"},
    {"VK_OEM_7", 52, N, "'\""},
    {"VK_OEM_8", NoHID, N, "None"},
    {"VK_UNDEFINED_E0", NoHID, N, "Undefined"},
    {"VK_OEM_AX", NoHID, N, "AX"},
    {"VK_OEM_102", NoHID, N, "\\|"},
};

// Code 13 of the second table: the keypad Enter.
const TRow BlockD[1] = {{"VK_RETURN", 88, E, "ENTER"}};

// Codes 33..40 of the second table: the dedicated navigation keys.
const TRow BlockE[8] = {
    {"VK_PRIOR", 75, E, "PAGE UP"},  {"VK_NEXT", 78, E, "PAGE DOWN"},
    {"VK_END", 77, E, "END"},        {"VK_HOME", 74, E, "HOME"},
    {"VK_LEFT", 80, E, "LEFT ARROW"}, {"VK_UP", 82, E, "UP ARROW"},
    {"VK_RIGHT", 79, E, "RIGHT ARROW"}, {"VK_DOWN", 81, E, "DOWN ARROW"},
};

// The "%0*X" format pads to ADigits uppercase hex digits, so Hex(250, 3) gives "0FA". A wider
// value simply prints more digits, and 16 bytes hold any 32-bit value.
std::string Hex(int32_t AValue, int ADigits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", ADigits, static_cast<unsigned>(AValue));
  return text;
}

// VKCode -1 marks a code outside every listed block even though the row sits at that index; index
// 250 gives "VK_UNDEFINED_0FA" and "UNDEFINED_0FA".
TKeyboardInfoTable DefaultRow(int32_t AIndex, int32_t AExtended) {
  TKeyboardInfoTable row;
  row.VKName = "VK_UNDEFINED_" + Hex(AIndex, 3);
  row.VKCode = -1;
  row.ScanCode = 0;
  row.Extended = AExtended;
  row.HIDCode = NoHID;
  row.KeyDescription = "UNDEFINED_" + Hex(AIndex, 3);
  return row;
}

// Unlike a default row, a listed row keeps its own index as VKCode; a Gap at code 7 becomes
// "VK_UNDEFINED_07" with the text "Undefined".
TKeyboardInfoTable ListedRow(int32_t AIndex, const TRow& ARow) {
  TKeyboardInfoTable row;
  row.VKName = ARow.Name ? std::string(ARow.Name) : "VK_UNDEFINED_" + Hex(AIndex, 2);
  row.VKCode = AIndex;
  row.ScanCode = 0;
  row.Extended = ARow.Ext;
  row.HIDCode = ARow.HID;
  row.KeyDescription = ARow.Text;
  return row;
}

// Copies a block onto consecutive codes from AFirst; the caller must keep AFirst + Count within
// 255, and the blocks here end at codes 183, 192, 226, 13 and 40.
template <size_t Count>
void Place(std::vector<TKeyboardInfoTable>& ATable, int32_t AFirst, const TRow (&ABlock)[Count]) {
  for (size_t k = 0; k < Count; ++k) {
    const int32_t code = AFirst + static_cast<int32_t>(k);
    ATable[static_cast<size_t>(code)] = ListedRow(code, ABlock[k]);
  }
}

void EnsureBuilt() {
  if (KeyboardInfoTable.empty()) BuildKeyboardInfoTables();
}

// The row a key event with this code and extended flag stands for, or null outside 0..254.
const TKeyboardInfoTable* ChooseRow(int32_t AVKCode, int32_t AExtended) {
  // Code 45 (INS) with Extended 1 returns the first-table row because that row carries the
  // extended marker. Code 33 with Extended 1 returns the second table's PAGE UP from BlockE, and
  // code 65 with Extended 1 lands on a default "UNDEFINED_041" row. Any Extended value other than
  // 0 or 1 always goes to the second table.
  if (AVKCode < 0 || AVKCode >= TableRows) return nullptr;
  EnsureBuilt();
  const auto index = static_cast<size_t>(AVKCode);
  const TKeyboardInfoTable& first = KeyboardInfoTable[index];
  if (AExtended == 0) return &first;
  // Keys that exist only as extended keys keep their one row in the first table.
  if (AExtended == 1 && first.Extended == ExtendedMarkerExtended) return &first;
  return &ExtendedKeyboardInfoTable[index];
}

}  // namespace

void BuildKeyboardInfoTables() {
  // assign discards any earlier contents, so a second call rebuilds from scratch rather than
  // layering blocks over old rows.
  KeyboardInfoTable.assign(TableRows, TKeyboardInfoTable{});
  ExtendedKeyboardInfoTable.assign(TableRows, TKeyboardInfoTable{});
  for (int32_t i = 0; i < TableRows; ++i) {
    KeyboardInfoTable[static_cast<size_t>(i)] = DefaultRow(i, ExtendedMarkerNormal);
    ExtendedKeyboardInfoTable[static_cast<size_t>(i)] = DefaultRow(i, ExtendedMarkerExtended);
  }
  // The blocks must come after the defaults, since Place overwrites; codes 184, 185, 193..218 and
  // 227..254 keep their default rows.
  Place(KeyboardInfoTable, 0, BlockA);
  Place(KeyboardInfoTable, 186, BlockB);
  Place(KeyboardInfoTable, 219, BlockC);
  Place(ExtendedKeyboardInfoTable, 13, BlockD);
  Place(ExtendedKeyboardInfoTable, 33, BlockE);
}

// Returns 0 for codes outside 0..254 and for rows without a HID code; code 65 with Extended 0
// gives 4.
int32_t GetHIDCodeByVKCode(int32_t VKCode, int32_t Extended) {
  const TKeyboardInfoTable* row = ChooseRow(VKCode, Extended);
  if (!row || row->HIDCode == NoHID) return 0;
  return row->HIDCode;
}

// Returns an empty string only outside 0..254; an unlisted code yields its "UNDEFINED_xxx" text
// rather than nothing.
std::string GetKeyDescription(int32_t VKCode, int32_t Extended) {
  const TKeyboardInfoTable* row = ChooseRow(VKCode, Extended);
  return row ? row->KeyDescription : std::string();
}

// Uses the same bits as the combination recorder (1 Alt, 2 Ctrl, 4 Shift, 8 Win), but always in
// Alt, Ctrl, Shift, Win order: 3 gives "Alt+Ctrl+" and 10 gives "Ctrl+WIN+".
std::string GetModifierString(uint16_t Modifier) {
  std::string text;
  if (Modifier & 1) text += "Alt+";
  if (Modifier & 2) text += "Ctrl+";
  if (Modifier & 4) text += "Shift+";
  if (Modifier & 8) text += "WIN+";
  return text;
}

// A row matches only when both its HID code and its extended marker agree, so HID 226 finds L ALT
// with the normal marker and VOLUME_MUTE with the extended one. Within a table the lowest code
// wins: HID 89 with the normal marker returns END at code 35, not NUMPAD 1 at 97. With no match,
// Info stays a default-constructed row marked normal.
void GetKeyboardInfoByHIDCode(int32_t HIDCode, int32_t ExtendedMarker, TKeyboardInfoTable& Info) {
  Info = TKeyboardInfoTable{};
  Info.Extended = ExtendedMarkerNormal;
  EnsureBuilt();
  // A match in the first table ends the search before the second one is looked at.
  for (const auto* table : {&KeyboardInfoTable, &ExtendedKeyboardInfoTable}) {
    for (const TKeyboardInfoTable& row : *table) {
      if (row.HIDCode == HIDCode && row.Extended == ExtendedMarker) {
        Info = row;
        return;
      }
    }
  }
}

}  // namespace kovra
