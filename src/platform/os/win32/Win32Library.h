#pragma once
// The Win32 implementation of dynamic library loading.
#include "platform/os/Library.h"

namespace os {

ILibraryLoader& Win32LibraryLoader();

}  // namespace os
