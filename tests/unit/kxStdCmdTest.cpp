#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "device/kxStdCmd.h"
#include "fakes/FakeDevice.h"
#include "platform/os/Files.h"

namespace {

using kovra::TkxSTDCommand;

const std::string DefaultPath = "\\\\.\\usbzqhm00001";

// The GUI thread as the system sees it: other threads send it calls (a low-level hook call is
// one) and wait for the answer, which comes only while the thread pumps. Wait answers sent
// calls while the time passes, in real time, or at once on a clock of its own (AInstant).
// ProcessMessages would dispatch posted messages, which a wait on this thread must not do.
class TSentCallPump : public os::IMessagePump {
 public:
  explicit TSentCallPump(bool AInstant = false) : FInstant(AInstant) {}

  void ProcessMessages() override { ++Dispatches; }
  void Wait(uint32_t AMilliseconds) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      while (!FCalls.empty()) {
        auto call = FCalls.front();
        FCalls.pop_front();
        call->Running = true;
        lock.unlock();
        call->Run();
        lock.lock();
        call->Running = false;
        call->Done = true;
        FChanged.notify_all();
      }
      if (FInstant || !FChanged.wait_until(lock, deadline, [&] { return !FCalls.empty(); })) return;
    }
  }

  // From another thread: runs ARun on the pumping thread and waits for it. False when it was
  // not answered within ATimeout; it is then withdrawn, as the system gives up on a hook.
  bool Send(std::function<void()> ARun, std::chrono::milliseconds ATimeout) {
    auto call = std::make_shared<TCall>();
    call->Run = std::move(ARun);
    std::unique_lock<std::mutex> lock(FLock);
    FCalls.push_back(call);
    FChanged.notify_all();
    if (FChanged.wait_for(lock, ATimeout, [&] { return call->Done; })) return true;
    FChanged.wait(lock, [&] { return !call->Running; });
    std::erase(FCalls, call);
    return false;
  }

  std::atomic<int> Dispatches{0};

 private:
  struct TCall {
    std::function<void()> Run;
    bool Running = false;
    bool Done = false;
  };
  const bool FInstant;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::shared_ptr<TCall>> FCalls;
};

class StdCmdTest : public testing::Test {
 protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("kovra-stdcmd-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  void WriteConfig(const std::string& AText) {
    const std::string path = (FDir / "config.ini").string();
    ASSERT_TRUE(os::WriteWholeFile(path, AText.data(), AText.size()));
  }
  std::unique_ptr<TkxSTDCommand> Make(os::IMessagePump* APump = nullptr) {
    return std::make_unique<TkxSTDCommand>(nullptr, kovra::TDeviceServices{Io, Setup, Notifications, Host, APump},
                                           FDir.string() + "/");
  }
  // Past the start-up ticks: the notifier's own arrival, then the command's start timer.
  std::unique_ptr<TkxSTDCommand> MakeStarted(os::IMessagePump* APump = nullptr) {
    auto cmd = Make(APump);
    EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
    EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
    EXPECT_EQ(Host.RunningTimers(), 0);
    return cmd;
  }
  void Broadcast(TkxSTDCommand& ACmd, uintptr_t ACode) {
    os::TDeviceBroadcastHeader header{32, os::DeviceTypeInterface, 0};
    Host.Send(ACmd.HIDEvent()->WindowHandle(), os::DeviceChangeMessage, ACode, reinterpret_cast<intptr_t>(&header));
  }
  static os::TDeviceNodeInfo Node(std::vector<std::string> AIds) { return {std::move(AIds), {}, {}}; }

  std::filesystem::path FDir;
  fakes::FakeDeviceIo Io;
  fakes::FakeDeviceSetup Setup;
  fakes::FakeDeviceNotifications Notifications;
  fakes::FakeDeviceEventHost Host;
};

