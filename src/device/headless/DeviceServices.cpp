// A build without the system has no devices: nothing opens, nothing is listed, nothing arrives.
#include <optional>
#include <string>
#include <vector>

#include "device/kxDeviceHost.h"
#include "platform/vcl/Forms.h"

namespace kovra {
namespace {

// Open gives back only the invalid handle, and Close and CancelPending do nothing. Control and
// OverlappedControl both answer with the same fixed code 6, never zero.
class TNoDeviceIo final : public os::IDeviceIo {
 public:
  os::TDeviceHandle Open(const std::string&, bool) override { return os::InvalidDeviceHandle; }
  void Close(os::TDeviceHandle) override {}
  uint32_t Control(os::TDeviceHandle, uint32_t, void*, uint32_t) override { return 6; }
  os::TOverlappedOutcome OverlappedControl(os::TDeviceHandle, uint32_t, void*, uint32_t, void*, uint32_t) override {
    return {false, 0, 6};
  }
  void CancelPending(os::TDeviceHandle) override {}
};

// Bind reports failure, and PresentDevices gives no list at all (nullopt rather than an empty
// vector), so no device can ever be enumerated.
class TNoDeviceSetup final : public os::IDeviceSetup {
 public:
  bool Bind() override { return false; }
  void Release() override {}
  std::string HidGuid() override { return {}; }
  std::optional<std::vector<os::TDeviceNodeInfo>> PresentDevices(const std::string&) override {
    return std::nullopt;
  }
};

class TNoDeviceNotifications final : public os::IDeviceNotifications {
 public:
  uintptr_t RegisterInterfaceClass(uintptr_t, const std::string&) override { return 0; }
  void Unregister(uintptr_t) override {}
};

}  // namespace

// The three stubs are function statics, so every call hands out the same objects. The event host
// and the application's pump are the same ones the framework build uses.
TDeviceServices PlatformDeviceServices() {
  static TNoDeviceIo io;
  static TNoDeviceSetup setup;
  static TNoDeviceNotifications notifications;
  return {io, setup, notifications, DeviceEventHost(), &vcl::ApplicationPump()};
}

}  // namespace kovra
