#include "device/kxHIDEvent.h"

#include <exception>

namespace kovra {

TkxHIDEvent::TkxHIDEvent(vcl::TComponent* AOwner, IDeviceEventHost& AHost, os::IDeviceNotifications& ANotifications,
                         std::string AUsbGuid)
    : vcl::TComponent(AOwner), FHost(AHost), FNotifications(ANotifications), FUsbGuid(std::move(AUsbGuid)) {
  FWindowHandle = FHost.AllocateHWnd(
      [this](uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) { WindowProc(AMsg, AWParam, ALParam); });
  if (FUsbGuid.empty()) FUsbGuid = os::HidInterfaceClassGuid;
  // A refused registration only means no arrival broadcasts; the start tick still comes.
  FRegistration = FNotifications.RegisterInterfaceClass(FWindowHandle, FUsbGuid);
  // One device-change event soon after creation, so the owner looks at the devices once.
  FHost.PostMessage(FWindowHandle, os::DeviceChangeMessage, os::DeviceEvent::NodesChanged,
                    static_cast<intptr_t>(0xFFFFFFFF));
  FTimerToStartMonitor = FHost.StartTimer(DeviceStartDelayMs, [this] { StartTimerTick(); });
}

TkxHIDEvent::~TkxHIDEvent() {
  if (FTimerToStartMonitor) FHost.StopTimer(FTimerToStartMonitor);
  FNotifications.Unregister(FRegistration);
  if (FWindowHandle) FHost.DeallocateHWnd(FWindowHandle);
}

void TkxHIDEvent::StartTimerTick() {
  if (FTimerToStartMonitor) {
    FHost.StopTimer(FTimerToStartMonitor);
    FTimerToStartMonitor = 0;
  }
  Fire(OnDeviceArrival);
}

void TkxHIDEvent::Fire(const TDeviceNotifyEvent& AEvent) {
  if (AEvent) AEvent(this);
}

void TkxHIDEvent::WindowProc(uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  if (AMsg != os::DeviceChangeMessage) return;  // the host hands everything else to the system
  try {
    DeviceChanged(AWParam, ALParam);
  } catch (const std::exception& e) {
    FHost.HandleException(e.what());
  } catch (...) {
    FHost.HandleException("unknown exception in a device-change handler");
  }
}

void TkxHIDEvent::DeviceChanged(uintptr_t AWParam, intptr_t ALParam) {
  switch (AWParam) {
    case os::DeviceEvent::NodesChanged:
      Fire(OnDeviceChange);
      break;
    case os::DeviceEvent::Arrival:
    case os::DeviceEvent::RemoveComplete: {
      // The registration filter already limits interface broadcasts to our class; other
      // device types (volumes, ports) reach every window and are not ours.
      const auto* header = reinterpret_cast<const os::TDeviceBroadcastHeader*>(ALParam);
      if (!header || header->DeviceType != os::DeviceTypeInterface) break;
      Fire(AWParam == os::DeviceEvent::Arrival ? OnDeviceArrival : OnDeviceRemove);
      break;
    }
    default:
      break;
  }
}

}  // namespace kovra
