// Profile files: what an export writes, that an import takes it back byte for byte, that
// everything this system makes imports, and that a damaged or foreign file is refused before it
// can replace anything.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "configurator/ButtonAssignment.h"
#include "configurator/MouseSettingMain.h"
#include "fakes/FakeCursors.h"
#include "fakes/FakeRegistry.h"
#include "fakes/HeadlessConfigurator.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "shared/DMUnit.h"
#include "shared/kxProfileFile.h"
#include "shared/kxProfileSlots.h"

namespace {

using namespace kovra;
using Bytes = std::vector<uint8_t>;

// The limits the import holds a profile to are the configurator's own.
static_assert(ProfilePointerStyleMax == CustomCursorCount);
// Ties the import's acceleration limit to the configurator's table: every accepted value from 0 to
// ProfileAccelerationMax indexes an entry of AccelerationTable, and none is left unchecked.
static_assert(ProfileAccelerationMax + 1 == std::size(AccelerationTable));

// Copies the raw object bytes, padding included, so any comparison built on it catches a change in
// any byte of the profile.
Bytes BytesOf(const TMouseProfileInfoEx& AProfile) {
  const auto* p = reinterpret_cast<const uint8_t*>(&AProfile);
  return Bytes(p, p + sizeof AProfile);
}

// A file that cannot be read comes back as an empty vector, so a comparison with real bytes fails
// instead of dereferencing an empty optional.
Bytes ReadAll(const std::string& APath) {
  auto bytes = os::ReadWholeFile(APath);
  return bytes ? *bytes : Bytes{};
}

// An ASSERT inside a void helper only returns from the helper; the calling test keeps running and
// fails later on the missing data.
void WriteAll(const std::string& APath, const Bytes& AData) {
  ASSERT_TRUE(os::WriteWholeFile(APath, AData.data(), AData.size()));
}

// A profile filled with a pattern: what the import must hand back untouched when it refuses.
std::unique_ptr<TMouseProfileInfoEx> Sentinel() {
  // The profile is over 100 KB (the size cases below put it at 109472 bytes), so it lives on the
  // heap rather than in a test's stack frame.
  auto p = std::make_unique<TMouseProfileInfoEx>();
  // A fill no real profile has, so any byte the import writes into the target shows up as a
  // difference.
  std::memset(p.get(), 0xA5, sizeof *p);
  return p;
}

// Members are built in declaration order, not in the order of the constructor's list: FFolder,
// FRegistry and FCursors must stay declared before FDM, which is handed them when it is made.
class ProfileFileTest : public ::testing::Test {
 protected:
  ProfileFileTest() : FDM(nullptr, fakes::FakeDMServices(FRegistry, FCursors, FFolder.Folder())) {}

