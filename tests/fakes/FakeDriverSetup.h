#pragma once
// Fakes of what installing the filter driver takes from the system: a list of present devices
// whose filter lists can be written, kernel services, files, the package installer's run and
// the kind of Windows. Every call that changes something goes into one log, in order; each
// step can be made to fail with a system error code.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeEventLog.h"
#include "device/kxDriverInstall.h"
#include "platform/os/DriverSetup.h"

namespace fakes {

class FakeDriverSetup : public os::IDeviceInstallSetup,
                        public os::IServiceControl,
                        public os::IInstallFiles,
                        public os::IProcessRunner,
                        public os::ISystemKind {
 public:
  // The system as the test sets it up.
  std::vector<os::TSetupDevice> Devices;
  bool ListAvailable = true;
  bool Is64 = false;
  bool IsXp64 = false;
  std::string Windows = "C:\\Windows";
  std::set<std::string> Files;     // paths that exist
  std::set<std::string> ExistingServices;
  // Failures by step: "copy", "replace", "change", "create", "delete service", "query service",
  // "filters", "restart".
  std::map<std::string, uint32_t> Errors;
  os::TProcessOutcome Installer{os::TProcessOutcome::TState::Ended, 0, 0};
  // What the package installer's run does to the system (nothing unless a test says).
  std::function<void(FakeDriverSetup&)> InstallerEffect;
  // Devices that can no longer be read (gone, say) when they are read again.
  std::set<size_t> Unreadable;

  TEventLog Log;
  uint32_t LastTimeout = 0;

  kovra::TDriverInstallServices Bundle() { return {*this, *this, *this, *this, *this}; }

  // IDeviceInstallSetup
  std::unique_ptr<os::IDeviceSet> OpenPresent(const std::string& AClassGuid, uint32_t& AError) override {
    Log.push_back("list " + AClassGuid);
    if (!ListAvailable) {
      AError = 13;
      return nullptr;
    }
    return std::make_unique<TSet>(*this);
  }

  // IServiceControl
  uint32_t ChangeKernelService(const std::string& AName, const std::string& ADisplayName,
                               const std::string& AImagePath) override {
    Log.push_back("change service " + AName + " '" + ADisplayName + "' " + AImagePath);
    if (uint32_t e = Error("change")) return e;
    return ExistingServices.count(AName) ? 0 : os::SetupError::ServiceDoesNotExist;
  }
  uint32_t CreateKernelService(const std::string& AName, const std::string& ADisplayName,
                               const std::string& AImagePath) override {
    Log.push_back("create service " + AName + " '" + ADisplayName + "' " + AImagePath);
    if (uint32_t e = Error("create")) return e;
    if (!ExistingServices.insert(AName).second) return os::SetupError::ServiceExists;
    return 0;
  }
  uint32_t DeleteService(const std::string& AName) override {
    Log.push_back("delete service " + AName);
    if (uint32_t e = Error("delete service")) return e;
    return ExistingServices.erase(AName) ? 0 : os::SetupError::ServiceDoesNotExist;
  }
  uint32_t QueryService(const std::string& AName) override {
    if (uint32_t e = Error("query service")) return e;
    return ExistingServices.count(AName) ? 0 : os::SetupError::ServiceDoesNotExist;
  }

  // IInstallFiles
  std::string WindowsFolder() override { return Windows; }
  bool FileExists(const std::string& APath) override { return Files.count(APath) != 0; }
  uint32_t Copy(const std::string& ASource, const std::string& ATarget) override {
    Log.push_back("copy " + ASource + " -> " + ATarget);
    if (!Files.count(ASource)) return os::SetupError::FileNotFound;
    if (uint32_t e = Error("copy")) {
      Files.insert(ATarget);  // a copy that failed half-way leaves a part of the file behind
      return e;
    }
    Files.insert(ATarget);
    Contents[ATarget] = Contents[ASource];
    return 0;
  }
  uint32_t Replace(const std::string& ASource, const std::string& ATarget) override {
    Log.push_back("replace " + ATarget + " with " + ASource);
    if (uint32_t e = Error("replace")) return e;
    if (!Files.count(ASource)) return os::SetupError::FileNotFound;
    Files.erase(ASource);
    Files.insert(ATarget);
    Contents[ATarget] = Contents[ASource];
    Contents.erase(ASource);
    return 0;
  }
  uint32_t Remove(const std::string& APath) override {
    if (!Files.erase(APath)) return os::SetupError::FileNotFound;
    Log.push_back("delete " + APath);
    Contents.erase(APath);
    return 0;
  }
  std::map<std::string, std::string> Contents;  // what a file holds, for files that matter

  // IProcessRunner
  os::TProcessOutcome RunHidden(const std::string& AFile, const std::string& AParameters, const std::string& AFolder,
                                uint32_t ATimeoutMs) override {
    Log.push_back("run " + AFile + " '" + AParameters + "' in " + AFolder);
    LastTimeout = ATimeoutMs;
    if (InstallerEffect && Installer.State != os::TProcessOutcome::TState::NotStarted) InstallerEffect(*this);
    return Installer;
  }

  // ISystemKind
  bool Is64BitWindows() override { return Is64; }
  bool IsXpProfessionalX64() override { return IsXp64; }

 private:
  uint32_t Error(const std::string& AStep) const {
    auto it = Errors.find(AStep);
    return it == Errors.end() ? 0 : it->second;
  }

  class TSet : public os::IDeviceSet {
   public:
    // The list is what the devices were when it was made, as the system's is; changes go to
    // the system (the owner's Devices) and show when a device is read again.
    explicit TSet(FakeDriverSetup& AOwner) : FOwner(AOwner), FDevices(AOwner.Devices) {}
    ~TSet() override { FOwner.Log.push_back("close list"); }
    const std::vector<os::TSetupDevice>& Devices() const override { return FDevices; }
    uint32_t WriteFilters(size_t AIndex, os::TFilterList AList, const std::vector<std::string>& AFilters) override {
      std::string text;
      for (const auto& f : AFilters) text += (text.empty() ? "" : ",") + f;
      FOwner.Log.push_back(std::string(AList == os::TFilterList::Upper ? "upper" : "lower") + " filters " +
                           std::to_string(AIndex) + " = [" + text + "]");
      if (uint32_t e = FOwner.Error("filters")) return e;
      (AList == os::TFilterList::Upper ? FOwner.Devices[AIndex].UpperFilters : FOwner.Devices[AIndex].LowerFilters) =
          AFilters;
      return 0;
    }
    uint32_t Restart(size_t AIndex) override {
      FOwner.Log.push_back("restart " + std::to_string(AIndex));
      return FOwner.Error("restart");
    }
    std::optional<os::TSetupDevice> Reread(size_t AIndex) override {
      if (AIndex >= FOwner.Devices.size() || FOwner.Unreadable.count(AIndex)) return std::nullopt;
      return FOwner.Devices[AIndex];
    }

   private:
    FakeDriverSetup& FOwner;
    std::vector<os::TSetupDevice> FDevices;
  };
};

}  // namespace fakes
