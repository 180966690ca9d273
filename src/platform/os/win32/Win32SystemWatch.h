#pragma once
// The Win32 implementation of the system watch: raw input, the foreground event hook, session
// and power notifications, all to one hidden window of the calling thread.
#include "platform/os/SystemWatch.h"

namespace os {

// One per process (the foreground event hook's callback carries no context of its own). It is
// never destroyed: the forms that use it may go after static destruction has begun.
ISystemWatch& Win32SystemWatch();

}  // namespace os
