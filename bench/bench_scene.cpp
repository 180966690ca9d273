// Layout, hit testing and hover repaints of a scene shaped like the configurator's window.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"

using namespace vg;

namespace {

// Counts what would be drawn, without drawing: the cost left is the scene's own.
class TCountingCanvas : public TvgCanvas {
 public:
  size_t Ops = 0;
  void PushClip(const TvgRect&) override {}
  void PopClip() override {}
  void ClearRect(const TvgRect&) override { ++Ops; }
  void FillRect(const TvgRect&, float, float, const TvgBrush&, float) override { ++Ops; }
  void DrawRect(const TvgRect&, float, float, const TvgBrush&, float, float) override { ++Ops; }
  void FillPolygon(const std::vector<TvgPoint>&, const TvgBrush&, float) override { ++Ops; }
  void DrawBitmap(const TvgBitmap&, const TvgRect&, const TvgRect&, float) override { ++Ops; }
  TvgSize MeasureText(const std::string& AText, const TvgFont& AFont, float, bool) override {
    return {AFont.Size * 0.6f * static_cast<float>(AText.size()), AFont.Size * 1.25f};
  }
  void FillText(const TvgRect&, const std::string&, const TvgFont&, const TvgBrush&, TvgTextAlign, TvgTextAlign, bool,
                float) override {
    ++Ops;
  }
};

template <class T>
T* Place(TvgObject* AParent, float AX, float AY, float AW, float AH, TvgAlign AAlign = vaNone, bool AHitTest = true) {
  T* o = AParent->Add<T>();
  o->SetBounds(AX, AY, AW, AH);
  o->SetAlign(AAlign);
  o->HitTest = AHitTest;
  return o;
}

struct ConfiguratorScene {
  TvgScene Scene;
  std::vector<TvgBitmapStateButton*> Rows;

