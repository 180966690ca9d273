#pragma once
// Named mutexes: how each program tells whether an instance of it already runs.
#include <memory>
#include <string>

namespace os {

// One open handle of a named mutex; the handle closes with the object.
class INamedMutex {
 public:
  virtual ~INamedMutex() = default;
  virtual const std::string& Name() const = 0;
  // Whether the mutex existed before this handle was made.
  virtual bool AlreadyExisted() const = 0;
  // Gives up ownership (ReleaseMutex); the name stays taken until the last handle closes.
  virtual bool Release() = 0;
};

class IMutexes {
 public:
  virtual ~IMutexes() = default;
  // Opens a mutex that some process already created (full access, not inherited); nullptr
  // when there is none of that name.
  virtual std::unique_ptr<INamedMutex> OpenExisting(const std::string& AName) = 0;
  // Creates the mutex, or opens it when it exists (AlreadyExisted then tells); AInitialOwner
  // makes the calling thread its owner. nullptr when the system refuses.
  virtual std::unique_ptr<INamedMutex> Create(const std::string& AName, bool AInitialOwner) = 0;
};

}  // namespace os
