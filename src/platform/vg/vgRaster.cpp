#include "platform/vg/vgRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vg {

namespace {

// A coordinate as a pixel index, kept in a range where the conversion is defined.
int ToPixel(float A) { return static_cast<int>(std::clamp(A, -1e6f, 1e6f)); }

// A box with elliptic corners; square when either radius is 0.
struct TRoundBox {
  float Left, Top, Right, Bottom, RX, RY;
  bool Rounded() const { return RX > 0 && RY > 0; }
};

TRoundBox MakeRoundBox(const TvgRect& R, float ARX, float ARY) {
  float rx = std::min(ARX, R.Width() / 2), ry = std::min(ARY, R.Height() / 2);
  if (!(rx > 0 && ry > 0)) rx = ry = 0;
  return {R.Left, R.Top, R.Right, R.Bottom, rx, ry};
}

// Adds the coverage of [A, B) with weight W to a row of pixels X0..X0 + N - 1, kept as
// differences: ASum[i] is what pixel X0 + i has more than pixel X0 + i - 1.
void AddSpan(double* ASum, int AX0, int AN, float A, float B, float W) {
  A = std::max(A, static_cast<float>(AX0));
  B = std::min(B, static_cast<float>(AX0 + AN));
  if (!(A < B)) return;
  const int ia = static_cast<int>(std::floor(A)) - AX0;
  const int ib = static_cast<int>(std::floor(B)) - AX0;
  // In doubles, every term is exact, so a pixel's coverage does not depend on where the
  // clip starts the row: a partial repaint matches a full one.
  const double fa = A - std::floor(A), fb = B - std::floor(B), w = W;
  if (ia == ib) {
    const double v = (fb - fa) * w;
    ASum[ia] += v;
    ASum[ia + 1] -= v;
    return;
  }
  // Partly covered first pixel, whole pixels, partly covered last pixel.
  ASum[ia] += (1 - fa) * w;
  ASum[ia + 1] += fa * w;
  ASum[ib] += (fb - 1) * w;
  ASum[ib + 1] -= fb * w;
}

// Rows through curved or slanted edges are sampled at this many heights, each with its exact
// horizontal extent.
constexpr int kSubRows = 16;

// Adds (ASign = 1) or takes away (-1) the coverage of a box in row Y.
void AddBoxRow(double* ASum, int AX0, int AN, const TRoundBox& S, int Y, float ASign) {
  const float y = static_cast<float>(Y);
  if (y + 1 <= S.Top || y >= S.Bottom || S.Right <= S.Left) return;
  if (!S.Rounded() || (y >= S.Top + S.RY && y + 1 <= S.Bottom - S.RY)) {
    const float cy = std::min(S.Bottom, y + 1) - std::max(S.Top, y);
    AddSpan(ASum, AX0, AN, S.Left, S.Right, ASign * cy);
    return;
  }
  const float w = ASign / kSubRows;
  for (int j = 0; j < kSubRows; ++j) {
    const float sy = y + (static_cast<float>(j) + 0.5f) / kSubRows;
    if (sy < S.Top || sy >= S.Bottom) continue;
    float dy = 0;
    if (sy < S.Top + S.RY)
      dy = (S.Top + S.RY - sy) / S.RY;
    else if (sy > S.Bottom - S.RY)
      dy = (sy - (S.Bottom - S.RY)) / S.RY;
    const float dx = dy > 0 ? S.RX * (1 - std::sqrt(std::max(0.0f, 1 - dy * dy))) : 0.0f;
    AddSpan(ASum, AX0, AN, S.Left + dx, S.Right - dx, w);
  }
}

// How a box crosses row Y: not at all (0), over the row's whole height along straight sides
// (1), or otherwise (2). Rows where neither box is crossed otherwise are covered alike.
int RowKind(const TRoundBox& S, int Y) {
  const float y = static_cast<float>(Y);
  if (y + 1 <= S.Top || y >= S.Bottom || S.Right <= S.Left) return 0;
  if (y >= S.Top && y + 1 <= S.Bottom && (!S.Rounded() || (y >= S.Top + S.RY && y + 1 <= S.Bottom - S.RY))) return 1;
  return 2;
}

int WrapIndex(int A, int AN) {
  const int m = A % AN;
  return m < 0 ? m + AN : m;
}

bool Finite(const TvgRect& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom);
}

}  // namespace

