/*
 * Checks the software rasterizer against pixel values worked out by hand: the premultiplied blend,
 * smoothed and snapped box edges, rounded corners, outlines, gradients, tiles, even-odd polygons,
 * clipping and blits. Each test draws into a small TvgBitmap through TvgSurface::Of and reads the
 * pixels back. Untouched pixels read as 0. Covered turns alpha into pixel area, so coverage can be
 * compared with a shape's geometric area. Colours keep alpha in the top byte and premultiplied
 * colour channels below it, as the blend cases show.
 */
#include "platform/vg/vgRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "fakes/PixelChannels.h"

using namespace vg;

namespace {

// Sum of the alpha of a pixel box, in pixels' worth of full coverage.
double Covered(const TvgBitmap& B, int X0, int Y0, int X1, int Y1) {
  // A fully covered pixel adds 1 and a half-covered one (alpha 128) about 0.502, so the sum
  // approaches the covered area in pixels.
  double sum = 0;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) sum += Alpha(B.Pixel(x, y)) / 255.0;
  return sum;
}

// A clip far larger than any bitmap here, so calls given it are not cut by the clip.
const TvgRect kAll{0, 0, 1000, 1000};

TEST(VgRasterTest, BlendIsPremultipliedSourceOver) {
  struct TCase {
    const char* Name;
    uint32_t Dest, Source, Cover, Want;
  };
  // Per channel, each result is source times cover/255, plus the destination scaled by what the
  // source's alpha leaves. Half black over white gives 255·127/255 = 127 = 0x7F. Translucent onto
  // translucent gives alpha 128 + 128·127/255 ≈ 192 = 0xC0 and blue 128·127/255 ≈ 64 = 0x40. Red
  // 255 over red 255 would reach 494, and it stays at 255.
  const TCase cases[] = {
      {"opaque replaces", 0xFF102030, 0xFFA0B0C0, 255, 0xFFA0B0C0},
      {"transparent leaves", 0xFF102030, 0x00000000, 255, 0xFF102030},
      {"half black over white", 0xFFFFFFFF, 0x80000000, 255, 0xFF7F7F7F},
      {"half coverage of red onto nothing", 0x00000000, 0xFFFF0000, 128, 0x80800000},
      {"translucent onto translucent", 0x80000080, 0x80800000, 255, 0xC0800040},
      {"no coverage leaves", 0xFF102030, 0xFFFFFFFF, 0, 0xFF102030},
      // A picture's colour above its alpha saturates instead of carrying into alpha.
      {"colour above alpha saturates", 0xFFFF0000, 0x10FF0000, 255, 0xFFFF0000},
  };
  for (const TCase& c : cases) {
    uint32_t d = c.Dest;
    BlendPixel(d, c.Source, c.Cover);
    EXPECT_EQ(d, c.Want) << c.Name << ": " << std::hex << d;
  }
  // Premultiply scales each colour channel by alpha/255, so green 0x80 at alpha 128 becomes about
  // 64 = 0x40, and alpha zero clears every channel.
  EXPECT_EQ(Premultiply(0x80FF8000), 0x80804000u);
  EXPECT_EQ(Premultiply(0x00FFFFFF), 0u);
}

