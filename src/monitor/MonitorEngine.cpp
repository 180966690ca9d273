#include "monitor/MonitorEngine.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kovra {

namespace {

// One filter object per physical button, with the mouse action that keeps the button native.
struct TButtonFilter {
  TMouseButtons Button;
  TMouseButtonStateSet States;
  uint16_t NativeFunction;
};

const TButtonFilter CButtonFilters[] = {
    {LCLICK, MouseStates({LBUTTONDOWN, LBUTTONUP}), MouseAction::LeftClick},
    {RCLICK, MouseStates({RBUTTONDOWN, RBUTTONUP}), MouseAction::RightClick},
    {MCLICK, MouseStates({MBUTTONDOWN, MBUTTONUP}), MouseAction::MiddleClick},
    {XCLICK4, MouseStates({XBUTTONDOWN, XBUTTONUP}), MouseAction::Backward},
    {XCLICK5, MouseStates({XBUTTONDOWN, XBUTTONUP}), MouseAction::Forward},
    {WHEELUP, MouseStates({MOUSEWHEEL}), MouseAction::WheelUp},
    {WHEELDOWN, MouseStates({MOUSEWHEEL}), MouseAction::WheelDown},
};

const int32_t CChordKeys[] = {F13Key, F15Key};

// Buttons the hook reports only as pressed: the wheel's notches, and the F13+F15 chord.
bool PressOnly(TMouseButtons AButton) { return AButton == WHEELUP || AButton == WHEELDOWN || AButton == BUTTONX1; }

uint32_t ButtonBit(TMouseButtons AButton) { return 1u << static_cast<uint32_t>(AButton); }

// The buttons that come as a press and a release the monitor may hold something for.
const TMouseButtons CHeldButtons[] = {LCLICK, RCLICK, MCLICK, XCLICK4, XCLICK5};

// Every physical mouse button and the wheel's two notches: only these need the mouse hook.
uint32_t MouseButtonBits() {
  uint32_t bits = 0;
  for (const TButtonFilter& filter : CButtonFilters) bits |= ButtonBit(filter.Button);
  return bits;
}

}  // namespace

std::vector<std::unique_ptr<TMouseHookDetailObject>> BuildMouseFilters(const TMouseProfileInfoEx& AProfile) {
  std::vector<std::unique_ptr<TMouseHookDetailObject>> filters;
  for (const TButtonFilter& filter : CButtonFilters) {
    auto object = std::make_unique<TMouseHookDetailObject>();
    TMouseHookDetail& detail = object->FMouseHookDetail;
    detail.MouseButton = filter.Button;
    detail.MouseStateSet = filter.States;
    const TBUTTONFUNCINFO& function = AProfile.ConfigInfo.ButtonFuncInfo[filter.Button - 1];
    const bool native =
        function.nFunctionType == FunctionType::MouseAction && function.nFunctionIndex == filter.NativeFunction;
    detail.ModifiedFunction = native ? filter.Button : BUTTON_NONE;
    detail.MouseStateToHook = HOOK_DOWN;
    filters.push_back(std::move(object));
  }
  return filters;
}

std::vector<std::unique_ptr<TKeyBoardHookDetailObject>> BuildChordFilters() {
  std::vector<std::unique_ptr<TKeyBoardHookDetailObject>> filters;
  for (int32_t key : CChordKeys) {
    auto object = std::make_unique<TKeyBoardHookDetailObject>();
    object->FKeyBoardHookDetail.KeyboardVKKey = key;
    object->FKeyBoardHookDetail.KeyboardSCANKey = 0;
    object->FKeyBoardHookDetail.KeyExtended = 0;
    object->FKeyBoardHookDetail.block = 0;
    filters.push_back(std::move(object));
  }
  return filters;
}

TMonitorEngine::TMonitorEngine(const TMouseProfileInfoEx& AProfile, os::IInput& AInput, os::IShell& AShell,
                               os::IMessagePump& APump, TPostKeyMapping APostKeyMapping, TDebugOutput ADebugOutput)
    : FProfile(AProfile),
      FExecutor(AProfile, AInput, AShell, APump, bAbortMacro),
      FPostKeyMapping(std::move(APostKeyMapping)),
      FDebugOutput(std::move(ADebugOutput)) {
  // A reload that gives a button back its native click while its event waits (or while the
  // executor's entry pump runs) makes the event stale: the system gets that button's events
  // itself now, and what the old function held was let go on reload.
  FExecutor.TakesOver = [this](uintptr_t AButton) {
    return AButton < 32 && (FTakenOver & ButtonBit(static_cast<TMouseButtons>(AButton))) != 0;
  };
}

