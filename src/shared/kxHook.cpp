// TkxHook's binding to the hook library, its hook slots, the filters and the deferred delivery of
// recorded steps. The recorders are in kxHookRecorders.cpp.
#include "shared/kxHook.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "shared/kxHookEvents.h"

namespace kovra {
namespace {

using hookevent::MouseButtonOf;
using hookevent::ReleaseState;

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
  os::TLibraryHandle module = ALoader && !AFolder.empty() ? ALoader->Load(AFolder + kxHookDLLName) : nullptr;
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

}  // namespace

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
  if (Bind(ALoader, ADialogs, AFolder)) {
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
