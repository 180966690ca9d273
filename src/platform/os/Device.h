#pragma once
// Devices: device files with control requests, the setup service's list of present devices,
// and the registration for device-change broadcasts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os {

using TDeviceHandle = intptr_t;
inline constexpr TDeviceHandle InvalidDeviceHandle = -1;

// The system's error codes the device link tells apart.
namespace DeviceError {
inline constexpr uint32_t Success = 0;
inline constexpr uint32_t NotReady = 21;
inline constexpr uint32_t OperationAborted = 995;
inline constexpr uint32_t IoPending = 997;
inline constexpr uint32_t DeviceNotConnected = 1167;
}  // namespace DeviceError

// The device-change broadcast: the message, its event codes, and the header lParam points to.
inline constexpr uint32_t DeviceChangeMessage = 0x0219;
namespace DeviceEvent {
inline constexpr uintptr_t NodesChanged = 0x0007;
inline constexpr uintptr_t Arrival = 0x8000;
inline constexpr uintptr_t RemoveComplete = 0x8004;
}  // namespace DeviceEvent
inline constexpr uint32_t DeviceTypeInterface = 5;
struct TDeviceBroadcastHeader {
  uint32_t Size;
  uint32_t DeviceType;
  uint32_t Reserved;
};

// The HID device interface class and the HID device setup class.
inline constexpr const char* HidInterfaceClassGuid = "{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline constexpr const char* HidSetupClassGuid = "{745a17a0-74d3-11d0-b6fe-00a0c90f57da}";

struct TOverlappedOutcome {
  bool Success = false;
  uint32_t BytesTransferred = 0;
  uint32_t Error = DeviceError::Success;
};

class IDeviceIo {
 public:
  virtual ~IDeviceIo() = default;
  // Opens an existing device file for reading and writing, shared both ways, for overlapped
  // I/O when asked; InvalidDeviceHandle when it cannot be opened.
  virtual TDeviceHandle Open(const std::string& APath, bool AOverlapped) = 0;
  virtual void Close(TDeviceHandle AHandle) = 0;
  // One synchronous control request with ABuffer as input and output (ACount bytes each way).
  // Returns the error code the system left right after the call: 0 when it set none.
  virtual uint32_t Control(TDeviceHandle AHandle, uint32_t ACode, void* ABuffer, uint32_t ACount) = 0;
  // One control request on a handle opened for overlapped I/O. Blocks until it completes or
  // CancelPending is called for the handle from another thread (then Error is
  // OperationAborted). A request that fails at once reports the system's error code.
  virtual TOverlappedOutcome OverlappedControl(TDeviceHandle AHandle, uint32_t ACode, void* AIn, uint32_t AInSize,
                                               void* AOut, uint32_t AOutSize) = 0;
  // Cancels the requests pending on AHandle; callable from any thread.
  virtual void CancelPending(TDeviceHandle AHandle) = 0;
};

// Registry properties of one present device, each a list of strings.
struct TDeviceNodeInfo {
  std::vector<std::string> HardwareIds;
  std::vector<std::string> LowerFilters;
  std::vector<std::string> UpperFilters;
};

class IDeviceSetup {
 public:
  virtual ~IDeviceSetup() = default;
  // Binds the setup library and then the HID library; false when the setup library is missing.
  virtual bool Bind() = 0;
  virtual void Release() = 0;
  // The HID interface class as the HID library reports it; empty when that library is not bound.
  virtual std::string HidGuid() = 0;
  // The present devices of the setup class AClassGuid; nullopt when the list cannot be had.
  virtual std::optional<std::vector<TDeviceNodeInfo>> PresentDevices(const std::string& AClassGuid) = 0;
};

class IDeviceNotifications {
 public:
  virtual ~IDeviceNotifications() = default;
  // Asks the system to send AWindow broadcasts about the device interfaces of the class
  // AClassGuid ("{...}"). Returns the registration, 0 when the system refused.
  virtual uintptr_t RegisterInterfaceClass(uintptr_t AWindow, const std::string& AClassGuid) = 0;
  virtual void Unregister(uintptr_t ARegistration) = 0;
};

// A registry multi-string of at most ACount characters: zero-terminated strings up to the
// first empty one. A list that runs to the end of the buffer without its terminator ends there.
std::vector<std::string> SplitMultiString(const char16_t* AText, size_t ACount);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional) as the 16 bytes of a GUID in
// memory order; nullopt for anything else.
std::optional<std::vector<uint8_t>> ParseGuid(const std::string& AText);

}  // namespace os