TEST_F(StdCmdTest, MissingConfigGivesDefaultsAndNoSupportedDevice) {
  Setup.Devices = {Node({"HID\\VID_0000&PID_0001"})};
  auto cmd = Make();
  const auto& info = cmd->DriverInfo();
  EXPECT_EQ(info.InfFileName, "usbzqhm00001.inf");
  EXPECT_EQ(info.FileName, "usbzqhm00001.sys");
  EXPECT_EQ(info.ServiceName, "usbzqhm00001");
  EXPECT_EQ(info.ServiceNamex86, "usbzqhm00001");
  EXPECT_EQ(info.ServiceNamex64, "usbzqhm00001");
  EXPECT_EQ(info.DeviceName, "usbzqhm00001");
  EXPECT_EQ(info.WHQL, 0);
  EXPECT_EQ(info.X32WHQL, 0);
  EXPECT_EQ(info.UpperFilter, 0);
  EXPECT_EQ(cmd->DevicePath(), DefaultPath);
  EXPECT_TRUE(cmd->GetHIDDeviceList().empty());
  EXPECT_TRUE(cmd->GetUSBDeviceList().empty());
  EXPECT_FALSE(cmd->IsHIDDeviceExist());
  EXPECT_EQ(cmd->HidGuid(), Setup.HidLibraryGuid);
  EXPECT_EQ(cmd->UsbGuid(), os::HidSetupClassGuid);
}

TEST_F(StdCmdTest, ReadsTheDeviceSectionAndIdListsUpToTheFirstGap) {
  std::string text =
      "[device]\nINFFILENAME=drv.inf\nFileName=drv.sys\nServiceName=svc\nDeviceName=ctl\n"
      "WHQL=1\nX32WHQL=junk\nUpperFilter=1\n"
      "[devicelist]\nid1=HID\\VID_AAAA&PID_0001\nid3=HID\\VID_AAAA&PID_0003\n"
      "[USBDEVICELIST]\n";
  for (int i = 1; i <= 105; ++i) text += "ID" + std::to_string(i) + "=USB\\VID_BBBB&PID_" + std::to_string(i) + "\n";
  WriteConfig(text);
  auto cmd = Make();
  const auto& info = cmd->DriverInfo();
  EXPECT_EQ(info.InfFileName, "drv.inf");
  EXPECT_EQ(info.FileName, "drv.sys");
  EXPECT_EQ(info.ServiceName, "svc");
  EXPECT_EQ(info.ServiceNamex64, "usbzqhm00001");
  EXPECT_EQ(info.WHQL, 1);
  EXPECT_EQ(info.X32WHQL, 0);
  EXPECT_EQ(info.UpperFilter, 1);
  EXPECT_EQ(cmd->DevicePath(), "\\\\.\\ctl");
  EXPECT_EQ(cmd->GetHIDDeviceList(), (std::vector<std::string>{"HID\\VID_AAAA&PID_0001"}));
  ASSERT_EQ(cmd->GetUSBDeviceList().size(), 101u);
  EXPECT_EQ(cmd->GetUSBDeviceList().back(), "USB\\VID_BBBB&PID_101");
}

