#pragma once
// The system watch of a test: the test plays the system (raw input, foreground changes, lock,
// resume), and the fake hands each to the handlers as the real one does from its window, only
// while started, and raw input only of the kinds being watched. The clock is the test's.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/os/SystemWatch.h"

namespace fakes {

class TFakeSystemWatch final : public os::ISystemWatch {
 public:
  bool Start(TOnInput AOnInput, TOnSession AOnSession) override {
    ++StartCount;
    if (RefuseStart) return false;
    FOnInput = std::move(AOnInput);
    FOnSession = std::move(AOnSession);
    Started = true;
    return true;
  }
  void Stop() override {
    Started = false;
    WatchingKeyboard = WatchingMouse = false;
    FOnInput = nullptr;
    FOnSession = nullptr;
  }
  bool WatchInput(bool AKeyboard, bool AMouse) override {
    if (!Started) return !AKeyboard && !AMouse;
    // A refused registration leaves the kinds asked for unwatched; giving one up always works.
    WatchingKeyboard = AKeyboard && !RefuseInput;
    WatchingMouse = AMouse && !RefuseInput;
    return !RefuseInput || (!AKeyboard && !AMouse);
  }
  uint32_t Now() override { return Clock ? Clock() : NowMs; }

  // The system: input as the device reports it, stamped with the current time.
  void MouseInput(uint16_t AButtonFlags = 0) {
    os::TRawInput input;
    input.Kind = os::TInputKind::Mouse;
    input.Time = Now();
    input.ButtonFlags = AButtonFlags;
    if (Started && WatchingMouse && FOnInput) FOnInput(input);
  }
  void KeyInput(uint16_t AVirtualKey, bool AUp) {
    os::TRawInput input;
    input.Kind = os::TInputKind::Keyboard;
    input.Time = Now();
    input.VirtualKey = AVirtualKey;
    input.KeyUp = AUp;
    if (Started && WatchingKeyboard && FOnInput) FOnInput(input);
  }
  void Session(os::TSessionEvent AEvent) {
    if (Started && FOnSession) FOnSession(AEvent);
  }

  bool RefuseStart = false;
  bool RefuseInput = false;
  bool Started = false;
  bool WatchingKeyboard = false;
  bool WatchingMouse = false;
  int StartCount = 0;
  uint32_t NowMs = 0;
  std::function<uint32_t()> Clock;  // when set, the time instead of NowMs

 private:
  TOnInput FOnInput;
  TOnSession FOnSession;
};

}  // namespace fakes
