#pragma once
// The system clipboard, for Unicode text only: what the text boxes copy, cut and paste. Text
// is UTF-8 here and whatever the system keeps it as there (UTF-16 on Windows).
#include <string>

namespace os {

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // Replaces what the clipboard holds with AText. False when the clipboard could not be
  // opened (another program holds it) or the text not stored; what was there then stays.
  virtual bool SetText(const std::string& AText) = 0;
  // The text the clipboard holds. False, with AText empty, when it holds no text or could
  // not be opened.
  virtual bool GetText(std::string& AText) = 0;
};

}  // namespace os