  // The data module's defaults with every function the programs carry out in a button, the
  // settings at the ends of their ranges, and every byte the checks do not look at set: all of
  // it has to come back.
  std::unique_ptr<TMouseProfileInfoEx> RichProfile() {
    // Starts from a copy of the data module's profile, so FDM.FProfile itself is not changed.
    auto p = std::make_unique<TMouseProfileInfoEx>(FDM.FProfile);
    // A fixed seed gives the same noise on every run, so a failing byte can be reproduced.
    std::mt19937 gen(11);
    auto noise = [&](void* AAt, size_t ACount) {
      auto* b = static_cast<uint8_t*>(AAt);
      for (size_t i = 0; i < ACount; ++i) b[i] = static_cast<uint8_t>(gen());
    };
    noise(&p->FunctionList, sizeof p->FunctionList);
    noise(p->ConfigInfo.ApplicationList, sizeof p->ConfigInfo.ApplicationList);
    // Elements 9 to 14, six records: the edge cases below treat element 8 as button 9, the last
    // one in use.
    noise(&p->ConfigInfo.ButtonFuncInfo[9], sizeof(TBUTTONFUNCINFO) * 6);  // records no button uses
    noise(&p->MacroInfoToDevice, sizeof p->MacroInfoToDevice);
    noise(p->ReservedData.CharData, sizeof p->ReservedData.CharData);

    // Button 2 (element 1) carries a macro at MaxMacroSteps steps, with its kinds cycling through
    // the five step kinds; step 7, for example, gets kinds[7 % 5], the virtual key.
    TBUTTONFUNCINFO* b = p->ConfigInfo.ButtonFuncInfo;
    b[1].nFunctionType = FunctionType::Macro;
    b[1].nFunctionIndex = 14;
    b[1].MacroKey.nMacroKeyCount = MaxMacroSteps;
    const uint16_t kinds[] = {MacroStep::MouseButton, MacroStep::WheelStep, MacroStep::VirtualKey,
                              MacroStep::HIDKey, MacroStep::Delay};
    for (int j = 0; j < MaxMacroSteps; ++j) b[1].MacroKey.MacroKeys[j] = {kinds[j % 5], 1, 65, 0};
    b[2].nFunctionType = FunctionType::Program;
    b[2].nFunctionIndex = 15;
    // UTF-16 units outside ASCII, so a path that is narrowed or re-encoded on the way would not
    // come back the same.
    const std::u16string path = u"C:\\Tools\\\u7F16\u8F91.exe";
    std::copy(path.begin(), path.end(), b[2].ProgramPath);
    b[3].nFunctionType = FunctionType::ComboKey;
    // 805 lies inside the combination indexes the import takes, since the refused cases put 809
    // past that group.
    b[3].nFunctionIndex = 805;
    b[4].nFunctionType = FunctionType::HIDKey;
    b[4].nFunctionIndex = 1003;
    b[5].nFunctionType = FunctionType::SingleKey;
    b[5].nFunctionIndex = 6;
    b[6].nFunctionType = FunctionType::HIDKey;
    // A media-key type carrying the disable function, so that pairing is also exported and
    // imported.
    b[6].nFunctionIndex = FunctionID::Disable;
    // The speed and double-click settings at their highest allowed values and the wheel lines at
    // zero, the low end.
    p->ConfigInfo.PointerSpeed = ProfilePointerSpeedMax;
    p->ConfigInfo.VWheelSpeed = 0;
    p->ConfigInfo.DoubleClickSpeed = ProfileDoubleClickMax;
    p->MacroKeyInfoList.nMacroInfoCount = ProfileMacroListMax;
    // The pointer style at its highest allowed value, which the static_assert ties to the number
    // of custom cursors.
    p->ReservedData.IntegerData[0] = ProfilePointerStyleMax;
    return p;
  }

  // AProfile as slot ASlot's file holds it.
  Bytes FileBytes(const TMouseProfileInfoEx& AProfile, int ASlot = 1) {
    // EXPECT rather than ASSERT so the helper can still return bytes; a failed image gives bytes
    // that later comparisons reject.
    auto image = std::make_unique<TMouseProfileInfoEx>();
    EXPECT_TRUE(ProfileFileImage(AProfile, ASlot, *image));
    return BytesOf(*image);
  }

