#pragma once
// What the configurator window's files share beyond its class: for its own sources only.
#include "platform/vg/vgControls.h"

namespace kovra {

namespace skin {
// A part of a style template: found by its style name, placed by AAlign, never hit by the mouse
// (the control it styles takes the clicks).
template <class T>
T* Element(vg::TvgObject* AParent, const char* AStyleName, vg::TvgAlign AAlign = vg::vaClient) {
  T* e = AParent->template Add<T>();
  e->StyleName = AStyleName;
  e->SetAlign(AAlign);
  e->HitTest = false;
  return e;
}
}  // namespace skin

// Every text of the window is set in this face.
inline vg::TvgFont TahomaFont(float ASize, vg::TvgFontStyle AStyle = vg::vgFontRegular) {
  vg::TvgFont f;
  f.Family = "Tahoma";
  f.Size = ASize;
  f.Style = AStyle;
  return f;
}

}  // namespace kovra
