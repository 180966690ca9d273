/*
 * Runs callbacks on threads, each over its own copy of a byte block. TkxThread::ThreadCallFunction
 * copies the block into a run, counts it in a process-wide tally, and gives the run to a detached
 * thread that frees it after the callback; Running and WaitForRuns read that tally.
 * TkxSerialWorker allows its callback one run at a time: a post made while a run is going parks
 * its copy in a single waiting slot, and the run drains that slot before it ends. Callback
 * exceptions go to the debug output, and a caller's done event is set after its block's callback.
 */
#include "device/kxThread.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os/Debug.h"

namespace kovra {
namespace {

// Counts runs started and not yet finished across every TkxThread; Changed wakes WaitForRuns each
// time a run ends.
struct TRunCount {
  std::mutex Lock;
  std::condition_variable Changed;
  int Running = 0;
};

// A function-local static, so the tally exists on first use whatever order static objects are
// initialised in.
TRunCount& Runs() {
  static TRunCount runs;
  return runs;
}

}  // namespace

TkxThread::TkxThread(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize,
                     std::shared_ptr<os::TEvent> ADone)
    : FFunc(std::move(AFunc)), FBuffer(new unsigned char[ABufferSize]), FBufferSize(ABufferSize),
      FDone(std::move(ADone)) {
  // The copy lets the caller reuse or free its buffer as soon as ThreadCallFunction returns.
  std::memcpy(FBuffer.get(), ABuffer, ABufferSize);
}

TkxThread::~TkxThread() = default;

bool TkxThread::ThreadCallFunction(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize,
                                   std::shared_ptr<os::TEvent> ADone) {
  // An empty block, a null buffer or no callback starts nothing and counts nothing.
  if (ABufferSize == 0 || !ABuffer || !AFunc) return false;
  std::unique_ptr<TkxThread> run;
  try {
    run.reset(new TkxThread(std::move(AFunc), ABuffer, ABufferSize, std::move(ADone)));
  } catch (const std::bad_alloc&) {
    os::DebugOutput("kxThread: no memory for a copy of " + std::to_string(ABufferSize) + " bytes");
    return false;
  }
  TRunCount& runs = Runs();
  {
    std::lock_guard lock(runs.Lock);
    // Counted before the thread exists, so WaitForRuns cannot see zero while a run is still
    // starting.
    ++runs.Running;
  }
  try {
    // The thread owns its run and frees it when the callback is done; nobody keeps the thread.
    std::thread([run = std::move(run)]() mutable {
      run->Execute();
      // The run is freed before the count drops, so once WaitForRuns sees zero no run still holds
      // its copy or callback.
      run.reset();
      TRunCount& runs = Runs();
      {
        std::lock_guard lock(runs.Lock);
        --runs.Running;
      }
      runs.Changed.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    os::DebugOutput(std::string("kxThread: no thread started: ") + e.what());
    std::lock_guard lock(runs.Lock);
    // Takes back the count made above, since no thread started.
    --runs.Running;
    return false;
  }
}

void TkxThread::Execute() {
  try {
    FFunc(FBuffer.get(), FBufferSize);
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("kxThread: the callback failed: ") + e.what());
  } catch (...) {
    os::DebugOutput("kxThread: the callback failed with an unknown exception");
  }
  // The copy and the callback, with anything it captured, are released before the done event is
  // set, so a waiter woken by it finds them gone.
  FBuffer.reset();
  FFunc = nullptr;
  if (FDone) {
    FDone->Set();
    FDone.reset();
  }
}

int TkxThread::Running() {
  TRunCount& runs = Runs();
  std::lock_guard lock(runs.Lock);
  return runs.Running;
}

// True once every run has finished within ATimeoutMs; false when the time ran out with runs still
// going.
bool TkxThread::WaitForRuns(uint32_t ATimeoutMs) {
  TRunCount& runs = Runs();
  std::unique_lock lock(runs.Lock);
  return runs.Changed.wait_for(lock, std::chrono::milliseconds(ATimeoutMs), [&] { return runs.Running == 0; });
}

// ---- One run at a time ------------------------------------------------------------------------

namespace {

// One block's callback, its failure kept to the debug output as TkxThread does, so that the
// blocks behind it still run.
void CallSafely(const TThreadCallFunction& AFunc, void* ABuffer, uint32_t ABufferSize) {
  try {
    AFunc(ABuffer, ABufferSize);
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("kxThread: the callback failed: ") + e.what());
  } catch (...) {
    os::DebugOutput("kxThread: the callback failed with an unknown exception");
  }
}

}  // namespace

// Shared by the worker and its run, so that either may go first.
struct TkxSerialWorker::TQueue {
  TThreadCallFunction Func;
  std::mutex Lock;
  bool Running = false;
  bool HasWaiting = false;
  // One slot only: a post during a run replaces the block waiting here, so only the newest is
  // kept. For example, while A runs, B then C are posted; C replaces B and the run calls A, then
  // C.
  std::vector<unsigned char> Waiting;
  std::shared_ptr<os::TEvent> WaitingDone;

