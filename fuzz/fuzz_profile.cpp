// The profile and settings images as the programs meet them: the data module loads both from
// the registry when it is created (defaults when a value is missing or unusable), the monitor
// reloads them when told the profile changed, and the configurator saves the settings back.
//
// Input: one byte of switches, a 32-bit length, the stored profile value of that length, and
// the stored settings value (the rest).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "fakes/FakeCursors.h"
#include "fakes/FakeRegistry.h"
#include "monitor/MonitorData.h"
#include "platform/os/Types.h"
#include "platform/vcl/Forms.h"
#include "shared/DMUnit.h"

namespace {

using namespace kovra;

enum : uint8_t {
  NoProfileValue = 0x01,
  NoSettingsValue = 0x02,
  ProfileNotBinary = 0x04,
  SettingsNotBinary = 0x08,
  WritesFail = 0x10,
  // Before the monitor reloads, the profile value is replaced by the settings value: the image
  // meets a value of another size than the one it holds.
  SwapBeforeReload = 0x20,
  OpenFailsOnReload = 0x40,
  ChineseSystem = 0x80,
};

constexpr os::TRootKey Root = ProfileRootKey;

// Every pointer style has its file, so the style number in the profile reaches the cursors.
const std::string& ProgramFolder() {
  static const std::string folder = [] {
    const std::string f = fuzz::ScratchFolder();
    const std::string cursors = f + "images" + os::PathDelim + "cursors" + os::PathDelim;
    std::filesystem::create_directories(cursors);
    for (const auto& c : CustomCursors) fuzz::WriteScratchFile(cursors + c.CursorName + ".cur", "", 0);
    return f;
  }();
  return folder;
}

void Store(fakes::FakeRegistry& ARegistry, const char* AName, bool AAbsent, bool ANotBinary,
           const std::vector<uint8_t>& AValue) {
  if (AAbsent) return;
  ARegistry.SetValue(Root, ProfileKeyPath, AName, ANotBinary ? os::TRegValueType::String : os::TRegValueType::Binary,
                     AValue);
}

std::vector<uint8_t> Stored(const fakes::FakeRegistry& ARegistry, const char* AName) {
  const auto v = ARegistry.GetValue(Root, ProfileKeyPath, AName);
  return v ? v->Data : std::vector<uint8_t>{};
}

// A record read from a usable stored value holds its bytes, as far as they reach, and zeros
// after them.
template <class TRecord>
void CheckReadAsStored(const TRecord& ARecord, const std::vector<uint8_t>& AValue) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&ARecord);
  const size_t n = std::min(AValue.size(), sizeof(TRecord));
  KOVRA_FUZZ_CHECK(n == 0 || std::memcmp(bytes, AValue.data(), n) == 0);
  for (size_t i = n; i < sizeof(TRecord); ++i) KOVRA_FUZZ_CHECK(bytes[i] == 0);
}

template <class TRecord>
bool SameBytes(const TRecord& ARecord, const std::vector<uint8_t>& AValue) {
  return AValue.size() == sizeof(TRecord) && std::memcmp(&ARecord, AValue.data(), sizeof(TRecord)) == 0;
}

