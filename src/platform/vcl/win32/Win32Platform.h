#pragma once
// The Win32 set of platform services, widget set included: what each program's main() installs.
// It is assembled here rather than in os/win32 because the widget set belongs to this layer.
#include "platform/os/Services.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

IWidgetSet& Win32WidgetSet();
// Every Win32 service: os::Win32OsServices() and the Win32 widget set.
os::TPlatformServices Win32PlatformServices();

}  // namespace vcl
