#include "shared/win32/kxStartup.h"

#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/win32/Win32Platform.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"

namespace kovra {

TProgramStart::TProgramStart(const char* AMutexName, TGraphics AGraphics) : FServices(vcl::Win32PlatformServices()) {
  FInstance = ClaimSingleInstance(*FServices.Mutexes, AMutexName);
  if (!FInstance.Claimed) return;
  if (AGraphics == TGraphics::AtStart) vg::InitGdiPlus();
  vcl::Application.Initialize(FServices);
  FFolder = os::ProgramFolder();

  TDMServices dm;
  dm.Registry = FServices.Registry;
  dm.Cursors = FServices.Cursors;
  dm.ProgramFolder = FFolder;
  dm.GetOSDefaultLang = [locales = FServices.Locales] { return TkxLanguage::GetOSDefaultLang(locales); };
  FDM = std::make_unique<TDM>(nullptr, std::move(dm));
}

TProgramStart::~TProgramStart() {
  if (FInstance.Claimed) Finish();
}

TkxLanguageEnv TProgramStart::LanguageEnv() const {
  TkxLanguageEnv env;
  env.Locales = FServices.Locales;
  env.Folder = FFolder;
  return env;
}

int TProgramStart::Run() {
  vcl::Application.Run();
  Finish();
  return 0;
}

void TProgramStart::Finish() {
  if (FFinished) return;
  FFinished = true;
  vcl::Application.DestroyForms();
  FDM.reset();
  if (FInstance.Mutex) FInstance.Mutex->Release();
}

}  // namespace kovra