// After a load: what a usable value held, or the defaults, saved when the value was missing.
template <class TRecord>
void CheckLoaded(const fakes::FakeRegistry& ARegistry, const char* AName, const TRecord& ARecord, bool AAbsent,
                 bool ANotBinary, bool AWritesFail, const std::vector<uint8_t>& AValue) {
  if (!AAbsent && !ANotBinary) CheckReadAsStored(ARecord, AValue);
  if (!AAbsent) KOVRA_FUZZ_CHECK(Stored(ARegistry, AName) == AValue);  // loading never rewrites a value
  if (AAbsent && !AWritesFail) KOVRA_FUZZ_CHECK(SameBytes(ARecord, Stored(ARegistry, AName)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  fuzz::TInput in(AData, ASize);
  const uint8_t flags = in.U8();
  const std::string profileText = in.Bytes(in.U32());
  const std::string settingsText = in.Rest();
  const std::vector<uint8_t> profile(profileText.begin(), profileText.end());
  const std::vector<uint8_t> settings(settingsText.begin(), settingsText.end());

  // Start-up reports go to the program's error report; here they only need to arrive.
  static const bool quiet = [] {
    vcl::Application.OnException = [](const std::string&) {};
    return true;
  }();
  (void)quiet;

  fakes::FakeRegistry registry;
  fakes::FakeCursors cursors;
  Store(registry, ProfileValueName, flags & NoProfileValue, flags & ProfileNotBinary, profile);
  Store(registry, SettingsValueName, flags & NoSettingsValue, flags & SettingsNotBinary, settings);
  registry.FailWrite = flags & WritesFail;

  TDMServices services;
  services.Registry = &registry;
  services.Cursors = &cursors;
  services.ProgramFolder = ProgramFolder();
  services.GetOSDefaultLang = [flags] { return std::string(flags & ChineseSystem ? "0804" : "0409"); };
  TDM dm(nullptr, services);

  CheckLoaded(registry, ProfileValueName, dm.FProfile, flags & NoProfileValue, flags & ProfileNotBinary,
              flags & WritesFail, profile);
  CheckLoaded(registry, SettingsValueName, dm.FAllProfileSettingInfo, flags & NoSettingsValue,
              flags & SettingsNotBinary, flags & WritesFail, settings);
  for (int i = -1; i <= 10; ++i) dm.GetButtonFunctionIndexByButtonIndex(i);
  KOVRA_FUZZ_CHECK(cursors.BadHandleUses == 0);

  // The monitor's reload after the configurator (or anyone) changed the values, handled as its
  // main form does: whatever the reload raises is reported and the profile in use is kept.
  const bool swap = flags & SwapBeforeReload;
  const bool reloadAbsent = flags & (swap ? NoSettingsValue : NoProfileValue);
  const bool reloadNotBinary = flags & (swap ? SettingsNotBinary : ProfileNotBinary);
  const std::vector<uint8_t>& reloadValue = swap ? settings : profile;
  if (swap) {
    registry.DeleteValue(Root, ProfileKeyPath, ProfileValueName);
    registry.DeleteValue(Root, ProfileKeyPath, SettingsValueName);
    Store(registry, ProfileValueName, reloadAbsent, reloadNotBinary, reloadValue);
    Store(registry, SettingsValueName, flags & NoProfileValue, flags & ProfileNotBinary, profile);
  }
  registry.FailOpen = flags & OpenFailsOnReload;
  const auto inUse = std::make_unique<TMouseProfileInfoEx>(dm.FProfile);
  TDMMonitorData monitor(dm, cursors);
  bool reloaded = false;
  try {
    monitor.ReloadProfile();
    reloaded = true;
    monitor.ApplyPointerStyle();
    monitor.ReloadSettings();
    monitor.CurrentLanguage();
  } catch (const std::exception&) {
    if (!reloaded) KOVRA_FUZZ_CHECK(std::memcmp(inUse.get(), &dm.FProfile, sizeof dm.FProfile) == 0);
  }
  if (reloaded && !reloadAbsent && !reloadNotBinary && !registry.FailOpen) CheckReadAsStored(dm.FProfile, reloadValue);
  KOVRA_FUZZ_CHECK(cursors.BadHandleUses == 0);

  // The configurator's save of the settings reads back as it was written.
  registry.FailOpen = false;
  registry.FailWrite = false;
  const TALLPROFILESETTINGINFO before = dm.FAllProfileSettingInfo;
  KOVRA_FUZZ_CHECK(dm.SaveBackToAllProfileSettingInfo());
  KOVRA_FUZZ_CHECK(dm.LoadProfileSettingInfoFromRegistry());
  KOVRA_FUZZ_CHECK(std::memcmp(&before, &dm.FAllProfileSettingInfo, sizeof before) == 0);
  return 0;
}
