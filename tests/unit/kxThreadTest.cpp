// The worker that Apply hands the pointer settings to: each run on its own thread with its own
// copy, its completion event signalled and then released, and no failure escaping the thread;
// and the serial worker on top of it, which keeps the blocks in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "device/kxThread.h"

namespace {

using kovra::TkxSerialWorker;
using kovra::TkxThread;

// Block handed to the worker; the callback checks that ASize equals sizeof(TBlock) and reads all
// three fields back.
struct TBlock {
  int32_t Speed;
  int32_t Acceleration;
  int32_t Lines;
};

// Upper bound for every wait that is expected to succeed, so a run that hangs fails the test
// instead of blocking it; TGatedRecorder passes it as milliseconds.
constexpr uint32_t Patience = 10000;

TEST(kxThreadTest, CallsInQuickSuccessionEachWorkOnTheirOwnCopy) {
  // Compared at the end to show that every event created here was closed once its last holder let
  // go.
  const int openBefore = os::TEvent::OpenCount();
  std::mutex lock;
  std::condition_variable changed;
  bool callerDone = false;
  std::vector<std::array<int32_t, 3>> seen;
  std::vector<const void*> copies;
  std::vector<std::thread::id> threads;

  // ASSERT_EQ inside a lambda only returns from the lambda. The address and thread id are recorded
  // under the lock because two runs call this concurrently.
  auto record = [&](void* ABuffer, uint32_t ASize) {
    ASSERT_EQ(ASize, sizeof(TBlock));
    std::unique_lock guard(lock);
    // Both runs are started, and the caller has scribbled over its blocks, before either reads.
    changed.wait(guard, [&] { return callerDone; });
    TBlock* block = static_cast<TBlock*>(ABuffer);
    seen.push_back({block->Speed, block->Acceleration, block->Lines});
    copies.push_back(ABuffer);
    threads.push_back(std::this_thread::get_id());
    block->Speed = -1;  // a run's changes stay in its copy
  };

  TBlock first{7, 1, 3};
  TBlock second{15, 2, 9};
  auto firstDone = os::TEvent::Create(true);
  auto secondDone = os::TEvent::Create(true);
  ASSERT_TRUE(TkxThread::ThreadCallFunction(record, &first, sizeof first, firstDone));
  // The runs are still held at the wait, so reading {7, 1, 3} later proves the block was copied
  // during ThreadCallFunction, not when the run started.
  first = {0, 0, 0};
  ASSERT_TRUE(TkxThread::ThreadCallFunction(record, &second, sizeof second, secondDone));
  second = {0, 0, 0};
  {
    std::lock_guard guard(lock);
    callerDone = true;
  }
  changed.notify_all();

  ASSERT_TRUE(firstDone->WaitFor(Patience));
  ASSERT_TRUE(secondDone->WaitFor(Patience));
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
  ASSERT_EQ(seen.size(), 2u);
  // The two runs may take the lock in either order; std::array compares element by element, so {7,
  // 1, 3} sorts before {15, 2, 9}.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen[0], (std::array<int32_t, 3>{7, 1, 3}));
  EXPECT_EQ(seen[1], (std::array<int32_t, 3>{15, 2, 9}));
  // Different buffer addresses show one copy per run; different thread ids show one thread per
  // run.
  EXPECT_NE(copies[0], copies[1]);
  EXPECT_NE(threads[0], threads[1]);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(first.Speed, 0);

  // The runs have let go of their events: the test's holders are the last ones.
  EXPECT_EQ(firstDone.use_count(), 1);
  // Dropping the test's holders must bring the open count back to its starting value.
  firstDone.reset();
  secondDone.reset();
  EXPECT_EQ(os::TEvent::OpenCount(), openBefore);
}

// Each event is a temporary that the test drops at once, so only the run holds it; after
// WaitForRuns the count must be back, showing the run released it after signalling.
TEST(kxThreadTest, AnEventNobodyKeepsIsClosedOnceTheRunHasSignalledIt) {
  const int openBefore = os::TEvent::OpenCount();
  std::atomic<int> runs{0};
  int32_t value = 5;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(TkxThread::ThreadCallFunction([&](void*, uint32_t) { ++runs; }, &value, sizeof value,
                                              os::TEvent::Create(false)));
  }
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
  // The counter is atomic because the twenty callbacks may run at the same time.
  EXPECT_EQ(runs, 20);
  EXPECT_EQ(os::TEvent::OpenCount(), openBefore);
}

