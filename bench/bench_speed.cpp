// One step of dragging a speed bar in the configurator's window: the pointer moves the thumb by
// one step, the bar's handler writes the whole profile copy into its store, and the scene
// repaints what changed. It runs at every step of a drag, so it must fit well inside a frame.
#include <benchmark/benchmark.h>

#include "fakes/HeadlessConfigurator.h"
#include "BenchScene.h"

using namespace vg;
using bench::TCountingCanvas;
using bench::ThumbAt;

namespace {

// Holds the thumb of a bar and moves it one step back and forth per iteration.
void DragSteps(benchmark::State& state, TvgTrackBar* (*ABar)(kovra::TKovraMouseSetting&), float AStep) {
  fakes::THeadlessConfigurator s;
  TCountingCanvas canvas;
  TvgTrackBar* bar = ABar(*s.Form);
  s.Scene().Layout();
  s.Scene().InvalidateAll();
  s.Scene().Paint(canvas);
  const float from = bar->Value();
  const TvgPoint a = ThumbAt(bar, from), b = ThumbAt(bar, from + AStep);
  s.Scene().MouseMove(0, a.X, a.Y);
  s.Scene().MouseDown(mbLeft, ssLeft, a.X, a.Y);
  bool flip = false;
  double area = 0;
  size_t ops = 0;
  for (auto _ : state) {
    const TvgPoint p = flip ? a : b;
    flip = !flip;
    s.Scene().MouseMove(ssLeft, p.X, p.Y);
    area = s.Scene().InvalidArea();
    canvas.Ops = 0;
    s.Scene().Paint(canvas);
    ops = canvas.Ops;
  }
  s.Scene().MouseUp(mbLeft, 0, a.X, a.Y);
  if (!s.Form->ProfileModified) state.SkipWithError("the drag changed nothing");
  state.counters["invalid_share"] = area / (695.0 * 534.0);
  state.counters["draw_calls"] = static_cast<double>(ops);
}

void BM_SpeedDragTracking(benchmark::State& state) {
  DragSteps(state, [](kovra::TKovraMouseSetting& F) { return F.TRBTRACKING; }, 1);
}
BENCHMARK(BM_SpeedDragTracking);

// The double-click bar also hands the time to the system at each step (none here: the stand-in
// window has no system behind it).
void BM_SpeedDragDoubleClick(benchmark::State& state) {
  DragSteps(state, [](kovra::TKovraMouseSetting& F) { return F.TRBDOUBLECLICK; }, -100);
}
BENCHMARK(BM_SpeedDragDoubleClick);

// The same value change without the pointer or the repaint: what the form's handler costs
// (the profile of 109472 bytes copied into its store).
void BM_SpeedChangeHandlerOnly(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  TvgTrackBar* bar = s.Form->TRBSCROLLING;
  float v = bar->Value();
  for (auto _ : state) {
    v = v >= 19 ? 1 : v + 1;
    bar->SetValue(v);
  }
}
BENCHMARK(BM_SpeedChangeHandlerOnly);

}  // namespace
