/*
 * Implements the device fakes: FakeDeviceIo serves opens, synchronous controls and blocking
 * overlapped requests behind one mutex and one condition variable, and FakeDeviceEventHost keeps
 * window procedures, a posted queue and timers that the test drives by hand. In FakeDeviceIo most
 * state changes notify FChanged, which wakes both blocked overlapped requests and the test's
 * WaitForReads and WaitForCancels. A pending request ends when FeedRead queues a block, or when
 * CancelPending or Close moves the handle's cancel generation on. FakeDeviceEventHost takes no
 * lock and runs procedures and timer callbacks on the thread that delivers or fires them.
 */
#include "FakeDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace fakes {

// Every attempt is recorded, failed ones too; only paths given to AddDevice open, and handles
// count up from 100, so reopening a path gives a new handle.
os::TDeviceHandle FakeDeviceIo::Open(const std::string& APath, bool AOverlapped) {
  std::lock_guard<std::mutex> lock(FLock);
  FOpens.push_back({APath, AOverlapped});
  if (!FDevices.count(APath)) return os::InvalidDeviceHandle;
  const os::TDeviceHandle handle = FNext++;
  FOpen.insert(handle);
  return handle;
}

// The notify makes requests blocked on this handle re-check their generation; an unknown handle is
// accepted silently and is not counted in FCancelCalls.
void FakeDeviceIo::Close(os::TDeviceHandle AHandle) {
  std::lock_guard<std::mutex> lock(FLock);
  FOpen.erase(AHandle);
  ++FCancels[AHandle];  // closing ends what was pending on the handle
  FChanged.notify_all();
}

// The request is recorded before the handle check, so calls on closed handles appear in Controls
// too. The reply is cut to the buffer: a 4-byte buffer and a 10-byte reply copy 4 bytes, and the
// scripted error is returned even after the reply was written.
uint32_t FakeDeviceIo::Control(os::TDeviceHandle AHandle, uint32_t ACode, void* ABuffer, uint32_t ACount) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto* bytes = static_cast<const uint8_t*>(ABuffer);
  FControls.push_back({AHandle, ACode, ACount ? std::vector<uint8_t>(bytes, bytes + ACount) : std::vector<uint8_t>()});
  if (!FOpen.count(AHandle)) return 6;  // invalid handle
  const size_t reply = std::min<size_t>(ACount, FControlReply.size());
  if (reply) std::memcpy(ABuffer, FControlReply.data(), reply);
  return FControlError;
}

os::TOverlappedOutcome FakeDeviceIo::OverlappedControl(os::TDeviceHandle AHandle, uint32_t ACode, void*,
                                                       uint32_t AInSize, void* AOut, uint32_t AOutSize) {
  // The request is logged before the handle check, so WaitForReads also counts rejected requests.
  std::unique_lock<std::mutex> lock(FLock);
  FReads.push_back({ACode, AInSize, AOutSize});
  os::TOverlappedOutcome outcome;
  if (!FOpen.count(AHandle)) {
    outcome.Error = 6;
    FChanged.notify_all();
    return outcome;
  }
  // A cancel reaches only requests already pending when it is made.
  const int generation = FCancels[AHandle];
  // FMaxInFlight keeps the peak number of requests blocked at once, so a test can check how many
  // reads overlap.
  ++FInFlight;
  FMaxInFlight = std::max(FMaxInFlight, FInFlight);
  FChanged.notify_all();
  // While cancels are held this stays false, so a cancelled request keeps waiting;
  // HoldCancels(false) notifies and the changed generation then aborts it.
  auto aborted = [&] { return !FHoldCancels && FCancels[AHandle] != generation; };
  FChanged.wait(lock, [&] { return !FFeeds.empty() || aborted(); });
  --FInFlight;
  // Abort is checked before the queue, so with both a cancel and a feed present the request aborts
  // and the feed stays for the next request.
  if (aborted()) {
    outcome.Error = os::DeviceError::OperationAborted;
    return outcome;
  }
  // Feeds go out in FIFO order to whichever waiting request takes the lock first.
  TFeed feed = std::move(FFeeds.front());
  FFeeds.pop_front();
  if (feed.Error != 0) {
    outcome.Error = feed.Error;
    return outcome;
  }
  // A 64-byte feed into an 8-byte buffer copies 8 bytes, reports 8, and drops the rest.
  const size_t count = std::min<size_t>(feed.Data.size(), AOutSize);
  if (count) std::memcpy(AOut, feed.Data.data(), count);
  outcome.Success = true;
  outcome.BytesTransferred = static_cast<uint32_t>(count);
  return outcome;
}

void FakeDeviceIo::CancelPending(os::TDeviceHandle AHandle) {
  std::lock_guard<std::mutex> lock(FLock);
  // FCancelCalls counts only explicit cancels, which is what WaitForCancels waits on.
  ++FCancels[AHandle];
  ++FCancelCalls;
  FChanged.notify_all();
}

