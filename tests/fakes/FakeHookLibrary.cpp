/*
 * Implements the hook library fake: GetProc hands out four free functions that reach the object
 * through a file-level pointer set by the newest constructor, so only the latest TFakeHookLibrary
 * gets export calls. Enable fills the object's callback slot unless RefuseHooks is set, Disable
 * and Free empty it, and SendKey and SendMouse call whatever slot is filled and return the blocked
 * flag the callback wrote. Load returns the address of a file-level int as the module handle, and
 * GetProc and Free act only on that handle.
 */
#include "FakeHookLibrary.h"


namespace fakes {
namespace {

// Plain exports cannot carry an object, so they forward to the one fake alive.
TFakeHookLibrary* Current = nullptr;

// With no fake alive this returns 0 unrecorded; otherwise the call is logged before RefuseHooks is
// checked, so refused attempts show in Calls. The last argument is ignored.
int32_t KX_STDCALL FakeEnableKeyboardHook(kovra::TkxHookCallback ACallback, void* AUserData, uint32_t) {
  if (!Current) return 0;
  Current->Calls.push_back(kovra::kxHookExportEnableKeyboard);
  if (Current->RefuseHooks) {
    Current->KeyboardCallback = nullptr;
    Current->KeyboardUserData = nullptr;
    return 0;
  }
  Current->KeyboardCallback = ACallback;
  Current->KeyboardUserData = AUserData;
  // A hook installed afresh is called again, whatever happened to the one before.
  Current->KeyboardDropped = false;
  return 1;
}

// Disabling always reports success and leaves KeyboardDropped as it was.
int32_t KX_STDCALL FakeDisableKeyboardHook() {
  if (!Current) return 0;
  Current->Calls.push_back(kovra::kxHookExportDisableKeyboard);
  Current->KeyboardCallback = nullptr;
  Current->KeyboardUserData = nullptr;
  return 1;
}

// Same rules as the keyboard export, on the mouse slot.
int32_t KX_STDCALL FakeEnableMouseHook(kovra::TkxHookCallback ACallback, void* AUserData, uint32_t) {
  if (!Current) return 0;
  Current->Calls.push_back(kovra::kxHookExportEnableMouse);
  if (Current->RefuseHooks) {
    Current->MouseCallback = nullptr;
    Current->MouseUserData = nullptr;
    return 0;
  }
  Current->MouseCallback = ACallback;
  Current->MouseUserData = AUserData;
  // A hook installed afresh is called again, whatever happened to the one before.
  Current->MouseDropped = false;
  return 1;
}

int32_t KX_STDCALL FakeDisableMouseHook() {
  if (!Current) return 0;
  Current->Calls.push_back(kovra::kxHookExportDisableMouse);
  Current->MouseCallback = nullptr;
  Current->MouseUserData = nullptr;
  return 1;
}

// Any non-null value serves as the module handle.
int ModuleToken = 0;

}  // namespace

// A newer fake takes the exports over from an older one still alive.
TFakeHookLibrary::TFakeHookLibrary() { Current = this; }

// Clearing only when still current keeps an older fake's destruction from cutting off a newer one.
TFakeHookLibrary::~TFakeHookLibrary() {
  if (Current == this) Current = nullptr;
}

// An empty or dropped slot returns false, so the event passes. The callback gets a copy it may
// change, blocked starts at 0, and the message is chosen by the Up flag.
bool TFakeHookLibrary::SendKey(const kovra::TKBDLLHOOKSTRUCT& AEvent, int32_t ACode) {
  if (!KeyboardCallback || KeyboardDropped) return false;
  kovra::TKBDLLHOOKSTRUCT event = AEvent;
  uint8_t blocked = 0;
  KeyboardCallback(KeyboardUserData, ACode, AEvent.flags & kovra::kbdflags::Up ? 0x101 : 0x100, &event, &blocked);
  return blocked != 0;
}

// The message is passed through as given.
bool TFakeHookLibrary::SendMouse(uintptr_t AMessage, const kovra::TMSLLHOOKSTRUCT& AEvent, int32_t ACode) {
  if (!MouseCallback || MouseDropped) return false;
  kovra::TMSLLHOOKSTRUCT event = AEvent;
  uint8_t blocked = 0;
  MouseCallback(MouseUserData, ACode, AMessage, &event, &blocked);
  return blocked != 0;
}

// Each load is recorded even when absent; repeated loads return the same handle.
os::TLibraryHandle TFakeHookLibrary::Load(const std::string& AFullPath) {
  LoadedPaths.push_back(AFullPath);
  if (!Present) return nullptr;
  Loaded = true;
  return &ModuleToken;
}

// MissingExports is checked first, so a test can hide any export; unknown names give null.
void* TFakeHookLibrary::GetProc(os::TLibraryHandle ALibrary, const char* AName) {
  if (ALibrary != &ModuleToken || MissingExports.count(AName)) return nullptr;
  const std::string name = AName;
  if (name == kovra::kxHookExportEnableKeyboard) return reinterpret_cast<void*>(&FakeEnableKeyboardHook);
  if (name == kovra::kxHookExportDisableKeyboard) return reinterpret_cast<void*>(&FakeDisableKeyboardHook);
  if (name == kovra::kxHookExportEnableMouse) return reinterpret_cast<void*>(&FakeEnableMouseHook);
  if (name == kovra::kxHookExportDisableMouse) return reinterpret_cast<void*>(&FakeDisableMouseHook);
  return nullptr;
}

// Foreign handles are ignored; freeing empties both slots but keeps the dropped flags and Calls.
void TFakeHookLibrary::Free(os::TLibraryHandle ALibrary) {
  if (ALibrary != &ModuleToken) return;
  ++FreeCount;
  Loaded = false;
  KeyboardCallback = nullptr;
  KeyboardUserData = nullptr;
  MouseCallback = nullptr;
  MouseUserData = nullptr;
}

}  // namespace fakes
