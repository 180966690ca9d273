#pragma once
// The five profiles' programs as the window edits them: a working copy of the slots of the
// settings record, apart from the stored settings until Apply (a language change stores the
// settings at once and must not take unapplied lists with it). Slot 0 names no program: it is
// the profile of every program no other slot names. Slots 1..4 are in use while they name one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/pubunit_kovra.h"

namespace kovra {

inline constexpr const char* ProfileListFullText = "The list of programs is full: remove one first.";

class TProfilePrograms {
 public:
  TProfilePrograms();

  // Takes the stored slots as the unchanged state.
  void Load(const TALLPROFILESETTINGINFO& ASettings);
  const TALLPROFILESETTINGINFO& Working() const { return *FWorking; }

  std::vector<std::string> Programs(int ASlot) const;
  enum class TAdd { Added, AlreadyThere, Full, NotAProgram };
  // Adds a program (a full path or a file name; only the file name is kept) to slot 1..4.
  TAdd Add(int ASlot, const std::string& AProgram);
  // Removes the AIndex-th program of slot 1..4; false when there is none.
  bool Remove(int ASlot, int AIndex);
  // Whether the lists differ from the ones loaded (or last taken as stored).
  bool Changed() const;
  // Whether the slot's profile is used: slot 0 always, the others while they are enabled.
  bool InUse(int ASlot) const;
  // The selector's entry: the slot's first program, or "Profile N".
  std::string Caption(int ASlot, const std::function<std::string(const std::string&)>& ATranslate) const;
  // Writes the slots into ASettings, leaving its other fields.
  void WriteInto(TALLPROFILESETTINGINFO& ASettings) const;
  // After a successful store: the working lists are the stored ones.
  void TakeAsStored() { *FLoaded = *FWorking; }

 private:
  bool ValidSlot(int ASlot) const;
  std::unique_ptr<TALLPROFILESETTINGINFO> FWorking;
  std::unique_ptr<TALLPROFILESETTINGINFO> FLoaded;
};

}  // namespace kovra
