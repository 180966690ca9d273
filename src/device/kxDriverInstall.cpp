/*
 * Puts a filter driver onto, or takes it off, each present HID-class device the request supports.
 * InstallDriver rejects a missing driver and turns exceptions into a failed result.
 * TInstaller::Run then lists the devices, lets Decide pick one action per supported device, and
 * checks that every file the plan needs exists before it touches any device. Each action goes
 * through the signed package's installer or is done by hand, and Summarise folds the per-device
 * outcomes into one status and one line. The route, the 64-bit folder choice and which filter list
 * is used are fixed once in the constructor.
 */
#include "device/kxDriverInstall.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

#include "device/kxStdCmd.h"
#include "platform/os/Debug.h"

namespace kovra {
namespace {

// Case-insensitive equality, character by character after toupper; strings of different length
// never match. The cast to unsigned char keeps bytes above 127 valid for toupper.
bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// True when any entry equals AName ignoring case; an empty list never matches.
bool Lists(const std::vector<std::string>& AList, const std::string& AName) {
  return std::any_of(AList.begin(), AList.end(), [&](const std::string& s) { return SameText(s, AName); });
}

std::string Code(uint32_t AError) { return "error " + std::to_string(AError); }

// A package installer's exit code is often a bit field (counts of what it did, flags), read
// best in hexadecimal.
std::string ExitCode(uint32_t ACode) {
  // Holds "0x" plus eight hex digits and the terminator. Example: an exit code of 16 gives "code
  // 0x00000010".
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(ACode));
  return std::string("code ") + text;
}

// Both package actions and ManualInstall need files from beside the program; None and
// ManualRemoval need none.
bool NeedsPackage(TDriverAction AAction) {
  return AAction != TDriverAction::None && AAction != TDriverAction::ManualRemoval;
}

// What the package installer is, where it runs and what it is told.
struct TPackageRun {
  std::string Folder;
  std::string Installer;
  std::string Parameters;
};

class TInstaller {
 public:
  // SignedRoute needs WHQL set, and on 32-bit Windows X32WHQL as well. Example: WHQL 1 with
  // X32WHQL 0 takes the package route on 64-bit and the manual route on 32-bit. UpperFilter 1
  // selects the upper filter list; any other value selects the lower one. ARequest.Driver must not
  // be null.
  TInstaller(const TDriverInstallRequest& ARequest, const TDriverInstallServices& AServices)
      : R(ARequest), S(AServices), Info(*ARequest.Driver) {
    Is64 = S.System.Is64BitWindows();
    IsXp64 = Is64 && S.System.IsXpProfessionalX64();
    SignedRoute = Info.WHQL != 0 && (Info.X32WHQL != 0 || Is64);
    Filters = Info.UpperFilter == 1 ? os::TFilterList::Upper : os::TFilterList::Lower;
  }

  TDriverInstallResult Run() {
    TDriverInstallResult result;
    uint32_t error = 0;
    // Failing to open the set ends the run before any device is planned; error carries the setup
    // code for the message.
    std::unique_ptr<os::IDeviceSet> set = S.Setup.OpenPresent(os::HidSetupClassGuid, error);
    if (!set) return Failed(result, "the list of present devices is not available (" + Code(error) + ")");

    // The devices say what there is to do; only a change needs the package, and a missing one
    // is found before any device is touched.
    const auto& devices = set->Devices();
    std::vector<std::pair<size_t, TDriverAction>> plan;
    // Devices that IsSupported rejects are left out of both the plan and the result. If
    // IsSupported is empty, every device is left out, and Summarise then reports NoDevice.
    for (size_t i = 0; i < devices.size(); ++i)
      if (R.IsSupported && R.IsSupported(devices[i].HardwareIds)) plan.emplace_back(i, Decide(devices[i]));
    const bool needsPackage =
        std::any_of(plan.begin(), plan.end(), [](const auto& p) { return NeedsPackage(p.second); });
    if (needsPackage) {
      if (auto missing = MissingPackage()) return Failed(result, "driver package not found: " + *missing);
    }

    for (const auto& [i, action] : plan) {
      const os::TSetupDevice& device = devices[i];
      TDeviceInstallOutcome outcome;
      // A device without hardware IDs is reported under an empty ID.
      outcome.HardwareId = device.HardwareIds.empty() ? std::string() : device.HardwareIds.front();
      outcome.Action = action;
      switch (outcome.Action) {
        case TDriverAction::None:
          outcome.Message = R.Install ? "already installed" : "not installed";
          break;
        case TDriverAction::PackageInstall:
        case TDriverAction::PackageUninstall:
          RunPackage(*set, i, outcome);
          break;
        case TDriverAction::ManualInstall:
          ManualInstall(*set, i, device, outcome);
          break;
        case TDriverAction::ManualRemoval:
          ManualRemoval(*set, i, device, outcome);
          break;
      }
      if (!outcome.Ok) os::DebugOutput("kxDriverInstall: " + outcome.HardwareId + ": " + outcome.Message);
      result.Devices.push_back(std::move(outcome));
    }
    return Summarise(std::move(result));
  }

