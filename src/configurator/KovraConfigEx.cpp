// KovraConfigEx: the configurator window. One instance per session; no arguments.
#include <memory>

#include "configurator/MouseSettingMain.h"
#include "configurator/win32/Win32SystemMouse.h"
#include "device/kxThread.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "shared/win32/kxStartup.h"

int main() {
  using namespace kovra;
  // A running configurator is left alone: no second window, no activation.
  TProgramStart start(ConfiguratorMutexName, TProgramStart::TGraphics::AtStart);
  if (!start.Claimed()) return 0;
  vcl::Application.MainFormOnTaskBar = false;

  TConfiguratorEnv env;
  env.DM = &start.DM();
  env.Shell = start.Services().Shell;
  env.Folder = start.Folder();
  env.Language = start.LanguageEnv();
  env.SystemMouse = &Win32SystemMouse();
  env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm& AForm) -> std::unique_ptr<vg::TvgSceneHost> {
    return std::make_unique<vg::TvgSceneWindow>(AScene, reinterpret_cast<HWND>(AForm.Handle()));
  };
  vcl::Application.CreateForm<TKovraMouseSetting>(std::move(env));
  const int result = start.Run();
  // A worker started by the last Apply may still be handing the speeds to the system: the
  // settings would be lost with the process.
  TkxThread::WaitForRuns(SpeedWorkerGraceMs);
  return result;
}
