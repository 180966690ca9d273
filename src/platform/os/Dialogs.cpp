#include "platform/os/Dialogs.h"

#include "platform/os/Debug.h"

namespace os {

#ifdef _WIN32
IDialogs& Win32Dialogs();
#else
namespace {
class THeadlessDialogs final : public IDialogs {
 public:
  int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t) override {
    DebugOutput("message box: " + ACaption + ": " + AText);
    return idresult::Ok;
  }
};
}  // namespace
#endif

namespace {
IDialogs* GDialogsOverride = nullptr;
}

IDialogs& Dialogs() {
  if (GDialogsOverride) return *GDialogsOverride;
#ifdef _WIN32
  return Win32Dialogs();
#else
  static THeadlessDialogs instance;
  return instance;
#endif
}

IDialogs* SetDialogs(IDialogs* ADialogs) {
  IDialogs* previous = GDialogsOverride;
  GDialogsOverride = ADialogs;
  return previous;
}

}  // namespace os
