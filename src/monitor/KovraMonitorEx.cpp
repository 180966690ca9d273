// KovraMonitorEx: the resident tray program. One instance per session; no arguments.
#include <memory>

#include "device/kxDeviceHost.h"
#include "monitor/KovraExMonitorMain.h"
#include "monitor/MonitorData.h"
#include "monitor/MonitorLanguage.h"
#include "platform/os/Debug.h"
#include "platform/os/win32/Win32SystemWatch.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "shared/win32/kxStartup.h"

int main() {
  using namespace kovra;
  // GDI+ starts with the about box's first showing (the canvas starts it): the tray needs none.
  TProgramStart start(MonitorMutexName, TProgramStart::TGraphics::OnFirstUse);
  if (!start.Claimed()) return 0;
  vcl::Application.MainFormOnTaskBar = false;
  vcl::Application.ShowMainForm = false;

  const os::TPlatformServices& services = start.Services();
  TDMMonitorData data(start.DM(), *services.Cursors);
  data.Report = [](const std::string& AText) { os::DebugOutput("Kovra monitor: " + AText); };
  const TDeviceServices devices = DeviceServicesOf(services, vcl::ApplicationPump());
  TMonitorEnv env;
  env.Data = &data;
  env.Input = services.Input;
  env.Shell = services.Shell;
  env.Pump = &vcl::ApplicationPump();
  env.HookLoader = services.Libraries;
  env.Dialogs = services.Dialogs;
  env.Folder = start.Folder();
  env.DebugOutput = [](const std::string& AText) { os::DebugOutput(AText); };
  env.Devices = &devices;
  env.SystemWatch = &os::Win32SystemWatch();
  env.Programs = services.Programs;
  env.CreateLanguage = [language = start.LanguageEnv()](vcl::TForm& AForm) {
    return CreateMonitorLanguage(AForm, language);
  };
  // The about box keeps the system's frame and caption: its scene paints only the client area.
  env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm& AForm) -> std::unique_ptr<vg::TvgSceneHost> {
    return std::make_unique<vg::TvgSceneWindow>(AScene, reinterpret_cast<HWND>(AForm.Handle()),
                                                vg::TvgAttachMode::Client);
  };
  vcl::Application.CreateForm<TKovraMonitorMainForm>(std::move(env));
  return start.Run();
}
