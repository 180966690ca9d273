/*
 * Tests for TkxHIDEvent, a component that opens a hidden window, registers that window for
 * device-interface notifications under a class GUID, and turns device-change messages into
 * arrival, removal and change events. Construction also posts one nodes-changed message and starts
 * a timer whose first tick fires a single arrival and then stops. The fixture drives everything
 * through FakeDeviceEventHost and FakeDeviceNotifications, counting each event and collecting
 * every sender. The final test runs the same component through the application message loop with a
 * headless widget set and checks that timers and windows are gone after destruction.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "device/kxHIDEvent.h"
#include "fakes/FakeDevice.h"

namespace {

using kovra::TkxHIDEvent;

// Every event handler that Wire installs adds to one of these counters and appends its sender, so
// a test can check both how often an event fired and which object fired it.
struct HIDEventTest : testing::Test {
  fakes::FakeDeviceEventHost Host;
  fakes::FakeDeviceNotifications Notifications;
  int Arrivals = 0, Removals = 0, Changes = 0;
  std::vector<vcl::TComponent*> Senders;

  void Wire(TkxHIDEvent& AEvent) {
    AEvent.OnDeviceArrival = [this](vcl::TComponent* S) { ++Arrivals; Senders.push_back(S); };
    AEvent.OnDeviceRemove = [this](vcl::TComponent* S) { ++Removals; Senders.push_back(S); };
    AEvent.OnDeviceChange = [this](vcl::TComponent* S) { ++Changes; Senders.push_back(S); };
  }
  // The header lives on this stack frame and its address goes out as the message's pointer
  // argument. That only works because the counters are read right after Send returns, so the
  // message must be handled during the call.
  void Broadcast(TkxHIDEvent& AEvent, uintptr_t ACode, uint32_t ADeviceType) {
    os::TDeviceBroadcastHeader header{32, ADeviceType, 0};
    Host.Send(AEvent.WindowHandle(), os::DeviceChangeMessage, ACode, reinterpret_cast<intptr_t>(&header));
  }
};

// This is the default construction. The component registers its window under the HID interface
// class GUID, queues one nodes-changed message, and arms the start timer.
TEST_F(HIDEventTest, RegistersItsWindowAndReportsOnceByItselfAfterStart) {
  vcl::TComponent owner;
  auto* event = owner.Own<TkxHIDEvent>(Host, Notifications);
  Wire(*event);
  ASSERT_EQ(Notifications.Registered.size(), 1u);
  EXPECT_EQ(Notifications.Registered[0].first, event->WindowHandle());
  EXPECT_EQ(Notifications.Registered[0].second, os::HidInterfaceClassGuid);
  EXPECT_EQ(event->UsbGuid(), os::HidInterfaceClassGuid);

  // The posted device-change message, handled once the queue runs.
  ASSERT_EQ(Host.Posted.size(), 1u);
  EXPECT_EQ(Host.Posted[0].WParam, os::DeviceEvent::NodesChanged);
  // DeliverPosted returns how many queued messages it handed to a window procedure. The one
  // nodes-changed message becomes one change event.
  EXPECT_EQ(Host.DeliverPosted(), 1);
  EXPECT_EQ(Changes, 1);

  // The start tick: one arrival without a broadcast, then the timer is gone.
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
  // A second firing at the same delay finds no timer, so the timer is killed on its first tick and
  // the arrival is never repeated.
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 0);
  EXPECT_EQ(Arrivals, 1);
  EXPECT_FALSE(event->StartTimerRunning());
  for (auto* sender : Senders) EXPECT_EQ(sender, event);
}

TEST_F(HIDEventTest, BroadcastsFireByCodeAndDeviceType) {
  // An explicit GUID string replaces the HID default and is passed to the registration exactly as
  // given.
  TkxHIDEvent event(nullptr, Host, Notifications, "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(Notifications.Registered[0].second, "{11111111-2222-3333-4444-555555555555}");
  Wire(event);
  struct TCase {
    uintptr_t Code;
    uint32_t Type;
    int Arrivals, Removals, Changes;
  } cases[] = {
      {os::DeviceEvent::Arrival, os::DeviceTypeInterface, 1, 0, 0},
      {os::DeviceEvent::RemoveComplete, os::DeviceTypeInterface, 0, 1, 0},
      {os::DeviceEvent::Arrival, 2, 0, 0, 0},         // a volume
      {os::DeviceEvent::RemoveComplete, 3, 0, 0, 0},  // a port
      {os::DeviceEvent::NodesChanged, 0, 0, 0, 1},
      {0x8001, os::DeviceTypeInterface, 0, 0, 0},     // query remove: not ours
      {0x8003, os::DeviceTypeInterface, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Code << " type " << c.Type);
    // The counters are reset for each case, so every row states what that broadcast alone fires.
    Arrivals = Removals = Changes = 0;
    Broadcast(event, c.Code, c.Type);
    EXPECT_EQ(Arrivals, c.Arrivals);
    EXPECT_EQ(Removals, c.Removals);
    EXPECT_EQ(Changes, c.Changes);
  }
  // An arrival without its header, and other messages, fire nothing.
  Arrivals = 0;
  // With a zero pointer argument there is no header to read the device type from, so even an
  // arrival code fires nothing. A message id other than the device-change one is ignored whatever
  // its code.
  Host.Send(event.WindowHandle(), os::DeviceChangeMessage, os::DeviceEvent::Arrival, 0);
  Host.Send(event.WindowHandle(), 0x0113, os::DeviceEvent::Arrival, 0);
  EXPECT_EQ(Arrivals, 0);
}

TEST_F(HIDEventTest, UnassignedEventsAndThrowingHandlersStayInside) {
  TkxHIDEvent event(nullptr, Host, Notifications);
  // No handler is assigned yet, so the broadcast and the queued change must pass without failing.
  Broadcast(event, os::DeviceEvent::Arrival, os::DeviceTypeInterface);  // nothing assigned
  Host.DeliverPosted();
  event.OnDeviceArrival = [](vcl::TComponent*) { throw std::runtime_error("handler failed"); };
  // The exception must not leave Send. The host records the handler's message, and exactly one
  // report is expected.
  EXPECT_NO_THROW(Broadcast(event, os::DeviceEvent::Arrival, os::DeviceTypeInterface));
  ASSERT_EQ(Host.Exceptions.size(), 1u);
  EXPECT_EQ(Host.Exceptions[0], "handler failed");
}

TEST_F(HIDEventTest, DestructionEndsNotificationsAndTheTimer) {
  uintptr_t window = 0;
  {
    Notifications.Refuse = true;  // a refused registration is not acted on
    TkxHIDEvent event(nullptr, Host, Notifications);
    Wire(event);
    window = event.WindowHandle();
    EXPECT_TRUE(Host.WindowExists(window));
  }
  // Leaving the scope destroys the window, stops the start timer and drops the still-queued change
  // message, so none of the handlers wired above ever runs.
  EXPECT_FALSE(Host.WindowExists(window));
  EXPECT_EQ(Host.RunningTimers(), 0);
  EXPECT_EQ(Host.DeliverPosted(), 0);  // the posted message dies with the window
  EXPECT_EQ(Changes + Arrivals, 0);
}

}  // namespace

#include "device/kxDeviceHost.h"
#include "platform/vcl/Forms.h"
#include "fakes/HeadlessPlatform.h"

namespace {

// The notifier on the application framework: the posted change and the start tick come
// through the message loop like every other message.
TEST(HIDEventOnFrameworkTest, PostedChangeAndStartTickArriveThroughTheLoop) {
  auto& ws = fakes::HeadlessWidgetSet();
  ws.Reset();
  // Here the component uses the framework-backed device host instead of the fixture's, so posted
  // messages and timers go through vcl::Application's loop.
  kovra::TWidgetSetDeviceHost host;
  fakes::FakeDeviceNotifications notifications;
  int arrivals = 0, changes = 0;
  {
    kovra::TkxHIDEvent event(nullptr, host, notifications);
    event.OnDeviceArrival = [&](vcl::TComponent*) { ++arrivals; };
    event.OnDeviceChange = [&](vcl::TComponent*) { ++changes; };
    ASSERT_NE(ws.Window(event.WindowHandle()), nullptr);
    EXPECT_FALSE(ws.Window(event.WindowHandle())->Visible);
    vcl::Application.ProcessMessages();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(arrivals, 0);
    // One millisecond short of the start delay, no arrival has fired. The next millisecond fires
    // it, and ten more delays show it does not repeat.
    ws.AdvanceTime(kovra::DeviceStartDelayMs - 1);
    vcl::Application.ProcessMessages();
    EXPECT_EQ(arrivals, 0);
    ws.AdvanceTime(1);
    vcl::Application.ProcessMessages();
    ws.AdvanceTime(10 * kovra::DeviceStartDelayMs);
    vcl::Application.ProcessMessages();
    EXPECT_EQ(arrivals, 1);  // once only

    os::TDeviceBroadcastHeader header{32, os::DeviceTypeInterface, 0};
    // ws.Send returns the window procedure's answer, which is 1 both for a handled arrival and,
    // below, when the handler throws.
    EXPECT_EQ(ws.Send(event.WindowHandle(), os::DeviceChangeMessage, os::DeviceEvent::Arrival,
                      reinterpret_cast<intptr_t>(&header)), 1);
    EXPECT_EQ(arrivals, 2);

    // A handler that raises is reported through the program's error report, and the window
    // procedure still answers.
    std::vector<std::string> reports;
    vcl::Application.OnException = [&](const std::string& AText) { reports.push_back(AText); };
    event.OnDeviceArrival = [](vcl::TComponent*) { throw std::runtime_error("no such device"); };
    EXPECT_EQ(ws.Send(event.WindowHandle(), os::DeviceChangeMessage, os::DeviceEvent::Arrival,
                      reinterpret_cast<intptr_t>(&header)), 1);
    // OnException is cleared before the captured reports vector goes out of scope, so later
    // messages cannot reach a dead lambda.
    vcl::Application.OnException = nullptr;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("no such device"), std::string::npos);
  }
  // Once the component is destroyed, the widget set holds no windows and no timers. Reset then
  // leaves the shared headless state empty for other tests.
  EXPECT_TRUE(ws.Windows().empty());
  EXPECT_EQ(ws.ActiveTimers(), 0u);
  ws.Reset();
}

}  // namespace
