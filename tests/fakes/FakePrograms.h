#pragma once
// The programs behind windows in a test: the test plays the system. It says which program owns
// which window, which window is in front and which programs show windows; it brings a window to
// the front, and the fake hands it to the watch as the real one does: only while watching, to
// the latest handler, once per change (not the window that was in front when the watch began,
// not the same window twice in a row, not "no window"), and the handler may stop the watch.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Programs.h"

namespace fakes {

class TFakePrograms final : public os::IPrograms {
 public:
  std::string WindowProgram(uintptr_t AWindow) override {
    ++WindowProgramCalls;
    auto it = WindowPrograms.find(AWindow);
    return it == WindowPrograms.end() ? std::string() : it->second;
  }
  uintptr_t ForegroundWindow() override { return Foreground; }
  // The list the test set, in the order and with the merging of the real one.
  std::vector<os::TWindowProgram> ProgramsWithWindows() override {
    ++ListCalls;
    std::vector<os::TWindowProgram> programs = Programs;
    os::MergeWindowPrograms(programs);
    return programs;
  }
  bool WatchForeground(TForegroundChanged AChanged) override {
    StopWatchingForeground();
    ++WatchCount;
    if (RefuseWatch) return false;
    FChanged = std::move(AChanged);
    FLast = Foreground;
    Watching = true;
    return true;
  }
  void StopWatchingForeground() override {
    if (Watching) ++StopCount;
    Watching = false;
    FChanged = nullptr;
  }

  // The system: AWindow comes to the front (owned by AProgram, when given).
  void BringToFront(uintptr_t AWindow, const std::string& AProgram = {}) {
    if (!AProgram.empty()) WindowPrograms[AWindow] = AProgram;
    Foreground = AWindow;
    if (!Watching || !FChanged || !AWindow || AWindow == FLast) return;
    FLast = AWindow;
    // A copy, as the real one calls: the handler may stop or replace the watch.
    const TForegroundChanged changed = FChanged;
    changed(AWindow);
  }
  // Back to a system with no windows and no watch.
  void Reset() {
    StopWatchingForeground();
    WindowPrograms.clear();
    Programs.clear();
    Foreground = 0;
    RefuseWatch = false;
    WatchCount = StopCount = WindowProgramCalls = ListCalls = 0;
  }

  std::map<uintptr_t, std::string> WindowPrograms;  // window -> executable path; absent: ""
  std::vector<os::TWindowProgram> Programs;         // what ProgramsWithWindows finds
  uintptr_t Foreground = 0;
  bool RefuseWatch = false;  // the system gives no event hook
  bool Watching = false;
  int WatchCount = 0;  // calls of WatchForeground, refused ones included
  int StopCount = 0;   // watches that ended (by a stop or by a new watch)
  int WindowProgramCalls = 0;
  int ListCalls = 0;

 private:
  TForegroundChanged FChanged;
  uintptr_t FLast = 0;  // the window last reported, or in front when the watch began
};

// The headless platform's instance (HeadlessPlatformServices); a test that uses it resets it.
TFakePrograms& HeadlessPrograms();

}  // namespace fakes
