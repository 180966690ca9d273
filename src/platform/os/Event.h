#pragma once
// Unnamed events within the process: one thread signals, others may wait. Shared ownership,
// so the thread that signals and a thread that waits can both hold one; it is released with
// its last holder, never while someone still waits on it.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace os {

class TEvent {
 public:
  static std::shared_ptr<TEvent> Create(bool AManualReset);
  ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void Set();
  // True when signalled within ATimeoutMs; an auto-reset event is taken back by the wait.
  bool WaitFor(uint32_t ATimeoutMs);

  // How many events exist in the process: a leak check for the code that hands them on.
  static int OpenCount();

 private:
  explicit TEvent(bool AManualReset);
  const bool FManualReset;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FSignalled = false;
};

}  // namespace os