TvgPixelBox PixelCentresIn(const TvgRect& R, int W, int H) {
  return {std::max(0, ToPixel(std::ceil(R.Left - 0.5f))), std::max(0, ToPixel(std::ceil(R.Top - 0.5f))),
          std::min(W, ToPixel(std::ceil(R.Right - 0.5f))), std::min(H, ToPixel(std::ceil(R.Bottom - 0.5f)))};
}

// Premultiplied source pixels of a brush, row by row, with the opacity applied.
class TvgRaster::TSampler {
 public:
  // False when the brush is not one the rasteriser paints.
  bool Init(const TvgBrush& ABrush, const TvgRect& ABox, float AOpacity) {
    if (!Paints(ABrush, ABox)) return false;
    switch (ABrush.Style) {
      case vgBrushSolid:
        FKind = kSolid;
        FSolid = Premultiply(ColorWithOpacity(ABrush.Color, AOpacity));
        return true;
      case vgBrushGradient: InitGradient(ABrush, ABox, AOpacity); return true;
      case vgBrushBitmap:
        FKind = kTile;
        FTile = ABrush.Bitmap.get();
        FTileX = static_cast<int>(ABox.Left);
        FTileY = static_cast<int>(ABox.Top);
        FOpacity = static_cast<uint32_t>(std::lround(std::clamp(AOpacity, 0.0f, 1.0f) * 255));
        return true;
      case vgBrushNone: break;
    }
    return false;
  }

  bool IsSolid() const { return FKind == kSolid; }
  uint32_t Solid() const { return FSolid; }

  void Row(int Y, int AX0, int AN, uint32_t* AOut) const {
    if (FKind == kSolid) {
      std::fill(AOut, AOut + AN, FSolid);
    } else if (FKind == kGradient) {
      // Sampled at the pixel's corner, where GDI+ samples its gradients.
      float t = FT0 + FTX * static_cast<float>(AX0) + FTY * static_cast<float>(Y);
      if (FTX == 0) {
        // A vertical gradient: one colour for the whole row.
        std::fill(AOut, AOut + AN, At(t));
        return;
      }
      for (int i = 0; i < AN; ++i, t += FTX) AOut[i] = At(t);
    } else {
      const int w = FTile->Width(), h = FTile->Height();
      const int v = WrapIndex(Y - FTileY, h);
      const uint32_t* row = FTile->Bits() + static_cast<size_t>(v) * static_cast<size_t>(w);
      int u = WrapIndex(AX0 - FTileX, w);
      for (int i = 0; i < AN; ++i) {
        AOut[i] = row[u];
        if (++u == w) u = 0;
      }
      if (FOpacity < 255)
        for (int i = 0; i < AN; ++i) AOut[i] = ScalePixel(AOut[i], FOpacity);
    }
  }

 private:
  static constexpr int kSteps = 1024;
  enum TKind { kSolid, kGradient, kTile };

  // The gradient's colour at T along it.
  uint32_t At(float T) const {
    constexpr float kLast = kSteps - 1;
    // Beyond its ends the gradient runs back and forth, as GDI+'s flipped tiling does (a NaN
    // takes the first colour).
    float u = T > 0 ? (T < 1 ? T : std::fmod(T, 2.0f)) : (T > -1 ? -T : std::fmod(-T, 2.0f));
    if (u > 1) u = 2 - u;
    if (!(u >= 0 && u <= 1)) u = 0;
    return FTable[static_cast<int>(u * kLast + 0.5f)];
  }

