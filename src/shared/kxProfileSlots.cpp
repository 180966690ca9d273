#include "shared/kxProfileSlots.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/os/Programs.h"
#include "platform/os/Text.h"

namespace kovra {

namespace {

constexpr size_t SlotTextChars = std::size(TGAMESETINFO{}.GameSetText);
constexpr std::string_view SlotBlanks = " \t\r\n\v\f";

// One UTF-16 unit folded to lower case where the letter has a one-unit lower case of the same
// block. Windows compares file names by a table of the same kind, unit by unit; the scripts
// users' program names are most often written in are covered, the rest compares as it is.
char16_t SlotFoldChar(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);  // Latin-1
  // Latin Extended-A: pairs of capital and small letter, the capital first; U+0130 and U+0131
  // (the dotted and dotless i) have no partner in the pair scheme and stay.
  if ((c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177))
    return static_cast<char16_t>(c | 1);
  if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E))
    return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (c == 0x0178) return 0x00FF;                                                         // Y with diaeresis
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 0x20);  // Greek
  if (c == 0x03C2) return 0x03C3;                                                         // final sigma
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);                 // Cyrillic
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);  // full-width
  return c;
}

// The key two names of the same program share: the file name, UTF-16, folded.
std::u16string SlotFoldedName(const std::string& APathOrName) {
  std::u16string key = os::Utf8ToUtf16(ProgramFileName(APathOrName));
  for (char16_t& c : key) c = SlotFoldChar(c);
  return key;
}

// The file names of the entries of a slot's text, in their order, empty ones left out.
// AVisit returns false to stop.
template <class TVisit>
void SlotForEachName(const TGAMESETINFO& ASlot, TVisit AVisit) {
  const std::string text = os::Utf16ToUtf8(os::FixedText(ASlot.GameSetText, SlotTextChars));
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(ProfileSlotProgramSeparator, start);
    if (end == std::string::npos) end = text.size();
    std::string name = ProgramFileName(text.substr(start, end - start));
    if (!name.empty() && !AVisit(std::move(name))) return;
    start = end + 1;
  }
}

}  // namespace

std::string ProfileSlotValueName(int ASlot) {
  if (ASlot < 0 || ASlot >= ProfileSlotCount) return {};
  return "KovraMultiTouchMouseProfile" + std::to_string(ASlot + 1) + ".PFX";
}

std::string ProgramFileName(const std::string& APathOrName) {
  const std::string name = os::ProgramFileName(APathOrName);
  const size_t first = name.find_first_not_of(SlotBlanks);
  if (first == std::string::npos) return {};
  const size_t last = name.find_last_not_of(SlotBlanks);
  return name.substr(first, last - first + 1);
}

bool SameProgram(const std::string& A, const std::string& B) {
  const std::u16string a = SlotFoldedName(A);
  return !a.empty() && a == SlotFoldedName(B);
}

std::vector<std::string> SlotPrograms(const TGAMESETINFO& ASlot) {
  std::vector<std::string> programs;
  // A set rather than a pairwise comparison: a full area holds some 1500 one-letter names.
  std::unordered_set<std::u16string> seen;
  SlotForEachName(ASlot, [&](std::string AName) {
    if (seen.insert(SlotFoldedName(AName)).second) programs.push_back(std::move(AName));
    return true;
  });
  return programs;
}

bool SetSlotPrograms(TGAMESETINFO& ASlot, const std::vector<std::string>& APrograms) {
  std::string text;
  std::unordered_set<std::u16string> seen;
  for (const std::string& program : APrograms) {
    const std::string name = ProgramFileName(program);
    if (name.empty() || name.find(ProfileSlotProgramSeparator) != std::string::npos ||
        name.find('\0') != std::string::npos)
      return false;
    if (!seen.insert(SlotFoldedName(name)).second) continue;
    if (!text.empty()) text += ProfileSlotProgramSeparator;
    text += name;
  }
  const std::u16string wide = os::Utf8ToUtf16(text);
  if (wide.size() + 1 > SlotTextChars) return false;
  std::memset(ASlot.GameSetText, 0, sizeof ASlot.GameSetText);
  std::copy(wide.begin(), wide.end(), ASlot.GameSetText);
  return true;
}

int SlotForProgram(const TALLPROFILESETTINGINFO& ASettings, const std::string& AProgramPath) {
  const std::u16string program = SlotFoldedName(AProgramPath);
  if (program.empty()) return 0;
  for (int slot = 1; slot < ProfileSlotCount; ++slot) {
    const TGAMESETINFO& s = ASettings.Allgameset[slot];
    if (s.nGameSetState != ProfileSlotEnabled) continue;
    bool named = false;
    SlotForEachName(s, [&](const std::string& AName) {
      named = SlotFoldedName(AName) == program;
      return !named;
    });
    if (named) return slot;
  }
  return 0;
}

std::string SlotCaption(const TALLPROFILESETTINGINFO& ASettings, int ASlot,
                        const std::function<std::string(const std::string&)>& ATranslate) {
  if (ASlot < 0 || ASlot >= ProfileSlotCount) return {};
  std::string first;
  SlotForEachName(ASettings.Allgameset[ASlot], [&](std::string AName) {
    first = std::move(AName);
    return false;
  });
  constexpr std::string_view exe = ".exe";
  if (first.size() >= exe.size() &&
      std::equal(exe.begin(), exe.end(), first.end() - static_cast<std::ptrdiff_t>(exe.size()),
                 [](char e, char c) { return e == (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }))
    first.resize(first.size() - exe.size());
  if (!first.empty()) return first;

  std::string caption = ATranslate ? ATranslate(ProfileSlotCaptionText) : std::string(ProfileSlotCaptionText);
  size_t at = caption.find("%d");
  if (at == std::string::npos) {
    caption = ProfileSlotCaptionText;
    at = caption.find("%d");
  }
  return caption.replace(at, 2, std::to_string(ASlot + 1));
}

}  // namespace kovra
