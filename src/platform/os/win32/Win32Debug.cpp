#include <windows.h>

#include "platform/os/Debug.h"
#include "platform/os/Text.h"

namespace os {

void DebugOutput(std::string_view AText) { OutputDebugStringW(Widen(AText).c_str()); }

}  // namespace os
