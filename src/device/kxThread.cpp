#include "device/kxThread.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/os/Debug.h"

namespace kovra {
namespace {

struct TRunCount {
  std::mutex Lock;
  std::condition_variable Changed;
  int Running = 0;
};

TRunCount& Runs() {
  static TRunCount runs;
  return runs;
}

}  // namespace

TkxThread::TkxThread(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize,
                     std::shared_ptr<os::TEvent> ADone)
    : FFunc(std::move(AFunc)), FBuffer(new unsigned char[ABufferSize]), FBufferSize(ABufferSize),
      FDone(std::move(ADone)) {
  std::memcpy(FBuffer.get(), ABuffer, ABufferSize);
}

TkxThread::~TkxThread() = default;

bool TkxThread::ThreadCallFunction(TThreadCallFunction AFunc, const void* ABuffer, uint32_t ABufferSize,
                                   std::shared_ptr<os::TEvent> ADone) {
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
    ++runs.Running;
  }
  try {
    // The thread owns its run and frees it when the callback is done; nobody keeps the thread.
    std::thread([run = std::move(run)]() mutable {
      run->Execute();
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

bool TkxThread::WaitForRuns(uint32_t ATimeoutMs) {
  TRunCount& runs = Runs();
  std::unique_lock lock(runs.Lock);
  return runs.Changed.wait_for(lock, std::chrono::milliseconds(ATimeoutMs), [&] { return runs.Running == 0; });
}

}  // namespace kovra