void FakeDeviceIo::HoldCancels(bool AHold) {
  std::lock_guard<std::mutex> lock(FLock);
  FHoldCancels = AHold;
  FChanged.notify_all();
}

bool FakeDeviceIo::WaitForCancels(int ACount) {
  std::unique_lock<std::mutex> lock(FLock);
  // After 5 s wait_for returns the predicate's value, false if too few cancels came.
  return FChanged.wait_for(lock, std::chrono::seconds(5), [&] { return FCancelCalls >= ACount; });
}

void FakeDeviceIo::AddDevice(const std::string& APath) {
  std::lock_guard<std::mutex> lock(FLock);
  FDevices.insert(APath);
}

void FakeDeviceIo::RemoveDevice(const std::string& APath) {
  std::lock_guard<std::mutex> lock(FLock);
  FDevices.erase(APath);
}

// The answer holds for every later Control call until set again.
void FakeDeviceIo::SetControlAnswer(uint32_t AError, std::vector<uint8_t> AReply) {
  std::lock_guard<std::mutex> lock(FLock);
  FControlError = AError;
  FControlReply = std::move(AReply);
}

void FakeDeviceIo::FeedRead(std::vector<uint8_t> AData, uint32_t AError) {
  std::lock_guard<std::mutex> lock(FLock);
  // One feed completes one request; with none pending it waits in the queue for the next.
  FFeeds.push_back({std::move(AData), AError});
  FChanged.notify_all();
}

bool FakeDeviceIo::WaitForReads(int ACount) {
  std::unique_lock<std::mutex> lock(FLock);
  return FChanged.wait_for(lock, std::chrono::seconds(5), [&] { return static_cast<int>(FReads.size()) >= ACount; });
}

// These accessors return copies under the lock, so a test can read while device threads run.
std::vector<FakeDeviceIo::TOpen> FakeDeviceIo::Opens() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FOpens;
}

std::vector<FakeDeviceIo::TControl> FakeDeviceIo::Controls() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FControls;
}

int FakeDeviceIo::OpenHandles() const {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int>(FOpen.size());
}

int FakeDeviceIo::ReadsIssued() const {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int>(FReads.size());
}

int FakeDeviceIo::MaxReadsInFlight() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FMaxInFlight;
}

std::vector<FakeDeviceIo::TReadRequest> FakeDeviceIo::ReadRequests() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FReads;
}

uintptr_t FakeDeviceEventHost::AllocateHWnd(TWindowProc AOnMessage) {
  // Ids count up from 0x1000 and are never reused, so a deallocated window's id stays dead.
  const uintptr_t window = ++FNextWindow;
  FWindows[window] = std::move(AOnMessage);
  return window;
}

void FakeDeviceEventHost::DeallocateHWnd(uintptr_t AWindow) { FWindows.erase(AWindow); }

void FakeDeviceEventHost::PostMessage(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  // Posting only queues; nothing runs until DeliverPosted.
  Posted.push_back({AWindow, AMsg, AWParam, ALParam});
}

uintptr_t FakeDeviceEventHost::StartTimer(uint32_t AInterval, std::function<void()> AOnTimer) {
  const uintptr_t timer = ++FNextTimer;
  FTimers[timer] = {AInterval, std::move(AOnTimer)};
  return timer;
}

void FakeDeviceEventHost::StopTimer(uintptr_t ATimer) { FTimers.erase(ATimer); }

int FakeDeviceEventHost::DeliverPosted() {
  // Taking the queue by swap means messages posted by handlers during delivery wait for the next
  // DeliverPosted call.
  std::vector<TPosted> queue;
  queue.swap(Posted);
  int delivered = 0;
  for (const auto& message : queue) {
    auto it = FWindows.find(message.Window);
    // Messages to deallocated windows are dropped and not counted.
    if (it == FWindows.end()) continue;
    it->second(message.Msg, message.WParam, message.LParam);
    ++delivered;
  }
  return delivered;
}

void FakeDeviceEventHost::Send(uintptr_t AWindow, uint32_t AMsg, uintptr_t AWParam, intptr_t ALParam) {
  auto it = FWindows.find(AWindow);
  if (it != FWindows.end()) it->second(AMsg, AWParam, ALParam);
}

int FakeDeviceEventHost::FireTimers(uint32_t AInterval) {
  // Ids are collected first because callbacks may start or stop timers; timers started during this
  // call do not fire in it, and map order by rising id is start order.
  std::vector<uintptr_t> due;
  for (const auto& [id, timer] : FTimers) {
    if (timer.Interval == AInterval) due.push_back(id);
  }
  int fired = 0;
  for (uintptr_t id : due) {
    auto it = FTimers.find(id);
    if (it == FTimers.end()) continue;  // stopped by an earlier tick
    auto callback = it->second.OnTimer;  // the tick may stop (erase) its own timer
    callback();
    ++fired;
  }
  return fired;
}

}  // namespace fakes
