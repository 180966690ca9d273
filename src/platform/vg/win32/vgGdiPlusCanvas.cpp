#include "platform/vg/win32/vgGdiPlusCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// GDI+'s headers use min and max unqualified.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

#include "platform/os/Text.h"

namespace vg {

namespace {

using namespace Gdiplus;

// Names tried, in order, when a font is not installed: the skin's own face, then the CJK
// face the installer ships, then whatever sans serif the system has.
const char* const kFallbackFamilies[] = {"Tahoma", "Microsoft YaHei", "WenQuanYi Micro Hei", "SimSun", "Arial"};

bool DecodeWithGdiPlus(const std::string& AFileName, TvgBitmap& ABitmap) {
  if (!InitGdiPlus()) return false;
  std::wstring name = os::Widen(AFileName);
  Gdiplus::Bitmap source(name.c_str());
  if (source.GetLastStatus() != Ok) return false;
  UINT w = source.GetWidth(), h = source.GetHeight();
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  ABitmap.SetSize(static_cast<int>(w), static_cast<int>(h));
  if (ABitmap.IsEmpty()) return false;
  BitmapData data{};
  Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  // Converted to premultiplied on the way out of the decoder.
  if (source.LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok || !data.Scan0) {
    ABitmap.SetSize(0, 0);
    return false;
  }
  for (UINT y = 0; y < h; ++y) {
    const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    std::memcpy(ABitmap.Bits() + static_cast<size_t>(y) * w, row, static_cast<size_t>(w) * 4);
  }
  source.UnlockBits(&data);
  return true;
}

Color ToColor(TvgColor AColor, float AOpacity) {
  TvgColor c = ColorWithOpacity(AColor, AOpacity);
  return Color(static_cast<BYTE>(c >> 24), static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c));
}

RectF ToRectF(const TvgRect& R) { return RectF(R.Left, R.Top, R.Width(), R.Height()); }

void AddRoundRect(GraphicsPath& APath, const TvgRect& R, float ARX, float ARY) {
  float rx = std::min(ARX, R.Width() / 2), ry = std::min(ARY, R.Height() / 2);
  float dx = rx * 2, dy = ry * 2;
  APath.AddArc(R.Left, R.Top, dx, dy, 180, 90);
  APath.AddArc(R.Right - dx, R.Top, dx, dy, 270, 90);
  APath.AddArc(R.Right - dx, R.Bottom - dy, dx, dy, 0, 90);
  APath.AddArc(R.Left, R.Bottom - dy, dx, dy, 90, 90);
  APath.CloseFigure();
}

// A GDI+ bitmap over a TvgBitmap's pixels, without copying.
std::unique_ptr<Gdiplus::Bitmap> Wrap(const TvgBitmap& ABitmap) {
  return std::make_unique<Gdiplus::Bitmap>(ABitmap.Width(), ABitmap.Height(), ABitmap.Width() * 4,
                                           PixelFormat32bppPARGB,
                                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(ABitmap.Bits())));
}

void SetOpacityMatrix(ImageAttributes& AAttributes, float AOpacity) {
  ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, AOpacity, 0}, {0, 0, 0, 0, 1}}};
  AAttributes.SetColorMatrix(&m);
}

