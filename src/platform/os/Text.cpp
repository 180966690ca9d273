/*
 * Converts text between UTF-8 and UTF-16 by hand, so every build gives the same results. Malformed
 * input never stops a conversion: each bad sequence or unpaired surrogate becomes one U+FFFD. On
 * Windows the wide-string helpers go through the same two converters.
 */
#include "platform/os/Text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace os {

size_t CodePointCount(std::string_view AText) {
  size_t n = 0;
  for (unsigned char c : AText)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::u16string Utf8ToUtf16(std::string_view AText) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes, so this covers the result.
  out.reserve(AText.size());
  size_t i = 0;
  const size_t n = AText.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(AText[i]);
    size_t len = 1;
    char32_t cp = 0xFFFD;
    // The lead byte's pattern gives the sequence length and its payload bits; a continuation byte
    // or 0xF8 to 0xFF keeps length 1 and U+FFFD.
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      len = 2;
      cp = c & 0x1Fu;
    } else if ((c >> 4) == 0xE) {
      len = 3;
      cp = c & 0x0Fu;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
      cp = c & 0x07u;
    }
    // A truncated sequence, or a stray continuation byte, stands for one replacement character.
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= n || (static_cast<unsigned char>(AText[i + k]) & 0xC0u) != 0x80u) {
        cp = 0xFFFD;
        // Resumes at the byte that broke the sequence, so it is decoded on its own.
        len = k;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(AText[i + k]) & 0x3Fu);
    }
    // Leads F4 to F7 can exceed U+10FFFF.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // U+1F600 becomes 0xF600, giving the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char32_t cp = AText[i];
    // Only a high surrogate followed by a low one forms a pair.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string_view FixedText(const char16_t* AArray, size_t ACount) {
  size_t n = 0;
  while (n < ACount && AArray[n] != 0) ++n;
  return {AArray, n};
}

#ifdef _WIN32
std::wstring Widen(std::string_view AText) {
  const std::u16string s = Utf8ToUtf16(AText);
  // Each UTF-16 unit copies into a wchar_t unchanged.
  return {s.begin(), s.end()};
}

std::string Narrow(std::wstring_view AText) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(AText.data()), AText.size()));
}
#endif

}  // namespace os
