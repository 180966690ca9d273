#pragma once
// What the configurator window's files share beyond its class: for its own sources only.
#include "platform/vg/vgControls.h"

namespace kovra {

// Every text of the window is set in this face.
inline vg::TvgFont TahomaFont(float ASize, vg::TvgFontStyle AStyle = vg::vgFontRegular) {
  vg::TvgFont f;
  f.Family = "Tahoma";
  f.Size = ASize;
  f.Style = AStyle;
  return f;
}

}  // namespace kovra
