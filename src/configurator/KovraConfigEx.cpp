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
  // No second window: the running configurator is brought back (restored when minimised) and
  // to the front, as the user asked for it.
  TProgramStart start(ConfiguratorMutexName, TProgramStart::TGraphics::AtStart);
  if (!start.Claimed()) {
    vcl::Application.Initialize(start.Services());
    ActivateProgram(ConfiguratorWindowClass);
    return 0;
  }
  vcl::Application.MainFormOnTaskBar = false;

  TConfiguratorEnv env;
  env.DM = &start.DM();
  env.Shell = start.Services().Shell;
  env.Folder = start.Folder();
  env.Language = start.LanguageEnv();
  env.SystemMouse = &Win32SystemMouse();
  env.StartSpeedRun = TkxThread::ThreadCallFunction;
  env.Programs = start.Services().Programs;
  env.FileDialogs = start.Services().FileDialogs;
  env.KeyCapture.Loader = start.Services().Libraries;
  env.KeyCapture.Dialogs = start.Services().Dialogs;
  env.KeyCapture.Folder = start.Folder();
  env.KeyCapture.CreateSceneHost = &PlatformKeyCaptureSceneHost;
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
