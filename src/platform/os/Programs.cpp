#include "platform/os/Programs.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace os {
namespace {

// Windows compares paths without regard to case; only ASCII letters are folded here, which is
// what tells two spellings of one executable apart in practice.
std::string ProgramFoldedCase(std::string_view AText) {
  std::string folded(AText);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace

std::string ProgramFileName(const std::string& APath) {
  const size_t slash = APath.find_last_of("\\/");
  return slash == std::string::npos ? APath : APath.substr(slash + 1);
}

void MergeWindowPrograms(std::vector<TWindowProgram>& APrograms) {
  std::unordered_set<std::string> seen;
  std::vector<TWindowProgram> merged;
  merged.reserve(APrograms.size());
  for (TWindowProgram& program : APrograms)
    if (seen.insert(ProgramFoldedCase(program.Path)).second) merged.push_back(std::move(program));
  std::sort(merged.begin(), merged.end(), [](const TWindowProgram& A, const TWindowProgram& B) {
    const std::string nameA = ProgramFoldedCase(ProgramFileName(A.Path));
    const std::string nameB = ProgramFoldedCase(ProgramFileName(B.Path));
    if (nameA != nameB) return nameA < nameB;
    return ProgramFoldedCase(A.Path) < ProgramFoldedCase(B.Path);
  });
  APrograms = std::move(merged);
}

}  // namespace os
