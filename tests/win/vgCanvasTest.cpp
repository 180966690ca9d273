#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <memory>

#include "fakes/HeadlessConfigurator.h"
#include "fakes/PixelChannels.h"
#include "platform/vg/vgControls.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "platform/vg/win32/vgSceneWindow.h"

using namespace vg;

namespace {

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

// A face without Chinese glyphs draws every Chinese character as the same empty box when it is
// bold (GDI+ links no other font then): two different characters must come out different.
TEST(VgCanvasTest, BoldChineseTextInALatinFaceDrawsItsCharacters) {
  for (TvgFontStyle style : {vgFontBold, vgFontRegular}) {
    TvgGdiPlusCanvas canvas(64, 32);
    canvas.FillRect(TvgRect::FromSize(0, 0, 64, 32), 0, 0, TvgBrush::Solid(0xFFFFFFFF), 1);
    TvgFont font;
    font.Family = "Tahoma";
    font.Size = 16;
    font.Style = style;
    const char* texts[] = {"\xE7\xB2\x98", "\xE8\xB4\xB4"};  // "粘", "贴"
    for (int i = 0; i < 2; ++i)
      canvas.FillText(TvgRect::FromSize(i * 32.0f, 0, 32, 32), texts[i], font, TvgBrush::Solid(0xFF000000),
                      vgTextAlignCenter, vgTextAlignCenter, false, 1);
    int ink[2] = {0, 0}, differing = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool a = Red(canvas.Pixel(x, y)) < 128, b = Red(canvas.Pixel(x + 32, y)) < 128;
        ink[0] += a;
        ink[1] += b;
        differing += a != b;
      }
    EXPECT_GT(ink[0], 20) << "style " << style;
    EXPECT_GT(ink[1], 20) << "style " << style;
    EXPECT_GT(differing, 20) << "style " << style << ": both characters drew the same shape";
  }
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

// The canvas fills and outlines boxes in its own memory; GDI+ is the reference. Away from
// edges the two must agree to rounding (±2). On an edge they need not: the smoothing differs
// (Wine's GDI+ does none, and sets its strokes half a pixel down and right), so an edge pixel
// only has to lie between the values GDI+ gives the pixels around it: a blend of inside and
// outside. Translucent tiles are left out: Wine's GDI+ paints nothing with them.
TEST(VgCanvasTest, FillsAndOutlinesInMemoryMatchGdiPlus) {
  enum TKind { kOpaque, kTranslucent, kGradient, kTile };
  struct TCase {
    const char* Name;
    TKind Kind;
    TvgRect Box;
    float Radius;
    float Thickness;  // 0: a fill
    float Opacity;
    TvgRect Clip;  // empty: none
  };
  const TvgRect none{};
  const TCase cases[] = {
      {"square, whole pixels", kOpaque, {6, 6, 42, 40}, 0, 0, 1, none},
      {"square, fractional, translucent", kTranslucent, {5.3f, 6.7f, 41.6f, 39.2f}, 0, 0, 1, none},
      {"rounded", kOpaque, {6, 6, 42, 40}, 8, 0, 1, none},
      {"rounded gradient, fractional", kGradient, {5.4f, 6.6f, 41.3f, 40.8f}, 6, 0, 1, none},
      {"square gradient at 60%", kGradient, {4, 5, 44, 43}, 0, 0, 0.6f, none},
      {"square tile", kTile, {6, 7, 42, 40}, 0, 0, 1, none},
      {"rounded tile", kTile, {5, 6, 43, 41}, 7, 0, 1, none},
      {"elliptic corners", kOpaque, {4, 8, 44, 38}, 12, 0, 1, none},
      {"rounded, clipped across a corner", kGradient, {6, 6, 42, 40}, 9, 0, 1, {20, 10, 44, 30}},
      {"square tile, clipped", kTile, {6, 6, 42, 40}, 0, 0, 1, {10, 10, 30, 30}},
      {"outline 1, square, on pixel centres", kOpaque, {6.5f, 6.5f, 41.5f, 39.5f}, 0, 1, 1, none},
      {"outline 2, square, tile", kTile, {7, 7, 41, 40}, 0, 2, 1, none},
      {"outline 1, rounded, fractional, translucent", kTranslucent, {6.3f, 5.8f, 40.2f, 41.1f}, 5, 1, 1, none},
      {"outline 2, rounded gradient", kGradient, {7, 7, 41, 40}, 6, 2, 1, none},
      {"outline 2, rounded at 50%", kOpaque, {7, 7, 41, 40}, 6, 2, 0.5f, none},
      {"outline 1, rounded, clipped to a corner", kOpaque, {6.5f, 6.5f, 41.5f, 39.5f}, 6, 1, 1, {0, 0, 20, 20}},
      {"outline 2, square, clipped to a side", kGradient, {7, 7, 41, 40}, 0, 2, 1, {30, 0, 48, 48}},
  };
  auto tile = std::make_shared<TvgBitmap>(3, 2);
  const uint32_t tilePixels[] = {0xFFFF0000, 0xFF00FF00, 0x80400000, 0xFF0000FF, 0x00000000, 0xC0C0C0C0};
  for (int i = 0; i < 6; ++i) tile->SetPixel(i % 3, i / 3, tilePixels[i]);
  auto brushOf = [&](TKind AKind) {
    switch (AKind) {
      case kOpaque: return TvgBrush::Solid(0xFFE0A020);
      case kTranslucent: return TvgBrush::Solid(0x9020C040);
      case kGradient: {
        TvgBrush b = TvgBrush::LinearGradient(0xFFFF0000, 0xFF0000FF, {0.1f, 0}, {0.9f, 1});
        b.Gradient.insert(b.Gradient.begin() + 1, TvgGradientPoint{0x6000FF00, 0.4f});
        return b;
      }
      case kTile: break;
    }
    return TvgBrush::Tiled(tile);
  };
  auto channel = [](uint32_t P, int AShift) { return static_cast<int>((P >> AShift) & 0xFF); };

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TvgGdiPlusCanvas mine(48, 48), gdiplus(48, 48);
    ASSERT_TRUE(mine.IsValid() && gdiplus.IsValid());
    // Half the surface transparent, half translucent blue, so blending shows on both.
    for (TvgGdiPlusCanvas* canvas : {&mine, &gdiplus}) canvas->FillRect({24, 0, 48, 48}, 0, 0, TvgBrush::Solid(0x802060A0), 1);
    gdiplus.SetGdiPlusOnly(true);
    const TvgBrush brush = brushOf(c.Kind);
    for (TvgGdiPlusCanvas* canvas : {&mine, &gdiplus}) {
      if (!c.Clip.IsEmpty()) canvas->PushClip(c.Clip);
      if (c.Thickness > 0)
        canvas->DrawRect(c.Box, c.Radius, c.Radius, brush, c.Thickness, c.Opacity);
      else
        canvas->FillRect(c.Box, c.Radius, c.Radius, brush, c.Opacity);
      if (!c.Clip.IsEmpty()) canvas->PopClip();
    }

    // How far around a pixel GDI+'s values bound it: 0 away from the edges; 1 within a pixel
    // of a side; in a rounded corner's box more, as Wine's GDI+ flattens a quarter arc nearly
    // to its chord, up to 0.29 of the radius inside the true arc. There a gradient also moves
    // on over that distance, by less than 8 levels in these cases. Onto the translucent half,
    // Wine's GDI+ blends through straight colours and truncates: 3 levels there.
    struct TEdge {
      TvgRect Box;
      float Radius;
    };
    std::vector<TEdge> edges;
    if (c.Thickness > 0) {
      const float half = c.Thickness / 2;
      edges.push_back({c.Box.Inflate(half), c.Radius > 0 ? c.Radius + half : 0});
      edges.push_back({c.Box.Inflate(-half), std::max(c.Radius - half, 0.0f)});
    } else {
      edges.push_back({c.Box, c.Radius});
    }
    auto reachOf = [&](int X, int Y) {
      const float x = X + 0.5f, y = Y + 0.5f;
      int reach = 0;
      for (const TEdge& e : edges) {
        const TvgRect& b = e.Box;
        if (!b.Inflate(1).Contains({x, y})) continue;
        const float r = std::min({e.Radius, b.Width() / 2, b.Height() / 2});
        if (r > 0 && (x < b.Left + r + 1 || x > b.Right - r - 1) && (y < b.Top + r + 1 || y > b.Bottom - r - 1))
          reach = std::max(reach, static_cast<int>(std::ceil(0.3f * r)) + 1);
        else if (std::fabs(x - b.Left) < 1 || std::fabs(x - b.Right) < 1 || std::fabs(y - b.Top) < 1 ||
                 std::fabs(y - b.Bottom) < 1)
          reach = std::max(reach, 1);
      }
      return reach;
    };

    int failures = 0, smoothed = 0;
    for (int y = 0; y < 48 && failures < 5; ++y)
      for (int x = 0; x < 48 && failures < 5; ++x) {
        const uint32_t got = mine.Pixel(x, y), want = gdiplus.Pixel(x, y);
        smoothed += (got >> 24) != 0 && (got >> 24) != 255 && x < 24;
        const int reach = reachOf(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
          int low = channel(want, shift), high = low;
          for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
              if (x + dx < 0 || y + dy < 0 || x + dx >= 48 || y + dy >= 48) continue;
              const int v = channel(gdiplus.Pixel(x + dx, y + dy), shift);
              low = std::min(low, v);
              high = std::max(high, v);
            }
          const int v = channel(got, shift), slack = reach > 1 ? 8 : x >= 24 ? 3 : 2;
          if (v < low - slack || v > high + slack) {
            ADD_FAILURE() << "pixel " << x << "," << y << " (reach " << reach << "): " << std::hex << got
                          << " vs GDI+ " << want;
            ++failures;
            break;
          }
        }
      }
    if (c.Kind == kOpaque && c.Radius > 0 && c.Opacity == 1 && c.Clip.IsEmpty()) {
      EXPECT_GT(smoothed, 0) << "rounded corners are anti-aliased";
    }
  }
}