  // End colours from the first and last stop, and the stops in between only when there are
  // more than two, the outer ones pinned to the ends.
  void InitGradient(const TvgBrush& ABrush, const TvgRect& ABox, float AOpacity) {
    const auto& stops = ABrush.Gradient;
    FKind = kGradient;
    float fx = ABox.Left + ABrush.StartPoint.X * ABox.Width(), fy = ABox.Top + ABrush.StartPoint.Y * ABox.Height();
    float tx = ABox.Left + ABrush.StopPoint.X * ABox.Width(), ty = ABox.Top + ABrush.StopPoint.Y * ABox.Height();
    if (fx == tx && fy == ty) ty += 1;
    const float dx = tx - fx, dy = ty - fy, len2 = dx * dx + dy * dy;
    FTX = dx / len2;
    FTY = dy / len2;
    FT0 = -(fx * dx + fy * dy) / len2;
    std::vector<TvgColor> colors;
    std::vector<float> offsets;
    for (const auto& s : stops) {
      colors.push_back(ColorWithOpacity(s.Color, AOpacity));
      offsets.push_back(std::clamp(s.Offset, 0.0f, 1.0f));
    }
    if (stops.size() <= 2) {
      colors = {colors.front(), colors.back()};
      offsets = {0, 1};
    }
    offsets.front() = 0;
    offsets.back() = 1;
    FTable.resize(kSteps);
    size_t k = 0;
    for (int i = 0; i < kSteps; ++i) {
      const float u = static_cast<float>(i) / (kSteps - 1);
      while (k + 2 < offsets.size() && u > offsets[k + 1]) ++k;
      const float span = offsets[k + 1] - offsets[k];
      const float f = span > 0 ? std::clamp((u - offsets[k]) / span, 0.0f, 1.0f) : 1.0f;
      FTable[static_cast<size_t>(i)] = Premultiply(MixColors(colors[k], colors[k + 1], f));
    }
  }

  // Two straight colours mixed in 1/255 steps, each weighted by its alpha, so a fading end
  // does not tint the other's colour.
  static TvgColor MixColors(TvgColor A, TvgColor B, float F) {
    const uint32_t pos = static_cast<uint32_t>(std::lround(F * 255));
    const uint32_t wa = (A >> 24) * (255 - pos), wb = (B >> 24) * pos, sum = wa + wb;
    if (sum < 255) return 0;
    TvgColor c = (sum / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8)
      c |= ((((A >> shift) & 0xFF) * wa + ((B >> shift) & 0xFF) * wb) / sum) << shift;
    return c;
  }

  TKind FKind = kSolid;
  uint32_t FSolid = 0;
  float FT0 = 0, FTX = 0, FTY = 0;
  std::vector<uint32_t> FTable;
  const TvgBitmap* FTile = nullptr;
  int FTileX = 0, FTileY = 0;
  uint32_t FOpacity = 255;
};

// An outer box less an optional inner one.
struct TvgRaster::TBand {
  TRoundBox Outer;
  TRoundBox Inner;
  bool HasInner;
  TvgRect OuterRect;
};

bool TvgRaster::Paints(const TvgBrush& ABrush, const TvgRect& ABrushBox) {
  switch (ABrush.Style) {
    case vgBrushSolid: return true;
    case vgBrushGradient: return !ABrush.Gradient.empty();
    case vgBrushBitmap:
      if (!ABrush.Bitmap || ABrush.Bitmap->IsEmpty() || ABrush.WrapMode != vgWrapTile) return false;
      return ABrushBox.Left == std::floor(ABrushBox.Left) && ABrushBox.Top == std::floor(ABrushBox.Top) &&
             std::fabs(ABrushBox.Left) <= 1e6f && std::fabs(ABrushBox.Top) <= 1e6f;
    case vgBrushNone: break;
  }
  return false;
}

void TvgRaster::BlendCoverage(const TvgSurface& ASurface, int Y, int AX0, int AN, const TSampler& ASampler) {
  const uint8_t* cover = FCover.data();
  int from = 0, to = AN;
  // Rows of an outline's straight sides leave the middle untouched: skip it.
  while (from < to && cover[from] == 0) ++from;
  while (to > from && cover[to - 1] == 0) --to;
  if (from >= to) return;
  uint32_t* dest = ASurface.Row(Y) + AX0;
  if (ASampler.IsSolid()) {
    const uint32_t s = ASampler.Solid();
    for (int i = from; i < to; ++i)
      if (cover[i]) BlendPixel(dest[i], s, cover[i]);
    return;
  }
  uint32_t* source = FSource.data();
  ASampler.Row(Y, AX0 + from, to - from, source + from);
  for (int i = from; i < to; ++i)
    if (cover[i]) BlendPixel(dest[i], source[i], cover[i]);
}

