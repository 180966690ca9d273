#pragma once
// The five profiles and the programs they follow. Each profile slot of the settings record
// (Allgameset[0..4]) owns a registry value of its own for its profile image and names, in its
// GameSetText, the programs it is for: executable file names separated by ';', compared without
// case and without their folders. Slot 1 (index 0) is the profile of every program that no
// other enabled slot names. Pure logic: the data module, the monitor and the configurator call
// it with their records.
#include <functional>
#include <string>
#include <vector>

#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr int ProfileSlotCount = 5;
static_assert(ProfileSlotCount == sizeof(TALLPROFILESETTINGINFO::Allgameset) / sizeof(TGAMESETINFO));

// A slot whose nGameSetState holds this follows its programs; any other value switches it off.
inline constexpr uint16_t ProfileSlotEnabled = 1;
// The separator of the program names in GameSetText.
inline constexpr char ProfileSlotProgramSeparator = ';';

// The profile selector's caption of a slot that names no program; translated, then "%d" becomes
// the slot's number (1-based).
inline constexpr const char* ProfileSlotCaptionText = "Profile %d";

// The registry value that holds slot ASlot's profile image (0-based):
// "KovraMultiTouchMouseProfile<ASlot + 1>.PFX". Slot 0 is the value of the one profile the
// programs always had. "" for a slot outside 0..ProfileSlotCount - 1.
std::string ProfileSlotValueName(int ASlot);

// The file name part of a path (after its last '\' or '/'), without the blanks around it.
std::string ProgramFileName(const std::string& APathOrName);

// Whether two paths or names (UTF-8) name the same program: their file names compared without
// case (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin letters fold;
// other characters compare as they are). An empty file name names no program: false.
bool SameProgram(const std::string& A, const std::string& B);

// The programs a slot names, as UTF-8 file names in the order stored: GameSetText up to its
// first zero (all of it when it has none), split at ';', each entry cut to its file name;
// empty entries are dropped and so is every entry that names a program an earlier one named.
std::vector<std::string> SlotPrograms(const TGAMESETINFO& ASlot);

// Writes APrograms into the slot's GameSetText: their file names, ';'-joined, zero-terminated,
// the rest of the area zeroed. A program named twice is written once. nGameSetState is left as it
// is. False, and the slot unchanged, when a name has no file name or holds ';' or a zero, or
// when the text with its terminator does not fit the area.
bool SetSlotPrograms(TGAMESETINFO& ASlot, const std::vector<std::string>& APrograms);

// The slot whose profile follows the program at AProgramPath: the first of slots 1..4 (0-based)
// that is enabled and names the program; 0 otherwise, and for an empty path.
int SlotForProgram(const TALLPROFILESETTINGINFO& ASettings, const std::string& AProgramPath);

// The profile selector's caption of slot ASlot (0-based): the file name of the first program the
// slot names, without a trailing ".exe" (any case); for a slot that names none, ATranslate of
// ProfileSlotCaptionText with "%d" replaced by ASlot + 1. A translation without "%d" is not
// used (every slot would read the same); an unset ATranslate leaves the English text. "" for a
// slot outside 0..ProfileSlotCount - 1.
std::string SlotCaption(const TALLPROFILESETTINGINFO& ASettings, int ASlot,
                        const std::function<std::string(const std::string&)>& ATranslate);

}  // namespace kovra
