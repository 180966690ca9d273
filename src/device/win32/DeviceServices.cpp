/*
 * Puts together the Windows device services: device input and output, setup, notifications, the
 * device event host and the application's message pump.
 */
#include "device/kxDeviceHost.h"
#include "platform/os/win32/Win32Device.h"
#include "platform/vcl/Forms.h"

namespace kovra {

TDeviceServices PlatformDeviceServices() {
  return {os::Win32DeviceIo(), os::Win32DeviceSetup(), os::Win32DeviceNotifications(), DeviceEventHost(),
          &vcl::ApplicationPump()};
}

}  // namespace kovra
