/*
 * Exercises the Win32 device services against real system objects. A missing device fails to open,
 * and an unknown control request on a named pipe returns the system's error code. An overlapped
 * pipe listen is either cancelled from another thread or completed by a client connecting. The
 * SetupAPI binding and device-interface notifications are checked as well. The last test runs the
 * device command's read loop over fakes but with the real platform pump, and checks that stopping
 * it keeps a low-level keyboard hook served while messages posted to the thread stay queued.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "device/kxDeviceHost.h"
#include "device/kxStdCmd.h"
#include "fakes/FakeDevice.h"
#include "platform/os/win32/Win32Device.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/win32/Win32Platform.h"

namespace {

constexpr uint32_t PipeListen = 0x00110008;  // FSCTL_PIPE_LISTEN: pends until a client connects

// The server end of a single-instance byte pipe, named per tag and per process. Server stays
// INVALID_HANDLE_VALUE if creation fails, which every test asserts against, and the destructor
// closes it.
struct TPipe {
  HANDLE Server = INVALID_HANDLE_VALUE;
  std::wstring Name;
  explicit TPipe(const wchar_t* ATag) {
    Name = L"\\\\.\\pipe\\kovra-device-" + std::wstring(ATag) + L"-" + std::to_wstring(GetCurrentProcessId());
    // The overlapped flag lets the listen request pend, so it can be cancelled or completed.
    Server = CreateNamedPipeW(Name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 64, 64, 0,
                              nullptr);
  }
  ~TPipe() {
    if (Server != INVALID_HANDLE_VALUE) CloseHandle(Server);
  }
  os::TDeviceHandle Handle() const { return reinterpret_cast<os::TDeviceHandle>(Server); }
};

TEST(Win32DeviceTest, MissingDeviceDoesNotOpenAndRequestsReportTheSystemsError) {
  auto& io = os::Win32DeviceIo();
  EXPECT_EQ(io.Open("\\\\.\\kovra-no-such-device", false), os::InvalidDeviceHandle);
  EXPECT_EQ(io.Open("\\\\.\\kovra-no-such-device", true), os::InvalidDeviceHandle);

  TPipe pipe(L"sync");
  ASSERT_NE(pipe.Server, INVALID_HANDLE_VALUE);
  // The name is built as TPipe builds it, narrowed.
  const os::TDeviceHandle client = io.Open("\\\\.\\pipe\\kovra-device-sync-" + std::to_string(GetCurrentProcessId()),
                                           false);
  ASSERT_NE(client, os::InvalidDeviceHandle);
  uint8_t buffer[8] = {};
  // Control returns the system's error code, nonzero when the request fails.
  EXPECT_NE(io.Control(client, 0x00222000, buffer, sizeof buffer), 0u);  // no such request on a pipe
  io.Close(client);
}

TEST(Win32DeviceTest, PendingRequestCompletesOrIsCancelledFromAnotherThread) {
  auto& io = os::Win32DeviceIo();
  {
    TPipe pipe(L"cancel");
    ASSERT_NE(pipe.Server, INVALID_HANDLE_VALUE);
    // std::launch::async runs the listen on another thread, where it blocks until a client
    // connects or the request is cancelled.
    auto pending = std::async(std::launch::async, [&] {
      return io.OverlappedControl(pipe.Handle(), PipeListen, nullptr, 0, nullptr, 0);
    });
    // The request may not be issued yet when the first cancel comes; cancel until it ends.
    while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) io.CancelPending(pipe.Handle());
    const auto outcome = pending.get();
    EXPECT_FALSE(outcome.Success);
    EXPECT_EQ(outcome.Error, os::DeviceError::OperationAborted);
  }
  {
    TPipe pipe(L"done");
    ASSERT_NE(pipe.Server, INVALID_HANDLE_VALUE);
    auto pending = std::async(std::launch::async, [&] {
      return io.OverlappedControl(pipe.Handle(), PipeListen, nullptr, 0, nullptr, 0);
    });
    // Gives the listen time to be issued; if the client still comes first, the
    // ERROR_PIPE_CONNECTED case below accepts it.
    Sleep(50);
    HANDLE client = CreateFileW(pipe.Name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    // The 5 second bound turns a listen that never ends into a failure instead of a hang.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto outcome = pending.get();
    // A client that came before the request makes it fail at once with "already connected".
    EXPECT_TRUE(outcome.Success || outcome.Error == ERROR_PIPE_CONNECTED) << outcome.Error;
    CloseHandle(client);
  }
}

TEST(Win32DeviceTest, SetupLibraryListsPresentDevicesOfAClass) {
  auto& setup = os::Win32DeviceSetup();
  ASSERT_TRUE(setup.Bind());
  EXPECT_EQ(setup.HidGuid(), os::HidInterfaceClassGuid);
  // A known class gives a list, even an empty one; a string that is not a GUID gives none.
  EXPECT_TRUE(setup.PresentDevices(os::HidSetupClassGuid).has_value());
  EXPECT_FALSE(setup.PresentDevices("not a guid").has_value());
  setup.Release();
  // After Release the binding is gone: no HidGuid, and no lists.
  EXPECT_EQ(setup.HidGuid(), "");
  EXPECT_FALSE(setup.PresentDevices(os::HidSetupClassGuid).has_value());
}

TEST(Win32DeviceTest, RegistersAWindowForInterfaceBroadcasts) {
  // A message-only window is enough to receive device broadcasts.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  auto& notifications = os::Win32DeviceNotifications();
  const uintptr_t registration =
      notifications.RegisterInterfaceClass(reinterpret_cast<uintptr_t>(window), os::HidInterfaceClassGuid);
  EXPECT_NE(registration, 0u);
  notifications.Unregister(registration);
  // A bad GUID string makes registration fail with 0.
  EXPECT_EQ(notifications.RegisterInterfaceClass(reinterpret_cast<uintptr_t>(window), "bad"), 0u);
  DestroyWindow(window);
}

std::atomic<bool> gStopping{false};
std::atomic<int> gHookCallsWhileStopping{0};

LRESULT CALLBACK CountF24WhileStopping(int ACode, WPARAM AWParam, LPARAM ALParam) {
  // Only F24 presses while the stop runs are counted, so other keyboard input does not change the
  // result.
  if (ACode == HC_ACTION && reinterpret_cast<const KBDLLHOOKSTRUCT*>(ALParam)->vkCode == VK_F24 && gStopping)
    ++gHookCallsWhileStopping;
  return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// The read loop is stopped on the thread that owns the low-level hooks. While a driver takes
// its time over the cancel, the stop waits through the platform's pump: keys typed meanwhile
// still reach the hook, and messages posted to the thread stay queued.
TEST(Win32DeviceTest, ReaderStopKeepsAnsweringLowLevelHooks) {
  fakes::FakeDeviceIo io;
  fakes::FakeDeviceSetup setup;
  fakes::FakeDeviceNotifications notifications;
  fakes::FakeDeviceEventHost host;
  io.AddDevice("\\\\.\\usbzqhm00001");  // the driver's default name: no config.ini in that folder
  // Real platform services and the application's pump, which StopMonitorDevice waits through.
  const kovra::TDeviceServices platform = kovra::DeviceServicesOf(vcl::Win32PlatformServices(), vcl::ApplicationPump());
  ASSERT_NE(platform.Pump, nullptr);
  kovra::TkxSTDCommand cmd(nullptr, {io, setup, notifications, host, platform.Pump}, "C:\\kovra-no-such-folder\\");
  const uint8_t init[1] = {1};
  cmd.SetDeviceInitData(init, 1, 1, 2, 8, 8);
  cmd.StartMonitorDevice();
  ASSERT_TRUE(cmd.Active());
  // A read must be outstanding, so the stop has a request to cancel.
  ASSERT_TRUE(io.WaitForReads(1));

  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, CountF24WhileStopping, GetModuleHandleW(nullptr), 0);
  ASSERT_NE(hook, nullptr);
  constexpr UINT PostedProbe = WM_APP + 7;
  // Posted to the thread itself; it must still be queued after the stop's wait.
  PostThreadMessageW(GetCurrentThreadId(), PostedProbe, 3, 0);
  gHookCallsWhileStopping = 0;
  // Holding cancels keeps the read from ending, so StopMonitorDevice stays in the pump's wait.
  io.HoldCancels(true);
  std::thread typist([&] {
    // Typing starts only once the stop has issued its cancel and is waiting.
    io.WaitForCancels(1);
    keybd_event(VK_F24, 0, 0, 0);
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0);
    // The driver lets the read go once the hook has seen both, or after the system's patience.
    for (int i = 0; i < 500 && gHookCallsWhileStopping < 2; ++i) Sleep(10);
    io.HoldCancels(false);
  });
  gStopping = true;
  // Returns only after the typist releases the held cancel.
  cmd.StopMonitorDevice();
  gStopping = false;
  typist.join();
  UnhookWindowsHookEx(hook);

  EXPECT_EQ(gHookCallsWhileStopping, 2);
  EXPECT_FALSE(cmd.Active());
  // The stop closed every device handle it had opened.
  EXPECT_EQ(io.OpenHandles(), 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, PostedProbe, PostedProbe, PM_REMOVE));
}

}  // namespace
