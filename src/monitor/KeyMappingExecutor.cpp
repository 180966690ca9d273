/*
 * Carries out the stored function of one mouse button per message: Execute checks the button
 * index, copies that button's function record and dispatches on its type to a mouse action, a
 * single key, a key combination, a HID key, a program start or a macro. Every down and up goes
 * through Press and Release, which keep FHeld with one entry per input that is down, so
 * ReleaseHeld and Stop can let go of anything left down. After Stop, Press sends nothing while
 * Release still sends ups. A macro checks the shared abort flag before each step and pumps
 * messages after each one.
 */
#include "monitor/KeyMappingExecutor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/Text.h"

namespace kovra {

namespace {

namespace mf = os::mouseflags;
namespace kf = os::keyflags;

// ANumerator / ADenominator rounded to the nearest integer, halves to the even neighbour; the
// pointer centring is defined with this rounding, and plain integer maths keeps it exact.
int64_t RoundHalfEven(int64_t ANumerator, int64_t ADenominator) {
  // Integer division truncates toward zero; the callers here pass a positive denominator and a
  // non-negative numerator, so q is the floor.
  int64_t q = ANumerator / ADenominator;
  const int64_t r2 = 2 * (ANumerator % ADenominator);
  // Comparing twice the remainder with the denominator avoids fractions: 7/2 gives q 3 and r2 2,
  // equal to 2 with q odd, so 4; 5/2 gives q 2, equal but even, so it stays 2.
  if (r2 > ADenominator || (r2 == ADenominator && (q % 2) != 0)) ++q;
  return q;
}

}  // namespace

bool TKeyMappingExecutor::THeldInput::SameAs(const THeldInput& AOther) const {
  // The Extended flag takes no part, so a down sent as extended and an up sent as plain match the
  // same held entry.
  if (IsMouse != AOther.IsMouse) return false;
  if (!IsMouse) return VirtualKey == AOther.VirtualKey;
  // X1 and X2 share their down and up flags and differ only in Data, so they count as two inputs.
  return UpFlag == AOther.UpFlag && Data == AOther.Data;
}

TKeyMappingExecutor::THeldInput TKeyMappingExecutor::Key(uint8_t AVirtualKey, bool AExtended) {
  THeldInput k;
  k.VirtualKey = AVirtualKey;
  k.Extended = AExtended;
  return k;
}

TKeyMappingExecutor::THeldInput TKeyMappingExecutor::MouseButton(uint32_t ADownFlag, uint32_t AUpFlag,
                                                                 int32_t AData) {
  THeldInput b;
  b.IsMouse = true;
  b.DownFlag = ADownFlag;
  b.UpFlag = AUpFlag;
  b.Data = AData;
  return b;
}

// All five are stored as references, so the input, shell, pump and abort flag must outlive the
// executor as well.
TKeyMappingExecutor::TKeyMappingExecutor(const TMouseProfileInfoEx& AProfile, os::IInput& AInput,
                                         os::IShell& AShell, os::IMessagePump& APump, bool& AAbortMacro)
    : HIDLookup([](int32_t AHIDCode, int32_t AMarker, TKeyboardInfoTable& AInfo) {
        GetKeyboardInfoByHIDCode(AHIDCode, AMarker, AInfo);
      }),
      FProfile(AProfile),
      FInput(AInput),
      FShell(AShell),
      FPump(APump),
      FAbortMacro(AAbortMacro) {}

void TKeyMappingExecutor::Execute(uintptr_t AWParam, intptr_t ALParam) {
  FPump.ProcessMessages();
  // The abort flag is cleared only after the entry pump and wait, so a flag that was set for this
  // message does not cut short this message's own macro.
  FPump.Wait(keymapping::SettleDelayMs);
  FAbortMacro = false;
  if (FStopped) return;
  // The record index below is AWParam - 1 and is read only after this range check.
  if (AWParam < static_cast<uintptr_t>(ButtonIndexFirst) || AWParam > static_cast<uintptr_t>(ButtonIndexLast)) return;
  // With no TakesOver set, every button in range is carried out.
  if (TakesOver && !TakesOver(AWParam)) return;

  // A snapshot: a profile reload dispatched by one of the pumps below must not change what this
  // message carries out.
  const TBUTTONFUNCINFO& stored = FProfile.ConfigInfo.ButtonFuncInfo[AWParam - 1];
  // The type and index are read from the stored record; the copy below takes only the first
  // ButtonFunctionDataSize bytes into a zeroed record.
  const uint8_t functionType = stored.nFunctionType;
  const uint16_t functionIndex = stored.nFunctionIndex;
  TBUTTONFUNCINFO function{};
  std::memcpy(&function, &stored, ButtonFunctionDataSize);

  // Only 1 counts as pressed; any other value, 0 included, takes the release path of single keys
  // and the once-per-click paths of combinations, HID keys and macros.
  const bool pressed = ALParam == 1;
  switch (functionType) {
    case FunctionType::MouseAction:
      MouseAction(functionIndex, ALParam);
      break;
    case FunctionType::SingleKey:
      SingleKey(function.SingleKey, pressed);
      break;
    case FunctionType::ComboKey:
      if (!pressed) ComboKey(function.ComboKey);
      break;
    case FunctionType::HIDKey:
      // nKeyValue2 is the high byte and nKeyValue1 the low one: 7 and 4 give 7 << 8 | 4 = 1796.
      if (!pressed) HIDKey((int32_t{function.HIDKey.nKeyValue2} << 8) | function.HIDKey.nKeyValue1);
      break;
    case FunctionType::Program:
      // Once per click: every button delivers a press and a release, except the F13+F15 chord,
      // which delivers only a press.
      if (ALParam != 0) StartProgram(function);
      break;
    case FunctionType::Macro:
      if (!pressed) Macro(function.MacroKey);
      break;
    default:
      break;
  }
}

void TKeyMappingExecutor::MouseAction(uint16_t AFunctionIndex, intptr_t AState) {
  // Read once, so the down and the up of a click or a wheel turn are sent at the point where the
  // message began.
  const os::TPoint pos = FInput.GetCursorPos();
  THeldInput button;
  switch (AFunctionIndex) {
    case MouseAction::LeftClick:
      button = MouseButton(mf::LeftDown, mf::LeftUp);
      break;
    case MouseAction::RightClick:
      button = MouseButton(mf::RightDown, mf::RightUp);
      break;
    case MouseAction::MiddleClick:
      button = MouseButton(mf::MiddleDown, mf::MiddleUp);
      break;
    case MouseAction::Backward:
      button = MouseButton(mf::XDown, mf::XUp, os::XButton1);
      break;
    case MouseAction::Forward:
      button = MouseButton(mf::XDown, mf::XUp, os::XButton2);
      break;
    case MouseAction::WheelUp:
      // Fires on any non-zero state, so one press of the button turns the wheel one notch and its
      // release does nothing.
      if (AState != 0) FInput.MouseEvent(mf::Wheel, pos.X, pos.Y, keymapping::WheelNotch, 0);
      return;
    case MouseAction::WheelDown:
      if (AState != 0) FInput.MouseEvent(mf::Wheel, pos.X, pos.Y, -keymapping::WheelNotch, 0);
      return;
    case MouseAction::CenterPointer: {
      if (AState == 0) return;
      const os::TSize screen = FInput.GetPrimaryScreenSize();
      if (screen.Width <= 0 || screen.Height <= 0) return;  // nothing sensible to aim at
      // For a 1920 by 1080 screen: cx 960, x = 960 * 65535 / 1920 = 32767.5, which rounds to
      // 32768; y gives 32768 the same way. An odd width of 1365 gives cx 682.
      const int64_t cx = RoundHalfEven(screen.Width, 2);
      const int64_t cy = RoundHalfEven(screen.Height, 2);
      const auto x = static_cast<int32_t>(RoundHalfEven(cx * keymapping::AbsoluteScale, screen.Width));
      const auto y = static_cast<int32_t>(RoundHalfEven(cy * keymapping::AbsoluteScale, screen.Height));
      FInput.MouseEvent(mf::Move | mf::Absolute, x, y, 0, 0);
      return;
    }
    default:
      return;
  }
  // Any state other than 1 sends an up, also for a button the executor never pressed.
  if (AState == 1) {
    Press(button, pos);
  } else {
    Release(button, pos);
  }
}

void TKeyMappingExecutor::SingleKey(const TSINGLEKEYINFO& AKey, bool APressed) {
  const THeldInput key = Key(static_cast<uint8_t>(AKey.nKeyValue1), AKey.nKey1Extended != 0);
  if (APressed) {
    // Keyboard input ignores the position, so an empty point is passed.
    Press(key, {});
  } else {
    Release(key, {});
  }
}

void TKeyMappingExecutor::ComboKey(const TCOMBOKEYINFO& AKey) {
  struct TModifierKey {
    uint16_t Bit;
    uint8_t VirtualKey;
  };
  // The modifiers are pressed in this order and released in the same order, after the main keys.
  static constexpr TModifierKey Modifiers[] = {{Modifier::Ctrl, keymapping::CtrlKey},
                                               {Modifier::Shift, keymapping::ShiftKey},
                                               {Modifier::Alt, keymapping::AltKey},
                                               {Modifier::Win, keymapping::WinKey}};
  const THeldInput k1 = Key(static_cast<uint8_t>(AKey.nKeyValue1), false);
  const THeldInput k2 = Key(static_cast<uint8_t>(AKey.nKeyValue2), false);
  // A second key value of 0 means the combination has one main key.
  const bool hasK2 = AKey.nKeyValue2 != 0;

  for (const auto& m : Modifiers)
    if (AKey.nModifier & m.Bit) Press(Key(m.VirtualKey, false), {});
  Press(k1, {});
  // Each wait pumps between steps; should Stop come in during one, the later presses send nothing
  // while the releases still go out.
  FPump.Wait(keymapping::KeyStepDelayMs);
  if (hasK2) Press(k2, {});
  FPump.Wait(keymapping::KeyStepDelayMs);
  Release(k1, {});
  FPump.Wait(keymapping::KeyStepDelayMs);
  if (hasK2) Release(k2, {});
  FPump.Wait(keymapping::KeyStepDelayMs);
  for (const auto& m : Modifiers)
    if (AKey.nModifier & m.Bit) Release(Key(m.VirtualKey, false), {});
}

void TKeyMappingExecutor::HIDKey(int32_t AHIDCode) {
  TKeyboardInfoTable info;
  // The marker is the constant from the executor's header, passed on to the look-up.
  HIDLookup(AHIDCode, keymapping::HIDLookupMarker, info);
  // No row (the all-zero code of "Disable" included) leaves VKCode 0: nothing to send.
  if (info.VKCode <= 0 || info.VKCode > 255) return;
  const THeldInput key = Key(static_cast<uint8_t>(info.VKCode), info.Extended > 0);
  Press(key, {});
  // The pump between down and up lets the down be handled before the up follows.
  FPump.ProcessMessages();
  FPump.Wait(keymapping::KeyStepDelayMs);
  Release(key, {});
}

void TKeyMappingExecutor::StartProgram(const TBUTTONFUNCINFO& AFunction) {
  const std::u16string path16(os::FixedText(AFunction.ProgramPath, std::size(AFunction.ProgramPath)));
  // An empty path would ask the shell to open its default folder; there is no program to start.
  if (path16.empty()) return;
  const std::string path = os::Utf16ToUtf8(path16);
  const size_t slash = path.rfind('\\');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  FShell.ShellOpen(path, directory);
}

void TKeyMappingExecutor::Macro(const TMACROKEYINFO& AMacro) {
  // The count comes from a stored record: never play more steps than the record holds.
  const int32_t count = std::clamp<int32_t>(AMacro.nMacroKeyCount, 0, MaxMacroSteps);
  if (count == 0) return;
  // Read once for the whole macro, so every mouse and wheel step acts where the pointer was when
  // the macro began.
  const os::TPoint pos = FInput.GetCursorPos();
  THeldList run;  // what this run pressed and has not released, oldest first
  // The passes number the repeat count plus one: 0 plays the steps once, 2 plays them three times.
  for (uint32_t pass = 0; pass <= AMacro.nRepeatCount; ++pass) {
    for (int32_t j = 0; j < count; ++j) {
      // Checked before every step, the first included.
      if (FAbortMacro) {
        // Stopped half way: let go of what this run holds, newest first, unless a reload has
        // released it already. A run that ends leaves down what its steps leave down.
        for (auto it = run.rbegin(); it != run.rend(); ++it)
          if (Holds(*it)) Release(*it, pos);
        return;
      }
      MacroStep(AMacro.MacroKeys[j], pos, run);
      // Hook events reach the GUI thread only through this pump, so this is where the abort flag
      // can become set while a macro is running.
      FPump.ProcessMessages();
    }
  }
}

void TKeyMappingExecutor::MacroStep(const TMACROKEYITEM& AStep, os::TPoint APos, THeldList& ARun) {
  // Only a state of 1 is a down; every other value sends an up.
  const bool down = AStep.nKeyState == 1;
  switch (AStep.nKeyType) {
    case MacroStep::MouseButton: {
      THeldInput button;
      switch (AStep.nKeyValue) {
        case MacroButton::Left:
          button = MouseButton(mf::LeftDown, mf::LeftUp);
          break;
        case MacroButton::Right:
          button = MouseButton(mf::RightDown, mf::RightUp);
          break;
        case MacroButton::Middle:
          button = MouseButton(mf::MiddleDown, mf::MiddleUp);
          break;
        case MacroButton::X1:
          button = MouseButton(mf::XDown, mf::XUp, os::XButton1);
          break;
        case MacroButton::X2:
          button = MouseButton(mf::XDown, mf::XUp, os::XButton2);
          break;
        default:
          return;
      }
      if (down) {
        Press(button, APos, &ARun);
      } else {
        Release(button, APos, &ARun);
      }
      return;
    }
    case MacroStep::WheelStep: {
      const int32_t data =
          AStep.nKeyValue == keymapping::MacroWheelDownValue ? -keymapping::WheelNotch : keymapping::WheelNotch;
      FInput.MouseEvent(mf::Wheel, APos.X, APos.Y, data, 0);
      return;
    }
    case MacroStep::VirtualKey: {
      const THeldInput key = Key(AStep.nKeyValue, AStep.nKeyValueExtended > 0);
      if (down) {
        Press(key, APos, &ARun);
      } else {
        Release(key, APos, &ARun);
      }
      return;
    }
    case MacroStep::HIDKey:
      // Here nKeyValue is the high byte and nKeyValueExtended the low one, the reverse of the HID
      // function in Execute: 7 and 4 give 1796.
      HIDKey(int32_t{AStep.nKeyValue} * 256 + AStep.nKeyValueExtended);
      return;
    case MacroStep::Delay:
      // nKeyValueExtended is the high byte: 1 and 244 wait 500 ms.
      FPump.Wait(uint32_t{AStep.nKeyValueExtended} * 256 + AStep.nKeyValue);
      return;
    default:
      return;
  }
}

void TKeyMappingExecutor::ReleaseHeld() {
  if (FHeld.empty()) return;
  const os::TPoint pos = FInput.GetCursorPos();
  // Release erases the matching entry and Press never stores a second one, so each turn shrinks
  // FHeld by one and the loop ends.
  while (!FHeld.empty()) {
    // A copy, since Release erases the very entry a reference would point to.
    const THeldInput last = FHeld.back();
    Release(last, pos);
  }
}

void TKeyMappingExecutor::Stop() {
  // Set before the release, so nothing pressed from here on gets sent or recorded.
  FStopped = true;
  ReleaseHeld();
}

bool TKeyMappingExecutor::Holds(const THeldInput& AInput) const {
  return std::any_of(FHeld.begin(), FHeld.end(), [&](const THeldInput& h) { return h.SameAs(AInput); });
}

void TKeyMappingExecutor::Press(const THeldInput& AInput, os::TPoint APos, THeldList* ARun) {
  // Release has no such guard, so Stop can still let go of what is held.
  if (FStopped) return;
  Send(AInput, true, APos);
  // A second down of an input already held is sent but stored once, so one up clears it.
  if (!Holds(AInput)) FHeld.push_back(AInput);
  if (ARun && std::none_of(ARun->begin(), ARun->end(), [&](const THeldInput& h) { return h.SameAs(AInput); }))
    ARun->push_back(AInput);
}

void TKeyMappingExecutor::Release(const THeldInput& AInput, os::TPoint APos, THeldList* ARun) {
  // An up is sent even when nothing matches, using the flags passed in.
  auto held = std::find_if(FHeld.begin(), FHeld.end(), [&](const THeldInput& h) { return h.SameAs(AInput); });
  // A key comes up the way it went down: a reload may have changed the extended flag of the
  // function that releases it, and the system tells an extended key from a plain one.
  const THeldInput sent = held != FHeld.end() ? *held : AInput;
  if (held != FHeld.end()) FHeld.erase(held);
  Send(sent, false, APos);
  if (ARun) {
    // The macro's list is matched by SameAs too, so it drops the entry whatever extended flag this
    // up carries.
    auto it = std::find_if(ARun->begin(), ARun->end(), [&](const THeldInput& h) { return h.SameAs(AInput); });
    if (it != ARun->end()) ARun->erase(it);
  }
}

void TKeyMappingExecutor::Send(const THeldInput& AInput, bool ADown, os::TPoint APos) {
  if (AInput.IsMouse) {
    // Data carries the X button number for X buttons and 0 for the other buttons.
    FInput.MouseEvent(ADown ? AInput.DownFlag : AInput.UpFlag, APos.X, APos.Y, AInput.Data, 0);
  } else {
    uint32_t flags = AInput.Extended ? kf::ExtendedKey : 0;
    if (!ADown) flags |= kf::KeyUp;
    // The scan code is passed as 0; only the virtual-key code and the flags describe the key.
    FInput.KeybdEvent(AInput.VirtualKey, 0, flags, 0);
  }
}

}  // namespace kovra
