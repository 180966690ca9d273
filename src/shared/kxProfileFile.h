#pragma once
// Profile files (*.kxprofile): one slot's profile image, to keep or to carry to another
// computer. A file is the whole TMouseProfileInfoEx image with its TProfileHeader filled: a
// signature, the registry value name of the slot it came from and the image size. Importing
// checks every field the programs act on before anything is replaced, so a damaged or foreign
// file is refused with a reason instead of reaching the monitor; a file this system wrote is
// taken back byte for byte, header included.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/os/Registry.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr const char* ProfileFileExtension = "kxprofile";
// TProfileHeader.FFileType of a profile file: eight bytes, no terminator.
inline constexpr char ProfileFileSignature[8] = {'K', 'X', 'P', 'R', 'O', 'F', 'I', 'L'};
inline constexpr uint32_t ProfileFileSize = sizeof(TMouseProfileInfoEx);
// No file beyond this size is read at all: a profile file has exactly ProfileFileSize bytes,
// and a large file chosen by mistake must not be pulled into memory first.
inline constexpr uint64_t ProfileFileReadLimit = 1024 * 1024;

// What an imported profile may hold where the configurator's controls set it. The speed bars
// store 0..20 (an older profile's pointer speed 0 is shown as 1), the double-click bar 200..900
// milliseconds, the pointer style strip 0 (the system's) or one of the 17 styles, the
// acceleration one of the rows of the configurator's table.
inline constexpr uint16_t ProfilePointerSpeedMax = 20;
inline constexpr uint16_t ProfileWheelLinesMax = 20;
inline constexpr uint16_t ProfileDoubleClickMin = 200;
inline constexpr uint16_t ProfileDoubleClickMax = 900;
inline constexpr uint16_t ProfileAccelerationMax = 3;
inline constexpr int32_t ProfilePointerStyleMax = 17;
inline constexpr uint16_t ProfileMacroListMax = std::size(TMACROKEYINFOLIST{}.MacroInfos);

// The reasons a profile file is refused or not written, in English; the programs show them
// translated.
inline constexpr const char* ProfileFileUnreadableText = "The profile file could not be read.";
inline constexpr const char* ProfileFileForeignText = "The file is not a mouse profile.";
inline constexpr const char* ProfileFileButtonCountText =
    "The profile file is damaged: it was made for another number of buttons.";
inline constexpr const char* ProfileFileFunctionText =
    "The profile file is damaged: a button's function is unknown.";
inline constexpr const char* ProfileFileMacroText = "The profile file is damaged: a macro is broken.";
inline constexpr const char* ProfileFileProgramText =
    "The profile file is damaged: a program to start has no valid path.";
inline constexpr const char* ProfileFileSettingText =
    "The profile file is damaged: a speed or pointer setting is out of range.";
inline constexpr const char* ProfileFileWriteText = "The profile could not be written to the file.";
inline constexpr const char* ProfileFileTexts[] = {
    ProfileFileUnreadableText, ProfileFileForeignText, ProfileFileButtonCountText, ProfileFileFunctionText,
    ProfileFileMacroText,      ProfileFileProgramText, ProfileFileSettingText,     ProfileFileWriteText,
};

// AProfile as slot ASlot's file holds it: the image with its header filled. False, and AImage
// untouched, for a slot outside 0..4.
bool ProfileFileImage(const TMouseProfileInfoEx& AProfile, int ASlot, TMouseProfileInfoEx& AImage);

// Writes AProfile as slot ASlot's profile file at APath: the file image goes through a profile
// store of ARegistry into a file beside the target, which then takes the target's place in one
// step. AProfile itself is not changed. False on failure, with AError one of ProfileFileTexts
// (translatable); a target that was there is then left as it was and no other file remains.
bool ExportProfileFile(os::IRegistry& ARegistry, const TMouseProfileInfoEx& AProfile, int ASlot,
                       const std::string& APath, std::string& AError);

struct TProfileImport {
  bool Ok = false;
  // One of ProfileFileTexts, in English; "" when Ok.
  std::string Problem;
  // Untranslated specifics for a support request, e.g. "button 4: function type 7".
  std::string Detail;
};

// Checks a profile file's bytes. On success AOut holds them exactly, header included: what an
// import stores is the image that was exported. On failure AOut is untouched.
TProfileImport CheckProfileImage(const void* AData, size_t ASize, TMouseProfileInfoEx& AOut);

// Reads the profile file at APath and checks it (CheckProfileImage). A missing or unreadable
// file, and one larger than ProfileFileReadLimit (its size is looked at before it is read), is
// refused. On failure AOut is untouched.
TProfileImport ImportProfileFile(const std::string& APath, TMouseProfileInfoEx& AOut);

}  // namespace kovra
