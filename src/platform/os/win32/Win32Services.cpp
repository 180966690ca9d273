#include "platform/os/win32/Win32Services.h"

#include "platform/os/win32/Win32Device.h"
#include "platform/os/win32/Win32Library.h"

namespace os {

TPlatformServices Win32OsServices() {
  TPlatformServices s;
  s.Registry = &Win32Registry();
  s.Input = &Win32Input();
  s.Shell = &Win32Shell();
  s.Pump = &Win32Pump();
  s.Locales = &Win32Locales();
  s.Cursors = &Win32Cursors();
  s.Screen = &Win32Screen();
  s.Dialogs = &Win32Dialogs();
  s.FileDialogs = &Win32FileDialogs();
  s.Programs = &Win32Programs();
  s.Clipboard = &Win32Clipboard();
  s.Mutexes = &Win32Mutexes();
  s.Libraries = &Win32LibraryLoader();
  s.DeviceIo = &Win32DeviceIo();
  s.DeviceSetup = &Win32DeviceSetup();
  s.DeviceNotifications = &Win32DeviceNotifications();
  return s;
}

}  // namespace os
