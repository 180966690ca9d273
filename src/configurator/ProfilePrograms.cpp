/*
 * Keeps two copies of the profile settings record: a working copy that Add and Remove edit, and a
 * loaded copy that Changed compares it with byte for byte. Load fills both copies, TakeAsStored
 * makes the loaded copy follow the working one, and WriteInto copies out only the slot array.
 * Edits are accepted only for slots 1 to ProfileSlotCount-1, while slot 0 lists no programs and
 * always counts as in use.
 */
#include "configurator/ProfilePrograms.h"

#include <cstring>

#include "shared/kxProfileSlots.h"

namespace kovra {

TProfilePrograms::TProfilePrograms()
    : FWorking(std::make_unique<TALLPROFILESETTINGINFO>()), FLoaded(std::make_unique<TALLPROFILESETTINGINFO>()) {}

void TProfilePrograms::Load(const TALLPROFILESETTINGINFO& ASettings) {
  *FWorking = ASettings;
  *FLoaded = ASettings;
}

// Slot 0 fails this check, so Programs, Add and Remove never read or change its list.
bool TProfilePrograms::ValidSlot(int ASlot) const { return ASlot >= 1 && ASlot < ProfileSlotCount; }

std::vector<std::string> TProfilePrograms::Programs(int ASlot) const {
  if (!ValidSlot(ASlot)) return {};
  return SlotPrograms(FWorking->Allgameset[ASlot]);
}

TProfilePrograms::TAdd TProfilePrograms::Add(int ASlot, const std::string& AProgram) {
  const std::string name = ProgramFileName(AProgram);
  // Only the file name is kept, and an empty name or one containing ';' is refused as not a
  // program.
  if (!ValidSlot(ASlot) || name.empty() || name.find(';') != std::string::npos) return TAdd::NotAProgram;
  std::vector<std::string> programs = Programs(ASlot);
  for (const std::string& p : programs)
    if (SameProgram(p, name)) return TAdd::AlreadyThere;
  programs.push_back(name);
  TGAMESETINFO& slot = FWorking->Allgameset[ASlot];
  // On Full the slot's state is left as it was, and only a successful store marks the slot in use.
  if (!SetSlotPrograms(slot, programs)) return TAdd::Full;
  slot.nGameSetState = 1;
  return TAdd::Added;
}

bool TProfilePrograms::Remove(int ASlot, int AIndex) {
  std::vector<std::string> programs = Programs(ASlot);
  // For an invalid slot Programs returned an empty list, so this check also keeps the slot array
  // from being indexed with that slot.
  if (AIndex < 0 || AIndex >= static_cast<int>(programs.size())) return false;
  programs.erase(programs.begin() + AIndex);
  TGAMESETINFO& slot = FWorking->Allgameset[ASlot];
  if (!SetSlotPrograms(slot, programs)) return false;
  // A slot that names no program is of no use; it is kept, and used again with a new program.
  if (programs.empty()) slot.nGameSetState = 0;
  return true;
}

bool TProfilePrograms::Changed() const {
  // Compares the two slot arrays as raw bytes, so the other fields of the record never count as a
  // change.
  return std::memcmp(FWorking->Allgameset, FLoaded->Allgameset, sizeof FWorking->Allgameset) != 0;
}

bool TProfilePrograms::InUse(int ASlot) const {
  if (ASlot == 0) return true;
  return ValidSlot(ASlot) && FWorking->Allgameset[ASlot].nGameSetState == 1;
}

std::string TProfilePrograms::Caption(int ASlot,
                                      const std::function<std::string(const std::string&)>& ATranslate) const {
  return SlotCaption(*FWorking, ASlot, ATranslate);
}

void TProfilePrograms::WriteInto(TALLPROFILESETTINGINFO& ASettings) const {
  std::memcpy(ASettings.Allgameset, FWorking->Allgameset, sizeof ASettings.Allgameset);
}

}  // namespace kovra
