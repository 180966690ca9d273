// The function menu: opening it (rows filled, sized, laid out and painted) and the pointer moving
// onto a row that opens a sub-menu, on a canvas that records what would be drawn.
#include <benchmark/benchmark.h>

#include "components/kxMenuEx.h"
#include "configurator/MouseSettingMain.h"
#include "configurator/MouseSettingMenuSkin.h"
#include "fakes/FakeSceneHost.h"
#include "platform/vg/vgCanvas.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgShapes.h"

using namespace vg;

namespace {

// Records the kind of every drawing call, without drawing: the cost left is the menu's and the
// scene's own.
class TRecordingCanvas : public TvgCanvas {
 public:
  std::vector<char> Ops;
  void PushClip(const TvgRect&) override {}
  void PopClip() override {}
  void ClearRect(const TvgRect&) override { Ops.push_back('c'); }
  void FillRect(const TvgRect&, float, float, const TvgBrush&, float) override { Ops.push_back('f'); }
  void DrawRect(const TvgRect&, float, float, const TvgBrush&, float, float) override { Ops.push_back('s'); }
  void FillPolygon(const std::vector<TvgPoint>&, const TvgBrush&, float) override { Ops.push_back('p'); }
  void DrawBitmap(const TvgBitmap&, const TvgRect&, const TvgRect&, float) override { Ops.push_back('b'); }
  TvgSize MeasureText(const std::string& AText, const TvgFont& AFont, float, bool) override {
    return {AFont.Size * 0.6f * static_cast<float>(AText.size()), AFont.Size * 1.25f};
  }
  void FillText(const TvgRect&, const std::string&, const TvgFont&, const TvgBrush&, TvgTextAlign, TvgTextAlign, bool,
                float) override {
    Ops.push_back('t');
  }
};

// The configurator's window, its "Button Setting" button and its 13-item function menu.
struct TMenuStand {
  TvgResources Styles;
  TvgScene Scene;
  fakes::TFakeSceneHost Host{&Scene};
  TvgButton* Target = nullptr;
  kovra::TkxMenuEx Menu;

  TMenuStand() {
    Scene.SetSize(695, 534);
    kovra::skin::BuildMenuStyles(Styles);
    Scene.SetStyle(&Styles);
    auto* root = Scene.CreateRoot<TvgBackground>();
    Target = root->Add<TvgButton>();
    Target->SetBounds(48, 25, 176, 28);
    kovra::FillFunctionMenu(Menu);
    Host.Cursor = {300, 260};
  }
  TvgScene& Top() { return *Menu.Items().Popup()->PopupScene(); }
};

void BM_MenuOpen(benchmark::State& state) {
  TMenuStand s;
  TRecordingCanvas canvas;
  for (auto _ : state) {
    s.Menu.CloseMenu();
    s.Menu.ShowMainMenu(s.Target, vgPlacementMouse);
    canvas.Ops.clear();
    s.Top().Paint(canvas);
  }
  state.counters["draw_calls"] = static_cast<double>(canvas.Ops.size());
}
BENCHMARK(BM_MenuOpen);

// One pointer move per iteration, alternately onto "Basic" (its sub-menu opens and paints) and
// back onto "Click" (it closes); both popups repaint what changed.
void BM_MenuHoverOpensSubMenu(benchmark::State& state) {
  TMenuStand s;
  TRecordingCanvas canvas;
  s.Menu.ShowMainMenu(s.Target, vgPlacementMouse);
  s.Top().Paint(canvas);
  kovra::TkxMenuItemsEx& top = s.Menu.Items();
  kovra::TkxMenuItemsEx& basic = top.Items(7)->SubItems();
  const TvgPoint onBasic = top.Row(7)->AbsoluteRect().Center();
  const TvgPoint onClick = top.Row(0)->AbsoluteRect().Center();
  bool flip = false;
  for (auto _ : state) {
    const TvgPoint p = flip ? onClick : onBasic;
    flip = !flip;
    s.Top().MouseMove(0, p.X, p.Y);
    s.Top().Paint(canvas);
    if (basic.IsOpen()) basic.Popup()->PopupScene()->Paint(canvas);
  }
}
BENCHMARK(BM_MenuHoverOpensSubMenu);

}  // namespace
