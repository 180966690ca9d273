#pragma once
// The device components' window side on the application framework, and their services taken
// from the program's platform services.
#include <cstdint>
#include <map>
#include <memory>

#include "device/kxHIDEvent.h"
#include "device/kxStdCmd.h"
#include "platform/os/Services.h"

namespace kovra {

// Hidden windows and timers through the framework's widget set.
class TWidgetSetDeviceHost : public IDeviceEventHost {
 public:
  TWidgetSetDeviceHost();
  ~TWidgetSetDeviceHost() override;
  uintptr_t AllocateHWnd(TWindowProc AOnMessage) override;
  void DeallocateHWnd(uintptr_t AWindow) override;
  void PostMessage(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) override;
  uintptr_t StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) override;
  void StopTimer(uintptr_t ATimer) override;
  void HandleException(const std::string& AMessage) override;

 private:
  class TSink;
  std::map<uintptr_t, std::unique_ptr<TSink>> FWindows;
};

// The process's host on the framework.
IDeviceEventHost& DeviceEventHost();
// The device services of the program's platform services (its composition root), with the
// process's host; waits go through APump (the application's). AServices must name all three
// device services.
TDeviceServices DeviceServicesOf(const os::TPlatformServices& AServices, os::IMessagePump& APump);

}  // namespace kovra
