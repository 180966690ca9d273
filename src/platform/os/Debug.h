#pragma once
#include <string_view>

namespace os {

// The system's debug output (OutputDebugStringW on Windows, standard error elsewhere when
// KOVRA_DEBUG is set). Bad outside input is reported here, never shown to the user.
void DebugOutput(std::string_view AText);

}  // namespace os
