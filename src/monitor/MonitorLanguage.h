#pragma once
// The monitor form's language component (kxLanguage1), bound to the form's language switch.
#include <string>

#include "monitor/KovraExMonitorMain.h"
#include "shared/kxLanguage.h"

namespace kovra {

// Creates kxLanguage1 (inactive: it only follows the stored choice) owned by AForm, with the
// locales and the folder of AEnv (kx.local is read from there), and returns the switch the form
// uses.
TMonitorLanguage CreateMonitorLanguage(vcl::TForm& AForm, TkxLanguageEnv AEnv);

}  // namespace kovra
