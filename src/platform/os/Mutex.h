#pragma once
// Named mutexes: how each program tells whether an instance of it already runs.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace os {

class TNamedMutex {
 public:
  // Opens a mutex that some process already created (full access, not inherited); nullptr
  // when there is none of that name.
  static std::unique_ptr<TNamedMutex> OpenExisting(const std::string& AName);
  // Creates the mutex, or opens it when it exists (AlreadyExisted then tells); AInitialOwner
  // makes the calling thread its owner. nullptr when the system refuses.
  static std::unique_ptr<TNamedMutex> Create(const std::string& AName, bool AInitialOwner);

  ~TNamedMutex();
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  const std::string& Name() const { return FName; }
  bool AlreadyExisted() const { return FAlreadyExisted; }
  // Gives up ownership (ReleaseMutex); the name stays taken until the last handle closes.
  bool Release();

 private:
  TNamedMutex(std::string AName, uintptr_t AHandle, bool AAlreadyExisted)
      : FName(std::move(AName)), FHandle(AHandle), FAlreadyExisted(AAlreadyExisted) {}
  std::string FName;
  uintptr_t FHandle;
  bool FAlreadyExisted;
};

}  // namespace os
