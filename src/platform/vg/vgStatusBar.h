#pragma once
// A bar along the bottom of a window that holds controls aligned left, right or client, each
// with its own padding.
#include <string>

#include "platform/vg/vgControls.h"

namespace vg {

// Aligned to the bottom. Takes no input itself. Its look is "statusbarstyle" (a "background"
// rectangle); a size grip is drawn in the bottom right corner only when asked for.
class TvgStatusBar : public TvgControl {
  VG_CLASS(TvgStatusBar, TvgControl)
  TvgStatusBar();

  bool ShowSizeGrip = false;

  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;

 protected:
  std::string DefaultStyleName() const override { return "statusbarstyle"; }
};

void RegisterStatusBarStyle();

}  // namespace vg
