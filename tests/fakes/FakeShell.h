#pragma once
// Shell start that records "open <file> in <directory>" and answers with Result.
#include <string>

#include "FakeEventLog.h"
#include "platform/os/Shell.h"

namespace fakes {

class FakeShell : public os::IShell {
 public:
  explicit FakeShell(TEventLog* ALog = nullptr) : FLog(ALog) {}
  bool ShellOpen(const std::string& AFile, const std::string& ADirectory) override {
    if (FLog) FLog->push_back("open " + AFile + " in " + ADirectory);
    ++OpenCount;
    return Result;
  }
  bool Result = true;
  int OpenCount = 0;

 private:
  TEventLog* FLog;
};

}  // namespace fakes