// A brush for a box; null when there is nothing to paint. AHolder keeps a wrapped picture alive.
std::unique_ptr<Brush> MakeBrush(const TvgBrush& ABrush, const TvgRect& ARect, float AOpacity,
                                 std::unique_ptr<Gdiplus::Bitmap>& AHolder) {
  switch (ABrush.Style) {
    case vgBrushNone: return nullptr;
    case vgBrushSolid: return std::make_unique<SolidBrush>(ToColor(ABrush.Color, AOpacity));
    case vgBrushGradient: {
      if (ABrush.Gradient.empty()) return nullptr;
      PointF from(ARect.Left + ABrush.StartPoint.X * ARect.Width(), ARect.Top + ABrush.StartPoint.Y * ARect.Height());
      PointF to(ARect.Left + ABrush.StopPoint.X * ARect.Width(), ARect.Top + ABrush.StopPoint.Y * ARect.Height());
      if (from.X == to.X && from.Y == to.Y) to.Y += 1;
      const auto& stops = ABrush.Gradient;
      auto brush = std::make_unique<LinearGradientBrush>(from, to, ToColor(stops.front().Color, AOpacity),
                                                         ToColor(stops.back().Color, AOpacity));
      // Beyond its ends the gradient runs back instead of restarting: no seam where it ends.
      brush->SetWrapMode(WrapModeTileFlipXY);
      if (stops.size() > 2) {
        std::vector<Color> colors;
        std::vector<REAL> offsets;
        for (auto& s : stops) {
          colors.push_back(ToColor(s.Color, AOpacity));
          offsets.push_back(std::clamp(s.Offset, 0.0f, 1.0f));
        }
        offsets.front() = 0;
        offsets.back() = 1;
        brush->SetInterpolationColors(colors.data(), offsets.data(), static_cast<INT>(colors.size()));
      }
      return brush;
    }
    case vgBrushBitmap: {
      if (!ABrush.Bitmap || ABrush.Bitmap->IsEmpty()) return nullptr;
      AHolder = Wrap(*ABrush.Bitmap);
      std::unique_ptr<TextureBrush> brush;
      RectF whole(0, 0, static_cast<REAL>(ABrush.Bitmap->Width()), static_cast<REAL>(ABrush.Bitmap->Height()));
      if (AOpacity < 1) {
        ImageAttributes attributes;
        SetOpacityMatrix(attributes, AOpacity);
        brush = std::make_unique<TextureBrush>(AHolder.get(), whole, &attributes);
      } else {
        brush = std::make_unique<TextureBrush>(AHolder.get(), WrapModeTile);
      }
      if (ABrush.WrapMode == vgWrapStretch)
        brush->ScaleTransform(ARect.Width() / whole.Width, ARect.Height() / whole.Height);
      // Tiles start at the box's corner, wherever the box is.
      brush->TranslateTransform(ARect.Left, ARect.Top, MatrixOrderAppend);
      return brush;
    }
  }
  return nullptr;
}

}  // namespace

bool InitGdiPlus() {
  static bool ok = [] {
    // GDI+ is bound on its first call (see the platform's build): a system without it gets no
    // drawing instead of a fault at that call.
    if (!LoadLibraryW(L"gdiplus.dll")) return false;
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Never shut down: pictures and canvases may live until the process ends.
    bool started = GdiplusStartup(&token, &input, nullptr) == Ok;
    if (started) TvgBitmap::SetDecoder(DecodeWithGdiPlus);
    return started;
  }();
  return ok;
}

namespace {
// Pictures load through GDI+ as soon as a program links the canvas.
const bool kDecoderInstalled = [] {
  TvgBitmap::SetDecoder(DecodeWithGdiPlus);
  return true;
}();
}  // namespace

TvgGdiPlusCanvas::TvgGdiPlusCanvas(int AWidth, int AHeight) {
  (void)kDecoderInstalled;
  InitGdiPlus();
  Resize(AWidth, AHeight);
}

TvgGdiPlusCanvas::~TvgGdiPlusCanvas() { Release(); }

void TvgGdiPlusCanvas::Release() {
  FGraphics.reset();
  FSurface.reset();
  if (FDC) {
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FBitmap) DeleteObject(FBitmap);
  FDC = nullptr;
  FBitmap = nullptr;
  FOldBitmap = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
}

