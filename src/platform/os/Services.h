#pragma once
// The platform services a program runs on, in one record: its composition root. Each program's
// main() gets the Win32 set from vcl::Win32PlatformServices() (platform/vcl/win32/Win32Platform.h)
// and hands it to the application (vcl::TApplication::Initialize), which the framework's windows,
// timers, tray icons, menus and popups ask; the start-up helper (shared/win32/kxStartup.h) fills
// the data module's, the forms' and the language component's environments from the same record.
// Tests fill it from the fakes (fakes::HeadlessPlatformServices() in tests/fakes).
#include "platform/os/Clipboard.h"
#include "platform/os/Cursors.h"
#include "platform/os/Device.h"
#include "platform/os/Dialogs.h"
#include "platform/os/FileDialogs.h"
#include "platform/os/Input.h"
#include "platform/os/Library.h"
#include "platform/os/Locale.h"
#include "platform/os/Mutex.h"
#include "platform/os/Programs.h"
#include "platform/os/Pump.h"
#include "platform/os/Registry.h"
#include "platform/os/Screen.h"
#include "platform/os/Shell.h"

namespace vcl {
class IWidgetSet;
}

namespace os {

// Pointers, not owners: the services live as long as the process (the Win32 ones) or the test
// that made them. A part that finds one missing does without it, as its comments say.
struct TPlatformServices {
  IRegistry* Registry = nullptr;
  IInput* Input = nullptr;
  IShell* Shell = nullptr;
  // The system's own pump on the calling thread's queue. The parts get the application's pump
  // (vcl::ApplicationPump()), which goes through the widget set.
  IMessagePump* Pump = nullptr;
  ILocales* Locales = nullptr;
  ICursors* Cursors = nullptr;
  IScreen* Screen = nullptr;
  IDialogs* Dialogs = nullptr;
  // Open and save dialogs; none: nothing is imported or exported.
  IFileDialogs* FileDialogs = nullptr;
  // The programs behind windows; none: no profile follows the program in front.
  IPrograms* Programs = nullptr;
  // Text for copy, cut and paste; none: the text boxes copy and paste nothing.
  IClipboard* Clipboard = nullptr;
  IMutexes* Mutexes = nullptr;
  // Loads the hook library; none: the programs run without hooks.
  ILibraryLoader* Libraries = nullptr;
  IDeviceIo* DeviceIo = nullptr;
  IDeviceSetup* DeviceSetup = nullptr;
  IDeviceNotifications* DeviceNotifications = nullptr;
  vcl::IWidgetSet* WidgetSet = nullptr;
};

}  // namespace os
