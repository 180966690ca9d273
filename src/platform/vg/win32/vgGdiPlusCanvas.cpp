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
#include "platform/vg/vgRaster.h"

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

bool IsFinite(const TvgRect& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom);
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

// GDI+ with the canvas's settings: smoothed shapes, pixel centres at x + 0.5, grey smoothed
// text (ClearType needs an opaque background to blend against; these surfaces have alpha).
void SetUpGraphics(Graphics& AGraphics) {
  AGraphics.SetSmoothingMode(SmoothingModeAntiAlias);
  AGraphics.SetPixelOffsetMode(PixelOffsetModeHalf);
  AGraphics.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
  AGraphics.SetCompositingQuality(CompositingQualityHighSpeed);
}

bool IsWhole(float A) { return A == std::floor(A) && std::fabs(A) < 1e6f; }

// Appends a value's bytes to a cache key.
template <class T>
void AddToKey(std::string& AKey, const T& AValue) {
  AKey.append(reinterpret_cast<const char*>(&AValue), sizeof(AValue));
}

// The most pixels one kept text run may have, and all of them together.
constexpr size_t kMaxCachedPixels = 1u << 20;
constexpr size_t kMaxCachePixels = 4u << 20;
// Room around a kept text (see TvgGdiPlusCanvas::Cached).
constexpr int kCacheMargin = 1;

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
  SetUpGraphics(*FGraphics);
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

TvgSurface TvgGdiPlusCanvas::Surface() {
  if (!FBits) return {};
  // Make sure GDI+ finished what it queued before writing its memory.
  FGraphics->Flush(FlushIntentionSync);
  return {FBits, FWidth, FHeight, FWidth};
}

bool TvgGdiPlusCanvas::UseRaster(const TvgBrush& ABrush, const TvgRect& ABrushBox) const {
  return !FUseGdiPlusOnly && FBits && TvgRaster::Paints(ABrush, ABrushBox);
}

void TvgGdiPlusCanvas::ClearRect(const TvgRect& ARect) {
  if (!FGraphics) return;
  // Cleared in memory: a pixel belongs to the rectangle when its centre does, as GDI+ fills.
  if (PixelCentresIn(ARect.Intersect(ClipBox()), FWidth, FHeight).IsEmpty()) return;
  TvgRaster::Clear(Surface(), ClipBox(), ARect);
}

