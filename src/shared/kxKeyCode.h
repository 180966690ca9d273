#pragma once
// The key table: virtual-key code <-> HID usage code <-> the text shown to the user.
// Built on first use; every caller runs on the GUI thread.
#include <cstdint>
#include <string>
#include <vector>

namespace kovra {

struct TKeyboardInfoTable {
  std::string VKName;
  int32_t VKCode = 0;
  int32_t ScanCode = 0;
  int32_t Extended = 224;
  int32_t HIDCode = 0;
  std::string KeyDescription;
};

// Extended markers of the table rows.
inline constexpr int32_t ExtendedMarkerNormal = 224;
inline constexpr int32_t ExtendedMarkerExtended = 225;

// Keys as reported without the extended flag (plus keys that exist in one form only), and
// keys as reported with it; 255 rows each, indexed by virtual-key code. Empty until built.
extern std::vector<TKeyboardInfoTable> KeyboardInfoTable;
extern std::vector<TKeyboardInfoTable> ExtendedKeyboardInfoTable;

void BuildKeyboardInfoTables();
int32_t GetHIDCodeByVKCode(int32_t VKCode, int32_t Extended);
std::string GetKeyDescription(int32_t VKCode, int32_t Extended);
std::string GetModifierString(uint16_t Modifier);
void GetKeyboardInfoByHIDCode(int32_t HIDCode, int32_t ExtendedMarker, TKeyboardInfoTable& Info);

}  // namespace kovra
