#pragma once
// The registry as the parts see it: open (or create) a key with full access, look at a value's
// type and size, read it, write a binary value. Win32 implementation in win32/, fake in tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace os {

// Root keys carry the numeric values of the Win32 predefined handles, so a stored or
// configured root means the same on every build.
enum class TRootKey : uint32_t {
  None = 0,
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
};

// Value types with the Win32 numbers (REG_SZ, REG_BINARY, ...).
enum class TRegValueType : uint32_t {
  None = 0,
  String = 1,
  ExpandString = 2,
  Binary = 3,
  DWord = 4,
  MultiString = 7,
  QWord = 11,
};

struct TRegValueInfo {
  TRegValueType Type = TRegValueType::None;
  uint32_t Size = 0;
};

// Raised for a failed read or write of an open key and for a value of the wrong type:
// failures the caller must see rather than mistake for success.
class ERegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IRegistryKey {
 public:
  virtual ~IRegistryKey() = default;
  // Type and data size of a value; nullopt when the key has no such value.
  virtual std::optional<TRegValueInfo> GetValueInfo(const std::string& AName) = 0;
  // Reads a binary value into ABuffer (at most ACount bytes) and returns the bytes read.
  // Throws ERegistryError when the value is missing, is not binary or cannot be read.
  virtual size_t ReadBinary(const std::string& AName, void* ABuffer, size_t ACount) = 0;
  // Writes ACount bytes as a binary value, replacing any earlier value of any type.
  // Throws ERegistryError when the value cannot be written.
  virtual void WriteBinary(const std::string& AName, const void* AData, size_t ACount) = 0;
};

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // Opens APath (backslash-separated) under ARoot with full access, creating it when ACreate
  // is set and it is missing. nullptr when it cannot be opened. The key closes on release.
  virtual std::unique_ptr<IRegistryKey> OpenKey(TRootKey ARoot, const std::string& APath, bool ACreate) = 0;
};

}  // namespace os
