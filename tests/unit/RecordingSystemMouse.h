#pragma once
// The system's pointer settings for tests of the configurator: every call recorded in order
// as one line ("speed 10", "mouse 7 0 1"). The speed worker calls from its own thread.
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
    Add("mouse " + std::to_string(A[0]) + " " + std::to_string(A[1]) + " " + std::to_string(A[2]));
  }
  void SetMouseSpeed(int32_t ASpeed) override { Add("speed " + std::to_string(ASpeed)); }
  void SetWheelScrollLines(int32_t ALines) override { Add("wheel " + std::to_string(ALines)); }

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
  void Add(std::string ACall) {
    std::lock_guard lock(FLock);
    FCalls.push_back(std::move(ACall));
  }
  std::mutex FLock;
  std::vector<std::string> FCalls;
};

}  // namespace fakes
