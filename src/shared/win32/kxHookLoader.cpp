#include "platform/os/win32/Win32Library.h"
#include "shared/kxHook.h"

namespace kovra {

os::ILibraryLoader* TkxHook::DefaultLibraryLoader() { return &os::Win32LibraryLoader(); }

}  // namespace kovra
