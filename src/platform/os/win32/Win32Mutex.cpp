#include <windows.h>

#include "platform/os/Mutex.h"
#include "platform/os/Text.h"

namespace os {

std::unique_ptr<TNamedMutex> TNamedMutex::OpenExisting(const std::string& AName) {
  HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, Widen(AName).c_str());
  if (!h) return nullptr;
  return std::unique_ptr<TNamedMutex>(new TNamedMutex(AName, reinterpret_cast<uintptr_t>(h), true));
}

std::unique_ptr<TNamedMutex> TNamedMutex::Create(const std::string& AName, bool AInitialOwner) {
  HANDLE h = CreateMutexW(nullptr, AInitialOwner ? TRUE : FALSE, Widen(AName).c_str());
  if (!h) return nullptr;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  return std::unique_ptr<TNamedMutex>(new TNamedMutex(AName, reinterpret_cast<uintptr_t>(h), existed));
}

TNamedMutex::~TNamedMutex() {
  if (FHandle) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
}

bool TNamedMutex::Release() { return ReleaseMutex(reinterpret_cast<HANDLE>(FHandle)) != FALSE; }

}  // namespace os
