#pragma once
#include <string>

namespace os {

class IShell {
 public:
  virtual ~IShell() = default;
  // Starts or opens AFile with the shell's "open" verb, no parameters, in ADirectory (may be
  // empty), shown normally. Returns whether the shell accepted it.
  virtual bool ShellOpen(const std::string& AFile, const std::string& ADirectory) = 0;
};

}  // namespace os
