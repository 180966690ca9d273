#pragma once
// Puts the mouse's filter driver onto, or takes it off, the present HID-class devices that
// "config.ini" lists for it: through the signed package's installer, or by hand (driver file,
// kernel service, the device's filter list, a restart of the device). Every outcome comes
// back to the caller.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/DriverSetup.h"

namespace kovra {

struct TDriverInfo;

// The package installer may take long (it can wait for the system's device installation), but
// a run that never ends must not hold its caller forever.
inline constexpr uint32_t DefaultInstallerTimeoutMs = 5 * 60 * 1000;

inline constexpr const char* PackageInstallerName = "DIFxCmd.exe";
inline constexpr const char* PackageFolderX86 = "DRIVERX86";
inline constexpr const char* PackageFolderX64 = "DRIVERX64";
inline constexpr const char* PackageFolderXp64 = "XP64";

struct TDriverInstallServices {
  os::IDeviceInstallSetup& Setup;
  os::IServiceControl& Services;
  os::IInstallFiles& Files;
  os::IProcessRunner& Processes;
  os::ISystemKind& System;
  uint32_t InstallerTimeoutMs = DefaultInstallerTimeoutMs;
};

enum class TDriverAction { None, PackageInstall, PackageUninstall, ManualInstall, ManualRemoval };

struct TDeviceInstallOutcome {
  // The device's first hardware ID.
  std::string HardwareId;
  TDriverAction Action = TDriverAction::None;
  bool Ok = true;
  // The driver is in place but the device did not restart: it takes effect on the next start.
  bool RestartNeeded = false;
  // What went wrong, or what was done.
  std::string Message;
  // The package installer's exit code, when it ran to its end.
  uint32_t ExitCode = 0;
};

struct TDriverInstallResult {
  enum class TStatus {
    Done,      // every supported device is as asked (possibly already was)
    NoDevice,  // no supported device is present
    Failed,    // something could not be done; Message says what
  };
  TStatus Status = TStatus::Failed;
  std::vector<TDeviceInstallOutcome> Devices;
  // One line for a person.
  std::string Message;
};

struct TDriverInstallRequest {
  bool Install = true;
  const TDriverInfo* Driver = nullptr;
  // The program's folder with its delimiter: the package folders are right under it.
  std::string ProgramFolder;
  // Whether a device's hardware IDs are among the "usbdevicelist" ones.
  std::function<bool(const std::vector<std::string>&)> IsSupported;
  // Whether "usbdevicelist" names any device at all.
  bool AnySupported = false;
};

TDriverInstallResult InstallDriver(const TDriverInstallRequest& ARequest, const TDriverInstallServices& AServices);

const char* DriverActionName(TDriverAction AAction);

}  // namespace kovra
