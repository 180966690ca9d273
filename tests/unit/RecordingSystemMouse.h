#pragma once
// The system's pointer settings for tests of the configurator: every call recorded in order
// as one line ("speed 10", "mouse 7 0 1"). The speed worker calls from its own thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "configurator/MouseSettingMain.h"
#include "device/kxThread.h"

namespace fakes {

class TRecordingSystemMouse : public kovra::ISystemMouse {
 public:
  void SetDoubleClickTime(uint32_t AMilliseconds) override { Add("dblclick " + std::to_string(AMilliseconds)); }
  void SetMouseAcceleration(const int32_t (&A)[3]) override {
    WaitWhileHeld();
    Add("mouse " + std::to_string(A[0]) + " " + std::to_string(A[1]) + " " + std::to_string(A[2]));
  }
  void SetMouseSpeed(int32_t ASpeed) override { Add("speed " + std::to_string(ASpeed)); }
  void SetWheelScrollLines(int32_t ALines) override { Add("wheel " + std::to_string(ALines)); }

  // The next worker's first call (acceleration comes first) waits in the system until
  // ReleaseHeld, as a slow broadcast to every window can: what the window does meanwhile finds
  // the worker busy.
  void HoldNextWorkerCall() {
    std::lock_guard lock(FLock);
    FHoldNext = true;
  }
  // Waits until that call has come and is held; false after 10 s.
  bool WaitUntilHeld() {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, std::chrono::seconds(10), [&] { return FHeld; });
  }
  void ReleaseHeld() {
    std::lock_guard lock(FLock);
    FHoldNext = false;
    FHeld = false;
    FChanged.notify_all();
  }

  // What was called so far, after every worker has ended.
  std::vector<std::string> Calls() {
    kovra::TkxThread::WaitForRuns(10000);
    std::lock_guard lock(FLock);
    return FCalls;
  }
  void Clear() {
    kovra::TkxThread::WaitForRuns(10000);
    std::lock_guard lock(FLock);
    FCalls.clear();
  }

 private:
  void WaitWhileHeld() {
    std::unique_lock lock(FLock);
    if (!FHoldNext) return;
    FHoldNext = false;
    FHeld = true;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return !FHeld; });
  }
  void Add(std::string ACall) {
    std::lock_guard lock(FLock);
    FCalls.push_back(std::move(ACall));
  }
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FHoldNext = false;
  bool FHeld = false;
  std::vector<std::string> FCalls;
};

}  // namespace fakes
