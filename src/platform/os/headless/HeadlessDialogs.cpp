// Dialogs of a build without a windowing system: the text goes to the debug output, and the
// answer is Ok.
#include "platform/os/Debug.h"
#include "platform/os/Dialogs.h"

namespace os {
namespace {

class THeadlessDialogs final : public IDialogs {
 public:
  int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t) override {
    DebugOutput("message box: " + ACaption + ": " + AText);
    return idresult::Ok;
  }
};

}  // namespace

IDialogs& PlatformDialogs() {
  static THeadlessDialogs instance;
  return instance;
}

}  // namespace os
