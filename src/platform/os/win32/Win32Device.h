#pragma once
// The Win32 implementations of the device interfaces, one process-wide instance each.
#include "platform/os/Device.h"

namespace os {

IDeviceIo& Win32DeviceIo();
// Binds hid.dll from the system folder at run time, and setupapi.dll on the first listing of
// devices.
IDeviceSetup& Win32DeviceSetup();
IDeviceNotifications& Win32DeviceNotifications();

}  // namespace os
