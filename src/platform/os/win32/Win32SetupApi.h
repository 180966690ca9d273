#pragma once
// What the device link and the driver set-up share of the system's device set-up library,
// spelled out so that neither needs the set-up headers. For their sources only.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/os/Device.h"

namespace os::setupapi {

// SP_DEVINFO_DATA.
struct TDevInfoData {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};

inline constexpr DWORD DigcfPresent = 0x2;
inline constexpr DWORD SpdrpHardwareId = 1;
inline constexpr DWORD SpdrpUpperFilters = 17;
inline constexpr DWORD SpdrpLowerFilters = 18;
inline constexpr DWORD PropertyBufferBytes = 32768;

// An export of ALibrary; nullptr when it or the library is missing.
template <class TFunction>
TFunction Proc(HMODULE ALibrary, const char* AName) {
  return ALibrary ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(ALibrary, AName))) : nullptr;
}

// The full name of a library of the system folder; empty when the folder cannot be had.
inline std::wstring SystemLibraryPath(const wchar_t* AName) {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(folder, n) + L"\\" + AName;
}

// Loads a library of the system folder by its full name, never through the search order.
inline HMODULE LoadSystemLibrary(const wchar_t* AName) {
  const std::wstring path = SystemLibraryPath(AName);
  return path.empty() ? nullptr : LoadLibraryW(path.c_str());
}

inline bool ToGuid(const std::string& AText, GUID& AGuid) {
  const auto bytes = ParseGuid(AText);
  if (!bytes) return false;
  std::memcpy(&AGuid, bytes->data(), sizeof AGuid);
  return true;
}

}  // namespace os::setupapi
