#pragma once
// The contract between the hook component and kxHook.dll: the four exports, the callback the
// library calls once per low-level event, and the event records it hands over. Shared by both
// sides so that they cannot drift apart. No <windows.h> here: the records mirror the system's
// KBDLLHOOKSTRUCT and MSLLHOOKSTRUCT, which the library checks against the real ones.
#include <cstdint>

// The calling convention is part of the library's binary contract; a macro is the only way to
// spell it, and only the Windows compilers know it.
#ifdef _WIN32
#define KX_STDCALL __stdcall
#else
#define KX_STDCALL
#endif

namespace kovra {

inline constexpr char kxHookDLLName[] = "kxHook.dll";
inline constexpr char kxHookExportEnableKeyboard[] = "EnableKeyboardHook";
inline constexpr char kxHookExportDisableKeyboard[] = "DisableKeyboardHook";
inline constexpr char kxHookExportEnableMouse[] = "EnableMouseHook";
inline constexpr char kxHookExportDisableMouse[] = "DisableMouseHook";
// Not used by the programs: the hook handles, for tests that remove a hook behind the back.
inline constexpr char kxHookExportHookHandles[] = "HookHandles";

// The low-level keyboard record. flags: bit 0 extended key, bit 4 injected, bit 7 key up.
struct TKBDLLHOOKSTRUCT {
  uint32_t vkCode = 0;
  uint32_t scanCode = 0;
  uint32_t flags = 0;
  uint32_t time = 0;  // milliseconds
  uintptr_t dwExtraInfo = 0;
};

// The low-level mouse record. mouseData: high word is the wheel delta or the X button number;
// flags: bit 0 injected.
struct TMSLLHOOKSTRUCT {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t mouseData = 0;
  uint32_t flags = 0;
  uint32_t time = 0;  // milliseconds
  uintptr_t dwExtraInfo = 0;
};

namespace kbdflags {
inline constexpr uint32_t Extended = 0x01;
inline constexpr uint32_t Injected = 0x10;
inline constexpr uint32_t Up = 0x80;
}  // namespace kbdflags

namespace msflags {
inline constexpr uint32_t Injected = 0x01;
}  // namespace msflags

// Called by the library on the thread that enabled the hook, once per event. ACode is the hook
// code (0 for an ordinary event), AMessage the event's window message, AData the event record.
// *ABlocked is 0 on entry; the library swallows the event when it is non-zero afterwards.
using TkxHookCallback = void(KX_STDCALL*)(void* AUserData, int32_t ACode, uintptr_t AMessage, void* AData,
                                          uint8_t* ABlocked);

// Exports. AReserved is always 0; results are non-zero on success and only informative.
using TEnableHookProc = int32_t(KX_STDCALL*)(TkxHookCallback ACallback, void* AUserData, uint32_t AReserved);
using TDisableHookProc = int32_t(KX_STDCALL*)();
using THookHandlesProc = int32_t(KX_STDCALL*)(void** AKeyboard, void** AMouse);

}  // namespace kovra
