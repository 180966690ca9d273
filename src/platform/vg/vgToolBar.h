#pragma once
// A tool bar along the top of a window and the flat buttons that sit on it (or anywhere: the
// translation editor puts them on its status bar).
#include <string>

#include "platform/vg/vgControls.h"

namespace vg {

// A light bar aligned to the top. It takes no input itself, so clicks between its controls
// reach the window like clicks on the background. Its look is "toolbarstyle" (a "background"
// rectangle), or the scene's own style of that name.
class TvgToolBar : public TvgControl {
  VG_CLASS(TvgToolBar, TvgControl)
  TvgToolBar();

 protected:
  std::string DefaultStyleName() const override { return "toolbarstyle"; }
};

// A flat button: no frame at rest, a light fill under the pointer and a darker one while
// pressed (or while IsPressed, for a button that StaysPressed). It is a TvgButton, so OnClick,
// ModalResult and the keys of a focused button work as there. Its look is "speedbuttonstyle":
// a "text" element; the fills are drawn by the button itself in the colours below.
class TvgSpeedButton : public TvgButton {
  VG_CLASS(TvgSpeedButton, TvgButton)
  TvgSpeedButton();

  TvgColor HotColor = 0xFFDCEBFA;
  TvgColor DownColor = 0xFFB9D4F0;
  TvgColor FrameColor = 0xFF7DA2CE;
  // The state the button shows now.
  TvgButtonState State() const;

  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;

 protected:
  std::string DefaultStyleName() const override { return "speedbuttonstyle"; }
};

// Adds the default looks of the tool bar and the speed button to the kit's resources, once
// (the constructors do it too).
void RegisterToolBarStyles();

}  // namespace vg
