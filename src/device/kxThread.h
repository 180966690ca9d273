#pragma once
// Runs one callback on a short-lived background thread with a private copy of a data block,
// so that slow system calls (the pointer settings that Apply hands to the system broadcast to
// every top-level window) do not hold the user interface.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/os/Event.h"

namespace kovra {

// Gets the run's own copy of the block; it may change it, the caller never sees that.
using TThreadCallFunction = std::function<void(void* ABuffer, uint32_t ABufferSize)>;

class TkxThread {
 public:
  // Starts one run and returns at once. The block is copied before the call returns, so the
  // caller may change or free its own at once; each run owns its copy and its callback, so
  // calls in quick succession never see each other's data. After the callback (also when it
  // throws, which is reported to the debug output and goes no further) the run signals ADone
  // and lets go of it: the event is closed there unless the caller kept a holder to wait on.
  // False, with nothing run or signalled, for a size of 0, no block or no callback, or when
  // no thread could be started.
  static bool ThreadCallFunction(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize,
                                 std::shared_ptr<os::TEvent> ADone = nullptr);

  // Runs started and not yet ended.
  static int Running();
  // Waits up to ATimeoutMs for every run to end; true when none is left. A program calls it
  // before it ends, so that settings handed to a run are not lost with the process.
  static bool WaitForRuns(uint32_t ATimeoutMs);

  ~TkxThread();
  TkxThread(const TkxThread&) = delete;
  TkxThread& operator=(const TkxThread&) = delete;

 private:
  TkxThread(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize, std::shared_ptr<os::TEvent> ADone);
  void Execute();

  TThreadCallFunction FFunc;
  std::unique_ptr<unsigned char[]> FBuffer;
  uint32_t FBufferSize;
  std::shared_ptr<os::TEvent> FDone;
};

}  // namespace kovra