TEST(VgRasterTest, RoundedCornersCoverTheirEllipseAndMirrorEachOther) {
  struct TCase {
    TvgRect Box;
    float RX, RY;
  };
  const double pi = 3.14159265358979;
  // The third case asks for radii of 40 on a 28 × 22 box; the checks below expect them clamped to
  // half the box, 14 × 11.
  const TCase cases[] = {{{2, 2, 30, 24}, 6, 6}, {{2, 3, 31, 25}, 9, 5}, {{2, 2, 30, 24}, 40, 40}};
  for (const TCase& c : cases) {
    TvgBitmap b(32, 28);
    TvgRaster raster;
    ASSERT_TRUE(raster.FillBox(TvgSurface::Of(b), kAll, c.Box, c.RX, c.RY, true, TvgBrush::Solid(vgColorWhite),
                               c.Box, 1));
    const float rx = std::min(c.RX, c.Box.Width() / 2), ry = std::min(c.RY, c.Box.Height() / 2);
    const int x0 = int(c.Box.Left), y0 = int(c.Box.Top);
    // The top-left rx × ry cell holds a quarter ellipse of area rx·ry·π/4: for 6 × 6 that is about
    // 28.27 pixels, and the sum must come within half a pixel.
    EXPECT_NEAR(Covered(b, x0, y0, x0 + int(rx), y0 + int(ry)), rx * ry * pi / 4, 0.5)
        << rx << "x" << ry;
    EXPECT_EQ(b.Pixel(x0, y0), 0u) << "the very corner lies outside the arc";
    EXPECT_EQ(b.Pixel(int(c.Box.Center().X), int(c.Box.Center().Y)), 0xFFFFFFFFu);
    // Smoothed, not cut: some corner pixels are partly covered.
    int partial = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const uint32_t p = b.Pixel(x, y);
        partial += Alpha(p) > 0 && Alpha(p) < 255;
        // The four corners are one shape turned: mirrored pixels match.
        const int mx = int(c.Box.Left + c.Box.Right) - 1 - x, my = int(c.Box.Top + c.Box.Bottom) - 1 - y;
        // The mirror is taken across the box centre: for the box from 2 to 30, pixel 2 pairs with
        // 31 − 2 = 29, the last pixel inside.
        if (mx >= 0 && mx < b.Width() && my >= 0 && my < b.Height()) {
          EXPECT_EQ(p, b.Pixel(mx, y)) << x << "," << y;
          EXPECT_EQ(p, b.Pixel(x, my)) << x << "," << y;
        }
      }
    EXPECT_GT(partial, 0);
  }
}

TEST(VgRasterTest, SquareEdgesAreCoveredOrSnappedToPixelCentres) {
  const TvgRect box{2.25f, 1, 5.5f, 3};
  TvgBitmap smooth(8, 4), snapped(8, 4);
  TvgRaster raster;
  raster.FillBox(TvgSurface::Of(smooth), kAll, box, 0, 0, true, TvgBrush::Solid(vgColorWhite), box, 1);
  raster.FillBox(TvgSurface::Of(snapped), kAll, box, 0, 0, false, TvgBrush::Solid(vgColorWhite), box, 1);
  // Pixel 2 spans 2..3 and the box starts at 2.25, so 0.75·255 = 191.25 gives 191; pixel 5 is half
  // covered, and 127.5 comes out as 128.
  EXPECT_EQ(Alpha(smooth.Pixel(2, 1)), 191u);  // three quarters of the pixel
  EXPECT_EQ(Alpha(smooth.Pixel(5, 1)), 128u);  // half
  EXPECT_EQ(Alpha(smooth.Pixel(3, 2)), 255u);
  EXPECT_EQ(smooth.Pixel(2, 0), 0u);
  // Without smoothing a pixel is in when its centre is: 2.5 is, 5.5 is not.
  EXPECT_EQ(Alpha(snapped.Pixel(2, 1)), 255u);
  EXPECT_EQ(Alpha(snapped.Pixel(5, 1)), 0u);
}

TEST(VgRasterTest, OutlinesAreABandAroundTheEdge) {
  TvgBitmap b(12, 12);
  TvgRaster raster;
  // A one-pixel outline on pixel centres covers whole pixels and leaves the inside alone.
  const TvgRect box{1.5f, 1.5f, 9.5f, 8.5f};
  ASSERT_TRUE(raster.StrokeBox(TvgSurface::Of(b), kAll, box, 0, 0, 1, TvgBrush::Solid(0xFF00FF00), 1));
  // The one-pixel band runs over 1..2 and 9..10 across and over 1..2 and 8..9 down, so rows 1 and
  // 8 and columns 1 and 9 are solid green.
  for (int x = 1; x <= 9; ++x) {
    EXPECT_EQ(b.Pixel(x, 1), 0xFF00FF00u) << x;
    EXPECT_EQ(b.Pixel(x, 8), 0xFF00FF00u) << x;
  }
  EXPECT_EQ(b.Pixel(1, 5), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(9, 5), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(5, 5), 0u);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(10, 9), 0u);
}

