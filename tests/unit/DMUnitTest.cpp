/*
 * Tests how the data module loads and saves its two registry images, the mouse profile and the
 * all-profile settings, against a fake registry and fake cursors. Each test gets its own temporary
 * folder for cursor files. Expected images are built field by field here, apart from the module,
 * and compared byte for byte with what the module holds and what it stored. Create builds the
 * module and captures what reaches the application's error report, so tests can count reports. The
 * cases cover first start, stored, short and unreadable values, registry failures, pointer styles,
 * restoring defaults and the five profile slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/FakeCursors.h"
#include "fakes/FakeRegistry.h"
#include "platform/os/Files.h"
#include "platform/os/Types.h"
#include "platform/vcl/Forms.h"
#include "shared/DMUnit.h"

namespace {

using namespace kovra;
constexpr os::TRootKey HKCU = os::TRootKey::CurrentUser;
// The registry location and value names the module is expected to use; tests compare against these
// rather than asking the module.
const std::string Key = "software\\KovraAdvMouseDriverNL";
const std::string ProfileName = "KovraMultiTouchMouseProfile1.PFX";
const std::string SettingsName = "KovraAdvPROFILE.GPX";

// Reproducible pseudo-random bytes: the same seed gives the same bytes on each run, and a loaded
// pattern is easy to tell from defaults or zeros.
std::vector<uint8_t> Pattern(size_t ACount, uint32_t ASeed) {
  std::mt19937 gen(ASeed);
  std::vector<uint8_t> bytes(ACount);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  return bytes;
}

template <class T>
std::vector<uint8_t> Bytes(const T& ARecord) {
  // The record's raw bytes, for byte-for-byte comparison with stored values.
  const auto* p = reinterpret_cast<const uint8_t*>(&ARecord);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

// The default profile written out field by field, independently of the module's code.
std::unique_ptr<TMouseProfileInfoEx> ExpectedDefaultProfile() {
  auto p = std::make_unique<TMouseProfileInfoEx>();
  // Button i gets functionIndex[i] and deviceFunction[i]; button 5, for example, is function 11
  // with device function 7. Records from 8 on stay as constructed.
  const uint16_t functionIndex[8] = {1, 2, 3, 4, 5, 11, 12, 13};
  const int32_t deviceFunction[8] = {1, 2, 3, 5, 4, 7, 6, 11};
  for (int i = 0; i < 8; ++i) {
    auto& b = p->ConfigInfo.ButtonFuncInfo[i];
    b.nButtonIndex = static_cast<uint16_t>(i);
    b.nFunctionType = 1;
    b.nFunctionIndex = functionIndex[i];
    b.nDeviceFunction = deviceFunction[i];
  }
  // Nine buttons are counted although only eight records are filled above.
  p->ConfigInfo.ButtonCount = 9;
  p->ConfigInfo.VWheelSpeed = 3;
  p->ConfigInfo.DoubleClickSpeed = 550;
  p->ConfigInfo.PointerSpeed = 10;
  p->ConfigInfo.ReportRate = 500;
  p->ConfigInfo.CPILevel = 4;
  p->ConfigInfo.PointerAcceleration = 0;
  return p;
}

std::unique_ptr<TALLPROFILESETTINGINFO> ExpectedDefaultSettings(uint8_t ALanguage) {
  // The settings default sets only game set 0 on and the language index; everything else stays as
  // constructed.
  auto s = std::make_unique<TALLPROFILESETTINGINFO>();
  s->Allgameset[0].nGameSetState = 1;
  s->CurrentLanguage = ALanguage;
  return s;
}

class DMTest : public ::testing::Test {
 protected:
  // The folder is named after the test and emptied first, so leftovers of an earlier run cannot
  // change cursor lookups. Its images/cursors subfolder is where cursor files are looked for.
  DMTest() {
    Folder = (std::filesystem::temp_directory_path() /
              ("kxdm-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                 .string() +
             os::PathDelim;
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder + "images" + os::PathDelim + "cursors");
  }
  ~DMTest() override {
    // The report handler captures this fixture, so it is cleared before the fixture goes away.
    vcl::Application.OnException = nullptr;
    DM.reset();
    std::filesystem::remove_all(Folder);
  }

  // Any previous module is destroyed before the new one is built, and the reports are cleared so
  // each Create counts only its own. ALang is what the module gets as the system language.
  TDM& Create(const std::string& ALang = "0409") {
    DM.reset();
    Reports.clear();
    vcl::Application.OnException = [this](const std::string& AText) { Reports.push_back(AText); };
    DM = std::make_unique<TDM>(nullptr, TDMServices{&Reg, &Cursors, Folder, [ALang] { return ALang; }});
    return *DM;
  }
  // A three-byte file named as the module looks it up under images/cursors.
  void AddCursorFile(const std::string& AName) {
    ASSERT_TRUE(os::WriteWholeFile(Folder + "images" + os::PathDelim + "cursors" + os::PathDelim + AName + ".cur",
                                   "cur", 3));
  }
  // Stores the default profile with only the pointer style changed, which is the first reserved
  // integer.
  void StoreProfileWithStyle(int32_t AStyle) {
    auto p = ExpectedDefaultProfile();
    p->ReservedData.IntegerData[0] = AStyle;
    Reg.SetBinary(HKCU, Key, ProfileName, Bytes(*p));
  }
  std::vector<uint8_t> Stored(const std::string& AName) {
    // Empty when the value is missing, so a missing value compares as an empty image.
    const auto v = Reg.GetValue(HKCU, Key, AName);
    return v ? v->Data : std::vector<uint8_t>{};
  }

  std::string Folder;
  fakes::FakeRegistry Reg;
  fakes::FakeCursors Cursors;
  std::unique_ptr<TDM> DM;
  // What the program's error report was given.
  std::vector<std::string> Reports;
};

TEST_F(DMTest, FirstStartWritesTheDefaultsOfBothImages) {
  // With nothing stored, language 0804 gives index 1 in the settings default.
  TDM& dm = Create("0804");
  const auto profile = ExpectedDefaultProfile();
  const auto settings = ExpectedDefaultSettings(1);
  EXPECT_EQ(Bytes(dm.FProfile), Bytes(*profile));
  EXPECT_EQ(Bytes(dm.FAllProfileSettingInfo), Bytes(*settings));
  EXPECT_EQ(Stored(ProfileName), Bytes(*profile));
  EXPECT_EQ(Stored(SettingsName), Bytes(*settings));
  const auto v = Reg.GetValue(HKCU, Key, ProfileName);
  EXPECT_EQ(v->Type, os::TRegValueType::Binary);

  // The default table is what the defaults put into the profile's button records.
  EXPECT_EQ(std::memcmp(dm.FDefaultButtonFuncInfo, profile->ConfigInfo.ButtonFuncInfo,
                        sizeof dm.FDefaultButtonFuncInfo),
            0);
  // It agrees with the device function codes of the function catalogue.
  for (int i = 0; i < DefaultButtonCount; ++i)
    EXPECT_EQ(dm.FDefaultButtonFuncInfo[i].nDeviceFunction, DeviceFunctionTable[i].DeviceFunction) << i;

  // Pointer style 0: the system's scheme.
  EXPECT_EQ(Cursors.Arrow, "system");
}

TEST_F(DMTest, LanguageIndexComesFromTheSystemLanguage) {
  // Only 0804 and 0404 select another language; every other tag, empty or malformed ones included,
  // gives 0. The settings value is deleted before each case so the default is written again.
  const std::pair<std::string, uint8_t> cases[] = {
      {"0804", 1}, {"0404", 2}, {"0409", 0}, {"0C04", 0}, {"", 0}, {"garbage-text", 0}};
  for (const auto& [lang, index] : cases) {
    SCOPED_TRACE(lang);
    Reg.DeleteValue(HKCU, Key, SettingsName);
    TDM& dm = Create(lang);
    EXPECT_EQ(dm.FAllProfileSettingInfo.CurrentLanguage, index);
    EXPECT_EQ(Stored(SettingsName).at(offsetof(TALLPROFILESETTINGINFO, CurrentLanguage)), index);
  }
}

TEST_F(DMTest, StoredImagesAreLoadedAndNotRewritten) {
  const auto profile = Pattern(sizeof(TMouseProfileInfoEx), 1);
  const auto settings = Pattern(sizeof(TALLPROFILESETTINGINFO), 2);
  Reg.SetBinary(HKCU, Key, ProfileName, profile);
  Reg.SetBinary(HKCU, Key, SettingsName, settings);
  TDM& dm = Create();
  EXPECT_EQ(Bytes(dm.FProfile), profile);
  EXPECT_EQ(Bytes(dm.FAllProfileSettingInfo), settings);
  // No writes at all: readable values are loaded and nothing is written back.
  EXPECT_EQ(Reg.WriteCount, 0);
  // The default table does not depend on what was stored.
  EXPECT_EQ(std::memcmp(dm.FDefaultButtonFuncInfo, ExpectedDefaultProfile()->ConfigInfo.ButtonFuncInfo,
                        sizeof dm.FDefaultButtonFuncInfo),
            0);
}

TEST_F(DMTest, StoredImageOfAnotherSizeIsUsedAsFarAsItReaches) {
  constexpr size_t Record = sizeof(TMouseProfileInfoEx);
  // A shorter image fills the start of the record and the rest stays zero (100 bytes stored: those
  // 100, then zeros); a longer one is cut to the record size. The stored value keeps its own size.
  for (size_t size : {size_t{0}, size_t{100}, Record + 10}) {
    SCOPED_TRACE(size);
    const auto stored = Pattern(size, 3);
    Reg.SetBinary(HKCU, Key, ProfileName, stored);
    TDM& dm = Create();
    const auto got = Bytes(dm.FProfile);
    const size_t n = std::min(size, Record);
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + n, got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + n, got.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(Stored(ProfileName), stored);  // no defaults applied, nothing saved
  }
}

TEST_F(DMTest, UnreadableValuesFallBackWithoutLosingWhatWasStored) {
  struct Case {
    const char* What;
    std::string Bad;
  };
  for (const Case& c : {Case{"profile", ProfileName}, Case{"settings", SettingsName}}) {
    SCOPED_TRACE(c.What);
    // For each case the other value is stored good and must survive. Only the bad one falls back
    // to its default, and 0404 makes the settings default's language 2.
    Reg = fakes::FakeRegistry();
    const auto goodProfile = Pattern(sizeof(TMouseProfileInfoEx), 4);
    const auto goodSettings = Pattern(sizeof(TALLPROFILESETTINGINFO), 5);
    Reg.SetBinary(HKCU, Key, ProfileName, goodProfile);
    Reg.SetBinary(HKCU, Key, SettingsName, goodSettings);
    const std::vector<uint8_t> text = {'h', 0, 'i', 0, 0, 0};
    Reg.SetValue(HKCU, Key, c.Bad, os::TRegValueType::String, text);

    TDM& dm = Create("0404");
    const bool badProfile = c.Bad == ProfileName;
    EXPECT_EQ(Bytes(dm.FProfile), badProfile ? Bytes(*ExpectedDefaultProfile()) : goodProfile);
    EXPECT_EQ(Bytes(dm.FAllProfileSettingInfo), badProfile ? goodSettings : Bytes(*ExpectedDefaultSettings(2)));
    // The unreadable value is still there, as it was.
    const auto v = Reg.GetValue(HKCU, Key, c.Bad);
    EXPECT_EQ(v->Type, os::TRegValueType::String);
    EXPECT_EQ(v->Data, text);
    EXPECT_EQ(Cursors.Arrow, "system");
    // The user hears of it once, naming the value.
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find(c.Bad), std::string::npos);
  }
}

TEST_F(DMTest, RegistryThatCannotBeOpenedOrWrittenLeavesDefaultsInMemory) {
  // Mode 0 fails opening and mode 1 fails writing. In both the defaults are in memory and nothing
  // gets stored. Mode 1 expects two reports over Create and the failed save together.
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    Reg = fakes::FakeRegistry();
    (mode == 0 ? Reg.FailOpen : Reg.FailWrite) = true;
    TDM& dm = Create("0804");
    EXPECT_EQ(Bytes(dm.FProfile), Bytes(*ExpectedDefaultProfile()));
    EXPECT_EQ(Bytes(dm.FAllProfileSettingInfo), Bytes(*ExpectedDefaultSettings(1)));
    EXPECT_FALSE(Reg.GetValue(HKCU, Key, ProfileName));
    EXPECT_FALSE(dm.SaveBackToAllProfileSettingInfo());
    // A registry that refuses the defaults is worth telling; one that cannot be opened reads
    // as "nothing stored yet".
    EXPECT_EQ(Reports.size(), mode == 0 ? 0u : 2u);
  }
}

TEST_F(DMTest, ButtonFunctionIndexByButtonIndex) {
  TDM& dm = Create();
  // Buttons 0 to 7 give the default function indexes; 8, 9 and -1 give 0.
  const std::pair<int, int> cases[] = {{0, 1}, {3, 4}, {5, 11}, {7, 13}, {8, 0}, {9, 0}, {10, 0}, {-1, 0}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(dm.GetButtonFunctionIndexByButtonIndex(index), expected) << index;
  dm.FProfile.ConfigInfo.ButtonFuncInfo[9].nFunctionIndex = 77;
  dm.FProfile.ConfigInfo.ButtonFuncInfo[10].nFunctionIndex = 78;
  // Record 9 is read once set (77) while record 10 still gives 0, so the lookup reaches index 9
  // and no further.
  EXPECT_EQ(dm.GetButtonFunctionIndexByButtonIndex(9), 77);
  EXPECT_EQ(dm.GetButtonFunctionIndexByButtonIndex(10), 0);
}

TEST_F(DMTest, PointerStyleSetsTheCursorFileOrRestoresTheSystemScheme) {
  struct Case {
    int32_t Style;
    bool FilePresent;
    std::string Arrow;
  };
  // Styles 0, 18 and -1 fall back to the system scheme, and so does 5 without its file; 5 gives
  // arrow_il.cur, 1 gives arrow_m.cur and 17 gives cus_5_Arrow.cur.
  const Case cases[] = {
      {0, true, "system"},         {18, true, "system"},          {-1, true, "system"},
      {5, true, "arrow_il.cur"},   {5, false, "system"},          {17, true, "cus_5_Arrow.cur"},
      {1, true, "arrow_m.cur"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Style << (c.FilePresent ? " with file" : " without file"));
    // Files and fake cursors are rebuilt per case, so one case's files and handles cannot leak
    // into the next.
    std::filesystem::remove_all(Folder + "images");
    std::filesystem::create_directories(Folder + "images" + os::PathDelim + "cursors");
    if (c.FilePresent)
      for (const auto& entry : CustomCursors) AddCursorFile(entry.CursorName);
    Cursors = fakes::FakeCursors();
    StoreProfileWithStyle(c.Style);
    TDM& dm = Create();
    EXPECT_EQ(Cursors.Arrow, c.Arrow);
    // Applying again takes a fresh handle each time.
    dm.DoSetSystemArrowCursor();
    EXPECT_EQ(Cursors.Arrow, c.Arrow);
    // Destroying the module must let go of every handle it loaded.
    DM.reset();
    // Every handle is destroyed exactly once, or was handed to the system and never touched again.
    EXPECT_TRUE(Cursors.Live.empty());
    EXPECT_EQ(Cursors.BadHandleUses, 0);
  }
}

TEST_F(DMTest, CursorFilesAreLookedUpBelowTheProgramFolder) {
  AddCursorFile("arrow_il");
  AddCursorFile("larrow");
  Create();
  // Only the two files present are loaded, in order, then the system scheme is restored. Their
  // CustomCursors entries (4 and 8) get handles, which are back at 0 once the module is destroyed.
  EXPECT_EQ(Cursors.Calls, (std::vector<std::string>{"load arrow_il.cur", "load larrow.cur", "restore"}));
  EXPECT_NE(CustomCursors[4].CursorHandle, 0u);
  EXPECT_NE(CustomCursors[8].CursorHandle, 0u);
  EXPECT_EQ(CustomCursors[0].CursorHandle, 0u);
  DM.reset();
  for (const auto& entry : CustomCursors) EXPECT_EQ(entry.CursorHandle, 0u);
}

// RestoreToDefault must touch only the default fields. Button records 0 to 9 are cleared and 0 to
// 7 refilled, the config values are set, and the macro count and pointer style are zeroed. Every
// other byte of the stored pattern is kept.
TEST_F(DMTest, RestoreDefaultsLaterWritesOnlyTheDefaultFields) {
  const auto stored = Pattern(sizeof(TMouseProfileInfoEx), 6);
  Reg.SetBinary(HKCU, Key, ProfileName, stored);
  TDM& dm = Create();
  dm.kxProfile1->RestoreToDefault();
  auto after = std::make_unique<TMouseProfileInfoEx>();
  ASSERT_EQ(dm.kxProfile1->Read(after.get(), sizeof *after), static_cast<int>(sizeof *after));

  // Start from the stored image and put in what the defaults write: nothing else may differ.
  auto expected = std::make_unique<TMouseProfileInfoEx>();
  std::memcpy(expected.get(), stored.data(), sizeof *expected);
  const auto defaults = ExpectedDefaultProfile();
  auto& c = expected->ConfigInfo;
  // Clears ButtonFunctionDataSize bytes in each of the ten records 0 to 9, the amount the restore
  // is expected to clear.
  for (int i = 0; i <= 9; ++i) std::memset(&c.ButtonFuncInfo[i], 0, ButtonFunctionDataSize);
  for (int i = 0; i < 8; ++i) {
    const auto& d = defaults->ConfigInfo.ButtonFuncInfo[i];
    c.ButtonFuncInfo[i].nButtonIndex = d.nButtonIndex;
    c.ButtonFuncInfo[i].nFunctionIndex = d.nFunctionIndex;
    c.ButtonFuncInfo[i].nFunctionType = d.nFunctionType;
    c.ButtonFuncInfo[i].nDeviceFunction = d.nDeviceFunction;
  }
  c.ButtonCount = 9;
  c.VWheelSpeed = 3;
  c.DoubleClickSpeed = 550;
  c.PointerSpeed = 10;
  c.ReportRate = 500;
  c.CPILevel = 4;
  c.PointerAcceleration = 0;
  expected->MacroKeyInfoList.nMacroInfoCount = 0;
  expected->ReservedData.IntegerData[0] = 0;
  EXPECT_EQ(Bytes(*after), Bytes(*expected));
}

TEST_F(DMTest, RestoreDefaultsOverAShortImageFillsAWholeRecord) {
  // A 100-byte image is first brought to a whole record, so the defaults land at their offsets. An
  // empty stream stays empty.
  Reg.SetBinary(HKCU, Key, ProfileName, Pattern(100, 7));
  TDM& dm = Create();
  dm.kxProfile1->RestoreToDefault();
  auto after = std::make_unique<TMouseProfileInfoEx>();
  ASSERT_EQ(dm.kxProfile1->Read(after.get(), sizeof *after), static_cast<int>(sizeof *after));
  EXPECT_EQ(after->ConfigInfo.ButtonCount, 9);
  EXPECT_EQ(after->ConfigInfo.DoubleClickSpeed, 550);
  EXPECT_EQ(after->ConfigInfo.ButtonFuncInfo[7].nFunctionIndex, 13);

  // An empty image has nothing to put defaults into.
  Reg.SetBinary(HKCU, Key, ProfileName, {});
  TDM& empty = Create();
  empty.kxProfile1->RestoreToDefault();
  EXPECT_EQ(empty.kxProfile1->Stream().Size(), 0);
}

TEST_F(DMTest, SettingsAreSavedAndReloaded) {
  // Saving writes the language byte at its offset, and reloading picks up a change made by another
  // program.
  TDM& dm = Create("0409");
  dm.FAllProfileSettingInfo.CurrentLanguage = 2;
  ASSERT_TRUE(dm.SaveBackToAllProfileSettingInfo());
  EXPECT_EQ(Stored(SettingsName).at(offsetof(TALLPROFILESETTINGINFO, CurrentLanguage)), 2);

  // Another program changed it.
  auto other = Stored(SettingsName);
  other[offsetof(TALLPROFILESETTINGINFO, CurrentLanguage)] = 1;
  Reg.SetBinary(HKCU, Key, SettingsName, other);
  EXPECT_TRUE(dm.LoadProfileSettingInfoFromRegistry());
  EXPECT_EQ(dm.FAllProfileSettingInfo.CurrentLanguage, 1);

  // An unreadable value keeps the settings in use and leaves the value alone.
  Reg.SetValue(HKCU, Key, SettingsName, os::TRegValueType::DWord, {1, 0, 0, 0});
  // A DWord value is refused: the settings in use are kept and the value is left as it is.
  EXPECT_FALSE(dm.LoadProfileSettingInfoFromRegistry());
  EXPECT_EQ(dm.FAllProfileSettingInfo.CurrentLanguage, 1);
  EXPECT_EQ(Reg.GetValue(HKCU, Key, SettingsName)->Type, os::TRegValueType::DWord);

  // A missing value gets the defaults over the image held, and they are saved.
  Reg.DeleteValue(HKCU, Key, SettingsName);
  EXPECT_FALSE(dm.LoadProfileSettingInfoFromRegistry());
  EXPECT_EQ(dm.FAllProfileSettingInfo.CurrentLanguage, 0);
  EXPECT_EQ(dm.FAllProfileSettingInfo.Allgameset[0].nGameSetState, 1);
  EXPECT_EQ(Stored(SettingsName), Bytes(dm.FAllProfileSettingInfo));
}

// ---- the five profiles ----

// Profiles 2..5 are values of their own: the stored ones are loaded, a missing one is the
// defaults in memory and stays unstored until used, an unreadable one is the defaults and is
// reported, with its value left alone.
TEST_F(DMTest, TheOtherProfilesLoadAsStoredOrAsDefaultsWithoutTouchingTheRegistry) {
  // Profile 3 (slot 2) is stored, profile 5 (slot 4) holds unreadable text, and profiles 2 and 4
  // are missing. Every slot but 2 loads as defaults, and one report names profile 5.
  const auto third = Pattern(sizeof(TMouseProfileInfoEx), 7);
  Reg.SetBinary(HKCU, Key, "KovraMultiTouchMouseProfile3.PFX", third);
  const std::vector<uint8_t> text = {'x', 0, 0, 0};
  Reg.SetValue(HKCU, Key, "KovraMultiTouchMouseProfile5.PFX", os::TRegValueType::String, text);
  TDM& dm = Create();
  const auto defaults = Bytes(*ExpectedDefaultProfile());
  const std::vector<uint8_t> expected[] = {defaults, defaults, third, defaults, defaults};
  for (int k = 0; k < ProfileSlotCount; ++k) {
    SCOPED_TRACE(k);
    dm.SelectSlot(k);
    EXPECT_EQ(dm.SelectedSlot(), k);
    EXPECT_EQ(Bytes(dm.FProfile), expected[k]);
    EXPECT_FALSE(dm.SlotChanged(k));
  }
  EXPECT_TRUE(Stored("KovraMultiTouchMouseProfile2.PFX").empty()) << "not created before it is used";
  EXPECT_FALSE(dm.SlotStored(1));
  EXPECT_TRUE(dm.SlotStored(2));
  EXPECT_EQ(Reg.GetValue(HKCU, Key, "KovraMultiTouchMouseProfile5.PFX")->Data, text);
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_NE(Reports[0].find("KovraMultiTouchMouseProfile5.PFX"), std::string::npos);

  // Stored once it is saved; what is stored is no longer a change.
  dm.SelectSlot(1);
  dm.FProfile.ConfigInfo.PointerSpeed = 17;
  // Writing to the slot's store marks it changed; SaveSlot writes the value and clears the mark.
  dm.SlotStore(1).Write(&dm.FProfile, sizeof dm.FProfile);
  EXPECT_TRUE(dm.SlotChanged(1));
  ASSERT_TRUE(dm.SaveSlot(1));
  EXPECT_FALSE(dm.SlotChanged(1));
  EXPECT_EQ(Stored("KovraMultiTouchMouseProfile2.PFX"), Bytes(dm.FProfile));
  EXPECT_EQ(Stored(ProfileName), defaults) << "profile 1 is its own value";
}

// The speeds and the pointer style are the system's: one set, carried into every profile.
TEST_F(DMTest, SystemSettingsAreSharedByEveryProfile) {
  TDM& dm = Create();
  dm.FProfile.ConfigInfo.PointerSpeed = 15;
  dm.FProfile.ConfigInfo.VWheelSpeed = 7;
  dm.FProfile.ConfigInfo.DoubleClickSpeed = 300;
  dm.FProfile.ConfigInfo.PointerAcceleration = 2;
  dm.FProfile.ReservedData.IntegerData[0] = 5;
  dm.FProfile.ConfigInfo.ButtonFuncInfo[3].nFunctionIndex = 802;
  // Profile 1 is changed in its store, then ShareSystemSettings(0) carries the speeds,
  // acceleration and pointer style to the others. The button change (802) must not spread, so
  // button 3 keeps its default 4 elsewhere.
  dm.SlotStore(0).Write(&dm.FProfile, sizeof dm.FProfile);
  dm.ShareSystemSettings(0);
  for (int k = 1; k < ProfileSlotCount; ++k) {
    SCOPED_TRACE(k);
    dm.SelectSlot(k);
    EXPECT_EQ(dm.FProfile.ConfigInfo.PointerSpeed, 15);
    EXPECT_EQ(dm.FProfile.ConfigInfo.VWheelSpeed, 7);
    EXPECT_EQ(dm.FProfile.ConfigInfo.DoubleClickSpeed, 300);
    EXPECT_EQ(dm.FProfile.ConfigInfo.PointerAcceleration, 2);
    EXPECT_EQ(dm.FProfile.ReservedData.IntegerData[0], 5);
    EXPECT_EQ(dm.FProfile.ConfigInfo.ButtonFuncInfo[3].nFunctionIndex, 4) << "the buttons stay each profile's own";
  }
}

}  // namespace