TEST_F(StdCmdTest, HardwareIdsMatchWholeIdsInAnyCase) {
  WriteConfig(
      "[devicelist]\nid1=HID\\VID_CCCC&PID_0002\nid2=hid\\vid_aaaa&pid_0001\n"
      "[usbdevicelist]\nid1=USB\\VID_AAAA&PID_0001\n");
  Setup.Devices = {Node({"HID\\VID_9999&PID_0009", "HID_DEVICE"}), Node({"HID\\VID_AAAA&PID_0001&REV_0100"}),
                   Node({"HID\\VID_AAAA&PID_0001", "HID_DEVICE_SYSTEM_MOUSE"})};
  auto cmd = Make();
  EXPECT_TRUE(cmd->HardwareIdsInConfigHidList({"x", "HID\\VID_AAAA&PID_0001"}));
  // The configured list is sorted from then on.
  EXPECT_EQ(cmd->GetHIDDeviceList(),
            (std::vector<std::string>{"hid\\vid_aaaa&pid_0001", "HID\\VID_CCCC&PID_0002"}));
  EXPECT_FALSE(cmd->HardwareIdsInConfigHidList({}));
  EXPECT_FALSE(cmd->HardwareIdsInConfigHidList({"HID\\VID_AAAA"}));
  EXPECT_TRUE(cmd->HardwareIdsInConfigUsbList({"usb\\vid_aaaa&pid_0001"}));
  EXPECT_FALSE(cmd->HardwareIdsInConfigUsbList({"HID\\VID_AAAA&PID_0001"}));

  EXPECT_TRUE(cmd->IsHIDDeviceExist());
  EXPECT_EQ(Setup.AskedClasses.back(), os::HidSetupClassGuid);
  EXPECT_TRUE(cmd->ISHIDDeviceExist("hid\\vid_9999&pid_0009"));
  EXPECT_FALSE(cmd->ISHIDDeviceExist("HID\\VID_9999"));         // a part of an ID is no match
  EXPECT_FALSE(cmd->ISHIDDeviceExist("HID\\VID_9999&PID_0009&REV"));
  EXPECT_FALSE(cmd->ISHIDDeviceExist(""));

  Setup.Devices = {Node({"HID\\VID_AAAA&PID_0001&REV_0100"})};
  EXPECT_FALSE(cmd->IsHIDDeviceExist());
  Setup.Devices = {Node({"HID\\VID_AAAA&PID_0001"})};
  Setup.FailList = true;  // the device set cannot be had
  EXPECT_FALSE(cmd->IsHIDDeviceExist());
  EXPECT_FALSE(cmd->ISHIDDeviceExist("HID\\VID_AAAA&PID_0001"));
}

TEST_F(StdCmdTest, WithoutTheSetupLibraryEnumerationAnswersFalse) {
  WriteConfig("[devicelist]\nid1=HID\\VID_AAAA&PID_0001\n");
  Setup.Devices = {Node({"HID\\VID_AAAA&PID_0001"})};
  for (bool setup : {false, true}) {
    Setup.SetupPresent = setup;
    Setup.HidPresent = false;
    auto cmd = Make();
    EXPECT_EQ(cmd->HidGuid(), os::HidInterfaceClassGuid);
    EXPECT_EQ(cmd->IsHIDDeviceExist(), setup);
    cmd.reset();
    EXPECT_EQ(Setup.ReleaseCount, setup ? 1 : 0);
    Setup.ReleaseCount = 0;
  }
}

TEST_F(StdCmdTest, ControlRequestsOpenAndCloseTheDeviceEachTime) {
  auto cmd = Make();
  uint8_t block[4] = {1, 2, 3, 4};
  EXPECT_FALSE(cmd->IsDeviceExist());
  EXPECT_EQ(cmd->DeviceRW(block, 4, 0x222000), kovra::DeviceNotOpened);
  EXPECT_TRUE(Io.Controls().empty());

  Io.AddDevice(DefaultPath);
  Io.SetControlAnswer(0, {9, 8});
  EXPECT_TRUE(cmd->IsDeviceExist());
  EXPECT_EQ(cmd->DeviceRW(block, 4, 0x222000), 0u);
  EXPECT_EQ(block[0], 9);  // the buffer is the answer too
  EXPECT_EQ(block[2], 3);
  Io.SetControlAnswer(31);
  EXPECT_EQ(cmd->DeviceRW(block, 4, 0x222004), 31u);
  EXPECT_EQ(cmd->DeviceRW(block, -1, 0x222004), kovra::DeviceBadParameter);
  EXPECT_EQ(cmd->DeviceRW(nullptr, 4, 0x222004), kovra::DeviceBadParameter);
  EXPECT_EQ(cmd->DeviceRW(nullptr, 0, 0x222008), 31u);  // an empty request is still a request

  const auto controls = Io.Controls();
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].Code, 0x222000u);
  EXPECT_EQ(controls[0].Data, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(controls[1].Code, 0x222004u);
  for (const auto& open : Io.Opens()) {
    EXPECT_EQ(open.Path, DefaultPath);
    EXPECT_FALSE(open.Overlapped);
  }
  EXPECT_EQ(Io.OpenHandles(), 0);
}

