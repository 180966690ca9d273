// A build without the system has no windows to show a dialog's scene in.
#include "configurator/SingleKeyfrm.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformKeyCaptureSceneHost(vg::TvgScene&, vcl::TForm&) { return nullptr; }

void PlatformKeyCapturePaintNow(vg::TvgSceneHost*) {}

}  // namespace kovra
