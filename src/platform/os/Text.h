#pragma once
// UTF-8 inside the code, UTF-16 at the Win32 boundary and in persisted text fields.
#include <string>
#include <string_view>

namespace os {

std::u16string Utf8ToUtf16(std::string_view AText);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view AText);
// How many code points a UTF-8 text holds (each byte that is no continuation byte counts).
size_t CodePointCount(std::string_view AText);
// A fixed UTF-16 array: up to the first zero, or all of it when there is none.
std::u16string_view FixedText(const char16_t* AArray, size_t ACount);

// Only where wchar_t is UTF-16 (Windows) is a wide string the system's text.
#ifdef _WIN32
std::wstring Widen(std::string_view AText);
std::string Narrow(std::wstring_view AText);
#endif

}  // namespace os
