// One full paint of the configurator's window, and one hover repaint, on the GDI+ canvas the
// window shows: the drawing cost that the portable benchmarks leave out.
#include <chrono>
#include <cstdlib>

#include "fakes/HeadlessConfigurator.h"
#include "GdiPlusBench.h"
#include "platform/os/Files.h"
#include "platform/vg/vgFlashPlayer.h"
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

// The first paint of a window: a new canvas, nothing drawn on it before.
void BM_GdiPlusFirstPaint(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  for (auto _ : state) {
    vg::TvgGdiPlusCanvas canvas(695, 534);
    s.Scene().InvalidateAll();
    s.Scene().Paint(canvas);
    benchmark::DoNotOptimize(canvas.Pixel(347, 267));
  }
}
BENCHMARK(BM_GdiPlusFirstPaint);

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

// Where a full paint's time goes: the GDI+ canvas behind a canvas that times each call by its
// kind. The counters are milliseconds per paint.
class TTimingCanvas : public vg::TvgCanvas {
 public:
  explicit TTimingCanvas(vg::TvgCanvas& ATarget) : FTarget(ATarget) {}
  enum TKind { kClear, kFill, kStroke, kPolygon, kBitmap, kText, kMeasure, kCount };
  double Seconds[kCount] = {};

  void PushClip(const vg::TvgRect& R) override { FTarget.PushClip(R); }
  void PopClip() override { FTarget.PopClip(); }
  void ClearRect(const vg::TvgRect& R) override {
    Timed(kClear, [&] { FTarget.ClearRect(R); });
  }
  void FillRect(const vg::TvgRect& R, float RX, float RY, const vg::TvgBrush& B, float O) override {
    Timed(kFill, [&] { FTarget.FillRect(R, RX, RY, B, O); });
  }
  void DrawRect(const vg::TvgRect& R, float RX, float RY, const vg::TvgBrush& B, float T, float O) override {
    Timed(kStroke, [&] { FTarget.DrawRect(R, RX, RY, B, T, O); });
  }
  void FillPolygon(const std::vector<vg::TvgPoint>& P, const vg::TvgBrush& B, float O) override {
    Timed(kPolygon, [&] { FTarget.FillPolygon(P, B, O); });
  }
  void DrawBitmap(const vg::TvgBitmap& Bm, const vg::TvgRect& S, const vg::TvgRect& D, float O) override {
    Timed(kBitmap, [&] { FTarget.DrawBitmap(Bm, S, D, O); });
  }
  vg::TvgSize MeasureText(const std::string& T, const vg::TvgFont& F, float W, bool Wrap) override {
    vg::TvgSize s;
    Timed(kMeasure, [&] { s = FTarget.MeasureText(T, F, W, Wrap); });
    return s;
  }
  void FillText(const vg::TvgRect& R, const std::string& T, const vg::TvgFont& F, const vg::TvgBrush& B,
                vg::TvgTextAlign H, vg::TvgTextAlign V, bool Wrap, float O) override {
    Timed(kText, [&] { FTarget.FillText(R, T, F, B, H, V, Wrap, O); });
  }

 private:
  template <class F>
  void Timed(TKind AKind, F AFn) {
    const auto start = std::chrono::steady_clock::now();
    AFn();
    Seconds[AKind] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  vg::TvgCanvas& FTarget;
};

void BM_GdiPlusFullPaintByKind(benchmark::State& state) {
  fakes::THeadlessConfigurator s;
  vg::TvgGdiPlusCanvas canvas(695, 534);
  TTimingCanvas timing(canvas);
  for (auto _ : state) {
    s.Scene().InvalidateAll();
    s.Scene().Paint(timing);
  }
  const char* names[] = {"clear_ms", "fill_ms", "stroke_ms", "polygon_ms", "bitmap_ms", "text_ms", "measure_ms"};
  for (int k = 0; k < TTimingCanvas::kCount; ++k)
    state.counters[names[k]] = timing.Seconds[k] * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GdiPlusFullPaintByKind);

// The double-click test movie at the control's size: a new frame at each paint, drawn into the
// player's picture and put on the canvas; and the busiest frame's shapes filled by GDI+ itself,
// which is what the picture saves.
void BM_GdiPlusMovieFrame(benchmark::State& state) {
  vg::TvgFlashPlayer player;
  player.SetBounds(0, 0, 65, 59);
  player.SetMovie(os::ProgramFolder() + "images\\DBTest.swf");
  if (!player.HasMovie()) std::abort();
  vg::TvgGdiPlusCanvas canvas(65, 59);
  size_t frame = 0;
  for (auto _ : state) {
    frame = (frame + 1) % player.FrameCount();
    player.GotoFrame(frame);
    player.Paint(canvas, {0, 0, 65, 59}, 1);
  }
  benchmark::DoNotOptimize(canvas.Pixel(32, 29));
}
BENCHMARK(BM_GdiPlusMovieFrame);

void BM_GdiPlusMovieShapes(benchmark::State& state) {
  auto movie = vg::LoadSwfFile(os::ProgramFolder() + "images\\DBTest.swf");
  if (!movie) std::abort();
  vg::TvgSwfDisplayList list;
  for (size_t f = 0; f <= 11; ++f) vg::ApplySwfFrame(*movie, f, list);
  vg::TvgGdiPlusCanvas canvas(65, 59);
  for (auto _ : state) vg::PaintSwfFrame(canvas, *movie, list, {0, 0, 65, 59}, 1);
  benchmark::DoNotOptimize(canvas.Pixel(32, 29));
}
BENCHMARK(BM_GdiPlusMovieShapes);

}  // namespace

int main() { return bench::RunGdiPlusBenchmarks(); }
