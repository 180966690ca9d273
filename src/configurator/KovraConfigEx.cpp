// KovraConfigEx: the configurator window. One instance per session; no arguments.
#include <memory>

#include "configurator/MouseSettingMain.h"
#include "platform/os/Files.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "shared/DMUnit.h"
#include "shared/kxPrograms.h"

int main() {
  using namespace kovra;
  // A running configurator is left alone: no second window, no activation.
  TInstanceClaim instance = ClaimSingleInstance(ConfiguratorMutexName);
  if (!instance.Claimed) return 0;

  vg::InitGdiPlus();
  vcl::Application.Initialize();
  vcl::Application.MainFormOnTaskBar = false;

  const std::string folder = os::ProgramFolder();
  auto dm = std::make_unique<TDM>(nullptr, SystemDMServices(folder));

  TConfiguratorEnv env;
  env.DM = dm.get();
  env.Shell = &os::Win32Shell();
  env.Folder = folder;
  env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm& AForm) -> std::unique_ptr<vg::TvgSceneHost> {
    return std::make_unique<vg::TvgSceneWindow>(AScene, reinterpret_cast<HWND>(AForm.Handle()));
  };
  vcl::Application.CreateForm<TKovraMouseSetting>(std::move(env));
  vcl::Application.Run();

  // The form refers to the data module's profile: it goes first.
  vcl::Application.DestroyForms();
  dm.reset();
  if (instance.Mutex) instance.Mutex->Release();
  return 0;
}
