#pragma once
// An in-memory registry: keys by root and path (case-insensitive, as on Windows), typed values,
// and switches that make opening or writing fail.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Registry.h"

namespace fakes {

struct TFakeRegValue {
  os::TRegValueType Type = os::TRegValueType::Binary;
  std::vector<uint8_t> Data;
};

class FakeRegistry : public os::IRegistry {
 public:
  std::unique_ptr<os::IRegistryKey> OpenKey(os::TRootKey ARoot, const std::string& APath, bool ACreate) override;

  // Test side.
  void SetValue(os::TRootKey ARoot, const std::string& APath, const std::string& AName, os::TRegValueType AType,
                std::vector<uint8_t> AData);
  void SetBinary(os::TRootKey ARoot, const std::string& APath, const std::string& AName, std::vector<uint8_t> AData) {
    SetValue(ARoot, APath, AName, os::TRegValueType::Binary, std::move(AData));
  }
  std::optional<TFakeRegValue> GetValue(os::TRootKey ARoot, const std::string& APath, const std::string& AName) const;
  void DeleteValue(os::TRootKey ARoot, const std::string& APath, const std::string& AName);
  bool KeyExists(os::TRootKey ARoot, const std::string& APath) const;

  // While set, OpenKey answers nullptr.
  bool FailOpen = false;
  // While set, WriteBinary raises os::ERegistryError.
  bool FailWrite = false;
  // Calls of OpenKey, whether they succeeded or not.
  int OpenCount = 0;
  int WriteCount = 0;

 private:
  friend class FakeRegistryKey;
  using TValues = std::map<std::string, TFakeRegValue>;
  static std::string Fold(const std::string& AText);
  static std::string KeyId(os::TRootKey ARoot, const std::string& APath);
  std::map<std::string, TValues> FKeys;
};

}  // namespace fakes