  kovra::test::TempFolder FFolder{"kovra-profile-file-"};
  fakes::FakeRegistry FRegistry;
  fakes::FakeCursors FCursors;
  TDM FDM;
};

// Export then import: the file must hold the header plus the untouched profile, and reading it
// back must give exactly the file.
TEST_F(ProfileFileTest, ExportWritesTheImageWithItsHeaderAndImportTakesItBackByteForByte) {
  const auto profile = RichProfile();
  const Bytes before = BytesOf(*profile);
  // Registry counters taken before the export, to show it neither opens nor writes any key.
  const int opens = FRegistry.OpenCount, writes = FRegistry.WriteCount;
  const std::string file = FFolder.File(std::string("shooter.") + ProfileFileExtension);
  // Filled beforehand, so the check after the call shows a successful export clears the error
  // text.
  std::string error = "stale";
  ASSERT_TRUE(ExportProfileFile(FRegistry, *profile, 1, file, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(BytesOf(*profile), before) << "the profile in memory changed";
  EXPECT_EQ(FRegistry.OpenCount, opens) << "an export has no business in the registry";
  EXPECT_EQ(FRegistry.WriteCount, writes);
  // The folder must hold only the target name, so no side file from the write may be left behind.
  EXPECT_EQ(FFolder.Names(), std::vector<std::string>{"shooter.kxprofile"}) << "a temporary file was left";

  const Bytes written = ReadAll(file);
  // The header sits inside the structure's first bytes rather than before it, so the file is
  // exactly one profile long.
  ASSERT_EQ(written.size(), sizeof(TMouseProfileInfoEx));
  // The header: signature, the slot's value name zero-padded, the size.
  EXPECT_EQ(std::string(written.begin(), written.begin() + 8), "KXPROFIL");
  const std::string name = "KovraMultiTouchMouseProfile2.PFX";
  EXPECT_EQ(std::string(written.begin() + 8, written.begin() + 8 + name.size()), name);
  EXPECT_TRUE(
      std::all_of(written.begin() + 8 + name.size(), written.begin() + 52, [](uint8_t b) { return b == 0; }));
  uint32_t size = 0;
  std::memcpy(&size, written.data() + 52, 4);
  EXPECT_EQ(size, sizeof(TMouseProfileInfoEx));
  // The rest is the profile as it was.
  EXPECT_TRUE(std::equal(written.begin() + sizeof(TProfileHeader), written.end(),
                         before.begin() + sizeof(TProfileHeader)));

  // The target starts as the sentinel, so an import that wrote nothing could not pass.
  auto imported = Sentinel();
  const TProfileImport result = ImportProfileFile(file, *imported);
  ASSERT_TRUE(result.Ok) << result.Problem << " (" << result.Detail << ")";
  EXPECT_EQ(result.Problem, "");
  // The import hands back the file's bytes, header included, not the profile as it was before
  // export.
  EXPECT_EQ(BytesOf(*imported), written);
}

// An export overwrites a file already there, and a failing export leaves every file and folder as
// it found it.
TEST_F(ProfileFileTest, ExportReplacesAnOlderFileAndLeavesItAloneWhenItFails) {
  const std::string file = FFolder.File("profile.kxprofile");
  WriteAll(file, Bytes{'o', 'l', 'd'});
  std::string error;
  ASSERT_TRUE(ExportProfileFile(FRegistry, FDM.FProfile, 0, file, error));
  EXPECT_EQ(ReadAll(file), FileBytes(FDM.FProfile, 0));

  const Bytes kept = ReadAll(file);
  // A name at the file system's limit: the file beside it, with a longer name, cannot be made.
  const std::string longName = FFolder.File(std::string(250, 'p') + ".kxp");
  // Filled with known bytes so the test can show the failing export did not touch it.
  WriteAll(longName, kept);
  // Each failure names its reason, a slot and a target path; ProfileSlotCount and -1 are each one
  // step past the valid slots 0 to ProfileSlotCount - 1.
  const struct {
    const char* Why;
    int Slot;
    std::string Path;
  } failures[] = {
      {"no such slot", ProfileSlotCount, file},
      {"no such slot", -1, file},
      {"no such folder", 1, FFolder.File("missing") + os::PathDelim + "profile.kxprofile"},
      {"a folder in the way", 1, FFolder.Folder() + "sub"},
      {"no file name", 1, FFolder.Folder()},
      {"the file beside it cannot be made", 1, longName},
  };
  // The folder that blocks the path "sub" is made before the loop runs; the array only holds the
  // path strings.
  std::filesystem::create_directory(FFolder.Folder() + "sub");
  for (const auto& f : failures) {
    error.clear();
    // Every failure, whatever its cause, reports the same text ProfileFileWriteText.
    EXPECT_FALSE(ExportProfileFile(FRegistry, *RichProfile(), f.Slot, f.Path, error)) << f.Why;
    EXPECT_EQ(error, ProfileFileWriteText) << f.Why;
  }
  // After all the failures the earlier export's bytes are still there and the long-named file is
  // unchanged.
  EXPECT_EQ(ReadAll(file), kept);
  EXPECT_EQ(ReadAll(longName), kept);
  EXPECT_TRUE(std::filesystem::is_directory(FFolder.Folder() + "sub"));
  // The export must not make missing folders on its way to the target.
  EXPECT_FALSE(os::DirectoryExists(FFolder.File("missing")));
  auto names = FFolder.Names();
  // Sorted so the comparison does not depend on the order in which the folder is listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{std::string(250, 'p') + ".kxp", "profile.kxprofile", "sub"}));
}

// The data module's defaults, as a first start stores them, go out and come back.
TEST_F(ProfileFileTest, TheDefaultProfileImports) {
  // Constructing the data module stored its defaults in the fake registry; the stored value must
  // be exactly one profile long.
  const auto stored = FRegistry.GetValue(ProfileRootKey, ProfileKeyPath, ProfileValueName);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->Data.size(), sizeof(TMouseProfileInfoEx));
  auto defaults = std::make_unique<TMouseProfileInfoEx>();
  std::memcpy(defaults.get(), stored->Data.data(), sizeof *defaults);
  // Every slot, since each one writes a different value name into the header.
  for (int slot = 0; slot < ProfileSlotCount; ++slot) {
    const std::string file = FFolder.File("defaults" + std::to_string(slot) + ".kxprofile");
    std::string error;
    ASSERT_TRUE(ExportProfileFile(FRegistry, *defaults, slot, file, error)) << slot;
    auto imported = Sentinel();
    const TProfileImport result = ImportProfileFile(file, *imported);
    EXPECT_TRUE(result.Ok) << slot << ": " << result.Problem << " (" << result.Detail << ")";
    EXPECT_EQ(BytesOf(*imported), ReadAll(file));
  }
}

// Whatever the button page makes of a button, "Default" and "Restore Defaults" included, goes
// out and comes back.
TEST_F(ProfileFileTest, EveryFunctionTheButtonPageMakesImports) {
  // The slot is bound to the data module's profile, and both key dialogs are replaced by ones that
  // fill in a fixed key and confirm, so no window opens.
  TButtonAssignmentEnv env;
  env.Slot = {&FDM.FProfile, FDM.kxProfile1, FDM.FDefaultButtonFuncInfo};
  env.RunSingleKeyDialog = [](TSINGLEKEYINFO& AKey) {
    AKey = {0x41, 0};
    return vcl::mrOk;
  };
  env.RunComboKeyDialog = [](TCOMBOKEYINFO& ACombo) {
    ACombo = {0x43, 0, 0x44, 0, Modifier::Ctrl | Modifier::Shift};
    return vcl::mrOk;
  };
  TButtonAssignment buttons(env);
  std::vector<int> ids;
  // Collects every choosable ID: an item without sub-items counts itself, and an item with
  // sub-items contributes the ID of each sub-item.
  for (const TFunctionMenuItem& item : FunctionMenuItems) {
    if (!item.SubItems) ids.push_back(static_cast<int>(item.ID));
    for (size_t i = 0; i < item.SubItemCount; ++i) ids.push_back(static_cast<int>(item.SubItems[i].ID));
  }
  // Builds the image from the profile's current state and checks it in memory, without a file.
  auto expectImports = [&](const std::string& AWhat) {
    auto imported = Sentinel();
    const Bytes file = FileBytes(FDM.FProfile);
    const TProfileImport result = CheckProfileImage(file.data(), file.size(), *imported);
    EXPECT_TRUE(result.Ok) << AWhat << ": " << result.Problem << " (" << result.Detail << ")";
  };
  // Every menu choice on every button in use, then the button's default, each checked at once.
  for (int button = 0; button < ButtonCountInUse; ++button) {
    for (int id : ids) {
      buttons.Choose(button, id);
      expectImports("button " + std::to_string(button + 1) + ", menu item " + std::to_string(id));
    }
    buttons.RestoreDefault(button);
    expectImports("button " + std::to_string(button + 1) + " back to its default");
  }
  // A key dialog cancelled leaves what was there.
  env.RunSingleKeyDialog = [](TSINGLEKEYINFO&) { return vcl::mrCancel; };
  TButtonAssignment cancelling(env);
  cancelling.Choose(2, FunctionID::SingleKey);
  expectImports("a cancelled key dialog");
  // Afterwards every button is set back to its default together.
  buttons.RestoreAll();
  expectImports("Restore Defaults");
}

// Whatever the speed bars can store goes out and comes back; a step beyond them does not.
TEST(ProfileFileSpeeds, EveryValueTheSpeedBarsStoreImports) {
  // The full settings form and data module without a window, so the speed bars store their values
  // into the profile as the user would set them.
  fakes::THeadlessConfigurator app;
  TKovraMouseSetting& form = *app.Form;
  TMouseProfileInfoEx& profile = app.DM->FProfile;
  auto check = [&](const std::string& AWhat) {
    auto image = std::make_unique<TMouseProfileInfoEx>();
    EXPECT_TRUE(ProfileFileImage(profile, 0, *image));
    auto imported = Sentinel();
    const TProfileImport result = CheckProfileImage(image.get(), sizeof *image, *imported);
    EXPECT_TRUE(result.Ok) << AWhat << ": " << result.Problem << " (" << result.Detail << ")";
    return result.Ok;
  };
  for (vg::TvgTrackBar* bar : {form.TRBTRACKING, form.TRBSCROLLING, form.TRBDOUBLECLICK}) {
    ASSERT_NE(bar, nullptr);
    // Steps one whole unit at a time from each bar's minimum to its maximum; the first failure
    // stops that bar so a broken range reports once.
    for (float v = bar->Min(); v <= bar->Max(); v += 1) {
      bar->SetValue(v);
      if (!check(bar->Name + " at " + std::to_string(v))) break;
    }
  }
  // The stored ends, seen from the profile's side.
  EXPECT_EQ(ProfileDoubleClickMin, DoubleClickBarMin);
  EXPECT_EQ(ProfileDoubleClickMax, DoubleClickBarMax);
  EXPECT_EQ(ProfilePointerSpeedMax, form.TRBTRACKING->Max());
  EXPECT_EQ(ProfileWheelLinesMax, form.TRBSCROLLING->Max());
}

// ---- refused files ------------------------------------------------------------------------------

struct TBrokenFile {
  // Shown in the failure message to name the case.
  const char* Why;
  // The exact Problem text the check must return.
  const char* Problem;
  const char* Detail;  // a part of the detail
  // Applied to a copy of a good file image to make the damage.
  std::function<void(Bytes&)> Break;
};

// Writes sizeof(T) bytes at AOffset with memcpy, so the offset need not be aligned; T must match
// the width of the field it overwrites.
template <class T>
void Put(Bytes& AFile, size_t AOffset, T AValue) {
  std::memcpy(AFile.data() + AOffset, &AValue, sizeof AValue);
}

// File offset of a button record, valid because the file image has the layout of
// TMouseProfileInfoEx; element 3 starts three record sizes past the first.
constexpr size_t ButtonAt(int AElement) {
  return offsetof(TMouseProfileInfoEx, ConfigInfo) + offsetof(TMOUSECONFIGINFO, ButtonFuncInfo) +
         static_cast<size_t>(AElement) * sizeof(TBUTTONFUNCINFO);
}
// File offset of a field inside ConfigInfo.
constexpr size_t ConfigAt(size_t AOffset) { return offsetof(TMouseProfileInfoEx, ConfigInfo) + AOffset; }

// The function type is written as one byte and the index as two.
void SetFunction(Bytes& AFile, int AElement, uint8_t AType, uint16_t AIndex) {
  Put(AFile, ButtonAt(AElement) + offsetof(TBUTTONFUNCINFO, nFunctionType), AType);
  Put(AFile, ButtonAt(AElement) + offsetof(TBUTTONFUNCINFO, nFunctionIndex), AIndex);
}

// Makes the element a macro and fills every step slot with a delay, so only the step at AStep
// (none when it is -1) has another kind; ACount is written as given, so out-of-range counts can be
// set.
void SetMacro(Bytes& AFile, int AElement, int32_t ACount, int AStep, uint16_t AKind) {
  SetFunction(AFile, AElement, FunctionType::Macro, 14);
  const size_t macro = ButtonAt(AElement) + offsetof(TBUTTONFUNCINFO, MacroKey);
  Put(AFile, macro + offsetof(TMACROKEYINFO, nMacroKeyCount), ACount);
  for (int j = 0; j < MaxMacroSteps; ++j)
    Put(AFile, macro + j * sizeof(TMACROKEYITEM) + offsetof(TMACROKEYITEM, nKeyType),
        uint16_t{MacroStep::Delay});
  if (AStep >= 0)
    Put(AFile, macro + AStep * sizeof(TMACROKEYITEM) + offsetof(TMACROKEYITEM, nKeyType), AKind);
}

// Clears the whole buffer, then copies two bytes per character, at most the buffer's size; the
// cases treat 1024 characters as filling it with no end left and 1023 as fitting with one.
void SetProgram(Bytes& AFile, int AElement, const std::u16string& APath) {
  SetFunction(AFile, AElement, FunctionType::Program, 15);
  const size_t at = ButtonAt(AElement) + offsetof(TBUTTONFUNCINFO, ProgramPath);
  std::memset(AFile.data() + at, 0, sizeof(TBUTTONFUNCINFO::ProgramPath));
  std::memcpy(AFile.data() + at, APath.data(),
              std::min(APath.size() * 2, sizeof(TBUTTONFUNCINFO::ProgramPath)));
}

// The cases treat the first four bytes of ReservedData as the pointer style.
const size_t PointerStyleAt = offsetof(TMouseProfileInfoEx, ReservedData);
const size_t MacroListCountAt =
    offsetof(TMouseProfileInfoEx, MacroKeyInfoList) + offsetof(TMACROKEYINFOLIST, nMacroInfoCount);

// Each case damages one thing and names the Problem text and a part of the detail it must produce;
// the size details put the profile at 109472 bytes.
std::vector<TBrokenFile> BrokenFiles() {
  using B = Bytes&;
  const char* foreign = ProfileFileForeignText;
  const char* function = ProfileFileFunctionText;
  const char* macro = ProfileFileMacroText;
  const char* setting = ProfileFileSettingText;
  return {
      {"cut short", foreign, "109471 bytes", [](B f) { f.pop_back(); }},
      {"a byte too many", foreign, "109473 bytes", [](B f) { f.push_back(0); }},
      {"empty", foreign, "0 bytes", [](B f) { f.clear(); }},
      {"another signature", foreign, "signature", [](B f) { f[7] = 'M'; }},
      {"no header", foreign, "signature", [](B f) { std::fill(f.begin(), f.begin() + 56, 0); }},
      {"header names another size", foreign, "109471", [](B f) { Put(f, 52, uint32_t{109471}); }},
      {"eight buttons", ProfileFileButtonCountText, "button count 8",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, ButtonCount)), int32_t{8}); }},
      {"fifteen buttons", ProfileFileButtonCountText, "button count 15",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, ButtonCount)), int32_t{15}); }},
      {"function type 7", function, "button 4: function type 7", [](B f) { SetFunction(f, 3, 7, 1); }},
      {"function type 255", function, "button 1: function type 255", [](B f) { SetFunction(f, 0, 255, 1); }},
      {"a mouse action of a combination's index", function, "button 2: function type 1 with index 801",
       [](B f) { SetFunction(f, 1, FunctionType::MouseAction, 801); }},
      {"a mouse action of the single key's index", function, "function type 1 with index 6",
       [](B f) { SetFunction(f, 1, FunctionType::MouseAction, 6); }},
      {"a mouse action outside the catalogue", function, "index 0",
       [](B f) { SetFunction(f, 1, FunctionType::MouseAction, 0); }},
      {"a combination of a media index", function, "function type 3 with index 1001",
       [](B f) { SetFunction(f, 2, FunctionType::ComboKey, 1001); }},
      {"a combination past the basic group", function, "index 809",
       [](B f) { SetFunction(f, 2, FunctionType::ComboKey, 809); }},
      {"a media key of a combination's index", function, "function type 10 with index 808",
       [](B f) { SetFunction(f, 2, FunctionType::HIDKey, 808); }},
      {"a single key of the combination's index", function, "function type 8 with index 7",
       [](B f) { SetFunction(f, 2, FunctionType::SingleKey, 7); }},
      {"no function type with an index", function, "function type 0 with index 1",
       [](B f) { SetFunction(f, 4, 0, 1); }},
      {"a program outside the catalogue", function, "function type 2 with index 2001",
       [](B f) {
         // A path that passes on its own, so the index 2001 is the only fault.
         SetProgram(f, 5, u"a.exe");
         SetFunction(f, 5, FunctionType::Program, 2001);
       }},
      {"a macro outside the catalogue", function, "index 2000",
       [](B f) {
         // A valid one-step macro, so the index 2000 is the only fault.
         SetMacro(f, 5, 1, -1, 0);
         SetFunction(f, 5, FunctionType::Macro, 2000);
       }},
      {"the last button used", function, "button 9: function type 5", [](B f) { SetFunction(f, 8, 5, 1); }},
      {"129 macro steps", macro, "button 3: macro of 129 steps", [](B f) { SetMacro(f, 2, 129, -1, 0); }},
      {"a negative step count", macro, "macro of -1 steps", [](B f) { SetMacro(f, 2, -1, -1, 0); }},
      {"a step of kind 2", macro, "button 3: macro step 5 of kind 2", [](B f) { SetMacro(f, 2, 10, 4, 2); }},
      {"a step of kind 0", macro, "macro step 1 of kind 0", [](B f) { SetMacro(f, 2, 10, 0, 0); }},
      {"a step of kind 7 last", macro, "macro step 128 of kind 7", [](B f) { SetMacro(f, 2, 128, 127, 7); }},
      {"22 macros in the list", macro, "macro list of 22",
       [](B f) { Put(f, MacroListCountAt, uint16_t{22}); }},
      {"an empty program path", ProfileFileProgramText, "button 6: empty program path",
       [](B f) { SetProgram(f, 5, u""); }},
      {"a program path without its end", ProfileFileProgramText, "button 6: program path without",
       [](B f) { SetProgram(f, 5, std::u16string(1024, u'a')); }},
      {"pointer style 18", setting, "pointer style 18", [](B f) { Put(f, PointerStyleAt, int32_t{18}); }},
      {"pointer style -1", setting, "pointer style -1", [](B f) { Put(f, PointerStyleAt, int32_t{-1}); }},
      {"pointer speed 21", setting, "pointer speed 21",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, PointerSpeed)), uint16_t{21}); }},
      {"wheel lines 21", setting, "wheel lines 21",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, VWheelSpeed)), uint16_t{21}); }},
      {"double-click 199", setting, "double-click time 199",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, DoubleClickSpeed)), uint16_t{199}); }},
      {"double-click 901", setting, "double-click time 901",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, DoubleClickSpeed)), uint16_t{901}); }},
      {"acceleration 4", setting, "pointer acceleration 4",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, PointerAcceleration)), uint16_t{4}); }},
  };
}

