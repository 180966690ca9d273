// One full paint of the configurator's window, and one hover repaint, on the GDI+ canvas the
// window shows: the drawing cost that the portable benchmarks leave out.
#include "fakes/HeadlessConfigurator.h"
#include "MiniBench.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"

namespace {

void BM_GdiPlusFullPaint(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  vg::TvgGdiPlusCanvas canvas(695, 534);
  for (auto _ : state) {
    s.Scene().InvalidateAll();
    s.Scene().Paint(canvas);
  }
  benchmark::DoNotOptimize(canvas.Pixel(347, 267));
}
BENCHMARK(BM_GdiPlusFullPaint);

// The pointer moves from one row of the button list to the next.
void BM_GdiPlusHoverChange(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  vg::TvgGdiPlusCanvas canvas(695, 534);
  s.Scene().InvalidateAll();
  s.Scene().Paint(canvas);
  const vg::TvgPoint a = s.Row(0), b = s.Row(1);
  bool flip = false;
  double area = 0;
  for (auto _ : state) {
    const vg::TvgPoint p = flip ? a : b;
    flip = !flip;
    s.Scene().MouseMove(0, p.X, p.Y);
    area = s.Scene().InvalidArea();
    s.Scene().Paint(canvas);
  }
  state.counters["invalid_share"] = area / (695.0 * 534.0);
}
BENCHMARK(BM_GdiPlusHoverChange);

}  // namespace

int main() {
  if (!vg::InitGdiPlus()) {
    std::fprintf(stderr, "GDI+ is not available\n");
    return 1;
  }
  return benchmark::RunAll();
}
