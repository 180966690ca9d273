#pragma once
// The monitor's input engine: what the hooks decide, in what order the button functions run,
// and what the monitor holds down. The main form owns one and keeps the tray, the menu, the
// about box and the messages between the programs; everything between a physical button and
// the synthesised input is here.
//
// Order and nesting: the hook handlers only decide and post WM_KEYMAPPING; the form hands each
// WM_KEYMAPPING to KeyMapping, which queues it and carries the queue out one message at a time
// in the order the hook saw the events. The executor pumps the message queue while it works
// (reloads, the tray and sent messages must stay served), so a later WM_KEYMAPPING can be
// dispatched inside a running one: it is queued behind it instead of running nested, which
// would reverse a press and its release and leave a key or button down.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitor/KeyMappingExecutor.h"
#include "platform/os/Input.h"
#include "platform/os/Pump.h"
#include "platform/os/Shell.h"
#include "shared/kxHook.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr int32_t F13Key = 124;
inline constexpr int32_t F15Key = 126;
inline constexpr const char* ChordDebugTrace = "PostMessage WM_KEYMAPPING+++++++++++++++++++++++++!!!!";

// The mouse filter objects for buttons 1..7, in the order the hook walks them: a button whose
// profile keeps its native click passes untouched, every other one is swallowed and reported.
std::vector<std::unique_ptr<TMouseHookDetailObject>> BuildMouseFilters(const TMouseProfileInfoEx& AProfile);
// The keyboard filter objects: F13, then F15.
std::vector<std::unique_ptr<TKeyBoardHookDetailObject>> BuildChordFilters();

class TMonitorEngine {
 public:
  // Posts WM_KEYMAPPING (button, state) to the monitor's own window.
  using TPostKeyMapping = std::function<void(uintptr_t AButton, intptr_t AState)>;
  using TDebugOutput = std::function<void(const std::string& AText)>;

  // AProfile is the profile in use (read afresh by every message); it outlives the engine.
  TMonitorEngine(const TMouseProfileInfoEx& AProfile, os::IInput& AInput, os::IShell& AShell, os::IMessagePump& APump,
                 TPostKeyMapping APostKeyMapping, TDebugOutput ADebugOutput);

  // What a set-up left in place.
  struct THookSetUp {
    bool Keyboard = false;
    bool Mouse = false;
    bool MouseWanted = false;  // a button is taken over, so the mouse should be hooked
  };
  // Stops the hook, gives it the filters of the current profile and starts it again: mouse,
  // then keyboard. The mouse is hooked only while a physical button is taken over: with every
  // button on its native function nothing has to see the pointer's moves, which a gaming mouse
  // sends a thousand times a second and more. The keyboard is always hooked, for the chord.
  THookSetUp SetUpHooks(TkxHook& AHook);
  // Whether the current profile takes over any of the mouse's physical buttons.
  bool MouseTakenOver() const;

  // The hook handlers: decide, post, return at once. Waiting or pumping here would let the
  // system time the hook out.
  void HookMouseButton(TMouseButtons AButton, int32_t AState, bool& ABlocked);
  void HookKeyboardKey(int32_t AKey, int32_t AState, int32_t AKeyExtended, bool& ABlocked);

  // The WM_KEYMAPPING handler: AButton 1..9, AState 1 pressed, 0 released.
  void KeyMapping(uintptr_t AButton, intptr_t AState);

  // Lets go of everything the executor holds down (profile reload).
  void ReleaseHeld();
  // Another profile comes into force: every press the monitor swallowed ends here. What its
  // function holds is let go, its events still on their way are dropped, and its release, when
  // it comes, is swallowed without being carried out: it belongs to the old profile's function,
  // and the new one's would run on the release alone (a Copy nobody asked for).
  void EndPresses();
  // Runs ASwitch between two events: at once when none is being carried out, otherwise as soon
  // as the one being carried out has ended, before the next waiting one; a running macro stops
  // before its next step, as for a new button event. A later switch replaces one still waiting.
  void BetweenEvents(std::function<void()> ASwitch);
  // The hooks missed events (the system stopped calling them): lets go of everything held and
  // forgets the presses it swallowed, whose releases may never come. The release of one the
  // device still holds, when it comes after all, is swallowed: the system never saw the press.
  void HooksLost();
  // Whether anything is held because a physical button or chord key is down, as the hooks saw.
  bool HoldingForButtons() const;
  // Compares what the hooks saw held with the device's own state (APhysicallyDown: whether a
  // mouse button or a key is down). A swallowed button that is up by then, its release lost
  // (released over a window the hooks do not see, or while they were gone), is released as if
  // the hook had seen it: what it holds is let go in its turn behind the waiting messages.
  using TPhysicalState = std::function<bool(TMouseButtons AButton)>;
  using TPhysicalKeyState = std::function<bool(int32_t AVirtualKey)>;
  void CheckHeld(const TPhysicalState& AButtonDown, const TPhysicalKeyState& AKeyDown);
  // The device reports the button released or pressed (raw input, whether or not a hook saw it).
  void DeviceButtonUp(TMouseButtons AButton);
  void DeviceButtonDown(TMouseButtons AButton);
  // For good (the monitor closes): drops the waiting messages, stops a running macro before
  // its next step, releases what is held and presses nothing from here on.
  void Stop();

  bool Running() const { return FRunning; }
  size_t Pending() const { return FPending.size(); }
  TKeyMappingExecutor& Executor() { return FExecutor; }

  // The executor's abort flag: set by the hook path just before it posts, cleared when a
  // message starts; a running macro stops when it finds it set before a step.
  bool bAbortMacro = false;
  // Whether F13 and F15 are held, as far as the keyboard hook has seen.
  bool bF13Down = false;
  bool bF15Down = false;

 private:
  struct TKeyMappingMessage {
    uintptr_t Button;
    intptr_t State;
  };
  void Report(TMouseButtons AButton, int32_t AState);
  void RunBetweenEvents();
  // Every event of AButton posted so far is stale: dropped when it comes, and from the queue.
  void DropEventsOnTheirWay(TMouseButtons AButton);

  const TMouseProfileInfoEx& FProfile;
  TKeyMappingExecutor FExecutor;
  TPostKeyMapping FPostKeyMapping;
  TDebugOutput FDebugOutput;
  std::deque<TKeyMappingMessage> FPending;
  std::function<void()> FBetweenEvents;
  bool FRunning = false;
  bool FStopped = false;
  // Physical buttons 1..5 whose press the hook swallowed and whose release has not come yet.
  uint32_t FSwallowedDown = 0;
  // Swallowed presses held across a loss of the hooks, whose release was carried out then: when
  // that release comes after all it is swallowed too, not handed to a system that never saw the
  // press.
  uint32_t FReleasedUnseen = 0;
  // Swallowed presses the device has reported released while the hook saw no release, and of
  // those, the ones the device has reported pressed again since (a press the system saw).
  uint32_t FDeviceUp = 0;
  uint32_t FDeviceRepressed = 0;
  // Buttons the filters take over (by bit of their index); the chord is always the monitor's.
  uint32_t FTakenOver = 0;
  // By button index: the WM_KEYMAPPING messages posted and arrived, and how many of the first
  // ones are stale. A button given back its native function makes every event of it posted
  // until then stale for good: carried out later, under a profile that takes it over again,
  // a press whose release went to the system would hold its function with nothing to let go.
  static constexpr size_t CountedButtons = 16;
  uint64_t FPosted[CountedButtons] = {};
  uint64_t FArrived[CountedButtons] = {};
  uint64_t FStaleUpTo[CountedButtons] = {};
};

}  // namespace kovra
