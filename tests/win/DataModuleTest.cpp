/*
 * Checks the data module's first start against the real registry and cursor loader. The test
 * builds a folder holding one cursor file, saves and clears the registry values the module uses,
 * and creates a module. That module must write both binary images, read its settings and load the
 * cursor. A second module created later must read back what the first one saved. SavedValue puts
 * the account's earlier values back when the test ends.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Cursors.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"
#include "shared/DMUnit.h"

namespace {

// The key under HKEY_CURRENT_USER where the test looks for the values the module stores;
// SavedValue and StoredSize both read it.
const wchar_t* const WKey = L"software\\KovraAdvMouseDriverNL";

// A 32x32 monochrome cursor file, hot spot at the tip.
std::vector<uint8_t> MonochromeCursorFile() {
  std::vector<uint8_t> f;
  // Little-endian: the low byte goes first, so put16(0x0102) appends 0x02 and then 0x01.
  auto put16 = [&](uint16_t v) { f.push_back(v & 0xFF), f.push_back(v >> 8); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  // The reserved word, then type 2 for a cursor, then an image count of 1.
  put16(0), put16(2), put16(1);                     // a cursor directory with one image
  // Width 32, height 32, no palette count and a reserved byte.
  f.push_back(32), f.push_back(32), f.push_back(0), f.push_back(0);
  put16(0), put16(0);                               // hot spot
  // 304 = a 40-byte header + 8 bytes of palette + 128 bytes of XOR mask + 128 bytes of AND mask;
  // the offset 22 is the 6-byte directory header plus one 16-byte entry.
  put32(40 + 8 + 128 + 128), put32(22);             // image size and offset
  // A height of 64 covers both 32-row masks; 1 plane at 1 bit per pixel makes each 32-pixel row 4
  // bytes, so each mask is 32 x 4 = 128 bytes.
  put32(40), put32(32), put32(64), put16(1), put16(1);  // header: XOR and AND masks stacked
  // The header's other six 32-bit fields are left zero.
  for (int i = 0; i < 6; ++i) put32(0);
  put32(0), put32(0x00FFFFFF);                      // palette: black, white
  for (int i = 0; i < 128; ++i) f.push_back(0);     // XOR mask
  // The first 64 bytes (16 rows) are 0 and opaque over the black XOR pixels; the last 16 rows are
  // 0xFF and transparent.
  for (int i = 0; i < 128; ++i) f.push_back(i < 64 ? 0x00 : 0xFF);  // AND mask
  return f;
}

// What the account held before, put back afterwards: the module uses the real value names.
class SavedValue {
 public:
  // The first call only asks for the size; the data is kept only when that call succeeds. The
  // value is deleted either way, so the module always meets a first start.
  explicit SavedValue(const wchar_t* AName) : FName(AName) {
    DWORD type = 0, size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, WKey, AName, RRF_RT_ANY, &type, nullptr, &size) == ERROR_SUCCESS) {
      std::vector<uint8_t> data(size);
      RegGetValueW(HKEY_CURRENT_USER, WKey, AName, RRF_RT_ANY, &type, data.data(), &size);
      FType = type;
      FData = data;
    }
    Delete();
  }
  // Whatever the test wrote is removed first; the old value is written back only if one existed.
  ~SavedValue() {
    Delete();
    if (!FData) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExW(key, FName, 0, FType, FData->data(), static_cast<DWORD>(FData->size()));
      RegCloseKey(key);
    }
  }
  void Delete() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, FName);
      RegCloseKey(key);
    }
  }

 private:
  const wchar_t* FName;
  DWORD FType = 0;
  // Left empty when the value did not exist before, so the destructor leaves it deleted.
  std::optional<std::vector<uint8_t>> FData;
};

// Returns 0 when the value is missing, and fills AType when it is present.
DWORD StoredSize(const wchar_t* AName, DWORD* AType) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, WKey, AName, RRF_RT_ANY, AType, nullptr, &size) != ERROR_SUCCESS) return 0;
  return size;
}

TEST(Win32DataModuleTest, FirstStartStoresBothImagesAndLoadsTheCursorFiles) {
  const std::string folder = os::ProgramFolder() + "dm-\xE6\xB5\x8B\\";
  ASSERT_TRUE(os::CreateDir(folder));
  ASSERT_TRUE(os::CreateDir(folder + "images"));
  ASSERT_TRUE(os::CreateDir(folder + "images\\cursors"));
  const auto cur = MonochromeCursorFile();
  ASSERT_TRUE(os::WriteWholeFile(folder + "images\\cursors\\arrow_il.cur", cur.data(), cur.size()));

  // The cursor file itself loads through the system.
  const os::TCursorHandle h = os::Win32Cursors().LoadCursorFile(folder + "images\\cursors\\arrow_il.cur");
  EXPECT_NE(h, 0u);
  os::Win32Cursors().DestroyCursor(h);
  EXPECT_EQ(os::Win32Cursors().LoadCursorFile(folder + "images\\cursors\\missing.cur"), 0u);

  // These are declared before both modules, so they are destroyed after them and restore the
  // registry only once no module is alive.
  SavedValue profile(L"KovraMultiTouchMouseProfile1.PFX");
  SavedValue settings(L"KovraAdvPROFILE.GPX");
  {
    kovra::TDM dm(nullptr, kovra::TDMServices{&os::Win32Registry(), &os::Win32Cursors(), folder,
                                              [] { return std::string("0404"); }});
    DWORD type = 0;
    EXPECT_EQ(StoredSize(L"KovraMultiTouchMouseProfile1.PFX", &type), 109472u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(StoredSize(L"KovraAdvPROFILE.GPX", &type), 31176u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(dm.FAllProfileSettingInfo.CurrentLanguage, 2);
    EXPECT_EQ(dm.GetButtonFunctionIndexByButtonIndex(7), 13);
    EXPECT_NE(kovra::CustomCursors[4].CursorHandle, 0u);
    EXPECT_EQ(kovra::CustomCursors[0].CursorHandle, 0u);

    // A second module finds what the first stored.
    dm.FProfile.ConfigInfo.DoubleClickSpeed = 321;
    // Copies the changed profile into the stream, then saves the stream to the registry; without
    // the save the second module would not see 321.
    dm.kxProfile1->Write(&dm.FProfile, sizeof dm.FProfile);
    ASSERT_TRUE(dm.kxProfile1->SaveStreamToRegistry());
  }
  // The language callback is empty here, so CurrentLanguage 2 can only come from the settings the
  // first module stored.
  kovra::TDM again(nullptr, kovra::TDMServices{&os::Win32Registry(), &os::Win32Cursors(), folder, {}});
  EXPECT_EQ(again.FProfile.ConfigInfo.DoubleClickSpeed, 321);
  EXPECT_EQ(again.FAllProfileSettingInfo.CurrentLanguage, 2);
  std::error_code ec;
  // The error_code overload reports a failed removal instead of throwing.
  std::filesystem::remove_all(std::filesystem::path(os::Widen(folder)), ec);
}

}  // namespace