void TvgGdiPlusCanvas::Resize(int AWidth, int AHeight) {
  Release();
  FClips.clear();
  if (!InitGdiPlus()) return;
  AWidth = std::clamp(AWidth, 1, 16384);
  AHeight = std::clamp(AHeight, 1, 16384);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = AWidth;
  info.bmiHeader.biHeight = -AHeight;  // top-down rows, like TvgBitmap
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FBitmap || !bits) {
    Release();
    return;
  }
  FBits = static_cast<uint32_t*>(bits);
  std::memset(FBits, 0, static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight) * 4);
  FDC = CreateCompatibleDC(nullptr);
  FOldBitmap = SelectObject(FDC, FBitmap);
  FWidth = AWidth;
  FHeight = AHeight;
  // GDI+ draws straight into the DIB's memory, keeping the alpha channel.
  FSurface = std::make_unique<Gdiplus::Bitmap>(AWidth, AHeight, AWidth * 4, PixelFormat32bppPARGB,
                                               reinterpret_cast<BYTE*>(FBits));
  FGraphics = std::make_unique<Graphics>(FSurface.get());
  if (FGraphics->GetLastStatus() != Ok) {
    Release();
    return;
  }
  FGraphics->SetSmoothingMode(SmoothingModeAntiAlias);
  FGraphics->SetPixelOffsetMode(PixelOffsetModeHalf);
  // ClearType needs an opaque background to blend against; these surfaces have alpha.
  FGraphics->SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
  FGraphics->SetCompositingQuality(CompositingQualityHighSpeed);
}

uint32_t TvgGdiPlusCanvas::Pixel(int AX, int AY) const {
  if (!FBits || AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) return 0;
  // Make sure GDI+ finished what it queued before reading its memory.
  if (FGraphics) FGraphics->Flush(FlushIntentionSync);
  return FBits[static_cast<size_t>(AY) * static_cast<size_t>(FWidth) + static_cast<size_t>(AX)];
}

void TvgGdiPlusCanvas::ApplyClip() {
  if (!FGraphics) return;
  if (FClips.empty())
    FGraphics->ResetClip();
  else
    FGraphics->SetClip(ToRectF(FClips.back()), CombineModeReplace);
}

void TvgGdiPlusCanvas::PushClip(const TvgRect& ARect) {
  TvgRect r = FClips.empty() ? ARect : FClips.back().Intersect(ARect);
  FClips.push_back(r);
  ApplyClip();
}

void TvgGdiPlusCanvas::PopClip() {
  if (!FClips.empty()) FClips.pop_back();
  ApplyClip();
}

TvgRect TvgGdiPlusCanvas::ClipBox() const {
  TvgRect all{0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight)};
  return FClips.empty() ? all : FClips.back().Intersect(all);
}

namespace {
// Whether R covers none of the four corner boxes of a box with rounded corners, where the
// rounding is; elsewhere the box is a plain rectangle.
bool AvoidsCorners(const TvgRect& R, const TvgRect& ABox, float ARX, float ARY) {
  float rx = std::min(ARX, ABox.Width() / 2), ry = std::min(ARY, ABox.Height() / 2);
  const TvgRect corners[] = {{ABox.Left, ABox.Top, ABox.Left + rx, ABox.Top + ry},
                             {ABox.Right - rx, ABox.Top, ABox.Right, ABox.Top + ry},
                             {ABox.Left, ABox.Bottom - ry, ABox.Left + rx, ABox.Bottom},
                             {ABox.Right - rx, ABox.Bottom - ry, ABox.Right, ABox.Bottom}};
  for (const TvgRect& c : corners)
    if (R.Intersects(c)) return false;
  return true;
}
}  // namespace