 private:
  // Installed means the service name appears in the chosen filter list. A node whose status has
  // the problem bit set counts as needing installation even when it is listed, while a missing
  // status counts as no problem. Example: installing with the entry present and the problem bit
  // set still yields PackageInstall or ManualInstall; removing when there is no entry yields None.
  TDriverAction Decide(const os::TSetupDevice& ADevice) const {
    const auto& list = Filters == os::TFilterList::Upper ? ADevice.UpperFilters : ADevice.LowerFilters;
    const bool installed = Lists(list, Info.ServiceName);
    const bool problem = installed && ADevice.NodeStatus && (*ADevice.NodeStatus & os::DeviceNodeHasProblem);
    if (R.Install && (!installed || problem))
      return SignedRoute ? TDriverAction::PackageInstall : TDriverAction::ManualInstall;
    if (!R.Install && installed) return SignedRoute ? TDriverAction::PackageUninstall : TDriverAction::ManualRemoval;
    return TDriverAction::None;
  }

  // Example: on 64-bit Windows other than XP x64, Folder is ProgramFolder + "DRIVERX64\", and the
  // installer is run with "/i" plus the inf name plus the silent and force flags. On XP x64 the
  // folder is "XP64\" and the flags are left off.
  TPackageRun Package() const {
    TPackageRun run;
    run.Folder = R.ProgramFolder + (Is64 ? (IsXp64 ? PackageFolderXp64 : PackageFolderX64) : PackageFolderX86) + "\\";
    run.Installer = run.Folder + PackageInstallerName;
    if (R.Install) {
      run.Parameters = "/i " + Info.InfFileName;
      if (!IsXp64) run.Parameters += " DRIVER_PACKAGE_SILENT DRIVER_PACKAGE_FORCE";
    } else {
      run.Parameters = "/u " + Info.InfFileName;
      if (!IsXp64) run.Parameters += " DRIVER_PACKAGE_SILENT DRIVER_PACKAGE_FORCE DRIVER_PACKAGE_DELETE_FILES";
    }
    return run;
  }

  // The manual route never uses the XP x64 folder.
  std::string ManualSource() const {
    return R.ProgramFolder + (Is64 ? PackageFolderX64 : PackageFolderX86) + "\\" + Info.FileName;
  }

  // What the route needs from beside the program; a manual removal needs nothing of it.
  std::optional<std::string> MissingPackage() const {
    // The paths are checked in order and the first absent one is returned. The signed route checks
    // the installer and then the inf in the same folder, whichever direction it runs.
    std::vector<std::string> needed;
    if (SignedRoute) {
      const TPackageRun run = Package();
      needed = {run.Installer, run.Folder + Info.InfFileName};
    } else if (R.Install) {
      needed = {ManualSource()};
    }
    for (const auto& path : needed) {
      if (!S.Files.FileExists(path)) return path;
    }
    return std::nullopt;
  }

