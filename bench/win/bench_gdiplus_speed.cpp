// One step of dragging a speed bar on the GDI+ canvas the window shows: the thumb moves a step,
// the profile copy is written into its store and the dirty area is drawn. At every step of a
// drag, so it must stay well inside a 60 Hz frame (16.7 ms) under wine64.
#include "../BenchScene.h"
#include "fakes/HeadlessConfigurator.h"
#include "GdiPlusBench.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"

namespace {

using bench::ThumbAt;

void Drag(benchmark::State& state, vg::TvgTrackBar* (*ABar)(kovra::TKovraMouseSetting&), float AStep) {
  fakes::THeadlessConfigurator s;
  vg::TvgGdiPlusCanvas canvas(695, 534);
  vg::TvgTrackBar* bar = ABar(*s.Form);
  s.Scene().Layout();
  s.Scene().InvalidateAll();
  s.Scene().Paint(canvas);
  const float from = bar->Value();
  const vg::TvgPoint a = ThumbAt(bar, from), b = ThumbAt(bar, from + AStep);
  s.Scene().MouseMove(0, a.X, a.Y);
  s.Scene().MouseDown(vg::mbLeft, vg::ssLeft, a.X, a.Y);
  bool flip = false;
  double area = 0;
  for (auto _ : state) {
    const vg::TvgPoint p = flip ? a : b;
    flip = !flip;
    s.Scene().MouseMove(vg::ssLeft, p.X, p.Y);
    area = s.Scene().InvalidArea();
    s.Scene().Paint(canvas);
  }
  s.Scene().MouseUp(vg::mbLeft, 0, a.X, a.Y);
  benchmark::DoNotOptimize(canvas.Pixel(347, 267));
  state.counters["invalid_share"] = area / (695.0 * 534.0);
}

void BM_GdiPlusSpeedDragTracking(benchmark::State& state) {
  Drag(state, [](kovra::TKovraMouseSetting& F) { return F.TRBTRACKING; }, 1);
}
BENCHMARK(BM_GdiPlusSpeedDragTracking);

void BM_GdiPlusSpeedDragDoubleClick(benchmark::State& state) {
  Drag(state, [](kovra::TKovraMouseSetting& F) { return F.TRBDOUBLECLICK; }, -100);
}
BENCHMARK(BM_GdiPlusSpeedDragDoubleClick);

}  // namespace

int main() { return bench::RunGdiPlusBenchmarks(); }
