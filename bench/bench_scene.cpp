// Layout, hit testing and hover repaints of the configurator's window, skin included.
#include <benchmark/benchmark.h>

#include "fakes/HeadlessConfigurator.h"
#include "BenchScene.h"

using namespace vg;
using bench::TCountingCanvas;

namespace {

void BM_SceneLayout(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  for (auto _ : state) {
    s.Scene().NeedLayout();
    s.Scene().Layout();
  }
}
BENCHMARK(BM_SceneLayout);

void BM_SceneHitTest(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  int hits = 0;
  for (auto _ : state) {
    // One sweep of the window: 8 x 8 points.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) hits += s.Scene().ObjectAtPoint({10.0f + x * 85, 10.0f + y * 65}) != nullptr;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_SceneHitTest);

void BM_SceneFullPaint(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  TCountingCanvas canvas;
  for (auto _ : state) {
    canvas.Ops = 0;
    s.Scene().InvalidateAll();
    s.Scene().Paint(canvas);
  }
  state.counters["ops"] = static_cast<double>(canvas.Ops);
}
BENCHMARK(BM_SceneFullPaint);

// The pointer moves from one button row to the next: what the move invalidates and repaints.
void BM_SceneHoverChange(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  TCountingCanvas canvas;
  TvgPoint a = s.Row(0), b = s.Row(1);
  bool flip = false;
  double area = 0;
  size_t ops = 0;
  for (auto _ : state) {
    TvgPoint p = flip ? a : b;
    flip = !flip;
    s.Scene().MouseMove(0, p.X, p.Y);
    area = s.Scene().InvalidArea();
    canvas.Ops = 0;
    s.Scene().Paint(canvas);
    ops = canvas.Ops;
  }
  state.counters["invalid_share"] = area / (695.0 * 534.0);
  state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_SceneHoverChange);

}  // namespace
