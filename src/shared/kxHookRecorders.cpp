// The recorders of TkxHook: single key, combination, the two keyboard macro recorders and the
// mouse macro recorder. The hook slots, the filters and the deferred delivery are in kxHook.cpp.
#include "shared/kxHook.h"

#include <algorithm>
#include <iterator>

#include "platform/os/Debug.h"
#include "shared/kxHookEvents.h"
#include "shared/kxKeyCode.h"

namespace kovra {
namespace {

using hookevent::MouseButtonOf;
using hookevent::ReleaseState;

// Event times are a millisecond counter that wraps after about 49.7 days. Differences are taken
// modulo 2^32, so a pause across the wrap comes out right; a difference beyond half the range
// can only be an event older than the previous one, which has waited for nothing.
bool IsOlder(uint32_t ATime, uint32_t ABefore) { return ATime - ABefore > 0x7FFFFFFFu; }
uint32_t Elapsed(uint32_t ATime, uint32_t ABefore) { return IsOlder(ATime, ABefore) ? 0 : ATime - ABefore; }

// Virtual keys are 1..255; injected input can claim anything in 32 bits, which the step records
// (16-bit values) and the held marks (one byte per key) have no room for.
bool IsVirtualKey(uint32_t AVK) { return AVK >= 1 && AVK <= 255; }

// The left and right Windows keys, each with its bit in FWinKeysTaken.
uint8_t WinKeyBit(uint32_t AVK) {
  if (AVK == 0x5B) return 1;
  if (AVK == 0x5C) return 2;
  return 0;
}

// The modifier keys the combination recorder lets through, each with its bit in
// FComboModifiers, grouped as the combination's modifier bits and text name them.
struct TComboModifier {
  uint32_t Left, Right;
  uint16_t Bit;
  const char* Text;
};
constexpr TComboModifier ComboModifiers[] = {
    {0xA2, 0xA3, 2, "Ctrl+"}, {0xA4, 0xA5, 1, "Alt+"}, {0x5B, 0x5C, 8, "Win+"}, {0xA0, 0xA1, 4, "Shift+"}};

int ComboModifierSlot(uint32_t AVK) {
  for (size_t i = 0; i < std::size(ComboModifiers); ++i) {
    if (AVK == ComboModifiers[i].Left) return static_cast<int>(2 * i);
    if (AVK == ComboModifiers[i].Right) return static_cast<int>(2 * i + 1);
  }
  return -1;
}

uint16_t ClampToWord(int64_t AValue) {
  return static_cast<uint16_t>(std::clamp<int64_t>(AValue, 0, 0xFFFF));
}

const char* StateText(bool APress) { return APress ? "Down" : "Up"; }

}  // namespace

std::string MouseButtonDescription(TMouseButtons AButton) {
  for (const auto& row : MouseButtonStrings)
    if (row.MouseButton == AButton) return row.ButtonDescription;
  return {};
}

// ---- Recording ---------------------------------------------------------------------------

template <void (TkxHook::*AHandler)(const TKBDLLHOOKSTRUCT&, bool&)>
void KX_STDCALL TkxHook::KeyboardRecorderProc(void* AUserData, int32_t, uintptr_t, void* AData, uint8_t* ABlocked) {
  if (!AUserData || !AData || !ABlocked) return;
  bool blocked = *ABlocked != 0;
  try {
    (static_cast<TkxHook*>(AUserData)->*AHandler)(*static_cast<const TKBDLLHOOKSTRUCT*>(AData), blocked);
  } catch (...) {
    os::DebugOutput("kxHook: a recording handler raised an exception");
  }
  *ABlocked = blocked ? 1 : 0;
}

void KX_STDCALL TkxHook::MouseRecorderProc(void* AUserData, int32_t, uintptr_t AMessage, void* AData,
                                           uint8_t* ABlocked) {
  if (!AUserData || !AData || !ABlocked) return;
  bool blocked = *ABlocked != 0;
  try {
    static_cast<TkxHook*>(AUserData)->MouseMacroRecorder(AMessage, *static_cast<const TMSLLHOOKSTRUCT*>(AData),
                                                          blocked);
  } catch (...) {
    os::DebugOutput("kxHook: a recording handler raised an exception");
  }
  *ABlocked = blocked ? 1 : 0;
}

void TkxHook::RecordKeyboardSingleKey() {
  FWinKeysTaken = 0;
  FillKeyboardSlot(&KeyboardRecorderProc<&TkxHook::SingleKeyRecorder>);
}

void TkxHook::StopRecordKeyboardSingleKey() { StopHookKeyboard(); }

void TkxHook::RecordKeyboardComboKey() {
  FillKeyboardSlot(&KeyboardRecorderProc<&TkxHook::ComboKeyRecorder>);
  FLastTimeKeyboardCombo = 0;
  FHasLastKeyboardCombo = false;
  // A modifier held from before would never be seen going down, and one still marked from an
  // earlier recording may have gone up unseen.
  FComboModifiers = 0;
  FWinKeysTaken = 0;
}

void TkxHook::StopRecordKeyboardComboKey() {
  StopHookKeyboard();
  FLastTimeKeyboardCombo = 0;
  FHasLastKeyboardCombo = false;
  FComboModifiers = 0;
}

void TkxHook::RecordKeyboardMacroKey() {
  FMacroKeyList.Clear();
  FLastTimeKeyboardMacro = 0;
  FHasLastKeyboardMacro = false;
  FillKeyboardSlot(&KeyboardRecorderProc<&TkxHook::MacroKeyRecorder>);
}

void TkxHook::RecordKeyboardMacroKeyEx() {
  FLastMacroKey = TKBDLLHOOKSTRUCT{};
  FTotalMacroTime = 0;
  std::fill(std::begin(FAllKeyState), std::end(FAllKeyState), uint8_t{0});
  FMacroKeyList.Clear();
  FillKeyboardSlot(&KeyboardRecorderProc<&TkxHook::MacroKeyRecorderEx>);
}

void TkxHook::StopRecordKeyboardMacroKey() {
  StopHookKeyboard();
  if (OnStopRecordKeyboardMacroKey) OnStopRecordKeyboardMacroKey(FMacroKeyList);
  FMacroKeyList.Clear();
}

void TkxHook::RecordMouseMacro() {
  FMouseMacroKeyList.Clear();
  FillMouseSlot(&MouseRecorderProc);
  FLastTimeMouseMacro = 0;
  FHasLastMouseMacro = false;
}

void TkxHook::StopRecordMouseMacro() {
  StopHookMouse();
  if (OnStopRecordMouseMacroKey) OnStopRecordMouseMacroKey(FMouseMacroKeyList);
}

bool TkxHook::TakeWinKey(const TKBDLLHOOKSTRUCT& AEvent) {
  const uint8_t bit = WinKeyBit(AEvent.vkCode);
  if (bit == 0) return false;
  if ((AEvent.flags & kbdflags::Up) == 0) {
    FWinKeysTaken = static_cast<uint8_t>(FWinKeysTaken | bit);
    return true;
  }
  // A release whose press the system saw (the key was down before recording began) is the
  // system's: swallowing it would leave the key held there.
  const bool taken = (FWinKeysTaken & bit) != 0;
  FWinKeysTaken = static_cast<uint8_t>(FWinKeysTaken & ~bit);
  return taken;
}

void TkxHook::SingleKeyRecorder(const TKBDLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  // Taken whether or not anyone listens, so that a press and its release always go the same way.
  const bool winKey = TakeWinKey(AEvent);
  if (OnRecordKeyboardSingleKey) {
    const int32_t extended = static_cast<int32_t>(AEvent.flags & kbdflags::Extended);
    const int32_t key = static_cast<int32_t>(AEvent.vkCode);
    OnRecordKeyboardSingleKey(key, AEvent.scanCode, (AEvent.flags & kbdflags::Up) ? 0 : 1, extended,
                              GetKeyDescription(key, extended), ABlocked);
  }
  if (winKey) ABlocked = true;
}

bool TkxHook::ComboModifierHeld(uint32_t AVK) const {
  const int slot = ComboModifierSlot(AVK);
  return slot >= 0 && (FComboModifiers & (1u << slot)) != 0;
}

void TkxHook::ComboKeyRecorder(const TKBDLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  const bool press = (AEvent.flags & kbdflags::Up) == 0;
  const int slot = ComboModifierSlot(AEvent.vkCode);
  // Modifiers are followed whether or not anyone listens, so that a handler assigned later
  // still reads them right.
  if (slot >= 0) {
    const auto bit = static_cast<uint8_t>(1u << slot);
    FComboModifiers = static_cast<uint8_t>(press ? (FComboModifiers | bit) : (FComboModifiers & ~bit));
    if (TakeWinKey(AEvent)) ABlocked = true;
    return;
  }
  if (!OnRecordKeyboardComboKey || !press) return;
  // Not a key at all: it passes, and nothing is made of it.
  if (!IsVirtualKey(AEvent.vkCode)) return;

  TCOMBOKEY& combo = FComboKeyInfo;
  FComboKeyString.clear();
  combo.nModifier = 0;
  if (combo.nKeyValue1 != 0 && combo.nKeyValue2 != 0) {
    combo.nKeyValue1 = combo.nKeyValue1Extended = 0;
    combo.nKeyValue2 = combo.nKeyValue2Extended = 0;
  }
  for (const auto& m : ComboModifiers) {
    if (ComboModifierHeld(m.Left) || ComboModifierHeld(m.Right)) {
      combo.nModifier = static_cast<uint16_t>(combo.nModifier | m.Bit);
      FComboKeyString += m.Text;
    }
  }

  const auto vk = static_cast<uint16_t>(AEvent.vkCode);
  const auto extended = static_cast<uint16_t>(AEvent.flags & kbdflags::Extended);
  // Nearness either way: a time that runs backwards is as near as one that runs forwards.
  const uint32_t forward = AEvent.time - FLastTimeKeyboardCombo;
  const uint32_t gap = std::min(forward, 0u - forward);
  if (!FHasLastKeyboardCombo || gap > 100) {
    combo.nKeyValue1 = vk;
    combo.nKeyValue1Extended = extended;
    combo.nKeyValue2 = combo.nKeyValue2Extended = 0;
  } else if (combo.nKeyValue1 == 0) {
    combo.nKeyValue1 = vk;
    combo.nKeyValue1Extended = extended;
  } else if (combo.nKeyValue2 == 0) {
    if (vk == combo.nKeyValue1) {
      combo.nKeyValue1Extended = extended;
    } else {
      combo.nKeyValue2 = vk;
      combo.nKeyValue2Extended = extended;
    }
  }
  FLastTimeKeyboardCombo = AEvent.time;
  FHasLastKeyboardCombo = true;

  std::string keys;
  if (combo.nKeyValue1 != 0) {
    keys = GetKeyDescription(combo.nKeyValue1, combo.nKeyValue1Extended);
    if (combo.nKeyValue2 != 0) keys += "+" + GetKeyDescription(combo.nKeyValue2, combo.nKeyValue2Extended);
  }
  // Swallowed before the handler runs, so that a handler that fails still keeps the key from
  // the application under the dialog.
  ABlocked = true;
  if (keys.empty()) return;
  FComboKeyString += keys;
  const TCOMBOKEY reported = combo;
  OnRecordKeyboardComboKey(reported.nKeyValue1, reported.nKeyValue1Extended, reported.nKeyValue2,
                           reported.nKeyValue2Extended, reported.nModifier, FComboKeyString);
}

void TkxHook::AddMacroStep(uint16_t AType, uint16_t AState, uint16_t AValue, uint16_t AExtended, uint32_t ATime,
                           const std::string& AText, const std::string& AStateText) {
  auto step = std::make_unique<TMacroKeyObject>();
  step->FMacroKey = {AType, AState, AValue, AExtended, static_cast<double>(ATime), AText, AStateText};
  FMacroKeyList.Add(std::to_string(FMacroKeyList.Count()), std::move(step));
}

void TkxHook::MacroKeyRecorder(const TKBDLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  if (!OnRecordKeyboardMacroKey || FMacroKeyList.Count() > MaxRecordedSteps || !IsVirtualKey(AEvent.vkCode))
    return;
  const double time = static_cast<double>(AEvent.time);
  if (FHasLastKeyboardMacro) {
    const uint32_t pause = Elapsed(AEvent.time, FLastTimeKeyboardMacro);
    if (pause > 10 && pause < 2000) {
      const std::string text = std::to_string(pause);
      AddMacroStep(0, 0, static_cast<uint16_t>(pause), 0, AEvent.time, text, "ms");
      OnRecordKeyboardMacroKey(0, static_cast<int32_t>(pause), 0, 0, time, text, "ms", FMacroKeyList);
    }
  }
  FLastTimeKeyboardMacro = AEvent.time;
  FHasLastKeyboardMacro = true;

  const bool press = (AEvent.flags & kbdflags::Up) == 0;
  const auto vk = static_cast<uint16_t>(AEvent.vkCode);
  const auto extended = static_cast<uint16_t>(AEvent.flags & kbdflags::Extended);
  const std::string text = GetKeyDescription(vk, extended);
  AddMacroStep(1, press ? 1 : 0, vk, extended, AEvent.time, text, StateText(press));
  ABlocked = true;
  OnRecordKeyboardMacroKey(1, vk, press ? 1 : 0, extended, time, text, StateText(press), FMacroKeyList);
}

void TkxHook::MacroKeyRecorderEx(const TKBDLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  if (!OnRecordKeyboardMacroKeyEx || FMacroKeyList.Count() > MaxRecordedSteps || !IsVirtualKey(AEvent.vkCode)) return;
  const bool press = (AEvent.flags & kbdflags::Up) == 0;
  const uint32_t sameBits = kbdflags::Extended | kbdflags::Up;
  bool pauseWanted = false;
  if (FLastMacroKey.vkCode == 0) {
    FLastMacroKey = AEvent;
    FTotalMacroTime = 0;
  } else {
    FTotalMacroTime = Elapsed(AEvent.time, FLastMacroKey.time);
    const bool same =
        AEvent.vkCode == FLastMacroKey.vkCode && (AEvent.flags & sameBits) == (FLastMacroKey.flags & sameBits);
    // An auto-repeat keeps the first press as the start of the hold.
    if (!(same && press)) {
      FLastMacroKey = AEvent;
      if (!press) FAllKeyState[AEvent.vkCode] = 0;
      pauseWanted = true;
    }
  }
  if (pauseWanted && FTotalMacroTime > 0) {
    FTotalMacroTime = std::min<uint32_t>(FTotalMacroTime, 0xFFFF);
    const std::string text = std::to_string(FTotalMacroTime);
    AddMacroStep(0, 0, static_cast<uint16_t>(FTotalMacroTime), 0, AEvent.time, text, "ms");
  }
  ABlocked = true;
  if (FAllKeyState[AEvent.vkCode] != 0) return;
  if (press) FAllKeyState[AEvent.vkCode] = 1;
  const auto vk = static_cast<uint16_t>(AEvent.vkCode);
  const auto extended = static_cast<uint16_t>(AEvent.flags & kbdflags::Extended);
  const std::string text = GetKeyDescription(vk, extended);
  AddMacroStep(1, press ? 1 : 0, vk, extended, AEvent.time, text, StateText(press));
  OnRecordKeyboardMacroKeyEx(1, vk, press ? 1 : 0, extended, static_cast<double>(AEvent.time), FTotalMacroTime, text,
                             StateText(press), FMacroKeyList);
}

void TkxHook::MouseMacroRecorder(uintptr_t AMessage, const TMSLLHOOKSTRUCT& AEvent, bool&) {
  if (!OnRecordMouseMacroKey || (AEvent.flags & msflags::Injected) != 0) return;
  if (FMouseMacroKeyList.Count() > MaxRecordedSteps) return;
  const int32_t state = ReleaseState(AMessage);
  int16_t exValue = 0;
  const TMouseButtons button = MouseButtonOf(AMessage, AEvent.mouseData, exValue);
  // Screen positions left of or above the primary screen are negative; a step keeps 16 bits.
  const uint16_t x = ClampToWord(AEvent.x);
  const uint16_t y = ClampToWord(AEvent.y);
  const double time = static_cast<double>(AEvent.time);
  auto addStep = [&](uint16_t AType, uint16_t AState, TMouseButtons AButton, uint16_t ATimeValue,
                     const std::string& AText, const char* AStateText) {
    auto step = std::make_unique<TMOUSEMacroKeyObject>();
    step->FMOUSEMacroKey = {AType, AState, AButton, x, y, ATimeValue, time, AText, AStateText};
    FMouseMacroKeyList.Add(std::to_string(FMouseMacroKeyList.Count()), std::move(step));
  };

  if (!FHasLastMouseMacro || IsOlder(AEvent.time, FLastTimeMouseMacro)) {
    // The first event, or one older than the last: it starts the timing afresh, no pause.
    FLastTimeMouseMacro = AEvent.time;
    FHasLastMouseMacro = true;
  } else {
    const uint32_t pause = AEvent.time - FLastTimeMouseMacro;
    FLastTimeMouseMacro = AEvent.time;
    const std::string text = std::to_string(pause);
    addStep(0, 0, BUTTON_NONE, static_cast<uint16_t>(std::min<uint32_t>(pause, 0xFFFF)), text, "ms");
    OnRecordMouseMacroKey(0, BUTTON_NONE, 0, x, y, time, text, "ms", FMouseMacroKeyList);
  }
  if (button == BUTTON_NONE) return;
  const std::string name = MouseButtonDescription(button);
  addStep(1, static_cast<uint16_t>(state), button, 0, name, StateText(state == 1));
  OnRecordMouseMacroKey(1, button, state, x, y, time, name, StateText(state == 1), FMouseMacroKeyList);
}

}  // namespace kovra
