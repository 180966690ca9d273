#pragma once
// Carries out the function assigned to a mouse button, one WM_KEYMAPPING message at a time.
// Runs on the monitor's GUI thread, inside the message handler, and pumps the message queue
// while it works; the monitor engine keeps a WM_KEYMAPPING that such a pump dispatches waiting
// until the running one has finished.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/os/Input.h"
#include "platform/os/Pump.h"
#include "platform/os/Shell.h"
#include "shared/kxKeyCode.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

// Timing and input constants of the executor.
namespace keymapping {
inline constexpr uint32_t SettleDelayMs = 10;
inline constexpr uint32_t KeyStepDelayMs = 20;
inline constexpr int32_t WheelNotch = 120;
inline constexpr int64_t AbsoluteScale = 65535;
inline constexpr int32_t HIDLookupMarker = ExtendedMarkerExtended;  // 225
// The left-hand modifier keys a combination presses (not named VK_* so as not to meet the
// macros of the Win32 headers).
inline constexpr uint8_t CtrlKey = 162;
inline constexpr uint8_t ShiftKey = 160;
inline constexpr uint8_t AltKey = 164;
inline constexpr uint8_t WinKey = 91;
// A macro wheel step whose nKeyValue is this turns the wheel down; any other value turns it up.
inline constexpr uint8_t MacroWheelDownValue = 255;
}  // namespace keymapping

class TKeyMappingExecutor {
 public:
  using THIDLookup = std::function<void(int32_t AHIDCode, int32_t AExtendedMarker, TKeyboardInfoTable& AInfo)>;

  // AProfile is read afresh (after the entry pump) by every message; it must outlive the executor.
  // AAbortMacro is the abort flag: the hook path sets it just before it posts WM_KEYMAPPING, the
  // executor clears it when it starts a message, and a running macro stops when it finds it set
  // before a step. Only the GUI thread touches it, so it needs no lock.
  TKeyMappingExecutor(const TMouseProfileInfoEx& AProfile, os::IInput& AInput, os::IShell& AShell,
                      os::IMessagePump& APump, bool& AAbortMacro);

  // The WM_KEYMAPPING handler: AWParam is the button index 1..9, ALParam the state (1 pressed,
  // 0 released).
  void Execute(uintptr_t AWParam, intptr_t ALParam);

  // Releases, newest first, every key and mouse button the executor has pressed and not yet
  // released: those that follow a physical button (single keys, mouse actions 1..5) and those a
  // macro left down. For profile reload and program exit, so that nothing stays stuck.
  void ReleaseHeld();
  bool IsHolding() const { return !FHeld.empty(); }
  // For good: releases what is held and presses nothing from here on, whatever a message that
  // is still running goes on to do.
  void Stop();

  // The HID-code look-up; the key table's by default. Tests may put their own.
  THIDLookup HIDLookup;
  // Asked after the entry pump, which may have dispatched a profile reload: whether the button's
  // events are still the monitor's to carry out. None: always.
  std::function<bool(uintptr_t AButton)> TakesOver;

 private:
  // One key or mouse button the executor holds down. Keys are told apart by virtual-key code
  // only, as the system tracks their state; mouse buttons by their up flag and X button number.
  struct THeldInput {
    bool IsMouse = false;
    uint8_t VirtualKey = 0;
    bool Extended = false;
    uint32_t DownFlag = 0;
    uint32_t UpFlag = 0;
    int32_t Data = 0;
    bool SameAs(const THeldInput& AOther) const;
  };
  using THeldList = std::vector<THeldInput>;

  void MouseAction(uint16_t AFunctionIndex, intptr_t AState);
  void SingleKey(const TSINGLEKEYINFO& AKey, bool APressed);
  void ComboKey(const TCOMBOKEYINFO& AKey);
  void HIDKey(int32_t AHIDCode);
  void StartProgram(const TBUTTONFUNCINFO& AFunction);
  void Macro(const TMACROKEYINFO& AMacro);
  void MacroStep(const TMACROKEYITEM& AStep, os::TPoint APos, THeldList& ARun);

  // Every down and up the executor sends goes through these two, which keep FHeld (and the
  // list of a running macro, when given) in step with what is down.
  void Press(const THeldInput& AInput, os::TPoint APos, THeldList* ARun = nullptr);
  void Release(const THeldInput& AInput, os::TPoint APos, THeldList* ARun = nullptr);
  void Send(const THeldInput& AInput, bool ADown, os::TPoint APos);
  bool Holds(const THeldInput& AInput) const;

  static THeldInput Key(uint8_t AVirtualKey, bool AExtended);
  static THeldInput MouseButton(uint32_t ADownFlag, uint32_t AUpFlag, int32_t AData = 0);

  const TMouseProfileInfoEx& FProfile;
  os::IInput& FInput;
  os::IShell& FShell;
  os::IMessagePump& FPump;
  bool& FAbortMacro;
  THeldList FHeld;
  bool FStopped = false;
};

}  // namespace kovra
