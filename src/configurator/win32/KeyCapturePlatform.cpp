// What the key capture dialogs use of Windows: the system's library loader for the hook
// library, and the dialog's own window, made layered and drawn by its scene.
#include <windows.h>

#include "configurator/SingleKeyfrm.h"
#include "platform/os/win32/Win32Library.h"
#include "platform/vg/win32/vgSceneWindow.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformKeyCaptureSceneHost(vg::TvgScene& AScene, vcl::TForm& AForm) {
  return std::make_unique<vg::TvgSceneWindow>(AScene, AForm);
}

os::ILibraryLoader* PlatformKeyCaptureHookLoader() { return &os::Win32LibraryLoader(); }

}  // namespace kovra
