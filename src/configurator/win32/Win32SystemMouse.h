#pragma once
// The system's pointer settings on Windows, as the configurator changes them.
#include "configurator/MouseSettingMain.h"

namespace kovra {

ISystemMouse& Win32SystemMouse();

}  // namespace kovra