  // The run: the block it was started with, then whatever waits, until nothing does.
  void Drain(void* ABuffer, uint32_t ABufferSize, const std::shared_ptr<os::TEvent>& ADone) {
    CallSafely(Func, ABuffer, ABufferSize);
    if (ADone) ADone->Set();
    for (;;) {
      std::vector<unsigned char> block;
      std::shared_ptr<os::TEvent> done;
      {
        std::lock_guard lock(Lock);
        if (!HasWaiting) {
          // Under the lock: a block posted after this starts a run of its own.
          Running = false;
          return;
        }
        block.swap(Waiting);
        done.swap(WaitingDone);
        HasWaiting = false;
      }
      CallSafely(Func, block.data(), static_cast<uint32_t>(block.size()));
      if (done) done->Set();
    }
  }
};

TkxSerialWorker::TkxSerialWorker(TThreadCallFunction AFunc, TStartRun AStartRun)
    : FQueue(std::make_shared<TQueue>()), FStartRun(std::move(AStartRun)) {
  FQueue->Func = std::move(AFunc);
}

TkxSerialWorker::~TkxSerialWorker() = default;

bool TkxSerialWorker::Post(const void* ABuffer, uint32_t ABufferSize, std::shared_ptr<os::TEvent> ADone) {
  if (ABufferSize == 0 || !ABuffer || !FQueue->Func || !FStartRun) return false;
  const auto* bytes = static_cast<const unsigned char*>(ABuffer);
  std::vector<unsigned char> copy;
  try {
    copy.assign(bytes, bytes + ABufferSize);
  } catch (const std::bad_alloc&) {
    os::DebugOutput("kxThread: no memory for a copy of " + std::to_string(ABufferSize) + " bytes");
    return false;
  }
  {
    std::lock_guard lock(FQueue->Lock);
    if (FQueue->Running) {
      FQueue->Waiting = std::move(copy);
      FQueue->WaitingDone = std::move(ADone);
      FQueue->HasWaiting = true;
      return true;
    }
    // Set under the lock before the run is started, so a post arriving meanwhile parks its block
    // rather than starting a second run.
    FQueue->Running = true;
  }
  // The run signals the first block's event itself, before the blocks that follow it.
  bool started = false;
  try {
    std::shared_ptr<TQueue> queue = FQueue;
    // The lambda's shared pointer keeps the queue alive if the worker goes first; nullptr is
    // passed as the done event because Drain sets ADone itself after the first block.
    started = FStartRun(
        [queue, done = std::move(ADone)](void* ABlock, uint32_t ASize) { queue->Drain(ABlock, ASize, done); },
        copy.data(), ABufferSize, nullptr);
  } catch (const std::bad_alloc&) {
    os::DebugOutput("kxThread: no memory to start a run");
  }
  if (!started) {
    // Clearing the flag on a failed start keeps later posts from parking behind a run that never
    // comes.
    std::lock_guard lock(FQueue->Lock);
    FQueue->Running = false;
  }
  return started;
}

}  // namespace kovra
