// kxHook.dll: system-wide low-level keyboard and mouse hooks whose events are handed to one
// registered callback per kind, on the thread that enabled the hook.
#include <windows.h>

#include <cstddef>

#include "shared/kxHookApi.h"

// The component reads the system's records through our mirrors of them.
static_assert(sizeof(KBDLLHOOKSTRUCT) == sizeof(kovra::TKBDLLHOOKSTRUCT));
static_assert(offsetof(KBDLLHOOKSTRUCT, vkCode) == offsetof(kovra::TKBDLLHOOKSTRUCT, vkCode));
static_assert(offsetof(KBDLLHOOKSTRUCT, scanCode) == offsetof(kovra::TKBDLLHOOKSTRUCT, scanCode));
static_assert(offsetof(KBDLLHOOKSTRUCT, flags) == offsetof(kovra::TKBDLLHOOKSTRUCT, flags));
static_assert(offsetof(KBDLLHOOKSTRUCT, time) == offsetof(kovra::TKBDLLHOOKSTRUCT, time));
static_assert(offsetof(KBDLLHOOKSTRUCT, dwExtraInfo) == offsetof(kovra::TKBDLLHOOKSTRUCT, dwExtraInfo));
static_assert(sizeof(MSLLHOOKSTRUCT) == sizeof(kovra::TMSLLHOOKSTRUCT));
static_assert(offsetof(MSLLHOOKSTRUCT, pt.x) == offsetof(kovra::TMSLLHOOKSTRUCT, x));
static_assert(offsetof(MSLLHOOKSTRUCT, pt.y) == offsetof(kovra::TMSLLHOOKSTRUCT, y));
static_assert(offsetof(MSLLHOOKSTRUCT, mouseData) == offsetof(kovra::TMSLLHOOKSTRUCT, mouseData));
static_assert(offsetof(MSLLHOOKSTRUCT, flags) == offsetof(kovra::TMSLLHOOKSTRUCT, flags));
static_assert(offsetof(MSLLHOOKSTRUCT, time) == offsetof(kovra::TMSLLHOOKSTRUCT, time));
static_assert(offsetof(MSLLHOOKSTRUCT, dwExtraInfo) == offsetof(kovra::TMSLLHOOKSTRUCT, dwExtraInfo));

namespace {

struct TSlot {
  HHOOK Hook = nullptr;
  kovra::TkxHookCallback Callback = nullptr;
  void* UserData = nullptr;
};

HINSTANCE GModule = nullptr;
TSlot GKeyboard;
TSlot GMouse;

LRESULT Dispatch(const TSlot& ASlot, int ACode, WPARAM AMessage, LPARAM AData) {
  // Negative codes must go straight on, untouched.
  if (ACode >= 0 && ASlot.Callback) {
    // The callback may disable or re-enable this very slot: use what was registered at entry.
    const kovra::TkxHookCallback callback = ASlot.Callback;
    void* const userData = ASlot.UserData;
    uint8_t blocked = 0;
    callback(userData, ACode, static_cast<uintptr_t>(AMessage), reinterpret_cast<void*>(AData), &blocked);
    if (blocked != 0) return 1;
  }
  return CallNextHookEx(nullptr, ACode, AMessage, AData);
}

LRESULT CALLBACK KeyboardProc(int ACode, WPARAM AMessage, LPARAM AData) {
  return Dispatch(GKeyboard, ACode, AMessage, AData);
}

LRESULT CALLBACK MouseProc(int ACode, WPARAM AMessage, LPARAM AData) { return Dispatch(GMouse, ACode, AMessage, AData); }

void Disable(TSlot& ASlot) {
  // The system may have removed the hook already (after a call that took too long): the handle
  // is gone then, and the failure to unhook it says only that.
  if (ASlot.Hook) UnhookWindowsHookEx(ASlot.Hook);
  ASlot = TSlot{};
}

// Low-level hooks are system-wide and run on the installing thread, which has to retrieve
// messages for them to be called.
int32_t Enable(TSlot& ASlot, int AHookId, HOOKPROC AProc, kovra::TkxHookCallback ACallback, void* AUserData) {
  Disable(ASlot);
  if (!ACallback) return 0;
  ASlot.Callback = ACallback;
  ASlot.UserData = AUserData;
  ASlot.Hook = SetWindowsHookExW(AHookId, AProc, GModule, 0);
  if (!ASlot.Hook) {
    ASlot = TSlot{};
    return 0;
  }
  return 1;
}

}  // namespace

extern "C" {

int32_t KX_STDCALL EnableKeyboardHook(kovra::TkxHookCallback ACallback, void* AUserData, uint32_t) {
  return Enable(GKeyboard, WH_KEYBOARD_LL, &KeyboardProc, ACallback, AUserData);
}

int32_t KX_STDCALL DisableKeyboardHook() {
  Disable(GKeyboard);
  return 1;
}

int32_t KX_STDCALL EnableMouseHook(kovra::TkxHookCallback ACallback, void* AUserData, uint32_t) {
  return Enable(GMouse, WH_MOUSE_LL, &MouseProc, ACallback, AUserData);
}

int32_t KX_STDCALL DisableMouseHook() {
  Disable(GMouse);
  return 1;
}

// The system's handles of the two hooks (nullptr where none is installed), for the Windows
// tests that play the system removing a hook behind its owner's back.
int32_t KX_STDCALL HookHandles(void** AKeyboard, void** AMouse) {
  if (AKeyboard) *AKeyboard = GKeyboard.Hook;
  if (AMouse) *AMouse = GMouse.Hook;
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE AInstance, DWORD AReason, LPVOID AReserved) {
  if (AReason == DLL_PROCESS_ATTACH) {
    GModule = AInstance;
    DisableThreadLibraryCalls(AInstance);
  } else if (AReason == DLL_PROCESS_DETACH && AReserved == nullptr) {
    // Unloaded while hooks are still in place (the component frees us without disabling):
    // a hook left behind would call into code that is gone. At process exit (AReserved set)
    // the system drops the hooks itself.
    Disable(GKeyboard);
    Disable(GMouse);
  }
  return TRUE;
}

}  // extern "C"
