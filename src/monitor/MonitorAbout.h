#pragma once
// The about box's content: a dark scene in the colours of the configurator's skin with the
// program's name, its version, the hooks' state and an OK button. Portable; the program shows it in the
// monitor form's own window, tests on a fake host.
#include <functional>

#include "platform/vcl/Forms.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

namespace kovra {

inline constexpr int AboutClientWidth = 482;
inline constexpr int AboutClientHeight = 249;
inline constexpr const char* AboutCaption = "About Kovra Mouse Driver";
inline constexpr const char* AboutOKText = "OK";

// The parts of the scene the form and the tests reach by name.
struct TMonitorAboutScene {
  vg::TvgResources* vgResources1 = nullptr;
  vg::TvgScene* vgScene1 = nullptr;
  vg::TvgBackground* Root1 = nullptr;
  vg::TvgRectangle* RectBackground = nullptr;
  vg::TvgLabel* LabelTitle = nullptr;
  vg::TvgLabel* LabelVersion = nullptr;
  // The hooks' state, three lines the form fills in (already translated) when it shows the box.
  vg::TvgLabel* LabelHooks = nullptr;
  vg::TvgLabel* LabelReinstalls = nullptr;
  vg::TvgLabel* LabelLastEvent = nullptr;
  vg::TvgButton* ButtonOK = nullptr;
};

// Makes the style resources and the scene as components of AForm, laid out for the client
// area of the about box. A click on ButtonOK (or Return while it has the focus) calls AOnOK.
TMonitorAboutScene BuildMonitorAboutScene(vcl::TForm& AForm, std::function<void()> AOnOK);

}  // namespace kovra
