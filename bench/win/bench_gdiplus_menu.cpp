// The function menu on the GDI+ canvas its windows show: opening it (rows filled, sized, laid
// out and painted) and the pointer moving onto a row that opens a sub-menu. One 60 Hz frame is
// the budget for an open.
#include <cstdio>

#include "GdiPlusBench.h"
#include "components/kxMenuEx.h"
#include "configurator/MouseSettingMain.h"
#include "configurator/MouseSettingMenuSkin.h"
#include "fakes/FakeSceneHost.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"

using namespace vg;

namespace {

using bench::TGdiPlusMeasureHost;

struct TMenuStand {
  TvgGdiPlusCanvas Measure{16, 16};
  TvgResources Styles;
  TvgScene Scene;
  TGdiPlusMeasureHost Host{&Scene, Measure};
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

// Each open paints on a new canvas of the popup's size, as a new popup window does.
void BM_GdiPlusMenuOpen(benchmark::State& state) {
  TMenuStand s;
  for (auto _ : state) {
    s.Menu.CloseMenu();
    s.Menu.ShowMainMenu(s.Target, vgPlacementMouse);
    TvgGdiPlusCanvas canvas(static_cast<int>(s.Top().Width()), static_cast<int>(s.Top().Height()));
    s.Top().Paint(canvas);
    benchmark::DoNotOptimize(canvas.Pixel(10, 10));
  }
}
BENCHMARK(BM_GdiPlusMenuOpen);

void BM_GdiPlusMenuHoverOpensSubMenu(benchmark::State& state) {
  TMenuStand s;
  s.Menu.ShowMainMenu(s.Target, vgPlacementMouse);
  TvgGdiPlusCanvas top(static_cast<int>(s.Top().Width()), static_cast<int>(s.Top().Height()));
  s.Top().Paint(top);
  kovra::TkxMenuItemsEx& items = s.Menu.Items();
  kovra::TkxMenuItemsEx& basic = items.Items(7)->SubItems();
  const TvgPoint onBasic = items.Row(7)->AbsoluteRect().Center();
  const TvgPoint onClick = items.Row(0)->AbsoluteRect().Center();
  bool flip = false;
  for (auto _ : state) {
    const TvgPoint p = flip ? onClick : onBasic;
    flip = !flip;
    s.Top().MouseMove(0, p.X, p.Y);
    s.Top().Paint(top);
    if (basic.IsOpen()) {
      TvgScene& sub = *basic.Popup()->PopupScene();
      TvgGdiPlusCanvas canvas(static_cast<int>(sub.Width()), static_cast<int>(sub.Height()));
      sub.Paint(canvas);
    }
  }
}
BENCHMARK(BM_GdiPlusMenuHoverOpensSubMenu);

}  // namespace

int main() { return bench::RunGdiPlusBenchmarks(); }
