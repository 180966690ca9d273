#include <windows.h>

#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

// Another program may hold the clipboard for a moment (a clipboard viewer reading what was
// just put there): a few short tries before giving up.
bool OpenTheClipboard() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(10);
  }
  return false;
}

class TWin32Clipboard final : public IClipboard {
 public:
  bool SetText(const std::string& AText) override {
    const std::u16string text = Utf8ToUtf16(AText);
    const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    if (void* data = GlobalLock(memory)) {
      CopyMemory(data, text.c_str(), bytes);
      GlobalUnlock(memory);
    } else {
      GlobalFree(memory);
      return false;
    }
    if (!OpenTheClipboard()) {
      GlobalFree(memory);
      return false;
    }
    EmptyClipboard();
    // The system owns the memory once it took it; only a refusal leaves it ours to free.
    const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!stored) GlobalFree(memory);
    return stored;
  }

  bool GetText(std::string& AText) override {
    AText.clear();
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenTheClipboard()) return false;
    bool got = false;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* data = static_cast<const char16_t*>(GlobalLock(memory))) {
        // Up to the terminating zero, never past the block (a program may have put no zero there).
        const SIZE_T units = GlobalSize(memory) / sizeof(char16_t);
        AText = Utf16ToUtf8(FixedText(data, units));
        GlobalUnlock(memory);
        got = true;
      }
    }
    CloseClipboard();
    return got;
  }
};

}  // namespace

IClipboard& Win32Clipboard() {
  static TWin32Clipboard clipboard;
  return clipboard;
}

}  // namespace os
