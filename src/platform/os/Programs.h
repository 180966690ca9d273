#pragma once
// The programs behind windows: which executable owns a window, which window is in front and when
// that changes, and the programs a user could pick from because they show a window now. The
// mouse profiles that follow the program in front are chosen from these answers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace os {

// A program with a window, as a list to pick from shows it.
struct TWindowProgram {
  std::string Path;   // full path of the executable, UTF-8
  std::string Title;  // the title of its first window found
  // The small icon of the window (else of the executable), IconWidth x IconHeight premultiplied
  // 0xAARRGGBB pixels, rows top to bottom, as the scene kit's pictures are; empty when none.
  int IconWidth = 0, IconHeight = 0;
  std::vector<uint32_t> IconPixels;
};

class IPrograms {
 public:
  using TWindowProgram = os::TWindowProgram;
  // Called with the window that came to the front.
  using TForegroundChanged = std::function<void(uintptr_t AWindow)>;

  virtual ~IPrograms() = default;
  // The full path of the executable of the process that owns AWindow, UTF-8; "" when the window
  // is gone or its process cannot be asked. Elevated programs are answered too.
  virtual std::string WindowProgram(uintptr_t AWindow) = 0;
  // The window in front now; 0 when none is (while the desktop or a switch has the input).
  virtual uintptr_t ForegroundWindow() = 0;
  // The programs other than the calling one that have a visible, un-owned top-level window with a
  // title now, one entry per executable (see MergeWindowPrograms for the order). Windows a user
  // cannot switch to (tool windows, hidden store apps) do not count.
  virtual std::vector<TWindowProgram> ProgramsWithWindows() = 0;
  // Calls AChanged with each window that comes to the front from now on (once per change: not the
  // window already in front, not the same window twice in a row), this program's own windows
  // included (the configurator in front is a program in front like any other). The calls come on
  // the calling thread, from its message retrieval, never from inside the system; a handler should
  // do little more than post itself a message. Where the system does not tell of changes, a
  // change is seen within a quarter of a second; where it does, one it fails to tell of is seen
  // within a second, and the quarter second holds again from then on. One watch per process: a
  // second call replaces the handler. False when the system gave no way to watch.
  virtual bool WatchForeground(TForegroundChanged AChanged) = 0;
  // No handler runs after this returns. Called on the thread that started the watch.
  virtual void StopWatchingForeground() = 0;
};

// The order of ProgramsWithWindows, shared by every implementation: one entry per executable
// (paths compared ignoring the case of ASCII letters, the first entry kept), sorted by file name
// ignoring case, then by full path.
void MergeWindowPrograms(std::vector<TWindowProgram>& APrograms);

// The file name part of a Windows or POSIX path (after the last '\\' or '/').
std::string ProgramFileName(const std::string& APath);

}  // namespace os
