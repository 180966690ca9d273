#pragma once
// Tells its owner when a device interface of one class arrives or goes away, and when the
// system's set of devices changes. A device that is already plugged in at start is reported
// like one plugged in later: the arrival event also fires once, 1.5 s after creation.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/Device.h"
#include "platform/vcl/Component.h"

namespace kovra {

using TDeviceNotifyEvent = std::function<void(vcl::TComponent* ASender)>;

// What the device components need of the windowing side: a hidden window whose messages come
// back through AOnMessage on the GUI thread, posting to it, and timers.
class IDeviceEventHost {
 public:
  using TWindowProc = std::function<void(uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam)>;
  virtual ~IDeviceEventHost() = default;
  virtual uintptr_t AllocateHWnd(TWindowProc AOnMessage) = 0;
  virtual void DeallocateHWnd(uintptr_t AWindow) = 0;
  virtual void PostMessage(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) = 0;
  // A repeating timer on the GUI thread; 0 when none could be made.
  virtual uintptr_t StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) = 0;
  virtual void StopTimer(uintptr_t ATimer) = 0;
  // Where an exception that a message handler let through is reported.
  virtual void HandleException(const std::string& AMessage) = 0;
};

// How long after creation the arrival event fires by itself.
inline constexpr uint32_t DeviceStartDelayMs = 1500;

class TkxHIDEvent : public vcl::TComponent {
 public:
  // AUsbGuid empty watches the HID device interface class.
  TkxHIDEvent(vcl::TComponent* AOwner, IDeviceEventHost& AHost, os::IDeviceNotifications& ANotifications,
              std::string AUsbGuid = "");
  ~TkxHIDEvent() override;

  std::string ClassName() const override { return "TkxHIDEvent"; }

  TDeviceNotifyEvent OnDeviceArrival;
  TDeviceNotifyEvent OnDeviceRemove;
  TDeviceNotifyEvent OnDeviceChange;

  uintptr_t WindowHandle() const { return FWindowHandle; }
  const std::string& UsbGuid() const { return FUsbGuid; }
  bool StartTimerRunning() const { return FTimerToStartMonitor != 0; }

  // The hidden window's procedure: device-change messages go to the handler, guarded so that
  // nothing a handler throws reaches the system's message dispatch.
  void WindowProc(uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam);

 protected:
  // AWParam is the event code; for arrival and removal ALParam points to the broadcast header.
  virtual void DeviceChanged(uintptr_t AWParam, intptr_t ALParam);

 private:
  void StartTimerTick();
  void Fire(const TDeviceNotifyEvent& AEvent);

  IDeviceEventHost& FHost;
  os::IDeviceNotifications& FNotifications;
  uintptr_t FWindowHandle = 0;
  uintptr_t FRegistration = 0;
  uintptr_t FTimerToStartMonitor = 0;
  std::string FUsbGuid;
};

}  // namespace kovra
