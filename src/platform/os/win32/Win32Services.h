#pragma once
// The Win32 implementations of the platform interfaces, one process-wide instance each.
#include "platform/os/Input.h"
#include "platform/os/Pump.h"
#include "platform/os/Registry.h"
#include "platform/os/Shell.h"

namespace os {

IRegistry& Win32Registry();
IInput& Win32Input();
IShell& Win32Shell();
// Pumps and waits on the calling thread's queue.
IMessagePump& Win32Pump();

}  // namespace os
