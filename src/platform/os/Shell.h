#pragma once
#include <functional>
#include <string>

namespace os {

class IShell {
 public:
  virtual ~IShell() = default;
  // Starts or opens AFile with the shell's "open" verb, no parameters, in ADirectory (may be
  // empty), shown normally. Returns whether the start was handed on.
  virtual bool ShellOpen(const std::string& AFile, const std::string& ADirectory) = 0;
};

// Hands every start to a short-lived worker thread of its own and returns at once. The shell
// may take seconds (a program on a network drive, an antivirus scan, a file association that
// asks a server), and the thread that asks is the one that answers the system's low-level
// hooks: a hook that does not answer in time is removed. Nobody examines the shell's answer.
class TWorkerShell final : public IShell {
 public:
  // AOpen runs on the worker with its own copies of the file and the directory.
  using TOpen = std::function<void(const std::string& AFile, const std::string& ADirectory)>;
  explicit TWorkerShell(TOpen AOpen) : FOpen(std::move(AOpen)) {}
  // False only when no thread could be started.
  bool ShellOpen(const std::string& AFile, const std::string& ADirectory) override;

 private:
  TOpen FOpen;
};

}  // namespace os
