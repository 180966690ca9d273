// A build without the system has no hook library to load: the component runs without hooks.
#include "shared/kxHook.h"

namespace kovra {

os::ILibraryLoader* TkxHook::DefaultLibraryLoader() { return nullptr; }

}  // namespace kovra
