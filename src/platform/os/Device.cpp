/*
 * Turns a registry multi-string into UTF-8 strings, and a GUID's text into its sixteen bytes in
 * memory order.
 */
#include "platform/os/Device.h"

#include <cctype>

#include "platform/os/Text.h"

namespace os {

std::vector<std::string> SplitMultiString(const char16_t* AText, size_t ACount) {
  std::vector<std::string> items;
  if (!AText) return items;
  size_t start = 0;
  // Stops at the first empty string, meaning a zero where a string would start, or at ACount. For
  // example, "ab\0c\0\0" gives {"ab", "c"}.
  while (start < ACount && AText[start] != 0) {
    size_t end = start;
    while (end < ACount && AText[end] != 0) ++end;
    items.push_back(Utf16ToUtf8(std::u16string_view(AText + start, end - start)));
    start = end + 1;
  }
  return items;
}

std::optional<std::vector<uint8_t>> ParseGuid(const std::string& AText) {
  std::string text = AText;
  // Braces are stripped only as a pair around 36 characters; a lone brace leaves a length that
  // fails the next check.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::string hex;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // A dash must stand at exactly positions 8, 13, 18 and 23 and nowhere else, so 32 characters
    // remain, each checked as a hex digit.
    if (dash != (text[i] == '-')) return std::nullopt;
    if (dash) continue;
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    hex.push_back(text[i]);
  }
  uint8_t b[16];
  // Each pair of hex digits becomes one byte; stoi cannot throw here, since every character was
  // checked above.
  for (size_t i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
  // The first three groups are little-endian numbers in memory, the last eight bytes as written.
  return std::vector<uint8_t>{b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                              b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
}

}  // namespace os
