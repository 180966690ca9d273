// A build without the system has no window to show the translation editor in, and no dialog
// to choose a language file with.
#include "shared/Languagetranslate.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformTranslationEditorSceneHost(vg::TvgScene&, vcl::TForm&) { return nullptr; }

std::string PlatformChooseLanguageFile() { return {}; }

}  // namespace kovra
