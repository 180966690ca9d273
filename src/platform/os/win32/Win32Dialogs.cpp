#include <windows.h>

#include "platform/os/Dialogs.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

class TWin32Dialogs final : public IDialogs {
 public:
  int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t AFlags) override {
    return MessageBoxW(nullptr, Widen(AText).c_str(), Widen(ACaption).c_str(), AFlags);
  }
};

}  // namespace

IDialogs& Win32Dialogs() {
  static TWin32Dialogs instance;
  return instance;
}

}  // namespace os
