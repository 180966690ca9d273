#pragma once
// A message pump whose waits return at once. Records "pump" and "wait N"; a test can hook a
// callback into either, to play what the real pump would dispatch (a nested message, a profile
// reload, a hook call setting a flag).
#include <cstdint>
#include <functional>
#include <string>

#include "FakeEventLog.h"
#include "platform/os/Pump.h"

namespace fakes {

class FakePump : public os::IMessagePump {
 public:
  explicit FakePump(TEventLog* ALog = nullptr) : FLog(ALog) {}

  void ProcessMessages() override {
    ++PumpCount;
    if (FLog) FLog->push_back("pump");
    if (OnProcessMessages) OnProcessMessages();
  }
  void Wait(uint32_t AMilliseconds) override {
    ++WaitCount;
    WaitedMs += AMilliseconds;
    if (FLog) FLog->push_back("wait " + std::to_string(AMilliseconds));
    if (OnWait) OnWait(AMilliseconds);
  }

  std::function<void()> OnProcessMessages;
  std::function<void(uint32_t AMilliseconds)> OnWait;
  int PumpCount = 0;
  int WaitCount = 0;
  uint64_t WaitedMs = 0;

 private:
  TEventLog* FLog;
};

}  // namespace fakes