TEST(VgRasterTest, GradientsRunAcrossTheBrushBoxAndTakeOpacity) {
  TvgBitmap b(4, 101);
  TvgRaster raster;
  const TvgRect box{0, 0, 4, 101};
  // Without end points the gradient runs from the top of the brush box to its bottom: red in row
  // 0, near blue in row 100, an even mix near row 50.
  raster.FillBox(TvgSurface::Of(b), kAll, box, 0, 0, false, TvgBrush::LinearGradient(0xFFFF0000, 0xFF0000FF), box, 1);
  EXPECT_EQ(b.Pixel(1, 0), 0xFFFF0000u);
  EXPECT_GT(Blue(b.Pixel(1, 100)), 250u);
  const uint32_t mid = b.Pixel(1, 50);
  EXPECT_NEAR(int(Red(mid)), 128, 3);
  EXPECT_NEAR(int(Blue(mid)), 128, 3);
  // Red never rises going down the column.
  for (int y = 1; y < 101; ++y) EXPECT_LE(Red(b.Pixel(1, y)), Red(b.Pixel(1, y - 1))) << y;

  // Three stops, at 40% opacity: the middle one is reached at its offset.
  TvgBrush brush = TvgBrush::LinearGradient(0xFFFF0000, 0xFF0000FF, {0, 0}, {1, 0});
  // This adds a green stop at offset 0.25 between the red start and the blue end.
  brush.Gradient.insert(brush.Gradient.begin() + 1, TvgGradientPoint{0xFF00FF00, 0.25f});
  TvgBitmap h(101, 1);
  const TvgRect row{0, 0, 100, 1};
  raster.FillBox(TvgSurface::Of(h), kAll, row, 0, 0, false, brush, row, 0.4f);
  // Pixel 25 lies 25/100 along the row, at the green stop. Opacity 0.4 gives alpha 0.4·255 = 102 =
  // 0x66, with the green channel premultiplied by it.
  EXPECT_EQ(h.Pixel(25, 0), Premultiply(0x6600FF00));
  EXPECT_EQ(Alpha(h.Pixel(90, 0)), 0x66u);
}

TEST(VgRasterTest, ClippingPaintsOnlyTheClipAndMatchesAFullPaint) {
  const TvgRect box{1.3f, 2.6f, 28.7f, 21.2f};
  TvgBrush brush = TvgBrush::LinearGradient(0xFFFF0000, 0x800000FF, {0.2f, 0}, {0.8f, 1});
  TvgBitmap full(30, 24), part(30, 24);
  TvgRaster raster;
  // The full paint is the reference. It is a smoothed box with 7 × 5 corners and a slanted
  // gradient whose end stop is half transparent, drawn at 0.9 opacity.
  raster.FillBox(TvgSurface::Of(full), kAll, box, 7, 5, true, brush, box, 0.9f);
  const TvgRect clip{3, 1, 12, 9};
  raster.FillBox(TvgSurface::Of(part), clip, box, 7, 5, true, brush, box, 0.9f);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      // The clip's right and bottom edges are exclusive, so it covers columns 3 to 11 and rows 1
      // to 8. Inside it the clipped paint must give exactly the bytes of the full paint.
      const bool inside = x >= 3 && x < 12 && y >= 1 && y < 9;
      EXPECT_EQ(part.Pixel(x, y), inside ? full.Pixel(x, y) : 0u) << x << "," << y;
    }

  TvgBitmap cleared(6, 6);
  cleared.Clear(vgColorWhite);
  // Only where the clip (x below 4) meets the cleared rectangle (from 2, 2) goes to zero. Pixel
  // 3,3 clears, 4,3 lies outside the clip and 1,3 lies outside the rectangle.
  TvgRaster::Clear(TvgSurface::Of(cleared), {0, 0, 4, 6}, {2, 2, 10, 10});
  EXPECT_EQ(cleared.Pixel(3, 3), 0u);
  EXPECT_EQ(cleared.Pixel(4, 3), 0xFFFFFFFFu);
  EXPECT_EQ(cleared.Pixel(1, 3), 0xFFFFFFFFu);
}

