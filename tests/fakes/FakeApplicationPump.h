#pragma once
// The application's own pump on the headless widget set, counted: ProcessMessages dispatches
// the application queue as the real one does (so a message posted while a handler runs can be
// dispatched inside it), Wait lets the headless clock run without dispatching posted messages
// and calls the widget set's OnWait, where a test plays what the system would deliver meanwhile
// (hook calls).
#include <cstdint>

#include "platform/os/Pump.h"
#include "platform/vcl/Forms.h"

namespace fakes {

class FakeApplicationPump : public os::IMessagePump {
 public:
  void ProcessMessages() override {
    ++PumpCount;
    vcl::ApplicationPump().ProcessMessages();
  }
  void Wait(uint32_t AMilliseconds) override {
    ++WaitCount;
    vcl::ApplicationPump().Wait(AMilliseconds);
  }
  int PumpCount = 0;
  int WaitCount = 0;
};

}  // namespace fakes
