/*
 * Implements an in-memory registry. Keys live in FKeys under an id of the form "root:folded path",
 * and each key maps folded value names to typed bytes. FakeRegistryKey holds only its owner and
 * that id and looks the key up again on every call, so values the test sets or deletes after
 * opening are visible through an open key. Because it keeps a reference to its owner, a key must
 * not outlive the FakeRegistry that opened it.
 */
#include "FakeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace fakes {

class FakeRegistryKey final : public os::IRegistryKey {
 public:
  FakeRegistryKey(FakeRegistry& AOwner, std::string AKeyId) : FOwner(AOwner), FKeyId(std::move(AKeyId)) {}

  std::optional<os::TRegValueInfo> GetValueInfo(const std::string& AName) override {
    const TFakeRegValue* v = Find(AName);
    if (!v) return std::nullopt;
    // The reported size is the byte count of the stored data.
    return os::TRegValueInfo{v->Type, static_cast<uint32_t>(v->Data.size())};
  }

  size_t ReadBinary(const std::string& AName, void* ABuffer, size_t ACount) override {
    const TFakeRegValue* v = Find(AName);
    if (!v) throw os::ERegistryError("no value " + AName);
    if (v->Type != os::TRegValueType::Binary) throw os::ERegistryError("value " + AName + " is not binary");
    // At most ACount bytes are copied and the copied count is returned. A 10-byte value read with
    // ACount 4 yields its first 4 bytes and 4.
    const size_t n = std::min(ACount, v->Data.size());
    // A zero count, or an empty value, copies nothing and leaves ABuffer untouched.
    if (n) std::memcpy(ABuffer, v->Data.data(), n);
    return n;
  }

  void WriteBinary(const std::string& AName, const void* AData, size_t ACount) override {
    // The write is counted before the FailWrite check, so refused writes count as well.
    ++FOwner.WriteCount;
    if (FOwner.FailWrite) throw os::ERegistryError("cannot write " + AName);
    const auto* bytes = static_cast<const uint8_t*>(AData);
    // A write always stores the value as binary, replacing any earlier type and data.
    // FKeys[FKeyId] recreates the key entry if it is absent.
    TFakeRegValue v{os::TRegValueType::Binary, ACount ? std::vector<uint8_t>(bytes, bytes + ACount) : std::vector<uint8_t>()};
    FOwner.FKeys[FKeyId][FakeRegistry::Fold(AName)] = std::move(v);
  }

 private:
  const TFakeRegValue* Find(const std::string& AName) const {
    const auto key = FOwner.FKeys.find(FKeyId);
    if (key == FOwner.FKeys.end()) return nullptr;
    const auto value = key->second.find(FakeRegistry::Fold(AName));
    return value == key->second.end() ? nullptr : &value->second;
  }

  FakeRegistry& FOwner;
  std::string FKeyId;
};

// The byte is passed to tolower as unsigned char, so bytes above 127 are not handed to it as
// negative values.
std::string FakeRegistry::Fold(const std::string& AText) {
  std::string folded = AText;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

std::string FakeRegistry::KeyId(os::TRootKey ARoot, const std::string& APath) {
  // Root value 2 with path "Software\Foo" gives the id "2:software\foo". Paths that differ only in
  // case therefore share one key.
  return std::to_string(static_cast<uint32_t>(ARoot)) + ":" + Fold(APath);
}

std::unique_ptr<os::IRegistryKey> FakeRegistry::OpenKey(os::TRootKey ARoot, const std::string& APath, bool ACreate) {
  ++OpenCount;
  // With FailOpen set, the call returns before any key is created, so even a create request leaves
  // no key behind.
  if (FailOpen) return nullptr;
  const std::string id = KeyId(ARoot, APath);
  if (!FKeys.count(id)) {
    if (!ACreate) return nullptr;
    // operator[] inserts an empty value map, so after a create KeyExists is true even though the
    // key holds no values.
    FKeys[id];
  }
  return std::make_unique<FakeRegistryKey>(*this, id);
}

void FakeRegistry::SetValue(os::TRootKey ARoot, const std::string& APath, const std::string& AName,
                            os::TRegValueType AType, std::vector<uint8_t> AData) {
  // The test side creates the key when needed and overwrites any value of the same folded name,
  // whatever its earlier type.
  FKeys[KeyId(ARoot, APath)][Fold(AName)] = TFakeRegValue{AType, std::move(AData)};
}

std::optional<TFakeRegValue> FakeRegistry::GetValue(os::TRootKey ARoot, const std::string& APath,
                                                    const std::string& AName) const {
  const auto key = FKeys.find(KeyId(ARoot, APath));
  if (key == FKeys.end()) return std::nullopt;
  const auto value = key->second.find(Fold(AName));
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

void FakeRegistry::DeleteValue(os::TRootKey ARoot, const std::string& APath, const std::string& AName) {
  const auto key = FKeys.find(KeyId(ARoot, APath));
  // A missing key or value is ignored. The key itself remains even after its last value is
  // removed.
  if (key != FKeys.end()) key->second.erase(Fold(AName));
}

bool FakeRegistry::KeyExists(os::TRootKey ARoot, const std::string& APath) const {
  return FKeys.count(KeyId(ARoot, APath)) != 0;
}

}  // namespace fakes
