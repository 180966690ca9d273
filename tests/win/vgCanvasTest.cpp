#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "fakes/HeadlessConfigurator.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"

using namespace vg;

namespace {

uint32_t Alpha(uint32_t P) { return P >> 24; }
uint32_t Red(uint32_t P) { return (P >> 16) & 0xFF; }
uint32_t Blue(uint32_t P) { return P & 0xFF; }

// Pixels in a box that are darker than mid grey (drawn text on a light fill).
int DarkPixels(TvgGdiPlusCanvas& C, const TvgRect& R) {
  int n = 0;
  for (int y = int(R.Top); y < int(R.Bottom); ++y)
    for (int x = int(R.Left); x < int(R.Right); ++x) {
      uint32_t p = C.Pixel(x, y);
      if (Alpha(p) > 0 && Red(p) < 128) ++n;
    }
  return n;
}

// The configurator's frame in small: a transparent scene with a rounded, gradient-filled
// rectangle and a text on a light panel.
struct FrameScene {
  TvgScene Scene;
  TvgBackground* Root = Scene.CreateRoot<TvgBackground>();
  TvgRectangle* Frame = Root->Add<TvgRectangle>();
  TvgRectangle* Panel = Frame->Add<TvgRectangle>();
  TvgLabel* Label = Panel->Add<TvgLabel>();

