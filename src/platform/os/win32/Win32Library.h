#pragma once
// Win32 implementations of dynamic library loading and message boxes, one instance each.
#include "platform/os/Dialogs.h"
#include "platform/os/Library.h"

namespace os {

ILibraryLoader& Win32LibraryLoader();
IMessageBox& Win32MessageBox();

}  // namespace os
