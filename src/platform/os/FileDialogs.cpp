/*
 * Builds the zero-separated filter list the system's file dialogs take, from the options' name and
 * patterns.
 */
#include "platform/os/FileDialogs.h"

namespace os {

std::string FileDialogFilter(const TFileDialogOptions& AOptions) {
  std::string patterns;
  for (const std::string& pattern : AOptions.Patterns) {
    // The two-character string keeps the zero character, which a plain literal would end at.
    if (pattern.empty() || pattern.find_first_of(std::string(";\0", 2)) != std::string::npos) continue;
    if (!patterns.empty()) patterns += ';';
    patterns += pattern;
  }
  if (patterns.empty()) return {};
  std::string name;
  for (char c : AOptions.FilterName)
    if (c != '\0') name += c;
  // For example, "Profiles" with *.a and *.b gives "Profiles (*.a;*.b)\0*.a;*.b\0\0".
  std::string filter = name.empty() ? patterns : name + " (" + patterns + ")";
  filter += '\0';
  filter += patterns;
  filter += '\0';
  filter += '\0';
  return filter;
}

}  // namespace os