  explicit FrameScene(const std::string& AText, const std::string& AFamily = "Tahoma") {
    Scene.Transparency = true;
    Scene.SetSize(120, 90);
    Frame->SetAlign(vaClient);
    Frame->XRadius = Frame->YRadius = 9;
    Frame->Stroke = TvgBrush::None();
    Frame->Fill = TvgBrush::LinearGradient(0xFFFF0000, 0xFF0000FF);
    Panel->SetBounds(20, 30, 80, 30);
    Panel->Fill = TvgBrush::Solid(0xFFFFFFFF);
    Panel->Stroke = TvgBrush::None();
    Label->SetAlign(vaClient);
    Label->SetTextAlign(vgTextAlignCenter);
    Label->SetFont({AFamily, 16, vgFontBold});
    Label->SetFontFill(TvgBrush::Solid(vgColorBlack));
    Label->SetText(AText);
  }
};

TEST(VgCanvasTest, RendersTheFrameWithTransparentCornersGradientAndText) {
  FrameScene f("Apply");
  TvgGdiPlusCanvas canvas(120, 90);
  ASSERT_TRUE(canvas.IsValid());
  f.Scene.InvalidateAll();
  f.Scene.Paint(canvas);

  EXPECT_EQ(canvas.Pixel(0, 0), 0u) << "the rounded corner shows the desktop";
  EXPECT_EQ(Alpha(canvas.Pixel(119, 89)), 0u);
  EXPECT_EQ(Alpha(canvas.Pixel(9, 9)), 255u);
  uint32_t top = canvas.Pixel(60, 3), bottom = canvas.Pixel(60, 86);
  EXPECT_GT(Red(top), 200u) << std::hex << top;
  EXPECT_LT(Blue(top), 40u) << std::hex << top;
  EXPECT_GT(Blue(bottom), 200u) << std::hex << bottom;
  EXPECT_LT(Red(bottom), 40u) << std::hex << bottom;
  EXPECT_GT(DarkPixels(canvas, TvgRect::FromSize(20, 30, 80, 30)), 20) << "the text was drawn";

  // A hover-sized repaint touches only its box: paint a blank panel over a copy and compare.
  f.Label->SetText("");
  f.Scene.Paint(canvas);
  EXPECT_EQ(DarkPixels(canvas, TvgRect::FromSize(20, 30, 80, 30)), 0);
  EXPECT_EQ(canvas.Pixel(0, 0), 0u);
}

TEST(VgCanvasTest, FallsBackToAnInstalledFontAndDrawsChineseText) {
  TvgGdiPlusCanvas canvas(8, 8);
  std::string fallback = canvas.ResolvedFamily("No Such Font At All");
  EXPECT_FALSE(fallback.empty());
  EXPECT_NE(fallback, "No Such Font At All");

  FrameScene f("\xE5\xBA\x94\xE7\x94\xA8", "\xE9\xBB\x91\xE4\xBD\x93");  // "应用" in 黑体
  TvgGdiPlusCanvas big(120, 90);
  f.Scene.InvalidateAll();
  f.Scene.Paint(big);
  EXPECT_GT(DarkPixels(big, TvgRect::FromSize(20, 30, 80, 30)), 20) << big.ResolvedFamily("\xE9\xBB\x91\xE4\xBD\x93");
}

TEST(VgCanvasTest, TilesBitmapBrushesFromTheBoxCorner) {
  auto tile = std::make_shared<TvgBitmap>(2, 2);
  tile->SetPixel(0, 0, 0xFFFF0000);
  tile->SetPixel(1, 0, 0xFF0000FF);
  tile->SetPixel(0, 1, 0xFF0000FF);
  tile->SetPixel(1, 1, 0xFFFF0000);
  TvgGdiPlusCanvas canvas(20, 20);
  canvas.FillRect(TvgRect::FromSize(5, 5, 10, 10), 0, 0, TvgBrush::Tiled(tile), 1);
  EXPECT_EQ(canvas.Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(canvas.Pixel(6, 5), 0xFF0000FFu);
  EXPECT_EQ(canvas.Pixel(8, 6), 0xFFFF0000u);
  EXPECT_EQ(canvas.Pixel(7, 6), 0xFF0000FFu);
  EXPECT_EQ(canvas.Pixel(4, 5), 0u);
  EXPECT_EQ(canvas.Pixel(15, 5), 0u);

  TvgBitmap missing;
  EXPECT_FALSE(missing.LoadFromFile("C:\\no\\such\\picture.png"));
}

// A repaint limited to what changed must leave the same picture as painting everything again:
// the canvas fills, strokes and clears only the clipped part of large boxes.
TEST(VgCanvasTest, PartialRepaintsOfTheConfiguratorMatchAFullPaint) {
  fakes::THeadlessConfigurator app;
  TvgScene& scene = app.Scene();
  TvgGdiPlusCanvas updated(695, 534), fresh(695, 534);
  ASSERT_TRUE(updated.IsValid() && fresh.IsValid());
  scene.InvalidateAll();
  scene.Paint(updated);
  // Hover over two rows and a title-bar button, then leave: each step repaints a spot.
  scene.MouseMove(0, app.Row(0).X, app.Row(0).Y);
  scene.Paint(updated);
  scene.MouseMove(0, app.Row(1).X, app.Row(1).Y);
  scene.Paint(updated);
  const TvgPoint close = app.Form->BSBTNClose->AbsoluteRect().Center();
  scene.MouseMove(0, close.X, close.Y);
  scene.Paint(updated);
  scene.MouseLeave();
  scene.Paint(updated);
  scene.InvalidateAll();
  scene.Paint(fresh);
  int differing = 0;
  for (int y = 0; y < 534; ++y)
    for (int x = 0; x < 695; ++x) differing += updated.Pixel(x, y) != fresh.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST(VgCanvasTest, SceneWindowIsALayeredWindowFoundByItsClassName) {
  FrameScene f("OK");
  TvgWindowOptions options;
  options.ClassName = "TvgCanvasTestWindow";
  options.Width = 120;
  options.Height = 90;
  options.X = 50;
  options.Y = 60;
  TvgSceneWindow window(f.Scene, options);
  ASSERT_NE(window.Handle(), nullptr);
  EXPECT_EQ(FindWindowW(L"TvgCanvasTestWindow", nullptr), window.Handle());
  EXPECT_TRUE(GetWindowLongW(window.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  window.Show();
  EXPECT_EQ(window.Canvas().Pixel(0, 0), 0u);
  EXPECT_EQ(Alpha(window.Canvas().Pixel(60, 45)), 255u);
  TvgPoint screen = window.ClientToScreen({10, 20});
  EXPECT_EQ(screen.X, 60);
  EXPECT_EQ(screen.Y, 80);

  // Changes reach the window through its own message queue, painted once.
  f.Label->SetText("Apply");
  MSG msg;
  int paints = 0;
  while (PeekMessageW(&msg, window.Handle(), 0, 0, PM_REMOVE)) {
    if (msg.message == WM_APP + 0x7C1) ++paints;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(f.Scene.InvalidRects().empty());
}

TEST(VgCanvasTest, AttachesToAWindowMadeElsewhereAndPassesTheRestOn) {
  static int closes = 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  };
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TvgCanvasTestForm";
  RegisterClassW(&wc);
  HWND form = CreateWindowExW(0, L"TvgCanvasTestForm", L"", WS_POPUP, 0, 0, 120, 90, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(form, nullptr);
  {
    FrameScene f("OK");
    auto* button = f.Panel->Add<TvgButton>();
    button->SetAlign(vaClient);
    int clicks = 0;
    button->OnClick = [&](TvgObject*) { ++clicks; };
    TvgSceneWindow window(f.Scene, form);
    EXPECT_EQ(f.Scene.Width(), 120);
    EXPECT_TRUE(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_LAYERED);
    SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
    SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    EXPECT_EQ(clicks, 1);
    SendMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1) << "the form's own procedure still closes it";
  }
  EXPECT_TRUE(IsWindow(form)) << "the form's window outlives the scene";
  SendMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 2);
  DestroyWindow(form);
}

}  // namespace
