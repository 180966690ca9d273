#include "shared/kxHook.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <exception>
#include <mutex>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "shared/kxKeyCode.h"

namespace kovra {
namespace {

// One binding per process, shared by every component. It counts its users so that destroying
// one component cannot pull the library out from under another one that still relies on it.
struct TkxHookBinding {
  bool Loaded = false;
  int Users = 0;
  os::ILibraryLoader* Loader = nullptr;
  os::TLibraryHandle Module = nullptr;
  TEnableHookProc EnableKeyboardHook = nullptr;
  TDisableHookProc DisableKeyboardHook = nullptr;
  TEnableHookProc EnableMouseHook = nullptr;
  TDisableHookProc DisableMouseHook = nullptr;
  // Whose callbacks the slots hold, so that a component that goes away empties them.
  const void* KeyboardSlotOwner = nullptr;
  const void* MouseSlotOwner = nullptr;
};

TkxHookBinding& Binding() {
  static TkxHookBinding binding;
  return binding;
}

void Unbind() {
  auto& b = Binding();
  if (b.Module && b.Loader) b.Loader->Free(b.Module);
  b = TkxHookBinding{};
}

template <class TProc>
TProc Export(os::ILibraryLoader& ALoader, os::TLibraryHandle AModule, const char* AName) {
  return reinterpret_cast<TProc>(ALoader.GetProc(AModule, AName));
}

bool Bind(os::ILibraryLoader* ALoader, os::IDialogs* ADialogs, const std::string& AFolder) {
  auto& b = Binding();
  if (b.Loaded) return true;
  const std::string folder = AFolder.empty() ? os::ProgramFolder() : AFolder;
  os::TLibraryHandle module = ALoader && !folder.empty() ? ALoader->Load(folder + kxHookDLLName) : nullptr;
  if (!module) {
    const std::string text = std::string(kxHookDLLName) + " can not be found!";
    if (ADialogs)
      ADialogs->ShowMessageBox(text, "Error", os::mb::IconError);
    else
      os::DebugOutput("kxHook: " + text);
    return false;
  }
  b.Loaded = true;
  b.Loader = ALoader;
  b.Module = module;
  b.EnableKeyboardHook = Export<TEnableHookProc>(*ALoader, module, kxHookExportEnableKeyboard);
  b.DisableKeyboardHook = Export<TDisableHookProc>(*ALoader, module, kxHookExportDisableKeyboard);
  b.EnableMouseHook = Export<TEnableHookProc>(*ALoader, module, kxHookExportEnableMouse);
  b.DisableMouseHook = Export<TDisableHookProc>(*ALoader, module, kxHookExportDisableMouse);
  if (!b.EnableKeyboardHook || !b.DisableKeyboardHook || !b.EnableMouseHook || !b.DisableMouseHook) {
    os::DebugOutput("kxHook: the hook library lacks an export; running without hooks");
    Unbind();
    return false;
  }
  return true;
}

int32_t ReleaseState(uintptr_t AMessage) {
  switch (AMessage) {
    case mousemsg::LButtonUp:
    case mousemsg::RButtonUp:
    case mousemsg::MButtonUp:
    case mousemsg::XButtonUp:
      return 0;
    default:
      return 1;
  }
}

// The button a mouse message names, and the high word of its mouse data where that carries the
// wheel delta or the X button number.
TMouseButtons MouseButtonOf(uintptr_t AMessage, uint32_t AMouseData, int16_t& AExValue) {
  const uint16_t high = static_cast<uint16_t>(AMouseData >> 16);
  AExValue = 0;
  switch (AMessage) {
    case mousemsg::XButtonDown:
    case mousemsg::XButtonUp:
      AExValue = static_cast<int16_t>(high);
      if (high == 1) return XCLICK4;
      if (high == 2) return XCLICK5;
      return BUTTON_NONE;
    case mousemsg::Wheel:
      AExValue = static_cast<int16_t>(high);
      if (AExValue < 0) return WHEELDOWN;
      if (AExValue > 0) return WHEELUP;
      return BUTTON_NONE;
    case mousemsg::LButtonDown:
    case mousemsg::LButtonUp:
      return LCLICK;
    case mousemsg::RButtonDown:
    case mousemsg::RButtonUp:
      return RCLICK;
    case mousemsg::MButtonDown:
    case mousemsg::MButtonUp:
      return MCLICK;
    default:
      return BUTTON_NONE;
  }
}

// Event times are a millisecond counter that wraps after about 49.7 days. Differences are taken
// modulo 2^32, so a pause across the wrap comes out right; a difference beyond half the range
// can only be an event older than the previous one, which has waited for nothing.
bool IsOlder(uint32_t ATime, uint32_t ABefore) { return ATime - ABefore > 0x7FFFFFFFu; }
uint32_t Elapsed(uint32_t ATime, uint32_t ABefore) { return IsOlder(ATime, ABefore) ? 0 : ATime - ABefore; }

// Virtual keys are 1..255; injected input can claim anything in 32 bits, which the step records
// (16-bit values) and the held marks (one byte per key) have no room for.
bool IsVirtualKey(uint32_t AVK) { return AVK >= 1 && AVK <= 255; }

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

struct TkxHook::TDataEventWorker {
  std::mutex Lock;
  std::condition_variable Wake;
  bool GlobalEvent = false;      // stop
  bool GlobalDataEvent = false;  // items queued
  std::vector<TRecordDataItem> RecordDataToProcessList;
  TSynchronizeProc Synchronize;
  // The hand-over the worker waits for, and whether it is inside the procedure right now.
  std::shared_ptr<TSyncCall> Pending;
  bool InSynchronize = false;
};

// One hand-over. The task holds it rather than the component, so the component can drop it:
// a dropped task does nothing, and the worker stops waiting for it.
struct TkxHook::TSyncCall {
  std::mutex Lock;
  std::condition_variable Changed;
  TkxHook* Owner = nullptr;  // empty once dropped
  std::thread::id RunningOn;  // the thread running the task, while it runs
  bool Done = false;
};

TkxHook::TkxHook(vcl::TComponent* AOwner, os::ILibraryLoader* ALoader, os::IDialogs* ADialogs, std::string AFolder)
    : vcl::TComponent(AOwner) {
  if (Bind(ALoader, ADialogs ? ADialogs : vcl::Application.Services().Dialogs, AFolder)) {
    FDLLLoaded = true;
    ++Binding().Users;
  }
  // The worker thread starts with the first recorded event: a component that only filters (the
  // monitor's) never needs it, and a thread costs a resident program a megabyte here and there.
  FWorker = std::make_shared<TDataEventWorker>();
}

TkxHook::~TkxHook() {
  if (FDLLLoaded) {
    auto& b = Binding();
    if (--b.Users <= 0) {
      // Freeing the library removes its hooks; the Disable exports need not be called first.
      Unbind();
    } else {
      if (b.KeyboardSlotOwner == this) {
        b.DisableKeyboardHook();
        b.KeyboardSlotOwner = nullptr;
      }
      if (b.MouseSlotOwner == this) {
        b.DisableMouseHook();
        b.MouseSlotOwner = nullptr;
      }
    }
    FDLLLoaded = false;
  }
  std::shared_ptr<TSyncCall> pending;
  bool inSynchronize = false;
  {
    std::lock_guard lock(FWorker->Lock);
    FWorker->GlobalEvent = true;
    pending = FWorker->Pending;
    inSynchronize = FWorker->InSynchronize;
  }
  FWorker->Wake.notify_all();
  if (pending) DropSyncCall(*pending);
  if (!FIdThreadComponentDataEvent.joinable()) return;
  // A procedure that waits for the GUI thread returns only once this thread has served the
  // task, which it cannot while it is here: that worker is let go, and ends on its own.
  if (inSynchronize) {
    FIdThreadComponentDataEvent.detach();
  } else {
    FIdThreadComponentDataEvent.join();
  }
}

// ---- Hook slots --------------------------------------------------------------------------

bool TkxHook::FillKeyboardSlot(TkxHookCallback ACallback) {
  if (!FDLLLoaded) return false;
  auto& b = Binding();
  b.DisableKeyboardHook();
  const bool enabled = b.EnableKeyboardHook(ACallback, this, 0) != 0;
  b.KeyboardSlotOwner = this;
  return enabled;
}

bool TkxHook::FillMouseSlot(TkxHookCallback ACallback) {
  if (!FDLLLoaded) return false;
  auto& b = Binding();
  b.DisableMouseHook();
  const bool enabled = b.EnableMouseHook(ACallback, this, 0) != 0;
  b.MouseSlotOwner = this;
  return enabled;
}

bool TkxHook::StartHookKeyboard() { return FillKeyboardSlot(&KeyboardFilterProc); }

bool TkxHook::StartHookMouse() { return FillMouseSlot(&MouseFilterProc); }

void TkxHook::StopHookKeyboard() {
  if (!FDLLLoaded) return;
  auto& b = Binding();
  b.DisableKeyboardHook();
  b.KeyboardSlotOwner = nullptr;
}

void TkxHook::StopHookMouse() {
  if (!FDLLLoaded) return;
  auto& b = Binding();
  b.DisableMouseHook();
  b.MouseSlotOwner = nullptr;
}

// ---- Filter objects ----------------------------------------------------------------------

void TkxHook::AddKeyboardHookObject(std::unique_ptr<TKeyBoardHookDetailObject> AObject) {
  if (!AObject) return;
  std::string name = std::to_string(AObject->FKeyBoardHookDetail.KeyboardVKKey);
  FKeyboardHookObjectList.Add(std::move(name), std::move(AObject));
}

void TkxHook::RemoveAllKeyboardHookObject() { FKeyboardHookObjectList.Clear(); }

void TkxHook::AddMouseHookObject(std::unique_ptr<TMouseHookDetailObject> AObject) {
  if (!AObject) return;
  std::string name = std::to_string(static_cast<int>(AObject->FMouseHookDetail.MouseButton));
  FMouseHookObjectList.Add(std::move(name), std::move(AObject));
}

void TkxHook::RemoveAllMouseHookObject() { FMouseHookObjectList.Clear(); }

// ---- Filters -----------------------------------------------------------------------------

// The library calls these from inside the system's hook call. An exception must not travel
// into the library or the system: the event then passes with the verdict reached so far.
void KX_STDCALL TkxHook::KeyboardFilterProc(void* AUserData, int32_t ACode, uintptr_t, void* AData,
                                            uint8_t* ABlocked) {
  if (!AUserData || !AData || !ABlocked) return;
  auto* self = static_cast<TkxHook*>(AUserData);
  const auto& event = *static_cast<const TKBDLLHOOKSTRUCT*>(AData);
  self->FFilterRuns.Keyboard = true;
  self->FFilterRuns.KeyboardTime = event.time;
  bool blocked = *ABlocked != 0;
  try {
    self->KeyboardFilter(ACode, event, blocked);
  } catch (...) {
    os::DebugOutput("kxHook: a keyboard handler raised an exception");
  }
  *ABlocked = blocked ? 1 : 0;
}

void KX_STDCALL TkxHook::MouseFilterProc(void* AUserData, int32_t, uintptr_t AMessage, void* AData,
                                         uint8_t* ABlocked) {
  if (!AUserData || !AData || !ABlocked) return;
  auto* self = static_cast<TkxHook*>(AUserData);
  const auto& event = *static_cast<const TMSLLHOOKSTRUCT*>(AData);
  self->FFilterRuns.Mouse = true;
  self->FFilterRuns.MouseTime = event.time;
  bool blocked = *ABlocked != 0;
  try {
    self->MouseFilter(AMessage, event, blocked);
  } catch (...) {
    os::DebugOutput("kxHook: a mouse handler raised an exception");
  }
  *ABlocked = blocked ? 1 : 0;
}

void TkxHook::KeyboardFilter(int32_t ACode, const TKBDLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  if (ACode != 0) return;
  const int32_t key = static_cast<int32_t>(AEvent.vkCode);
  const int32_t state = (AEvent.flags & kbdflags::Up) ? 0 : 1;
  const int32_t extended = static_cast<int32_t>(AEvent.flags & kbdflags::Extended);
  if (OnHookKeyboardAllKey) OnHookKeyboardAllKey(key, state, extended, ABlocked, AEvent.scanCode);
  if (!OnHookKeyboardKey) return;
  if (IgnoreInjectedKeys && (AEvent.flags & kbdflags::Injected) != 0) return;
  for (const auto& item : FKeyboardHookObjectList) {
    const TKeyBoardHookDetail& d = item.Object->FKeyBoardHookDetail;
    if (d.KeyboardVKKey == -1) return;
    if (d.KeyExtended != extended) continue;
    const bool byVK = d.KeyboardVKKey != 0 && static_cast<int64_t>(d.KeyboardVKKey) == AEvent.vkCode;
    const bool byScan = d.KeyboardSCANKey != 0 && static_cast<int64_t>(d.KeyboardSCANKey) == AEvent.scanCode;
    if (!byVK && !byScan) continue;
    if (d.block == 1) ABlocked = true;
    // The handler may rebuild the list: nothing of it is touched after this call.
    OnHookKeyboardKey(key, state, extended, ABlocked, AEvent.scanCode);
    return;
  }
}

void TkxHook::MouseFilter(uintptr_t AMessage, const TMSLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  const bool injected = (AEvent.flags & msflags::Injected) != 0;
  if (AMessage == mousemsg::Move) {
    if (OnHookMouseMove && !injected) {
      OnHookMouseMove(AEvent.x, AEvent.y, static_cast<double>(AEvent.time));
      ABlocked = false;
    }
    return;
  }
  // Our own synthesised input (and anyone else's) is never reinterpreted.
  if (injected) return;

  const int32_t state = ReleaseState(AMessage);
  int16_t exValue = 0;
  const TMouseButtons button = MouseButtonOf(AMessage, AEvent.mouseData, exValue);

  if (OnHookMouseAllButton) OnHookMouseAllButton(button, state, exValue, ABlocked);
  // An event that names no button (a zero wheel delta, a third X button, a horizontal wheel)
  // has no function to carry out, so it is never reported or swallowed as a button.
  if (!OnHookMouseButton || button == BUTTON_NONE) return;
  if (AMessage < mousemsg::Move || AMessage > mousemsg::Move + OTHERFUNCTION) return;
  const auto stateBit = static_cast<TMouseButtonStateSet>(1u << (AMessage - mousemsg::Move));
  for (const auto& item : FMouseHookObjectList) {
    const TMouseHookDetail& d = item.Object->FMouseHookDetail;
    if ((d.MouseStateSet & stateBit) == 0 || d.MouseButton < button) continue;
    if (d.ModifiedFunction != button) OnHookMouseButton(button, state, ABlocked);
    return;
  }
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

void TkxHook::RecordKeyboardSingleKey() { FillKeyboardSlot(&KeyboardRecorderProc<&TkxHook::SingleKeyRecorder>); }

void TkxHook::StopRecordKeyboardSingleKey() { StopHookKeyboard(); }

void TkxHook::RecordKeyboardComboKey() {
  FillKeyboardSlot(&KeyboardRecorderProc<&TkxHook::ComboKeyRecorder>);
  FLastTimeKeyboardCombo = 0;
  FHasLastKeyboardCombo = false;
  // A modifier held from before would never be seen going down, and one still marked from an
  // earlier recording may have gone up unseen.
  FComboModifiers = 0;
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

void TkxHook::SingleKeyRecorder(const TKBDLLHOOKSTRUCT& AEvent, bool& ABlocked) {
  if (!OnRecordKeyboardSingleKey) return;
  const int32_t extended = static_cast<int32_t>(AEvent.flags & kbdflags::Extended);
  const int32_t key = static_cast<int32_t>(AEvent.vkCode);
  OnRecordKeyboardSingleKey(key, AEvent.scanCode, (AEvent.flags & kbdflags::Up) ? 0 : 1, extended,
                            GetKeyDescription(key, extended), ABlocked);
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
  if (!OnRecordKeyboardMacroKey || !IsVirtualKey(AEvent.vkCode)) return;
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

// ---- Deferred delivery -------------------------------------------------------------------

void TkxHook::QueueRecordData(TRecordDataItem AItem) {
  if (!FIdThreadComponentDataEvent.joinable())
    FIdThreadComponentDataEvent = std::thread(&TkxHook::WorkerLoop, FWorker, this);
  {
    std::lock_guard lock(FWorker->Lock);
    FWorker->RecordDataToProcessList.push_back(AItem);
    FWorker->GlobalDataEvent = true;
  }
  FWorker->Wake.notify_all();
}

void TkxHook::SetSynchronize(TSynchronizeProc ASynchronize) {
  std::lock_guard lock(FWorker->Lock);
  FWorker->Synchronize = std::move(ASynchronize);
}

void TkxHook::WorkerLoop(const std::shared_ptr<TDataEventWorker>& AWorker, TkxHook* AOwner) {
  TDataEventWorker& worker = *AWorker;
  std::unique_lock lock(worker.Lock);
  for (;;) {
    worker.Wake.wait(lock, [&] { return worker.GlobalDataEvent || worker.GlobalEvent; });
    if (worker.GlobalEvent) return;
    // Taken back at once, so one signal means one hand-over and the worker does not spin.
    worker.GlobalDataEvent = false;
    TSynchronizeProc synchronize = worker.Synchronize;
    if (!synchronize) continue;
    // Registered before the lock goes, so a destructor from now on finds the call to drop.
    auto call = std::make_shared<TSyncCall>();
    call->Owner = AOwner;
    worker.Pending = call;
    worker.InSynchronize = true;
    lock.unlock();
    try {
      synchronize([call] { RunSyncCall(call); });
    } catch (...) {
      os::DebugOutput("kxHook: the synchronize procedure failed; the hand-over is dropped");
      DropSyncCall(*call);
    }
    lock.lock();
    worker.InSynchronize = false;
    lock.unlock();
    {
      std::unique_lock callLock(call->Lock);
      call->Changed.wait(callLock, [&] { return call->Done || !call->Owner; });
    }
    lock.lock();
    worker.Pending.reset();
  }
}

void TkxHook::RunSyncCall(const std::shared_ptr<TSyncCall>& ACall) {
  TkxHook* owner;
  {
    std::lock_guard lock(ACall->Lock);
    owner = ACall->Owner;
    if (!owner) return;
    ACall->RunningOn = std::this_thread::get_id();
  }
  try {
    owner->ProcessDataEvent();
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("kxHook: a recording handler raised an exception: ") + e.what());
  } catch (...) {
    os::DebugOutput("kxHook: a recording handler raised an exception");
  }
  {
    std::lock_guard lock(ACall->Lock);
    ACall->RunningOn = std::thread::id();
    ACall->Done = true;
  }
  ACall->Changed.notify_all();
}

void TkxHook::DropSyncCall(TSyncCall& ACall) {
  std::unique_lock lock(ACall.Lock);
  ACall.Owner = nullptr;
  ACall.Changed.notify_all();
  // A task already running elsewhere finishes before its component goes; one running on this
  // thread is the caller's own frame.
  const auto self = std::this_thread::get_id();
  ACall.Changed.wait(lock, [&] { return ACall.RunningOn == std::thread::id() || ACall.RunningOn == self; });
}

void TkxHook::ProcessDataEvent() {
  std::vector<TRecordDataItem> items;
  {
    std::lock_guard lock(FWorker->Lock);
    items.swap(FWorker->RecordDataToProcessList);
  }
  for (const TRecordDataItem& item : items) {
    if (!item.Step) continue;
    if (item.Kind == recordkind::KeyboardStep) {
      if (!OnRecordKeyboardMacroKey) continue;
      const TMACROKEYHOOK& s = static_cast<const TMacroKeyObject*>(item.Step)->FMacroKey;
      OnRecordKeyboardMacroKey(s.nKeyType, s.nKeyValue, s.nKeyState, s.nKeyValueExtended, s.Time, s.MacroKeyString,
                               s.MacroKeyStateString, FMacroKeyList);
    } else if (item.Kind == recordkind::MouseStep) {
      if (!OnRecordMouseMacroKey) continue;
      const TMOUSEMACROKEY& s = static_cast<const TMOUSEMacroKeyObject*>(item.Step)->FMOUSEMacroKey;
      OnRecordMouseMacroKey(s.nKeyType, s.MouseButton, s.nKeyState, s.X, s.Y, s.Time, s.MacroKeyString,
                            s.MacroKeyStateString, FMouseMacroKeyList);
    }
  }
}

}  // namespace kovra
