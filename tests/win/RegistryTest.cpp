/*
 * Saves and loads a profile stream through the real Windows registry, using a key under
 * HKCU\Software that carries the process id and is deleted after each test. The tests cover a full
 * image round trip, a missing value, a value of the wrong type, keys that do not exist, and short
 * reads through the registry interface itself.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/os/win32/Win32Services.h"
#include "shared/kxProfile.h"
#include "shared/pubunit_kovra.h"

namespace {

// A key of its own under HKCU\Software, removed with everything in it after each test.
class Win32RegistryTest : public ::testing::Test {
 protected:
  // The process id in the key name keeps runs in separate processes apart. Root, path and value
  // name are all set before any test saves or loads.
  Win32RegistryTest() : KeyPath("Software\\KovraRegistryTest" + std::to_string(GetCurrentProcessId())) {
    Profile.SetRootKey(os::TRootKey::CurrentUser);
    Profile.SetKeyPath(KeyPath);
    Profile.SetFileName("Image.PFX");
  }
  // Return codes are ignored, so the teardown also passes for a test that never created the key.
  ~Win32RegistryTest() override {
    // Each char is widened on its own, which holds only because the key path is plain ASCII.
    const std::wstring path(KeyPath.begin(), KeyPath.end());
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  }
  std::wstring WideKey() const { return std::wstring(KeyPath.begin(), KeyPath.end()); }

  std::string KeyPath;
  kovra::TkxProfile Profile{nullptr, os::Win32Registry()};
};

TEST_F(Win32RegistryTest, ProfileImageRoundTripsThroughTheRealRegistry) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::vector<uint8_t> bytes(sizeof(kovra::TMouseProfileInfoEx));
  std::mt19937 gen(5);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  // Write returns the count written; the value must be the full 109472 bytes of the image.
  ASSERT_EQ(Profile.Write(bytes.data(), static_cast<int>(bytes.size())), 109472);
  ASSERT_TRUE(Profile.SaveStreamToRegistry());

  // What the system holds is the plain image as a binary value.
  DWORD type = 0, size = 0;
  // Null data with a size pointer asks only for the value's type and byte count.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, WideKey().c_str(), L"Image.PFX", RRF_RT_ANY, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 109472u);

  kovra::TkxProfile other(nullptr, os::Win32Registry());
  other.SetRootKey(os::TRootKey::CurrentUser);
  other.SetKeyPath(KeyPath);
  other.SetFileName("Image.PFX");
  // The second profile's stream is filled with zeros first, so a load that failed to replace it
  // would read back zeros and fail the comparison.
  std::vector<uint8_t> zero(bytes.size(), 0);
  other.Write(zero.data(), static_cast<int>(zero.size()));
  ASSERT_TRUE(other.LoadStreamFromRegistry());
  std::vector<uint8_t> back(bytes.size(), 0);
  ASSERT_EQ(other.Read(back.data(), static_cast<int>(back.size())), 109472);
  EXPECT_EQ(back, bytes);
}

TEST_F(Win32RegistryTest, MissingValueIsFalseAndCreatesTheKey) {
  // The stream holds 3 bytes before the load; a missing value leaves them as they are.
  Profile.Write("abc", 3);
  EXPECT_FALSE(Profile.LoadStreamFromRegistry());
  EXPECT_EQ(Profile.Stream().Size(), 3);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Win32RegistryTest, ValueOfAnotherTypeRaisesARegistryError) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const wchar_t text[] = L"not an image";
  // The size includes the wide terminator: 13 characters of 2 bytes, or 26 bytes, which
  // GetValueInfo must report below.
  ASSERT_EQ(RegSetValueExW(key, L"Image.PFX", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  RegCloseKey(key);

  Profile.Write("abc", 3);
  // The load throws, and the stream still keeps its earlier 3 bytes.
  EXPECT_THROW(Profile.LoadStreamFromRegistry(), os::ERegistryError);
  EXPECT_EQ(Profile.Stream().Size(), 3);
  // The interface itself refuses it too.
  auto opened = os::Win32Registry().OpenKey(os::TRootKey::CurrentUser, KeyPath, false);
  ASSERT_TRUE(opened);
  char buffer[64];
  EXPECT_THROW(opened->ReadBinary("Image.PFX", buffer, sizeof buffer), os::ERegistryError);
  const auto info = opened->GetValueInfo("Image.PFX");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Type, os::TRegValueType::String);
  EXPECT_EQ(info->Size, sizeof text);
}

TEST_F(Win32RegistryTest, KeyThatDoesNotExistIsNotOpenedWithoutCreate) {
  EXPECT_EQ(os::Win32Registry().OpenKey(os::TRootKey::CurrentUser, KeyPath + "\\missing", false), nullptr);
  // A root of None gives no key even when create is asked for.
  EXPECT_EQ(os::Win32Registry().OpenKey(os::TRootKey::None, KeyPath, true), nullptr);
  // A short read of a longer value gets what fits.
  auto key = os::Win32Registry().OpenKey(os::TRootKey::CurrentUser, KeyPath, true);
  ASSERT_TRUE(key);
  key->WriteBinary("v", "0123456789", 10);
  char buffer[4] = {};
  // ReadBinary returns the bytes copied, capped at the buffer's size: 4 of the 10.
  EXPECT_EQ(key->ReadBinary("v", buffer, 4), 4u);
  EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
  // A zero-length value written from null data reads back as 0 bytes.
  key->WriteBinary("empty", nullptr, 0);
  EXPECT_EQ(key->ReadBinary("empty", buffer, 4), 0u);
}

}  // namespace