struct TReceived {
  std::mutex Lock;
  std::vector<std::vector<uint8_t>> Blocks;
  size_t Count() {
    std::lock_guard<std::mutex> lock(Lock);
    return Blocks.size();
  }
  bool WaitFor(size_t ACount) {
    for (int i = 0; i < 500 && Count() < ACount; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Count() >= ACount;
  }
};

TEST_F(StdCmdTest, ReadLoopNeedsAnInitialRequest) {
  Io.AddDevice(DefaultPath);
  auto cmd = Make();
  cmd->StartMonitorDevice();
  cmd->StopMonitorDevice();
  // The start ticks of the monitor: the notifier's arrival, then the command's own timer.
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
  EXPECT_TRUE(cmd->StartTimerRunning());
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
  EXPECT_FALSE(cmd->StartTimerRunning());
  EXPECT_TRUE(Io.Opens().empty());
  EXPECT_FALSE(cmd->Active());

  const uint8_t init[3] = {7, 7, 7};
  cmd->SetDeviceInitData(init, 0, 1, 2, 8, 8);  // size 0 stores nothing
  cmd->StartMonitorDevice();
  EXPECT_TRUE(Io.Opens().empty());
}

TEST_F(StdCmdTest, ReadLoopDeliversEveryBlockInOrderWithOneReadInFlight) {
  Io.AddDevice(DefaultPath);
  auto cmd = MakeStarted();
  TReceived received;
  std::atomic<bool> onGuiThread{false};
  const auto gui = std::this_thread::get_id();
  cmd->OnDataReceived = [&](const void* ABuffer, uint32_t ASize) {
    if (std::this_thread::get_id() == gui) onGuiThread = true;
    const auto* bytes = static_cast<const uint8_t*>(ABuffer);
    std::lock_guard<std::mutex> lock(received.Lock);
    received.Blocks.emplace_back(bytes, bytes + ASize);
  };
  const uint8_t init[3] = {7, 8, 9};
  const uint8_t other[2] = {1, 1};
  cmd->SetDeviceInitData(init, 3, 0x2220A0, 0x2220B0, -5, 99999);
  cmd->SetDeviceInitData(other, 0, 0, 0, 0, 0);  // keeps the stored request
  cmd->StartMonitorDevice();
  ASSERT_TRUE(cmd->Active());
  ASSERT_EQ(Io.Controls().size(), 1u);
  EXPECT_EQ(Io.Controls()[0].Code, 0x2220A0u);
  EXPECT_EQ(Io.Controls()[0].Data, (std::vector<uint8_t>{7, 8, 9}));

  for (uint8_t i = 1; i <= 6; ++i) Io.FeedRead(std::vector<uint8_t>(i, i));
  Io.FeedRead({});  // an empty block is not delivered
  Io.FeedRead({42});
  ASSERT_TRUE(received.WaitFor(7));
  ASSERT_TRUE(Io.WaitForReads(9));
  {
    std::lock_guard<std::mutex> lock(received.Lock);
    for (uint8_t i = 1; i <= 6; ++i) EXPECT_EQ(received.Blocks[i - 1], std::vector<uint8_t>(i, i));
    EXPECT_EQ(received.Blocks[6], std::vector<uint8_t>{42});
  }
  EXPECT_EQ(Io.MaxReadsInFlight(), 1);
  EXPECT_FALSE(onGuiThread);
  const auto reads = Io.ReadRequests();
  EXPECT_EQ(reads[0].Code, 0x2220B0u);
  EXPECT_EQ(reads[0].InSize, 0u);                 // negative length held at 0
  EXPECT_EQ(reads[0].OutSize, kovra::ReaderBufferSize);  // and a long one at the buffer

  // New read parameters reach the running loop with the request after the pending one.
  const uint8_t again[1] = {1};
  cmd->SetDeviceInitData(again, 1, 0x2220A0, 0x2220C0, 4, 6);
  Io.FeedRead({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(received.WaitFor(8));
  ASSERT_TRUE(Io.WaitForReads(10));
  EXPECT_EQ(Io.ReadRequests()[8].Code, 0x2220B0u);
  EXPECT_EQ(Io.ReadRequests()[9].Code, 0x2220C0u);
  EXPECT_EQ(Io.ReadRequests()[9].InSize, 4u);
  EXPECT_EQ(Io.ReadRequests()[9].OutSize, 6u);
  cmd->SetReadIOCode(0x2220D0);
  Io.FeedRead({9});
  ASSERT_TRUE(Io.WaitForReads(11));
  EXPECT_EQ(Io.ReadRequests()[10].Code, 0x2220D0u);
  EXPECT_EQ(cmd->ReadIOCode(), 0x2220D0u);

  cmd->StopMonitorDevice();  // a read is pending: the stop cancels it
  EXPECT_FALSE(cmd->Active());
  EXPECT_EQ(Io.OpenHandles(), 0);
  Io.FeedRead({5});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(received.Count(), 9u);  // nothing reads after the stop
}

// The stop runs on the GUI thread, which also answers the low-level hooks: while a driver takes
// its time over the cancel, a hook call sent to the thread must be answered, or the system
// drops the hook. Posted messages stay queued.
TEST_F(StdCmdTest, StopAnswersHookCallsWhileTheDriverCompletesTheCancel) {
  Io.AddDevice(DefaultPath);
  TSentCallPump pump;
  auto cmd = MakeStarted(&pump);
  const uint8_t init[1] = {1};
  cmd->SetDeviceInitData(init, 1, 1, 2, 8, 8);
  cmd->StartMonitorDevice();
  ASSERT_TRUE(Io.WaitForReads(1));
  Io.HoldCancels(true);

  const auto gui = std::this_thread::get_id();
  std::atomic<bool> answered{false};
  std::atomic<bool> onGuiThread{false};
  std::thread system([&] {
    Io.WaitForCancels(1);
    // The driver lets the read go only once the hook call has had its answer.
    answered = pump.Send([&] { onGuiThread = std::this_thread::get_id() == gui; }, std::chrono::seconds(5));
    Io.HoldCancels(false);
  });
  cmd->StopMonitorDevice();
  system.join();

  EXPECT_TRUE(answered);
  EXPECT_TRUE(onGuiThread);
  EXPECT_EQ(pump.Dispatches, 0);
  EXPECT_FALSE(cmd->Active());
  EXPECT_EQ(Io.OpenHandles(), 0);
  EXPECT_EQ(Io.ReadsIssued(), 1);
}

// A driver that never completes the cancel: destruction still returns, and the reader it held
// ends without a delivery or another request once the driver lets it go.
TEST_F(StdCmdTest, ReaderTheDriverKeepsIsLeftBehindAndDeliversNothing) {
  Io.AddDevice(DefaultPath);
  TSentCallPump pump(true);
  auto cmd = MakeStarted(&pump);
  auto delivered = std::make_shared<std::atomic<int>>(0);
  cmd->OnDataReceived = [delivered](const void*, uint32_t) { ++*delivered; };
  const uint8_t init[1] = {1};
  cmd->SetDeviceInitData(init, 1, 1, 2, 8, 8);
  cmd->StartMonitorDevice();
  ASSERT_TRUE(Io.WaitForReads(1));
  Io.HoldCancels(true);

  // Without the bound the destruction would wait for ever; the watchdog turns that into a
  // failure instead of a hung run.
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool watchdogFired = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> guard(lock);
    if (finished.wait_for(guard, std::chrono::seconds(20), [&] { return done; })) return;
    watchdogFired = true;
    Io.HoldCancels(false);
  });
  cmd.reset();
  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  finished.notify_all();
  watchdog.join();
  EXPECT_FALSE(watchdogFired);
  EXPECT_EQ(Io.OpenHandles(), 0);

  Io.FeedRead({1, 2, 3});
  // The loop, and the handler with it, goes when the last reader has left.
  for (int i = 0; i < 500 && delivered.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(delivered.use_count(), 1);
  EXPECT_EQ(*delivered, 0);
  EXPECT_EQ(Io.ReadsIssued(), 1);
}

TEST_F(StdCmdTest, RemovalStopsTheLoopAndTheNextTickRestartsIt) {
  Io.AddDevice(DefaultPath);
  auto cmd = MakeStarted();
  int arrivals = 0, removals = 0;
  cmd->OnDeviceArrialEvent = [&](vcl::TComponent* S) { ++arrivals; EXPECT_EQ(S, cmd->HIDEvent()); };
  cmd->OnDeviceRemovalEvent = [&](vcl::TComponent* S) { ++removals; EXPECT_EQ(S, cmd->HIDEvent()); };
  TReceived received;
  cmd->OnDataReceived = [&](const void*, uint32_t ASize) {
    std::lock_guard<std::mutex> lock(received.Lock);
    received.Blocks.emplace_back(ASize, 0);
  };
  const uint8_t init[1] = {1};
  cmd->SetDeviceInitData(init, 1, 1, 2, 8, 8);
  cmd->StartMonitorDevice();
  Io.FeedRead({1});
  ASSERT_TRUE(received.WaitFor(1));
  ASSERT_TRUE(Io.WaitForReads(2));  // the second reader's request is pending

  Io.RemoveDevice(DefaultPath);
  Broadcast(*cmd, os::DeviceEvent::RemoveComplete);
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(cmd->Active());
  EXPECT_EQ(Io.OpenHandles(), 0);

  // The tick finds the device gone: the loop stays off.
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
  EXPECT_FALSE(cmd->Active());

  Io.AddDevice(DefaultPath);
  Broadcast(*cmd, os::DeviceEvent::Arrival);
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(cmd->Active());  // not before the tick
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
  EXPECT_TRUE(cmd->Active());
  Io.FeedRead({2, 2});
  ASSERT_TRUE(received.WaitFor(2));
}

TEST_F(StdCmdTest, FailedReadEndsTheLoopAndArrivalStartsItAgain) {
  Io.AddDevice(DefaultPath);
  auto cmd = MakeStarted();
  int arrivals = 0;
  cmd->OnDeviceArrialEvent = [&](vcl::TComponent*) { ++arrivals; };
  TReceived received;
  cmd->OnDataReceived = [&](const void*, uint32_t ASize) {
    std::lock_guard<std::mutex> lock(received.Lock);
    received.Blocks.emplace_back(ASize, 0);
  };
  const uint8_t init[1] = {1};
  cmd->SetDeviceInitData(init, 1, 1, 2, 8, 8);
  cmd->StartMonitorDevice();
  Io.FeedRead({}, os::DeviceError::DeviceNotConnected);
  ASSERT_TRUE(Io.WaitForReads(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Io.ReadsIssued(), 1);  // no read follows a failed one

  Broadcast(*cmd, os::DeviceEvent::Arrival);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(Host.FireTimers(kovra::DeviceStartDelayMs), 1);
  ASSERT_TRUE(cmd->Active());
  Io.FeedRead({3, 3});
  ASSERT_TRUE(received.WaitFor(1));
  EXPECT_EQ(Io.Controls().size(), 2u);  // the initial request went out again
  cmd.reset();                          // destruction with a read pending neither hangs nor leaks
  EXPECT_EQ(Io.OpenHandles(), 0);
}

}  // namespace

namespace {

TEST_F(StdCmdTest, ShippedConfigNamesTheDriverAndSupportedDevices) {
  const auto shipped = os::ReadWholeFile(std::string(KOVRA_TEST_DATA_DIR) + "/config.ini.in");
  ASSERT_TRUE(shipped);
  WriteConfig(std::string(shipped->begin(), shipped->end()));
  auto cmd = Make();
  EXPECT_EQ(cmd->DriverInfo().DeviceName, "usbzqhm00001");
  EXPECT_EQ(cmd->DriverInfo().InfFileName, "usbzqhm00001.inf");
  EXPECT_FALSE(cmd->GetHIDDeviceList().empty());
  EXPECT_FALSE(cmd->GetUSBDeviceList().empty());
  for (const auto& id : cmd->GetHIDDeviceList()) EXPECT_EQ(id.rfind("HID\\", 0), 0u) << id;
  for (const auto& id : cmd->GetUSBDeviceList()) EXPECT_EQ(id.rfind("USB\\", 0), 0u) << id;
  Setup.Devices = {Node({cmd->GetHIDDeviceList().front()})};
  EXPECT_TRUE(cmd->IsHIDDeviceExist());
}

}  // namespace