  void RunPackage(os::IDeviceSet& ASet, size_t AIndex, TDeviceInstallOutcome& AOutcome) {
    const TPackageRun run = Package();
    const os::TProcessOutcome p = S.Processes.RunHidden(run.Installer, run.Parameters, run.Folder, S.InstallerTimeoutMs);
    switch (p.State) {
      case os::TProcessOutcome::TState::NotStarted:
        Fail(AOutcome, "the package installer did not start (" + Code(p.Error) + ")");
        return;
      case os::TProcessOutcome::TState::TimedOut:
        // Seconds are derived by integer division, so the default 300000 ms reads as 300 s.
        Fail(AOutcome, "the package installer did not finish within " + std::to_string(S.InstallerTimeoutMs / 1000) +
                           " s; it is left running");
        return;
      case os::TProcessOutcome::TState::Ended:
        AOutcome.ExitCode = p.ExitCode;
        JudgePackageRun(ASet, AIndex, p.ExitCode, AOutcome);
        return;
    }
  }

  // Package installers answer success with a bit field of counts as often as with 0, so the
  // code alone says little: the device as the run left it tells whether the driver is on it.
  void JudgePackageRun(os::IDeviceSet& ASet, size_t AIndex, uint32_t AExitCode,
                       TDeviceInstallOutcome& AOutcome) {
    const std::string ended = "the package installer ended with " + ExitCode(AExitCode);
    // The exit code is only reported: whether the service name is listed in the device's filters
    // decides the outcome.
    const std::optional<os::TSetupDevice> after = ASet.Reread(AIndex);
    if (!after) return Fail(AOutcome, ended + ", and the device could not be read afterwards");
    const bool listed = Lists(CurrentFilters(*after), Info.ServiceName);
    if (!R.Install) {
      if (listed) return Fail(AOutcome, ended + ", but the device still lists the driver among its filters");
      AOutcome.Message = "removed by the package installer (" + ExitCode(AExitCode) + ")";
      return;
    }
    if (!listed) return Fail(AOutcome, ended + ", but the device does not list the driver among its filters");
    // On install the service must also exist. Any nonzero answer fails the device, and
    // ServiceDoesNotExist is told apart from other errors only in the wording.
    if (uint32_t e = S.Services.QueryService(Info.ServiceName)) {
      if (e == os::SetupError::ServiceDoesNotExist)
        return Fail(AOutcome, ended + ", but the driver service is not registered");
      return Fail(AOutcome, ended + ", but the driver service could not be checked (" + Code(e) + ")");
    }
    AOutcome.Message = "installed by the package installer (" + ExitCode(AExitCode) + ")";
  }

  std::string DriverTarget() const { return S.Files.WindowsFolder() + "\\System32\\Drivers\\" + Info.FileName; }

  void ManualInstall(os::IDeviceSet& ASet, size_t AIndex, const os::TSetupDevice& ADevice,
                     TDeviceInstallOutcome& AOutcome) {
    const std::string windows = S.Files.WindowsFolder();
    if (windows.empty()) return Fail(AOutcome, "the Windows folder is not known");
    const std::string target = DriverTarget();
    // The new file goes beside the old one first and replaces it in one step: a copy that
    // fails half-way leaves the working driver in place.
    const std::string temporary = target + ".new";
    // A leftover ".new" file is removed first, so the copy always starts from no file.
    S.Files.Remove(temporary);
    if (uint32_t e = S.Files.Copy(ManualSource(), temporary)) {
      S.Files.Remove(temporary);
      return Fail(AOutcome, "the driver file could not be copied to " + temporary + " (" + Code(e) + ")");
    }
    if (uint32_t e = S.Files.Replace(temporary, target)) {
      S.Files.Remove(temporary);
      return Fail(AOutcome, "the driver file could not replace " + target + " (" + Code(e) + ")");
    }

    // An existing service is pointed at the new file. Only when none exists is one created, and a
    // creation that finds the service already there (ServiceExists) counts as success.
    uint32_t e = S.Services.ChangeKernelService(Info.ServiceName, Info.ServiceName + "_DisplayChange", target);
    if (e == os::SetupError::ServiceDoesNotExist) {
      e = S.Services.CreateKernelService(Info.ServiceName, Info.ServiceName + "_Display", target);
      if (e == os::SetupError::ServiceExists) e = 0;
    }
    if (e) return Fail(AOutcome, "the driver service could not be registered (" + Code(e) + ")");

    // Our entry joins the device's list; the filters of other drivers stay where they were.
    std::vector<std::string> filters = CurrentFilters(ADevice);
    // The list is written only when the entry is missing. A device that was chosen only because of
    // its problem status keeps its list untouched and is just restarted.
    if (!Lists(filters, Info.ServiceName)) {
      filters.push_back(Info.ServiceName);
      if (uint32_t w = ASet.WriteFilters(AIndex, Filters, filters))
        return Fail(AOutcome, "the device's filter list could not be written (" + Code(w) + ")");
    }
    Restart(ASet, AIndex, AOutcome, "installed");
  }