// Every damaged image is refused with its reason, first in memory and then read from a file, and
// the target profile keeps every sentinel byte.
TEST_F(ProfileFileTest, BrokenFilesAreRefusedWithTheirReasonAndReplaceNothing) {
  const Bytes good = FileBytes(FDM.FProfile);
  // Taken from a fresh sentinel, the state every refusal must leave behind.
  const Bytes untouched = BytesOf(*Sentinel());
  for (const TBrokenFile& c : BrokenFiles()) {
    // A fresh copy for each case, so the damage of one case does not carry into the next.
    Bytes file = good;
    c.Break(file);
    auto out = Sentinel();
    const TProfileImport checked = CheckProfileImage(file.data(), file.size(), *out);
    EXPECT_FALSE(checked.Ok) << c.Why;
    EXPECT_EQ(checked.Problem, c.Problem) << c.Why << " (" << checked.Detail << ")";
    EXPECT_NE(checked.Detail.find(c.Detail), std::string::npos) << c.Why << ": " << checked.Detail;
    // Compared with == so a failure does not print two 109472-byte vectors.
    EXPECT_TRUE(BytesOf(*out) == untouched) << c.Why << ": the profile was changed";

    // From a file the same.
    const std::string path = FFolder.File("broken.kxprofile");
    // The same path is overwritten for each case.
    WriteAll(path, file);
    // The same target, still the sentinel, is reused for the read from the file.
    const TProfileImport read = ImportProfileFile(path, *out);
    EXPECT_EQ(read.Problem, c.Problem) << c.Why << " (from a file)";
    EXPECT_TRUE(BytesOf(*out) == untouched) << c.Why << ": the profile was changed (from a file)";
  }
}