TEST(VgRasterTest, TilesStartAtTheBoxCornerAndStretchedPicturesAreLeftToOthers) {
  auto tile = std::make_shared<TvgBitmap>(2, 1);
  tile->SetPixel(0, 0, 0xFFFF0000);
  tile->SetPixel(1, 0, 0x80000080);
  TvgBitmap b(10, 3);
  TvgRaster raster;
  const TvgRect box{3, 0, 9, 2};
  // Tiling starts at the box's top-left corner. Pixel 3 takes tile column 0, 4 takes column 1, and
  // 7 takes (7 − 3) mod 2 = 0; the one-row tile repeats downward. Tile pixels blend as
  // premultiplied, so 0x80000080 lands unchanged on the empty surface.
  ASSERT_TRUE(raster.FillBox(TvgSurface::Of(b), kAll, box, 0, 0, false, TvgBrush::Tiled(tile), box, 1));
  EXPECT_EQ(b.Pixel(3, 0), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(4, 1), 0x80000080u);
  EXPECT_EQ(b.Pixel(7, 1), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(2, 0), 0u);
  EXPECT_EQ(b.Pixel(3, 2), 0u);

  TvgBrush stretched = TvgBrush::Tiled(tile);
  stretched.WrapMode = vgWrapStretch;
  // Paints answers false for a stretched picture, a tiled box off whole pixels (left 3.5), a
  // missing tile and an empty brush.
  EXPECT_FALSE(TvgRaster::Paints(stretched, box));
  EXPECT_FALSE(TvgRaster::Paints(TvgBrush::Tiled(tile), {3.5f, 0, 9, 2}));
  EXPECT_FALSE(TvgRaster::Paints(TvgBrush::Tiled(nullptr), box));
  EXPECT_FALSE(TvgRaster::Paints(TvgBrush::None(), box));
  TvgBrush noStops = TvgBrush::LinearGradient(0, 0);
  noStops.Gradient.clear();
  // A gradient with no stops makes FillBox itself return false.
  EXPECT_FALSE(raster.FillBox(TvgSurface::Of(b), kAll, box, 0, 0, false, noStops, box, 1));
}

