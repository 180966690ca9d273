#include "platform/os/Cursors.h"
#include "platform/os/win32/Win32Services.h"
#include "shared/DMUnit.h"
#include "shared/kxLanguage.h"

namespace kovra {

TDMServices SystemDMServices(const std::string& AProgramFolder) {
  TDMServices services;
  services.Registry = &os::Win32Registry();
  services.Cursors = &os::SystemCursors();
  services.ProgramFolder = AProgramFolder;
  services.GetOSDefaultLang = [] { return TkxLanguage::GetOSDefaultLang(); };
  return services;
}

}  // namespace kovra