// The ends of what is allowed, and the parts the programs do not act on, pass as they are.
TEST_F(ProfileFileTest, TheEdgesOfWhatIsAllowedImport) {
  using B = Bytes&;
  // Each case makes one change that the check must still accept.
  const struct {
    const char* Why;
    std::function<void(Bytes&)> Change;
  } cases[] = {
      {"pointer speed 0 of an older profile",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, PointerSpeed)), uint16_t{0}); }},
      {"double-click 200",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, DoubleClickSpeed)), uint16_t{200}); }},
      {"pointer style 0", [](B f) { Put(f, PointerStyleAt, int32_t{0}); }},
      {"pointer style 17", [](B f) { Put(f, PointerStyleAt, int32_t{17}); }},
      {"acceleration 3",
       [](B f) { Put(f, ConfigAt(offsetof(TMOUSECONFIGINFO, PointerAcceleration)), uint16_t{3}); }},
      {"21 macros in the list", [](B f) { Put(f, MacroListCountAt, uint16_t{21}); }},
      {"an empty macro", [](B f) { SetMacro(f, 2, 0, 0, 2); }},
      {"128 macro steps", [](B f) { SetMacro(f, 2, 128, -1, 0); }},
      {"a bad kind beyond the last step", [](B f) { SetMacro(f, 2, 10, 10, 2); }},
      {"a program path of 1023 characters", [](B f) { SetProgram(f, 5, std::u16string(1023, u'a')); }},
      {"a macro with another catalogue index",
       [](B f) {
         // A valid one-step macro carrying index 1001, which the check accepts for a macro,
         // whereas 2000 is refused.
         SetMacro(f, 2, 1, -1, 0);
         SetFunction(f, 2, FunctionType::Macro, 1001);
       }},
      {"nothing in button 9", [](B f) { SetFunction(f, 8, 0, 0); }},
      {"a single key that names no function, as other tools write it",
       [](B f) { SetFunction(f, 3, FunctionType::SingleKey, 0); }},
      {"a program that names no function", [](B f) {
         // A program with a valid path but index 0, accepted just as the single key with no
         // function is.
         SetProgram(f, 5, u"a.exe");
         SetFunction(f, 5, FunctionType::Program, 0);
       }},
      {"center pointer",
       [](B f) { SetFunction(f, 7, FunctionType::MouseAction, MouseAction::CenterPointer); }},
      {"the records no button uses",
       [](B f) {
         // Elements 9 and 14 are records no button uses, so the check accepts type 99 with index
         // 9999 and type 7 there.
         SetFunction(f, 9, 99, 9999);
         SetFunction(f, 14, 7, 0);
       }},
      {"another slot's name in the header", [](B f) { std::memcpy(f.data() + 8, "anything", 8); }},
  };
  const Bytes good = FileBytes(FDM.FProfile);
  for (const auto& c : cases) {
    Bytes file = good;
    c.Change(file);
    auto out = Sentinel();
    const TProfileImport result = CheckProfileImage(file.data(), file.size(), *out);
    EXPECT_TRUE(result.Ok) << c.Why << ": " << result.Problem << " (" << result.Detail << ")";
    // An accepted image is copied whole, header included, so the target equals the file.
    EXPECT_TRUE(BytesOf(*out) == file) << c.Why;
  }
}

