#pragma once
// What putting a kernel filter driver onto a device takes from the system: the present
// devices of a setup class with their filter lists, kernel services, the files of the system's
// driver folder, a hidden program run with a bounded wait, and what kind of Windows this is.
// Each failure comes back as the system's error code, 0 meaning success.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace os {

// System error codes the installer tells apart.
namespace SetupError {
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t ServiceDoesNotExist = 1060;
inline constexpr uint32_t ServiceMarkedForDelete = 1072;
inline constexpr uint32_t ServiceExists = 1073;
inline constexpr uint32_t CallNotImplemented = 120;
}  // namespace SetupError

// The configuration manager's status flag of a device node that has a problem.
inline constexpr uint32_t DeviceNodeHasProblem = 0x400;

struct TSetupDevice {
  std::vector<std::string> HardwareIds;
  std::vector<std::string> LowerFilters;
  std::vector<std::string> UpperFilters;
  // The device node's status flags; nullopt when they could not be read.
  std::optional<uint32_t> NodeStatus;
};

enum class TFilterList { Upper, Lower };

// The present devices of one setup class, held open while the object lives.
class IDeviceSet {
 public:
  virtual ~IDeviceSet() = default;
  virtual const std::vector<TSetupDevice>& Devices() const = 0;
  // Replaces the whole filter list of device AIndex; an empty list removes the property.
  virtual uint32_t WriteFilters(size_t AIndex, TFilterList AList, const std::vector<std::string>& AFilters) = 0;
  // Disables and enables the device again, so that its driver stack is built anew.
  virtual uint32_t Restart(size_t AIndex) = 0;
  // Device AIndex as the system holds it now (after another program changed it); nullopt when
  // it cannot be read.
  virtual std::optional<TSetupDevice> Reread(size_t AIndex) = 0;
};

class IDeviceInstallSetup {
 public:
  virtual ~IDeviceInstallSetup() = default;
  // The present devices of the setup class AClassGuid; nullptr, with AError set, when the
  // list cannot be had.
  virtual std::unique_ptr<IDeviceSet> OpenPresent(const std::string& AClassGuid, uint32_t& AError) = 0;
};

// Kernel driver services, demand start, normal error control.
class IServiceControl {
 public:
  virtual ~IServiceControl() = default;
  // Points an existing service at AImagePath; ServiceDoesNotExist when there is none.
  virtual uint32_t ChangeKernelService(const std::string& AName, const std::string& ADisplayName,
                                       const std::string& AImagePath) = 0;
  // ServiceExists when a service of that name is already there.
  virtual uint32_t CreateKernelService(const std::string& AName, const std::string& ADisplayName,
                                       const std::string& AImagePath) = 0;
  virtual uint32_t DeleteService(const std::string& AName) = 0;
  // 0 when a service of that name is registered; ServiceDoesNotExist when not.
  virtual uint32_t QueryService(const std::string& AName) = 0;
};

// Files as the system sees them: a 32-bit program on 64-bit Windows reaches the real system
// folder, not the folder the system shows 32-bit programs in its place.
class IInstallFiles {
 public:
  virtual ~IInstallFiles() = default;
  // Without a trailing delimiter; empty when it cannot be had.
  virtual std::string WindowsFolder() = 0;
  virtual bool FileExists(const std::string& APath) = 0;
  // Copies ASource to ATarget, overwriting a file there.
  virtual uint32_t Copy(const std::string& ASource, const std::string& ATarget) = 0;
  // Moves ASource over ATarget in one step: ATarget is either the old file or the new one.
  virtual uint32_t Replace(const std::string& ASource, const std::string& ATarget) = 0;
  virtual uint32_t Remove(const std::string& APath) = 0;
};

struct TProcessOutcome {
  enum class TState { NotStarted, TimedOut, Ended };
  TState State = TState::NotStarted;
  // Why it did not start.
  uint32_t Error = 0;
  uint32_t ExitCode = 0;
};

class IProcessRunner {
 public:
  virtual ~IProcessRunner() = default;
  // Starts AFile with the shell's "open" verb, AParameters and AFolder as its working folder,
  // hidden, environment variables expanded, and waits up to ATimeoutMs for it to end. A
  // program still running then is left to finish on its own.
  virtual TProcessOutcome RunHidden(const std::string& AFile, const std::string& AParameters,
                                    const std::string& AFolder, uint32_t ATimeoutMs) = 0;
};

class ISystemKind {
 public:
  virtual ~ISystemKind() = default;
  virtual bool Is64BitWindows() = 0;
  // Windows XP Professional x64 Edition, whose driver packages differ.
  virtual bool IsXpProfessionalX64() = 0;
};

}  // namespace os