TEST(kxThreadTest, ACallbackThatThrowsEndsItsRunOnly) {
  const int openBefore = os::TEvent::OpenCount();
  int32_t value = 1;
  // The first pass throws a std::exception, the second an int, so both a standard and a
  // non-standard throw are covered.
  for (bool standard : {true, false}) {
    auto done = os::TEvent::Create(true);
    ASSERT_TRUE(TkxThread::ThreadCallFunction(
        [standard](void*, uint32_t) {
          if (standard) throw std::runtime_error("system refused");
          throw 42;
        },
        &value, sizeof value, done));
    // A waiter is not left hanging: the event is signalled although the callback failed.
    EXPECT_TRUE(done->WaitFor(Patience));
  }
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
  // Neither failed run is still counted as running.
  EXPECT_EQ(TkxThread::Running(), 0);
  EXPECT_EQ(os::TEvent::OpenCount(), openBefore);

  // The helper still works afterwards.
  auto done = os::TEvent::Create(true);
  // Atomic because it is written on the run's thread and read here.
  std::atomic<bool> ran{false};
  ASSERT_TRUE(TkxThread::ThreadCallFunction([&](void*, uint32_t) { ran = true; }, &value, sizeof value, done));
  EXPECT_TRUE(done->WaitFor(Patience));
  EXPECT_TRUE(ran);
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
}

// Each invalid input must be refused with false, with the event left unsignalled and not kept:
// use_count 1 means only the test holds it.
TEST(kxThreadTest, NothingRunsWithoutABlockOrACallback) {
  std::atomic<int> calls{0};
  const auto count = [&](void*, uint32_t) { ++calls; };
  int32_t value = 3;
  struct TCase {
    const char* Name;
    kovra::TThreadCallFunction Func;
    const void* Buffer;
    uint32_t Size;
  } cases[] = {
      {"size 0", count, &value, 0},
      {"no block", count, nullptr, 4},
      {"no callback", nullptr, &value, sizeof value},
  };
  for (const TCase& c : cases) {
    auto done = os::TEvent::Create(true);
    EXPECT_FALSE(TkxThread::ThreadCallFunction(c.Func, c.Buffer, c.Size, done)) << c.Name;
    EXPECT_FALSE(done->WaitFor(0)) << c.Name;
    EXPECT_EQ(done.use_count(), 1) << c.Name;
  }
  // With nothing started, WaitForRuns still succeeds and the callback count stays 0.
  EXPECT_TRUE(TkxThread::WaitForRuns(Patience));
  EXPECT_EQ(calls, 0);
}

// A callback whose first call waits at a gate until the test opens it: what is posted meanwhile
// finds the worker busy.
struct TGatedRecorder {
  // Guards every field below; the worker thread and the test both touch them.
  std::mutex Lock;
  std::condition_variable Changed;
  // Set by the first call; WaitEntered blocks until it is true.
  bool Entered = false;
  bool Open = false;
  std::vector<int32_t> Seen;
  std::vector<std::thread::id> Threads;

  // Only the first call blocks and then throws; later calls just record. memcpy reads the value
  // without assuming the buffer is aligned for int32_t.
  void operator()(void* ABuffer, uint32_t ASize) {
    ASSERT_EQ(ASize, sizeof(int32_t));
    int32_t value;
    std::memcpy(&value, ABuffer, sizeof value);
    std::unique_lock guard(Lock);
    Seen.push_back(value);
    Threads.push_back(std::this_thread::get_id());
    if (!Entered) {
      Entered = true;
      Changed.notify_all();
      // The wait releases Lock so that OpenGate can set Open; while the first call waits here, the
      // worker counts as busy.
      Changed.wait(guard, [&] { return Open; });
      // A failing block stops none of those behind it.
      throw std::runtime_error("system refused");
    }
  }
  void WaitEntered() {
    std::unique_lock guard(Lock);
    // wait_for with a predicate returns false on timeout, so a first call that never arrives fails
    // the test.
    ASSERT_TRUE(Changed.wait_for(guard, std::chrono::milliseconds(Patience), [&] { return Entered; }));
  }
  void OpenGate() {
    std::lock_guard guard(Lock);
    Open = true;
    Changed.notify_all();
  }
};

