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

// Hands blocks to one background run at a time, in the order they come. Separate runs for two
// quick calls may reach the system in either order, so the older values could land last and
// stay. A block that comes while the run is busy waits for it; a later one replaces a block
// still waiting, since each block is a whole set of values and only the latest counts. The run
// is started when a block comes and none is going, and ends when nothing waits.
class TkxSerialWorker {
 public:
  // Starts a background run: TkxThread::ThreadCallFunction in the programs.
  using TStartRun =
      std::function<bool(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize, std::shared_ptr<os::TEvent> ADone)>;

  TkxSerialWorker(TThreadCallFunction AFunc, TStartRun AStartRun);
  // Returns at once: a run still going finishes the blocks it has by itself (a program waits for
  // it with TkxThread::WaitForRuns).
  ~TkxSerialWorker();
  TkxSerialWorker(const TkxSerialWorker&) = delete;
  TkxSerialWorker& operator=(const TkxSerialWorker&) = delete;

  // Hands a copy of the block on and returns at once. ADone is signalled after the block's
  // callback, and let go of unsignalled when a later block replaced it. False, with nothing
  // handed on, for a size of 0 or no block, without memory for the copy, or when no run was
  // going and none could be started. Callers post from one thread.
  bool Post(const void* ABuffer, uint32_t ABufferSize, std::shared_ptr<os::TEvent> ADone = nullptr);

 private:
  struct TQueue;
  std::shared_ptr<TQueue> FQueue;
  TStartRun FStartRun;
};

}  // namespace kovra
