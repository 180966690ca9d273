#include <windows.h>

#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

class TWin32NamedMutex final : public INamedMutex {
 public:
  TWin32NamedMutex(std::string AName, HANDLE AHandle, bool AAlreadyExisted)
      : FName(std::move(AName)), FHandle(AHandle), FAlreadyExisted(AAlreadyExisted) {}
  ~TWin32NamedMutex() override { CloseHandle(FHandle); }
  TWin32NamedMutex(const TWin32NamedMutex&) = delete;
  TWin32NamedMutex& operator=(const TWin32NamedMutex&) = delete;

  const std::string& Name() const override { return FName; }
  bool AlreadyExisted() const override { return FAlreadyExisted; }
  bool Release() override { return ReleaseMutex(FHandle) != FALSE; }

 private:
  std::string FName;
  HANDLE FHandle;
  bool FAlreadyExisted;
};

class TWin32Mutexes final : public IMutexes {
 public:
  std::unique_ptr<INamedMutex> OpenExisting(const std::string& AName) override {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, Widen(AName).c_str());
    if (!h) return nullptr;
    return std::make_unique<TWin32NamedMutex>(AName, h, true);
  }
  std::unique_ptr<INamedMutex> Create(const std::string& AName, bool AInitialOwner) override {
    HANDLE h = CreateMutexW(nullptr, AInitialOwner ? TRUE : FALSE, Widen(AName).c_str());
    if (!h) return nullptr;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    return std::make_unique<TWin32NamedMutex>(AName, h, existed);
  }
};

}  // namespace

IMutexes& Win32Mutexes() {
  static TWin32Mutexes instance;
  return instance;
}

}  // namespace os