bool TvgRaster::FillBand(const TvgSurface& ASurface, const TvgRect& AClip, const TBand& ABand, bool AAntiAlias,
                         const TvgBrush& ABrush, const TvgRect& ABrushBox, float AOpacity) {
  // A box that is no place at all paints nothing, whatever the brush.
  if (!Finite(ABand.OuterRect)) return true;
  TSampler sampler;
  if (!sampler.Init(ABrush, ABrushBox, AOpacity)) return false;
  if (ASurface.IsEmpty() || !(AOpacity > 0)) return true;
  // Pixels count as inside the clip when their centres are, as GDI+ clips to a rectangle.
  TvgPixelBox area = PixelCentresIn(AClip, ASurface.Width, ASurface.Height);
  const TRoundBox& outer = ABand.Outer;
  if (AAntiAlias) {
    area.X0 = std::max(area.X0, ToPixel(std::floor(outer.Left)));
    area.Y0 = std::max(area.Y0, ToPixel(std::floor(outer.Top)));
    area.X1 = std::min(area.X1, ToPixel(std::ceil(outer.Right)));
    area.Y1 = std::min(area.Y1, ToPixel(std::ceil(outer.Bottom)));
  } else {
    const TvgPixelBox own = PixelCentresIn(ABand.OuterRect, ASurface.Width, ASurface.Height);
    area = {std::max(area.X0, own.X0), std::max(area.Y0, own.Y0), std::min(area.X1, own.X1),
            std::min(area.Y1, own.Y1)};
  }
  if (area.IsEmpty()) return true;

  const int n = area.X1 - area.X0;
  FCoverSum.resize(static_cast<size_t>(n) + 2);
  FCover.resize(static_cast<size_t>(n));
  FSource.resize(static_cast<size_t>(n));
  uint8_t* cover = FCover.data();
  if (!AAntiAlias) std::fill(cover, cover + n, uint8_t{255});
  int lastKind = -1;
  for (int y = area.Y0; y < area.Y1; ++y) {
    const int outerKind = RowKind(outer, y), innerKind = ABand.HasInner ? RowKind(ABand.Inner, y) : 0;
    const int kind = outerKind == 2 || innerKind == 2 ? -1 : outerKind * 2 + innerKind;
    const bool sameAsLast = kind >= 0 && kind == lastKind;
    lastKind = kind;
    if (AAntiAlias && !sameAsLast) {
      double* sum = FCoverSum.data();
      std::fill(sum, sum + n + 2, 0.0);
      AddBoxRow(sum, area.X0, n, outer, y, 1);
      if (ABand.HasInner) AddBoxRow(sum, area.X0, n, ABand.Inner, y, -1);
      double c = 0;
      for (int i = 0; i < n; ++i) {
        c += sum[i];
        cover[i] = static_cast<uint8_t>(std::clamp(c, 0.0, 1.0) * 255 + 0.5);
      }
    }
    BlendCoverage(ASurface, y, area.X0, n, sampler);
  }
  return true;
}

bool TvgRaster::FillBox(const TvgSurface& ASurface, const TvgRect& AClip, const TvgRect& ABox, float ARX, float ARY,
                        bool AAntiAlias, const TvgBrush& ABrush, const TvgRect& ABrushBox, float AOpacity) {
  const TBand band{MakeRoundBox(ABox, ARX, ARY), {}, false, ABox};
  return FillBand(ASurface, AClip, band, AAntiAlias, ABrush, ABrushBox, AOpacity);
}

bool TvgRaster::StrokeBox(const TvgSurface& ASurface, const TvgRect& AClip, const TvgRect& ABox, float ARX, float ARY,
                          float AThickness, const TvgBrush& ABrush, float AOpacity) {
  if (!(AThickness > 0)) return Paints(ABrush, ABox);
  // The band between the box grown and shrunk by half the thickness.
  const float half = AThickness / 2;
  float rx = std::min(ARX, ABox.Width() / 2), ry = std::min(ARY, ABox.Height() / 2);
  if (!(rx > 0 && ry > 0)) rx = ry = 0;
  const bool round = rx > 0;
  const TvgRect outer = ABox.Inflate(half), inner = ABox.Inflate(-half);
  const TBand band{MakeRoundBox(outer, round ? rx + half : 0, round ? ry + half : 0),
                   MakeRoundBox(inner, std::max(rx - half, 0.0f), std::max(ry - half, 0.0f)), !inner.IsEmpty(),
                   outer};
  return FillBand(ASurface, AClip, band, true, ABrush, ABox, AOpacity);
}

