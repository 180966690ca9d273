#pragma once
// What the GDI+ benchmarks share: a window stand-in that measures text as the real windows do,
// and the start of a benchmark program.
#include <cstdio>
#include <memory>

#include "MiniBench.h"
#include "fakes/FakeSceneHost.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"

namespace bench {

// A window stand-in that measures text with GDI+, as the real windows do, and gives its popups
// the same.
class TGdiPlusMeasureHost : public fakes::TFakeSceneHost {
 public:
  TGdiPlusMeasureHost(vg::TvgScene* AScene, vg::TvgGdiPlusCanvas& AMeasure)
      : TFakeSceneHost(AScene), FMeasure(AMeasure) {}
  vg::TvgCanvas* MeasureCanvas() override { return &FMeasure; }
  std::unique_ptr<vg::TvgSceneHost> CreatePopupHost(vg::TvgScene& AScene, const vg::TvgRect& AScreenRect) override {
    auto host = std::make_unique<TGdiPlusMeasureHost>(&AScene, FMeasure);
    host->Origin = {AScreenRect.Left, AScreenRect.Top};
    host->ScreenRect = AScreenRect;
    return host;
  }

 private:
  vg::TvgGdiPlusCanvas& FMeasure;
};

// Runs the registered benchmarks once GDI+ is up; without it there is nothing to measure.
inline int RunGdiPlusBenchmarks() {
  if (!vg::InitGdiPlus()) {
    std::fprintf(stderr, "GDI+ is not available\n");
    return 1;
  }
  return benchmark::RunAll();
}

}  // namespace bench
