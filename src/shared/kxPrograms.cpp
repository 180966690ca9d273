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

bool StartOrActivateProgram(const char* AWindowClass, const std::string& AFolder, const char* AFileName,
                            os::IShell* AShell) {
  if (vcl::THandle wnd = vcl::FindWindowByClass(AWindowClass)) {
    vcl::SetForegroundWindow(wnd);
    return true;
  }
  // By full path: a bare name would be looked up along the search path first.
  if (AShell) AShell->ShellOpen(AFolder + AFileName, AFolder);
  return false;
}

}  // namespace kovra
