// A build without the system has no window to show the translation editor in.
#include "shared/Languagetranslate.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformTranslationEditorSceneHost(vg::TvgScene&, vcl::TForm&) { return nullptr; }

}  // namespace kovra
