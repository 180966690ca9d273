#pragma once
// Fakes of the device interfaces: a device file whose control requests are answered from a
// script (overlapped requests block until the test feeds data, fails them or cancels), a list
// of present devices, the notification registrar, and a window host whose posted messages and
// timers the test delivers by hand.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/kxHIDEvent.h"
#include "platform/os/Device.h"

namespace fakes {

class FakeDeviceIo : public os::IDeviceIo {
 public:
  os::TDeviceHandle Open(const std::string& APath, bool AOverlapped) override;
  void Close(os::TDeviceHandle AHandle) override;
  uint32_t Control(os::TDeviceHandle AHandle, uint32_t ACode, void* ABuffer, uint32_t ACount) override;
  os::TOverlappedOutcome OverlappedControl(os::TDeviceHandle AHandle, uint32_t ACode, void* AIn, uint32_t AInSize,
                                           void* AOut, uint32_t AOutSize) override;
  void CancelPending(os::TDeviceHandle AHandle) override;

  struct TControl {
    os::TDeviceHandle Handle;
    uint32_t Code;
    std::vector<uint8_t> Data;
  };
  struct TOpen {
    std::string Path;
    bool Overlapped;
  };

  // Test side. Paths that open; everything else fails.
  void AddDevice(const std::string& APath);
  void RemoveDevice(const std::string& APath);
  // The answer of every synchronous request, and what it writes back into the buffer.
  void SetControlAnswer(uint32_t AError, std::vector<uint8_t> AReply = {});
  // Completes the next overlapped request with this block (or with AError when not 0).
  void FeedRead(std::vector<uint8_t> AData, uint32_t AError = 0);
  // Blocks until ACount overlapped requests have been issued in total; false after 5 s.
  bool WaitForReads(int ACount);
  // A driver slow to complete cancelled requests: while held, a cancel or a close leaves the
  // pending requests pending (a feed still completes them); releasing aborts them.
  void HoldCancels(bool AHold);
  // Blocks until CancelPending has been called ACount times in total; false after 5 s.
  bool WaitForCancels(int ACount);
  std::vector<TOpen> Opens() const;
  std::vector<TControl> Controls() const;
  int OpenHandles() const;
  int ReadsIssued() const;
  int MaxReadsInFlight() const;
  struct TReadRequest {
    uint32_t Code;
    uint32_t InSize;
    uint32_t OutSize;
  };
  std::vector<TReadRequest> ReadRequests() const;

 private:
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::set<std::string> FDevices;
  std::set<os::TDeviceHandle> FOpen;
  os::TDeviceHandle FNext = 100;
  std::vector<TOpen> FOpens;
  std::vector<TControl> FControls;
  uint32_t FControlError = 0;
  std::vector<uint8_t> FControlReply;
  struct TFeed {
    std::vector<uint8_t> Data;
    uint32_t Error;
  };
  std::deque<TFeed> FFeeds;
  std::map<os::TDeviceHandle, int> FCancels;  // cancel generation per handle
  bool FHoldCancels = false;
  int FCancelCalls = 0;
  std::vector<TReadRequest> FReads;
  int FInFlight = 0;
  int FMaxInFlight = 0;
};

class FakeDeviceSetup : public os::IDeviceSetup {
 public:
  bool Bind() override {
    ++BindCount;
    Bound = SetupPresent;
    return Bound;
  }
  void Release() override {
    ++ReleaseCount;
    Bound = false;
  }
  std::string HidGuid() override { return Bound && HidPresent ? HidLibraryGuid : std::string(); }
  std::optional<std::vector<os::TDeviceNodeInfo>> PresentDevices(const std::string& AClassGuid) override {
    AskedClasses.push_back(AClassGuid);
    if (!Bound || FailList) return std::nullopt;
    return Devices;
  }

  bool SetupPresent = true;
  bool HidPresent = true;
  bool FailList = false;
  std::string HidLibraryGuid = "{11111111-2222-3333-4444-555555555555}";
  std::vector<os::TDeviceNodeInfo> Devices;
  bool Bound = false;
  int BindCount = 0;
  int ReleaseCount = 0;
  std::vector<std::string> AskedClasses;
};

class FakeDeviceNotifications : public os::IDeviceNotifications {
 public:
  uintptr_t RegisterInterfaceClass(uintptr_t AWindow, const std::string& AClassGuid) override {
    Registered.push_back({AWindow, AClassGuid});
    return Refuse ? 0 : ++FNext;
  }
  void Unregister(uintptr_t ARegistration) override { Unregistered.push_back(ARegistration); }

  bool Refuse = false;
  std::vector<std::pair<uintptr_t, std::string>> Registered;
  std::vector<uintptr_t> Unregistered;

 private:
  uintptr_t FNext = 500;
};

class FakeDeviceEventHost : public kovra::IDeviceEventHost {
 public:
  uintptr_t AllocateHWnd(TWindowProc AOnMessage) override;
  void DeallocateHWnd(uintptr_t AWindow) override;
  void PostMessage(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) override;
  uintptr_t StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) override;
  void StopTimer(uintptr_t ATimer) override;
  void HandleException(const std::string& AMessage) override { Exceptions.push_back(AMessage); }

  // Test side.
  struct TPosted {
    uintptr_t Window;
    uint32_t Msg;
    uintptr_t WParam;
    intptr_t LParam;
  };
  // Delivers the posted messages in order (to windows that still exist); returns how many.
  int DeliverPosted();
  // Sends a message straight to a window's procedure, as the system does with broadcasts.
  void Send(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam);
  // Fires every running timer of this interval once (in start order); returns how many fired.
  int FireTimers(uint32_t AInterval);
  int RunningTimers() const { return static_cast<int>(FTimers.size()); }
  bool WindowExists(uintptr_t AWindow) const { return FWindows.count(AWindow) != 0; }

  std::vector<TPosted> Posted;
  std::vector<std::string> Exceptions;

 private:
  struct TTimer {
    uint32_t Interval;
    std::function<void()> OnTimer;
  };
  std::map<uintptr_t, TWindowProc> FWindows;
  std::map<uintptr_t, TTimer> FTimers;
  uintptr_t FNextWindow = 0x1000;
  uintptr_t FNextTimer = 0;
};

}  // namespace fakes