// A missing file, a folder or an empty path all give the unreadable text, a file that is too big
// is refused by its size, and none of them change the target.
TEST_F(ProfileFileTest, FilesThatCannotBeReadAreRefused) {
  auto out = Sentinel();
  const Bytes untouched = BytesOf(*out);
  TProfileImport r = ImportProfileFile(FFolder.File("missing.kxprofile"), *out);
  EXPECT_EQ(r.Problem, ProfileFileUnreadableText);
  r = ImportProfileFile(FFolder.Folder(), *out);
  EXPECT_EQ(r.Problem, ProfileFileUnreadableText) << "a folder";
  r = ImportProfileFile("", *out);
  EXPECT_EQ(r.Problem, ProfileFileUnreadableText);

  // Beyond the limit (a sparse file, no disk space taken): refused by its size, unread.
  const std::string huge = FFolder.File("huge.kxprofile");
  WriteAll(huge, FileBytes(FDM.FProfile));
  // 64 MiB (67108864 bytes) set by resizing the file, so the file is sparse and takes no disk
  // space, and the import must refuse it from its size alone.
  std::filesystem::resize_file(huge, uint64_t{64} << 20);
  r = ImportProfileFile(huge, *out);
  EXPECT_EQ(r.Problem, ProfileFileForeignText);
  EXPECT_NE(r.Detail.find("67108864 bytes, more than"), std::string::npos) << r.Detail;
  EXPECT_TRUE(BytesOf(*out) == untouched);

  // A null buffer with a valid length is refused, and the target stays the sentinel.
  EXPECT_FALSE(CheckProfileImage(nullptr, sizeof(TMouseProfileInfoEx), *out).Ok);
  EXPECT_TRUE(BytesOf(*out) == untouched);
}

}  // namespace
