#include "platform/os/Cursors.h"

namespace os {
namespace {

// Without a window system of ours there is no arrow to change.
class THeadlessCursors final : public ICursors {
 public:
  TCursorHandle LoadCursorFile(const std::string&) override { return 0; }
  void DestroyCursor(TCursorHandle) override {}
  bool SetSystemArrowCursor(TCursorHandle) override { return false; }
  bool RestoreSystemCursors() override { return false; }
};

}  // namespace

ICursors& SystemCursors() {
  static THeadlessCursors instance;
  return instance;
}

}  // namespace os
