#pragma once
// The Win32 implementations of the platform interfaces, one process-wide instance each. A
// program takes them all at once from vcl::Win32PlatformServices(); the Windows tests of one
// implementation take it from here.
#include "platform/os/Clipboard.h"
#include "platform/os/Cursors.h"
#include "platform/os/Dialogs.h"
#include "platform/os/FileDialogs.h"
#include "platform/os/Input.h"
#include "platform/os/Locale.h"
#include "platform/os/Mutex.h"
#include "platform/os/Programs.h"
#include "platform/os/Pump.h"
#include "platform/os/Registry.h"
#include "platform/os/Screen.h"
#include "platform/os/Services.h"
#include "platform/os/Shell.h"

namespace os {

IRegistry& Win32Registry();
IInput& Win32Input();
IShell& Win32Shell();
// Pumps and waits on the calling thread's queue.
IMessagePump& Win32Pump();
ILocales& Win32Locales();
ICursors& Win32Cursors();
IScreen& Win32Screen();
IDialogs& Win32Dialogs();
IFileDialogs& Win32FileDialogs();
// One per process (the foreground event hook's callback carries no context of its own); never
// destroyed.
IPrograms& Win32Programs();
IClipboard& Win32Clipboard();
IMutexes& Win32Mutexes();

// Every Win32 service of this layer; the widget set is the framework's to add.
TPlatformServices Win32OsServices();

}  // namespace os
