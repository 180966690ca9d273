/*
 * Sends debug text to the debugger's output on Windows, and elsewhere to standard error when
 * KOVRA_DEBUG is set.
 */
#include "platform/os/Debug.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/Text.h"
#else
#include <cstdio>
#include <cstdlib>
#endif

namespace os {

void DebugOutput(std::string_view AText) {
#ifdef _WIN32
  OutputDebugStringW(Widen(AText).c_str());
#else
  // Read once, on the first call; setting the variable later has no effect.
  static const bool enabled = std::getenv("KOVRA_DEBUG") != nullptr;
  if (enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(AText.size()), AText.data());
#endif
}

}  // namespace os
