#pragma once
// The kit's own rasteriser: boxes with elliptic corners, the bands between two of them (the
// outlines), and polygons, filled with solid, gradient or tiled brushes onto premultiplied
// 0xAARRGGBB surfaces. Pixel centres sit at x + 0.5, so a pixel's coverage is the shape's area
// within [x, x + 1]. It is what the Windows canvas paints its shapes with (GDI+ under Wine is a
// slow software renderer), and being portable it is tested natively.
#include <cstdint>
#include <vector>

#include "platform/vg/vgBlend.h"
#include "platform/vg/vgTypes.h"

namespace vg {

// Pixels someone else owns: Width x Height, rows Stride pixels apart, top to bottom.
struct TvgSurface {
  uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;

  static TvgSurface Of(TvgBitmap& ABitmap) {
    return {ABitmap.Bits(), ABitmap.Width(), ABitmap.Height(), ABitmap.Width()};
  }
  bool IsEmpty() const { return !Bits || Width <= 0 || Height <= 0; }
  uint32_t* Row(int AY) const { return Bits + static_cast<size_t>(AY) * static_cast<size_t>(Stride); }
};

// The pixels [X0, X1) x [Y0, Y1).
struct TvgPixelBox {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool IsEmpty() const { return X0 >= X1 || Y0 >= Y1; }
};

// The pixels of a W x H surface whose centres lie in R: how a rectangle clips and how a box
// without smoothing fills.
TvgPixelBox PixelCentresIn(const TvgRect& R, int W, int H);

class TvgRaster {
 public:
  // Whether the rasteriser paints with this brush in a box: not with pictures stretched over
  // the box, nor tiles whose corner falls between pixels (those need resampling), nor with
  // brushes that paint nothing (no colours, no picture).
  static bool Paints(const TvgBrush& ABrush, const TvgRect& ABrushBox);

  // Each of these draws only the pixels whose centres lie in AClip, and returns false, drawing
  // nothing, when the brush is not one it paints. ABrushBox is the box the brush is laid on
  // (a gradient runs across it, tiles start at its corner).

  // A box with corners of radii ARX x ARY (square when either is 0). Smoothed along every edge
  // by its coverage when AAntiAlias; otherwise the pixels whose centres it holds.
  bool FillBox(const TvgSurface& ASurface, const TvgRect& AClip, const TvgRect& ABox, float ARX, float ARY,
               bool AAntiAlias, const TvgBrush& ABrush, const TvgRect& ABrushBox, float AOpacity);
  // The outline of a box: a band AThickness wide centred on its edge, corners rounded by the
  // radius plus and minus half the thickness. The brush is laid on the box itself.
  bool StrokeBox(const TvgSurface& ASurface, const TvgRect& AClip, const TvgRect& ABox, float ARX, float ARY,
                 float AThickness, const TvgBrush& ABrush, float AOpacity);
  // A polygon, smoothed, inside where a line from the point crosses its edges an odd number of
  // times. The brush is laid on its bounding box.
  bool FillPolygon(const TvgSurface& ASurface, const TvgRect& AClip, const std::vector<TvgPoint>& APoints,
                   const TvgBrush& ABrush, float AOpacity);
  // Makes the pixels whose centres lie in both rectangles fully transparent.
  static void Clear(const TvgSurface& ASurface, const TvgRect& AClip, const TvgRect& ARect);
  // Source-over of a picture's pixels, APicture's (0, 0) on the surface's (AX, AY), at an
  // opacity, within the pixel box AClip.
  static void Blit(const TvgSurface& ASurface, const TvgPixelBox& AClip, const TvgBitmap& APicture, int AX, int AY,
                   float AOpacity);

 private:
  struct TBand;
  class TSampler;
  bool FillBand(const TvgSurface& ASurface, const TvgRect& AClip, const TBand& ABand, bool AAntiAlias,
                const TvgBrush& ABrush, const TvgRect& ABrushBox, float AOpacity);
  // Blends the coverage of row Y (FCover, pixels AX0 + i) with the brush, skipping the
  // uncovered ends.
  void BlendCoverage(const TvgSurface& ASurface, int Y, int AX0, int AN, const TSampler& ASampler);

  // Scratch rows, kept between calls.
  std::vector<double> FCoverSum;
  std::vector<uint8_t> FCover;
  std::vector<uint32_t> FSource;
  std::vector<float> FCrossings;
};

}  // namespace vg
