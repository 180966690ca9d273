#pragma once
#include <cstdint>

namespace os {

// The GUI thread's two ways of letting time pass.
class IMessagePump {
 public:
  virtual ~IMessagePump() = default;
  // Dispatches every message waiting in the thread's queue, then returns.
  virtual void ProcessMessages() = 0;
  // Lets AMilliseconds pass while still answering sent messages and low-level hook calls,
  // without dispatching posted messages: a long wait on the hook's thread must neither
  // freeze the system's input nor reorder the thread's own posted work.
  virtual void Wait(uint32_t AMilliseconds) = 0;
};

}  // namespace os