void TvgGdiPlusCanvas::FillRect(const TvgRect& ARect, float ARadiusX, float ARadiusY, const TvgBrush& ABrush,
                                float AOpacity) {
  if (!FGraphics || ARect.IsEmpty() || AOpacity <= 0 || !IsFinite(ARect)) return;
  // Only what the clip lets through is filled: a repaint of a small spot over a large box
  // costs the spot, not the box. The brush keeps its place on the whole box.
  const TvgRect visible = ARect.Intersect(ClipBox());
  if (visible.IsEmpty()) return;
  const bool rounded = ARadiusX > 0 && ARadiusY > 0;
  // In memory, a rounded box is smoothed along all its edges wherever the clip cuts it; a
  // square one fills the pixels whose centres it holds, as GDI+ does below.
  if (UseRaster(ABrush, ARect)) {
    FRaster.FillBox(Surface(), ClipBox(), ARect, ARadiusX, ARadiusY, rounded, ABrush, ARect, AOpacity);
    return;
  }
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
  if (!FGraphics || AThickness <= 0 || AOpacity <= 0 || !IsFinite(ARect)) return;
  // The outline lies within half its thickness (and a pixel of smoothing) of the box's edge,
  // or of its corner boxes where it is rounded: a clip that misses that band draws nothing.
  const TvgRect clip = ClipBox();
  const float half = AThickness / 2;
  const float reach = half + 1.5f;
  const float corner = ARadiusX > 0 && ARadiusY > 0 ? std::max(ARadiusX, ARadiusY) : 0.0f;
  const TvgRect inside = ARect.Inflate(-(reach + corner));
  if (!ARect.Inflate(reach).Intersects(clip) || (!inside.IsEmpty() && inside.Intersect(clip) == clip)) return;
  if (UseRaster(AStroke, ARect)) {
    FRaster.StrokeBox(Surface(), clip, ARect, ARadiusX, ARadiusY, AThickness, AStroke, AOpacity);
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


void TvgGdiPlusCanvas::DrawImageWithGdiPlus(Graphics& AGraphics, const TvgBitmap& ABitmap, const TvgRect& ASource,
                                            const TvgRect& ADest, float AOpacity) {
  auto image = Wrap(ABitmap);
  bool sameSize = std::fabs(ASource.Width() - ADest.Width()) < 0.01f &&
                  std::fabs(ASource.Height() - ADest.Height()) < 0.01f;
  AGraphics.SetInterpolationMode(sameSize ? InterpolationModeNearestNeighbor : InterpolationModeHighQualityBilinear);
  ImageAttributes attributes;
  // Stretched edges take their own pixels, not transparent ones from beyond the picture.
  attributes.SetWrapMode(WrapModeTileFlipXY);
  if (AOpacity < 1) SetOpacityMatrix(attributes, AOpacity);
  AGraphics.DrawImage(image.get(), ToRectF(ADest), ASource.Left, ASource.Top, ASource.Width(), ASource.Height(),
                      UnitPixel, &attributes);
}

const TvgBitmap* TvgGdiPlusCanvas::Cached(const std::string& AKey, int AWidth, int AHeight,
                                          const std::function<void(Graphics&)>& ADraw) {
  auto it = FCache.find(AKey);
  if (it != FCache.end()) return &it->second;
  // A pixel of room on every side (ADraw draws one pixel in and down) for what reaches past
  // the box.
  AWidth += 2 * kCacheMargin;
  AHeight += 2 * kCacheMargin;
  const size_t pixels = static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight);
  if (AWidth <= 0 || AHeight <= 0 || pixels > kMaxCachedPixels) return nullptr;
  // A simple bound: when full, start again (a window's texts and pictures fit many times).
  if (FCachePixels + pixels > kMaxCachePixels) {
    FCache.clear();
    FCachePixels = 0;
  }
  TvgBitmap picture(AWidth, AHeight);
  if (picture.IsEmpty()) return nullptr;
  {
    Gdiplus::Bitmap surface(AWidth, AHeight, AWidth * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(picture.Bits()));
    Graphics graphics(&surface);
    if (graphics.GetLastStatus() != Ok) return nullptr;
    SetUpGraphics(graphics);
    ADraw(graphics);
    graphics.Flush(FlushIntentionSync);
  }
  FCachePixels += pixels;
  return &FCache.emplace(AKey, std::move(picture)).first->second;
}

void TvgGdiPlusCanvas::DrawBitmap(const TvgBitmap& ABitmap, const TvgRect& ASource, const TvgRect& ADest,
                                  float AOpacity) {
  if (!FGraphics || ABitmap.IsEmpty() || ADest.IsEmpty() || AOpacity <= 0 || !IsFinite(ADest) || !IsFinite(ASource))
    return;
  const TvgRect clip = ClipBox();
  if (!ADest.Intersects(clip)) return;
  const TvgPixelBox area = PixelCentresIn(clip, FWidth, FHeight);
  // A picture drawn at its own size on whole pixels is a copy of its pixels: blended here.
  const bool sameSize = std::fabs(ASource.Width() - ADest.Width()) < 0.01f &&
                        std::fabs(ASource.Height() - ADest.Height()) < 0.01f;
  if (!FUseGdiPlusOnly && sameSize && IsWhole(ADest.Left) && IsWhole(ADest.Top) && IsWhole(ASource.Left) &&
      IsWhole(ASource.Top) && ASource.Left == 0 && ASource.Top == 0 && ASource.Width() == ABitmap.Width() &&
      ASource.Height() == ABitmap.Height()) {
    TvgRaster::Blit(Surface(), area, ABitmap, static_cast<int>(ADest.Left), static_cast<int>(ADest.Top), AOpacity);
    return;
  }
  // Resampled pictures are GDI+'s: drawn into a picture of their own it places their edges
  // differently from drawing them in place.
  DrawImageWithGdiPlus(*FGraphics, ABitmap, ASource, ADest, AOpacity);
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

namespace {
// Faces for Chinese text, in order of preference; the language file's Chinese needs one of them.
const char* const kChineseFamilies[] = {"Microsoft YaHei", "SimSun", "WenQuanYi Micro Hei"};

bool HasIdeographs(const std::wstring& AText) {
  for (wchar_t c : AText)
    if (c >= 0x2E80) return true;
  return false;
}

// Whether the face of AFamily in AStyle has a glyph for every character of AText. Font linking
// is not asked: a bold face gets no linked glyphs in every GDI+, which then draws boxes.
bool FaceCovers(const std::wstring& AFamily, bool ABold, const std::wstring& AText) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return true;
  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfWeight = ABold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, AFamily.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  std::vector<WORD> glyphs(AText.size());
  const bool ok = font && GetGlyphIndicesW(dc, AText.c_str(), static_cast<int>(AText.size()), glyphs.data(),
                                           GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
  bool covers = !ok;
  if (ok) {
    covers = true;
    for (size_t i = 0; i < AText.size(); ++i)
      if (AText[i] >= 0x2E80 && glyphs[i] == 0xFFFF) covers = false;
  }
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
  DeleteDC(dc);
  return covers;
}
}  // namespace

const FontFamily* TvgGdiPlusCanvas::FamilyFor(const TvgFont& AFont, const std::wstring& AText) {
  const FontFamily* family = Family(AFont.Family);
  if (!HasIdeographs(AText) || !family) return family;
  WCHAR name[LF_FACESIZE] = {};
  if (family->GetFamilyName(name) != Ok) return family;
  const bool bold = AFont.Style == vgFontBold || AFont.Style == vgFontBoldItalic;
  if (FaceCovers(name, bold, AText)) return family;
  for (const char* chinese : kChineseFamilies) {
    const FontFamily* f = Family(chinese);
    WCHAR got[LF_FACESIZE] = {};
    // Family() answers with a stand-in when the face is missing: take only the face asked for.
    if (f && f->GetFamilyName(got) == Ok && FaceCovers(got, bold, AText)) return f;
  }
  return family;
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

namespace {
// The one format texts are laid out with, measured or drawn: a measured text drawn in a box of
// its measured size fits it, neither wrapped nor clipped.
void SetUpFormat(StringFormat& AFormat, TvgTextAlign AHorz, TvgTextAlign AVert, bool AWordWrap) {
  AFormat.SetAlignment(AlignmentOf(AHorz));
  AFormat.SetLineAlignment(AlignmentOf(AVert));
  AFormat.SetFormatFlags(AWordWrap ? 0 : StringFormatFlagsNoWrap);
  AFormat.SetTrimming(StringTrimmingNone);
}
}  // namespace

TvgSize TvgGdiPlusCanvas::MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth,
                                      bool AWordWrap) {
  if (!FGraphics || AText.empty()) return {0, 0};
  std::wstring text = os::Widen(AText);
  const FontFamily* family = FamilyFor(AFont, text);
  Font font(family, std::max(AFont.Size, 1.0f), FontStyleOf(AFont), UnitPixel);
  StringFormat format;
  SetUpFormat(format, vgTextAlignNear, vgTextAlignNear, AWordWrap);
  RectF layout(0, 0, AWordWrap && AMaxWidth > 0 ? AMaxWidth : 100000.0f, 100000.0f);
  RectF bounds;
  FGraphics->MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, layout, &format, &bounds);
  // In whole pixels, up: laid out in exactly the measured width, a line would otherwise lose
  // its last character to rounding. Never wider than the width it was wrapped to.
  float width = std::ceil(bounds.Width);
  if (AWordWrap && AMaxWidth > 0 && width > AMaxWidth) width = std::max(bounds.Width, AMaxWidth);
  return {width, std::ceil(bounds.Height)};
}

void TvgGdiPlusCanvas::FillText(const TvgRect& ARect, const std::string& AText, const TvgFont& AFont,
                                const TvgBrush& ABrush, TvgTextAlign AHorz, TvgTextAlign AVert, bool AWordWrap,
                                float AOpacity) {
  if (!FGraphics || AText.empty() || ARect.IsEmpty() || AOpacity <= 0 || !IsFinite(ARect)) return;
  // Text is laid out and clipped within its box.
  const TvgRect clip = ClipBox();
  if (!ARect.Intersects(clip)) return;
  std::wstring text = os::Widen(AText);
  const FontFamily* family = FamilyFor(AFont, text);
  Font font(family, std::max(AFont.Size, 1.0f), FontStyleOf(AFont), UnitPixel);
  StringFormat format;
  SetUpFormat(format, AHorz, AVert, AWordWrap);
  // A text in one colour is laid out and smoothed by GDI+ once, as a coverage mask kept until
  // its text, font, box or alignment changes (a new language is a new text); each paint then
  // only blends the colour through it.
  if (!FUseGdiPlusOnly && ABrush.Style == vgBrushSolid && std::fabs(ARect.Left) < 1e6f &&
      std::fabs(ARect.Top) < 1e6f) {
    const float fx = ARect.Left - std::floor(ARect.Left), fy = ARect.Top - std::floor(ARect.Top);
    const int w = static_cast<int>(std::ceil(fx + ARect.Width())), h = static_cast<int>(std::ceil(fy + ARect.Height()));
    std::string key = "t";
    AddToKey(key, AFont.Size);
    AddToKey(key, AFont.Style);
    for (float v : {fx, fy, ARect.Width(), ARect.Height()}) AddToKey(key, v);
    AddToKey(key, AHorz);
    AddToKey(key, AVert);
    AddToKey(key, AWordWrap);
    key += AFont.Family;
    key += '\0';
    key += AText;
    const RectF at(fx + kCacheMargin, fy + kCacheMargin, ARect.Width(), ARect.Height());
    const TvgBitmap* mask = Cached(key, w, h, [&](Graphics& G) {
      SolidBrush white(Color(255, 255, 255, 255));
      G.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, at, &format, &white);
    });
    if (mask) {
      const uint32_t color = Premultiply(ColorWithOpacity(ABrush.Color, AOpacity));
      if (color == 0) return;
      const int x0 = static_cast<int>(std::floor(ARect.Left)) - kCacheMargin;
      const int y0 = static_cast<int>(std::floor(ARect.Top)) - kCacheMargin;
      const int mw = mask->Width();
      TvgPixelBox area = PixelCentresIn(clip, FWidth, FHeight);
      area = {std::max(area.X0, x0), std::max(area.Y0, y0), std::min(area.X1, x0 + mw),
              std::min(area.Y1, y0 + mask->Height())};
      if (area.IsEmpty()) return;
      const TvgSurface surface = Surface();
      for (int y = area.Y0; y < area.Y1; ++y) {
        uint32_t* dest = surface.Row(y);
        const uint32_t* cover = mask->Bits() + static_cast<size_t>(y - y0) * static_cast<size_t>(mw) - x0;
        for (int x = area.X0; x < area.X1; ++x)
          if (const uint32_t c = cover[x] >> 24) BlendPixel(dest[x], color, c);
      }
      return;
    }
  }
  std::unique_ptr<Gdiplus::Bitmap> holder;
  auto brush = MakeBrush(ABrush, ARect, AOpacity, holder);
  if (!brush) return;
  FGraphics->DrawString(text.c_str(), static_cast<INT>(text.size()), &font, ToRectF(ARect), &format, brush.get());
}

}  // namespace vg