bool TvgRaster::FillPolygon(const TvgSurface& ASurface, const TvgRect& AClip, const std::vector<TvgPoint>& APoints,
                            const TvgBrush& ABrush, float AOpacity) {
  if (APoints.empty()) return Paints(ABrush, {});
  TvgRect box{APoints[0].X, APoints[0].Y, APoints[0].X, APoints[0].Y};
  for (auto p : APoints)
    box = {std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
  TSampler sampler;
  if (!sampler.Init(ABrush, box, AOpacity)) return false;
  if (APoints.size() < 3 || ASurface.IsEmpty() || !Finite(box) || !(AOpacity > 0)) return true;
  TvgPixelBox area = PixelCentresIn(AClip, ASurface.Width, ASurface.Height);
  area.X0 = std::max(area.X0, ToPixel(std::floor(box.Left)));
  area.Y0 = std::max(area.Y0, ToPixel(std::floor(box.Top)));
  area.X1 = std::min(area.X1, ToPixel(std::ceil(box.Right)));
  area.Y1 = std::min(area.Y1, ToPixel(std::ceil(box.Bottom)));
  if (area.IsEmpty()) return true;

  const int n = area.X1 - area.X0;
  FCoverSum.resize(static_cast<size_t>(n) + 2);
  FCover.resize(static_cast<size_t>(n));
  FSource.resize(static_cast<size_t>(n));
  const size_t count = APoints.size();
  for (int y = area.Y0; y < area.Y1; ++y) {
    double* sum = FCoverSum.data();
    std::fill(sum, sum + n + 2, 0.0);
    for (int j = 0; j < kSubRows; ++j) {
      const float sy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSubRows;
      FCrossings.clear();
      for (size_t i = 0; i < count; ++i) {
        const TvgPoint a = APoints[i], b = APoints[(i + 1) % count];
        // Half-open in y, so a vertex shared by two edges is crossed once.
        if ((a.Y <= sy) == (b.Y <= sy)) continue;
        FCrossings.push_back(a.X + (sy - a.Y) * (b.X - a.X) / (b.Y - a.Y));
      }
      std::sort(FCrossings.begin(), FCrossings.end());
      for (size_t k = 0; k + 1 < FCrossings.size(); k += 2)
        AddSpan(sum, area.X0, n, FCrossings[k], FCrossings[k + 1], 1.0f / kSubRows);
    }
    double c = 0;
    uint8_t* cover = FCover.data();
    for (int i = 0; i < n; ++i) {
      c += sum[i];
      cover[i] = static_cast<uint8_t>(std::clamp(c, 0.0, 1.0) * 255 + 0.5);
    }
    BlendCoverage(ASurface, y, area.X0, n, sampler);
  }
  return true;
}

void TvgRaster::Clear(const TvgSurface& ASurface, const TvgRect& AClip, const TvgRect& ARect) {
  if (ASurface.IsEmpty()) return;
  const TvgPixelBox b = PixelCentresIn(ARect.Intersect(AClip), ASurface.Width, ASurface.Height);
  if (b.IsEmpty()) return;
  for (int y = b.Y0; y < b.Y1; ++y)
    std::memset(ASurface.Row(y) + b.X0, 0, static_cast<size_t>(b.X1 - b.X0) * 4);
}

void TvgRaster::Blit(const TvgSurface& ASurface, const TvgPixelBox& AClip, const TvgBitmap& APicture, int AX, int AY,
                     float AOpacity) {
  if (ASurface.IsEmpty() || APicture.IsEmpty() || !(AOpacity > 0)) return;
  const int x0 = std::max({AClip.X0, AX, 0}), y0 = std::max({AClip.Y0, AY, 0});
  const int x1 = std::min({AClip.X1, ASurface.Width, AX + APicture.Width()});
  const int y1 = std::min({AClip.Y1, ASurface.Height, AY + APicture.Height()});
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t opacity = static_cast<uint32_t>(std::lround(std::min(AOpacity, 1.0f) * 255));
  for (int y = y0; y < y1; ++y) {
    uint32_t* dest = ASurface.Row(y);
    const uint32_t* source = APicture.Bits() + static_cast<size_t>(y - AY) * static_cast<size_t>(APicture.Width());
    for (int x = x0; x < x1; ++x) BlendPixel(dest[x], source[x - AX], opacity);
  }
}

}  // namespace vg
