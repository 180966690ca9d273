/*
 * Implements the in-process event with a mutex, a condition variable and a flag, and counts live
 * events in a process-wide atomic.
 */
#include "platform/os/Event.h"

#include <atomic>
#include <chrono>

namespace os {
namespace {
std::atomic<int> GOpen{0};
}  // namespace

TEvent::TEvent(bool AManualReset) : FManualReset(AManualReset) { ++GOpen; }

TEvent::~TEvent() { --GOpen; }

std::shared_ptr<TEvent> TEvent::Create(bool AManualReset) { return std::shared_ptr<TEvent>(new TEvent(AManualReset)); }

void TEvent::Set() {
  {
    std::lock_guard lock(FLock);
    FSignalled = true;
  }
  FChanged.notify_all();
}

bool TEvent::WaitFor(uint32_t ATimeoutMs) {
  std::unique_lock lock(FLock);
  // The predicate makes a Set that came before the wait return at once and ignores spurious
  // wake-ups. Auto-reset clears the flag under the lock, so only one waiter takes each Set.
  if (!FChanged.wait_for(lock, std::chrono::milliseconds(ATimeoutMs), [this] { return FSignalled; })) return false;
  if (!FManualReset) FSignalled = false;
  return true;
}

int TEvent::OpenCount() { return GOpen; }

}  // namespace os