// The corners GDI+ is checked against only loosely above are true quarter ellipses: the
// coverage in a corner's box adds up to its area, to within a pixel's share of its edge.
TEST(VgCanvasTest, RoundedCornersCoverTheAreaOfTheirEllipse) {
  const double pi = 3.14159265358979;
  struct TCase {
    TvgRect Box;
    float RX, RY, Thickness;
  };
  const TCase cases[] = {{{6, 6, 42, 40}, 8, 8, 0}, {{4.3f, 5.6f, 43.2f, 41.7f}, 11.7f, 7.4f, 0}, {{8, 8, 40, 40}, 9, 9, 2}};
  for (const TCase& c : cases) {
    TvgGdiPlusCanvas canvas(48, 48);
    const TvgBrush white = TvgBrush::Solid(vgColorWhite);
    if (c.Thickness > 0)
      canvas.DrawRect(c.Box, c.RX, c.RY, white, c.Thickness, 1);
    else
      canvas.FillRect(c.Box, c.RX, c.RY, white, 1);
    // The top left corner's box and the area inside it that the shape covers.
    double expected = 0;
    TvgRect corner;
    const double quarter = 1 - pi / 4;
    if (c.Thickness > 0) {
      const float h = c.Thickness / 2, ox = c.RX + h, oy = c.RY + h, ix = c.RX - h, iy = c.RY - h;
      corner = TvgRect::FromSize(c.Box.Left - h, c.Box.Top - h, ox, oy);
      expected = ox * oy * (1 - quarter) - (ix * iy * pi / 4);
    } else {
      corner = TvgRect::FromSize(c.Box.Left, c.Box.Top, c.RX, c.RY);
      expected = c.RX * c.RY * (1 - quarter);
    }
    // The corner boxes end on whole pixels, so every pixel counted lies in the box or
    // outside the shape.
    double painted = 0;
    for (int y = static_cast<int>(std::floor(corner.Top)); y < std::lround(corner.Bottom); ++y)
      for (int x = static_cast<int>(std::floor(corner.Left)); x < std::lround(corner.Right); ++x)
        painted += (canvas.Pixel(x, y) >> 24) / 255.0;
    EXPECT_NEAR(painted, expected, 0.5) << c.RX << "x" << c.RY << " thickness " << c.Thickness;
  }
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

// A text measured and then drawn in a box of exactly the measured size comes out as it does in
// a box with room to spare: neither wrapped differently nor clipped.
TEST(VgCanvasTest, AMeasuredTextFitsABoxOfItsMeasuredSize) {
  struct TCase {
    const char* Text;
    TvgFont Font;
    float MaxWidth;  // 0: one line
    TvgPoint At;
  };
  const TCase cases[] = {
      {"Apply", {"Tahoma", 11, vgFontRegular}, 0, {10, 10}},
      {"Key Assignment", {"Tahoma", 13, vgFontBold}, 0, {10.5f, 9.25f}},
      {"The monitor is not running. Start it now so that the new settings take effect?",
       {"Tahoma", 11, vgFontRegular}, 150, {10, 10}},
      {"Wrapped words and a bold face, drawn at a fractional place", {"Tahoma", 12, vgFontBold}, 120, {7.3f, 11.6f}},
      {"\xE5\xBA\x94\xE7\x94\xA8 \xE6\x8C\x89\xE9\x94\xAE\xE8\xAE\xBE\xE7\xBD\xAE", {"Tahoma", 12, vgFontRegular}, 0,
       {10, 10}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TvgGdiPlusCanvas exact(240, 160), roomy(240, 160);
    const TvgSize size = exact.MeasureText(c.Text, c.Font, c.MaxWidth, c.MaxWidth > 0);
    ASSERT_GT(size.Width, 0);
    if (c.MaxWidth > 0) {
      EXPECT_LE(size.Width, c.MaxWidth);
      EXPECT_GT(size.Height, c.Font.Size * 1.5f) << "the case wraps";
    }
    const TvgBrush ink = TvgBrush::Solid(vgColorBlack);
    for (TvgGdiPlusCanvas* canvas : {&exact, &roomy}) canvas->FillRect({0, 0, 240, 160}, 0, 0, TvgBrush::Solid(vgColorWhite), 1);
    exact.FillText(TvgRect::FromSize(c.At.X, c.At.Y, size.Width, size.Height), c.Text, c.Font, ink, vgTextAlignNear,
                   vgTextAlignNear, c.MaxWidth > 0, 1);
    // As wide as the wrapping width allows (a wider box would wrap the words differently).
    const float roomyWidth = c.MaxWidth > 0 ? c.MaxWidth : 230 - c.At.X;
    roomy.FillText(TvgRect::FromSize(c.At.X, c.At.Y, roomyWidth, 150 - c.At.Y), c.Text, c.Font, ink,
                   vgTextAlignNear, vgTextAlignNear, c.MaxWidth > 0, 1);
    EXPECT_GT(DarkPixels(roomy, {0, 0, 240, 160}), 20);
    int differing = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x) differing += exact.Pixel(x, y) != roomy.Pixel(x, y);
    EXPECT_EQ(differing, 0) << "measured " << size.Width << " x " << size.Height;
  }
}

// Texts are laid out by GDI+ once and blended from then on, pictures at their own size copied:
// the result is what GDI+ draws, and follows every change of the text or the picture.
TEST(VgCanvasTest, KeptTextsAndPicturesMatchGdiPlusAndFollowChanges) {
  auto picture = std::make_shared<TvgBitmap>(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) picture->SetPixel(x, y, (x + y) % 3 ? 0xFFC02040 : 0x80004080);
  auto paint = [&](TvgGdiPlusCanvas& C, const std::string& AText) {
    C.FillRect({0, 0, 100, 70}, 0, 0, TvgBrush::Solid(0xFF303840), 1);
    C.FillText({4.5f, 3, 90, 20}, AText, {"Tahoma", 12, vgFontBold}, TvgBrush::Solid(0xFFE0F0A0), vgTextAlignCenter,
               vgTextAlignCenter, false, 0.9f);
    C.DrawBitmap(*picture, {0, 0, 9, 7}, {10.25f, 30, 50.25f, 62.5f}, 1);
    C.DrawBitmap(*picture, {0, 0, 9, 7}, {70, 30, 79, 37}, 0.5f);
  };
  auto compare = [](TvgGdiPlusCanvas& A, TvgGdiPlusCanvas& B, int ASlack) {
    int worst = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 100; ++x)
        for (int shift = 0; shift < 32; shift += 8)
          worst = std::max(worst, std::abs(static_cast<int>((A.Pixel(x, y) >> shift) & 0xFF) -
                                           static_cast<int>((B.Pixel(x, y) >> shift) & 0xFF)));
    EXPECT_LE(worst, ASlack);
  };
  TvgGdiPlusCanvas kept(100, 70), gdiplus(100, 70);
  gdiplus.SetGdiPlusOnly(true);
  paint(kept, "Apply");
  paint(kept, "Apply");
  paint(gdiplus, "Apply");
  // GDI+ blends through straight colours and rounds its own way: a level or two apart.
  compare(kept, gdiplus, 2);

  // A new text (a new language) and a changed picture are drawn afresh.
  picture->SetPixel(4, 3, 0xFF00FF00);
  paint(kept, "Cancel");
  paint(gdiplus, "Cancel");
  compare(kept, gdiplus, 2);
  EXPECT_GT((kept.Pixel(30, 46) >> 8) & 0xFF, 0x50u) << "the changed pixel shows, stretched";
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

int GCanvasTestCloses = 0;

// A named window procedure, not a lambda: the 32-bit build needs the system's calling convention.
LRESULT CALLBACK CountClosesProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLOSE) {
    ++GCanvasTestCloses;
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

TEST(VgCanvasTest, AttachesToAWindowMadeElsewhereAndPassesTheRestOn) {
  int& closes = GCanvasTestCloses;
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountClosesProc;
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
