#include "shared/kxPrograms.h"

#include "platform/vcl/Forms.h"

namespace kovra {

TInstanceClaim ClaimSingleInstance(os::IMutexes& AMutexes, const char* AMutexName) {
  TInstanceClaim claim;
  if (AMutexes.OpenExisting(AMutexName)) return claim;
  claim.Mutex = AMutexes.Create(AMutexName, true);
  claim.Claimed = !(claim.Mutex && claim.Mutex->AlreadyExisted());
  if (!claim.Claimed) claim.Mutex.reset();
  return claim;
}

bool ActivateProgram(const char* AWindowClass) {
  vcl::THandle wnd = vcl::FindWindowByClass(AWindowClass);
  if (!wnd) return false;
  // A minimised program's forms are hidden with its task bar button: the foreground alone
  // would leave them so. The restore is sent, so it is done before the window comes forward;
  // a window that is not minimised ignores it.
  vcl::SendMessageTo(wnd, vcl::wm::SysCommand, vcl::sc::Restore, 0);
  vcl::SetForegroundWindow(wnd);
  return true;
}

bool StartOrActivateProgram(const char* AWindowClass, const std::string& AFolder, const char* AFileName,
                            os::IShell* AShell) {
  if (ActivateProgram(AWindowClass)) return true;
  // By full path: a bare name would be looked up along the search path first.
  if (AShell) AShell->ShellOpen(AFolder + AFileName, AFolder);
  return false;
}

}  // namespace kovra
