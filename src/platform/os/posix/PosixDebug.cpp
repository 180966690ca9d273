// The debug output of a build without the system's: standard error, when KOVRA_DEBUG is set.
#include <cstdio>
#include <cstdlib>

#include "platform/os/Debug.h"

namespace os {

void DebugOutput(std::string_view AText) {
  static const bool enabled = std::getenv("KOVRA_DEBUG") != nullptr;
  if (enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(AText.size()), AText.data());
}

}  // namespace os
