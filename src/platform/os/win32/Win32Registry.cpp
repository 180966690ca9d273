#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

HKEY RootHandle(TRootKey ARoot) {
  switch (ARoot) {
    case TRootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
    case TRootKey::CurrentUser: return HKEY_CURRENT_USER;
    case TRootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
    case TRootKey::Users: return HKEY_USERS;
    case TRootKey::None: break;
  }
  return nullptr;
}

std::string ErrorText(const char* AWhat, const std::string& AName, LSTATUS ACode) {
  return std::string(AWhat) + " registry value \"" + AName + "\" failed (error " + std::to_string(ACode) + ")";
}

class TWin32RegistryKey final : public IRegistryKey {
 public:
  explicit TWin32RegistryKey(HKEY AKey) : FKey(AKey) {}
  ~TWin32RegistryKey() override { RegCloseKey(FKey); }
  TWin32RegistryKey(const TWin32RegistryKey&) = delete;
  TWin32RegistryKey& operator=(const TWin32RegistryKey&) = delete;

  std::optional<TRegValueInfo> GetValueInfo(const std::string& AName) override {
    const std::wstring name = Widen(AName);
    DWORD type = 0, size = 0;
    const LSTATUS rc = RegQueryValueExW(FKey, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (rc != ERROR_SUCCESS) throw ERegistryError(ErrorText("querying", AName, rc));
    return TRegValueInfo{static_cast<TRegValueType>(type), static_cast<uint32_t>(size)};
  }

  size_t ReadBinary(const std::string& AName, void* ABuffer, size_t ACount) override {
    const std::wstring name = Widen(AName);
    // The value may grow between asking its size and reading it: ask again until it fits.
    std::vector<BYTE> data;
    for (int attempt = 0;; ++attempt) {
      DWORD type = 0, size = static_cast<DWORD>(data.size());
      const LSTATUS rc = RegQueryValueExW(FKey, name.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &size);
      if (rc == ERROR_FILE_NOT_FOUND) throw ERegistryError("registry value \"" + AName + "\" is missing");
      if (rc == ERROR_SUCCESS && type != REG_BINARY)
        throw ERegistryError("registry value \"" + AName + "\" is not binary");
      if (rc == ERROR_SUCCESS && (!data.empty() || size == 0)) {
        data.resize(size);
        break;
      }
      if ((rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) || attempt > 8)
        throw ERegistryError(ErrorText("reading", AName, rc));
      data.resize(size ? size : 1);
    }
    const size_t n = std::min(ACount, data.size());
    if (n) memcpy(ABuffer, data.data(), n);
    return n;
  }

  void WriteBinary(const std::string& AName, const void* AData, size_t ACount) override {
    if (ACount > MAXDWORD) throw ERegistryError("registry value \"" + AName + "\" is too large");
    const std::wstring name = Widen(AName);
    const LSTATUS rc = RegSetValueExW(FKey, name.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(AData),
                                      static_cast<DWORD>(ACount));
    if (rc != ERROR_SUCCESS) throw ERegistryError(ErrorText("writing", AName, rc));
  }

 private:
  HKEY FKey;
};

class TWin32Registry final : public IRegistry {
 public:
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey ARoot, const std::string& APath, bool ACreate) override {
    const HKEY root = RootHandle(ARoot);
    if (!root) return nullptr;
    const std::wstring path = Widen(APath);
    HKEY key = nullptr;
    LSTATUS rc;
    if (ACreate)
      rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr);
    else
      rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<TWin32RegistryKey>(key);
  }
};

}  // namespace

IRegistry& Win32Registry() {
  static TWin32Registry instance;
  return instance;
}

}  // namespace os