namespace {
// ---------------------------------------------------------------------------------------------
// The canvas's own rasteriser for boxes and outlines: GDI+ under Wine is a slow software
// renderer, and these shapes make up most of a frame. Pixel centres sit at x + 0.5, as with
// PixelOffsetModeHalf, so a pixel's coverage is the shape's area within [x, x + 1].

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

// Each channel of a premultiplied pixel times A / 255, rounded.
inline uint32_t ScalePixel(uint32_t P, uint32_t A) {
  uint32_t rb = (P & 0x00FF00FFu) * A + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((P >> 8) & 0x00FF00FFu) * A + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Channel-wise sum, saturated, so a picture with colour above its alpha cannot carry into
// the next channel.
inline uint32_t AddPixels(uint32_t A, uint32_t B) {
  uint32_t rb = (A & 0x00FF00FFu) + (B & 0x00FF00FFu);
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  uint32_t ag = ((A >> 8) & 0x00FF00FFu) + ((B >> 8) & 0x00FF00FFu);
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// Source-over of a premultiplied pixel, scaled by its coverage 0..255, onto the destination.
inline void BlendPixel(uint32_t& ADest, uint32_t ASource, uint32_t ACover) {
  if (ACover != 255) ASource = ScalePixel(ASource, ACover);
  const uint32_t a = ASource >> 24;
  if (a == 255)
    ADest = ASource;
  else if (ASource != 0)
    ADest = AddPixels(ASource, ScalePixel(ADest, 255 - a));
}

uint32_t Premultiply(TvgColor C) {
  const uint32_t a = C >> 24;
  auto ch = [&](int AShift) { return ((((C >> AShift) & 0xFF) * a + 127) / 255) << AShift; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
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

// Adds (ASign = 1) or takes away (-1) the coverage of a box in row Y.
void AddBoxRow(double* ASum, int AX0, int AN, const TRoundBox& S, int Y, float ASign) {
  const float y = static_cast<float>(Y);
  if (y + 1 <= S.Top || y >= S.Bottom || S.Right <= S.Left) return;
  if (!S.Rounded() || (y >= S.Top + S.RY && y + 1 <= S.Bottom - S.RY)) {
    const float cy = std::min(S.Bottom, y + 1) - std::max(S.Top, y);
    AddSpan(ASum, AX0, AN, S.Left, S.Right, ASign * cy);
    return;
  }
  // Rows through the corners: sixteen sub-rows, each with its exact horizontal extent.
  constexpr int kSubRows = 16;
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

// Premultiplied source pixels of a brush, row by row, with the opacity applied.
class TBrushSampler {
 public:
  // False when the brush is one this sampler does not paint (GDI+ then does).
  bool Init(const TvgBrush& ABrush, const TvgRect& ABox, float AOpacity) {
    switch (ABrush.Style) {
      case vgBrushSolid:
        FKind = kSolid;
        FSolid = Premultiply(ColorWithOpacity(ABrush.Color, AOpacity));
        return true;
      case vgBrushGradient: return InitGradient(ABrush, ABox, AOpacity);
      case vgBrushBitmap:
        if (!ABrush.Bitmap || ABrush.Bitmap->IsEmpty() || ABrush.WrapMode != vgWrapTile) return false;
        // Tiles start at the box's corner; a corner between pixels would need resampling.
        if (ABox.Left != std::floor(ABox.Left) || ABox.Top != std::floor(ABox.Top) || std::fabs(ABox.Left) > 1e6f ||
            std::fabs(ABox.Top) > 1e6f)
          return false;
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
      constexpr float kLast = kSteps - 1;
      for (int i = 0; i < AN; ++i, t += FTX) {
        // Beyond its ends the gradient runs back and forth, as GDI+'s flipped tiling does (a
        // NaN takes the first colour).
        float u = t > 0 ? (t < 1 ? t : std::fmod(t, 2.0f)) : (t > -1 ? -t : std::fmod(-t, 2.0f));
        if (u > 1) u = 2 - u;
        if (!(u >= 0 && u <= 1)) u = 0;
        AOut[i] = FTable[static_cast<int>(u * kLast + 0.5f)];
      }
    } else {
      const int w = FTile->Width(), h = FTile->Height();
      const int v = Wrap(Y - FTileY, h);
      const uint32_t* row = FTile->Bits() + static_cast<size_t>(v) * static_cast<size_t>(w);
      int u = Wrap(AX0 - FTileX, w);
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

  static int Wrap(int A, int AN) {
    const int m = A % AN;
    return m < 0 ? m + AN : m;
  }

  // The gradient GDI+ is given: end colours from the first and last stop, and the stops in
  // between only when there are more than two, the outer ones pinned to the ends.
  bool InitGradient(const TvgBrush& ABrush, const TvgRect& ABox, float AOpacity) {
    const auto& stops = ABrush.Gradient;
    if (stops.empty()) return false;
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
    return true;
  }

  // Two straight colours mixed as GDI+ mixes a gradient's: in 1/255 steps, each colour
  // weighted by its alpha, so a fading end does not tint the other's colour.
  static TvgColor MixColors(TvgColor A, TvgColor B, float F) {
    const uint32_t pos = static_cast<uint32_t>(std::lround(F * 255));
    const uint32_t wa = (A >> 24) * (255 - pos), wb = (B >> 24) * pos, sum = wa + wb;
    if (sum < 255) return 0;
    TvgColor c = (sum / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8)
      c |= ((((A >> shift) & 0xFF) * wa + ((B >> shift) & 0xFF) * wb) / sum) << shift;
    return c;
    return true;
  }

  TKind FKind = kSolid;
  uint32_t FSolid = 0;
  float FT0 = 0, FTX = 0, FTY = 0;
  std::vector<uint32_t> FTable;
  const TvgBitmap* FTile = nullptr;
  int FTileX = 0, FTileY = 0;
  uint32_t FOpacity = 255;
};

// The pixels whose centres lie in R, within a W x H surface: [X0, X1) x [Y0, Y1).
struct TPixelBox {
  int X0, Y0, X1, Y1;
  bool IsEmpty() const { return X0 >= X1 || Y0 >= Y1; }
};

// A coordinate as a pixel index, kept in a range where the conversion is defined.
int ToPixel(float A) { return static_cast<int>(std::clamp(A, -1e6f, 1e6f)); }

TPixelBox CentresIn(const TvgRect& R, int W, int H) {
  return {std::max(0, ToPixel(std::ceil(R.Left - 0.5f))), std::max(0, ToPixel(std::ceil(R.Top - 0.5f))),
          std::min(W, ToPixel(std::ceil(R.Right - 0.5f))), std::min(H, ToPixel(std::ceil(R.Bottom - 0.5f)))};
}
}  // namespace

bool TvgGdiPlusCanvas::FillInMemory(const TvgRect& AOuter, float AOuterRX, float AOuterRY, const TvgRect* AInner,
                                    float AInnerRX, float AInnerRY, bool AAntiAlias, const TvgBrush& ABrush,
                                    const TvgRect& ABrushBox, float AOpacity) {
  if (FUseGdiPlusOnly || !FBits) return false;
  const float edges[] = {AOuter.Left, AOuter.Top, AOuter.Right, AOuter.Bottom};
  for (float e : edges)
    if (!std::isfinite(e)) return true;
  TBrushSampler sampler;
  if (!sampler.Init(ABrush, ABrushBox, AOpacity)) return false;
  // Pixels count as inside the clip when their centres are, as GDI+ clips to a rectangle.
  TPixelBox area = CentresIn(ClipBox(), FWidth, FHeight);
  const TRoundBox outer = MakeRoundBox(AOuter, AOuterRX, AOuterRY);
  if (AAntiAlias) {
    area.X0 = std::max(area.X0, ToPixel(std::floor(outer.Left)));
    area.Y0 = std::max(area.Y0, ToPixel(std::floor(outer.Top)));
    area.X1 = std::min(area.X1, ToPixel(std::ceil(outer.Right)));
    area.Y1 = std::min(area.Y1, ToPixel(std::ceil(outer.Bottom)));
  } else {
    const TPixelBox own = CentresIn(AOuter, FWidth, FHeight);
    area = {std::max(area.X0, own.X0), std::max(area.Y0, own.Y0), std::min(area.X1, own.X1),
            std::min(area.Y1, own.Y1)};
  }
  if (area.IsEmpty()) return true;
  FGraphics->Flush(FlushIntentionSync);

  const int n = area.X1 - area.X0;
  const TRoundBox inner =
      AInner ? MakeRoundBox(*AInner, AInnerRX, AInnerRY) : TRoundBox{0, 0, 0, 0, 0, 0};
  const bool hasInner = AInner && !AInner->IsEmpty();
  FCoverSum.resize(static_cast<size_t>(n) + 2);
  FCover.resize(static_cast<size_t>(n));
  FSource.resize(static_cast<size_t>(n));
  uint8_t* cover = FCover.data();
  uint32_t* source = FSource.data();

  for (int y = area.Y0; y < area.Y1; ++y) {
    uint32_t* dest = FBits + static_cast<size_t>(y) * static_cast<size_t>(FWidth) + area.X0;
    int from = 0, to = n;
    if (!AAntiAlias) {
      std::fill(cover, cover + n, uint8_t{255});
    } else {
      double* sum = FCoverSum.data();
      std::fill(sum, sum + n + 2, 0.0);
      AddBoxRow(sum, area.X0, n, outer, y, 1);
      if (hasInner) AddBoxRow(sum, area.X0, n, inner, y, -1);
      double c = 0;
      for (int i = 0; i < n; ++i) {
        c += sum[i];
        cover[i] = static_cast<uint8_t>(std::clamp(c, 0.0, 1.0) * 255 + 0.5);
      }
      // Rows of an outline's straight sides leave the middle untouched: skip it.
      while (from < to && cover[from] == 0) ++from;
      while (to > from && cover[to - 1] == 0) --to;
    }
    if (from >= to) continue;
    if (sampler.IsSolid()) {
      const uint32_t s = sampler.Solid();
      for (int i = from; i < to; ++i)
        if (cover[i]) BlendPixel(dest[i], s, cover[i]);
      continue;
    }
    sampler.Row(y, area.X0 + from, to - from, source + from);
    for (int i = from; i < to; ++i)
      if (cover[i]) BlendPixel(dest[i], source[i], cover[i]);
  }
  return true;
}

void TvgGdiPlusCanvas::ClearRect(const TvgRect& ARect) {
  if (!FGraphics) return;
  // Cleared in memory: a pixel belongs to the rectangle when its centre does, as GDI+ fills.
  const TPixelBox b = CentresIn(ARect.Intersect(ClipBox()), FWidth, FHeight);
  if (b.IsEmpty()) return;
  FGraphics->Flush(FlushIntentionSync);
  for (int y = b.Y0; y < b.Y1; ++y)
    std::memset(FBits + static_cast<size_t>(y) * static_cast<size_t>(FWidth) + b.X0, 0,
                static_cast<size_t>(b.X1 - b.X0) * 4);
}

void TvgGdiPlusCanvas::FillRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& ABrush,
                                float AOpacity) {
  if (!FGraphics || ARect.IsEmpty() || AOpacity <= 0) return;
  // Only what the clip lets through is filled: a repaint of a small spot over a large box
  // costs the spot, not the box. The brush keeps its place on the whole box.
  const TvgRect visible = ARect.Intersect(ClipBox());
  if (visible.IsEmpty()) return;
  const bool rounded = ARadiusX > 0 && ARadiusY > 0;
  // In memory, a rounded box is smoothed along all its edges wherever the clip cuts it; a
  // square one fills the pixels whose centres it holds, as GDI+ does below.
  if (FillInMemory(ARect, ARadiusX, ARadiusY, nullptr, 0, 0, rounded, ABrush, ARect, AOpacity)) return;
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, ARect, AOpacity, holder);
  if (!brush) return;
  if (!rounded || AvoidsCorners(visible, ARect, ARadiusX, ARadiusY)) {
    // Square boxes are pixel-aligned fills: no soft edges to blend with what lies beside them.
    FGraphics->SetSmoothingMode(SmoothingModeNone);
    FGraphics->FillRectangle(brush.get(), ToRectF(visible));
    FGraphics->SetSmoothingMode(SmoothingModeAntiAlias);
    return;
  }
  GraphicsPath path;
  AddRoundRect(path, ARect, ARadiusX, ARadiusY);
  FGraphics->FillPath(brush.get(), &path);
}

void TvgGdiPlusCanvas::DrawRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& AStroke,
                                float AThickness, float AOpacity) {
  if (!FGraphics || AThickness <= 0 || AOpacity <= 0) return;
  // The outline lies within half its thickness (and a pixel of smoothing) of the box's edge,
  // or of its corner boxes where it is rounded: a clip that misses that band draws nothing.
  const TvgRect clip = ClipBox();
  const float half = AThickness / 2;
  const float reach = half + 1.5f;
  const float corner = ARadiusX > 0 && ARadiusY > 0 ? std::max(ARadiusX, ARadiusY) : 0.0f;
  const TvgRect inside = ARect.Inflate(-(reach + corner));
  if (!ARect.Inflate(reach).Intersects(clip) || (!inside.IsEmpty() && inside.Intersect(clip) == clip)) return;
  {
    // The band between the box grown and shrunk by half the thickness, corners rounded by the
    // radius plus and minus that half.
    float rx = std::min(ARadiusX, ARect.Width() / 2), ry = std::min(ARadiusY, ARect.Height() / 2);
    if (!(rx > 0 && ry > 0)) rx = ry = 0;
    const bool round = rx > 0;
    const TvgRect innerBox = ARect.Inflate(-half);
    if (FillInMemory(ARect.Inflate(half), round ? rx + half : 0, round ? ry + half : 0, &innerBox,
                     std::max(rx - half, 0.0f), std::max(ry - half, 0.0f), true, AStroke, ARect, AOpacity))
      return;
  }
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(AStroke, ARect, AOpacity, holder);
  if (!brush) return;
  Pen pen(brush.get(), AThickness);
  if (corner == 0 || AvoidsCorners(clip, ARect.Inflate(reach), corner + reach, corner + reach)) {
    // Where the outline is straight, only the stretches of its edges that reach into the clip
    // are drawn, with the same pen.
    // The top and bottom edges take the corners, the sides fit between them.
    const float x0 = std::max(ARect.Left - half, clip.Left - reach);
    const float x1 = std::min(ARect.Right + half, clip.Right + reach);
    const float y0 = std::max(ARect.Top + half, clip.Top - reach);
    const float y1 = std::min(ARect.Bottom - half, clip.Bottom + reach);
    auto touches = [&](float AEdge, float ALow, float AHigh) { return AEdge >= ALow - reach && AEdge <= AHigh + reach; };
    if (x0 < x1) {
      if (touches(ARect.Top, clip.Top, clip.Bottom)) FGraphics->DrawLine(&pen, x0, ARect.Top, x1, ARect.Top);
      if (touches(ARect.Bottom, clip.Top, clip.Bottom)) FGraphics->DrawLine(&pen, x0, ARect.Bottom, x1, ARect.Bottom);
    }
    if (y0 < y1) {
      if (touches(ARect.Left, clip.Left, clip.Right)) FGraphics->DrawLine(&pen, ARect.Left, y0, ARect.Left, y1);
      if (touches(ARect.Right, clip.Left, clip.Right)) FGraphics->DrawLine(&pen, ARect.Right, y0, ARect.Right, y1);
    }
    return;
  }
  GraphicsPath path;
  AddRoundRect(path, ARect, ARadiusX, ARadiusY);
  FGraphics->DrawPath(&pen, &path);
}

void TvgGdiPlusCanvas::FillPolygon(const std::vector<TvgPoint>& APoints, const TvgBrush& ABrush, float AOpacity) {
  if (!FGraphics || APoints.size() < 3 || AOpacity <= 0) return;
  std::vector<PointF> pts;
  TvgRect box{APoints[0].X, APoints[0].Y, APoints[0].X, APoints[0].Y};
  for (auto p : APoints) {
    pts.emplace_back(p.X, p.Y);
    box = {std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
  }
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, box, AOpacity, holder);
  if (brush) FGraphics->FillPolygon(brush.get(), pts.data(), static_cast<INT>(pts.size()));
}

void TvgGdiPlusCanvas::DrawBitmap(const TvgBitmap& ABitmap, const TvgRect& ASource, const TvgRect& ADest,
                                  float AOpacity) {
  if (!FGraphics || ABitmap.IsEmpty() || ADest.IsEmpty() || AOpacity <= 0) return;
  auto image = Wrap(ABitmap);
  bool sameSize = std::fabs(ASource.Width() - ADest.Width()) < 0.01f &&
                  std::fabs(ASource.Height() - ADest.Height()) < 0.01f;
  FGraphics->SetInterpolationMode(sameSize ? InterpolationModeNearestNeighbor : InterpolationModeHighQualityBilinear);
  ImageAttributes attributes;
  // Stretched edges take their own pixels, not transparent ones from beyond the picture.
  attributes.SetWrapMode(WrapModeTileFlipXY);
  if (AOpacity < 1) SetOpacityMatrix(attributes, AOpacity);
  FGraphics->DrawImage(image.get(), ToRectF(ADest), ASource.Left, ASource.Top, ASource.Width(), ASource.Height(),
                       UnitPixel, &attributes);
}

const FontFamily* TvgGdiPlusCanvas::Family(const std::string& AName) {
  auto it = FFamilies.find(AName);
  if (it != FFamilies.end()) return it->second.get();
  std::unique_ptr<FontFamily> family;
  auto tryName = [&](const std::string& name) {
    if (name.empty()) return false;
    std::wstring w = os::Widen(name);
    auto f = std::make_unique<FontFamily>(w.c_str());
    if (f->GetLastStatus() != Ok || !f->IsAvailable()) return false;
    family = std::move(f);
    return true;
  };
  if (!tryName(AName))
    for (const char* fallback : kFallbackFamilies)
      if (tryName(fallback)) break;
  if (!family) family.reset(FontFamily::GenericSansSerif()->Clone());
  const FontFamily* raw = family.get();
  FFamilies[AName] = std::move(family);
  return raw;
}

std::string TvgGdiPlusCanvas::ResolvedFamily(const std::string& AName) {
  if (!FGraphics) return {};
  const FontFamily* f = Family(AName);
  WCHAR name[LF_FACESIZE] = {};
  if (!f || f->GetFamilyName(name) != Ok) return {};
  return os::Narrow(name);
}

namespace {
INT FontStyleOf(const TvgFont& AFont) {
  switch (AFont.Style) {
    case vgFontBold: return FontStyleBold;
    case vgFontItalic: return FontStyleItalic;
    case vgFontBoldItalic: return FontStyleBoldItalic;
    case vgFontRegular: break;
  }
  return FontStyleRegular;
}

StringAlignment AlignmentOf(TvgTextAlign AAlign) {
  switch (AAlign) {
    case vgTextAlignNear: return StringAlignmentNear;
    case vgTextAlignFar: return StringAlignmentFar;
    case vgTextAlignCenter: break;
  }
  return StringAlignmentCenter;
}
}  // namespace

TvgSize TvgGdiPlusCanvas::MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth,
                                      bool AWordWrap) {
  if (!FGraphics || AText.empty()) return {0, 0};
  const FontFamily* family = Family(AFont.Family);
  Font font(family, std::max(AFont.Size, 1.0f), FontStyleOf(AFont), UnitPixel);
  StringFormat format(StringFormat::GenericTypographic());
  if (!AWordWrap) format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsNoWrap);
  std::wstring text = os::Widen(AText);
  RectF layout(0, 0, AWordWrap && AMaxWidth > 0 ? AMaxWidth : 100000.0f, 100000.0f);
  RectF bounds;
  FGraphics->MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, layout, &format, &bounds);
  return {bounds.Width, bounds.Height};
}

void TvgGdiPlusCanvas::FillText(const TvgRect& ARect, const std::string& AText, const TvgFont& AFont,
                                const TvgBrush& ABrush, TvgTextAlign AHorz, TvgTextAlign AVert, bool AWordWrap,
                                float AOpacity) {
  if (!FGraphics || AText.empty() || ARect.IsEmpty() || AOpacity <= 0) return;
  // Text is laid out and clipped within its box.
  if (!ARect.Intersects(ClipBox())) return;
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, ARect, AOpacity, holder);
  if (!brush) return;
  const FontFamily* family = Family(AFont.Family);
  Font font(family, std::max(AFont.Size, 1.0f), FontStyleOf(AFont), UnitPixel);
  StringFormat format;
  format.SetAlignment(AlignmentOf(AHorz));
  format.SetLineAlignment(AlignmentOf(AVert));
  if (!AWordWrap) format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsNoWrap);
  format.SetTrimming(StringTrimmingNone);
  std::wstring text = os::Widen(AText);
  FGraphics->DrawString(text.c_str(), static_cast<INT>(text.size()), &font, ToRectF(ARect), &format, brush.get());
}

}  // namespace vg
