/*
 * Hands out the message-box implementation: an override set by SetDialogs (which returns the
 * previous one so it can be put back), otherwise the platform's.
 */
#include "platform/os/Dialogs.h"

namespace os {

namespace {
IDialogs* GDialogsOverride = nullptr;
}

IDialogs& Dialogs() { return GDialogsOverride ? *GDialogsOverride : PlatformDialogs(); }

IDialogs* SetDialogs(IDialogs* ADialogs) {
  IDialogs* previous = GDialogsOverride;
  GDialogsOverride = ADialogs;
  return previous;
}

}  // namespace os
