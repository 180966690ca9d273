#pragma once
// What the two programs know of each other, in one place: the names they find each other by,
// their file names in the shared folder, and how one starts or raises the other. The window
// messages they exchange are in pubunit_kovra.h with the records.
#include <memory>
#include <string>

#include "platform/os/Mutex.h"
#include "platform/os/Shell.h"
#include "shared/pubunit_kovra.h"

namespace kovra {

// Single-instance mutexes.
inline constexpr const char* MonitorMutexName = "KOVRAMOUSEMONITORCLASS";
inline constexpr const char* ConfiguratorMutexName = "KOVRAMOUSECONFIGCLASS";
// Window classes of the main windows: the other program looks them up by these.
inline constexpr const char* MonitorWindowClass = "TKovraMonitorMainForm";
inline constexpr const char* ConfiguratorWindowClass = "TKovraMouseSetting";
// Program files, beside each other in the programs' folder.
inline constexpr const char* MonitorFileName = "KovraMonitorEx.exe";
inline constexpr const char* ConfiguratorFileName = "KovraConfigEx.exe";

// Each program runs once per session. Claimed is false when another instance holds the mutex of
// AMutexName (the program then ends at once, silently, as also when two start at the same
// moment and the other created it). Otherwise the mutex is this process's until the program
// releases it at its end; it may be empty when the system refuses to make one, and the program
// runs regardless.
struct TInstanceClaim {
  bool Claimed = false;
  std::unique_ptr<os::INamedMutex> Mutex;
};
TInstanceClaim ClaimSingleInstance(os::IMutexes& AMutexes, const char* AMutexName);

// Brings back the main window of class AWindowClass, of this or another program: restored when its
// program is minimised, then in the foreground. False when there is no such window.
bool ActivateProgram(const char* AWindowClass);

// Brings the other program's main window (of class AWindowClass) to the foreground when it
// exists (restored first when minimised); otherwise starts AFileName from AFolder (with its delimiter) by full path, in that
// folder, through AShell (none: nothing is started). Returns whether a window was raised.
bool StartOrActivateProgram(const char* AWindowClass, const std::string& AFolder, const char* AFileName,
                            os::IShell* AShell);

}  // namespace kovra
