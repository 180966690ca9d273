#include <windows.h>

#include "platform/os/Text.h"

#include "platform/os/win32/Win32Library.h"

namespace os {
namespace {

// "C:\..." or "\\server\...": anything else would be resolved against the search order.
bool IsAbsoluteWindowsPath(const std::wstring& APath) {
  if (APath.size() >= 3 && APath[1] == L':' && (APath[2] == L'\\' || APath[2] == L'/')) return true;
  return APath.size() >= 2 && APath[0] == L'\\' && APath[1] == L'\\';
}

class TWin32LibraryLoader final : public ILibraryLoader {
 public:
  TLibraryHandle Load(const std::string& AFullPath) override {
    const std::wstring path = Widen(AFullPath);
    if (!IsAbsoluteWindowsPath(path)) return nullptr;
    // The library's own dependencies are looked for beside it, not beside the caller.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  void* GetProc(TLibraryHandle ALibrary, const char* AName) override {
    if (!ALibrary) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(ALibrary), AName));
  }
  void Free(TLibraryHandle ALibrary) override {
    if (ALibrary) FreeLibrary(static_cast<HMODULE>(ALibrary));
  }
};

}  // namespace

ILibraryLoader& Win32LibraryLoader() {
  static TWin32LibraryLoader instance;
  return instance;
}

}  // namespace os
