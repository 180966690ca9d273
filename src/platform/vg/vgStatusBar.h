#pragma once
// A bar along the bottom of a window that holds controls aligned left, right or client, each
// with its own padding.
#include <string>

#include "platform/vg/vgControls.h"

namespace vg {

// Aligned to the bottom. Takes no input itself. Its look is "statusbarstyle" (a "background"
// rectangle and a "sizegrip" element); the grip shows only when asked for.
class TvgStatusBar : public TvgControl {
  VG_CLASS(TvgStatusBar, TvgControl)
  TvgStatusBar();

  bool ShowSizeGrip() const { return FShowSizeGrip; }
  void SetShowSizeGrip(bool AShow);

 protected:
  TvgStatusBar(const TvgStatusBar& AOther);
  std::string DefaultStyleName() const override { return "statusbarstyle"; }
  void ApplyStyle() override;

 private:
  bool FShowSizeGrip = false;
};

void RegisterStatusBarStyle();

}  // namespace vg
