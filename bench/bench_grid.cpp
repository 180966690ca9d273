// The translation editor's controls at the sizes it uses them: three language tabs, each a
// grid of 300 rows (the collected texts plus the spare rows), and a language list of 500.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeSceneHost.h"
#include "BenchScene.h"
#include "platform/vg/vgComboBox.h"
#include "platform/vg/vgGrid.h"
#include "platform/vg/vgPopup.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTabControl.h"

using namespace vg;
using bench::TCountingCanvas;

namespace {

// The editor's window: a tab control with a page of one grid per language.
struct TEditorScene {
  TvgScene Scene;
  fakes::TFakeSceneHost Host{&Scene};
  TvgTabControl* Tabs = nullptr;
  std::vector<TvgStringGrid*> Grids;

  explicit TEditorScene(int ALanguages, int ARows = 300) {
    auto* root = Scene.CreateRoot<TvgBackground>();
    Scene.SetSize(930, 508);
    Tabs = root->Add<TvgTabControl>();
    Tabs->SetBounds(0, 35, 930, 433);
    for (int l = 0; l < ALanguages; ++l) {
      TvgTabItem* item = Tabs->AddTab("Language " + std::to_string(l), 150);
      auto* layout = item->Add<TvgLayout>();
      layout->SetBounds(0, 20, 876, 411);
      auto* grid = layout->Add<TvgStringGrid>();
      grid->SetAlign(vaClient);
      grid->AddColumn("", 380, true);
      grid->AddColumn("", 440);
      grid->SetRowCount(ARows);
      for (int r = 0; r < ARows - 100; ++r) {
        grid->SetCells(0, r, "Original text number " + std::to_string(r));
        grid->SetCells(1, r, "翻译后的文本 " + std::to_string(r));
      }
      Grids.push_back(grid);
    }
    Scene.Layout();
  }
};

void BM_GridBuildAndPaintThree(benchmark::State& state) {
  TCountingCanvas canvas;
  for (auto _ : state) {
    TEditorScene s(3);
    canvas.Ops = canvas.Texts = 0;
    s.Scene.InvalidateAll();
    s.Scene.Paint(canvas);
  }
  state.counters["ops"] = static_cast<double>(canvas.Ops);
  state.counters["texts"] = static_cast<double>(canvas.Texts);
}
BENCHMARK(BM_GridBuildAndPaintThree)->Unit(benchmark::kMicrosecond);

void BM_GridFullPaint(benchmark::State& state) {
  TEditorScene s(static_cast<int>(state.range(0)));
  TCountingCanvas canvas;
  for (auto _ : state) {
    canvas.Ops = canvas.Texts = 0;
    s.Scene.InvalidateAll();
    s.Scene.Paint(canvas);
  }
  state.counters["ops"] = static_cast<double>(canvas.Ops);
  state.counters["texts"] = static_cast<double>(canvas.Texts);
}
BENCHMARK(BM_GridFullPaint)->Arg(3)->Arg(11)->Unit(benchmark::kMicrosecond);

// One notch of the wheel over the shown grid, and the repaint it asks for.
void BM_GridScrollStep(benchmark::State& state) {
  TEditorScene s(3);
  TCountingCanvas canvas;
  s.Scene.Paint(canvas);
  bool down = true;
  double area = 0;
  for (auto _ : state) {
    // Back and forth in the middle of the rows, so every step really scrolls.
    s.Scene.MouseWheel(0, down ? -120 : 120, 400, 200);
    down = !down;
    area = s.Scene.InvalidArea();
    canvas.Ops = canvas.Texts = 0;
    s.Scene.Paint(canvas);
  }
  state.counters["invalid_share"] = area / (930.0 * 508.0);
  state.counters["texts"] = static_cast<double>(canvas.Texts);
}
BENCHMARK(BM_GridScrollStep)->Unit(benchmark::kMicrosecond);

// Dropping the language list down and drawing it, 500 names long.
void BM_ComboDropDown500(benchmark::State& state) {
  TvgScene scene;
  fakes::TFakeSceneHost host{&scene};
  auto* root = scene.CreateRoot<TvgBackground>();
  scene.SetSize(930, 508);
  auto* combo = root->Add<TvgStringComboBox>();
  combo->SetBounds(77, 7, 195, 22);
  combo->DropDownCount = 20;
  std::vector<std::string> items;
  for (int i = 0; i < 500; ++i) items.push_back("Language name " + std::to_string(i));
  combo->SetItems(items);
  combo->SetItemIndex(250);
  scene.Layout();
  TCountingCanvas canvas;
  for (auto _ : state) {
    combo->DropDown();
    canvas.Texts = 0;
    combo->Popup()->PopupScene()->Paint(canvas);
    combo->CloseUp();
  }
  state.counters["texts"] = static_cast<double>(canvas.Texts);
}
BENCHMARK(BM_ComboDropDown500)->Unit(benchmark::kMicrosecond);

}  // namespace
