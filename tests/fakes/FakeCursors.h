#pragma once
// Cursors that exist only as numbers: records each call by the file's name and checks that
// every handle is destroyed once, and never after the system took it.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os/Cursors.h"
#include "platform/os/Files.h"

namespace fakes {

class FakeCursors : public os::ICursors {
 public:
  os::TCursorHandle LoadCursorFile(const std::string& APath) override {
    const std::string name = os::ExtractFileName(APath);
    Calls.push_back("load " + name);
    if (FailLoad) return 0;
    const os::TCursorHandle h = FNext++;
    Live.insert(h);
    FNames[h] = name;
    return h;
  }
  void DestroyCursor(os::TCursorHandle ACursor) override {
    Calls.push_back("destroy " + FNames[ACursor]);
    if (!Live.erase(ACursor)) ++BadHandleUses;
  }
  bool SetSystemArrowCursor(os::TCursorHandle ACursor) override {
    Calls.push_back("set " + FNames[ACursor]);
    if (!Live.erase(ACursor)) {
      ++BadHandleUses;
      return false;
    }
    Arrow = FNames[ACursor];
    return true;
  }
  bool RestoreSystemCursors() override {
    Calls.push_back("restore");
    Arrow = "system";
    return true;
  }

  std::vector<std::string> Calls;
  // Handles loaded and neither destroyed nor handed to the system.
  std::set<os::TCursorHandle> Live;
  // Destroying or setting a handle that is not live: a double free or a use after free.
  int BadHandleUses = 0;
  // What the system shows as the arrow: "" untouched, "system" the scheme, else the file name.
  std::string Arrow;
  bool FailLoad = false;

 private:
  os::TCursorHandle FNext = 0x100;
  std::map<os::TCursorHandle, std::string> FNames;
};

}  // namespace fakes
