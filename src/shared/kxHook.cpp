#include "shared/kxHook.h"

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#ifdef _WIN32
#include "platform/os/win32/Win32Library.h"
#endif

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

bool Bind(os::ILibraryLoader* ALoader, os::IDialogs& ADialogs, const std::string& AFolder) {
  auto& b = Binding();
  if (b.Loaded) return true;
  const std::string folder = AFolder.empty() ? os::ProgramFolder() : AFolder;
  os::TLibraryHandle module = ALoader && !folder.empty() ? ALoader->Load(folder + kxHookDLLName) : nullptr;
  if (!module) {
    ADialogs.ShowMessageBox(std::string(kxHookDLLName) + " can not be found!", "Error", os::mb::IconError);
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

}  // namespace

os::ILibraryLoader* TkxHook::DefaultLibraryLoader() {
#ifdef _WIN32
  return &os::Win32LibraryLoader();
#else
  return nullptr;
#endif
}

TkxHook::TkxHook(vcl::TComponent* AOwner, os::ILibraryLoader* ALoader, os::IDialogs* ADialogs, std::string AFolder)
    : vcl::TComponent(AOwner) {
  if (Bind(ALoader, ADialogs ? *ADialogs : os::Dialogs(), AFolder)) {
    FDLLLoaded = true;
    ++Binding().Users;
  }
  FIdThreadComponentDataEvent = std::thread([this] { WorkerLoop(); });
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
  {
    std::lock_guard lock(FWorkerLock);
    FGlobalEvent = true;
  }
  FWorkerWake.notify_all();
  if (FIdThreadComponentDataEvent.joinable()) FIdThreadComponentDataEvent.join();
}

// ---- Hook slots --------------------------------------------------------------------------

void TkxHook::FillKeyboardSlot(TkxHookCallback ACallback) {
  if (!FDLLLoaded) return;
  auto& b = Binding();
  b.DisableKeyboardHook();
  b.EnableKeyboardHook(ACallback, this, 0);
  b.KeyboardSlotOwner = this;
}

void TkxHook::FillMouseSlot(TkxHookCallback ACallback) {
  if (!FDLLLoaded) return;
  auto& b = Binding();
  b.DisableMouseHook();
  b.EnableMouseHook(ACallback, this, 0);
  b.MouseSlotOwner = this;
}

void TkxHook::StartHookKeyboard() { FillKeyboardSlot(&KeyboardFilterProc); }

void TkxHook::StartHookMouse() { FillMouseSlot(&MouseFilterProc); }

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
  bool blocked = *ABlocked != 0;
  try {
    static_cast<TkxHook*>(AUserData)->KeyboardFilter(ACode, *static_cast<const TKBDLLHOOKSTRUCT*>(AData), blocked);
  } catch (...) {
    os::DebugOutput("kxHook: a keyboard handler raised an exception");
  }
  *ABlocked = blocked ? 1 : 0;
}

void KX_STDCALL TkxHook::MouseFilterProc(void* AUserData, int32_t, uintptr_t AMessage, void* AData,
                                         uint8_t* ABlocked) {
  if (!AUserData || !AData || !ABlocked) return;
  bool blocked = *ABlocked != 0;
  try {
    static_cast<TkxHook*>(AUserData)->MouseFilter(AMessage, *static_cast<const TMSLLHOOKSTRUCT*>(AData), blocked);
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
  const uint16_t high = static_cast<uint16_t>(AEvent.mouseData >> 16);
  int16_t exValue = 0;
  TMouseButtons button = BUTTON_NONE;
  switch (AMessage) {
    case mousemsg::XButtonDown:
    case mousemsg::XButtonUp:
      exValue = static_cast<int16_t>(high);
      if (high == 1) button = XCLICK4;
      else if (high == 2) button = XCLICK5;
      break;
    case mousemsg::Wheel:
      exValue = static_cast<int16_t>(high);
      if (exValue < 0) button = WHEELDOWN;
      else if (exValue > 0) button = WHEELUP;
      break;
    case mousemsg::LButtonDown:
    case mousemsg::LButtonUp:
      button = LCLICK;
      break;
    case mousemsg::RButtonDown:
    case mousemsg::RButtonUp:
      button = RCLICK;
      break;
    case mousemsg::MButtonDown:
    case mousemsg::MButtonUp:
      button = MCLICK;
      break;
    default:
      break;
  }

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

// ---- Deferred delivery -------------------------------------------------------------------

void TkxHook::QueueRecordData(TRecordDataItem AItem) {
  {
    std::lock_guard lock(FWorkerLock);
    FRecordDataToProcessList.push_back(AItem);
    FGlobalDataEvent = true;
  }
  FWorkerWake.notify_all();
}

void TkxHook::SetSynchronize(TSynchronizeProc ASynchronize) {
  std::lock_guard lock(FWorkerLock);
  FSynchronize = std::move(ASynchronize);
}

void TkxHook::WorkerLoop() {
  std::unique_lock lock(FWorkerLock);
  for (;;) {
    FWorkerWake.wait(lock, [this] { return FGlobalDataEvent || FGlobalEvent; });
    if (FGlobalDataEvent && !FGlobalEvent) {
      // Taken back at once, so one signal means one hand-over and the worker does not spin.
      FGlobalDataEvent = false;
      TSynchronizeProc synchronize = FSynchronize;
      if (!synchronize) continue;
      lock.unlock();
      synchronize([this] { ProcessDataEvent(); });
      lock.lock();
      continue;
    }
    if (FGlobalEvent) return;
  }
}

void TkxHook::ProcessDataEvent() {
  std::vector<TRecordDataItem> items;
  {
    std::lock_guard lock(FWorkerLock);
    items.swap(FRecordDataToProcessList);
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
