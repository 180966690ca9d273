// The translation editor's window on Windows: the form's own bordered, resizable window with
// the scene drawn in its client area, following its size.
#include <windows.h>

#include "platform/vg/win32/vgSceneWindow.h"
#include "shared/Languagetranslate.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformTranslationEditorSceneHost(vg::TvgScene& AScene, vcl::TForm& AForm) {
  return std::make_unique<vg::TvgSceneWindow>(AScene, AForm, vg::TvgAttachMode::Client);
}

}  // namespace kovra