TMonitorEngine::THookSetUp TMonitorEngine::SetUpHooks(TkxHook& AHook) {
  THookSetUp result;
  AHook.StopHookMouse();
  AHook.RemoveAllMouseHookObject();
  const uint32_t takenOverBefore = FTakenOver;
  FTakenOver = ButtonBit(BUTTONX1);
  for (auto& object : BuildMouseFilters(FProfile)) {
    const TMouseHookDetail& detail = object->FMouseHookDetail;
    if (detail.ModifiedFunction == BUTTON_NONE) {
      FTakenOver |= ButtonBit(detail.MouseButton);
    } else {
      // Its events on their way belong to a press the system is no longer kept from.
      if (takenOverBefore & ButtonBit(detail.MouseButton)) DropEventsOnTheirWay(detail.MouseButton);
      // A button given back its native click is no longer reported: forget a press of it that
      // was swallowed, so that a later release is judged by what the system saw.
      FSwallowedDown &= ~ButtonBit(detail.MouseButton);
      FReleasedUnseen &= ~ButtonBit(detail.MouseButton);
      FDeviceUp &= ~ButtonBit(detail.MouseButton);
      FDeviceRepressed &= ~ButtonBit(detail.MouseButton);
    }
    AHook.AddMouseHookObject(std::move(object));
  }
  result.MouseWanted = MouseTakenOver();
  if (result.MouseWanted) result.Mouse = AHook.StartHookMouse();

  AHook.StopHookKeyboard();
  AHook.RemoveAllKeyboardHookObject();
  // Only a physical F13 and F15 make the chord: a function that types them (a single key, a
  // combination) reaches the system like any other key, and cannot set off the chord again
  // and again.
  AHook.IgnoreInjectedKeys = true;
  for (auto& object : BuildChordFilters()) AHook.AddKeyboardHookObject(std::move(object));
  result.Keyboard = AHook.StartHookKeyboard();
  return result;
}

bool TMonitorEngine::MouseTakenOver() const { return (FTakenOver & MouseButtonBits()) != 0; }

// Every event of a taken-over button comes here, in the order the user made them.
void TMonitorEngine::HookMouseButton(TMouseButtons AButton, int32_t AState, bool& ABlocked) {
  const bool pressOnly = PressOnly(AButton);
  const uint32_t bit = ButtonBit(AButton);
  // 0. The release of a press whose release was carried out already (see HooksLost and
  //    CheckHeld): the system never saw the press, so it must not see the release.
  if (!pressOnly && (FReleasedUnseen & bit) != 0) {
    FReleasedUnseen &= ~bit;
    if (AState == 0) {
      ABlocked = true;
      return;
    }
  }
  // 1. A release whose press reached the system (made before the monitor started, or before
  //    the button was taken over) goes to the system as well: swallowing it would leave the
  //    button down there for good.
  if (!pressOnly && AState == 0 && (FSwallowedDown & bit) == 0) return;
  // 1a. The device let go of the swallowed press unseen and was pressed again where the hooks
  //    did not see it: this release ends a press the system saw. It goes to the system, and what
  //    the swallowed press held is let go.
  if (!pressOnly && AState == 0 && (FDeviceRepressed & bit) != 0) {
    FSwallowedDown &= ~bit;
    FDeviceUp &= ~bit;
    FDeviceRepressed &= ~bit;
    Report(AButton, 0);
    return;
  }
  FDeviceUp &= ~bit;
  FDeviceRepressed &= ~bit;
  // 2. The event is the monitor's: a running macro stops before its next step, and the event
  //    waits its turn behind the ones before it. A notch, which has no release of its own,
  //    comes with one, so that a function held while the button is down is let go again.
  Report(AButton, AState);
  if (pressOnly) Report(AButton, 0);
  if (!pressOnly) {
    if (AState == 1)
      FSwallowedDown |= bit;
    else
      FSwallowedDown &= ~bit;
  }
  // 3. The system never sees it.
  ABlocked = true;
}

// F13 and F15 together are the mouse's extra button: reported as button 8, press and release.
void TMonitorEngine::HookKeyboardKey(int32_t AKey, int32_t AState, int32_t AKeyExtended, bool& ABlocked) {
  if ((AKey != F13Key && AKey != F15Key) || AKeyExtended != 0) return;
  bool& flag = AKey == F13Key ? bF13Down : bF15Down;
  if (AState == 1)
    flag = true;
  else if (AState == 0)
    flag = false;
  if (bF13Down && bF15Down) {
    bF13Down = false;
    bF15Down = false;
    Report(BUTTONX1, 1);
    Report(BUTTONX1, 0);
    if (FDebugOutput) FDebugOutput(ChordDebugTrace);
  }
  // F13 and F15 never reach other programs.
  ABlocked = true;
}

void TMonitorEngine::Report(TMouseButtons AButton, int32_t AState) {
  bAbortMacro = true;
  if (static_cast<size_t>(AButton) < CountedButtons) ++FPosted[AButton];
  FPostKeyMapping(static_cast<uintptr_t>(AButton), AState);
}

