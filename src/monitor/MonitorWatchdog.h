#pragma once
// The hooks' watchdog. The system removes a low-level hook without a word when one call takes
// too long, and from then on the monitor's buttons do their native thing and whatever it holds
// is never let go. Raw input is not subject to that time-out: the devices' own reports, of the
// keyboard and (while the mouse is hooked) the mouse, come to the watch's window whatever
// happened to the hooks. When input of one kind reached the system well after that kind's hook
// last ran, the hook is gone: everything held is let go and the hooks are installed afresh.
//
// The same reports tell which buttons are physically down, which the hook of a swallowed press
// cannot: a press the hook swallowed never reaches the system's key state (GetAsyncKeyState
// says "up" while the button is held). What a button holds is let go once its device says it is
// up, checked when the foreground window changes, on lock, unlock and resume, and on each tick
// while something is held.
//
// Nothing runs while nothing happens: the timer runs only after input, while something is held,
// and after an installation failed, so the idle monitor takes no time at all.
#include <cstdint>
#include <functional>
#include <string>

#include "monitor/MonitorEngine.h"
#include "platform/os/SystemWatch.h"
#include "shared/kxHook.h"

namespace kovra {

namespace watchdog {
// Input this much newer than a hook's last call means the system no longer calls it.
inline constexpr uint32_t LossThresholdMs = 1000;
// The check's period; no faster, so that checking costs nothing worth measuring.
inline constexpr uint32_t PeriodMs = 2000;
// The user hears of a lost hook at most this often; the debug output tells every time.
inline constexpr uint32_t NoticeIntervalMs = 60u * 60u * 1000u;
}  // namespace watchdog

inline constexpr const char* HooksRestoredTitle = "Mouse buttons restored";
inline constexpr const char* HooksRestoredText =
    "Windows had stopped passing the mouse buttons to the monitor. They work again.";

// One hook as the watchdog sees it. Times are the system's millisecond counter.
struct THookWatch {
  bool Installed = false;
  uint32_t LastRun = 0;  // its last call, or its installation when it has not been called since
  bool HasInput = false;
  uint32_t LastInput = 0;  // the newest raw input of the hook's kind
};

// Whether the system has stopped calling the hook: input of its kind came more than
// AThresholdMs after the hook last ran. Wrap-safe over the 49.7-day counter.
bool HookLost(const THookWatch& AWatch, uint32_t AThresholdMs = watchdog::LossThresholdMs);

// What the about box tells of the hooks.
struct THookStatus {
  bool KeyboardInstalled = false;
  bool MouseInstalled = false;
  bool MouseWanted = false;
  bool Watching = false;  // the watch runs (there is a system watch to run)
  uint32_t Now = 0;
  uint32_t InstalledAt = 0;
  uint32_t Reinstalls = 0;  // re-installations after a loss, a resume or an unlock
  bool HasReinstall = false;
  uint32_t LastReinstall = 0;
  bool HasEvent = false;
  uint32_t LastEvent = 0;  // the last event one of the hooks was called for
};

// The about box's lines on the hooks, in English; each is translated whole, then its numbers
// put in for %1, %2 and %3. Each line fits the box's width in every language.
namespace hookstatus {
inline constexpr const char* Both = "Hooks: keyboard and mouse";
inline constexpr const char* KeyboardOnly = "Hooks: keyboard only (no button is taken over)";
inline constexpr const char* MouseMissing = "Hooks: keyboard only (the mouse hook could not be installed)";
inline constexpr const char* KeyboardMissing = "Hooks: the keyboard hook could not be installed";
inline constexpr const char* NoLibrary = "Hooks: none (the hook library is missing)";
inline constexpr const char* Reinstalled = "Installed %1 ago; again %2 times, last %3 ago";
inline constexpr const char* NeverReinstalled = "Installed %1 ago; never again";
inline constexpr const char* LastEvent = "Last input seen %1 ago";
inline constexpr const char* NoEvent = "No input seen yet";
inline constexpr const char* Seconds = "%1 s";
inline constexpr const char* Minutes = "%1 min";
inline constexpr const char* Hours = "%1 h";
inline constexpr const char* Days = "%1 d";
}  // namespace hookstatus
struct THookStatusLines {
  std::string Hooks;
  std::string Reinstalls;
  std::string LastEvent;
};
THookStatusLines DescribeHookStatus(const THookStatus& AStatus, bool ALibraryLoaded,
                                    const std::function<std::string(const std::string&)>& ATranslate);

class TMonitorWatchdog {
 public:
  struct TEnv {
    TMonitorEngine* Engine = nullptr;
    TkxHook* Hook = nullptr;
    os::ISystemWatch* Watch = nullptr;  // nullptr: no watch; the hooks are set up all the same
    // Tells the user (the tray balloon); at most once per NoticeIntervalMs.
    std::function<void()> Notify;
    std::function<void(const std::string&)> Debug;
  };

  explicit TMonitorWatchdog(TEnv AEnv);
  ~TMonitorWatchdog();

  // Starts the watch and sets the hooks up (the program's start).
  void Start();
  // Sets the hooks up for the current profile (start, reload) and watches what they became.
  void SetUpHooks();
  // For good: the watch ends, the timer stops.
  void Stop();

  // One check: the timer's, or a test's.
  void Tick();
  THookStatus Status() const;
  // Whether the device says the button or key is down; true when it cannot tell.
  bool PhysicallyDown(TMouseButtons AButton) const;
  bool PhysicallyKeyDown(int32_t AVirtualKey) const;
  bool TimerRunning() const;

 private:
  void Input(const os::TRawInput& AInput);
  void Session(os::TSessionEvent AEvent);
  // Installs the hooks afresh; false when one that should be there could not be installed.
  bool Reinstall(const std::string& AReason);
  void Installed(const TMonitorEngine::THookSetUp& ASetUp);
  void CheckHeld();
  void RefreshHookRuns();
  void ArmTimer();
  void SetTimer(bool ARunning);
  uint32_t Now() const;

  TEnv FEnv;
  uintptr_t FTimer = 0;
  bool FStarted = false;
  bool FStopped = false;
  bool FWatching = false;
  THookWatch FKeyboard;
  THookWatch FMouse;
  bool FMouseWanted = false;
  bool FInputSinceTick = false;
  bool FRetry = false;  // the last installation failed: try again on the next tick
  bool FUntold = false;  // a loss the user has not heard of yet
  bool FHasNotice = false;
  uint32_t FLastNotice = 0;
  uint32_t FInstalledAt = 0;
  uint32_t FReinstalls = 0;
  bool FHasReinstall = false;
  uint32_t FLastReinstall = 0;
  // The device's state of the buttons and the chord keys, from raw input: known once a
  // report told it, unknown (counted as down: nothing is let go on a guess) before.
  uint16_t FButtonsKnown = 0;
  uint16_t FButtonsDown = 0;
  uint8_t FKeysKnown = 0;
  uint8_t FKeysDown = 0;
};

}  // namespace kovra
