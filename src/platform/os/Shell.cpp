#include "platform/os/Shell.h"

#include <system_error>
#include <thread>

#include "platform/os/Debug.h"

namespace os {

bool TWorkerShell::ShellOpen(const std::string& AFile, const std::string& ADirectory) {
  try {
    // Detached: the start outlives nothing of the caller's, it owns copies of what it needs.
    std::thread([open = FOpen, file = AFile, directory = ADirectory] { open(file, directory); }).detach();
    return true;
  } catch (const std::system_error& e) {
    DebugOutput(std::string("shell start of ") + AFile + " not handed on: " + e.what());
    return false;
  }
}

}  // namespace os
