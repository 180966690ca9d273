// The key capture dialogs' windows on Windows: the dialog's own window, made layered and drawn
// by its scene.
#include <windows.h>

#include "configurator/SingleKeyfrm.h"
#include "platform/vg/win32/vgSceneWindow.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformKeyCaptureSceneHost(vg::TvgScene& AScene, vcl::TForm& AForm) {
  // Owned by the window it is modal over, so the system keeps it above that window whatever
  // activates in between; a click meant for the dialog must never land on the disabled owner.
  if (vcl::TComponent* owner = AForm.Owner(); owner && owner->IsForm()) {
    auto& ownerForm = static_cast<vcl::TForm&>(*owner);
    if (ownerForm.HandleAllocated())
      SetWindowLongPtrW(reinterpret_cast<HWND>(AForm.Handle()), GWLP_HWNDPARENT,
                        static_cast<LONG_PTR>(ownerForm.Handle()));
  }
  return std::make_unique<vg::TvgSceneWindow>(AScene, AForm);
}

void PlatformKeyCapturePaintNow(vg::TvgSceneHost* AHost) {
  if (auto* window = dynamic_cast<vg::TvgSceneWindow*>(AHost)) window->PaintNow();
}

}  // namespace kovra