void TMonitorEngine::KeyMapping(uintptr_t AButton, intptr_t AState) {
  if (FStopped) return;
  if (AButton < CountedButtons && ++FArrived[AButton] <= FStaleUpTo[AButton]) return;
  FPending.push_back({AButton, AState});
  // Dispatched by a pump inside the running message: it waits its turn.
  if (FRunning) return;
  FRunning = true;
  struct TRunningGuard {
    bool& Running;
    ~TRunningGuard() { Running = false; }
  } guard{FRunning};
  while (!FPending.empty() && !FStopped) {
    const TKeyMappingMessage next = FPending.front();
    FPending.pop_front();
    FExecutor.Execute(next.Button, next.State);
    RunBetweenEvents();
  }
}

void TMonitorEngine::BetweenEvents(std::function<void()> ASwitch) {
  if (FStopped) return;
  FBetweenEvents = std::move(ASwitch);
  if (FRunning) {
    bAbortMacro = true;
    return;
  }
  RunBetweenEvents();
}

void TMonitorEngine::RunBetweenEvents() {
  if (!FBetweenEvents || FStopped) return;
  std::function<void()> run = std::move(FBetweenEvents);
  FBetweenEvents = nullptr;
  run();
}

void TMonitorEngine::ReleaseHeld() { FExecutor.ReleaseHeld(); }

void TMonitorEngine::EndPresses() {
  for (TMouseButtons button : CHeldButtons) {
    const uint32_t bit = ButtonBit(button);
    if ((FSwallowedDown & bit) == 0) continue;
    DropEventsOnTheirWay(button);
    // A press the device let go of unseen has no release to come.
    if ((FDeviceUp & bit) == 0) FReleasedUnseen |= bit;
  }
  FSwallowedDown = 0;
  FDeviceUp = 0;
  FDeviceRepressed = 0;
  FExecutor.ReleaseHeld();
}

void TMonitorEngine::DropEventsOnTheirWay(TMouseButtons AButton) {
  const auto button = static_cast<size_t>(AButton);
  if (button >= CountedButtons) return;
  FStaleUpTo[button] = FPosted[button];
  FPending.erase(std::remove_if(FPending.begin(), FPending.end(),
                                [button](const TKeyMappingMessage& m) { return m.Button == button; }),
                 FPending.end());
}

// The device's reports may come just before or just after the hook's call for the same event;
// only a release and a new press that both came without the hook mean a press the system saw.
void TMonitorEngine::DeviceButtonUp(TMouseButtons AButton) {
  const uint32_t bit = ButtonBit(AButton);
  if (FSwallowedDown & bit) FDeviceUp |= bit;
}

void TMonitorEngine::DeviceButtonDown(TMouseButtons AButton) {
  const uint32_t bit = ButtonBit(AButton);
  if (FSwallowedDown & FDeviceUp & bit) FDeviceRepressed |= bit;
  // A new press: no release of an earlier one is still to come.
  FReleasedUnseen &= ~bit;
}

void TMonitorEngine::HooksLost() {
  // Only a swallowed press the device still holds has a release to come that the system must
  // not see; one the device let go of has ended, and a later release is of a press it saw.
  FReleasedUnseen |= FSwallowedDown & ~FDeviceUp;
  FSwallowedDown = 0;
  FDeviceUp = 0;
  FDeviceRepressed = 0;
  bF13Down = false;
  bF15Down = false;
  // A macro running now stops before its next step; it was started by input the hooks may
  // since have missed the rest of.
  bAbortMacro = true;
  FExecutor.ReleaseHeld();
}

bool TMonitorEngine::HoldingForButtons() const { return FSwallowedDown != 0 || bF13Down || bF15Down; }

void TMonitorEngine::CheckHeld(const TPhysicalState& AButtonDown, const TPhysicalKeyState& AKeyDown) {
  for (TMouseButtons button : CHeldButtons) {
    const uint32_t bit = ButtonBit(button);
    if ((FSwallowedDown & bit) == 0 || AButtonDown(button)) continue;
    // The press has ended. The hook's call for that release may still be on its way (the
    // device's report can come first): it is swallowed, unless the device is pressed again first.
    FSwallowedDown &= ~bit;
    FDeviceUp &= ~bit;
    FDeviceRepressed &= ~bit;
    FReleasedUnseen |= bit;
    if (FDebugOutput) FDebugOutput("held input: button " + std::to_string(button) + " is up, its release is carried out");
    Report(button, 0);
  }
  // Half a chord whose key went up unseen would make the other key alone complete it.
  if (bF13Down && !AKeyDown(F13Key)) bF13Down = false;
  if (bF15Down && !AKeyDown(F15Key)) bF15Down = false;
}

void TMonitorEngine::Stop() {
  FStopped = true;
  FPending.clear();
  FBetweenEvents = nullptr;
  bAbortMacro = true;
  FExecutor.Stop();
}

}  // namespace kovra