  void ManualRemoval(os::IDeviceSet& ASet, size_t AIndex, const os::TSetupDevice& ADevice,
                     TDeviceInstallOutcome& AOutcome) {
    // The filter entry goes first: a device whose list names a service that is gone does not
    // start at all, while a service left behind without the entry does no harm.
    std::vector<std::string> filters = CurrentFilters(ADevice);
    // Every case-insensitive match is removed, duplicates included. The list is written back even
    // when nothing was removed.
    std::erase_if(filters, [&](const std::string& s) { return SameText(s, Info.ServiceName); });
    if (uint32_t w = ASet.WriteFilters(AIndex, Filters, filters))
      return Fail(AOutcome, "the device's filter list could not be written (" + Code(w) + ")");
    const uint32_t e = S.Services.DeleteService(Info.ServiceName);
    // A service that is already gone, or already marked for deletion, counts as deleted.
    const bool gone = e == 0 || e == os::SetupError::ServiceDoesNotExist || e == os::SetupError::ServiceMarkedForDelete;
    // The device restarts even when deletion failed; the failure then replaces Restart's message
    // and marks the outcome not Ok.
    Restart(ASet, AIndex, AOutcome, "removed");
    if (!gone) Fail(AOutcome, "removed from the device, but the driver service could not be deleted (" + Code(e) + ")");
  }

  // Returns a reference into ADevice, so it is valid only while that device is. The manual routes
  // copy it before changing it.
  const std::vector<std::string>& CurrentFilters(const os::TSetupDevice& ADevice) const {
    return Filters == os::TFilterList::Upper ? ADevice.UpperFilters : ADevice.LowerFilters;
  }

  // A failed restart leaves Ok true; only RestartNeeded and the longer message carry it to the
  // summary.
  void Restart(os::IDeviceSet& ASet, size_t AIndex, TDeviceInstallOutcome& AOutcome, const std::string& ADone) {
    AOutcome.Message = ADone;
    if (uint32_t e = ASet.Restart(AIndex)) {
      AOutcome.RestartNeeded = true;
      AOutcome.Message = ADone + "; the device did not restart (" + Code(e) + "), so it takes effect when the device "
                         "is plugged in again or Windows restarts";
    }
  }

  static void Fail(TDeviceInstallOutcome& AOutcome, std::string AMessage) {
    AOutcome.Ok = false;
    AOutcome.Message = std::move(AMessage);
  }

  // Sets AResult and returns a copy so Run can fail in one statement. Any Devices already
  // collected stay in the copy.
  static TDriverInstallResult Failed(TDriverInstallResult& AResult, std::string AMessage) {
    os::DebugOutput("kxDriverInstall: " + AMessage);
    AResult.Status = TDriverInstallResult::TStatus::Failed;
    AResult.Message = std::move(AMessage);
    return AResult;
  }

