#pragma once
// The Win32 implementations of what installing a filter driver takes, one process-wide
// instance each. The setup library is loaded on first use, from the system folder.
#include "platform/os/DriverSetup.h"

namespace os {

IDeviceInstallSetup& Win32DeviceInstallSetup();
IServiceControl& Win32ServiceControl();
IInstallFiles& Win32InstallFiles();
IProcessRunner& Win32ProcessRunner();
ISystemKind& Win32SystemKind();

}  // namespace os
