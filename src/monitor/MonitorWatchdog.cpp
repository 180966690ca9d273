/*
 * Keeps the input hooks alive and reports on them. Raw input from FEnv.Watch reaches Input, which
 * stamps when each kind of input last came, records which of the buttons and chord keys are
 * physically down, and passes each button transition on to the engine. Every Tick reads the hook
 * library's latest filter run times and judges a hook lost when input came more than a threshold
 * after its last run; it then has the engine let go of what it holds and sets the hooks up again.
 * The timer runs only while there is work for it, and Stop ends the watch for good.
 * DescribeHookStatus turns a Status() snapshot into translated lines of text.
 */
#include "monitor/MonitorWatchdog.h"

#include <string>
#include <utility>

#include "platform/vcl/WidgetSet.h"

namespace kovra {

namespace {

// Whether ATime is later than ABefore on the wrapping millisecond counter.
bool Later(uint32_t ATime, uint32_t ABefore) { return static_cast<int32_t>(ATime - ABefore) > 0; }

// A raw report's transitions for each button the monitor may hold something for.
struct TRawButton {
  // Down and Up are flags of a raw report, tested with a bitwise and.
  TMouseButtons Button;
  uint16_t Down, Up;
};
constexpr TRawButton CRawButtons[] = {
    {LCLICK, os::rawbutton::LeftDown, os::rawbutton::LeftUp},
    {RCLICK, os::rawbutton::RightDown, os::rawbutton::RightUp},
    {MCLICK, os::rawbutton::MiddleDown, os::rawbutton::MiddleUp},
    {XCLICK4, os::rawbutton::X1Down, os::rawbutton::X1Up},
    {XCLICK5, os::rawbutton::X2Down, os::rawbutton::X2Up},
};

// Bit for a button in FButtonsKnown and FButtonsDown; the mask is 16 bits wide, so it needs button
// indices below 16.
uint16_t RawButtonBit(TMouseButtons AButton) { return static_cast<uint16_t>(1u << AButton); }

// The chord's keys, one bit each.
uint8_t ChordKeyBit(int32_t AVirtualKey) {
  // A zero result stands for a key the watchdog does not track. Input skips such keys, and
  // PhysicallyKeyDown treats them as down.
  if (AVirtualKey == F13Key) return 1;
  if (AVirtualKey == F15Key) return 2;
  return 0;
}

// Replaces only the first %1, %2 and %3, in that order, and leaves a missing mark alone. For
// example, ("%1 s", "5") gives "5 s". Unpassed arguments are empty, so a %2 with no value is
// removed.
std::string Fill(std::string AText, const std::string& A1, const std::string& A2 = {}, const std::string& A3 = {}) {
  for (const auto& [mark, value] :
       {std::pair<const char*, const std::string*>{"%1", &A1}, {"%2", &A2}, {"%3", &A3}}) {
    const size_t at = AText.find(mark);
    if (at != std::string::npos) AText.replace(at, 2, *value);
  }
  return AText;
}

std::string Span(uint32_t AMilliseconds, const std::function<std::string(const std::string&)>& ATranslate);

// A time span the way a person reads it out: the largest whole unit. A time stamped a moment
// after the clock was read counts as now.
std::string Span(uint32_t ANow, uint32_t AThen, const std::function<std::string(const std::string&)>& ATranslate) {
  // The signed difference keeps a span across the counter's wrap. For example, AThen 0xFFFFFF00
  // and ANow 0x100 give 512 ms.
  const int32_t elapsed = static_cast<int32_t>(ANow - AThen);
  return Span(elapsed > 0 ? static_cast<uint32_t>(elapsed) : 0u, ATranslate);
}
std::string Span(uint32_t AMilliseconds, const std::function<std::string(const std::string&)>& ATranslate) {
  // Each unit is used until two of the next one would fit. For example, 150000 ms is 150 s, below
  // 7200 s, so it prints as "2" minutes; 5400 s prints as "90" minutes.
  const uint32_t seconds = AMilliseconds / 1000;
  if (seconds < 120) return Fill(ATranslate(hookstatus::Seconds), std::to_string(seconds));
  if (seconds < 120 * 60) return Fill(ATranslate(hookstatus::Minutes), std::to_string(seconds / 60));
  if (seconds < 48 * 3600) return Fill(ATranslate(hookstatus::Hours), std::to_string(seconds / 3600));
  return Fill(ATranslate(hookstatus::Days), std::to_string(seconds / 86400));
}

}  // namespace

THookStatusLines DescribeHookStatus(const THookStatus& AStatus, bool ALibraryLoaded,
                                    const std::function<std::string(const std::string&)>& ATranslate) {
  THookStatusLines lines;
  const std::string since = Span(AStatus.Now, AStatus.InstalledAt, ATranslate);
  // The first state that applies wins. A missing library hides every other state, and a mouse hook
  // that is not wanted reads as keyboard only rather than as missing.
  if (!ALibraryLoaded)
    lines.Hooks = ATranslate(hookstatus::NoLibrary);
  else if (!AStatus.KeyboardInstalled)
    lines.Hooks = ATranslate(hookstatus::KeyboardMissing);
  else if (AStatus.MouseInstalled)
    lines.Hooks = ATranslate(hookstatus::Both);
  else if (AStatus.MouseWanted)
    lines.Hooks = ATranslate(hookstatus::MouseMissing);
  else
    lines.Hooks = ATranslate(hookstatus::KeyboardOnly);
  // Without the library nothing was ever installed, so no reinstall line is given.
  if (ALibraryLoaded) {
    lines.Reinstalls = AStatus.HasReinstall
                           ? Fill(ATranslate(hookstatus::Reinstalled), since, std::to_string(AStatus.Reinstalls),
                                  Span(AStatus.Now, AStatus.LastReinstall, ATranslate))
                           : Fill(ATranslate(hookstatus::NeverReinstalled), since);
  }
  lines.LastEvent = AStatus.HasEvent ? Fill(ATranslate(hookstatus::LastEvent), Span(AStatus.Now, AStatus.LastEvent, ATranslate))
                                     : ATranslate(hookstatus::NoEvent);
  return lines;
}

bool HookLost(const THookWatch& AWatch, uint32_t AThresholdMs) {
  // Without raw input of that kind there is nothing to compare the hook's runs with, so the hook
  // is never judged lost. Installed clears HasInput whenever raw input of the kind stops.
  if (!AWatch.Installed || !AWatch.HasInput) return false;
  if (!Later(AWatch.LastInput, AWatch.LastRun)) return false;
  // For example, LastRun 1000, LastInput 4500 and a threshold of 3000 give a gap of 3500, so the
  // hook is lost. Input that is not later than the last run never counts.
  return AWatch.LastInput - AWatch.LastRun > AThresholdMs;
}

TMonitorWatchdog::TMonitorWatchdog(TEnv AEnv) : FEnv(std::move(AEnv)) {}

TMonitorWatchdog::~TMonitorWatchdog() { Stop(); }

uint32_t TMonitorWatchdog::Now() const { return FEnv.Watch ? FEnv.Watch->Now() : 0; }

void TMonitorWatchdog::Start() {
  if (FStarted) return;
  FStarted = true;
  // Raw input needs both a watch and the loaded library. Without either, FWatching stays false and
  // lost hooks are not noticed.
  if (FEnv.Watch && FEnv.Hook->DLLLoaded()) {
    FWatching = FEnv.Watch->Start([this](const os::TRawInput& AInput) { Input(AInput); },
                                  [this](os::TSessionEvent AEvent) { Session(AEvent); });
    if (!FWatching && FEnv.Debug) FEnv.Debug("hooks: no system watch; lost hooks are not noticed");
  }
  SetUpHooks();
  // Read after the set-up, so the "since" span in the status starts from the installation.
  FInstalledAt = Now();
}

void TMonitorWatchdog::Stop() {
  // Runs once; the destructor calls it too, so the timer and the watch never outlive the object.
  if (FStopped) return;
  FStopped = true;
  SetTimer(false);
  if (FWatching) FEnv.Watch->Stop();
  FWatching = false;
}

void TMonitorWatchdog::SetUpHooks() {
  const TMonitorEngine::THookSetUp setUp = FEnv.Engine->SetUpHooks(*FEnv.Hook);
  Installed(setUp);
  if (FRetry) SetTimer(true);
}

void TMonitorWatchdog::Installed(const TMonitorEngine::THookSetUp& ASetUp) {
  const uint32_t now = Now();
  FKeyboard.Installed = ASetUp.Keyboard;
  // Restarting both run times at the installation keeps a fresh hook from being judged lost by the
  // time of its predecessor's last run.
  FKeyboard.LastRun = now;
  FMouse.Installed = ASetUp.Mouse;
  FMouse.LastRun = now;
  FMouseWanted = ASetUp.MouseWanted;
  // Without the library there is nothing to install, and nothing to try again.
  FRetry = FEnv.Hook->DLLLoaded() && !(ASetUp.Keyboard && (ASetUp.Mouse || !ASetUp.MouseWanted));
  if (!FWatching) return;
  // Raw input of a kind only while that kind is hooked: unhooked, the mouse costs the monitor
  // nothing per move, raw input included.
  const bool watched = FEnv.Watch->WatchInput(ASetUp.Keyboard, ASetUp.Mouse);
  if (!watched && FEnv.Debug) FEnv.Debug("hooks: the system refused raw input; lost hooks are not noticed");
  // Forgetting what was known makes PhysicallyDown report every button as down. CheckHeld then
  // ends no press on the strength of a state that raw input no longer keeps current.
  if (!watched || !ASetUp.Mouse) {
    FButtonsKnown = 0;
    FMouse.HasInput = false;
  }
  if (!watched || !ASetUp.Keyboard) {
    FKeysKnown = 0;
    FKeyboard.HasInput = false;
  }
}

void TMonitorWatchdog::Input(const os::TRawInput& AInput) {
  if (AInput.Kind == os::TInputKind::Mouse) {
    FMouse.HasInput = true;
    FMouse.LastInput = AInput.Time;
    if (AInput.ButtonFlags != 0) {
      // Each button's press flag is checked before its release flag, so a report carrying both
      // counts only the press.
      for (const TRawButton& b : CRawButtons) {
        const uint16_t bit = RawButtonBit(b.Button);
        if (AInput.ButtonFlags & b.Down) {
          FButtonsKnown |= bit;
          FButtonsDown |= bit;
          // The engine hears of the transition whether or not a hook saw it, which lets it tell a
          // release it missed from a later press the system saw.
          FEnv.Engine->DeviceButtonDown(b.Button);
        } else if (AInput.ButtonFlags & b.Up) {
          FButtonsKnown |= bit;
          FButtonsDown &= static_cast<uint16_t>(~bit);
          FEnv.Engine->DeviceButtonUp(b.Button);
        }
      }
    }
  } else {
    FKeyboard.HasInput = true;
    FKeyboard.LastInput = AInput.Time;
    if (const uint8_t bit = ChordKeyBit(AInput.VirtualKey)) {
      FKeysKnown |= bit;
      if (AInput.KeyUp)
        FKeysDown &= static_cast<uint8_t>(~bit);
      else
        FKeysDown |= bit;
    }
  }
  FInputSinceTick = true;
  // Input restarts a timer that went idle, so ticks run only while input keeps coming.
  if (!FTimer) SetTimer(true);
}

void TMonitorWatchdog::Session(os::TSessionEvent AEvent) {
  switch (AEvent) {
    // These events reinstall nothing, but still check the held presses below.
    case os::TSessionEvent::Foreground:
    case os::TSessionEvent::Locked:
      break;
    case os::TSessionEvent::Unlocked:
      Reinstall("the session was unlocked");
      break;
    case os::TSessionEvent::Reconnected:
      Reinstall("the session was reconnected");
      break;
    case os::TSessionEvent::Resumed:
      Reinstall("the system resumed");
      break;
  }
  // A session change can end a press unseen, so held buttons are compared with the device at once
  // and then watched on the timer.
  if (FEnv.Engine->HoldingForButtons()) {
    CheckHeld();
    if (!FTimer) SetTimer(true);
  }
}

bool TMonitorWatchdog::Reinstall(const std::string& AReason) {
  // Returns true only when every hook that is wanted is in place. A failed attempt still counts as
  // a reinstall and leaves FRetry set for the next tick.
  if (FStopped || !FEnv.Hook->DLLLoaded()) return false;
  Installed(FEnv.Engine->SetUpHooks(*FEnv.Hook));
  ++FReinstalls;
  FHasReinstall = true;
  FLastReinstall = Now();
  if (FEnv.Debug) {
    FEnv.Debug(FRetry ? "hooks: could not be installed again (" + AReason + "); trying again in " +
                            std::to_string(watchdog::PeriodMs / 1000) + " s"
                      : "hooks: installed again (" + AReason + ")");
  }
  if (FRetry) SetTimer(true);
  return !FRetry;
}

void TMonitorWatchdog::RefreshHookRuns() {
  const TkxHook::TFilterRuns& runs = FEnv.Hook->FilterRuns();
  // Run times only move forward, judged on the wrapping counter, so an older report never brings
  // back a time already passed.
  if (runs.Keyboard && Later(runs.KeyboardTime, FKeyboard.LastRun)) FKeyboard.LastRun = runs.KeyboardTime;
  if (runs.Mouse && Later(runs.MouseTime, FMouse.LastRun)) FMouse.LastRun = runs.MouseTime;
}

void TMonitorWatchdog::Tick() {
  if (FStopped) return;
  RefreshHookRuns();
  const bool keyboardLost = HookLost(FKeyboard);
  const bool mouseLost = HookLost(FMouse);
  if (keyboardLost || mouseLost) {
    const std::string which = keyboardLost && mouseLost ? "the keyboard and the mouse hook"
                              : keyboardLost            ? "the keyboard hook"
                                                        : "the mouse hook";
    if (FEnv.Debug) FEnv.Debug("hooks: the system stopped calling " + which + "; what was held is let go");
    // The engine lets go of its held input before the reinstall, while its record of swallowed
    // presses still matches what the lost hooks saw.
    FEnv.Engine->HooksLost();
    FUntold = true;
    Reinstall("lost");
  } else if (FRetry) {
    Reinstall("the last installation failed");
  }
  // The user hears of it once the buttons work again, and not more than once an hour.
  if (FUntold && !FRetry) {
    FUntold = false;
    const uint32_t now = Now();
    if (!FHasNotice || now - FLastNotice >= watchdog::NoticeIntervalMs) {
      FHasNotice = true;
      FLastNotice = now;
      if (FEnv.Notify) FEnv.Notify();
    }
  }
  if (FEnv.Engine->HoldingForButtons()) CheckHeld();
  // With no input since the last tick, no retry and nothing held, the timer stops until Input
  // starts it again.
  const bool again = FInputSinceTick || FRetry || FEnv.Engine->HoldingForButtons();
  FInputSinceTick = false;
  SetTimer(again);
}

void TMonitorWatchdog::CheckHeld() {
  FEnv.Engine->CheckHeld([this](TMouseButtons AButton) { return PhysicallyDown(AButton); },
                         [this](int32_t AKey) { return PhysicallyKeyDown(AKey); });
}

bool TMonitorWatchdog::PhysicallyDown(TMouseButtons AButton) const {
  const uint16_t bit = RawButtonBit(AButton);
  // A button that raw input has never reported counts as down, so a held press is never ended on
  // guesswork.
  return (FButtonsKnown & bit) == 0 || (FButtonsDown & bit) != 0;
}

bool TMonitorWatchdog::PhysicallyKeyDown(int32_t AVirtualKey) const {
  const uint8_t bit = ChordKeyBit(AVirtualKey);
  return bit == 0 || (FKeysKnown & bit) == 0 || (FKeysDown & bit) != 0;
}

bool TMonitorWatchdog::TimerRunning() const { return FTimer != 0; }

void TMonitorWatchdog::SetTimer(bool ARunning) {
  if (ARunning == (FTimer != 0)) return;
  if (!ARunning) {
    vcl::WidgetSet().StopTimer(FTimer);
    FTimer = 0;
    return;
  }
  // Nothing is started after Stop, or when there is neither a raw input watch nor a retry to drive
  // the ticks.
  if (FStopped || (!FWatching && !FRetry)) return;
  FTimer = vcl::WidgetSet().StartTimer(watchdog::PeriodMs, [this] { Tick(); });
}

THookStatus TMonitorWatchdog::Status() const {
  THookStatus s;
  s.KeyboardInstalled = FKeyboard.Installed;
  s.MouseInstalled = FMouse.Installed;
  s.MouseWanted = FMouseWanted;
  s.Watching = FWatching;
  s.Now = Now();
  s.InstalledAt = FInstalledAt;
  s.Reinstalls = FReinstalls;
  s.HasReinstall = FHasReinstall;
  s.LastReinstall = FLastReinstall;
  const TkxHook::TFilterRuns& runs = FEnv.Hook->FilterRuns();
  if (runs.Keyboard || runs.Mouse) {
    s.HasEvent = true;
    // Of two run times, the later one on the wrapping counter is the last event.
    if (runs.Keyboard && runs.Mouse)
      s.LastEvent = Later(runs.KeyboardTime, runs.MouseTime) ? runs.KeyboardTime : runs.MouseTime;
    else
      s.LastEvent = runs.Keyboard ? runs.KeyboardTime : runs.MouseTime;
  }
  return s;
}

}  // namespace kovra
