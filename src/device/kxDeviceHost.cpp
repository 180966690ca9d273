/*
 * Gives the device components hidden windows and timers through the framework's widget set, and
 * builds their service bundle. AllocateHWnd creates a window whose sink passes only the
 * device-change message to the caller's procedure and leaves every other message to the widget
 * set's default handler. The host keeps each sink in a map keyed by its window handle, so a sink
 * lives as long as its window is allocated. DeviceServicesOf pairs the platform's three device
 * services with the single process-wide host and the given pump.
 */
#include "device/kxDeviceHost.h"

#include <stdexcept>

#include "platform/os/Debug.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetSet.h"

namespace kovra {

class TWidgetSetDeviceHost::TSink : public vcl::IWindowSink {
 public:
  explicit TSink(TWindowProc AProc) : FProc(std::move(AProc)) {}
  void WindowMessage(vcl::TMessage& AMessage) override {
    if (AMessage.Msg == os::DeviceChangeMessage) {
      FProc(AMessage.Msg, AMessage.WParam, AMessage.LParam);
      AMessage.Result = 1;  // grants whatever a broadcast asks
      return;
    }
    vcl::WidgetSet().DefaultHandler(Handle, AMessage);
  }
  vcl::THandle Handle = 0;

 private:
  TWindowProc FProc;
};

TWidgetSetDeviceHost::TWidgetSetDeviceHost() = default;

// Destroys every window still allocated; the sinks are released with the map after this body.
TWidgetSetDeviceHost::~TWidgetSetDeviceHost() {
  for (auto& [window, sink] : FWindows) vcl::WidgetSet().DestroyWnd(window);
}

uintptr_t TWidgetSetDeviceHost::AllocateHWnd(TWindowProc AOnMessage) {
  auto sink = std::make_unique<TSink>(std::move(AOnMessage));
  vcl::TWindowParams params;
  params.ClassName = "TkxHIDEventWindow";
  params.BorderStyle = vcl::TBorderStyle::None;
  params.SystemMenu = false;
  params.MinimizeBox = false;
  params.OwnedByApplication = false;
  const vcl::THandle window = vcl::WidgetSet().CreateWnd(params, sink.get());
  // A failed creation returns 0 and drops the sink, so the map holds only windows that were
  // created.
  if (!window) return 0;
  sink->Handle = window;
  FWindows[window] = std::move(sink);
  return window;
}

// Only windows this host made are destroyed; an unknown handle, or one already deallocated, is
// ignored.
void TWidgetSetDeviceHost::DeallocateHWnd(uintptr_t AWindow) {
  auto it = FWindows.find(AWindow);
  if (it == FWindows.end()) return;
  vcl::WidgetSet().DestroyWnd(AWindow);
  FWindows.erase(it);
}

void TWidgetSetDeviceHost::PostMessage(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  vcl::WidgetSet().Post(AWindow, AMsg, AWParam, ALParam);
}

uintptr_t TWidgetSetDeviceHost::StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) {
  return vcl::WidgetSet().StartTimer(AInterval, std::move(AOnTimer));
}

void TWidgetSetDeviceHost::StopTimer(uintptr_t ATimer) { vcl::WidgetSet().StopTimer(ATimer); }

// The program's error report, as for an exception in any other message handler; it writes the
// debug output too.
void TWidgetSetDeviceHost::HandleException(const std::string& AMessage) {
  vcl::Application.ShowException("device-change handler: " + AMessage);
}

IDeviceEventHost& DeviceEventHost() {
  static TWidgetSetDeviceHost host;
  return host;
}

// Throws before building anything when any of the three device services is missing, because the
// bundle is built by dereferencing all three pointers.
TDeviceServices DeviceServicesOf(const os::TPlatformServices& AServices, os::IMessagePump& APump) {
  if (!AServices.DeviceIo || !AServices.DeviceSetup || !AServices.DeviceNotifications)
    throw std::invalid_argument("the platform services lack a device service");
  return {*AServices.DeviceIo, *AServices.DeviceSetup, *AServices.DeviceNotifications, DeviceEventHost(), &APump};
}

}  // namespace kovra
