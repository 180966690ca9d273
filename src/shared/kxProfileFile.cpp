#include "shared/kxProfileFile.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "shared/kxProfile.h"
#include "shared/kxProfileSlots.h"

namespace kovra {

namespace {

static_assert(sizeof(ProfileFileSignature) == sizeof(TProfileHeader{}.FFileType));

// The function type and index pairs a profile of this system holds in a button it uses: what the
// configurator's function menu and its "Default" make (see TButtonAssignment::BuildRecord), the
// data module's defaults, and the program and macro functions the monitor carries out. The
// program and macro functions come with no index of their own; any function index of the
// catalogue is taken with them.
struct TProfileFileFunctionRule {
  uint8_t Type;
  uint16_t First, Last;
  bool AnyCatalogueIndex;
};
constexpr TProfileFileFunctionRule ProfileFileFunctionRules[] = {
    {FunctionType::MouseAction, MouseAction::LeftClick, MouseAction::Forward, false},
    {FunctionType::MouseAction, MouseAction::WheelUp, MouseAction::CenterPointer, false},
    {FunctionType::SingleKey, 6, 6, false},  // "Single Key"
    {FunctionType::ComboKey, 7, 7, false},   // "Combo Key"
    {FunctionType::ComboKey, BasicFunctionFirst, 808, false},
    {FunctionType::ComboKey, AdvancedFunctionFirst, 906, false},
    {FunctionType::HIDKey, MediaFunctionFirst, 1007, false},
    {FunctionType::HIDKey, 13, 13, false},  // "Disable": an empty HID code
    {FunctionType::Program, 0, 0, true},
    {FunctionType::Macro, 0, 0, true},
};

bool ProfileFileInCatalogue(uint16_t AIndex) {
  return std::any_of(std::begin(FunctionIndexTable), std::end(FunctionIndexTable),
                     [AIndex](const TFunctionIndexEntry& e) { return e.FunctionIndex == AIndex; });
}

bool ProfileFileKnownFunction(uint8_t AType, uint16_t AIndex) {
  // A button the defaults leave without a function (button 9) is all zero.
  if (AType == 0) return AIndex == 0;
  // The keys, programs and macros carry their data with them; their index only names them in
  // the configurator. A profile the monitor runs (made by another tool or an older version)
  // exports, so it imports too, as long as the index names nothing (0) or a catalogue entry.
  if (AType != FunctionType::MouseAction && AIndex == 0)
    return std::any_of(std::begin(ProfileFileFunctionRules), std::end(ProfileFileFunctionRules),
                       [&](const TProfileFileFunctionRule& r) { return r.Type == AType; });
  if (!ProfileFileInCatalogue(AIndex)) return false;
  return std::any_of(std::begin(ProfileFileFunctionRules), std::end(ProfileFileFunctionRules),
                     [&](const TProfileFileFunctionRule& r) {
                       return r.Type == AType &&
                              (r.AnyCatalogueIndex || (AIndex >= r.First && AIndex <= r.Last));
                     });
}

TProfileImport ProfileFileRefused(const char* AProblem, std::string ADetail) {
  TProfileImport result;
  result.Problem = AProblem;
  result.Detail = std::move(ADetail);
  return result;
}

std::string ProfileFileButton(int AElement) { return "button " + std::to_string(AElement + 1) + ": "; }

// The first reason a button record cannot be used, or an empty result.
TProfileImport ProfileFileCheckButton(const TBUTTONFUNCINFO& AButton, int AElement) {
  const uint8_t type = AButton.nFunctionType;
  const uint16_t index = AButton.nFunctionIndex;
  if (!ProfileFileKnownFunction(type, index))
    return ProfileFileRefused(ProfileFileFunctionText, ProfileFileButton(AElement) + "function type " +
                                                           std::to_string(type) + " with index " +
                                                           std::to_string(index));
  if (type == FunctionType::Program) {
    const char16_t* path = AButton.ProgramPath;
    const char16_t* end = path + std::size(AButton.ProgramPath);
    if (path[0] == 0)
      return ProfileFileRefused(ProfileFileProgramText, ProfileFileButton(AElement) + "empty program path");
    if (std::find(path, end, char16_t{0}) == end)
      return ProfileFileRefused(ProfileFileProgramText,
                                ProfileFileButton(AElement) + "program path without its terminating zero");
  }
  if (type == FunctionType::Macro) {
    const TMACROKEYINFO& macro = AButton.MacroKey;
    if (macro.nMacroKeyCount < 0 || macro.nMacroKeyCount > MaxMacroSteps)
      return ProfileFileRefused(ProfileFileMacroText, ProfileFileButton(AElement) + "macro of " +
                                                          std::to_string(macro.nMacroKeyCount) + " steps");
    for (int32_t j = 0; j < macro.nMacroKeyCount; ++j) {
      const uint16_t kind = macro.MacroKeys[j].nKeyType;
      const bool known = kind == MacroStep::MouseButton || kind == MacroStep::WheelStep ||
                         kind == MacroStep::VirtualKey || kind == MacroStep::HIDKey ||
                         kind == MacroStep::Delay;
      if (!known)
        return ProfileFileRefused(ProfileFileMacroText, ProfileFileButton(AElement) + "macro step " +
                                                            std::to_string(j + 1) + " of kind " +
                                                            std::to_string(kind));
    }
  }
  return {};
}

TProfileImport ProfileFileCheck(const TMouseProfileInfoEx& AProfile) {
  const TProfileHeader& header = AProfile.ProfileHeader;
  if (std::memcmp(header.FFileType, ProfileFileSignature, sizeof header.FFileType) != 0)
    return ProfileFileRefused(ProfileFileForeignText, "no profile file signature");
  if (header.FProfileSize != ProfileFileSize)
    return ProfileFileRefused(ProfileFileForeignText,
                              "header names a profile of " + std::to_string(header.FProfileSize) + " bytes");

  const TMOUSECONFIGINFO& config = AProfile.ConfigInfo;
  if (config.ButtonCount != ButtonCountInUse)
    return ProfileFileRefused(ProfileFileButtonCountText,
                              "button count " + std::to_string(config.ButtonCount));
  for (int i = 0; i < ButtonCountInUse; ++i) {
    TProfileImport problem = ProfileFileCheckButton(config.ButtonFuncInfo[i], i);
    if (!problem.Problem.empty()) return problem;
  }
  if (AProfile.MacroKeyInfoList.nMacroInfoCount > ProfileMacroListMax)
    return ProfileFileRefused(
        ProfileFileMacroText,
        "macro list of " + std::to_string(AProfile.MacroKeyInfoList.nMacroInfoCount) + " macros");

  struct TRange {
    const char* Name;
    int64_t Value, Min, Max;
  };
  const TRange settings[] = {
      {"pointer speed", config.PointerSpeed, 0, ProfilePointerSpeedMax},
      {"wheel lines", config.VWheelSpeed, 0, ProfileWheelLinesMax},
      {"double-click time", config.DoubleClickSpeed, ProfileDoubleClickMin, ProfileDoubleClickMax},
      {"pointer acceleration", config.PointerAcceleration, 0, ProfileAccelerationMax},
      {"pointer style", AProfile.ReservedData.IntegerData[0], 0, ProfilePointerStyleMax},
  };
  for (const TRange& s : settings)
    if (s.Value < s.Min || s.Value > s.Max)
      return ProfileFileRefused(ProfileFileSettingText, std::string(s.Name) + " " + std::to_string(s.Value));

  TProfileImport ok;
  ok.Ok = true;
  return ok;
}

// Import reads through a profile store, which needs a registry; a file never reaches it.
class TProfileFileNoRegistry final : public os::IRegistry {
 public:
  std::unique_ptr<os::IRegistryKey> OpenKey(os::TRootKey, const std::string&, bool) override {
    return nullptr;
  }
};

// A name beside APath that nothing holds yet, so that a failed export removes only its own file.
std::string ProfileFileTemporaryName(const std::string& APath) {
  for (int n = 0; n < 100; ++n) {
    std::string name = APath + (n == 0 ? std::string() : std::to_string(n)) + ".part";
    if (!os::FileExists(name) && !os::DirectoryExists(name)) return name;
  }
  return {};
}

}  // namespace

bool ProfileFileImage(const TMouseProfileInfoEx& AProfile, int ASlot, TMouseProfileInfoEx& AImage) {
  const std::string valueName = ProfileSlotValueName(ASlot);
  if (valueName.empty()) return false;
  if (&AImage != &AProfile) AImage = AProfile;
  TProfileHeader& header = AImage.ProfileHeader;
  std::memcpy(header.FFileType, ProfileFileSignature, sizeof header.FFileType);
  std::memset(header.FFileName, 0, sizeof header.FFileName);
  std::memcpy(header.FFileName, valueName.data(), std::min(valueName.size(), sizeof header.FFileName));
  header.FProfileSize = ProfileFileSize;
  return true;
}

bool ExportProfileFile(os::IRegistry& ARegistry, const TMouseProfileInfoEx& AProfile, int ASlot,
                       const std::string& APath, std::string& AError) {
  AError.clear();
  auto image = std::make_unique<TMouseProfileInfoEx>();
  const std::string folder = os::ExtractFilePath(APath);
  // Only into a folder that is there: the store would make a missing one, and a failed export
  // would leave it behind.
  const std::string temporary = ProfileFileTemporaryName(APath);
  if (!ProfileFileImage(AProfile, ASlot, *image) || os::ExtractFileName(APath).empty() ||
      !os::DirectoryExists(folder) || os::DirectoryExists(APath) || temporary.empty()) {
    AError = ProfileFileWriteText;
    return false;
  }
  TkxProfile store(nullptr, ARegistry);
  store.Write(image.get(), static_cast<int>(sizeof *image));
  bool written = false;
  try {
    written = store.SaveStreamToFile(temporary);
  } catch (const std::exception& e) {
    os::DebugOutput(std::string("Kovra profile file: ") + e.what());
    written = false;
  }
  // A full disk may cut the file short without the write reporting it.
  written = written && os::FileSize(temporary) == uint64_t{ProfileFileSize};
  if (!written || !os::MoveOver(temporary, APath)) {
    if (os::FileExists(temporary)) os::RemoveFile(temporary);
    AError = ProfileFileWriteText;
    return false;
  }
  return true;
}

TProfileImport CheckProfileImage(const void* AData, size_t ASize, TMouseProfileInfoEx& AOut) {
  if (!AData || ASize != ProfileFileSize)
    return ProfileFileRefused(ProfileFileForeignText,
                              std::to_string(ASize) + " bytes instead of " + std::to_string(ProfileFileSize));
  // A copy of the record's own alignment: the bytes may sit anywhere.
  auto profile = std::make_unique<TMouseProfileInfoEx>();
  std::memcpy(profile.get(), AData, sizeof *profile);
  TProfileImport result = ProfileFileCheck(*profile);
  if (result.Ok) AOut = *profile;
  return result;
}

TProfileImport ImportProfileFile(const std::string& APath, TMouseProfileInfoEx& AOut) {
  const auto size = os::FileSize(APath);
  if (!size) return ProfileFileRefused(ProfileFileUnreadableText, "no file " + APath);
  if (*size > ProfileFileReadLimit)
    return ProfileFileRefused(
        ProfileFileForeignText,
        "file of " + std::to_string(*size) + " bytes, more than a profile file can be; not read");
  TProfileFileNoRegistry registry;
  TkxProfile store(nullptr, registry);
  try {
    if (!store.LoadStreamFromFile(APath))
      return ProfileFileRefused(ProfileFileUnreadableText, "no file " + APath);
  } catch (const std::exception& e) {
    return ProfileFileRefused(ProfileFileUnreadableText, e.what());
  }
  vcl::TMemoryStream& stream = store.Stream();
  return CheckProfileImage(stream.Memory(), static_cast<size_t>(stream.Size()), AOut);
}

}  // namespace kovra