TEST(VgRasterTest, PolygonsCoverTheirAreaByTheEvenOddRule) {
  TvgRaster raster;
  // A triangle: the coverage adds up to its area.
  TvgBitmap tri(20, 20);
  ASSERT_TRUE(raster.FillPolygon(TvgSurface::Of(tri), kAll, {{2, 3}, {17.5f, 3}, {9.75f, 15.2f}},
                                 TvgBrush::Solid(vgColorWhite), 1));
  // Base 17.5 − 2 = 15.5 and height 15.2 − 3 = 12.2, so the summed coverage should be about 94.55
  // pixels.
  EXPECT_NEAR(Covered(tri, 0, 0, 20, 20), 15.5 * 12.2 / 2, 0.5);
  EXPECT_EQ(tri.Pixel(9, 6), 0xFFFFFFFFu);
  EXPECT_EQ(tri.Pixel(2, 14), 0u);

  // A square polygon on whole pixels is the same as the box.
  TvgBitmap poly(10, 10), box(10, 10);
  raster.FillPolygon(TvgSurface::Of(poly), kAll, {{2, 2}, {8, 2}, {8, 7}, {2, 7}}, TvgBrush::Solid(0xFF336699), 1);
  raster.FillBox(TvgSurface::Of(box), kAll, {2, 2, 8, 7}, 0, 0, true, TvgBrush::Solid(0xFF336699), {2, 2, 8, 7}, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(poly.Pixel(x, y), box.Pixel(x, y)) << x << "," << y;

  // A box inside a box, drawn as one outline of both: the inner one is a hole.
  TvgBitmap ring(12, 12);
  // The points go round the outer square and back to 1,1, then round the inner square. A point
  // inside the inner square lies inside both loops, so the even-odd rule leaves it empty.
  raster.FillPolygon(TvgSurface::Of(ring), kAll,
                     {{1, 1}, {11, 1}, {11, 11}, {1, 11}, {1, 1}, {4, 4}, {4, 8}, {8, 8}, {8, 4}, {4, 4}},
                     TvgBrush::Solid(vgColorWhite), 1);
  EXPECT_EQ(ring.Pixel(6, 6), 0u);
  EXPECT_EQ(ring.Pixel(2, 6), 0xFFFFFFFFu);
}

TEST(VgRasterTest, ShapesThatAreNoPlaceDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  TvgBitmap b(8, 8);
  TvgRaster raster;
  const TvgBrush white = TvgBrush::Solid(vgColorWhite);
  // Each of the next five calls has a shape that has no place: a NaN edge, an infinite width, a
  // NaN stroke edge, a NaN polygon point, and a clip whose right and bottom lie before its left
  // and top. Together they must leave no coverage at all.
  raster.FillBox(TvgSurface::Of(b), kAll, {nan, 0, 4, 4}, 2, 2, true, white, {0, 0, 4, 4}, 1);
  raster.FillBox(TvgSurface::Of(b), kAll, {-inf, 0, inf, 4}, 0, 0, false, white, {0, 0, 4, 4}, 1);
  raster.StrokeBox(TvgSurface::Of(b), kAll, {0, 0, nan, 4}, 1, 1, 2, white, 1);
  raster.FillPolygon(TvgSurface::Of(b), kAll, {{0, 0}, {nan, 3}, {4, 4}}, white, 1);
  raster.FillBox(TvgSurface::Of(b), {2, 2, 1, 1}, {0, 0, 8, 8}, 0, 0, true, white, {0, 0, 8, 8}, 1);
  EXPECT_EQ(Covered(b, 0, 0, 8, 8), 0);
  // Far outside the surface: nothing drawn, and no time spent on the rows out there.
  raster.FillBox(TvgSurface::Of(b), kAll, {-1e9f, -1e9f, 1e9f, 1e9f}, 1e8f, 1e8f, true, white, kAll, 1);
  // The 8 × 8 surface lies deep inside this box and far from its 1e8 corners, so its pixels do
  // come out covered.
  EXPECT_GT(Covered(b, 0, 0, 8, 8), 0);
}

TEST(VgRasterTest, BlitsPicturesWithOpacityWithinTheClip) {
  TvgBitmap picture(3, 2);
  picture.Clear(0xFFFF0000);
  picture.SetPixel(1, 0, 0x80008000);
  TvgBitmap b(6, 4);
  b.Clear(0xFF0000FF);
  // The picture's top-left lands at 1,1, and the clip ends before column 3. Pixel 2,1 takes the
  // half green 0x80008000 over blue, giving green 0x80, blue 255·127/255 = 127 = 0x7F and alpha
  // 255.
  TvgRaster::Blit(TvgSurface::Of(b), {0, 0, 3, 4}, picture, 1, 1, 1);
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(2, 1), 0xFF00807Fu);
  EXPECT_EQ(b.Pixel(3, 1), 0xFF0000FFu) << "outside the clip";
  EXPECT_EQ(b.Pixel(1, 3), 0xFF0000FFu) << "below the picture";
  // At opacity 0.5 the opaque red becomes alpha and red 128 over blue 127, which is 0xFF80007F.
  TvgRaster::Blit(TvgSurface::Of(b), {0, 0, 6, 4}, picture, 3, 2, 0.5f);
  EXPECT_EQ(b.Pixel(3, 2), 0xFF80007Fu);
  // The placement lies wholly outside the surface and nothing is checked after it; the call only
  // has to return.
  TvgRaster::Blit(TvgSurface::Of(b), {0, 0, 6, 4}, picture, -100, 1000000, 1);
}

}  // namespace