// Blocks 2 and 3 are posted while block 1 is held at the gate. Block 3 replaces block 2, so once
// the gate opens the callback sees {1, 3} on one thread, and block 1's throw does not stop block
// 3.
TEST(kxThreadTest, ASerialWorkerRunsBlocksInOrderOnOneThreadAndTheLatestWaitingOneWins) {
  const int openBefore = os::TEvent::OpenCount();
  TGatedRecorder recorder;
  // The worker takes the callback and the function that starts a run; here it is the real
  // TkxThread starter.
  TkxSerialWorker worker([&](void* ABuffer, uint32_t ASize) { recorder(ABuffer, ASize); },
                         TkxThread::ThreadCallFunction);
  int32_t value = 1;
  auto firstDone = os::TEvent::Create(true);
  ASSERT_TRUE(worker.Post(&value, sizeof value, firstDone));
  recorder.WaitEntered();
  // While the first block is with the system, two more come: the second is replaced unrun.
  value = 2;
  auto secondDone = os::TEvent::Create(true);
  ASSERT_TRUE(worker.Post(&value, sizeof value, secondDone));
  value = 3;
  auto thirdDone = os::TEvent::Create(true);
  ASSERT_TRUE(worker.Post(&value, sizeof value, thirdDone));
  // Clearing the caller's value proves each Post copied its block: the recorder later sees 3, not
  // 0.
  value = 0;
  EXPECT_EQ(secondDone.use_count(), 1) << "a replaced block lets go of its event";
  EXPECT_FALSE(firstDone->WaitFor(0)) << "signalled only once its block has been called";
  recorder.OpenGate();
  ASSERT_TRUE(thirdDone->WaitFor(Patience));
  EXPECT_TRUE(firstDone->WaitFor(0));
  // The replaced block was never called, so its event is never signalled.
  EXPECT_FALSE(secondDone->WaitFor(0));
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
  {
    std::lock_guard guard(recorder.Lock);
    EXPECT_EQ(recorder.Seen, (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(recorder.Threads.size(), 2u);
    EXPECT_EQ(recorder.Threads[0], recorder.Threads[1]) << "one run took both";
    EXPECT_NE(recorder.Threads[0], std::this_thread::get_id());
  }

  // Once the run has ended, the next block starts another.
  value = 4;
  auto fourthDone = os::TEvent::Create(true);
  ASSERT_TRUE(worker.Post(&value, sizeof value, fourthDone));
  ASSERT_TRUE(fourthDone->WaitFor(Patience));
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
  {
    std::lock_guard guard(recorder.Lock);
    EXPECT_EQ(recorder.Seen, (std::vector<int32_t>{1, 3, 4}));
  }
  // All four holders are dropped before the open count is compared.
  firstDone.reset();
  secondDone.reset();
  thirdDone.reset();
  fourthDone.reset();
  EXPECT_EQ(os::TEvent::OpenCount(), openBefore);
}

// While the starter refuses, Post returns false without signalling or keeping the event. Invalid
// blocks are refused too. A total of one call after canStart flips shows the refused blocks were
// not run later.
TEST(kxThreadTest, ASerialWorkerThatCouldNotStartARunSaysSoAndStartsOneNextTime) {
  std::atomic<int> calls{0};
  bool canStart = false;
  TkxSerialWorker worker([&](void*, uint32_t) { ++calls; },
                         [&](kovra::TThreadCallFunction AFunc, const void* ABuffer, uint32_t ASize,
                             std::shared_ptr<os::TEvent> ADone) {
                           // && short-circuits, so ThreadCallFunction is not reached while
                           // canStart is false.
                           return canStart && TkxThread::ThreadCallFunction(std::move(AFunc), ABuffer, ASize, ADone);
                         });
  int32_t value = 7;
  auto done = os::TEvent::Create(true);
  EXPECT_FALSE(worker.Post(&value, sizeof value, done));
  EXPECT_FALSE(done->WaitFor(0));
  EXPECT_EQ(done.use_count(), 1);
  EXPECT_FALSE(worker.Post(&value, 0, done)) << "size 0";
  EXPECT_FALSE(worker.Post(nullptr, sizeof value, done)) << "no block";
  canStart = true;
  EXPECT_TRUE(worker.Post(&value, sizeof value, done));
  EXPECT_TRUE(done->WaitFor(Patience));
  ASSERT_TRUE(TkxThread::WaitForRuns(Patience));
  EXPECT_EQ(calls, 1);
}

}  // namespace