  ConfiguratorScene() {
    Scene.Transparency = true;
    Scene.SetSize(695, 534);
    auto* root = Scene.CreateRoot<TvgBackground>();
    root->HitTest = false;
    auto tile = std::make_shared<TvgBitmap>(32, 32);
    auto* back = Place<TvgRectangle>(root, 0, 0, 695, 534, vaClient, false);
    back->Fill = TvgBrush::Tiled(tile);
    back->XRadius = back->YRadius = 9;
    auto* inner = Place<TvgRectangle>(back, 0, 0, 10, 10, vaClient, false);
    inner->SetPadding({37, 30, 38, 38});
    inner->XRadius = inner->YRadius = 4;
    auto* left = Place<TvgLayout>(inner, 0, 0, 161, 10, vaLeft, false);
    auto* list = Place<TvgLayout>(left, 0, 0, 161, 280, vaTop, false);
    list->SetPadding({0, 50, 0, 0});
    for (int i = 0; i < 8; ++i) {
      auto* row = Place<TvgRectangle>(list, 0, i * 35.0f, 161, 35, vaTop, false);
      auto* button = Place<TvgBitmapStateButton>(row, 0, 0, 161, 27);
      button->SetResource("MyButton");
      button->SetText("Left Click");
      button->Bitmap.SetSize(161, 27);
      button->BitmapHot.SetSize(161, 27);
      button->BitmapDown.SetSize(161, 27);
      Rows.push_back(button);
      auto* divider = Place<TvgImage>(row, 0, 30, 161, 3, vaNone, false);
      divider->Bitmap.SetSize(161, 3);
    }
    auto* mouse = Place<TvgImage>(left, 0, 0, 161, 130, vaBottom, false);
    mouse->SetPadding({0, 0, 0, 20});
    mouse->Bitmap.SetSize(161, 130);
    Place<TvgImage>(inner, 161, 0, 5, 10, vaLeft, false)->Bitmap.SetSize(5, 400);
    auto* right = Place<TvgLayout>(inner, 0, 0, 10, 10, vaClient, false);
    auto* top = Place<TvgLayout>(right, 0, 0, 10, 28, vaTop, false);
    Place<TvgBitmapStateButton>(top, 400, 0, 36, 23, vaRight)->SetPadding({0, 0, 5, 5});
    Place<TvgBitmapStateButton>(top, 300, 0, 31, 23, vaRight)->SetPadding({0, 0, 0, 5});
    auto* language = Place<TvgPopupBox>(top, 200, 0, 90, 18, vaRight);
    language->SetPadding({0, 5, 30, 5});
    language->SetItems({"English", "Chinese (Simplified)", "Chinese (Traditional)"});
    language->SetItemIndex(0);
    auto* bottom = Place<TvgLayout>(right, 0, 0, 10, 39, vaBottom, false);
    Place<TvgBitmapStateButton>(bottom, 400, 0, 100, 39, vaRight)->SetText("Discard");
    Place<TvgBitmapStateButton>(bottom, 300, 0, 100, 39, vaRight)->SetText("Apply");
    Place<TvgBitmapStateButton>(bottom, 200, 0, 133, 39, vaRight)->SetText("Restore Defaults");
    auto* client = Place<TvgLayout>(right, 0, 0, 10, 10, vaClient, false);
    auto* keys = Place<TvgGroupBox>(client, 0, 0, 449, 180, vaTop);
    keys->SetText("Key Assignment");
    Place<TvgBitmapStateButton>(keys, 48, 25, 176, 28)->SetText("Button Setting");
    Place<TvgBitmapStateButton>(keys, 275, 25, 95, 28)->SetText("Default");
    Place<TvgLabel>(keys, 48, 57, 94, 24)->SetText("Default setting:");
    Place<TvgLabel>(keys, 48, 84, 83, 27)->SetText("New Setting:");
    Place<TvgLabel>(keys, 149, 56, 221, 26)->SetText("Left Click");
    Place<TvgLabel>(keys, 149, 85, 221, 26)->SetText("Left Click");
    auto* advanced = Place<TvgGroupBox>(client, 0, 0, 449, 204, vaClient);
    advanced->SetText("Advanced Setting");
    advanced->SetPadding({0, 10, 5, 0});
    for (int i = 0; i < 3; ++i) {
      Place<TvgLabel>(advanced, 64.0f + i * 120, 20, 120, 15)->SetText("Tracking");
      Place<TvgImage>(advanced, 71.0f + i * 120, 40, 106, 36, vaNone, false)->Bitmap.SetSize(106, 36);
    }
    auto* strip = Place<TvgRectangle>(advanced, 29, 120, 371, 72);
    strip->ClipChildren = true;
    for (int i = 0; i < 17; ++i) Place<TvgImage>(strip, 32.0f + i * 40, 10, 36, 50)->Bitmap.SetSize(36, 50);
    Place<TvgLabel>(root, -1, 30, 695, 15, vaNone, false);
    Scene.Layout();
  }
};

void BM_SceneLayout(benchmark::State& state) {
  ConfiguratorScene s;
  for (auto _ : state) {
    s.Scene.NeedLayout();
    s.Scene.Layout();
  }
}
BENCHMARK(BM_SceneLayout);

void BM_SceneHitTest(benchmark::State& state) {
  ConfiguratorScene s;
  int hits = 0;
  for (auto _ : state) {
    // One sweep of the window: 8 x 8 points.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) hits += s.Scene.ObjectAtPoint({10.0f + x * 85, 10.0f + y * 65}) != nullptr;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_SceneHitTest);

void BM_SceneFullPaint(benchmark::State& state) {
  ConfiguratorScene s;
  TCountingCanvas canvas;
  for (auto _ : state) {
    canvas.Ops = 0;
    s.Scene.InvalidateAll();
    s.Scene.Paint(canvas);
  }
  state.counters["ops"] = static_cast<double>(canvas.Ops);
}
BENCHMARK(BM_SceneFullPaint);

// The pointer moves from one button row to the next: what the move invalidates and repaints.
void BM_SceneHoverChange(benchmark::State& state) {
  ConfiguratorScene s;
  TCountingCanvas canvas;
  TvgPoint a = s.Rows[0]->AbsoluteRect().Center(), b = s.Rows[1]->AbsoluteRect().Center();
  bool flip = false;
  double area = 0;
  size_t ops = 0;
  for (auto _ : state) {
    TvgPoint p = flip ? a : b;
    flip = !flip;
    s.Scene.MouseMove(0, p.X, p.Y);
    area = s.Scene.InvalidArea();
    canvas.Ops = 0;
    s.Scene.Paint(canvas);
    ops = canvas.Ops;
  }
  state.counters["invalid_share"] = area / (695.0 * 534.0);
  state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_SceneHoverChange);

}  // namespace