  // The checks run in order: no devices, then the first failed device, then no action taken, then
  // the success line. Example: two devices, one None and one PackageInstall whose installer exited
  // with 0, give "driver installed (2 devices; package installer code 0x00000000)".
  TDriverInstallResult Summarise(TDriverInstallResult AResult) const {
    if (AResult.Devices.empty()) {
      AResult.Status = TDriverInstallResult::TStatus::NoDevice;
      // AnySupported changes only the wording when no device matched.
      AResult.Message = R.AnySupported ? "no supported device is present"
                                       : "no supported device is present (config.ini lists none)";
      return AResult;
    }
    const auto failed = std::find_if(AResult.Devices.begin(), AResult.Devices.end(),
                                     [](const TDeviceInstallOutcome& d) { return !d.Ok; });
    if (failed != AResult.Devices.end()) {
      AResult.Status = TDriverInstallResult::TStatus::Failed;
      AResult.Message = failed->HardwareId + ": " + failed->Message;
      return AResult;
    }
    AResult.Status = TDriverInstallResult::TStatus::Done;
    const bool acted = std::any_of(AResult.Devices.begin(), AResult.Devices.end(),
                                   [](const TDeviceInstallOutcome& d) { return d.Action != TDriverAction::None; });
    if (!acted) {
      AResult.Message = R.Install ? "the driver is already installed" : "the driver is not installed";
      return AResult;
    }
    const auto restart = std::find_if(AResult.Devices.begin(), AResult.Devices.end(),
                                      [](const TDeviceInstallOutcome& d) { return d.RestartNeeded; });
    const size_t n = AResult.Devices.size();
    std::string detail = std::to_string(n) + (n == 1 ? " device" : " devices");
    // What the package installer answered stays in the line, whatever it meant.
    const auto package =
        std::find_if(AResult.Devices.begin(), AResult.Devices.end(), [](const TDeviceInstallOutcome& d) {
          return d.Action == TDriverAction::PackageInstall || d.Action == TDriverAction::PackageUninstall;
        });
    // Only the first package run's exit code appears, even when several devices ran the installer.
    if (package != AResult.Devices.end()) detail += "; package installer " + ExitCode(package->ExitCode);
    AResult.Message = std::string(R.Install ? "driver installed" : "driver removed") + " (" + detail + ")";
    if (restart != AResult.Devices.end()) AResult.Message += "; " + restart->HardwareId + ": " + restart->Message;
    return AResult;
  }

  // These refer to the caller's request, services and driver info. They stay valid because
  // InstallDriver uses the installer only as a temporary within its own call.
  const TDriverInstallRequest& R;
  const TDriverInstallServices& S;
  const TDriverInfo& Info;
  bool Is64 = false;
  bool IsXp64 = false;
  bool SignedRoute = false;
  os::TFilterList Filters = os::TFilterList::Lower;
};

}  // namespace

// A null Driver or any exception returns a result whose Status keeps its default, Failed. These
// cases are logged here, while failures inside Run are logged by Run itself.
TDriverInstallResult InstallDriver(const TDriverInstallRequest& ARequest, const TDriverInstallServices& AServices) {
  TDriverInstallResult result;
  if (!ARequest.Driver) {
    result.Message = "no driver is configured";
    return result;
  }
  try {
    return TInstaller(ARequest, AServices).Run();
  } catch (const std::exception& e) {
    result.Message = std::string("driver installation failed: ") + e.what();
  } catch (...) {
    result.Message = "driver installation failed";
  }
  os::DebugOutput("kxDriverInstall: " + result.Message);
  return result;
}

const char* DriverActionName(TDriverAction AAction) {
  switch (AAction) {
    case TDriverAction::None: return "none";
    case TDriverAction::PackageInstall: return "package install";
    case TDriverAction::PackageUninstall: return "package uninstall";
    case TDriverAction::ManualInstall: return "manual install";
    case TDriverAction::ManualRemoval: return "manual removal";
  }
  // Reached only for a value outside the enum's five named ones.
  return "?";
}

}  // namespace kovra
