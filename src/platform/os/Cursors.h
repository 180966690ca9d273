#pragma once
// The pointer's arrow as the data module sets it: cursors loaded from files, made the system's
// normal arrow, or the system's own scheme restored. Win32 implementation in win32/, fake in tests.
#include <cstdint>
#include <string>

namespace os {

// A cursor handle; 0 is none.
using TCursorHandle = uintptr_t;

class ICursors {
 public:
  virtual ~ICursors() = default;
  // 0 when the file cannot be loaded as a cursor.
  virtual TCursorHandle LoadCursorFile(const std::string& APath) = 0;
  virtual void DestroyCursor(TCursorHandle ACursor) = 0;
  // Makes ACursor the system's normal arrow. On success the system owns the handle: the
  // caller must neither use nor destroy it again.
  virtual bool SetSystemArrowCursor(TCursorHandle ACursor) = 0;
  // Reloads the system's cursor scheme, undoing any arrow set above.
  virtual bool RestoreSystemCursors() = 0;
};

}  // namespace os
