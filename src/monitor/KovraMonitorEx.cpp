// KovraMonitorEx: the resident tray program. One instance per session; no arguments.
#include <memory>

#include "device/kxDeviceHost.h"
#include "monitor/KovraExMonitorMain.h"
#include "monitor/MonitorData.h"
#include "monitor/MonitorLanguage.h"
#include "platform/os/Cursors.h"
#include "platform/os/Files.h"
#include "platform/os/win32/Win32Services.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "shared/DMUnit.h"
#include "shared/kxPrograms.h"

int main() {
  using namespace kovra;
  TInstanceClaim instance = ClaimSingleInstance(MonitorMutexName);
  if (!instance.Claimed) return 0;

  // GDI+ starts with the about box's first showing (the canvas starts it): the tray needs none.
  vcl::Application.Initialize();
  vcl::Application.MainFormOnTaskBar = false;
  vcl::Application.ShowMainForm = false;

  const std::string folder = os::ProgramFolder();
  auto dm = std::make_unique<TDM>(nullptr, SystemDMServices(folder));
  TDMMonitorData data(*dm, os::SystemCursors());

  const TDeviceServices devices = PlatformDeviceServices();
  TMonitorEnv env;
  env.Data = &data;
  env.Input = &os::Win32Input();
  env.Shell = &os::Win32Shell();
  env.Pump = &vcl::ApplicationPump();
  env.Folder = folder;
  env.Devices = &devices;
  env.CreateLanguage = [folder](vcl::TForm& AForm) { return CreateMonitorLanguage(AForm, folder); };
  // The about box keeps the system's frame and caption: its scene paints only the client area.
  env.CreateSceneHost = [](vg::TvgScene& AScene, vcl::TForm& AForm) -> std::unique_ptr<vg::TvgSceneHost> {
    return std::make_unique<vg::TvgSceneWindow>(AScene, reinterpret_cast<HWND>(AForm.Handle()),
                                                vg::TvgAttachMode::Client);
  };
  vcl::Application.CreateForm<TKovraMonitorMainForm>(std::move(env));
  vcl::Application.Run();

  // The form refers to the data module's profile: it goes first.
  vcl::Application.DestroyForms();
  dm.reset();
  if (instance.Mutex) instance.Mutex->Release();
  return 0;
}
